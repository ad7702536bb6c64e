// Two programs on one database file: this process works the till while a second process
// (this test executable again, running the disabled worker below) saves and approves sales
// the way the back office does. Neither may take the other's number or lose a sale.
//
// The run lasts QW_POS_SECONDS seconds (default 5; 60 for the long run).
#include "posfixture.h"

#include "base/progdir.h"
#include "document/docnumber.h"
#include "platform/apperror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>

namespace {
// Unset, non-numeric, zero or negative values all fall back to 5, because
// qEnvironmentVariableIntValue yields 0 when it can't read a number.
int Seconds() {
  const int s = qEnvironmentVariableIntValue("QW_POS_SECONDS");
  return s > 0 ? s : 5;
}
QString PeerNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
}  // namespace

// The back office's side, started by the test below with the shared folder in the environment.
TEST(PosTwoProgramsWorker, DISABLED_BackOffice) {
  // Run by hand without the variable, the worker stops here, before it opens any database.
  const QString dir = qEnvironmentVariable("QW_POS_SHARED_DIR");
  ASSERT_FALSE(dir.isEmpty());
  SetProgramDir(dir);
  TF_DataModule dm;
  TSessionState& s = Session();
  // The parent's final queries tell the two sides' lines apart by operator, bob here and amy at
  // the till.
  s.CurOperatorName = QStringLiteral("bob");
  s.CurRoleSn = QStringLiteral("100001");
  s.AllowZeroStockOut = QStringLiteral("0");
  s.ApproveOnSave = QStringLiteral("1");
  s.GoodsIssueEnabled = QStringLiteral("0");
  s.DefaultTaxRate = QStringLiteral("0");
  s.PickedCustomerSn = QStringLiteral("K1");
  s.MoneyDecimals = 2;
  s.QtyDecimals = 2;
  int saved = 0;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < Seconds() * 1000) {
    const QString date = PeerNow();
    // The number shown is only a proposal; the one the scan returns is carried into the save.
    const QString shown = EntryDocNo(SalesDocSpec(), date);
    const QString number = ScanSalesBarcode(QStringLiteral("6902"), shown, PosDb::wh(), date, false).number;
    TSalesHeaderInput in = SalesDb::input(number);
    in.date = date;
    DialogScript d;
    for (int i = 0; i < 6; ++i) d.answer(MsgResult::Yes);
    // Only saves reported as done are counted, since the parent checks this figure against the
    // rows stored.
    if (SaveSalesDoc(in).saved) ++saved;
  }
  std::printf("SAVED %d\n", saved);
}

TEST(PosTwoPrograms, TillAndBackOfficeNeverShareANumber) {
  PosDb db;
  // Each sale takes one unit, so a million of each goods keeps stock from running out during the
  // run.
  db.openingStock(QStringLiteral("G1"), PosDb::wh(), QStringLiteral("2025-01-02"), 1000000, 5);
  db.openingStock(QStringLiteral("G2"), PosDb::wh(), QStringLiteral("2025-01-02"), 1000000, 2);
  QProcess office;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QW_POS_SHARED_DIR"), db.dir().path());
  env.insert(QStringLiteral("QW_POS_SECONDS"), QString::number(Seconds()));
  office.setProcessEnvironment(env);
  // The filter alone would not start the worker: gtest skips DISABLED_ tests unless told to run
  // them too.
  office.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=PosTwoProgramsWorker.DISABLED_BackOffice"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(office.waitForStarted());

  int sold = 0;
  QStringList errors;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < Seconds() * 1000) {
    try {
      QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
      TPosPayment pay;
      pay.cash = 10;
      PosCheckout(PosDb::sale(n, 10, pay));
      // Reached only when the checkout did not throw, so a refused sale is not expected in the
      // tables below.
      ++sold;
    } catch (const AppError& e) {
      // Refusals are collected so that the loop keeps competing for numbers; the list must be
      // empty at the end.
      errors << e.message();
    }
  }
  // The worker starts its own timer after launching, so it ends later than this loop; the extra
  // minute covers that.
  ASSERT_TRUE(office.waitForFinished(Seconds() * 1000 + 60000));
  const QString out = QString::fromLocal8Bit(office.readAllStandardOutput());
  // The count sits among gtest's own output: from "SAVED 12" the six characters of the marker are
  // skipped and 12 is read.
  const int at = out.indexOf(QStringLiteral("SAVED "));
  ASSERT_GE(at, 0) << out.toStdString();
  const int saved = out.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
  EXPECT_EQ(errors, QStringList());
  // With no sales on either side, the comparisons below could hold at zero and prove nothing.
  EXPECT_GT(sold, 0);
  EXPECT_GT(saved, 0);
  std::printf("till sales %d, back-office sales %d in %d s\n", sold, saved, Seconds());

  // Every sale stands once, under its own number, approved, with its own lines only.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), sold + saved);
  // With 40 and 30 sales there must be 70 different numbers; a shared one would leave 69.
  EXPECT_EQ(Num(QStringLiteral("select count(distinct gl_djh) from tzb_lsxsd")), sold + saved);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd"), QStringLiteral("coalesce(ls_status,0)<>1")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxsd")), sold);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxssp")), sold);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("a_name='amy'")), sold);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("a_name='bob'")), saved);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("not exists (select 1 from tzb_lsxsd h where "
                                                                  "h.gl_djh=tzb_lsxssp.gl_djh)")),
            0);
  // A line whose operator differs from its header's would mean two sales were mixed under one
  // number.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd"), QStringLiteral("exists (select 1 from tzb_lsxssp l where "
                                                                 "l.gl_djh=tzb_lsxsd.gl_djh and l.a_name<>tzb_lsxsd.a_name)")),
            0);
  EXPECT_EQ(Num(QStringLiteral("select sum(gl_sl) from tzb_goodslist where gl_flag='xs'")), sold + saved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}
