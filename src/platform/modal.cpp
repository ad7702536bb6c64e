#include "platform/modal.h"

#include "platform/widgets.h"
#include "platform/workkey.h"

#include <QDialog>

namespace {
ModalRunner& Runner() {
  static ModalRunner r;
  return r;
}
}  // namespace

int RunModal(QDialog* dialog) {
  if (!dialog) return QDialog::Rejected;
  KeepWindowOnScreen(dialog);
  // A window with a work-row key of its own works under it while it is shown.
  const TWorkKeyScope key(static_cast<const QObject*>(dialog));
  // A copy: the runner may install another one while it drives the dialog.
  if (ModalRunner runner = Runner()) return runner(dialog);
  return dialog->exec();
}

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

bool ModalRunnerInstalled() { return bool(Runner()); }

ScopedModalRunner::ScopedModalRunner(ModalRunner runner) : previous_(std::move(Runner())) {
  Runner() = std::move(runner);
}

ScopedModalRunner::~ScopedModalRunner() { Runner() = std::move(previous_); }
