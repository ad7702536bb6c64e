// Goods entry and editing: checks, staged units and barcodes, opening stock, hand-back,
// code changes and renames in the ledger, all-or-nothing saves.
#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/session.h"
#include "common/testdb.h"
#include "goodsfixture.h"
#include "ledger/ledgercheck.h"
#include "ledger/stockpost.h"
#include "masterdata/extraunitlogic.h"
#include "masterdata/spxxgl_modilogic.h"
#include "platform/apperror.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using GoodsEntryTest = GoodsDbTest;

// Stages one extra unit with no goods code set: the row waits in the staging table until the next
// SaveNewGoods takes it up. The factor counts base units, so "12" means one 箱 holds 12 个. The
// barcode may be empty. A failed ASSERT here ends only this helper, and the calling test runs on.
void StageUnit(const QString& dw, const QString& tm, const QString& factor) {
  ExtraRowContext c;
  c.mode = StageMode::Add;
  c.baseUnit = QStringLiteral("个");
  ExtraUnitInput u;
  u.dw = dw;
  u.sptm = tm;
  u.factor = factor;
  u.jj = QStringLiteral("30");
  DialogScript s;
  ASSERT_TRUE(SaveExtraUnit(c, u)) << s.lastText().toStdString();
}

// Stages an extra barcode in the same way, with a fixed note. Success means only that the row was
// staged: a barcode already used elsewhere is accepted here and sorted out when the goods item is
// saved.
void StageBarcode(const QString& tm) {
  ExtraRowContext c;
  c.mode = StageMode::Add;
  DialogScript s;
  ASSERT_TRUE(SaveExtraBarcode(c, tm, QStringLiteral("小包"))) << s.lastText().toStdString();
}

// The proposal is the class code followed by a serial that fills it up to eight digits, so "2"
// leaves seven digits for the serial and "15" only six. Saving a proposed code moves the next
// proposal on by one.
TEST_F(GoodsEntryTest, CodesProposedFromTheClass) {
  EXPECT_EQ(NextGoodsSn("2"), "20000001");
  AddGoods(NextGoodsSn("2"), "扳手");
  EXPECT_EQ(NextGoodsSn("2"), "20000002");
  EXPECT_EQ(NextGoodsSn("15"), "15000001");
}

TEST_F(GoodsEntryTest, SaveWithStagingAndOpeningStockIsConsistent) {
  AddGoods("OLD", "旧商品");
  // OLD holds one barcode on the goods row and one on an extra unit, so the staged rows below can
  // collide with either place.
  ExecSql("update tzb_goods set g_sptm = '690001' where g_sn = 'OLD'");
  ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('OLD', '件', '690300', 2)");
  StageUnit("箱", "690100", "12");
  StageUnit("盒", "690001", "6");  // barcode of another goods item: left behind at the save
  StageUnit("袋", "690300", "3");  // barcode of another goods item's extra unit: left behind too
  StageBarcode("690200");
  StageBarcode("690001");          // duplicate: dropped silently

  GoodsInput in = Input("G100", "螺丝刀");
  in.jj = "2.5";
  in.sj = "4";
  in.kc = "10";
  // The plain apostrophe is there on purpose: the save must store it as the full-width ‘, which
  // the check on gg_name below expects.
  in.gg = "10'mm";
  DialogScript script;
  const GoodsSaveResult r = SaveNewGoods(in);
  ASSERT_TRUE(r.saved) << script.lastText().toStdString();

  EXPECT_EQ(QueryScalar("select g_jm from tzb_goods where g_sn = 'G100'"), "LSD");
  EXPECT_EQ(QueryScalar("select gg_name from tzb_goods where g_sn = 'G100'"), "10‘mm");
  EXPECT_EQ(QueryScalar("select g_kc from tzb_goods where g_sn = 'G100'"), "10");
  // Of the three staged units only 箱 has a free barcode, so one row survives, and the goods row
  // carries that unit and its factor as well.
  EXPECT_EQ(RowCount("tzb_goodsdw", "g_sn = 'G100'"), 1);
  EXPECT_EQ(QueryScalar("select dw_name2 || '/' || g_zhxs from tzb_goods where g_sn = 'G100'"), "箱/12");
  EXPECT_EQ(RowCount("tzb_goodstm", "g_sn = 'G100'"), 1);
  EXPECT_EQ(QueryScalar("select g_sptm from tzb_goodstm where g_sn = 'G100'"), "690200");
  // The save empties both staging tables, including the rows it left behind. Otherwise the next
  // new goods item would pick them up.
  EXPECT_EQ(RowCount("tzb_goodsdwtmp"), 0);
  EXPECT_EQ(RowCount("tzb_goodstmp"), 0);

  // The stock row takes the typed quantity and the purchase price as its cost. The selling price
  // of 4 plays no part.
  EXPECT_EQ(QueryScalar("select kc_sl || '/' || kc_cbj || '/' || kc_zsl from tzb_kcsp where g_sn = 'G100' and ck_sn = '100001'"),
            "10/2.5/10");
  // Opening stock also enters the current month's totals for the warehouse: quantity 10 and value
  // 10 × 2.5 = 25.
  const QString month = QDate::currentDate().toString("yyyy-MM");
  EXPECT_DOUBLE_EQ(QueryNumber("select js_sl from tzb_kcjs where js_rq = ? and ck_sn = '100001'", {month}), 10);
  EXPECT_DOUBLE_EQ(QueryNumber("select js_zje from tzb_kcjs where js_rq = ? and ck_sn = '100001'", {month}), 25);

  TQuery gl;
  OpenQuery(gl, "select * from tzb_goodslist where g_sn = 'G100'");
  ASSERT_EQ(gl.recordCount(), 1);
  EXPECT_EQ(gl.text("gl_flag"), "qc");
  // The opening row is dated 1 January five years back, so a run in 2026 expects 2021-01-01. The
  // recalculation below starts from that same date and therefore includes the row.
  EXPECT_EQ(gl.text("gl_kdrq"), QString("%1-01-01").arg(QDate::currentDate().year() - 5));
  EXPECT_EQ(gl.text("ck_name"), "主仓库");
  EXPECT_EQ(gl.text("ghs_name"), "期初建账");
  EXPECT_EQ(gl.text("g_name"), "螺丝刀");
  EXPECT_DOUBLE_EQ(gl.num("gl_kczje"), 25);
  EXPECT_DOUBLE_EQ(gl.num("gl_pjjj"), 2.5);
  // The ledger walk finds the opening row's running figures already right.
  const StockWalkResult walk = RecalcStockRun("G100", "100001", gl.text("gl_kdrq"));
  EXPECT_EQ(walk.rowsWalked, 1);
  EXPECT_EQ(walk.rowsWritten, 0);
  EXPECT_DOUBLE_EQ(walk.stock, 10);
  EXPECT_DOUBLE_EQ(walk.value, 25);
}

// The name of the opener decides what goes back. With spxs the typed price is returned in plain
// form, "2.50" as "2.5"; with cgjh the result is "0" even though 7 was passed. An opener that
// takes no goods back gets false.
TEST_F(GoodsEntryTest, HandBackByOpener) {
  EXPECT_TRUE(HandBackNewGoods("spxs", "G1", "2.50"));
  EXPECT_EQ(Session().PickedGoodsSn, "G1");
  EXPECT_EQ(Session().DialogResult, "2.5");
  EXPECT_TRUE(HandBackNewGoods("cgjh", "G2", "7"));
  EXPECT_EQ(Session().DialogResult, "0");
  EXPECT_TRUE(HandBackNewGoods("scrk_wsh", "G3", ""));
  EXPECT_EQ(Session().DialogResult, "0");
  // The earlier calls left G3 here. Clearing it first lets the last check prove that the refused
  // calls do not touch the session.
  Session().PickedGoodsSn.clear();
  EXPECT_FALSE(HandBackNewGoods("spxxgl", "G4", "1"));
  EXPECT_FALSE(HandBackNewGoods("", "G4", "1"));
  EXPECT_TRUE(Session().PickedGoodsSn.isEmpty());
}

TEST_F(GoodsEntryTest, BadInputIsRefusedWithoutWriting) {
  AddGoods("DUP", "已有");
  // With g_jy set to 1 the code DUP still counts as taken, so the duplicate check must not skip
  // goods that carry this flag.
  ExecSql("update tzb_goods set g_jy = 1 where g_sn = 'DUP'");
  struct Case {
    // Each case alters an otherwise valid input and names the message it must produce. The length
    // cases sit one past the limit, 129 against 128 and 33 against 32. In the last case 1e8 passes
    // as a price and as a quantity, but their product 1e16 is refused as the opening value.
    std::function<void(GoodsInput&)> change;
    const char* message;
  } cases[] = {
      {[](GoodsInput& i) { i.className.clear(); }, "类别名称必须填写！"},
      {[](GoodsInput& i) { i.sn = "  "; }, "商品编号必须填写！"},
      {[](GoodsInput& i) { i.name.clear(); }, "商品名称必须填写！"},
      {[](GoodsInput& i) { i.dw = "增加新单位..."; }, "商品单位必须填写！"},
      {[](GoodsInput& i) { i.gg = "增加新规格型号..."; }, "商品规格型号错误，请重新填写！"},
      {[](GoodsInput& i) { i.color = "增加新颜色..."; }, "商品颜色错误，请重新填写！"},
      {[](GoodsInput& i) { i.sn = "DUP"; }, "商品编号已经存在，请重新输入！"},
      {[](GoodsInput& i) { i.jj = "1,5a"; }, "预设进价必须是数字！"},
      {[](GoodsInput& i) { i.kc = "ten"; }, "期初库存必须是数字！"},
      {[](GoodsInput& i) { i.sj3 = "x"; }, "三级批发价必须是数字！"},
      {[](GoodsInput& i) { i.zdkc = "1.5"; }, "库存下限必须是不超过6位的整数！"},
      {[](GoodsInput& i) { i.name = QString(129, QChar(u'名')); }, "商品名称不能超过128个字符！"},
      {[](GoodsInput& i) { i.sn = QString(33, QChar('1')); }, "商品编号不能超过32个字符！"},
      // Negative prices would become a negative opening value and average cost.
      {[](GoodsInput& i) { i.jj = "-5"; }, "预设进价不能小于0！"},
      {[](GoodsInput& i) { i.sj = "-1"; }, "预设售价不能小于0！"},
      {[](GoodsInput& i) { i.sj5 = "-0.01"; }, "五级批发价不能小于0！"},
      {[](GoodsInput& i) { i.lsj = "-2"; }, "零售价不能小于0！"},
      {[](GoodsInput& i) { i.kc = "-3"; }, "期初库存不能小于0！"},
      // Beyond the money columns' range: each figure, and the opening value they make.
      {[](GoodsInput& i) { i.jj = "1e200"; }, "预设进价不是有效的数值！"},
      {[](GoodsInput& i) { i.kc = "1e15"; }, "期初库存不是有效的数值！"},
      {[](GoodsInput& i) { i.jj = "1e8"; i.kc = "1e8"; }, "期初金额不是有效的数值！"},
  };
  // Counted after DUP is added, so any difference at the end comes from a refused save.
  const int goods = RowCount("tzb_goods");
  for (const Case& c : cases) {
    // The base input has stock 3 at price 1, so a save that slipped through would also write stock
    // and ledger rows, and the zero counts after the loop would show it.
    GoodsInput in = Input("NEW1", "新商品");
    in.kc = "3";
    in.jj = "1";
    // Applied last, so a case can override the stock and price set just above.
    c.change(in);
    DialogScript script;
    EXPECT_FALSE(SaveNewGoods(in).saved) << c.message;
    EXPECT_EQ(script.lastText(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(RowCount("tzb_goods"), goods);
  EXPECT_EQ(RowCount("tzb_kcsp"), 0);
  EXPECT_EQ(RowCount("tzb_goodslist"), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The opening stock of a new goods item is kept as the quantity field keeps it: the goods' stock
// and the opening row agree with the stock row the ledger walks, and a figure that keeps to 0
// brings in nothing.
TEST_F(GoodsEntryTest, OpeningStockKeepsTheQuantityDecimals) {
  // Each case gives the decimals in force, the typed text and the figure kept: at 2 decimals
  // 1.2345 becomes 1.23 and 0.0049 becomes 0, while at 4 decimals 1.23456 rounds up to 1.2346.
  const struct {
    int decimals;
    const char* typed;
    double kept;
  } cases[] = {{2, "1.2345", 1.23}, {2, "0.0049", 0}, {4, "1.23456", 1.2346}};  // the finer book last: the check reads every goods at its decimals
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Must be set before the save, which rounds the opening stock by it.
    Session().QtyDecimals = c.decimals;
    const QString sn = QStringLiteral("FQ%1").arg(++n);
    GoodsInput in = Input(sn, QStringLiteral("细数%1").arg(n));
    in.jj = "2";
    in.kc = c.typed;
    DialogScript s;
    ASSERT_TRUE(SaveNewGoods(in).saved) << s.lastText().toStdString();
    EXPECT_DOUBLE_EQ(QueryNumber("select g_kc from tzb_goods where g_sn=?", {sn}), c.kept);
    // Counts the rows that differ from the kept figure instead of reading one. That way the case
    // kept as 0 passes with no row at all, while a row holding the unrounded figure fails.
    EXPECT_EQ(RowCount("tzb_kcsp", "g_sn=? and kc_sl<>?", {sn, c.kept}), 0);
    EXPECT_EQ(RowCount("tzb_goodslist", "g_sn=? and gl_sl<>?", {sn, c.kept}), 0);
    LedgerCheckOptions o;
    // The check must use the same decimals as the save, or it would measure the figures against
    // another rounding.
    o.qtyDecimals = c.decimals;
    EXPECT_TRUE(CheckLedgers(o).isEmpty()) << CheckLedgers(o).join("\n").toStdString();
  }
}

TEST_F(GoodsEntryTest, QuestionsDecide) {
  AddGoods("A1", "扳手");
  ExecSql("update tzb_goods set g_sptm = '123' where g_sn = 'A1'");
  {
    GoodsInput in = Input("A2", "扳手");
    in.sptm = "123";
    DialogScript s;
    // The answer is queued before the save, which then takes it when it asks its question. No ends
    // the save without writing.
    s.answer(MsgResult::No);
    EXPECT_FALSE(SaveNewGoods(in).saved);
    EXPECT_EQ(s.lastText(), "商品条码已经存在，确认输入吗？");
  }
  {
    GoodsInput in = Input("A2", "扳手");
    // The name equals that of A1, and with nameAlert set the save asks about it.
    in.nameAlert = true;
    DialogScript s;
    s.answer(MsgResult::No);
    EXPECT_FALSE(SaveNewGoods(in).saved);
    EXPECT_EQ(s.lastText(), "商品名称已经存在，确认输入吗？");
  }
  {
    // Opening stock at price 0: No goes back to the price; Yes stores cost 0.
    GoodsInput in = Input("A3", "钳子");
    in.kc = "4";
    DialogScript s;
    s.answer(MsgResult::No);
    const GoodsSaveResult r = SaveNewGoods(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, "g_jj");
    // The same input is tried again under the same code A3. Had the first No left a goods row
    // behind, this save would be refused as a duplicate.
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(SaveNewGoods(in).saved);
    EXPECT_EQ(QueryScalar("select kc_cbj from tzb_kcsp where g_sn = 'A3'"), "0");
    EXPECT_EQ(QueryScalar("select gl_zje from tzb_goodslist where g_sn = 'A3'"), "0");
  }
  {
    // Another goods item's extra barcode or extra-unit barcode asks as its main barcode does.
    ExecSql("insert into tzb_goodstm (g_sn, g_sptm) values ('A1', '456')");
    ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('A1', '箱', '789', 6)");
    for (const char* tm : {"456", "789"}) {
      // The name differs from that of A1, so the barcode alone gives a reason to ask.
      GoodsInput in = Input("A2", "扳手二");
      in.sptm = tm;
      DialogScript s;
      s.answer(MsgResult::No);
      EXPECT_FALSE(SaveNewGoods(in).saved) << tm;
      EXPECT_EQ(s.lastText(), "商品条码已经存在，确认输入吗？");
    }
  }
  // All the refused attempts above used the code A2, so this one count covers them together.
  EXPECT_EQ(RowCount("tzb_goods", "g_sn = 'A2'"), 0);
}

TEST_F(GoodsEntryTest, AFailureHalfwayLeavesNothing) {
  StageUnit("箱", "", "12");
  // The trigger makes every insert into the ledger table fail, which breaks the save partway. The
  // goods, unit and stock rows must then be absent, so all these writes have to share one
  // transaction with the ledger row.
  ExecSql("create trigger fail_ledger before insert on tzb_goodslist begin select raise(abort, 'disk full'); end");
  GoodsInput in = Input("G9", "锤子");
  in.kc = "5";
  in.jj = "3";
  DialogScript s;
  EXPECT_THROW(SaveNewGoods(in), AppError);
  EXPECT_EQ(RowCount("tzb_goods", "g_sn = 'G9'"), 0);
  EXPECT_EQ(RowCount("tzb_goodsdw"), 0);
  EXPECT_EQ(RowCount("tzb_kcsp"), 0);
  EXPECT_EQ(RowCount("tzb_goodsdwtmp"), 1);  // the staging stays for another try
}

TEST_F(GoodsEntryTest, CopyTakesOverFieldsAndProposesACode) {
  GoodsInput in = Input("20000005", "扳手");
  in.gg = "大号";
  in.jj = "8";
  in.sj1 = "9";
  in.sptm = "111";
  AddGoods(in);
  // Automatic codes are switched off here, yet the copy below still gets a proposed code: the
  // setting does not govern LoadGoodsCopy.
  Session().AutoGoodsSn = "False";
  GoodsInput copy;
  ASSERT_TRUE(LoadGoodsCopy(QueryScalar("select id from tzb_goods where g_sn = '20000005'").toLongLong(), &copy));
  // The copy takes the next code after 20000005 and keeps class, specification and purchase price.
  // The wholesale price sj1 and the barcode come back empty, so the barcode is not carried to a
  // second goods item.
  EXPECT_EQ(copy.sn, "20000006");
  EXPECT_EQ(copy.className, "默认类别");
  EXPECT_EQ(copy.gg, "大号");
  EXPECT_EQ(copy.jj, "8");
  EXPECT_TRUE(copy.sj1.isEmpty());
  EXPECT_TRUE(copy.sptm.isEmpty());
  EXPECT_FALSE(LoadGoodsCopy(999999, &copy));
  EXPECT_FALSE(AutoGoodsSnOn());
  // An empty setting counts as on, while "False" turns it off.
  Session().AutoGoodsSn = "";
  EXPECT_TRUE(AutoGoodsSnOn());
}

// ---- Editing ----

TEST_F(GoodsEntryTest, CodeChangeMovesUnitsAndBarcodes) {
  AddGoods("E1", "卷尺");
  ExtraRowContext c;
  // Add2 works on a goods item that already exists: the rows go directly under goodsSn, with no
  // later SaveNewGoods needed to take them up.
  c.mode = StageMode::Add2;
  c.goodsSn = "E1";
  c.baseUnit = "个";
  ExtraUnitInput u;
  u.dw = "盒";
  u.factor = "10";
  {
    DialogScript s;
    ASSERT_TRUE(SaveExtraUnit(c, u));
    ASSERT_TRUE(SaveExtraBarcode(c, "777", "备注"));
  }
  GoodsEditRecord rec = LoadGoodsForEdit("E1");
  ASSERT_NE(rec.id, 0);
  // Extra units and barcodes do not lock the code, because they can move along with it.
  EXPECT_FALSE(GoodsCodeLocked("E1"));
  rec.in.sn = "E2";
  DialogScript s;
  // The id and the old code are passed beside the edited record, whose sn already holds the new
  // code. The old code is what the dependent rows are still filed under.
  ASSERT_TRUE(SaveEditedGoods(rec.id, "E1", rec.in, false)) << s.lastText().toStdString();
  EXPECT_EQ(RowCount("tzb_goodsdw", "g_sn = 'E2'"), 1);
  EXPECT_EQ(RowCount("tzb_goodstm", "g_sn = 'E2'"), 1);
  EXPECT_EQ(RowCount("tzb_goodsdw", "g_sn = 'E1'") + RowCount("tzb_goodstm", "g_sn = 'E1'"), 0);
  EXPECT_EQ(QueryScalar("select dw_name2 from tzb_goods where g_sn = 'E2'"), "盒");
  // The newest log entry must describe the goods as they were before the change, so it starts with
  // E1 and not E2.
  EXPECT_TRUE(QueryScalar("select log_note from tzb_log order by id desc limit 1").startsWith("修改商品，原商品信息，编号：E1"));
}

TEST_F(GoodsEntryTest, CodeChangeIsRefusedWhileADocumentPlanOrStockRowNamesTheGoods) {
  // One row in any of these tables is enough to lock the code. In tzb_scjgdpl the goods stands in
  // pl_gsn, not g_sn, so both columns matter. The stock row locks even at quantity 0, because its
  // existence counts and not its amount.
  struct Case {
    const char* sql;  // a row naming the goods code ?
    const char* doc;  // the number the refusal names ("" for none)
  } cases[] = {
      {"insert into tzb_lsxssp (gl_djh, g_sn) values ('XS26010110001', ?)", "XS26010110001"},
      {"insert into tzb_jhsp (j_sn, g_sn) values ('CJ26010110001', ?)", "CJ26010110001"},
      {"insert into tzb_thsp (gl_djh, g_sn) values ('CT26010110001', ?)", "CT26010110001"},
      {"insert into tzb_xsthsp (gl_djh, g_sn) values ('XT26010110001', ?)", "XT26010110001"},
      {"insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn) values ('JG26010110001', 'P', ?)", "JG26010110001"},
      {"insert into tzb_planlb (gl_djh, g_sn) values ('PL26010110001', ?)", "PL26010110001"},
      {"insert into tzb_goodslist (gl_flag, gl_djh, g_sn) values ('bs', 'BS26010110001', ?)", "BS26010110001"},
      {"insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values (?, '100001', 0)", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh goods item for each case keeps the rows apart, so each table has to cause the lock
    // by itself.
    const QString sn = QStringLiteral("K%1").arg(++n);
    AddGoods(sn, QStringLiteral("甲%1").arg(n));
    ExecSql(QString::fromUtf8(c.sql), {sn});
    GoodsEditRecord rec = LoadGoodsForEdit(sn);
    EXPECT_TRUE(GoodsCodeLocked(sn)) << c.sql;
    rec.in.sn = sn + QStringLiteral("X");
    DialogScript s;
    EXPECT_FALSE(SaveEditedGoods(rec.id, sn, rec.in, false)) << c.sql;
    // An empty doc selects the wording without a number, as a stock row has no document to name.
    EXPECT_EQ(s.lastText(), *c.doc ? QStringLiteral("该商品已发生过业务，单据号：%1 不能修改商品编号！").arg(c.doc)
                                    : QStringLiteral("该商品已发生过业务，不能修改商品编号！"));
    EXPECT_EQ(RowCount("tzb_goods", "g_sn = ?", {sn}), 1);
  }
}

// Orders, quotations, reminders and material lists do not lock the code. They follow it to the new
// one, and no row may stay under the old code.
TEST_F(GoodsEntryTest, CodeChangeCarriesOrdersQuotationsAndTheGoodsOwnRows) {
  AddGoods("M1", "乙");
  AddGoods("P1", "成品");
  const char* rows[] = {
      "insert into tzb_xssp (gl_djh, g_sn) values ('XD26010110001', 'M1')",
      "insert into tzb_cgsp (gl_djh, g_sn) values ('CD26010110001', 'M1')",
      "insert into tzb_khbj (kh_sn, g_sn, kb_bj) values ('100001', 'M1', 5)",
      "insert into tzb_ghsbj (ghs_sn, g_sn, gb_bj) values ('100001', 'M1', 4)",
      "insert into tzb_tx (g_sn, tx_dx, tx_fs, tx_sj, tx_note) values ('M1', '-1', 2, '程序启动时', '补货')",
      "insert into tzb_plxx (g_sn, pl_gsn, pl_sl) values ('P1', 'M1', 2)",  // a material of a product
  };
  for (const char* sql : rows) ExecSql(QString::fromUtf8(sql));
  EXPECT_FALSE(GoodsCodeLocked("M1"));
  GoodsEditRecord rec = LoadGoodsForEdit("M1");
  rec.in.sn = "M2";
  DialogScript s;
  ASSERT_TRUE(SaveEditedGoods(rec.id, "M1", rec.in, false)) << s.lastText().toStdString();
  for (const char* t : {"tzb_xssp", "tzb_cgsp", "tzb_khbj", "tzb_ghsbj", "tzb_tx"}) {
    EXPECT_EQ(RowCount(t, "g_sn = 'M2'"), 1) << t;
    EXPECT_EQ(RowCount(t, "g_sn = 'M1'"), 0) << t;
  }
  // In this table g_sn is the product and pl_gsn the material. Only the material side named M1, so
  // P1 must stay as it is.
  EXPECT_EQ(QueryScalar("select g_sn || '/' || pl_gsn from tzb_plxx"), "P1/M2");
}

TEST_F(GoodsEntryTest, RenamesReachTheLedgerRows) {
  GoodsInput in = Input("R1", "旧名");
  in.kc = "2";
  in.jj = "1";
  in.gg = "S";
  in.color = "红色";
  AddGoods(in);
  EXPECT_TRUE(GoodsCodeLocked("R1"));  // it has a stock row
  // This second ledger row differs from the goods in name and colour but shares its unit and
  // specification, which shows which fields are replaced only where the old value matches.
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, g_sn, g_name, dw_name, gg_name, color_name) "
          "values ('xs', 'XS1', 'R1', '别名', '个', 'S', '蓝色')");
  GoodsEditRecord rec = LoadGoodsForEdit("R1");
  rec.in.name = "新名";
  rec.in.dw = "只";
  rec.in.gg = "M(大)";
  rec.in.color = "黑色";
  rec.in.jj = "5";
  DialogScript s;
  // A locked code does not block other edits, as long as the code itself stays the same.
  ASSERT_TRUE(SaveEditedGoods(rec.id, "R1", rec.in, false));
  // The opening row held the old name and takes the new one, while the row with its own name 别名
  // keeps it. Colour follows the same rule below: 红色 becomes 黑色 and 蓝色 stays.
  EXPECT_EQ(QueryScalar("select group_concat(g_name, ',') from (select g_name from tzb_goodslist where g_sn = 'R1' order by id)"),
            "新名,别名");
  EXPECT_EQ(QueryScalar("select group_concat(dw_name, ',') from (select dw_name from tzb_goodslist where g_sn = 'R1' order by id)"),
            "只,只");
  EXPECT_EQ(RowCount("tzb_goodslist", "g_sn = 'R1' and gg_name = 'M(大)'"), 2);
  EXPECT_EQ(QueryScalar("select group_concat(color_name, ',') from (select color_name from tzb_goodslist where g_sn = 'R1' order by id)"),
            "黑色,蓝色");
  // g_pjjj follows the edited purchase price from 1 to 5.
  EXPECT_EQ(QueryScalar("select g_pjjj from tzb_goods where g_sn = 'R1'"), "5");
  EXPECT_EQ(QueryScalar("select g_cbj from tzb_goods where g_sn = 'R1'"), "1");  // the edit leaves the cost

  // A locked code cannot change, and a duplicate code is refused.
  rec = LoadGoodsForEdit("R1");
  rec.in.sn = "R9";
  EXPECT_FALSE(SaveEditedGoods(rec.id, "R1", rec.in, false));
  EXPECT_EQ(s.lastText(), "该商品已发生过业务，单据号：XS1 不能修改商品编号！");
  AddGoods("R2", "别的");
  GoodsEditRecord other = LoadGoodsForEdit("R2");
  // R2 has no business of its own, so the refusal comes from the duplicate check and not from the
  // lock.
  other.in.sn = "R1";
  EXPECT_FALSE(SaveEditedGoods(other.id, "R2", other.in, false));
  EXPECT_EQ(s.lastText(), "商品编号已存在！");
}

TEST_F(GoodsEntryTest, ClassWideCommissionKeepsSubclassesOut) {
  AddGoods("C1", "甲");
  AddGoods("C2", "乙");
  GoodsInput sub = Input("C3", "丙");
  // C3 goes into a child class, which the class-wide change made from C1 must not reach.
  sub.classSn = "1000100";
  sub.classKey = 3;
  ExecSql("insert into tzb_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (3, 2, 3, '1000100', '子类')");
  AddGoods(sub);
  ExecSql("update tzb_goods set g_jy = 1 where g_sn = 'C2'");
  GoodsEditRecord rec = LoadGoodsForEdit("C1");
  rec.in.tclb = 2;
  rec.in.tc = "5";
  DialogScript s;
  // The last argument spreads the commission of C1 over its class. C2 is included although its
  // g_jy is 1, which makes two rows, and C3 keeps 0.
  ASSERT_TRUE(SaveEditedGoods(rec.id, "C1", rec.in, true));
  EXPECT_EQ(RowCount("tzb_goods", "g_tclb = 2 and g_tc = 5"), 2);
  EXPECT_EQ(QueryScalar("select g_tclb from tzb_goods where g_sn = 'C3'"), "0");
}

}  // namespace
