// Times the creation of every table with its default rows on an empty database, and the schema
// upgrade on such a database (its first run) and on a current one (a login's cost).
#include "base/datamodule.h"
#include "base/progdir.h"
#include "ledger/schema.h"
#include "ledger/upgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

struct Timing {
  double best = 1e9;
  double total = 0;
  void add(double ms) {
    best = std::min(best, ms);
    total += ms;
  }
};

template <class F>
double TimeMs(F&& f) {
  QElapsedTimer t;
  t.start();
  f();
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = 5;
  Timing create, firstUpgrade, currentUpgrade;
  for (int i = 0; i < runs; ++i) {
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    TF_DataModule dm;
    create.add(TimeMs([] { CreateAllTables(); }));
    firstUpgrade.add(TimeMs([] { UpgradeDatabaseSchema(); }));
    currentUpgrade.add(TimeMs([] { UpgradeDatabaseSchema(); }));
  }
  std::printf("CreateAllTables (%d tables): best %.1f ms, mean %.1f ms over %d runs\n",
              int(AllTablesInOrder().size()), create.best, create.total / runs, runs);
  std::printf("UpgradeDatabaseSchema, first run on a new database: best %.1f ms, mean %.1f ms\n",
              firstUpgrade.best, firstUpgrade.total / runs);
  std::printf("UpgradeDatabaseSchema on a current database: best %.3f ms, mean %.3f ms\n",
              currentUpgrade.best, currentUpgrade.total / runs);
  return 0;
}
