// What the main window tells the scheme window: a project's scheme, the
// directions it adds and deletes, the row and the phase it selects, and the
// passport's pictures.

#include "schemewindow/SchemeForm.h"

#include "model/Project.h"
#include "scheme/SchemeScene.h"
#include "schemeview/SchemeImages.h"
#include "schemewindow/SchemePropertyPage.h"

#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace tralcon {

namespace {

struct TQuiet {
    int& Count;
    explicit TQuiet(int& c) : Count(c) { ++Count; }
    ~TQuiet() { --Count; }
    TQuiet(const TQuiet&) = delete;
    TQuiet& operator=(const TQuiet&) = delete;
};

} // namespace

void TSchemeForm::SetProject(const TProject* project) {
    TSchemeLink::SetProject(project);
}

void TSchemeForm::SetScheme(std::unique_ptr<TSchemeDocument> scheme) {
    const TQuiet quiet(FQuiet);
    CRScheme->SetScheme(nullptr);
    TSchemeLink::SetScheme(std::move(scheme));
    CRScheme->SetScheme(&Scheme());
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
        vtScheme->FocusNode(nullptr);
    }
    RefreshLabelTexts();
    FocusChanged();
    NoteReported();
}

void TSchemeForm::ClearScheme() {
    const TQuiet quiet(FQuiet);
    CRScheme->SelectObject(nullptr);
    TSchemeLink::ClearScheme();
    CRScheme->SetScheme(&Scheme());
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
    }
    Properties->ShowNone();
    NoteReported();
    UpdateActions();
}

void TSchemeForm::SchemeTrendsAdded(int row) {
    const TQuiet quiet(FQuiet);
    const int before = Scheme().RowCount();
    TSchemeLink::SchemeTrendsAdded(row);
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
    }
    if (Scheme().RowCount() > before)
        FocusNode({TSchemeNode::lvRow, std::min(row, Scheme().RowCount() - 1), nullptr, -1});
    RefreshLabelTexts();
    NoteReported();
}

void TSchemeForm::SchemeTrendsRemoved(int row) {
    const TQuiet quiet(FQuiet);
    const TSchemeNode focused = vtScheme->FocusedNode();
    CRScheme->BeginUpdate();
    TSchemeLink::SchemeTrendsRemoved(row);
    // The selection may have gone with its row; the control must forget it
    // without touching it.
    CRScheme->ObjectsChanged();
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
    }
    CRScheme->EndUpdate();
    TSchemeNode next = focused;
    if (vtScheme->ItemOf(next) == nullptr || next.Level == TSchemeNode::lvNone) {
        const int rows = Scheme().RowCount();
        next = rows == 0 ? TSchemeNode{}
                         : TSchemeNode{TSchemeNode::lvRow, std::min(std::max(row, 0), rows - 1),
                                       nullptr, -1};
    } else if (focused.Row > row) {
        next = {};
    }
    if (next.Level != TSchemeNode::lvNone)
        FocusNode(next);
    else
        FocusChanged();
    RefreshLabelTexts();
    NoteReported();
}

void TSchemeForm::SchemeRemoveCallGroups() {
    const TQuiet quiet(FQuiet);
    CRScheme->BeginUpdate();
    TSchemeLink::SchemeRemoveCallGroups();
    CRScheme->ObjectsChanged();
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
    }
    CRScheme->EndUpdate();
    FocusChanged();
    RefreshLabelTexts();
    NoteReported();
}

void TSchemeForm::SchemeSelectTrend(int row) {
    const TQuiet quiet(FQuiet);
    if (FInFocusChange)
        return;
    if (row >= 0 && vtScheme->RowItem(row) != nullptr)
        FocusNode({TSchemeNode::lvRow, row, nullptr, -1});
    else
        FocusNode({});
}

void TSchemeForm::ShowPhaseOnScheme(const TPhase* phase) {
    if (FProject == nullptr)
        return;
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->FocusNode(nullptr);
    }
    CRScheme->BeginUpdate();
    CRScheme->SelectObject(nullptr);
    CRScheme->SetConflictMark(std::nullopt);
    ShowPhaseView(Scheme(), GreenRows(*FProject, phase));
    CRScheme->EndUpdate();
    Properties->ShowPhase(QString::fromStdString(FProject->PhaseNumberText(phase)));
    vtScheme->viewport()->update();
    UpdateActions();
}

TColor TSchemeForm::SignalColor(TAspectColor aspect, bool lit) {
    switch (aspect) {
    case TAspectColor::Green:
        return kTrajectoryGreen;
    case TAspectColor::GreenBlink:
        return lit ? kTrajectoryGreen : kTrajectoryGreenDark;
    case TAspectColor::Yellow:
        return kTrajectoryYellow;
    case TAspectColor::RedYellow:
        return kTrajectoryRedYellow;
    case TAspectColor::YellowFlash:
        return lit ? kTrajectoryYellow : kTrajectoryYellowDark;
    case TAspectColor::Dark:
        return kTrajectoryDark;
    default:
        return kTrajectoryRed;
    }
}

void TSchemeForm::ShowSignalsOnScheme(const std::vector<TAspectColor>& aspects,
                                      const std::string& caption) {
    if (!aspects.empty())
        Properties->ShowSecond(QString::fromStdString(caption));
    if (aspects == FSignals)
        return;
    const bool was = !FSignals.empty();
    FSignals = aspects;
    if (FSignals.empty()) {
        FBlink->stop();
        // Back to what the tree shows.
        if (was)
            FocusChanged();
        return;
    }
    const bool blinks = std::any_of(FSignals.begin(), FSignals.end(), [](TAspectColor a) {
        return a == TAspectColor::GreenBlink || a == TAspectColor::YellowFlash;
    });
    if (!blinks) {
        FBlink->stop();
    } else if (!FBlink->isActive()) {
        FBlinkLit = true;
        FBlink->start();
    }
    if (!was) {
        // Nothing stays focused: the tree and the control say nothing of it.
        const QSignalBlocker block(vtScheme);
        const QSignalBlocker blockControl(CRScheme);
        vtScheme->FocusNode(nullptr);
        CRScheme->SelectObject(nullptr);
        vtScheme->viewport()->update();
    }
    RepaintSignals();
    UpdateActions();
}

void TSchemeForm::RepaintSignals() {
    std::vector<TColor> colors;
    for (TAspectColor a : FSignals)
        colors.push_back(SignalColor(a, FBlinkLit));
    CRScheme->BeginUpdate();
    ShowSignalView(Scheme(), colors);
    CRScheme->EndUpdate();
}

int TSchemeForm::FirstZoom(int screenHeight) {
    // The window's height beyond the drawing area: margins and the frame.
    constexpr int kAround = 20;
    return std::clamp((screenHeight * 2 / 3 - kAround) / kSchemeSide, 1, 3);
}

void TSchemeForm::ShowScheme() {
    // A desktop's screen has room for more than 200 x 200 pixels: the first
    // time, the scheme opens enlarged as far as fits, its tree as tall.
    if (!FShownBefore) {
        FShownBefore = true;
        if (const QScreen* s = screen(); s != nullptr) {
            SetZoom(FirstZoom(s->availableGeometry().height()));
            move(s->availableGeometry().center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

std::string TSchemeForm::SchemeImage() {
    CRScheme->SelectObject(nullptr);
    std::string gif = TSchemeLink::SchemeImage();
    if (!FSignals.empty())
        RepaintSignals(); // the picture's view must not stay on screen
    CRScheme->Invalidate();
    return gif;
}

std::string TSchemeForm::PhaseImage(int index) {
    CRScheme->SelectObject(nullptr);
    std::string gif = TSchemeLink::PhaseImage(index);
    if (!FSignals.empty())
        RepaintSignals();
    CRScheme->Invalidate();
    return gif;
}

} // namespace tralcon
