// Processing order lines: the bill explosion at the warehouses' cost with the product's unit cost
// and the totals rounding, the refusals and questions before anything is written, the product
// processed without a bill, the picker's confirmation under a fresh number, the change of a
// pending line, and the copy of a plan's remaining quantities into the draft.
#include "base/datamodule.h"
#include "base/rights.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/workkey.h"
#include "ledger/ledgercheck.h"
#include "prodfixture.h"
#include "production/processinglogic.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class ProcessingLineTest : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    Session().AllowZeroStockOut = "0";
    Session().ProcessingReceiptEnabled = "0";
    ProductionDb::bom("P1", "M1", 2);       // material store
    ProductionDb::bom("P2", "M2", 1, "100001");
    db.openingStock("M1", "100002", "2025-01-01", 100, 1.5);
    db.openingStock("M2", "100001", "2025-01-01", 100, 0.333);
  }
  static TProcessingLineInput line(ProcessingLineMode mode, const QString& product, double qty,
                                   const QString& number = "JG250310001") {
    TProcessingLineInput in;
    in.mode = mode;
    in.number = number;
    in.product = product;
    in.qty = qty;
    in.materialWarehouse = "100002";
    in.receivingWarehouse = "100001";
    in.date = "2025-03-10";
    return in;
  }
  static QString materials(const QString& table, const QString& product) {
    return Text("select group_concat(r, ' ') from (select pl_gsn||':'||pl_sl||':'||pl_dj||':'||pl_cb||':'||pl_zsl||':'||"
                "pl_zcb||':'||ck_sn||':'||coalesce(pl_note,'') as r from " + table + " where g_sn=? order by id)",
                {product});
  }
};

TEST_F(ProcessingLineTest, TheBillIsExplodedAtTheWarehousesCostAndTheUnitCostIsTheSumOfItsLines) {
  TProcessingLineInput in = line(ProcessingLineMode::StageAdd, "P1", 3);
  in.labourPrice = 1.25;
  in.orderNo = "";
  ASSERT_EQ(SetProcessingLine(in), "");
  EXPECT_EQ(materials("tzb_scjgdpltmp", "P1"), "M1:2:1.5:3:6:9:100002:n-M1");
  EXPECT_EQ(Text("select ts_dj||'/'||ts_sl||'/'||ts_zje||'/'||ts_tax||'/'||ts_je||'/'||ghs_sn from tzb_tempspxf "
                 "where g_sn='P1'"),
            "3/3/9/1.25/3.75/1");
}

TEST_F(ProcessingLineTest, LineTotalsKeepTheirOwnDecimals) {
  Session().MoneyDecimals = 3;
  Session().TotalsDecimalsOn = "1";
  Session().TotalsDecimals = "2";
  ExecSql("update tzb_kcsp set kc_cbj=0.333 where g_sn='M2'");
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P2", 3)), "");
  // The product is worth what its material lines book (0.999 at the totals decimals), each unit
  // that over its quantity.
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf where g_sn='P2'"), 1);
  EXPECT_DOUBLE_EQ(Num("select ts_dj from tzb_tempspxf where g_sn='P2'"), 0.33333333);
  Session().TotalsDecimalsOn = "0";
  // Without its own totals decimals the line keeps the money decimals: 0.999.
  TProcessingLineInput m = line(ProcessingLineMode::StageModify, "P2", 3);
  m.rowId = qint64(Num("select id from tzb_tempspxf where g_sn='P2'"));
  ASSERT_EQ(SetProcessingLine(m), "");
  EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf where g_sn='P2'"), 0.999);
}

// A bill's quantity per unit may carry more decimals than quantities keep (an import stores it as
// read): a line's material is per unit × quantity at the quantity decimals, from the bill and
// from a plan's rest alike, its cost following that quantity (M1 at 1.5); the approval takes
// exactly it out of stock.
TEST_F(ProcessingLineTest, AProductsMaterialIsTakenAtTheQuantityDecimals) {
  ProductionDb::bom("S1", "M1", 0.333);
  struct Case {
    double qty;
    const char* materials;
  };
  for (const Case c : {Case{3, "M1:0.333:1.5:0.4995:1:1.5:100002:n-M1"},
                       Case{7, "M1:0.333:1.5:0.4995:2.33:3.495:100002:n-M1"}}) {
    SCOPED_TRACE(c.qty);
    ClearOperatorTemp();
    ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "S1", c.qty)), "");
    EXPECT_EQ(materials("tzb_scjgdpltmp", "S1"), c.materials);
  }
  const QString n = CommitStagedProcessing("JG250310001", "2025-03-10", false);
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, jg_checker, jg_chkrq, u_sn, a_name) values "
          "(?,'100001','100002','2025-03-10',0,'','','100001','admin')",
          {n});
  {
    DialogScript script;
    ASSERT_EQ(ApproveOne(ProcessingSpec(), n), ApproveOutcome::Approved) << script.lastText().toStdString();
  }
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), 100 - 2.33);
  EXPECT_DOUBLE_EQ(Num("select gl_sl from tzb_goodslist where gl_djh=? and g_sn='M1'", {n}), -2.33);

  // A plan's rest of 3 at 0.333 a unit.
  ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_status, de_sn, u_sn, jg_note, jg_rq) values "
          "('PL1','MO-1',1,'100002','100001','','2025-03-10')");
  ExecSql("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_scsl, jg_cb, jg_bz) values ('PL1','S1',5,2,0.5,'')");
  ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_note, ck_sn) values "
          "('PL1','S1','M1',0.333,1.5,0.4995,'','100002')");
  const TPlanImportResult r = ImportPlanIntoProcessing("PL1", "JG250310002", "2025-03-10");
  EXPECT_EQ(Text("select pl_zsl||':'||pl_zcb from tzb_scjgdpl where gl_djh=?", {r.number}), "1:1.5");
}

// An order the operator's other window saved (pending or approved) is no longer the first
// window's draft: its draft edit of the product line is refused, and the line with its
// material lines stays as saved.
TEST_F(ProcessingLineTest, ASavedOrdersLineTakesNoDraftEdit) {
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 5)), "");
  const QString n = CommitStagedProcessing("JG250310001", "2025-03-10", false);
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, a_name) values (?,'100001','100001',"
          "'2025-03-10',1,'admin')",
          {n});
  TProcessingLineInput in = line(ProcessingLineMode::Draft, "P1", 8, n);
  in.rowId = qint64(Num("select id from tzb_scjgdlb where gl_djh=?", {n}));
  const QString before = DatabaseSnapshot();
  DialogScript d;
  EXPECT_THROW(SetProcessingLine(in), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(Num("select jg_sl from tzb_scjgdlb where id=?", {in.rowId}), 5);
}

// Two windows of one operator: the first still shows order A (a draft, then pending) while the
// second saves order B and approves it. Handed B's product line id from the stale grid, the
// draft edit and the pending edit of A refuse and write nothing: B keeps 5, its materials and
// what its approval posted, and its cancel would take back exactly that.
TEST_F(ProcessingLineTest, AStaleGridsLineIdNeverReachesAnOrderApprovedMeanwhile) {
  Session().ApproveOnSave = "0";
  const auto save = [](const QString& shown) {
    const QString n = CommitStagedProcessing(shown, "2025-03-10", false);
    DialogScript script;
    script.answer(MsgResult::Yes);
    const TSaveResult r = SaveProcessing(TProcessingInput{n, "2025-03-10", "100001", "100002", "100001", ""});
    EXPECT_TRUE(r.saved) << script.texts().join('|').toStdString();
    return r.number;
  };
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 2)), "");
  const QString a = save("JG250310001");
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 5, "JG250310002")), "");
  const QString b = save("JG250310002");
  ASSERT_NE(a, b);
  {
    DialogScript script;
    ASSERT_EQ(ApproveOne(ProcessingSpec(), b), ApproveOutcome::Approved) << script.lastText().toStdString();
  }
  const qint64 bLine = Num("select id from tzb_scjgdlb where gl_djh=?", {b});
  const QString before = DatabaseSnapshot();
  for (const auto& [mode, number] : {std::pair{ProcessingLineMode::Draft, QString("JG250310002")},
                                     std::pair{ProcessingLineMode::Pending, a},
                                     std::pair{ProcessingLineMode::Pending, b}}) {
    TProcessingLineInput in = line(mode, "P1", 8, number);
    in.rowId = bLine;
    DialogScript d;
    EXPECT_THROW(SetProcessingLine(in), AppError) << number.toStdString();
    EXPECT_EQ(DatabaseSnapshot(), before) << number.toStdString();
  }
  EXPECT_DOUBLE_EQ(Num("select jg_sl from tzb_scjgdlb where id=?", {bLine}), 5);
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join("\n").toStdString();
}

TEST_F(ProcessingLineTest, RefusalsAndQuestionsComeBeforeAnythingIsWritten) {
  ProductionDb::bom("S1", "M3", 1);  // M3 has no stock row in the material store
  ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_status) values ('PL1','MO-1',1), ('PL2','MO-2',0)");
  struct Case {
    const char* name;
    QString product;
    double qty;
    QString order;
    QString allowShort;
    QList<MsgResult> answers;
    QString result;
    bool written;
  };
  const QList<Case> cases = {
      {"zero quantity", "P1", 0, "", "0", {}, kProcessingQtyRefusal, false},
      {"no stock row", "S1", 1, "", "1", {}, ProcessingNoStockText("M3"), false},
      {"short, refused", "P1", 51, "", "0", {}, kProcessingShortStop, false},
      {"short, asked, No", "P1", 51, "", "1", {MsgResult::No}, "-", false},
      {"short, asked, Yes", "P1", 51, "", "1", {MsgResult::Yes}, "", true},
      {"unknown order, No", "P1", 1, " MO-2 ", "0", {MsgResult::No}, "-", false},
      {"known order", "P1", 1, " MO-1 ", "0", {}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExecSql("delete from tzb_tempspxf");
    ExecSql("delete from tzb_scjgdpltmp");
    Session().AllowZeroStockOut = c.allowShort;
    DialogScript script;
    for (MsgResult a : c.answers) script.answer(a);
    TProcessingLineInput in = line(ProcessingLineMode::StageAdd, c.product, c.qty);
    in.orderNo = c.order;
    EXPECT_EQ(SetProcessingLine(in), c.result);
    EXPECT_EQ(script.pendingAnswers(), 0);
    EXPECT_EQ(RowCount("tzb_tempspxf", "1=1") > 0, c.written);
    EXPECT_EQ(RowCount("tzb_scjgdpltmp", "1=1") > 0, c.written);
  }
  EXPECT_EQ(Text("select t_ddh from tzb_tempspxf"), "MO-1");
}

TEST_F(ProcessingLineTest, AProductIsOnADocumentOnce) {
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 1)), "");
  EXPECT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 2)), kProcessingProductTwice);
  const QString n = CommitStagedProcessing("JG250310001", "2025-03-10", false);
  EXPECT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 2, n)), kProcessingProductTwice);
  EXPECT_EQ(RowCount("tzb_scjgdlb", "g_sn='P1'"), 1);
  EXPECT_EQ(RowCount("tzb_scjgdpl", "g_sn='P1'"), 1);
}

TEST_F(ProcessingLineTest, AProductWithoutBillIsItsOwnMaterialAndFallsBackToItsCostPrice) {
  db.openingStock("M3", "100002", "2025-01-01", 10, 4);
  TProcessingLineInput in = line(ProcessingLineMode::StageAdd, "M3", 2);  // a raw material
  ASSERT_EQ(SetProcessingLine(in), "");
  EXPECT_EQ(materials("tzb_scjgdpltmp", "M3"), "M3:1:4:4:2:8:100002:配料直接加工");
  EXPECT_EQ(Text("select ts_dj||'/'||ghs_sn from tzb_tempspxf where g_sn='M3'"), "4/2");
  // Nothing of it in the chosen store: the cost price in the receiving warehouse at the date.
  db.openingStock("P2", "100001", "2025-01-01", 5, 7);  // P2 loses its bill below
  ExecSql("delete from tzb_plxx where g_sn='P2'");
  TProcessingLineInput own = line(ProcessingLineMode::StageAdd, "P2", 2);
  ASSERT_EQ(SetProcessingLine(own), "");
  EXPECT_EQ(materials("tzb_scjgdpltmp", "P2"), "P2:1:0:0:2:0:100002:配料直接加工");
  EXPECT_DOUBLE_EQ(Num("select ts_dj from tzb_tempspxf where g_sn='P2'"), 7);
}

TEST_F(ProcessingLineTest, ConfirmationMovesAClashingDraftToAFreshNumberWithItsMaterials) {
  // Another operator's draft line holds the number shown.
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, a_name) values ('JG250310001','P2',1,'other')");
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 2)), "");
  const QString n = CommitStagedProcessing("JG250310001", "2025-03-10", false);
  EXPECT_NE(n, "JG250310001");
  EXPECT_TRUE(n.startsWith("JG250310"));
  EXPECT_EQ(Text("select jg_sl||'/'||jg_cb||'/'||jg_rksl||'/'||pl_flag||'/'||a_name from tzb_scjgdlb where gl_djh=?", {n}),
            "2/3/2/1/admin");
  EXPECT_EQ(Text("select pl_gsn||'/'||pl_zsl||'/'||jg_rksl from tzb_scjgdpl where gl_djh=?", {n}), "M1/4/4");
  EXPECT_EQ(RowCount("tzb_tempspxf", "a_name='admin'") + RowCount("tzb_scjgdpltmp", "a_name='admin'"), 0);
}

// Two windows of one operator: the processed-goods receipt picker of one stages an order line
// of P2, the processing picker of the other stages P1 and commits. The commit takes its own
// product alone (P2 would come in with no materials at cost 0); the other window's row stays
// and, committed there, its product keeps its own materials.
TEST_F(ProcessingLineTest, AWindowCommitsOnlyTheRowsItStaged) {
  const QString receiptWindow = NewWorkKey(), processingWindow = NewWorkKey(), otherProcessing = NewWorkKey();
  {
    TWorkKeyScope key(receiptWindow);
    ExecSql("insert into tzb_tempspxf (w_key, g_sn, ts_sl, a_name, id3, t_zp, ts_dzl) values (qw_wkey(),'P2',4,'admin',9,"
            "'JG250301001',1)");
  }
  {
    TWorkKeyScope key(otherProcessing);
    ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P2", 5)), "");
  }
  QString n;
  {
    TWorkKeyScope key(processingWindow);
    ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 2)), "");
    n = CommitStagedProcessing("JG250310001", "2025-03-10", false);
    ClearOperatorTemp();  // the picker closes
  }
  EXPECT_EQ(Text("select group_concat(g_sn) from tzb_scjgdlb where gl_djh=?", {n}), "P1");
  EXPECT_EQ(Text("select group_concat(pl_gsn) from tzb_scjgdpl where gl_djh=?", {n}), "M1");
  EXPECT_EQ(RowCount("tzb_tempspxf", "w_key='" + receiptWindow + "' and g_sn='P2'"), 1);
  EXPECT_EQ(RowCount("tzb_tempspxf", "w_key='" + otherProcessing + "' and g_sn='P2'"), 1);
  EXPECT_EQ(RowCount("tzb_scjgdpltmp", "w_key='" + otherProcessing + "' and g_sn='P2'"), 1);
  {
    TWorkKeyScope key(otherProcessing);
    const QString m = CommitStagedProcessing("JG250310002", "2025-03-10", false);
    EXPECT_EQ(Text("select group_concat(g_sn) from tzb_scjgdlb where gl_djh=?", {m}), "P2");
    EXPECT_EQ(Text("select pl_gsn||'/'||pl_zsl from tzb_scjgdpl where gl_djh=?", {m}), "M2/5");
  }
  EXPECT_EQ(RowCount("tzb_tempspxf", "w_key='" + receiptWindow + "'"), 1);
}

TEST_F(ProcessingLineTest, ChangingAPendingLineReplacesAllItsMaterialsAndMakesItTheOperators) {
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) values "
          "('JG250310007','100001','100002','2025-03-10',0,'100001','other')");
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, a_name) values ('JG250310007','P1',1,'other')");
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_zsl, a_name) values ('JG250310007','P1','M1',2,'other'), "
          "('JG250310007','P1','M2',9,'other')");
  TProcessingLineInput in = line(ProcessingLineMode::Pending, "P1", 4, "JG250310007");
  in.rowId = qint64(Num("select id from tzb_scjgdlb where gl_djh='JG250310007'"));
  ASSERT_EQ(SetProcessingLine(in), "");
  EXPECT_EQ(materials("tzb_scjgdpl", "P1"), "M1:2:1.5:3:8:12:100002:n-M1");
  EXPECT_EQ(Text("select jg_sl||'/'||jg_cb||'/'||jg_zcb||'/'||a_name from tzb_scjgdlb"), "4/3/12/admin");
}

TEST_F(ProcessingLineTest, APlanImportCopiesWhatIsLeftWithItsMaterialsAndSkipsProductsOnTheDraft) {
  Session().ProcessingReceiptEnabled = "1";
  ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_status, de_sn, u_sn, jg_note, jg_rq) values "
          "('PL1','MO-1',1,'100002','100001','加急','2025-03-10')");
  ExecSql("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_scsl, jg_cb, jg_bz) values ('PL1','P1',5,2,3,'a'), "
          "('PL1','P2',4,4,1,'b'), ('PL1','S1',2,0,6,'c')");
  ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_note, ck_sn) values "
          "('PL1','P1','M1',2,1.5,3,'x','100002'), ('PL1','P2','M2',1,1,1,'y','100001'), "
          "('PL1','S1','M3',3,2,6,'z','100002')");
  // S1 is on the draft already: neither it nor its materials come again.
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_zzdh, jg_rksl, jg_bz, jg_rgf, a_name) "
          "values ('JG250310001','S1',1,0,0,'',0,'',0,'admin')");
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_zsl, pl_zcb, a_name) values "
          "('JG250310001','S1','M3',3,0,'admin')");

  TQuery list;
  PlanImportCandidates(list, "2025-03-10", "2025-03-10", "mo-");
  EXPECT_EQ(list.rows().size(), 2);  // P2 is fully produced
  PlanImportCandidates(list, "2025-03-11", "2025-03-31", "");
  EXPECT_TRUE(list.eof());

  ExecSql("update tzb_goods set g_rgf=20 where g_sn='P1'");  // labour per product, as a hand-typed line takes it
  const TPlanImportResult r = ImportPlanIntoProcessing("PL1", "JG250310001", "2025-03-10");
  EXPECT_EQ(r.number, "JG250310001");
  EXPECT_EQ(r.deptSn + "/" + r.deptName + "/" + r.handlerSn + "/" + r.note, "100002/生产部/100001/加急");
  EXPECT_EQ(Text("select group_concat(r, ' ') from (select g_sn||':'||jg_sl||':'||jg_cb||':'||jg_zcb||':'||"
                 "coalesce(jg_zzdh,'')||':'||jg_rksl||':'||coalesce(jg_bz,'')||':'||jg_rgf||':'||coalesce(jg_zrgf,0) as r "
                 "from tzb_scjgdlb order by id)"),
            "S1:1:0:0::0::0:0 P1:3:3:9:MO-1:0:a:20:60");
  // P2 is made already: neither it nor its materials reach the draft with nothing to make.
  EXPECT_EQ(Text("select group_concat(r, ' ') from (select g_sn||':'||pl_gsn||':'||pl_zsl||':'||pl_zcb as r from "
                 "tzb_scjgdpl order by id)"),
            "S1:M3:3:0 P1:M1:6:9");
}

TEST_F(ProcessingLineTest, SaveRefusesInOrderAsksAboutOwnStockAndLeavesAShortDocumentPending) {
  const QString n = "JG250310001";
  TProcessingInput in{n, "2025-03-10", "", "", "", " 备注 "};
  DialogScript script;
  // The refusals in their order: lines, handler, warehouse, department.
  Session().AllowZeroStockOut = "1";
  EXPECT_FALSE(SaveProcessing(in).saved);
  EXPECT_EQ(script.lastText(), "单据中没有业务发生，不能保存！");
  script.answer(MsgResult::Yes);  // materials short: go on
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 60, n)), "");
  // M3 without bill, processed from itself: the receiving store holds none of it.
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "M3", 2, n)), "");
  ASSERT_EQ(CommitStagedProcessing(n, "2025-03-10", false), n);
  for (const auto& [field, text] : {std::pair{&TProcessingInput::handler, kProcessingNoHandler},
                                    std::pair{&TProcessingInput::warehouse, kProcessingNoWarehouse},
                                    std::pair{&TProcessingInput::dept, kProcessingNoDept}}) {
    EXPECT_FALSE(SaveProcessing(in).saved);
    EXPECT_EQ(script.lastText(), text);
    in.*field = field == &TProcessingInput::handler ? "100001" : field == &TProcessingInput::warehouse ? "100001" : "100002";
  }
  // The own-stock question names the goods and the warehouse; No stops the save.
  script.answer(MsgResult::No);
  EXPECT_FALSE(SaveProcessing(in).saved);
  EXPECT_TRUE(script.lastText().startsWith(QString("配料：M3(油漆) \r\n\r\n 在 [主仓库]中 库存不足，不足以生产，")));
  // Approve on save with materials short and no negative stock allowed: saved, left pending.
  Session().ApproveOnSave = "";
  Session().AllowZeroStockOut = "0";
  script.answer(MsgResult::Yes);
  script.answer(MsgResult::Yes);
  const TSaveResult r = SaveProcessing(in);
  EXPECT_TRUE(r.saved);
  EXPECT_FALSE(r.approved);
  EXPECT_TRUE(script.lastText().startsWith("该单据中至少一种配料库存不足"));
  EXPECT_EQ(Text("select jg_status||'/'||ck_sn||'/'||de_sn||'/'||u_sn||'/'||jg_note from tzb_scjgd where gl_djh=?", {n}),
            "0/100001/100002/100001/备注");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn='100002'"), 100);
}

// A handler or warehouse that does not exist (deleted by another workstation since the window
// listed it) is refused inside the save, nothing written.
TEST_F(ProcessingLineTest, SaveRefusesAHandlerOrWarehouseThatDoesNotExist) {
  const QString n = "JG250310001";
  Session().AllowZeroStockOut = "1";
  DialogScript script;
  for (int i = 0; i < 12; ++i) script.answer(MsgResult::Yes);
  ASSERT_EQ(SetProcessingLine(line(ProcessingLineMode::StageAdd, "P1", 1, n)), "");
  ASSERT_EQ(CommitStagedProcessing(n, "2025-03-10", false), n);
  for (const auto& [in, text] : {std::pair{TProcessingInput{n, "2025-03-10", "NOPE", "100002", "100001", {}},
                                           "该仓库不存在，可能已被其他操作员删除！"},
                                 std::pair{TProcessingInput{n, "2025-03-10", "100001", "100002", "NOPE", {}},
                                           "该经办人不存在，可能已被其他操作员删除！"}}) {
    const QString before = DatabaseSnapshot();
    EXPECT_FALSE(SaveProcessing(in).saved);
    EXPECT_EQ(script.lastText(), text);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

}  // namespace
