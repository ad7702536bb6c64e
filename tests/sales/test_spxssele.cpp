// The sales line editor offscreen: a confirmed line carries the worked amounts, a refused
// one changes nothing, and a picture of the editor with its reference list.
#include "platform/dialogs.h"
#include "sales/salesfixture.h"
#include "sales/spxssele.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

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
    s.MinSaleDiscount = "0.8";
    number = db.scan("XS25011010001", "6901");
    id = qint64(QueryNumber("select id from tzb_lsxssp where gl_djh=?", {number}));
    ASSERT_GT(id, 0);
  }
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
  DialogScript d;
  e.btnOKClick();
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(e.result(), QDialog::Accepted);
  TQuery q;
  OpenQuery(q, "select ls_dj, ls_taxdj, ls_zje, ls_je, ls_taxje, ls_sl, ls_zsl, ls_cbj2 from tzb_lsxssp where id=?", {id});
  EXPECT_NEAR(q.num("ls_dj"), 10, 1e-9);
  EXPECT_NEAR(q.num("ls_taxdj"), 11.30, 1e-9);
  EXPECT_NEAR(q.num("ls_zje"), 27.12, 1e-9);
  EXPECT_NEAR(q.num("ls_je"), 24.00, 1e-9);
  EXPECT_NEAR(q.num("ls_taxje"), 3.12, 1e-9);
  EXPECT_EQ(q.num("ls_zsl"), 3);
  EXPECT_NEAR(q.num("ls_cbj2"), 5, 1e-9);  // the opening stock's cost
}

TEST_F(SalesLineEditor, RefusalsWriteNothing) {
  struct Case {
    const char *name, *qty, *price, *discount, *message;
  };
  const Case cases[] = {
      {"below the minimum discount", "3", "10", "0.7999",
       "商品的最低折扣为：“0.8”，\r\n\r\n打折率不能低于最低折扣！"},
      {"letters in the quantity", "三", "10", "1", "请输入正确的数字！"},
      {"more than the stock", "31", "10", "1", "库存数量小于销售数量，不能出库！"},
      {"negative quantity", "-2", "10", "1", "数量不能为0或负数，重新输入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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

TEST_F(SalesLineEditor, Picture) {
  Session().FontSize = 10;
  TF_Spxs_Sele e(ctx());
  e.show();
  fill(e, "2", "12", "0.9", "13");
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(e.grab().save(dir + "/spxs_sele.png"));
  e.hide();
}

}  // namespace
