#pragma once
// What every random driver shares: a seeded generator and its picks, document numbers, the
// step counters, a seed that moves with the day, and the two checks of each step: a refused
// write left the database as it was, and the book check is clean.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "base/datamodule.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"

class RandomSteps {
public:
  explicit RandomSteps(unsigned seed) : rng_(seed) {}

  double pick(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  bool chance(double p) { return pick(0, 1) < p; }
  // An index into n items (n > 0).
  int index(qsizetype n) { return std::min(int(n) - 1, int(pick(0, double(n)))); }
  template <class List> auto one(const List& l) { return l[index(l.size())]; }
  QString number(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(++counter_); }

  // Runs one write that may be refused (it returns false or throws AppError): a refusal is
  // counted and must have written nothing. Returns whether the write went through.
  bool attempt(const QString& what, const std::function<bool()>& write) {
    const QString before = DatabaseSnapshot();
    bool done = false;
    try {
      done = write();
    } catch (const AppError&) {
      done = false;
    }
    if (!done) {
      ++refusals;
      EXPECT_TRUE(DatabaseSnapshot() == before) << "refused " << what.toStdString() << " wrote";
    }
    return done;
  }

  // The whole book check after a step: it stops the driver at the first step that breaks it.
  static void checkBooks(const LedgerCheckOptions& o) {
    const QStringList issues = CheckLedgers(o);
    ASSERT_TRUE(issues.isEmpty()) << issues.mid(0, 8).join('\n').toStdString();
  }

  // On the books a run left: one figure changed by a direct statement (in a transaction never
  // committed) must be named by the check.
  static void expectCaught(const char* sql, const char* reported, const LedgerCheckOptions& o) {
    QStringList problems;
    {
      Transaction tx;
      ExecSql(QString::fromUtf8(sql));
      problems = CheckLedgers(o);
    }
    EXPECT_TRUE(problems.join('\n').contains(QString::fromUtf8(reported)))
        << "expected \"" << reported << "\" in:\n" << problems.mid(0, 8).join('\n').toStdString();
  }

  int approvals = 0, cancels = 0, refusals = 0;

private:
  std::mt19937 rng_;
  int counter_ = 0;
};

// The seed of a driver moves with the day, so that CI walks new sequences; a failure's trace
// names the driver and its seed.
inline unsigned DaySeed(unsigned base) { return base + unsigned(QDate::currentDate().toJulianDay() % 97); }
