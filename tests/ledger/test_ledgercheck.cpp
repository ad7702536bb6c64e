// The book check itself: a small, sound set of books (opening stock, a receipt, a sale and its
// return, a transfer, a loss, a count, a loan, an outsourcing order with an adjustment, a
// cashier's two handovers around a till sale, the month rows) passes it; then, case by case,
// one figure is corrupted by a direct statement and the check must name what went wrong.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"

#include <gtest/gtest.h>

namespace {

class SoundBooks : public ::testing::Test {
protected:
  void SetUp() override {
    TSessionState& s = Session();
    s.CurRoleSn = "100001";
    s.CostMethod = "0";
    s.AllowZeroStockOut = "1";
    s.TransferPriceBasis = "0";
    s.SyncCostOnSalesApproval = "1";
    db_.addCustomer("K1", "甲公司");
    db_.addSupplier("S1", "乙工厂");
    db_.addGoods("G1", "G1", 3);
    db_.addGoods("G2", "G2", 4);
    db_.openingStock("G1", "100001", "2025-01-01", 60, 3);
    db_.openingStock("G2", "100001", "2025-01-01", 20, 4);
    EnsureMonthStockRows("2025-01");
    for (const char* w : {"100001", "100002"}) UpdateMonthStockRow(w, "2025-01");

    DocHead r;
    r.no = "CJ1";
    r.date = "2025-01-03";
    r.partner = "S1";
    r.due = r.paid = 50;
    ApprovePurchaseReceipt(db_.saveReceipt(r, {{"G1", 10, 5}}), "admin");
    DocHead x;
    x.no = "XS1";
    x.date = "2025-01-04";
    x.partner = "K1";
    x.due = x.paid = 50;
    ApproveSalesDoc(db_.saveSale(x, {{"G1", 5, 10, 1, 3}}), "admin");
    DocHead t;
    t.no = "XT1";
    t.date = "2025-01-05";
    t.partner = "K1";
    t.due = t.paid = -20;
    DocLine back{"G1", 2, 10, 1, 3};
    back.source = "XS1";
    ApproveSalesReturn(db_.saveSalesReturn(t, {back}), "admin");

    posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 4}, {"db_dj", 3}, {"db_zsl", 4},
                                    {"db_zje", 12}, {"a_name", "admin"}});
    ApproveStockTransfer(header("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", "100001"}, {"ck_in", "100002"},
                                              {"db_dbrq", "2025-01-06"}, {"db_status", 0}}),
                         "admin");
    posting::InsertRow("tzb_bssp", {{"gl_djh", "BS1"}, {"g_sn", "G2"}, {"bs_sl", 2}, {"bs_dj", 4}, {"bs_zje", 8},
                                    {"a_name", "admin"}});
    ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", "BS1"}, {"ck_sn", "100001"}, {"bs_bsrq", "2025-01-07"},
                                                 {"bs_status", 0}}),
                        "admin");
    posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "G2"}, {"pd_sl", 17}, {"pd_dj", 4}, {"kc_sl", 18},
                                      {"kc_zsl", 18}, {"pd_zje", 0}, {"a_name", "admin"}});
    ApproveStocktaking(header("tzb_kcpd", {{"gl_djh", "PD1"}, {"ck_sn", "100001"}, {"pd_rq", "2025-01-08"},
                                           {"pd_status", 0}}),
                       "admin");

    // A loan of 5 with 2 returned; an outsourcing order for 5 products sending 10 of G1, and an
    // approved adjustment taking 4 back; two handovers of one cashier around a till sale.
    ExecSql("insert into tzb_khjh (gl_djh, kh_sn, jh_rq, ck_sn, jh_status, jh_flag) values "
            "('JH1', 'K1', '2025-01-09', '100001', 1, 'jh')");
    ExecSql("insert into tzb_khjhsp (gl_djh, g_sn, jh_sl, jh_hhsl, jh_xssl, jh_flag) values ('JH1', 'G2', 5, 2, 0, '借货')");
    // An asset card of 10 units, 4 of them lent (and 2 more lent and returned), 1 disposed of.
    ExecSql("insert into tzb_gdzc (zc_sn, zc_bh, zc_mc, zc_sl, zc_zsl, zc_jcsl, zc_bfsl) values ('100001', 'A1', '车床', 5, 10, 4, 1)");
    ExecSql("insert into tzb_gdzcjy (gl_djh, zc_bh, jy_sl, jy_gh) values ('ZY1', 'A1', 4, '0'), ('ZY2', 'A1', 2, '1')");
    ExecSql("insert into tzb_gdzcbf (gl_djh, zc_bh, bf_sl) values ('ZF1', 'A1', 1)");
    ExecSql("insert into tzb_wfjgd (gl_djh, g_sn, ghs_sn, ck_sn, wf_fdrq, wf_sl, wf_shsl, wf_thsl, wf_status) values "
            "('WF1', 'G2', 'S1', '100001', '2025-01-10', 5, 0, 0, 1)");
    ExecSql("insert into tzb_wfjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, ck_sn) values ('WF1', 'G2', 'G1', 2, 10, "
            "'100001')");
    ExecSql("insert into tzb_wftzd (gl_djh, ck_sn, ghs_sn, wt_rq, wt_status) values ('WT1', '100001', 'S1', '2025-01-11', 1)");
    ExecSql("insert into tzb_wftzdpl (gl_djh, gl_djh2, g_sn, pl_gsn, pl_zsl, ck_sn) values ('WT1', 'WF1', 'G2', 'G1', -4, "
            "'100001')");
    // Their ledger rows and stock, as their approvals write them: the loan takes 5 of G2 out,
    // the order sends 10 of G1 at the running average and the adjustment takes 4 back.
    const double g1 = Num("select gl_pjjj from tzb_goodslist where g_sn='G1' and ck_sn='100001' and gl_kdrq<='2025-01-10' "
                          "order by gl_kdrq desc, id desc limit 1");
    ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, ck_sn, gl_sl, gl_dj, gl_zje, gl_je, u_name, a_name) "
            "values ('jh', 'JH1', '2025-01-09', 'G2', '100001', 5, 0, 0, 0, '', 'admin'), ('wp', 'WF1', '2025-01-10', 'G1', "
            "'100001', -10, ?1, -10*?1, -10*?1, '', 'admin'), ('wt', 'WT1', '2025-01-11', 'G1', '100001', 4, ?1, 4*?1, 4*?1, "
            "'', 'admin')",
            {g1});
    ExecSql("update tzb_kcsp set kc_sl=kc_sl-5, kc_zsl=kc_zsl-5 where g_sn='G2' and ck_sn='100001'");
    ExecSql("update tzb_kcsp set kc_sl=kc_sl-6, kc_zsl=kc_zsl-6 where g_sn='G1' and ck_sn='100001'");
    ExecSql("update tzb_goods set g_kc=g_kc-5 where g_sn='G2'");
    ExecSql("update tzb_goods set g_kc=g_kc-6 where g_sn='G1'");
    for (const char* no : {"JH1", "WF1", "WT1"}) RecalcDocumentStock(QString::fromLatin1(no), "0");
    UpdateMonthStockRow("100001", "2025-01");
    ExecSql("insert into tzb_poshb (a_name, jb_begintime, jb_endtime) values ('admin', '2025-01-12 08:00:00', "
            "'2025-01-12 11:00:00'), ('admin', '2025-01-12 11:00:01', '2025-01-12 18:00:00')");
    ExecSql("insert into tzb_posxsd (gl_djh, pos_xsrq, a_name, pos_yfje, pos_note) values ('P1', '2025-01-12 10:00:00', "
            "'admin', 0, '')");
  }

  static qint64 header(const char* table, posting::Fields fields) {
    fields.append(std::make_pair("u_sn", QVariant("100001")));
    fields.append(std::make_pair("a_name", QVariant("admin")));
    return posting::InsertRow(table, fields);
  }

  PostingDb db_;
};

struct Corruption {
  const char* what;
  const char* sql;
  const char* reported;  // a text the report must contain
};

TEST_F(SoundBooks, TheCheckNamesEveryCorruptedFigure) {
  ASSERT_EQ(CheckLedgers(), QStringList());
  const Corruption cases[] = {
      // 1. leaving value: a loss booked below the average; a transfer's sides disagree.
      {"loss value", "update tzb_goodslist set gl_je=gl_je+1, gl_zje=gl_zje+1 where gl_djh='BS1'", "document BS1 goods G2"},
      {"sale cost", "update tzb_goodslist set gl_zcb=gl_zcb-2 where gl_djh='XS1'", "document XS1 goods G1"},
      // A goods whose preset purchase price is its sales cost sells at that cost, not the average.
      {"sale cost of a fixed-cost goods", "update tzb_goods set g_gdcbj=1, g_jj=1 where g_sn='G1'", "document XS1 goods G1"},
      {"transfer value", "update tzb_goodslist set gl_je=gl_je+3 where gl_djh='DB1' and gl_sl>0", "transfer DB1 goods G1"},
      {"a warehouse's book value", "update tzb_kcsp set kc_cbj=kc_cbj+1 where g_sn='G2' and ck_sn='100001'",
       "warehouse 100001: its stock is worth"},
      // 3. documents against the ledger.
      {"sale line", "update tzb_lsxssp set ls_sl=7, ls_zsl=7 where gl_djh='XS1'", "sale XS1 goods G1 warehouse 100001"},
      {"receipt amount", "update tzb_jhsp set jh_zje=60 where j_sn='CJ1'", "receipt CJ1 goods G1"},
      {"transfer line", "update tzb_dbsp set db_zsl=9 where gl_djh='DB1'", "transfer DB1 goods G1 warehouse 100002"},
      {"count line", "update tzb_kcpdsp set pd_sl=10 where gl_djh='PD1'", "count PD1 goods G2"},
      {"loss made pending", "update tzb_bsd set bs_status=0 where gl_djh='BS1'", "document BS1: ledger rows"},
      {"a deleted line", "delete from tzb_bssp where gl_djh='BS1'", "loss BS1 goods G2"},
      {"loan line", "update tzb_khjhsp set jh_sl=6 where gl_djh='JH1'", "loan JH1 goods G2 warehouse 100001"},
      {"outsourcing material line", "update tzb_wfjgdpl set pl_zsl=11 where gl_djh='WF1'",
       "outsourcing order WF1 goods G1 warehouse 100001"},
      {"adjustment made pending", "update tzb_wftzd set wt_status=0 where gl_djh='WT1'", "document WT1: ledger rows"},
      {"adjustment line", "update tzb_wftzdpl set pl_zsl=-3 where gl_djh='WT1'", "outsourcing adjustment WT1 goods G1"},
      // 4. headers.
      {"sale due", "update tzb_lsxsd set ls_yfje=ls_yfje+1 where gl_djh='XS1'", "sale XS1: due"},
      {"receipt due", "update tzb_jhd set j_yfje=5 where j_sn='CJ1'", "receipt CJ1: due"},
      // 5. month rows.
      {"month value", "update tzb_kcjs set js_zje=js_zje+5 where ck_sn='100001'", "month 2025-01 warehouse 100001 value"},
      {"month stock", "update tzb_kcjs set js_sl=js_sl+1 where ck_sn='100002'", "month 2025-01 warehouse 100002 stock"},
      // 6. processors and loans.
      {"adjustment above what the processor holds", "update tzb_wftzdpl set pl_zsl=-12 where gl_djh='WT1'",
       "outsourcing order WF1 product G2 material G1"},
      {"loan over-returned", "update tzb_khjhsp set jh_xssl=4 where gl_djh='JH1'", "loan JH1 goods G2 customer K1"},
      {"asset lent", "update tzb_gdzc set zc_jcsl=3 where zc_bh='A1'", "asset A1: lent 3"},
      {"asset disposed", "update tzb_gdzc set zc_bfsl=0 where zc_bh='A1'", "asset A1: lent 4 and disposed 0"},
      {"a deleted card's records under a new card's number", "insert into tzb_gdzcjy (gl_djh, zc_bh, jy_sl, jy_gh) values "
       "('ZY3', 'A1', 2, '0')", "asset A1: lent 4 and disposed 1, its records lend 6"},
      // 7. the till.
      {"returned beyond the sale", "update tzb_xsthsp set th_zsl=6 where gl_djh='XT1'", "sale XS1 goods G1: returned"},
      {"handovers overlap", "update tzb_poshb set jb_begintime='2025-01-12 10:30:00' where jb_endtime like '%18:00:00'",
       "cashier admin: handover"},
      {"a sale in no handover", "update tzb_poshb set jb_endtime='2025-01-12 09:00:00' where jb_endtime like '%11:00:00'",
       "till sale P1"},
      // 8. names and codes.
      {"unknown goods", "update tzb_lsxssp set g_sn='G9' where gl_djh='XS1'", "names goods G9"},
      {"unknown warehouse", "update tzb_goodslist set ck_sn='100009' where gl_djh='BS1'", "names warehouse 100009"},
      {"unknown partner", "update tzb_ysyfk set k_ghskh='K9' where k_ghskh='K1'", "names partner kh/K9"},
      {"unknown account", "update tzb_xjyh set xj_kmmc='农行'", "names account 农行"},
      {"unknown clerk", "update tzb_lsxsd set u_sn='100099' where gl_djh='XS1'", "document XS1 names clerk 100099"},
      {"unknown class", "update tzb_goods set gc_sn='9999' where g_sn='G1'", "goods G1 names class 9999"},
      {"two goods of one code", "drop index if exists ux_goods_gsn; update tzb_goods set g_sn='G1' where g_sn='G2'",
       "goods code G1 is not unique"},
      {"two accounts of one name", "insert into tzb_yhzh (yh_sn, yh_name) values ('100009', '现金')",
       "account name 现金 is not unique"},
      {"a bill of materials twice", "insert into tzb_plxx (g_sn, pl_gsn, pl_sl) values ('G2', 'G1', 1), ('G2', 'G1', 2)",
       "bill of materials G2/G1 is not unique"},
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList problems;
    {
      Transaction tx;  // never committed: leaving the block takes the corruption back
      for (const QString& statement : QString::fromUtf8(c.sql).split(QStringLiteral("; "))) ExecSql(statement);
      problems = CheckLedgers();
    }
    EXPECT_TRUE(problems.join('\n').contains(QString::fromUtf8(c.reported)))
        << "expected \"" << c.reported << "\" in:\n" << problems.join('\n').toStdString();
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// Under FIFO the open layers add up to the book stock per goods, every leaving row matched.
TEST_F(SoundBooks, TheCheckSeesLayersThatDisagreeWithTheStock) {
  Session().CostMethod = "1";
  ExecSql("delete from tzb_rklist");
  // The layers the books' stock stands on, one per goods, and what loans and exchanges hold
  // out (they take no layer); every row that took goods out of a layer matched in full.
  ExecSql("insert into tzb_rklist (gl_flag, gl_djh, g_sn, gl_sl, gl_sysl, ck_sn) select 'qc', '', k.g_sn, sum(k.kc_zsl), "
          "sum(k.kc_zsl)+(select coalesce(sum(case when l.gl_flag='hh' then -l.gl_sl else l.gl_sl end),0) from "
          "tzb_goodslist l where l.g_sn=k.g_sn and l.gl_flag in ('jh','hh','dh')), '100001' from tzb_kcsp k group by k.g_sn");
  ExecSql("delete from tzb_cklist");
  ExecSql("insert into tzb_cklist (gl_flag, gl_djh, g_sn, gl_sl) select gl_flag, gl_djh, g_sn, abs(gl_sl) from "
          "tzb_goodslist where g_sn<>'00000000' and case when gl_flag in ('xs','xt','ly','lt') then gl_sl>0 "
          "else gl_sl<0 and gl_flag in ('qc','cj','ct','pd','bs','by','cf','kb','jg','pl','bf','sc','st','ws','wp','wt') end");
  LedgerCheckOptions o;
  o.leavingValues = false;  // these books were costed by the average
  ASSERT_EQ(CheckLedgers(o), QStringList());
  ExecSql("update tzb_rklist set gl_sysl=gl_sysl+10 where g_sn='G1'");
  EXPECT_TRUE(CheckLedgers(o).join('\n').contains("goods G1: open FIFO layers"));
  Session().CostMethod = "0";
}

}  // namespace
