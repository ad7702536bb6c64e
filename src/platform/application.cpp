/*
 * Prepares the Qt application with Chinese texts, an icon theme and plain data text, and keeps
 * exceptions from escaping event handlers. Event delivery goes through notify into guarded, which
 * passes what it catches to one handler shared by the whole process. Until a handler is set,
 * standard exceptions are shown in a message box.
 */
#include "platform/application.h"
#include "platform/datatext.h"

#include "platform/dialogs.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <stdexcept>

namespace {
TApplication::ExceptionHandler g_handler;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  InstallChineseQtTexts();
  UseCommandIconTheme();
  InstallPlainDataText(this);
}

bool InstallChineseQtTexts() {
  static QTranslator* installed = nullptr;
  // A repeated call adds no second translator; after a failed load the pointer is still null, so a
  // later call tries again.
  if (installed) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  // qtbase_zh_CN holds the texts of QtWidgets, QtPrintSupport and the rest of qtbase.
  if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  installed = t;
  return true;
}

void UseCommandIconTheme() {
  // Some platforms (offscreen, a bare X session) name no system icon folders: add them, so
  // the theme the install script put under /usr/share/icons is found everywhere.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                      QStandardPaths::LocateDirectory))
    if (!paths.contains(dir)) paths << dir;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(QString::fromLatin1(kCommandIconTheme));
  QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

void TApplication::setExceptionHandler(ExceptionHandler h) { g_handler = std::move(h); }

bool TApplication::guarded(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const ProgramEndedException&) {
    // Rethrown ahead of the general catch, so that a request to end the program is not reported as
    // an error.
    throw;
  } catch (const std::exception& e) {
    if (g_handler) g_handler(e);
    else ShowMessage(QString::fromUtf8(e.what()));
  } catch (...) {
    std::runtime_error e("unknown error");
    if (g_handler) g_handler(e);
  }
  return false;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // Stays false when the handler throws, so Qt sees the event as not handled.
  bool result = false;
  guarded([&] { result = QApplication::notify(receiver, event); });
  return result;
}
