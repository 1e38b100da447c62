// The program speaks Russian on any desktop: run under LANG=C.UTF-8 (CTest
// sets it), Qt's own dialogs, the file lists' types, sizes and dates, and
// the numbers and dates the program formats are all Russian.

#include "app/Application.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>

using namespace tralcon;

class LocaleTest : public QObject {
    Q_OBJECT
  private slots:
    void desktopLocaleIsNotRussian();
    void fileListSpeaksRussian();
    void dialogButtonsAreRussian();
    void numbersAndDatesAreRussian();
    void cLibraryStillFormatsNumbersWithAPoint();
};

void LocaleTest::desktopLocaleIsNotRussian() {
    // Guards the test itself: it proves nothing on a Russian desktop.
    QCOMPARE(qgetenv("LANG"), QByteArray("C.UTF-8"));
    // ...and the desktop's locale is what child processes still get.
    QVERIFY(qgetenv("LC_ALL").isEmpty());
}

void LocaleTest::fileListSpeaksRussian() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Схемы")));
    QFile f(dir.filePath(QStringLiteral("Перекрёсток.NVT")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
    f.close();

    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(dir.path());
    QVERIFY(loaded.wait(5000) || model.rowCount(root) == 2);
    QTRY_COMPARE(model.rowCount(root), 2);
    const QModelIndex folder = model.index(dir.filePath(QStringLiteral("Схемы")));
    const QModelIndex file = model.index(f.fileName());
    const QString type = model.data(folder.siblingAtColumn(2)).toString();
    const QString size = model.data(file.siblingAtColumn(1)).toString();
    const QString date = model.data(file.siblingAtColumn(3)).toString();
    QVERIFY2(type == QStringLiteral("Папка"), qPrintable(type));
    QVERIFY2(size.contains(QStringLiteral("байт")), qPrintable(size));
    const QString month =
        QLocale(QLocale::Russian).monthName(QDate::currentDate().month(), QLocale::ShortFormat);
    QVERIFY2(!date.isEmpty(), "no date");
    // A short date may be all digits; it must not carry an English month.
    const QString english =
        QLocale(QLocale::English).monthName(QDate::currentDate().month(), QLocale::ShortFormat);
    QVERIFY2(!date.contains(english), qPrintable(date + " / " + month));
}

void LocaleTest::dialogButtonsAreRussian() {
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Отмена"));
    QFileDialog dialog(nullptr, QStringLiteral("Открыть"), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Отмена"));
}

void LocaleTest::numbersAndDatesAreRussian() {
    QCOMPARE(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    QCOMPARE(QLocale::system().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    QCOMPARE(QLocale().standaloneMonthName(12, QLocale::LongFormat), QStringLiteral("декабрь"));
    QCOMPARE(QLocale::system().dayName(1, QLocale::LongFormat), QStringLiteral("понедельник"));
}

void LocaleTest::cLibraryStillFormatsNumbersWithAPoint() {
    // Files and exports written with printf must not follow the desktop's
    // decimal comma.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    QCOMPARE(QByteArray(text), QByteArray("1.5"));
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    LocaleTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "LocaleTest.moc"
