// The shell's actions with their shortcuts, hints and images, the two tool
// bars, the menus, the help numbers of its controls, and where a menu opens.

#include "mainwindow/ActionImages.h"
#include "mainwindow/Main.h"
#include "widgets/CellDraw.h"
#include "widgets/MenuStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>

namespace tralcon {

namespace {

// Room on each side of a page button's caption: the button's own margin and
// frame, and air between them and the text.
constexpr int kPageButtonMargin = 10;

// The hint is set three times: as tool-tip, as status-bar text, and as the "hint" property that
// BuildMenus reads for the context menu's entry text. An empty shortcut leaves the action with
// none, as for Save As.
QAction* MakeAction(QObject* owner, const char* name, const QString& caption, int image,
                    const QString& hint, const QKeySequence& shortcut) {
    auto* a = new QAction(ActionIcon(image), caption, owner);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    // Actions made here with an empty hint, such as actPlus and actMinus, fall back to their
    // caption in the context menu. Undo and redo are not made here, so they have no "hint"
    // property and always show their caption, which names the step.
    a->setProperty("hint", hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // The shortcut fires while any widget of this window has the focus. For that the action must
    // be added to the window, which BuildActions does with addActions.
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

// A transparent 24×24 picture at the screen's pixel density, like the other
// action images.
QPixmap IconCanvas() {
    // qGuiApp is null before a QGuiApplication exists, and the density then falls back to 1.0. At
    // a density of 1.5 the map is 36×36 device pixels, while the drawing code still uses 24×24
    // logical units.
    const qreal dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(qRound(24 * dpr), qRound(24 * dpr)));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

// The check's image: a green tick in a shield, drawn at the screen's
// pixel density like the other action images.
QIcon CheckIcon() {
    // All coordinates below are in the 24×24 logical grid that IconCanvas sets up.
    QPixmap pm = IconCanvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20.5, 5.5);
    // From the right shoulder at (20.5, 5.5) one curve runs down to the point at (12, 21.5) and
    // the next runs back up to the left shoulder. closeSubpath then joins it to the top at (12,
    // 2.5).
    shield.cubicTo(20.5, 13, 17.5, 18.5, 12, 21.5);
    shield.cubicTo(6.5, 18.5, 3.5, 13, 3.5, 5.5);
    shield.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 60), 1));
    p.setBrush(QColor(255, 255, 250));
    p.drawPath(shield);
    p.setPen(QPen(QColor(20, 160, 60), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(7.5, 12), QPointF(10.8, 15.5), QPointF(16.5, 8)}));
    return QIcon(pm);
}

// The intergreen matrix's image: two streams crossing, the closing one
// green and the opening one red, and their conflict point.
QIcon IntergreenIcon() {
    QPixmap pm = IconCanvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The green line runs across and the red one down. The light circle is drawn last so that it
    // covers the crossing.
    p.setPen(QPen(QColor(20, 160, 60), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.setPen(QPen(QColor(220, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 21), QPointF(12, 3));
    p.setPen(QPen(QColor(40, 40, 60), 1.2));
    p.setBrush(QColor(255, 255, 250));
    p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    return QIcon(pm);
}

// Undo's and redo's images: a turning arrow, to the left or to the right.
QIcon TurnIcon(bool redo) {
    QPixmap pm = IconCanvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For redo, translate then scale maps x to 24 − x. The arrowhead drawn at x 3.5..10 therefore
    // lands at x 14..20.5, and the arrow turns the other way.
    if (redo)
        p.translate(24, 0), p.scale(-1, 1);
    p.setPen(QPen(QColor(30, 90, 200), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arc;
    arc.moveTo(7, 10);
    arc.cubicTo(12, 5, 20, 7, 19, 14);
    arc.cubicTo(18.5, 18, 15, 20, 11, 19.5);
    p.drawPath(arc);
    p.setBrush(QColor(30, 90, 200));
    // The filled triangle sits at the arc's starting end, (7, 10), and forms the arrowhead.
    p.drawPolygon(QPolygonF({QPointF(3.5, 6.5), QPointF(10, 6), QPointF(6.5, 12.5)}));
    return QIcon(pm);
}

// The diagram's image: coloured bars across, as the diagram draws them.
QIcon DiagramIcon() {
    QPixmap pm = IconCanvas();
    QPainter p(&pm);
    // No antialiasing is set here: the bars are axis-aligned rectangles on whole coordinates.
    const QColor green(20, 170, 60), yellow(245, 195, 0), red(220, 30, 30);
    const struct {
        int Y;
        QColor A, B, C;
    } bars[] = {{4, green, yellow, red}, {11, red, red, green}, {18, red, green, yellow}};
    for (const auto& b : bars) {
        p.fillRect(QRectF(2, b.Y, 8, 4), b.A);
        p.fillRect(QRectF(10, b.Y, 4, 4), b.B);
        p.fillRect(QRectF(14, b.Y, 8, 4), b.C);
    }
    p.setPen(QPen(QColor(40, 40, 60), 1));
    // A thin dark line at the bars' left edge serves as the diagram's time axis.
    p.drawLine(QPointF(1.5, 1), QPointF(1.5, 23));
    return QIcon(pm);
}

// The menu is parented to the window, so it is deleted with it. The name lets the menu be found by
// objectName, as with the actions.
QMenu* MakeMenu(QWidget* parent, const char* name) {
    auto* m = new QMenu(parent);
    m->setObjectName(QLatin1String(name));
    TMenuStyle::Apply(m);
    return m;
}

} // namespace

// FUndo must already exist, because the undo and redo actions come from it. This must also run
// before BuildToolBars, BuildMenus and SetHelpContexts, which all read the act* fields set here.
void TMainForm::BuildActions() {
    actNew = MakeAction(this, "actNew", QStringLiteral("Новый проект"), aiNew,
                        QStringLiteral("Создать новый проект"), QKeySequence("Ctrl+N"));
    actOpen = MakeAction(this, "actOpen", QStringLiteral("Открыть проект..."), aiOpen,
                         QStringLiteral("Открыть проект"), QKeySequence("Ctrl+O"));
    actSave = MakeAction(this, "actSave", QStringLiteral("Сохранить"), aiSave,
                         QStringLiteral("Сохранить проект"), QKeySequence("Ctrl+S"));
    actSaveAs = MakeAction(this, "actSaveAs", QStringLiteral("Сохранить как..."), aiSaveAs,
                           QStringLiteral("Сохранить проект как..."), QKeySequence());
    actExport =
        MakeAction(this, "actExport", QStringLiteral("Экспорт"), aiFlash,
                   QStringLiteral("Перезаписать флэш-память контроллера"), QKeySequence("Ctrl+E"));
    actPrint = MakeAction(this, "actPrint", QStringLiteral("Печать..."), aiPassport,
                          QStringLiteral("Сохранение паспорта светофорного объекта"),
                          QKeySequence("Ctrl+P"));
    actPrintChanges =
        MakeAction(this, "actPrintChanges", QStringLiteral("Печать с изменениями..."), aiPassport,
                   QStringLiteral("Паспорт с листом изменений против предыдущей редакции проекта"),
                   QKeySequence());
    actPlus = MakeAction(this, "actPlus", QStringLiteral("Добавить"), aiAdd, QString(),
                         QKeySequence("Ctrl+Insert"));
    actMinus = MakeAction(this, "actMinus", QStringLiteral("Удалить"), aiDelete, QString(),
                          QKeySequence("Ctrl+Delete"));
    actScheme = MakeAction(this, "actScheme", QStringLiteral("Редактор схем..."), aiScheme,
                           QStringLiteral("Открыть редактор схемы движения"), QKeySequence());
    actCheck =
        MakeAction(this, "actCheck", QStringLiteral("Проверка программы..."), aiScheme,
                   QStringLiteral("Проверить программу светофорного объекта"), QKeySequence("F7"));
    // Check, intergreen and diagram are made with the scheme's image and then get their own drawn
    // icon. This keeps MakeAction's signature for all of them.
    actCheck->setIcon(CheckIcon());
    actIntergreen =
        MakeAction(this, "actIntergreen", QStringLiteral("Промежуточные времена..."), aiScheme,
                   QStringLiteral("Промежуточные времена: заданные программой и нужные по схеме"),
                   QKeySequence());
    actIntergreen->setIcon(IntergreenIcon());
    actCompareFile = MakeAction(this, "actCompareFile", QStringLiteral("Сравнить с файлом..."),
                                aiOpen, QStringLiteral("Сравнить с файлом..."), QKeySequence());
    actDiagram =
        MakeAction(this, "actDiagram", QStringLiteral("Временная диаграмма..."), aiScheme,
                   QStringLiteral("Временная диаграмма выбранного цикла"), QKeySequence("F8"));
    actDiagram->setIcon(DiagramIcon());
    // Undo and redo name the step they take back or make again.
    actUndo = FUndo->createUndoAction(this, QStringLiteral("Отменить"));
    actUndo->setObjectName(QStringLiteral("actUndo"));
    actUndo->setIcon(TurnIcon(false));
    actUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    actRedo = FUndo->createRedoAction(this, QStringLiteral("Повторить"));
    actRedo->setObjectName(QStringLiteral("actRedo"));
    actRedo->setIcon(TurnIcon(true));
    // Redo answers to two shortcuts, so setShortcuts takes a list here.
    actRedo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    for (QAction* a : {actUndo, actRedo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // The tool-tip follows the text, which names the step.
        connect(a, &QAction::changed, a, [a] {
            if (a->toolTip() != a->text())
                a->setToolTip(a->text());
        });
    }
    actHelp = MakeAction(this, "actHelp", QStringLiteral("Справка"), aiHelp,
                         QStringLiteral("Справка"), QKeySequence("Ctrl+H"));
    actAbout = MakeAction(this, "actAbout", QStringLiteral("О программе..."), aiAbout,
                          QStringLiteral("О программе..."), QKeySequence());
    actExit = MakeAction(this, "actExit", QStringLiteral("Выход"), aiExit,
                         QStringLiteral("Завершение работы и выход"), QKeySequence("Alt+X"));
    // Shortcuts work wherever the focus is in the window.
    addActions({actNew, actOpen, actSave, actSaveAs, actExport, actPrint, actPlus, actMinus,
                actScheme, actCheck, actIntergreen, actDiagram, actUndo, actRedo, actHelp, actAbout,
                actExit});

    // Most commands run inside Guard, so an exception ends in the standard error box instead of
    // leaving the slot. Save and Save As are called directly, and their bool results are dropped
    // here.
    connect(actNew, &QAction::triggered, this, [this] { Guard([this] { actNewExecute(); }); });
    connect(actOpen, &QAction::triggered, this, [this] { Guard([this] { actOpenExecute(); }); });
    connect(actSave, &QAction::triggered, this, [this] { SaveProjectCmd(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { SaveProjectAsCmd(); });
    connect(actExport, &QAction::triggered, this,
            [this] { Guard([this] { actExportExecute(); }); });
    connect(actPrint, &QAction::triggered, this, [this] { Guard([this] { actPrintExecute(); }); });
    connect(actPrintChanges, &QAction::triggered, this,
            [this] { Guard([this] { PrintWithChangesCmd(); }); });
    connect(actPlus, &QAction::triggered, this, [this] { Guard([this] { actPlusExecute(); }); });
    connect(actMinus, &QAction::triggered, this, [this] { Guard([this] { actMinusExecute(); }); });
    connect(actScheme, &QAction::triggered, this, [this] { FScheme->ShowScheme(); });
    connect(actCheck, &QAction::triggered, this, [this] { Guard([this] { RunCheck(); }); });
    connect(actIntergreen, &QAction::triggered, this,
            [this] { Guard([this] { ShowIntergreen(); }); });
    connect(actCompareFile, &QAction::triggered, this,
            [this] { Guard([this] { CompareWithFile(); }); });
    connect(actDiagram, &QAction::triggered, this, [this] { Guard([this] { ShowDiagram(); }); });
    connect(actHelp, &QAction::triggered, this, [this] { actHelpExecute(); });
    connect(actAbout, &QAction::triggered, this, [this] { actAboutExecute(); });
    // Exit closes the window like its close button, so it goes through closeEvent.
    connect(actExit, &QAction::triggered, this, &QWidget::close);
}

// Tool bar 1 holds the actions as 30×30 buttons in groups: file commands, then editing, then the
// tool windows, then Help and Exit pushed to the right end. Tool bar 2 holds the page buttons on a
// row of its own.
void TMainForm::BuildToolBars() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setFixedHeight(40);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    auto addButton = [this](QAction* a, int width) {
        ToolBar1->addAction(a);
        // widgetForAction gives the button the tool bar made for the action. It is looked up only
        // after addAction, since before that there is none.
        if (QWidget* w = ToolBar1->widgetForAction(a); w != nullptr) {
            w->setFixedSize(width, 30);
            // The button is named after its action: "actSave".mid(3) is "Save", which gives
            // "btnSave".
            w->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        }
    };
    auto gap = [this](int width) {
        auto* spacer = new QWidget(ToolBar1);
        spacer->setFixedWidth(width);
        ToolBar1->addWidget(spacer);
    };
    for (QAction* a : {actNew, actOpen, actSave, actSaveAs, actExport, actPrint})
        addButton(a, 30);
    gap(12);
    addButton(actPlus, 30);
    addButton(actMinus, 30);
    addButton(actUndo, 30);
    addButton(actRedo, 30);
    gap(12);
    addButton(actScheme, 30);
    addButton(actCheck, 30);
    addButton(actIntergreen, 30);
    addButton(actDiagram, 30);
    // The expanding widget takes all spare width, which pushes Help and Exit to the bar's right
    // end.
    auto* stretch = new QWidget(ToolBar1);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(stretch);
    addButton(actHelp, 30);
    addButton(actExit, 36);
    // This overrides the name addButton gave ("btnExport"). The lookup cannot be null, because
    // actExport was added above.
    ToolBar1->widgetForAction(actExport)->setObjectName(QStringLiteral("btnExportFlash"));
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    // The break starts a new row, so ToolBar2 sits under ToolBar1 and not beside it.
    addToolBarBreak(Qt::TopToolBarArea);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->setFixedHeight(34);
    ToolBar2->setContextMenuPolicy(Qt::PreventContextMenu);
    struct PageButton {
        int Page;
        const char* Name;
        const char* Caption;
        const char* Hint;
    };
    // Left to right; the tag of each is its page's index.
    static const PageButton buttons[] = {
        {pgControllers, "btnControllers", "&Контроллеры", "Общие параметры проекта"},
        {pgTrends, "btnTrends", "&Направления", "Параметры направлений"},
        {pgPhases, "btnPhases", "&Фазы", "Редактор фаз движения"},
        {pgCycles, "btnCycles", "Рабочие\n&циклы", "Рабочие циклы контроллера"},
        {pgDayPlans, "btnDayPlans", "&Суточные\nпланы", "Суточные планы"},
        {pgWeekPlans, "btnWeekPlans", "Н&едельные\nпланы", "Недельные планы"},
        {pgYearPlan, "btnYearPlan", "&Годовой\nплан", "Годовой план"},
        {pgCollisions, "btnCollisions", "К&онфликты", "Конфликты направлений"},
    };
    // Page captions use a small 7-point Arial. Two-line captions split at '\n'.
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(7);
    // 65 x 27 pixels at least, and as large as its caption needs with a
    // margin on each side: the desktop's font may be wider than Arial's.
    // Each is as wide as its own caption, so that all stay on the bar.
    const QFontMetrics fm(small);
    // TextShowMnemonic keeps the '&' out of the measured width. For example, a caption measuring
    // 40×24 becomes 60×30 with the margins, and expandedTo(65×27) gives 65×30.
    auto captionSize = [&fm](const PageButton& b) {
        const QSize text = fm.size(Qt::TextShowMnemonic, QString::fromUtf8(b.Caption));
        return QSize(65, 27).expandedTo(text + QSize(2 * kPageButtonMargin, 6));
    };
    // All page buttons share the tallest caption's height, and each keeps its own width. The bar
    // is 7 pixels taller than that height.
    int buttonHeight = 0;
    for (const PageButton& b : buttons)
        buttonHeight = std::max(buttonHeight, captionSize(b).height());
    ToolBar2->setFixedHeight(buttonHeight + 7);
    for (const PageButton& b : buttons) {
        auto* btn = new QPushButton(ToolBar2);
        btn->setObjectName(QLatin1String(b.Name));
        btn->setText(QString::fromUtf8(b.Caption));
        btn->setToolTip(QString::fromUtf8(b.Hint));
        btn->setFixedSize(captionSize(b).width(), buttonHeight);
        btn->setFont(small);
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setAutoDefault(false);
        // The click handler reads "tag" to know which page to activate. The button's position on
        // the bar plays no part.
        btn->setProperty("tag", b.Page);
        // addWidget returns the tool bar's action for the button. It is stored on the button so
        // that the button's tool-bar action can be found from the button.
        btn->setProperty("toolbarAction",
                         QVariant::fromValue(static_cast<QObject*>(ToolBar2->addWidget(btn))));
        connect(btn, &QPushButton::clicked, this, [this, btn] {
            Guard([this, btn] { ActivatePage(btn->property("tag").toInt()); });
        });
        // PageButtons is indexed by page, not by position on the bar. Conflicts, last on the bar,
        // is index 2, and day plans (index 7) come before week plans (5).
        PageButtons[b.Page] = btn;
    }
    btnControllers = PageButtons[pgControllers];
    btnTrends = PageButtons[pgTrends];
    btnCollisions = PageButtons[pgCollisions];
    btnPhases = PageButtons[pgPhases];
    btnCycles = PageButtons[pgCycles];
    btnWeekPlans = PageButtons[pgWeekPlans];
    btnYearPlan = PageButtons[pgYearPlan];
    btnDayPlans = PageButtons[pgDayPlans];
    addToolBar(Qt::TopToolBarArea, ToolBar2);
}

void TMainForm::BuildMenus() {
    PopupModels = MakeMenu(this, "PopupModels");
    PopupOpen = MakeMenu(this, "PopupOpen");
    PopupControllers = MakeMenu(this, "PopupControllers");
    PopupMenu1 = MakeMenu(this, "PopupMenu1");
    PopupNewModels = MakeMenu(this, "PopupNewModels");
    // Each opening of the models menu forgets the previous choice. FChosenModel stays null until a
    // model is picked from this opening.
    connect(PopupModels, &QMenu::aboutToShow, this, [this] { FChosenModel = nullptr; });
    // Choosing from the context menu's submenu always starts a new project.
    connect(PopupNewModels, &QMenu::aboutToShow, this, [this] {
        FNewProjectMode = true;
        FChosenModel = nullptr;
    });
    // An entry copies the action's icon and hint, and triggering it triggers the action. The pairs
    // are kept so that each opening can refresh visibility and text from the actions.
    auto entry = [this](QAction* action) {
        QAction* e = PopupMenu1->addAction(action->icon(), action->property("hint").toString());
        connect(e, &QAction::triggered, action, &QAction::trigger);
        FContextEntries.emplace_back(e, action);
        return e;
    };
    // The New entry opens the submenu of models instead of starting a project at once.
    entry(actNew)->setMenu(PopupNewModels);
    entry(actOpen);
    entry(actSave);
    entry(actSaveAs);
    entry(actExport);
    entry(actPrint);
    entry(actPrintChanges);
    PopupMenu1->addSeparator();
    entry(actPlus);
    entry(actMinus);
    entry(actUndo);
    entry(actRedo);
    PopupMenu1->addSeparator();
    entry(actScheme);
    entry(actCheck);
    entry(actIntergreen);
    entry(actCompareFile);
    entry(actDiagram);
    PopupMenu1->addSeparator();
    entry(actHelp);
    // Linux window managers offer no system menu to extend, so the About
    // entry lives here.
    entry(actAbout);
    PopupMenu1->addSeparator();
    entry(actExit);
    // Each time it opens, an entry shows only while its action is enabled,
    // under the action's hint.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        // The actions' enabled states are brought up to date first, because visibility copies
        // them.
        UpdateEditActions();
        for (auto [e, action] : FContextEntries) {
            e->setVisible(action->isEnabled());
            // The shortcut is shown, not bound: the action itself has it.
            QString text = action->property("hint").toString();
            // Example: actPlus has an empty hint, so its entry reads "Добавить", a tab, then
            // Ctrl+Insert in the platform's own spelling.
            if (text.isEmpty())
                text = action->text();
            if (!action->shortcut().isEmpty())
                text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
            e->setText(text);
        }
    });
}

// Runs after the tool bars and PageControl1 exist. A control with no number of its own gets its
// nearest parent's, so tool bar buttons not listed here fall back to ToolBar1's number.
void TMainForm::SetHelpContexts() {
    SetHelpContext(this, 10000);
    const std::pair<QAction*, int> buttons[] = {
        {actNew, 10001},    {actOpen, 10002},  {actSave, 10003}, {actSaveAs, 10004},
        {actExport, 10005}, {actPrint, 10006}, {actPlus, 10007}, {actMinus, 10008},
        {actScheme, 10009}, {actExit, 10010},
    };
    for (auto [a, c] : buttons)
        if (QWidget* w = ToolBar1->widgetForAction(a); w != nullptr)
            SetHelpContext(w, c);
    // The help button has none of its own: it opens the default topic.
    SetHelpContext(ToolBar1, 10099);
    SetHelpContext(ToolBar2, 100010);
    // The numbers are by page index, not by order on the bar, so each follows its page button
    // through PageButtons.
    static const int pageContexts[kPageCount] = {10200, 10300, 10400, 10500,
                                                 10600, 10800, 10900, 10700};
    for (int i = 0; i < kPageCount; ++i) {
        SetHelpContext(PageButtons[i], pageContexts[i]);
    }
    SetHelpContext(PageControl1, 10900);
}

// A menu opens under the tool bar button of its action, whether the button,
// the shortcut or the context menu asked for it: the page area that holds
// the focus is too large for its corner to say where the menu came from.
void TMainForm::ShowPopup(QMenu* menu, QAction* fromAction) {
    QPoint at;
    // The tool bar button is used only while it is shown. Failing that, the menu opens under the
    // focused control of this window, and failing that, at the window's top-left corner.
    if (QWidget* b = ToolBar1->widgetForAction(fromAction); b != nullptr && b->isVisible())
        at = b->mapToGlobal(QPoint(0, b->height()));
    else if (QWidget* f = QApplication::focusWidget(); f != nullptr && isAncestorOf(f))
        at = f->mapToGlobal(QPoint(0, f->height()));
    else
        at = mapToGlobal(QPoint(0, 0));
    // popup does not block, so ShowPopup returns before a choice is made.
    menu->popup(at);
}

void TMainForm::ShowContextMenu(const QPoint& pos) {
    // pos is in PageControl1's own coordinates and is turned into screen coordinates for the menu.
    PopupMenu1->popup(PageControl1->mapToGlobal(pos));
}

} // namespace tralcon
