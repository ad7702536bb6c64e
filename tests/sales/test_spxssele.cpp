// The sales line editor offscreen: a confirmed line carries the worked amounts, a refused
// one changes nothing, and a picture of the editor with its reference list.
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "sales/salesfixture.h"
#include "sales/spxssele.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Drives TF_Spxs_Sele through its own input boxes and btnOKClick against a seeded database, then
// reads the stored rows back with SQL. SetUp scans goods 6901 onto draft XS25011010001 and keeps
// the new line's id, which ctx() puts into the context handed to the editor; tests for returns,
// staging rows and pending documents change that context first. The usual order is context,
// editor, FormActivate or show, typed values, DialogScript, then OK. Session() is global state
// shared with the form, so switches are set before an editor is built.
class SalesLineEditor : public ::testing::Test {
protected:
  SalesDb db;
  QString number;
  qint64 id = 0;
  void SetUp() override {
    db.prepareWindow();
    TSessionState& s = Session();
    s.MoneyDecimals = 2;
    s.DiscountEnabled = "1";
    s.TaxInclusiveEnabled = "1";
    s.AllowSalePriceEdit = "1";
    // The limit itself is allowed: tests confirm a line at 0.8 and have 0.7999 refused.
    s.MinSaleDiscount = "0.8";
    number = db.scan("XS25011010001", "6901");
    id = qint64(QueryNumber("select id from tzb_lsxssp where gl_djh=?", {number}));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a line id of
    // 0.
    ASSERT_GT(id, 0);
  }
  // Call this after SetUp, since the id comes from the scanned line. It returns a fresh context,
  // so a test can change mode, kind or line without affecting another editor.
  TSalesLineContext ctx() const {
    TSalesLineContext c;
    c.mode = SalesLineMode::Draft;
    c.goodsSn = "G1";
    c.warehouseSn = "100001";
    c.customerSn = "K1";
    c.date = "2025-01-10";
    c.lineId = id;
    return c;
  }
  // Takes text rather than numbers so that a test can also type something unparsable, such as 三.
  // QLineEdit::setText emits textChanged but not textEdited, so this is not quite the same as
  // keystrokes.
  static void fill(TF_Spxs_Sele& e, const char* qty, const char* price, const char* discount, const char* tax) {
    e.tsl->setText(qty);
    e.tgsj->setText(price);
    e.tdzl->setText(discount);
    e.ttax->setText(tax);
  }
};

TEST_F(SalesLineEditor, ConfirmStoresTheWorkedAmounts) {
  TF_Spxs_Sele e(ctx());
  e.FormActivate();
  fill(e, "3", "10", "0.8", "13");
  // Set up before the click so that it catches whatever message the confirmation raises.
  DialogScript d;
  e.btnOKClick();
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(e.result(), QDialog::Accepted);
  TQuery q;
  OpenQuery(q, "select ls_dj, ls_taxdj, ls_zje, ls_je, ls_taxje, ls_sl, ls_zsl, ls_cbj2 from tzb_lsxssp where id=?", {id});
  EXPECT_NEAR(q.num("ls_dj"), 10, 1e-9);
  // The taxed unit price leaves the discount out: 10 × 1.13 = 11.30.
  EXPECT_NEAR(q.num("ls_taxdj"), 11.30, 1e-9);
  // The discounted amount is 3 × 10 × 0.8 = 24.00, tax on it is 24.00 × 0.13 = 3.12, and the total
  // is their sum, 27.12.
  EXPECT_NEAR(q.num("ls_zje"), 27.12, 1e-9);
  EXPECT_NEAR(q.num("ls_je"), 24.00, 1e-9);
  EXPECT_NEAR(q.num("ls_taxje"), 3.12, 1e-9);
  EXPECT_EQ(q.num("ls_zsl"), 3);
  EXPECT_NEAR(q.num("ls_cbj2"), 5, 1e-9);  // the opening stock's cost
}

// The customer's earlier sale of the goods reads as it adds up: 380.00 at 0.9 × 2 = 684.00; the
// rate column follows the discount setting.
TEST_F(SalesLineEditor, HistoryShowsTheDiscountRateWhileDiscountsAreInUse) {
  // The customer and the date are given on this header and not on the line inserted next, so the
  // two rows must share the document number.
  ExecSql("insert into tzb_lsxsd (gl_djh, kh_sn, ls_xsrq, ls_status) values ('XS24120110001','K1','2024-12-01',1)");
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_dj, ls_dzl, ls_sl, ls_zje, a_name) "
          "values ('XS24120110001','G1',380,0.9,2,684,'admin')");
  for (const char* on : {"1", "0"}) {
    SCOPED_TRACE(on);
    Session().DiscountEnabled = on;
    TF_Spxs_Sele e(ctx());
    e.FormActivate();
    // Stops here when the history is empty, because the checks below read row 0.
    ASSERT_GE(e.cxGridView->rowCount(), 1);
    TGridColumn* rate = e.cxGridView->columnByField("ls_dzl");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->caption(), "打折率");
    // The column must exist in both runs and keep its value; the switch changes its visibility and
    // nothing else.
    EXPECT_EQ(rate->visible(), QString(on) == "1");
    EXPECT_NEAR(e.cxGridView->value(0, "ls_dzl").toDouble(), 0.9, 1e-9);
    EXPECT_NEAR(e.cxGridView->value(0, "ls_dj").toDouble(), 380, 1e-9);
    EXPECT_NEAR(e.cxGridView->value(0, "ls_zje").toDouble(), 684, 1e-9);
  }
}

TEST_F(SalesLineEditor, RefusalsWriteNothing) {
  struct Case {
    const char *name, *qty, *price, *discount, *message;
  };
  // Each case breaks one rule and keeps the other inputs acceptable, so the expected message can
  // be tied to that rule. 0.7999 would pass as 0.80 if the rate were rounded to two decimals
  // before the comparison.
  const Case cases[] = {
      {"below the minimum discount", "3", "10", "0.7999",
       "商品的最低折扣为：“0.8”，\r\n\r\n打折率不能低于最低折扣！"},
      {"letters in the quantity", "三", "10", "1", "请输入正确的数字！"},
      {"more than the stock", "31", "10", "1", "库存数量小于销售数量，不能出库！"},
      {"negative quantity", "-2", "10", "1", "数量不能为0或负数，重新输入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the editor is built, so a write made while opening the form would fail the
    // comparison as well as one made by OK.
    const QString before = DatabaseSnapshot();
    TF_Spxs_Sele e(ctx());
    e.FormActivate();
    fill(e, c.qty, c.price, c.discount, "0");
    DialogScript d;
    e.btnOKClick();
    EXPECT_EQ(d.lastText(), QString::fromUtf8(c.message));
    EXPECT_NE(e.result(), QDialog::Accepted);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

// The picker's modes write the operator's staging rows, with the same amounts a line gets.
TEST_F(SalesLineEditor, PickerModesWriteTheStagingRow) {
  TSalesLineContext c = ctx();
  c.mode = SalesLineMode::StagedAdd;
  // There is no staging row to open yet; confirming creates it.
  c.lineId = 0;
  {
    TF_Spxs_Sele e(c);
    e.FormActivate();
    EXPECT_EQ(e.tgsj->text(), "10.00");  // the customer's price of a new goods item
    fill(e, "3", "10", "0.8", "13");
    // The surrounding blanks are deliberate: the stored note is expected back as 急件 without them.
    e.tbz->setText(" 急件 ");
    DialogScript d;
    e.btnOKClick();
    EXPECT_EQ(e.result(), QDialog::Accepted) << d.lastText().toStdString();
  }
  TQuery q;
  OpenQuery(q, "select id, g_sn, a_name, ts_dj, ts_sl, ts_zje, ts_je, ts_taxje, ts_dzl, ts_zsl, ts_note, t_zp, dw_name "
               "from tzb_tempspxf2", {});
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.text("g_sn"), "G1");
  EXPECT_EQ(q.text("a_name"), "amy");
  EXPECT_NEAR(q.num("ts_zje"), 27.12, 1e-9);
  EXPECT_NEAR(q.num("ts_je"), 24.00, 1e-9);
  EXPECT_NEAR(q.num("ts_taxje"), 3.12, 1e-9);
  EXPECT_EQ(q.text("ts_note"), "急件");
  EXPECT_EQ(q.text("t_zp"), "");
  const qint64 staged = q.field("id").toLongLong();
  // Remembers the draft line's quantity, to show at the end that neither staging mode wrote to the
  // sale itself.
  const QString lineBefore = QueryScalar("select ls_sl from tzb_lsxssp where id=?", {id});

  c.mode = SalesLineMode::StagedModi;
  c.lineId = staged;
  TF_Spxs_Sele e(c);
  e.FormActivate();
  EXPECT_EQ(e.tsl->text(), "3");  // opened from the staging row
  EXPECT_EQ(e.tdzl->text(), "0.8");
  // Price, discount and tax stay as loaded from the staging row, so the new total also proves they
  // were reloaded: 5 × 10 × 0.8 = 40.00, plus 5.20 tax, gives 45.20.
  e.tsl->setText("5");
  DialogScript d;
  e.btnOKClick();
  EXPECT_EQ(e.result(), QDialog::Accepted);
  // Still one row: the change updates the staged line in place instead of adding a second.
  EXPECT_EQ(QueryNumber("select count(*) from tzb_tempspxf2", {}), 1);
  EXPECT_NEAR(QueryNumber("select ts_zje from tzb_tempspxf2 where id=?", {staged}), 45.20, 1e-9);
  EXPECT_EQ(QueryScalar("select ls_sl from tzb_lsxssp where id=?", {id}), lineBefore);  // the draft is untouched
}

// Another operator's staging row is not edited through the editor.
TEST_F(SalesLineEditor, AnotherOperatorsStagingRowIsNotWritten) {
  // Rows staged in these tests carry the operator amy, so bob's row belongs to someone else. Its
  // quantity of 2 differs from the 4 typed below, which makes a write visible.
  ExecSql("insert into tzb_tempspxf2 (g_sn, a_name, ts_sl, ts_dj, ts_dzl) values ('G1', 'bob', 2, 10, 1)");
  TSalesLineContext c = ctx();
  c.mode = SalesLineMode::StagedModi;
  c.lineId = qint64(QueryNumber("select id from tzb_tempspxf2", {}));
  TF_Spxs_Sele e(c);
  e.FormActivate();
  fill(e, "4", "10", "1", "0");
  DialogScript d;
  e.btnOKClick();
  EXPECT_NE(e.result(), QDialog::Accepted);
  EXPECT_EQ(QueryNumber("select ts_sl from tzb_tempspxf2", {}), 2);
}

TEST_F(SalesLineEditor, PictureKeyOpensTheViewerWithTheGoodsFile) {
  QString argument;
  // An empty dialog stands in under the viewer's form name, so the test checks the call and its
  // argument without the real viewer.
  RegisterForm("TF_Spxxgl_Pic2", [](QWidget* o) -> QDialog* { return new QDialog(o); });
  ScopedModalRunner run([&](QDialog*) {
    // Copied while the dialog is being run, because the argument is expected to be empty again
    // once the key has been handled.
    argument = Session().DialogArgument;
    return int(QDialog::Rejected);
  });
  TF_Spxs_Sele e(ctx());
  e.FormActivate();
  QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
  // sendEvent delivers synchronously, so the viewer has come and gone when it returns.
  QCoreApplication::sendEvent(&e, &f4);
  UnregisterForm("TF_Spxxgl_Pic2");
  EXPECT_EQ(argument, "G1.jpg");
  EXPECT_TRUE(Session().DialogArgument.isEmpty());
}

// A field hidden by a switch takes its caption with it.
TEST_F(SalesLineEditor, HiddenFieldsTakeTheirCaptions) {
  TSessionState& s = Session();
  s.DiscountEnabled = "0";
  s.ExtraUnitsEnabled = "0";
  s.ExtraRemarks = "0";
  s.RetailPriceEnabled = "0";
  // This switch is turned on while the others are turned off; the fields listed below must be
  // hidden under the combination.
  s.ProductionPlanEnabled = "1";
  s.CanSeeSalePrice = false;
  TF_Spxs_Sele e(ctx());
  // The window has to be shown first: children of a hidden window report isVisible() as false, and
  // the checks would pass whatever the switches did.
  e.show();
  // Captions and inputs are listed side by side. The tax pair must be hidden here even though
  // TaxInclusiveEnabled is still "1" from SetUp.
  for (QWidget* w : std::initializer_list<QWidget*>{e.Ldzl, e.tdzl, e.lDw, e.comDw, e.lbz2, e.tbz2, e.LLsj, e.tlsj,
                                                     e.lZzdh, e.tddh, e.lgsj, e.tgsj, e.LTax, e.ttax, e.lzje, e.tzje})
    EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->property("text").toString().toStdString();
  e.hide();
}

// Every mode of both kinds stores the same worked amounts in its own row.
TEST_F(SalesLineEditor, EveryModeOfSalesAndReturnsStoresTheWorkedAmounts) {
  Session().ApproveOnSave = "0";
  Session().MinSaleDiscount = "";
  // A pending sale of amy's and a pending return of carol's, each with a G1 line.
  const QString pendingSale = "XS25011010009";
  ASSERT_TRUE(db.saveTwoLineSale(pendingSale));
  // A draft return is a line without a header; the pending one below has a header with status 0.
  // Both start at quantity and price 1, so the edited amounts stand out.
  ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, a_name, th_sl, th_dj, th_dzl) values ('XT25011010001', 'G1', 'amy', 1, 1, 1)");
  ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, a_name, th_sl, th_dj, th_dzl) values ('XT25011010002', 'G1', 'carol', 1, 1, 1)");
  ExecSql("insert into tzb_xsthd (gl_djh, kh_sn, ck_sn, th_xsrq, th_status, a_name, th_jsfs) "
          "values ('XT25011010002', 'K1', '100001', '2025-01-10', 0, 'carol', 1)");
  // Names the columns that hold the same five amounts in a given table, so one set of checks
  // serves sales, returns and staging rows.
  struct Row {
    const char *table, *price, *taxPrice, *total, *amount, *taxAmount;
  };
  const Row saleRow{"tzb_lsxssp", "ls_dj", "ls_taxdj", "ls_zje", "ls_je", "ls_taxje"};
  const Row returnRow{"tzb_xsthsp", "th_dj", "th_taxdj", "th_zje", "th_je", "th_taxje"};
  const Row stagedRow{"tzb_tempspxf2", "ts_dj", "ts_taxdj", "ts_zje", "ts_je", "ts_taxje"};
  struct Case {
    const char* name;
    SalesLineKind kind;
    SalesLineMode mode;
    Row row;
    QString lineSql;  // finds the row written
  };
  // The %1 in each query is filled with "id" to find the line to open, or with the amount columns
  // to read the result. The staging queries sort by id descending so that the first row read is
  // the newest.
  const Case cases[] = {
      {"sale draft", SalesLineKind::Sale, SalesLineMode::Draft, saleRow, "select %1 from tzb_lsxssp where id=" + QString::number(id)},
      {"sale pending", SalesLineKind::Sale, SalesLineMode::Pending, saleRow,
       "select %1 from tzb_lsxssp where gl_djh='" + pendingSale + "' and g_sn='G1'"},
      {"sale staged", SalesLineKind::Sale, SalesLineMode::StagedAdd, stagedRow, "select %1 from tzb_tempspxf2 order by id desc"},
      {"return draft", SalesLineKind::Return, SalesLineMode::Draft, returnRow,
       "select %1 from tzb_xsthsp where gl_djh='XT25011010001'"},
      {"return pending", SalesLineKind::Return, SalesLineMode::Pending, returnRow,
       "select %1 from tzb_xsthsp where gl_djh='XT25011010002'"},
      {"return staged", SalesLineKind::Return, SalesLineMode::StagedAdd, stagedRow, "select %1 from tzb_tempspxf2 order by id desc"},
  };
  struct Amounts {
    const char *qty, *price, *discount, *tax;
    double storedPrice, taxPrice, total, amount, taxAmount;
  };
  // The second set covers rounding to two money decimals: a typed 10.005 is stored as 10.01, and
  // with quantity 1, no discount and no tax the other amounts equal it.
  const Amounts amounts[] = {{"3", "10", "0.8", "13", 10, 11.30, 27.12, 24.00, 3.12},
                             {"1", "10.005", "1", "0", 10.01, 10.01, 10.01, 10.01, 0}};
  for (const Case& c : cases) {
    // Draft and pending lines are edited twice in the same row, so the second set must replace the
    // first set's amounts rather than add to them.
    for (const Amounts& a : amounts) {
      SCOPED_TRACE(std::string(c.name) + " price " + a.price);
      TSalesLineContext x = ctx();
      x.kind = c.kind;
      x.mode = c.mode;
      if (c.mode == SalesLineMode::Pending) {
        x.pendingNumber = c.kind == SalesLineKind::Sale ? pendingSale : QString("XT25011010002");
        x.lineId = qint64(QueryNumber(QString(c.lineSql).arg("id"), {}));
      } else if (c.kind == SalesLineKind::Return) {
        x.lineId = qint64(QueryNumber(QString(c.lineSql).arg("id"), {}));
      }
      TF_Spxs_Sele e(x);
      e.FormActivate();
      fill(e, a.qty, a.price, a.discount, a.tax);
      DialogScript d;
      d.answer(MsgResult::Yes);
      e.btnOKClick();
      ASSERT_EQ(e.result(), QDialog::Accepted) << d.lastText().toStdString();
      TQuery q;
      // The inner arg calls give the table's own columns the common aliases p, pt, z, a and t; the
      // resulting list then fills the %1 of the line query.
      OpenQuery(q, QString(c.lineSql).arg(QString("%1 as p, %2 as pt, %3 as z, %4 as a, %5 as t")
                                               .arg(c.row.price, c.row.taxPrice, c.row.total, c.row.amount, c.row.taxAmount)),
                {});
      ASSERT_FALSE(q.eof());
      EXPECT_NEAR(q.num("p"), a.storedPrice, 1e-9);
      EXPECT_NEAR(q.num("pt"), a.taxPrice, 1e-9);
      EXPECT_NEAR(q.num("z"), a.total, 1e-9);
      EXPECT_NEAR(q.num("a"), a.amount, 1e-9);
      EXPECT_NEAR(q.num("t"), a.taxAmount, 1e-9);
    }
  }
  // A pending document's line stays its operator's when amy edits it, and its header follows.
  EXPECT_EQ(QueryScalar("select a_name from tzb_xsthsp where gl_djh='XT25011010002'"), "carol");
  // The header was inserted without this amount, so the line edit must have worked it out. The
  // return has one line, last stored with a total of 10.01, and a return counts as negative.
  EXPECT_NEAR(QueryNumber("select th_yfje from tzb_xsthd where gl_djh='XT25011010002'"), -10.01, 1e-9);
}

TEST_F(SalesLineEditor, AReturnLineChecksOnlyItsQuantity) {
  ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, a_name, th_sl, th_dj, th_dzl) values ('XT25011010001', 'G1', 'amy', 1, 1, 1)");
  TSalesLineContext x = ctx();
  x.kind = SalesLineKind::Return;
  x.lineId = qint64(QueryNumber("select id from tzb_xsthsp"));
  // Zero and a negative quantity are both tried, since a check for less than zero alone would let
  // 0 through.
  for (const char* qty : {"0", "-1"}) {
    const QString before = DatabaseSnapshot();
    TF_Spxs_Sele e(x);
    e.FormActivate();
    fill(e, qty, "10", "0.5", "0");  // a discount below the sales minimum does not matter
    DialogScript d;
    e.btnOKClick();
    EXPECT_EQ(d.lastText(), "数量不能为0或负数，重新输入！");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  TF_Spxs_Sele e(x);
  e.FormActivate();
  fill(e, "500", "10", "0.5", "0");  // more than the stock comes back without a question
  DialogScript d;
  e.btnOKClick();
  // No dialog at all: the discount of 0.5 is below the 0.8 set in SetUp, and 500 is more than the
  // 31 refused for a sale, yet neither is questioned on a return.
  EXPECT_TRUE(d.shown().empty());
  EXPECT_EQ(QueryNumber("select th_sl from tzb_xsthsp"), 500);
  EXPECT_NEAR(QueryNumber("select th_cbj from tzb_xsthsp"), 5, 1e-9);  // the current cost
}

TEST_F(SalesLineEditor, Picture) {
  Session().FontSize = 10;
  TF_Spxs_Sele e(ctx());
  e.show();
  fill(e, "2", "12", "0.9", "13");
  // Lets pending layout and paint events run, so the grabbed picture shows the finished form.
  QCoreApplication::processEvents();
  // Built from the test program's own directory, so the pictures land in the same place whatever
  // the working directory is.
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(e.grab().save(dir + "/spxs_sele.png"));
  e.hide();
  // The return editor: no total, order number, second remark or cost to type.
  ExecSql("insert into tzb_xsthsp (gl_djh, g_sn, a_name, th_sl, th_dj, th_dzl) values ('XT25011010001', 'G1', 'amy', 2, 9, 1)");
  TSalesLineContext x = ctx();
  x.kind = SalesLineKind::Return;
  x.lineId = qint64(QueryNumber("select id from tzb_xsthsp"));
  TF_Spxs_Sele r(x);
  r.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.windowTitle(), "商品信息(销售退货)");
  // Checked after show(), when a false result means the return editor hid the field itself.
  EXPECT_FALSE(r.tzje->isVisible());
  ASSERT_TRUE(r.grab().save(dir + "/xsth_sele.png"));
  r.hide();
}

}  // namespace
