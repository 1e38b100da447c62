// The intergreen matrix window of the main window: what it computes from,
// and where a chosen pair is shown.

#include "intergreen/IntergreenMatrix.h"
#include "mainwindow/IntergreenForm.h"
#include "mainwindow/Main.h"
#include "mainwindow/PhasesPage.h"
#include "model/Project.h"
#include "schemewindow/SchemeLink.h"

namespace tralcon {

void TMainForm::ShowIntergreen() {
    if (FIntergreenForm == nullptr) {
        // Computed on each refresh from the project and the scheme on show
        // then: undo and opening a file replace both.
        FIntergreenForm = new TIntergreenForm(
            this,
            [this](TIntergreenMethod method) {
                return ComputeIntergreenMatrix(*FProject, FScheme->Scheme(), FConfig->Intergreen,
                                               method);
            },
            FConfig->Intergreen.Method, FConfig->Check.IntergreenMin);
        connect(FIntergreenForm, &TIntergreenForm::PairChosen, this,
                [this](const TIntergreenEntry& e) {
                    // The transition that hands the closing row over: it
                    // follows the phase it leaves, or the all-red state
                    // before the phase it reaches.
                    ActivatePage(pgPhases);
                    if (e.FromPhase >= 0)
                        FPhasesPage->ShowTransition(e.FromPhase, e.Need.FromRow);
                    else
                        FPhasesPage->SelectCell(e.ToPhase, e.Need.FromRow);
                    // After the phase: choosing it shows the phase on the
                    // scheme, which would take the pair's view away.
                    if (e.Need.HasGeometry)
                        FScheme->ShowConflictPoint(e.Need.FromRow, e.Need.ToRow,
                                                   e.Need.ConflictPoint.X, e.Need.ConflictPoint.Y);
                    else
                        FScheme->ShowConflictPoint(-1, -1, 0, 0);
                });
        connect(FIntergreenForm, &TIntergreenForm::Hidden, this,
                [this] { FScheme->ShowConflictPoint(-1, -1, 0, 0); });
    }
    FIntergreenForm->SetGeneralMin(FConfig->Check.IntergreenMin);
    FIntergreenForm->Refresh();
    FIntergreenForm->show();
    FIntergreenForm->raise();
}

void TMainForm::RefreshIntergreen() {
    if (FIntergreenForm != nullptr && FIntergreenForm->isVisible())
        FIntergreenForm->Refresh();
}

} // namespace tralcon
