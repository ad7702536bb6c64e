// Times the till with 100,000 goods in stock:
//   - a scan to a shown line: the lookup of a barcode, the line written, the list reread and
//     the total recomputed (the work of one Enter in the entry field);
//   - the checkout of a 20-line sale: stored, approved and posted, and its receipt to PDF.
//
//   bench_pos [goods]      default: 100000
#include "benchkit.h"
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "platform/report.h"
#include "pos/poscheckout.h"
#include "pos/posentry.h"
#include "pos/posreceipt.h"
#include "print/printdoc.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 30;

void Seed(int goods) {
  Transaction tx;
  ExecSql(QStringLiteral(
              "with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) "
              "insert into tzb_goods (g_sn, g_name, g_jm, g_sptm, dw_name, g_zhxs, g_pjjj, g_kc, g_sj, g_lsj, g_jy) "
              "select '1'||substr('0000000'||i, -7), '商品'||i, 'SP'||i, '69'||substr('0000000000'||i, -11), '个', 1,"
              " 5, 100000, 12, 15, 0 from n"),
          {goods});
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj, kc_xssl) "
                         "select g_sn, '100001', 100000, 100000, 5, 0 from tzb_goods where g_sn like '1%'"));
  tx.commit();
  SettleDatabase();
}

// Has to build the same 13 digits as g_sptm in Seed, because main takes the first row of the
// lookup and needs one to be there. i = 97 gives 6900000000097.
QString Barcode(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }

struct Stat {
  double median = 0, worst = 0;
};
Stat Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// Reads the clock without stopping it, so one timer gives both the time of the lookup and that of
// the whole scan.
double Ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }
}  // namespace

int main(int argc, char** argv) {
  TBenchApp app(argc, argv);
  const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  QTemporaryDir dir;
  // With QW_BENCH_KEEP set the directory stays after the run, and its path is printed at the end.
  dir.setAutoRemove(qEnvironmentVariableIsEmpty("QW_BENCH_KEEP"));
  // Set before the data module and the tables are created, so that the database is made in the
  // temporary directory.
  SetProgramDir(dir.path());
  QDir().mkpath(dir.filePath(QStringLiteral("report")));
  const QString templates = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/report/");
  for (const char* t : {"posxp.qrt", "posxp58.qrt"})
    QFile::copy(templates + QString::fromLatin1(t), dir.filePath(QStringLiteral("report/") + QString::fromLatin1(t)));
  // Declared after dir and therefore destroyed before it, so the data module is gone when the
  // directory is removed.
  TF_DataModule dm;
  CreateAllTables();
  TSessionState& s = BenchSession();
  s.TotalsDecimals = QStringLiteral("2");
  s.CostMethod = QStringLiteral("0");
  s.AllowZeroStockOut = QStringLiteral("0");
  s.ScanAccumulates = QStringLiteral("1");
  s.ExtraUnitsEnabled = QStringLiteral("1");
  s.SalesTimeToSecond = QStringLiteral("1");
  Seed(goods);
  ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=0"));
  const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
  // Receipts go to a PDF instead of a printer. The lambda refers to pdf, so that string must
  // outlive the last receipt.
  SetReportPrinter([&](TReport& r) { r.exportPdf(pdf); });

  std::vector<double> scan, checkout, findMs;
  for (int r = 0; r < kRuns; ++r) {
    QString n = NewPosSaleNumber();
    for (int l = 0; l < 20; ++l) {
      QElapsedTimer t;
      t.start();
      const QList<TPosGoodsRow> rows = PosFindGoods(Barcode((r * 20 + l) * 97 % goods), QStringLiteral("100001"));
      findMs.push_back(Ms(t));
      // The number is taken back from the call, and the later lines and the checkout use it.
      n = PosAddGoodsLine(n, QStringLiteral("100001"), rows.first());
      TQuery list;
      QVariantList params;
      const QString sql = PosLinesSql(QStringLiteral("100001"), n, params);
      OpenQuery(list, sql, params);
      // The result isn't used here; the call is made for its time, as part of one scan.
      PosTotalText(n);
      scan.push_back(Ms(t));
    }
    QElapsedTimer t;
    t.start();
    TPosSaleInput in;
    in.number = n;
    in.warehouse = QStringLiteral("100001");
    in.customer = QStringLiteral("100001");
    // Cash is set to the total due, so the sale is paid in full. Computing the total falls within
    // the checkout time.
    in.due = PosTotalText(n).toDouble();
    in.pay.cash = in.due;
    const QString stored = PosCheckout(in);
    PrintPosReceipt(stored, 1);
    checkout.push_back(Ms(t));
  }
  const Stat a = Of(scan), b = Of(checkout);
  if (!dir.autoRemove()) std::printf("database kept in %s\n", qPrintable(dir.path()));
  std::printf("Till with %d goods, %d sales of 20 lines\n", goods, kRuns);
  std::printf("  scan to a shown line:               median %7.2f ms, worst %7.2f ms (target < 20)\n", a.median, a.worst);
  std::printf("  of which the lookup:                median %7.2f ms\n", Of(findMs).median);
  std::printf("  checkout (store, post, receipt PDF): median %7.2f ms, worst %7.2f ms (target < 100)\n", b.median, b.worst);
  return 0;
}
