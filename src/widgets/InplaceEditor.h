#pragma once
// The one transient editor placed over a grid or tree cell. At most one
// exists. A number editor writes its value through its handler once per
// committed value (Enter, the arrows, the focus leaving, a click elsewhere,
// Close), the value typed clamped to its range; the text, time and date
// editors write each change. Escape writes back the value the cell had when
// the editor opened (when another was written) and ends the editing. Once
// it is gone no change reaches its handler.

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTime>

#include <functional>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace tralcon {

class TvxSpinEdit;

class TInplaceEditor : public QObject {
    Q_OBJECT
  public:
    explicit TInplaceEditor(QObject* parent = nullptr);
    ~TInplaceEditor() override;

    // A grid cell's editor covers the cell less one pixel on every side; a
    // tree cell's covers the whole cell.
    static QRect GridEditorRect(const QRect& cell) { return cell.adjusted(1, 1, -1, -1); }

    TvxSpinEdit* OpenSpin(QWidget* parent, const QRect& rect, int minValue, int maxValue, int step,
                          int value, const QString& suffix, std::function<void(int)> onChange);
    QLineEdit* OpenText(QWidget* parent, const QRect& rect, const QString& text, int maxLength,
                        std::function<void(const QString&)> onChange);
    QTimeEdit* OpenTime(QWidget* parent, const QRect& rect, const QTime& value,
                        const QString& format, const QTime& minTime, const QTime& maxTime,
                        std::function<void(const QTime&)> onChange);
    QDateEdit* OpenDate(QWidget* parent, const QRect& rect, const QDate& value,
                        const QString& format, const QDate& minDate, const QDate& maxDate,
                        std::function<void(const QDate&)> onChange);

    // Commits what the editor holds, then discards it; nothing when none.
    void Close();
    QWidget* Editor() const { return FEditor; }
    // A number for each editor opened: the changes one editor makes (a run
    // of typing) can be told apart from the next editor's.
    int Session() const { return FSession; }
    bool IsOpen() const { return !FEditor.isNull(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Install(QWidget* editor, const QRect& rect, QMetaObject::Connection change,
                 std::function<void()> commit, std::function<void()> revert);
    void Finish(bool commit);

    QPointer<QWidget> FEditor;
    int FSession = 0;
    QMetaObject::Connection FChange;
    std::function<void()> FCommit; // writes a value typed and not yet written
    std::function<void()> FRevert; // writes back the value at opening
};

} // namespace tralcon
