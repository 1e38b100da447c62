#include "mainwindow/PhaseRowsPainter.h"

#include "mainwindow/ActionImages.h"
#include "mainwindow/MainPage.h"
#include "mainwindow/PhaseImages.h"
#include "model/Project.h"
#include "widgets/CellDraw.h"
#include "widgets/DrawGrid.h"
#include "widgets/InplaceEditor.h"

#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace tralcon {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const QColor kCallSectionColor(255, 255, 221);
const QColor kWorkingSectionColor(234, 255, 234);
const QColor kPhasesTitleColor(234, 234, 255);
const QColor kCyclesTitleColor(239, 234, 255);

// The marker over a signal that is released together with one it
// conflicts with.
QPixmap ConflictMarker() {
    QPixmap pm;
    if (!QPixmapCache::find(QStringLiteral("tralcon-conflict-marker"), &pm)) {
        pm = AnchorImage(2);
        QPixmapCache::insert(QStringLiteral("tralcon-conflict-marker"), pm);
    }
    return pm;
}

QString TitleText(const TProject& project, int row, TPhaseRowsTable table) {
    static const char* const titles[kPhaseRowsTitleRows] = {"Цикл", "Такт", "Время", "Фазы",
                                                            "Tmin"};
    if (table == TPhaseRowsTable::Cycles) {
        if (row == 4)
            return QStringLiteral("Tmin (%1)").arg(Q(project.CycleTimeText(-1)));
        if (row >= kPhaseRowsTitleRows) {
            const int k = row - kPhaseRowsTitleRows;
            if (const TCycle* cycle = project.CycleAt(k); cycle != nullptr)
                return QStringLiteral("%1 (#%2) (%3)")
                    .arg(Q(cycle->Name()))
                    .arg(k + 1)
                    .arg(Q(project.CycleTimeText(k)));
            return {};
        }
    } else if (row >= kPhaseRowsTitleRows) {
        return Q(project.TrendName(row - kPhaseRowsTitleRows));
    }
    return row < kPhaseRowsTitleRows ? QString::fromUtf8(titles[row]) : QString();
}

} // namespace

void DrawPhaseRowsCell(QPainter& p, const TProject& project, const TDrawGrid* g, int c, int r,
                       const QRect& rect, bool expanded, TPhaseRowsTable table, bool selected,
                       int startCycle, const std::vector<int>* columns) {
    const bool cycles = table == TPhaseRowsTable::Cycles;
    const bool lastCol = c == g->ColCount() - 1, lastRow = r == g->RowCount() - 1;
    if (c == 0) {
        const QColor fill = cycles
                                ? (r >= kPhaseRowsTitleRows ? QColor(Qt::white) : kCyclesTitleColor)
                                : kPhasesTitleColor;
        const QRect pr = CellPaintRect(rect, lastCol, lastRow);
        DrawCell(p, pr, fill, selected);
        QRect textRect = pr;
        // A referenced cycle carries the anchor at the right; its name keeps
        // clear of it and is made smaller rather than cut.
        if (const TCycle* cycle = cycles && r >= kPhaseRowsTitleRows
                                      ? project.CycleAt(r - kPhaseRowsTitleRows)
                                      : nullptr;
            cycle != nullptr && cycle->RefCount() > 0) {
            const QPixmap anchor = AnchorImage(1);
            const QSizeF size = anchor.deviceIndependentSize();
            p.drawPixmap(
                QPointF(pr.right() - 3 - size.width(), pr.center().y() - size.height() / 2 + 1),
                anchor);
            textRect.setRight(pr.right() - 3 - static_cast<int>(size.width()));
        }
        DrawFittedCellText(p, textRect, TitleText(project, r, table), Qt::black, p.font());
        return;
    }
    const int count =
        columns != nullptr ? static_cast<int>(columns->size()) : project.RowCount(expanded);
    if (c - 1 >= count)
        return;
    // Columns made before the project last changed may name rows it no longer
    // has; those show empty until the page lays the table out again.
    const int rows = project.RowCount(expanded);
    auto rowAt = [&](int col) {
        const int k = columns != nullptr ? (*columns)[static_cast<std::size_t>(col - 1)] : col - 1;
        return k < rows ? k : -1;
    };
    // A free column belongs to the section of the row before it.
    auto isCall = [&](int col) {
        int k = rowAt(col);
        for (int back = col - 1; k < 0 && back >= 1; --back)
            k = rowAt(back);
        if (k < 0)
            return false;
        const TRowLocation loc = project.LocateRow(k, expanded, -1);
        return loc.Entry || project.CallPhaseList().Contains(loc.Phase);
    };
    const int row = rowAt(c);
    const bool call = isCall(c);
    const bool phaseCol = row >= 0 && project.IsPhaseRow(row, expanded);
    QColor fill = call ? kCallSectionColor : kWorkingSectionColor;
    if (r >= 4 && phaseCol)
        fill = Qt::white;
    if (r == 0) {
        // One cell over each section, drawn from its first visible column.
        if (c != g->LeftCol() && c - 1 >= 1 && isCall(c - 1) == call)
            return;
        QRect span = rect;
        for (int k = c + 1; k <= count && isCall(k) == call; ++k)
            span.setWidth(span.width() + g->ColWidth(k));
        const bool toEnd = !call ? !isCall(count) : true;
        const QRect pr = CellPaintRect(span, toEnd, false);
        DrawPlainCell(p, pr, fill);
        DrawCellText(p, pr, call ? QStringLiteral("ТВП") : QStringLiteral("Рабочий"));
        return;
    }
    if (row < 0) {
        // A transition without steps for now: its column stays, empty.
        DrawCell(p, CellPaintRect(rect, lastCol, lastRow), fill, false);
        return;
    }
    const QRect pr = CellPaintRect(rect, lastCol, lastRow);
    DrawCell(p, pr, fill, selected);
    QFont mono(QStringLiteral("Courier New"), 8);
    mono.setStyleHint(QFont::Monospace);
    mono.setBold(true);
    switch (r) {
    case 1:
        // "12*…13*" is wider than a column in the desktop's fonts.
        DrawFittedCellText(p, pr, Q(project.RowStepText(row, expanded)), Qt::black, mono);
        break;
    case 2:
        DrawCellText(p, pr, QString::number(project.RowStartTime(row, expanded, startCycle)),
                     Qt::black, &mono);
        break;
    case 3:
        DrawCellText(p, pr, Q(project.RowCaption(row, expanded)),
                     phaseCol ? QColor(255, 0, 0) : QColor(Qt::black));
        break;
    case 4:
        DrawCellText(p, pr, QString::number(project.RowDuration(row, expanded)));
        break;
    default:
        if (!cycles) {
            const int trendRow = r - kPhaseRowsTitleRows;
            const QPixmap image =
                PhaseImage(PhaseImageIndex(project.RowSignal(row, trendRow, expanded)));
            if (!image.isNull())
                p.drawPixmap(rect.adjusted(1, 1, -1, -1), image);
            if (project.RowConflict(row, trendRow, expanded))
                DrawCellImage(p, rect, ConflictMarker());
        } else if (project.CycleAt(r - kPhaseRowsTitleRows) != nullptr)
            DrawCellText(
                p, pr,
                QString::number(project.RowCycleDuration(row, r - kPhaseRowsTitleRows, false)));
        break;
    }
}

std::vector<int> StablePhaseColumns(const TProject& project, bool expanded,
                                    std::unordered_map<const TPhase*, int>& widest) {
    std::vector<int> columns;
    std::unordered_map<const TPhase*, int> seen;
    int row = 0;
    // The rows of a phase's block as the sequence counts them, then the
    // free columns up to the block's widest transition.
    auto block = [&](const TPhase* phase, bool main) {
        if (main)
            columns.push_back(row++);
        const int steps = phase->StepCount();
        const int rows = expanded ? steps : (steps > 0 ? 1 : 0);
        for (int i = 0; i < rows; ++i)
            columns.push_back(row++);
        const auto before = widest.find(phase);
        const int keep = std::max({rows, 1, before != widest.end() ? before->second : 0});
        for (int i = rows; i < keep; ++i)
            columns.push_back(-1);
        seen[phase] = keep;
    };
    for (const TPhase* phase : project.PhaseList())
        block(phase, true);
    const int calls = project.CallPhaseList().Count();
    if (calls > 2) {
        block(project.CallPhaseList().Items(0), false);
        for (int j = 1; j < calls - 1; ++j)
            block(project.CallPhaseList().Items(j), true);
    }
    // Phases that are gone are forgotten.
    widest = std::move(seen);
    return columns;
}

void OpenPhaseMinTimeEditor(TPageContext& context, TDrawGrid* grid, const QRect& cell,
                            TPhase* phase) {
    TProject& project = context.Project();
    context.Inplace().OpenSpin(
        grid->viewport(), TInplaceEditor::GridEditorRect(cell), 1, project.MinCycleTime(phase), 1,
        phase->MinTime(), QStringLiteral("с"), [&context, grid, phase](int value) {
            TProject& p = context.Project();
            // The phase may have gone while the editor stayed open.
            if (!p.PhaseList().Contains(phase) && !p.CallPhaseList().Contains(phase))
                return;
            TEdit edit(context, QStringLiteral("минимальное время фазы"),
                       context.Inplace().Session());
            p.SetPhaseMinTime(phase, static_cast<std::uint8_t>(value));
            grid->Invalidate();
        });
}

} // namespace tralcon
