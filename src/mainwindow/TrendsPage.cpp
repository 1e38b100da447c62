#include "mainwindow/TrendsPage.h"
#include "mainwindow/TrendsColumns.h"

#include "mainwindow/ActionImages.h"
#include "mainwindow/MainServices.h"
#include "model/DeleteEffects.h"
#include "model/Project.h"
#include "scheme/SchemeDocument.h"
#include "schemewindow/SchemeLink.h"
#include "widgets/CellDraw.h"
#include "widgets/DrawGrid.h"
#include "widgets/GridSizing.h"
#include "widgets/InplaceEditor.h"
#include "widgets/MenuStyle.h"
#include "widgets/vxEdit.h"

#include <QCheckBox>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace tralcon {

using namespace trends_columns;

namespace {

const QColor kNameColor(221, 255, 255);
const QColor kOutputColor(234, 234, 255);
const QColor kControlColor(255, 255, 221);
const QColor kClosingColor(234, 255, 234);
const QColor kOpeningColor(255, 234, 234);
// Column widths of the directions grid.
// The time columns hold a start and a duration, "12 (3 с)", in a smaller
// font where the cell is too narrow for it.
constexpr int kTrendsColWidths[TTrendsPage::kTrendsCols] = {36, 24, 30, 30, 30, 30, 30, 30, 30,
                                                            30, 30, 45, 45, 45, 45, 45, 45};

const QColor kRedMarkColor(255, 0, 0);
const QColor kGreenMarkColor(0, 128, 0);

QColor ColumnColor(int col) {
    return col <= 1                  ? kNameColor
           : col <= kLastSlotCol     ? kOutputColor
           : col <= 11               ? kControlColor
           : col < kFirstTimeCol + 3 ? kClosingColor
                                     : kOpeningColor;
}

// Row 1 of the header: one picture per column (none under "№" and "Тип").
constexpr int kHeaderImages[17] = {-1, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 12, 13, 14, 15, 16};

} // namespace

TTrendsPage::TTrendsPage(TPageContext& context) : TMainPage(context, "tsTrends", 10300) {
    dgTrends = MakeGrid("dgTrends", 30, 10301);
    dgTrends->SetColCount(kTrendsCols);
    for (int c = 0; c < kTrendsCols; ++c)
        dgTrends->SetColWidth(c, kTrendsColWidths[c]);
    dgTrends->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) {
        DrawTrendsCell(p, c, r, rect);
    };
    dgTrends->setFocusPolicy(Qt::StrongFocus);
    dgTrends->OnKeyDown = [this](QKeyEvent* e) {
        bool handled = false;
        Guard([&] { handled = KeyDown(e); });
        return handled;
    };
    dgTrends->OnCellOnTop = [this](int, int r) { return r == FSelTrendRow && r >= 2; };
    dgTrends->OnCellHint = [this](int c, int r) { return CellHint(c, r); };
    dgTrends->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos) {
        Guard([&] { dgTrendsMouseDown(b, pos); });
    };

    PopupOutputs = new QMenu(this);
    PopupOutputs->setObjectName(QStringLiteral("PopupOutputs"));
    TMenuStyle::Apply(PopupOutputs);
    // Only free outputs can be bound.
    connect(PopupOutputs, &QMenu::aboutToShow, this, [this] {
        for (QAction* entry : PopupOutputs->actions())
            if (QMenu* sub = entry->menu(); sub != nullptr)
                for (QAction* a : sub->actions()) {
                    auto* o = reinterpret_cast<TControllerOutput*>(a->data().value<quintptr>());
                    a->setEnabled(o != nullptr && o->Owner == nullptr);
                }
    });
    BuildAddTrendsMenu();
}

void TTrendsPage::BuildAddTrendsMenu() {
    PopupAddTrends = new QMenu(this);
    PopupAddTrends->setObjectName(QStringLiteral("PopupAddTrends"));
    TMenuStyle::Apply(PopupAddTrends);
    struct Entry {
        const char* Caption;
        int Tag;
        int Image;
    };
    static const Entry kEntries[] = {
        {"Транспортное", 0, 2}, {"Пешеходное", 10, 3}, {"Пешеходное ЗМ", 20, 4},
        {"Стрелка", 30, 5},     {"Стрелка ЗМ", 35, 7}, {"Трамвайное", 40, 6},
    };
    for (const Entry& e : kEntries) {
        QAction* a =
            PopupAddTrends->addAction(PopupTrendIcon(e.Image), QString::fromUtf8(e.Caption));
        a->setData(e.Tag);
        const int tag = e.Tag;
        connect(a, &QAction::triggered, this, [this, tag] { Guard([&] { N15Click(tag); }); });
    }
}

TTrendsPage::TTrendsCell TTrendsPage::TrendsCell(int col, int row) const {
    TTrendsCell cell;
    const TTrend* t = row >= 2 ? Project().TrendAt(row - 2) : nullptr;
    if (t == nullptr)
        return cell;
    if (col == 0) {
        cell.Text = QString::fromStdString(Project().TrendName(row - 2));
    } else if (col >= kFirstSlotCol && col <= kLastSlotCol) {
        const int slot = col - kFirstSlotCol;
        cell.Editable = KindHasSlot(t->Kind(), slot);
        if (cell.Editable)
            cell.Text = QString::fromStdString(Project().OutputName(t->GetOutput(slot)));
    } else if (col == kRedControlCol || col == kGreenControlCol) {
        // Only an output that can carry the lamp's current can be monitored.
        const bool red = col == kRedControlCol;
        const TControllerOutput* o = t->GetOutput(red ? 0 : 2);
        cell.Editable = o != nullptr && (o->ModelOutput->Flags & (red ? ofRed : ofGreen)) != 0;
        if (cell.Editable && (red ? t->RedControl() : t->GreenControl()))
            cell.Mark = red ? TControlMark::Red : TControlMark::Green;
    } else if (col >= kFirstTimeCol && col < kFirstTimeCol + 5) {
        const int state = kTimeStates[col - kFirstTimeCol];
        cell.Editable = t->UsesState(state);
        if (!cell.Editable)
            return cell;
        // The stored value is the moment the state begins; beside it the
        // time the state lasts, so that 3 typed before a yellow of 3 shows
        // at once that it gives the blinking nothing.
        const int start = t->GetTime(state);
        const int duration = StateDurations(*t).Of(state);
        cell.Greyed = duration <= 0;
        cell.Text = start == 0 && duration <= 0
                        ? QStringLiteral("0 с")
                        : QStringLiteral("%1 (%2 с)").arg(start).arg(std::max(duration, 0));
    }
    return cell;
}

QString TTrendsPage::CellHint(int col, int row) const {
    if (col < kFirstTimeCol || col >= kFirstTimeCol + 5 || row < 0)
        return {};
    const bool closing = col < kFirstTimeCol + 3;
    if (row == 0)
        return closing ? QStringLiteral("Закрывающийся сигнал: моменты начала состояний, "
                                        "в секундах до конца промтакта")
                       : QStringLiteral("Открывающийся сигнал: моменты начала состояний, "
                                        "в секундах до конца промтакта");
    const int state = kTimeStates[col - kFirstTimeCol];
    const QString name = QString::fromUtf8(SignalNames[state]);
    const bool last =
        state == int(TSignalState::LeadingRed) || state == int(TSignalState::LeadingGreen);
    QString hint = QStringLiteral("%1: начинается за столько секунд до конца промтакта; "
                                  "длится %2. В скобках — длительность.")
                       .arg(name, last ? QStringLiteral("до конца промтакта")
                                       : QStringLiteral("до начала следующего состояния"));
    if (state == int(TSignalState::GreenBlink))
        hint += QStringLiteral(" Пример: 3 с мигания перед 3 с желтого — это 6.");
    else if (state == int(TSignalState::RedYellow))
        hint += QStringLiteral(" Пример: 2 с красного с желтым без опережающего зеленого — это 2.");
    if (row == 1)
        return hint;
    const TTrendsCell cell = TrendsCell(col, row);
    if (!cell.Editable)
        return {};
    const TTrend* t = Project().TrendAt(row - 2);
    const int duration = StateDurations(*t).Of(state);
    return QStringLiteral("%1: начало за %2 с до конца промтакта, длительность %3 с")
        .arg(name)
        .arg(t->GetTime(state))
        .arg(std::max(duration, 0));
}

void TTrendsPage::DrawTrendsCell(QPainter& p, int c, int r, const QRect& rect) {
    const QColor fill = ColumnColor(c);
    const bool lastCol = c == dgTrends->ColCount() - 1;
    if (r == 0) {
        // Spanning titles are drawn by their first cell over the columns they
        // span; the cells they cover draw nothing.
        int spanTo = c, rows = 1;
        QString text;
        QPixmap image;
        switch (c) {
        case 0:
            rows = 2, text = QStringLiteral("№");
            break;
        case 1:
            rows = 2, text = QStringLiteral("Тип");
            break;
        case kFirstSlotCol:
            spanTo = kLastSlotCol, text = QStringLiteral("Выходы");
            break;
        case kRedControlCol:
            spanTo = 11, text = QStringLiteral("Контроль");
            break;
        case kFirstTimeCol:
            spanTo = 14, image = TrendImage(0);
            break;
        case 15:
            spanTo = 16, image = TrendImage(1);
            break;
        default:
            return;
        }
        QRect s = rect;
        for (int k = c + 1; k <= spanTo; ++k)
            s.setWidth(s.width() + dgTrends->ColWidth(k));
        if (rows == 2)
            s.setHeight(s.height() + dgTrends->RowHeight(1));
        s = CellPaintRect(s, spanTo == dgTrends->ColCount() - 1,
                          rows == 2 && dgTrends->RowCount() == 2);
        DrawPlainCell(p, s, fill);
        DrawCellText(p, s, text);
        DrawCellImage(p, s, image);
        return;
    }
    if (r == 1) {
        if (c <= 1)
            return; // under "№" and "Тип"
        const QRect s = CellPaintRect(rect, lastCol, r == dgTrends->RowCount() - 1);
        DrawPlainCell(p, s, fill);
        DrawCellImage(p, s, TrendImage(kHeaderImages[c]));
        return;
    }
    const QRect s = CellPaintRect(rect, lastCol, r == dgTrends->RowCount() - 1);
    DrawCell(p, s, fill, r == FSelTrendRow);
    const TTrend* t = Project().TrendAt(r - 2);
    if (t == nullptr)
        return;
    if (c == 1) {
        DrawCellImage(p, s, TrendImage(17 + t->Kind()));
    } else if (const TTrendsCell cell = TrendsCell(c, r); cell.Mark != TControlMark::None) {
        // The green mark is drawn heavier, so the two read apart even
        // without colour.
        DrawCheckMark(p, s, cell.Mark == TControlMark::Green ? kGreenMarkColor : kRedMarkColor,
                      cell.Mark == TControlMark::Green ? 2.6 : 1.8);
    } else {
        DrawFittedCellText(p, s, cell.Text, cell.Greyed ? QColor(Qt::gray) : QColor(Qt::black),
                           p.font());
    }
    // The keyboard's cell is framed while the table has the focus.
    if (r == FSelTrendRow && c == FCursorCol && dgTrends->hasFocus())
        DrawFocusFrame(p, rect);
}

void TTrendsPage::Test1Click(TControllerOutput* output) {
    if (FSelTrendRow < 2 || FSelTrendCol < kFirstSlotCol || FSelTrendCol > kLastSlotCol)
        return;
    // Only a free output of this project (or none) may be bound.
    if (output != nullptr && (!Project().OwnsOutput(output) || output->Owner != nullptr))
        return;
    TEdit edit(Context(), QStringLiteral("выход %1")
                              .arg(QString::fromStdString(Project().TrendName(FSelTrendRow - 2))));
    Project().SetTrendOutput(FSelTrendRow - 2, FSelTrendCol - kFirstSlotCol, output);
    dgTrends->Invalidate();
    emit EditStateChanged();
}

void TTrendsPage::N15Click(int tag) {
    const int kind = KindOfCode(tag);
    if (kind < 0)
        return;
    Context().Inplace().Close();
    if (const QString limit = PlusLimit(); !limit.isEmpty()) {
        Context().ShowRefusal(dgTrends, limit);
        return;
    }
    if (const QString full = PlusRefusal(); !full.isEmpty()) {
        Context().ShowRefusal(dgTrends, full);
        return;
    }
    // The new direction's name: the next number and the kind's letters.
    TEdit edit(Context(), QStringLiteral("новое направление %1%2")
                              .arg(Project().TrendGroupList().Count() + 1)
                              .arg(QString::fromUtf8(TrendShortNames[kind])));
    const int row = Project().AddTrendGroup(kind);
    if (row < 0)
        return;
    // The catalogue's safe times, in the same step as the direction; a
    // direction read from a file keeps the file's.
    for (TTrend* t : Project().TrendGroupOf(row)->Trends())
        if (t->Kind() >= 0 && t->Kind() < kDefaultTimeKinds)
            SetStartTimes(*t,
                          Context().Config().TrendDefaults[static_cast<std::size_t>(t->Kind())]);
    FSelTrendRow = row + 2;
    FSelTrendCol = -1;
    Context().Scheme().SchemeTrendsAdded(row);
    Layout();
    emit EditStateChanged();
}

void TTrendsPage::DeleteSelectedTrendGroup() {
    Context().Inplace().Close();
    if (FSelTrendRow >= 2) {
        // The scheme drops the rows first; only a direction the model will
        // really delete may lose them.
        const TTrend* t = Project().TrendAt(FSelTrendRow - 2);
        if (t == nullptr || !t->IsEditable())
            return;
        if (!ConfirmDeleteEffects(FSelTrendRow - 2))
            return;
        TEdit edit(Context(), QStringLiteral("удаление направления ") +
                                  QString::fromStdString(Project().TrendName(FSelTrendRow - 2)));
        Context().Scheme().SchemeTrendsRemoved(FSelTrendRow - 2);
        Project().DeleteTrendGroupOf(FSelTrendRow - 2);
    }
    FSelTrendCol = -1;
    if (!Project().TrendGroupList().Empty()) {
        if (FSelTrendRow - 2 >= Project().TrendCount())
            FSelTrendRow = Project().TrendCount() + 1;
    } else {
        FSelTrendRow = -1;
    }
    Layout();
}

bool TTrendsPage::ConfirmDeleteEffects(int row) {
    const TProject& project = Project();
    const TTrendGroup* group = project.TrendGroupOf(row);
    if (group == nullptr)
        return false;
    int objects = 0;
    const TSchemeDocument& scheme = Context().Scheme().Scheme();
    for (const TTrend* t : group->Trends())
        if (const int r = project.RowOf(t); r >= 0 && r < scheme.RowCount())
            objects += static_cast<int>(scheme.RowObjects(r).size());
    const std::string effects = TrendGroupDeleteEffects(project, group, objects);
    return effects.empty() || Context().Dialogs().ConfirmDelete(Context().DialogParent(),
                                                                QString::fromStdString(effects));
}

void TTrendsPage::SelectTrendRow(int row) {
    const int gridRow = row >= 0 && row < Project().TrendCount() ? row + 2 : -1;
    if (gridRow == FSelTrendRow)
        return;
    FSelTrendRow = gridRow;
    dgTrends->Invalidate();
    emit EditStateChanged();
}

TTrendGroup* TTrendsPage::AddLoadedTrendGroup(int kind) {
    const bool call = kind == kCallKind;
    const int row = Project().AddTrendGroup(kind);
    if (row < 0)
        return nullptr;
    FSelTrendRow = row + 2;
    if (call)
        Project().EnableCallPhases(true);
    Context().Scheme().SchemeTrendsAdded(row);
    FSelTrendCol = -1;
    Layout();
    if (call)
        emit CallPhasesChanged();
    return Project().TrendGroupOf(row);
}

void TTrendsPage::CallPhasesSwitched(bool on) {
    const TProject& p = Project();
    if (on) {
        for (int row = 0; row < p.TrendCount(); ++row)
            if (p.TrendAt(row) == p.CallTrend())
                FSelTrendRow = row + 2;
    } else if (p.TrendGroupList().Empty()) {
        FSelTrendRow = -1;
    } else if (FSelTrendRow - 2 >= p.TrendCount()) {
        FSelTrendRow = p.TrendCount() + 1;
    }
    FSelTrendCol = -1;
    Layout();
    emit EditStateChanged();
}

void TTrendsPage::Reset() {
    FSelTrendRow = FSelTrendCol = -1;
    // A read project shows its last direction selected.
    if (const int groups = Project().TrendGroupList().Count(); groups > 0)
        FSelTrendRow = Project().FirstRowOf(Project().TrendGroupAt(groups - 1)) + 2;
    RebuildOutputsMenu();
    Layout();
}

void TTrendsPage::Refresh() {
    dgTrends->Invalidate();
}

bool TTrendsPage::CanPlus() const {
    return Project().HasFreeOutput() && PlusLimit().isEmpty();
}

QString TTrendsPage::PlusLimit() const {
    return Project().TrendGroupList().Count() >= TProject::kMaxListCount
               ? LimitText(TProject::kMaxListCount, QStringLiteral("направлений"))
               : QString();
}

QString TTrendsPage::PlusRefusal() const {
    if (Project().HasFreeOutput())
        return {};
    // Which controllers are full, by number and model: "1 (НВТ-3М, 16
    // выходов)".
    const auto& controllers = Project().ControllerList();
    if (controllers.Empty())
        return QStringLiteral("Нет контроллеров: добавьте контроллер на странице «Контроллеры»");
    QStringList names;
    for (int i = 0; i < controllers.Count(); ++i) {
        QString model = QString::fromStdString(controllers.Items(i)->Model->Caption);
        if (const int open = model.indexOf(QStringLiteral(" (")); open > 0 && model.endsWith(')'))
            model = model.left(open) + QStringLiteral(", ") + model.mid(open + 2).chopped(1);
        names << QStringLiteral("%1 (%2)").arg(i + 1).arg(model);
    }
    return QStringLiteral("Нет свободных выходов у %1 %2")
        .arg(names.size() == 1 ? QStringLiteral("контроллера") : QStringLiteral("контроллеров"),
             names.join(QStringLiteral(", ")));
}

QString TTrendsPage::MinusRefusal() const {
    const TTrend* t = FSelTrendRow >= 2 ? Project().TrendAt(FSelTrendRow - 2) : nullptr;
    if (t == nullptr)
        return QStringLiteral("Удалить направление: выберите его строку в таблице");
    if (t->Kind() == kCallKind)
        return QStringLiteral("Направление вызова удаляется выключением фаз вызова");
    return QStringLiteral("Эта строка удаляется вместе со своим направлением");
}

bool TTrendsPage::CanMinus() const {
    const TTrend* t = FSelTrendRow >= 2 ? Project().TrendAt(FSelTrendRow - 2) : nullptr;
    return t != nullptr && t->IsEditable();
}

void TTrendsPage::Plus() {
    // The menu does not wait; a dismissed menu counts as a command too.
    Context().PopupPlusMenu(PopupAddTrends);
}

void TTrendsPage::Minus() {
    DeleteSelectedTrendGroup();
}

QVariant TTrendsPage::SaveView() const {
    return QVariantList{FSelTrendRow, FSelTrendCol, dgTrends->TopRow(), dgTrends->LeftCol()};
}

void TTrendsPage::RestoreView(const QVariant& view) {
    const QVariantList v = view.toList();
    if (v.size() != 4)
        return;
    const int rows = Project().TrendCount();
    FSelTrendRow = v[0].toInt() >= 2 && v[0].toInt() < rows + 2 ? v[0].toInt() : -1;
    FSelTrendCol = FSelTrendRow >= 2 ? v[1].toInt() : -1;
    Layout();
    dgTrends->SetTopRow(v[2].toInt());
    dgTrends->SetLeftCol(v[3].toInt());
    dgTrends->Invalidate();
}

void TTrendsPage::ControllersChanged() {
    RebuildOutputsMenu();
}

// One submenu per controller; the captions (numbers and output names) are
// made afresh whenever the controllers change.
void TTrendsPage::RebuildOutputsMenu() {
    PopupOutputs->clear();
    for (QMenu* sub : PopupOutputs->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete sub;
    const auto& list = Project().ControllerList();
    if (list.Empty())
        return;
    QAction* none = PopupOutputs->addAction(QStringLiteral("[Нет]"));
    none->setData(QVariant::fromValue<quintptr>(0));
    connect(none, &QAction::triggered, this, [this] { Test1Click(nullptr); });
    PopupOutputs->addSeparator();
    for (int i = 0; i < list.Count(); ++i) {
        TController* c = list[i];
        if (c->Outputs.Empty())
            continue;
        auto* sub = new QMenu(PopupOutputs);
        sub->setObjectName(QStringLiteral("PopupOutputsController"));
        TMenuStyle::Apply(sub);
        sub->setTitle(
            QStringLiteral("%1. %2").arg(i + 1).arg(QString::fromStdString(c->Model->Caption)));
        sub->menuAction()->setData(QVariant::fromValue(reinterpret_cast<quintptr>(c)));
        PopupOutputs->addMenu(sub);
        // Universal outputs first, then red, yellow and green ones.
        auto group = [](const TControllerOutput* o) {
            const std::uint8_t f = o->ModelOutput->Flags;
            if ((f & ofUniversal) == ofUniversal)
                return 0;
            if (f & ofRed)
                return 1;
            if (f & ofGreen)
                return 3;
            return 2;
        };
        for (int g = 0; g < 4; ++g)
            for (TControllerOutput* o : c->Outputs) {
                if (group(o) != g)
                    continue;
                QAction* a = sub->addAction(TrendMenuIcon(OutputImageIndex(o->ModelOutput->Flags)),
                                            QString::fromStdString(Project().OutputName(o)));
                a->setData(QVariant::fromValue(reinterpret_cast<quintptr>(o)));
                connect(a, &QAction::triggered, this, [this, o] { Test1Click(o); });
            }
    }
}

void TTrendsPage::Layout() {
    const int trends = Project().TrendCount();
    TGridLayout l;
    l.Left = 8;
    l.Top = 14;
    l.Rows = trends + 2;
    l.Cols = kTrendsCols;
    l.FixedRows = trends > 0 ? 2 : 0;
    l.HomeWhenFits = false;
    const TGridSize s = LayoutGrid(dgTrends, rect(), l);
    if (!s.HorzBar)
        dgTrends->SetLeftCol(0);
    // The selected row stays in view.
    if (!s.VertBar) {
        dgTrends->SetTopRow(0);
    } else if (FSelTrendRow >= 2) {
        if (FSelTrendRow < dgTrends->TopRow())
            dgTrends->SetTopRow(FSelTrendRow);
        else if (FSelTrendRow >= dgTrends->TopRow() + dgTrends->VisibleRowCount())
            dgTrends->SetTopRow(FSelTrendRow - dgTrends->VisibleRowCount() + 1);
    }
    dgTrends->Invalidate();
}

} // namespace tralcon
