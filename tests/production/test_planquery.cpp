// The plan window's two queries over approved plans.
#include "production/planquery.h"
#include "prodfixture.h"

#include <gtest/gtest.h>

namespace {

class PlanQueryTest : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    plan("PLA", "OA", "2026-03-01", "100001", 1);
    plan("PLB", "OB", "2026-03-31", "100002", 1);
    plan("PLC", "OC", "2026-03-15", "100001", 0);  // pending: never read
    plan("PLD", "OD", "2026-04-01", "100001", 1);  // after the range
    line("PLA", "P1", 4, 4);
    line("PLB", "P1", 2, 0);
    line("PLA", "P2", 3, 3);
    line("PLC", "P2", 9, 0);
    line("PLD", "P2", 9, 0);
    // Materials: M1 needs 10 outstanding against a stock of 10; M2 5 against 2; M3 is done.
    material("PLA", "P1", "M1", 12, 2, "100002");
    material("PLB", "P1", "M2", 5, 0, "100001");
    material("PLA", "P2", "M3", 6, 6, "100002");
    material("PLC", "P2", "M2", 50, 0, "100001");
    ExecSql("update tzb_goods set g_kc=10 where g_sn='M1'");
    ExecSql("update tzb_goods set g_kc=2 where g_sn='M2'");
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('M1','100002',10), ('M3','100002',0)");
  }
  static void plan(const QString& no, const QString& order, const QString& date, const QString& dept, int status) {
    ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_rq, jg_jhrq, de_sn, jg_status) values (?,?,?,?,?,?)",
            {no, order, date, "2026-05-01", dept, status});
  }
  static void line(const QString& no, const QString& product, double qty, double done) {
    ExecSql("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_scsl) values (?,?,?,?)", {no, product, qty, done});
  }
  static void material(const QString& no, const QString& product, const QString& m, double need, double done,
                       const QString& wh) {
    ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_zsl, pl_jgzsl, ck_sn) values (?,?,?,1,2,?,?,?)",
            {no, product, m, need, done, wh});
  }
  static QStringList rows(TQuery& q, const QStringList& fields) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
      QStringList parts;
      for (const QString& f : fields) parts << q.text(f);
      out << parts.join('/');
    }
    return out;
  }
  static TPlanQueryFilter march() {
    TPlanQueryFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    return f;
  }
};

TEST_F(PlanQueryTest, SummaryIsUnfinishedBySummedQuantitiesAndDeliveredShowsTheRest) {
  TPlanQueryFilter f = march();
  TQuery q;
  PlanSummary(q, f);
  // P1 is unfinished over both plans (6 > 4) although PLA's line is finished.
  EXPECT_EQ(rows(q, {"g_sn", "jhs", "ysc", "wsc"}), QStringList({"P1/6/4/2"}));
  f.delivered = true;
  PlanSummary(q, f);
  EXPECT_EQ(rows(q, {"g_sn", "jhs", "ysc", "wsc"}), QStringList({"P2/3/3/0"}));
  // Per line: unfinished or finished, newest number first.
  f.delivered = false;
  PlanDocs(q, f);
  EXPECT_EQ(rows(q, {"gl_djh", "g_sn", "sysl"}), QStringList({"PLB/P1/2"}));
  f.delivered = true;
  PlanDocs(q, f);
  EXPECT_EQ(rows(q, {"gl_djh", "g_sn"}), QStringList({"PLA/P1", "PLA/P2"}));
}

TEST_F(PlanQueryTest, FiltersOnDepartmentTextAndDeliveryDate) {
  TPlanQueryFilter f = march();
  f.delivered = true;
  f.dept = "100002";
  TQuery q;
  PlanDocs(q, f);
  EXPECT_TRUE(rows(q, {"gl_djh"}).isEmpty());
  f.dept.clear();
  f.text = "OA";
  f.delivered = false;
  PlanSummary(q, f);
  EXPECT_TRUE(rows(q, {"g_sn"}).isEmpty());  // OA alone: P1 4 of 4 done
  f.text = "%";
  PlanSummary(q, f);
  EXPECT_TRUE(rows(q, {"g_sn"}).isEmpty());
  f.text.clear();
  f.byDeliveryDate = true;  // every plan delivers on 2026-05-01
  PlanSummary(q, f);
  EXPECT_TRUE(rows(q, {"g_sn"}).isEmpty());
  f.from = f.to = QDate(2026, 5, 1);
  PlanSummary(q, f);
  EXPECT_EQ(rows(q, {"g_sn", "jhs"}), QStringList({"P1/6", "P2/12"}));  // PLD joins by its delivery date
}

TEST_F(PlanQueryTest, MaterialGridsOfThePlanQueryNeedAStockRowInTheLinesWarehouse) {
  TQuery q;
  PlanDocMaterials(q, "PLB", "P1");
  EXPECT_TRUE(rows(q, {"pl_gsn"}).isEmpty());  // M2 has no stock row in 100001
  PlanDocMaterials(q, "PLA", "P1");
  EXPECT_EQ(rows(q, {"pl_gsn", "sysl", "kc_sl"}), QStringList({"M1/10/10"}));
  PlanSummaryMaterials(q, march(), "P1");
  EXPECT_EQ(rows(q, {"gl_djh", "pl_gsn"}), QStringList({"PLA/M1"}));
}

TEST_F(PlanQueryTest, MaterialNeedsAndTheShortOnlyFilter) {
  TMaterialQueryFilter f;
  f.from = QDate(2026, 3, 1);
  f.to = QDate(2026, 3, 31);
  TQuery q;
  MaterialSummary(q, f);
  // M2 counts without a stock row; the pending plan's 50 do not.
  EXPECT_EQ(rows(q, {"pl_gsn", "xqzs", "yjh", "wjh", "g_kc"}),
            QStringList({"M1/12/2/10/10", "M2/5/0/5/2", "M3/6/6/0/0"}));
  f.shortOnly = true;  // M1's need equals its stock, M3 is done
  MaterialSummary(q, f);
  EXPECT_EQ(rows(q, {"pl_gsn"}), QStringList({"M2"}));
  f.shortOnly = false;
  f.text = "P2";  // the product's code
  MaterialSummary(q, f);
  EXPECT_EQ(rows(q, {"pl_gsn"}), QStringList({"M3"}));
  f.text = "木板";  // detail: the material's name
  MaterialDetail(q, f);
  EXPECT_EQ(rows(q, {"gl_djh", "cp_name", "pl_gsn", "wjh"}), QStringList({"PLA/桌子/M1/10"}));
}

}  // namespace
