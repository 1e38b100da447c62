#pragma once
// The drawing of the timing diagram window, and the editing on it: a
// phase's end dragged with the mouse (or moved with the arrow keys once
// focused) changes the phase's duration in the cycle on show, in whole
// seconds; a signal's state start dragged (or clicked, then moved with the
// arrows) sets that signal's time; a cursor line says what every signal
// shows at the second under the mouse.

#include "model/Timeline.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tralcon {

class TDiagramView;
class TPageContext;
class TPhase;
class TProject;
class TTimingDiagram;

class TDiagramCanvas : public QWidget {
  public:
    TDiagramCanvas(TDiagramView* view, std::function<const TProject*()> project,
                   TPageContext* context);

    // A phase end: the phase and the second of its section where it ends.
    struct TBoundary {
        const TPhase* Phase = nullptr;
        bool Call = false;
        int Row = -1; // the row of the expanded sequence
        int End = 0;
        std::string Caption;
    };
    // The phase ends of the diagram as the project has it now.
    std::vector<TBoundary> Boundaries() const;
    // The start of a signal's closing or opening state in a transition
    // (green blinking, yellow, red with yellow, leading green or red): the
    // signal row, the state and the second of its section where it begins.
    struct TStateEdge {
        int Row = -1;
        int State = -1;
        bool Call = false;
        int Start = 0;
    };
    std::vector<TStateEdge> StateEdges() const;
    // The focused phase end, by its place among Boundaries(): it stays when
    // undo puts in a project of its own.
    const TPhase* FocusedPhase() const;
    void FocusBoundary(int i);
    // A drag or run of keys ends (the project or the cycle was replaced).
    void EndRuns();
    // The cursor: the second of its section, none when the mouse is away.
    struct TCursor {
        bool Call = false;
        int Second = 0;
    };
    const std::optional<TCursor>& Cursor() const { return FCursor; }
    // Puts the cursor at a second (none: takes it away), as the player does.
    void PlaceCursor(std::optional<TCursor> cursor);
    // While set, the mouse moving over the diagram leaves the cursor where it
    // is: the player holds it.
    bool Held = false;
    // What each signal row shows at the cursor's second (none without one).
    std::vector<TAspectColor> CursorAspects() const;
    // What the cursor line says, one line each (time and step, then each
    // signal's state), for the tooltip and the tests.
    QStringList CursorLines() const;
    bool Dragging() const { return FDrag.has_value(); }
    // Where a finding of the check stands on the diagram: its signal row and
    // the seconds of its phase with the transition after it (the whole row
    // for a finding of no phase).
    struct TMark {
        int Row = -1;
        bool Call = false;
        int From = 0, To = 0;
        QString Text;
    };
    std::vector<TMark> Marks() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

  private:
    struct TRun {
        const TPhase* Phase = nullptr;
        int Row = -1, State = -1; // a state's start dragged, not a phase end
        bool Call = false;
        int From = 0; // the duration when the run began
        int End = 0;  // the second where the phase ended then
        int Key = 0;  // the undo merge key of the run
        std::string Caption;
    };
    std::optional<TTimingDiagram> Diagram() const;
    const TProject* Project() const { return FProject(); }
    std::optional<TBoundary> BoundaryNear(const TTimingDiagram& d, QPoint pos) const;
    void SetCursorAt(const TTimingDiagram& d, QPoint pos);
    TRun StartRun(const TBoundary& b);
    // Sets the run's phase to `duration` seconds in the cycle on show (one
    // undo step for the run); false when it was refused or changed nothing.
    bool ApplyDuration(const TRun& run, int duration);
    // Sets the signal time of the run's state (the chain rule moves its
    // neighbours); false when it changed nothing.
    bool ApplyTime(const TRun& run, int time);
    void PaintOverlay(QPainter& p, const TTimingDiagram& d) const;

    TDiagramView* FView;
    std::function<const TProject*()> FProject;
    TPageContext* FContext;
    int FFocus = -1;
    std::optional<TRun> FDrag;
    std::optional<TRun> FKeys; // the arrow-key run on the focused boundary
    // A state's start clicked: the arrow keys move it as a drag would.
    std::optional<TStateEdge> FFocusEdge;
    std::optional<TStateEdge> FocusedEdge() const;
    std::optional<TCursor> FCursor;
    int FRuns = 0;
};

} // namespace tralcon
