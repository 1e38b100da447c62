// The scheme window's scale line and approach speeds, the conflict point's
// mark, and both as the main window's undo steps and in its check.

#include "GuiTestUtil.h"
#include "mainwindow/CheckForm.h"
#include "mainwindow/IntergreenForm.h"
#include "mainwindow/Main.h"
#include "mainwindow/PhaseRowsPainter.h"
#include "mainwindow/PhasesPage.h"
#include "mainwindow/UndoSnapshots.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "schemewindow/SchemeForm.h"
#include "schemewindow/SchemePropertyPage.h"
#include "widgets/DrawGrid.h"
#include "widgets/vxEdit.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

using namespace tralcon;
using namespace tralcon::test;

namespace {

// Absolute path to the bundled sample project; the window fixture in the undo test opens this same
// file.
const std::string kSample = std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT";

// Builds a scheme window over the sample and swaps its callbacks for recorders: edits and asked
// pixel lengths are collected, and each metres question returns Answer.
struct TScaleFixture {
    std::unique_ptr<TConfiguration> Config =
        LoadConfiguration(std::string(TRALCON_SOURCE_DIR) + "/data/NVT-3.cfg");
    TLoadedProject Loaded = LoadProject(kSample, *Config);
    TSchemeForm Form;
    // Undo-step names passed to OnModified, in order.
    QStringList Edits;
    // The pixel length handed to each metres question, one entry per question asked.
    QList<double> AskedPixels;
    // What the metres question returns; nullopt plays a cancelled dialog, and 0.0 a refused
    // length.
    std::optional<double> Answer = 20.0;

    TScaleFixture() {
        Form.WindowActive = [] { return true; };
        Form.OnModified = [this](const std::string& name) {
            Edits << QString::fromStdString(name);
        };
        Form.ShowError = [](QWidget*, const QString&) {};
        Form.AskScaleMetres = [this](QWidget*, double pixels, double) {
            AskedPixels << pixels;
            return Answer;
        };
        Form.SetProject(Loaded.Project.get());
        Form.SetScheme(std::move(Loaded.Scheme));
        Form.show();
        // At zoom 2 each scheme pixel is two screen pixels, which the tests' coordinates rely on.
        Form.SetZoom(2);
        // Cleared after setup so each test counts only the edits it makes itself.
        Edits.clear();
    }
    TSchemeDocument& S() { return Form.Scheme(); }
    TvxCRScheme* C() { return Form.CRScheme; }
    QLabel* Hint() { return Form.findChild<QLabel*>(QStringLiteral("ScaleHint")); }
};

// Sends the event synchronously to the widget with an explicit buttons state, so moves with the
// button held are seen as dragging.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, {});
    QApplication::sendEvent(w, &e);
}

// Press, a move halfway, a move to the end, release; the midpoint step gives the widget an
// intermediate move before the final position.
void Drag(QWidget* w, QPoint from, QPoint to) {
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Loose thresholds so antialiased or blended line pixels still count as blue.
bool Bluish(QRgb c) {
    return qBlue(c) > 120 && qRed(c) < 80;
}

bool Reddish(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80;
}

// A pixel of a grab by its logical position, whatever the scaling.
QRgb At(const QImage& shot, double x, double y) {
    const double r = shot.devicePixelRatio();
    // With a ratio of 2, logical (10.5, 3) reads device pixel (21, 6).
    return shot.pixel(int(x * r), int(y * r));
}

// Whether some pixel within two logical pixels of (x, y) passes.
bool Near(const QImage& shot, double x, double y, bool (*test)(QRgb)) {
    // Steps of 0.5 over [-2, 2] sample 9 x 9 = 81 points, tolerating rounding of where a thin ring
    // lands.
    for (double dx = -2; dx <= 2; dx += 0.5)
        for (double dy = -2; dy <= 2; dy += 0.5)
            if (test(At(shot, x + dx, y + dy)))
                return true;
    return false;
}

} // namespace

class SchemeScaleTest : public QObject {
    Q_OBJECT
  private slots:
    void scaleLineIsDrawnThenAskedInMetres();
    void rowSpeedIsEditedBesideTheDirection();
    void conflictPointIsMarkedUntilTheFocusMoves();
    void scaleAndSpeedAreUndoStepsAndTheCheckUsesThem();
    void aPairChosenInTheIntergreenWindowIsMarkedOnTheScheme();
};

void SchemeScaleTest::scaleLineIsDrawnThenAskedInMetres() {
    // Each case fixes the metres answer, whether Esc ends the mode before any drag, and whether a
    // scale should result.
    struct Case {
        const char* Name;
        std::optional<double> Answer;
        bool EscapeFirst;
        bool Set;
    } cases[] = {
        {"drawn and answered", 20.0, false, true},
        {"the question cancelled", std::nullopt, false, false},
        {"Esc before drawing", 20.0, true, false},
        {"a length of nought refused", 0.0, false, false},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so no scale, edit or question carries over between cases.
        TScaleFixture f;
        f.Answer = c.Answer;
        f.Form.actScale->trigger();
        QVERIFY2(f.C()->DrawingScaleLine(), c.Name);
        QVERIFY2(f.Hint()->isVisible(), c.Name);
        // A click without a drag draws nothing yet: the line is still to come.
        Mouse(f.C(), QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
        Mouse(f.C(), QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
        QVERIFY2(f.C()->DrawingScaleLine(), c.Name);
        // Esc must leave the mode and hide the hint without asking anything or storing a scale.
        if (c.EscapeFirst) {
            QTest::keyClick(f.C(), Qt::Key_Escape);
            QVERIFY2(!f.C()->DrawingScaleLine(), c.Name);
            QVERIFY2(!f.Hint()->isVisible(), c.Name);
            // Without the mode a drag acts on the scheme as always.
            QVERIFY2(f.AskedPixels.isEmpty(), c.Name);
            QVERIFY2(!f.S().HasScale(), c.Name);
            continue;
        }
        // At 2x: screen (20, 100) to (220, 100) is scheme (10, 50) to (110, 50).
        Drag(f.C(), {20, 100}, {220, 100});
        QVERIFY2(!f.C()->DrawingScaleLine(), c.Name);
        QVERIFY2(!f.Hint()->isVisible(), c.Name);
        QCOMPARE(f.AskedPixels, QList<double>{100.0});
        QCOMPARE(f.S().HasScale(), c.Set);
        // A cancelled or zero answer stores nothing and records no undo step.
        if (!c.Set) {
            QVERIFY2(f.Edits.isEmpty(), c.Name);
            continue;
        }
        QCOMPARE(f.S().Scale(), (TSchemeScale{{10, 50}, {110, 50}, 20.0}));
        // 20 metres over 100 pixels gives 0.2 metres per pixel.
        QCOMPARE(f.S().Scale().MetresPerPixel(), 0.2);
        QCOMPARE(f.Edits, QStringList{QStringLiteral("масштаб схемы")});
        // The stored line is drawn over the scheme, dashed, with its metres.
        const QImage shot = f.C()->grab().toImage();
        int blue = 0;
        // Columns 24 to 215 stay inside the line's ends; a count between 60 and 190 of these 192
        // columns means a broken dashed line rather than none or a solid one.
        for (int x = 24; x < 216; ++x)
            blue += Bluish(At(shot, x, 101)) ? 1 : 0;
        QVERIFY2(blue > 60 && blue < 190, qPrintable(QString::number(blue)));
        // Taken away again: one more step, and no line.
        f.Form.actClearScale->trigger();
        QVERIFY(!f.S().HasScale());
        QCOMPARE(f.Edits.back(), QStringLiteral("удаление масштаба схемы"));
    }
}

void SchemeScaleTest::rowSpeedIsEditedBesideTheDirection() {
    TScaleFixture f;
    f.Form.vtScheme->FocusNode(f.Form.vtScheme->RowItem(0));
    TvxSpinEdit* speed = f.Form.Properties->seSpeed;
    QVERIFY(speed->isVisible());
    // A value of 0 means no speed of the row's own; the field then shows the default for the
    // direction's kind.
    QCOMPARE(speed->Value(), 0);
    // The sample's first direction is a vehicle one: 40 km/h by its kind.
    QCOMPARE(speed->text(), QStringLiteral("по виду: 40 км/ч"));
    // Typed and committed: one edit, not one for each digit.
    speed->setFocus();
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("60"));
    // Typing alone records nothing; only Return commits the value.
    QVERIFY(f.Edits.isEmpty());
    QTest::keyClick(speed, Qt::Key_Return);
    QCOMPARE(f.S().RowSpeed(0), 60);
    QCOMPARE(f.Edits, QStringList{QStringLiteral("скорость подхода")});
    // Another row shows its own; back on the first, its speed again.
    f.Form.vtScheme->FocusNode(f.Form.vtScheme->RowItem(1));
    // Row 1 was never set, so the field shows 0 there and does not keep row 0's value.
    QCOMPARE(speed->Value(), 0);
    f.Form.vtScheme->FocusNode(f.Form.vtScheme->RowItem(0));
    QCOMPARE(speed->Value(), 60);
    // Setting the only non-zero speed back to 0 leaves the scheme with no row speeds.
    speed->SetValue(0);
    QCOMPARE(f.S().RowSpeed(0), 0);
    QVERIFY(!f.S().HasRowSpeeds());
}

void SchemeScaleTest::conflictPointIsMarkedUntilTheFocusMoves() {
    TScaleFixture f;
    // Rows 0 and 1 as the closing and opening streams, with (60, 70) the point in scheme
    // coordinates.
    f.Form.ShowConflictPoint(0, 1, 60, 70);
    QCOMPARE(f.C()->ConflictMark(), std::optional<QPointF>(QPointF(60, 70)));
    // The closing stream in yellow, the opening one in green, others dark.
    QCOMPARE(f.Form.SignalsShown().size(), std::size_t(f.S().RowCount()));
    QCOMPARE(f.Form.SignalsShown()[0], TAspectColor::Yellow);
    QCOMPARE(f.Form.SignalsShown()[1], TAspectColor::Green);
    QCOMPARE(f.Form.SignalsShown()[2], TAspectColor::Dark);
    QCOMPARE(f.Form.Properties->currentIndex(), int(TSchemePropertyPage::tsPair));
    QVERIFY(f.Form.Properties->stPair->text().startsWith(QStringLiteral("1Т закрывается")));
    // The ring round the point, 5 scheme pixels out, at 2x.
    const QImage shot = f.C()->grab().toImage();
    // The point lies at screen (120, 140) at 2x; a ring 5 scheme pixels out lies 10 screen pixels
    // away, near (131, 141).
    QVERIFY(Near(shot, 121 + 10, 141, Reddish));
    // Well outside the ring, 40 pixels lower, no red may appear.
    QVERIFY(!Near(shot, 121 + 10, 141 + 40, Reddish));
    // A bad pair takes it away; so does the focus moving to a direction.
    f.Form.ShowConflictPoint(-1, -1, 0, 0);
    QVERIFY(!f.C()->ConflictMark());
    f.Form.ShowConflictPoint(1, 0, 60, 70);
    QVERIFY(f.C()->ConflictMark());
    f.Form.vtScheme->FocusNode(f.Form.vtScheme->RowItem(2));
    QVERIFY(!f.C()->ConflictMark());
}

void SchemeScaleTest::scaleAndSpeedAreUndoStepsAndTheCheckUsesThem() {
    TWindowFixture w;
    w.RealFiles = true;
    w.RealImages = true;
    w.Create();
    QVERIFY(w.Form->OpenProject(QString::fromStdString(kSample)));
    TSchemeForm* scheme = w.Form->SchemeForm();
    QVERIFY(scheme != nullptr);
    scheme->AskScaleMetres = [](QWidget*, double, double) { return std::optional<double>(10.0); };
    // Runs the check again and counts the findings that quote the distance to the conflict point,
    // which appear only when a scale is set.
    auto geometric = [&] {
        w.Form->RunCheck();
        int n = 0;
        for (const TFinding& f : w.Form->CheckForm()->Findings())
            n += f.Text.find("(по схеме: до точки конфликта") != std::string::npos ? 1 : 0;
        return n;
    };
    QCOMPARE(geometric(), 0);

    TUndoHistory* undo = w.Form->UndoStack();
    const int steps = undo->index();
    // With the stubbed answer of 10 metres, this 100-pixel line gives 0.1 metres per pixel.
    scheme->SetScaleLine({0, 0}, {100, 0});
    QCOMPARE(undo->index(), steps + 1);
    QCOMPARE(undo->undoText(), QStringLiteral("масштаб схемы"));
    QVERIFY(w.Form->isWindowModified());
    QVERIFY(geometric() > 0);

    scheme->SetRowSpeed(0, 60);
    QCOMPARE(undo->undoText(), QStringLiteral("скорость подхода"));
    // Undo runs last-in-first-out: the speed goes first and the scale stays until the second undo.
    undo->undo();
    QCOMPARE(w.Form->SchemeForm()->Scheme().RowSpeed(0), 0);
    QVERIFY(w.Form->SchemeForm()->Scheme().HasScale());
    undo->undo();
    QVERIFY(!w.Form->SchemeForm()->Scheme().HasScale());
    QCOMPARE(geometric(), 0);
    // Redo brings back the exact line and metres, and with them the distance findings.
    undo->redo();
    QCOMPARE(w.Form->SchemeForm()->Scheme().Scale(), (TSchemeScale{{0, 0}, {100, 0}, 10.0}));
    QVERIFY(geometric() > 0);
}

void SchemeScaleTest::aPairChosenInTheIntergreenWindowIsMarkedOnTheScheme() {
    TWindowFixture w;
    w.RealFiles = true;
    w.RealImages = true;
    w.Create();
    // This sample has a scale, which lets choosing a pair place a conflict point.
    QVERIFY(w.Form->OpenProject(QString::fromStdString(std::string(TRALCON_SOURCE_DIR) +
                                                       "/data/examples/Sample-scale.NVT")));
    w.Form->actIntergreen->trigger();
    TIntergreenForm* form = w.Form->IntergreenForm();
    QVERIFY(form != nullptr);
    QTreeWidgetItem* line = nullptr;
    // Takes the last row in the list whose columns read 1Т to 2Т.
    for (int i = 0; i < form->lvPairs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form->lvPairs->topLevelItem(i);
        if (item->text(TIntergreenForm::colFrom) == QStringLiteral("1Т") &&
            item->text(TIntergreenForm::colTo) == QStringLiteral("2Т"))
            line = item;
    }
    QVERIFY(line != nullptr);
    // Selecting the row is what marks the pair on the scheme and the phases page.
    form->lvPairs->setCurrentItem(line);
    // 1Т runs down x = 88, 2Т across y = 118: they meet at (88, 118).
    TSchemeForm* scheme = w.Form->SchemeForm();
    QVERIFY(scheme->CRScheme->ConflictMark().has_value());
    QCOMPARE(*scheme->CRScheme->ConflictMark(), QPointF(88, 118));
    QCOMPARE(scheme->SignalsShown()[0], TAspectColor::Yellow);
    QCOMPARE(scheme->SignalsShown()[1], TAspectColor::Green);
    // The phases page shows the phase the transition leaves, and 1Т's cells
    // in that transition framed in red.
    TPhasesPage* phases = w.Form->PhasesPage();
    QCOMPARE(phases->SelectedPhase(), w.Form->Project().PhaseAt(0));
    QCOMPARE(phases->MarkedTransition(), w.Form->Project().PhaseAt(0));
    int framed = 0, columns = 0;
    const QImage grid = phases->dgPhases->viewport()->grab().toImage();
    // Column 0 is skipped; each other column's cell on the first direction row must be framed
    // exactly when it lies in the transition.
    for (int c = 1; c < phases->dgPhases->ColCount(); ++c) {
        const bool inside = phases->IsTransitionColumn(c, w.Form->Project().PhaseAt(0));
        const QRect cell = phases->dgPhases->CellRect(c, kPhaseRowsTitleRows + 0);
        // Cells with an empty rectangle are skipped, so only cells with a rectangle are checked.
        if (cell.isEmpty())
            continue;
        const double r = grid.devicePixelRatio();
        // One pixel inside the cell's left edge, at its vertical centre, is where the frame is
        // sampled.
        const QRgb edge = grid.pixel(int((cell.left() + 1) * r), int(cell.center().y() * r));
        QCOMPARE(Reddish(edge), inside);
        columns += inside ? 1 : 0;
        framed += Reddish(edge) ? 1 : 0;
    }
    // Guards against a pass where no transition column was checked at all.
    QVERIFY(columns >= 1);
    QCOMPARE(framed, columns);
    // The next click in the table takes the frame away.
    phases->CellClick(1, kPhaseRowsTitleRows, false);
    QVERIFY(phases->MarkedTransition() == nullptr);
    // Hiding the intergreen window also removes the conflict mark from the scheme.
    form->hide();
    QVERIFY(!scheme->CRScheme->ConflictMark().has_value());
}

QTEST_MAIN(SchemeScaleTest)
#include "SchemeScaleTest.moc"
