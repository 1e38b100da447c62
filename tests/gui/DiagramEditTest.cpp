// The timing diagram as an editor: a phase's end dragged with the mouse or
// moved with the arrow keys changes that phase's duration in the cycle on
// show and nothing else, one undo step per run; the cursor line says what
// every signal shows at the second under the mouse, the scheme window draws
// the crossroad at that second, and the player runs the cursor round.

#include "GuiTestUtil.h"

#include "app/Application.h"
#include "diagram/TimingDiagram.h"
#include "mainwindow/DiagramCanvas.h"
#include "mainwindow/DiagramView.h"
#include "model/Cycles.h"
#include "persistence/ProjExp.h"
#include "scheme/SchemeDocument.h"
#include "scheme/vxArrows.h"
#include "schemewindow/SchemeForm.h"
#include "schemewindow/SchemePropertyPage.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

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

// A trajectory for each row on the scheme, the scheme window on show at 1x:
// 1Т up the left edge, 2Т right along the top.
struct TSchemeDiagramFixture : TDiagramFixture {
    TSchemeForm* Scheme = nullptr;
    TSchemeDiagramFixture() {
        Scheme = Form->SchemeForm();
        Scheme->ShowScheme();
        Scheme->SetZoom(1);
        for (int row : {0, 1}) {
            Scheme->vtScheme->FocusNode(Scheme->vtScheme->RowItem(row));
            Scheme->AddPreset(row == 0 ? 1 : 2);
        }
        Form->SetModified(false);
    }
    // The colour on screen halfway along the row's trajectory.
    QRgb TrajectoryPixel(int row) {
        const auto* a = dynamic_cast<const TvxArrow*>(Scheme->Scheme().RowObjects(row).front());
        const TvxArrowPoint* p0 = a->Points().Items(0);
        const TvxArrowPoint* p1 = a->Points().Items(1);
        const QImage shot =
            Scheme->CRScheme->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.pixel((p0->X() + p1->X()) / 2, (p0->Y() + p1->Y()) / 2);
    }
    int CursorSecond() { return Canvas()->Cursor() ? Canvas()->Cursor()->Second : -1; }
};

// Where the shots of the scheme go (TRALCON_SHOTS=dir).
void SchemeShot(TSchemeForm* s, const QString& name) {
    const QString dir = qEnvironmentVariable("TRALCON_SHOTS");
    if (!dir.isEmpty())
        s->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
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
    void aDragThatShortensAnIntergreenShowsTheMarkAtOnce();
    void aClickedStateStartMovesWithTheArrowKeys();
    void theSchemeShowsTheCursorsSecond_data();
    void theSchemeShowsTheCursorsSecond();
    void theSchemeFollowsEverySecondOfTheTimeline();
    void thePlayerRunsTheCursorRound();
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

void DiagramEditTest::aDragThatShortensAnIntergreenShowsTheMarkAtOnce() {
    TDiagramFixture f;
    QVERIFY(f.Canvas()->Marks().empty());
    // 1Т's yellow from 18 s dragged to 20 s: 1 s of yellow, so 1Т's release
    // ends a second before 2Т's green (the transition ends at 21 s).
    QTest::mousePress(f.Canvas(), Qt::LeftButton, {}, f.Diagram().PointAt(0, 18));
    QTest::mouseMove(f.Canvas(), f.Diagram().PointAt(0, 19));
    QTest::mouseMove(f.Canvas(), f.Diagram().PointAt(0, 20));
    // Marked while the button is still down, in the check's own words.
    const QString text =
        QStringLiteral("промежуточное время 1Т → 2Т: 1 с (фаза 1 → фаза 2), меньше 3 с");
    QStringList seen;
    bool marked = false;
    for (const auto& m : f.Canvas()->Marks()) {
        seen << m.Text;
        marked |= m.Row == 0 && m.Text == text;
    }
    QVERIFY2(marked, qPrintable(seen.join(QLatin1Char('\n'))));
    QTest::mouseRelease(f.Canvas(), Qt::LeftButton, {}, f.Diagram().PointAt(0, 20));
    QCOMPARE(int(f.P().TrendAt(0)->GetTime(3)), 1);
    Hover(f.Canvas(), f.Diagram().PointAt(0, 19.5));
    QVERIFY2(f.Canvas()->toolTip().contains(text), qPrintable(f.Canvas()->toolTip()));
    // Undone, the program is sound again and the marks go.
    f.Form->actUndo->trigger();
    QTRY_VERIFY(f.Canvas()->Marks().empty());
}

void DiagramEditTest::aClickedStateStartMovesWithTheArrowKeys() {
    TDiagramFixture f;
    TMainForm& w = *f.Form;
    const TSnapshot before = w.TakeSnapshot();
    // 1Т's yellow begins at 18 s: clicked there, Right twice starts it two
    // seconds later (1 s of yellow), Left once a second earlier again.
    QTest::mouseClick(f.Canvas(), Qt::LeftButton, {}, f.Diagram().PointAt(0, 18));
    QCOMPARE(f.Canvas()->FocusedPhase(), nullptr);
    QVERIFY(w.TakeSnapshot() == before);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left})
        QTest::keyClick(f.Canvas(), k);
    QCOMPARE(int(f.P().TrendAt(0)->GetTime(3)), 2);
    QCOMPARE(w.UndoStack()->undoText(), QStringLiteral("1Т: желтый 3 → 2 с"));
    w.actUndo->trigger();
    QVERIFY(w.TakeSnapshot() == before);
}

void DiagramEditTest::theSchemeShowsTheCursorsSecond_data() {
    // Ф1 0..15 s, its transition 15..21 s, Ф2 21..41 s, its transition: the
    // states as the fixture's times make them, the colours as the street's.
    const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0),
               redYellow = qRgb(255, 140, 0), greenDark = qRgb(0, 96, 0);
    QTest::addColumn<int>("second");
    QTest::addColumn<QList<QRgb>>("one"); // what 1Т may show (a blink: lit or dark)
    QTest::addColumn<QList<QRgb>>("two");
    QTest::newRow("Ф1: 1Т goes, 2Т waits") << 5 << QList<QRgb>{green} << QList<QRgb>{red};
    QTest::newRow("1Т blinks") << 16 << QList<QRgb>{green, greenDark} << QList<QRgb>{red};
    QTest::newRow("yellow and red with yellow")
        << 19 << QList<QRgb>{yellow} << QList<QRgb>{redYellow};
    QTest::newRow("Ф2: 2Т goes, 1Т waits") << 30 << QList<QRgb>{red} << QList<QRgb>{green};
}

void DiagramEditTest::theSchemeShowsTheCursorsSecond() {
    QFETCH(int, second);
    QFETCH(QList<QRgb>, one);
    QFETCH(QList<QRgb>, two);
    TSchemeDiagramFixture f;
    // Before the cursor comes, the scheme shows the focused row as ever.
    QVERIFY(f.Scheme->SignalsShown().empty());
    Hover(f.Canvas(), f.Diagram().PointAt(0, second + 0.5));
    QCOMPARE(f.CursorSecond(), second);
    QCOMPARE(f.Scheme->Properties->currentIndex(), int(TSchemePropertyPage::tsSecond));
    QVERIFY(f.Scheme->Properties->stSecond->text().startsWith(QStringLiteral("%1 с: %2")
                                                                  .arg(second)
                                                                  .arg(second < 15   ? "Ф1"
                                                                       : second < 21 ? "шаг"
                                                                                     : "Ф2")));
    QVERIFY2(one.contains(f.TrajectoryPixel(0)),
             qPrintable(QString::number(f.TrajectoryPixel(0), 16)));
    QVERIFY2(two.contains(f.TrajectoryPixel(1)),
             qPrintable(QString::number(f.TrajectoryPixel(1), 16)));
    if (second == 5 || second == 19)
        SchemeShot(f.Scheme, QStringLiteral("scheme-at-%1s").arg(second));
    // The mouse gone, the last second stays on show; the diagram closed,
    // the scheme is as before it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.Canvas(), &leave);
    QVERIFY(!f.Canvas()->Cursor());
    QVERIFY(one.contains(f.TrajectoryPixel(0)));
    f.View->close();
    QVERIFY(f.Scheme->SignalsShown().empty());
    QCOMPARE(f.TrajectoryPixel(0), qRgb(192, 192, 192));
    QCOMPARE(f.TrajectoryPixel(1), qRgb(192, 192, 192));
    QVERIFY(!f.Form->Modified()); // showing is not editing
}

void DiagramEditTest::theSchemeFollowsEverySecondOfTheTimeline() {
    TSchemeDiagramFixture f;
    // The timeline walked step by step here, not through its lookup.
    const TTimeline t = BuildTimeline(f.P(), 0);
    for (const TTimelineStep& step : t.Working)
        for (int s = step.Start; s < step.Start + step.Duration; ++s) {
            Hover(f.Canvas(), f.Diagram().PointAt(0, s + 0.5));
            std::vector<TAspectColor> expected;
            for (TSignalState state : step.Signals)
                expected.push_back(AspectOf(state));
            QVERIFY2(f.Scheme->SignalsShown() == expected, qPrintable(QString::number(s)));
            for (int row : {0, 1}) {
                const TAspectColor a = expected[static_cast<std::size_t>(row)];
                const TColor lit = TSchemeForm::SignalColor(a, true),
                             dark = TSchemeForm::SignalColor(a, false);
                const QRgb seen = f.TrajectoryPixel(row);
                QVERIFY2(seen == qRgb(lit.R, lit.G, lit.B) || seen == qRgb(dark.R, dark.G, dark.B),
                         qPrintable(QStringLiteral("%1 s, row %2").arg(s).arg(row)));
            }
        }
    // A tree node focused ends the view; the next second brings it back.
    f.Scheme->vtScheme->FocusNode(f.Scheme->vtScheme->RowItem(1));
    QVERIFY(f.Scheme->SignalsShown().empty());
    QCOMPARE(f.TrajectoryPixel(1), qRgb(0, 255, 0));
    QCOMPARE(f.TrajectoryPixel(0), qRgb(192, 192, 192));
    Hover(f.Canvas(), f.Diagram().PointAt(0, 5.5));
    QCOMPARE(f.TrajectoryPixel(1), qRgb(255, 0, 0));
}

void DiagramEditTest::thePlayerRunsTheCursorRound() {
    TSchemeDiagramFixture f;
    f.Scheme->hide();
    auto* play = f.View->btnPlay;
    QVERIFY(!f.View->Playing());
    QCOMPARE(play->text(), QStringLiteral("Пуск"));
    QTest::mouseClick(f.View->findChild<QPushButton*>(QStringLiteral("btnSpeed10")),
                      Qt::LeftButton);
    QCOMPARE(f.View->Speed(), 10);
    QVERIFY(f.View->btnSpeed[2]->isChecked() && !f.View->btnSpeed[0]->isChecked());
    QList<int> seconds;
    connect(f.View, &TDiagramView::CursorChanged, f.View, [&] { seconds << f.CursorSecond(); });
    // From the cycle's start, a second at a time, the scheme following.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(f.View->Playing());
    QCOMPARE(play->text(), QStringLiteral("Пауза"));
    QVERIFY(f.Scheme->isVisible()); // the crossroad comes on show
    QTRY_VERIFY_WITH_TIMEOUT(f.CursorSecond() >= 3, 20000);
    QCOMPARE(seconds.front(), 0);
    for (int i = 1; i < seconds.size(); ++i)
        QCOMPARE(seconds[i], seconds[i - 1] + 1);
    QVERIFY(f.Scheme->SignalsShown() == f.View->CursorAspects());
    // The mouse over the diagram does not take the cursor from the player.
    const int held = f.CursorSecond();
    Hover(f.Canvas(), f.Diagram().PointAt(0, 40.5));
    QVERIFY(f.CursorSecond() < 40 && f.CursorSecond() >= held);
    // Pause keeps the second, the mouse too; nothing moves while paused.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(!f.View->Playing());
    const int paused = f.CursorSecond();
    Hover(f.Canvas(), f.Diagram().PointAt(0, 40.5));
    QTest::qWait(400);
    QCOMPARE(f.CursorSecond(), paused);
    // Played on near the end, it comes round to the start.
    f.Canvas()->PlaceCursor(TDiagramCanvas::TCursor{false, 45});
    seconds.clear();
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(seconds.contains(1), 20000);
    QCOMPARE(seconds.mid(0, 3), (QList<int>{46, 0, 1}));
    // The cycle made shorter than where the cursor stands: on from the start.
    QTest::mouseClick(play, Qt::LeftButton);
    f.Canvas()->PlaceCursor(TDiagramCanvas::TCursor{false, 45});
    f.P().SetPhaseCycleTime(f.P().PhaseAt(1), 0, 10); // 37 s in all
    f.View->ProjectChanged();
    seconds.clear();
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!seconds.isEmpty(), 20000);
    QCOMPARE(seconds.front(), 0);
    // Stop: back at the start, and there it stays.
    QTest::mouseClick(f.View->btnStop, Qt::LeftButton);
    QVERIFY(!f.View->Playing());
    QCOMPARE(f.CursorSecond(), 0);
    QTest::qWait(400);
    QCOMPARE(f.CursorSecond(), 0);
    QCOMPARE(play->text(), QStringLiteral("Пуск"));
    Hover(f.Canvas(), f.Diagram().PointAt(0, 30.5)); // the mouse has it again
    QCOMPARE(f.CursorSecond(), 30);
    // The speed buttons: 1x and 4x are taken as chosen.
    QTest::mouseClick(f.View->btnSpeed[1], Qt::LeftButton);
    QCOMPARE(f.View->Speed(), 4);
    QTest::mouseClick(f.View->btnSpeed[0], Qt::LeftButton);
    QCOMPARE(f.View->Speed(), 1);
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    DiagramEditTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "DiagramEditTest.moc"
