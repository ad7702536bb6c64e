// Transfer line entry without a screen: quick adds with the one stock question per action,
// prices by the price basis and the unit, the line dialog's checks, and barcode entry.
#include "base/datamodule.h"
#include "document/docnumber.h"
#include "document/staging.h"
#include "inventory/invfixture.h"
#include "inventory/transfer.h"
#include "inventory/transferlines.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// Goods reach the draft either through the staging table or directly by barcode. staged() and
// lines() flatten these two tables into one string each, so a single comparison covers rows,
// order, prices and amounts.
class TransferLines : public ::testing::Test {
protected:
  InventoryDb db;
  // Must stay below db: members are initialised in the order of their declaration, and the
  // database has to be set up before a number is drawn.
  QString number = EntryDocNo(TransferDocSpec(), kDocDay);
  TTransferContext ctx() const { return {number, W1, kDocDay}; }
  static QString staged() {
    // Goods, quantity, price, amount: "G1:2:2:4" is 2 of G1 at 2, which makes 4.
    return Text("select group_concat(g_sn||':'||ts_sl||':'||ts_dj||':'||ts_zje, ' ') from tzb_tempspxf2 order by id");
  }
  static QString lines() {
    // Goods, unit, quantity in that unit, quantity in base units, price, selling price, amount.
    // One box of six reads "G1:箱:1:6:40:55:40".
    return Text("select group_concat(g_sn||':'||dw_name||':'||db_sl||':'||db_zsl||':'||db_dj||':'||db_sj||':'||db_zje, ' ') "
                "from tzb_dbsp order by id");
  }
};

// The figure beside the goods is the stock the picker row reports. Adding 2 of each makes G2 short
// with its 1, while G1 and G3 have enough.
const QList<TTransferPickRow> kThree = {{"G1", 100}, {"G2", 1}, {"G3", 50}};

}  // namespace

TEST_F(TransferLines, AShortGoodsItemIsAskedAboutOncePerAction) {
  const struct {
    const char* allowZero;
    std::vector<MsgResult> answers;
    int shown;
    const char* rows;
  } cases[] = {
      {"0", {}, 1, "G1:2:2:4 G3:2:4:8"},
      {"1", {MsgResult::Yes}, 1, "G1:2:2:4 G2:2:3:6 G2:2:3:6 G3:2:4:8"},
      {"1", {MsgResult::No}, 1, "G1:2:2:4 G3:2:4:8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowZero);
    Session().AllowZeroStockOut = c.allowZero;
    // Two short goods in one action: still one message.
    QList<TTransferPickRow> rows = kThree;
    // Gives two short rows side by side. One Yes stages both; one No, or the setting "0", leaves
    // both out, and G3 behind them is still staged.
    rows.insert(2, {"G2", 0});
    DialogScript s;
    for (MsgResult a : c.answers) s.answer(a);
    StageTransferRows(ctx(), rows, 2);
    EXPECT_EQ(int(s.shown().size()), c.shown);
    EXPECT_EQ(s.lastText(), QString::fromUtf8(*c.allowZero == '0' ? "调拨数量不能大于库存数量，重新输入！"
                                                                   : "调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?"));
    EXPECT_EQ(staged(), QString::fromUtf8(c.rows));
    ClearStaging();
  }
}

TEST_F(TransferLines, BatchLimitsAndTheDefaultQuantity) {
  DialogScript s;
  QList<TTransferPickRow> many;
  for (int i = 0; i < 301; ++i) many << TTransferPickRow{"G1", 100};
  EXPECT_EQ(StageTransferRows(ctx(), many, 1), 0);
  EXPECT_EQ(s.lastText(), "批量添加不能超过300行！");
  EXPECT_EQ(StageTransferRows(ctx(), kThree, 0), 0);
  EXPECT_EQ(s.lastText(), "默认添加数量必须大于0！");
  // The limit includes 300: with 301 rows nothing is staged, with one row fewer all of them are.
  many.removeLast();
  EXPECT_EQ(StageTransferRows(ctx(), many, 1), 300);
  // OK hands the rows over in the order staged, under the operator, and clears the staging.
  ClearStaging();
  StageTransferRows(ctx(), {{"G3", 50}, {"G1", 100}}, 3);
  EXPECT_EQ(TakeTransferStaging(ctx()), number);
  EXPECT_EQ(lines(), "G3:个:3:3:4:6:12 G1:个:3:3:2:10:6");
  EXPECT_EQ(StagedCount(), 0);
  EXPECT_EQ(RowCount("tzb_dbsp", "a_name='admin'"), 2);
}

TEST_F(TransferLines, PricesFollowTheBasisAndTheUnit) {
  const struct {
    const char* basis;
    // A box has prices of its own where they apply: 40 under basis "2" and not 6 × 7 = 42, and a
    // selling price of 55 and not 6 × 10 = 60.
    double quick, dialog, box, boxSelling;
    // Basis "1" separates price from value: 2 pieces show the cost price 2 but amount to 2 × 10 =
    // 20.
    const char* amount;  // quick add of 2
  } cases[] = {
      {"0", 2, 2, 12, 55, "4"},   // cost in the source warehouse, × 6 for a box
      {"2", 7, 7, 40, 55, "14"},  // the goods' purchase price, the box's own
      {"1", 2, 2, 12, 55, "20"},  // priced at cost, valued at the selling price
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.basis);
    Session().TransferPriceBasis = c.basis;
    StockAnswer a = StockAnswer::NotAsked;
    ASSERT_TRUE(QuickStageTransfer(ctx(), "G1", 100, 2, &a));
    EXPECT_DOUBLE_EQ(Num("select ts_dj from tzb_tempspxf2"), c.quick);
    EXPECT_EQ(Text("select ts_zje from tzb_tempspxf2"), c.amount);
    const TTransferLineValues v = TransferLineStart(TransferLineMode::StagedAdd, ctx(), "G1", 0);
    EXPECT_DOUBLE_EQ(v.price, c.dialog);
    EXPECT_DOUBLE_EQ(v.selling, 10);
    EXPECT_DOUBLE_EQ(v.stock, 100);
    EXPECT_EQ(v.unit, "个");
    const TTransferLineValues box = TransferUnitChanged(v, ctx(), "箱");
    EXPECT_DOUBLE_EQ(box.price, c.box);
    EXPECT_DOUBLE_EQ(box.selling, c.boxSelling);
    ClearStaging();
  }
}

TEST_F(TransferLines, TheLineDialogChecksQuantityAndStock) {
  TTransferLineValues v = TransferLineStart(TransferLineMode::StagedAdd, ctx(), "G1", 0);
  // A box is six pieces and stock is counted in pieces: 16 × 6 = 96 fits into 100, 17 × 6 = 102
  // does not.
  v = TransferUnitChanged(v, ctx(), "箱");
  const struct {
    const char* name;
    double qty;
    const char* allowZero;
    std::vector<MsgResult> answers;
    bool closes;
    const char* text;
  } cases[] = {
      {"zero", 0, "1", {}, false, "数量不能为0或负数，重新输入！"},
      {"0 at the quantity decimals", 1e-12, "1", {}, false, "数量不能为0或负数，重新输入！"},
      {"NaN", std::nan(""), "1", {}, false, "数量不是有效的数值！"},
      {"infinity", std::numeric_limits<double>::infinity(), "1", {}, false, "数量不是有效的数值！"},
      {"1e300", 1e300, "1", {}, false, "数量不是有效的数值！"},
      {"17 boxes of 100 pieces, refused", 17, "0", {}, false, "调拨数量不能大于库存数量，重新输入！"},
      {"17 boxes, answered no", 17, "1", {MsgResult::No}, false, "调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?"},
      {"16 boxes fit", 16, "0", {}, true, ""},
      {"17 boxes, answered yes", 17, "1", {MsgResult::Yes}, true, "调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session().AllowZeroStockOut = c.allowZero;
    // 1e-12 is above zero but still refused as zero, because the quantity decimals decide. NaN,
    // infinity and 1e300 are turned down as numbers, before the stock question could come up.
    v.qty = c.qty;
    DialogScript s;
    for (MsgResult a : c.answers) s.answer(a);
    EXPECT_EQ(SaveTransferLine(TransferLineMode::StagedAdd, ctx(), v), c.closes);
    EXPECT_EQ(s.lastText(), QString::fromUtf8(c.text));
    EXPECT_EQ(StagedCount(), c.closes ? 1 : 0);
    ClearStaging();
  }
}

TEST_F(TransferLines, AmountsAreRoundedAsEachPathRoundsThem) {
  Session().TransferPriceBasis = "2";
  ExecSql("update tzb_goods set g_jj=2.35 where g_sn='G1'");
  const struct {
    const char* totalsOn;
    // 2.35 × 0.333 = 0.78255. With the setting off, the quick add stores this unrounded and the
    // dialog rounds it to 0.78; with it on, at three decimals, both store 0.783.
    double quick, dialog;  // a scan stores the price of one: 2.35 either way
  } cases[] = {{"0", 2.35 * 0.333, 0.78}, {"1", 0.783, 0.783}};
  Session().TotalsDecimals = "3";
  Session().QtyDecimals = 3;  // the line dialog keeps 0.333 as typed only at three quantity decimals
  for (const auto& c : cases) {
    SCOPED_TRACE(c.totalsOn);
    Session().TotalsDecimalsOn = c.totalsOn;
    StockAnswer a = StockAnswer::NotAsked;
    QuickStageTransfer(ctx(), "G1", 100, 0.333, &a);
    EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf2"), c.quick);
    // The amount is read without a row filter, so the staging must be empty before the next path
    // adds its row.
    ClearStaging();
    TTransferLineValues v = TransferLineStart(TransferLineMode::StagedAdd, ctx(), "G1", 0);
    v.qty = 0.333;
    SaveTransferLine(TransferLineMode::StagedAdd, ctx(), v);
    EXPECT_DOUBLE_EQ(Num("select ts_zje from tzb_tempspxf2"), c.dialog);
    ClearStaging();
    DialogScript s;
    ScanTransferCode(ctx(), "6901", false);
    EXPECT_DOUBLE_EQ(Num("select db_zje from tzb_dbsp"), 2.35);
    ExecSql("delete from tzb_dbsp");
  }
}

TEST_F(TransferLines, ScansPriceTheUnitOfTheCodeAndAccumulate) {
  Session().TransferPriceBasis = "2";
  DialogScript s;
  // Blanks around the scan are trimmed, and everything from the full-width comma on is dropped
  // before the code is looked up.
  EXPECT_EQ(ScannedTransferCode("  6906，第二箱 "), "6906");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ScanTransferCode(ctx(), ScannedTransferCode("6906，x"), false).added);
  EXPECT_EQ(lines(), "G1:箱:1:6:40:55:40 G1:箱:1:6:40:55:40 G1:箱:1:6:40:55:40");
  ExecSql("delete from tzb_dbsp");
  // Accumulating turns the three lines from above into one: 3 boxes, 18 pieces, 3 × 40 = 120.
  Session().ScanAccumulates = "1";
  for (int i = 0; i < 3; ++i) ScanTransferCode(ctx(), "6906", false);
  EXPECT_EQ(lines(), "G1:箱:3:18:40:55:120");
  // With the selling price as the basis the accumulated amount follows it.
  ExecSql("delete from tzb_dbsp");
  Session().TransferPriceBasis = "1";
  for (int i = 0; i < 2; ++i) ScanTransferCode(ctx(), "6901", false);
  // The price remains the cost of 2 while the amount is 2 × 10 = 20.
  EXPECT_EQ(lines(), "G1:个:2:2:2:10:20");
}

TEST_F(TransferLines, ScanRefusals) {
  ExecSql("update tzb_goods set g_jy=1 where g_sn='G3'");
  // Five pieces are one short of a box of six, so the box code 6906 runs into the stock check.
  ExecSql("update tzb_kcsp set kc_sl=5 where g_sn='G1'");
  const struct {
    const char* name;
    const char* code;
    const char* allowZero;
    // The draft already holds G1, yet the box rows get as far as the stock check, because a repeat
    // is refused only when this flag is set.
    bool noRepeat;
    std::vector<MsgResult> answers;
    const char* text;
    // Of these refusals the repeat alone asks for the code field to be emptied; the others leave
    // the code standing.
    bool clear;
  } cases[] = {
      {"unknown", "999", "1", false, {}, "当前仓库中没有找到与该条码匹配的商品，请检查！", false},
      {"disabled", "6903", "1", false, {}, "没有找到与该条码匹配的商品，请检查！", false},
      {"repeated", "6901", "1", true, {}, "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！", true},
      {"a box of six, five there, refused", "6906", "0", false, {}, "库存数量小于出库数量，不能出库！", false},
      {"a box of six, answered no", "6906", "1", false, {MsgResult::No},
       "库存数量小于出库数量，调拨后将产生负库存，继续调拨??", false},
  };
  posting::InsertRow("tzb_dbsp", {{"gl_djh", number}, {"g_sn", "G1"}, {"db_sl", 1}, {"a_name", "admin"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session().AllowZeroStockOut = c.allowZero;
    const QString before = DatabaseSnapshot();
    DialogScript s;
    for (MsgResult a : c.answers) s.answer(a);
    const TTransferScan r = ScanTransferCode(ctx(), c.code, c.noRepeat);
    EXPECT_FALSE(r.added);
    EXPECT_EQ(r.clearField, c.clear);
    EXPECT_EQ(s.lastText(), QString::fromUtf8(c.text));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}
