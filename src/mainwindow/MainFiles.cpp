// The file commands of the main window: new, open, recent files, save, save
// as, the command-line project and closing.

#include "mainwindow/Main.h"

#include "model/Project.h"
#include "persistence/Config.h"
#include "widgets/vxEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>

namespace tralcon {

namespace {

const TFileDialogSpec& OpenProjectDialog() {
    static const TFileDialogSpec spec{QStringLiteral("Открытие проекта"),
                                      QStringLiteral("Проекты НВТ-3 (*.NVT)"),
                                      QStringLiteral("NVT"), false};
    return spec;
}

const TFileDialogSpec& SaveProjectDialog() {
    static const TFileDialogSpec spec{QStringLiteral("Сохранение проекта"),
                                      QStringLiteral("Проекты НВТ-3 (*.NVT)"),
                                      QStringLiteral("NVT"), true};
    return spec;
}

// The project name as a file name: without surrounding blanks, and without
// the one character a Linux file name cannot hold.
QString NameAsFileName(const std::string& projectName) {
    QString name = QString::fromStdString(projectName).trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

QString MenuCaption(QString path) {
    return path.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A project that opened without its damaged scheme or picture says so once
// it is on show; the file itself is left as it is until the user saves.
void ReportLeftOut(TMainDialogs& dialogs, QWidget* parent, const std::string& warning) {
    if (!warning.empty())
        dialogs.ShowMessage(parent, QStringLiteral("Предупреждение"),
                            QString::fromStdString(warning), QMessageBox::Warning);
}

} // namespace

void TMainForm::actOpenExecute() {
    ShowPopup(PopupOpen, actOpen);
}

bool TMainForm::ConfirmDiscard() {
    if (FProject)
        CloseInplaceEditor();
    if (!FModified || !FProject)
        return true;
    switch (FDialogs->AskSaveChanges(this, QString::fromStdString(FProject->ProjectName()))) {
    case TMainDialogs::TSaveChoice::Save:
        return SaveProjectCmd();
    case TMainDialogs::TSaveChoice::Discard:
        return true;
    case TMainDialogs::TSaveChoice::Cancel:
        break;
    }
    return false;
}

void TMainForm::OpenDialogCmd() {
    if (!ConfirmDiscard())
        return;
    const std::optional<QString> name =
        FDialogs->OpenFileName(this, OpenProjectDialog(), FOpenFileName);
    if (!name)
        return;
    repaint();
    OpenProject(*name);
}

void TMainForm::SwapInProject(TLoadedProject loaded) {
    if (!loaded.Project)
        return;
    CloseInplaceEditor();
    FScheme->SetProject(loaded.Project.get());
    FProject = std::move(loaded.Project);
    FScheme->SetScheme(std::move(loaded.Scheme));
}

bool TMainForm::OpenProject(const QString& path) {
    // The reader checks the whole file into a project of its own; the one on
    // show is replaced only when that succeeded.
    TLoadedProject loaded;
    if (!Guard([&] { loaded = FFiles->Load(path.toStdString(), *FConfig); }) || !loaded.Project)
        return false;
    const std::string warning = loaded.Warning;
    SwapInProject(std::move(loaded));
    FOpenFileName = path;
    FSaveFileName = path;
    TrackProjectFile(path, true);
    FReportFileName.clear();
    FArgInCaption = false;
    ResetEditors();
    AddRecentFile(path);
    UpdateCaption();
    SetModified(false);
    ReportLeftOut(*FDialogs, this, warning);
    return true;
}

void TMainForm::OpenCommandLineProject() {
    if (!FEnv.Args.empty()) {
        const QString path = QString::fromStdString(FEnv.Args.front());
        TLoadedProject loaded = FFiles->Load(FEnv.Args.front(), *FConfig);
        const std::string warning = loaded.Warning;
        SwapInProject(std::move(loaded));
        FOpenFileName = path;
        FSaveFileName = path;
        TrackProjectFile(path, true);
        ResetEditors();
        UpdateCaption();
        SetModified(false);
        ReportLeftOut(*FDialogs, this, warning);
    }
    FReportFileName.clear();
}

void TMainForm::AddRecentFile(const std::optional<QString>& path) {
    if (PopupOpen->actions().isEmpty()) {
        QAction* open = PopupOpen->addAction(QStringLiteral("Открыть…"));
        connect(open, &QAction::triggered, this, [this] { Guard([this] { OpenDialogCmd(); }); });
    }
    if (!path)
        return;
    if (PopupOpen->actions().size() < 2)
        PopupOpen->addSeparator();
    QList<QAction*> entries = PopupOpen->actions();
    for (qsizetype i = entries.size() - 1; i >= 2; --i) {
        if (entries[i]->data().toString() == *path) { // exact, letter case counts
            PopupOpen->removeAction(entries[i]);
            delete entries[i];
        }
    }
    entries = PopupOpen->actions();
    if (entries.size() >= 7) {
        PopupOpen->removeAction(entries.last());
        delete entries.last();
        entries = PopupOpen->actions();
    }
    auto* entry = new QAction(MenuCaption(*path), PopupOpen);
    entry->setData(*path);
    const QString target = *path;
    connect(entry, &QAction::triggered, this, [this, target] { OpenRecentCmd(target); });
    PopupOpen->insertAction(entries.size() > 2 ? entries[2] : nullptr, entry);
}

void TMainForm::OpenRecentCmd(const QString& path) {
    if (ConfirmDiscard())
        OpenProject(path);
}

QStringList TMainForm::RecentFiles() const {
    QStringList paths;
    const QList<QAction*> entries = PopupOpen->actions();
    for (qsizetype i = 2; i < entries.size(); ++i)
        paths << entries[i]->data().toString();
    return paths;
}

void TMainForm::SaveRecentFiles(bool report) {
    FSettingsSaved = true;
    const QStringList paths = RecentFiles();
    if (paths.isEmpty() || FEnv.SettingsPath.empty())
        return;
    std::vector<std::string> newestFirst;
    for (const QString& p : paths)
        newestFirst.push_back(p.toStdString());
    std::string error;
    // The settings file lies beside the program only where that can be
    // written, so this never writes to a read-only program folder. A file
    // that cannot be written (a read-only home) is said once.
    if (!::tralcon::SaveRecentFiles(FEnv.SettingsPath, newestFirst, &error) && report &&
        !FSettingsErrorShown) {
        FSettingsErrorShown = true;
        FDialogs->ShowMessage(
            this, QStringLiteral("Ошибка"),
            QStringLiteral("Не удалось сохранить настройки (список последних "
                           "файлов) в файле %1: %2")
                .arg(QString::fromStdString(FEnv.SettingsPath), QString::fromStdString(error)),
            QMessageBox::Warning);
    }
}

bool TMainForm::SaveProjectCmd() {
    if (!FProject)
        return false;
    // A value still in an in-place editor is part of what is saved.
    CloseInplaceEditor();
    if (FSaveFileName.isEmpty())
        return SaveProjectAsCmd();
    if (!MaySaveOver(FSaveFileName))
        return false;
    if (!Guard([this] { FFiles->Save(FSaveFileName.toStdString(), *FProject, FScheme->Scheme()); }))
        return false;
    TrackProjectFile(FSaveFileName, false);
    SetModified(false);
    return true;
}

bool TMainForm::SaveProjectAsCmd() {
    if (!FProject)
        return false;
    CloseInplaceEditor();
    const QString previous = FSaveFileName;
    const bool preset = FSaveFileName.isEmpty();
    if (preset)
        FSaveFileName = NameAsFileName(FProject->ProjectName());
    const std::optional<QString> name =
        FDialogs->SaveFileName(this, SaveProjectDialog(), FSaveFileName);
    if (!name) {
        if (preset)
            FSaveFileName.clear();
        return false;
    }
    // A failed write leaves the project's file name where it was, so the
    // next Save does not go silently to a file that was never written.
    if ((*name == previous && !MaySaveOver(*name)) ||
        !Guard([&] { FFiles->Save(name->toStdString(), *FProject, FScheme->Scheme()); })) {
        FSaveFileName = preset ? QString() : previous;
        return false;
    }
    FSaveFileName = *name;
    TrackProjectFile(*name, false);
    FOpenFileName = *name;
    UpdateCaption();
    SetModified(false);
    AddRecentFile(*name);
    return true;
}

// Remembers the file as it is now, and holds it against other windows of the
// program; one that already holds it makes this one warn.
void TMainForm::TrackProjectFile(const QString& path, bool warnIfOpenElsewhere) {
    const std::string file = path.toStdString();
    FFileStamp = FileStampOf(file);
    if (!FFileLock.Take(file) && warnIfOpenElsewhere)
        FDialogs->ShowMessage(
            this, QStringLiteral("Предупреждение"),
            QStringLiteral("Файл %1 уже открыт в другом окне программы.\n\nИзменения, "
                           "сохраненные в одном окне, будут заменены сохранением в другом.")
                .arg(path),
            QMessageBox::Warning);
}

// Saving over the project's own file: only after asking when something else
// (another program, another window) has changed or removed it since it was
// opened or last saved here.
bool TMainForm::MaySaveOver(const QString& path) {
    if (!FFileStamp.Exists || FileStampOf(path.toStdString()) == FFileStamp)
        return true;
    return FDialogs->ConfirmReplaceChangedFile(
        this, QStringLiteral("Файл %1 изменен на диске после того, как был открыт или сохранен "
                             "здесь (другой программой или в другом окне).\n\nЗаменить его "
                             "этим проектом? Изменения, сделанные там, будут потеряны.")
                  .arg(path));
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // A value still open in a cell reaches the project before the question.
    if (FProject)
        CloseInplaceEditor();
    // Closing asks; a cancelled or failed save keeps the window and the work.
    if (FStartupFailed || !FProject || !FModified || ConfirmDiscard()) {
        e->accept();
        // The settings are written while the window can still say that they
        // could not be.
        if (!FStartupFailed)
            SaveRecentFiles(true);
        // The viewers, the help and the scheme window go with the main
        // window: none of them is of use without it, and the process must
        // end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && qobject_cast<TMainForm*>(w) == nullptr)
                w->close();
    } else {
        e->ignore();
    }
}

} // namespace tralcon
