// The timing diagram as an editor: a phase's end dragged with the mouse or
// moved with the arrow keys changes that phase's duration in the cycle on
// show and nothing else, one undo step per run; the cursor line says what
// every signal shows at the second under the mouse.

#include "GuiTestUtil.h"

#include "app/Application.h"
#include "diagram/TimingDiagram.h"
#include "mainwindow/DiagramCanvas.h"
#include "mainwindow/DiagramView.h"
#include "model/Cycles.h"
#include "persistence/ProjExp.h"
#include "scheme/SchemeDocument.h"

#include <QTest>

using namespace tralcon;
using namespace tralcon::test;

namespace {

// Two directions in conflict, each green in a phase of its own; Ф1 may not
// be shorter than 10 s and lasts 15 s in the cycle «Обычный», Ф2 7 s and 20 s.
struct TDiagramFixture : TWindowFixture {
    TDiagramView* View = nullptr;
    TDiagramFixture() {
        Form->resize(800, 560);
        ShowActive();
        TProject& p = P();
        Form->AddLoadedTrendGroup(0);
        Form->AddLoadedTrendGroup(0);
        p.CopyPhase(p.PhaseAt(0));
        p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
        p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(1), true);
        p.SetConflict(p.TrendAt(0), p.TrendAt(1), true);
        // A 6 s transition: green blinking from 6 s before its end, yellow
        // from 3 s, red with yellow for the last 2 s.
        for (int row : {0, 1}) {
            p.TrendAt(row)->SetTime(2, 6);
            p.TrendAt(row)->SetTime(3, 3);
            p.TrendAt(row)->SetTime(7, 2);
        }
        p.SetPhaseMinTime(p.PhaseAt(0), 10);
        p.SetPhaseMinTime(p.PhaseAt(1), 7);
        Form->ActivatePage(pgCycles);
        Form->actPlus->trigger(); // selects the new cycle
        p.SetCycleName(p.CycleAt(0), "Обычный");
        p.SetPhaseCycleTime(p.PhaseAt(0), 0, 15);
        p.SetPhaseCycleTime(p.PhaseAt(1), 0, 20);
        Form->SetModified(false);
        Form->actDiagram->trigger();
        View = Form->DiagramView();
        View->resize(1000, 300);
    }
    TProject& P() { return Form->Project(); }
    TDiagramCanvas* Canvas() { return View->Canvas; }
    TTimingDiagram Diagram() { return TTimingDiagram(P(), View->CycleIndex(), View->Layout()); }
    // The end of phase i (0-based) on the bars, at `shift` seconds from it.
    QPoint PhaseEnd(int i, int shift = 0) {
        for (const auto& b : Canvas()->Boundaries())
            if (b.Phase == P().PhaseAt(i))
                return Diagram().PointAt(0, b.End + shift);
        return {};
    }
    // The project file as the model operation would leave it.
    TSnapshot Expected(const TSnapshot& before, int phase, int cycle, int duration) {
        TLoadedProject p =
            LoadProjectFromBytes(before.data(), before.size(), Form->Config(), "expected");
        p.Project->SetPhaseCycleTime(p.Project->PhaseAt(phase), cycle,
                                     static_cast<std::uint8_t>(duration));
        return SaveProjectToBytes(*p.Project, *p.Scheme);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Canvas(), to);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    }
};

// The mouse moved over the widget with no button held (QTest's move
// without a button goes to wherever the platform's cursor is).
void Hover(QWidget* w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                  Qt::NoButton, {});
    QApplication::sendEvent(w, &e);
}

// Where the shots of the diagram go when asked for (TRALCON_SHOTS=dir).
void Shot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("TRALCON_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2.png").arg(dir, QLatin1String(name)));
}

} // namespace

class DiagramEditTest : public QObject {
    Q_OBJECT
  private slots:
    void aPhaseEndDraggedChangesThatDurationOnly_data();
    void aPhaseEndDraggedChangesThatDurationOnly();
    void aRunOfArrowKeysIsOneStep();
    void theCursorSaysWhatEachSignalShows();
    void theCheckMarksTheBarsItIsAbout();
    void aStateStartDraggedSetsTheSignalTime();
};

void DiagramEditTest::aPhaseEndDraggedChangesThatDurationOnly_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("shift");    // seconds the end is dragged by
    QTest::addColumn<int>("duration"); // what the phase lasts then
    QTest::addColumn<QString>("step");
    QTest::newRow("Ф2 four seconds longer")
        << 1 << 4 << 24 << QStringLiteral("Ф2: 20 → 24 с в цикле «Обычный»");
    QTest::newRow("Ф2 below its minimum stops there")
        << 1 << -18 << 7 << QStringLiteral("Ф2: 20 → 7 с в цикле «Обычный»");
    QTest::newRow("Ф1 shorter, Ф2 moves with it")
        << 0 << -3 << 12 << QStringLiteral("Ф1: 15 → 12 с в цикле «Обычный»");
}

void DiagramEditTest::aPhaseEndDraggedChangesThatDurationOnly() {
    QFETCH(int, phase);
    QFETCH(int, shift);
    QFETCH(int, duration);
    QFETCH(QString, step);
    TDiagramFixture f;
    TMainForm& w = *f.Form;
    const TSnapshot before = w.TakeSnapshot();
    const int steps = w.UndoStack()->count();
    const int total = f.Diagram().Timeline().WorkingLength();
    // Through every second on the way: the total follows the drag.
    const QPoint from = f.PhaseEnd(phase);
    QTest::mousePress(f.Canvas(), Qt::LeftButton, {}, from);
    const int base = phase == 0 ? 15 : 20, least = phase == 0 ? 10 : 7;
    const int k = shift > 0 ? 1 : -1;
    for (int s = k; s != shift + k; s += k) {
        QTest::mouseMove(f.Canvas(), from + QPoint(qRound(s * f.View->PixelsPerSecond()), 0));
        const int now = std::max(least, base + s);
        QCOMPARE(f.P().PhaseCycleTime(f.P().PhaseAt(phase), 0), now);
        QCOMPARE(f.Diagram().Timeline().WorkingLength(), total + now - base);
    }
    QVERIFY(f.Canvas()->Dragging());
    if (shift == 4)
        Shot(f.View, "diagram-drag");
    QTest::mouseRelease(f.Canvas(), Qt::LeftButton, {},
                        from + QPoint(qRound(shift * f.View->PixelsPerSecond()), 0));
    QVERIFY(!f.Canvas()->Dragging());
    // The file differs from the old one only by that duration, in one step.
    QVERIFY(w.TakeSnapshot() == f.Expected(before, phase, 0, duration));
    QVERIFY(w.TakeSnapshot() != before);
    QCOMPARE(w.UndoStack()->count(), steps + 1);
    QCOMPARE(w.UndoStack()->undoText(), step);
    QVERIFY(w.Modified());
    w.actUndo->trigger();
    QVERIFY(w.TakeSnapshot() == before);
    QVERIFY(!w.Modified());
    QCOMPARE(f.View->CycleIndex(), 0); // the window stays with its cycle
    // A drag after the undo takes the redo's place.
    f.Drag(f.PhaseEnd(phase), f.PhaseEnd(phase, 3));
    QCOMPARE(w.UndoStack()->count(), steps + 1);
    QVERIFY(!w.UndoStack()->canRedo());
    w.actUndo->trigger();
    // Out and back to where it began: no step at all (the end has moved by
    // the time the mouse comes back, so back is 5 s before it).
    QTest::mousePress(f.Canvas(), Qt::LeftButton, {}, f.PhaseEnd(phase));
    QTest::mouseMove(f.Canvas(), f.PhaseEnd(phase, 5));
    QTest::mouseMove(f.Canvas(), f.PhaseEnd(phase, -5));
    QTest::mouseRelease(f.Canvas(), Qt::LeftButton, {}, f.PhaseEnd(phase));
    QVERIFY(w.TakeSnapshot() == before);
    QCOMPARE(w.UndoStack()->count(), steps);
}

void DiagramEditTest::aRunOfArrowKeysIsOneStep() {
    TDiagramFixture f;
    TMainForm& w = *f.Form;
    const TSnapshot before = w.TakeSnapshot();
    const int steps = w.UndoStack()->count();
    // A click on the end focuses it without changing anything.
    QTest::mouseClick(f.Canvas(), Qt::LeftButton, {}, f.PhaseEnd(1));
    QCOMPARE(f.Canvas()->FocusedPhase(), f.P().PhaseAt(1));
    QVERIFY(w.TakeSnapshot() == before);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(f.Canvas(), Qt::Key_Right);
    QCOMPARE(w.UndoStack()->count(), steps + 1);
    QCOMPARE(w.UndoStack()->undoText(), QStringLiteral("Ф2: 20 → 23 с в цикле «Обычный»"));
    QVERIFY(w.TakeSnapshot() == f.Expected(before, 1, 0, 23));
    // Shift+Tab goes to Ф1's end: a run of its own, stopping at its minimum.
    QTest::keyClick(f.Canvas(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.Canvas()->FocusedPhase(), f.P().PhaseAt(0));
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(f.Canvas(), Qt::Key_Left);
    QCOMPARE(w.UndoStack()->count(), steps + 2);
    QCOMPARE(f.P().PhaseCycleTime(f.P().PhaseAt(0), 0), 10);
    QCOMPARE(w.UndoStack()->undoText(), QStringLiteral("Ф1: 15 → 10 с в цикле «Обычный»"));
    w.actUndo->trigger();
    w.actUndo->trigger();
    QVERIFY(w.TakeSnapshot() == before);
}

void DiagramEditTest::theCursorSaysWhatEachSignalShows() {
    TDiagramFixture f;
    const QString one = QString::fromStdString(f.P().TrendName(0));
    const QString two = QString::fromStdString(f.P().TrendName(1));
    // Ф1 0..15 s, its transition 15..21 s, Ф2 21..41 s, its transition.
    struct TCase {
        int Second;
        QString Step, One, Two;
    };
    const TCase cases[] = {
        {0, QStringLiteral("Ф1"), QStringLiteral("зеленый"), QStringLiteral("красный")},
        {14, QStringLiteral("Ф1"), QStringLiteral("зеленый"), QStringLiteral("красный")},
        {15, QStringLiteral("шаг"), QStringLiteral("зеленый мигающий"), QStringLiteral("красный")},
        {18, QStringLiteral("шаг"), QStringLiteral("желтый"), QStringLiteral("красный")},
        {19, QStringLiteral("шаг"), QStringLiteral("желтый"), QStringLiteral("красный с желтым")},
        {20, QStringLiteral("шаг"), QStringLiteral("желтый"), QStringLiteral("красный с желтым")},
        {21, QStringLiteral("Ф2"), QStringLiteral("красный"), QStringLiteral("зеленый")},
        {40, QStringLiteral("Ф2"), QStringLiteral("красный"), QStringLiteral("зеленый")},
        {41, QStringLiteral("шаг"), QStringLiteral("красный"), QStringLiteral("зеленый мигающий")},
    };
    for (const TCase& c : cases) {
        Hover(f.Canvas(), f.Diagram().PointAt(0, c.Second + 0.5));
        const QStringList lines = f.Canvas()->CursorLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("%1 с: %2").arg(c.Second).arg(c.Step)),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], one + QStringLiteral(": ") + c.One);
        QCOMPARE(lines[2], two + QStringLiteral(": ") + c.Two);
        QCOMPARE(f.Canvas()->toolTip(), lines.join(QLatin1Char('\n')));
        if (c.Second == 18)
            Shot(f.View, "diagram-cursor");
    }
    // Past the cycle's end there is no cursor.
    Hover(f.Canvas(), f.Diagram().PointAt(0, 47.5));
    QVERIFY(f.Canvas()->CursorLines().isEmpty());
}

void DiagramEditTest::theCheckMarksTheBarsItIsAbout() {
    struct TCase {
        const char* Name;
        std::function<void(TProject&)> Seed;
        int Row;    // the signal row marked
        int Second; // a second inside the mark
        QString Text;
    };
    const TCase cases[] = {
        {"conflicting greens",
         [](TProject& p) { p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(1), true); }, 0, 5,
         QStringLiteral("фаза 1: конфликтующие направления 1Т (зеленый) и 2Т (зеленый) разрешены "
                        "одновременно")},
        {"a short intergreen",
         [](TProject& p) {
             p.TrendAt(1)->SetTime(8, 2);
             p.TrendAt(1)->SetTime(7, 4);
         },
         0, 16, QStringLiteral("промежуточное время 1Т → 2Т: 1 с (фаза 1 → фаза 2), меньше 3 с")},
    };
    for (const TCase& c : cases) {
        TDiagramFixture f;
        QVERIFY(f.Canvas()->Marks().empty()); // a sound program
        c.Seed(f.P());
        f.View->ProjectChanged();
        bool marked = false;
        for (const auto& m : f.Canvas()->Marks())
            marked |= m.Row == c.Row && m.Text == c.Text && m.From <= c.Second && c.Second < m.To;
        QVERIFY2(marked, c.Name);
        Hover(f.Canvas(), f.Diagram().PointAt(c.Row, c.Second + 0.5));
        QVERIFY2(f.Canvas()->toolTip().contains(c.Text), qPrintable(f.Canvas()->toolTip()));
        if (std::string(c.Name) == "conflicting greens")
            Shot(f.View, "diagram-marks");
    }
}

void DiagramEditTest::aStateStartDraggedSetsTheSignalTime() {
    TDiagramFixture f;
    TMainForm& w = *f.Form;
    const TSnapshot before = w.TakeSnapshot();
    // As typed on the directions page: the signal's time through SetTime.
    auto typed = [&](int row, int state, int value) {
        TLoadedProject p = LoadProjectFromBytes(before.data(), before.size(), w.Config(), "typed");
        p.Project->TrendAt(row)->SetTime(state, static_cast<std::uint8_t>(value));
        return SaveProjectToBytes(*p.Project, *p.Scheme);
    };
    // 1Т's yellow begins at 18 s (3 s before the transition ends at 21 s):
    // a second earlier is a 4 s yellow, and the transition grows with it
    // only when the chain says so.
    f.Drag(f.Diagram().PointAt(0, 18), f.Diagram().PointAt(0, 17));
    QVERIFY(w.TakeSnapshot() == typed(0, 3, 4));
    QCOMPARE(w.UndoStack()->undoText(), QStringLiteral("1Т: желтый 3 → 4 с"));
    w.actUndo->trigger();
    QVERIFY(w.TakeSnapshot() == before);
    // 2Т's red with yellow from 19 s dragged to 16 s: 5 s, one step.
    QTest::mousePress(f.Canvas(), Qt::LeftButton, {}, f.Diagram().PointAt(1, 19));
    for (int s : {18, 17, 16})
        QTest::mouseMove(f.Canvas(), f.Diagram().PointAt(1, s));
    QTest::mouseRelease(f.Canvas(), Qt::LeftButton, {}, f.Diagram().PointAt(1, 16));
    QVERIFY(w.TakeSnapshot() == typed(1, 7, 5));
    QCOMPARE(w.UndoStack()->undoText(), QStringLiteral("2Т: красный с желтым 2 → 5 с"));
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    DiagramEditTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "DiagramEditTest.moc"
