#include "base/datamodule.h"
#include "ledger/schema.h"
#include "platform/application.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  TApplication::guarded([] {
    auto* dm = new TF_DataModule();
    if (dm->createdNew()) CreateAllTables();
  });
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Quarrow管理系统"));
  w.setCentralWidget(new QLabel(QStringLiteral("Quarrow管理系统")));
  w.resize(1024, 700);
  w.show();
  return app.exec();
}
