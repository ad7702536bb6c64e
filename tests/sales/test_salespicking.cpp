// The sales goods picker: what is listed, what one pick action stages under its answers,
// corrections of staged rows, and the one transfer into the document's lines.
#include "document/docflow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "sales/salesfixture.h"
#include "sales/salespicking.h"
#include "sales/spxsadd.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <QGroupBox>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Follows goods from the picker's list through staging into a document's lines. Staging writes
// rows to tzb_tempspxf2 under the session's operator, corrections recompute those rows, and one
// transfer turns them into document lines. The fixture's context carries the number, warehouse,
// customer, date and kind that these steps share, so tests change it or the session settings
// before the call under test. Earlier tests call the functions directly; later ones run the same
// path through the picker window, including its layout, class tree and closing question.
class SalesPicking : public ::testing::Test {
protected:
  SalesDb db;
  TSalesPickContext ctx;
  void SetUp() override {
    db.prepareWindow();
    Session().MoneyDecimals = 2;
    Session().MinSaleDiscount = "0.8";
    // Stocks 0.5, 3 and 0.2; G1 (30) and G2 (5) come with the fixture.
    const struct {
      const char *sn, *name;
      double qty;
    } goods[] = {{"G3", "垫片", 0.5}, {"G4", "弹垫", 3}, {"G5", "销钉", 0.2}};
    // Sale price 2 and cost 1 for the added goods; later totals build on this price.
    for (const auto& g : goods) {
      db.addGoods(g.sn, g.name, 1);
      ExecSql("update tzb_goods set g_sj=2, g_jy=0 where g_sn=?", {g.sn});
      db.openingStock(g.sn, "100001", "2025-01-01", g.qty, 1);
    }
    // G6 gets no opening stock, so it has no stock row at all. That separates "stock above 0" from
    // "has a stock row" in the list tests.
    db.addGoods("G6", "无库存", 1);
    ExecSql("update tzb_goods set g_jy=0 where g_sn='G6'");
    ctx.number = EntryDocNo(SalesDocSpec(), "2025-01-10");
    ctx.warehouseSn = "100001";
    ctx.customerSn = "K1";
    ctx.date = "2025-01-10";
  }
  // Rows come back by id, that is, in the order they were staged. The name is fixed, so rows
  // staged under another operator do not show up here.
  static QStringList Staged() {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select g_sn from tzb_tempspxf2 where a_name='amy' order by id", {});
    for (; !q.eof(); q.next()) out << q.text("g_sn");
    return out;
  }
  // Runs the picker's own list statement with the values it binds. The result is sorted so that
  // comparisons depend on which goods are listed and not on their order.
  QStringList Listed(TPickListFilter f = {}) const {
    QVariantList p;
    TQuery q;
    OpenQuery(q, SalesPickListSql(ctx, f, &p), p);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("g_sn");
    out.sort();
    return out;
  }
};

TEST_F(SalesPicking, ListFollowsTheStockRulesOfTheKind) {
  EXPECT_EQ(Listed(), QStringList({"G1", "G2", "G3", "G4", "G5"}));  // stock above 0 only
  Session().AllowZeroStockOut = "1";
  EXPECT_EQ(Listed(), QStringList({"G1", "G2", "G3", "G4", "G5", "G6"}));
  EXPECT_EQ(Listed({false, true}), QStringList({"G1", "G2", "G3", "G4", "G5"}));  // a stock row in the warehouse
  // The setting is put back first; otherwise G6 would appear because of it and prove nothing about
  // orders.
  Session().AllowZeroStockOut = "0";
  ctx.kind = SalesPickKind::Order;  // orders list every goods item
  EXPECT_EQ(Listed(), QStringList({"G1", "G2", "G3", "G4", "G5", "G6"}));
  ctx.kind = SalesPickKind::Sale;
  // Only goods on the customer's approved sales.
  Session().ApproveOnSave = "1";
  ASSERT_TRUE(db.saveTwoLineSale(ctx.number));
  // Saving used up the context's number, so a fresh one is taken before listing again.
  ctx.number = EntryDocNo(SalesDocSpec(), "2025-01-10");
  // The sale just saved was approved at once through ApproveOnSave and holds G1 and G2, so G3 to
  // G5 drop out despite having stock.
  EXPECT_EQ(Listed({true, false}), QStringList({"G1", "G2"}));
}

TEST_F(SalesPicking, SearchMatchesAnyTextColumnIgnoringCase) {
  // Spaces around the search text are dropped, and a match inside a column is enough: "ab" is
  // found within "lsab".
  EXPECT_TRUE(PickRowMatches({"螺丝", "lsab", "G1"}, " ab "));
  // An empty search text matches even a row with empty columns, so clearing the box brings the
  // full list back.
  EXPECT_TRUE(PickRowMatches({"螺丝", "", ""}, ""));
  EXPECT_FALSE(PickRowMatches({"螺丝", "ls", "G1"}, "ab"));
}

TEST_F(SalesPicking, BatchRefusalsStageNothing) {
  // 301 rows is one above the limit; dropping one at the end of the test shows that 300 still
  // pass.
  QList<TPickRow> many;
  for (int i = 0; i < 301; ++i) many << TPickRow{"G1", 30};
  struct Case {
    const char* name;
    QList<TPickRow> rows;
    double qty;
    QString message;
  } cases[] = {{"301 goods", many, 1, kPickTooMany},
               {"quantity 0", {{"G1", 30}, {"G2", 5}}, 0, kPickQtyNotPositive},
               {"quantity below the decimals", {{"G1", 30}}, 1e-12, "数量必须大于0！"},
               {"quantity inf", {{"G1", 30}}, std::numeric_limits<double>::infinity(), "数量不是有效的数值！"},
               {"quantity 1e300", {{"G1", 30}}, 1e300, "数量不是有效的数值！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript d;
    EXPECT_EQ(StageSalesBatch(ctx, c.rows, c.qty), 0);
    EXPECT_EQ(d.lastText(), c.message);
    EXPECT_TRUE(Staged().isEmpty());
  }
  // One goods item staged past the batch (a picker's double click) keeps the same rules.
  for (const Case& c : {cases[2], cases[3], cases[4]}) {
    SCOPED_TRACE(c.name);
    DialogScript d;
    TPickAnswers a;
    EXPECT_FALSE(StageSalesGoods(ctx, "G1", 30, c.qty, &a));
    EXPECT_EQ(d.lastText(), c.message);
    EXPECT_TRUE(Staged().isEmpty());
  }
  many.removeLast();
  DialogScript d;
  // The 300 rows all name G1: the first is new and the other 299 repeat it. A single Yes covers
  // them, and each row is still staged separately.
  d.answer(MsgResult::Yes);  // the repeat question, once for the batch
  EXPECT_EQ(StageSalesBatch(ctx, many, 1), 300);
}

TEST_F(SalesPicking, OneRefusalOrAnswerHoldsForTheWholeBatch) {
  // Goods number and stock at hand; 0.5 and 0.2 count as too little, 3 does not.
  const QList<TPickRow> low = {{"G3", 0.5}, {"G4", 3}, {"G5", 0.2}};
  {
    DialogScript d;
    EXPECT_EQ(StageSalesBatch(ctx, low, 5), 1);
    // G3 and G5 are both refused, yet one message is shown: the first refusal holds for the rest
    // of the batch while G4 still goes through.
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.lastText(), kPickNoStock);
    EXPECT_EQ(Staged(), QStringList({"G4"}));  // stock 3 passes even for a quantity of 5
  }
  // Without this G4 would still be staged, and the next batch would raise the repeat question too.
  ClearStaging();
  Session().AllowZeroStockOut = "1";
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(StageSalesBatch(ctx, low, 1), 3);
    // With zero stock allowed, low stock becomes a question instead of a refusal, and the one Yes
    // serves both G3 and G5.
    EXPECT_EQ(d.shown().size(), 1u);  // asked once
  }
  // The three goods are still staged from the block above, so each is a repeat. The rows give a
  // stock of 3, which keeps the low-stock question away and leaves the repeat question alone.
  const QList<TPickRow> stocked = {{"G3", 3}, {"G4", 3}, {"G5", 3}};
  for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
    DialogScript d;
    d.answer(answer);
    const int staged = StageSalesBatch(ctx, stocked, 1);
    EXPECT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.lastText(), kPickAskRepeat);
    // No skips the whole batch, because all of its goods are repeats; Yes stages the three again
    // beside the earlier rows.
    EXPECT_EQ(staged, answer == MsgResult::Yes ? 3 : 0);
  }
}

TEST_F(SalesPicking, StagedRowTakesCustomerPriceTaxAndCost) {
  Session().DefaultTaxRate = "13";
  // Holds the answers given so far, so that a question settled for one goods item is not put again
  // for the next within the same pick action.
  TPickAnswers a;
  ASSERT_TRUE(StageSalesGoods(ctx, "G1", 30, 2, &a));
  TQuery q;
  OpenQuery(q, "select * from tzb_tempspxf2", {});
  // The price of 10 is before tax. At 13 percent it becomes 11.3, so two pieces come to 22.6, of
  // which 2.6 is tax; the cost is 2 × 5 = 10.
  EXPECT_NEAR(q.num("ts_dj"), 10, 1e-9);
  EXPECT_NEAR(q.num("ts_taxdj"), 11.3, 1e-9);
  EXPECT_NEAR(q.num("ts_zje"), 22.6, 1e-9);
  EXPECT_NEAR(q.num("ts_taxje"), 2.6, 1e-9);
  EXPECT_NEAR(q.num("ts_cbj"), 5, 1e-9);
  EXPECT_NEAR(q.num("ts_zcb"), 10, 1e-9);
  EXPECT_EQ(q.num("ts_zsl"), 2);
}

TEST_F(SalesPicking, CorrectionsOfAStagedRow) {
  TPickAnswers a;
  ASSERT_TRUE(StageSalesGoods(ctx, "G1", 30, 2, &a));
  const qint64 id = qint64(Num("select id from tzb_tempspxf2"));
  {
    DialogScript d;
    // 0.7 is under the minimum of 0.8. As with pending lines, the edit succeeds with the rate set
    // to 1, so the amount is the full 2 × 10 = 20.
    EXPECT_TRUE(EditStagedSalesRow(id, "ts_dzl", "0.7"));
    EXPECT_EQ(d.lastText(), "商品的最低折扣为：“0.8”，\r\n\r\n打折率不能低于最低折扣！\r\n\r\n已恢复到无折扣状态！");
  }
  EXPECT_EQ(Num("select ts_dzl from tzb_tempspxf2"), 1);
  EXPECT_NEAR(Num("select ts_zje from tzb_tempspxf2"), 20, 1e-9);
  // A zero quantity is corrected, not refused, so the call still reports success.
  EXPECT_TRUE(EditStagedSalesRow(id, "ts_sl", "0"));  // becomes 1
  EXPECT_EQ(Num("select ts_sl from tzb_tempspxf2"), 1);
  EXPECT_TRUE(EditStagedSalesRow(id, "ts_dzl", "0.9"));
  EXPECT_TRUE(EditStagedSalesRow(id, "ts_sl", "3"));
  // 3 × 10 × 0.9 = 27. The discount lowers the amount but not the cost, which is 3 × 5 = 15.
  EXPECT_NEAR(Num("select ts_zje from tzb_tempspxf2"), 27, 1e-9);
  EXPECT_NEAR(Num("select ts_zcb from tzb_tempspxf2"), 15, 1e-9);
  const QString before = DatabaseSnapshot();
  DialogScript d;
  EXPECT_FALSE(EditStagedSalesRow(id, "ts_sl", "三"));
  EXPECT_EQ(DatabaseSnapshot(), before);
  // Handing the row to another operator makes a valid edit fail: the row id alone is not enough,
  // the row must also belong to the session's operator.
  ExecSql("update tzb_tempspxf2 set a_name='bob'");
  const QString bobs = DatabaseSnapshot();
  EXPECT_FALSE(EditStagedSalesRow(id, "ts_sl", "5"));  // not the operator's row
  EXPECT_EQ(DatabaseSnapshot(), bobs);
}

TEST_F(SalesPicking, ConfirmWritesTheStagedRowsInOrderAndMovesEarlierLinesOnAClash) {
  // The second pass repeats the run with goods issue switched on, which changes the ls_cksl
  // written to the new lines.
  for (const char* issue : {"0", "1"}) {
    SCOPED_TRACE(issue);
    Session().GoodsIssueEnabled = issue;
    ctx.number = EntryDocNo(SalesDocSpec(), "2025-01-10");
    const QString mine = db.scan(ctx.number, "6902");  // an earlier line of the operator
    ASSERT_EQ(mine, ctx.number);
    // Another operator takes the same number meanwhile.
    ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, a_name, ls_sl) values (?, 'G1', 'bob', 1)", {ctx.number});
    TPickAnswers a;
    // Staged in an order that is neither by goods number nor by name, so that the check on the
    // lines below can tell staging order from sorting.
    for (const char* g : {"G4", "G1", "G3"}) {
      DialogScript d;
      d.answer(MsgResult::Yes);
      ASSERT_TRUE(StageSalesGoods(ctx, g, 3, 2, &a));
    }
    const QString n = TransferSalesStaging(ctx);
    ASSERT_NE(n, ctx.number);
    EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
    QStringList lines;
    TQuery q;
    OpenQuery(q, "select g_sn, a_name, ls_cksl, ls_sl from tzb_lsxssp where gl_djh=? order by id", {n});
    for (; !q.eof(); q.next()) {
      lines << q.text("g_sn");
      EXPECT_EQ(q.text("a_name"), "amy");
      // With goods issue on, new lines start with ls_cksl at 0; with it off, ls_cksl equals the
      // line's quantity at once.
      EXPECT_EQ(q.num("ls_cksl"), QString(issue) == "1" ? 0 : q.num("ls_sl"));
    }
    // G2, entered before the picker was used, moves to the new number and stays first; the staged
    // goods follow in the order they were picked.
    EXPECT_EQ(lines, QStringList({"G2", "G4", "G1", "G3"}));
    EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='amy'", {ctx.number}), 0);
    // Clears amy's moved lines and bob's line, so that the second pass starts without lines.
    ExecSql("delete from tzb_lsxssp");
  }
}

TEST_F(SalesPicking, ConfirmOnAPendingDocumentKeepsItsOperatorAndAmounts) {
  const QString no = ctx.number;
  ASSERT_TRUE(db.saveTwoLineSale(no));
  Session().CurOperatorName = "bob";  // another operator adds to amy's pending sale
  // In this mode the picks join an existing document: its number is kept and its header total has
  // to be brought up to date.
  ctx.pending = true;
  TPickAnswers a;
  ASSERT_TRUE(StageSalesGoods(ctx, "G4", 3, 2, &a));
  EXPECT_EQ(TransferSalesStaging(ctx), no);
  // bob staged and confirmed, but the new line takes the name of the sale's operator, giving amy
  // three lines.
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='amy'", {no}), 3);
  // The saved 10 and 3 plus two pieces of G4 at 2 each.
  EXPECT_NEAR(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {no}), 10 + 3 + 4, 1e-9);
}

// The picker's pending sale was approved by another window before OK: nothing is added to it,
// the refusal is shown once the write has ended (never while it holds the database), and the
// picks stay staged.
TEST_F(SalesPicking, ConfirmOnASaleApprovedMeanwhileAddsNothing) {
  const QString no = ctx.number;
  ASSERT_TRUE(db.saveTwoLineSale(no));
  ctx.pending = true;
  TPickAnswers a;
  ASSERT_TRUE(StageSalesGoods(ctx, "G4", 3, 2, &a));
  {
    // The approval gets a script of its own, so that its messages do not mix with the texts
    // checked after the transfer.
    DialogScript other;
    ASSERT_EQ(ApproveOne(SalesDocSpec(), no), ApproveOutcome::Approved) << other.lastText().toStdString();
  }
  DialogScript d;
  // An empty result tells the caller that nothing was transferred.
  EXPECT_EQ(TransferSalesStaging(ctx), QString());
  EXPECT_EQ(d.texts(), QStringList{PendingGoneText()});
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {no}), 2);
  EXPECT_EQ(RowCount("tzb_tempspxf2", "g_sn='G4'"), 1);
}

// Through the window: a multiple pick, a correction in the grid, OK; and a picture.
TEST_F(SalesPicking, PickerWindowStagesSeveralGoodsAndConfirms) {
  Session().FontSize = 10;
  Session().DiscountEnabled = "1";
  Session().TaxInclusiveEnabled = "1";
  Session().AllowSalePriceEdit = "1";
  TSalesGoodsPicker p(ctx);
  p.show();
  ASSERT_EQ(p.gridGoods->rowCount(), 5);
  p.tkey->setText("螺");
  p.btnSearchClick();
  p.gridGoods->selectRows({0, 1, 2, 3, 4});
  // Five rows were asked for, but the search hides three. Hidden rows must stay out, or a pick
  // would stage goods the user cannot see.
  EXPECT_EQ(p.gridGoods->selectedRows().size(), 2u);  // only the rows the search shows
  p.tsl->setText("2");
  p.pickCurrent();
  ASSERT_EQ(p.gridStaged->rowCount(), 2);
  p.stagedCellEdited(0, "ts_sl", "4");
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  // The folder has to exist before the picture is saved, because saving does not create it.
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  EXPECT_TRUE(p.grab().save(dir + "/spxs_add.png"));
  p.btnOKClick();
  EXPECT_TRUE(p.transferred());
  // The row corrected to 4 plus the other row at its picked quantity of 2.
  EXPECT_EQ(Num("select sum(ls_sl) from tzb_lsxssp where gl_djh=?", {p.number()}), 6);
  p.hide();
}

// The chosen goods stand beside the lists in their own group, as wide as each kind's picker
// gives it up to a 1300-pixel picker and half the picker less 100 beyond.
TEST_F(SalesPicking, SelectionGroupTakesTheKindsWidth) {
  struct Case {
    SalesPickKind kind;
    int narrow;
  };
  for (const Case c : {Case{SalesPickKind::Sale, 503}, Case{SalesPickKind::Order, 503}, Case{SalesPickKind::Return, 488}}) {
    TSalesPickContext k = ctx;
    k.kind = c.kind;
    TSalesGoodsPicker p(k);
    ASSERT_NE(p.selectionBox, nullptr);
    EXPECT_TRUE(p.selectionBox->isAncestorOf(p.gridStaged));
    EXPECT_FALSE(p.selectionBox->isAncestorOf(p.gridGoods));
    p.resize(1200, 680);
    p.show();
    // The resize reaches the layout through events, so they are processed before the width is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.selectionBox->width(), c.narrow);
    p.resize(1500, 680);
    QCoreApplication::processEvents();
    // 1500 / 2 - 100 = 650, the same for the three kinds.
    EXPECT_EQ(p.selectionBox->width(), 650);
    p.hide();
  }
}

// "商品列表": the goods of the class chosen in the tree; the first class without
// sub-classes is chosen at opening.
TEST_F(SalesPicking, ClassPageListsTheGoodsOfTheChosenClass) {
  ExecSql("insert into tzb_goodsclass (gc_name, gc_pid, gc_cid, gc_sn, gc_jm, gc_key) values ('紧固件', 1, 3, '1001', 'JGJ', 3)");
  // The parent link is gc_pid: its 3 points at the class inserted above, which makes this one a
  // sub-class.
  ExecSql("insert into tzb_goodsclass (gc_name, gc_pid, gc_cid, gc_sn, gc_jm, gc_key) values ('螺丝类', 3, 4, '1001001', 'LSL', 4)");
  ExecSql("update tzb_goods set gc_sn='1001001' where g_sn in ('G1', 'G4')");
  ExecSql("update tzb_goods set gc_sn='1000' where g_sn not in ('G1', 'G4')");
  TSalesGoodsPicker p(ctx);
  p.show();
  ASSERT_NE(p.DBTreeView->currentItem(), nullptr);
  EXPECT_EQ(p.DBTreeView->currentItem()->text(0), "默认类别");
  p.cxPage->setCurrentIndex(1);
  // G6 is in this class as well but has no stock, so the stock rule still applies on the class
  // page.
  EXPECT_EQ(p.gridGoods->rowCount(), 3);  // G2, G3, G5
  // The recursive flag is needed because the class sits below another one; without it the search
  // covers top-level items alone.
  const auto found = p.DBTreeView->findItems("螺丝类", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found.front()->parent()->text(0), "紧固件");
  p.DBTreeView->setCurrentItem(found.front());
  QStringList listed;
  for (int r = 0; r < p.gridGoods->rowCount(); ++r) listed << p.gridGoods->value(r, "g_sn").toString();
  listed.sort();
  EXPECT_EQ(listed, QStringList({"G1", "G4"}));
  p.cxPage->setCurrentIndex(0);
  // Back on the first page the chosen class no longer narrows the list.
  EXPECT_EQ(p.gridGoods->rowCount(), 5);
  p.hide();
}

TEST_F(SalesPicking, ClosingWithStagedRowsAsksWhetherToTakeThem) {
  for (MsgResult answer : {MsgResult::Cancel, MsgResult::No, MsgResult::Yes}) {
    ExecSql("delete from tzb_lsxssp");
    TSalesGoodsPicker p(ctx);
    p.show();
    TPickAnswers a;
    // Staged directly and not through the window, so closing has to find the row in the staging
    // table.
    ASSERT_TRUE(StageSalesGoods(ctx, "G1", 30, 1, &a));
    DialogScript d;
    d.answer(answer);
    p.reject();
    EXPECT_EQ(d.lastText(), kPickAskSaveStaged);
    // Cancel leaves both the window and the staged row as they were. No closes and drops the row;
    // Yes closes and moves it into the document's lines.
    EXPECT_EQ(p.isVisible(), answer == MsgResult::Cancel);
    EXPECT_EQ(RowCount("tzb_tempspxf2"), answer == MsgResult::Cancel ? 1 : 0);
    EXPECT_EQ(RowCount("tzb_lsxssp"), answer == MsgResult::Yes ? 1 : 0);
    p.hide();
  }
}

}  // namespace
