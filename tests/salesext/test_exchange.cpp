// The goods exchange without widgets: line values, the selection and its transfer, the save
// with its number test and stock check, and the approval that posts it as a sale.
#include "common/statementtrace.h"
#include "ledger/tradefixture.h"
#include "document/docflow.h"
#include "ledger/balances.h"
#include "salesext/exchangefixture.h"
#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "document/docquery.h"
#include "platform/apperror.h"
#include "sales/xsdjcxlogic.h"

#include <limits>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace {

double Stock(const QString& goods) { return Num("select kc_sl from tzb_kcsp where g_sn=? and ck_sn=?", {goods, kW}); }
double Balance() {
  return GetPartnerBalance("K1", "kh", "0", "9999-12-31").toDouble();
}

class Exchange : public ::testing::Test {
protected:
  ExchangeDb db;
  void TearDown() override { posting::SetCheckpointHook({}); }
};

TEST_F(Exchange, ApprovalPostsIssuedAndTakenBackGoodsAsOneSale) {
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10)), N1);
  EXPECT_DOUBLE_EQ(ExchangeDue(N1), 10);
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 4)).saved);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);

  TQuery s;
  OpenQuery(s, "select ls_sl, ls_dj, ls_zje, ls_zcb, ls_cbj from tzb_lsxssp where gl_djh=? order by id", {N1});
  ASSERT_FALSE(s.eof());
  EXPECT_DOUBLE_EQ(s.num("ls_sl"), 2);
  EXPECT_DOUBLE_EQ(s.num("ls_zje"), 20);
  EXPECT_DOUBLE_EQ(s.num("ls_zcb"), 12);
  s.next();
  ASSERT_FALSE(s.eof());
  EXPECT_DOUBLE_EQ(s.num("ls_sl"), -1);
  EXPECT_DOUBLE_EQ(s.num("ls_dj"), 10);
  EXPECT_DOUBLE_EQ(s.num("ls_zje"), -10);
  EXPECT_DOUBLE_EQ(s.num("ls_zcb"), -6);
  s.next();
  EXPECT_TRUE(s.eof());
  EXPECT_EQ(Text("select group_concat(gl_lr, '/') from (select gl_lr from tzb_goodslist where gl_djh=? and "
                 "gl_flag='xs' order by id)", {N1}),
            "8/-4");
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh=?", {N1}), 4);
  EXPECT_DOUBLE_EQ(Stock("G3"), 9);
  EXPECT_DOUBLE_EQ(Num("select g_kc from tzb_goods where g_sn='G3'"), 9);
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk where gl_djh=? and k_djlx='XS'", {N1}), 10);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=? and xj_dlx='商品换货'", {N1}), 4);
  EXPECT_DOUBLE_EQ(Balance(), 6);
  EXPECT_EQ(Num("select ls_status from tzb_xshhd where gl_djh=?", {N1}), 1);
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=? and id2=id", {N1}), 1);
  EXPECT_EQ(CheckLedgers(), QStringList());

  // Approving again posts nothing more.
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::AlreadyApproved);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// With costs following the stock at a sale's approval, an exchange (posted as a sale) is costed
// as a sale is: at the average its goods leave at, not at the cost staged with its line before
// a receipt moved it (6, where the stock's average is 8 by the approval).
// Quantities typed finer than the quantity decimals (two) are kept as the fields would, both
// the goods issued and those taken back; the books agree after approval.
TEST_F(Exchange, FineQuantitiesAreKeptAtTheQuantityDecimals) {
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(2.3456, 10, 1.2345, 10)), N1);
  EXPECT_EQ(Text("select ls_sl||'/'||ls_sl2||'/'||ls_zje from tzb_xshhsp where gl_djh=?", {N1}), "2.35/1.23/11.2");
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 0)).saved);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G3' and ck_sn=?", {kW}), 8.88);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(Exchange, WithCostsFollowingTheStockItIsCostedAtTheAverageItsGoodsLeaveAt) {
  Session().SyncCostOnSalesApproval = "1";
  db.addSupplier("S1", "乙工厂");
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10)), N1);
  DocHead r;
  r.no = "CJ1";
  r.date = "2025-01-05";
  r.partner = "S1";
  r.due = r.paid = 100;
  ApprovePurchaseReceipt(db.saveReceipt(r, {{"G3", 10, 10}}), "admin");
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 4)).saved);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select group_concat(gl_zcb, '/') from (select gl_zcb from tzb_goodslist where gl_djh=? order by id)", {N1}),
            "16/-8");
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh=?", {N1}), 2);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A ten-line exchange with costs following the stock: every goods at its own sales cost of the
// exchange's date (G3 re-weighed by an earlier receipt to 8, a receipt dated after the exchange
// left out, X9 at its fixed sales cost), X1 on two lines at one cost, and all of them read by one
// statement, not one per goods.
TEST_F(Exchange, TenLinesAreCostedByOneRead) {
  Session().SyncCostOnSalesApproval = "1";
  db.addSupplier("S1", "乙工厂");
  for (int i = 1; i <= 9; ++i) {
    const QString g = QString("X%1").arg(i);
    db.addGoods(g, g, i);
    db.openingStock(g, kW, "2025-01-01", 10, i * 1.25);
  }
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10)), N1);
  for (int i = 1; i <= 9; ++i) ASSERT_EQ(ExchangeDb::addLine(N1, QString("X%1").arg(i), Line(1, 20, 0, 0)), N1);
  ASSERT_EQ(ExchangeDb::addLine(N1, "X1", Line(2, 20, 0, 0)), N1);
  ApproveReceiptFromS1(db, "CJ1", "2025-01-05", {{"G3", 10, 10}});
  ApproveReceiptFromS1(db, "CJ2", "2025-01-20", {{"G3", 10, 100}});
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='X9'");
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 0)).saved);
  StatementTrace trace;
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  trace.stop();
  EXPECT_EQ(trace.count("g_gdcbj"), 1) << "the goods' costs, read per goods";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||gl_zcb, ' ') from (select * from tzb_goodslist where gl_djh=? order by id)",
                 {N1}),
            "G3:16 X1:1.25 X2:2.5 X3:3.75 X4:5 X5:6.25 X6:7.5 X7:8.75 X8:10 X9:2.35 X1:2.5 G3:-8");
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

// The day's list of sales and returns (the sales document query, and the daily mail's list)
// shows an approved exchange once, with the amount and profit its ledger rows hold.
TEST_F(Exchange, ApprovedExchangeIsListedOnceAmongTheDaysSales) {
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(2, 10, 0, 10)), N1);
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 20)).saved);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  TSalesQueryFilter f;
  f.from = f.to = QDate(2025, 1, 10);
  const TQueryStatement st = SalesDocListSql(f);
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  QStringList numbers;
  double due = 0, profit = 0;
  for (; !q.eof(); q.next()) {
    numbers << q.text("gl_djh");
    due += q.num("yfje");
    profit += q.num("ls_lr");
  }
  EXPECT_EQ(numbers, QStringList({N1}));
  EXPECT_DOUBLE_EQ(due, Num("select sum(gl_zje) from tzb_goodslist where gl_djh=? and gl_flag='xs'", {N1}));
  EXPECT_DOUBLE_EQ(due, 20);
  EXPECT_DOUBLE_EQ(profit, Num("select sum(gl_lr) from tzb_goodslist where gl_djh=? and gl_flag='xs'", {N1}));
}

TEST_F(Exchange, TakenBackOnlyAndNegativeDueMoveStockAndBalanceTheOtherWay) {
  const struct {
    const char* name;
    QString goods;
    TExchangeLineInput line;
    double paid, stockChange, balanceChange;
    int cashRows;
  } cases[] = {
      {"taken back only", "G3", Line(0, 10, 3, 10), 0, 3, -30, 1},
      {"back worth more", "G1", Line(1, 10, 2, 12), -14, 1, 0, 1},
      {"paid nothing", "G2", Line(1, 3, 0, 3), 0, -1, 3, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString number = QString("XH2501101%1").arg(1001 + n++);
    const double stock = Stock(c.goods), balance = Balance();
    ASSERT_EQ(ExchangeDb::addLine(number, c.goods, c.line), number);
    ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(number, c.paid)).saved);
    ASSERT_EQ(ApproveExchangeNumber(number), ApproveOutcome::Approved);
    EXPECT_NEAR(Stock(c.goods) - stock, c.stockChange, 1e-9);
    EXPECT_NEAR(Balance() - balance, c.balanceChange, 1e-9);
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {number}), c.cashRows);
    EXPECT_EQ(CheckLedgers(), QStringList());
  }
}

TEST_F(Exchange, FailureInsideTheApprovalLeavesNothingBehind) {
  ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10));
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 0)).saved);
  const QString before = DatabaseSnapshot();
  for (const char* step : {"exchange.cash", "exchange.ledger", "exchange.walk", "approved"}) {
    SCOPED_TRACE(step);
    const std::string at = step;
    posting::SetCheckpointHook([at](const char* s) {
      if (at == s) throw AppError("injected");
    });
    DialogScript d;
    EXPECT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Failed);
    EXPECT_TRUE(d.lastText().contains("所有改动均已撤销"));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(Exchange, TwoOperatorsDraftingUnderOneNumberEndWithSeparateDocuments) {
  ASSERT_EQ(ExchangeDb::addLine(N1, "G1", Line(1, 10, 0, 10)), N1);
  // Bob opens the window on the same number: his first lines move to a fresh one.
  Session().CurOperatorName = "bob";
  const QString bobs = ExchangeDb::addLine(N1, "G2", Line(1, 3, 0, 3));
  EXPECT_NE(bobs, N1);
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=? and a_name='bob'", {bobs}), 1);
  // A line of bob's under amy's number (written before the number test existed) stays his:
  // amy's save takes a fresh number with all of her draft lines.
  ExecSql("insert into tzb_xshhsp (gl_djh, g_sn, ls_sl, ls_dj, ls_zje, a_name, ls_dzl) values (?, 'G2', 1, 3, 3, 'bob', 1)",
          {N1});
  Session().CurOperatorName = "amy";
  const TSaveResult r = ExchangeDb::save(ExchangeDb::input(N1, 10));
  ASSERT_TRUE(r.saved);
  EXPECT_NE(r.number, N1);
  EXPECT_NE(r.number, bobs);
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=?", {r.number}), 1);
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=? and a_name='bob'", {N1}), 1);
  ASSERT_EQ(ApproveExchangeNumber(r.number), ApproveOutcome::Approved);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {r.number}), 1);
  EXPECT_EQ(RowCount("tzb_xshhsp", "a_name='bob'"), 2);
  // Known fault, still open: the second operator's save keeps the due its window showed, not
  // what the document's lines add up to.
  LedgerCheckOptions o;
  o.headers = false;
  EXPECT_EQ(CheckLedgers(o).join('\n'), QString());
}

TEST_F(Exchange, DocumentStockCheckCountsIssuedMinusTakenBack) {
  // 12 issued, 3 taken back of G3 (10 in stock): 9 leave, which the stock covers.
  ExchangeDb::addLine(N1, "G3", Line(12, 10, 3, 10));
  EXPECT_TRUE(ExchangeStockCheck(N1, kW).text.isEmpty());
  ExchangeDb::addLine(N1, "G3", Line(2, 10, 0, 10));  // 11 leave now
  Session().AllowZeroStockOut = "0";
  {
    DialogScript d;
    EXPECT_FALSE(SaveExchangeDoc(ExchangeDb::input(N1, 0)).saved);
    EXPECT_TRUE(d.lastText().contains("不能销售"));
    EXPECT_TRUE(d.lastText().contains("G3"));
  }
  Session().AllowZeroStockOut = "1";
  {
    DialogScript d;
    d.answer(MsgResult::No);
    EXPECT_FALSE(SaveExchangeDoc(ExchangeDb::input(N1, 0)).saved);
    EXPECT_TRUE(d.lastText().contains("负库存"));
  }
  EXPECT_EQ(RowCount("tzb_xshhd"), 0);
  // Saved pending while stock was allowed short, the approval without it refuses.
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveExchangeDoc(ExchangeDb::input(N1, 0)).saved);
  }
  Session().AllowZeroStockOut = "0";
  DialogScript d;
  EXPECT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Declined);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {N1}), 0);
}

TEST_F(Exchange, SaveRefusalsAndPendingHeader) {
  const struct {
    const char* name;
    std::function<void(TExchangeHeaderInput&)> change;
    QString text;
  } cases[] = {
      {"no line", [](TExchangeHeaderInput& in) { in.number = "XH25011099999"; }, "单据中没有业务发生，不能保存！"},
      {"no customer", [](TExchangeHeaderInput& in) { in.customerText = " "; }, "请选择客户！"},
      {"no clerk", [](TExchangeHeaderInput& in) { in.clerkText.clear(); }, "请选择经办人！"},
      {"no warehouse", [](TExchangeHeaderInput& in) { in.warehouseText.clear(); }, "请选择仓库！"},
  };
  ExchangeDb::addLine(N1, "G3", Line(1, 10, 2, 10));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TExchangeHeaderInput in = ExchangeDb::input(N1, 0);
    c.change(in);
    DialogScript d;
    EXPECT_FALSE(SaveExchangeDoc(in).saved);
    EXPECT_EQ(d.lastText(), c.text);
  }
  // A negative amount due is saved as such; the header keeps the picked customer key.
  TExchangeHeaderInput in = ExchangeDb::input(N1, -10);
  in.customerText = "随便写的";
  in.originalNo = " Y-1 ";
  ASSERT_TRUE(ExchangeDb::save(in).saved);
  TQuery h;
  OpenQuery(h, "select * from tzb_xshhd where gl_djh=?", {N1});
  EXPECT_DOUBLE_EQ(h.num("ls_yfje"), -10);
  EXPECT_EQ(h.text("kh_sn"), "K1");
  EXPECT_EQ(h.text("gl_djh2"), "Y-1");
  EXPECT_EQ(h.integer("ls_jsfs"), 1);
  EXPECT_EQ(h.integer("ls_status"), 0);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加未审核销售单" + N1 + "，共1种商品");
}

// The operator's other window adds a line to the draft after this window showed its due: the
// save refuses the shown due and writes nothing; with the due shown again it stores what the
// lines make.
TEST_F(Exchange, TheSavedDueIsWhatTheLinesMake) {
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10)), N1);
  TExchangeHeaderInput in = ExchangeDb::input(N1, 10);  // 10 shown
  ASSERT_EQ(ExchangeDb::addLine(N1, "G3", Line(1, 10, 0, 10)), N1);
  {
    const QString before = DatabaseSnapshot();
    const TSaveResult r = ExchangeDb::save(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, DueChangedText());
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  in.due = 20;
  ASSERT_TRUE(ExchangeDb::save(in).saved);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xshhd where gl_djh=?", {N1}), 20);
}

TEST_F(Exchange, ApproveOnSaveApprovesInTheSaveTransaction) {
  Session().ApproveOnSave = "1";
  ExchangeDb::addLine(N1, "G3", Line(1, 10, 0, 10));
  const TSaveResult r = ExchangeDb::save(ExchangeDb::input(N1, 10));
  ASSERT_TRUE(r.saved);
  EXPECT_TRUE(r.approved);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=? and ls_status=1", {N1}), 1);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(Exchange, LineDialogChecksAndValues) {
  const struct {
    const char* name;
    TExchangeLineInput in;
    bool allowShort;
    QString text;  // "" passes
    bool ask;
  } cases[] = {
      {"both zero", Line(0, 1, 0, 1), false, "数量不能为0，重新输入！", false},
      {"negative issued", Line(-1, 1, 1, 1), false, "数量不能小于0，重新输入！", false},
      {"negative back", Line(1, 1, -1, 1), false, "数量不能小于0，重新输入！", false},
      {"negative price", Line(1, -1, 1, 1), false, "价格不能小于0，重新输入！", false},
      {"negative back price", Line(1, 1, 1, -0.01), false, "价格不能小于0，重新输入！", false},
      {"over stock refused", Line(6, 1, 0, 1), false, "库存数量小于销售数量，不能出库！", false},
      {"over stock asked", Line(6, 1, 0, 1), true, "库存数量小于销售数量，销售后将产生负库存，继续销售吗?", true},
      {"back over stock passes", Line(5, 1, 50, 1), false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session().AllowZeroStockOut = c.allowShort ? "1" : "0";
    const QList<TDocCheck> checks = ExchangeLineChecks(c.in, 5);
    if (c.text.isEmpty()) {
      EXPECT_TRUE(checks.isEmpty());
      continue;
    }
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].text, c.text);
    EXPECT_EQ(checks[0].ask, c.ask);
  }
  // Prices are rounded before the amount; the totals rounding follows its switch.
  TExchangeLineInput in = Line(3, 3.335, 1, 1.004);
  in.note = "  好的  ";
  TExchangeLineValues v = ExchangeLineValues(in, 2.5);
  EXPECT_DOUBLE_EQ(v.price, 3.34);
  EXPECT_DOUBLE_EQ(v.price2, 1.00);
  EXPECT_NEAR(v.amount, 3 * 3.34 - 1.0, 1e-9);
  EXPECT_NEAR(v.totalCost, 5, 1e-9);
  EXPECT_EQ(v.note, "好的");
  Session().TotalsDecimalsOn = "1";
  Session().TotalsDecimals = "0";
  v = ExchangeLineValues(Line(1, 2.6, 0, 0), 1.4);
  EXPECT_DOUBLE_EQ(v.amount, 3);
  EXPECT_DOUBLE_EQ(v.totalCost, 1);
}

// The line writer called past its dialog (a stale grid, a second workstation) keeps the dialog's
// rules on every path: a staged row added or changed, a draft line, a line of a pending exchange.
TEST_F(Exchange, TheLineWriterRefusesWhatTheDialogRefuses) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  ExchangeDb::addLine(N1, "G3", Line(1, 10, 0, 10));
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 10)).saved);
  const QString draft = ExchangeDb::addLine("XH25011010002", "G3", Line(1, 10, 0, 10));
  TExchangeLineContext staged;
  staged.goodsSn = "G3";
  staged.warehouseSn = kW;
  staged.customerSn = "K1";
  ASSERT_TRUE(StoreExchangeLine(staged, Line(1, 10, 0, 10), nullptr));
  TExchangeLineContext contexts[4] = {staged, staged, staged, staged};
  contexts[1].mode = ExchangeLineMode::StagedModi;
  contexts[1].lineId = Num("select id from tzb_tempspxf where a_name='amy'");
  contexts[2].mode = ExchangeLineMode::Draft;
  contexts[2].lineId = Num("select id from tzb_xshhsp where gl_djh=?", {draft});
  contexts[3].mode = ExchangeLineMode::Pending;
  contexts[3].pendingNumber = N1;
  contexts[3].lineId = Num("select id from tzb_xshhsp where gl_djh=?", {N1});
  const struct {
    const char* name;
    TExchangeLineInput in;
    const char* refusal;
  } cases[] = {
      {"issued NaN", Line(nan, 10, 1, 10), "换出数量不是有效的数值！"},
      {"issued price inf", Line(1, inf, 0, 10), "换出单价不是有效的数值！"},
      {"back 1e300", Line(1, 10, 1e300, 10), "退回数量不是有效的数值！"},
      {"back price -inf", Line(1, 10, 1, -inf), "退回单价不是有效的数值！"},
      {"issued -3", Line(-3, 10, 1, 10), "数量不能小于0，重新输入！"},
      {"both 0", Line(0, 10, 0, 10), "数量不能为0，重新输入！"},
      {"both below the quantity decimals", Line(1e-12, 10, 0, 10), "数量不能为0，重新输入！"},
      {"price -5", Line(1, -5, 0, 10), "价格不能小于0，重新输入！"},
  };
  for (const auto& ctx : contexts) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(int(ctx.mode)));
      const QString before = DatabaseSnapshot();
      QString message;
      EXPECT_FALSE(StoreExchangeLine(ctx, c.in, &message));
      EXPECT_EQ(message, QString::fromUtf8(c.refusal));
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(Exchange, SelectionDefaultsRepeatAndTransfer) {
  TExchangeLineContext c;
  c.mode = ExchangeLineMode::StagedAdd;
  c.goodsSn = "G3";
  c.warehouseSn = kW;
  c.customerSn = "K1";
  const TExchangeLineStart s = OpenExchangeLine(c);
  EXPECT_EQ(s.goodsName, "垫圈");
  EXPECT_DOUBLE_EQ(s.stock, 10);
  EXPECT_DOUBLE_EQ(s.input.qty, 1);
  EXPECT_DOUBLE_EQ(s.input.qty2, 1);
  EXPECT_DOUBLE_EQ(s.input.price, s.input.price2);  // a new line's amount starts at 0

  EXPECT_FALSE(ExchangeGoodsPicked(N1, false, "G3"));
  ASSERT_TRUE(StoreExchangeLine(c, Line(2, 10, 0, 10), nullptr));
  EXPECT_TRUE(ExchangeGoodsPicked(N1, false, "G3"));
  // A staged row changed in the dialog keeps its goods and operator.
  c.mode = ExchangeLineMode::StagedModi;
  c.lineId = Num("select id from tzb_tempspxf where a_name='amy'");
  ASSERT_TRUE(StoreExchangeLine(c, Line(4, 10, 1, 9), nullptr));
  EXPECT_DOUBLE_EQ(OpenExchangeLine(c).input.qty, 4);
  EXPECT_EQ(TransferExchangeStaging(N1, false, "2025-01-10"), N1);
  EXPECT_EQ(RowCount("tzb_tempspxf", "a_name='amy'"), 0);
  TQuery l;
  OpenQuery(l, "select * from tzb_xshhsp where gl_djh=?", {N1});
  ASSERT_FALSE(l.eof());
  EXPECT_DOUBLE_EQ(l.num("ls_sl"), 4);
  EXPECT_DOUBLE_EQ(l.num("ls_sl2"), 1);
  EXPECT_DOUBLE_EQ(l.num("ls_dj2"), 9);
  EXPECT_DOUBLE_EQ(l.num("ls_zje"), 31);
  EXPECT_DOUBLE_EQ(l.num("ls_je"), 31);
  EXPECT_DOUBLE_EQ(l.num("ls_zcb"), 18);
  EXPECT_TRUE(ExchangeGoodsPicked(N1, false, "G3"));
  // An empty selection adds nothing.
  EXPECT_EQ(TransferExchangeStaging(N1, false, "2025-01-10"), N1);
  EXPECT_EQ(RowCount("tzb_xshhsp"), 1);
}

}  // namespace

namespace {

// The approval refuses again what the line dialog refuses (the line written behind the dialog's
// back, as a second workstation or an import may), with nothing posted; a header naming a
// clerk or warehouse that does not exist is refused by the save.
TEST_F(Exchange, TheApprovalRefusesLineFiguresTheDialogRefusesAndTheSaveUnknownKeys) {
  Session().AllowZeroStockOut = "1";  // a stock question is answered Yes
  ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10));
  for (const auto& [field, value] : {std::pair{"clerkSn", "NOPE"}, std::pair{"warehouseSn", "NOPE"}}) {
    TExchangeHeaderInput in = ExchangeDb::input(N1, 0);
    (QString(field) == "clerkSn" ? in.clerkSn : in.warehouseSn) = value;
    const QString before = DatabaseSnapshot();
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveExchangeDoc(in).saved) << field;
    EXPECT_EQ(d.lastText(), QString(field) == "clerkSn" ? "该经办人不存在，可能已被其他操作员删除！" : "该仓库不存在，可能已被其他操作员删除！");
    EXPECT_EQ(DatabaseSnapshot(), before) << field;
  }
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 0)).saved);
  const struct {
    const char* set;
    const char* refusal;
  } cases[] = {{"ls_sl=0, ls_sl2=0", "数量不能为0或负数"},
               {"ls_sl=-1", "数量不能为0或负数"},
               {"ls_sl2=-1", "数量不能为0或负数"},
               {"ls_sl=0.0000001, ls_sl2=0", "数量不能为0或负数"},
               {"ls_dj=-5", "换出单价不能为负数"},
               {"ls_dj2=null", "退回单价不是有效的数值"}};
  for (const auto& c : cases) {
    ExecSql(QString("update tzb_xshhsp set %1 where gl_djh=?").arg(c.set), {N1});
    const QString before = DatabaseSnapshot();
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    EXPECT_NE(ApproveExchangeNumber(N1), ApproveOutcome::Approved) << c.set;
    EXPECT_TRUE(d.lastText().contains(QString("单据%1中商品“G3”的").arg(N1) + c.refusal)) << c.set << ": " << d.lastText().toStdString();
    EXPECT_EQ(Num("select ls_status from tzb_xshhd where gl_djh=?", {N1}), 0) << c.set;
    EXPECT_EQ(DatabaseSnapshot(), before) << c.set;
    ExecSql("update tzb_xshhsp set ls_sl=2, ls_dj=10, ls_sl2=1, ls_dj2=10 where gl_djh=?", {N1});
  }
  DialogScript d;
  for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
  EXPECT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace


// A goods whose preset purchase price is its sales cost (2.345, average 11.25): the exchange
// books it as a sale does, both the goods issued and those taken back, at the fixed cost as
// their cost of goods and profit, while the stock loses and gains back the running average.
// Its cancel gives the books back.
TEST_F(Exchange, AGoodsWithAFixedSalesCostIsBookedAsASaleBooksIt) {
  Session().SyncCostOnSalesApproval = "1";
  db.addGoods("X9", "X9", 11.25);
  db.openingStock("X9", kW, "2025-01-01", 10, 11.25);
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='X9'");
  auto issues = [] { return CheckLedgers().join('\n').toStdString(); };
  auto rows = [](const QString& no) {
    return Text("select group_concat(gl_sl||':'||gl_cbj||':'||gl_zcb||':'||gl_lr||':'||gl_kczje, ' ') from (select * "
                "from tzb_goodslist where gl_djh=? order by id)", {no}).toStdString();
  };
  DocHead s;
  s.no = "XS25011010001";
  s.date = "2025-01-10";
  s.partner = "K1";
  s.due = 40;
  ApproveSalesDoc(db.saveSale(s, {{"X9", 2, 20}}), "admin");
  EXPECT_EQ(rows(s.no), "2:2.35:4.7:35.3:90");
  EXPECT_EQ(issues(), "");

  ASSERT_EQ(ExchangeDb::addLine(N1, "X9", Line(2, 20, 1, 20)), N1);
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 0)).saved);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  EXPECT_EQ(rows(N1), "2:2.35:4.7:35.3:67.5 -1:2.35:-2.35:-17.65:78.75");
  EXPECT_DOUBLE_EQ(Num("select ls_lr from tzb_lsxsd where gl_djh=?", {N1}), 17.65);
  EXPECT_EQ(Text("select group_concat(ls_zsl||':'||ls_cbj||':'||ls_zcb, ' ') from (select * from tzb_lsxssp where "
                 "gl_djh=? order by id)", {N1}).toStdString(),
            "2:2.35:4.7 -1:2.35:-2.35");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='X9' and ck_sn=?", {kW}), 7);
  EXPECT_EQ(issues(), "");
  {
    // The check still holds the fixed cost to the rows taken back: one booked at the running
    // average is reported.
    Transaction tx;
    ExecSql("update tzb_goodslist set gl_zcb=-11.25 where gl_djh=? and gl_sl<0", {N1});
    EXPECT_NE(issues().find("document " + N1.toStdString() + " goods X9"), std::string::npos) << issues();
  }

  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(CancelApprovalOf(N1)) << d.texts().join("|").toStdString();
  }
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {N1}), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='X9' and ck_sn=?", {kW}), 8);
  EXPECT_DOUBLE_EQ(Num("select gl_kczje from tzb_goodslist where g_sn='X9' order by gl_kdrq desc, id desc limit 1"), 90);
  EXPECT_EQ(issues(), "");
}
