// A line and the line it names count in one unit: goods kept in pieces and traded in boxes of
// 10, a return against its sale or receipt line and a sale or receipt against its order line,
// with the other line in the other unit.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace {

constexpr double kBox = 10;

class TwoUnits : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";  // the administrators' role: cancels are allowed
    db.addGoods("G1", "螺丝", 5);
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    db.openingStock("G1", "100001", "2025-01-01", 100, 5);
  }
  DocHead head(const QString& no, const QString& partner, double due) {
    DocHead h;
    h.due = due;
    h.no = no;
    h.date = "2025-01-10";
    h.partner = partner;
    return h;
  }
  static double stock() { return Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  static double bookStock() { return Num("select kc_zsl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"); }
  static void cancel(const QString& no) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    ASSERT_TRUE(UnpostDocument(no));
    ASSERT_EQ(Session().UnpostResult, "ok") << no.toStdString() << " " << s.texts().join(QStringLiteral(" / ")).toStdString();
  }
  static void expectSoundBooks(bool allIssued = true) {
    LedgerCheckOptions o;
    o.allIssued = allIssued;
    const QStringList issues = CheckLedgers(o);
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
  // An approved order of one line (its key id2 = id), in `factor` base units per entered unit.
  static qint64 order(const char* table, const QString& no, double qty, double factor) {
    const bool sales = QLatin1String(table) == QLatin1String("tzb_xssp");
    qint64 id = 0;
    if (sales) {
      posting::InsertRow("tzb_xsd", {{"gl_djh", no}, {"kh_sn", "K1"}, {"ck_sn", "100001"}, {"ls_status", 1}});
      id = posting::InsertRow("tzb_xssp", {{"gl_djh", no}, {"g_sn", "G1"}, {"ls_sl", qty}, {"ls_zsl", qty * factor},
                                           {"g_zhxs", factor}, {"ls_dj", 1}, {"ls_cksl", 0}});
    } else {
      posting::InsertRow("tzb_cgd", {{"gl_djh", no}, {"ghs_sn", "S1"}, {"ck_sn", "100001"}, {"j_status", 1}});
      id = posting::InsertRow("tzb_cgsp", {{"gl_djh", no}, {"g_sn", "G1"}, {"jh_sl", qty}, {"jh_zsl", qty * factor},
                                           {"jh_dj", 1}, {"jh_rksl", 0}});
    }
    ExecSql(QStringLiteral("update %1 set id2=id where id=?").arg(QLatin1String(table)), {id});
    return id;
  }
};

}  // namespace

// Goods issue on: a return copied from a sale line that has not issued its goods takes back
// its base quantity of the unissued rest, whichever unit either line is in; the current stock
// never moves for goods that never passed the door, and the rest still sold stays open.
TEST_F(TwoUnits, ReturnTakesTheUnissuedRestInBaseUnits) {
  Session().GoodsIssueEnabled = "1";
  struct Case {
    double saleQty, saleFactor, returnQty, returnFactor, restLeft;  // restLeft: in the sale's unit
  } cases[] = {{2, kBox, 5, 1, 1.5}, {20, 1, 1, kBox, 10}, {2, kBox, 2, kBox, 0}, {20, 1, 20, 1, 0}};
  int n = 0;
  for (const Case& c : cases) {
    const QString sale = QStringLiteral("XS%1").arg(++n), ret = QStringLiteral("XT%1").arg(n);
    SCOPED_TRACE(sale.toStdString());
    const double before = stock(), bookBefore = bookStock();
    ApproveSalesDoc(db.saveSale(head(sale, "K1", c.saleQty * 10), {{"G1", c.saleQty, 10, c.saleFactor, 0, {}, 0}}), "admin");
    const qint64 line = qint64(Num("select id2 from tzb_lsxssp where gl_djh=?", {sale}));
    DocLine r{"G1", c.returnQty, 10, c.returnFactor};
    r.source = sale;
    r.link = line;
    ApproveSalesReturn(db.saveSalesReturn(head(ret, "K1", -c.returnQty * 10), {r}), "admin");
    const double sold = c.saleQty * c.saleFactor, back = c.returnQty * c.returnFactor;
    EXPECT_NEAR(stock(), before, 1e-9);
    EXPECT_NEAR(bookStock(), bookBefore - sold + back, 1e-9);
    EXPECT_NEAR(Num("select ls_sl-ls_cksl-ls_qxsl from tzb_lsxssp where gl_djh=?", {sale}), c.restLeft, 1e-9);
    EXPECT_EQ(Num("select ls_crk from tzb_lsxsd where gl_djh=?", {sale}), c.restLeft > 0 ? 0 : 1);
    expectSoundBooks(false);
    cancel(ret);
    EXPECT_NEAR(Num("select ls_qxsl from tzb_lsxssp where gl_djh=?", {sale}), 0, 1e-9);
    EXPECT_NEAR(stock(), before, 1e-9);
    expectSoundBooks(false);
  }
}

// Stock-in on: the same for a supplier return against a receipt that has not stocked in.
TEST_F(TwoUnits, SupplierReturnTakesTheUnstockedRestInBaseUnits) {
  Session().GoodsReceiptEnabled = "1";
  struct Case {
    double qty, factor, returnQty, returnFactor, restLeft;
  } cases[] = {{2, kBox, 5, 1, 1.5}, {20, 1, 1, kBox, 10}};
  int n = 0;
  for (const Case& c : cases) {
    const QString receipt = QStringLiteral("CJ%1").arg(++n), ret = QStringLiteral("CT%1").arg(n);
    SCOPED_TRACE(receipt.toStdString());
    const double before = stock();
    ApprovePurchaseReceipt(db.saveReceipt(head(receipt, "S1", c.qty * 4), {{"G1", c.qty, 4, c.factor, 0, {}, 0}}), "admin");
    DocLine r{"G1", c.returnQty, 4, c.returnFactor};
    r.source = receipt;
    r.link = qint64(Num("select id2 from tzb_jhsp where j_sn=?", {receipt}));
    ApprovePurchaseReturn(db.savePurchaseReturn(head(ret, "S1", -c.returnQty * 4), {r}), "admin");
    EXPECT_NEAR(stock(), before, 1e-9);
    EXPECT_NEAR(Num("select jh_sl-jh_rksl-jh_qxsl from tzb_jhsp where j_sn=?", {receipt}), c.restLeft, 1e-9);
    expectSoundBooks(false);
    cancel(ret);
    EXPECT_NEAR(Num("select jh_qxsl from tzb_jhsp where j_sn=?", {receipt}), 0, 1e-9);
    expectSoundBooks(false);
  }
}

// Sales orders on: a sale counts onto its order line what it delivered in base units, read in
// the order line's unit; the limit compares the same figures; its cancel takes back the same.
TEST_F(TwoUnits, SaleCountsOntoItsOrderLineInBaseUnits) {
  Session().SalesOrdersEnabled = "1";
  struct Case {
    double orderQty, orderFactor, saleQty, saleFactor;
    bool refused;
    double delivered;  // in the order's unit, kept to 8 places
    int closed;
  } cases[] = {{2, kBox, 15, 1, false, 1.5, 0}, {20, 1, 3, kBox, true, 0, 0}, {20, 1, 2, kBox, false, 20, 1},
               {3, 3, 5, 1, false, 1.66666667, 0}};
  int n = 0;
  for (const Case& c : cases) {
    const QString no = QStringLiteral("XD%1").arg(++n), sale = QStringLiteral("XS%1").arg(n);
    SCOPED_TRACE(sale.toStdString());
    const qint64 o = order("tzb_xssp", no, c.orderQty, c.orderFactor);
    const qint64 id = db.saveSale(head(sale, "K1", c.saleQty * 10), {{"G1", c.saleQty, 10, c.saleFactor}});
    ExecSql("update tzb_lsxssp set id3=? where gl_djh=?", {o, sale});
    if (c.refused) {
      EXPECT_THROW(ApproveSalesDoc(id, "admin"), AppError);
      continue;
    }
    ApproveSalesDoc(id, "admin");
    EXPECT_NEAR(Num("select ls_cksl from tzb_xssp where id=?", {o}), c.delivered, 1e-9);
    EXPECT_EQ(Num("select coalesce(ls_dhbz,0) from tzb_xssp where id=?", {o}), c.closed);
    expectSoundBooks();
    cancel(sale);
    EXPECT_NEAR(Num("select ls_cksl from tzb_xssp where id=?", {o}), 0, 1e-9);
    expectSoundBooks();
  }
}

// Purchase orders on: a receipt of 15 pieces against an order line of 2 boxes received 1.5
// boxes, and the line stays open for the 5 pieces still to come.
TEST_F(TwoUnits, ReceiptCountsOntoItsOrderLineInBaseUnits) {
  Session().PurchaseOrdersEnabled = "1";
  struct Case {
    double orderQty, orderFactor, qty, factor, received;
    int closed;
  } cases[] = {{2, kBox, 15, 1, 1.5, 0}, {2, kBox, 20, 1, 2, 1}, {20, 1, 1, kBox, 10, 0}};
  int n = 0;
  for (const Case& c : cases) {
    const QString no = QStringLiteral("CD%1").arg(++n), receipt = QStringLiteral("CJ%1").arg(n);
    SCOPED_TRACE(receipt.toStdString());
    const qint64 o = order("tzb_cgsp", no, c.orderQty, c.orderFactor);
    const qint64 id = db.saveReceipt(head(receipt, "S1", c.qty * 4), {{"G1", c.qty, 4, c.factor}});
    ExecSql("update tzb_jhsp set id3=? where j_sn=?", {o, receipt});
    ApprovePurchaseReceipt(id, "admin");
    EXPECT_NEAR(Num("select jh_rksl from tzb_cgsp where id=?", {o}), c.received, 1e-9);
    EXPECT_EQ(Num("select coalesce(jh_qxsl,0) from tzb_cgsp where id=?", {o}), c.closed);
    expectSoundBooks();
    cancel(receipt);
    EXPECT_NEAR(Num("select jh_rksl from tzb_cgsp where id=?", {o}), 0, 1e-9);
    expectSoundBooks();
  }
}
