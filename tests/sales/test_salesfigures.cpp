// The writers of sale lines, picks and staging rows called without their dialog (a second
// workstation, a stale grid): a figure that is no real amount, or a quantity or price the
// line refuses, is refused with the field's message before any write.
#include "document/docpending.h"
#include "document/staging.h"
#include "ledger/ledgercheck.h"
#include "common/onnextwrite.h"
#include "common/refusal.h"
#include "sales/salesfixture.h"
#include "sales/spxsselelogic.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kPendingNo = "XS25011010001";
const QString kDraftNo = "XS25011010002";

class SalesFigures : public ::testing::Test {
protected:
  SalesDb db;
  qint64 line = 0, staged = 0;
  void SetUp() override {
    ASSERT_TRUE(db.saveTwoLineSale(kPendingNo));
    line = QueryValue("select id from tzb_lsxssp where gl_djh=? and g_sn='G1'", {kPendingNo}).toLongLong();
    ASSERT_EQ(StageGoods("G1", 1, 10, false), StageResult::Added);
    staged = StagedGoods().front().id;
  }
  TSalesLineContext pendingLine() const {
    TSalesLineContext ctx;
    ctx.mode = SalesLineMode::Pending;
    ctx.goodsSn = "G1";
    ctx.warehouseSn = "100001";
    ctx.customerSn = "K1";
    ctx.date = "2025-01-10";
    ctx.lineId = line;
    ctx.pendingNumber = kPendingNo;
    return ctx;
  }
};

TEST_F(SalesFigures, LineEditsRefuseWhatTheLineRefuses) {
  const auto edit = [&](LineField f) {
    // A refused change is shown and answered false.
    return [&, f](double v) { EXPECT_FALSE(ChangePendingLine(SalesDocSpec(), kPendingNo, line, f, v)); };
  };
  ExpectRefused("quantity", edit(LineField::Qty),
                {{"NaN", kNaN, "数量不是有效的数值！"},
                 {"inf", kInf, "数量不是有效的数值！"},
                 {"1e300", 1e300, "数量不是有效的数值！"},
                 {"0", 0, "数量必须大于0！"},
                 {"-3", -3, "数量必须大于0！"},
                 {"1e-12", 1e-12, "数量必须大于0！"}});
  ExpectRefused("price", edit(LineField::Price),
                {{"NaN", kNaN, "单价不是有效的数值！"},
                 {"-inf", -kInf, "单价不是有效的数值！"},
                 {"-5", -5, "单价不能为负数！"},
                 {"1e14", 1e14, "输入的数值超出允许的范围！"}});
  ExpectRefused("tax rate", edit(LineField::TaxRate), {{"NaN", kNaN, "税率不是有效的数值！"}});
  ExpectRefused("discount", edit(LineField::Discount),
                {{"NaN", kNaN, "折扣不是有效的数值！"}, {"0", 0, "折扣必须大于0！"}});
  // The picking list's rows are edited by the same arithmetic.
  ExpectRefused("staged row", [&](double v) { StoreStagingLineEdit(StagingLineSpec(), staged, LineField::Qty, v); },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"-3", -3, "数量必须大于0！"}});
}

TEST_F(SalesFigures, StagingAndPicksRefuseWhatTheLineRefuses) {
  ExpectRefused("staged quantity", [&](double v) { SetStagedQty(staged, v); },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"1e300", 1e300, "数量不是有效的数值！"}, {"0", 0, "数量必须大于0！"}});
  ExpectRefused("staged price", [&](double v) { SetStagedPrice(staged, v); },
                {{"inf", kInf, "单价不是有效的数值！"}, {"-5", -5, "单价不能为负数！"}});
  ExpectRefused("staging", [&](double v) { StageGoods("G2", v, 3, true); },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"-3", -3, "数量必须大于0！"}});
  const auto pick = [](const QString& goods, double qty, double price) { return QList<TPickedGoods>{{goods, qty, price}}; };
  for (const bool pending : {false, true}) {
    const auto add = [&](const QList<TPickedGoods>& picks) {
      if (pending)
        AddPendingSalesLines(kPendingNo, "100001", SalesDb::date(), picks);
      else
        AddSalesLines(kDraftNo, "100001", SalesDb::date(), picks);
    };
    const char* where = pending ? "pending" : "draft";
    ExpectRefused(where, [&](double v) { add(pick("G2", v, 3)); },
                  {{"quantity NaN", kNaN, "数量不是有效的数值！"},
                   {"quantity inf", kInf, "数量不是有效的数值！"},
                   {"quantity 0", 0, "数量必须大于0！"},
                   {"quantity -3", -3, "数量必须大于0！"}});
    // A finite price below 0 asks for the customer's price; one that is no figure is refused.
    ExpectRefused(where, [&](double v) { add(pick("G2", 1, v)); },
                  {{"price NaN", kNaN, "单价不是有效的数值！"}, {"price 1e300", 1e300, "单价不是有效的数值！"}});
    ExpectRefused(where, [&](double) { add(pick("NOPE", 1, 3)); },
                  {{"unknown goods", 0, "商品“NOPE”已不存在，请重新选择！"}});
  }
}

TEST_F(SalesFigures, TheLineEditorsWriterRefusesFiguresThatAreNotReal) {
  const auto store = [&](std::function<void(TLineStored&)> spoil) {
    return [&, spoil](double v) {
      TLineStored s;
      s.price = s.discountedPrice = s.taxPrice = s.discountedTaxPrice = 11;
      s.qty = s.baseQty = 2;
      s.amount = s.total = 22;
      s.unitCost = s.baseCost = 5;
      s.costAmount = 10;
      spoil(s);
      if (v == v) s.qty = v;  // a number: the quantity under test; NaN: spoil set the field
      QString message;
      if (!StoreSalesLine(pendingLine(), s, {QStringLiteral("个")}, &message)) throw AppError(message);
    };
  };
  ExpectRefused("quantity", store([](TLineStored&) {}),
                {{"inf", kInf, "数量不是有效的数值！"}, {"0", 0, "数量不能为0或负数，重新输入！"}});
  ExpectRefused("price", store([](TLineStored& s) { s.price = s.discountedPrice = kNaN; }),
                {{"NaN", kNaN, "单价不是有效的数值！"}});
  ExpectRefused("amount", store([](TLineStored& s) { s.total = 1e300; }), {{"1e300", kNaN, "总计不是有效的数值！"}});
}

// The picker listed the goods; the other workstation deletes them the moment this one begins
// to write: no line of goods that no longer exist.
TEST_F(SalesFigures, PicksOfGoodsDeletedMeanwhileAddNoLine) {
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const std::function<void(const QList<TPickedGoods>&)> writers[] = {
      [&](const QList<TPickedGoods>& p) { AddSalesLines(kDraftNo, "100001", SalesDb::date(), p); },
      [&](const QList<TPickedGoods>& p) { AddPendingSalesLines(kPendingNo, "100001", SalesDb::date(), p); }};
  for (const auto& add : writers) {
    db.addGoods("G9", "垫片");
    const int lines = RowCount("tzb_lsxssp");
    OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_goods where g_sn='G9'")); });
    EXPECT_EQ(RefusalOf([&] {
                add({{"G9", 1, 3}});
                return QString();
              }),
              QStringLiteral("商品“G9”已不存在，请重新选择！"));
    EXPECT_TRUE(remove.fired());
    EXPECT_EQ(RowCount("tzb_lsxssp"), lines);
    EXPECT_EQ(CheckLedgers(), QStringList());
  }
}

}  // namespace

namespace {

// The header's typed amounts are stored as money is (at the amount decimals, halves away from
// zero), and a warehouse or clerk that names none is refused inside the save.
TEST(SalesHeaderFigures, TypedAmountsAreStoredAsMoneyAndUnknownKeysAreRefused) {
  SalesDb db;
  Session().AllowZeroStockOut = "1";  // a stock question is answered Yes
  const QString no = "XS25011010009";
  db.scan(no, "6901");
  const auto input = [&] {
    TSalesHeaderInput in = SalesDb::input(no);
    in.settleMode = 1;  // the rest to the receivables: no pay difference in the way
    in.paid = 5.005;
    in.invoiceAmount = 13.004;
    in.freight = 0.005;
    in.packing = 2.335;
    return in;
  };
  struct KeyCase {
    const char* name;
    std::function<void(TSalesHeaderInput&)> spoil;
    const char* refusal;
  };
  const KeyCase keys[] = {
      {"warehouse", [](TSalesHeaderInput& in) { in.warehouseSn = "NOPE"; }, "该仓库不存在，可能已被其他操作员删除！"},
      {"clerk", [](TSalesHeaderInput& in) { in.clerkSn = "NOPE"; }, "该经办人不存在，可能已被其他操作员删除！"},
      {"freight", [](TSalesHeaderInput& in) { in.freight = kNaN; }, "运费不是有效的数值！"},
      {"packing", [](TSalesHeaderInput& in) { in.packing = 1e300; }, "包装费不是有效的数值！"}};
  for (const KeyCase& k : keys) {
    const QString before = DatabaseSnapshot();
    TSalesHeaderInput in = input();
    k.spoil(in);
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    EXPECT_FALSE(SaveSalesDoc(in).saved) << k.name;
    EXPECT_EQ(d.lastText(), QString::fromUtf8(k.refusal)) << k.name;
    EXPECT_EQ(DatabaseSnapshot(), before) << k.name;
  }
  // An empty clerk is "no clerk".
  TSalesHeaderInput in = input();
  in.clerkSn.clear();
  {
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveSalesDoc(in).saved);
  }
  TQuery h;
  OpenQuery(h, "select ls_sfje, ls_fpje, ls_yf, ls_bzf from tzb_lsxsd where gl_djh=?", {no});
  ASSERT_FALSE(h.eof());
  EXPECT_DOUBLE_EQ(h.num("ls_sfje"), 5.01);
  EXPECT_DOUBLE_EQ(h.num("ls_fpje"), 13);
  EXPECT_DOUBLE_EQ(h.num("ls_yf"), 0.01);
  EXPECT_DOUBLE_EQ(h.num("ls_bzf"), 2.34);
  EXPECT_EQ(ApproveSalesNumber(no), ApproveOutcome::Approved);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
