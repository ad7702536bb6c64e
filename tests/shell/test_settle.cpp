// The year-end settlement on a small set of books: stock moved in two warehouses, sales,
// purchases, collections and payments, invoices and cash, dated on both sides of the cut-off.
#include "base/progdir.h"
#include "base/session.h"
#include "common/onnextwrite.h"
#include "common/testdb.h"
#include "ledger/unpost.h"
#include "ledger/postfixture.h"
#include "ledger/balances.h"
#include "ledger/returnlimit.h"
#include "ledger/ledgercheck.h"
#include "document/linegate.h"
#include "document/stockmovefixture.h"
#include "finance/cashlogic.h"
#include "ledger/stockpost.h"
#include "ledger/losspost.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/tzbsync.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/settle.h"
#include "shell/settleform.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"

#include <QDir>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QMap>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QDate kDate(2024, 12, 31);
const QString kCut = QStringLiteral("2024-12-31 23:59:59");

struct Fig {
  double a = 0, b = 0, c = 0;
};

class SettleTest : public ::testing::Test {
protected:
  void SetUp() override {
    TSessionState& s = Session();
    s.clear();
    s.ProductTitle = QStringLiteral("Quarrow");
    s.CurOperatorName = QStringLiteral("admin");
    s.CurRoleSn = QStringLiteral("100001");  // the administration is the administrator's
    s.MoneyDecimals = 2;
    s.QtyDecimals = 2;
    s.TotalsDecimals = QStringLiteral("2");
    buildBooks();
  }
  void TearDown() override { Session().clear(); }

  void stock(const char* flag, const char* doc, const QString& date, const char* g, const char* w, double sl,
             double je) {
    ExecSql(QStringLiteral("insert into tzb_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_je,gl_zje,gl_dj) "
                           "values (?,?,?,?,?,?,?,?,?)"),
            {QString::fromLatin1(flag), QString::fromLatin1(doc), date, QString::fromLatin1(g), QString::fromLatin1(w),
             sl, je, je, sl != 0 ? je / sl : 0.0});
  }
  void partner(const char* p, const char* type, const QString& date, double qc, double yf, double sf) {
    ExecSql(QStringLiteral("insert into tzb_ysyfk (gl_djh,k_rq,k_ghskh,k_type,k_qcje,k_yfje,k_sfje,k_yhje) "
                           "values ('D',?,?,?,?,?,?,0)"),
            {date, QString::fromLatin1(p), QString::fromLatin1(type), qc, yf, sf});
  }
  void invoice(const char* p, const char* type, const QString& date, double qc, double yf, double kp, int check) {
    ExecSql(QStringLiteral("insert into tzb_fpdjb (gl_djh,fp_rq,fp_ghskh,fp_type,fp_qcje,fp_yfje,fp_kpje,fp_check) "
                           "values ('D',?,?,?,?,?,?,?)"),
            {date, QString::fromLatin1(p), QString::fromLatin1(type), qc, yf, kp, check});
  }
  void cash(const char* acc, const QString& date, double je, const char* chk) {
    ExecSql(QStringLiteral("insert into tzb_xjyh (gl_djh,xj_rq,xj_kmmc,xj_je,xj_chk) values ('D',?,?,?,?)"),
            {date, QString::fromUtf8(acc), je, QString::fromLatin1(chk)});
  }
  void sale(const char* no, const QString& date, int status, double amount, std::initializer_list<double> qtys) {
    ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh,ls_xsrq,ls_status,ls_yfje) values (?,?,?,?)"),
            {QString::fromLatin1(no), date, status, amount});
    for (double q : qtys)
      ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh,g_sn,ls_sl) values (?,'G1',?)"), {QString::fromLatin1(no), q});
  }

  void buildBooks() {
    // Stock: G1 in two warehouses, G2 sold out before the cut-off. The goods' average cost
    // is what the postings leave in tzb_goods (a walk with no earlier row starts from it).
    ExecSql(QStringLiteral("insert into tzb_goods (g_sn,g_name,g_pjjj) values ('G1','G1',11.25),('G2','G2',10)"));
    stock("cj", "CJ1", QStringLiteral("2024-03-01"), "G1", "W1", 10, 100);
    stock("xs", "XS1", QStringLiteral("2024-05-01 10:00:00"), "G1", "W1", 4, 0);
    stock("cj", "CJ2", QStringLiteral("2024-06-01"), "G1", "W2", 5, 60);
    stock("cj", "CJ4", QStringLiteral("2024-11-01"), "G1", "W1", 2, 30);
    stock("xs", "XS3", QStringLiteral("2025-01-01 00:00:30"), "G1", "W1", 1, 0);
    stock("cj", "CJ5", QStringLiteral("2025-02-01"), "G1", "W1", 6, 72);
    stock("xs", "XS6", QStringLiteral("2025-03-01"), "G1", "W1", 2, 0);
    stock("cj", "CJ3", QStringLiteral("2024-02-01"), "G2", "W1", 3, 30);
    stock("xs", "XS4", QStringLiteral("2024-08-01"), "G2", "W1", 3, 0);
    for (auto [g, w] : {std::pair{"G1", "W1"}, {"G1", "W2"}, {"G2", "W1"}})
      RecalcStockRun(QString::fromLatin1(g), QString::fromLatin1(w), QStringLiteral("2000-01-01"));

    // Partners: K1 owes 55 at the cut-off (opening 5 + sale 200 - collection 150), K2 owes
    // nothing at the cut-off, S1 is owed 60.
    partner("K1", "kh", QStringLiteral("2024-01-01"), 5, 0, 0);
    partner("K1", "kh", QStringLiteral("2024-05-01"), 0, 200, 0);
    partner("K1", "kh", QStringLiteral("2024-06-01"), 0, 0, 150);
    partner("K1", "kh", QStringLiteral("2025-01-10"), 0, 30, 0);
    partner("K2", "kh", QStringLiteral("2024-04-01"), 0, 100, 0);
    partner("K2", "kh", QStringLiteral("2024-09-01"), 0, 0, 100);
    partner("K2", "kh", QStringLiteral("2025-02-01"), 0, 10, 0);
    partner("S1", "ghs", QStringLiteral("2024-03-01"), 0, 100, 0);
    partner("S1", "ghs", QStringLiteral("2024-07-01"), 0, 0, 40);
    for (auto [p, t] : {std::pair{"K1", "kh"}, {"K2", "kh"}, {"S1", "ghs"}})
      RecalcPartnerBalances(QString::fromLatin1(p), QString::fromLatin1(t), QStringLiteral("2000-01-01"));

    // Invoices of S1: opening 10 + 100 - 30 = 80 at the cut-off; a pending row in between.
    invoice("S1", "ghs", QStringLiteral("2024-03-01"), 10, 100, 0, 1);
    invoice("S1", "ghs", QStringLiteral("2024-08-01"), 0, 0, 30, 1);
    invoice("S1", "ghs", QStringLiteral("2024-09-01"), 0, 50, 0, 0);
    invoice("S1", "ghs", QStringLiteral("2025-01-05"), 0, 0, 20, 1);
    RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), QStringLiteral("2000-01-01"));

    // Cash: 现金 150 at the cut-off, with an uncounted row on the last day; 银行 back to 0.
    cash("现金", QStringLiteral("2024-05-01"), 200, "1");
    cash("现金", QStringLiteral("2024-06-01"), -50, "1");
    cash("现金", QStringLiteral("2024-12-01"), 999, "0");
    cash("现金", QStringLiteral("2025-01-10"), 30, "1");
    cash("银行", QStringLiteral("2024-02-01"), 100, "1");
    cash("银行", QStringLiteral("2024-03-01"), -100, "1");
    RecalcAccountBalances(QStringLiteral("现金"), QStringLiteral("2000-01-01"));
    RecalcAccountBalances(QStringLiteral("银行"), QStringLiteral("2000-01-01"));

    // Documents.
    sale("XS1", QStringLiteral("2024-05-01"), 1, 200, {3, 1});
    ExecSql(QStringLiteral("insert into tzb_planpd (gl_djh,plan_yqrq) values ('XS1','2025-06-01')"));
    sale("XS2", QStringLiteral("2024-06-01"), 0, 80, {2});
    sale("XS3", QStringLiteral("2025-01-01 00:00:30"), 1, 50, {1});
    ExecSql(QStringLiteral("insert into tzb_jhd (j_sn,j_jhrq,j_status,j_yfje) values ('CJ1','2024-03-01',1,100)"));
    ExecSql(QStringLiteral("insert into tzb_jhsp (j_sn,g_sn,jh_sl) values ('CJ1','G1',10)"));
    ExecSql(QStringLiteral("insert into tzb_kcjs (js_rq,ck_sn) values ('2024-12','W1'),('2025-01','W1')"));
    ExecSql(QStringLiteral("insert into tzb_log (log_time,log_note) values ('2024-10-01 08:00:00','a'),('2025-01-01 08:00:00','b')"));
    // Collections and expenses, each with one not approved yet before the cut-off.
    ExecSql(QStringLiteral("insert into tzb_ysyfk_dj (gl_djh,k_rq,k_check) values ('SK1','2024-06-01',1),"
                           "('SK2','2025-01-10',1),('SK3','2024-08-01',0)"));
    ExecSql(QStringLiteral("insert into tzb_yyfy (fy_rq,fy_flag,fy_je,fy_chk) values ('2024-07-01','1',20,'1'),"
                           "('2025-01-02','1',5,'1'),('2024-08-01','1',7,'0')"));
  }

  // Figures per goods and warehouse after their last row, and every row after the cut-off.
  QMap<QString, Fig> stockFigures() {
    QMap<QString, Fig> m;
    TQuery q;
    OpenQuery(q, QStringLiteral("select id,g_sn,ck_sn,gl_kdrq,gl_kc,gl_kczje,gl_pjjj from tzb_goodslist order by gl_kdrq,id"));
    for (; !q.eof(); q.next()) {
      const Fig f{q.num("gl_kc"), q.num("gl_kczje"), q.num("gl_pjjj")};
      m[q.text("g_sn") + QLatin1Char('/') + q.text("ck_sn")] = f;
      if (q.text("gl_kdrq") > kCut) m[QStringLiteral("row ") + q.text("id")] = f;
    }
    return m;
  }
  QMap<QString, double> balances() {
    QMap<QString, double> m;
    for (auto [p, t] : {std::pair{"K1", "kh"}, {"K2", "kh"}, {"S1", "ghs"}})
      m[QString::fromLatin1(p)] = GetPartnerBalanceNow(QString::fromLatin1(p), QString::fromLatin1(t)).toDouble();
    m[QStringLiteral("fp S1")] =
        GetInvoiceBalance(QStringLiteral("S1"), QStringLiteral("ghs"), {}, QStringLiteral("9999-12-31")).toDouble();
    m[QStringLiteral("现金")] = GetAccountBalance(QStringLiteral("现金")).toDouble();
    m[QStringLiteral("银行")] = GetAccountBalance(QStringLiteral("银行")).toDouble();
    return m;
  }
  static void expectSame(const QMap<QString, Fig>& a, const QMap<QString, Fig>& b) {
    ASSERT_EQ(a.keys(), b.keys());
    for (auto it = a.begin(); it != a.end(); ++it) {
      SCOPED_TRACE(it.key().toStdString());
      EXPECT_NEAR(it->a, b[it.key()].a, 1e-6);
      EXPECT_NEAR(it->b, b[it.key()].b, 1e-6);
      EXPECT_NEAR(it->c, b[it.key()].c, 1e-6);
    }
  }
  static void expectSame(const QMap<QString, double>& a, const QMap<QString, double>& b) {
    ASSERT_EQ(a.keys(), b.keys());
    for (auto it = a.begin(); it != a.end(); ++it) EXPECT_NEAR(*it, b[it.key()], 1e-6) << it.key().toStdString();
  }
  double nj(const char* item, const char* col) {
    return QueryNumber(QStringLiteral("select sum(%1) from tzb_nj where nj_xm=?").arg(QLatin1String(col)),
                       {QString::fromUtf8(item)});
  }

  TestDb db;
};

TEST_F(SettleTest, KeepsEveryClosingFigureWhileDeletingTheHistory) {
  const auto stockBefore = stockFigures();
  const auto balBefore = balances();
  ASSERT_NEAR(balBefore[QStringLiteral("K1")], 85, 1e-9);
  ASSERT_NEAR(balBefore[QStringLiteral("fp S1")], 60, 1e-9);
  ASSERT_NEAR(balBefore[QStringLiteral("现金")], 180, 1e-9);

  RunSettlement(kDate, QDate(2025, 6, 1));

  expectSame(stockFigures(), stockBefore);
  expectSame(balances(), balBefore);

  // Stock: one opening row per goods and warehouse, carrying its figures at the cut-off.
  const QString before = QStringLiteral("gl_kdrq<=?");
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), before, {kCut}), 3);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), before + QStringLiteral(" and gl_flag='qc' and gl_kdrq=? and gl_djh=''"),
                     {kCut, kCut}),
            3);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select gl_sl from tzb_goodslist where g_sn='G1' and ck_sn='W1' and gl_kdrq<=?"), {kCut}), 8, 1e-9);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select gl_sl from tzb_goodslist where g_sn='G1' and ck_sn='W2' and gl_kdrq<=?"), {kCut}), 5, 1e-9);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select gl_zje from tzb_goodslist where g_sn='G1' and ck_sn='W2' and gl_kdrq<=?"), {kCut}), 60, 1e-9);
  EXPECT_NEAR(QueryNumber(QStringLiteral("select gl_sl from tzb_goodslist where g_sn='G2' and gl_kdrq<=?"), {kCut}), 0, 1e-9);
  // The row late on the cut-off day is not part of the settled history.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_djh='XS3'")), 1);

  // Partners: K2 (zero at the cut-off) keeps nothing before it; the others one opening row.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_rq<=? and k_ghskh='K2'"), {kCut}), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_rq<=? and k_ghskh='K1' and k_yfje=55 and k_qcje=0"), {kCut}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_rq<=? and k_ghskh='S1'"), {kCut}), 1);
  // Invoices: the approved balance, no opening figure counted twice; the pending row stays as
  // it was, to be approved later.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_fpdjb"), QStringLiteral("fp_rq<=? and coalesce(fp_check,0)<>0"), {kCut}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_fpdjb"), QStringLiteral("fp_rq<=? and fp_yfje=80 and fp_qcje=0"), {kCut}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_fpdjb"), QStringLiteral("fp_rq='2024-09-01' and fp_yfje=50 and fp_check=0 and gl_djh='D'")), 1);
  // Cash: the account at zero keeps its row; the uncounted row stays untouched.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_xjyh"), QStringLiteral("xj_rq<=? and xj_kmmc='银行'"), {kCut}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_xjyh"), QStringLiteral("xj_rq<=? and xj_kmmc='现金' and xj_je=150"), {kCut}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_xjyh"), QStringLiteral("xj_rq='2024-12-01' and xj_je=999 and xj_chk='0' and gl_djh='D'")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_xjyh"), QStringLiteral("xj_rq<=?"), {kCut}), 3);

  // The carried rows agree with the walks: recomputing from the start changes nothing.
  for (auto [g, w] : {std::pair{"G1", "W1"}, {"G1", "W2"}, {"G2", "W1"}})
    EXPECT_EQ(RecalcStockRun(QString::fromLatin1(g), QString::fromLatin1(w), QStringLiteral("2000-01-01")).rowsWritten, 0)
        << g << w;
  for (auto [p, t] : {std::pair{"K1", "kh"}, {"K2", "kh"}, {"S1", "ghs"}})
    RecalcPartnerBalances(QString::fromLatin1(p), QString::fromLatin1(t), QStringLiteral("2000-01-01"));
  RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), QStringLiteral("2000-01-01"));
  RecalcAccountBalances(QStringLiteral("现金"), QStringLiteral("2000-01-01"));
  RecalcAccountBalances(QStringLiteral("银行"), QStringLiteral("2000-01-01"));
  expectSame(balances(), balBefore);

  // Documents: the approved sale goes with its lines and scheduling row; the pending one
  // and the one after the day stay.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh='XS1'")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh='XS1'")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_planpd")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh in ('XS2','XS3')")), 2);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh in ('XS2','XS3')")), 2);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_jhd")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_jhsp")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_kcjs"), QStringLiteral("js_rq in ('2024-12','2025-01')")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_kcjs"), QStringLiteral("js_rq='2025-01'")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 1);
  // Approved collections and expenses up to the cut-off go; those not approved stay.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk_dj")), 2);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk_dj"), QStringLiteral("gl_djh in ('SK2','SK3')")), 2);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_yyfy")), 2);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_yyfy"), QStringLiteral("fy_chk='0' and fy_je=7")), 1);

  // Summary rows: counted items stay, items without documents and quantity are removed.
  EXPECT_EQ(nj("商品销售单", "nj_ds"), 1);
  EXPECT_NEAR(nj("商品销售单", "nj_sl"), 4, 1e-9);
  EXPECT_NEAR(nj("商品销售单", "nj_je"), 200, 1e-9);
  EXPECT_NEAR(nj("采购进货单", "nj_sl"), 10, 1e-9);
  EXPECT_NEAR(nj("费用及收入--费用", "nj_je"), 20, 1e-9);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj"), QStringLiteral("nj_xm='销售订单'")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj"), QStringLiteral("nj_jsrq='2025-06-01' and nj_year='2024-12-31'")),
            RowCount(QStringLiteral("tzb_nj")));
}

// A document that is not approved is booked nowhere: whatever its kind and date, the
// settlement leaves it and its lines to be approved later, and takes the approved one.
TEST_F(SettleTest, PendingDocumentsOfEveryKindSurvive) {
  struct Kind {
    const char* header;
    const char* date;
    const char* status;
    const char* lines;  // "" for a kind without line rows
  } kinds[] = {
      {"tzb_rkd", "rk_rq", "rk_status", "tzb_rksp"},        {"tzb_ckd", "ck_rq", "ck_status", "tzb_cksp"},
      {"tzb_kcdbd", "db_dbrq", "db_status", "tzb_dbsp"},    {"tzb_bsd", "bs_bsrq", "bs_status", "tzb_bssp"},
      {"tzb_byd", "by_byrq", "by_status", "tzb_bysp"},      {"tzb_cfd", "cf_cfrq", "cf_status", "tzb_cfsp"},
      {"tzb_kbd", "kb_kbrq", "kb_status", "tzb_kbsp"},      {"tzb_kcpd", "pd_rq", "pd_status", "tzb_kcpdsp"},
      {"tzb_cgd", "j_jhrq", "j_status", "tzb_cgsp"},        {"tzb_xsd", "ls_xsrq", "ls_status", "tzb_xssp"},
      {"tzb_bmlyd", "ly_rq", "ly_status", "tzb_bmlysp"},    {"tzb_scjgd", "jg_scrq", "jg_status", "tzb_scjgdlb"},
      {"tzb_scrkd", "sc_rq", "sc_status", "tzb_scrksp"},    {"tzb_wfjgd", "wf_fdrq", "wf_status", "tzb_wfjgdpl"},
      {"tzb_wftzd", "wt_rq", "wt_status", "tzb_wftzdpl"},   {"tzb_wfshd", "ws_shrq", "ws_status", ""},
      {"tzb_plan", "jg_rq", "jg_status", "tzb_planlb"},
  };
  for (const Kind& k : kinds) {
    for (auto [no, status] : {std::pair{"P1", 0}, {"A1", 1}}) {
      ExecSql(QStringLiteral("insert into %1 (gl_djh,%2,%3) values (?,'2024-06-01',?)")
                  .arg(QLatin1String(k.header), QLatin1String(k.date), QLatin1String(k.status)),
              {QString::fromLatin1(no), status});
      if (*k.lines)
        ExecSql(QStringLiteral("insert into %1 (gl_djh) values (?)").arg(QLatin1String(k.lines)), {QString::fromLatin1(no)});
    }
  }

  // Scheduling rows due before the cut-off: a pending plan's and a pending sale's stay with them;
  // an approved plan's go by their date.
  ExecSql(QStringLiteral("insert into tzb_plan (gl_djh,jg_rq,jg_status) values ('PLP','2024-06-01',0),"
                         "('PLA','2024-06-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh,ls_xsrq,ls_status) values ('XSP','2024-06-01',0)"));
  ExecSql(QStringLiteral("insert into tzb_planpd (gl_djh,plan_yqrq) values ('PLP','2024-06-01'),('PLA','2024-06-01'),"
                         "('XSP','2024-06-01')"));

  RunSettlement(kDate, QDate(2025, 6, 1));

  EXPECT_EQ(QueryScalar(QStringLiteral("select group_concat(gl_djh, ' ') from (select gl_djh from tzb_planpd order by id)")), "PLP XSP");
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.header);
    EXPECT_EQ(RowCount(QString::fromLatin1(k.header), QStringLiteral("gl_djh='P1'")), 1);
    EXPECT_EQ(RowCount(QString::fromLatin1(k.header), QStringLiteral("gl_djh='A1'")), 0);
    if (*k.lines) {
      EXPECT_EQ(RowCount(QString::fromLatin1(k.lines), QStringLiteral("gl_djh='P1'")), 1);
      EXPECT_EQ(RowCount(QString::fromLatin1(k.lines), QStringLiteral("gl_djh='A1'")), 0);
    }
  }
}

// An approved sale with goods still to issue and an approved receipt with goods still to stock
// in are open business: they stay with the issue and stock-in that name them, so that their
// rests can still be issued and stocked in, and the summary does not count them as settled.
TEST_F(SettleTest, OpenSalesAndReceiptsStayWithTheDocumentsThatNameThem) {
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh,ls_xsrq,ls_status,ls_crk,ls_yfje) values ('XS7','2024-07-01',1,0,100)"));
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh,g_sn,ls_sl,ls_cksl,ls_qxsl) values ('XS7','G1',10,8,0)"));
  ExecSql(QStringLiteral("insert into tzb_planpd (gl_djh,plan_yqrq) values ('XS7','2024-07-01')"));
  ExecSql(QStringLiteral("insert into tzb_ckd (gl_djh,ck_rq,ck_status) values ('CK7','2024-08-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_cksp (gl_djh,gl_djh2,g_sn,ck_sl) values ('CK7','XS7','G1',8)"));
  // Fully issued: settled as before.
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh,ls_xsrq,ls_status,ls_crk,ls_yfje) values ('XS8','2024-07-01',1,1,10)"));
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh,g_sn,ls_sl,ls_cksl) values ('XS8','G1',1,1)"));
  ExecSql(QStringLiteral("insert into tzb_ckd (gl_djh,ck_rq,ck_status) values ('CK8','2024-08-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_cksp (gl_djh,gl_djh2,g_sn,ck_sl) values ('CK8','XS8','G1',1)"));
  ExecSql(QStringLiteral("insert into tzb_jhd (j_sn,j_jhrq,j_status,j_crk,j_yfje) values ('CJ7','2024-07-01',1,0,60)"));
  ExecSql(QStringLiteral("insert into tzb_jhsp (j_sn,g_sn,jh_sl,jh_rksl,jh_qxsl) values ('CJ7','G1',12,5,2)"));
  ExecSql(QStringLiteral("insert into tzb_rkd (gl_djh,rk_rq,rk_status) values ('RK7','2024-08-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_rksp (gl_djh,j_sn,g_sn,rk_sl) values ('RK7','CJ7','G1',5)"));

  // Approved returns: XT7 returns 2 of XS7's issued goods, XT8 XS8's one, CT7 part of CJ7.
  ExecSql(QStringLiteral("insert into tzb_xsthd (gl_djh,th_xsrq,th_status,th_yfje) values ('XT7','2024-09-01',1,20),"
                         "('XT8','2024-09-01',1,10)"));
  ExecSql(QStringLiteral("insert into tzb_xsthsp (gl_djh,gl_djh2,g_sn,th_sl) values ('XT7','XS7','G1',2),('XT8','XS8','G1',1)"));
  ExecSql(QStringLiteral("insert into tzb_thd (gl_djh,th_thrq,th_status,th_yfje) values ('CT7','2024-09-01',1,5)"));
  ExecSql(QStringLiteral("insert into tzb_thsp (gl_djh,gl_djh2,g_sn,th_sl) values ('CT7','CJ7','G1',1)"));

  RunSettlement(kDate, QDate(2025, 6, 1));

  // What XS7 may still return is what it sold less XT7: a deleted XT7 would let the same two
  // come back (and be credited) again.
  EXPECT_DOUBLE_EQ(SaleLeftToReturn(QStringLiteral("XS7")).value(QStringLiteral("G1|")), 8);
  EXPECT_EQ(RowCount("tzb_xsthd", "gl_djh='XT7'") + RowCount("tzb_xsthsp", "gl_djh='XT7'"), 2);
  EXPECT_EQ(RowCount("tzb_thd", "gl_djh='CT7'") + RowCount("tzb_thsp", "gl_djh='CT7'"), 2);
  EXPECT_EQ(RowCount("tzb_xsthd", "gl_djh='XT8'") + RowCount("tzb_xsthsp", "gl_djh='XT8'"), 0);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh='XS7'"), 1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh='XS7'"), 1);
  EXPECT_EQ(RowCount("tzb_planpd", "gl_djh='XS7'"), 1);
  EXPECT_EQ(RowCount("tzb_ckd", "gl_djh='CK7'") + RowCount("tzb_cksp", "gl_djh='CK7'"), 2);
  EXPECT_EQ(RowCount("tzb_jhd", "j_sn='CJ7'") + RowCount("tzb_jhsp", "j_sn='CJ7'"), 2);
  EXPECT_EQ(RowCount("tzb_rkd", "gl_djh='RK7'") + RowCount("tzb_rksp", "gl_djh='RK7'"), 2);
  for (const char* gone : {"tzb_lsxsd", "tzb_lsxssp", "tzb_ckd", "tzb_cksp"})
    EXPECT_EQ(RowCount(QString::fromLatin1(gone), QStringLiteral("gl_djh in ('XS8','CK8')")), 0) << gone;
  // XS1 and XS8 are settled sales (approved and closed); XS7 is not.
  EXPECT_EQ(nj("商品销售单", "nj_ds"), 2);
  EXPECT_EQ(nj("采购进货单", "nj_ds"), 1);
  EXPECT_EQ(nj("顾客退货单", "nj_ds"), 1);
  EXPECT_EQ(nj("采购退货单", "nj_ds"), 0);
}

// What a document not settled by the run still names stays with its lines and out of the
// summary: the source of a pending return (sale, receipt, requisition), an order with goods
// still to deliver or named by a sale that stays, and a repair record still at the factory.
TEST_F(SettleTest, WhatOpenBusinessNamesStaysOutOfTheSummary) {
  // Closed sale XS9 and receipt CJ9, each named by a return saved pending after the cut-off.
  sale("XS9", QStringLiteral("2024-07-01"), 1, 50, {5});
  ExecSql(QStringLiteral("insert into tzb_xsthd (gl_djh,th_xsrq,th_status) values ('XT9','2025-01-05',0),('XT8','2024-08-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_xsthsp (gl_djh,gl_djh2,g_sn,th_sl) values ('XT9','XS9','G1',1),('XT8','XS9','G1',2)"));
  ExecSql(QStringLiteral("insert into tzb_jhd (j_sn,j_jhrq,j_status,j_crk,j_yfje) values ('CJ9','2024-07-01',1,1,60)"));
  ExecSql(QStringLiteral("insert into tzb_jhsp (j_sn,g_sn,jh_sl,jh_rksl) values ('CJ9','G1',6,6)"));
  ExecSql(QStringLiteral("insert into tzb_thd (gl_djh,th_thrq,th_status) values ('CT9','2025-01-05',0)"));
  ExecSql(QStringLiteral("insert into tzb_thsp (gl_djh,gl_djh2,g_sn,th_sl) values ('CT9','CJ9','G1',2)"));
  // A requisition with a department return pending; another without.
  ExecSql(QStringLiteral("insert into tzb_bmlyd (gl_djh,ly_rq,ly_status,ly_flag) values ('LY9','2024-07-01',1,1),"
                         "('LY8','2024-07-01',1,1),('LT9','2025-01-05',0,2)"));
  ExecSql(QStringLiteral("insert into tzb_bmlysp (gl_djh,g_sn,ly_sl) values ('LY9','G1',3),('LY8','G1',3)"));
  ExecSql(QStringLiteral("insert into tzb_bmlysp (gl_djh,gl_djh2,g_sn,ly_sl) values ('LT9','LY9','G1',1)"));
  // Sales orders: XD9 with 2 still to deliver, XD8 delivered in full, XD7 delivered by a sale
  // that stays (pending); purchase order CD9 with goods still to arrive.
  ExecSql(QStringLiteral("insert into tzb_xsd (gl_djh,ls_xsrq,ls_status) values ('XD9','2024-07-01',1),"
                         "('XD8','2024-07-01',1),('XD7','2024-07-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_xssp (id2,gl_djh,g_sn,ls_sl,ls_cksl,ls_dhbz) values (901,'XD9','G1',5,3,0),"
                         "(902,'XD8','G1',5,5,1),(903,'XD7','G1',1,1,1)"));
  ExecSql(QStringLiteral("insert into tzb_lsxssp (gl_djh,g_sn,ls_sl,id3) values ('XS2','G1',1,903)"));
  ExecSql(QStringLiteral("insert into tzb_cgd (gl_djh,j_jhrq,j_status) values ('CD9','2024-07-01',1)"));
  ExecSql(QStringLiteral("insert into tzb_cgsp (id2,gl_djh,g_sn,jh_sl,jh_rksl,jh_qxsl) values (911,'CD9','G1',4,1,0)"));
  // Repairs: one still at the factory, one taken back.
  ExecSql(QStringLiteral("insert into tzb_fcwxd (wx_rq,kh_sn,g_sn,wx_sl,wx_zt) values ('2024-09-01','K1','G1',2,0),"
                         "('2024-09-01','K1','G1',3,1)"));

  RunSettlement(kDate, QDate(2025, 6, 1));

  const auto kept = [](const char* table, const char* col, const char* no) {
    return RowCount(QString::fromLatin1(table), QStringLiteral("%1=?").arg(QLatin1String(col)), {QString::fromLatin1(no)});
  };
  // The sources and what their limits read (XT8 counts against XS9), with their lines.
  EXPECT_EQ(kept("tzb_lsxsd", "gl_djh", "XS9") + kept("tzb_lsxssp", "gl_djh", "XS9"), 2);
  EXPECT_EQ(kept("tzb_xsthd", "gl_djh", "XT8") + kept("tzb_xsthsp", "gl_djh", "XT8"), 2);
  EXPECT_DOUBLE_EQ(SaleLeftToReturn(QStringLiteral("XS9")).value(QStringLiteral("G1|")), 3);
  EXPECT_EQ(kept("tzb_jhd", "j_sn", "CJ9") + kept("tzb_jhsp", "j_sn", "CJ9"), 2);
  EXPECT_EQ(kept("tzb_bmlyd", "gl_djh", "LY9") + kept("tzb_bmlysp", "gl_djh", "LY9"), 2);
  EXPECT_EQ(kept("tzb_bmlyd", "gl_djh", "LY8"), 0);
  EXPECT_EQ(kept("tzb_xsd", "gl_djh", "XD9") + kept("tzb_xssp", "gl_djh", "XD9"), 2);
  EXPECT_EQ(kept("tzb_xsd", "gl_djh", "XD7"), 1);
  EXPECT_EQ(kept("tzb_xsd", "gl_djh", "XD8") + kept("tzb_xssp", "gl_djh", "XD8"), 0);
  EXPECT_EQ(kept("tzb_cgd", "gl_djh", "CD9"), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_fcwxd")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_fcwxd"), QStringLiteral("wx_zt=0 and wx_sl=2")), 1);
  // The summary counts only what went: XS1 of the sales, CJ1 of the receipts, XD8 of the
  // orders, LY8, the repair taken back.
  EXPECT_EQ(nj("商品销售单", "nj_ds"), 1);
  EXPECT_EQ(nj("采购进货单", "nj_ds"), 1);
  EXPECT_EQ(nj("顾客退货单", "nj_ds"), 0);
  EXPECT_EQ(nj("销售订单", "nj_ds"), 1);
  EXPECT_EQ(nj("采购订单", "nj_ds"), 0);
  EXPECT_EQ(nj("部门领用单", "nj_ds"), 1);
  EXPECT_EQ(nj("返厂维修单", "nj_ds"), 1);
  EXPECT_NEAR(nj("返厂维修单", "nj_sl"), 3, 1e-9);
  // A second run counts the kept records again only once they go.
  RunSettlement(kDate, QDate(2025, 6, 1));
  EXPECT_EQ(nj("返厂维修单", "nj_ds"), 1);
}

TEST_F(SettleTest, QuestionsBackupAndSecondRun) {
  // No to the question: nothing happens.
  {
    DialogScript s;
    s.answer(MsgResult::No);
    EXPECT_FALSE(SettleWithQuestions(kDate, true));
    EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), 3);
    EXPECT_TRUE(QDir(ProgramDir()).entryList({QStringLiteral("*.DAT")}, QDir::Files).isEmpty());
  }
  // Yes: the checked copy in the program folder first, then the settlement.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(SettleWithQuestions(kDate, true));
    const QStringList copies = QDir(ProgramDir()).entryList({QStringLiteral("Quarrow(数据结算)*.DAT")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(s.texts().join(QLatin1Char('|')).contains(QStringLiteral("备份成功！备份文件保存在：")));
    EXPECT_EQ(s.lastText(), QStringLiteral("结算完成！"));
    EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), 2);
  }
  // The same date again asks first; the new summary rows with nothing in them are removed.
  {
    const int rows = RowCount(QStringLiteral("tzb_nj"));
    DialogScript s;
    s.answer(MsgResult::Yes);
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(SettlementAlreadyDone(kDate));
    EXPECT_TRUE(SettleWithQuestions(kDate, false));
    EXPECT_EQ(s.shown().front().text, QStringLiteral("2024-12-31日期已经结算过了，还要重新结算吗？"));
    EXPECT_EQ(RowCount(QStringLiteral("tzb_nj")), rows);
  }
}

TEST_F(SettleTest, FailedBackupStopsTheSettlement) {
  const QString home = ProgramDir();
  SetProgramDir(home + QStringLiteral("/no/such/folder"));
  DialogScript s;
  s.answer(MsgResult::Yes);
  const bool ran = SettleWithQuestions(kDate, true);
  SetProgramDir(home);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("备份失败")));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), 3);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist")), 9);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj")), 0);
}

TEST_F(SettleTest, AnErrorLeavesTheBooksAsTheyWere) {
  // A table missing late in the deletions fails the run part-way: nothing of it stays.
  ExecSql(QStringLiteral("drop table tzb_kdd"));
  EXPECT_ANY_THROW(RunSettlement(kDate));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd")), 3);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist")), 9);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 2);
}

// A cut-off after today would settle documents still to come, and today's would refuse every
// approval and till sale for the rest of the day; a run that found nothing is still known, so
// that the same date is asked about again.
TEST_F(SettleTest, TodayOrLaterIsRefusedAndAnEmptyRunStaysOnRecord) {
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(RunSettlement(QDate(2025, 6, 2), QDate(2025, 6, 1)), AppError);
  EXPECT_THROW(RunSettlement(QDate(2025, 6, 1), QDate(2025, 6, 1)), AppError);
  for (int days : {0, 1}) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    EXPECT_FALSE(SettleWithQuestions(QDate::currentDate().addDays(days), false));
    EXPECT_EQ(s.lastText(), QStringLiteral("结算日期必须早于今天！"));
    EXPECT_EQ(s.shown().size(), 1u);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);

  // Nothing dated on or before 2023-12-31.
  const QDate empty(2023, 12, 31);
  RunSettlement(empty, QDate(2025, 6, 1));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj")), 1);
  EXPECT_TRUE(SettlementAlreadyDone(empty));
  RunSettlement(empty, QDate(2025, 6, 1));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj")), 1);
  // A run that found something needs no empty row to be known.
  RunSettlement(kDate, QDate(2025, 6, 1));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj"), QStringLiteral("nj_year=? and coalesce(nj_ds,0)=0 and coalesce(nj_sl,0)=0"),
                     {kDate.toString(QStringLiteral("yyyy-MM-dd"))}),
            0);
}

// Settled books across a sale kept open (10 sold, 5 issued, 2 returned before the cut-off): the
// books still agree with themselves, what may still be returned is what it was, and the rest
// can be issued after the settlement.
TEST(SettleOpenSaleBooks, AKeptSaleKeepsItsReturnsAndTheBooksHold) {
  PostingDb db;
  TSessionState& ss = Session();
  ss.clear();
  ss.MoneyDecimals = 2;
  ss.QtyDecimals = 2;
  ss.TotalsDecimals = QStringLiteral("2");
  const TStockMoveSide& side = GoodsIssueSide();
  SeedAwaitingSource(db, side, QStringLiteral("2025-01-10"), 1, 200);
  const qint64 link = qint64(Num("select id2 from tzb_lsxssp where gl_djh='XS1'"));
  ASSERT_EQ(AddStockMoveLine(side, "CK1", link, 5, "admin", "2025-01-12"), "");
  ASSERT_EQ(SaveStockMoveHeader(side, {"CK1", "100001", "K1", "100001", "2025-01-12", {}}, "admin"), "");
  ASSERT_EQ(ApproveStockMove(side, "CK1", "admin"), "");
  DocHead h;
  h.no = QStringLiteral("XT1");
  h.date = QStringLiteral("2025-01-15");
  h.partner = QStringLiteral("K1");
  h.due = -16;
  ASSERT_FALSE(ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 2, 8, 1, 5, {}, -1, "XS1", link}}), "admin").isEmpty());
  LedgerCheckOptions open;
  open.allIssued = false;
  ASSERT_EQ(CheckLedgers(open).join('\n').toStdString(), "");
  const QMap<QString, double> left = SaleLeftToReturn(QStringLiteral("XS1"));

  RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 1));

  EXPECT_EQ(SaleLeftToReturn(QStringLiteral("XS1")), left);
  // The settlement folds every ledger row up to the cut-off into one opening row per goods and
  // warehouse: the kept sale and its issue have no ledger rows of their own, which the check
  // knows of settled books.
  EXPECT_EQ(CheckLedgers(open).join('\n').toStdString(), "");
  ASSERT_EQ(AddWholeSourceDoc(side, TLineScope::Draft("CK2"), "XS1", "admin"), 1);
  ASSERT_EQ(SaveStockMoveHeader(side, {"CK2", "100001", "K1", "100001", "2025-07-02", {}}, "admin"), "");
  ASSERT_EQ(ApproveStockMove(side, "CK2", "admin"), "");
  EXPECT_EQ(Num("select coalesce(ls_crk,0) from tzb_lsxsd where gl_djh='XS1'"), 1);
  EXPECT_EQ(CheckLedgers(open).join('\n').toStdString(), "");
}

// A sale and a receipt that returns saved pending after the cut-off name stay with their lines:
// both returns are approved after the settlement as they would be without it, and the books
// hold.
TEST(SettleOpenSaleBooks, PendingReturnsOfSettledSourcesAreApprovedAfterIt) {
  for (const char* costing : {"0", "1"}) {
    SCOPED_TRACE(costing);
    PostingDb db;
    TSessionState& ss = Session();
    ss.CostMethod = QString::fromLatin1(costing);
    ss.CurRoleSn = QStringLiteral("100001");
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.addGoods("G1", "G1", 5);
    EnsureMonthStockRows("2025-03");
    DocHead cj{"CJ1", "2025-03-01", "S1"};
    cj.due = cj.paid = 50;
    ASSERT_FALSE(ApprovePurchaseReceipt(db.saveReceipt(cj, {{"G1", 10, 5}}), "admin").isEmpty());
    DocHead xs{"XS1", "2025-03-05", "K1"};
    xs.due = xs.paid = 50;
    ASSERT_FALSE(ApproveSalesDoc(db.saveSale(xs, {{"G1", 5, 10, 1, 5}}), "admin").isEmpty());
    DocLine back{"G1", 1, 10, 1, 5};
    back.source = QStringLiteral("XS1");
    back.link = qint64(Num("select id2 from tzb_lsxssp where gl_djh='XS1'"));
    DocHead xt{"XT1", "2025-07-01", "K1"};
    xt.due = xt.paid = -10;
    const qint64 xtId = db.saveSalesReturn(xt, {back});
    DocLine sent{"G1", 2, 5};
    sent.source = QStringLiteral("CJ1");
    sent.link = qint64(Num("select id2 from tzb_jhsp where j_sn='CJ1'"));
    DocHead ct{"CT1", "2025-07-01", "S1"};
    ct.due = ct.paid = -10;
    const qint64 ctId = db.savePurchaseReturn(ct, {sent});
    LedgerCheckOptions o;
    o.fifo = ss.CostMethod == QLatin1String("1");
    ASSERT_EQ(CheckLedgers(o).join('\n').toStdString(), "");

    RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 2));

    EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
    EXPECT_EQ(Num("select coalesce(sum(nj_ds),0) from tzb_nj where nj_xm in ('商品销售单','采购进货单')"), 0);
    EXPECT_EQ(ApproveSalesReturn(xtId, "admin"), "XT1");
    EXPECT_EQ(ApprovePurchaseReturn(ctId, "admin"), "CT1");
    EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 4);
    EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
  }
}

// Settled books hold a document dated up to the cut-off in the carried opening rows only:
// cancelling its approval would leave its goods and money there while it stands pending again.
// Refused, whether the other workstation settled while the cancellation was being asked or
// before; a document dated after the cut-off is cancelled as ever.
TEST(SettleOpenSaleBooks, CancellingADocumentTheSettlementFoldedIsRefused) {
  PostingDb db;
  TSessionState& ss = Session();
  ss.clear();
  ss.CurOperatorName = QStringLiteral("admin");
  ss.CurRoleSn = QStringLiteral("100001");
  ss.MoneyDecimals = 2;
  ss.QtyDecimals = 2;
  ss.TotalsDecimals = QStringLiteral("2");
  const TStockMoveSide& side = GoodsIssueSide();
  SeedAwaitingSource(db, side, QStringLiteral("2025-01-10"), 1, 200);
  const qint64 link = qint64(Num("select id2 from tzb_lsxssp where gl_djh='XS1'"));
  ASSERT_EQ(AddStockMoveLine(side, "CK1", link, 5, "admin", "2025-01-12"), "");
  ASSERT_EQ(SaveStockMoveHeader(side, {"CK1", "100001", "K1", "100001", "2025-01-12", {}}, "admin"), "");
  ASSERT_EQ(ApproveStockMove(side, "CK1", "admin"), "");
  DocHead h;
  h.no = QStringLiteral("XT1");
  h.date = QStringLiteral("2025-01-15");
  h.partner = QStringLiteral("K1");
  h.due = -16;
  ASSERT_FALSE(ApproveSalesReturn(db.saveSalesReturn(h, {{"G1", 2, 8, 1, 5, {}, -1, "XS1", link}}), "admin").isEmpty());
  const auto refusal = [](const char* no) {
    return QStringLiteral("单据") + QString::fromLatin1(no) +
           QStringLiteral("的日期在数据结算日期2025-06-30及之前，其账目已结转为期初数据，不能取消审核！");
  };
  LedgerCheckOptions open;
  open.allIssued = false;
  {
    TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
    DialogScript s;
    s.answer(MsgResult::Yes);
    ss.UnpostResult.clear();
    OnNextWrite settle(db.dm(), second, [] { RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 1)); });
    UnpostSalesReturn(QStringLiteral("XT1"));
    EXPECT_TRUE(settle.fired());
    EXPECT_NE(ss.UnpostResult, QStringLiteral("ok"));
    EXPECT_EQ(s.lastText(), refusal("XT1"));
  }
  EXPECT_EQ(Num("select th_status from tzb_xsthd where gl_djh='XT1'"), 1);
  const QString settled = DatabaseSnapshot();
  {
    // Settled before the cancellation: refused before its question.
    DialogScript s;
    ss.UnpostResult.clear();
    UnpostSalesReturn(QStringLiteral("XT1"));
    EXPECT_NE(ss.UnpostResult, QStringLiteral("ok"));
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.lastText(), refusal("XT1"));
  }
  EXPECT_EQ(UnapproveStockMove(side, QStringLiteral("CK1")), refusal("CK1"));
  EXPECT_EQ(DatabaseSnapshot(), settled);
  EXPECT_EQ(CheckLedgers(open).join('\n').toStdString(), "");

  ASSERT_EQ(AddWholeSourceDoc(side, TLineScope::Draft("CK2"), "XS1", "admin"), 1);
  ASSERT_EQ(SaveStockMoveHeader(side, {"CK2", "100001", "K1", "100001", "2025-07-02", {}}, "admin"), "");
  ASSERT_EQ(ApproveStockMove(side, "CK2", "admin"), "");
  EXPECT_EQ(UnapproveStockMove(side, QStringLiteral("CK2")), "");
  EXPECT_EQ(CheckLedgers(open).join('\n').toStdString(), "");
}

// A pending document dated up to a settlement's cut-off stays pending through the settlement;
// approving it afterwards would post beside the carried opening rows that already hold that
// period's end. Refused inside every approval, whether the other workstation settled while the
// approval began or before; one dated after the cut-off is approved as ever.
TEST(SettleOpenSaleBooks, ApprovingADocumentDatedUpToTheCutoffIsRefused) {
  PostingDb db;
  TSessionState& ss = Session();
  ss.clear();
  ss.MoneyDecimals = 2;
  ss.QtyDecimals = 2;
  ss.TotalsDecimals = QStringLiteral("2");
  const TStockMoveSide& side = GoodsIssueSide();
  SeedAwaitingSource(db, side, QStringLiteral("2025-01-10"), 1, 200);
  // As the sales save marks a sale whose goods are still to issue (the fixture leaves it NULL).
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_crk=0 where gl_djh='XS1'"));
  DocHead h;
  h.no = QStringLiteral("XS2");
  h.date = QStringLiteral("2025-02-01");
  h.partner = QStringLiteral("K1");
  h.due = 24;
  const qint64 sale = db.saveSale(h, {{"G1", 3, 8, 1, 5, {}, 0}});
  const qint64 link = qint64(Num("select id2 from tzb_lsxssp where gl_djh='XS1'"));
  ASSERT_EQ(AddStockMoveLine(side, "CK1", link, 5, "admin", "2025-01-12"), "");
  ASSERT_EQ(SaveStockMoveHeader(side, {"CK1", "100001", "K1", "100001", "2025-01-12", {}}, "admin"), "");
  TMoveInput move;
  move.account = QStringLiteral("现金");
  move.amount = 30;
  move.handler = QStringLiteral("张三");
  move.date = QDate(2025, 3, 1);
  const QString out = AddMove(move);
  const auto refusal = [](const QString& no) {
    return QStringLiteral("单据") + no +
           QStringLiteral("的日期在数据结算日期2025-06-30及之前，该期间的账目已结转为期初数据，不能审核！");
  };
  LedgerCheckOptions open;
  open.allIssued = false;
  {
    TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
    OnNextWrite settle(db.dm(), second, [] { RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 1)); });
    try {
      ApproveSalesDoc(sale, QStringLiteral("admin"));
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), refusal(QStringLiteral("XS2")));
    }
    EXPECT_TRUE(settle.fired());
  }
  const QString settled = DatabaseSnapshot();
  EXPECT_EQ(ApproveStockMove(side, QStringLiteral("CK1"), QStringLiteral("admin")).toStdString(),
            refusal(QStringLiteral("CK1")).toStdString());
  try {
    ApproveMove(out);
    ADD_FAILURE() << "approved";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), refusal(out));
  }
  EXPECT_EQ(DatabaseSnapshot(), settled);
  EXPECT_EQ(CheckLedgers(open).join('\n').toStdString(), "");

  // After the cut-off: approved.
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_xsrq='2025-07-02' where gl_djh='XS2'"));
  EXPECT_EQ(ApproveSalesDoc(sale, QStringLiteral("admin")), QStringLiteral("XS2"));
  EXPECT_EQ(CheckLedgers(open).join('\n').toStdString(), "");
}

// A place carried into an opening row keeps its average when a walk passes over that row
// again (a cost synchronisation from before the cut-off, a loss dated after it): the row weighs
// its stock at its average. Weighing its rounded value, 0.1 at 2.38 (worth 0.24) came back as
// 2.40, and 7 at 2.37 (worth 17 with totals kept to whole units) as 2.43.
TEST(SettleFractionalStock, ACarriedPlaceKeepsItsAverageThroughTheNextWalk) {
  const struct {
    const char* name;
    const char* totals;
    double qty;
  } cases[] = {{"a tenth left", "2", 0.1}, {"totals in whole units", "0", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PostingDb db;
    TSessionState& ss = Session();
    ss.CurRoleSn = QStringLiteral("100001");
    ss.TotalsDecimals = QString::fromLatin1(c.totals);
    db.addGoods("G1", "螺丝", 2.37);
    db.openingStock("G1", "100001", "2025-01-01", c.qty + 1, 2.37);
    EnsureMonthStockRows("2025-02");
    posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G1"}, {"bs_sl", 1}, {"bs_dj", 2.37}, {"bs_zje", 2.37},
                                    {"a_name", "admin"}});
    ApproveLossOverflow("BS", posting::InsertRow("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-01-10"},
                                                            {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                        "admin");
    const double average = Num("select gl_pjjj from tzb_goodslist where gl_djh='BS1'");
    RunSettlement(QDate(2025, 1, 31), QDate(2025, 6, 1));
    LedgerCheckOptions o;
    o.totalsDecimals = ss.TotalsDecimals.toInt();
    EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
    RunCostSync({{"G1", "100001"}}, true, "2025-01-01");
    posting::InsertRow("tzb_bssp", {{"gl_djh", "BS2"}, {"g_sn", "G1"}, {"bs_sl", c.qty / 2}, {"bs_dj", 2.37},
                                    {"bs_zje", 2.37 * c.qty / 2}, {"a_name", "admin"}});
    ApproveLossOverflow("BS", posting::InsertRow("tzb_bsd", {{"gl_djh", "BS2"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-02-10"},
                                                            {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
                        "admin");
    EXPECT_DOUBLE_EQ(Num("select gl_pjjj from tzb_goodslist where gl_flag='qc'"), average);
    EXPECT_DOUBLE_EQ(Num("select gl_pjjj from tzb_goodslist where gl_djh='BS2'"), average);
    EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), average);
    EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
  }
}

TEST(SettleDates, DefaultDateAndWarning) {
  EXPECT_EQ(DefaultSettlementDate(QDate(2025, 3, 15)), QDate(2024, 12, 31));
  EXPECT_EQ(DefaultSettlementDate(QDate(2025, 12, 31)), QDate(2024, 12, 31));
  EXPECT_EQ(SettlementCutoff(QDate(2024, 12, 31)), kCut);
  EXPECT_EQ(SettlementWarningText(QDate(2024, 12, 31)), QStringLiteral("将删除： 2024-12-31 及该日期之前的全部数据！"));
}

TEST_F(SettleTest, DialogSettlesAndListsTheSummary) {
  TF_Nzjs dlg;
  EXPECT_EQ(dlg.dtp->date(), DefaultSettlementDate(QDate::currentDate()));
  EXPECT_TRUE(dlg.chkBackup->isChecked());
  EXPECT_EQ(dlg.grid->rowCount(), 0);
  dlg.dtp->setDate(kDate);
  DialogScript s;
  s.answer(MsgResult::Yes);
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("结算完成！"));
  EXPECT_TRUE(dlg.btnOK->isEnabled());
  EXPECT_EQ(dlg.grid->rowCount(), RowCount(QStringLiteral("tzb_nj")));
  EXPECT_GT(dlg.grid->rowCount(), 0);
  // Deleting one summary row asks first.
  dlg.grid->setCurrentRow(0);
  s.answer(MsgResult::Yes);
  const int rows = dlg.grid->rowCount();
  dlg.btnDelClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("您确定要删除当前选中的数据吗？"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_nj")), rows - 1);
}

}  // namespace
