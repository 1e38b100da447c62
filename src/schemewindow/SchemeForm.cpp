/*
 * Builds the scheme tool window and keeps its three views in step: the tree of rows (vtScheme),
 * the property page and the drawing control (CRScheme). Changes in the control arrive as its
 * SelectionChanged, Changed and ReOrdered signals. These update the tree, the page and the command
 * states. Moving the focus in the tree runs FocusChanged, which selects the matching object in the
 * control. QSignalBlockers and the FInFocusChange flag keep each side from echoing the other.
 * Every edit ends in SetModified, which compares SchemeBytes against the FReported snapshot and
 * tells the main window only when the bytes differ.
 */
#include "schemewindow/SchemeForm.h"

#include "model/Project.h"
#include "scheme/SchemeScene.h"
#include "scheme/SchemeSection.h"
#include "schemeview/BackgroundPicture.h"
#include "schemeview/SchemeImages.h"
#include "schemewindow/SchemeButtons.h"
#include "schemewindow/SchemePropertyPage.h"
#include "widgets/HelpContext.h"
#include "widgets/vxEdit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace tralcon {

namespace {

// Turns a std::string into a QString, reading its bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The scheme's part of the project file, what a change must alter to count;
// without the selection, which the file records but which is no edit.
std::string SchemeBytes(const TSchemeDocument& scheme) {
    // The background text comes first. The NUL after it keeps that text from running into the
    // object records that follow.
    std::string bytes = scheme.Background();
    bytes.push_back('\0');
    TSchemeStreamWriter w(bytes);
    for (int row = 0; row < scheme.RowCount(); ++row) {
        w.WriteInt32(row);
        for (const TvxSchemeObject* o : scheme.RowObjects(row)) {
            const std::size_t at = bytes.size();
            o->SaveToStream(w);
            // An arrow record's byte at offset 2 from its start holds the ofSelected flag, which
            // is masked off here. Selecting a trajectory therefore leaves the bytes unchanged. The
            // size check skips records shorter than three bytes.
            if (o->Kind() == TvxArrow::KindCode && bytes.size() > at + 2)
                bytes[at + 2] = static_cast<char>(bytes[at + 2] & ~TvxSchemeObject::ofSelected);
        }
    }
    // The scale and the rows' own speeds are edits of the scheme too.
    const TSchemeScale& s = scheme.Scale();
    // Four ints of at most 11 characters each, a %.17g double of at most about 24, plus spaces,
    // bars and the NUL, come to well under 96. %.17g writes enough digits that any change of
    // Metres changes the text.
    char scale[96];
    std::snprintf(scale, sizeof scale, "|%d %d %d %d %.17g|", s.A.X, s.A.Y, s.B.X, s.B.Y, s.Metres);
    bytes += scale;
    for (int row = 0; row < scheme.RowCount(); ++row)
        bytes.push_back(static_cast<char>(scheme.RowSpeed(row)));
    return bytes;
}

} // namespace

// The seams are set before the Build calls so that the actions' handlers find them. Tests and the
// main window may replace any of them afterwards.
TSchemeForm::TSchemeForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("SchemeForm"));
    setWindowTitle(QStringLiteral("Схема движения"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(226, 240, 227));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    // The timer is only created here, not started. Each timeout flips FBlinkLit and repaints the
    // signals; FocusChanged stops it again.
    FBlink = new QTimer(this);
    FBlink->setInterval(500);
    connect(FBlink, &QTimer::timeout, this, [this] {
        FBlinkLit = !FBlinkLit;
        RepaintSignals();
    });
    // A cancelled dialog returns an empty path, which becomes nullopt, so the load command then
    // does nothing.
    AskPictureFile = [](QWidget* owner) -> std::optional<QString> {
        const QString path =
            QFileDialog::getOpenFileName(owner, QStringLiteral("Загрузить план перекрестка"),
                                         QString(), BackgroundPictureFilter());
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    ShowError = [](QWidget* owner, const QString& text) {
        QMessageBox::critical(owner, QApplication::applicationDisplayName(), text);
    };
    // UpdateActions checks both that this function is set and that it returns true.
    WindowActive = [this] { return isActiveWindow(); };

    // The dialog offers the current metres, or 10 when there is no scale yet. It accepts 0.1 to
    // 10000 with one decimal and shows the drawn length to one decimal, e.g. 42.5. Cancel gives
    // nullopt.
    AskScaleMetres = [](QWidget* owner, double pixels, double current) -> std::optional<double> {
        bool ok = false;
        const double metres =
            QInputDialog::getDouble(owner, QStringLiteral("Масштаб схемы"),
                                    QStringLiteral("Проведена линия длиной %1 точек схемы.\n"
                                                   "Сколько метров она на местности?")
                                        .arg(pixels, 0, 'f', 1),
                                    current > 0 ? current : 10.0, 0.1, 10000.0, 1, &ok);
        if (!ok)
            return std::nullopt;
        return metres;
    };

    // BuildActions and BuildScaleActions must come before BuildLayout, which makes a button for
    // each of their actions (actScale among them). Rebuild fills the tree. NoteReported then takes
    // the snapshot, so the scheme as first shown never counts as a change.
    BuildActions();
    BuildScaleActions();
    BuildLayout();
    BuildPresets();
    Rebuild();
    NoteReported();
    // The window is centred in the screen's free area; without a screen it stays where Qt placed
    // it.
    if (const QScreen* s = screen(); s != nullptr)
        move(s->availableGeometry().center() - rect().center());
}

TSchemeForm::~TSchemeForm() {
    // Nothing may reach this window's handlers while its children go (the
    // focus leaves them, the tree empties).
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // The two children's connections to this form go here, before Qt deletes them, so that no
    // lambda of the form runs during their destruction.
    CRScheme->disconnect(this);
    vtScheme->disconnect(this);
    // The control goes before the document it points into.
    CRScheme->SetScheme(nullptr);
}

// ---- layout -----------------------------------------------------------------

void TSchemeForm::BuildLayout() {
    // Three columns side by side: the editor panel (tree and property page), the drawing panel,
    // and the button bar.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);

    FEditor = new QWidget(this);
    FEditor->setObjectName(QStringLiteral("EditorPanel"));
    auto* editor = new QHBoxLayout(FEditor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(4);
    vtScheme = new TSchemeTree(FEditor);
    vtScheme->setFixedWidth(110);
    // The lambda reads TrendIcon at each call, so the main window may set it after construction.
    // An empty pixmap stands in until it does.
    vtScheme->TrendIcon = [this](int kind) { return TrendIcon ? TrendIcon(kind) : QPixmap(); };
    vtScheme->Selection = [this]() -> const TvxSchemeObject* { return CRScheme->SelectedObject(); };
    // Only arrows whose points are drawn in kTrajectoryGreen count as green; every other object is
    // not.
    vtScheme->IsGreen = [](const TvxSchemeObject* o) {
        const auto* a = dynamic_cast<const TvxArrow*>(o);
        return a != nullptr && a->Points().Color() == kTrajectoryGreen;
    };
    vtScheme->OnMoveObject = [this](TvxSchemeObject* o, int r, int pos) {
        MoveObjectToRow(o, r, pos);
    };
    editor->addWidget(vtScheme);
    Properties = new TSchemePropertyPage(FEditor);
    Properties->setFixedWidth(175);
    // The speed applies to the focused node's row, whichever level of that row is focused.
    Properties->OnSpeedEdited = [this](int kmh) { SetRowSpeed(vtScheme->FocusedNode().Row, kmh); };
    // SetModified reports only when the edit really changed the scheme's bytes.
    Properties->OnEdited = [this] {
        CRScheme->Invalidate();
        UpdatePropertyPage();
        SetModified();
    };
    editor->addWidget(Properties);
    row->addWidget(FEditor);

    auto* panel = new QWidget(this);
    auto* panelBox = new QVBoxLayout(panel);
    panelBox->setContentsMargins(0, 0, 0, 0);
    // A dark line round the drawing area shows where the scheme ends, also
    // where the plan's edge is as pale as the window.
    auto* frame = new QFrame(panel);
    frame->setObjectName(QStringLiteral("SchemeFrame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette framePal = frame->palette();
    framePal.setColor(QPalette::WindowText, kSchemeFrameColor);
    frame->setPalette(framePal);
    auto* frameBox = new QVBoxLayout(frame);
    frameBox->setContentsMargins(0, 0, 0, 0);
    // The control points into the form's document; the destructor clears that pointer again before
    // the document goes.
    CRScheme = new TvxCRScheme(frame);
    CRScheme->SetEditable(true);
    CRScheme->SetScheme(&Scheme());
    CRScheme->setContextMenuPolicy(Qt::CustomContextMenu);
    frameBox->addWidget(CRScheme);
    panelBox->addWidget(frame);
    // The hint stays hidden until a scale line is begun; cancelling hides it and fits the window
    // again.
    FHint = new QLabel(QStringLiteral("Проведите мышью линию по отрезку известной длины "
                                      "(ширина полосы, длина перехода); Esc — отказаться"),
                       panel);
    FHint->setObjectName(QStringLiteral("ScaleHint"));
    FHint->setWordWrap(true);
    FHint->hide();
    panelBox->addWidget(FHint);
    panelBox->addStretch();
    row->addWidget(panel);

    auto* bar = new QVBoxLayout;
    bar->setSpacing(2);
    // Each button is named "btn" followed by its action's name without "act", so "actLoadScheme"
    // gives "btnLoadScheme".
    for (QAction* a : {actSchemeEdit, actLoadScheme, actClearScheme, actPlusCurve, actMinusCurve,
                       actScale, actHideScheme}) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setFixedSize(30, 30);
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("btn") + a->objectName().mid(3));
        bar->addWidget(b);
    }
    bar->addStretch();
    row->addLayout(bar);
    // The window takes its contents' size and cannot be resized by hand. Showing the hint or
    // hiding the editor therefore changes its size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // This runs after the buttons exist, because it numbers them.
    SetHelpContexts();

    connect(CRScheme, &TvxCRScheme::SelectionChanged, this, [this] { CRSchemeSelect(); });
    connect(CRScheme, &TvxCRScheme::Changed, this,
            [this](TvxSchemeObject* sender) { CRSchemeChange(sender); });
    connect(CRScheme, &TvxCRScheme::ReOrdered, this, [this] { CRSchemeReOrder(); });
    connect(CRScheme, &TvxCRScheme::ScaleLineDrawn, this,
            [this](TPoint a, TPoint b) { SetScaleLine(a, b); });
    connect(CRScheme, &TvxCRScheme::ScaleLineCancelled, this, [this] {
        FHint->hide();
        FitToContents();
    });
    // The control gets the focus first, because ruleB in UpdateActions needs it; without that the
    // object commands would stay hidden in the popup.
    connect(CRScheme, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        CRScheme->setFocus(Qt::PopupFocusReason);
        UpdateActions();
        SchemePopup->popup(CRScheme->mapToGlobal(at));
    });
    connect(vtScheme, &QTreeWidget::currentItemChanged, this, [this] { FocusChanged(); });
    // Walks up from the current item through its ancestors. Focus moves only when the collapsed
    // item is a proper ancestor; collapsing the focused item itself leaves the focus where it is.
    connect(vtScheme, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        // Collapsing the branch the focus is in moves the focus up to it.
        for (QTreeWidgetItem* a = vtScheme->currentItem(); a != nullptr; a = a->parent())
            if (a == item && a != vtScheme->currentItem()) {
                vtScheme->FocusNode(item);
                break;
            }
    });
    // Any focus move in the application can change ruleB, so the commands are re-evaluated on each
    // one.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
}

void TSchemeForm::SetHelpContexts() {
    SetHelpContext(this, 20000);
    // Each direct QToolButton child takes the next number from 20001, in the order findChildren
    // returns them.
    int button = 20001;
    for (QToolButton* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        SetHelpContext(b, button++);
    SetHelpContext(CRScheme, 20100);
    SetHelpContext(Properties, 20300);
    SetHelpContext(Properties->widget(TSchemePropertyPage::tsTrend), 20310);
    const std::pair<TvxSpinEdit*, int> fields[] = {
        {Properties->seCurveX, 20311}, {Properties->seCurveY, 20312}, {Properties->seWidth, 20313},
        {Properties->seHeight, 20314}, {Properties->sePointX, 20315}, {Properties->sePointR, 20317},
        {Properties->seSpeed, 20318}};
    for (auto [field, context] : fields)
        SetHelpContext(field, context);
}

void TSchemeForm::BuildActions() {
    // Each action belongs to the form and is added to it, so its shortcut works within this window
    // even when no button or menu shows it. Actions without a key get no shortcut at all.
    auto make = [this](const char* name, const QString& text, QKeySequence key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    actSchemeEdit =
        make("actSchemeEdit", QStringLiteral("Скрыть редактор"), QKeySequence("Ctrl+E"));
    actLoadScheme = make("actLoadScheme", QStringLiteral("Загрузить план перекрестка"));
    actClearScheme = make("actClearScheme", QStringLiteral("Очистить план перекрестка"));
    actPlusCurve = make("actPlusCurve", QStringLiteral("Новая траектория"));
    actMinusCurve =
        make("actMinusCurve", QStringLiteral("Удалить траекторию"), QKeySequence::Delete);
    actHideScheme = make("actHideScheme", QStringLiteral("Закрыть"));
    actInsertPoint =
        make("actInsertPoint", QStringLiteral("Вставить точку"), QKeySequence("Ctrl+Shift+Ins"));
    actDeletePoint =
        make("actDeletePoint", QStringLiteral("Удалить точку"), QKeySequence("Ctrl+Shift+Del"));
    actReverse = make("actReverse", QStringLiteral("Реверс"), QKeySequence(Qt::Key_F5));
    actFlipVertical = make("actFlipVertical", QStringLiteral("Отразить вертикально"),
                           QKeySequence(Qt::Key_PageUp));
    actFlipHorizontal = make("actFlipHorizontal", QStringLiteral("Отразить горизонтально"),
                             QKeySequence(Qt::Key_PageDown));
    actCurveToFront =
        make("actCurveToFront", QStringLiteral("На передний план"), QKeySequence(Qt::Key_Home));
    actCurveToEnd =
        make("actCurveToEnd", QStringLiteral("На задний план"), QKeySequence(Qt::Key_End));
    // Delete belongs to "Удалить траекторию" while it can act; otherwise the
    // key reaches the scheme, which deletes its selection itself.
    actDeleteCurve = make("actDeleteCurve", QStringLiteral("Удалить объект"));
    actInsertCopy =
        make("actInsertCopy", QStringLiteral("Вставить копию"), QKeySequence(Qt::Key_Insert));
    actSchemeEdit->setIcon(SchemeButtonIcon(TSchemeButton::HideEditor));
    actLoadScheme->setIcon(SchemeButtonIcon(TSchemeButton::LoadPicture));
    actClearScheme->setIcon(SchemeButtonIcon(TSchemeButton::ClearPicture));
    actPlusCurve->setIcon(SchemeButtonIcon(TSchemeButton::PlusCurve));
    actMinusCurve->setIcon(SchemeButtonIcon(TSchemeButton::MinusCurve));
    actHideScheme->setIcon(SchemeButtonIcon(TSchemeButton::Close));
    // Only the six actions that are shown with icons take their text as a tooltip.
    for (QAction* a :
         {actSchemeEdit, actLoadScheme, actClearScheme, actPlusCurve, actMinusCurve, actHideScheme})
        a->setToolTip(a->text());
    // 200 x 200 pixels is small on today's screens: the scheme can be shown
    // enlarged, its coordinates unchanged.
    actZoomIn = make("actZoomIn", QStringLiteral("Крупнее"), QKeySequence::ZoomIn);
    actZoomOut = make("actZoomOut", QStringLiteral("Мельче"), QKeySequence::ZoomOut);
    // The zoom is stepped by one from the control's current zoom; SetZoom is handed the new value.
    connect(actZoomIn, &QAction::triggered, this, [this] { SetZoom(CRScheme->Zoom() + 1); });
    connect(actZoomOut, &QAction::triggered, this, [this] { SetZoom(CRScheme->Zoom() - 1); });

    connect(actSchemeEdit, &QAction::triggered, this, [this] { ToggleEditor(); });
    connect(actLoadScheme, &QAction::triggered, this, [this] {
        if (const std::optional<QString> path = AskPictureFile(this))
            LoadBackground(*path);
    });
    connect(actClearScheme, &QAction::triggered, this, [this] { ClearBackground(); });
    connect(actPlusCurve, &QAction::triggered, this, [this] { PopupCurvesMenu(); });
    connect(actMinusCurve, &QAction::triggered, this, [this] { DeleteFocusedObject(); });
    connect(actHideScheme, &QAction::triggered, this, [this] { hide(); });
    // Wraps a parameterless TvxArrow member into a slot. The slot does nothing unless an arrow is
    // selected.
    auto onArrow = [this](void (TvxArrow::*op)()) {
        return [this, op] {
            if (TvxArrow* a = SelectedArrow())
                (a->*op)();
        };
    };
    connect(actInsertPoint, &QAction::triggered, this, [this] {
        if (TvxArrow* a = SelectedArrow())
            a->InsertPointNearSelected();
    });
    connect(actDeletePoint, &QAction::triggered, this, [this] {
        // An arrow that refuses to lose its selected point gets a beep; with no arrow selected
        // nothing happens.
        if (TvxArrow* a = SelectedArrow(); a != nullptr && !a->DeleteSelectedPoint())
            QApplication::beep();
    });
    connect(actReverse, &QAction::triggered, this, onArrow(&TvxArrow::Reverse));
    connect(actFlipVertical, &QAction::triggered, this, onArrow(&TvxArrow::FlipVertical));
    connect(actFlipHorizontal, &QAction::triggered, this, onArrow(&TvxArrow::FlipHorizontal));
    connect(actCurveToFront, &QAction::triggered, this,
            [this] { CRScheme->BringToFront(CRScheme->SelectedObject()); });
    connect(actCurveToEnd, &QAction::triggered, this,
            [this] { CRScheme->SendToBack(CRScheme->SelectedObject()); });
    connect(actDeleteCurve, &QAction::triggered, this,
            [this] { CRScheme->DeleteObject(CRScheme->SelectedObject()); });
    connect(actInsertCopy, &QAction::triggered, this, [this] { InsertCopy(); });

    // The arrow commands come first, then the object commands. UpdateActions hides whichever group
    // cannot act, so the popup shows only what applies.
    SchemePopup = new QMenu(this);
    SchemePopup->setObjectName(QStringLiteral("SchemePopup"));
    SchemePopup->addActions(
        {actInsertPoint, actDeletePoint, actReverse, actFlipVertical, actFlipHorizontal});
    SchemePopup->addSeparator();
    SchemePopup->addActions({actCurveToFront, actCurveToEnd, actDeleteCurve, actInsertCopy});
}

// This menu serves the form's own area; the control asks for its popup through
// customContextMenuRequested instead. exec blocks until the menu closes, then the stack menu goes.
void TSchemeForm::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    for (QAction* a :
         {actSchemeEdit, actLoadScheme, actClearScheme, actPlusCurve, actMinusCurve, actHideScheme})
        menu.addAction(a);
    menu.addSeparator();
    menu.addActions({actScale, actClearScale});
    menu.addSeparator();
    menu.addActions({actZoomIn, actZoomOut});
    menu.exec(event->globalPos());
}

void TSchemeForm::closeEvent(QCloseEvent* event) {
    // Closed is hidden: the window lives as long as the program.
    event->ignore();
    hide();
}

// ---- the rules of the commands ----------------------------------------------

TvxArrow* TSchemeForm::SelectedArrow() const {
    // Null both when nothing is selected and when the selection is not an arrow.
    return dynamic_cast<TvxArrow*>(CRScheme->SelectedObject());
}

int TSchemeForm::FocusedRow() const {
    return vtScheme->FocusedNode().Row;
}

void TSchemeForm::UpdateActions() {
    // ruleA enables the point commands: the window is active and a selected arrow has a selected
    // point. ruleB enables the object commands: the window is active, the control has the focus
    // and something is selected.
    const bool active = WindowActive && WindowActive();
    TvxArrow* arrow = SelectedArrow();
    const bool ruleA = active && arrow != nullptr && arrow->Points().SelectedPoint() != nullptr;
    const bool ruleB = active && CRScheme->hasFocus() && CRScheme->SelectedObject() != nullptr;
    const TSchemeNode focused = vtScheme->FocusedNode();
    // The two toolbar commands follow the tree's focus alone, whether the window is active or not.
    actPlusCurve->setEnabled(focused.Level != TSchemeNode::lvNone);
    actMinusCurve->setEnabled(focused.Level == TSchemeNode::lvObject ||
                              focused.Level == TSchemeNode::lvPoint);
    for (QAction* a : {actInsertPoint, actReverse, actFlipVertical, actFlipHorizontal}) {
        a->setEnabled(ruleA);
        a->setVisible(ruleA);
    }
    // An arrow must keep at least two points. With exactly 2, the item shows but stays greyed;
    // with 3 it can act.
    const bool deletePoint = ruleA && arrow->Points().Count() > 2;
    actDeletePoint->setEnabled(deletePoint);
    actDeletePoint->setVisible(ruleA);
    for (QAction* a : {actCurveToFront, actCurveToEnd, actDeleteCurve, actInsertCopy}) {
        a->setEnabled(ruleB);
        a->setVisible(ruleB);
    }
}

// ---- the tree ---------------------------------------------------------------

void TSchemeForm::Rebuild() {
    // The focused node is remembered before the rebuild and focused again with signals blocked, so
    // FocusChanged does not rerun. If the node is gone, the tree keeps whatever focus its rebuild
    // left.
    const TSchemeNode focused = vtScheme->FocusedNode();
    vtScheme->Rebuild(Scheme(), FProject);
    if (QTreeWidgetItem* item = vtScheme->ItemOf(focused)) {
        const QSignalBlocker block(vtScheme);
        vtScheme->FocusNode(item);
        vtScheme->ExpandOnlyTo(item);
    }
    UpdateActions();
}

void TSchemeForm::FocusNode(const TSchemeNode& node) {
    // Focusing the item that is already current emits no currentItemChanged, so FocusChanged is
    // called directly. Otherwise the signal runs it.
    QTreeWidgetItem* item = vtScheme->ItemOf(node);
    if (item == vtScheme->currentItem())
        FocusChanged();
    else
        vtScheme->FocusNode(item);
}

void TSchemeForm::FocusChanged() {
    // Selecting in the control or expanding the tree can move the focus again while this runs; the
    // flag makes those nested calls return at once.
    if (FInFocusChange)
        return;
    FInFocusChange = true;
    // A node focused ends the view of a second of the cycle, and of a
    // conflict point.
    FSignals.clear();
    CRScheme->SetConflictMark(std::nullopt);
    FBlink->stop();
    const TSchemeNode n = vtScheme->FocusedNode();
    {
        // The control and the tree must not chase each other.
        const QSignalBlocker block(CRScheme);
        // A row or empty node clears the control's selection.
        if (n.Level == TSchemeNode::lvNone || n.Level == TSchemeNode::lvRow) {
            CRScheme->SelectObject(nullptr);
        } else {
            CRScheme->SelectObject(n.Object);
            if (auto* arrow = dynamic_cast<TvxArrow*>(n.Object); arrow != nullptr) {
                // A point index beyond the arrow's points gives nullptr, and that is then
                // selected, so the arrow ends with no selected point.
                TvxArrowPoint* p =
                    n.Level == TSchemeNode::lvPoint && n.Point < arrow->Points().Count()
                        ? arrow->Points().Items(n.Point)
                        : nullptr;
                if (n.Level == TSchemeNode::lvPoint && p != arrow->Points().SelectedPoint())
                    arrow->Points().SelectPoint(p);
            }
        }
    }
    // While FQuiet is above zero the change came from the main window, which is not told back
    // about it.
    if (OnSelectTrendRow && FQuiet == 0)
        OnSelectTrendRow(n.Row);
    CRScheme->BeginUpdate();
    ShowTrendView(Scheme(), n.Row);
    CRScheme->EndUpdate();
    vtScheme->ExpandOnlyTo(vtScheme->currentItem());
    vtScheme->viewport()->update();
    UpdatePropertyPage();
    UpdateActions();
    FInFocusChange = false;
}

// The point level is chosen only for an arrow with a selected point; any other selected object
// gives the object level, with point -1.
TSchemeNode TSchemeForm::SelectionNode() const {
    TvxSchemeObject* o = CRScheme->SelectedObject();
    if (o == nullptr)
        return {};
    if (auto* arrow = dynamic_cast<TvxArrow*>(o);
        arrow != nullptr && arrow->Points().SelectedPoint() != nullptr)
        return {TSchemeNode::lvPoint, Scheme().RowOf(o), o,
                arrow->Points().IndexOf(arrow->Points().SelectedPoint())};
    return {TSchemeNode::lvObject, Scheme().RowOf(o), o, -1};
}

void TSchemeForm::CRSchemeSelect() {
    const TSchemeNode target = SelectionNode();
    // The tree's focus moves only when it differs; the page and commands are refreshed in either
    // case.
    if (vtScheme->ItemOf(target) != vtScheme->currentItem())
        FocusNode(target);
    UpdatePropertyPage();
    UpdateActions();
}

void TSchemeForm::CRSchemeChange(TvxSchemeObject*) {
    // A copy made in the scheme belongs to no row yet: it joins the row in
    // focus, as the engineer made it there.
    const int row = FocusedRow();
    for (int i = 0; i < Scheme().Count(); ++i) {
        TvxSchemeObject* o = Scheme().Items(i);
        if (Scheme().RowOf(o) < 0 && row >= 0)
            Scheme().AttachObject(o, row);
    }
    TSchemeNode target = SelectionNode();
    // With no selection (the object may have been deleted) the focus falls back to its row, or to
    // nothing if no row was focused.
    if (target.Level == TSchemeNode::lvNone) {
        target = vtScheme->FocusedNode();
        target = {target.Row >= 0 ? TSchemeNode::lvRow : TSchemeNode::lvNone, target.Row, nullptr,
                  -1};
    }
    {
        // The rebuild and refocus run blocked, so FocusChanged does not reset the control's
        // selection.
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
        QTreeWidgetItem* item = vtScheme->ItemOf(target);
        vtScheme->FocusNode(item);
        vtScheme->ExpandOnlyTo(item);
    }
    RefreshLabelTexts();
    UpdatePropertyPage();
    UpdateActions();
    SetModified();
}

void TSchemeForm::CRSchemeReOrder() {
    TvxSchemeObject* o = CRScheme->SelectedObject();
    const int row = Scheme().RowOf(o);
    if (o != nullptr && row >= 0) {
        // After a front or back move, an object first in the scheme's list goes first in its row;
        // any other goes to the row's end (-1).
        Scheme().AttachObject(o, row, Scheme().IndexOf(o) == 0 ? 0 : -1);
        Rebuild();
    }
    // This is reported even without a selection; SetModified drops it when nothing changed.
    SetModified();
}

void TSchemeForm::MoveObjectToRow(TvxSchemeObject* object, int row, int position) {
    // Objects outside the scheme and rows outside 0 to RowCount-1 are ignored.
    if (Scheme().IndexOf(object) < 0 || row < 0 || row >= Scheme().RowCount())
        return;
    Scheme().AttachObject(object, row, position);
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
    }
    // FocusNode runs FocusChanged whether or not the rebuilt tree already has this item current.
    FocusNode({TSchemeNode::lvObject, row, object, -1});
    SetModified();
}

void TSchemeForm::RefreshLabelTexts() {
    if (FProject == nullptr)
        return;
    for (int row = 0; row < Scheme().RowCount(); ++row)
        for (TvxSchemeObject* o : Scheme().RowObjects(row))
            if (auto* label = dynamic_cast<TvxTrendLabel*>(o))
                label->SetText(FProject->TrendName(row));
    for (int i = 0; i < Scheme().Count(); ++i)
        if (auto* label = dynamic_cast<TvxTrendLabel*>(Scheme().Items(i));
            label != nullptr && Scheme().RowOf(label) < 0)
            label->SetText("???");
    CRScheme->Invalidate();
}

void TSchemeForm::UpdatePropertyPage() {
    const TSchemeNode n = vtScheme->FocusedNode();
    if (n.Row < 0 || FProject == nullptr) {
        Properties->ShowNone();
        return;
    }
    QTreeWidgetItem* item = vtScheme->currentItem();
    TvxSchemeObject* o = CRScheme->SelectedObject();
    int objectNumber = 0;
    // Numbers are 1-based positions among siblings: an object that is its row's third child shows
    // as 3. A missing item gives 0.
    if (QTreeWidgetItem* objectItem = vtScheme->ItemOf({TSchemeNode::lvObject, n.Row, o, -1}))
        objectNumber = objectItem->parent()->indexOfChild(objectItem) + 1;
    TvxArrowPoint* point = nullptr;
    if (auto* arrow = dynamic_cast<TvxArrow*>(o))
        point = arrow->Points().SelectedPoint();
    // A point number is given only when a point node is focused; otherwise it is 0.
    const int pointNumber = point != nullptr && n.Level == TSchemeNode::lvPoint && item != nullptr
                                ? item->parent()->indexOfChild(item) + 1
                                : 0;
    Properties->ShowTrend(Q(FProject->TrendName(n.Row)), o, objectNumber, point, pointNumber);
    UpdateSpeedField(n.Row);
}

void TSchemeForm::NoteReported() {
    // Called once the scheme is read or reported, so that later comparisons start from it.
    FReported = SchemeBytes(Scheme());
}

void TSchemeForm::SetModified(const std::string& name) {
    std::string now = SchemeBytes(Scheme());
    // A click that only selects leaves the bytes equal, so nothing is reported and the snapshot
    // stays. The name is passed on unchanged, empty by default.
    if (now == FReported)
        return;
    FReported = std::move(now);
    if (OnModified)
        OnModified(name);
}

} // namespace tralcon
