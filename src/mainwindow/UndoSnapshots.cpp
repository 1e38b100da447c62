#include "mainwindow/UndoSnapshots.h"

#include <QAction>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace tralcon {

// ---- deltas -----------------------------------------------------------------

namespace {

// Matches are looked for in blocks of this many bytes: a run shorter than
// two blocks may go as literal bytes, which costs little.
constexpr std::size_t kBlock = 32;
constexpr std::uint64_t kBase = 1099511628211ull;

std::uint64_t Power(std::size_t n) {
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < n; ++i)
        p *= kBase;
    return p;
}

std::uint64_t HashOf(const std::uint8_t* d) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        h = h * kBase + d[i] + 1;
    return h;
}

} // namespace

TSnapshotDelta TSnapshotDelta::Make(const TSnapshot& from, const TSnapshot& to) {
    TSnapshotDelta d;
    const std::size_t n = from.size(), m = to.size();
    auto literal = [&](std::size_t start, std::size_t end) {
        if (end <= start)
            return;
        if (!d.FOps.empty() && !d.FOps.back().Copy) {
            d.FOps.back().Length += static_cast<std::uint32_t>(end - start);
        } else {
            d.FOps.push_back({false, static_cast<std::uint32_t>(d.FLiterals.size()),
                              static_cast<std::uint32_t>(end - start)});
        }
        d.FLiterals.insert(d.FLiterals.end(), to.begin() + static_cast<std::ptrdiff_t>(start),
                           to.begin() + static_cast<std::ptrdiff_t>(end));
    };
    auto copy = [&](std::size_t start, std::size_t length) {
        if (!d.FOps.empty() && d.FOps.back().Copy &&
            d.FOps.back().Start + d.FOps.back().Length == start)
            d.FOps.back().Length += static_cast<std::uint32_t>(length);
        else
            d.FOps.push_back(
                {true, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
    };
    // The common head and tail first: most edits change a few bytes.
    std::size_t head = 0;
    while (head < n && head < m && from[head] == to[head])
        ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && from[n - 1 - tail] == to[m - 1 - tail])
        ++tail;
    if (head > 0)
        copy(0, head);
    // The middle: blocks of `from` found again in `to` (moved by a section
    // that grew or shrank before them, such as the picture).
    const std::size_t fromEnd = n - tail, toEnd = m - tail;
    std::unordered_map<std::uint64_t, std::uint32_t> blocks;
    for (std::size_t p = head; p + kBlock <= fromEnd; p += kBlock)
        blocks.emplace(HashOf(&from[p]), static_cast<std::uint32_t>(p));
    std::size_t pending = head; // literal bytes of `to` not yet written
    std::size_t i = head;
    if (!blocks.empty() && toEnd - head >= kBlock) {
        const std::uint64_t top = Power(kBlock - 1);
        std::uint64_t h = HashOf(&to[i]);
        while (i + kBlock <= toEnd) {
            auto it = blocks.find(h);
            if (it != blocks.end() && std::memcmp(&from[it->second], &to[i], kBlock) == 0) {
                std::size_t src = it->second, dst = i, len = kBlock;
                // Grown backwards over the pending bytes, and forwards.
                while (dst > pending && src > head && from[src - 1] == to[dst - 1])
                    --src, --dst, ++len;
                while (src + len < fromEnd && dst + len < toEnd && from[src + len] == to[dst + len])
                    ++len;
                literal(pending, dst);
                copy(src, len);
                i = pending = dst + len;
                if (i + kBlock <= toEnd)
                    h = HashOf(&to[i]);
                continue;
            }
            if (i + kBlock >= toEnd)
                break;
            h = (h - (to[i] + 1ull) * top) * kBase + to[i + kBlock] + 1;
            ++i;
        }
    }
    literal(pending, toEnd);
    if (tail > 0)
        copy(n - tail, tail);
    return d;
}

TSnapshot TSnapshotDelta::Apply(const TSnapshot& from) const {
    TSnapshot out;
    std::size_t size = 0;
    for (const TOp& op : FOps)
        size += op.Length;
    out.reserve(size);
    for (const TOp& op : FOps) {
        const std::uint8_t* src = op.Copy ? from.data() : FLiterals.data();
        out.insert(out.end(), src + op.Start, src + op.Start + op.Length);
    }
    return out;
}

std::size_t TSnapshotDelta::Bytes() const {
    return FOps.size() * sizeof(TOp) + FLiterals.size();
}

// ---- the history ------------------------------------------------------------

std::size_t TUndoHistory::TStep::Bytes() const {
    return Undo.Bytes() + Redo.Bytes() + sizeof(TStep) +
           static_cast<std::size_t>(Text.size()) * sizeof(QChar);
}

TUndoHistory::TUndoHistory(QObject* parent) : QObject(parent) {}

void TUndoHistory::Reset(TSnapshot current) {
    const bool wasClean = isClean();
    FCurrent = std::move(current);
    FSteps.clear();
    FIndex = FClean = 0;
    FBytes = 0;
    Notify(wasClean);
}

void TUndoHistory::clear() {
    Reset(FCurrent);
}

bool TUndoHistory::Record(const QString& text, TSnapshot after, const TEditView& before,
                          const TEditView& afterView, int mergeKey) {
    if (after == FCurrent)
        return false;
    const bool wasClean = isClean();
    // A new step drops the steps undone before it.
    if (FIndex < count()) {
        if (FClean > FIndex)
            FClean = -1;
        for (int i = FIndex; i < count(); ++i)
            FBytes -= FSteps[static_cast<std::size_t>(i)].Bytes();
        FSteps.resize(static_cast<std::size_t>(FIndex));
    }
    if (mergeKey != 0 && FIndex > 0 && FClean != FIndex && FSteps.back().MergeKey == mergeKey &&
        FSteps.back().After.Page == afterView.Page) {
        TStep& top = FSteps.back();
        FBytes -= top.Bytes();
        const TSnapshot start = top.Undo.Apply(FCurrent);
        if (start == after) {
            // Typed back to where the run began: no step at all.
            FSteps.pop_back();
            --FIndex;
        } else {
            top.Undo = TSnapshotDelta::Make(after, start);
            top.Redo = TSnapshotDelta::Make(start, after);
            top.After = afterView;
            // A run names itself by where it ended ("Ф2: 20 → 24 с").
            top.Text = text;
            FBytes += top.Bytes();
        }
    } else {
        TStep step;
        step.Text = text;
        step.Undo = TSnapshotDelta::Make(after, FCurrent);
        step.Redo = TSnapshotDelta::Make(FCurrent, after);
        step.Before = before;
        step.After = afterView;
        step.MergeKey = mergeKey;
        FBytes += step.Bytes();
        FSteps.push_back(std::move(step));
        ++FIndex;
    }
    FCurrent = std::move(after);
    Trim();
    Notify(wasClean);
    return true;
}

void TUndoHistory::Rebase(TSnapshot current) {
    if (current == FCurrent || current.empty())
        return;
    if (FIndex > 0) {
        TStep& done = FSteps[static_cast<std::size_t>(FIndex - 1)];
        FBytes -= done.Bytes();
        const TSnapshot before = done.Undo.Apply(FCurrent);
        done.Undo = TSnapshotDelta::Make(current, before);
        done.Redo = TSnapshotDelta::Make(before, current);
        FBytes += done.Bytes();
    }
    if (FIndex < count()) {
        TStep& next = FSteps[static_cast<std::size_t>(FIndex)];
        FBytes -= next.Bytes();
        const TSnapshot after = next.Redo.Apply(FCurrent);
        next.Undo = TSnapshotDelta::Make(after, current);
        next.Redo = TSnapshotDelta::Make(current, after);
        FBytes += next.Bytes();
    }
    FCurrent = std::move(current);
}

void TUndoHistory::Trim() {
    std::size_t drop = 0;
    std::size_t bytes = FBytes;
    // The newest step stays whatever it costs.
    while (FSteps.size() - drop > 1 &&
           (static_cast<int>(FSteps.size() - drop) > FStepLimit || bytes > FByteLimit) &&
           static_cast<int>(drop) < FIndex) {
        bytes -= FSteps[drop].Bytes();
        ++drop;
    }
    if (drop == 0)
        return;
    FSteps.erase(FSteps.begin(), FSteps.begin() + static_cast<std::ptrdiff_t>(drop));
    FBytes = bytes;
    FIndex -= static_cast<int>(drop);
    FClean = FClean >= static_cast<int>(drop) ? FClean - static_cast<int>(drop) : -1;
}

void TUndoHistory::undo() {
    if (FBeforeStep)
        FBeforeStep();
    if (!canUndo())
        return;
    const bool wasClean = isClean();
    const TStep& step = FSteps[static_cast<std::size_t>(FIndex - 1)];
    FCurrent = step.Undo.Apply(FCurrent);
    --FIndex;
    if (FRestore)
        FRestore(FCurrent, step.Before);
    Notify(wasClean);
}

void TUndoHistory::redo() {
    if (FBeforeStep)
        FBeforeStep();
    if (!canRedo())
        return;
    const bool wasClean = isClean();
    const TStep& step = FSteps[static_cast<std::size_t>(FIndex)];
    FCurrent = step.Redo.Apply(FCurrent);
    ++FIndex;
    if (FRestore)
        FRestore(FCurrent, step.After);
    Notify(wasClean);
}

QString TUndoHistory::undoText() const {
    return canUndo() ? FSteps[static_cast<std::size_t>(FIndex - 1)].Text : QString();
}

QString TUndoHistory::redoText() const {
    return canRedo() ? FSteps[static_cast<std::size_t>(FIndex)].Text : QString();
}

void TUndoHistory::setClean() {
    const bool wasClean = isClean();
    FClean = FIndex;
    Notify(wasClean);
}

void TUndoHistory::setDirty() {
    const bool wasClean = isClean();
    FClean = -1;
    Notify(wasClean);
}

void TUndoHistory::setUndoLimit(int steps) {
    FStepLimit = std::max(1, steps);
    const bool wasClean = isClean();
    Trim();
    Notify(wasClean);
}

void TUndoHistory::SetByteLimit(std::size_t bytes) {
    FByteLimit = bytes;
    const bool wasClean = isClean();
    Trim();
    Notify(wasClean);
}

void TUndoHistory::Notify(bool wasClean) {
    emit changed();
    if (wasClean != isClean())
        emit cleanChanged(isClean());
}

namespace {

QAction* StepAction(TUndoHistory* history, QObject* parent, const QString& prefix, bool undo) {
    auto* a = new QAction(prefix, parent);
    auto update = [history, a, prefix, undo] {
        const bool can = undo ? history->canUndo() : history->canRedo();
        const QString step = undo ? history->undoText() : history->redoText();
        a->setEnabled(can);
        a->setText(can && !step.isEmpty() ? prefix + QLatin1Char(' ') + step : prefix);
    };
    update();
    QObject::connect(history, &TUndoHistory::changed, a, update);
    QObject::connect(a, &QAction::triggered, history, [history, undo] {
        if (undo)
            history->undo();
        else
            history->redo();
    });
    return a;
}

} // namespace

QAction* TUndoHistory::createUndoAction(QObject* parent, const QString& prefix) {
    return StepAction(this, parent, prefix, true);
}

QAction* TUndoHistory::createRedoAction(QObject* parent, const QString& prefix) {
    return StepAction(this, parent, prefix, false);
}

} // namespace tralcon
