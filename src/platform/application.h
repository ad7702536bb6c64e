#pragma once
#include <QApplication>
#include <exception>
#include <functional>

// The application object of both programs: an exception that escapes an event handler
// reaches the installed handler (the data module's) instead of ending the program.
class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  using ExceptionHandler = std::function<void(const std::exception&)>;
  static void setExceptionHandler(ExceptionHandler h);
  // Runs f, passing any exception to the handler; true when f finished.
  static bool guarded(const std::function<void()>& f);
};

// The icon theme of the command buttons (Debian's breeze-icon-theme).
inline constexpr const char* kCommandIconTheme = "breeze";
// Loads Qt's own texts in Chinese (buttons of message boxes, file, folder and print dialogs)
// from Qt's translation folder and sets the command icon theme. Both programs call it once
// their application object exists; true when the translation was found and installed.
bool InstallChineseQtTexts();
void UseCommandIconTheme();
