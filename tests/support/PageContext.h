#pragma once
// A page of the main window needs only a small context: this one stands
// alone over a project of its own, so a page can be built without the
// window, in tests and benchmarks.

#include "mainwindow/MainPage.h"
#include "mainwindow/MainServices.h"
#include "model/Project.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "widgets/InplaceEditor.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace tralcon::test {

// No one is at the screen: a question about deleting is recorded and
// answered "Удалить".
class TRecordingDialogs : public TMainDialogs {
  public:
    QStringList DeleteQuestions;
    bool ConfirmDelete(QWidget*, const QString& text) override {
        DeleteQuestions << text;
        return true;
    }
};

class TStandalonePageContext : public TPageContext {
  public:
    // scheme: a scheme link of the caller's (not owned); none, a plain one.
    explicit TStandalonePageContext(std::unique_ptr<TConfiguration> config,
                                    TSchemeLink* scheme = nullptr)
        : FConfig(std::move(config)), FProject(std::make_unique<TProject>(*FConfig)),
          FSchemeLink(scheme != nullptr ? scheme : &FScheme) {
        FSchemeLink->SetProject(FProject.get());
    }
    TProject& Project() override { return *FProject; }
    bool HasProject() const override { return true; }
    const TConfiguration& Config() const override { return *FConfig; }
    TSchemeLink& Scheme() override { return *FSchemeLink; }
    TInplaceEditor& Inplace() override { return FInplace; }
    TMainDialogs& Dialogs() override { return FDialogs; }
    // Edits as the window makes them: one that changed the project file's
    // bytes counts, under its name.
    void BeginEdit(const QString& name, int) override {
        if (FDepth++ == 0) {
            FName = name;
            FBefore = SaveProjectToBytes(*FProject, FSchemeLink->Scheme());
        } else if (!name.isEmpty()) {
            FName = name;
        }
    }
    void EndEdit() override {
        if (FDepth == 0 || --FDepth > 0)
            return;
        if (SaveProjectToBytes(*FProject, FSchemeLink->Scheme()) == FBefore)
            return;
        ++Modifications;
        ChangeNames << FName;
    }
    bool WindowActive() const override { return Active; }
    void PopupPlusMenu(QMenu* menu) override { Popups << menu; }
    void ShowException(const std::exception& e) override { Errors << e.what(); }
    void ShowRefusal(QWidget*, const QString& text) override { Refusals << text; }
    QWidget* DialogParent() override { return nullptr; }

    bool Active = true;
    int Modifications = 0;
    QList<QMenu*> Popups;
    QStringList Errors;
    QStringList Refusals;
    QStringList ChangeNames;

  private:
    int FDepth = 0;
    QString FName;
    std::vector<std::uint8_t> FBefore;
    std::unique_ptr<TConfiguration> FConfig;
    std::unique_ptr<TProject> FProject;
    TSchemeLink FScheme;
    TSchemeLink* FSchemeLink;
    TInplaceEditor FInplace;
    TRecordingDialogs FDialogs;
};

} // namespace tralcon::test
