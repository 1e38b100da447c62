// "Сравнить с файлом…": what changed from a chosen project file to the
// project on show.

#include "mainwindow/CompareForm.h"
#include "mainwindow/Main.h"
#include "mainwindow/PhasesPage.h"

#include <QFileInfo>

namespace tralcon {

void TMainForm::CompareWithFile() {
    static const TFileDialogSpec spec{QStringLiteral("Сравнить с файлом"),
                                      QStringLiteral("Проекты НВТ-3 (*.NVT)"),
                                      QStringLiteral("NVT"), false};
    const std::optional<QString> chosen = FDialogs->OpenFileName(this, spec, FOpenFileName);
    if (chosen)
        CompareWithFile(*chosen);
}

void TMainForm::CompareWithFile(const QString& path) {
    TLoadedProject old = FFiles->Load(path.toStdString(), *FConfig);
    // The project on show as it would be saved, scheme and all; its rows and
    // phases are those of the editors.
    const TSnapshot bytes = TakeSnapshot();
    TLoadedProject now = LoadProjectFromBytes(bytes.data(), bytes.size(), *FConfig, "");
    const std::vector<TDifference> differences =
        CompareProjects(*old.Project, *old.Scheme, *now.Project, *now.Scheme);
    if (FCompareForm == nullptr) {
        FCompareForm = new TCompareForm(this);
        connect(FCompareForm, &TCompareForm::DifferenceChosen, this, [this](int i) {
            Guard([this, i] {
                ShowDifference(FCompareForm->Differences()[static_cast<std::size_t>(i)]);
            });
        });
    }
    FCompareForm->ShowDifferences(differences, QFileInfo(path).fileName());
    FCompareForm->show();
    FCompareForm->raise();
}

// The passport with a sheet of what changed since a previous version: the
// version is chosen first, then the passport is made as usual.
void TMainForm::PrintWithChangesCmd() {
    static const TFileDialogSpec spec{QStringLiteral("Предыдущая редакция проекта"),
                                      QStringLiteral("Проекты НВТ-3 (*.NVT)"),
                                      QStringLiteral("NVT"), false};
    const std::optional<QString> chosen = FDialogs->OpenFileName(this, spec, FOpenFileName);
    if (!chosen)
        return;
    TLoadedProject old = FFiles->Load(chosen->toStdString(), *FConfig);
    const TSnapshot bytes = TakeSnapshot();
    TLoadedProject now = LoadProjectFromBytes(bytes.data(), bytes.size(), *FConfig, "");
    TPassportChanges changes;
    changes.Since = chosen->toStdString();
    for (const TDifference& d :
         CompareProjects(*old.Project, *old.Scheme, *now.Project, *now.Scheme))
        changes.Lines.push_back(d.Text);
    FPassportChanges = std::move(changes);
    try {
        actPrintExecute();
    } catch (...) {
        FPassportChanges.reset();
        throw;
    }
    FPassportChanges.reset();
}

void TMainForm::ShowDifference(const TDifference& d) {
    switch (d.Place) {
    case TDiffPlace::Settings:
    case TDiffPlace::Controllers:
        ActivatePage(pgControllers);
        break;
    case TDiffPlace::Directions:
        ActivatePage(pgTrends);
        if (d.Row >= 0)
            SelectTrendRow(d.Row);
        break;
    case TDiffPlace::Conflicts:
        ActivatePage(pgCollisions);
        break;
    case TDiffPlace::Phases:
    case TDiffPlace::Transitions:
        ActivatePage(pgPhases);
        if (d.Phase >= 0 || d.Row >= 0)
            FPhasesPage->SelectCell(d.Phase, d.Row);
        break;
    case TDiffPlace::Cycles:
        ActivatePage(pgCycles);
        break;
    case TDiffPlace::DayPlans:
        ActivatePage(pgDayPlans);
        break;
    case TDiffPlace::WeekPlans:
        ActivatePage(pgWeekPlans);
        break;
    case TDiffPlace::YearPlan:
        ActivatePage(pgYearPlan);
        break;
    case TDiffPlace::Scheme:
        FScheme->ShowScheme();
        if (d.Row >= 0)
            SelectTrendRow(d.Row);
        break;
    }
}

} // namespace tralcon
