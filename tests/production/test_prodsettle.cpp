// Production business open across a year-end settlement: a processing order whose products are
// not all received (their receipt pending, or still to come) stays with its lines, so that the
// receipts after the settlement take in what they would without it; and a product made before the
// cut-off can still be returned to production, as the return's picker offers goods made in the
// warehouse.
#include "base/datamodule.h"
#include "document/docflow.h"
#include "ledger/ledgercheck.h"
#include "ledger/productionpost.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"
#include "prodfixture.h"
#include "production/jgrklogic.h"
#include "production/scrklogic.h"
#include "shell/settle.h"

#include <gtest/gtest.h>

namespace prodsettle {

// The figures a processing receipt moves, and the order lines' received quantities.
QString Figures() {
  return Text("select group_concat(x, ';') from (select g_sn||'/'||ck_sn||':'||round(kc_sl,4)||'/'||round(kc_zsl,4) as x "
              "from tzb_kcsp where g_sn<>'00000000' order by g_sn, ck_sn)") +
         "|" + Text("select group_concat(gl_djh||'/'||g_sn||':'||round(coalesce(jg_rksl,0),4), ';') from tzb_scjgdlb "
              "where gl_djh<>'JG3'");  // JG3 is history the settlement deletes
}

void ExpectBooksClean() {
  LedgerCheckOptions o;
  o.allIssued = false;  // products of approved orders are in book stock until received
  EXPECT_EQ(CheckLedgers(o).join('\n').toStdString(), "");
}

void ApprovedOrder(const QString& no, const QString& product, double qty) {
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
          "pl_flag, a_name) values (?,?,?,10,?,0,0,'',0,0,'1','admin')",
          {no, product, qty, 10 * qty});
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, "
          "a_name) values (?,?,'M1',1,10,10,?,?,'100002','1','admin')",
          {no, product, qty, 10 * qty});
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) "
          "values (?,'100001','100001','2025-03-10',0,'','','100001','admin')",
          {no});
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "admin"), no);
}

void PendingReceipt(const QString& no, const QString& order, double qty, const QString& date) {
  TQuery q;
  OpenQuery(q, "select id2, g_sn from tzb_scjgdlb where gl_djh=? order by id limit 1", {order});
  ExecSql("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) values (?,?,?,'admin',?,?,1)",
          {no, qty, q.rows().front()[1], order, q.rows().front()[0]});
  ExecSql("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_zsl, sc_status, "
          "sc_checker, sc_chkrq) values (?,'','','100001','100001','admin',1,?,0,0,'','')",
          {no, date});
}

// JG1: 10 × P1, 4 received before the cut-off, a receipt of 3 pending after it; JG2: 5 × P2,
// nothing received; JG3: 2 × P1, all received (history). Run with and without the settlement,
// the receipts after it leave the same figures.
QString ReceiveAcross(bool settled) {
  ProductionDb db;
  Session().ProcessingReceiptEnabled = "1";
  Session().ProductionPlanEnabled = "0";
  db.openingStock("M1", "100002", "2025-01-01", 100, 10);
  EnsureMonthStockRows("2025-03");
  ApprovedOrder("JG1", "P1", 10);
  ApprovedOrder("JG2", "P2", 5);
  ApprovedOrder("JG3", "P1", 2);
  PendingReceipt("JR1", "JG1", 4, "2025-03-12");
  EXPECT_EQ(ApproveJr("JR1"), "");
  PendingReceipt("JR2", "JG3", 2, "2025-03-12");
  EXPECT_EQ(ApproveJr("JR2"), "");
  PendingReceipt("JR3", "JG1", 3, "2025-07-02");
  ExpectBooksClean();
  if (settled) {
    RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 1));
    ExpectBooksClean();
    EXPECT_EQ(Num("select coalesce(sum(nj_ds),0) from tzb_nj where nj_xm='生产加工单'"), 1);  // JG3 alone
  }
  EXPECT_EQ(ApproveJr("JR3"), "");
  PendingReceipt("JR4", "JG2", 5, "2025-07-03");
  EXPECT_EQ(ApproveJr("JR4"), "");
  ExpectBooksClean();
  return Figures();
}

TEST(ProductionSettled, ReceiptsOfAnOpenProcessingOrderGoOnAfterTheSettlement) {
  const QString without = ReceiveAcross(false);
  const QString with = ReceiveAcross(true);
  EXPECT_EQ(with.toStdString(), without.toStdString());
}

TEST(ProductionSettled, AProductMadeBeforeTheCutoffCanStillBeReturned) {
  ProductionDb db;
  EnsureMonthStockRows("2025-03");
  for (const char* no : {"SC1", "SC2"}) {
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values (?,'P1',3,10,30,1,'admin')",
            {QString::fromLatin1(no)});
    Session().ApproveOnSave = "1";
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveProduction({ScrkSide::Receipt, no, "2025-03-10", "100001", "100002", "100001", ""}).approved)
        << s.lastText().toStdString();
  }
  const auto offered = [] {
    TQuery list;
    ProductionCandidates(list, ScrkSide::Return, QStringLiteral("100001"));
    QStringList goods;
    for (const QVariantList& r : list.rows()) goods << r[0].toString();
    return goods.join(',');
  };
  ASSERT_EQ(offered(), "P1");
  RunSettlement(QDate(2025, 6, 30), QDate(2025, 7, 1));
  EXPECT_EQ(offered(), "P1");
  // One receipt stays for the picker; the other is settled history.
  EXPECT_EQ(Num("select coalesce(sum(nj_ds),0) from tzb_nj where nj_xm='生产入库单'"), 1);
  ExpectBooksClean();
  ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values ('ST1','P1',2,10,20,-1,'admin')");
  DialogScript s;
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(SaveProduction({ScrkSide::Return, "ST1", "2025-07-02", "100001", "100002", "100001", ""}).approved)
      << s.lastText().toStdString();
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 4);
  ExpectBooksClean();
}

}  // namespace prodsettle
