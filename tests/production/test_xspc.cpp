// Sales scheduling (moves over every scheduling row, closing lines and documents, history and
// reopening, the note's rename of the manufacturing number) and document tracking (the six kinds
// with their state texts; empty manufacturing numbers tie nothing).
#include "base/datamodule.h"
#include "common/rightslogins.h"
#include "prodfixture.h"
#include "qstringprint.h"
#include "production/djgzlogic.h"
#include "production/xspcforms.h"
#include "production/xspclogic.h"
#include "ledger/productionpost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class SalesPlanDb : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    db.addCustomer("200001", "甲公司");
    db.addCustomer("200002", "乙公司");
  }
  // An approved sale with its scheduling row; lines: goods, ordered, delivered, cancelled.
  qint64 sale(const QString& no, const QString& fdmc, const QString& customer, const QString& date,
              const QList<std::tuple<QString, double, double, double>>& lines) {
    ExecSql("insert into tzb_lsxsd (gl_djh, ls_fdmc, ls_status, ls_xsrq, kh_sn, ck_sn, u_sn) values (?,?,1,?,?,'100001',"
            "'100001')",
            {no, fdmc, date, customer});
    for (const auto& [g, sl, ck, qx] : lines) {
      ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_cksl, ls_qxsl, ls_dhbz, dw_name) values (?,?,?,?,?,0,'个')",
              {no, g, sl, ck, qx});
      ExecSql("update tzb_lsxssp set id2=id where id=?", {LastInsertId()});
    }
    ExecSql("insert into tzb_planpd (gl_djh, plan_up, plan_down, plan_flag) values (?,'上移','下移',0)", {no});
    const qint64 id = LastInsertId().toLongLong();
    ExecSql("update tzb_planpd set plan_sort=id where id=?", {id});
    return id;
  }
  static QString rows(const TSalesPlanSql& s, const QString& cols) {
    TQuery q;
    OpenQuery(q, "select group_concat(" + cols + ", ';') from (" + s.sql + ")", s.params);
    return q.rows().empty() ? QString() : q.rows().front()[0].toString();
  }
  static TSalesPlanFilter all() { return {"2025-01-01", "2025-12-31", {}, {}}; }
};

TEST_F(SalesPlanDb, MovesSwapWithTheNeighbourOverAllRows) {
  const qint64 a = sale("XS250301001", "", "200001", "2025-03-01", {{"P1", 2, 0, 0}});
  const qint64 b = sale("XS250301002", "", "200001", "2025-03-01", {{"P2", 1, 0, 0}});
  const qint64 c = sale("XS250301003", "", "200001", "2025-03-01", {{"P1", 1, 0, 0}});
  const QString order = "gl_djh";
  EXPECT_EQ(rows(SalesPlanSql(all()), order), "XS250301001;XS250301002;XS250301003");
  EXPECT_FALSE(MoveSalesPlan(a, true));
  EXPECT_FALSE(MoveSalesPlan(c, false));
  EXPECT_EQ(rows(SalesPlanSql(all()), order), "XS250301001;XS250301002;XS250301003");
  EXPECT_TRUE(MoveSalesPlan(c, true));
  EXPECT_EQ(rows(SalesPlanSql(all()), order), "XS250301001;XS250301003;XS250301002");
  // The neighbour may be a document off the schedule: the shown order seems not to change.
  TakeSalesPlanOff(a);
  EXPECT_EQ(rows(SalesPlanSql(all()), order), "XS250301003;XS250301002");
  EXPECT_TRUE(MoveSalesPlan(c, true));
  EXPECT_EQ(rows(SalesPlanSql(all()), order), "XS250301003;XS250301002");
  EXPECT_EQ(Num("select plan_sort from tzb_planpd where id=?", {c}), a);
  Q_UNUSED(b);
}

TEST_F(SalesPlanDb, ClosingLinesAndDocumentsHistoryAndReopening) {
  const qint64 a = sale("XS250301001", "MO1", "200001", "2025-03-01", {{"P1", 5, 1, 1}, {"P2", 3, 0, 0}});
  sale("XS250301002", "MO2", "200002", "2025-03-02", {{"P1", 4, 2, 2}, {"P2", 2, 0, 0}});
  const QString cols = "gl_djh||'/'||g_sn||'/'||wjh";
  // "未交付" ignores the cancelled quantity; a line delivered and cancelled in full is closed.
  EXPECT_EQ(rows(SalesPlanSql(all()), cols), "XS250301001/P1/4;XS250301001/P2/3;XS250301002/P2/2");
  // The customer and key filters.
  EXPECT_EQ(rows(SalesPlanSql({"2025-01-01", "2025-12-31", "MO2", {}}), cols), "XS250301002/P2/2");
  EXPECT_EQ(rows(SalesPlanSql({"2025-01-01", "2025-12-31", {}, "200001"}), cols), "XS250301001/P1/4;XS250301001/P2/3");

  // "取消商品" closes one line; the other stays on the schedule.
  const qint64 p2 = static_cast<qint64>(Num("select id from tzb_lsxssp where gl_djh='XS250301001' and g_sn='P2'"));
  CloseSalesPlanLine(p2);
  EXPECT_EQ(rows(SalesPlanSql(all()), cols), "XS250301001/P1/4;XS250301002/P2/2");
  // "取消排序" takes both off; the history lists them with "未交货" net of cancelled.
  TakeSalesPlanOff(a);
  EXPECT_EQ(rows(SalesPlanSql(all()), cols), "XS250301002/P2/2");
  EXPECT_EQ(rows(SalesPlanHistorySql(all(), false), cols), "XS250301001/P1/3;XS250301001/P2/3;XS250301002/P1/0");
  EXPECT_EQ(rows(SalesPlanHistorySql(all(), true), "kh_sn||'/'||g_sn||'/'||lssl||'/'||wjh"),
            "200001/P1/5/3;200001/P2/3/3;200002/P1/4/0");
  // Reopening brings back every open line of the document.
  ReopenSalesPlan(a);
  EXPECT_EQ(rows(SalesPlanSql(all()), cols), "XS250301001/P1/4;XS250301001/P2/3;XS250301002/P2/2");
}

TEST_F(SalesPlanDb, NoteRenamesTheManufacturingNumberButNeverAnEmptyOne) {
  sale("XS250301001", "MO1", "200001", "2025-03-01", {{"P1", 5, 0, 0}, {"P2", 1, 0, 0}});
  sale("XS250301002", "", "200001", "2025-03-01", {{"P1", 1, 0, 0}});
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_zzdh) values ('JG1','P1',5,'MO1'), ('JG2','P1',1,'')");
  ExecSql("insert into tzb_wfjgd (gl_djh, g_sn, wf_sl, wf_zzdh) values ('WF1','P1',5,'MO1'), ('WF2','P1',1,'')");
  const qint64 line = static_cast<qint64>(Num("select id from tzb_lsxssp where gl_djh='XS250301001' and g_sn='P2'"));
  SetSalesPlanNote({"XS250301001", line, "MO1", " MO9 ", " PO7 ", " 加急 ", "2025-04-01"});
  EXPECT_EQ(Text("select ls_fdmc from tzb_lsxsd where gl_djh='XS250301001'"), "MO9");
  EXPECT_EQ(Text("select plan_note||'/'||jg_ddbh from tzb_planpd where gl_djh='XS250301001'"), "加急/PO7");
  EXPECT_EQ(Text("select group_concat(coalesce(t_yjrq,'-')) from (select t_yjrq from tzb_lsxssp where "
                 "gl_djh='XS250301001' order by id)"),
            "-,2025-04-01");
  EXPECT_EQ(Text("select group_concat(jg_zzdh) from (select jg_zzdh from tzb_scjgdlb order by id)"), "MO9,");
  EXPECT_EQ(Text("select group_concat(wf_zzdh) from (select wf_zzdh from tzb_wfjgd order by id)"), "MO9,");
  // Giving the sale without a number one renames none of the empty numbers elsewhere.
  SetSalesPlanNote({"XS250301002", 0, "", "MO5", "", "", "2025-04-01"});
  EXPECT_EQ(Text("select group_concat(jg_zzdh) from (select jg_zzdh from tzb_scjgdlb order by id)"), "MO9,");
  EXPECT_EQ(Text("select group_concat(wf_zzdh) from (select wf_zzdh from tzb_wfjgd order by id)"), "MO9,");
}

TEST_F(SalesPlanDb, EditsNeedTheScheduleEditRight) {
  EXPECT_TRUE(SalesPlanEditRefusal().isEmpty());
  ExecSql("insert into tzb_role (r_sn, r_name, scjh) values ('100002', '计划员', '11110')");
  Session().CurRoleSn = "100002";
  EXPECT_EQ(SalesPlanEditRefusal(), kSalesPlanNoRight);
  ExecSql("update tzb_role set scjh='11111' where r_sn='100002'");
  EXPECT_TRUE(SalesPlanEditRefusal().isEmpty());
}

// Every change of the schedule asks its edit right of the account as it stands when it writes:
// a caller without the window, or a window open while the right was withdrawn, the account
// disabled or deleted, is refused and the schedule stays as it was.
TEST_F(SalesPlanDb, EveryScheduleWriteAsksTheEditRightInsideTheWrite) {
  namespace rl = rightslogins;
  const qint64 a = sale("XS250301001", "MO1", "200001", "2025-03-01", {{"P1", 5, 0, 0}, {"P2", 3, 0, 0}});
  const qint64 b = sale("XS250301002", "", "200001", "2025-03-01", {{"P1", 1, 0, 0}});
  const qint64 off = sale("XS250301003", "", "200001", "2025-03-01", {{"P2", 1, 0, 0}});
  TakeSalesPlanOff(off);
  const qint64 p2 = static_cast<qint64>(Num("select id from tzb_lsxssp where gl_djh='XS250301001' and g_sn='P2'"));
  rl::Create();
  rl::ExpectTheRightAskedInsideEachWrite(
      "scjh", SalesScheduleKind().editRight, kSalesPlanNoRight,
      rl::RaisingWrites({{"MoveSalesPlan", [b] { MoveSalesPlan(b, true); }},
                         {"TakeSalesPlanOff", [a] { TakeSalesPlanOff(a); }},
                         {"ReopenSalesPlan", [off] { ReopenSalesPlan(off); }},
                         {"CloseSalesPlanLine", [p2] { CloseSalesPlanLine(p2); }},
                         {"SetSalesPlanNote", [p2] { SetSalesPlanNote({"XS250301001", p2, "MO1", "MO9", "", "改", "2025-04-01"}); }}}),
      [] { return DatabaseSnapshot(); });
}

// The window's closing and reopening run the shared commands: both need the edit right when they
// run, the summary view cannot reopen, and reopening brings every line of the document back.
TEST_F(SalesPlanDb, WindowClosesAndReopensOnlyWithTheEditRight) {
  sale("XS250301001", "MO1", "200001", "2025-03-01", {{"P1", 5, 0, 0}, {"P2", 3, 0, 0}});
  ExecSql("insert into tzb_role (r_sn, r_name, scjh) values ('100002', '计划员', '11110')");
  const QString admin = Session().CurRoleSn;
  TF_Xspd x;
  x.show();
  const auto search = [&x] {
    x.tdate1->setDateText("2025-01-01");
    x.btnSearch1Click();
    x.tdate3->setDateText("2025-01-01");
    x.btnSearch2Click();
  };
  const auto closedLines = [] { return Num("select count(*) from tzb_lsxssp where ls_dhbz=1"); };
  search();
  ASSERT_EQ(x.gridPlan->rowCount(), 2);
  x.gridPlan->setCurrentRow(1);
  {
    // The note dialog shows the row's manufacturing number; closed without OK it changes nothing.
    ScopedModalRunner runner([](QDialog* d) {
      auto* bz = dynamic_cast<TF_Xspd_Bz*>(d);
      if (!bz) return int(QDialog::Rejected);
      EXPECT_EQ(bz->tfdmc->text(), "MO1");
      bz->tfdmc->setText("MO2");
      bz->show();
      QCoreApplication::processEvents();
      const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
      QDir().mkpath(dir);
      EXPECT_TRUE(bz->grab().save(dir + "/xspd_bz.png"));
      return int(QDialog::Rejected);
    });
    x.btn_ModiClick();
  }
  EXPECT_EQ(Text("select ls_fdmc from tzb_lsxsd"), "MO1");

  Session().CurRoleSn = "100002";
  {
    DialogScript d;  // refused before any question: none is answered
    x.btn_QxspClick();
    x.btn_QxpdClick();
    EXPECT_EQ(d.texts(), (QStringList{kSalesPlanNoRight, kSalesPlanNoRight}));
  }
  EXPECT_EQ(closedLines(), 0);

  Session().CurRoleSn = admin;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    x.btn_QxspClick();  // "取消商品": P2 only
  }
  ASSERT_EQ(x.gridPlan->rowCount(), 1);
  EXPECT_EQ(x.gridPlan->value(0, "g_sn").toString(), "P1");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    x.btn_QxpdClick();  // "取消排序": the document off
  }
  EXPECT_EQ(x.gridPlan->rowCount(), 0);
  EXPECT_EQ(closedLines(), 2);
  search();
  ASSERT_EQ(x.gridHistory->rowCount(), 2);

  x.rHzb2->setChecked(true);
  x.gridHistory->setCurrentRow(0);
  {
    DialogScript d;
    x.btn_HfpdClick();
    EXPECT_EQ(d.texts(), QStringList{"恢复排单操作只能在“明细表”进行。"});
  }
  x.rMxb2->setChecked(true);
  x.gridHistory->setCurrentRow(0);
  Session().CurRoleSn = "100002";
  {
    DialogScript d;
    x.btn_HfpdClick();
    EXPECT_EQ(d.texts(), QStringList{kSalesPlanNoRight});
  }
  EXPECT_EQ(closedLines(), 2);
  Session().CurRoleSn = admin;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    x.btn_HfpdClick();
  }
  EXPECT_EQ(closedLines(), 0);
  search();
  EXPECT_EQ(x.gridPlan->rowCount(), 2);
  EXPECT_EQ(x.gridHistory->rowCount(), 0);
  x.hide();
}

// ---------------------------------------------------------------- tracking

TEST_F(SalesPlanDb, TrackingListsTheSixKindsAndNeverMatchesEmptyNumbers) {
  sale("XS250301001", "MO1", "200001", "2025-03-01", {{"P1", 5, 2, 0}});
  sale("XS250301002", "", "200002", "2025-03-02", {{"P2", 1, 0, 0}});
  const qint64 line = static_cast<qint64>(Num("select id2 from tzb_lsxssp where gl_djh='XS250301001'"));
  // A pending and an approved processing order of MO1, one without a number.
  ExecSql("insert into tzb_scjgd (gl_djh, jg_scrq, jg_status, ck_sn) values ('JG1','2025-03-03',0,'100001'), "
          "('JG2','2025-03-04',1,'100001'), ('JG3','2025-03-04',1,'100001')");
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_zzdh) values ('JG1','P1',2,'MO1'), ('JG2','P1',3,'MO1'), "
          "('JG3','P2',1,'')");
  ExecSql("insert into tzb_jgrkd (gl_djh, sc_rq, sc_status, ck_sn) values ('JR1','2025-03-05',0,'100001'), "
          "('JR3','2025-03-05',1,'100001')");
  ExecSql("insert into tzb_jgrksp (gl_djh, gl_djh2, g_sn, sc_sl) values ('JR1','JG2','P1',3), ('JR3','JG3','P2',1)");
  ExecSql("insert into tzb_wfjgd (gl_djh, g_sn, wf_sl, wf_zzdh, wf_status, wf_fdrq) values "
          "('WF1','P1',1,'MO1',1,'2025-03-06'), ('WF2','P2',1,'',1,'2025-03-06')");
  ExecSql("insert into tzb_wfshd (gl_djh, gl_djh2, g_sn, ws_sl, ws_status, ws_shrq) values "
          "('WS1','WF1','P1',1,0,'2025-03-07'), ('WS2','WF2','P2',1,1,'2025-03-07')");
  ExecSql("insert into tzb_ckd (gl_djh, ck_rq, ck_status, kh_sn, ck_sn) values ('CK1','2025-03-08',1,'200001','100001')");
  ExecSql("insert into tzb_cksp (gl_djh, g_sn, ck_sl, id2, gl_djh2) values ('CK1','P1',2,?,'XS250301001')", {line});

  const auto track = [](const QString& key) {
    const TTrackSql s = TrackingSql({"2025-01-01", "2025-12-31", key});
    TQuery q;
    OpenQuery(q, s.sql, s.params);
    QStringList out;
    for (const QVariantList& r : q.rows())
      out << r[0].toString() + "/" + r[1].toString() + "/" + r[10].toString() + "/" + r[11].toString();
    return out.join(';');
  };
  EXPECT_EQ(track("MO1"),
            "XS250301001/MO1/商品销售/已排单;JG1/MO1/产品加工/待加工;JG2/MO1/产品加工/已加工;JR1/MO1/产品入库/待入库;"
            "WF1/MO1/外发加工/已外发;WS1/MO1/外发收货/待收货;CK1/MO1/商品出库/已出库");
  // The sale without a number shows only its own lines, not the other empty-numbered documents.
  EXPECT_EQ(track("XS250301002"), "XS250301002//商品销售/已排单");

  // The first tab lists approved sales with a number only.
  const TTrackSql sales = TrackedSalesSql({"2025-01-01", "2025-12-31", {}});
  TQuery q;
  OpenQuery(q, sales.sql, sales.params);
  ASSERT_EQ(q.rows().size(), 1u);
  EXPECT_EQ(q.rows().front()[0].toString(), "XS250301001");
}

}  // namespace

namespace {

// A plan made for a manufacturing number follows the note's rename with the processing that
// fills it: its progress stays what the approved processing under its number produced, also
// when that processing order is cancelled afterwards.
TEST_F(SalesPlanDb, APlanFollowsTheRenamedNumberWithItsProgress) {
  Session().ProductionPlanEnabled = "1";
  Session().ProcessingReceiptEnabled = "0";
  db.openingStock("M1", "100002", "2025-01-01", 100, 10);
  EnsureMonthStockRows("2025-03");
  sale("XS250301001", "MO1", "200001", "2025-03-01", {{"P1", 5, 0, 0}});
  ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_status) values ('PL1','MO1',1)");
  ExecSql("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_scsl) values ('PL1','P1',5,0)");
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
          "pl_flag, a_name) values ('JG250310001','P1',5,10,50,0,0,'MO1',0,0,'1','admin')");
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
          "values ('JG250310001','P1','M1',1,10,10,5,50,'100002','1','admin')");
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
          "('JG250310001','100001','100001','2025-03-10',0,'','','100001','admin')");
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "admin"), "JG250310001");
  ASSERT_EQ(Num("select jg_scsl from tzb_planlb where gl_djh='PL1'"), 5);

  const qint64 line = static_cast<qint64>(Num("select id from tzb_lsxssp where gl_djh='XS250301001'"));
  SetSalesPlanNote({"XS250301001", line, "MO1", "MO9", "", "", "2025-04-01"});
  EXPECT_EQ(Text("select jg_ddh from tzb_plan where gl_djh='PL1'"), "MO9");
  EXPECT_EQ(Num("select jg_scsl from tzb_planlb where gl_djh='PL1'"), 5);

  DialogScript d;
  d.answer(MsgResult::Yes);
  UnpostProcessingOrder("JG250310001");
  ASSERT_EQ(Num("select jg_status from tzb_scjgd where gl_djh='JG250310001'"), 0) << d.lastText().toStdString();
  EXPECT_EQ(Num("select jg_scsl from tzb_planlb where gl_djh='PL1'"), 0);
}

}  // namespace
