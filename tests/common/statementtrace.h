#pragma once
// The statements the data module runs while one of these is alive (or until stop()), and how
// many of them contain a text: how a test holds a write to a few statements for all its lines.
#include "base/datamodule.h"

#include <QString>

#include <vector>

class StatementTrace {
public:
  StatementTrace() { F_DataModule->setTrace(&trace_); }
  ~StatementTrace() { stop(); }
  StatementTrace(const StatementTrace&) = delete;
  StatementTrace& operator=(const StatementTrace&) = delete;

  void stop() {
    if (!on_) return;
    F_DataModule->setTrace(nullptr);
    on_ = false;
  }
  int count(const QString& text) const {
    int n = 0;
    for (const auto& e : trace_) n += e.sql.contains(text) ? 1 : 0;
    return n;
  }
  int size() const { return int(trace_.size()); }

private:
  std::vector<TF_DataModule::TraceEntry> trace_;
  bool on_ = true;
};
