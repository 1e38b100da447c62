// A four-arm crossroad built from an empty project through the window as a
// new engineer builds it, by clicks and keys only: nine directions on a
// controller whose model is changed when its outputs run out, the conflicts,
// three phases, a working cycle in the day plan, and the check, which must
// find no error. The steps taken are counted and printed.

#include "GuiTestUtil.h"

#include "app/Application.h"
#include "flash/SignalCheck.h"
#include "mainwindow/CheckForm.h"
#include "widgets/DrawGrid.h"
#include "widgets/DrawTree.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace tralcon;
using namespace tralcon::test;

namespace {

// Rows: 0 north, 1 south, 2 east, 3 west (vehicles through); 4, 5 walkers
// over the east and west arms; 6, 7 walkers over the north and south arms;
// 8 the north arm's protected left turn.
constexpr int kRows = 9;

class TUser {
  public:
    explicit TUser(TMainForm& w) : W(w) {}
    int Steps = 0;

    void Page(int page) {
        QTest::mouseClick(W.PageButtons[page], Qt::LeftButton);
        ++Steps;
    }
    void Press(QAction* a) {
        QVERIFY2(a->isEnabled(), qPrintable(a->toolTip()));
        a->trigger();
        ++Steps;
    }
    bool Choose(QMenu* menu, const QString& caption) {
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            return false;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(caption)) {
                a->trigger();
                menu->close();
                ++Steps;
                return true;
            }
        menu->close();
        return false;
    }
    void Cell(TDrawGrid* g, int col, int row) {
        const QRect r = g->CellRect(col, row);
        QVERIFY2(!r.isEmpty(),
                 qPrintable(QStringLiteral("cell %1,%2 not on show").arg(col).arg(row)));
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, r.center());
        ++Steps;
    }
    void Node(TDrawTree* t, QTreeWidgetItem* node, int col) {
        t->scrollToItem(node);
        const QRect r = t->CellRect(node, col);
        QVERIFY2(!r.isEmpty(), "the node is not on show");
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        ++Steps;
    }

  private:
    TMainForm& W;
};

class FourArmTest : public QObject {
    Q_OBJECT
  private slots:
    void builtThroughTheWindowPassesTheCheck();
};

void FourArmTest::builtThroughTheWindowPassesTheCheck() {
    TWindowFixture f;
    f.RealImages = true;
    f.Create();
    TMainForm& w = *f.Form;
    w.resize(1000, 700);
    QVERIFY(f.ShowActive());
    TProject& p = w.Project();
    const TConfiguration& config = w.Config();
    QCOMPARE(p.TrendGroupList().Count(), 0);
    TUser u(w);

    // Directions: four vehicle streams and two walkers' crossings fill the
    // default controller's 16 outputs; "+" then says why it is grey.
    u.Page(pgTrends);
    auto add = [&](const QString& kind) {
        u.Press(w.actPlus);
        return u.Choose(w.TrendsPage()->PopupAddTrends, kind);
    };
    for (int i = 0; i < 4; ++i)
        QVERIFY(add(QStringLiteral("Транспортное")));
    for (int i = 0; i < 2; ++i)
        QVERIFY(add(QStringLiteral("Пешеходное")));
    QVERIFY(!w.actPlus->isEnabled());
    QVERIFY2(w.actPlus->toolTip().contains(QStringLiteral("Нет свободных выходов")),
             qPrintable(w.actPlus->toolTip()));

    // The controller takes the 32-output model; the directions keep their
    // outputs.
    u.Page(pgControllers);
    TControllersPage* controllers = w.ControllersPage();
    u.Node(controllers->vtControllers, controllers->vtControllers->topLevelItem(0), 1);
    QVERIFY(u.Choose(controllers->PopupChangeModel,
                     QString::fromStdString(config.ModelList[1]->Caption)));
    QCOMPARE(p.ControllerAt(0)->Model, config.ModelList[1]);
    QVERIFY(f.Dialogs.Messages.isEmpty());

    u.Page(pgTrends);
    for (int i = 0; i < 2; ++i)
        QVERIFY(add(QStringLiteral("Пешеходное")));
    QVERIFY(add(QStringLiteral("Транспортное")));
    QCOMPARE(p.TrendCount(), kRows);

    // Conflicts, each clicked once in the upper half of the matrix.
    const std::vector<std::pair<int, int>> conflicts = {
        {0, 2}, {0, 3}, {1, 2}, {1, 3},         // the through streams
        {0, 6}, {0, 7}, {1, 6}, {1, 7},         // north-south over the north and south walks
        {2, 4}, {2, 5}, {3, 4}, {3, 5},         // east-west over the east and west walks
        {1, 8}, {2, 8}, {3, 8}, {4, 8}, {6, 8}, // the left turn
    };
    u.Page(pgCollisions);
    TDrawGrid* matrix = w.CollisionsPage()->dgCollisions;
    for (auto [a, b] : conflicts)
        u.Cell(matrix, b + 1, a + 1);
    QCOMPARE(p.ConflictPairCount(), int(conflicts.size()));

    // Phases: north-south with its parallel walks, east-west with its, the
    // north arm with its left turn. "+" copies the selected phase in front.
    u.Page(pgPhases);
    TDrawGrid* phases = w.PhasesPage()->dgPhases;
    auto toggle = [&](TPhase* phase, int row) {
        u.Cell(phases, p.PhaseRow(phase, false) + 1, row + 5);
    };
    TPhase* northSouth = p.PhaseAt(0);
    for (int row : {0, 1, 4, 5})
        toggle(northSouth, row);
    u.Press(w.actPlus);
    TPhase* eastWest = p.PhaseAt(0);
    QVERIFY(eastWest != northSouth);
    for (int row : {0, 1, 4, 5, 2, 3, 6, 7})
        toggle(eastWest, row);
    u.Press(w.actPlus);
    TPhase* leftTurn = p.PhaseAt(0);
    for (int row : {2, 3, 6, 7, 0, 8})
        toggle(leftTurn, row);
    QCOMPARE(p.PhaseList().Count(), 3);
    for (auto [phase, greens] : {std::pair{northSouth, std::vector<int>{0, 1, 4, 5}},
                                 std::pair{eastWest, std::vector<int>{2, 3, 6, 7}},
                                 std::pair{leftTurn, std::vector<int>{0, 8}}}) {
        for (int row = 0; row < kRows; ++row) {
            const bool green = std::find(greens.begin(), greens.end(), row) != greens.end();
            QCOMPARE(phase->IsGreen(p.TrendAt(row)), green);
        }
    }

    // A working cycle, run all day.
    u.Page(pgCycles);
    u.Press(w.actPlus);
    QCOMPARE(p.CycleList().Count(), 1);
    u.Page(pgDayPlans);
    TDrawTree* days = w.DayPlansPage()->vtDayPlans;
    days->expandAll();
    u.Node(days, days->topLevelItem(0)->child(0), 1);
    QVERIFY(u.Choose(w.DayPlansPage()->PopupCycles, QString::fromStdString(p.CycleAt(0)->Name())));
    QCOMPARE(p.DayPlanList()[0]->ItemAt(0)->Cycle(), p.CycleAt(0));

    // The check: no error.
    u.Press(w.actCheck);
    TCheckForm* check = w.CheckForm();
    QVERIFY(check != nullptr);
    QStringList listed;
    for (const TFinding& x : check->Findings())
        listed << QString::fromUtf8(FindingLevelName(x.Level)) + QStringLiteral(": ") +
                      QString::fromStdString(x.Text);
    QVERIFY2(!HasErrors(check->Findings()), qPrintable(listed.join(QLatin1Char('\n'))));
    qInfo("four-arm crossroad: %d steps, %d findings (%d conflicts, %d phases)", u.Steps,
          int(listed.size()), p.ConflictPairCount(), p.PhaseList().Count());
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    FourArmTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "FourArmTest.moc"
