/*
 * Starts the till: once the command line is dealt with, it hands RunTillory a factory, so
 * TF_PosMainForm is built only when RunTillory asks for it.
 */
#include "base/datamodule.h"
#include "platform/application.h"
#include "pos/posmainform.h"
#include "pos/posthimport.h"
#include "shell/cmdline.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (const int code = AnswerCommandLine(argc, argv, QStringLiteral("Tillory")); code >= 0) return code;
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  RegisterPosListForms();
  return RunTillory([] { return new TF_PosMainForm(); });
}
