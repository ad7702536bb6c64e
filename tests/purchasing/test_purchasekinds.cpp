// The purchase picker and line editor as returns and orders configure them: the return's
// goods lists and stock rules, the order's goods lists and arrival dates, and the windows
// that open them.
#include "pickerdriver.h"
#include "purchasefixture.h"

#include "ledger/postingutil.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/cgth.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchasepicker.h"
#include "purchasing/purchasestaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>

#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

using posting::InsertRow;

// Uses the same yyyy-MM-dd text form in which the arrival dates are stored and shown, so the tests
// can compare it as plain text. The clock is read on each call.
QString InDays(int days) { return QDate::currentDate().addDays(days).toString("yyyy-MM-dd"); }

// Main warehouse 100001 and a second one 100002. Supplier S1 delivered G1 and G5 into the
// main warehouse and G2 only into the second one; S2 delivered G4. Stock in the main
// warehouse: G1 20, G2 3, G4 5, G5 none.
class PurchaseKinds : public ::testing::Test {
protected:
  PurchaseDb db;
  // G1, G2, S1, warehouse 100001 and G1's stock of 20 have to come from the PurchaseDb member,
  // because only the additions are made here. The receipts give purchase history and the last
  // insert gives stock. The two are independent, which is why G2 can have 3 in the main warehouse
  // although it was bought into the other one.
  void SetUp() override {
    UsePickerSession();
    TSessionState& s = Session();
    // Zero stock is barred and the supplier switch is on as a starting point. Tests that need
    // other rules set them before they open a window or run a case.
    s.AllowZeroStockOut = "0";
    s.ReturnOnlySupplierGoods = "1";
    db.addSupplier("S2", "丙工厂");
    db.addWarehouse("100002", "二号仓");
    db.addGoods("G4", "垫圈", 0);
    db.addGoods("G5", "弹簧", 0);
    ExecSql("update tzb_goods set g_jy=0, g_pjjj=8 where g_sn in ('G4','G5')");
    receipt("CJ1", "S1", "100001", "G1");
    receipt("CJ2", "S1", "100002", "G2");
    receipt("CJ3", "S1", "100001", "G5");
    receipt("CJ4", "S2", "100001", "G4");
    // G5 gets no stock row at all, so a list that shows it as "G5:0" must have supplied the zero
    // itself.
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('G2', '100001', 3), ('G4', '100001', 5)");
  }
  // Writes the header and its one line straight into the tables, bypassing saving and approval, so
  // no stock moves. Status 1 makes it count as an approved purchase. The line is worth 2 × 4 = 8.
  static void receipt(const char* no, const char* supplier, const char* warehouse, const char* goods) {
    InsertRow("tzb_jhd", {{"j_sn", no}, {"ghs_sn", supplier}, {"ck_sn", warehouse}, {"j_status", 1},
                          {"j_jhrq", "2025-01-05"}});
    InsertRow("tzb_jhsp", {{"j_sn", no}, {"g_sn", goods}, {"jh_dj", 4}, {"jh_sl", 2}, {"jh_zje", 8}});
  }
  // Tests call this again to find the rows of a window or target made earlier, so they count on
  // getting the same number while the document is still being entered.
  static QString returnNumber() { return EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()); }
  static QString orderNumber() { return EntryDocNo(PurchaseOrderSpec(), PurchaseDb::date()); }
  static TPurchasePickerTarget returnTarget() {
    return {returnNumber(), false, PurchaseDb::date(), "100001", "S1", PurchaseKind::Return};
  }
  static TPurchasePickerTarget orderTarget() {
    return {orderNumber(), false, PurchaseDb::date(), "100001", "S1", PurchaseKind::Order};
  }
  // "goods:stock" of a list, by goods.
  static QStringList listed(const TPickerListQuery& q) {
    // Runs the picker's SQL directly, without a window. The result is sorted as text, so expected
    // rows must be written in ascending text order and the query's own order is not checked.
    TQuery r;
    OpenQuery(r, q.sql, q.params);
    QStringList out;
    for (; !r.eof(); r.next()) out << r.text("g_sn") + ":" + QString::number(r.num("kc_sl"));
    out.sort();
    return out;
  }
  // Inserts an unsaved return line of operator amy at price 4 with factor 1, no tax and no
  // discount. Entered and converted quantity are therefore equal and both amounts are 4 × qty, for
  // example 8 for a quantity of 2. Returns the row id, which the line editor needs.
  static qint64 returnLine(const QString& no, const char* goods, double qty) {
    return InsertRow("tzb_thsp", {{"gl_djh", no}, {"g_sn", goods}, {"a_name", "amy"}, {"th_dj", 4}, {"th_sl", qty},
                                  {"th_dzl", 1}, {"th_taxdj", 4}, {"th_zsl", qty}, {"th_je", 4 * qty},
                                  {"th_zje", 4 * qty}, {"dw_name", "个"}});
  }
};

// The supplier stays S1 in all four cases. G4, bought only from S2, must therefore appear as soon
// as onlySupplier is off, which shows that the supplier number alone does not filter.
TEST_F(PurchaseKinds, ReturnListFollowsTheSupplierAndNegativeStockSwitches) {
  const struct {
    bool onlySupplier, allowZero;
    QStringList rows;
  } cases[] = {
      // Bought from S1 into this warehouse and in stock here: not G2 (bought into the other
      // one), not G5 (no stock).
      {true, false, {"G1:20"}},
      // Anything ever bought from S1, with this warehouse's stock or 0.
      {true, true, {"G1:20", "G2:3", "G5:0"}},
      {false, true, {"G1:20", "G2:3", "G4:5", "G5:0"}},
      {false, false, {"G1:20", "G2:3", "G4:5"}},
  };
  for (const auto& c : cases) {
    TPickerListOptions o;
    o.warehouseSn = "100001";
    o.supplierSn = "S1";
    o.returnOnlySupplier = c.onlySupplier;
    o.allowZeroStock = c.allowZero;
    const TPickerListQuery q = PurchaseReturnPickerList(o);
    // The two flags are streamed as digits, so a failure marked "10" is the case with the supplier
    // rule on and zero stock barred.
    EXPECT_EQ(listed(q), c.rows) << c.onlySupplier << c.allowZero;
    EXPECT_EQ(q.shape, PickerListShape::WarehouseStock);
  }
}

// SetUp bars zero stock, so the row count alone tells how the switch was read: on leaves just G1,
// while off leaves the stocked goods G1, G2 and G4.
TEST_F(PurchaseKinds, ReturnPickerReadsTheSupplierSwitchAsOnUnlessOff) {
  const struct {
    const char* value;
    int rows;
  } cases[] = {{"", 1}, {"1", 1}, {"0", 3}, {"False", 3}};
  for (const auto& c : cases) {
    Session().ReturnOnlySupplierGoods = c.value;
    TF_Cgjh_Add p(returnTarget());
    p.show();
    EXPECT_EQ(p.windowTitle(), "增加商品(采购退货)");
    EXPECT_EQ(p.currentList()->rowCount(), c.rows) << "'" << c.value << "'";
    // isHidden reports an explicit hide of the control itself, whatever the state of its parents,
    // so it proves that the return picker removed these two controls on purpose.
    EXPECT_TRUE(p.chkGhs->isHidden());
    EXPECT_TRUE(p.btnAdd->isHidden());
    p.hide();
  }
}

TEST_F(PurchaseKinds, ReturnBatchRefusesOrAsksOnceAboutLowStock) {
  const struct {
    bool allowZero;
    MsgResult answer;
    // Stock handed in for G1, G2 and G4. Each direct add takes one unit, so 0.5 is already too
    // little while 5 is enough.
    double stocks[3];
    int staged;
    QString shown;
  } cases[] = {
      {false, MsgResult::Yes, {5, 0.5, 0.2}, 1, kReturnBeyondStock},
      {true, MsgResult::Yes, {5, 0, 0.5}, 3, kReturnNegativeStock},
      {true, MsgResult::No, {5, 0, 0.5}, 1, kReturnNegativeStock},
  };
  for (const auto& c : cases) {
    // Staged rows outlive a case, and the count below would include those of the case before.
    ClearStaging();
    Session().AllowZeroStockOut = c.allowZero ? "1" : "0";
    DialogScript d;
    d.answer(c.answer);
    // Shared by the three calls and reset for each case. The first shortage puts its result here
    // and later ones reuse it: with Yes, G2 and G4 are both staged after one question (3 rows);
    // with No, both are dropped (1 row).
    LowStockAnswer answer = LowStockAnswer::NotAsked;
    const char* goods[] = {"G1", "G2", "G4"};
    for (int i = 0; i < 3; ++i) StagePurchaseReturnGoods(goods[i], c.stocks[i], &answer);
    EXPECT_EQ(StagedCount(), c.staged) << c.allowZero;
    // Comparing the whole list, not just the last text, is what proves that two short goods cause
    // a single message.
    EXPECT_EQ(d.texts(), QStringList{c.shown}) << c.allowZero;
    // Each staged row is one unit at the purchase price, without tax.
    EXPECT_EQ(RowCount("tzb_tempspxf2", "ts_sl=1 and ts_zsl=1 and ts_tax=0 and ts_dzl=1 and ts_dj=ts_taxdj"), c.staged);
  }
}

using Driver = PickerDriver;

// A document window shown for supplier S1 and the main warehouse.
template <class Window>
void ShowForS1(Window& f) {
  f.show();
  // findText gives -1 for an unknown name, and setCurrentIndex(-1) would quietly leave the box
  // without a choice, so both names must match the fixture's exactly.
  f.tghs->setCurrentIndex(f.tghs->findText("乙工厂"));
  f.comCk->setCurrentIndex(f.comCk->findText("主仓库"));
}

// Follows goods through the whole path: the window opens the picker, F8 stages the selected rows,
// OK moves them from the staging table to the return's lines, and the window shows them. Zero
// stock is allowed so that G5 is on offer.
TEST_F(PurchaseKinds, ReturnWindowPicksWithinStockAndTransfersInOrder) {
  Session().AllowZeroStockOut = "1";
  TF_Cgth f;
  ShowForS1(f);
  DialogScript d;
  d.answer(MsgResult::Yes);
  QString pickerName;
  {
    // The driver takes one callback for the picker and one for the line editor. The second is
    // empty because several goods chosen together are staged directly, without the editor.
    ScopedModalRunner run(Driver{[&](TF_Cgjh_Add* p) {
                                   pickerName = p->objectName();
                                   TDataGrid* list = p->currentList();
                                   // A failing ASSERT inside a callback leaves only the callback,
                                   // and the test body goes on, so the checks after the click
                                   // still run.
                                   ASSERT_EQ(list->rowCount(), 3);  // G1, G2, G5
                                   list->selectRows({0, 1, 2});
                                   EXPECT_TRUE(p->FormKeyDown(Qt::Key_F8));
                                   ASSERT_EQ(p->cxGrid1View->rowCount(), 3);
                                   // Written into the staging table behind the picker's back, so
                                   // the remark can reach the return line only if the transfer
                                   // reads the stored row.
                                   ExecSql("update tzb_tempspxf2 set ts_note='坏件' where g_sn='G5'");
                                   p->btnOKClick();
                                 },
                                 {}});
    // The click opens the picker and the callbacks work it from inside this call, so the runner
    // has to exist before it.
    f.btnAddOldClick();
  }
  EXPECT_EQ(pickerName, "F_Cgth_Add");
  EXPECT_EQ(d.texts().count(kReturnNegativeStock), 1);  // G5 has none: asked once
  TQuery q;
  // Ids grow with insertion, so ordering by id shows the order in which the transfer wrote the
  // lines.
  OpenQuery(q, "select g_sn, th_sl, th_bz from tzb_thsp where gl_djh=? and a_name='amy' order by id", {f.shownNumber()});
  QStringList lines;
  for (; !q.eof(); q.next()) lines << q.text("g_sn") + "/" + q.text("th_sl") + "/" + q.text("th_bz");
  // The staged rows in the order they were chosen; the remark goes to the return line.
  EXPECT_EQ(lines, QStringList({"G1/1/", "G2/1/", "G5/1/坏件"}));
  // The transfer must also empty the staging table, or the same goods would be carried over again
  // with the next pick.
  EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
  EXPECT_EQ(f.cxGridView->rowCount(), 3);
  f.hide();
}

// The stock check works on the quantity converted to the goods' own unit, not on the number typed:
// 2 boxes of 6 are 12 and exceed a stock of 10, while 1 box is 6 and fits. AllowZeroStockOut
// decides whether an excess is refused or merely asked about.
TEST_F(PurchaseKinds, ReturnLineMayNotTakeMoreThanTheStockShown) {
  Session().ExtraUnitsEnabled = "1";
  InsertRow("tzb_goodsdw", {{"g_sn", "G4"}, {"dw_name", "盒"}, {"g_zhxs", 6}, {"g_sptm", "69040"}});
  const QString no = returnNumber();
  const qint64 id = returnLine(no, "G4", 1);
  // Raised from 5, because a single box of 6 would otherwise exceed the stock too and no box case
  // could be stored.
  ExecSql("update tzb_kcsp set kc_sl=10 where g_sn='G4' and ck_sn='100001'");
  const struct {
    const char* unit;
    const char* qty;
    bool allowZero;
    MsgResult answer;
    bool stored;
    QString shown;
  } cases[] = {
      {"盒", "2", false, MsgResult::Yes, false, kReturnBeyondStock},  // 12 > 10
      {"盒", "1", false, MsgResult::Yes, true, ""},
      {"个", "10", false, MsgResult::Yes, true, ""},  // equal is allowed
      {"个", "11", true, MsgResult::No, false, kReturnNegativeStock},
      {"个", "11", true, MsgResult::Yes, true, kReturnNegativeStock},
  };
  ExecSql("update tzb_goods set dw_name='个' where g_sn='G4'");
  for (const auto& c : cases) {
    Session().AllowZeroStockOut = c.allowZero ? "1" : "0";
    // Each case starts again from quantity 1, so a refused edit is recognised by the 1 that is
    // still stored. The reset comes before the editor is built on this row.
    ExecSql("update tzb_thsp set th_sl=1, th_zsl=1 where id=?", {id});
    TF_Cgjh_Sele e({PurchaseLineMode::EntryLine, "G4", id, no, PurchaseDb::date(), "100001", "S1", PurchaseKind::Return});
    e.show();
    e.comDw->setCurrentIndex(e.comDw->findText(c.unit));
    e.tsl->setText(c.qty);
    // A new script for each case keeps an earlier message out of lastText, which has to be empty
    // when the edit passes without a question.
    DialogScript d;
    d.answer(c.answer);
    e.btnOKClick();
    EXPECT_EQ(e.result() == QDialog::Accepted, c.stored) << c.unit << c.qty;
    EXPECT_EQ(d.lastText(), c.shown) << c.unit << c.qty;
    EXPECT_DOUBLE_EQ(Num("select th_sl from tzb_thsp where id=?", {id}), c.stored ? QString(c.qty).toDouble() : 1);
    e.hide();
  }
  // The last case stored 11 of the goods' own unit, so the converted quantity is 11 as well.
  EXPECT_DOUBLE_EQ(Num("select th_zsl from tzb_thsp where id=?", {id}), 11);
}

TEST_F(PurchaseKinds, ReturnEditorPricesFollowEachOtherAndStoreTheAmounts) {
  const QString no = returnNumber();
  const qint64 id = returnLine(no, "G1", 1);
  TF_Cgjh_Sele e({PurchaseLineMode::EntryLine, "G1", id, no, PurchaseDb::date(), "100001", "S1", PurchaseKind::Return});
  e.show();
  EXPECT_EQ(e.windowTitle(), "商品信息(采购退货)");
  EXPECT_TRUE(e.tzje->isHidden());
  EXPECT_TRUE(e.tbz2->isHidden());
  EXPECT_EQ(e.tnote->maxLength(), 60);
  // The purchase history's line gives price and quantity, without tax.
  ASSERT_EQ(e.gridHistory->rowCount(), 1);
  // Set before the double click so that the 0 afterwards is a real reset by the history row and
  // not just the starting value.
  e.ttax->setText("13");
  e.historyDoubleClick(0);
  EXPECT_EQ(e.tgpjjj->text(), "4.00");
  EXPECT_EQ(e.tsl->text(), "2");
  EXPECT_EQ(e.ttax->text(), "0");
  e.ttax->setText("13");
  e.ttaxdj->setText("226");
  // setText changes the text without emitting textEdited, so the signal is sent by hand to act as
  // typing. The price without tax then follows: 226 / 1.13 = 200.
  Q_EMIT e.ttaxdj->textEdited("226");
  EXPECT_EQ(e.tgpjjj->text(), "200.00");
  // In this direction setText is enough: 100 × 1.13 gives 113.00 in the taxed price box.
  e.tgpjjj->setText("100");
  EXPECT_EQ(e.ttaxdj->text(), "113.00");
  // The discount enters only the amounts. With quantity 2 from the history row, 100 × 0.9 × 2 =
  // 180 before tax and 113 × 0.9 × 2 = 203.4 with it, which leaves 23.4 tax. The two stored unit
  // prices stay undiscounted at 100 and 113.
  e.tdzl->setText("0.9");
  e.btnOKClick();
  ASSERT_EQ(e.result(), QDialog::Accepted);
  TQuery q;
  OpenQuery(q, "select * from tzb_thsp where id=?", {id});
  EXPECT_DOUBLE_EQ(q.num("th_je"), 180);
  EXPECT_DOUBLE_EQ(q.num("th_zje"), 203.4);
  EXPECT_DOUBLE_EQ(q.num("th_taxje"), 23.4);
  EXPECT_DOUBLE_EQ(q.num("th_dj"), 100);
  EXPECT_DOUBLE_EQ(q.num("th_taxdj"), 113);
}

TEST_F(PurchaseKinds, PendingReturnLineEditKeepsTheReturnsOperatorAndAmounts) {
  const QString no = returnNumber();
  const qint64 id = returnLine(no, "G1", 1);
  DialogScript d;
  d.answer(MsgResult::Yes);
  TPurchaseReturnInput in = PurchaseDb::returnInput(no);
  ASSERT_TRUE(SavePurchaseReturn(in).saved);
  // The return was entered and saved as amy's. Changing the session's operator afterwards shows
  // whether the edit takes the name from the session or keeps the one on the line.
  Session().CurOperatorName = "bob";
  TF_Cgth f;
  f.show();
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  ASSERT_EQ(f.cxGrid7View->rowCount(), 1);
  {
    // The picker callback is empty because this button leads straight to the line editor.
    ScopedModalRunner run(Driver{{}, [&](TF_Cgjh_Sele* e) {
                                   EXPECT_EQ(e->objectName(), "F_Cgth_Sele");
                                   EXPECT_EQ(Session().EditMode, "cgth_modish");
                                   e->tsl->setText("3");
                                   e->btnOKClick();
                                 }});
    f.btnTab2ModiClick();
  }
  EXPECT_EQ(Text("select a_name from tzb_thsp where id=?", {id}), "amy");
  EXPECT_DOUBLE_EQ(Num("select th_sl from tzb_thsp where id=?", {id}), 3);
  // The header has to be recalculated with the line. A return lowers what is owed, so the amount
  // is negative: 3 × 4 = 12 is stored as -12.
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_thd where gl_djh=?", {no}), -12);
  f.hide();
}

// G4 is on an approved order (status 1) and G5 on a pending one (status 0), both for S1. Receipts
// do not count here, so G1, which S1 did deliver, must be missing once the supplier box is ticked.
TEST_F(PurchaseKinds, OrderListTakesTheSuppliersGoodsFromItsApprovedOrders) {
  InsertRow("tzb_cgd", {{"gl_djh", "CD1"}, {"ghs_sn", "S1"}, {"ck_sn", "100001"}, {"j_status", 1}, {"j_jhrq", "2025-01-03"}});
  InsertRow("tzb_cgsp", {{"gl_djh", "CD1"}, {"g_sn", "G4"}, {"jh_sl", 2}});
  InsertRow("tzb_cgd", {{"gl_djh", "CD2"}, {"ghs_sn", "S1"}, {"ck_sn", "100001"}, {"j_status", 0}, {"j_jhrq", "2025-01-03"}});
  InsertRow("tzb_cgsp", {{"gl_djh", "CD2"}, {"g_sn", "G5"}, {"jh_sl", 2}});
  TF_Cgjh_Add p(orderTarget());
  p.show();
  EXPECT_EQ(p.windowTitle(), "增加商品(采购订单)");
  p.chkGhs->setChecked(true);
  ASSERT_EQ(p.currentList()->rowCount(), 1);  // not the receipts' goods, not a pending order's
  EXPECT_EQ(p.currentList()->value(0, "g_sn").toString(), "G4");
  // A goods already on the order asks before it is staged again; a direct add expects it today.
  ExecSql("insert into tzb_cgsp (gl_djh, g_sn, a_name, jh_sl) values (?, 'G4', 'amy', 1)", {orderNumber()});
  // A non-zero default makes the zero tax checked below meaningful: a direct add ignores the
  // default rate, whereas the editor starts from it for a new order line.
  Session().DefaultTaxRate = "13";
  DialogScript d;
  d.answer(MsgResult::Yes);
  p.currentList()->setCurrentRow(0);
  p.AutoSelect();
  EXPECT_EQ(d.texts(), QStringList{kAskAddAgain});
  EXPECT_EQ(Text("select t_scrq from tzb_tempspxf2 where g_sn='G4'"), InDays(0));
  EXPECT_DOUBLE_EQ(Num("select ts_tax from tzb_tempspxf2 where g_sn='G4'"), 0);
  p.hide();
}

// Takes one date through every station: the editor's default, the staged row, the editor again,
// the order line, and the editor of the entry tab.
TEST_F(PurchaseKinds, OrderLinesKeepTheirArrivalDateFromEditorToOrder) {
  Session().DefaultTaxRate = "13";
  TF_Cgd f;
  ShowForS1(f);
  QStringList seen;
  {
    ScopedModalRunner run(Driver{[&](TF_Cgjh_Add* p) {
                                   seen << p->objectName();
                                   TDataGrid* list = p->currentList();
                                   for (int r = 0; r < list->rowCount(); ++r)
                                     if (list->value(r, "g_sn").toString() == "G1") list->setCurrentRow(r);
                                   p->btnSeleClick();  // one goods: through the editor
                                   ASSERT_EQ(p->cxGrid1View->rowCount(), 1);
                                   p->btnModiClick();  // and once more on its staged row
                                   p->btnOKClick();
                                 },
                                 [&](TF_Cgjh_Sele* e) {
                                   // Logged before anything is changed, so each entry shows what
                                   // the editor itself loaded. The second one proves that the date
                                   // was read back from the staged row.
                                   seen << e->objectName() + ":" + Session().EditMode + ":" + e->dateJh->dateText();
                                   // The values are typed only on the first opening. The second
                                   // just confirms, so anything the editor failed to load or keep
                                   // would show up in the order line.
                                   if (Session().EditMode == "cgjh_add") {
                                     EXPECT_EQ(e->ttax->text(), "13");
                                     e->tgpjjj->setText("10");
                                     e->tsl->setText("3");
                                     // 10 × 1.13 = 11.30 for one unit, and three units give 33.90.
                                     EXPECT_EQ(e->ttaxdj->text(), "11.30");
                                     EXPECT_EQ(e->tzje->text(), "33.90");
                                     e->dateJh->setDateText("2025-03-01");
                                   }
                                   e->btnOKClick();
                                 }});
    f.btnAddOldClick();
  }
  EXPECT_EQ(seen, QStringList({"F_Cgd_Add", "F_Cgd_Sele:cgjh_add:" + InDays(7), "F_Cgd_Sele:cgjh_modi:2025-03-01"}));
  TQuery q;
  OpenQuery(q, "select * from tzb_cgsp where gl_djh=? and a_name='amy'", {f.shownNumber()});
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.text("t_scrq"), "2025-03-01");
  EXPECT_DOUBLE_EQ(q.num("jh_je"), 30);
  EXPECT_DOUBLE_EQ(q.num("jh_taxje"), 3.9);
  EXPECT_DOUBLE_EQ(q.num("jh_zje"), 33.9);
  EXPECT_DOUBLE_EQ(q.num("jh_rksl"), 0);  // nothing received before receipts count it
  const qint64 id = q.num("id");
  // The entry tab's editor shows the stored date; a line without a valid one expects a week.
  ExecSql("update tzb_cgsp set t_scrq='坏日期' where id=?", {id});
  f.cxGridView->setCurrentRow(0);
  {
    ScopedModalRunner run(Driver{{}, [&](TF_Cgjh_Sele* e) {
                                   EXPECT_EQ(e->dateJh->dateText(), InDays(7));
                                   e->dateJh->setDateText("2025-04-02");
                                   e->btnOKClick();
                                 }});
    f.btnModiClick();
  }
  EXPECT_EQ(Text("select t_scrq from tzb_cgsp where id=?", {id}), "2025-04-02");
  // Without the order right the editor does not open on the entry tab's lines.
  ExecSql("insert into tzb_role (r_sn, r_name, cggl) values ('100002', '采购员', '111111111111000000')");
  // The role changes while the window is already open, so the right has to be checked at the click
  // and not just when the window is created.
  Session().CurRoleSn = "100002";
  int opened = 0;
  {
    // Counts whatever dialog appears and rejects it at once, so that an editor opened by mistake
    // fails the count below instead of waiting for input.
    ScopedModalRunner run([&](QDialog*) {
      ++opened;
      return int(QDialog::Rejected);
    });
    f.btnModiClick();
  }
  EXPECT_EQ(opened, 0);
  f.hide();
}

// Both ways of adding a first line must notice that the number is in use and return the one they
// really wrote to. The caller has to go on with that returned number, since the shown one now
// belongs to bob.
TEST_F(PurchaseKinds, OrderNumberTakenMeanwhileGivesTheNewLinesAFreshNumber) {
  // Another operator's line holds the number the order form shows.
  const QString shown = orderNumber();
  ExecSql("insert into tzb_cgsp (gl_djh, g_sn, a_name, jh_sl) values (?, 'G4', 'bob', 1)", {shown});
  const struct {
    const char* how;
    std::function<QString()> add;
  } cases[] = {
      {"picker", [&] {
         DuplicateAnswer answer = DuplicateAnswer::NotAsked;
         StagePurchaseGoods("G1", 2, shown, &answer, PurchaseKind::Order);
         return TransferPurchaseStaging({shown, false, PurchaseDb::date(), PurchaseKind::Order});
       }},
      {"new goods", [&] {
         TPurchaseLineInput in;
         in.kind = PurchaseKind::Order;
         in.goods = "G1";
         in.price = 10;
         in.taxPrice = 10;
         in.qty = 2;
         in.total = 20;
         in.arrival = "2025-02-01";
         // Row id 0 because there is no line yet. The date is passed along for the new number.
         return ApplyPurchaseLineEdit(PurchaseLineMode::NewLine, in, {0, shown, PurchaseDb::date()});
       }},
  };
  for (const auto& c : cases) {
    // Removes the lines of the case before, so the second way also starts with nothing but bob's
    // line in the table.
    ExecSql("delete from tzb_cgsp where a_name='amy'");
    const QString number = c.add();
    EXPECT_NE(number, shown) << c.how;
    EXPECT_TRUE(number.startsWith("CD")) << c.how;
    EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=? and a_name='amy' and g_sn='G1'", {number}), 1) << c.how;
    EXPECT_EQ(RowCount("tzb_cgsp", "gl_djh=? and a_name='bob'", {shown}), 1) << c.how;
  }
}

// The chosen goods' group of an order's picker is 509 wide up to a 1300-pixel picker and half
// the picker less 100 beyond; a return's picker keeps its splitter free.
TEST_F(PurchaseKinds, OrderPickerSelectionGroupTakesItsWidth) {
  TF_Cgjh_Add o(orderTarget());
  ASSERT_NE(o.selectionBox, nullptr);
  EXPECT_TRUE(o.selectionBox->isAncestorOf(o.cxGrid1View));
  o.show();
  // At 1300 half the width less 100 would be 550, yet the group must still be 509, so the limit
  // itself belongs to the fixed range. At 1500 it is 750 - 100 = 650.
  for (const auto& [picker, group] : {std::pair{1240, 509}, std::pair{1300, 509}, std::pair{1500, 650}}) {
    o.resize(picker, 700);
    // Lets pending resize and layout events run, since the group's width may not be up to date
    // directly after resize.
    QCoreApplication::processEvents();
    EXPECT_EQ(o.selectionBox->width(), group) << picker;
  }
  o.hide();
  TF_Cgjh_Add r(returnTarget());
  // Checked without showing the picker, because the group is made during construction or not at
  // all.
  EXPECT_EQ(r.selectionBox, nullptr);
}

TEST_F(PurchaseKinds, RendersTheReturnAndOrderDialogsWithData) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  // Saving an image does not create missing directories, and the ASSERT on the first picture would
  // fail. mkpath also succeeds when the directory already exists.
  QDir().mkpath(dir);
  Session().AllowZeroStockOut = "1";
  TF_Cgjh_Add r(returnTarget());
  r.show();
  r.currentList()->setCurrentRow(0);
  r.AutoSelect();
  QCoreApplication::processEvents();
  ASSERT_TRUE(r.grab().save(dir + "/cgth_add.png"));
  r.hide();
  const QString no = returnNumber();
  // An entry line is edited in its own row, so a real one is inserted first. The StageNew editor
  // further down has no row yet and gets id 0.
  TF_Cgjh_Sele re({PurchaseLineMode::EntryLine, "G1", returnLine(no, "G1", 2), no, PurchaseDb::date(), "100001", "S1",
                   PurchaseKind::Return});
  re.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(re.grab().save(dir + "/cgth_sele.png"));
  re.hide();
  TF_Cgjh_Add o(orderTarget());
  o.show();
  o.currentList()->setCurrentRow(0);
  o.AutoSelect();
  QCoreApplication::processEvents();
  ASSERT_TRUE(o.grab().save(dir + "/cgd_add.png"));
  o.hide();
  TF_Cgjh_Sele oe({PurchaseLineMode::StageNew, "G1", 0, orderNumber(), PurchaseDb::date(), "100001", "S1",
                   PurchaseKind::Order});
  oe.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(oe.grab().save(dir + "/cgd_sele.png"));
}

}  // namespace

namespace {

// "新增商品" of a pending return: the return picker adds the goods to that return as its
// operator's lines, and the header's amounts follow.
TEST_F(PurchaseKinds, PendingReturnAddGoodsJoinsTheReturnUnderItsOperator) {
  const QString no = returnNumber();
  returnLine(no, "G1", 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePurchaseReturn(PurchaseDb::returnInput(no)).saved);
  }
  // From here on bob is at work, so a new line marked amy can only have taken its operator from
  // the return.
  Session().CurOperatorName = "bob";
  TF_Cgth f;
  f.show();
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  ASSERT_EQ(f.cxGrid6View->rowCount(), 1);
  QString pickerName, formKind;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ScopedModalRunner run(Driver{[&](TF_Cgjh_Add* p) {
                                   pickerName = p->objectName();
                                   // Has to be read while the picker is open: the kind is "cgthsh"
                                   // only during this pick and is back to "cgth" once the click
                                   // returns.
                                   formKind = Session().DocFormKind;
                                   TDataGrid* list = p->currentList();
                                   ASSERT_GT(list->rowCount(), 0);
                                   for (int r = 0; r < list->rowCount(); ++r)
                                     if (list->value(r, "g_sn").toString() == "G1") list->selectRows({r});
                                   // With a single row selected, F8 goes through the line editor,
                                   // so the second callback runs inside this call and the staged
                                   // row exists when it returns.
                                   EXPECT_TRUE(p->FormKeyDown(Qt::Key_F8));
                                   ASSERT_EQ(p->cxGrid1View->rowCount(), 1);
                                   p->btnOKClick();
                                 },
                                 [](TF_Cgjh_Sele* e) {  // one goods picked: its line editor
                                   e->tsl->setText("2");
                                   e->btnOKClick();
                                 }});
    f.btnAddClick();
  }
  EXPECT_EQ(pickerName, "F_Cgth_Add");
  EXPECT_EQ(formKind, "cgthsh");
  EXPECT_EQ(Session().DocFormKind, "cgth");
  EXPECT_EQ(RowCount("tzb_thsp", "gl_djh=? and a_name='amy'", {no}), 2);
  EXPECT_EQ(RowCount("tzb_thsp", "a_name='bob'"), 0);
  // Summed from the stored lines because the new line's price comes from the picker. The quantity
  // is fixed, the old 1 plus the 2 typed in the editor, and the header must be the negative of
  // this sum.
  const double total = Num("select sum(th_zje) from tzb_thsp where gl_djh=?", {no});
  EXPECT_DOUBLE_EQ(Num("select sum(th_sl) from tzb_thsp where gl_djh=?", {no}), 3);
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_thd where gl_djh=?", {no}), -total);
  EXPECT_EQ(f.cxGrid7View->rowCount(), 2);
  f.hide();
}

}  // namespace
