#pragma once
// Two workstations on one database file in one test: `other` runs on the second data module the
// moment a statement of the first whose text contains `marker` begins to run — between two reads
// of the first that belong together, say (Match::Start: a statement that begins with it).
#include <QSqlDriver>
#include <cstring>
#include <functional>
#include <sqlite3.h>

#include "base/datamodule.h"

class OnStatement {
public:
  enum class Match { Anywhere, Start };
  OnStatement(TF_DataModule& mine, TF_DataModule& theirs, const char* marker, std::function<void()> other,
              Match match = Match::Anywhere)
      : mine_(mine), theirs_(theirs), marker_(marker), other_(std::move(other)), match_(match) {
    sqlite3_trace_v2(handleOf(mine_), SQLITE_TRACE_STMT, &OnStatement::traced, this);
  }
  ~OnStatement() { sqlite3_trace_v2(handleOf(mine_), 0, nullptr, nullptr); }
  OnStatement(const OnStatement&) = delete;
  OnStatement& operator=(const OnStatement&) = delete;
  bool fired() const { return fired_; }

private:
  static sqlite3* handleOf(TF_DataModule& dm) {
    const QVariant h = dm.ADOConn().driver()->handle();
    return *static_cast<sqlite3* const*>(h.constData());
  }
  static int traced(unsigned, void* self, void* stmt, void*) {
    auto* me = static_cast<OnStatement*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (me->fired_ || !sql) return 0;
    const char* at = std::strstr(sql, me->marker_);
    if (!at || (me->match_ == Match::Start && at != sql)) return 0;
    me->fired_ = true;
    F_DataModule = &me->theirs_;
    me->other_();
    F_DataModule = &me->mine_;
    return 0;
  }
  TF_DataModule& mine_;
  TF_DataModule& theirs_;
  const char* marker_;
  std::function<void()> other_;
  Match match_;
  bool fired_ = false;
};
