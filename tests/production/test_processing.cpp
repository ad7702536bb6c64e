// Processing orders: the approval's posting (products in, materials out, wages, cost, month rows,
// FIFO layers, plan progress) in both receipt modes and both cost methods, its refusals with
// nothing written, and the cancel that restores every figure.
#include "base/datamodule.h"
#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "prodfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kDay = QStringLiteral("2025-03-10");

struct JgMaterial {
  QString goods;
  double perUnit;
  double cost;
  QString warehouse = QStringLiteral("100002");
};
struct JgProduct {
  QString goods;
  double qty;
  double unitCost;
  double labour = 0;
  QString order;
  QList<JgMaterial> materials;
};

// A pending processing order as the window saves it: header, product lines and material lines.
qint64 SaveProcessing(const QString& no, const QList<JgProduct>& products, const QString& dept = "100002",
                      const QString& handler = "100001") {
  for (const JgProduct& p : products) {
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
            "pl_flag, a_name) values (?,?,?,?,?,?,?,?,0,0,'1','admin')",
            {no, p.goods, p.qty, p.unitCost, p.unitCost * p.qty, p.labour, p.labour * p.qty, p.order});
    for (const JgMaterial& m : p.materials)
      ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, "
              "a_name) values (?,?,?,?,?,?,?,?,?,'1','admin')",
              {no, p.goods, m.goods, m.perUnit, m.cost, m.perUnit * m.cost, m.perUnit * p.qty,
               m.perUnit * m.cost * p.qty, m.warehouse});
  }
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_note, jg_status, jg_checker, jg_chkrq, u_sn, "
          "a_name) values (?,'100001',?,?,'备注',0,'','',?,'admin')",
          {no, dept, kDay, handler});
  return LastInsertId().toLongLong();
}

// Every figure an approval writes, as text: equal before approval and after its cancel. Stock rows
// left empty and the last cost of goods without stock are not figures of the books.
QString Books() {
  QString out;
  const char* tables[][2] = {
      {"tzb_kcsp", "g_sn, ck_sn, round(kc_sl,6), round(kc_zsl,6), round(kc_cbj,6) from tzb_kcsp where kc_zsl<>0 or kc_sl<>0"},
      {"tzb_goods", "g_sn, round(g_kc,6), case when g_kc<>0 then round(g_pjjj,6) end, g_cgpl"},
      {"tzb_kcjs", "js_rq, ck_sn, round(js_sl,6), round(js_zje,6)"},
      {"tzb_goodslist", "gl_flag, gl_djh, g_sn, ck_sn, gl_sl, gl_kc, gl_pjjj"},
      {"tzb_rklist", "gl_djh, g_sn, gl_sl, gl_sysl"},
      {"tzb_cklist", "gl_djh, g_sn, gl_sl"},
      {"tzb_yyfy", "gl_djh, fy_je"},
      {"tzb_planlb", "gl_djh, g_sn, coalesce(jg_scsl,0)"},
      {"tzb_planpl", "gl_djh, pl_gsn, coalesce(pl_jgzsl,0)"},
      {"tzb_scjgd", "gl_djh, jg_status, jg_checker"}};
  for (const auto& t : tables) {
    TQuery q;
    const QString cols = QString::fromLatin1(t[1]);
    OpenQuery(q, QStringLiteral("select ") + cols + (cols.contains(" from ") ? QString() : " from " + QString::fromLatin1(t[0])) +
                     " order by id");
    out += QString::fromLatin1(t[0]) + ":";
    for (const QVariantList& r : q.rows()) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      out += cells.join(',') + ";";
    }
    out += "\n";
  }
  return out;
}

void ExpectClean(bool fifo, bool receiptMode) {
  LedgerCheckOptions o;
  o.fifo = fifo;
  o.allIssued = !receiptMode;
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
}

bool Unpost(const QString& no) {
  DialogScript script;
  script.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  UnpostProcessingOrder(no);
  return Session().UnpostResult == "ok";
}

class ProcessingPostTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
  ProductionDb db;
  bool receiptMode = false, fifo = false;
  void SetUp() override {
    std::tie(receiptMode, fifo) = GetParam();
    TSessionState& s = Session();
    s.ProcessingReceiptEnabled = receiptMode ? "1" : "0";
    s.CostMethod = fifo ? "1" : "0";
    s.ProductionPlanEnabled = "1";
    s.LabourCostIntoCost = "1";
    s.AllowZeroStockOut = "0";
    db.openingStock("M1", "100002", "2025-01-01", 100, 10);
    db.openingStock("M2", "100001", "2025-01-01", 50, 1);
    db.openingStock("S1", "100002", "2025-01-01", 20, 3);
    for (const auto& [g, p] : {std::pair{"M1", 10.0}, std::pair{"M2", 1.0}, std::pair{"S1", 3.0}})
      ExecSql("update tzb_goods set g_pjjj=? where g_sn=?", {p, g});
    EnsureMonthStockRows("2025-03");
    ExecSql("update tzb_goods set g_rgf=2 where g_sn='P1'");
    ExecSql("update tzb_goods set g_rgf=0 where g_sn='P2'");
    // An approved plan of order MO-1: 2 tables (M1 ×2 each) and 10 chairs.
    ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_status) values ('PL1','MO-1',1)");
    ExecSql("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_scsl) values ('PL1','P1',2,0), ('PL1','P2',10,0)");
    ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_jgzsl) values ('PL1','P1','M1',2,4,0)");
  }
  // P1 × 3: M1 2 @ 10 from the material store, M2 1 @ 1 from the main store; P2 × 2: S1 1 @ 3,
  // a labour price on the line but none on the goods.
  qint64 order(const QString& no = "JG250310001") {
    return SaveProcessing(no, {{"P1", 3, 21, 1.5, "MO-1", {{"M1", 2, 10}, {"M2", 1, 1, "100001"}}},
                               {"P2", 2, 3, 4, "MO-1", {{"S1", 1, 3}}}});
  }
};

TEST_P(ProcessingPostTest, ApprovalPostsProductsMaterialsWagesCostAndPlanAndCancelRestoresAll) {
  const qint64 id = order();
  const QString before = Books();
  ASSERT_EQ(ApproveProcessingOrder(id, "boss"), "JG250310001");
  ExpectClean(fifo, receiptMode);

  // Ledger rows: products at material cost plus labour, materials out at their cost.
  EXPECT_EQ(Text("select group_concat(r, ' ') from (select gl_flag||':'||g_sn||':'||ck_sn||':'||gl_sl||':'||gl_dj||':'||"
                 "gl_zje||':'||gl_sysl||':'||ghs_sn||':'||u_name as r from tzb_goodslist where gl_djh='JG250310001' "
                 "order by id)"),
            "jg:P1:100001:3:22.5:67.5:3:100002:默认员工 jg:P2:100001:2:7:14:2:100002:默认员工 "
            "pl:M1:100002:-6:10:-60:6:100002:默认员工 pl:M2:100001:-3:1:-3:3:100002:默认员工 "
            "pl:S1:100002:-2:3:-6:2:100002:默认员工");
  // Products raise the current stock only when no receipt follows; the book stock always.
  const double in = receiptMode ? 0 : 3;
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), in);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 3);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='P1'"), in);
  EXPECT_DOUBLE_EQ(Num("select jg_rksl from tzb_scjgdlb where g_sn='P1'"), in);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), 94);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M2' and ck_sn='100001'"), 47);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='P1'"), 22.5);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='M1'"), 10);
  // Month rows of both warehouses follow the book stock the ledger keeps, also while the
  // products wait for their receipt into the current stock (as the month-end rebuild makes them).
  EXPECT_DOUBLE_EQ(Num("select js_zje from tzb_kcjs where js_rq='2025-03' and ck_sn='100002'"), 1060 - 60 - 6);
  EXPECT_DOUBLE_EQ(Num("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100001'"), 50 - 3 + 3 + 2);
  // Wages only for goods with a labour fee, from the goods' fee.
  EXPECT_EQ(Text("select group_concat(fy_je||'/'||fy_lx||'/'||de_sn, ' ') from tzb_yyfy where gl_djh='JG250310001'"),
            "-6/应付工资/100002");
  // The plan: P1 capped at 2, its material at 4; P2 2 of 10.
  EXPECT_EQ(Text("select group_concat(g_sn||'='||jg_scsl, ' ') from tzb_planlb where gl_djh='PL1'"), "P1=2 P2=2");
  EXPECT_DOUBLE_EQ(Num("select pl_jgzsl from tzb_planpl where gl_djh='PL1'"), 4);
  if (fifo) {
    // The layer carries the material cost only.
    EXPECT_EQ(Text("select gl_dj||'/'||gl_sl||'/'||gl_zje from tzb_rklist where gl_djh='JG250310001' and g_sn='P1'"),
              "21/3/63");
    EXPECT_DOUBLE_EQ(Num("select sum(gl_sl) from tzb_cklist where gl_djh='JG250310001' and g_sn='M1'"), 6);
  }

  ASSERT_TRUE(Unpost("JG250310001"));
  ExpectClean(fifo, receiptMode);
  EXPECT_EQ(Books().toStdString(), before.toStdString());
  // Approved again after the cancel: the same books as the first time.
  ASSERT_EQ(ApproveProcessingOrder(id, "boss"), "JG250310001");
  ExpectClean(fifo, receiptMode);
  EXPECT_EQ(Text("select group_concat(g_sn||'='||jg_scsl, ' ') from tzb_planlb where gl_djh='PL1'"), "P1=2 P2=2");
}

// 上次进价 and the purchase count are the receipts' own: the materials leaving (last bought at 56,
// twice, though they leave at their average cost 10) keep both; the products entering take
// their cost and one count more; the cancel takes back only what the approval gave.
TEST_P(ProcessingPostTest, MaterialsKeepTheirLastPurchasePriceAndCountProductsTakeTheirCost) {
  ExecSql("update tzb_goods set g_scjj=56, g_cgpl=2 where g_sn in ('M1','M2','S1')");
  ExecSql("update tzb_goods set g_scjj=0, g_cgpl=0 where g_sn in ('P1','P2')");
  const qint64 id = order();
  ASSERT_EQ(ApproveProcessingOrder(id, "boss"), "JG250310001");
  EXPECT_EQ(Text("select group_concat(g_sn||'='||g_scjj||'/'||g_cgpl, ' ') from (select * from tzb_goods where g_sn "
                 "in ('M1','M2','S1','P1','P2') order by g_sn)"),
            "M1=56/2 M2=56/2 P1=22.5/1 P2=7/1 S1=56/2");
  ASSERT_TRUE(Unpost("JG250310001"));
  EXPECT_EQ(Text("select group_concat(g_sn||'='||g_cgpl, ' ') from (select * from tzb_goods where g_sn "
                 "in ('M1','M2','S1','P1','P2') order by g_sn)"),
            "M1=2 M2=2 P1=0 P2=0 S1=2");
  ExpectClean(fifo, receiptMode);
}

TEST_P(ProcessingPostTest, CancelOfOneOrderKeepsAnotherOrdersShareAboveThePlan) {
  // Two orders of 3 tables each against a plan of 2: cancelling one leaves the plan full.
  order("JG250310001");
  const qint64 second = SaveProcessing("JG250310002", {{"P1", 3, 21, 0, "MO-1", {{"M1", 2, 10}}}});
  ApproveProcessingOrder(QueryNumber("select id from tzb_scjgd where gl_djh='JG250310001'"), "boss");
  ApproveProcessingOrder(second, "boss");
  ASSERT_TRUE(Unpost("JG250310001"));
  EXPECT_EQ(Text("select group_concat(g_sn||'='||jg_scsl, ' ') from tzb_planlb where gl_djh='PL1'"), "P1=2 P2=0");
  EXPECT_DOUBLE_EQ(Num("select pl_jgzsl from tzb_planpl where gl_djh='PL1'"), 4);
  ASSERT_TRUE(Unpost("JG250310002"));
  EXPECT_EQ(Text("select group_concat(g_sn||'='||jg_scsl, ' ') from tzb_planlb where gl_djh='PL1'"), "P1=0 P2=0");
  ExpectClean(fifo, receiptMode);
}

INSTANTIATE_TEST_SUITE_P(ReceiptAndFifo, ProcessingPostTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Receipt" : "Direct") +
                                  (std::get<1>(info.param) ? "Fifo" : "Average");
                         });

class ProcessingRefusalTest : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    Session().AllowZeroStockOut = "1";
    db.openingStock("M1", "100002", "2025-01-01", 100, 10);
  }
};

TEST_F(ProcessingRefusalTest, ADamagedOrderIsRefusedNamingWhatIsMissingWithNothingWritten) {
  struct Case {
    const char* name;
    QList<JgProduct> products;
    QString dept, handler;
    QString wants;
  };
  const QList<Case> cases = {
      {"product twice", {{"P1", 1, 20, 0, "", {{"M1", 2, 10}}}, {"P1", 2, 20, 0, "", {}}}, "100002", "100001", "P1"},
      {"material warehouse", {{"P1", 1, 20, 0, "", {{"M1", 2, 10, "999999"}}}}, "100002", "100001", "999999"},
      {"material goods", {{"P1", 1, 20, 0, "", {{"NOPE", 2, 10}}}}, "100002", "100001", "NOPE"},
      {"department", {{"P1", 1, 20, 0, "", {{"M1", 2, 10}}}}, "DX", "100001", "DX"},
      {"handler", {{"P1", 1, 20, 0, "", {{"M1", 2, 10}}}}, "100002", "UX", "UX"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString no = QString("JG2503100%1").arg(++n, 2, 10, QChar('0'));
    const qint64 id = SaveProcessing(no, c.products, c.dept, c.handler);
    const QString before = DatabaseSnapshot();
    try {
      ApproveProcessingOrder(id, "boss");
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().contains(c.wants)) << e.message().toStdString();
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(ProcessingRefusalTest, AProductLineOfNoQuantityIsRefusedWithTheLineDialogsMessage) {
  // Product lines reach the order by plan imports and pending-line edits as well as the dialog;
  // NaN is stored as an empty figure.
  const double quantities[] = {0, -2, std::numeric_limits<double>::quiet_NaN()};
  int n = 0;
  for (const double q : quantities) {
    SCOPED_TRACE(q);
    const QString no = QString("JG2503100%1").arg(++n, 2, 10, QChar('0'));
    const qint64 id =
        SaveProcessing(no, {{"P2", 1, 20, 0, "", {{"M1", 1, 10}}}, {"P1", std::isnan(q) ? 1 : q, 20, 0, "", {{"M1", 2, 10}}}});
    // The data module binds no NaN: the empty figure it used to leave is planted as such.
    if (std::isnan(q)) ExecSql("update tzb_scjgdlb set jg_sl=NULL where gl_djh=? and g_sn='P1'", {no});
    const QString before = DatabaseSnapshot();
    try {
      ApproveProcessingOrder(id, "boss");
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), posting::kQtyNotAboveZero);
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
    ExecSql("delete from tzb_scjgd where gl_djh=?", {no});
  }
  EXPECT_EQ(ApproveProcessingOrder(SaveProcessing("JG250310009", {{"P1", 1, 20, 0, "", {{"M1", 2, 10}}}}), "boss"),
            "JG250310009");
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

TEST_F(ProcessingRefusalTest, MaterialsShortStopTheApprovalUnlessShortStockIsAllowed) {
  Session().AllowZeroStockOut = "0";
  const qint64 id = SaveProcessing("JG250310001", {{"P1", 60, 20, 0, "", {{"M1", 2, 10}}}});
  const QString before = DatabaseSnapshot();
  EXPECT_THROW(ApproveProcessingOrder(id, "boss"), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  Session().AllowZeroStockOut = "1";  // the window has asked
  EXPECT_EQ(ApproveProcessingOrder(id, "boss"), "JG250310001");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), -20);
}

}  // namespace

namespace {

// A product comes in worth what its material lines took out, also where its unit cost has more
// decimals than money has; a material line of a positive bill whose quantity keeps to 0 is
// refused with the quantity's message, nothing written.
TEST_F(ProcessingRefusalTest, ProductsComeInWorthWhatTheirMaterialsTookOut) {
  // 0.0125 of M1 at 10 a product: 0.125 each, 125 for 1,000 (not 0.13 × 1,000).
  ASSERT_EQ(ApproveProcessingOrder(SaveProcessing("JG250310001", {{"P1", 1000, 0.13, 0, "", {{"M1", 0.0125, 10}}}}), "boss"),
            "JG250310001");
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='JG250310001' and gl_flag='jg'"), 125, 1e-9);
  EXPECT_NEAR(QueryNumber("select gl_je from tzb_goodslist where gl_djh='JG250310001' and gl_flag='pl'"), -125, 1e-9);
  EXPECT_NEAR(QueryNumber("select jg_cb from tzb_scjgdlb where gl_djh='JG250310001'"), 0.125, 1e-9);
  QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();

  // A bill of 0.004 for one product keeps to 0 at two quantity decimals, as the line dialog stores it.
  const qint64 id = SaveProcessing("JG250310002", {{"P1", 1, 4, 0, "", {{"M1", 0.004, 1000}}}});
  ExecSql("update tzb_scjgdpl set pl_zsl=0, pl_zcb=0 where gl_djh='JG250310002'");
  const QString before = DatabaseSnapshot();
  try {
    ApproveProcessingOrder(id, "boss");
    ADD_FAILURE() << "approved";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), posting::kQtyNotAboveZero);
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

}  // namespace
