#pragma once
// What every benchmark sets up alike: an application on the offscreen platform (unless one is
// asked for), the administrator's session, a fresh database in a temporary program folder,
// and the median of timed runs.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class TBenchApp : public QApplication {
public:
  TBenchApp(int& argc, char** argv) : QApplication((UseOffscreen(), argc), argv) {}

private:
  static void UseOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
};

// The administrator logged in, with two decimals for money and quantities.
inline TSessionState& BenchSession() {
  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.CurOperatorSn = QStringLiteral("100001");
  s.CurRoleSn = QStringLiteral("100001");
  s.MoneyDecimals = 2;
  s.QtyDecimals = 2;
  return s;
}

// A database with every table, in a program folder that is removed afterwards.
class TBenchDatabase {
public:
  TBenchDatabase() {
    SetProgramDir(dir_.path());
    dm_ = std::make_unique<TF_DataModule>();
    CreateAllTables();
  }
  QString folder() const { return dir_.path(); }

private:
  QTemporaryDir dir_;
  std::unique_ptr<TF_DataModule> dm_;
};

// After seeding: the log folded into the database (and the planner's statistics taken), so
// that the timed runs do not pay for the seeding.
inline void SettleDatabase(bool analyze = false) {
  QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  if (analyze) QueryScalar(QStringLiteral("analyze"));
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double MedianMs(int runs, const std::function<void()>& job) {
  std::vector<double> v;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    job();
    v.push_back(t.nsecsElapsed() / 1e6);
  }
  return Median(std::move(v));
}

// Warehouses 100003 to 100000+upTo beside the two a new database has.
inline void SeedWarehouses(int upTo) {
  for (int w = 3; w <= upTo; ++w)
    ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn, ck_name, ck_default) values (?, ?, 0)"),
            {QStringLiteral("10000%1").arg(w), QStringLiteral("仓库%1").arg(w)});
}

// Goods "1xxxxxxx" (count of them) in class 1000, each with the stock and cost given.
inline void SeedGoods(int count, double stock = 0, double cost = 10) {
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, dw_name, g_zhxs, g_kc, g_pjjj, g_jj, g_jy, gc_sn) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '个', 1, ?, ?, ?, 0, '1000' from n"),
          {count, stock, cost, cost});
}

// Rows of two results that differ (by position, each value with its type and text), plus the
// difference in row count: 0 when the two statements gave the same rows in the same order.
inline int DifferingRows(const std::vector<QVariantList>& a, const std::vector<QVariantList>& b) {
  const size_t n = std::min(a.size(), b.size());
  int diff = int(std::max(a.size(), b.size()) - n);
  auto same = [](const QVariant& x, const QVariant& y) {
    if (x.isNull() || y.isNull()) return x.isNull() == y.isNull();
    return x.typeId() == y.typeId() && x.toString() == y.toString();
  };
  for (size_t r = 0; r < n; ++r) {
    if (a[r].size() != b[r].size()) {
      ++diff;
      continue;
    }
    for (int c = 0; c < a[r].size(); ++c)
      if (!same(a[r][c], b[r][c])) {
        ++diff;
        break;
      }
  }
  return diff;
}

// Old and new forms of a statement timed in alternating rounds (so that a busy machine weighs on
// both alike): the medians of each, in milliseconds.
struct TOldNew {
  double oldMs = 0, newMs = 0;
  double ratio() const { return oldMs > 0 ? newMs / oldMs : 0; }
};
inline TOldNew TimeOldNew(int rounds, const std::function<void()>& oldJob, const std::function<void()>& newJob) {
  std::vector<double> o, n;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 2; ++k) {
      const bool runOld = (r + k) % 2 == 0;  // alternate which goes first
      QElapsedTimer t;
      t.start();
      (runOld ? oldJob : newJob)();
      (runOld ? o : n).push_back(t.nsecsElapsed() / 1e6);
    }
  }
  return {Median(std::move(o)), Median(std::move(n))};
}

// Where the time of a job goes: the job runs once with its statements recorded, then each
// statement runs again on its own, in order, inside a transaction that is rolled back (so that
// each sees what the ones before it wrote and the job's own result stays). Prints each
// statement's time and the start of its text, the slowest first.
inline void ProfileStatements(const char* label, const std::function<void()>& job) {
  std::vector<TF_DataModule::TraceEntry> trace;
  F_DataModule->setTrace(&trace);
  try {
    job();
  } catch (...) {
    F_DataModule->setTrace(nullptr);
    throw;
  }
  F_DataModule->setTrace(nullptr);
  struct Timed {
    double ms;
    QString sql;
  };
  std::vector<Timed> timed;
  {
    Transaction tx;  // never committed
    for (const auto& e : trace) {
      const QString head = e.sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
      static const QStringList control{QStringLiteral("begin"), QStringLiteral("commit"), QStringLiteral("end"),
                                       QStringLiteral("rollback"), QStringLiteral("savepoint"), QStringLiteral("release")};
      if (control.contains(head)) continue;
      QElapsedTimer t;
      t.start();
      if (head == QLatin1String("select") || head == QLatin1String("with")) {
        TQuery q;
        OpenQuery(q, e.sql, e.params);
      } else {
        ExecSql(e.sql, e.params);
      }
      timed.push_back({t.nsecsElapsed() / 1e6, e.sql});
    }
  }
  std::sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.ms > b.ms; });
  std::printf("  profile of %s:\n", label);
  for (const Timed& t : timed)
    if (t.ms >= 1) {
      // An insert is known by what it selects.
      const QString text = t.sql.simplified();
      const qsizetype select = text.startsWith(QLatin1String("insert")) ? text.indexOf(QLatin1String(") select ")) : -1;
      std::printf("    %7.0f ms  %s\n", t.ms,
                  qPrintable(select > 0 ? text.left(24) + QStringLiteral(" ...") + text.mid(select + 1, 200) : text.left(220)));
    }
}
