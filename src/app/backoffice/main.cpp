/*
 * Answers the command line first: a code of 0 or more ends the program, a negative one builds the
 * application, registers the windows and enters RunQuarrow.
 */
#include "app/backoffice/registerforms.h"
#include "base/datamodule.h"
#include "platform/application.h"
#include "shell/cmdline.h"
#include "shell/startup.h"
#include "statistics/dailymail.h"

int main(int argc, char** argv) {
  if (const int code = AnswerCommandLine(argc, argv, QStringLiteral("Quarrow")); code >= 0) return code;
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  RegisterBackOfficeForms();
  InstallDailyMail();
  return RunQuarrow();
}
