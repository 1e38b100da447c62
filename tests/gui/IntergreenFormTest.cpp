// The intergreen window over a small crossroad with a scale: one pair short
// in red, the "—" cases, the method chooser, and a chosen pair shown on the
// scheme and in the phases page.

#include "GuiTestUtil.h"

#include "app/Application.h"
#include "intergreen/IntergreenText.h"
#include "mainwindow/IntergreenForm.h"
#include "mainwindow/PhaseRowsPainter.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "support/IntergreenFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <stdexcept>

using namespace tralcon;
using namespace tralcon::test;

namespace {

// Records where the window asks the scheme to mark a conflict point.
class TConflictScheme : public TSchemeLink {
  public:
    struct TMark {
        int Closing, Opening;
        double X, Y;
    };
    std::vector<TMark> Marks;
    void ShowConflictPoint(int closingRow, int openingRow, double x, double y) override {
        Marks.push_back({closingRow, openingRow, x, y});
    }
};

struct TIntergreenFixture : TWindowFixture {
    TConflictScheme Scheme;
    TIntergreenFixture() {
        RealFiles = true;
        RealImages = true;
        auto config = LoadConfiguration(Dir.File("NVT-3.cfg"));
        TProject p(*config);
        p.NewProject(config->ModelList[0]);
        TSchemeDocument scheme;
        BuildIntergreenFixture(p, scheme);
        SaveProject(Dir.File("x.NVT"), p, scheme);
        Form.reset();
        TMainFormEnv env = Env({});
        env.Scheme = &Scheme;
        Form = std::make_unique<TMainForm>(env);
        Form->resize(800, 520);
        ShowActive();
        Form->OpenProject(QString::fromStdString(Dir.File("x.NVT")));
    }
    TIntergreenForm* Open() {
        Form->actIntergreen->trigger();
        return Form->IntergreenForm();
    }
};

QString Name(const TMainForm& w, int row) {
    return QString::fromStdString(w.Project().TrendName(row));
}

QTreeWidgetItem* Line(TIntergreenForm* form, const QString& from, const QString& to) {
    for (int i = 0; i < form->lvPairs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form->lvPairs->topLevelItem(i);
        if (item->text(TIntergreenForm::colFrom) == from &&
            item->text(TIntergreenForm::colTo) == to)
            return item;
    }
    return nullptr;
}

bool Red(const QTreeWidgetItem* item) {
    const QColor c = item->foreground(TIntergreenForm::colRequired).color();
    return item->foreground(0).style() != Qt::NoBrush && c.red() > 100 && c.green() < 60;
}

void Click(TIntergreenForm* form, QTreeWidgetItem* item) {
    const QRect r = form->lvPairs->visualItemRect(item);
    QVERIFY(!r.isEmpty());
    QTest::mouseClick(form->lvPairs->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class IntergreenFormTest : public QObject {
    Q_OBJECT
  private slots:
    void showsEveryPairShortOnesInRed();
    void methodChooserChangesTheRequiredFigures();
    void choosingAPairShowsItsPointAndTransition();
    void followsEditsAndSaysWhatFailed();
};

// Russian method, 20 m at 40 km/h, 6 m vehicle:
// 40 / (7.2 * 3.1) + 3.6 * (20 + 6) / 40 = 4.13 s, so 5; 1Т gives 4 s (short),
// 2Т gives 6 s.
void IntergreenFormTest::showsEveryPairShortOnesInRed() {
    TIntergreenFixture f;
    TIntergreenForm* form = f.Open();
    QVERIFY(form != nullptr && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Промежуточные времена"));
    QCOMPARE(form->lblScale->text(), QStringLiteral("Масштаб схемы: 0.20 м в точке"));
    QCOMPARE(form->cbMethod->currentText(),
             QString::fromStdString(MethodCaption(TIntergreenMethod::Russian)));
    QCOMPARE(form->lvPairs->topLevelItemCount(), 4); // 1Т–2Т and 1Т–3П, both ways
    const QString t1 = Name(*f.Form, 0), t2 = Name(*f.Form, 1), p3 = Name(*f.Form, 2);

    QTreeWidgetItem* shortOne = Line(form, t1, t2);
    QVERIFY(shortOne != nullptr);
    QCOMPARE(shortOne->text(TIntergreenForm::colProgrammed),
             QStringLiteral("%1 (фаза 1 → фаза 2)").arg(kFixtureYellow1));
    QCOMPARE(shortOne->text(TIntergreenForm::colRequired), QStringLiteral("5"));
    QCOMPARE(shortOne->text(TIntergreenForm::colHow),
             QStringLiteral("до точки конфликта 20.0 м, у встречного 20.0 м, скорость 40 км/ч, "
                            "длина ТС 6.0 м: 4.13 с"));
    QVERIFY(Red(shortOne));

    QTreeWidgetItem* enough = Line(form, t2, t1);
    QVERIFY(enough != nullptr);
    QCOMPARE(enough->text(TIntergreenForm::colProgrammed),
             QStringLiteral("%1 (фаза 2 → фаза 1)").arg(kFixtureYellow2));
    QCOMPARE(enough->text(TIntergreenForm::colRequired), QStringLiteral("5"));
    QVERIFY(!Red(enough));

    // The pedestrian is in no phase and has no trajectory: nothing programmed,
    // nothing required, and the general threshold holds.
    QTreeWidgetItem* none = Line(form, t1, p3);
    QVERIFY(none != nullptr);
    QCOMPARE(none->text(TIntergreenForm::colProgrammed), QStringLiteral("—"));
    QCOMPARE(none->text(TIntergreenForm::colRequired), QStringLiteral("—"));
    QCOMPARE(none->text(TIntergreenForm::colHow),
             QStringLiteral("по схеме не определить: у %1 нет траектории на схеме; проверка "
                            "берёт общий порог %2 с (IntergreenMin)")
                 .arg(p3)
                 .arg(f.Form->Config().Check.IntergreenMin));
    QVERIFY(!Red(none));
    QVERIFY(Line(form, p3, t1)
                ->text(TIntergreenForm::colHow)
                .contains(QStringLiteral("у %1 нет траектории").arg(p3)));
}

// ITE: 1 + 11.11 / 6.2 + 26 / 11.11 = 5.13 s, so 6: 2Т's 6 s is just enough.
void IntergreenFormTest::methodChooserChangesTheRequiredFigures() {
    TIntergreenFixture f;
    TIntergreenForm* form = f.Open();
    const QString t1 = Name(*f.Form, 0), t2 = Name(*f.Form, 1);
    form->cbMethod->setCurrentIndex(
        form->cbMethod->findData(static_cast<int>(TIntergreenMethod::Ite)));
    QCOMPARE(form->Method(), TIntergreenMethod::Ite);
    QCOMPARE(Line(form, t1, t2)->text(TIntergreenForm::colRequired), QStringLiteral("6"));
    QVERIFY(Line(form, t1, t2)->text(TIntergreenForm::colHow).endsWith(QStringLiteral("5.13 с")));
    QVERIFY(Red(Line(form, t1, t2)));
    QCOMPARE(Line(form, t2, t1)->text(TIntergreenForm::colRequired), QStringLiteral("6"));
    QVERIFY(!Red(Line(form, t2, t1)));
    // The choice stays while the window follows an edit of the scheme: 2Т
    // at its own 20 km/h needs 1 + 5.56 / 6.2 + 26 / 5.56 = 6.58 s, so 7.
    f.Scheme.Scheme().SetRowSpeed(1, 20);
    f.Scheme.OnModified({});
    QCOMPARE(form->Method(), TIntergreenMethod::Ite);
    QCOMPARE(Line(form, t2, t1)->text(TIntergreenForm::colRequired), QStringLiteral("7"));
    QVERIFY(Red(Line(form, t2, t1)));
}

void IntergreenFormTest::choosingAPairShowsItsPointAndTransition() {
    TIntergreenFixture f;
    TMainForm& w = *f.Form;
    TIntergreenForm* form = f.Open();
    const QString t1 = Name(w, 0), t2 = Name(w, 1), p3 = Name(w, 2);
    w.ActivatePage(pgControllers);

    Click(form, Line(form, t1, t2));
    QVERIFY(!f.Scheme.Marks.empty());
    auto mark = f.Scheme.Marks.back();
    QCOMPARE(mark.Closing, 0);
    QCOMPARE(mark.Opening, 1);
    QCOMPARE(mark.X, 100.0);
    QCOMPARE(mark.Y, 50.0);
    QCOMPARE(w.ActivePage(), int(pgPhases));
    QCOMPARE(w.PhasesPage()->SelectedPhase(), w.Project().PhaseAt(0));
    QCOMPARE(w.PhasesPage()->SelectedPhaseRow(), 0 + kPhaseRowsTitleRows);

    // The keyboard moves to the next line: 1Т → 3П, no geometry, no phase.
    const std::size_t before = f.Scheme.Marks.size();
    form->lvPairs->setFocus();
    QTest::keyClick(form->lvPairs, Qt::Key_Down);
    QCOMPARE(form->lvPairs->currentItem(), Line(form, t1, p3));
    QCOMPARE(f.Scheme.Marks.size(), before + 1);
    QCOMPARE(f.Scheme.Marks.back().Closing, -1);
    QCOMPARE(f.Scheme.Marks.back().Opening, -1);

    // Enter on 2Т → 1Т: the transition after phase 2, 2Т's row.
    form->lvPairs->setCurrentItem(Line(form, t2, t1));
    w.ActivatePage(pgControllers);
    QTest::keyClick(form->lvPairs, Qt::Key_Return);
    mark = f.Scheme.Marks.back();
    QCOMPARE(mark.Closing, 1);
    QCOMPARE(mark.Opening, 0);
    QCOMPARE(w.ActivePage(), int(pgPhases));
    QCOMPARE(w.PhasesPage()->SelectedPhase(), w.Project().PhaseAt(1));
    QCOMPARE(w.PhasesPage()->SelectedPhaseRow(), 1 + kPhaseRowsTitleRows);

    // Closing the window takes the mark away.
    form->close();
    QCOMPARE(f.Scheme.Marks.back().Closing, -1);
}

void IntergreenFormTest::followsEditsAndSaysWhatFailed() {
    TIntergreenFixture f;
    TMainForm& w = *f.Form;
    TIntergreenForm* form = f.Open();
    const QString t1 = Name(w, 0), t2 = Name(w, 1);
    form->lvPairs->setCurrentItem(Line(form, t2, t1));
    const std::size_t marks = f.Scheme.Marks.size();
    // The scheme loses its scale: the window follows the edit, keeps the
    // chosen line without choosing it again.
    f.Scheme.Scheme().ClearScale();
    f.Scheme.OnModified({});
    QVERIFY(form->lblScale->text().startsWith(QStringLiteral("У схемы нет масштаба")));
    QCOMPARE(Line(form, t1, t2)->text(TIntergreenForm::colRequired), QStringLiteral("—"));
    QVERIFY(!Red(Line(form, t1, t2)));
    QVERIFY(Line(form, t1, t2)
                ->text(TIntergreenForm::colHow)
                .contains(QStringLiteral("у схемы нет масштаба")));
    QCOMPARE(form->lvPairs->currentItem(), Line(form, t2, t1));
    QCOMPARE(f.Scheme.Marks.size(), marks);
    // Undo puts the scale back.
    w.actUndo->trigger();
    QCOMPARE(form->lblScale->text(), QStringLiteral("Масштаб схемы: 0.20 м в точке"));
    QCOMPARE(Line(form, t1, t2)->text(TIntergreenForm::colRequired), QStringLiteral("5"));

    // A computation that throws is a message in the window, not an error box.
    TIntergreenForm failing(
        nullptr,
        [](TIntergreenMethod) -> TIntergreenMatrix {
            throw std::runtime_error("контроллер 1: слишком много шагов");
        },
        TIntergreenMethod::Russian, 3);
    failing.Refresh();
    QVERIFY(!failing.lblMessage->isHidden());
    QCOMPARE(failing.lblMessage->text(),
             QStringLiteral("Промежуточные времена не вычислены: контроллер 1: слишком много "
                            "шагов"));
    QVERIFY(failing.lblScale->isHidden());
    QCOMPARE(failing.lvPairs->topLevelItemCount(), 0);
    QVERIFY(f.Dialogs.Exceptions.isEmpty());
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    IntergreenFormTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "IntergreenFormTest.moc"
