#pragma once
// The timing diagram of one cycle in a window of its own: zoomable (the
// buttons, Ctrl and the wheel, Ctrl and + or −), repainted from the project
// whenever it changes, and saved as PNG or SVG.

#include "diagram/TimingDiagram.h"
#include "flash/SignalCheck.h"
#include "mainwindow/DiagramCanvas.h"

#include <QDialog>

#include <functional>

class QLabel;
class QScrollArea;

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

    TDiagramCanvas* Canvas = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Relayout();

    std::function<const TProject*()> FProject;
    TMainDialogs& FDialogs;
    const TCycle* FCycle = nullptr;
    double FScale = 8;
    QScrollArea* FScroll = nullptr;
    QString FLastFile;
    TPageContext* FContext;
    std::vector<TFinding> FFindings;
};

} // namespace tralcon
