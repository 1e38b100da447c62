#include "app/Application.h"

#include "mainwindow/MainServices.h"
#include "model/Errors.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace tralcon {

namespace {

// Texts Qt shows in its file dialogs that its Russian catalogue lacks.
class TMissingQtTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0) {
            if (qstrcmp(source, "Folder") == 0)
                return QStringLiteral("Папка");
            if (qstrcmp(source, "Drive") == 0)
                return QStringLiteral("Диск");
            if (qstrcmp(source, "File") == 0)
                return QStringLiteral("Файл");
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

namespace {

// Qt reads its system locale (the sizes and dates of its file dialogs) from
// the environment while the application object is made: it is made under a
// Russian one, and the desktop's own is put back at once for the C library
// and for child processes.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LANGUAGE"};
std::vector<std::optional<std::string>> DesktopLocale;

int& UnderRussianLocale(int& argc) {
    DesktopLocale.clear();
    for (const char* name : kLocaleVariables) {
        const char* value = std::getenv(name);
        DesktopLocale.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    ::setenv("LANGUAGE", "ru", 1);
    return argc;
}

void RestoreDesktopLocale() {
    (void)QLocale::system().name();
    for (std::size_t i = 0; i < DesktopLocale.size(); ++i) {
        if (DesktopLocale[i])
            ::setenv(kLocaleVariables[i], DesktopLocale[i]->c_str(), 1);
        else
            ::unsetenv(kLocaleVariables[i]);
    }
    // The C library follows the desktop as it would have, except for
    // numbers: files and exports are written with its number formatting,
    // which must keep its decimal point on a desktop with a decimal comma.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(UnderRussianLocale(argc), argv) {
    RestoreDesktopLocale();
    setApplicationName(QStringLiteral("tralcon"));
    setProperty("applicationTitle", QString::fromUtf8(kApplicationTitle));
    InstallQtTranslation(*this);
    OnException = [](const QString& message) {
        TMainDialogs dialogs;
        dialogs.ShowException(QApplication::activeWindow(), message);
    };
}

bool TApplication::InstallQtTranslation(QCoreApplication& app) {
    // The program speaks Russian whatever the desktop's language is.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCoreApplication::installTranslator(new TMissingQtTexts(&app));
    auto* qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (OnException)
            OnException(QString::fromStdString(UserMessage(e)));
    } catch (...) {
        if (OnException)
            OnException(QStringLiteral("Внутренняя ошибка программы"));
    }
    return false;
}

} // namespace tralcon
