#pragma once
// Two workstations on one database file in one test: `other` runs on the second data module
// the moment the first begins its next write transaction, after everything the first read
// before it and before anything it writes.
#include "onstatement.h"

class OnNextWrite : public OnStatement {
public:
  OnNextWrite(TF_DataModule& mine, TF_DataModule& theirs, std::function<void()> other)
      : OnStatement(mine, theirs, "BEGIN IMMEDIATE", std::move(other), OnStatement::Match::Start) {}
};
