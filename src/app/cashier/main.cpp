#include "base/datamodule.h"
#include "platform/application.h"
#include "pos/posmainform.h"
#include "pos/posthimport.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  RegisterPosListForms();
  return RunTillory([] { return new TF_PosMainForm(); });
}
