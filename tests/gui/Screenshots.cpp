// Saves a picture of the main window on each page, for looking at by eye:
//   gui_screenshots OUTPUT_DIR [PROJECT.NVT]
// Not a test; run it offscreen or under Xvfb.

#include "app/Application.h"
#include "diagram/TimingDiagram.h"
#include "mainwindow/About.h"
#include "mainwindow/ActionImages.h"
#include "mainwindow/CheckForm.h"
#include "mainwindow/ControllersPage.h"
#include "mainwindow/CyclesPage.h"
#include "mainwindow/DayPlansPage.h"
#include "mainwindow/DiagramCanvas.h"
#include "mainwindow/DiagramView.h"
#include "mainwindow/IntergreenForm.h"
#include "mainwindow/Main.h"
#include "mainwindow/PhasesPage.h"
#include "mainwindow/TrendsPage.h"
#include "mainwindow/WeekPlansPage.h"
#include "schemewindow/SchemeForm.h"
#include "widgets/DrawTree.h"
#include "widgets/InplaceEditor.h"
#include "widgets/MenuStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tralcon;

namespace {

// The pictures of an image list in rows of eight, each at its own size over
// a copy four times as large, to judge them pixel by pixel.
QImage ImageSheet(QPixmap (*image)(int), int count, QSize size) {
    // Each picture is drawn once at its own size and once four times larger just below it. For a
    // 32×24 image, a cell is 132 wide (128 plus a 4-pixel gap) and 128 tall (24 + 96 + two 4-pixel
    // gaps).
    const int zoom = 4, gap = 4, perRow = 8;
    const QSize cell(size.width() * zoom + gap, size.height() * (zoom + 1) + gap * 2);
    // Rounds up to whole rows: 29 pictures give (29+7)/8 = 4 rows; 8 pictures give exactly 1.
    const int rows = (count + perRow - 1) / perRow;
    // RGB32 has no alpha, so the fill colour shows through wherever a picture is transparent. The
    // trend sheet comes out 8×132 by 4×128, that is 1056×512.
    QImage sheet(perRow * cell.width(), rows * cell.height(), QImage::Format_RGB32);
    sheet.fill(QColor(239, 238, 224));
    QPainter p(&sheet);
    for (int i = 0; i < count; ++i) {
        const QPixmap pm = image(i);
        const QPoint at((i % perRow) * cell.width(), (i / perRow) * cell.height());
        p.drawPixmap(at, pm);
        // Drawing into a target rectangle scales the pixmap. The rectangle starts one picture
        // height plus a gap below the unscaled copy, so the two copies never overlap.
        p.drawPixmap(QRect(at + QPoint(0, size.height() + gap), size * zoom), pm);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // With no output directory given, pictures go to /tmp.
    const QString out = args.size() > 1 ? args[1] : QStringLiteral("/tmp");
    TMainFormEnv env;
    env.ProgramDir = TRALCON_BIN_DIR;
    env.ConfigPath = std::string(TRALCON_SOURCE_DIR) + "/data/NVT-3.cfg";
    // Settings point at a fixed file under the system temporary directory rather than a path given
    // on the command line.
    env.SettingsPath = (QDir::tempPath() + QStringLiteral("/tralcon-shots.ini")).toStdString();
    TMainForm form(env);
    // Startup failure and a project that fails to open both end the run with exit code 1 before
    // any picture is taken.
    if (form.StartupFailed())
        return 1;
    // The About form is parented to the main form and is only shown at the very end.
    form.About = new TAbout(&form);
    if (args.size() > 2 && !form.OpenProject(args[2]))
        return 1;
    form.show();
    form.activateWindow();
    // Events are processed here so the window is shown and laid out before its trees are expanded
    // and grabbed.
    QApplication::processEvents();
    // All nodes of the three plan trees are expanded so the page pictures show every level.
    form.ControllersPage()->vtControllers->expandAll();
    form.DayPlansPage()->vtDayPlans->expandAll();
    form.WeekPlansPage()->vtWeekPlans->expandAll();
    // Pages 0 to kPageCount−1 are saved as tralcon-page0.png and onward. grab() renders the widget
    // itself, so the screen copies are taken only under xcb.
    for (int page = 0; page < kPageCount; ++page) {
        form.ActivatePage(page);
        QApplication::processEvents();
        form.grab().save(QStringLiteral("%1/tralcon-page%2.png").arg(out).arg(page));
        // On a real display, also what the screen shows (window manager aside).
        if (QGuiApplication::platformName() == QLatin1String("xcb") && form.screen() != nullptr)
            form.screen()
                ->grabWindow(form.winId())
                .save(QStringLiteral("%1/tralcon-screen%2.png").arg(out).arg(page));
    }
    // The Trends page is grabbed at 420×300 to show the layout when cramped. The window is then
    // set to 640×479 for the menu shots that follow.
    form.ActivatePage(pgControllers);
    form.resize(420, 300);
    form.ActivatePage(pgTrends);
    QApplication::processEvents();
    form.grab().save(QStringLiteral("%1/tralcon-small.png").arg(out));
    form.resize(640, 479);
    form.ActivatePage(pgControllers);
    QApplication::processEvents();

    // The context menu and the export menu, drawn by the menu look.
    form.PopupMenu1->popup(form.mapToGlobal(QPoint(100, 150)));
    QApplication::processEvents();
    form.PopupMenu1->grab().save(QStringLiteral("%1/tralcon-context.png").arg(out));
    form.PopupMenu1->close();
    form.PopupModels->popup(form.mapToGlobal(QPoint(10, 40)));
    QApplication::processEvents();
    // Highlighting the first entry lets the picture show the look of a hovered item. The emptiness
    // check keeps first() off an empty list.
    if (!form.PopupModels->actions().isEmpty())
        form.PopupModels->setActiveAction(form.PopupModels->actions().first());
    form.PopupModels->grab().save(QStringLiteral("%1/tralcon-models.png").arg(out));
    form.PopupModels->close();
    // The image lists of the directions editor and its two menus.
    ImageSheet(&TrendImage, 29, QSize(32, 24))
        .save(QStringLiteral("%1/tralcon-iltrends.png").arg(out));
    // Eight 24×24 pictures make one row of 100×128 cells, giving an 800×128 sheet.
    ImageSheet(&PopupTrendImage, 8, QSize(24, 24))
        .save(QStringLiteral("%1/tralcon-ilpopuptrends.png").arg(out));
    form.ActivatePage(pgTrends);
    form.TrendsPage()->PopupAddTrends->popup(form.mapToGlobal(QPoint(10, 40)));
    QApplication::processEvents();
    form.TrendsPage()->PopupAddTrends->grab().save(
        QStringLiteral("%1/tralcon-addtrends.png").arg(out));
    form.TrendsPage()->PopupAddTrends->close();
    form.TrendsPage()->PopupOutputs->popup(form.mapToGlobal(QPoint(10, 40)));
    QApplication::processEvents();
    // The entry taken is the third one, so the menu needs more than two actions. If that entry has
    // a submenu, it is opened to the right and saved before its parent menu.
    if (form.TrendsPage()->PopupOutputs->actions().size() > 2) {
        QAction* first = form.TrendsPage()->PopupOutputs->actions().at(2);
        form.TrendsPage()->PopupOutputs->setActiveAction(first);
        if (first->menu() != nullptr) {
            first->menu()->popup(form.mapToGlobal(QPoint(200, 40)));
            QApplication::processEvents();
            first->menu()->grab().save(QStringLiteral("%1/tralcon-outputs-sub.png").arg(out));
            first->menu()->close();
        }
    }
    // The parent menu is grabbed after its submenu has closed, so only the parent appears.
    form.TrendsPage()->PopupOutputs->grab().save(QStringLiteral("%1/tralcon-outputs.png").arg(out));
    form.TrendsPage()->PopupOutputs->close();
    // Menus under the buttons that opened them, and the open dialog, as the
    // whole screen shows them.
    auto screenShot = [&](const QString& name) {
        // The 100 ms wait gives the window system time to paint. grabWindow(0) copies the whole
        // screen, so menus and dialogs appear where they really opened. On other platforms nothing
        // is saved.
        QApplication::processEvents();
        QTest::qWait(100);
        if (QGuiApplication::platformName() == QLatin1String("xcb") && form.screen() != nullptr)
            form.screen()->grabWindow(0).save(QStringLiteral("%1/%2.png").arg(out, name));
    };
    form.ActivatePage(pgTrends);
    // Each trigger is followed by closing the menu that the trigger is expected to show. This
    // keeps each screen shot to one open menu.
    form.actPlus->trigger();
    screenShot(QStringLiteral("tralcon-plus-menu"));
    form.TrendsPage()->PopupAddTrends->close();
    form.actNew->trigger();
    screenShot(QStringLiteral("tralcon-new-menu"));
    form.PopupModels->close();
    // A non-native dialog is drawn by Qt itself, so both the screen grab and grab() see its
    // contents.
    QFileDialog open(&form, QStringLiteral("Открытие проекта"));
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setNameFilter(QStringLiteral("Проекты НВТ-3 (*.NVT)"));
    open.setDirectory(QStringLiteral(TRALCON_SOURCE_DIR "/data/examples"));
    open.setViewMode(QFileDialog::Detail); // types, sizes and dates in the program's language
    // show() rather than exec() keeps the dialog non-modal, so the code goes on to grab it.
    open.show();
    screenShot(QStringLiteral("tralcon-open-dialog"));
    open.grab().save(QStringLiteral("%1/tralcon-open-dialog-window.png").arg(out));
    open.close();

    // The day plan's time picker over its cell.
    form.ActivatePage(pgDayPlans);
    // The block is skipped when there are no day plans. It also does nothing when the first plan
    // has no child row.
    if (auto* days = form.DayPlansPage()->vtDayPlans; days->topLevelItemCount() > 0) {
        days->expandAll();
        QTreeWidgetItem* item = days->topLevelItem(0)->child(0);
        if (item != nullptr) {
            days->FocusNode(item);
            // Clicking the centre of the focused row's first cell opens the in-place editor. The
            // form's editor is closed again after the picture is taken.
            QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                              days->CellRect(item, 0).center());
            QApplication::processEvents();
            form.grab().save(QStringLiteral("%1/tralcon-time-picker.png").arg(out));
            form.InplaceEditor()->Close();
        }
    }

    // The timing diagram of the first cycle, and the check's findings.
    form.ActivatePage(pgCycles);
    // CellClick(2, 5) selects a cycle row without entering a cell.
    form.CyclesPage()->CellClick(2, 5); // a transition column: the row only
    form.actDiagram->trigger();
    // The diagram window is captured only if the action produced one.
    if (form.DiagramView() != nullptr) {
        screenShot(QStringLiteral("tralcon-diagram-screen"));
        form.DiagramView()->grab().save(QStringLiteral("%1/tralcon-diagram.png").arg(out));
        form.DiagramView()->hide();
    }
    form.actCheck->trigger();
    if (form.CheckForm() != nullptr) {
        QApplication::processEvents();
        form.CheckForm()->grab().save(QStringLiteral("%1/tralcon-check.png").arg(out));
        form.CheckForm()->hide();
    }
    form.actIntergreen->trigger();
    if (form.IntergreenForm() != nullptr) {
        QApplication::processEvents();
        form.IntergreenForm()->grab().save(QStringLiteral("%1/tralcon-intergreen.png").arg(out));
        form.IntergreenForm()->hide();
    }

    // The scheme window: as opened, with a trajectory clicked, enlarged, and
    // with the first phase on show.
    if (TSchemeForm* scheme = form.SchemeForm()) {
        form.actScheme->trigger();
        QApplication::processEvents();
        scheme->grab().save(QStringLiteral("%1/tralcon-scheme.png").arg(out));
        // The click aims at the middle of the first scheme item's bounds, or at an arrow's first
        // point. It is multiplied by the zoom to turn scheme units into widget pixels; at zoom 2,
        // the point (50, 30) becomes (100, 60).
        if (scheme->CRScheme->Scheme()->Count() > 0) {
            const TRect b = scheme->CRScheme->Scheme()->Items(0)->GetBounds();
            const auto* arrow = dynamic_cast<const TvxArrow*>(scheme->CRScheme->Scheme()->Items(0));
            QPoint at((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
            if (arrow != nullptr)
                at = QPoint(arrow->Points().Items(0)->X(), arrow->Points().Items(0)->Y());
            QTest::mouseClick(scheme->CRScheme, Qt::LeftButton, {}, at * scheme->CRScheme->Zoom());
            QApplication::processEvents();
            scheme->grab().save(QStringLiteral("%1/tralcon-scheme-selected.png").arg(out));
        }
        // This saves tralcon-scheme-zoom2.png and tralcon-scheme-zoom4.png. The zoom is set back
        // to 1 afterwards.
        for (const int zoom : {2, 4}) {
            scheme->SetZoom(zoom);
            QApplication::processEvents();
            scheme->grab().save(QStringLiteral("%1/tralcon-scheme-zoom%2.png").arg(out).arg(zoom));
        }
        // The ready shapes' menu, opened by its button, and one of its
        // submenus; on a real display, the screen with the menu.
        scheme->SetZoom(1);
        // The first top-level item of the scheme tree is made current before the plus button is
        // clicked.
        scheme->vtScheme->setCurrentItem(scheme->vtScheme->topLevelItem(0));
        if (auto* plus = scheme->findChild<QToolButton*>(QStringLiteral("btnPlusCurve"))) {
            QTest::mouseClick(plus, Qt::LeftButton);
            QApplication::processEvents();
            screenShot(QStringLiteral("tralcon-scheme-menu-screen"));
            scheme->PopupCurves->grab().save(QStringLiteral("%1/tralcon-scheme-menu.png").arg(out));
            // The submenu of the menu's second action is opened at the scheme window's top-left
            // corner and grabbed on its own.
            QMenu* sub = scheme->PopupCurves->actions().at(1)->menu();
            sub->popup(scheme->mapToGlobal(QPoint(0, 0)));
            QApplication::processEvents();
            sub->grab().save(QStringLiteral("%1/tralcon-scheme-presets.png").arg(out));
            sub->close();
            scheme->PopupCurves->close();
        }
        scheme->ShowPhaseOnScheme(form.Project().PhaseAt(0));
        QApplication::processEvents();
        scheme->grab().save(QStringLiteral("%1/tralcon-scheme-phase.png").arg(out));
        screenShot(QStringLiteral("tralcon-scheme-screen"));
        // The crossroad at a second of each of the first two phases, the
        // mouse over the diagram there.
        form.actDiagram->trigger();
        // A negative cycle index means no cycle is shown, and then the per-second pictures are
        // skipped.
        if (TDiagramView* view = form.DiagramView(); view != nullptr && view->CycleIndex() >= 0) {
            const TTimingDiagram d(form.Project(), view->CycleIndex(), view->Layout());
            int phases = 0;
            // Non-phase steps are skipped without counting. The post-increment lets the first two
            // phase steps through and skips every later one.
            for (const TTimelineStep& step : d.Timeline().Working) {
                if (!step.Phase || phases++ >= 2)
                    continue;
                // The point is half a second past the step's middle time. The file name uses the
                // middle time without that half second.
                const QPoint at = d.PointAt(0, step.Start + step.Duration / 2 + 0.5);
                // A button-less move event carries both local and global positions. sendEvent
                // delivers it at once, so the canvas reacts before the scheme is grabbed.
                QMouseEvent move(QEvent::MouseMove, QPointF(at),
                                 QPointF(view->Canvas->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                                 {});
                QApplication::sendEvent(view->Canvas, &move);
                QApplication::processEvents();
                // The scheme, not the diagram, is saved, to show the crossroad at that second.
                scheme->grab().save(QStringLiteral("%1/tralcon-scheme-second-%2.png")
                                        .arg(out)
                                        .arg(step.Start + step.Duration / 2));
            }
            view->hide();
        }
        scheme->hide();
    }

    form.ActivatePage(pgControllers);
    form.About->show();
    QApplication::processEvents();
    form.About->grab().save(QStringLiteral("%1/tralcon-about.png").arg(out));
    form.About->hide();
    // The modified flag is cleared before main returns.
    form.SetModified(false);
    // The event loop is never entered; events are only handled by the processEvents calls above.
    return 0;
}
