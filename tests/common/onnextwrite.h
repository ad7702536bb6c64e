#pragma once
// Two workstations on one database file in one test: `other` runs on the second data module
// the moment the first begins its next write transaction, after everything the first read
// before it and before anything it writes.
#include <QSqlDriver>
#include <functional>
#include <sqlite3.h>

#include "base/datamodule.h"

class OnNextWrite {
public:
  OnNextWrite(TF_DataModule& mine, TF_DataModule& theirs, std::function<void()> other)
      : mine_(mine), theirs_(theirs), other_(std::move(other)) {
    sqlite3_trace_v2(handleOf(mine_), SQLITE_TRACE_STMT, &OnNextWrite::traced, this);
  }
  ~OnNextWrite() { sqlite3_trace_v2(handleOf(mine_), 0, nullptr, nullptr); }
  OnNextWrite(const OnNextWrite&) = delete;
  OnNextWrite& operator=(const OnNextWrite&) = delete;
  bool fired() const { return fired_; }

private:
  static sqlite3* handleOf(TF_DataModule& dm) {
    const QVariant h = dm.ADOConn().driver()->handle();
    return *static_cast<sqlite3* const*>(h.constData());
  }
  static int traced(unsigned, void* self, void* stmt, void*) {
    auto* me = static_cast<OnNextWrite*>(self);
    if (me->fired_ || qstrncmp(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)), "BEGIN IMMEDIATE", 15) != 0) return 0;
    me->fired_ = true;
    F_DataModule = &me->theirs_;
    me->other_();
    F_DataModule = &me->mine_;
    return 0;
  }
  TF_DataModule& mine_;
  TF_DataModule& theirs_;
  std::function<void()> other_;
  bool fired_ = false;
};
