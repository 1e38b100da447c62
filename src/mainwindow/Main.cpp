#include "mainwindow/Main.h"

#include "flash/ProgrammerLibrary.h"
#include "mainwindow/About.h"
#include "mainwindow/ActionImages.h"
#include "mainwindow/CollisionsPage.h"
#include "mainwindow/ControllersPage.h"
#include "mainwindow/CyclesPage.h"
#include "mainwindow/DayPlansPage.h"
#include "mainwindow/DiagramView.h"
#include "mainwindow/PhasesPage.h"
#include "mainwindow/TrendsPage.h"
#include "mainwindow/WeekPlansPage.h"
#include "mainwindow/YearPlanPage.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "platform/FileIO.h"
#include "schemewindow/SchemeForm.h"
#include "widgets/CellDraw.h"
#include "widgets/DrawGrid.h"
#include "widgets/DrawTree.h"
#include "widgets/GridSizing.h"
#include "widgets/InplaceEditor.h"
#include "widgets/MenuStyle.h"
#include "widgets/vxEdit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace tralcon {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The page frame: the pages sit inside a rounded outline.
class TPageFrame : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kGridLineColor, 1));
        p.setBrush(kWindowColor);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

} // namespace

// ---- construction -----------------------------------------------------------

TMainForm::TMainForm(TMainFormEnv env, QWidget* parent)
    : QMainWindow(parent), FEnv(std::move(env)),
      FHelp(FEnv.HelpPath.empty() ? JoinPath(FEnv.ProgramDir, kHelpFileName) : FEnv.HelpPath,
            FEnv.ShowHelp) {
    setObjectName(QStringLiteral("MainForm"));
    if (FEnv.Dialogs == nullptr)
        FOwnDialogs = std::make_unique<TMainDialogs>();
    if (FEnv.Files == nullptr)
        FOwnFiles = MakeProjectFiles();
    if (FEnv.Scheme == nullptr) {
        auto form = std::make_unique<TSchemeForm>(this);
        form->TrendIcon = [](int kind) { return TrendImage(17 + kind); };
        FOwnScheme = std::move(form);
    }
    if (!FEnv.BuildImage)
        FEnv.BuildImage = MakeFlashBuilder();
    FDialogs = FEnv.Dialogs != nullptr ? FEnv.Dialogs : FOwnDialogs.get();
    FFiles = FEnv.Files != nullptr ? FEnv.Files : FOwnFiles.get();
    FScheme = FEnv.Scheme != nullptr ? FEnv.Scheme : FOwnScheme.get();
    // The scheme window tells of an edit once it has made it (a drag ends in
    // the drawing control): the step starts from the state the history
    // holds, not from the project as it is now.
    FScheme->OnModified = [this](const std::string& name) {
        FEditMadeAlready = true;
        TEdit edit(*this,
                   name.empty() ? QStringLiteral("изменение схемы") : QString::fromStdString(name));
    };
    FScheme->OnSelectTrendRow = [this](int row) { SelectTrendRow(row); };
    FInplace = new TInplaceEditor(this);
    // Up to 200 steps and 64 MB: each step keeps what it changed, both ways.
    FUndo = new TUndoHistory(this);
    FUndo->SetRestore(
        [this](const TSnapshot& bytes, const TEditView& view) { RestoreSnapshot(bytes, view); });
    FUndo->SetBeforeStep([this] {
        FInplace->Close();
        if (FProject)
            FUndo->Rebase(TakeSnapshot());
    });
    connect(FUndo, &TUndoHistory::cleanChanged, this, [this](bool clean) {
        FModified = !clean;
        setWindowModified(!clean);
    });

    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColor);
    setPalette(pal);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    BuildActions();
    BuildToolBars();
    BuildPages();
    BuildMenus();
    SetHelpContexts();

    resize(640, 479);
    if (const QScreen* s = screen(); s != nullptr)
        move(s->availableGeometry().center() - rect().center());

    // The add and delete rules are re-evaluated whenever the application
    // has handled its input and is about to wait.
    if (auto* d = QAbstractEventDispatcher::instance(thread()); d != nullptr)
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::UpdateEditEnabling);
    // F1 in the program's other windows too (the check, the diagram): the
    // control with the focus names the topic wherever it is.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        HelpRequest(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this);
    });

    FArgInCaption = !FEnv.Args.empty();
    FormCreate();
}

TMainForm::~TMainForm() {
    // Written on closing, where a failure is reported; a window destroyed
    // without closing writes them here.
    if (!FSettingsSaved)
        SaveRecentFiles(false);
    FInplace->Close();
}

void TMainForm::BuildPages() {
    auto* central = new QWidget(this);
    auto* frame = new TPageFrame(central);
    frame->setObjectName(QStringLiteral("PageFrame"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 2, 4, 4);
    outer->addWidget(frame);
    PageControl1 = new QStackedWidget(frame);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setMinimumSize(628 - 8, 351 - 8);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(PageControl1);
    setCentralWidget(central);

    TPageContext& context = *this;
    Pages[pgControllers] = FControllersPage = new TControllersPage(context);
    Pages[pgTrends] = FTrendsPage = new TTrendsPage(context);
    Pages[pgCollisions] = FCollisionsPage = new TCollisionsPage(context);
    Pages[pgPhases] = FPhasesPage = new TPhasesPage(context);
    Pages[pgCycles] = FCyclesPage = new TCyclesPage(context);
    Pages[pgWeekPlans] = FWeekPlansPage = new TWeekPlansPage(context);
    Pages[pgYearPlan] = FYearPlanPage = new TYearPlanPage(context);
    Pages[pgDayPlans] = FDayPlansPage = new TDayPlansPage(context);
    for (TMainPage* page : Pages) {
        PageControl1->addWidget(page);
        connect(page, &TMainPage::EditStateChanged, this, &TMainForm::UpdateEditActions);
    }
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1, &QWidget::customContextMenuRequested, this, &TMainForm::ShowContextMenu);

    connect(FControllersPage, &TControllersPage::ModelMenuRequested, this, [this] {
        FNewProjectMode = false;
        ShowPopup(PopupModels, actPlus);
    });
    connect(FControllersPage, &TControllersPage::ControllerListChanged, this,
            &TMainForm::ControllersChanged);
    connect(FControllersPage, &TControllersPage::ProjectNameEdited, this,
            &TMainForm::UpdateCaption);
    connect(FTrendsPage, &TTrendsPage::CallPhasesChanged, FPhasesPage,
            &TPhasesPage::ShowCallPhases);
    connect(FPhasesPage, &TPhasesPage::CallPhasesSwitched, FTrendsPage,
            &TTrendsPage::CallPhasesSwitched);
    connect(FCyclesPage, &TCyclesPage::PhaseChosen, FPhasesPage, &TPhasesPage::ChoosePhase);
}

void TMainForm::FormCreate() {
    try {
        // The desktop's file association; its failures do not matter.
        if (FEnv.RegisterFileType) {
            try {
                FEnv.RegisterFileType();
            } catch (const std::exception&) {
            }
        }
        FConfig = LoadConfiguration(FEnv.ConfigPath);
        for (int i = 0; i < FConfig->ModelList.Count(); ++i) {
            const QString caption = Q(FConfig->ModelList[i]->Caption);
            for (QMenu* menu : {PopupModels, PopupNewModels}) {
                QAction* a = menu->addAction(caption);
                a->setToolTip(QStringLiteral("Модель %1").arg(caption));
                a->setStatusTip(a->toolTip());
                connect(a, &QAction::triggered, this,
                        [this, i] { Guard([this, i] { ModelMenuClick(i); }); });
            }
        }
        // Tested once: the library does not come and go while the program runs.
        actExport->setEnabled(SerlinkAvailable(FEnv.ProgramDir));

        AddRecentFile(std::nullopt);
        for (const std::string& path : LoadRecentFiles(FEnv.SettingsPath, FileExists))
            AddRecentFile(Q(path));

        for (int i = 0; i < kPageCount; ++i)
            PageButtons[i]->setProperty("tag", i);
        auto showButton = [](QPushButton* b, bool on) {
            if (auto* a = qobject_cast<QAction*>(b->property("toolbarAction").value<QObject*>()))
                a->setVisible(on);
        };
        showButton(btnCollisions, FConfig->UseCollisions);
        showButton(btnYearPlan, FConfig->UseYearPlan);

        FChosenModel = FConfig->ModelList[0];
        NewProject();
        AddController();
        FUndo->Reset(TakeSnapshot()); // the history starts with the controller
        FNewProjectMode = true;
    } catch (const std::exception& e) {
        FStartupFailed = true;
        FDialogs->ShowMessage(this, QStringLiteral("Ошибка"),
                              QString::fromStdString(UserMessage(e)), QMessageBox::Critical);
    }
}

// ---- the project in the editors ---------------------------------------------

void TMainForm::NewProject() {
    CloseInplaceEditor();
    auto fresh = std::make_unique<TProject>(*FConfig);
    FScheme->SetProject(fresh.get());
    FProject = std::move(fresh);
    FScheme->ClearScheme();
    FOpenFileName.clear();
    FSaveFileName.clear();
    FFileStamp = {};
    FFileLock.Release();
    ResetEditors();
}

void TMainForm::ResetEditors() {
    RebuildEditors(pgControllers);
    FNewProjectMode = false;
    // A project started or opened begins a history of its own.
    FUndo->Reset(TakeSnapshot());
    SetModified(false);
    UpdateEditActions();
}

void TMainForm::RebuildEditors(int page) {
    // Undo keeps the diagram on its cycle (RestoreSnapshot); a new or
    // opened project closes it.
    if (FDiagramView != nullptr && !FRestoring)
        FDiagramView->ShowCycle(nullptr);
    for (TMainPage* p : Pages)
        p->Reset();
    ControllersChanged();
    UpdateCaption();
    ActivatePage(page);
    // Another project, or another state of it: the matrix follows.
    RefreshIntergreen();
}

TSnapshot TMainForm::TakeSnapshot() const {
    try {
        return SaveProjectToBytes(*FProject, FScheme->Scheme());
    } catch (const std::exception&) {
        // A project the file cannot hold (a list too long): the step
        // joins the next one that can be written.
        return {};
    }
}

QString TMainForm::DefaultChangeText() const {
    QString page = PageButtons[ActivePage()]->text();
    page.remove(QLatin1Char('&')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("изменение (%1)").arg(page);
}

TEditView TMainForm::SaveView() const {
    TEditView view;
    view.Page = ActivePage();
    for (const TMainPage* p : Pages)
        view.Pages.append(p->SaveView());
    return view;
}

void TMainForm::BeginEdit(const QString& name, int mergeKey) {
    const bool madeAlready = std::exchange(FEditMadeAlready, false);
    // A nested edit that names itself names the whole ("удаление
    // направления 3С" inside the "−" action's "удалить направление").
    if (FEditDepth++ > 0) {
        if (!name.isEmpty())
            FEditName = name;
        return;
    }
    FEditName = name;
    FEditMergeKey = mergeKey;
    FEditBefore = SaveView();
    // What changed since the last step without being an edit (the scheme's
    // selection) is no part of this one.
    if (FProject && !FRestoring && !madeAlready)
        FUndo->Rebase(TakeSnapshot());
}

void TMainForm::EndEdit() {
    if (FEditDepth == 0 || --FEditDepth > 0)
        return;
    if (FRestoring || !FProject)
        return;
    TSnapshot after = TakeSnapshot();
    // A project the file cannot hold (the editors refuse what would make
    // one): the change joins the next edit that can be written.
    if (after.empty())
        return;
    const QString name = FEditName.isEmpty() ? DefaultChangeText() : FEditName;
    if (FUndo->Record(name, std::move(after), FEditBefore, SaveView(), FEditMergeKey))
        ProjectEdited();
}

void TMainForm::ProjectEdited() {
    for (TMainPage* page : Pages)
        page->Refresh();
    // A change the file keeps may change the diagram on show.
    if (FDiagramView != nullptr && FDiagramView->isVisible())
        FDiagramView->ProjectChanged();
    RefreshIntergreen();
    UpdateEditActions();
}

void TMainForm::RestoreSnapshot(const TSnapshot& bytes, const TEditView& view) {
    TLoadedProject loaded =
        LoadProjectFromBytes(bytes.data(), bytes.size(), *FConfig, FSaveFileName.toStdString());
    const int diagramCycle =
        FDiagramView != nullptr && FDiagramView->isVisible() ? FDiagramView->CycleIndex() : -1;
    FRestoring = true;
    FInplace->Close();
    SwapInProject(std::move(loaded));
    RebuildEditors(view.Page);
    for (int i = 0; i < kPageCount && i < view.Pages.size(); ++i)
        Pages[i]->RestoreView(view.Pages[i]);
    ActivatePage(view.Page);
    FRestoring = false;
    if (FDiagramView != nullptr && FDiagramView->isVisible())
        FDiagramView->ShowCycle(FProject->CycleAt(diagramCycle));
    UpdateEditActions();
}

void TMainForm::ControllersChanged() {
    RebuildExportMenu();
    for (TMainPage* page : Pages)
        page->ControllersChanged();
}

// "Сохранить в файл…", then one entry per controller that programs it.
void TMainForm::RebuildExportMenu() {
    PopupControllers->clear();
    const auto& list = FProject->ControllerList();
    if (list.Empty())
        return;
    QAction* toFiles = PopupControllers->addAction(QStringLiteral("Сохранить в файл…"));
    connect(toFiles, &QAction::triggered, this, [this] { Guard([this] { SaveImageFilesCmd(); }); });
    PopupControllers->addSeparator();
    for (int i = 0; i < list.Count(); ++i) {
        TController* c = list[i];
        QAction* entry = PopupControllers->addAction(
            QStringLiteral("%1. %2").arg(i + 1).arg(Q(c->Model->Caption)));
        entry->setData(QVariant::fromValue(reinterpret_cast<quintptr>(c)));
        connect(entry, &QAction::triggered, this,
                [this, c] { Guard([this, c] { ProgramController(c); }); });
    }
    PopupControllers->addSeparator();
    for (int i = 0; i < list.Count(); ++i) {
        TController* c = list[i];
        QAction* entry = PopupControllers->addAction(
            QStringLiteral("Сравнить с контроллером %1. %2").arg(i + 1).arg(Q(c->Model->Caption)));
        entry->setData(QVariant::fromValue(reinterpret_cast<quintptr>(c)));
        connect(entry, &QAction::triggered, this,
                [this, c] { Guard([this, c] { CompareController(c); }); });
    }
    PopupControllers->addSeparator();
    QAction* sumo = PopupControllers->addAction(QStringLiteral("Экспорт в SUMO…"));
    connect(sumo, &QAction::triggered, this, [this] { Guard([this] { SaveSumoCmd(); }); });
}

void TMainForm::SetModified(bool on) {
    FModified = on;
    setWindowModified(on);
    // Saved (or new): undoing back to here clears the flag again. Modified
    // without a step (a project started from the menu): no state of the
    // history is the saved one.
    if (FUndo != nullptr) {
        if (!on)
            FUndo->setClean();
        else if (FUndo->isClean())
            FUndo->setDirty();
    }
}

void TMainForm::UpdateCaption() {
    if (!FProject)
        return;
    FControllersPage->ShowProjectName();
    const QString name = Q(FProject->ProjectName());
    QString caption = name;
    if (!FOpenFileName.isEmpty())
        caption = QStringLiteral("%1 - %2").arg(name, FOpenFileName);
    else if (FArgInCaption)
        caption = QStringLiteral("%1 - %2").arg(name, Q(FEnv.Args.front()));
    // The desktop marks unsaved changes where the placeholder stands.
    setWindowTitle(caption + QStringLiteral("[*]"));
    qApp->setProperty("applicationTitle", caption);
}

void TMainForm::CloseInplaceEditor() {
    FInplace->Close();
}

void TMainForm::SetQuickCall(bool flag) {
    FControllersPage->SetQuickCall(flag);
}

void TMainForm::SetAllRedTime(int seconds) {
    FControllersPage->SetAllRedTime(seconds);
}

void TMainForm::SetRedBlink(bool flag) {
    FPhasesPage->SetRedBlink(flag);
}

void TMainForm::SetQuickStart(bool flag) {
    FControllersPage->SetQuickStart(flag);
}

void TMainForm::AddController() {
    FControllersPage->AddController(FChosenModel);
}

TController* TMainForm::AddLoadedController(std::int32_t modelID, std::uint8_t flags) {
    return FControllersPage->AddLoadedController(modelID, flags);
}

TTrendGroup* TMainForm::AddLoadedTrendGroup(int kind) {
    return FTrendsPage->AddLoadedTrendGroup(kind);
}

TSchemeForm* TMainForm::SchemeForm() const {
    return dynamic_cast<TSchemeForm*>(FScheme);
}

void TMainForm::SelectTrendRow(int row) {
    FTrendsPage->SelectTrendRow(row);
}

// ---- pages ------------------------------------------------------------------

int TMainForm::ActivePage() const {
    return PageControl1->currentIndex();
}

TMainPage* TMainForm::CurrentPage() const {
    return qobject_cast<TMainPage*>(PageControl1->currentWidget());
}

void TMainForm::ActivatePage(int page) {
    if (page < 0 || page >= kPageCount)
        return;
    PageControl1->setCurrentIndex(page);
    if (FProject)
        Pages[page]->Layout();
    PageControl1Change();
    UpdateEditActions();
}

void TMainForm::PageControl1Change() {
    for (QPushButton* b : PageButtons) {
        QPalette pal = b->palette();
        const bool active = b->property("tag").toInt() == ActivePage();
        pal.setColor(QPalette::ButtonText,
                     active ? kFocusColor : QApplication::palette().color(QPalette::WindowText));
        b->setPalette(pal);
    }
}

// ---- add and delete ---------------------------------------------------------

void TMainForm::UpdateEditEnabling() {
    const TMainPage* page = CurrentPage();
    if (!FProject || page == nullptr)
        return;
    actDiagram->setEnabled(page == FCyclesPage && FCyclesPage->SelectedCycleRow() >= 5);
    actPlus->setEnabled(page->CanPlus());
    actMinus->setEnabled(page->CanMinus());
}

void TMainForm::UpdateEditActions() {
    UpdateEditEnabling();
    UpdateActionHints();
}

void TMainForm::UpdateActionHints() {
    const TMainPage* page = CurrentPage();
    if (!FProject || page == nullptr)
        return;
    // The hint is also the text: an empty one leaves the button without a
    // tool-tip.
    // At a limit, "+" says the limit instead.
    const QString limit = page->PlusLimit();
    const QString plus = limit.isEmpty() ? page->PlusHint() : limit;
    // A disabled button's tool-tip and status line say why, where the page
    // knows; its text (the context menu's entry) stays the action's name.
    const QString plusWhy = page->CanPlus() || !limit.isEmpty() ? QString() : page->PlusRefusal();
    const QString minusWhy = page->CanMinus() ? QString() : page->MinusRefusal();
    for (auto [a, hint, why] :
         {std::tuple{actPlus, plus, plusWhy}, std::tuple{actMinus, page->MinusHint(), minusWhy}}) {
        a->setProperty("hint", hint);
        a->setText(hint);
        a->setToolTip(why.isEmpty() ? hint : why);
        a->setStatusTip(why.isEmpty() ? hint : why);
    }
}

void TMainForm::actPlusExecute() {
    TMainPage* page = CurrentPage();
    if (page == nullptr)
        return;
    if (const QString limit = page->PlusLimit(); !limit.isEmpty()) {
        ShowRefusal(page, limit);
        return;
    }
    if (!page->CanPlus())
        return;
    // An editor open commits its value as an edit of its own first.
    FInplace->Close();
    TEdit edit(*this, page->PlusHint().toLower());
    page->Plus();
    UpdateEditActions();
}

void TMainForm::actMinusExecute() {
    TMainPage* page = CurrentPage();
    if (page == nullptr || !page->CanMinus())
        return;
    FInplace->Close();
    TEdit edit(*this, page->MinusHint().toLower());
    page->Minus();
    UpdateEditActions();
}

// ---- commands ---------------------------------------------------------------

void TMainForm::actNewExecute() {
    FNewProjectMode = true;
    ShowPopup(PopupModels, actNew);
}

void TMainForm::ModelMenuClick(int modelIndex) {
    if (modelIndex < 0 || modelIndex >= FConfig->ModelList.Count())
        return;
    if (FNewProjectMode) {
        if (!ConfirmDiscard())
            return;
        FChosenModel = FConfig->ModelList[modelIndex];
        FArgInCaption = false;
        NewProject();
        // A project started from the menu is modified at once; its history
        // starts with its controller.
        AddController();
        FUndo->Reset(TakeSnapshot());
        SetModified(true);
    } else {
        FChosenModel = FConfig->ModelList[modelIndex];
        TEdit edit(*this, QStringLiteral("новый контроллер"));
        AddController();
    }
    UpdateEditActions();
}

void TMainForm::HelpRequest(QWidget* w) {
    FHelp.ShowContext(HelpContextOf(w));
}

void TMainForm::actHelpExecute() {
    FHelp.ShowDefault();
}

void TMainForm::actAboutExecute() {
    if (About == nullptr)
        return;
    About->show();
    About->raise();
}

void TMainForm::ShowRefusal(QWidget* control, const QString& text) {
    FRefusals << text;
    if (control != nullptr && control->isVisible())
        QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), text, control);
}

void TMainForm::ShowException(const std::exception& e) {
    FDialogs->ShowException(this, QString::fromStdString(UserMessage(e)));
}

} // namespace tralcon
