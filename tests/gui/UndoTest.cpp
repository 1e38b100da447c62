// Undo and redo in the main window: random editor operations through the
// pages, all undone back to the project's first bytes and all redone to its
// last; the modified flag following the history; steps named, merged and
// bounded.

#include "GuiTestUtil.h"
#include "support/Pictures.h"

#include "app/Application.h"
#include "mainwindow/PhaseRowsPainter.h"
#include "persistence/ProjExp.h"
#include "schemewindow/SchemeForm.h"
#include "schemewindow/SchemeTree.h"
#include "widgets/DrawGrid.h"
#include "widgets/DrawTree.h"
#include "widgets/InplaceEditor.h"
#include "widgets/vxEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <random>

using namespace tralcon;
using namespace tralcon::test;

namespace {

struct TUndoFixture : TWindowFixture {
    TUndoFixture() {
        Form->resize(800, 560);
        ShowActive();
    }
    TMainForm& W() { return *Form; }
    TProject& P() { return Form->Project(); }
};

int LastOperation = -1;

// The project of a snapshot written again without its scheme.
TSnapshot WithoutScheme(TMainForm& w, const TSnapshot& bytes) {
    TLoadedProject p = LoadProjectFromBytes(bytes.data(), bytes.size(), w.Config(), "undo");
    TSchemeDocument none;
    none.RowsInserted(0, p.Project->TrendCount());
    return SaveProjectToBytes(*p.Project, none);
}

// A mouse press on a grid cell, when the cell is on show.
bool Press(TDrawGrid* g, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = g->CellRect(col, row);
    if (r.isEmpty())
        return false;
    QTest::mousePress(g->viewport(), button, {}, r.center());
    return true;
}

// One editor operation chosen by the generator, made as the pages make it:
// the directions, conflicts, phases, cycles and day plans, the options and
// the all-red time, the controllers page and the scheme window.
void RandomOperation(TMainForm& w, std::mt19937& rng) {
    auto pick = [&](int n) {
        return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng);
    };
    TProject& p = w.Project();
    const int op = pick(13);
    LastOperation = op;
    switch (op) {
    case 0: { // a direction of some kind
        w.ActivatePage(pgTrends);
        if (!w.TrendsPage()->CanPlus())
            break;
        w.actPlus->trigger();
        QMenu* menu = w.TrendsPage()->PopupAddTrends;
        menu->actions().at(pick(static_cast<int>(menu->actions().size())))->trigger();
        menu->close();
        break;
    }
    case 1: // a direction deleted
        if (p.TrendCount() > 0) {
            w.ActivatePage(pgTrends);
            w.TrendsPage()->SelectTrendRow(pick(p.TrendCount()));
            w.actMinus->trigger();
        }
        break;
    case 2: // a conflict set or cleared
        if (p.TrendCount() > 1) {
            w.ActivatePage(pgCollisions);
            const int a = 1 + pick(p.TrendCount()), b = 1 + pick(p.TrendCount());
            w.CollisionsPage()->ToggleCell(a, b);
        }
        break;
    case 3: // a green toggled in a phase
        if (p.TrendCount() > 0) {
            w.ActivatePage(pgPhases);
            const int phase = pick(p.PhaseCount());
            w.PhasesPage()->CellClick(w.PhasesPage()->PhaseColumn(p.PhaseAt(phase)),
                                      kPhaseRowsTitleRows + pick(p.TrendCount()));
        }
        break;
    case 4: // a phase copied
        w.ActivatePage(pgPhases);
        w.PhasesPage()->CellClick(w.PhasesPage()->PhaseColumn(p.PhaseAt(pick(p.PhaseCount()))), 1);
        if (w.PhasesPage()->CanPlus())
            w.actPlus->trigger();
        break;
    case 5: // a cycle
        w.ActivatePage(pgCycles);
        w.actPlus->trigger();
        break;
    case 6: // a day plan item
        w.ActivatePage(pgDayPlans);
        w.DayPlansPage()->vtDayPlans->FocusNode(
            w.DayPlansPage()->vtDayPlans->topLevelItem(0)->child(0));
        if (w.DayPlansPage()->CanPlus())
            w.actPlus->trigger();
        break;
    case 7:   // a time typed in the directions grid, committed or not
    case 8: { // a control mark
        if (p.TrendCount() == 0)
            break;
        w.ActivatePage(pgTrends);
        const int row = pick(p.TrendCount());
        w.TrendsPage()->SelectTrendRow(row);
        w.TrendsPage()->Layout();
        static const int kCols[] = {9, 10, 12, 13, 14, 15, 16};
        const int col = kCols[pick(7)];
        if (!Press(w.TrendsPage()->dgTrends, col, row + 2))
            break;
        if (auto* spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor())) {
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, QString::number(pick(20)));
            switch (pick(4)) {
            case 0:
                QTest::keyClick(spin, Qt::Key_Return);
                break;
            case 1:
                QTest::keyClick(spin, Qt::Key_Escape);
                break;
            case 2:
                QTest::keyClick(spin, Qt::Key_Up);
                break;
            default:
                break; // left open: closing commits it
            }
        }
        break;
    }
    case 9: { // an option, the all-red time or call phases
        TControllersPage* header = w.ControllersPage();
        switch (pick(5)) {
        case 0:
            header->cbQuickStart->click();
            break;
        case 1:
            if (header->cbQuickCall->isEnabled())
                header->cbQuickCall->click();
            break;
        case 2:
            header->udAllRedTime->SetValue(1 + pick(10));
            break;
        case 3:
            if (w.PhasesPage()->cbUseRedBlink->isEnabled())
                w.PhasesPage()->cbUseRedBlink->click();
            break;
        default:
            w.ActivatePage(pgPhases);
            w.PhasesPage()->ToggleCallPhases();
            break;
        }
        break;
    }
    case 10: { // the controllers page: the name, the system number, a lamp type
        w.ActivatePage(pgControllers);
        TControllersPage* page = w.ControllersPage();
        switch (pick(3)) {
        case 0:
            page->edProjectName->setText(QStringLiteral("Объект %1").arg(pick(100)));
            break;
        case 1:
            page->seSystemID->SetValue(1 + pick(255));
            break;
        default: {
            TDrawTree* tree = page->vtControllers;
            QTreeWidgetItem* node = tree->topLevelItem(0);
            const QRect cell = node != nullptr ? tree->CellRect(node, 2) : QRect();
            if (!cell.isEmpty())
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
            break;
        }
        }
        break;
    }
    case 11: { // the scheme window: a trajectory added to a row, or deleted
        TSchemeForm* scheme = w.SchemeForm();
        if (scheme == nullptr || p.TrendCount() == 0)
            break;
        if (pick(3) > 0 || scheme->Scheme().Count() == 0) {
            scheme->vtScheme->FocusNode(scheme->vtScheme->RowItem(pick(p.TrendCount())));
            const int steps = w.UndoStack()->index();
            const int objects = scheme->Scheme().Count();
            scheme->AddPreset(pick(4));
            // A step of its own, whatever the selection did before it.
            if (scheme->Scheme().Count() != objects) {
                QCOMPARE(w.UndoStack()->index(), steps + 1);
                QCOMPARE(w.UndoStack()->undoText(), QStringLiteral("изменение схемы"));
            }
        } else {
            scheme->DeleteFocusedObject();
        }
        break;
    }
    default: // a right click anywhere edits nothing
        w.ActivatePage(pgPhases);
        Press(w.PhasesPage()->dgPhases, 1, kPhaseRowsTitleRows, Qt::RightButton);
        break;
    }
    w.InplaceEditor()->Close();
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
  private slots:
    void randomEditsUndoneAndRedone_data();
    void randomEditsUndoneAndRedone();
    void modifiedFollowsTheHistory();
    void typingInOneCellIsOneStep();
    void openingClearsAndTheHistoryIsBounded();
    void aStepKeepsWhatItChangedNotThePicture();
    void deltasMakeOneStateFromTheOther();
};

void UndoTest::randomEditsUndoneAndRedone_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void UndoTest::randomEditsUndoneAndRedone() {
    QFETCH(unsigned, seed);
    TUndoFixture f;
    TMainForm& w = f.W();
    const TSnapshot start = w.TakeSnapshot();
    std::mt19937 rng(seed);
    for (int i = 0; i < 60; ++i) {
        RandomOperation(w, rng);
        // Every change of the project went through an edit: the history
        // holds it (the scheme's selection aside, which the file keeps).
        QVERIFY2(WithoutScheme(w, w.TakeSnapshot()) == WithoutScheme(w, w.UndoStack()->Current()),
                 qPrintable(QStringLiteral("operation %1 (%3): %2")
                                .arg(i)
                                .arg(w.UndoStack()->undoText())
                                .arg(LastOperation)));
    }
    const TSnapshot end = w.TakeSnapshot();
    QVERIFY(end != start);
    TUndoHistory* stack = w.UndoStack();
    const int steps = stack->count();
    QVERIFY(steps > 5);
    while (stack->canUndo())
        stack->undo();
    QVERIFY(w.TakeSnapshot() == start);
    QVERIFY(!w.Modified());
    while (stack->canRedo())
        stack->redo();
    // The history comes back to the last state byte for byte; the window
    // shows it (the scheme's selection, which reading clears, aside).
    QVERIFY(stack->Current() == end);
    QVERIFY(WithoutScheme(w, w.TakeSnapshot()) == WithoutScheme(w, end));
    if (w.SchemeForm() != nullptr) {
        TLoadedProject last = LoadProjectFromBytes(end.data(), end.size(), w.Config(), "end");
        QCOMPARE(w.SchemeForm()->Scheme().Count(), last.Scheme->Count());
    }
    QVERIFY(w.Modified());
    // The pages show the project the history left: the grids follow it.
    w.ActivatePage(pgTrends);
    QCOMPARE(w.TrendsPage()->dgTrends->RowCount(), w.Project().TrendCount() + 2);
}

void UndoTest::modifiedFollowsTheHistory() {
    TUndoFixture f;
    TMainForm& w = f.W();
    w.ActivatePage(pgTrends);
    QVERIFY(!w.actUndo->isEnabled());
    w.actPlus->trigger();
    w.TrendsPage()->PopupAddTrends->actions().at(0)->trigger();
    QVERIFY(w.Modified());
    QCOMPARE(w.actUndo->text(), QStringLiteral("Отменить новое направление 1Т"));
    // Deleting names itself too; undo brings the direction back.
    w.TrendsPage()->SelectTrendRow(0);
    w.actMinus->trigger();
    QCOMPARE(f.P().TrendCount(), 0);
    QCOMPARE(w.actUndo->text(), QStringLiteral("Отменить удаление направления 1Т"));
    // The desktop's keys for both.
    QCOMPARE(w.actUndo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(w.actRedo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                  QKeySequence(QStringLiteral("Ctrl+Y"))}));
    w.ActivatePage(pgCollisions);
    w.actUndo->trigger();
    QCOMPARE(f.P().TrendCount(), 1);
    QCOMPARE(w.ActivePage(), int(pgTrends)); // the page of the change
    w.actUndo->trigger();
    QCOMPARE(f.P().TrendCount(), 0);
    QVERIFY(!w.Modified()); // back where the project started
    w.actRedo->trigger();
    QCOMPARE(f.P().TrendCount(), 1);
    QVERIFY(w.Modified());
    // Saved here: undoing leaves the saved state, redoing comes back to it.
    const QString path = QString::fromStdString(f.Dir.File("u.NVT"));
    f.Dialogs.SaveAnswers.push_back(path);
    QVERIFY(w.SaveProjectAsCmd());
    QVERIFY(!w.Modified());
    w.actUndo->trigger();
    QVERIFY(w.Modified());
    w.actRedo->trigger();
    QVERIFY(!w.Modified());
    // The options and the all-red time are in the history as well.
    w.ControllersPage()->udAllRedTime->SetValue(9);
    QCOMPARE(w.actUndo->text(), QStringLiteral("Отменить длительность \"Все красные\""));
    w.actUndo->trigger();
    QCOMPARE(int(f.P().AllRedTime()), 3);
}

void UndoTest::typingInOneCellIsOneStep() {
    TUndoFixture f;
    TMainForm& w = f.W();
    w.AddLoadedTrendGroup(0);
    w.SetModified(false);
    w.ActivatePage(pgPhases);
    const int before = w.UndoStack()->count();
    const QRect cell = w.PhasesPage()->dgPhases->CellRect(1, 4);
    QTest::mousePress(w.PhasesPage()->dgPhases->viewport(), Qt::LeftButton, {}, cell.center());
    auto* spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor());
    QVERIFY(spin != nullptr);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QStringLiteral("123"));
    QCOMPARE(w.UndoStack()->count(), before); // typing is not yet a value
    // The arrows commit each value; the run in one editor stays one step.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(int(f.P().PhaseAt(0)->MinTime()), 125);
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(w.UndoStack()->count(), before + 1);
    w.UndoStack()->undo();
    QCOMPARE(int(f.P().PhaseAt(0)->MinTime()), 1);
    // Committed and put back with Escape: nothing is left in the history.
    w.UndoStack()->redo();
    QTest::mousePress(w.PhasesPage()->dgPhases->viewport(), Qt::LeftButton, {}, cell.center());
    spin = qobject_cast<TvxSpinEdit*>(w.InplaceEditor()->Editor());
    QVERIFY(spin != nullptr);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(int(f.P().PhaseAt(0)->MinTime()), 124);
    QCOMPARE(w.UndoStack()->count(), before + 2);
    QTest::keyClick(spin, Qt::Key_Escape);
    QCOMPARE(int(f.P().PhaseAt(0)->MinTime()), 125);
    QCOMPARE(w.UndoStack()->count(), before + 1);
    // The name and system-number fields: a run of typing is one step.
    w.ActivatePage(pgControllers);
    QLineEdit* name = w.ControllersPage()->edProjectName;
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mira 5"));
    QCOMPARE(w.UndoStack()->count(), before + 2);
    TvxSpinEdit* id = w.ControllersPage()->seSystemID;
    id->setFocus();
    QTRY_VERIFY(id->hasFocus());
    id->selectAll();
    QTest::keyClicks(id, QStringLiteral("123"));
    QCOMPARE(int(f.P().SystemID()), 123);
    QCOMPARE(w.UndoStack()->count(), before + 3);
    w.UndoStack()->undo();
    QCOMPARE(int(f.P().SystemID()), 1);
    w.UndoStack()->undo();
    QCOMPARE(f.P().ProjectName(), std::string("Новый перекресток"));
}

void UndoTest::openingClearsAndTheHistoryIsBounded() {
    TUndoFixture f;
    TMainForm& w = f.W();
    QCOMPARE(w.UndoStack()->undoLimit(), 200);
    w.ActivatePage(pgCycles);
    for (int i = 0; i < 210; ++i)
        w.actPlus->trigger();
    QCOMPARE(w.UndoStack()->count(), 200);
    f.Dialogs.CloseAnswers.push_back(TMainDialogs::TSaveChoice::Discard);
    emit w.PopupNewModels->aboutToShow();
    w.PopupNewModels->actions().at(0)->trigger();
    QCOMPARE(w.UndoStack()->count(), 0);
    QVERIFY(!w.actUndo->isEnabled());
}

void UndoTest::aStepKeepsWhatItChangedNotThePicture() {
    TUndoFixture f;
    TMainForm& w = f.W();
    QVERIFY(w.SchemeForm() != nullptr);
    const std::string picture = NoisyGif(300 * 1024);
    QVERIFY(picture.size() > 280 * 1024);
    QVERIFY(w.SchemeForm()->Scheme().LoadSchemeBackground(picture));
    w.ActivatePage(pgTrends);
    QVERIFY(AddDirection(w, QStringLiteral("Транспортное")));
    QVERIFY(w.TakeSnapshot().size() > picture.size());
    // Steps that leave the picture alone: a few hundred bytes each, where a
    // step used to keep two whole files.
    w.ActivatePage(pgCycles);
    const std::size_t before = w.UndoStack()->Bytes();
    constexpr int kSteps = 20;
    for (int i = 0; i < kSteps; ++i)
        w.actPlus->trigger();
    const std::size_t perStep = (w.UndoStack()->Bytes() - before) / kSteps;
    QVERIFY2(perStep < 2048, qPrintable(QString::number(perStep)));
    // Undone and redone, the picture is there as it was.
    for (int i = 0; i < 3; ++i)
        w.UndoStack()->undo();
    QCOMPARE(f.P().CycleList().Count(), kSteps - 3);
    QCOMPARE(w.SchemeForm()->Scheme().Background(), picture);
    for (int i = 0; i < 3; ++i)
        w.UndoStack()->redo();
    QCOMPARE(f.P().CycleList().Count(), kSteps);
    QCOMPARE(w.SchemeForm()->Scheme().Background(), picture);
    // Bounded by bytes as well as by steps: the oldest steps go first.
    QCOMPARE(w.UndoStack()->ByteLimit(), std::size_t(64) << 20);
    const int steps = w.UndoStack()->count();
    w.UndoStack()->SetByteLimit(w.UndoStack()->Bytes() / 2);
    QVERIFY(w.UndoStack()->count() < steps);
    QVERIFY(w.UndoStack()->Bytes() <= w.UndoStack()->ByteLimit());
    for (int i = 0; i < 5; ++i)
        w.actPlus->trigger();
    QVERIFY(w.UndoStack()->Bytes() <= w.UndoStack()->ByteLimit());
    QVERIFY(w.UndoStack()->count() < steps + 5);
    QVERIFY(w.Modified());
}

void UndoTest::deltasMakeOneStateFromTheOther() {
    std::mt19937 rng(7);
    auto bytes = [&](std::size_t n) {
        TSnapshot b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(rng());
        return b;
    };
    for (int round = 0; round < 200; ++round) {
        const TSnapshot a = bytes(rng() % 5000);
        TSnapshot b = a;
        // A few edits: bytes changed, a run inserted, a run removed.
        for (int e = 0; e < 1 + static_cast<int>(rng() % 4); ++e) {
            const std::size_t at = b.empty() ? 0 : rng() % b.size();
            switch (rng() % 3) {
            case 0:
                if (!b.empty())
                    b[at] ^= 0x5A;
                break;
            case 1: {
                const TSnapshot run = bytes(rng() % 300);
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                break;
            }
            default:
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() +
                            static_cast<std::ptrdiff_t>(std::min(b.size(), at + rng() % 300)));
                break;
            }
        }
        QVERIFY(TSnapshotDelta::Make(a, b).Apply(a) == b);
        QVERIFY(TSnapshotDelta::Make(b, a).Apply(b) == a);
    }
    // A large block moved by a small change before it costs little.
    const TSnapshot picture = bytes(300000);
    TSnapshot a = bytes(100);
    a.insert(a.end(), picture.begin(), picture.end());
    a.push_back(1);
    TSnapshot b = bytes(120);
    b.insert(b.end(), picture.begin(), picture.end());
    b.push_back(2);
    const TSnapshotDelta d = TSnapshotDelta::Make(a, b);
    QVERIFY(d.Apply(a) == b);
    QVERIFY2(d.Bytes() < 1000, qPrintable(QString::number(d.Bytes())));
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    UndoTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "UndoTest.moc"
