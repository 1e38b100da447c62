// "Сравнить с файлом…" in the main window on the offscreen platform: the
// project on show against the file it was saved to before a change; choosing
// a line shows its page and cell.

#include "GuiTestUtil.h"

#include "app/Application.h"
#include "mainwindow/CompareForm.h"
#include "mainwindow/PhasesPage.h"
#include "mainwindow/TrendsPage.h"

#include <QTest>
#include <QTreeWidget>

using namespace tralcon;
using namespace tralcon::test;

namespace {

QTreeWidgetItem* LineStarting(QTreeWidget* list, const QString& start) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).startsWith(start))
            return list->topLevelItem(i);
    return nullptr;
}

} // namespace

class CompareFormTest : public QObject {
    Q_OBJECT
  private slots:
    void ListsTheChangesAndShowsTheirCells();
};

void CompareFormTest::ListsTheChangesAndShowsTheirCells() {
    TWindowFixture f;
    f.RealFiles = true;
    f.Create();
    QVERIFY(f.ShowActive());
    TMainForm& w = *f.Form;
    w.ActivatePage(pgTrends);
    QVERIFY(AddDirection(w, QStringLiteral("Транспортное")));
    QVERIFY(AddDirection(w, QStringLiteral("Пешеходное")));
    TProject& p = w.Project();
    p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
    p.CopyPhase(p.PhaseAt(0));
    p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(0), false);
    const std::string old = f.Dir.File("old.NVT");
    const TSnapshot before = w.TakeSnapshot();
    WriteBytes(old, std::string(before.begin(), before.end()));

    // Unchanged: an empty list that says so.
    w.CompareWithFile(QString::fromStdString(old));
    QVERIFY(w.CompareForm() != nullptr && w.CompareForm()->isVisible());
    QCOMPARE(w.CompareForm()->lvDifferences->topLevelItemCount(), 0);

    const int yellow = p.TrendAt(0)->GetTime(3);
    p.TrendAt(0)->SetTime(3, static_cast<std::uint8_t>(yellow + 2));
    w.CompareWithFile(QString::fromStdString(old));
    QTreeWidget* list = w.CompareForm()->lvDifferences;
    QTreeWidgetItem* line = LineStarting(
        list, QStringLiteral("Направление 1Т: Желтый %1 → %2 с").arg(yellow).arg(yellow + 2));
    QVERIFY(line != nullptr);
    QCOMPARE(line->text(0), QStringLiteral("Направления"));
    QTreeWidgetItem* transition = LineStarting(list, QStringLiteral("Переход Ф1 → Ф2: "));
    QVERIFY(transition != nullptr);

    if (const QByteArray dir = qgetenv("TRALCON_SCREENSHOT_DIR"); !dir.isEmpty())
        w.CompareForm()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/compare.png"));

    w.ActivatePage(pgControllers);
    emit list->itemClicked(line, 1);
    QCOMPARE(w.ActivePage(), int(pgTrends));
    QCOMPARE(w.TrendsPage()->SelectedTrendRow(), 0 + 2);

    emit list->itemClicked(transition, 1);
    QCOMPARE(w.ActivePage(), int(pgPhases));
    QCOMPARE(w.PhasesPage()->SelectedPhase(), p.PhaseAt(0));

    // A file that is no project: the message, the list as it was.
    WriteBytes(f.Dir.File("bad.NVT"), "garbage");
    const int shown = list->topLevelItemCount();
    w.actCompareFile->setEnabled(true);
    f.Dialogs.OpenAnswers.push_back(QString::fromStdString(f.Dir.File("bad.NVT")));
    w.actCompareFile->trigger();
    QCOMPARE(list->topLevelItemCount(), shown);
    QVERIFY(!f.Dialogs.Exceptions.isEmpty());
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    CompareFormTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "CompareFormTest.moc"
