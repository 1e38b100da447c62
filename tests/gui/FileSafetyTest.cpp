// The window's file commands where something outside the program stands in
// the way: a file changed on disk since it was opened, a second window on
// the same file, settings that cannot be written, an image that does not fit
// the controller, a background picture that is no file.

#include "GuiTestUtil.h"
#include "flash/ProgrammerLibrary.h"
#include "mainwindow/ControllersPage.h"
#include "schemeview/BackgroundPicture.h"
#include "widgets/vxEdit.h"

#include <QtTest>

#include <filesystem>
#include <sys/stat.h>

using namespace tralcon;
using namespace tralcon::test;

namespace fs = std::filesystem;

class TFileSafetyTest : public QObject {
    Q_OBJECT
  private slots:
    void savingOverAFileChangedOnDiskAsks();
    void aSecondWindowOnTheSameFileIsWarned();
    void aProtectedFileIsNotReplaced();
    void settingsThatCannotBeWrittenAreReportedOnce();
    void programmingRefusesAnImageThatDoesNotFit();
    void backgroundPictureMustBeAFile();
};

namespace {

// A window with the real project file, its project saved to Крест.NVT.
struct TSavedWindow {
    TWindowFixture F{BundledCatalogue()};
    QString Path;
    TSavedWindow() {
        F.RealFiles = true;
        F.Create();
        Path = QString::fromStdString(F.Dir.File("Крест.NVT"));
        F.Dialogs.SaveAnswers.push_back(Path);
        F.Form->SaveProjectCmd();
    }
    void Edit() {
        F.Form->ControllersPage()->seSystemID->SetValue(F.Form->Project().SystemID() % 200 + 7);
    }
};

} // namespace

void TFileSafetyTest::savingOverAFileChangedOnDiskAsks() {
    TSavedWindow w;
    QVERIFY(fs::exists(w.Path.toStdString()));
    // Saved again untouched by anyone else: no question.
    w.Edit();
    QVERIFY(w.F.Form->SaveProjectCmd());
    QVERIFY(w.F.Dialogs.ReplaceQuestions.isEmpty());
    // Another program writes the file: the save asks, and cancelling keeps
    // what the other program wrote.
    WriteBytes(w.Path.toStdString(), "written elsewhere");
    w.Edit();
    QVERIFY(!w.F.Form->SaveProjectCmd());
    QCOMPARE(w.F.Dialogs.ReplaceQuestions.size(), 1);
    QVERIFY(w.F.Dialogs.ReplaceQuestions[0].contains(w.Path));
    QCOMPARE(ReadBytes(w.Path.toStdString()), std::string("written elsewhere"));
    QVERIFY(w.F.Form->isWindowModified());
    // Answered "replace": saved, and the next save asks no more.
    w.F.Dialogs.ReplaceAnswers.push_back(true);
    QVERIFY(w.F.Form->SaveProjectCmd());
    QVERIFY(ReadBytes(w.Path.toStdString()) != "written elsewhere");
    w.Edit();
    QVERIFY(w.F.Form->SaveProjectCmd());
    QCOMPARE(w.F.Dialogs.ReplaceQuestions.size(), 2);
    // Removed on disk: asked as well.
    fs::remove(w.Path.toStdString());
    w.Edit();
    QVERIFY(!w.F.Form->SaveProjectCmd());
    QCOMPARE(w.F.Dialogs.ReplaceQuestions.size(), 3);
}

void TFileSafetyTest::aSecondWindowOnTheSameFileIsWarned() {
    TSavedWindow first;
    TWindowFixture second(BundledCatalogue());
    second.RealFiles = true;
    second.Create();
    QVERIFY(second.Form->OpenProject(first.Path));
    QCOMPARE(second.Dialogs.Messages.size(), 1);
    QCOMPARE(second.Dialogs.Messages[0].Icon, QMessageBox::Warning);
    QVERIFY2(second.Dialogs.Messages[0].Text.contains(QStringLiteral("уже открыт в другом окне")),
             qPrintable(second.Dialogs.Messages[0].Text));
    // Once the first window has let go (a new project), opening is quiet.
    first.F.Form->NewProject();
    TWindowFixture third(BundledCatalogue());
    third.RealFiles = true;
    third.Create();
    second.Form->NewProject();
    QVERIFY(third.Form->OpenProject(first.Path));
    QVERIFY(third.Dialogs.Messages.isEmpty());
}

void TFileSafetyTest::aProtectedFileIsNotReplaced() {
    TSavedWindow w;
    const std::string before = ReadBytes(w.Path.toStdString());
    ::chmod(w.Path.toLocal8Bit().constData(), 0444);
    w.Edit();
    QVERIFY(!w.F.Form->SaveProjectCmd());
    QCOMPARE(w.F.Dialogs.Exceptions.size(), 1);
    QVERIFY2(w.F.Dialogs.Exceptions[0].contains(QStringLiteral("файл защищен от записи")),
             qPrintable(w.F.Dialogs.Exceptions[0]));
    QCOMPARE(ReadBytes(w.Path.toStdString()), before);
    QVERIFY(w.F.Form->isWindowModified());
}

void TFileSafetyTest::settingsThatCannotBeWrittenAreReportedOnce() {
    TSavedWindow w; // saving adds the file to the recent ones
    // A folder where the settings file should be: it cannot be written.
    fs::create_directory(w.F.Dir.File("NVT-3.ini"));
    w.F.Dialogs.Messages.clear();
    QVERIFY(w.F.Form->close());
    QCOMPARE(w.F.Dialogs.Messages.size(), 1);
    const QString text = w.F.Dialogs.Messages[0].Text;
    QVERIFY2(text.contains(QString::fromStdString(w.F.Dir.File("NVT-3.ini"))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("это папка, а не файл")), qPrintable(text));
    // Destroying the window afterwards says nothing more.
    w.F.Form.reset();
    QCOMPARE(w.F.Dialogs.Messages.size(), 1);
}

void TFileSafetyTest::programmingRefusesAnImageThatDoesNotFit() {
    TWindowFixture f;
    const std::string out = f.Dir.File("programmed.bin");
    qputenv("TRALCON_FAKE_SERLINK_OUT", QByteArray::fromStdString(out));
    fs::copy_file(FAKE_SERLINK, ProgrammerLibraryPath(f.Dir.Path()));
    f.Create();
    f.Image = [](int) { return TBytes(2049, 7); };
    // Even when told to go on despite the check's errors.
    f.Dialogs.ConfirmAnswers.push_back(true);
    f.Form->ProgramController(f.Form->Project().ControllerAt(0));
    QVERIFY(!fs::exists(out));
    QCOMPARE(f.Dialogs.Messages.size(), 1);
    QCOMPARE(f.Dialogs.Messages[0].Icon, QMessageBox::Critical);
    QVERIFY2(f.Dialogs.Messages[0].Text.startsWith(QStringLiteral("Размер данных слишком велик!")),
             qPrintable(f.Dialogs.Messages[0].Text));
    QVERIFY(f.Dialogs.Messages[0].Text.contains(QStringLiteral("2049")));
    // One that fits goes through.
    f.Image = [](int) { return TBytes(2048, 7); };
    f.Form->ProgramController(f.Form->Project().ControllerAt(0));
    QCOMPARE(ReadBytes(out).size(), std::size_t(2048));
    qunsetenv("TRALCON_FAKE_SERLINK_OUT");
}

void TFileSafetyTest::backgroundPictureMustBeAFile() {
    TempDir dir;
    const std::string fifo = dir.File("picture.jpg");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        QString message;
        try {
            LoadBackgroundPicture(QString::fromStdString(path));
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(QStringLiteral("не является файлом")), qPrintable(message));
    }
}

QTEST_MAIN(TFileSafetyTest)
#include "FileSafetyTest.moc"
