#include "mainwindow/DiagramCanvas.h"

#include "diagram/TimingDiagram.h"
#include "mainwindow/DiagramView.h"
#include "mainwindow/MainPage.h"
#include "model/Cycles.h"
#include "model/Project.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tralcon {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// How far from a phase end, in pixels, the mouse still takes it.
constexpr int kGrip = 4;
const QColor kFocus(0, 90, 200);
const QColor kCursor(40, 40, 40);
const QColor kMark(200, 0, 200);

QString AspectName(TAspectColor a) {
    switch (a) {
    case TAspectColor::Green:
        return QStringLiteral("зеленый");
    case TAspectColor::GreenBlink:
        return QStringLiteral("зеленый мигающий");
    case TAspectColor::Yellow:
        return QStringLiteral("желтый");
    case TAspectColor::RedYellow:
        return QStringLiteral("красный с желтым");
    case TAspectColor::YellowFlash:
        return QStringLiteral("желтый мигающий");
    case TAspectColor::Dark:
        return QStringLiteral("выключен");
    default:
        return QStringLiteral("красный");
    }
}

} // namespace

TDiagramCanvas::TDiagramCanvas(TDiagramView* view, std::function<const TProject*()> project,
                               TPageContext* context)
    : QWidget(view), FView(view), FProject(std::move(project)), FContext(context) {
    setObjectName(QStringLiteral("DiagramCanvas"));
    setMouseTracking(true);
    setFocusPolicy(context != nullptr ? Qt::StrongFocus : Qt::NoFocus);
}

std::optional<TTimingDiagram> TDiagramCanvas::Diagram() const {
    const TProject* p = Project();
    const int cycle = FView->CycleIndex();
    if (p == nullptr || cycle < 0)
        return std::nullopt;
    return std::optional<TTimingDiagram>(std::in_place, *p, cycle, FView->Layout());
}

std::vector<TDiagramCanvas::TBoundary> TDiagramCanvas::Boundaries() const {
    std::vector<TBoundary> out;
    const TProject* p = Project();
    const int cycle = FView->CycleIndex();
    if (p == nullptr || cycle < 0)
        return out;
    const TTimeline t = BuildTimeline(*p, cycle);
    for (const auto* section : {&t.Working, &t.Calls})
        for (const TTimelineStep& step : *section)
            if (step.Phase)
                out.push_back({p->RowPhase(step.Row, true), step.Call, step.Row,
                               step.Start + step.Duration, step.Caption});
    return out;
}

const TPhase* TDiagramCanvas::FocusedPhase() const {
    const std::vector<TBoundary> all = Boundaries();
    return FFocus >= 0 && FFocus < static_cast<int>(all.size())
               ? all[static_cast<std::size_t>(FFocus)].Phase
               : nullptr;
}

std::vector<TDiagramCanvas::TStateEdge> TDiagramCanvas::StateEdges() const {
    static const int kStates[] = {2, 3, 7, 8, 4};
    std::vector<TStateEdge> out;
    const TProject* p = Project();
    const int cycle = FView->CycleIndex();
    if (p == nullptr || cycle < 0)
        return out;
    const TTimeline t = BuildTimeline(*p, cycle);
    for (const auto* section : {&t.Working, &t.Calls})
        for (std::size_t i = 0; i < section->size(); ++i) {
            const TTimelineStep& step = (*section)[i];
            if (step.Phase)
                continue;
            for (std::size_t r = 0; r < step.Signals.size(); ++r) {
                const int state = static_cast<int>(step.Signals[r]);
                // Where the state first shows in its run of steps.
                const bool first = i == 0 || (*section)[i - 1].Phase ||
                                   (*section)[i - 1].Signals[r] != step.Signals[r];
                if (first &&
                    std::find(std::begin(kStates), std::end(kStates), state) != std::end(kStates))
                    out.push_back({static_cast<int>(r), state, step.Call, step.Start});
            }
        }
    return out;
}

void TDiagramCanvas::FocusBoundary(int i) {
    if (FFocus != i)
        FKeys.reset();
    FFocus = i;
    FFocusEdge.reset();
    update();
}

std::optional<TDiagramCanvas::TStateEdge> TDiagramCanvas::FocusedEdge() const {
    if (!FFocusEdge)
        return std::nullopt;
    // Where the state begins now: its start moves with its time.
    for (const TStateEdge& edge : StateEdges())
        if (edge.Row == FFocusEdge->Row && edge.State == FFocusEdge->State &&
            edge.Call == FFocusEdge->Call)
            return edge;
    return std::nullopt;
}

void TDiagramCanvas::EndRuns() {
    FDrag.reset();
    FKeys.reset();
    FCursor.reset();
    update();
}

std::optional<TDiagramCanvas::TBoundary> TDiagramCanvas::BoundaryNear(const TTimingDiagram& d,
                                                                      QPoint pos) const {
    if (pos.y() < d.Layout().Margin + d.Layout().TitleHeight || pos.y() > d.BarsBottom())
        return std::nullopt;
    std::optional<TBoundary> best;
    int distance = kGrip + 1;
    for (const TBoundary& b : Boundaries()) {
        const int x = d.PointAt(0, b.End, b.Call).x();
        if (std::abs(pos.x() - x) < distance) {
            distance = std::abs(pos.x() - x);
            best = b;
        }
    }
    return best;
}

void TDiagramCanvas::SetCursorAt(const TTimingDiagram& d, QPoint pos) {
    const TTimeline& t = d.Timeline();
    FCursor.reset();
    for (bool call : {false, true}) {
        const int length = call ? t.CallLength() : t.WorkingLength();
        const double s = d.SecondAt(pos.x(), call);
        if (length > 0 && s >= 0 && s < length)
            FCursor = TCursor{call, static_cast<int>(std::floor(s))};
    }
}

TDiagramCanvas::TRun TDiagramCanvas::StartRun(const TBoundary& b) {
    TRun run;
    run.Phase = b.Phase;
    run.From = Project()->PhaseCycleTime(b.Phase, FView->CycleIndex());
    run.End = b.End;
    run.Key = DiagramMergeKey(++FRuns);
    run.Caption = b.Caption;
    return run;
}

bool TDiagramCanvas::ApplyDuration(const TRun& run, int duration) {
    if (FContext == nullptr || !FContext->HasProject())
        return false;
    TProject& p = FContext->Project();
    const int cycle = FView->CycleIndex();
    auto* phase = const_cast<TPhase*>(run.Phase);
    if (cycle < 0 || (!p.PhaseList().Contains(phase) && !p.CallPhaseList().Contains(phase)))
        return false;
    // Whole seconds, never below the phase's minimum; a byte holds the rest.
    duration = std::clamp(duration, static_cast<int>(phase->MinTime()), 255);
    if (duration == p.PhaseCycleTime(phase, cycle))
        return false;
    const QString name = QStringLiteral("%1: %2 → %3 с в цикле «%4»")
                             .arg(Q(run.Caption))
                             .arg(run.From)
                             .arg(duration)
                             .arg(Q(p.CycleAt(cycle)->Name()));
    TEdit edit(*FContext, name, run.Key);
    p.SetPhaseCycleTime(phase, cycle, static_cast<std::uint8_t>(duration));
    return true;
}

std::vector<TDiagramCanvas::TMark> TDiagramCanvas::Marks() const {
    std::vector<TMark> out;
    const TProject* p = Project();
    const int cycle = FView->CycleIndex();
    if (p == nullptr || cycle < 0)
        return out;
    const TTimeline t = BuildTimeline(*p, cycle);
    for (const TFinding& f : FView->Findings()) {
        if (f.Row < 0 || f.Row >= p->TrendCount())
            continue;
        TMark m{f.Row, false, 0, t.WorkingLength(), Q(f.Text)};
        const TPhase* phase = f.Phase >= 0 ? p->PhaseAt(f.Phase) : nullptr;
        bool found = phase == nullptr;
        for (const auto* section : {&t.Working, &t.Calls}) {
            const int length = section == &t.Working ? t.WorkingLength() : t.CallLength();
            for (std::size_t i = 0; i < section->size() && !found; ++i) {
                const TTimelineStep& step = (*section)[i];
                if (!step.Phase || p->RowPhase(step.Row, true) != phase)
                    continue;
                // To the next phase's start: the transition goes with it.
                int to = length;
                for (std::size_t k = i + 1; k < section->size(); ++k)
                    if ((*section)[k].Phase) {
                        to = (*section)[k].Start;
                        break;
                    }
                m = TMark{f.Row, step.Call, step.Start, to, Q(f.Text)};
                found = true;
            }
        }
        if (found)
            out.push_back(std::move(m));
    }
    return out;
}

bool TDiagramCanvas::ApplyTime(const TRun& run, int time) {
    if (FContext == nullptr || !FContext->HasProject())
        return false;
    TProject& p = FContext->Project();
    TTrend* signal = run.Row < p.TrendCount() ? p.TrendAt(run.Row) : nullptr;
    if (signal == nullptr || !signal->UsesState(run.State))
        return false;
    time = std::clamp(time, 0, 255);
    if (time == signal->GetTime(run.State))
        return false;
    const QString name = QStringLiteral("%1: %2 %3 → %4 с")
                             .arg(Q(p.TrendName(run.Row)), Q(SignalNames[run.State]).toLower())
                             .arg(run.From)
                             .arg(time);
    TEdit edit(*FContext, name, run.Key);
    signal->SetTime(run.State, static_cast<std::uint8_t>(time));
    return true;
}

void TDiagramCanvas::paintEvent(QPaintEvent*) {
    const std::optional<TTimingDiagram> d = Diagram();
    if (!d)
        return;
    if (size() != d->Size())
        setFixedSize(d->Size());
    QPainter painter(this);
    d->Paint(painter);
    PaintOverlay(painter, *d);
}

void TDiagramCanvas::PaintOverlay(QPainter& p, const TTimingDiagram& d) const {
    const int top = d.Layout().Margin + d.Layout().TitleHeight;
    // What the check finds, framed on the bars it is about.
    for (const TMark& m : Marks()) {
        const QPoint a = d.PointAt(m.Row, m.From, m.Call), b = d.PointAt(m.Row, m.To, m.Call);
        const QRect r(a.x(), d.RowTop(m.Row) + 1, b.x() - a.x(), d.Layout().RowHeight - 2);
        p.setPen(QPen(kMark, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, -1, -1));
        p.fillRect(QRect(r.left() + 2, r.top() + 2, 5, r.height() - 4), kMark);
    }
    const TPhase* focus = FocusedPhase();
    for (const TBoundary& b : Boundaries()) {
        if (b.Phase != focus && !(FDrag && FDrag->Phase == b.Phase))
            continue;
        const int x = d.PointAt(0, b.End, b.Call).x();
        p.setPen(QPen(kFocus, hasFocus() || FDrag ? 3 : 1, Qt::DashLine));
        p.drawLine(x, top, x, d.BarsBottom());
    }
    if (const std::optional<TStateEdge> edge = FocusedEdge()) {
        const int x = d.PointAt(edge->Row, edge->Start, edge->Call).x();
        p.setPen(QPen(kFocus, hasFocus() ? 3 : 1, Qt::DashLine));
        p.drawLine(x, d.RowTop(edge->Row), x, d.RowTop(edge->Row) + d.Layout().RowHeight);
    }
    if (!FCursor)
        return;
    const int x = d.PointAt(0, FCursor->Second + 0.5, FCursor->Call).x();
    p.setPen(QPen(kCursor, 1, Qt::DashDotLine));
    p.drawLine(x, top, x, d.BarsBottom() + 4);
    const QStringList lines = CursorLines();
    if (lines.isEmpty())
        return;
    // Each state beside its bar.
    QFont small = p.font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    p.setFont(small);
    const QFontMetrics fm(small);
    auto label = [&](int y, int h, const QString& text) {
        QRect r(x + 4, y, fm.horizontalAdvance(text) + 6, h);
        if (r.right() > width())
            r.moveRight(x - 4);
        p.fillRect(r, QColor(255, 255, 225, 230));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, text);
    };
    // The time and step on the axis: the title keeps the cycle's total on show.
    label(d.BarsBottom() + 8, d.Layout().AxisHeight - 8, lines.front());
    // The check's words, after the states, go to the tooltip only.
    const int rows = std::min<int>(static_cast<int>(lines.size()) - 1, Project()->TrendCount());
    for (int row = 0; row < rows; ++row)
        label(d.RowTop(row) + 2, d.Layout().RowHeight - 4, lines[row + 1]);
}

QStringList TDiagramCanvas::CursorLines() const {
    QStringList out;
    const TProject* p = Project();
    const int cycle = FView->CycleIndex();
    if (!FCursor || p == nullptr || cycle < 0)
        return out;
    const TTimeline t = BuildTimeline(*p, cycle);
    const TTimelineStep* step = t.StepAt(FCursor->Call, FCursor->Second);
    if (step == nullptr)
        return out;
    out << QStringLiteral("%1 с: %2")
               .arg(FCursor->Second)
               .arg(step->Phase ? Q(step->Caption)
                                : QStringLiteral("шаг %1").arg(Q(step->StepText)));
    for (std::size_t row = 0; row < step->Signals.size(); ++row)
        out << QStringLiteral("%1: %2").arg(Q(p->TrendName(static_cast<int>(row))),
                                            AspectName(AspectOf(step->Signals[row])));
    // The check's words for what is marked at that second.
    for (const TMark& m : Marks())
        if (m.Call == FCursor->Call && FCursor->Second >= m.From && FCursor->Second < m.To &&
            !out.contains(m.Text))
            out << m.Text;
    return out;
}

std::vector<TAspectColor> TDiagramCanvas::CursorAspects() const {
    std::vector<TAspectColor> out;
    const TProject* p = Project();
    const int cycle = FView->CycleIndex();
    if (!FCursor || p == nullptr || cycle < 0)
        return out;
    const TTimeline t = BuildTimeline(*p, cycle);
    if (const TTimelineStep* step = t.StepAt(FCursor->Call, FCursor->Second))
        for (TSignalState s : step->Signals)
            out.push_back(AspectOf(s));
    return out;
}

void TDiagramCanvas::PlaceCursor(std::optional<TCursor> cursor) {
    FCursor = cursor;
    FView->CursorMoved();
    update();
}

void TDiagramCanvas::mousePressEvent(QMouseEvent* e) {
    const std::optional<TTimingDiagram> d = Diagram();
    if (!d || e->button() != Qt::LeftButton || FContext == nullptr)
        return QWidget::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    SetCursorAt(*d, pos);
    FView->CursorMoved();
    FKeys.reset();
    FFocusEdge.reset();
    if (const std::optional<TBoundary> b = BoundaryNear(*d, pos)) {
        const std::vector<TBoundary> all = Boundaries();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].Phase == b->Phase)
                FFocus = static_cast<int>(i);
        FDrag = StartRun(*b);
        setFocus(Qt::MouseFocusReason);
    } else if (pos.y() >= d->BarsTop() && pos.y() < d->BarsBottom()) {
        const int row = (pos.y() - d->BarsTop()) / d->Layout().RowHeight;
        for (const TStateEdge& edge : StateEdges()) {
            if (edge.Row != row ||
                std::abs(d->PointAt(row, edge.Start, edge.Call).x() - pos.x()) > kGrip)
                continue;
            TRun run;
            run.Row = edge.Row;
            run.State = edge.State;
            run.From = Project()->TrendAt(edge.Row)->GetTime(edge.State);
            run.End = edge.Start;
            run.Key = DiagramMergeKey(++FRuns);
            run.Call = edge.Call;
            FDrag = run;
            FFocus = -1;
            FFocusEdge = edge;
            setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    update();
}

void TDiagramCanvas::mouseMoveEvent(QMouseEvent* e) {
    const std::optional<TTimingDiagram> d = Diagram();
    if (!d)
        return;
    const QPoint pos = e->position().toPoint();
    if (FDrag && FDrag->State >= 0) {
        // Its start earlier makes the state longer: the time counts back
        // from the transition's end.
        const int second = static_cast<int>(std::lround(d->SecondAt(pos.x(), FDrag->Call)));
        ApplyTime(*FDrag, FDrag->From + FDrag->End - second);
        SetCursorAt(*d, pos);
        FView->CursorMoved();
    } else if (FDrag) {
        const bool call = Project()->CallPhaseList().Contains(FDrag->Phase);
        const int second = static_cast<int>(std::lround(d->SecondAt(pos.x(), call)));
        if (ApplyDuration(*FDrag, FDrag->From + second - FDrag->End)) {
            // The cursor stays on the phase's last second as its end moves.
            for (const TBoundary& b : Boundaries())
                if (b.Phase == FDrag->Phase)
                    FCursor = TCursor{b.Call, std::max(0, b.End - 1)};
        } else {
            SetCursorAt(*d, pos);
        }
        FView->CursorMoved();
    } else {
        // While the cycle plays, the player moves the cursor, not the mouse.
        if (!Held) {
            SetCursorAt(*d, pos);
            FView->CursorMoved();
        }
        setCursor(BoundaryNear(*d, pos) && FContext != nullptr ? Qt::SizeHorCursor
                                                               : Qt::ArrowCursor);
    }
    update();
}

void TDiagramCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && FDrag) {
        FDrag.reset();
        update();
    }
}

void TDiagramCanvas::leaveEvent(QEvent*) {
    if (!FDrag && !Held) {
        FCursor.reset();
        FView->CursorMoved();
        update();
    }
}

void TDiagramCanvas::keyPressEvent(QKeyEvent* e) {
    const int step = e->key() == Qt::Key_Right ? 1 : e->key() == Qt::Key_Left ? -1 : 0;
    if (const std::optional<TStateEdge> edge = FocusedEdge();
        edge && step != 0 && FContext != nullptr && !FDrag) {
        // Right starts the state later, so it is shorter, as a drag would.
        if (!FKeys || FKeys->Row != edge->Row || FKeys->State != edge->State) {
            TRun run;
            run.Row = edge->Row;
            run.State = edge->State;
            run.From = Project()->TrendAt(edge->Row)->GetTime(edge->State);
            run.End = edge->Start;
            run.Key = DiagramMergeKey(++FRuns);
            run.Call = edge->Call;
            FKeys = run;
        }
        ApplyTime(*FKeys, Project()->TrendAt(edge->Row)->GetTime(edge->State) - step);
        if (const std::optional<TStateEdge> moved = FocusedEdge())
            FCursor = TCursor{moved->Call, moved->Start};
        FView->CursorMoved();
        update();
        return;
    }
    const TPhase* focus = FocusedPhase();
    if (step == 0 || focus == nullptr || FContext == nullptr || FDrag)
        return QWidget::keyPressEvent(e);
    for (const TBoundary& b : Boundaries()) {
        if (b.Phase != focus)
            continue;
        if (!FKeys || FKeys->Phase != focus)
            FKeys = StartRun(b);
        const int now = Project()->PhaseCycleTime(b.Phase, FView->CycleIndex());
        ApplyDuration(*FKeys, now + step);
        FCursor.reset();
        for (const TBoundary& moved : Boundaries())
            if (moved.Phase == focus)
                FCursor = TCursor{moved.Call, std::max(0, moved.End - 1)};
        FView->CursorMoved();
        update();
        return;
    }
}

void TDiagramCanvas::focusOutEvent(QFocusEvent* e) {
    // A run of keys ends when the diagram loses the keyboard.
    FKeys.reset();
    update();
    QWidget::focusOutEvent(e);
}

// Tab goes from one phase end to the next, then on out of the diagram.
bool TDiagramCanvas::focusNextPrevChild(bool next) {
    const std::vector<TBoundary> all = Boundaries();
    const int count = static_cast<int>(all.size());
    if (FContext != nullptr && count > 0) {
        const int i = FFocus >= count ? -1 : FFocus;
        const int to = i < 0 ? (next ? 0 : count - 1) : i + (next ? 1 : -1);
        if (to >= 0 && to < count) {
            FocusBoundary(to);
            return true;
        }
        FocusBoundary(-1);
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace tralcon
