// Quantities typed finer than the quantity decimals (two here) through the stock documents' own
// line writers (the pending-line edits, which have no dialog field in front of them): each keeps
// the quantity as the field would, so that stock, ledger, value and average agree after approval.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/linecalc.h"
#include "document/lineeditcalc.h"
#include "document/linegate.h"
#include "inventory/invfixture.h"
#include "inventory/lossoverflow.h"
#include "inventory/splitbundle.h"
#include "inventory/stocktaking.h"
#include "inventory/transferlines.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/splitpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchasereturn.h"
#include "purchasing/purchasestaging.h"
#include "sales/salespicking.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A pending document of one line of 1 of G1 (the shell the entry window saved), its line's id.
struct FinePending {
  qint64 header = 0, line = 0;
};

FinePending PendingTransfer() {
  const qint64 line = posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 1}, {"db_dj", 2},
                                                      {"db_zsl", 1}, {"db_zje", 2}, {"dw_name", "个"}, {"a_name", "admin"}});
  return {posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", W1}, {"ck_in", W2}, {"db_dbrq", kDocDay},
                                           {"db_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}}),
          line};
}

FinePending PendingLoss(bool overflow) {
  const char* no = overflow ? "BY1" : "BS1";
  const qint64 line = overflow ? posting::InsertRow("tzb_bysp", {{"gl_djh", no}, {"g_sn", "G1"}, {"by_sl", 1}, {"by_dj", 2.7},
                                                                 {"by_zje", 2.7}, {"a_name", "admin"}})
                               : posting::InsertRow("tzb_bssp", {{"gl_djh", no}, {"g_sn", "G1"}, {"bs_sl", 1}, {"bs_dj", 2},
                                                                 {"bs_zje", 2}, {"a_name", "admin"}});
  const qint64 h = overflow ? posting::InsertRow("tzb_byd", {{"gl_djh", no}, {"ck_sn", W1}, {"by_byrq", kDocDay},
                                                             {"by_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}})
                            : posting::InsertRow("tzb_bsd", {{"gl_djh", no}, {"ck_sn", W1}, {"bs_bsrq", kDocDay},
                                                             {"bs_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
  return {h, line};
}

FinePending PendingCount() {
  const qint64 line = posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "G1"}, {"pd_sl", 100}, {"pd_dj", 2},
                                                        {"kc_sl", 100}, {"kc_zsl", 100}, {"pd_zje", 0}, {"a_name", "admin"}});
  return {posting::InsertRow("tzb_kcpd", {{"gl_djh", "PD1"}, {"ck_sn", W1}, {"pd_rq", kDocDay}, {"pd_status", 0},
                                          {"u_sn", "100001"}, {"a_name", "admin"}}),
          line};
}

FinePending PendingSplit() {
  const qint64 line = posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF1"}, {"g_sn", "G2"}, {"cf_sl", 1}, {"cf_dj", 2},
                                                      {"cf_zje", 2}, {"ck_sn", W1}, {"a_name", "admin"}});
  return {posting::InsertRow("tzb_cfd", {{"gl_djh", "CF1"}, {"ck_sn", W1}, {"cf_cfrq", kDocDay}, {"g_sn", "G1"},
                                         {"cf_cbj", 2}, {"cf_sl", 1}, {"cf_status", 0}, {"u_sn", "100001"},
                                         {"a_name", "admin"}}),
          line};
}

class FineQuantities : public ::testing::Test {
protected:
  InventoryDb db;
  void SetUp() override {
    Session().QtyDecimals = 2;
    Session().AllowZeroStockOut = "1";
  }
};

}  // namespace

TEST_F(FineQuantities, EachLineWriterKeepsTheQuantityAtTheQuantityDecimalsAndTheBooksStayWhole) {
  const struct {
    const char* name;
    double typed, kept;
    std::function<bool(double)> write;  // creates the pending document and writes the typed quantity
    std::function<void()> approve;
    const char* stored;  // the line's quantity as stored
  } kinds[] = {
      {"transfer", 1.2345, 1.23,
       [](double q) {
         const FinePending d = PendingTransfer();
         const TTransferContext c{"DB1", W1, kDocDay, true};
         TTransferLineValues v = TransferLineStart(TransferLineMode::Pending, c, {}, d.line);
         v.qty = q;
         return SaveTransferLine(TransferLineMode::Pending, c, v);
       },
       [] { ApproveStockTransfer(QueryNumber("select id from tzb_kcdbd"), "admin"); },
       "select db_sl from tzb_dbsp"},
      {"loss", 0.0156, 0.02,
       [](double q) {
         const FinePending d = PendingLoss(false);
         TLossLineValues v = LossLineStart(LossLineMode::Pending, PendingLossContext("BS1"), {}, d.line);
         v.qty = q;
         return SaveLossLine(LossLineMode::Pending, PendingLossContext("BS1"), v);
       },
       [] { ApproveLossOverflow("BS", QueryNumber("select id from tzb_bsd"), "admin"); }, "select bs_sl from tzb_bssp"},
      {"overflow", 1.2345, 1.23,
       [](double q) {
         const FinePending d = PendingLoss(true);
         TLossLineValues v = LossLineStart(LossLineMode::Pending, PendingLossContext("BY1"), {}, d.line);
         v.qty = q;
         return SaveLossLine(LossLineMode::Pending, PendingLossContext("BY1"), v);
       },
       [] { ApproveLossOverflow("BY", QueryNumber("select id from tzb_byd"), "admin"); }, "select by_sl from tzb_bysp"},
      {"count", 90.0156, 90.02,
       [](double q) {
         const FinePending d = PendingCount();
         const TCountContext c{"PD1", W1, kDocDay, true};
         const TCountStart s = CountDialogStart(CountMode::Pending, c, {}, d.line);
         return SaveCount(CountMode::Pending, c, s, d.line, q);
       },
       [] { ApproveStocktaking(QueryNumber("select id from tzb_kcpd"), "admin"); }, "select pd_sl from tzb_kcpdsp"},
      {"split line", 2.469, 2.47,
       [](double q) {
         const FinePending d = PendingSplit();
         const TSplitBundleContext c = PendingSplitBundleContext("CF1");
         TSplitBundleLine v = SplitBundleLineStart(SplitBundleLineMode::Pending, c, {}, d.line, W1);
         v.qty = q;
         return SaveSplitBundleLine(SplitBundleLineMode::Pending, c, v);
       },
       [] { ApproveSplitBundle("CF", QueryNumber("select id from tzb_cfd"), "admin"); }, "select cf_sl from tzb_cfsp"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    DialogScript answers;
    answers.answer(MsgResult::Yes);
    ASSERT_TRUE(k.write(k.typed)) << answers.lastText().toStdString();
    EXPECT_DOUBLE_EQ(QueryNumber(QString::fromLatin1(k.stored)), k.kept);
    try {
      k.approve();
    } catch (const AppError& e) {
      ADD_FAILURE() << ExceptionText(e).toStdString();
    }
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
}

// A line in a fractional unit: 1.5 boxes of 0.333 is a base quantity of 0.50 (0.4995 would move
// the stock by a digit the running stock does not keep).
TEST_F(FineQuantities, ABaseQuantityFromAUnitFactorIsKeptAtTheQuantityDecimals) {
  ExecSql("update tzb_goodsdw set g_zhxs=0.333 where g_sn='G1' and dw_name='箱'");
  const FinePending d = PendingTransfer();
  const TTransferContext c{"DB1", W1, kDocDay, true};
  TTransferLineValues v = TransferLineStart(TransferLineMode::Pending, c, {}, d.line);
  v = TransferUnitChanged(v, c, "箱");
  v.qty = 1.5;
  ASSERT_TRUE(SaveTransferLine(TransferLineMode::Pending, c, v));
  EXPECT_EQ(Text("select db_sl||':'||db_zsl from tzb_dbsp"), "1.5:0.5");
  ApproveStockTransfer(d.header, "admin");
  EXPECT_DOUBLE_EQ(QueryNumber("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn=?", {W2}), 0.5);
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

namespace {

DocHead FineHead(const QString& no, const QString& partner, double due = 0) {
  DocHead h;
  h.no = no;
  h.due = due;
  h.date = kDocDay;
  h.partner = partner;
  return h;
}

}  // namespace

// The pickers' quick adds and the copies into receipts, sales and returns write their lines
// without a dialog field in front of them: each keeps the typed quantity (and its base
// quantity) as the field would, and the books agree after approval.
TEST_F(FineQuantities, EachPickerAndCopyKeepsTheQuantityAndTheBooksStayWhole) {
  db.addSupplier("S1", "甲商行");
  db.addCustomer("C1", "乙客户");
  const struct {
    const char* name;
    double typed, kept;
    std::function<qint64()> write;  // writes the typed quantity, returns the header to approve
    std::function<void(qint64)> approve;
    const char* stored;  // the written line's quantity and base quantity
  } kinds[] = {
      {"transfer quick add", 1.2345, 1.23,
       [] {
         const FinePending d = PendingTransfer();
         ExecSql("delete from tzb_dbsp");
         const TTransferContext c{"DB1", W1, kDocDay, true};
         StockAnswer a = StockAnswer::NotAsked;
         EXPECT_TRUE(QuickStageTransfer(c, "G1", 100, 1.2345, &a));
         EXPECT_EQ(TakeTransferStaging(c), "DB1");
         return d.header;
       },
       [](qint64 h) { ApproveStockTransfer(h, "admin"); }, "select db_sl||':'||db_zsl from tzb_dbsp"},
      {"loss staging", 0.0156, 0.02,
       [] {
         const FinePending d = PendingLoss(false);
         ExecSql("delete from tzb_bssp");
         StageLossGoods("G1", 0.0156, "破损");
         EXPECT_EQ(TakeLossStaging(PendingLossContext("BS1")), "BS1");
         return d.header;
       },
       [](qint64 h) { ApproveLossOverflow("BS", h, "admin"); }, "select bs_sl||':'||bs_sl from tzb_bssp"},
      {"receipt from the picker", 1.2345, 1.23,
       [this] {
         const qint64 h = db.saveReceipt(FineHead("JH1", "S1"), {});
         DuplicateAnswer a = DuplicateAnswer::NotAsked;
         EXPECT_TRUE(StagePurchaseGoods("G1", 1.2345, "JH1", &a));
         EXPECT_EQ(TransferPurchaseStaging({"JH1", true, kDocDay, PurchaseKind::Receipt}), "JH1");
         return h;
       },
       [](qint64 h) { ApprovePurchaseReceipt(h, "admin"); }, "select jh_sl||':'||jh_zsl from tzb_jhsp"},
      {"sale from the picker", 1.2345, 1.23,
       [this] {
         const qint64 h = db.saveSale(FineHead("XS1", "C1"), {});
         TSalesPickContext c;
         c.number = "XS1";
         c.pending = true;
         c.warehouseSn = W1;
         c.customerSn = "C1";
         c.date = kDocDay;
         TPickAnswers a;
         EXPECT_TRUE(StageSalesGoods(c, "G1", 100, 1.2345, &a));
         EXPECT_EQ(TransferSalesStaging(c), "XS1");
         return h;
       },
       [](qint64 h) { ApproveSalesDoc(h, "admin"); }, "select ls_sl||':'||ls_zsl from tzb_lsxssp"},
      {"purchase return picks", 1.2345, 1.23,
       [this] {
         const QString n = AddPurchaseReturnLines("CT1", kDocDay, {{"G1", 1.2345, 2}});
         return db.savePurchaseReturn(FineHead(n, "S1", -2.46), {});
       },
       [](qint64 h) { ApprovePurchaseReturn(h, "admin"); }, "select th_sl||':'||th_zsl from tzb_thsp"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    DialogScript answers;
    answers.answer(MsgResult::Yes);
    const qint64 header = k.write();
    const QString kept = QString::number(k.kept);
    EXPECT_EQ(Text(k.stored), kept + ":" + kept) << answers.lastText().toStdString();
    try {
      k.approve(header);
    } catch (const AppError& e) {
      ADD_FAILURE() << ExceptionText(e).toStdString();
    }
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
}

// A typed quantity edit of a pending receipt's line in a fractional unit: 1.2345 boxes of 0.333
// is stored as 1.23 boxes, 0.41 base units, and priced as 1.23.
TEST_F(FineQuantities, ALineQuantityEditKeepsTheQuantityAndItsBaseQuantity) {
  db.addSupplier("S1", "甲商行");
  ExecSql("update tzb_goodsdw set g_zhxs=0.333 where g_sn='G1' and dw_name='箱'");
  const qint64 h = db.saveReceipt(FineHead("JH1", "S1"), {{"G1", 1, 10, 0.333}});
  ExecSql("update tzb_jhsp set dw_name='箱'");
  const qint64 line = qint64(QueryNumber("select id from tzb_jhsp"));
  ASSERT_TRUE(StoreLineEdit(PurchaseDocSpec(), TLineScope::Pending("JH1"), line, LineField::Qty, 1.2345));
  EXPECT_EQ(Text("select jh_sl||':'||jh_zsl||':'||jh_je from tzb_jhsp"), "1.23:0.41:12.3");
  ExecSql("update tzb_jhd set j_yfje=12.3");  // the pending edit's new total, as its window saves it
  ApprovePurchaseReceipt(h, "admin");
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

// The sales line editor's stored values: the amounts, tax and cost are those of the quantity
// stored, not of the digits typed past it.
TEST_F(FineQuantities, ALineEditorsStoredAmountsFollowTheStoredQuantity) {
  TLineEditCalc c({2, 2}, true);
  c.SetPrice(10);
  c.SetTaxRate(10);
  c.SetQty(1.2345);
  const TLineStored s = LineStoredValues(c, {2, 2}, 1, 3);
  EXPECT_DOUBLE_EQ(s.qty, 1.23);
  EXPECT_DOUBLE_EQ(s.amount, 12.3);
  EXPECT_DOUBLE_EQ(s.taxAmount, 1.23);
  EXPECT_DOUBLE_EQ(s.total, 13.53);
  EXPECT_DOUBLE_EQ(s.costAmount, 3.69);
}

// A line written outside the program (another program's version, a hand edit of the file) may
// carry digits the stock does not keep: each approval keeps them as the line writers would, so
// that the stock row and the ledger do not come apart, and refuses a quantity that keeps to 0
// with the entry's message, writing nothing.
TEST_F(FineQuantities, EachApprovalKeepsALineWrittenOutsideTheProgramAtTheQuantityDecimals) {
  const struct {
    const char* name;
    std::function<void()> pending;
    const char* plant;  // sets the line's quantities to ?
    std::function<void()> approve;
    const char* stored;
    bool refusesZero;
  } kinds[] = {
      {"transfer", [] { PendingTransfer(); }, "update tzb_dbsp set db_sl=?, db_zsl=?",
       [] { ApproveStockTransfer(QueryNumber("select id from tzb_kcdbd"), "admin"); }, "select db_zsl from tzb_dbsp", true},
      {"loss", [] { PendingLoss(false); }, "update tzb_bssp set bs_sl=?+0*?",
       [] { ApproveLossOverflow("BS", QueryNumber("select id from tzb_bsd"), "admin"); }, "select bs_sl from tzb_bssp", true},
      {"overflow", [] { PendingLoss(true); }, "update tzb_bysp set by_sl=?+0*?",
       [] { ApproveLossOverflow("BY", QueryNumber("select id from tzb_byd"), "admin"); }, "select by_sl from tzb_bysp", true},
      {"count", [] { PendingCount(); }, "update tzb_kcpdsp set pd_sl=?+0*?",
       [] { ApproveStocktaking(QueryNumber("select id from tzb_kcpd"), "admin"); }, "select pd_sl from tzb_kcpdsp", false},
  };
  for (const auto& k : kinds) {
    for (const double typed : {99.9996, 0.004}) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(typed));
      InventoryDb fresh;
      Session().QtyDecimals = 2;
      Session().AllowZeroStockOut = "1";
      k.pending();
      ExecSql(QString::fromLatin1(k.plant), {typed, typed});
      const bool refused = typed < 0.005 && k.refusesZero;
      const QString before = refused ? DatabaseSnapshot() : QString();
      try {
        k.approve();
        EXPECT_FALSE(refused);
      } catch (const AppError& e) {
        EXPECT_TRUE(refused) << ExceptionText(e).toStdString();
        EXPECT_TRUE(ExceptionText(e).contains(QStringLiteral("数量不能为0或负数"))) << ExceptionText(e).toStdString();
        EXPECT_EQ(DatabaseSnapshot(), before);
        continue;
      }
      EXPECT_DOUBLE_EQ(QueryNumber(QString::fromLatin1(k.stored)), typed > 1 ? 100 : 0);
      const QStringList issues = CheckLedgers();
      EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
    }
  }
}
