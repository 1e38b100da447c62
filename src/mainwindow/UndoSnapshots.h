#pragma once
// Undo and redo by snapshots: every edit is one step between two states of
// the project file's bytes, so no editor needs an inverse operation of its
// own. The history keeps the current state whole and each step as two small
// deltas against its neighbour (what the edit changed, both ways), so a step
// that leaves the background picture alone does not store the picture again.
// The history is bounded by steps and by bytes.

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;

namespace tralcon {

using TSnapshot = std::vector<std::uint8_t>;

// One state expressed through another: runs copied from the other state
// and literal bytes between them.
class TSnapshotDelta {
  public:
    // The delta that makes `to` from `from`.
    static TSnapshotDelta Make(const TSnapshot& from, const TSnapshot& to);
    TSnapshot Apply(const TSnapshot& from) const;
    // What the delta keeps in memory.
    std::size_t Bytes() const;

  private:
    struct TOp {
        bool Copy;           // a run of `from`; else literal bytes
        std::uint32_t Start; // in `from`, or in FLiterals
        std::uint32_t Length;
    };
    std::vector<TOp> FOps;
    TSnapshot FLiterals;
};

// Where the engineer was when a step happened: the page and what each page
// shows (selection, expanded nodes, scroll), as the pages save it.
struct TEditView {
    int Page = -1;
    QVariantList Pages;
};

class TUndoHistory : public QObject {
    Q_OBJECT
  public:
    // restore: puts a state back and shows the view.
    using TRestore = std::function<void(const TSnapshot& state, const TEditView& view)>;

    static constexpr int kDefaultStepLimit = 200;
    static constexpr std::size_t kDefaultByteLimit = 64u << 20;

    explicit TUndoHistory(QObject* parent = nullptr);

    void SetRestore(TRestore restore) { FRestore = std::move(restore); }
    // Runs before a step is undone or redone (an editor still open commits
    // its value as a step of its own first).
    void SetBeforeStep(std::function<void()> f) { FBeforeStep = std::move(f); }
    // Starts a history of its own at this state (a new or opened project).
    void Reset(TSnapshot current);
    const TSnapshot& Current() const { return FCurrent; }

    // An edit took the project from Current() to `after`. Nothing is recorded
    // when the bytes are the same. mergeKey ≠ 0: a step with the same key
    // on top of the history takes this one in (a run of typing); when that
    // brings the state back to where the step began, the step goes.
    // True when the history changed.
    bool Record(const QString& text, TSnapshot after, const TEditView& before,
                const TEditView& afterView, int mergeKey = 0);

    // The project's bytes moved without an edit (the scheme window keeps its
    // selection in the file): the neighbouring steps take the new state as
    // theirs, so undo and redo start from it and come back to it.
    void Rebase(TSnapshot current);

    // The names follow QUndoStack's.
    void undo();
    void redo();
    bool canUndo() const { return FIndex > 0; }
    bool canRedo() const { return FIndex < count(); }
    int count() const { return static_cast<int>(FSteps.size()); }
    int index() const { return FIndex; }
    QString undoText() const;
    QString redoText() const;
    void clear();
    // The current state is the saved one.
    void setClean();
    bool isClean() const { return FClean == FIndex; }
    // No state of the history is the saved one (a project modified before
    // its first step).
    void setDirty();
    int undoLimit() const { return FStepLimit; }
    void setUndoLimit(int steps);
    std::size_t ByteLimit() const { return FByteLimit; }
    void SetByteLimit(std::size_t bytes);
    // What the steps keep (the current state not counted).
    std::size_t Bytes() const { return FBytes; }

    // Undo and redo actions whose text names the step ("Отменить удаление
    // направления 3С").
    QAction* createUndoAction(QObject* parent, const QString& prefix);
    QAction* createRedoAction(QObject* parent, const QString& prefix);

  signals:
    void cleanChanged(bool clean);
    void changed();

  private:
    struct TStep {
        QString Text;
        TSnapshotDelta Undo; // the state before, from the state after
        TSnapshotDelta Redo; // the state after, from the state before
        TEditView Before, After;
        int MergeKey = 0;
        std::size_t Bytes() const;
    };
    void Trim();
    void Notify(bool wasClean);

    TRestore FRestore;
    std::function<void()> FBeforeStep;
    TSnapshot FCurrent;
    std::vector<TStep> FSteps;
    int FIndex = 0;  // steps done
    int FClean = 0;  // the saved state's index; -1 when no longer reachable
    int FStepLimit = kDefaultStepLimit;
    std::size_t FByteLimit = kDefaultByteLimit;
    std::size_t FBytes = 0;
};

} // namespace tralcon
