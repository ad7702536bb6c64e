/*
 * Shows modal dialogs through one shared, replaceable runner and falls back to exec() when it is
 * empty.
 */
#include "print/printmodal.h"

#include <QDialog>

namespace {
PrintModalRunner& Runner() {
  static PrintModalRunner r;
  return r;
}
}  // namespace

int RunPrintModal(QDialog* dialog) { return Runner() ? Runner()(dialog) : dialog->exec(); }

void SetPrintModalRunner(PrintModalRunner runner) { Runner() = std::move(runner); }
