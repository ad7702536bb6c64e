// The goods lists of the receipt picker, the picker dialog and the receipt line editor.
#include "pickerdriver.h"
#include "purchasefixture.h"

#include "document/docwidgets.h"
#include "ledger/postingutil.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/purchasepicker.h"
#include "purchasing/purchasestaging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Checks which goods the receipt picker lists, how picked goods reach the receipt, and how the
// line editor computes and stores a line. The list tests run the picker's query directly; the
// dialog tests open the real forms and drive them through scripted answers and callbacks. Picked
// goods first become staged rows and turn into receipt lines when the picker is confirmed, so the
// tests look at both places. SetUp gives two suppliers, two warehouses and their receipts, which
// the expected lists depend on, while session settings changed by a test are shared with the forms
// it opens.
class PurchasePicker : public ::testing::Test {
protected:
  PurchaseDb db;
  void SetUp() override {
    UsePickerSession();
    db.addSupplier("S2", "丙工厂");
    db.addWarehouse("100002", "二号仓");
    db.addGoods("G3", "垫片", 0);
    ExecSql("update tzb_goods set g_jy=1 where g_sn='G3'");  // disabled: never listed
    // G1 came from S1 into the main warehouse; G2 from S2 into the second one.
    approvedReceipt("CJ1", "S1", "100001", "G1");
    // Each goods has a different supplier and warehouse, so a filter that is ignored shows up as
    // an extra goods in the list.
    approvedReceipt("CJ2", "S2", "100002", "G2");
    // The receipts above are bare rows that post no stock, so G2's quantity in the second
    // warehouse has to be written by hand.
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('G2', '100002', 3)");
  }
  // Writes header and line straight into the tables with status 1, bypassing save and approval.
  // That keeps the setup short, but nothing that approval would do besides, such as stock posting,
  // happens here.
  static void approvedReceipt(const char* no, const char* supplier, const char* warehouse, const char* goods) {
    posting::InsertRow("tzb_jhd", {{"j_sn", no}, {"ghs_sn", supplier}, {"ck_sn", warehouse}, {"j_status", 1},
                                   {"j_jhrq", "2025-01-05"}});
    posting::InsertRow("tzb_jhsp", {{"j_sn", no}, {"g_sn", goods}, {"jh_dj", 4}, {"jh_sl", 2}, {"jh_zje", 8}});
  }
  // Runs the picker's SQL with its bound parameters and returns the goods codes sorted, so callers
  // can compare them whatever the query's order. The stock values are not sorted: they stay in
  // query order, and a caller that pairs them with the goods must ask for sorting by g_sn.
  static QStringList listed(const TPickerListOptions& o, PickerListShape* shape = nullptr,
                            QStringList* stock = nullptr) {
    const TPickerListQuery q = PurchasePickerList(o);
    if (shape) *shape = q.shape;
    TQuery r;
    OpenQuery(r, q.sql, q.params);
    QStringList out;
    for (; !r.eof(); r.next()) {
      out << r.text("g_sn");
      if (stock) *stock << r.text("kc_sl");
    }
    out.sort();
    return out;
  }
};

TEST_F(PurchasePicker, TheTwoBoxesGiveTheFiveListShapes) {
  const struct {
    bool warehouse, supplier, bind;
    QStringList goods;
    PickerListShape shape;
  } cases[] = {
      {true, true, false, {"G1"}, PickerListShape::WarehouseStock},        // S1's goods stocked in W
      {false, true, false, {"G1"}, PickerListShape::SupplierGoods},        // S1's goods, any warehouse
      {true, false, true, {"G1", "G2"}, PickerListShape::WarehouseStock},  // every goods, W's stock where any
      {true, false, false, {"G1"}, PickerListShape::WarehouseStock},       // goods with a stock row in W
      {false, false, false, {"G1", "G2"}, PickerListShape::Goods},
  };
  for (const auto& c : cases) {
    TPickerListOptions o;
    o.warehouseOnly = c.warehouse;
    o.supplierOnly = c.supplier;
    // With the warehouse box alone this flag decides whether goods without a stock row there are
    // listed: G2 appears with it and is missing without it.
    o.bindOperator = c.bind;
    o.warehouseSn = "100001";
    o.supplierSn = "S1";
    PickerListShape shape;
    EXPECT_EQ(listed(o, &shape), c.goods) << c.warehouse << c.supplier << c.bind;
    EXPECT_EQ(shape, c.shape) << c.warehouse << c.supplier << c.bind;
  }
}

TEST_F(PurchasePicker, StockColumnFollowsTheShapeAndSearchAndSortAreBound) {
  TPickerListOptions o;
  o.warehouseOnly = true;
  o.bindOperator = true;
  o.warehouseSn = "100002";
  o.sortField = "g_sn";
  QStringList stock;
  EXPECT_EQ(listed(o, nullptr, &stock), QStringList({"G1", "G2"}));
  EXPECT_EQ(stock, QStringList({"", "3"}));  // G1 was never stocked in the second warehouse
  TPickerListOptions all;
  all.search = "母";
  EXPECT_EQ(listed(all), QStringList({"G2"}));
  all.search = "6901";  // the barcode
  EXPECT_EQ(listed(all), QStringList({"G1"}));
  // Were the text spliced into the SQL, the quote would end the literal and 1=1 would list every
  // goods; bound, it matches nothing.
  all.search = "x' or 1=1 --";
  EXPECT_TRUE(listed(all).isEmpty());
  // LIKE's own characters are searched as typed, not as wildcards.
  for (const char* wild : {"%", "_", "\\", "G_"}) {
    all.search = wild;
    EXPECT_TRUE(listed(all).isEmpty()) << wild;
  }
  all.search.clear();
  // A sort field that is no column must not reach the SQL. The list still opens with both goods;
  // their order is not checked, since the helper sorts.
  all.sortField = "g_sn; drop table tzb_goods";
  EXPECT_EQ(listed(all), QStringList({"G1", "G2"}));
}

using PurchasepickerDriver = PickerDriver;

// Finds a goods by its code, so a test does not rely on the list's sort order; gives -1 when the
// goods is not listed.
int RowOf(TDataGrid* g, const QString& goods) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->value(r, "g_sn").toString() == goods) return r;
  return -1;
}

TEST_F(PurchasePicker, BatchStagesWithOneDuplicateAnswerThenTransfers) {
  TF_Cgjh f;
  f.show();
  f.tSptmEnter("6901");  // G1 is on the receipt already
  // Enabled again, G3 makes the list three goods long: one duplicate and two new ones.
  ExecSql("update tzb_goods set g_jy=0 where g_sn='G3'");
  DialogScript d;
  // The answer is queued before the picker opens, because the question comes up while the batch is
  // being staged.
  d.answer(MsgResult::No);
  {
    ScopedModalRunner run(PurchasepickerDriver{[&](TF_Cgjh_Add* p) {
                                   TDataGrid* list = p->currentList();
                                   // A failed ASSERT inside this lambda leaves only the lambda;
                                   // the checks after the picker still run.
                                   ASSERT_EQ(list->rowCount(), 3);
                                   p->tsl->setText("2");
                                   list->selectRows({0, 1, 2});
                                   EXPECT_TRUE(p->FormKeyDown(Qt::Key_F8));
                                   EXPECT_EQ(p->cxGrid1View->rowCount(), 2);  // G1 skipped on No
                                   p->stagedCellEdited(0, "ts_dzl", "0");     // coerced to 1
                                   p->btnOKClick();
                                 },
                                 {}});
    f.btnAddOldClick();
  }
  EXPECT_EQ(d.texts().count(kAskAddAgain), 1);
  // The scanned G1 plus the staged G2 and G3 make three lines; a G1 staged despite the No would
  // make four.
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and a_name='amy'", {f.shownNumber()}), 3);
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_jhsp where g_sn='G2'"), 2);
  EXPECT_DOUBLE_EQ(Num("select jh_dzl from tzb_jhsp where g_sn='G3'"), 1);
  // The transfer must empty the staging table, or the same rows would still be waiting at the next
  // pick.
  EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);
  EXPECT_EQ(f.cxGridView->rowCount(), 3);
  f.hide();
}

TEST_F(PurchasePicker, SinglePickAsksOnceAndStagesThroughTheEditor) {
  TF_Cgjh f;
  f.show();
  f.tSptmEnter("6901");
  DialogScript d;
  d.answer(MsgResult::Yes);
  {
    ScopedModalRunner run(PurchasepickerDriver{[&](TF_Cgjh_Add* p) {
                                   TDataGrid* list = p->currentList();
                                   list->setCurrentRow(RowOf(list, "G1"));
                                   // The editor opens within this click and the second callback
                                   // below fills it in, so the staged row can be checked straight
                                   // after it.
                                   p->btnSeleClick();
                                   ASSERT_EQ(p->cxGrid1View->rowCount(), 1);
                                   EXPECT_DOUBLE_EQ(p->cxGrid1View->value(0, "ts_zje").toDouble(), 33.9);
                                   p->btnOKClick();
                                 },
                                 [&](TF_Cgjh_Sele* e) {
                                   e->tgpjjj->setText("10");
                                   e->ttax->setText("13");
                                   e->tsl->setText("3");
                                   // 10 plus 13 % tax is 11.30 a piece, and three pieces make
                                   // 33.90: 30 net and 3.90 tax, as the stored line must show.
                                   EXPECT_EQ(e->ttaxdj->text(), "11.30");
                                   EXPECT_EQ(e->tzje->text(), "33.90");
                                   e->btnOKClick();
                                 }});
    f.btnAddOldClick();
  }
  EXPECT_EQ(d.texts().count(kAskAddAgain), 1);
  TQuery q;
  // The scan already made a G1 line, so the newest id picks out the one that came from the picker.
  OpenQuery(q, "select * from tzb_jhsp where g_sn='G1' order by id desc limit 1");
  EXPECT_DOUBLE_EQ(q.num("jh_je"), 30);
  EXPECT_DOUBLE_EQ(q.num("jh_taxje"), 3.9);
  EXPECT_DOUBLE_EQ(q.num("jh_zje"), 33.9);
  f.hide();
}

TEST_F(PurchasePicker, ClosingWithStagedRowsAsksAndNoDiscardsThem) {
  TPurchasePickerTarget t{PurchaseDb::firstNumber(), false, PurchaseDb::date(), "100001", "S1"};
  TF_Cgjh_Add p(t);
  p.show();
  p.AutoSelect();
  ASSERT_EQ(StagedCount(), 1);
  DialogScript d;
  // Cancel keeps both the window and the staged row. The No queued afterwards answers the second
  // attempt, which closes the window and drops the row without touching the receipt.
  d.answer(MsgResult::Cancel);
  p.reject();
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(StagedCount(), 1);
  d.answer(MsgResult::No);
  p.reject();
  EXPECT_FALSE(p.isVisible());
  EXPECT_EQ(StagedCount(), 0);
  EXPECT_EQ(RowCount("tzb_jhsp", "a_name='amy'"), 0);
}

TEST_F(PurchasePicker, BatchOfMoreThan300RowsStagesNothing) {
  // Zero-padded codes B000 to B299 join G1 and G2 to make 302 rows, just over the limit. The batch
  // is refused whole, not cut down to the first 300.
  for (int i = 0; i < 300; ++i) ExecSql("insert into tzb_goods (g_sn, g_name, g_jy) values (?, 'x', 0)", {QString("B%1").arg(i, 3, 10, QChar('0'))});
  TF_Cgjh_Add p({PurchaseDb::firstNumber(), false, PurchaseDb::date(), "100001", "S1"});
  p.show();
  std::vector<int> all(p.currentList()->rowCount());
  ASSERT_GT(all.size(), 300u);
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  p.currentList()->selectRows(all);
  DialogScript d;
  p.btnSeleClick();
  EXPECT_EQ(d.lastText(), kBatchTooLarge);
  EXPECT_EQ(StagedCount(), 0);
  p.hide();
}

// Takes over the picker's fixture and data unchanged; only the suite name differs.
class PurchaseLineEditor : public PurchasePicker {};

TEST_F(PurchaseLineEditor, TypedTotalBecomesThePriceAndEditsKeepTheLinesOwner) {
  Session().DiscountEnabled = "0";
  const QString no = PurchaseDb::scan(PurchaseDb::firstNumber(), "6901");
  const qint64 id = Num("select id from tzb_jhsp where j_sn=?", {no});
  TF_Cgjh_Sele e({PurchaseLineMode::EntryLine, "G1", id, no, PurchaseDb::date(), "100001", "S1"});
  e.show();
  e.ttax->setText("0");
  e.tsl->setText("3");
  e.tzje->setText("100");
  // QLineEdit's setText does not emit textEdited, so the signal is sent by hand to make the editor
  // treat the total as typed.
  Q_EMIT e.tzje->textEdited("100");
  EXPECT_EQ(e.tgpjjj->text(), "33.33");
  EXPECT_EQ(e.ttaxdj->text(), "33.33");
  e.btnOKClick();
  EXPECT_EQ(e.result(), QDialog::Accepted);
  // The typed total is stored as it is: 100 / 3 is rounded to a price of 33.33, and multiplying
  // back would give only 99.99.
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where id=?", {id}), 100);
  EXPECT_DOUBLE_EQ(Num("select jh_dj from tzb_jhsp where id=?", {id}), 33.33);
  // A new line starts with the quantity of the editor's previous use.
  TF_Cgjh_Sele next({PurchaseLineMode::StageNew, "G2", 0, no, PurchaseDb::date(), "100001", "S1"});
  next.show();
  EXPECT_EQ(next.tsl->text(), "3");
  // Quantity 0 is refused and nothing is written.
  DialogScript d;
  next.tsl->setText("0");
  next.btnOKClick();
  EXPECT_EQ(d.lastText(), kQtyNotAboveZero);
  EXPECT_EQ(StagedCount(), 0);
}

TEST_F(PurchaseLineEditor, PendingLineOfAnotherOperatorStaysTheReceipts) {
  const QString no = PurchaseDb::scan(PurchaseDb::firstNumber(), "6901");
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(no)).saved);
  const qint64 id = Num("select id from tzb_jhsp where j_sn=?", {no});
  // The line was entered and saved as amy; changing the session's operator now makes the edit come
  // from somebody else.
  Session().CurOperatorName = "bob";
  TF_Cgjh_Sele e({PurchaseLineMode::PendingLine, "G1", id, no, QString(), "100001", "S1"});
  e.show();
  EXPECT_EQ(e.tsl->text(), "1");
  e.tsl->setText("4");
  e.btnOKClick();
  EXPECT_EQ(Text("select a_name from tzb_jhsp where id=?", {id}), "amy");
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_jhsp where id=?", {id}), 4);
  // The receipt has this one line, so its due must equal the line's new total; a due left from
  // quantity 1 would differ.
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {no}), Num("select jh_zje from tzb_jhsp where id=?", {id}));
}

// Saves pictures of both windows for looking at. Nothing compares them: the test fails only if a
// window cannot be filled or its picture cannot be written.
TEST_F(PurchasePicker, RendersWithData) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  // Saving a picture does not create missing folders, so the folder is made first.
  QDir().mkpath(dir);
  TF_Cgjh_Add p({PurchaseDb::firstNumber(), false, PurchaseDb::date(), "100001", "S1"});
  p.show();
  p.AutoSelect();
  // Lets pending layout and paint events run before the window is grabbed.
  QCoreApplication::processEvents();
  ASSERT_TRUE(p.grab().save(dir + "/cgjh_add.png"));
  const QString no = PurchaseDb::scan(PurchaseDb::firstNumber(), "6901");
  // Num gives a double, which braces would refuse to narrow to an integer id, hence the explicit
  // conversion.
  TF_Cgjh_Sele e({PurchaseLineMode::EntryLine, "G1", qint64(Num("select id from tzb_jhsp where j_sn=?", {no})), no,
                  PurchaseDb::date(), "100001", "S1"});
  e.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(e.grab().save(dir + "/cgjh_sele.png"));
}

}  // namespace
