// The writers of purchase picks, staging rows, line edits and header changes called without
// their dialog (a second workstation, a stale grid): a figure that is no real amount, a quantity
// the line refuses or a key that names nothing is refused with the system's message before any
// write.
#include "purchasefixture.h"

#include "common/onnextwrite.h"
#include "common/refusal.h"
#include "ledger/ledgercheck.h"
#include "purchasing/purchasechange.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseline.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchasereturn.h"
#include "purchasing/purchasestaging.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Calls the purchase writers directly with figures that are no amounts and with keys that name
// nothing, and checks the message of each refusal. Most cases go through ExpectRefused, which
// takes a call with one figure and a list of case name, figure and expected message. Helpers build
// an otherwise valid input, so that a single field is wrong at a time. The last test runs the full
// saves of a receipt and a return; these report through dialogs, so it compares messages and
// snapshots itself. Both header tests end with accepted amounts, to show how they are rounded.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN makes every comparison such as qty <= 0 come out false, so a plain range check does not stop
// it. That is why it is tried separately from 0 and -3.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class PurchaseFigures : public ::testing::Test {
protected:
  PurchaseDb db;
};

TEST_F(PurchaseFigures, PicksRefuseWhatTheLineRefuses) {
  const QString n = PurchaseDb::firstNumber();
  const auto pick = [](const QString& goods, double qty, double price) {
    TPurchasePick p;
    p.goods = goods;
    p.qty = qty;
    p.price = price;
    return QList<TPurchasePick>{p};
  };
  const QString date = PurchaseDb::date();
  // Brings the three writers to one signature, so that receipts, orders and returns all face the
  // same cases.
  const std::function<void(const QList<TPurchasePick>&)> writers[] = {
      [&](const QList<TPurchasePick>& p) { AddPurchaseLines(n, date, p); },
      [&](const QList<TPurchasePick>& p) { AddPurchaseOrderLines("CD25011010001", date, p); },
      [&](const QList<TPurchasePick>& p) {
        // Returns have a pick type of their own. Taking element 0 is enough, because pick builds
        // lists of exactly one.
        AddPurchaseReturnLines("CT25011010001", date, {TReturnPick{p[0].goods, p[0].qty, p[0].price}});
      }};
  for (const auto& add : writers) {
    // 1e300 is a finite number and still refused as no valid one, like NaN and infinity. 0 and -3
    // are proper numbers and get the other message, that the quantity must be above 0.
    ExpectRefused("quantity", [&](double v) { add(pick("G1", v, 6)); },
                  {{"NaN", kNaN, "数量不是有效的数值！"},
                   {"inf", kInf, "数量不是有效的数值！"},
                   {"1e300", 1e300, "数量不是有效的数值！"},
                   {"0", 0, "数量必须大于0！"},
                   {"-3", -3, "数量必须大于0！"}});
    ExpectRefused("price", [&](double v) { add(pick("G1", 1, v)); },
                  {{"NaN", kNaN, "单价不是有效的数值！"}, {"-inf", -kInf, "单价不是有效的数值！"},
                   {"1e300", 1e300, "单价不是有效的数值！"}});
    // The unknown goods are the fault here; the figure of the case is ignored by the call.
    ExpectRefused("goods", [&](double) { add(pick("NOPE", 1, 6)); }, {{"unknown", 0, "商品“NOPE”已不存在，请重新选择！"}});
  }
}

TEST_F(PurchaseFigures, StagingAndTheLineEditorRefuseFiguresThatAreNotReal) {
  const QString n = PurchaseDb::firstNumber();
  ExpectRefused("staging", [&](double v) {
    // The writer takes the answer by pointer, so each case starts with a fresh one.
    DuplicateAnswer a = DuplicateAnswer::AddAll;
    StagePurchaseGoods("G1", v, n, &a);
  }, {{"NaN", kNaN, "数量不是有效的数值！"}, {"1e300", 1e300, "数量不是有效的数值！"}, {"-3", -3, "数量必须大于0！"}});
  // The batch checks in another order than the single pick: NaN is already refused by the message
  // for the default quantity, while infinity gets as far as the check for a valid number.
  ExpectRefused("batch", [&](double v) { StagePurchaseBatch({"G1", "G2"}, v, n); },
                {{"inf", kInf, "数量不是有效的数值！"}, {"NaN", kNaN, "默认添加数量必须大于0！"}});
  const auto line = [&](std::function<void(TPurchaseLineInput&)> set) {
    // The inner function is called after the outer one has returned, so it keeps its own copy of
    // set; a reference to the parameter would dangle by then.
    return [&, set](double v) {
      TPurchaseLineInput in;
      in.goods = "G1";
      in.price = in.taxPrice = 6;
      in.qty = 2;
      set(in);
      // NaN is the only value unequal to itself. A case that passes kNaN therefore keeps the valid
      // quantity of 2, which leaves the spoiled price or total as the only fault.
      if (v == v) in.qty = v;
      ApplyPurchaseLineEdit(PurchaseLineMode::NewLine, in, {0, n, PurchaseDb::date()});
    };
  };
  // The line editor has its own wording for 0, different from the one the picks use.
  ExpectRefused("line quantity", line([](TPurchaseLineInput&) {}),
                {{"inf", kInf, "数量不是有效的数值！"}, {"0", 0, "数量不能为0或负数，重新输入！"}});
  ExpectRefused("line price", line([](TPurchaseLineInput& in) { in.price = kNaN; }), {{"NaN", kNaN, "参考进价不是有效的数值！"}});
  ExpectRefused("line total", line([](TPurchaseLineInput& in) { in.total = 1e300; }), {{"1e300", kNaN, "总计不是有效的数值！"}});
}

TEST_F(PurchaseFigures, AHeaderChangeRefusesFiguresAndSuppliersThatAreNotReal) {
  const QString n = PurchaseDb::scan(PurchaseDb::firstNumber(), "6901");
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(n)).saved);
  const auto change = [&](std::function<void(TPendingPurchaseChange&)> set) {
    // Builds a change that is valid apart from the figure, which goes to the amount paid. set runs
    // last and can spoil another field; its cases pass 0, so that the amount paid is in order.
    return [&, set](double v) {
      TPendingPurchaseChange c;
      c.kind = "cgjh";
      c.formerNumber = n;
      c.formerDate = c.date = PurchaseDb::date();
      c.supplierSn = "S1";
      c.warehouseSn = "100001";
      c.clerkSn = "100001";
      c.paid = v;
      set(c);
      ApplyPendingPurchaseChange(c);
    };
  };
  ExpectRefused("paid", change([](TPendingPurchaseChange&) {}),
                {{"NaN", kNaN, "实付金额不是有效的数值！"}, {"inf", kInf, "实付金额不是有效的数值！"}, {"1e300", 1e300, "实付金额不是有效的数值！"}});
  ExpectRefused("freight", change([](TPendingPurchaseChange& c) { c.freight = kNaN; }), {{"NaN", 0, "运费不是有效的数值！"}});
  ExpectRefused("invoice", change([](TPendingPurchaseChange& c) { c.invoiceAmount = -kInf; }),
                {{"-inf", 0, "发票金额不是有效的数值！"}});
  ExpectRefused("supplier", change([](TPendingPurchaseChange& c) { c.supplierSn = "NOBODY"; }),
                {{"unknown", 0, "供货商“NOBODY”不存在！"}});
  // An empty supplier is a choice not yet made and gets another message than a key that names no
  // supplier.
  ExpectRefused("supplier", change([](TPendingPurchaseChange& c) { c.supplierSn = ""; }), {{"empty", 0, "请选择供货商！"}});
  ExpectRefused("warehouse", change([](TPendingPurchaseChange& c) { c.warehouseSn = "NOPE"; }),
                {{"unknown", 0, "该仓库不存在，可能已被其他操作员删除！"}});
  ExpectRefused("clerk", change([](TPendingPurchaseChange& c) { c.clerkSn = "NOPE"; }),
                {{"unknown", 0, "该经办人不存在，可能已被其他操作员删除！"}});
  // The typed amounts are stored as money is.
  change([](TPendingPurchaseChange& c) {
    c.invoiceAmount = 7.004;
    c.freight = 0.125;
  })(3.005);
  TQuery h;
  OpenQuery(h, "select j_sfje, j_fpje, j_yf from tzb_jhd where j_sn=?", {n});
  ASSERT_FALSE(h.eof());
  // 3.005 becomes 3.01 and 7.004 becomes 7.
  EXPECT_DOUBLE_EQ(h.num("j_sfje"), 3.01);
  EXPECT_DOUBLE_EQ(h.num("j_fpje"), 7);
  // 0.125 is exact in binary and lies right between 0.12 and 0.13. Rounding halves to even would
  // give 0.12; here they go away from zero.
  EXPECT_DOUBLE_EQ(h.num("j_yf"), 0.13);
}

// The picker listed the goods; the other workstation deletes them the moment this one begins
// to write: no line of goods that no longer exist, on a receipt, an order or a return.
TEST_F(PurchaseFigures, PicksOfGoodsDeletedMeanwhileAddNoLine) {
  // A second connection to the same database file plays the other workstation.
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const QString date = PurchaseDb::date();
  const struct {
    const char* lines;
    std::function<void()> add;
  } writers[] = {
      {"tzb_jhsp", [&] { AddPurchaseLines(PurchaseDb::firstNumber(), date, {TPurchasePick{.goods = "G9", .qty = 1, .price = 6}}); }},
      {"tzb_cgsp", [&] { AddPurchaseOrderLines("CD25011010001", date, {TPurchasePick{.goods = "G9", .qty = 1, .price = 6}}); }},
      {"tzb_thsp", [&] { AddPurchaseReturnLines("CT25011010001", date, {TReturnPick{"G9", 1, 6}}); }}};
  for (const auto& w : writers) {
    // Added anew in each round, because the round before ended with the goods deleted.
    db.addGoods("G9", "垫片");
    const int lines = RowCount(w.lines);
    // Armed only after the goods are added, since adding them is a write too and would set the
    // deletion off too early.
    OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_goods where g_sn='G9'")); });
    EXPECT_EQ(RefusalOf([&] {
                w.add();
                return QString();
              }),
              QStringLiteral("商品“G9”已不存在，请重新选择！"))
        << w.lines;
    // Shows that the deletion really fell into the write. Without this the refusal would say
    // nothing about goods vanishing in between.
    EXPECT_TRUE(remove.fired());
    EXPECT_EQ(RowCount(w.lines), lines) << w.lines;
    EXPECT_EQ(CheckLedgers(), QStringList());
  }
}

}  // namespace

namespace {

// A receipt's and a return's typed amounts are stored as money is (at the amount decimals,
// halves away from zero); a warehouse or clerk that names none is refused inside the save.
TEST(PurchaseHeaderFigures, TypedAmountsAreStoredAsMoneyAndUnknownKeysAreRefused) {
  PurchaseDb db;
  Session().PurchasePaidDefault = "0";
  Session().AllowZeroStockOut = "1";  // the return's stock question is answered Yes
  // The header fields a case spoils: warehouse, clerk, invoice amount.
  using Spoil = std::function<void(QString&, QString&, double&)>;
  // One kind of document with what the shared loop needs: the number its lines already stand
  // under, a save that lets a case spoil the input, and how to read the amounts back.
  struct Kind {
    const char* name;
    QString number;
    std::function<bool(const QString&, const Spoil&)> save;
    const char* select;  // paid and invoice amount of the number
    double sign;         // a return stores its amounts negative
  };
  // The lines of both documents are written while this table is built, so they are already part of
  // every snapshot taken in the loop.
  const Kind kinds[] = {
      {"receipt", PurchaseDb::scan(PurchaseDb::firstNumber(), "6901"),
       [](const QString& n, const Spoil& spoil) {
         TPurchaseHeaderInput in = PurchaseDb::input(n);
         in.paid = 3.005;
         in.invoiceAmount = 7.004;
         // Runs after the amounts are set, so that a case can replace the invoice amount just
         // given.
         spoil(in.warehouseSn, in.clerkSn, in.invoiceAmount);
         return SavePurchaseReceipt(in).saved;
       },
       "select j_sfje, j_fpje from tzb_jhd where j_sn=?", 1},
      {"return",
       AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()), PurchaseDb::date(), {{"G1", 1, 5}}),
       [](const QString& n, const Spoil& spoil) {
         TPurchaseReturnInput in = PurchaseDb::returnInput(n);
         in.paid = 3.005;
         in.invoiceAmount = 7.004;
         spoil(in.warehouseSn, in.clerkSn, in.invoiceAmount);
         return SavePurchaseReturn(in).saved;
       },
       "select th_sfje, th_fpje from tzb_thd where gl_djh=?", -1}};
  // Each case overwrites one of the three fields and leaves the other two as they are.
  const struct {
    const char* name;
    Spoil spoil;
    const char* refusal;
  } cases[] = {{"warehouse", [](QString& w, QString&, double&) { w = "NOPE"; }, "该仓库不存在，可能已被其他操作员删除！"},
               {"clerk", [](QString&, QString& c, double&) { c = "NOPE"; }, "该经办人不存在，可能已被其他操作员删除！"},
               {"invoice", [](QString&, QString&, double& i) { i = kInf; }, "发票金额不是有效的数值！"}};
  for (const Kind& k : kinds) {
    for (const auto& c : cases) {
      const QString before = DatabaseSnapshot();
      DialogScript d;
      // Enough answers for the questions on the way, so that the save fails by its own check and
      // not for want of a Yes.
      for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
      EXPECT_FALSE(k.save(k.number, c.spoil)) << k.name << " " << c.name;
      EXPECT_EQ(d.lastText(), QString::fromUtf8(c.refusal)) << k.name << " " << c.name;
      EXPECT_EQ(DatabaseSnapshot(), before) << k.name << " " << c.name;
    }
    DialogScript d;
    for (int i = 0; i < 3; ++i) d.answer(MsgResult::Yes);
    // The same number is saved at last with nothing spoiled, which works only if the refused
    // attempts left its lines in place.
    ASSERT_TRUE(k.save(k.number, [](QString&, QString&, double&) {})) << k.name;
    TQuery h;
    OpenQuery(h, QString::fromUtf8(k.select), {k.number});
    ASSERT_FALSE(h.eof()) << k.name;
    // The receipt stores 3.01 and 7, the return -3.01 and -7. With halves going away from zero, it
    // makes no difference whether the sign is turned before or after rounding.
    EXPECT_DOUBLE_EQ(h.value(0).toDouble(), k.sign * 3.01) << k.name;
    EXPECT_DOUBLE_EQ(h.value(1).toDouble(), k.sign * 7) << k.name;
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
