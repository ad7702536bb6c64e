#include "base/datamodule.h"
#include "masterdata/goodsforms_register.h"
#include "platform/application.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  RegisterGoodsForms();
  return RunQuarrow();
}
