/*
 * A QWidget that draws a scheme document at a zoom of 1 to 4 and turns mouse and key input into
 * edits of its objects. The background is rendered once into FBackBuffer, again only when the
 * zoom, the background or the caption changes, and each paint copies it and draws the objects on
 * top. Every object is wired so that its begin, changing and changed notifications drive
 * DragBegin, DragStep and GestureEnd. During a gesture, FDragScene caches the scene without the
 * moving object. Each step recopies it into FOverlay and gives the selection an invert-mode canvas
 * to draw its outline on, and paintEvent shows that overlay until the gesture ends. Hit tests
 * render a hit map at scheme size and read the object's level from the red channel of the pixel.
 */
#include "schemewindow/vxCRScheme.h"

#include "scheme/SchemeScene.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>

namespace tralcon {

namespace {

// The shared empty document is used wherever FScheme is null, so background and caption rendering
// always have a document to read.
const TSchemeDocument& EmptyScheme() {
    static const TSchemeDocument empty;
    return empty;
}

// dynamic_cast yields nullptr for any object that is not a TvxArrow, and callers use that to tell
// trajectories from other objects.
TvxArrow* AsArrow(TvxSchemeObject* o) {
    return dynamic_cast<TvxArrow*>(o);
}

// The modifiers the gestures look at; the keypad flag is not one of them.
Qt::KeyboardModifiers Mods(Qt::KeyboardModifiers m) {
    // With this mask, keypad 4 pressed alone compares equal to Qt::NoModifier, just as the Left
    // key does.
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

bool Keypad(const QKeyEvent* e) {
    return (e->modifiers() & Qt::KeypadModifier) != 0;
}

// The digit counts only when the keypad flag is set, so the 4 on the main row is never taken for
// Left.
bool IsKey(const QKeyEvent* e, Qt::Key key, Qt::Key keypadDigit) {
    return e->key() == key || (Keypad(e) && e->key() == keypadDigit);
}

// The one-pixel step of an arrow key or its keypad digit.
std::optional<TPoint> ArrowStep(const QKeyEvent* e) {
    // Each step is one unit along one axis. nullopt means the key is not an arrow, and both event
    // and keyPressEvent test for that.
    if (IsKey(e, Qt::Key_Left, Qt::Key_4))
        return TPoint{-1, 0};
    if (IsKey(e, Qt::Key_Up, Qt::Key_8))
        return TPoint{0, -1};
    if (IsKey(e, Qt::Key_Right, Qt::Key_6))
        return TPoint{1, 0};
    if (IsKey(e, Qt::Key_Down, Qt::Key_2))
        return TPoint{0, 1};
    return std::nullopt;
}

// Besides Delete, the keypad's decimal key is accepted whether it reports Period or Comma.
bool IsDeleteKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Delete ||
           (Keypad(e) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma));
}

// Maps a HitTest code to a cursor. Code 0 and any code not listed fall to the move cursor.
Qt::CursorShape CursorOf(std::uint8_t code) {
    switch (code) {
    case hcPoint:
        return Qt::CrossCursor;
    case hcTopLeft:
    case hcBottomRight:
        return Qt::SizeFDiagCursor;
    case hcTop:
    case hcBottom:
        return Qt::SizeVerCursor;
    case hcTopRight:
    case hcBottomLeft:
        return Qt::SizeBDiagCursor;
    case hcRight:
    case hcLeft:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

} // namespace

TvxCRScheme::TvxCRScheme(QWidget* parent) : QWidget(parent), FLook(DefaultSchemeLook()) {
    setObjectName(QStringLiteral("CRScheme"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FLook.Font = font();
    // The scheme font is the widget font at a fixed 11 pixels, so object text does not follow the
    // platform's font size.
    FLook.Font.setPixelSize(11);
    // FZoom is already 1, but FBackBuffer is still null, so this call renders the first
    // background.
    SetZoom(1);
}

TvxCRScheme::~TvxCRScheme() {
    // The objects outlive the control in their document: they must not keep
    // pointing at it.
    if (FScheme != nullptr)
        for (int i = 0; i < FScheme->Count(); ++i) {
            TvxSchemeObject* o = FScheme->Items(i);
            // The three callbacks capture this, so each one is cleared along with the canvas.
            o->SetCanvas(nullptr);
            o->OnBeginChange = nullptr;
            o->OnChanging = nullptr;
            o->OnChanged = nullptr;
        }
}

QSize TvxCRScheme::sizeHint() const {
    // The widget is kSchemeSide scheme pixels square times the zoom, so zoom 3 triples each side.
    return {kSchemeSide * FZoom, kSchemeSide * FZoom};
}

void TvxCRScheme::SetZoom(int zoom) {
    // Out-of-range values are clamped: 0 becomes 1 and 7 becomes 4.
    zoom = std::clamp(zoom, 1, 4);
    const bool changed = zoom != FZoom || FBackBuffer.isNull();
    FZoom = zoom;
    setFixedSize(sizeHint());
    if (changed)
        BackgroundChanged();
    update();
}

void TvxCRScheme::SetScheme(TSchemeDocument* scheme) {
    // Ending a running gesture first detaches the overlay canvas from the old selection and emits
    // Changed, before the document is replaced.
    if (FDragging)
        GestureEnd(FSelected);
    FSelected = nullptr;
    FScheme = scheme;
    BackgroundChanged();
    ObjectsChanged();
}

// Rewires every object, replacing any earlier callbacks. A selection that is no longer in the
// document is dropped.
void TvxCRScheme::ObjectsChanged() {
    if (FScheme != nullptr) {
        for (int i = 0; i < FScheme->Count(); ++i)
            Wire(FScheme->Items(i));
        if (FSelected != nullptr && FScheme->IndexOf(FSelected) < 0)
            FSelected = nullptr;
    }
    Invalidate();
}

void TvxCRScheme::Invalidate() {
    // While BeginUpdate calls are outstanding, nothing is repainted here; EndUpdate repaints when
    // the count reaches zero.
    if (FUpdateLock == 0)
        update();
}

void TvxCRScheme::BackgroundChanged() {
    const TSchemeDocument& scheme = FScheme != nullptr ? *FScheme : EmptyScheme();
    FBackBuffer = RenderSchemeBackground(scheme, FLook, FZoom);
    // The caption state the buffer was rendered with is kept so that RenderScene can notice when
    // it flips.
    FBackBufferCaption = SchemeCaptionShown(scheme);
    Invalidate();
}

void TvxCRScheme::SetEditable(bool on) {
    FEditable = on;
    // Mouse tracking delivers button-less moves, which UpdateCursor needs to set the hover cursor
    // and hit code.
    setMouseTracking(on);
    if (!on)
        FHitMap = QImage();
}

void TvxCRScheme::Wire(TvxSchemeObject* object) {
    // The sender of the changed notification is passed on to GestureEnd and from there to the
    // Changed signal.
    object->OnBeginChange = [this](TvxSchemeObject*) { DragBegin(); };
    object->OnChanging = [this](TvxSchemeObject*) { DragStep(); };
    object->OnChanged = [this](TvxSchemeObject* sender) { GestureEnd(sender); };
}

// ---- objects ----------------------------------------------------------------

TvxSchemeObject* TvxCRScheme::AddObject(const TvxSchemeObject& prototype) {
    // Create gives a fresh object of the prototype's class; row is left at its default of -1.
    return AddObject(prototype.Create());
}

TvxSchemeObject* TvxCRScheme::AddObject(std::unique_ptr<TvxSchemeObject> object, int row) {
    // Returns nullptr when there is no document or no object. Otherwise the document takes
    // ownership, and wiring lets the object's edits drive gestures.
    if (FScheme == nullptr || !object)
        return nullptr;
    TvxSchemeObject* added = FScheme->AddObject(std::move(object), row);
    Wire(added);
    return added;
}

void TvxCRScheme::RemoveObject(TvxSchemeObject* object) {
    if (FScheme == nullptr || object == nullptr)
        return;
    // The selection and the drag flag are reset before the document lets go of the object, so
    // FSelected never names an object outside it.
    if (object == FSelected) {
        if (FDragging)
            FDragging = false;
        FSelected = nullptr;
    }
    FScheme->RemoveObject(object);
}

void TvxCRScheme::DeleteObject(TvxSchemeObject* object) {
    if (object == nullptr)
        return;
    // Unlike RemoveObject, this also repaints and emits Changed(nullptr).
    RemoveObject(object);
    Invalidate();
    emit Changed(nullptr);
}

void TvxCRScheme::ClearObjects() {
    // Selection and gesture state are reset first. Changed(nullptr) is emitted even when there is
    // no document.
    FSelected = nullptr;
    FDragging = false;
    if (FScheme != nullptr)
        FScheme->ClearObjects();
    emit Changed(nullptr);
}

void TvxCRScheme::SelectObject(TvxSchemeObject* object) {
    if (object == FSelected)
        return;
    // The guard's destructor calls EndUpdate on every exit path, so the lock count always drops
    // back and a single repaint follows both SetSelected calls. SelectionChanged is emitted while
    // the lock is still held.
    BeginUpdate();
    struct TResume {
        TvxCRScheme* C;
        ~TResume() { C->EndUpdate(); }
    } resume{this};
    if (FSelected != nullptr)
        FSelected->SetSelected(false);
    FSelected = object;
    if (FSelected != nullptr)
        FSelected->SetSelected(true);
    emit SelectionChanged();
}

void TvxCRScheme::SendToBack(TvxSchemeObject* object) {
    if (object == nullptr || FScheme == nullptr)
        return;
    // The document changes the order. ReOrdered follows the repaint request.
    FScheme->SendToBack(object);
    Invalidate();
    emit ReOrdered();
}

void TvxCRScheme::BringToFront(TvxSchemeObject* object) {
    if (object == nullptr || FScheme == nullptr)
        return;
    FScheme->BringToFront(object);
    Invalidate();
    emit ReOrdered();
}

void TvxCRScheme::EndUpdate() {
    // The count never goes below 0, and an unmatched EndUpdate still repaints.
    if (FUpdateLock > 0)
        --FUpdateLock;
    if (FUpdateLock == 0)
        update();
}

TvxSchemeObject* TvxCRScheme::ObjectAt(int x, int y) {
    // Returns nullptr when the control is not editable, when there is no document, or when the
    // point lies outside ClientRect.
    if (!FEditable || FScheme == nullptr || !ClientRect().Contains({x, y}))
        return nullptr;
    // Rebuilt for each question: the objects may have changed since the last
    // paint (a property edited, a gesture ended), and it is small.
    FHitMap = RenderSchemeHitMap(*FScheme, FSelected, QSize(kSchemeSide, kSchemeSide), FLook.Font);
    return ObjectOfHitLevel(*FScheme, qRed(FHitMap.pixel(x, y)));
}

void TvxCRScheme::RenderScene(QImage& target, const TvxSchemeObject* hidden, int zoom) {
    // The hidden object is made invisible only for the duration of the paint, and then restored.
    // This is how the drag scene lacks the moving object.
    const TSchemeDocument& scheme = FScheme != nullptr ? *FScheme : EmptyScheme();
    // The caption goes with the first object and comes back with the last.
    if (FBackBufferCaption != SchemeCaptionShown(scheme))
        BackgroundChanged();
    // At the widget's zoom, the cached background is copied so the objects drawn on top never
    // touch it. Any other zoom, such as PaintTo(3) while showing zoom 1, renders a new background
    // that is not cached.
    target = zoom == FZoom ? FBackBuffer.copy() : RenderSchemeBackground(scheme, FLook, zoom);
    if (FScheme == nullptr)
        return;
    auto* h = const_cast<TvxSchemeObject*>(hidden);
    const bool wasVisible = h != nullptr && h->Visible();
    if (wasVisible)
        h->SetVisible(false);
    PaintSchemeScene(target, *FScheme, FSelected, FLook.Font, zoom);
    if (wasVisible)
        h->SetVisible(true);
}

QImage TvxCRScheme::PaintTo(int zoom) {
    QImage image;
    // The zoom is clamped to 1–4, and no object is hidden.
    RenderScene(image, nullptr, std::clamp(zoom, 1, 4));
    return image;
}

void TvxCRScheme::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QImage frame;
    // While dragging, the prepared overlay is shown as it is. Otherwise the whole scene is rebuilt
    // on every paint, and the marks are always painted last.
    if (FDragging && !FOverlay.isNull())
        frame = FOverlay;
    else
        RenderScene(frame, nullptr, FZoom);
    // Drawn at the zoom already: copied pixel for pixel.
    p.drawImage(QPoint(0, 0), frame);
    PaintMarks(p);
}

// ---- gestures ---------------------------------------------------------------

void TvxCRScheme::PrepareOverlay(const TvxSchemeObject* hidden) {
    // The scene without the hidden object is kept in FDragScene. FOverlay is a copy of it that the
    // invert-mode canvas draws on, and the selection is pointed at that canvas.
    RenderScene(FDragScene, hidden, FZoom);
    FOverlay = FDragScene.copy();
    FOverlayCanvas = std::make_unique<TQtCanvas>(FOverlay, FLook.Font, FZoom);
    FOverlayCanvas->Mode = TDrawMode::Invert;
    if (FSelected != nullptr)
        FSelected->SetCanvas(FOverlayCanvas.get());
}

void TvxCRScheme::DragBegin() {
    // Ignored without a selection, or when a gesture is already running, so repeated begin
    // notifications prepare the overlay only once.
    if (FSelected == nullptr || FDragging)
        return;
    PrepareOverlay(FSelected);
    FDragging = true;
}

void TvxCRScheme::DragStep() {
    // A step with no gesture running only starts the gesture, so its first call draws no outline.
    if (!FDragging || !FOverlayCanvas) {
        DragBegin();
        return;
    }
    // The outline of the last step goes with the copy of the scene under it.
    FOverlay = FDragScene.copy();
    FOverlayCanvas = std::make_unique<TQtCanvas>(FOverlay, FLook.Font, FZoom);
    FOverlayCanvas->Mode = TDrawMode::Invert;
    if (FSelected != nullptr)
        FSelected->SetCanvas(FOverlayCanvas.get());
}

void TvxCRScheme::GestureEnd(TvxSchemeObject* sender) {
    // The selection is detached before the canvas is destroyed, so it never keeps a pointer to a
    // freed canvas. Changed is emitted while FDragging is still true, and the final update
    // repaints the full scene.
    if (FSelected != nullptr)
        FSelected->SetCanvas(nullptr);
    FOverlayCanvas.reset();
    FOverlay = QImage();
    FDragScene = QImage();
    emit Changed(sender);
    FDragging = false;
    update();
}

void TvxCRScheme::DuplicateSelected() {
    if (FDragging || FSelected == nullptr || FScheme == nullptr)
        return;
    // The copy comes in front of all others. Its canvas and data are cleared after Assign, so it
    // does not share the source's.
    TvxSchemeObject* copy = AddObject(*FSelected);
    copy->Assign(*FSelected);
    copy->SetCanvas(nullptr);
    copy->SetData(nullptr);
    FSelected->SetSelected(false);
    FSelected = copy;
    copy->SetSelected(true);
    // The selection moves to the copy and the overlay hides the copy, so the original stays in the
    // drag scene and the following steps move the copy.
    PrepareOverlay(copy);
    FDragging = true;
}

// Ctrl matters only at the start of a gesture: it duplicates the selection, and later steps just
// continue.
void TvxCRScheme::StartOrContinueGesture(bool ctrl) {
    if (FDragging)
        DragStep();
    else if (ctrl)
        DuplicateSelected();
    else
        DragBegin();
}

// If a step would bring an edge within 2 pixels of the area's border, it is replaced by a 1-pixel
// push inward. For example, with Left=3 and dx=-2: 3-2-2=-1 ≤ 0, so dx becomes 1. Left is tested
// before Right, and Top before Bottom.
TPoint TvxCRScheme::ClampMove(const TvxSchemeObject* object, int dx, int dy) const {
    const TRect b = object->GetBounds();
    const TRect c = ClientRect();
    if (b.Left + dx - 2 <= c.Left)
        dx = 1;
    else if (b.Right + dx + 2 >= c.Right)
        dx = -1;
    if (b.Top + dy - 2 <= c.Top)
        dy = 1;
    else if (b.Bottom + dy + 2 >= c.Bottom)
        dy = -1;
    return {dx, dy};
}

// Starts the gesture when none runs, then moves the selection and draws its outline on the
// overlay.
void TvxCRScheme::MoveStep(int dx, int dy) {
    if (FSelected == nullptr)
        return;
    StartOrContinueGesture(false);
    const TPoint step = ClampMove(FSelected, dx, dy);
    FSelected->Offset(step.X, step.Y);
    FSelected->DrawDragImage();
    update();
}

// The hit code picks which edges move by (dx, dy). For hcTopLeft with dx=2 and dy=-1, the left
// edge moves right by 2 and the top edge moves up by 1. The result is then clipped to ClientRect.
// Any other code leaves the bounds unchanged.
void TvxCRScheme::ResizeStep(std::uint8_t code, int dx, int dy) {
    const TRect b = FSelected->GetBounds();
    TRect r = b;
    switch (code) {
    case hcTopLeft:
        r = {b.Left + dx, b.Top + dy, b.Right, b.Bottom};
        break;
    case hcTop:
        r = {b.Left, b.Top + dy, b.Right, b.Bottom};
        break;
    case hcTopRight:
        r = {b.Left, b.Top + dy, b.Right + dx, b.Bottom};
        break;
    case hcRight:
        r = {b.Left, b.Top, b.Right + dx, b.Bottom};
        break;
    case hcBottomRight:
        r = {b.Left, b.Top, b.Right + dx, b.Bottom + dy};
        break;
    case hcBottom:
        r = {b.Left, b.Top, b.Right, b.Bottom + dy};
        break;
    case hcBottomLeft:
        r = {b.Left + dx, b.Top, b.Right, b.Bottom + dy};
        break;
    case hcLeft:
        r = {b.Left + dx, b.Top, b.Right, b.Bottom};
        break;
    default:
        break;
    }
    const TRect c = ClientRect();
    r = {std::max(r.Left, c.Left), std::max(r.Top, c.Top), std::min(r.Right, c.Right),
         std::min(r.Bottom, c.Bottom)};
    FSelected->SetBounds(r);
    FSelected->DrawDragImage();
}

TPoint TvxCRScheme::ToScheme(QPointF p) const {
    // floor rather than truncation: at zoom 3, x=7.9 gives 2, and x=-0.5 gives -1, not 0, so
    // positions left of the area stay outside it.
    return {static_cast<int>(std::floor(p.x() / FZoom)),
            static_cast<int>(std::floor(p.y() / FZoom))};
}

void TvxCRScheme::mousePressEvent(QMouseEvent* event) {
    // The scale line takes the event first, when it is being drawn.
    if (ScaleMouse(event))
        return;
    if (!FEditable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const TPoint at = ToScheme(event->position());
    TvxSchemeObject* o = ObjectAt(at.X, at.Y);
    // A press on empty space selects nullptr and so clears the selection.
    if (o != FSelected)
        SelectObject(o);
    if (FSelected == nullptr)
        return;
    // The press position is the base for the deltas of the following moves.
    FLastX = at.X;
    FLastY = at.Y;
    // A trajectory picks the point under the press (none on its line).
    if (TvxArrow* arrow = AsArrow(FSelected);
        arrow != nullptr && arrow->Selected() && Mods(event->modifiers()) == Qt::NoModifier) {
        // PointAt returns nullptr on the line between points, which deselects the current point.
        TvxArrowPoint* p = arrow->Points().PointAt(at.X, at.Y);
        if (p != arrow->Points().SelectedPoint()) {
            arrow->Points().SelectPoint(p);
            update();
            emit SelectionChanged();
        }
    }
}

void TvxCRScheme::UpdateCursor(int x, int y) {
    TvxSchemeObject* o = ObjectAt(x, y);
    if (o == nullptr) {
        unsetCursor();
    } else if (o == FSelected) {
        // The hit code is fixed while hovering and used by the next drag. Over an unselected
        // object it is 0, so pressing there and dragging moves that object.
        FHitCode = o->HitTest({x, y});
        setCursor(CursorOf(FHitCode));
    } else {
        FHitCode = 0;
        setCursor(Qt::SizeAllCursor);
    }
}

void TvxCRScheme::mouseMoveEvent(QMouseEvent* event) {
    if (ScaleMouse(event))
        return;
    if (!FEditable)
        return;
    const TPoint at = ToScheme(event->position());
    if (event->buttons() == Qt::NoButton) {
        UpdateCursor(at.X, at.Y);
        return;
    }
    if ((event->buttons() & Qt::LeftButton) == 0 || FSelected == nullptr)
        return;
    const Qt::KeyboardModifiers mods = Mods(event->modifiers());
    // The deltas are measured from the last handled event; FLastX and FLastY advance after every
    // move.
    const int dx = at.X - FLastX, dy = at.Y - FLastY;
    // A point is dragged only while the left button alone is held. With Alt, the radius becomes
    // the distance to the point, rounded. For example, a point at (10,10) with the cursor at
    // (13,14) gives d=5, so the radius changes by 5 minus the old radius.
    if (FHitCode == hcPoint) {
        if (TvxArrow* arrow = AsArrow(FSelected); arrow != nullptr &&
                                                  arrow->Points().SelectedPoint() != nullptr &&
                                                  event->buttons() == Qt::LeftButton) {
            if (mods == Qt::NoModifier) {
                arrow->MoveSelectedPoint(ClientRect(), at.X, at.Y);
            } else if (mods == Qt::AltModifier) {
                const TvxArrowPoint* p = arrow->Points().SelectedPoint();
                const double d = std::hypot(at.X - p->X(), at.Y - p->Y());
                arrow->ChangeRadius(static_cast<int>(std::nearbyint(d)) - p->Radius());
            }
        }
    } else if (FHitCode >= hcTopLeft && FHitCode <= hcLeft) {
        StartOrContinueGesture((mods & Qt::ControlModifier) != 0);
        ResizeStep(FHitCode, dx, dy);
    } else {
        StartOrContinueGesture((mods & Qt::ControlModifier) != 0);
        const TPoint step = ClampMove(FSelected, dx, dy);
        FSelected->Offset(step.X, step.Y);
        FSelected->DrawDragImage();
    }
    FLastX = at.X;
    FLastY = at.Y;
    update();
}

void TvxCRScheme::mouseReleaseEvent(QMouseEvent* event) {
    if (ScaleMouse(event))
        return;
    if (!FEditable || event->button() != Qt::LeftButton)
        return;
    // Every release ends a gesture, also that of a plain click.
    TvxSchemeObject* selected = FSelected;
    // Because every left release ends a gesture, Changed is also emitted for a plain click.
    // EndChange on the selection follows.
    GestureEnd(selected);
    if (FSelected != nullptr)
        FSelected->EndChange();
}

// ---- keys -------------------------------------------------------------------

bool TvxCRScheme::event(QEvent* event) {
    // The arrow keys move the selection; they are not for moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true marks the press as taken, even when keyPressEvent passes it on.
        if (ArrowStep(key)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

// Returns false when the selection is not an arrow or the key is not recognised, and keyPressEvent
// then hands it to QWidget. Without modifiers, the keys flip or reverse the arrow. With
// Shift+Ctrl, they nudge, insert or delete the selected point, or change its radius by 1; a
// refused delete beeps.
bool TvxCRScheme::TrajectoryKey(QKeyEvent* e) {
    TvxArrow* arrow = AsArrow(FSelected);
    if (arrow == nullptr)
        return false;
    const Qt::KeyboardModifiers mods = Mods(e->modifiers());
    if (mods == Qt::NoModifier) {
        if (IsKey(e, Qt::Key_PageUp, Qt::Key_3))
            arrow->FlipVertical();
        else if (IsKey(e, Qt::Key_PageDown, Qt::Key_9))
            arrow->FlipHorizontal();
        else if (Keypad(e) && (e->key() == Qt::Key_5 || e->key() == Qt::Key_Clear))
            arrow->Reverse();
        else
            return false;
        return true;
    }
    if (mods != (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    const TvxArrowPoint* p = arrow->Points().SelectedPoint();
    if (const std::optional<TPoint> step = ArrowStep(e)) {
        if (p != nullptr)
            arrow->MoveSelectedPoint(ClientRect(), p->X() + step->X, p->Y() + step->Y);
    } else if (IsKey(e, Qt::Key_Insert, Qt::Key_0)) {
        arrow->InsertPointNearSelected();
    } else if (IsDeleteKey(e)) {
        if (!arrow->DeleteSelectedPoint())
            QApplication::beep();
    } else if (e->key() == Qt::Key_Equal || e->key() == Qt::Key_Plus) {
        arrow->ChangeRadius(+1);
    } else if (e->key() == Qt::Key_Minus || e->key() == Qt::Key_Underscore) {
        arrow->ChangeRadius(-1);
    } else {
        return false;
    }
    update();
    return true;
}

void TvxCRScheme::keyPressEvent(QKeyEvent* e) {
    // Esc in scale mode is checked first, so it gives up the line even when the control is not
    // editable.
    if (FScaleMode && e->key() == Qt::Key_Escape) {
        CancelScaleLine();
        return;
    }
    if (!FEditable) {
        QWidget::keyPressEvent(e);
        return;
    }
    const Qt::KeyboardModifiers mods = Mods(e->modifiers());
    const std::optional<TPoint> step = ArrowStep(e);
    bool handled = true;
    // Plain keys act only with no modifier. Insert is claimed here without acting, so it never
    // reaches TrajectoryKey.
    if (mods == Qt::NoModifier && IsKey(e, Qt::Key_End, Qt::Key_1)) {
        SendToBack(FSelected);
    } else if (mods == Qt::NoModifier && IsKey(e, Qt::Key_Home, Qt::Key_7)) {
        BringToFront(FSelected);
    } else if (mods == Qt::NoModifier && step) {
        MoveStep(step->X, step->Y);
    } else if (mods == Qt::NoModifier && IsKey(e, Qt::Key_Insert, Qt::Key_0)) {
        // Nothing: the window's copy command has this key.
    } else if (mods == Qt::NoModifier && IsDeleteKey(e)) {
        DeleteObject(FSelected);
    } else if (mods == Qt::ShiftModifier && step) {
        // Shift+arrow resizes by moving only the right or bottom edge, clipped to the area. For
        // example, Shift+Left with Right=50 gives 49.
        if (FSelected != nullptr) {
            StartOrContinueGesture(false);
            const TRect b = FSelected->GetBounds();
            const TRect c = ClientRect();
            FSelected->SetBounds({std::max(b.Left, c.Left), std::max(b.Top, c.Top),
                                  std::min(b.Right + step->X, c.Right),
                                  std::min(b.Bottom + step->Y, c.Bottom)});
            FSelected->DrawDragImage();
            update();
        }
    } else if (mods == Qt::ControlModifier && step) {
        // The first Ctrl+arrow duplicates the selection. Auto-repeated presses keep the gesture
        // running and move the copy.
        if (FDragging)
            MoveStep(step->X, step->Y);
        else
            DuplicateSelected();
        update();
    } else {
        handled = TrajectoryKey(e);
    }
    if (!handled)
        QWidget::keyPressEvent(e);
}

void TvxCRScheme::keyReleaseEvent(QKeyEvent* e) {
    // Auto-repeat releases are ignored, so holding a key stays one gesture. The first real release
    // ends it and emits Changed.
    if (e->isAutoRepeat() || !FDragging) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    GestureEnd(FSelected);
    if (FSelected != nullptr)
        FSelected->EndChange();
}

} // namespace tralcon
