#include "mainwindow/PhasesPage.h"

#include "mainwindow/Help.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/PhaseRowsPainter.h"
#include "model/DeleteEffects.h"
#include "model/Project.h"
#include "widgets/CellDraw.h"
#include "widgets/DrawGrid.h"
#include "widgets/GridSizing.h"
#include "widgets/InplaceEditor.h"

#include <QPainter>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace tralcon {

namespace {
constexpr int kMinTimeRow = 4;
}

TPhasesPage::TPhasesPage(TPageContext& context) : TMainPage(context, "tsPhases", 10500) {
    btnShowDetails = new QPushButton(this);
    btnShowDetails->setObjectName(QStringLiteral("btnShowDetails"));
    btnEnableCallPhases = new QPushButton(this);
    btnEnableCallPhases->setObjectName(QStringLiteral("btnEnableCallPhases"));
    cbUseRedBlink = new QCheckBox(QStringLiteral("Красный мигающий при ожидании"), this);
    cbUseRedBlink->setObjectName(QStringLiteral("cbUseRedBlink"));
    cbUseRedBlink->setEnabled(false);
    btnShowDetails->setGeometry(11, 2, 150, 21);
    btnEnableCallPhases->setGeometry(166, 2, 170, 21);
    cbUseRedBlink->setGeometry(345, 2, 240, 21);
    SetHelpContext(btnShowDetails, 10502);
    SetHelpContext(btnEnableCallPhases, 10503);
    connect(btnShowDetails, &QPushButton::clicked, this,
            [this] { Guard([this] { ToggleSteps(); }); });
    connect(btnEnableCallPhases, &QPushButton::clicked, this,
            [this] { Guard([this] { ToggleCallPhases(); }); });
    connect(cbUseRedBlink, &QCheckBox::clicked, this, [this](bool on) {
        if (FUpdating > 0)
            return;
        TEdit edit(Context(), QStringLiteral("красный мигающий при ожидании"));
        Project().SetRedBlink(on);
    });
    dgPhases = MakeGrid("dgPhases", 45, 10501);
    dgPhases->setFocusPolicy(Qt::StrongFocus);
    dgPhases->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) {
        DrawPhaseRowsCell(p, Project(), dgPhases, c, r, rect, FStepsExpanded,
                          TPhaseRowsTable::Phases, c == FSelPhaseCol && r >= 1, -1, &FColumns);
        DrawTransitionMark(p, c, r, rect);
        DrawFocus(p, c, r, rect);
    };
    // Only the left button edits; the right one selects and opens the menu.
    dgPhases->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        int c = -1, r = -1;
        if (dgPhases->MouseToCell(pos, &c, &r))
            Guard([&] { CellClick(c, r, button == Qt::LeftButton); });
    };
    dgPhases->OnKeyDown = [this](QKeyEvent* e) { return KeyDown(e); };
    UpdateDetailsButton();
    btnEnableCallPhases->setText(QStringLiteral("Включить поддержку ТВП"));
}

void TPhasesPage::Reset() {
    FMarkedTransition = nullptr;
    FStepsExpanded = false;
    FWidest.clear();
    FSelPhase = Project().PhaseAt(0);
    FSelPhaseCol = 1;
    FSelPhaseRow = -1;
    UpdateDetailsButton();
    ShowCallPhases();
}

void TPhasesPage::ShowCallPhases() {
    ++FUpdating;
    const bool on = Project().CallPhasesEnabled();
    cbUseRedBlink->setChecked(Project().ProjectOptions() & poRedBlink);
    cbUseRedBlink->setEnabled(on);
    --FUpdating;
    UpdateCallPhasesButton();
    Layout();
}

void TPhasesPage::SetRedBlink(bool flag) {
    Project().SetRedBlink(flag);
    ++FUpdating;
    cbUseRedBlink->setChecked(flag);
    --FUpdating;
}

void TPhasesPage::UpdateDetailsButton() {
    btnShowDetails->setText(FStepsExpanded ? QStringLiteral("Свернуть промтакты")
                                           : QStringLiteral("Развернуть промтакты"));
}

void TPhasesPage::UpdateCallPhasesButton() {
    btnEnableCallPhases->setText(Project().CallPhasesEnabled()
                                     ? QStringLiteral("Отключить поддержку ТВП")
                                     : QStringLiteral("Включить поддержку ТВП"));
}

void TPhasesPage::Layout() {
    const TProject& project = Project();
    // A phase that went with the call phases is no longer selected.
    if (FSelPhase != nullptr && !project.PhaseList().Contains(FSelPhase) &&
        !project.CallPhaseList().Contains(FSelPhase))
        FSelPhase = project.PhaseAt(0), FSelPhaseRow = -1;
    const int trends = project.TrendCount();
    TGridLayout l;
    l.Left = 11;
    l.Top = 26;
    l.Rows = trends + kPhaseRowsTitleRows;
    FColumns = StablePhaseColumns(project, FStepsExpanded, FWidest);
    l.Cols = static_cast<int>(FColumns.size()) + 1;
    l.FixedRows = trends > 0 ? kPhaseRowsTitleRows : 0;
    // The signal names stay in view while the phases scroll.
    l.FixedCols = 1;
    l.ExtraHeight = 1;
    LayoutGrid(dgPhases, rect(), l);
    FSelPhaseCol = PhaseColumn(FSelPhase);
    if (FSelPhaseRow >= l.Rows)
        FSelPhaseRow = -1;
    dgPhases->Invalidate();
}

void TPhasesPage::Refresh() {
    dgPhases->Invalidate();
}

void TPhasesPage::CellClick(int c, int r, bool edit) {
    FMarkedTransition = nullptr;
    TProject& project = Project();
    Context().Inplace().Close();
    FSelPhase = ColumnPhase(c);
    if (FSelPhase == nullptr) {
        FSelPhaseCol = FSelPhaseRow = -1;
        Layout();
        emit EditStateChanged();
        return;
    }
    FSelPhaseCol = c;
    FSelPhaseRow = r <= 3 ? -1 : r;
    if (r == kMinTimeRow) {
        Layout();
        if (edit)
            OpenMinTimeEditor();
    } else if (r >= kPhaseRowsTitleRows) {
        TTrend* t = project.TrendAt(r - kPhaseRowsTitleRows);
        // The call signal and tram stop signals follow the others.
        if (edit && t != nullptr && t->IsEditable()) {
            TEdit change(Context(), QStringLiteral("%1 %2 в фазе %3")
                                        .arg(FSelPhase->IsGreen(t) ? QStringLiteral("красный")
                                                                   : QStringLiteral("зеленый"))
                                        .arg(QString::fromStdString(
                                            project.TrendName(r - kPhaseRowsTitleRows)))
                                        .arg(PhaseNumber(FSelPhase) + 1));
            project.SetPhaseTrend(FSelPhase, t, !FSelPhase->IsGreen(t));
        }
        Layout();
        // A transition that grew past its kept columns (expanded steps)
        // moves the phase: the grid follows it, where it can scroll.
        if (FSelPhaseCol > 0 && FSelPhaseCol != c)
            dgPhases->SetLeftCol(dgPhases->LeftCol() + FSelPhaseCol - c);
    } else {
        Layout();
    }
    Context().Scheme().ShowPhaseOnScheme(FSelPhase);
    emit EditStateChanged();
}

void TPhasesPage::OpenMinTimeEditor() {
    TPhase* phase = FSelPhase;
    if (phase == nullptr || FSelPhaseCol < 1)
        return;
    const QRect cell = dgPhases->CellRect(FSelPhaseCol, kMinTimeRow);
    if (cell.isEmpty())
        return;
    OpenPhaseMinTimeEditor(Context(), dgPhases, cell, phase);
}

void TPhasesPage::SelectPhase(TPhase* phase) {
    Context().Inplace().Close();
    FSelPhase = phase;
    Layout();
    Context().Scheme().ShowPhaseOnScheme(phase);
    emit EditStateChanged();
}

void TPhasesPage::ChoosePhase(TPhase* phase) {
    FSelPhase = phase;
    FSelPhaseRow = -1;
    if (isVisible())
        Layout();
}

void TPhasesPage::SelectCell(int phase, int row) {
    Context().Inplace().Close();
    if (TPhase* p = phase >= 0 ? Project().PhaseAt(phase) : nullptr; p != nullptr)
        FSelPhase = p;
    if (row >= 0 && row < Project().TrendCount())
        FSelPhaseRow = row + kPhaseRowsTitleRows;
    Layout();
    // Into view.
    if (FSelPhaseCol > 0 && FSelPhaseCol < dgPhases->LeftCol())
        dgPhases->SetLeftCol(FSelPhaseCol);
    if (FSelPhaseRow >= kPhaseRowsTitleRows && FSelPhaseRow < dgPhases->TopRow())
        dgPhases->SetTopRow(FSelPhaseRow);
    dgPhases->setFocus();
    Context().Scheme().ShowPhaseOnScheme(FSelPhase);
    emit EditStateChanged();
}

void TPhasesPage::ToggleSteps() {
    Context().Inplace().Close();
    FStepsExpanded = !FStepsExpanded;
    FWidest.clear();
    // The same phase stays selected; Layout finds its new column.
    Layout();
    UpdateDetailsButton();
}

void TPhasesPage::ToggleCallPhases() {
    TProject& project = Project();
    Context().Inplace().Close();
    const bool on = !project.CallPhasesEnabled();
    if (on && project.CallTrend() == nullptr &&
        project.TrendGroupList().Count() >= TProject::kMaxListCount) {
        Context().ShowRefusal(btnEnableCallPhases,
                              LimitText(TProject::kMaxListCount, QStringLiteral("направлений")));
        return;
    }
    TEdit edit(Context(), on ? QStringLiteral("включение ТВП") : QStringLiteral("отключение ТВП"));
    // The scheme drops the call direction's rows while they still exist.
    if (!on)
        Context().Scheme().SchemeRemoveCallGroups();
    project.SwitchCallPhases(on);
    if (on) {
        for (int row = 0; row < project.TrendCount(); ++row)
            if (project.TrendAt(row) == project.CallTrend())
                Context().Scheme().SchemeTrendsAdded(row);
    }
    ShowCallPhases();
    emit CallPhasesSwitched(on);
    emit EditStateChanged();
}

bool TPhasesPage::CanPlus() const {
    return FSelPhase != nullptr && PlusLimit().isEmpty();
}

QString TPhasesPage::PlusLimit() const {
    return Project().PhaseCount() >= kMaxPhases
               ? LimitText(kMaxPhases, QStringLiteral("фаз"), false)
               : QString();
}

TPhase* TPhasesPage::ColumnPhase(int col) const {
    if (col < 1 || col - 1 >= static_cast<int>(FColumns.size()))
        return nullptr;
    const int row = FColumns[static_cast<std::size_t>(col - 1)];
    return row >= 0 && row < Project().RowCount(FStepsExpanded)
               ? Project().RowPhase(row, FStepsExpanded)
               : nullptr;
}

int TPhasesPage::PhaseColumn(const TPhase* phase) const {
    if (phase == nullptr)
        return -1;
    const int row = Project().PhaseRow(phase, FStepsExpanded);
    if (row < 0)
        return -1;
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i] == row)
            return static_cast<int>(i) + 1;
    return -1;
}

int TPhasesPage::PhaseNumber(const TPhase* phase) const {
    for (int i = 0; i < Project().PhaseCount(); ++i)
        if (Project().PhaseAt(i) == phase)
            return i;
    return -1;
}

QVariant TPhasesPage::SaveView() const {
    return QVariantList{PhaseNumber(FSelPhase), FSelPhaseRow, FStepsExpanded, dgPhases->TopRow(),
                        dgPhases->LeftCol()};
}

void TPhasesPage::RestoreView(const QVariant& view) {
    const QVariantList v = view.toList();
    if (v.size() != 5)
        return;
    FStepsExpanded = v[2].toBool();
    UpdateDetailsButton();
    if (TPhase* phase = Project().PhaseAt(v[0].toInt()); phase != nullptr)
        FSelPhase = phase;
    FSelPhaseRow = v[1].toInt();
    Layout();
    dgPhases->SetTopRow(v[3].toInt());
    dgPhases->SetLeftCol(v[4].toInt());
    dgPhases->Invalidate();
}

bool TPhasesPage::CanMinus() const {
    return FSelPhase != nullptr && Project().CanDeletePhase(FSelPhase);
}

void TPhasesPage::Plus() {
    Context().Inplace().Close();
    if (const QString limit = PlusLimit(); !limit.isEmpty()) {
        Context().ShowRefusal(dgPhases, limit);
        return;
    }
    TEdit edit(Context(), QStringLiteral("новая фаза"));
    FWidest.clear();
    // The copy stands in front of the phase and becomes the selected one.
    if (TPhase* copy = Project().CopyPhase(FSelPhase); copy != nullptr) {
        FSelPhase = copy;
        FSelPhaseRow = -1;
    }
    Layout();
}

void TPhasesPage::Minus() {
    Context().Inplace().Close();
    if (const std::string effects = PhaseDeleteEffects(Project(), FSelPhase);
        !effects.empty() && Project().CanDeletePhase(FSelPhase) &&
        !Context().Dialogs().ConfirmDelete(Context().DialogParent(),
                                           QString::fromStdString(effects)))
        return;
    TEdit edit(Context(), QStringLiteral("удаление фазы %1").arg(PhaseNumber(FSelPhase) + 1));
    FWidest.clear();
    TPhase* next = Project().PhaseAfterDelete(FSelPhase);
    if (Project().DeletePhase(FSelPhase)) {
        FSelPhase = next;
        FSelPhaseRow = -1;
    }
    Layout();
}

// Left and Right go from phase to phase (transitions are not edited), Up
// and Down from row to row below the titles; Space toggles the signal of the
// row, Enter opens the minimum-time editor on the Tmin row or toggles too.
bool TPhasesPage::KeyDown(QKeyEvent* e) {
    if (FMarkedTransition != nullptr) {
        FMarkedTransition = nullptr;
        dgPhases->Invalidate();
    }
    const int columns = static_cast<int>(FColumns.size());
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        for (int c = (FSelPhaseCol < 1 ? 0 : FSelPhaseCol) + step; c >= 1 && c <= columns;
             c += step)
            if (TPhase* phase = ColumnPhase(c); phase != nullptr) {
                SelectPhase(phase);
                dgPhases->ScrollIntoView(FSelPhaseCol, FSelPhaseRow);
                return true;
            }
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int last = Project().TrendCount() + kPhaseRowsTitleRows - 1;
        int r = FSelPhaseRow < kMinTimeRow ? kMinTimeRow - 1 : FSelPhaseRow;
        r = std::clamp(r + (e->key() == Qt::Key_Up ? -1 : 1), kMinTimeRow, last);
        FSelPhaseRow = r;
        dgPhases->ScrollIntoView(-1, r);
        dgPhases->Invalidate();
        return true;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FSelPhaseCol >= 1 && FSelPhaseRow >= kMinTimeRow) {
            if (FSelPhaseRow == kMinTimeRow && e->key() == Qt::Key_Space)
                return true;
            CellClick(FSelPhaseCol, FSelPhaseRow);
        }
        return true;
    default:
        return false;
    }
}

void TPhasesPage::ShowTransition(int phase, int row) {
    SelectCell(phase, row);
    FMarkedTransition = phase >= 0 ? Project().PhaseAt(phase) : nullptr;
    FMarkedRow = row;
    // The whole transition into view: its last column, then the phase.
    for (int c = static_cast<int>(FColumns.size()); c >= 1; --c)
        if (IsTransitionColumn(c, FMarkedTransition)) {
            dgPhases->ScrollIntoView(c, -1);
            break;
        }
    if (FSelPhaseCol > 0)
        dgPhases->ScrollIntoView(FSelPhaseCol, -1);
    dgPhases->Invalidate();
}

bool TPhasesPage::IsTransitionColumn(int col, const TPhase* phase) const {
    if (phase == nullptr || col < 1 || col - 1 >= static_cast<int>(FColumns.size()))
        return false;
    const int row = FColumns[static_cast<std::size_t>(col - 1)];
    if (row < 0 || row >= Project().RowCount(FStepsExpanded))
        return false;
    const TRowLocation loc = Project().LocateRow(row, FStepsExpanded, -1);
    return loc.Phase == phase && loc.SubRow >= 1 && !loc.Entry;
}

// A pair's transition: the closing row's cells in it framed in red.
void TPhasesPage::DrawTransitionMark(QPainter& p, int c, int r, const QRect& rect) {
    if (FMarkedTransition == nullptr || r != FMarkedRow + kPhaseRowsTitleRows ||
        !IsTransitionColumn(c, FMarkedTransition))
        return;
    p.save();
    p.setPen(QPen(kTransitionMarkColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    p.restore();
}

// The keyboard's cell is framed while the table has the focus.
void TPhasesPage::DrawFocus(QPainter& p, int c, int r, const QRect& rect) {
    if (c != FSelPhaseCol || r != FSelPhaseRow || !dgPhases->hasFocus())
        return;
    DrawFocusFrame(p, rect);
}

} // namespace tralcon
