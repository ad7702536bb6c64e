// Times the creation of every table with its default rows on an empty database.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "ledger/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = 5;
  double best = 1e9, total = 0;
  for (int i = 0; i < runs; ++i) {
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    TF_DataModule dm;
    QElapsedTimer t;
    t.start();
    CreateAllTables();
    const double ms = t.nsecsElapsed() / 1e6;
    best = std::min(best, ms);
    total += ms;
  }
  std::printf("CreateAllTables (%d tables): best %.1f ms, mean %.1f ms over %d runs\n",
              int(AllTablesInOrder().size()), best, total / runs, runs);
  return 0;
}
