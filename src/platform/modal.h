#pragma once
// The one way every window of both programs is shown modally.
//
// RunModal keeps the dialog within its screen (KeepWindowOnScreen) and shows it with exec().
// A test installs a runner instead, which drives the dialog's handlers and returns a result,
// so that no test ever waits on a modal window.
// Message boxes and file choices are not shown through here: the dialog service of
// platform/dialogs.h answers those.
#include <functional>

class QDialog;

using ModalRunner = std::function<int(QDialog*)>;

// Shows the dialog modally (exec) or, with a runner installed, hands it to the runner.
// Returns the dialog's result code.
int RunModal(QDialog* dialog);
// Installs a runner for every later showing; an empty function restores exec().
void SetModalRunner(ModalRunner runner);
// Whether a runner is installed.
bool ModalRunnerInstalled();

// Installs a runner for its own lifetime and puts back whatever was installed before.
class ScopedModalRunner {
public:
  explicit ScopedModalRunner(ModalRunner runner);
  ~ScopedModalRunner();
  ScopedModalRunner(const ScopedModalRunner&) = delete;
  ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
  ModalRunner previous_;
};
