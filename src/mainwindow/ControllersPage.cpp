#include "mainwindow/ControllersPage.h"

#include "mainwindow/ActionImages.h"
#include "mainwindow/Help.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/NameEditor.h"
#include "model/Project.h"
#include "persistence/Config.h"
#include "widgets/CellDraw.h"
#include "widgets/DrawTree.h"
#include "widgets/InplaceEditor.h"
#include "widgets/vxEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace tralcon {

namespace {

// The tallest picture a tree row holds with a pixel of air inside its frame.
constexpr int kTreeImageHeight = TDrawTree::kRowHeight - 4;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// An edit without a border of its own inside a one-pixel rectangle that is
// blue while the edit has the focus.
class TFramedEdit : public QFrame {
  public:
    TFramedEdit(QWidget* parent, QLineEdit* edit) : QFrame(parent), FEdit(edit) {
        edit->setParent(this);
        edit->setFrame(false);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(2, 1, 2, 1);
        l->addWidget(edit);
        edit->installEventFilter(this);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, Qt::white);
        edit->setPalette(pal);
        setAutoFillBackground(true);
        pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == FEdit && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
            update();
            // Entering selects the whole name.
            if (e->type() == QEvent::FocusIn)
                QMetaObject::invokeMethod(FEdit, &QLineEdit::selectAll, Qt::QueuedConnection);
        }
        return QFrame::eventFilter(o, e);
    }
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.setPen(QPen(FEdit->hasFocus() ? kFocusColor : kGridLineColor, 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    QLineEdit* FEdit;
};

} // namespace

TControllersPage::TControllersPage(TPageContext& context)
    : TMainPage(context, "tsControllers", 10200) {
    BuildHeader();
    BuildTree();
}

void TControllersPage::BuildHeader() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(57);

    edProjectName = new QLineEdit;
    edProjectName->setObjectName(QStringLiteral("edProjectName"));
    edProjectName->setMaxLength(kMaxNameLength);
    edProjectName->setValidator(new TCp1251Validator(edProjectName, [this](const QString& ch) {
        Context().ShowRefusal(edProjectName, Cp1251RefusalText(ch));
    }));
    edProjectName->setToolTip(QStringLiteral("Укажите наименование светофорного объекта!"));
    edProjectNameFrame = new TFramedEdit(Panel1, edProjectName);
    edProjectNameFrame->setFixedHeight(20);
    SetHelpContext(edProjectName, 10201);
    SetHelpContext(edProjectNameFrame, 10201);
    // A run of typing in a field is one step of the history.
    edProjectName->installEventFilter(this);
    connect(edProjectName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (FUpdating > 0)
            return;
        {
            TEdit edit(Context(), QStringLiteral("имя объекта"), FieldMergeKey(0, FFieldRun));
            Project().SetProjectName(text.toStdString());
        }
        emit ProjectNameEdited();
    });

    auto makeSpin = [this](const char* name) {
        auto* e = new TvxSpinEdit(Panel1);
        e->setObjectName(QLatin1String(name));
        e->SetMinValue(1);
        e->SetMaxValue(255);
        e->SetIncrement(1);
        e->SetBorderColor(kGridLineColor);
        e->setFixedSize(60, 20);
        connect(e, &TvxSpinEdit::Enter, e, [e] { e->SetBorderColor(kFocusColor); });
        connect(e, &TvxSpinEdit::Exit, e, [e] { e->SetBorderColor(kGridLineColor); });
        e->installEventFilter(this);
        SetHelpContext(e, 10202);
        return e;
    };
    seSystemID = makeSpin("seSystemID");
    udAllRedTime = makeSpin("udAllRedTime");
    udAllRedTime->SetSuffix(QStringLiteral("с"));
    udAllRedTime->SetValue(3);
    connect(seSystemID, &TvxSpinEdit::Change, this, [this](int value) {
        if (FUpdating > 0)
            return;
        TEdit edit(Context(), QStringLiteral("системный идентификатор"),
                   FieldMergeKey(1, FFieldRun));
        Project().SetSystemID(static_cast<std::uint8_t>(value));
    });
    connect(udAllRedTime, &TvxSpinEdit::Change, this, [this](int value) {
        if (FUpdating > 0)
            return;
        TEdit edit(Context(), QStringLiteral("длительность \"Все красные\""),
                   FieldMergeKey(2, FFieldRun));
        Project().SetAllRedTime(static_cast<std::uint8_t>(value));
    });

    cbQuickStart = new QCheckBox(QStringLiteral("Быстрый запуск"), Panel1);
    cbQuickStart->setObjectName(QStringLiteral("cbQuickStart"));
    cbQuickStart->setToolTip(QStringLiteral(
        "Переходить из состояния \"Все красные\" в рабочий цикл, \nминуя промежуточные такты"));
    cbQuickCall = new QCheckBox(QStringLiteral("Быстрый переход в ТВП"), Panel1);
    cbQuickCall->setObjectName(QStringLiteral("cbQuickCall"));
    cbQuickCall->setToolTip(
        QStringLiteral("Переходить в ТВП \nне дожидаясь окончания рабочего цикла"));
    connect(cbQuickStart, &QCheckBox::clicked, this, [this](bool on) {
        TEdit edit(Context(), QStringLiteral("быстрый запуск"));
        Project().SetQuickStart(on);
    });
    connect(cbQuickCall, &QCheckBox::clicked, this, [this](bool on) {
        TEdit edit(Context(), QStringLiteral("быстрый переход в ТВП"));
        TProject& p = Project();
        p.SetProjectOptions(static_cast<std::uint8_t>(on ? p.ProjectOptions() | poQuickCall
                                                         : p.ProjectOptions() & ~poQuickCall));
    });

    // Two rows: the name with the two options, then the two numbers.
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(8, 6, 8, 5);
    rows->setSpacing(6);
    auto* row0 = new QHBoxLayout;
    row0->setSpacing(8);
    row0->addWidget(new QLabel(QStringLiteral("Светофорный объект"), Panel1));
    row0->addWidget(edProjectNameFrame, 1);
    row0->addSpacing(6);
    row0->addWidget(cbQuickStart);
    row0->addWidget(cbQuickCall);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    row1->addWidget(new QLabel(QStringLiteral("Системный идентификатор"), Panel1));
    row1->addWidget(seSystemID);
    row1->addSpacing(12);
    row1->addWidget(new QLabel(QStringLiteral("Длительность состояния \"Все красные\""), Panel1));
    row1->addWidget(udAllRedTime);
    row1->addStretch(1);
    rows->addLayout(row0);
    rows->addLayout(row1);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(Panel1);
}

void TControllersPage::BuildTree() {
    vtControllers = MakeTree("vtControllers",
                             {QStringLiteral("№/Вых."), QStringLiteral("Модель/направление"),
                              QStringLiteral("Тип ламп/сигнал")},
                             {55, 200, 120}, 10203);
    vtControllers->OnCellLook = [this](QTreeWidgetItem* item, int col, TTreeCellLook& look) {
        const TProject& project = Project();
        const bool isController = item->parent() == nullptr;
        const int ci = vtControllers->indexOfTopLevelItem(isController ? item : item->parent());
        const TController* c = project.ControllerAt(ci);
        if (c == nullptr)
            return;
        look.ImageFromRight = 27;
        if (isController) {
            switch (col) {
            case 0:
                look.FramedOnly = true;
                look.Text = QString::number(ci + 1);
                if (!project.CanDeleteController(ci))
                    look.Image = TreeImage(27);
                break;
            case 1:
                look.Text = Q(c->Model->Caption);
                break;
            default:
                look.Text =
                    c->IsLed() ? QStringLiteral("Светодиодный") : QStringLiteral("Ламповый");
                break;
            }
            return;
        }
        const int oi = item->parent()->indexOfChild(item);
        if (oi < 0 || oi >= c->Outputs.Count())
            return;
        const TControllerOutput* o = c->ControllerOutputAt(oi);
        const TTrendGroup* owner = o->Owner;
        switch (col) {
        case 0:
            look.Text = Q(project.OutputName(o));
            look.Image = TreeImage(OutputImageIndex(o->ModelOutput->Flags));
            break;
        case 1:
            if (owner != nullptr) {
                look.Text = QStringLiteral("%1 %2")
                                .arg(project.TrendGroupList().IndexOf(owner) + 1)
                                .arg(Q(owner->GetCaption()));
                if (!owner->Trends().Empty()) {
                    // Its right end a pixel of air inside the cell's frame,
                    // whatever the picture's width at the screen's scale.
                    look.Image = InkOnlyImage(
                        17 + owner->Trends().Items(owner->Trends().Count() - 1)->Kind(),
                        kTreeImageHeight);
                    look.ImageFromRight =
                        static_cast<int>(std::ceil(look.Image.deviceIndependentSize().width())) + 3;
                }
            }
            break;
        default:
            if (owner != nullptr) {
                const int slot = project.SlotOf(owner, o);
                look.Text = QString::fromUtf8(SlotLetters[slot]);
                look.Image = InkOnlyImage(3 + slot, kTreeImageHeight);
                look.ImageFromRight =
                    static_cast<int>(std::ceil(look.Image.deviceIndependentSize().width())) + 3;
            }
            break;
        }
    };
    connect(vtControllers, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { vtControllersFocusChanged(node); });
    connect(vtControllers, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        QTreeWidgetItem* focused = vtControllers->currentItem();
        if (focused != nullptr && focused->parent() == node) {
            Context().Inplace().Close();
            vtControllers->FocusNode(node);
        }
    });
    vtControllers->OnClick = [this](Qt::MouseButton b, QPoint pos) { vtControllersClick(b, pos); };
}

void TControllersPage::Reset() {
    ++FUpdating;
    vtControllers->clear();
    FSelController = -1;
    const TProject& p = Project();
    ShowHeader();
    for (TController* c : p.ControllerList())
        AddControllerNode(c);
    --FUpdating;
}

void TControllersPage::ShowProjectName() {
    const QString name = Q(Project().ProjectName());
    if (edProjectName->text() == name)
        return;
    ++FUpdating;
    edProjectName->setText(name);
    --FUpdating;
}

bool TControllersPage::eventFilter(QObject* watched, QEvent* e) {
    // Entering a field again starts another run of typing.
    if (e->type() == QEvent::FocusIn &&
        (watched == edProjectName || watched == seSystemID || watched == udAllRedTime))
        ++FFieldRun;
    return TMainPage::eventFilter(watched, e);
}

// The header shows the project's values again (after undo and redo too).
void TControllersPage::ShowHeader() {
    ++FUpdating;
    const TProject& p = Project();
    const std::uint8_t options = p.ProjectOptions();
    cbQuickStart->setChecked(options & poQuickStart);
    cbQuickCall->setChecked(options & poQuickCall);
    // The project file keeps the quick-call bit only with call phases: the
    // box is offered only then, so no edit is lost on saving.
    cbQuickCall->setEnabled(p.CallPhasesEnabled());
    // Set only when it differs: setting rewrites the text being typed.
    if (seSystemID->Value() != p.SystemID())
        seSystemID->SetValue(p.SystemID());
    if (udAllRedTime->Value() != p.AllRedTime())
        udAllRedTime->SetValue(p.AllRedTime());
    ShowProjectName();
    --FUpdating;
}

void TControllersPage::Refresh() {
    ShowHeader();
    vtControllers->viewport()->update();
}

bool TControllersPage::CanPlus() const {
    return Context().WindowActive() && Context().Config().MultiCascade && PlusLimit().isEmpty();
}

QString TControllersPage::PlusLimit() const {
    return Project().ControllerList().Count() >= TProject::kMaxListCount
               ? LimitText(TProject::kMaxListCount, QStringLiteral("контроллеров"))
               : QString();
}

QString TControllersPage::PlusRefusal() const {
    return Context().Config().MultiCascade
               ? QString()
               : QStringLiteral("Каталог NVT-3.cfg не разрешает несколько контроллеров");
}

QString TControllersPage::MinusRefusal() const {
    if (!Context().Config().MultiCascade)
        return PlusRefusal();
    if (FSelController < 0)
        return QStringLiteral("Удалить контроллер: выберите его в дереве");
    if (Project().ControllerList().Count() <= 1)
        return QStringLiteral("Единственный контроллер проекта удалить нельзя");
    if (!Project().ControllerList().Items(FSelController)->ControllerIsFree())
        return QStringLiteral("К выходам контроллера %1 подключены направления: "
                              "сначала освободите их")
            .arg(FSelController + 1);
    return {};
}

QVariant TControllersPage::SaveView() const {
    QVariantList expanded;
    for (int i = 0; i < vtControllers->topLevelItemCount(); ++i)
        expanded << vtControllers->topLevelItem(i)->isExpanded();
    QTreeWidgetItem* node = vtControllers->currentItem();
    const int top =
        node == nullptr
            ? -1
            : vtControllers->indexOfTopLevelItem(node->parent() != nullptr ? node->parent() : node);
    const int child =
        node != nullptr && node->parent() != nullptr ? node->parent()->indexOfChild(node) : -1;
    return QVariantList{top, child, QVariant(expanded),
                        vtControllers->verticalScrollBar()->value()};
}

void TControllersPage::RestoreView(const QVariant& view) {
    const QVariantList v = view.toList();
    if (v.size() != 4)
        return;
    const QVariantList expanded = v[2].toList();
    for (int i = 0; i < vtControllers->topLevelItemCount() && i < expanded.size(); ++i)
        vtControllers->topLevelItem(i)->setExpanded(expanded[i].toBool());
    QTreeWidgetItem* node = vtControllers->topLevelItem(v[0].toInt());
    if (node != nullptr && v[1].toInt() >= 0 && v[1].toInt() < node->childCount())
        node = node->child(v[1].toInt());
    vtControllers->FocusNode(node);
    vtControllers->verticalScrollBar()->setValue(v[3].toInt());
}

bool TControllersPage::CanMinus() const {
    return Context().WindowActive() && Context().Config().MultiCascade && FSelController >= 0 &&
           Project().CanDeleteController(FSelController);
}

void TControllersPage::Plus() {
    emit ModelMenuRequested();
}

void TControllersPage::Minus() {
    TEdit edit(Context(), QStringLiteral("удаление контроллера %1").arg(FSelController + 1));
    DeleteSelectedController();
}

TController* TControllersPage::AddController(const TModel* model) {
    if (model == nullptr)
        return nullptr;
    TController* c = Project().CreateController(model);
    AddControllerNode(c);
    emit ControllerListChanged();
    return c;
}

TController* TControllersPage::AddLoadedController(std::int32_t modelID, std::uint8_t flags) {
    // The model throws "Model not found" before the list changes.
    TController* c = Project().CreateController(modelID, flags);
    AddControllerNode(c);
    emit ControllerListChanged();
    return c;
}

void TControllersPage::AddControllerNode(TController* controller) {
    auto* node = new QTreeWidgetItem(vtControllers);
    for (int i = 0; i < controller->Outputs.Count(); ++i)
        new QTreeWidgetItem(node);
    vtControllers->FocusNode(node);
}

void TControllersPage::DeleteSelectedController() {
    const int i = FSelController;
    if (!Project().DeleteController(i))
        return;
    vtControllers->FocusNode(nullptr);
    delete vtControllers->takeTopLevelItem(i);
    FSelController = -1;
    vtControllers->viewport()->update();
    emit ControllerListChanged();
}

void TControllersPage::vtControllersFocusChanged(QTreeWidgetItem* node) {
    if (node == nullptr)
        FSelController = -1;
    else
        FSelController =
            vtControllers->indexOfTopLevelItem(node->parent() != nullptr ? node->parent() : node);
    emit EditStateChanged();
}

void TControllersPage::vtControllersClick(Qt::MouseButton button, QPoint pos) {
    // Only the left button edits; the right one selects and opens the menu.
    if (button != Qt::LeftButton)
        return;
    QTreeWidgetItem* node = vtControllers->currentItem();
    if (node == nullptr || node->parent() != nullptr)
        return;
    const int column = vtControllers->ClickedColumn(pos);
    const int index = vtControllers->indexOfTopLevelItem(node);
    if (column == 1) {
        const QRect cell = vtControllers->CellRect(node, 1);
        ShowModelMenu(index, vtControllers->viewport()->mapToGlobal(cell.bottomLeft()));
        return;
    }
    if (column != 2)
        return;
    TController* c = Project().ControllerAt(index);
    if (c == nullptr)
        return;
    TEdit edit(Context(), QStringLiteral("тип ламп контроллера %1")
                              .arg(vtControllers->indexOfTopLevelItem(node) + 1));
    c->SetLampType(!c->IsLed());
    vtControllers->viewport()->update();
}

void TControllersPage::ShowModelMenu(int controller, QPoint below) {
    const TController* c = Project().ControllerAt(controller);
    if (c == nullptr)
        return;
    if (PopupChangeModel == nullptr)
        PopupChangeModel = new QMenu(this);
    PopupChangeModel->clear();
    const TConfiguration& config = Context().Config();
    for (int i = 0; i < config.ModelList.Count(); ++i) {
        const TModel* m = config.ModelList[i];
        QAction* a = PopupChangeModel->addAction(
            QStringLiteral("%1 (%2 выходов)").arg(Q(m->Caption)).arg(m->ModelOutputCount()));
        a->setCheckable(true);
        a->setChecked(m == c->Model);
        connect(a, &QAction::triggered, this,
                [this, controller, m] { ChangeModel(controller, m); });
    }
    PopupChangeModel->popup(below);
}

void TControllersPage::ChangeModel(int controller, const TModel* model) {
    const TController* c = Project().ControllerAt(controller);
    if (c == nullptr || c->Model == model)
        return;
    std::string why;
    {
        TEdit edit(Context(), QStringLiteral("модель контроллера %1").arg(controller + 1));
        why = Project().ChangeControllerModel(controller, model);
    }
    if (!why.empty()) {
        Context().Dialogs().ShowMessage(Context().DialogParent(),
                                        QStringLiteral("Смена модели контроллера"), Q(why),
                                        QMessageBox::Warning);
        return;
    }
    // The tree shows one row per output of the new model.
    QTreeWidgetItem* node = vtControllers->topLevelItem(controller);
    if (node != nullptr) {
        ++FUpdating;
        const bool expanded = node->isExpanded();
        qDeleteAll(node->takeChildren());
        for (int i = 0; i < c->Outputs.Count(); ++i)
            new QTreeWidgetItem(node);
        node->setExpanded(expanded);
        --FUpdating;
    }
    vtControllers->viewport()->update();
    emit ControllerListChanged();
}

void TControllersPage::SetQuickCall(bool flag) {
    Project().SetQuickCall(flag);
    ShowHeader();
}

void TControllersPage::SetAllRedTime(int seconds) {
    Project().SetAllRedTime(static_cast<std::uint8_t>(seconds));
    ++FUpdating;
    udAllRedTime->SetValue(seconds);
    --FUpdating;
}

void TControllersPage::SetQuickStart(bool flag) {
    Project().SetQuickStart(flag);
    ++FUpdating;
    cbQuickStart->setChecked(flag);
    --FUpdating;
}

} // namespace tralcon
