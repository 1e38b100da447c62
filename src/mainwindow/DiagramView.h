#pragma once
// The timing diagram of one cycle in a window of its own: zoomable (the
// buttons, Ctrl and the wheel, Ctrl and + or −), repainted from the project
// whenever it changes, and saved as PNG or SVG. Its player runs the cursor
// through the cycle at 1, 4 or 10 times the street's pace, so that the
// crossroad can be shown second by second as it will run.

#include "diagram/TimingDiagram.h"
#include "flash/SignalCheck.h"
#include "mainwindow/DiagramCanvas.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace tralcon {

class TCycle;
class TMainDialogs;
class TPageContext;
class TProject;

class TDiagramView : public QDialog {
    Q_OBJECT
  public:
    // project: asked for the project on show each time it paints. context:
    // where the edits made on the diagram go; none, and it only shows.
    TDiagramView(QWidget* parent, std::function<const TProject*()> project, TMainDialogs& dialogs,
                 TPageContext* context = nullptr);

    // Shows the cycle; the view follows it until it is deleted.
    void ShowCycle(const TCycle* cycle);
    // The project changed: repaint, or close when the cycle is gone.
    void ProjectChanged();
    // The cycle's index in the project, -1 when it is gone.
    int CycleIndex() const;
    double PixelsPerSecond() const { return FScale; }
    void SetPixelsPerSecond(double scale);
    // The layout the window draws with (the scale, the cumulative times).
    TDiagramLayout Layout() const;
    // The canvas's cursor moved: its lines go into the tooltip.
    void CursorMoved();
    // What the signal program check says of the project as it is now (its
    // errors and warnings), marked on the bars.
    const std::vector<TFinding>& Findings() const { return FFindings; }
    // Saves the diagram; false (after the message) when it could not be.
    bool SaveAs(const QString& path);
    // What each signal row shows at the cursor's second (none without one).
    std::vector<TAspectColor> CursorAspects() const { return Canvas->CursorAspects(); }

    // --- the player: one second of the cycle each 1000 / speed ms, from the
    // cursor's second (the cycle's start without one) round to the start.
    void Play();
    // The cursor stays where it is, the mouse leaving it there.
    void Pause();
    // The cursor goes back to the cycle's start and follows the mouse again.
    void Stop();
    bool Playing() const;
    // 1, 4 or 10; another speed is taken as the nearest of them.
    void SetSpeed(int speed);
    int Speed() const { return FSpeed; }
    static constexpr int kSpeeds[] = {1, 4, 10};

    TDiagramCanvas* Canvas = nullptr;
    QPushButton* btnPlay = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnSpeed[3] = {};

  signals:
    // The cursor moved to another second, or away.
    void CursorChanged();
    // The window was closed or hidden.
    void Hidden();
    // The player was started: the crossroad is worth showing.
    void PlayStarted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Relayout();
    void Tick();
    void UpdatePlayer();

    std::function<const TProject*()> FProject;
    TMainDialogs& FDialogs;
    const TCycle* FCycle = nullptr;
    double FScale = 8;
    QScrollArea* FScroll = nullptr;
    QString FLastFile;
    TPageContext* FContext;
    std::vector<TFinding> FFindings;
    QTimer* FPlayer = nullptr;
    int FSpeed = 1;
};

} // namespace tralcon
