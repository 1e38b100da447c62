#pragma once
// Page 1, the directions editor: the grid dgTrends with its two header rows,
// output binding through PopupOutputs, the control marks, the in-place
// editing of the intermediate times, and adding and deleting directions
// through PopupAddTrends.

#include "mainwindow/MainPage.h"

class QKeyEvent;
class QMenu;
class QPainter;

namespace tralcon {

class TControllerOutput;
class TTrendGroup;

class TTrendsPage : public TMainPage {
    Q_OBJECT
  public:
    explicit TTrendsPage(TPageContext& context);

    // The grid's columns: number, kind, outputs, control, power and times.
    static constexpr int kTrendsCols = 17;

    void Layout() override;
    void Refresh() override;
    void Reset() override;
    bool CanPlus() const override;
    bool CanMinus() const override;
    void Plus() override;
    void Minus() override;
    QString PlusHint() const override { return QStringLiteral("Новое направление"); }
    QString MinusHint() const override { return QStringLiteral("Удалить направление"); }
    void ControllersChanged() override;
    QString PlusLimit() const override;
    QString PlusRefusal() const override;
    QString MinusRefusal() const override;
    QVariant SaveView() const override;
    void RestoreView(const QVariant& view) override;

    // A direction of the kind's class, selected; the call kind switches call
    // phases on. None for an unknown kind.
    TTrendGroup* AddLoadedTrendGroup(int kind);
    // Call phases were switched on (the call direction's row is selected)
    // or off (the selection stays within the rows left).
    void CallPhasesSwitched(bool on);
    // The scheme window's tree moved to a signal row (-1 for none).
    void SelectTrendRow(int row);
    // Grid rows (signal row + 2), -1 for none.
    int SelectedTrendRow() const { return FSelTrendRow; }
    int SelectedTrendCol() const { return FSelTrendCol; }
    // The keyboard's column in the selected row, editable or not.
    int CursorCol() const { return FCursorCol; }

    // What a body cell shows and whether a click may edit it.
    enum class TControlMark { None, Red, Green };
    struct TTrendsCell {
        QString Text;
        TControlMark Mark = TControlMark::None;
        bool Editable = false;
        bool Greyed = false; // a time that gives its state no duration
    };
    TTrendsCell TrendsCell(int col, int row) const;
    // The tooltip of a cell: what a header or a time means.
    QString CellHint(int col, int row) const;

    TDrawGrid* dgTrends = nullptr;
    QMenu* PopupOutputs = nullptr;
    QMenu* PopupAddTrends = nullptr;

  signals:
    // Call phases were switched on by a loaded call direction.
    void CallPhasesChanged();

  private:
    void BuildAddTrendsMenu();
    void RebuildOutputsMenu();
    void DrawTrendsCell(QPainter& p, int col, int row, const QRect& rect);
    void dgTrendsMouseDown(Qt::MouseButton button, QPoint pos);
    // Selects the cell (a row outside the directions selects none).
    void SelectTrendCell(int col, int row);
    // What a click does on an editable cell: the output menu, the control
    // mark toggled, or the time editor.
    void OpenTrendCell(int col, int row);
    bool KeyDown(QKeyEvent* e);
    void ScrollToSelection();
    void N15Click(int tag);
    void Test1Click(TControllerOutput* output);
    void DeleteSelectedTrendGroup();
    // Asks first when phases, conflicts or the scheme use the direction.
    bool ConfirmDeleteEffects(int row);

    int FSelTrendRow = -1;
    int FSelTrendCol = -1;
    int FCursorCol = 0;
};

} // namespace tralcon
