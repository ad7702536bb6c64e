#include "platform/application.h"

#include "platform/dialogs.h"

#include <stdexcept>

namespace {
TApplication::ExceptionHandler g_handler;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::setExceptionHandler(ExceptionHandler h) { g_handler = std::move(h); }

bool TApplication::guarded(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const ProgramEndedException&) {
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
  bool result = false;
  guarded([&] { result = QApplication::notify(receiver, event); });
  return result;
}
