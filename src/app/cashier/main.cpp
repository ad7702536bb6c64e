#include "base/datamodule.h"
#include "platform/application.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setExceptionHandler([](const std::exception& e) { ApplicationEvents1Exception(e); });
  TApplication::guarded([] { new TF_DataModule(); });
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Tillory收银系统"));
  w.setCentralWidget(new QLabel(QStringLiteral("Tillory收银系统")));
  w.resize(1024, 700);
  w.show();
  return app.exec();
}
