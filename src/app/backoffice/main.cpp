#include "app/backoffice/registerforms.h"
#include "base/datamodule.h"
#include "platform/application.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  RegisterBackOfficeForms();
  return RunQuarrow();
}
