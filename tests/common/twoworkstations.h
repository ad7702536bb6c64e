#pragma once
// One step of two workstations on one database file, for the random drivers: this
// workstation's write and, the moment it begins its write transaction (after everything it
// read and asked before), the other workstation's write. A refused write of either must leave
// the database as it found it; a write of this one that never began a transaction leaves the
// other to write after it.
#include <functional>
#include <optional>

#include "common/onnextwrite.h"
#include "common/randomsteps.h"

class TwoWorkstations {
public:
  // The write of one workstation: true when it went through (false or an AppError: refused).
  using Write = std::function<bool()>;

  TwoWorkstations(RandomSteps& steps, TF_DataModule& mine, TF_DataModule& theirs)
      : steps_(steps), mine_(mine), theirs_(theirs) {}

  // The steps in which the other workstation wrote inside this one's write (the rest wrote after
  // a write of this one that began no transaction).
  int interleaved = 0;

  // Returns whether this workstation's write went through.
  bool step(const Write& mine, const Write& theirs) {
    std::optional<QString> afterTheirs;
    const QString before = DatabaseSnapshot();
    bool mineDone = false;
    {
      OnNextWrite meanwhile(mine_, theirs_, [&] {
        ++interleaved;
        afterTheirs = writeOrRefuse(theirs);
      });
      try {
        mineDone = mine();
      } catch (const AppError&) {
        mineDone = false;
      }
    }
    F_DataModule = &mine_;
    if (!mineDone) {
      ++steps_.refusals;
      EXPECT_TRUE(DatabaseSnapshot() == afterTheirs.value_or(before)) << "a refused write wrote";
    }
    if (!afterTheirs) writeOrRefuse(theirs);
    return mineDone;
  }

private:
  // The other workstation's write (run on its own connection, inside the trace of this one's
  // statement, so no exception may leave it); returns the database it leaves.
  QString writeOrRefuse(const Write& w) {
    const QString before = DatabaseSnapshot();
    bool done = false;
    try {
      done = w();
    } catch (const AppError&) {
      done = false;
    }
    const QString after = DatabaseSnapshot();
    if (!done) {
      ++steps_.refusals;
      EXPECT_TRUE(after == before) << "the other workstation's refused write wrote";
    }
    return after;
  }

  RandomSteps& steps_;
  TF_DataModule& mine_;
  TF_DataModule& theirs_;
};
