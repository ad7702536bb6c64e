#pragma once
// How the print forms show their modal dialogs (the label count dialog, the template
// editor, the template choice): exec(), or a runner that a test installs to drive the
// dialog's handlers instead of waiting for an operator.
#include <functional>

class QDialog;

using PrintModalRunner = std::function<int(QDialog*)>;
int RunPrintModal(QDialog* dialog);
void SetPrintModalRunner(PrintModalRunner runner);  // an empty function restores exec()
