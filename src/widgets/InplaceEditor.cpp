#include "widgets/InplaceEditor.h"

#include "widgets/vxEdit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>

namespace tralcon {

namespace {

// A cell may be narrower than its editor's text and buttons: the editor
// grows to its size hint, kept inside the parent where it fits.
QRect WideEnough(const QWidget* parent, QRect rect, const QSize& hint) {
    rect.setWidth(std::max(rect.width(), hint.width()));
    rect.setHeight(std::max(rect.height(), std::min(hint.height(), rect.height() + 6)));
    if (parent != nullptr && rect.right() > parent->width() - 1)
        rect.moveRight(std::max(rect.width() - 1, parent->width() - 1));
    return rect;
}

} // namespace

TInplaceEditor::TInplaceEditor(QObject* parent) : QObject(parent) {}

TInplaceEditor::~TInplaceEditor() {
    // Going with its owner: nothing is written any more.
    Finish(false);
}

void TInplaceEditor::Install(QWidget* editor, const QRect& rect, QMetaObject::Connection change,
                             std::function<void()> commit, std::function<void()> revert) {
    ++FSession;
    FEditor = editor;
    FChange = change;
    FCommit = std::move(commit);
    FRevert = std::move(revert);
    editor->setGeometry(rect);
    editor->installEventFilter(this);
    // The keys reach the editor's inner line edit, not the editor itself.
    for (QWidget* inner : editor->findChildren<QWidget*>())
        inner->installEventFilter(this);
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
}

TvxSpinEdit* TInplaceEditor::OpenSpin(QWidget* parent, const QRect& rect, int minValue,
                                      int maxValue, int step, int value, const QString& suffix,
                                      std::function<void(int)> onChange) {
    Close();
    auto* e = new TvxSpinEdit(parent);
    e->SetMinValue(minValue);
    e->SetMaxValue(maxValue);
    e->SetIncrement(step);
    e->SetSuffix(suffix);
    e->SetValue(value);
    e->SetBorderColor(QColor(0, 0, 255));
    e->SetButtonColor(QColor(254, 254, 254));
    e->setCursor(Qt::SplitVCursor);
    // The value reaches the model when it is committed (Enter, the arrows,
    // the focus leaving, a click elsewhere), not at each key typed: "10"
    // over 6 never passes through 1.
    e->setKeyboardTracking(false);
    const int opened = e->Value();
    Install(
        e, rect,
        connect(e, &TvxSpinEdit::Change, this,
                [onChange](int v) {
                    if (onChange)
                        onChange(v);
                }),
        [e] { e->Commit(); }, [e, opened] { e->SetValue(opened); });
    return e;
}

QLineEdit* TInplaceEditor::OpenText(QWidget* parent, const QRect& rect, const QString& text,
                                    int maxLength, std::function<void(const QString&)> onChange) {
    Close();
    auto* e = new QLineEdit(parent);
    e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(0,0,255); "
                                    "background: white; padding: 0px; }"));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setText(text);
    Install(e, rect,
            connect(e, &QLineEdit::textEdited, this,
                    [onChange](const QString& t) {
                        if (onChange)
                            onChange(t);
                    }),
            {}, [e, text, onChange] {
                if (e->text() != text && onChange)
                    onChange(text);
            });
    e->selectAll();
    return e;
}

QTimeEdit* TInplaceEditor::OpenTime(QWidget* parent, const QRect& rect, const QTime& value,
                                    const QString& format, const QTime& minTime,
                                    const QTime& maxTime,
                                    std::function<void(const QTime&)> onChange) {
    Close();
    auto* e = new QTimeEdit(parent);
    e->setDisplayFormat(format);
    e->setTimeRange(minTime, maxTime);
    e->setTime(value);
    // Typing "15" never writes 01:00 on the way; the time goes to the model
    // when committed (Enter, the arrows, the focus leaving).
    e->setKeyboardTracking(false);
    Install(
        e, WideEnough(parent, rect, e->sizeHint()),
        connect(e, &QTimeEdit::timeChanged, this,
                [onChange](const QTime& t) {
                    if (onChange)
                        onChange(t);
                }),
        [e] { e->interpretText(); }, [e, value] { e->setTime(value); });
    // Hours first, as the time is read.
    e->setCurrentSection(QDateTimeEdit::HourSection);
    e->setSelectedSection(QDateTimeEdit::HourSection);
    return e;
}

QDateEdit* TInplaceEditor::OpenDate(QWidget* parent, const QRect& rect, const QDate& value,
                                    const QString& format, const QDate& minDate,
                                    const QDate& maxDate,
                                    std::function<void(const QDate&)> onChange) {
    Close();
    auto* e = new QDateEdit(parent);
    e->setDisplayFormat(format);
    e->setDateRange(minDate, maxDate);
    e->setCalendarPopup(true);
    e->setDate(value);
    e->setKeyboardTracking(false);
    Install(
        e, WideEnough(parent, rect, e->sizeHint()),
        connect(e, &QDateEdit::dateChanged, this,
                [onChange](const QDate& d) {
                    if (onChange)
                        onChange(d);
                }),
        [e] { e->interpretText(); }, [e, value] { e->setDate(value); });
    return e;
}

void TInplaceEditor::Close() {
    Finish(true);
}

void TInplaceEditor::Finish(bool commit) {
    // What was typed and not yet committed goes to the model first.
    if (commit && FCommit && FEditor != nullptr && FChange) {
        const auto commitNow = std::move(FCommit);
        FCommit = {};
        commitNow();
    }
    FCommit = {};
    FRevert = {};
    if (FChange)
        disconnect(FChange);
    FChange = {};
    QWidget* e = FEditor;
    FEditor = nullptr;
    if (e == nullptr)
        return;
    e->removeEventFilter(this);
    for (QWidget* inner : e->findChildren<QWidget*>())
        inner->removeEventFilter(this);
    QWidget* parent = e->parentWidget();
    // Over a grid's viewport, the grid itself takes the keys again.
    if (auto* area = parent != nullptr ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget())
                                       : nullptr;
        area != nullptr && area->viewport() == parent)
        parent = area;
    const bool hadFocus = e->hasFocus() || e->isAncestorOf(QApplication::focusWidget());
    e->hide();
    if (hadFocus && parent != nullptr)
        parent->setFocus(Qt::OtherFocusReason);
    // Deleted later: this may run inside the editor's own focus handler.
    e->deleteLater();
}

bool TInplaceEditor::eventFilter(QObject* watched, QEvent* event) {
    // Enter commits and ends the editing; Escape puts back the value the
    // cell had when the editor opened, and ends it.
    if (event->type() == QEvent::KeyPress && FEditor != nullptr &&
        (watched == FEditor || FEditor->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Close();
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (const auto revert = FRevert; revert && FChange)
                revert();
            Finish(false);
            return true;
        }
    }
    if (watched == FEditor && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A picker's own pop-up and a switch to another window keep it.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this, e = FEditor] {
                if (FEditor == e && e != nullptr && !e->hasFocus())
                    Close();
            });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tralcon
