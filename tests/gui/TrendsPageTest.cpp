// The directions page alone on the standalone page context, over a project
// with one controller of the bundled catalogue: the add menu, each kind's
// outputs, control marks and editable cells, binding through the output
// menu, the times edited in place through the chain rules, deleting, the
// scheme's rows and the selected row kept in view.

#include "mainwindow/TrendsPage.h"
#include "TestUtil.h"
#include "flash/SignalCheck.h"
#include "model/Project.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "support/PageContext.h"
#include "widgets/DrawGrid.h"
#include "widgets/InplaceEditor.h"
#include "widgets/vxEdit.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>

using namespace tralcon;
using namespace tralcon::test;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Records what the page tells the scheme; the base keeps the rows.
class TRecordingScheme : public TSchemeLink {
  public:
    QStringList Calls;
    void SchemeTrendsAdded(int row) override {
        Calls << QStringLiteral("added %1").arg(row);
        TSchemeLink::SchemeTrendsAdded(row);
    }
    void SchemeTrendsRemoved(int row) override {
        Calls << QStringLiteral("removed %1").arg(row);
        TSchemeLink::SchemeTrendsRemoved(row);
    }
    void SchemeSelectTrend(int row) override { Calls << QStringLiteral("select %1").arg(row); }
};

// The page shown over a project of one controller of the bundled catalogue.
struct TTrendsFixture {
    TRecordingScheme Recorder;
    TStandalonePageContext Ctx;
    TTrendsPage Page;

    explicit TTrendsFixture(bool record = false)
        : Ctx(LoadConfiguration(std::string(TRALCON_SOURCE_DIR) + "/data/NVT-3.cfg"),
              record ? &Recorder : nullptr),
          Page(Ctx) {
        Ctx.Project().CreateController(Ctx.Config().ModelList[0]);
        Page.Reset();
        Page.resize(640, 420);
        Page.show();
        QApplication::setActiveWindow(&Page);
        (void)QTest::qWaitForWindowExposed(&Page);
        Page.Layout();
    }
    TProject& P() { return Ctx.Project(); }
    TDrawGrid* Grid() { return Page.dgTrends; }
    // "+", then the kind's entry of the menu it asks to show.
    bool Add(const QString& caption) {
        const int shown = static_cast<int>(Ctx.Popups.size());
        Page.Plus();
        if (Ctx.Popups.size() != shown + 1 || Ctx.Popups.back() != Page.PopupAddTrends)
            return false;
        for (QAction* a : Page.PopupAddTrends->actions())
            if (a->text() == caption) {
                a->trigger();
                return true;
            }
        return false;
    }
    // The texts of a body row's output cells, columns 2 to 8.
    QStringList SlotTexts(int row) const {
        QStringList out;
        for (int c = 2; c <= 8; ++c)
            out << Page.TrendsCell(c, row).Text;
        return out;
    }
    // The output entry of a controller's submenu, by its caption.
    QAction* OutputEntry(const QString& name, int controller = 0) {
        QMenu* sub = Page.PopupOutputs->actions().at(2 + controller)->menu();
        if (sub == nullptr)
            return nullptr;
        for (QAction* a : sub->actions())
            if (a->text() == name)
                return a;
        return nullptr;
    }
};

void PressCell(TDrawGrid* g, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = g->CellRect(col, row);
    QVERIFY2(!r.isEmpty(), "the cell is not on show");
    QTest::mousePress(g->viewport(), button, {}, r.center());
}

} // namespace

class TrendsPageTest : public QObject {
    Q_OBJECT
  private slots:
    void addTrendsMenuEntries();
    void addingEachDirectionKindBindsAndShowsOutputs_data();
    void addingEachDirectionKindBindsAndShowsOutputs();
    void bindingThroughTheOutputMenu();
    void pedestrianRowEditsOnlyItsSlotsAndTimes();
    void timeCellsEditInPlaceThroughTheChainRules();
    void controlMarksToggleAndLampPowerIgnoresClicks();
    void deletingDirectionsMovesTheSelection();
    void schemeRowsFollowTheDirections();
    void selectedDirectionStaysInView();
    void limitOfDirections();
    void timeHeadersAndCellsSayWhatTheyMean();
    void defaultTimesPassTheCheckWithTheDefaultIntergreen();
    void gridWorksFromTheKeyboard();
};

void TrendsPageTest::addTrendsMenuEntries() {
    TTrendsFixture f;
    QStringList captions;
    QList<int> tags;
    for (QAction* a : f.Page.PopupAddTrends->actions()) {
        captions << a->text();
        tags << a->data().toInt();
        QVERIFY(!a->icon().isNull());
    }
    QCOMPARE(captions, (QStringList{U("Транспортное"), U("Пешеходное"), U("Пешеходное ЗМ"),
                                    U("Стрелка"), U("Стрелка ЗМ"), U("Трамвайное")}));
    QCOMPARE(tags, (QList<int>{0, 10, 20, 30, 35, 40}));
    // "+" only shows the menu: nothing is added and nothing is an edit yet.
    f.Page.Plus();
    QCOMPARE(f.Ctx.Popups, QList<QMenu*>{f.Page.PopupAddTrends});
    QCOMPARE(f.Ctx.Modifications, 0);
    QCOMPARE(f.P().TrendCount(), 0);
    // An entry adds the direction as one edit, named after it.
    QVERIFY(f.Add(U("Стрелка")));
    QCOMPARE(f.Ctx.Modifications, 1);
    QCOMPARE(f.Ctx.ChangeNames.last(), U("новое направление 1С"));
}

void TrendsPageTest::addingEachDirectionKindBindsAndShowsOutputs_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("names");   // the row's signal names
    QTest::addColumn<QStringList>("outputs"); // the first row's output cells
    QTest::addColumn<QString>("marks");       // red and green: "rg", "-g", "--"
    QTest::addColumn<QList<int>>("timeCols"); // the editable time columns
    // Their texts from the catalogue's [Defaults], worked out by hand: a
    // vehicle blinks 3 s and shows yellow 3 s, then red with yellow 2 s;
    // pedestrians and arrows blink 3 s and show red 3 s before the end.
    QTest::addColumn<QStringList>("times");
    const QList<int> all{12, 13, 14, 15, 16}, noYellow{12, 14, 16};
    const QStringList vehicleTimes{U("6 (3 с)"), U("3 (3 с)"), U("0 с"), U("2 (2 с)"), U("0 с")};
    const QStringList blinkTimes{U("6 (3 с)"), U("3 (3 с)"), U("0 с")};
    QTest::newRow("vehicle") << U("Транспортное") << QStringList{U("1Т")}
                             << QStringList{U("1к"), U("1ж"), U("1з"), "", "", "", ""}
                             << QStringLiteral("rg") << all << vehicleTimes;
    QTest::newRow("pedestrian") << U("Пешеходное") << QStringList{U("1П")}
                                << QStringList{U("1к"), "", U("1з"), "", "", "", ""}
                                << QStringLiteral("-g") << noYellow << blinkTimes;
    QTest::newRow("pedestrian blinking") << U("Пешеходное ЗМ") << QStringList{U("1Пм")}
                                         << QStringList{U("1к"), "", U("1з"), "", "", "", ""}
                                         << QStringLiteral("-g") << noYellow << blinkTimes;
    QTest::newRow("arrow") << U("Стрелка") << QStringList{U("1С")}
                           << QStringList{"", "", U("1з"), "", "", "", ""} << QStringLiteral("--")
                           << noYellow << blinkTimes;
    QTest::newRow("arrow blinking")
        << U("Стрелка ЗМ") << QStringList{U("1См")} << QStringList{"", "", U("1з"), "", "", "", ""}
        << QStringLiteral("--") << noYellow << blinkTimes;
    // Tram slots take yellow outputs first, then red ones.
    QTest::newRow("tram") << U("Трамвайное") << QStringList{U("1Tл"), U("1Тв"), U("1Тп")}
                          << QStringList{"", "", "", U("1ж"), "", "", U("2к")}
                          << QStringLiteral("--") << QList<int>{14, 16}
                          << QStringList{U("3 (3 с)"), U("0 с")};
}

void TrendsPageTest::addingEachDirectionKindBindsAndShowsOutputs() {
    QFETCH(QString, caption);
    QFETCH(QStringList, names);
    QFETCH(QStringList, outputs);
    QFETCH(QString, marks);
    QFETCH(QList<int>, timeCols);
    QFETCH(QStringList, times);
    TTrendsFixture f;
    QVERIFY(f.Add(caption));
    QCOMPARE(f.Ctx.Modifications, 1);
    QCOMPARE(f.P().TrendCount(), names.size());
    QCOMPARE(f.Grid()->RowCount(), names.size() + 2);
    QCOMPARE(f.Grid()->FixedRows(), 2);
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    QCOMPARE(f.Page.SelectedTrendCol(), -1);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(f.Page.TrendsCell(0, 2 + i).Text, names[i]);
    QCOMPARE(f.SlotTexts(2), outputs);
    auto mark = [&](int col) {
        const auto m = f.Page.TrendsCell(col, 2).Mark;
        return m == TTrendsPage::TControlMark::Red     ? 'r'
               : m == TTrendsPage::TControlMark::Green ? 'g'
                                                       : '-';
    };
    QCOMPARE(QStringLiteral("%1%2").arg(mark(9)).arg(mark(10)), marks);
    QList<int> editable;
    for (int c = 12; c <= 16; ++c)
        if (f.Page.TrendsCell(c, 2).Editable)
            editable << c;
    QCOMPARE(editable, timeCols);
    // The catalogue's times came with the direction, in the same edit; a
    // state they give no duration says so greyed.
    QStringList shown;
    for (int c : timeCols) {
        shown << f.Page.TrendsCell(c, 2).Text;
        QCOMPARE(f.Page.TrendsCell(c, 2).Greyed, shown.last() == U("0 с"));
    }
    QCOMPARE(shown, times);
    // The delete action follows the selected, editable row.
    QVERIFY(f.Page.CanMinus());
    QVERIFY(!f.Grid()->RenderImage().isNull());
}

void TrendsPageTest::bindingThroughTheOutputMenu() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    // The red cell opens the output menu; bound outputs are greyed.
    PressCell(f.Grid(), 2, 2);
    QVERIFY(f.Page.PopupOutputs->isVisible());
    QCOMPARE(f.Page.SelectedTrendCol(), 2);
    QVERIFY(!f.OutputEntry(U("1к"))->isEnabled());
    QVERIFY(!f.OutputEntry(U("1з"))->isEnabled());
    QVERIFY(f.OutputEntry(U("2к"))->isEnabled());
    QVERIFY(f.Page.PopupOutputs->actions().at(0)->isEnabled());
    // The universal outputs come first in the submenu.
    QCOMPARE(f.Page.PopupOutputs->actions().at(2)->menu()->actions().at(0)->text(), U("1у"));
    // Unbinding the red output takes the red mark, not the green one.
    const int edits = f.Ctx.Modifications;
    f.Page.PopupOutputs->actions().at(0)->trigger(); // "[Нет]"
    f.Page.PopupOutputs->close();
    QCOMPARE(f.Ctx.Modifications, edits + 1);
    QCOMPARE(f.Page.TrendsCell(2, 2).Text, QString());
    QCOMPARE(f.Page.TrendsCell(9, 2).Mark, TTrendsPage::TControlMark::None);
    QVERIFY(!f.Page.TrendsCell(9, 2).Editable);
    QCOMPARE(f.Page.TrendsCell(10, 2).Mark, TTrendsPage::TControlMark::Green);
    // Binding another free output shows it; red control stays off.
    PressCell(f.Grid(), 2, 2);
    QVERIFY(f.Page.PopupOutputs->isVisible());
    QVERIFY(f.OutputEntry(U("1к"))->isEnabled()); // free again
    f.OutputEntry(U("3к"))->trigger();
    f.Page.PopupOutputs->close();
    QCOMPARE(f.Page.TrendsCell(2, 2).Text, U("3к"));
    QCOMPARE(f.Page.TrendsCell(9, 2).Mark, TTrendsPage::TControlMark::None);
    QVERIFY(f.P().ControllerAt(0)->Outputs[2]->Owner != nullptr);
    // Unbinding the green output takes the green mark too.
    PressCell(f.Grid(), 4, 2);
    QVERIFY(f.Page.PopupOutputs->isVisible());
    f.Page.PopupOutputs->actions().at(0)->trigger();
    f.Page.PopupOutputs->close();
    QCOMPARE(f.Page.TrendsCell(10, 2).Mark, TTrendsPage::TControlMark::None);
    // An output already bound elsewhere is refused even if its entry fires,
    // and the refusal is no edit.
    QVERIFY(f.Add(U("Стрелка")));
    PressCell(f.Grid(), 4, 3);
    QVERIFY(f.Page.PopupOutputs->isVisible());
    const QString arrowGreen = f.Page.TrendsCell(4, 3).Text;
    const int before = f.Ctx.Modifications;
    f.OutputEntry(U("3к"))->trigger();
    f.Page.PopupOutputs->close();
    QCOMPARE(f.Page.TrendsCell(4, 3).Text, arrowGreen);
    QCOMPARE(f.Page.TrendsCell(2, 2).Text, U("3к"));
    QCOMPARE(f.Ctx.Modifications, before);
}

void TrendsPageTest::pedestrianRowEditsOnlyItsSlotsAndTimes() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Пешеходное")));
    QList<int> editable;
    for (int c = 0; c < 17; ++c)
        if (f.Page.TrendsCell(c, 2).Editable)
            editable << c;
    QCOMPARE(editable, (QList<int>{2, 4, 9, 10, 12, 14, 16}));
    // A click on the yellow slot only selects the row.
    PressCell(f.Grid(), 3, 2);
    QVERIFY(!f.Page.PopupOutputs->isVisible());
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    QCOMPARE(f.Page.SelectedTrendCol(), -1);
    // And on the yellow time: no editor.
    PressCell(f.Grid(), 13, 2);
    QVERIFY(!f.Ctx.Inplace().IsOpen());
    QCOMPARE(f.Page.SelectedTrendCol(), -1);
    // A header click clears the selection.
    PressCell(f.Grid(), 5, 1);
    QCOMPARE(f.Page.SelectedTrendRow(), -1);
    QVERIFY(!f.Page.CanMinus());
}

void TrendsPageTest::timeCellsEditInPlaceThroughTheChainRules() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    const TTrend* t = f.P().TrendAt(0);
    auto type = [&](int col, const QString& text) {
        PressCell(f.Grid(), col, 2);
        auto* spin = qobject_cast<TvxSpinEdit*>(f.Ctx.Inplace().Editor());
        QVERIFY(spin != nullptr);
        QCOMPARE(spin->parentWidget(), f.Grid()->viewport());
        QCOMPARE(spin->geometry(), TInplaceEditor::GridEditorRect(f.Grid()->CellRect(col, 2)));
        QCOMPARE(spin->Suffix(), U("с"));
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    };
    const int edits = f.Ctx.Modifications;
    type(12, QStringLiteral("300")); // green blinking stops at the maximum
    QCOMPARE(int(t->GetTime(2)), 255);
    QCOMPARE(f.Ctx.Modifications, edits + 1);
    // The new direction's yellow begins 3 s before the end.
    QCOMPARE(f.Page.TrendsCell(12, 2).Text, U("255 (252 с)"));
    // Leading red 7 pulls yellow up to 7 at once: yellow then lasts no time,
    // and its cell says so instead of going blank.
    type(14, QStringLiteral("7"));
    QCOMPARE(int(t->GetTime(4)), 7);
    QCOMPARE(int(t->GetTime(3)), 7);
    QCOMPARE(f.Page.TrendsCell(14, 2).Text, U("7 (7 с)"));
    QCOMPARE(f.Page.TrendsCell(13, 2).Text, U("7 (0 с)"));
    QVERIFY(f.Page.TrendsCell(13, 2).Greyed);
    QCOMPARE(f.Page.TrendsCell(12, 2).Text, U("255 (248 с)"));
    type(13, QStringLiteral("9"));
    QCOMPARE(f.Page.TrendsCell(13, 2).Text, U("9 (2 с)"));
    QVERIFY(!f.Page.TrendsCell(13, 2).Greyed);
    QCOMPARE(f.Page.TrendsCell(12, 2).Text, U("255 (246 с)"));
    // Opening chain: leading green 4 pulls red with yellow (from 2) up to 4,
    // which then lasts no time.
    type(16, QStringLiteral("4"));
    QCOMPARE(int(t->GetTime(7)), 4);
    QCOMPARE(f.Page.TrendsCell(15, 2).Text, U("4 (0 с)"));
    QVERIFY(f.Page.TrendsCell(15, 2).Greyed);
    QCOMPARE(f.Page.TrendsCell(16, 2).Text, U("4 (4 с)"));
    // Each committed value was one edit, named after the time and the row.
    QCOMPARE(f.Ctx.Modifications, edits + 4);
    QCOMPARE(f.Ctx.ChangeNames.last(), U("опережающий зеленый 1Т"));
    // Leaving the cell discards the editor; deleting the direction with the
    // editor open leaves nothing that could write to it.
    PressCell(f.Grid(), 0, 2);
    QTRY_VERIFY(!f.Ctx.Inplace().IsOpen());
    PressCell(f.Grid(), 12, 2);
    QVERIFY(f.Ctx.Inplace().IsOpen());
    f.Page.Minus();
    QVERIFY(!f.Ctx.Inplace().IsOpen());
    QCOMPARE(f.P().TrendCount(), 0);
}

void TrendsPageTest::controlMarksToggleAndLampPowerIgnoresClicks() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    const TTrend* t = f.P().TrendAt(0);
    // Pixels of the mark's colour inside the cell as the grid paints it.
    auto painted = [&](int col, QRgb mark) {
        const QImage shot = f.Grid()->RenderImage();
        const QRect r = f.Grid()->CellRect(col, 2).adjusted(2, 2, -2, -2);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += shot.pixel(x, y) == mark ? 1 : 0;
        return n;
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 128, 0);
    QVERIFY(painted(9, red) > 3);
    QVERIFY(painted(10, green) > 3);
    const int edits = f.Ctx.Modifications;
    PressCell(f.Grid(), 9, 2);
    QVERIFY(!t->RedControl());
    QCOMPARE(f.Ctx.Modifications, edits + 1);
    QCOMPARE(f.Page.TrendsCell(9, 2).Mark, TTrendsPage::TControlMark::None);
    QCOMPARE(painted(9, red), 0);
    PressCell(f.Grid(), 9, 2);
    QVERIFY(t->RedControl());
    // Only the left button acts; another selects.
    PressCell(f.Grid(), 10, 2, Qt::RightButton);
    QVERIFY(t->GreenControl());
    QCOMPARE(f.Page.SelectedTrendCol(), 10);
    PressCell(f.Grid(), 10, 2);
    QVERIFY(!t->GreenControl());
    // The lamp power column never shows a value and ignores clicks.
    const int before = f.Ctx.Modifications;
    PressCell(f.Grid(), 11, 2);
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    QCOMPARE(f.Page.SelectedTrendCol(), -1);
    QCOMPARE(f.Ctx.Modifications, before);
    QVERIFY(!f.Ctx.Inplace().IsOpen());
    QVERIFY(!f.Page.PopupOutputs->isVisible());
    QCOMPARE(f.Page.TrendsCell(11, 2).Text, QString());
    QCOMPARE(int(t->RedPower()), 0);
}

void TrendsPageTest::deletingDirectionsMovesTheSelection() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    QVERIFY(f.Add(U("Трамвайное")));
    QVERIFY(f.Add(U("Пешеходное")));
    QCOMPARE(f.P().TrendCount(), 5);
    QCOMPARE(f.Page.SelectedTrendRow(), 6);
    // The last direction goes: the new last row is selected.
    f.Page.Minus();
    QCOMPARE(f.P().TrendCount(), 4);
    QCOMPARE(f.Page.SelectedTrendRow(), 5);
    QCOMPARE(f.Page.TrendsCell(0, 5).Text, U("2Тп"));
    QCOMPARE(f.Ctx.ChangeNames.last(), U("удаление направления 3П"));
    // A tram row deletes the whole tram.
    PressCell(f.Grid(), 0, 4);
    f.Page.Minus();
    QCOMPARE(f.P().TrendGroupList().Count(), 1);
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    // A row in the middle stays where it is.
    QVERIFY(f.Add(U("Стрелка")));
    QVERIFY(f.Add(U("Стрелка ЗМ")));
    PressCell(f.Grid(), 0, 3);
    f.Page.Minus();
    QCOMPARE(f.Page.SelectedTrendRow(), 3);
    QCOMPARE(f.Page.TrendsCell(0, 3).Text, U("2См"));
    // The bound outputs are free again.
    QVERIFY(f.OutputEntry(U("1з")) != nullptr);
    QCOMPARE(f.P().ControllerAt(0)->Outputs.Count(), 16);
    // Deleting the only direction leaves no selection.
    f.Page.Minus();
    PressCell(f.Grid(), 0, 2);
    f.Page.Minus();
    QCOMPARE(f.P().TrendCount(), 0);
    QCOMPARE(f.Page.SelectedTrendRow(), -1);
    QVERIFY(!f.Page.CanMinus());
    QCOMPARE(f.Grid()->RowCount(), 2);
    QCOMPARE(f.Grid()->FixedRows(), 0);
    // The call direction cannot be deleted from the grid.
    f.Page.AddLoadedTrendGroup(kCallKind);
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    QVERIFY(!f.Page.CanMinus());
}

void TrendsPageTest::schemeRowsFollowTheDirections() {
    TTrendsFixture f(true);
    QVERIFY(f.Add(U("Транспортное")));
    QVERIFY(f.Add(U("Трамвайное")));
    QCOMPARE(f.Recorder.Scheme().RowCount(), 4);
    PressCell(f.Grid(), 0, 3);
    f.Page.Minus();
    QCOMPARE(f.Recorder.Scheme().RowCount(), 1);
    PressCell(f.Grid(), 5, 0);
    QCOMPARE(f.Recorder.Calls, (QStringList{QStringLiteral("added 0"), QStringLiteral("added 1"),
                                            QStringLiteral("select 1"), QStringLiteral("removed 1"),
                                            QStringLiteral("select -1")}));
    // The scheme window's tree selects a row without moving the column.
    f.Page.SelectTrendRow(0);
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    f.Page.SelectTrendRow(7);
    QCOMPARE(f.Page.SelectedTrendRow(), -1);
    // The file takes the scheme with as many rows as the project has.
    QVERIFY(!SaveProjectToBytes(f.P(), f.Recorder.Scheme()).empty());
}

void TrendsPageTest::selectedDirectionStaysInView() {
    TTrendsFixture f;
    f.P().CreateController(2, 0); // enough outputs for many directions
    f.Page.ControllersChanged();
    for (int i = 0; i < 22; ++i)
        QVERIFY(f.Add(U("Стрелка")));
    TDrawGrid* g = f.Grid();
    QVERIFY(g->ScrollBars() == TScrollBars::Vertical || g->ScrollBars() == TScrollBars::Both);
    // The new last row is in view: the last visible row.
    QCOMPARE(f.Page.SelectedTrendRow(), 23);
    QCOMPARE(g->TopRow() + g->VisibleRowCount() - 1, 23);
    // A row above the visible ones becomes the first one on show.
    f.Page.SelectTrendRow(0);
    f.Page.Layout();
    QCOMPARE(g->TopRow(), 2);
}

void TrendsPageTest::limitOfDirections() {
    TTrendsFixture f;
    while (f.P().TrendGroupList().Count() < TProject::kMaxListCount)
        f.P().AddTrendGroup(3);
    QVERIFY(!f.Page.CanPlus());
    QCOMPARE(f.Page.PlusLimit(), U("Не более 255 направлений: столько вмещает файл проекта"));
    // The menu's entry, had it been open, is refused with the message.
    f.Page.PopupAddTrends->actions().at(0)->trigger();
    QCOMPARE(f.P().TrendGroupList().Count(), TProject::kMaxListCount);
    QCOMPARE(f.Ctx.Refusals.last(), f.Page.PlusLimit());
    QCOMPARE(f.Ctx.Modifications, 0);
}

// Every edit the mouse makes, through key presses on the grid alone.
void TrendsPageTest::gridWorksFromTheKeyboard() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    QVERIFY(f.Add(U("Пешеходное")));
    TTrend* vehicle = f.P().TrendAt(0);
    TDrawGrid* g = f.Grid();
    QCOMPARE(g->focusPolicy(), Qt::StrongFocus);
    g->setFocus();
    auto key = [&](Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(g, k);
    };
    auto at = [&] { return std::pair(f.Page.CursorCol(), f.Page.SelectedTrendRow()); };
    QCOMPARE(f.Page.SelectedTrendRow(), 3); // the pedestrian row just added
    key(Qt::Key_Up);
    QCOMPARE(at(), std::pair(0, 2));
    key(Qt::Key_Up); // the first row: it stays
    QCOMPARE(at(), std::pair(0, 2));
    key(Qt::Key_Left);
    QCOMPARE(at(), std::pair(0, 2));

    // Space and Enter toggle the control marks, one edit each.
    const int edits = f.Ctx.Modifications;
    key(Qt::Key_Right, 9);
    QCOMPARE(at(), std::pair(9, 2));
    QCOMPARE(f.Page.SelectedTrendCol(), 9);
    QVERIFY(vehicle->RedControl());
    key(Qt::Key_Space);
    QVERIFY(!vehicle->RedControl());
    key(Qt::Key_Return);
    QVERIFY(vehicle->RedControl());
    QCOMPARE(f.Ctx.Modifications, edits + 2);
    // The lamp power cell: the cursor stands there, nothing is edited.
    key(Qt::Key_Right, 2);
    QCOMPARE(at(), std::pair(11, 2));
    QCOMPARE(f.Page.SelectedTrendCol(), -1);
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    QCOMPARE(f.Ctx.Modifications, edits + 2);
    QVERIFY(!f.Ctx.Inplace().IsOpen());

    // Enter on a time opens its editor over the cell; Space does not.
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    QVERIFY(!f.Ctx.Inplace().IsOpen());
    key(Qt::Key_Enter);
    auto* spin = qobject_cast<TvxSpinEdit*>(f.Ctx.Inplace().Editor());
    QVERIFY(spin != nullptr);
    QCOMPARE(spin->geometry(), TInplaceEditor::GridEditorRect(g->CellRect(12, 2)));
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QStringLiteral("9"));
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(int(vehicle->GetTime(2)), 9);
    QCOMPARE(f.Ctx.Modifications, edits + 3);
    // An arrow closes an editor left open.
    key(Qt::Key_Enter);
    QVERIFY(f.Ctx.Inplace().IsOpen());
    key(Qt::Key_Right);
    QVERIFY(!f.Ctx.Inplace().IsOpen());
    QCOMPARE(at(), std::pair(13, 2));

    // Enter on an output slot opens the output menu under the cell.
    key(Qt::Key_Home);
    QCOMPARE(at(), std::pair(0, 2));
    key(Qt::Key_Right, 2);
    key(Qt::Key_Return);
    QTRY_VERIFY(f.Page.PopupOutputs->isVisible());
    QCOMPARE(f.Page.PopupOutputs->pos(),
             g->viewport()->mapToGlobal(g->CellRect(2, 2).bottomLeft() + QPoint(0, 1)));
    f.Page.PopupOutputs->close();
    key(Qt::Key_End);
    QCOMPARE(at(), std::pair(TTrendsPage::kTrendsCols - 1, 2));

    // The picture with the keyboard's cell framed.
    QDir().mkpath(QStringLiteral("/tmp/shots30c"));
    f.Page.grab().save(QStringLiteral("/tmp/shots30c/trends-keyboard.png"));

    // Delete deletes the direction as "−" does: asked first when a conflict
    // uses it, and named as the same edit.
    key(Qt::Key_Down, 3); // the last row: it stays
    QCOMPARE(f.Page.SelectedTrendRow(), 3);
    f.P().SetConflict(vehicle, f.P().TrendAt(1), true);
    auto& dialogs = static_cast<TRecordingDialogs&>(f.Ctx.Dialogs());
    const int asked = static_cast<int>(dialogs.DeleteQuestions.size());
    key(Qt::Key_Delete);
    QCOMPARE(dialogs.DeleteQuestions.size(), asked + 1);
    QCOMPARE(f.P().TrendCount(), 1);
    QCOMPARE(f.Ctx.ChangeNames.last(), U("удаление направления 2П"));
    QCOMPARE(f.Page.SelectedTrendRow(), 2);
    // The call direction is refused with the reason "−" gives.
    f.Page.AddLoadedTrendGroup(kCallKind);
    QCOMPARE(f.P().TrendCount(), 2);
    key(Qt::Key_Delete);
    QCOMPARE(f.P().TrendCount(), 2);
    QCOMPARE(f.Ctx.Refusals.last(), f.Page.MinusRefusal());
    // Keys with Ctrl are the window's, not the grid's.
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.P().TrendCount(), 2);
}

QTEST_MAIN(TrendsPageTest)
void TrendsPageTest::timeHeadersAndCellsSayWhatTheyMean() {
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    // The pointer resting on a cell asks the grid for its tooltip.
    auto tooltipAt = [&](int col, int row) {
        QToolTip::hideText();
        const QPoint pos = f.Grid()->CellRect(col, row).center();
        QHelpEvent e(QEvent::ToolTip, pos, f.Grid()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(f.Grid()->viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QVERIFY(tooltipAt(12, 0).contains(U("Закрывающийся сигнал")));
    QVERIFY(tooltipAt(16, 0).contains(U("Открывающийся сигнал")));
    QVERIFY(tooltipAt(13, 1).startsWith(U("Желтый: начинается")));
    QVERIFY(tooltipAt(12, 1).contains(U("это 6")));
    // "№" needs no words.
    QCOMPARE(f.Grid()->CellHint(f.Grid()->CellRect(0, 0).center()), QString());
    // Green blinking from 6 before a yellow from 3: each lasts 3 s.
    TTrend* t = f.P().TrendAt(0);
    t->SetTime(3, 3);
    t->SetTime(2, 6);
    f.Grid()->Invalidate();
    QCOMPARE(f.Page.TrendsCell(12, 2).Text, U("6 (3 с)"));
    QCOMPARE(f.Page.TrendsCell(13, 2).Text, U("3 (3 с)"));
    QCOMPARE(tooltipAt(12, 2),
             U("Зеленый мигающий: начало за 6 с до конца промтакта, длительность 3 с"));
    // Typing 3 there leaves the blinking no time, and the cell says so.
    t->SetTime(2, 3);
    QCOMPARE(f.Page.TrendsCell(12, 2).Text, U("3 (0 с)"));
    QVERIFY(f.Page.TrendsCell(12, 2).Greyed);
}

void TrendsPageTest::defaultTimesPassTheCheckWithTheDefaultIntergreen() {
    // A vehicle and a pedestrian direction added in the window, conflicting,
    // each in a phase of its own: the catalogue's times alone make a program
    // without errors whose intergreen times meet the catalogue's minimum.
    TTrendsFixture f;
    QVERIFY(f.Add(U("Транспортное")));
    QVERIFY(f.Add(U("Пешеходное")));
    TProject& p = f.P();
    p.SetConflict(p.TrendAt(0), p.TrendAt(1), true);
    p.CopyPhase(p.PhaseAt(0));
    p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
    p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(1), true);
    p.AddCycle();
    p.SetDayItemCycle(p.DayPlanList()[0]->ItemAt(0), p.CycleAt(0));
    const TCheckThresholds& limits = f.Ctx.Config().Check;
    QCOMPARE(limits.IntergreenMin, 3);
    const std::vector<TFinding> findings = CheckProject(p, limits);
    QStringList listed;
    for (const TFinding& x : findings)
        listed << QString::fromStdString(x.Text);
    QVERIFY2(!HasErrors(findings), qPrintable(listed.join('\n')));
    // Vehicle: green ends with the yellow's 3 s; pedestrian: green blinking
    // ends 3 s (its red) before the end.
    QVERIFY2(listed.contains(U("промежуточное время 1Т → 2П: 3 с (фаза 1 → фаза 2)")),
             qPrintable(listed.join('\n')));
    QVERIFY2(listed.contains(U("промежуточное время 2П → 1Т: 3 с (фаза 2 → фаза 1)")),
             qPrintable(listed.join('\n')));
    for (const QString& line : listed)
        QVERIFY2(!line.contains(U("меньше")), qPrintable(line));
}

#include "TrendsPageTest.moc"
