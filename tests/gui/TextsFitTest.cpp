// Every text and picture fits its place: the check window's findings wrap
// in full, the page buttons hold their captions, the kinds' pictures their
// grid rows. CTest runs it at the desktop's scale and at 150 %.

#include "GuiTestUtil.h"
#include "mainwindow/ActionImages.h"
#include "mainwindow/CheckForm.h"
#include "mainwindow/ControllersPage.h"
#include "widgets/DrawGrid.h"
#include "widgets/DrawTree.h"

#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>

using namespace tralcon;
using namespace tralcon::test;

namespace {

// The lines a text takes in the given width when words are laid one after
// another and a line breaks before a word that would not fit.
int GreedyLines(const QString& text, const QFontMetrics& fm, int width) {
    int lines = 1;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
            ++lines;
            line = word;
        } else {
            line = longer;
        }
    }
    return lines;
}

// The height of the pixels a picture draws on (not transparent), in the
// window's pixels: a picture drawn for a scaled screen has more of its own.
int InkHeight(const QPixmap& pm) {
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0
                        : static_cast<int>(std::ceil((bottom - top + 1) / pm.devicePixelRatio()));
}

} // namespace

class TextsFitTest : public QObject {
    Q_OBJECT
  private slots:
    void checkFindingsWrapInFull();
    void pageButtonsHoldTheirCaptions();
    void pedestrianPicturesFitTheirRows();
    void kindPicturesFitTheControllersTree();
};

void TextsFitTest::checkFindingsWrapInFull() {
    TCheckForm form(nullptr);
    const std::string longText =
        "Фаза 2: конфликтующие направления 1Т и 4П получают зеленый сигнал одновременно, "
        "промежуточный такт между ними короче времени очистки перекрестка для пешеходов, "
        "идущих по самому длинному переходу";
    form.ShowFindings({{TFindingLevel::Error, longText, 1, 0},
                       {TFindingLevel::Warning, "Короткое предупреждение", -1, -1}});
    form.resize(640, 320);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidget* list = form.lvFindings;
    QVERIFY(list->wordWrap());
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    QTreeWidgetItem* item = list->topLevelItem(0);
    QCOMPARE(item->text(1), QString::fromStdString(longText));
    const QFontMetrics fm(list->font());
    auto linesRoom = [&] { return list->visualItemRect(item).height() / fm.lineSpacing(); };
    const int column = list->header()->sectionSize(1);
    const int lines = GreedyLines(item->text(1), fm, column - 8);
    QVERIFY2(lines >= 2, qPrintable(QString::number(column)));
    // The row is tall enough for every line of the text at this width.
    QVERIFY2(linesRoom() >= lines,
             qPrintable(QStringLiteral("%1 lines, room for %2").arg(lines).arg(linesRoom())));
    // The short one keeps one line.
    QVERIFY(list->visualItemRect(list->topLevelItem(1)).height() < 2 * fm.lineSpacing());
    // Narrower by the window's edge: more lines, and the row grows with them.
    form.resize(420, 320);
    QTRY_VERIFY(list->header()->sectionSize(1) < column);
    const int narrow = GreedyLines(item->text(1), fm, list->header()->sectionSize(1) - 8);
    QVERIFY(narrow > lines);
    QTRY_VERIFY2(linesRoom() >= narrow,
                 qPrintable(QStringLiteral("%1 lines, room for %2").arg(narrow).arg(linesRoom())));
    // Wide enough for one line: the row shrinks back.
    form.resize(fm.horizontalAdvance(item->text(1)) + 300, 320);
    QTRY_VERIFY(list->visualItemRect(item).height() < 2 * fm.lineSpacing());
}

void TextsFitTest::pageButtonsHoldTheirCaptions() {
    TWindowFixture f;
    // At the window's smallest usual width every page has its button on
    // the bar, none pushed into the bar's overflow menu.
    f.Form->resize(640, 480);
    f.Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
    QToolBar* bar = f.Form->ToolBar2;
    for (QPushButton* b : f.Form->PageButtons) {
        QVERIFY(b != nullptr);
        // The caption with the style's margin and frame on each side, and
        // two pixels of air.
        const QSize text = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text());
        const int side = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                         b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + 2;
        QVERIFY2(
            text.width() + 2 * side <= b->width(),
            qPrintable(
                QStringLiteral("%1: %2 in %3").arg(b->text()).arg(text.width()).arg(b->width())));
        QVERIFY2(text.height() + 4 <= b->height(), qPrintable(b->text()));
        // The bar shows the whole button.
        QTRY_VERIFY2(b->isVisible(), qPrintable(b->text()));
        QVERIFY(bar->rect().contains(b->geometry()));
    }
}

void TextsFitTest::pedestrianPicturesFitTheirRows() {
    TWindowFixture f;
    const int row = f.Form->TrendsPage()->dgTrends->DefaultRowHeight();
    // A kind's picture in the directions grid: clear of the grid line above
    // and below its row. 17 + kind: vehicle, pedestrian, pedestrian with
    // green blinking, arrow, trams.
    for (int kind = 0; kind < 7; ++kind) {
        const int ink = InkHeight(TrendImage(17 + kind));
        QVERIFY2(ink > 0 && ink <= row - 2,
                 qPrintable(QStringLiteral("kind %1: %2 in %3").arg(kind).arg(ink).arg(row)));
    }
}

// The kinds' and signals' pictures in the controllers tree's
// "Модель/направление" and "Тип ламп/сигнал" columns:
// what a picture adds to its cell, found by painting the cell with and
// without it, keeps a pixel of air inside the cell's frame on every side.
void TextsFitTest::kindPicturesFitTheControllersTree() {
    TWindowFixture f;
    TMainForm& w = *f.Form;
    w.resize(800, 600);
    QVERIFY(f.ShowActive());
    for (int kind : {0, 1, 2, 3, 4, 5, 6})
        w.AddLoadedTrendGroup(kind);
    w.ActivatePage(pgControllers);
    TDrawTree* tree = w.ControllersPage()->vtControllers;
    tree->expandAll();
    QTreeWidgetItem* controller = tree->topLevelItem(0);
    QVERIFY(controller != nullptr);
    const auto look = tree->OnCellLook;
    const qreal dpr = tree->devicePixelRatioF();
    auto paint = [&](QTreeWidgetItem* item, int column, const QRect& cell) {
        QImage image((cell.size() + QSize(2, 2)) * dpr, QImage::Format_ARGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(-cell.topLeft() + QPoint(1, 1));
        tree->PaintCell(p, item, column, cell, false);
        return image;
    };
    int pictures = 0;
    for (int n = 0; n < 2 * controller->childCount(); ++n) {
        QTreeWidgetItem* item = controller->child(n / 2);
        const int column = 1 + n % 2;
        const TTreeCellLook cellLook = tree->CellLook(item, column);
        if (cellLook.Image.isNull())
            continue;
        ++pictures;
        const QRect cell = tree->CellRect(item, column);
        QVERIFY(!cell.isEmpty());
        // The text goes from both pictures: it moves aside when there is a
        // picture.
        auto paintWithout = [&](bool image) {
            tree->OnCellLook = [&](QTreeWidgetItem* it, int col, TTreeCellLook& l) {
                look(it, col, l);
                l.Text.clear();
                if (!image)
                    l.Image = QPixmap();
            };
            const QImage shot = paint(item, column, cell);
            tree->OnCellLook = look;
            return shot;
        };
        const QImage with = paintWithout(true);
        const QImage without = paintWithout(false);
        // The picture's own pixels, in the cell's coordinates.
        QRect ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ink |= QRect(QPoint(static_cast<int>(std::floor(x / dpr)),
                                        static_cast<int>(std::floor(y / dpr))),
                                 QSize(1, 1));
        ink.translate(-1, -1);
        const QString what =
            QStringLiteral("%1, column %8: picture %2,%3 to %4,%5 in a cell of %6 x %7")
                .arg(item->text(0))
                .arg(ink.left())
                .arg(ink.top())
                .arg(ink.right())
                .arg(ink.bottom())
                .arg(cell.width())
                .arg(cell.height())
                .arg(column);
        QVERIFY2(!ink.isEmpty(), qPrintable(what));
        // The frame takes the cell's last pixel on the right and at the
        // bottom, and the pixel above it at the top.
        QVERIFY2(ink.right() <= cell.width() - 3, qPrintable(what));
        QVERIFY2(ink.top() >= 1 && ink.bottom() <= cell.height() - 3, qPrintable(what));
        // Clear of the direction's name too.
        const QFontMetrics fm(tree->font());
        const int textRight =
            (cell.width() + fm.horizontalAdvance(tree->CellLook(item, column).Text)) / 2;
        QVERIFY2(ink.left() > textRight, qPrintable(what));
    }
    QVERIFY2(pictures >= 14, qPrintable(QStringLiteral("%1 pictures").arg(pictures)));
    QDir().mkpath(QStringLiteral("/tmp/shots30c"));
    w.grab().save(QStringLiteral("/tmp/shots30c/controllers-%1.png").arg(dpr));
}

QTEST_MAIN(TextsFitTest)
#include "TextsFitTest.moc"
