// Edits an engineer can trust: a time typed key by key reaches the model
// once, as typed; every value of the project file is an edit that undo,
// redo and the modified flag follow; undo puts the engineer back where the
// step happened; limits are said; the right button never edits; and what a
// project exports is what the same project saved and reopened exports.

#include "GuiTestUtil.h"

#include "app/Application.h"
#include "mainwindow/PhaseRowsPainter.h"
#include "persistence/ProjExp.h"
#include "widgets/DrawGrid.h"
#include "widgets/DrawTree.h"
#include "widgets/InplaceEditor.h"
#include "widgets/vxEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace tralcon;
using namespace tralcon::test;

namespace {

// A shown window over the real project file and flash compiler.
struct TEditsFixture : TWindowFixture {
    TEditsFixture() {
        RealFiles = true;
        RealImages = true;
        Create();
        Form->resize(900, 600);
        ShowActive();
    }
    TMainForm& W() { return *Form; }
    TProject& P() { return Form->Project(); }
    // Saves under a new name; the path.
    std::string SaveAs(const std::string& name) {
        const std::string path = Dir.File(name);
        Dialogs.SaveAnswers.push_back(QString::fromStdString(path));
        return Form->SaveProjectAsCmd() ? path : std::string();
    }
    std::vector<TBytes> Images() {
        const TFlashBuilder build = MakeFlashBuilder();
        std::vector<TBytes> out;
        for (int i = 0; i < P().ControllerList().Count(); ++i)
            out.push_back(build(P(), i));
        return out;
    }
};

void PressCell(TDrawGrid* g, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = g->CellRect(col, row);
    QVERIFY2(!r.isEmpty(), "the cell is not on show");
    QTest::mousePress(g->viewport(), button, {}, r.center());
}

// The grid column of a time in the directions grid.
int TimeColumn(int state) {
    switch (state) {
    case 2:
        return 12;
    case 3:
        return 13;
    case 4:
        return 14;
    case 7:
        return 15;
    default:
        return 16;
    }
}

} // namespace

class EditsTest : public QObject {
    Q_OBJECT
  private slots:
    void timeTypedKeyByKeyIsWrittenOnce_data();
    void timeTypedKeyByKeyIsWrittenOnce();
    void belowTheMinimumEnterAndAClickStoreTheMinimum();
    void everyProjectValueIsAnEdit_data();
    void everyProjectValueIsAnEdit();
    void anEditThatChangesNothingRecordsNothing();
    void undoComesBackToThePhaseAndTheExpandedSteps();
    void undoComesBackToThePlanNode();
    void undoComesBackToTheDirectionRowAndTheScroll();
    void limitsAreSaid();
    void disabledButtonsSayWhy();
    void rightButtonNeverEdits();
    void exportEqualsSaveReopenExport_data();
    void exportEqualsSaveReopenExport();
};

// ---- the in-place number editor --------------------------------------------

void EditsTest::timeTypedKeyByKeyIsWrittenOnce_data() {
    QTest::addColumn<int>("state");        // the time typed into
    QTest::addColumn<QList<int>>("times"); // states 1..8 before
    QTest::addColumn<int>("next");         // the later state of the chain
    QTest::addColumn<int>("nextTime");     // which keeps its time
    // "10" over a green blinking of 6: yellow stays 3 (typing used to pass
    // through "1", which pulled yellow down to 1).
    QTest::newRow("green blinking over yellow")
        << 2 << QList<int>{0, 6, 3, 0, 0, 0, 0, 0} << 3 << 3;
    QTest::newRow("yellow over leading red") << 3 << QList<int>{0, 12, 6, 3, 0, 0, 0, 0} << 4 << 3;
    QTest::newRow("red with yellow over leading green")
        << 7 << QList<int>{0, 0, 0, 0, 0, 0, 6, 3} << 8 << 3;
}

void EditsTest::timeTypedKeyByKeyIsWrittenOnce() {
    QFETCH(int, state);
    QFETCH(QList<int>, times);
    QFETCH(int, next);
    QFETCH(int, nextTime);
    TEditsFixture f;
    TMainForm& w = f.W();
    w.ActivatePage(pgTrends);
    QVERIFY(AddDirection(w, QStringLiteral("Транспортное")));
    TTrend* t = f.P().TrendAt(0);
    // Set from the end of each chain, so the chain rules keep them.
    for (int s = 8; s >= 1; --s)
        if (times[s - 1] > 0)
            t->SetTime(s, static_cast<std::uint8_t>(times[s - 1]));
    QCOMPARE(int(t->GetTime(next)), nextTime);
    const int steps = w.UndoStack()->count();
    PressCell(w.TrendsPage()->dgTrends, TimeColumn(state), 2);
    auto* spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor());
    QVERIFY(spin != nullptr);
    // Real key events, one key at a time: select all, "1", "0", Enter.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_1);
    QCOMPARE(int(t->GetTime(next)), nextTime); // nothing written while typing
    QTest::keyClick(spin, Qt::Key_0);
    QTest::keyClick(spin, Qt::Key_Return);
    QVERIFY(!w.InplaceEditor()->IsOpen());
    QCOMPARE(int(t->GetTime(state)), 10);
    QCOMPARE(int(t->GetTime(next)), nextTime);
    QCOMPARE(w.UndoStack()->count(), steps + 1);
    // And so in the saved file.
    const std::string path = f.SaveAs("typed.NVT");
    QVERIFY(!path.empty());
    TLoadedProject back = LoadProject(path, w.Config());
    const TTrend* saved = back.Project->TrendAt(0);
    QCOMPARE(int(saved->GetTime(state)), 10);
    QCOMPARE(int(saved->GetTime(next)), nextTime);
}

void EditsTest::belowTheMinimumEnterAndAClickStoreTheMinimum() {
    TEditsFixture f;
    TMainForm& w = f.W();
    w.ActivatePage(pgPhases);
    TPhase* phase = f.P().PhaseAt(0);
    f.P().SetPhaseMinTime(phase, 7);
    TDrawGrid* g = w.PhasesPage()->dgPhases;
    for (bool enter : {true, false}) {
        f.P().SetPhaseMinTime(phase, 7);
        PressCell(g, 1, 4);
        auto* spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor());
        QVERIFY(spin != nullptr);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_0);
        QCOMPARE(int(phase->MinTime()), 7);
        if (enter)
            QTest::keyClick(spin, Qt::Key_Return);
        else
            PressCell(g, 0, 4); // a click elsewhere
        QTRY_VERIFY(!w.InplaceEditor()->IsOpen());
        QCOMPARE(int(phase->MinTime()), 1);
    }
}

// ---- every value of the project file is an edit ------------------------------

void EditsTest::everyProjectValueIsAnEdit_data() {
    QTest::addColumn<QString>("value");
    for (const char* v : {"quick start", "quick call", "red blinking", "all-red time",
                          "project name", "system number"})
        QTest::newRow(v) << QString::fromLatin1(v);
}

void EditsTest::everyProjectValueIsAnEdit() {
    QFETCH(QString, value);
    TEditsFixture f;
    TMainForm& w = f.W();
    TControllersPage* page = w.ControllersPage();
    // Quick call and red blinking are offered while call phases are on.
    if (value == QLatin1String("red blinking") || value == QLatin1String("quick call")) {
        w.ActivatePage(pgPhases);
        w.PhasesPage()->ToggleCallPhases();
        w.ActivatePage(pgControllers);
    }
    w.SetModified(false);
    QVERIFY(!w.Modified());
    // What the project holds, and what the controls show.
    std::function<QString()> model, shown;
    std::function<void()> change;
    // Undo and redo put another project in place: asked for each time.
#define p f.P()
    if (value == QLatin1String("quick start")) {
        model = [&] { return QString::number(p.ProjectOptions() & poQuickStart); };
        shown = [&] { return QString::number(page->cbQuickStart->isChecked() ? poQuickStart : 0); };
        change = [&] { page->cbQuickStart->click(); };
    } else if (value == QLatin1String("quick call")) {
        model = [&] { return QString::number(p.ProjectOptions() & poQuickCall); };
        shown = [&] { return QString::number(page->cbQuickCall->isChecked() ? poQuickCall : 0); };
        change = [&] { page->cbQuickCall->click(); };
    } else if (value == QLatin1String("red blinking")) {
        QCheckBox* box = w.PhasesPage()->cbUseRedBlink;
        model = [&] { return QString::number(p.ProjectOptions() & poRedBlink); };
        shown = [box] { return QString::number(box->isChecked() ? poRedBlink : 0); };
        change = [box] { box->click(); };
    } else if (value == QLatin1String("all-red time")) {
        model = [&] { return QString::number(p.AllRedTime()); };
        shown = [&] { return QString::number(page->udAllRedTime->Value()); };
        change = [&] { page->udAllRedTime->SetValue(8); };
    } else if (value == QLatin1String("project name")) {
        model = [&] { return QString::fromStdString(p.ProjectName()); };
        shown = [&] { return page->edProjectName->text(); };
        change = [&] { page->edProjectName->setText(QStringLiteral("Мира — Ленина")); };
    } else {
        model = [&] { return QString::number(p.SystemID()); };
        shown = [&] { return QString::number(page->seSystemID->Value()); };
        change = [&] { page->seSystemID->SetValue(42); };
    }
    const QString before = model();
    QCOMPARE(shown(), before);
    change();
    const QString after = model();
    QVERIFY(after != before);
    QVERIFY(w.Modified());
    // Undo: the value and the control back, and the project as saved.
    w.actUndo->trigger();
    QCOMPARE(model(), before);
    QCOMPARE(shown(), before);
    QVERIFY(!w.Modified());
    w.actRedo->trigger();
    QCOMPARE(model(), after);
    QCOMPARE(shown(), after);
    QVERIFY(w.Modified());
    // Closing asks.
    f.Dialogs.CloseAnswers.push_back(TMainDialogs::TSaveChoice::Discard);
    QVERIFY(w.close());
    QCOMPARE(f.Dialogs.CloseQuestions, 1);
#undef p
}

void EditsTest::anEditThatChangesNothingRecordsNothing() {
    TEditsFixture f;
    TMainForm& w = f.W();
    const int steps = w.UndoStack()->count();
    // The same value again; a menu dismissed; an editor left as it was.
    w.ControllersPage()->udAllRedTime->SetValue(3);
    w.ActivatePage(pgTrends);
    w.actPlus->trigger();
    w.TrendsPage()->PopupAddTrends->close();
    w.ActivatePage(pgPhases);
    PressCell(w.PhasesPage()->dgPhases, 1, 4);
    QVERIFY(w.InplaceEditor()->IsOpen());
    QTest::keyClick(w.InplaceEditor()->Editor(), Qt::Key_Return);
    QCOMPARE(w.UndoStack()->count(), steps);
    QVERIFY(!w.Modified());
}

// ---- undo puts the engineer back ----------------------------------------------

void EditsTest::undoComesBackToThePhaseAndTheExpandedSteps() {
    TEditsFixture f;
    TMainForm& w = f.W();
    TProject& p = f.P();
    w.ActivatePage(pgTrends);
    QVERIFY(AddDirection(w, QStringLiteral("Транспортное")));
    QVERIFY(AddDirection(w, QStringLiteral("Пешеходное")));
    p.TrendAt(0)->SetTime(3, 3);
    p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
    w.ActivatePage(pgPhases);
    TPhasesPage* page = w.PhasesPage();
    page->CellClick(1, 1);
    w.actPlus->trigger();
    w.actPlus->trigger();
    QCOMPARE(p.PhaseCount(), 3);
    page->ToggleSteps();
    QVERIFY(page->StepsExpanded());
    // A green toggled in phase 3, steps expanded.
    TPhase* third = p.PhaseAt(2);
    const int col = page->PhaseColumn(third);
    page->CellClick(col, kPhaseRowsTitleRows + 1);
    QVERIFY(third->IsGreen(p.TrendAt(1)));
    // The engineer moves on: steps collapsed, phase 1, another page.
    page->ToggleSteps();
    page->CellClick(1, 1);
    w.ActivatePage(pgCycles);
    w.actUndo->trigger();
    TProject& q = f.P(); // undo puts the project read back in place
    QVERIFY(!q.PhaseAt(2)->IsGreen(q.TrendAt(1)));
    QCOMPARE(w.ActivePage(), int(pgPhases));
    QCOMPARE(page->SelectedPhase(), q.PhaseAt(2));
    QVERIFY(page->StepsExpanded());
    QCOMPARE(page->SelectedPhaseRow(), kPhaseRowsTitleRows + 1);
    QCOMPARE(page->btnShowDetails->text(), QStringLiteral("Свернуть промтакты"));
    // Redo, from elsewhere, comes back there too.
    page->ToggleSteps();
    w.ActivatePage(pgTrends);
    w.actRedo->trigger();
    TProject& r = f.P();
    QVERIFY(r.PhaseAt(2)->IsGreen(r.TrendAt(1)));
    QCOMPARE(w.ActivePage(), int(pgPhases));
    QCOMPARE(page->SelectedPhase(), r.PhaseAt(2));
    QVERIFY(page->StepsExpanded());
}

void EditsTest::undoComesBackToThePlanNode() {
    TEditsFixture f;
    TMainForm& w = f.W();
    w.ActivatePage(pgDayPlans);
    TDrawTree* tree = w.DayPlansPage()->vtDayPlans;
    tree->FocusNode(tree->topLevelItem(0));
    w.actPlus->trigger(); // a second day plan
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* second = tree->topLevelItem(1);
    second->setExpanded(true);
    tree->FocusNode(second->child(0));
    w.actPlus->trigger(); // an item in it
    QCOMPARE(second->childCount(), 2);
    tree->FocusNode(tree->topLevelItem(0));
    w.ActivatePage(pgControllers);
    w.actUndo->trigger();
    QCOMPARE(w.ActivePage(), int(pgDayPlans));
    QCOMPARE(tree->topLevelItem(1)->childCount(), 1);
    QVERIFY(tree->topLevelItem(1)->isExpanded());
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1)->child(0));
}

void EditsTest::undoComesBackToTheDirectionRowAndTheScroll() {
    TEditsFixture f;
    TMainForm& w = f.W();
    w.AddLoadedController(2, 0); // outputs for many directions
    w.ActivatePage(pgTrends);
    for (int i = 0; i < 30; ++i)
        QVERIFY(AddDirection(w, QStringLiteral("Стрелка")));
    TDrawGrid* g = w.TrendsPage()->dgTrends;
    // A row in the middle, scrolled to, its green control toggled.
    w.TrendsPage()->SelectTrendRow(14);
    g->SetTopRow(5);
    QCOMPARE(g->TopRow(), 5);
    PressCell(g, 10, 16);
    QCOMPARE(w.TrendsPage()->SelectedTrendRow(), 16);
    QCOMPARE(g->TopRow(), 5);
    const bool green = f.P().TrendAt(14)->GreenControl();
    // Elsewhere: the first row, the top of the grid, another page.
    w.TrendsPage()->SelectTrendRow(0);
    g->SetTopRow(2);
    w.ActivatePage(pgPhases);
    w.actUndo->trigger();
    QCOMPARE(f.P().TrendAt(14)->GreenControl(), !green);
    QCOMPARE(w.ActivePage(), int(pgTrends));
    QCOMPARE(w.TrendsPage()->SelectedTrendRow(), 16);
    QCOMPARE(w.TrendsPage()->SelectedTrendCol(), 10);
    QCOMPARE(g->TopRow(), 5);
}

// ---- limits -------------------------------------------------------------------

void EditsTest::limitsAreSaid() {
    TEditsFixture f;
    TMainForm& w = f.W();
    TProject& p = f.P();
    // Phases: twelve, the controller's.
    w.ActivatePage(pgPhases);
    while (p.PhaseCount() < kMaxPhases)
        QVERIFY(p.AddPhase() != nullptr);
    w.UpdateEditActions();
    QVERIFY(!w.actPlus->isEnabled());
    QVERIFY(w.actPlus->toolTip().contains(QStringLiteral("Не более 12 фаз")));
    w.PhasesPage()->Plus();
    QCOMPARE(p.PhaseCount(), kMaxPhases);
    QVERIFY(w.Refusals().last().contains(QStringLiteral("12")));
    // Cycles: 255, the file's.
    w.ActivatePage(pgCycles);
    while (p.CycleList().Count() < TProject::kMaxListCount)
        p.AddCycle();
    w.UpdateEditActions();
    QVERIFY(!w.actPlus->isEnabled());
    QCOMPARE(w.actPlus->toolTip(),
             QStringLiteral("Не более 255 циклов: столько вмещает файл проекта"));
    w.CyclesPage()->Plus();
    QCOMPARE(p.CycleList().Count(), TProject::kMaxListCount);
    QCOMPARE(w.Refusals().last(), w.actPlus->toolTip());
    // Day plans.
    w.ActivatePage(pgDayPlans);
    while (p.DayPlanList().Count() < TProject::kMaxListCount)
        p.AddDayPlan();
    w.UpdateEditActions();
    QVERIFY(!w.actPlus->isEnabled());
    QVERIFY(w.actPlus->toolTip().contains(QStringLiteral("255 суточных планов")));
    // Conflicts: the 256th pair.
    for (int i = 0; i < 24; ++i)
        w.AddLoadedTrendGroup(0);
    w.ActivatePage(pgCollisions);
    int pairs = 0;
    for (int a = 0; a < p.TrendCount() && pairs < TProject::kMaxConflictPairs; ++a)
        for (int b = a + 1; b < p.TrendCount() && pairs < TProject::kMaxConflictPairs; ++b)
            if (p.SetConflict(p.TrendAt(a), p.TrendAt(b), true))
                ++pairs;
    QCOMPARE(p.ConflictPairCount(), TProject::kMaxConflictPairs);
    const int n = p.TrendCount();
    QVERIFY(!p.HasConflict(p.TrendAt(n - 2), p.TrendAt(n - 1)));
    QVERIFY(!w.CollisionsPage()->ToggleCell(n - 1, n));
    QCOMPARE(w.Refusals().last(),
             QStringLiteral("Не более 255 пар конфликтов: столько вмещает файл проекта"));
    // Removing a pair is still allowed.
    QVERIFY(w.CollisionsPage()->ToggleCell(1, 2));
    // Directions: 255.
    w.ActivatePage(pgTrends);
    while (p.TrendGroupList().Count() < TProject::kMaxListCount)
        w.AddLoadedTrendGroup(1);
    w.UpdateEditActions();
    QVERIFY(!w.actPlus->isEnabled());
    QVERIFY(w.actPlus->toolTip().contains(QStringLiteral("255 направлений")));
    // Call phases would add the 256th direction.
    w.ActivatePage(pgPhases);
    w.PhasesPage()->ToggleCallPhases();
    QVERIFY(!p.CallPhasesEnabled());
    QVERIFY(w.Refusals().last().contains(QStringLiteral("255 направлений")));
    // The project still fits its file: undo keeps recording.
    QVERIFY(!w.TakeSnapshot().empty());
}

// ---- the right button -----------------------------------------------------------

void EditsTest::rightButtonNeverEdits() {
    TEditsFixture f;
    TMainForm& w = f.W();
    TProject& p = f.P();
    w.ActivatePage(pgTrends);
    QVERIFY(AddDirection(w, QStringLiteral("Транспортное")));
    QVERIFY(AddDirection(w, QStringLiteral("Пешеходное")));
    w.ActivatePage(pgCycles);
    w.actPlus->trigger();
    const TSnapshot start = w.TakeSnapshot();
    const int steps = w.UndoStack()->index();
    auto unchanged = [&] {
        QVERIFY(!w.InplaceEditor()->IsOpen());
        QCOMPARE(w.UndoStack()->index(), steps);
        QVERIFY(w.TakeSnapshot() == start);
    };
    // Directions: the control marks and the times.
    w.ActivatePage(pgTrends);
    TDrawGrid* trends = w.TrendsPage()->dgTrends;
    for (int col : {9, 10, 12, 13}) {
        PressCell(trends, col, 2, Qt::RightButton);
        unchanged();
    }
    QCOMPARE(w.TrendsPage()->SelectedTrendRow(), 2); // selected all the same
    PressCell(trends, 9, 3, Qt::RightButton);
    QCOMPARE(w.TrendsPage()->SelectedTrendRow(), 3);
    // Conflicts.
    w.ActivatePage(pgCollisions);
    PressCell(w.CollisionsPage()->dgCollisions, 2, 1, Qt::RightButton);
    unchanged();
    QCOMPARE(w.CollisionsPage()->CurrentCol(), 2);
    // Phases: a green and the minimum time.
    w.ActivatePage(pgPhases);
    PressCell(w.PhasesPage()->dgPhases, 1, kPhaseRowsTitleRows);
    PressCell(w.PhasesPage()->dgPhases, 1, kPhaseRowsTitleRows, Qt::RightButton);
    QVERIFY(p.PhaseAt(0)->IsGreen(p.TrendAt(0))); // the left click's green stays
    w.actUndo->trigger();
    TProject& q = f.P();
    w.ActivatePage(pgPhases);
    PressCell(w.PhasesPage()->dgPhases, 1, 4, Qt::RightButton);
    unchanged();
    // Cycles: a duration and a name.
    w.ActivatePage(pgCycles);
    PressCell(w.CyclesPage()->dgCycles, 1, 5, Qt::RightButton);
    PressCell(w.CyclesPage()->dgCycles, 0, 5, Qt::RightButton);
    unchanged();
    QCOMPARE(w.CyclesPage()->SelectedCycleRow(), 5);
    // The controller's lamp type.
    w.ActivatePage(pgControllers);
    TDrawTree* tree = w.ControllersPage()->vtControllers;
    QTreeWidgetItem* node = tree->topLevelItem(0);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->CellRect(node, 2).center());
    unchanged();
    QVERIFY(!q.ControllerAt(0)->IsLed());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->CellRect(node, 2).center());
    QVERIFY(q.ControllerAt(0)->IsLed());
}

// ---- export equals save, reopen, export ------------------------------------

void EditsTest::exportEqualsSaveReopenExport_data() {
    QTest::addColumn<QString>("edit");
    for (const char* e :
         {"call phases on", "call phases on then off with quick call", "quick call", "quick start",
          "all-red time", "times typed", "conflict", "phase copied with a green", "lamp type",
          "red blinking", "cycle with a duration"})
        QTest::newRow(e) << QString::fromLatin1(e);
}

void EditsTest::exportEqualsSaveReopenExport() {
    QFETCH(QString, edit);
    TEditsFixture f;
    TMainForm& w = f.W();
    TProject& p = f.P();
    w.ActivatePage(pgTrends);
    QVERIFY(AddDirection(w, QStringLiteral("Транспортное")));
    QVERIFY(AddDirection(w, QStringLiteral("Пешеходное")));
    TControllersPage* header = w.ControllersPage();
    TPhasesPage* phases = w.PhasesPage();
    auto typeTime = [&](int col, const QString& text) {
        w.ActivatePage(pgTrends);
        PressCell(w.TrendsPage()->dgTrends, col, 2);
        auto* spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor());
        QVERIFY(spin != nullptr);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    };
    if (edit == QLatin1String("call phases on")) {
        phases->ToggleCallPhases();
    } else if (edit == QLatin1String("call phases on then off with quick call")) {
        phases->ToggleCallPhases();
        header->cbQuickCall->click();
        QVERIFY(p.ProjectOptions() & poQuickCall);
        phases->ToggleCallPhases();
        QCOMPARE(p.ProjectOptions() & poQuickCall, 0);
        QVERIFY(!header->cbQuickCall->isChecked());
    } else if (edit == QLatin1String("quick call")) {
        QVERIFY(!header->cbQuickCall->isEnabled()); // not without call phases
        phases->ToggleCallPhases();
        QVERIFY(header->cbQuickCall->isEnabled());
        header->cbQuickCall->click();
    } else if (edit == QLatin1String("quick start")) {
        header->cbQuickStart->click();
    } else if (edit == QLatin1String("all-red time")) {
        header->udAllRedTime->SetValue(6);
    } else if (edit == QLatin1String("times typed")) {
        typeTime(12, QStringLiteral("6"));
        typeTime(13, QStringLiteral("3"));
        typeTime(12, QStringLiteral("10"));
        typeTime(16, QStringLiteral("2"));
    } else if (edit == QLatin1String("conflict")) {
        w.ActivatePage(pgCollisions);
        QVERIFY(w.CollisionsPage()->ToggleCell(1, 2));
    } else if (edit == QLatin1String("phase copied with a green")) {
        w.ActivatePage(pgPhases);
        phases->CellClick(1, kPhaseRowsTitleRows);
        w.actPlus->trigger();
        phases->CellClick(1, kPhaseRowsTitleRows + 1);
    } else if (edit == QLatin1String("lamp type")) {
        w.ActivatePage(pgControllers);
        TDrawTree* tree = header->vtControllers;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->CellRect(tree->topLevelItem(0), 2).center());
    } else if (edit == QLatin1String("red blinking")) {
        phases->ToggleCallPhases();
        phases->cbUseRedBlink->click();
    } else {
        w.ActivatePage(pgCycles);
        w.actPlus->trigger();
        PressCell(w.CyclesPage()->dgCycles, 1, 5);
        auto* spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor());
        QVERIFY(spin != nullptr);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QStringLiteral("40"));
        QTest::keyClick(spin, Qt::Key_Return);
    }
    QVERIFY(w.Modified());
    const std::vector<TBytes> edited = f.Images();
    const std::string path = f.SaveAs("edited.NVT");
    QVERIFY(!path.empty());
    QVERIFY(w.OpenProject(QString::fromStdString(path)));
    const std::vector<TBytes> reopened = f.Images();
    QCOMPARE(reopened.size(), edited.size());
    for (std::size_t i = 0; i < edited.size(); ++i)
        QVERIFY2(reopened[i] == edited[i], qPrintable(QStringLiteral("controller %1").arg(i + 1)));
    // Saving the reopened project gives the same file again.
    const std::string again = f.SaveAs("again.NVT");
    QVERIFY(ReadBytes(again) == ReadBytes(path));
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    EditsTest t;
    return QTest::qExec(&t, argc, argv);
}

// "+" and "−" greyed out say why, in the hint and the status line, and a
// click on them does nothing anywhere.
void EditsTest::disabledButtonsSayWhy() {
    TEditsFixture f;
    TMainForm& w = f.W();
    TProject& p = f.P();
    w.ActivatePage(pgTrends);
    QAction* vehicle = w.TrendsPage()->PopupAddTrends->actions().at(0);
    while (p.HasFreeOutput() && p.TrendCount() < 20)
        vehicle->trigger();
    QVERIFY(!p.HasFreeOutput());
    w.UpdateEditActions();
    const QString full =
        QStringLiteral("Нет свободных выходов у контроллера 1 (НВТ-3М, 16 выходов)");
    QVERIFY(!w.actPlus->isEnabled());
    QCOMPARE(w.actPlus->toolTip(), full);
    QCOMPARE(w.actPlus->statusTip(), full);
    // The tool bar's "+" under the pointer: nothing is added or opened.
    QToolButton* plus = nullptr;
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->defaultAction() == w.actPlus)
            plus = b;
    QVERIFY(plus != nullptr);
    const int directions = p.TrendCount();
    const QString page = w.CurrentPage()->objectName();
    const int questions = f.Dialogs.ConfirmQuestions.size();
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(p.TrendCount(), directions);
    QCOMPARE(w.CurrentPage()->objectName(), page);
    QCOMPARE(f.Dialogs.ConfirmQuestions.size(), questions);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    // The menu's entry, reached otherwise, is refused with the same words.
    vehicle->trigger();
    QCOMPARE(p.TrendCount(), directions);
    QCOMPARE(w.Refusals().last(), full);
    // "−" without a selected direction.
    w.TrendsPage()->SelectTrendRow(-1);
    w.UpdateEditActions();
    QVERIFY(!w.actMinus->isEnabled());
    QCOMPARE(w.actMinus->toolTip(),
             QStringLiteral("Удалить направление: выберите его строку в таблице"));
    // A controller with directions bound cannot go, and "−" says so.
    w.ActivatePage(pgControllers);
    w.UpdateEditActions();
    QVERIFY(!w.actMinus->isEnabled());
    QVERIFY(!w.actMinus->toolTip().isEmpty());
    QVERIFY(w.actMinus->toolTip() != w.ControllersPage()->MinusHint());
}

#include "EditsTest.moc"
