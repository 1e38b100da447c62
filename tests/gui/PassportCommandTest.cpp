// The passport command of the main window: the save dialog's name rules, the
// build into the chosen file and the viewer opening it, or "Отчет не создан".

#include "GuiTestUtil.h"
#include "viewer/ChmArchive.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>

using namespace tralcon;
using namespace tralcon::test;

namespace fs = std::filesystem;

namespace {

struct TPassportWindow {
    TWindowFixture Fx;
    QStringList Shown; // the passports the viewer was asked to open

    // templateFrom: a template folder to copy beside the window's program,
    // or none for a program folder without one.
    explicit TPassportWindow(const std::string& templateFrom) {
        if (!templateFrom.empty())
            fs::copy(templateFrom, Fx.Dir.File(kPassportTemplateFolder),
                     fs::copy_options::recursive);
        Fx.Form.reset();
        TMainFormEnv env = Fx.Env({});
        env.ShowPassport = [this](QWidget*, const QString& path, QString*) {
            Shown << path;
            return true;
        };
        Fx.Form = std::make_unique<TMainForm>(env);
    }
};

} // namespace

class TPassportCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void buildsAndOpensThePassport();
    void dialogNameRules();
    void failureSaysReportNotCreated();
    void hungCompilerCanBeCancelled();
    void passportWithChangesSinceAVersion();
};

void TPassportCommandTest::buildsAndOpensThePassport() {
    if (std::system("command -v chmcmd >/dev/null 2>&1") != 0)
        QSKIP("chmcmd (fp-utils) is not installed");
    TPassportWindow w(std::string(TRALCON_BIN_DIR) + "/" + kPassportTemplateFolder);
    const QString out = QString::fromStdString(w.Fx.Dir.File("Паспорт.chm"));
    w.Fx.Dialogs.SaveAnswers.push_back(out);
    w.Fx.Form->actPrint->trigger();
    QCOMPARE(w.Fx.Dialogs.SaveSpecs.size(), 1);
    QCOMPARE(w.Fx.Dialogs.SaveSpecs[0].Title, QStringLiteral("Сохранение отчета"));
    QCOMPARE(w.Fx.Dialogs.SaveSpecs[0].Filter, QStringLiteral("Файлы HtmlHelp (*.chm)"));
    QCOMPARE(w.Fx.Dialogs.SaveSpecs[0].DefaultSuffix, QStringLiteral("chm"));
    QVERIFY(w.Fx.Dialogs.SaveSpecs[0].ConfirmOverwrite);
    QVERIFY(w.Fx.Dialogs.Messages.isEmpty());
    QCOMPARE(w.Shown, QStringList{out});
    QCOMPARE(ReadBytes(out.toStdString()).substr(0, 4), std::string("ITSF"));
    // The dialog keeps the chosen name for the next time.
    w.Fx.Dialogs.SaveAnswers.push_back(std::nullopt);
    w.Fx.Form->actPrint->trigger();
    QCOMPARE(w.Fx.Dialogs.SaveOffered.last(), out);
}

void TPassportCommandTest::dialogNameRules() {
    TPassportWindow w("");
    // First use: the project's name is offered; cancelling forgets it again.
    w.Fx.Form->actPrint->trigger();
    QCOMPARE(w.Fx.Dialogs.SaveOffered.last(), QStringLiteral("Новый перекресток.chm"));
    w.Fx.Form->actPrint->trigger();
    QCOMPARE(w.Fx.Dialogs.SaveOffered.last(), QStringLiteral("Новый перекресток.chm"));
    QVERIFY(w.Shown.isEmpty());
    QVERIFY(w.Fx.Dialogs.Messages.isEmpty());
}

void TPassportCommandTest::failureSaysReportNotCreated() {
    TPassportWindow w(""); // no template beside the program
    const QString out = QString::fromStdString(w.Fx.Dir.File("a.chm"));
    WriteBytes(out.toStdString(), "old passport");
    w.Fx.Dialogs.SaveAnswers.push_back(out);
    w.Fx.Form->actPrint->trigger();
    QCOMPARE(w.Fx.Dialogs.Messages.size(), 1);
    const QString text = w.Fx.Dialogs.Messages[0].Text;
    QVERIFY2(text.startsWith(QStringLiteral("Отчет не создан")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Шаблон паспорта")), qPrintable(text));
    // The old file is neither replaced nor shown as the new passport.
    QVERIFY(w.Shown.isEmpty());
    QCOMPARE(ReadBytes(out.toStdString()), std::string("old passport"));
    QVERIFY(w.Fx.Dialogs.Exceptions.isEmpty());
}

// A help compiler that hangs does not freeze the window: the build runs
// behind a progress window whose "Отмена" kills the compiler, with nothing
// reported as made and nothing left at the output path.
void TPassportCommandTest::hungCompilerCanBeCancelled() {
    TPassportWindow w(std::string(TRALCON_BIN_DIR) + "/" + kPassportTemplateFolder);
    const std::string pidFile = w.Fx.Dir.File("compiler.pid");
    const std::string hhc = w.Fx.Dir.File(std::string(kPassportTemplateFolder) + "/hhc");
    WriteBytes(hhc, "#!/bin/sh\nsleep 120 &\necho $! > '" + pidFile + "'\nwait\n");
    fs::permissions(hhc, fs::perms::owner_all);
    const QString out = QString::fromStdString(w.Fx.Dir.File("a.chm"));
    w.Fx.Dialogs.SaveAnswers.push_back(out);
    // The progress window is found and cancelled once the compiler runs.
    QString label;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress == nullptr || !fs::exists(pidFile))
            return;
        label = progress->labelText();
        QPushButton* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        poll.stop();
    });
    poll.start();
    w.Fx.Form->actPrint->trigger();
    QVERIFY2(label.contains(QStringLiteral("Создание отчета")), qPrintable(label));
    QVERIFY(w.Fx.Dialogs.Messages.isEmpty());
    QVERIFY(w.Shown.isEmpty());
    QVERIFY(!fs::exists(out.toStdString()));
    const int pid = std::stoi(ReadBytes(pidFile));
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists("/proc/" + std::to_string(pid) + "/cmdline") ||
                                 ReadBytes("/proc/" + std::to_string(pid) + "/cmdline").empty(),
                             20000);
}

// "Печать с изменениями...": the previous version is chosen, and the passport
// carries what changed since it.
void TPassportCommandTest::passportWithChangesSinceAVersion() {
    if (std::system("command -v chmcmd >/dev/null 2>&1") != 0)
        QSKIP("chmcmd (fp-utils) is not installed");
    TPassportWindow w(std::string(TRALCON_BIN_DIR) + "/" + kPassportTemplateFolder);
    TMainForm& f = *w.Fx.Form;
    // The previous version: this project under another system number.
    w.Fx.Files.Files["old.NVT"] = {
        "Новый перекресток", 9, 0, 3, {{f.Project().ControllerAt(0)->Model->ID, 0}}};
    w.Fx.Dialogs.OpenAnswers.push_back(QStringLiteral("old.NVT"));
    const QString out = QString::fromStdString(w.Fx.Dir.File("changes.chm"));
    w.Fx.Dialogs.SaveAnswers.push_back(out);
    QVERIFY(f.actPrintChanges != nullptr);
    f.actPrintChanges->trigger();
    QVERIFY2(
        w.Fx.Dialogs.Messages.isEmpty(),
        qPrintable(w.Fx.Dialogs.Messages.isEmpty() ? QString() : w.Fx.Dialogs.Messages[0].Text));
    QCOMPARE(w.Shown, QStringList{out});
    TChmArchive chm(out.toStdString());
    std::string figures;
    QVERIFY(chm.Read("/Figures.js", &figures));
    QVERIFY(figures.find("Changes.Since = 'old.NVT';") != std::string::npos);
    QVERIFY2(figures.find("ChangeList[0] = ") != std::string::npos, figures.c_str());
    // The plain passport afterwards has no such sheet.
    w.Fx.Dialogs.SaveAnswers.push_back(out);
    f.actPrint->trigger();
    TChmArchive plain(out.toStdString());
    QVERIFY(plain.Read("/Figures.js", &figures));
    QVERIFY(figures.find("Changes.Since") == std::string::npos);
}

QTEST_MAIN(TPassportCommandTest)
#include "PassportCommandTest.moc"
