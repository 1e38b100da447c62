// The directions grid's cells under the mouse and the keyboard: selecting a
// cell, and what a click, Enter or Space does on it.

#include "mainwindow/MainServices.h"
#include "mainwindow/TrendsColumns.h"
#include "mainwindow/TrendsPage.h"
#include "model/Project.h"
#include "schemewindow/SchemeLink.h"
#include "widgets/DrawGrid.h"
#include "widgets/InplaceEditor.h"

#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace tralcon {

using namespace trends_columns;

void TTrendsPage::dgTrendsMouseDown(Qt::MouseButton button, QPoint pos) {
    int c = -1, r = -1;
    const bool onCell = dgTrends->MouseToCell(pos, &c, &r);
    if (!onCell || r < 2 || Project().TrendAt(r - 2) == nullptr)
        c = r = -1;
    SelectTrendCell(c, r);
    if (button == Qt::LeftButton && FSelTrendCol >= 0)
        OpenTrendCell(c, r);
    dgTrends->Invalidate();
}

void TTrendsPage::SelectTrendCell(int c, int r) {
    if (r < 2 || Project().TrendAt(r - 2) == nullptr) {
        FSelTrendRow = FSelTrendCol = -1;
        FCursorCol = std::clamp(c, 0, kTrendsCols - 1);
    } else {
        FCursorCol = std::clamp(c, 0, kTrendsCols - 1);
        FSelTrendRow = r;
        FSelTrendCol = TrendsCell(FCursorCol, r).Editable ? FCursorCol : -1;
    }
    dgTrends->Invalidate();
    Context().Scheme().SchemeSelectTrend(FSelTrendRow >= 2 ? FSelTrendRow - 2 : -1);
    emit EditStateChanged();
}

void TTrendsPage::OpenTrendCell(int c, int r) {
    TTrend* t = r >= 2 ? Project().TrendAt(r - 2) : nullptr;
    if (t == nullptr || !TrendsCell(c, r).Editable)
        return;
    const QRect cellRect = dgTrends->CellRect(c, r);
    if (c <= kLastSlotCol) {
        PopupOutputs->popup(
            dgTrends->viewport()->mapToGlobal(cellRect.bottomLeft() + QPoint(0, 1)));
    } else if (c == kRedControlCol || c == kGreenControlCol) {
        const bool red = c == kRedControlCol;
        TEdit edit(Context(),
                   QStringLiteral("%1 %2").arg(red ? QStringLiteral("контроль красного")
                                                   : QStringLiteral("контроль зеленого"),
                                               QString::fromStdString(Project().TrendName(r - 2))));
        if (red)
            t->SetRedControl(!t->RedControl());
        else
            t->SetGreenControl(!t->GreenControl());
        dgTrends->Invalidate();
        emit EditStateChanged();
    } else {
        const int state = kTimeStates[c - kFirstTimeCol];
        const int trendRow = r - 2;
        const QString name =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(SignalNames[state]).toLower(),
                                        QString::fromStdString(Project().TrendName(trendRow)));
        TInplaceEditor& inplace = Context().Inplace();
        // The value goes to the model once it is committed (Enter, the
        // arrows, the focus leaving), never while it is being typed.
        inplace.OpenSpin(dgTrends->viewport(), TInplaceEditor::GridEditorRect(cellRect), 0, 255, 1,
                         t->GetTime(state), QStringLiteral("с"),
                         [this, t, trendRow, state, name, &inplace](int value) {
                             // The direction may have gone while the editor stayed open.
                             if (Project().TrendAt(trendRow) != t)
                                 return;
                             TEdit edit(Context(), name, inplace.Session());
                             t->SetTime(state, static_cast<std::uint8_t>(value));
                             dgTrends->Invalidate();
                         });
    }
}

// The arrows move the cell within the directions' rows, Enter does what a
// click does, Space toggles a control mark, Delete deletes the direction as
// "−" does, with the same question and the same refusal.
bool TTrendsPage::KeyDown(QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int rows = Project().TrendCount();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (rows == 0)
            return true;
        int c = FCursorCol, r = FSelTrendRow;
        const int page = std::max(1, dgTrends->VisibleRowCount() - 1);
        if (r < 2)
            r = e->key() == Qt::Key_Up ? rows + 1 : 2;
        else if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)
            r += e->key() == Qt::Key_Up ? -1 : 1;
        else if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)
            r += e->key() == Qt::Key_PageUp ? -page : page;
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)
            c += e->key() == Qt::Key_Left ? -1 : 1;
        else if (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)
            c = e->key() == Qt::Key_Home ? 0 : kTrendsCols - 1;
        Context().Inplace().Close();
        SelectTrendCell(std::clamp(c, 0, kTrendsCols - 1), std::clamp(r, 2, rows + 1));
        ScrollToSelection();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FSelTrendRow >= 2)
            OpenTrendCell(FCursorCol, FSelTrendRow);
        return true;
    case Qt::Key_Space:
        if (FSelTrendRow >= 2 && (FCursorCol == kRedControlCol || FCursorCol == kGreenControlCol))
            OpenTrendCell(FCursorCol, FSelTrendRow);
        return true;
    case Qt::Key_Delete:
        if (!CanMinus())
            Context().ShowRefusal(dgTrends, MinusRefusal());
        else
            Minus();
        emit EditStateChanged();
        return true;
    default:
        return false;
    }
}

void TTrendsPage::ScrollToSelection() {
    dgTrends->ScrollIntoView(FCursorCol, FSelTrendRow);
}

} // namespace tralcon
