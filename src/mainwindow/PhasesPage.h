#pragma once
// Page 3, the phase table dgPhases: the working and call cycles as a
// sequence of phases and intermediate steps across, the signal rows down.
// A click in a phase column puts a signal into the phase's green set or
// takes it out, or edits the phase's minimum time in place; "+" copies the
// selected phase, "−" deletes it. Above the table: the steps, call-phase and
// red-blinking controls.

#include "mainwindow/MainPage.h"

#include <QColor>

#include <unordered_map>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QPushButton;

namespace tralcon {

class TPhase;

class TPhasesPage : public TMainPage {
    Q_OBJECT
  public:
    explicit TPhasesPage(TPageContext& context);

    void Layout() override;
    void Refresh() override;
    void Reset() override;
    bool CanPlus() const override;
    bool CanMinus() const override;
    void Plus() override;
    void Minus() override;
    QString PlusHint() const override { return QStringLiteral("Новая фаза"); }
    QString MinusHint() const override { return QStringLiteral("Удалить фазу"); }
    QString PlusLimit() const override;
    QVariant SaveView() const override;
    void RestoreView(const QVariant& view) override;

    // What a click on the cell does: it selects, and with edit (the left
    // button, Enter, Space) toggles the signal or opens the editor.
    void CellClick(int col, int row, bool edit = true);
    // The steps button, the call-phase button and the red-blinking box.
    void ToggleSteps();
    void ToggleCallPhases();
    // The project's call-phase state in the button and the red-blinking box.
    void ShowCallPhases();
    void SetRedBlink(bool flag);
    // Another page chose the phase (the cycles page edits its minimum time).
    void ChoosePhase(TPhase* phase);
    // Shows the phase (PhaseAt index) and the signal row a finding names;
    // -1 leaves either as it is.
    void SelectCell(int phase, int row);
    // SelectCell, and the row's cells in the transition that follows the
    // phase framed (a pair of the intergreen window), until the next click
    // or key in the table.
    void ShowTransition(int phase, int row);
    const TPhase* MarkedTransition() const { return FMarkedTransition; }
    // Whether the grid column shows a step of the phase's transition.
    bool IsTransitionColumn(int col, const TPhase* phase) const;

    const TPhase* SelectedPhase() const { return FSelPhase; }
    int SelectedPhaseCol() const { return FSelPhaseCol; }
    int SelectedPhaseRow() const { return FSelPhaseRow; }
    bool StepsExpanded() const { return FStepsExpanded; }

    // The phase whose main step the grid column shows, nullptr for none.
    TPhase* ColumnPhase(int col) const;
    // The grid column of the phase's main step, -1 for none.
    int PhaseColumn(const TPhase* phase) const;

    static inline const QColor kTransitionMarkColor{200, 0, 0};

    QPushButton* btnShowDetails = nullptr;
    QPushButton* btnEnableCallPhases = nullptr;
    QCheckBox* cbUseRedBlink = nullptr;
    TDrawGrid* dgPhases = nullptr;

  signals:
    // Call phases were switched on or off: the call direction came or went.
    void CallPhasesSwitched(bool on);

  private:
    // The phase's PhaseAt index, -1 for none.
    int PhaseNumber(const TPhase* phase) const;
    void UpdateDetailsButton();
    void UpdateCallPhasesButton();
    void SelectPhase(TPhase* phase);
    bool KeyDown(QKeyEvent* e);
    void OpenMinTimeEditor();
    void DrawFocus(QPainter& p, int col, int row, const QRect& rect);
    void DrawTransitionMark(QPainter& p, int col, int row, const QRect& rect);

    bool FStepsExpanded = false;
    TPhase* FSelPhase = nullptr;
    int FSelPhaseCol = -1;
    int FSelPhaseRow = -1;
    int FUpdating = 0;
    const TPhase* FMarkedTransition = nullptr;
    int FMarkedRow = -1; // a signal row
    // The sequence's row under each grid column past the titles (-1: a
    // transition's free column), and the widest each transition has been
    // since the columns last changed for another reason than a toggle.
    std::vector<int> FColumns;
    std::unordered_map<const TPhase*, int> FWidest;
};

} // namespace tralcon
