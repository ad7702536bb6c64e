#pragma once
// The program started again between two steps of a test.
#include <QString>
#include <memory>
#include <vector>

#include "base/datamodule.h"

// Each restart() opens a fresh data module on the same database file and makes it the current
// one, so that nothing a step left in memory carries into the next; the first module is current
// again afterwards.
class ProgramRestarts {
public:
  explicit ProgramRestarts(TF_DataModule& first) : first_(first) {}
  ~ProgramRestarts() { F_DataModule = &first_; }
  ProgramRestarts(const ProgramRestarts&) = delete;
  ProgramRestarts& operator=(const ProgramRestarts&) = delete;
  void restart() {
    modules_.push_back(
        std::make_unique<TF_DataModule>(QStringLiteral("tzb.db"), QStringLiteral("restart%1").arg(modules_.size())));
    F_DataModule = modules_.back().get();
  }

private:
  TF_DataModule& first_;
  std::vector<std::unique_ptr<TF_DataModule>> modules_;
};
