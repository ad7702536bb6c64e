// The price level picker: the six prices of a goods item, choosing one by its button or a
// double click, and leaving without a choice.
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/price.h"
#include "sales/pricelevels.h"
#include "sales/salesfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks the price list as plain data first, then through the dialog. Each test starts from a
// fresh fixture with G1 and G2 repriced, and the index in the list is also the index of the
// dialog's buttons and fields. A chosen price comes back through a callback, separately from the
// yes or no answer, so the tests watch both.
class PriceLevels : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override {
    db.prepareWindow();
    Session().FontSize = 10;
    // G1 has every level set; G2 only its preset price.
    ExecSql("update tzb_goods set g_sj=10, g_sj1=9.5, g_sj2=9, g_sj3=8.5, g_sj4=8, g_sj5=7.125 where g_sn='G1'");
    ExecSql("update tzb_goods set g_sj1=null, g_sj2=null, g_sj3=null, g_sj4=null, g_sj5=null where g_sn='G2'");
  }
};

TEST_F(PriceLevels, ReadsTheSixPricesAndZeroForUnsetOnes) {
  // Index 0 is g_sj and 1 to 5 are g_sj1 to g_sj5. These prices are exact in binary, so comparing
  // doubles with EXPECT_EQ holds.
  EXPECT_EQ(GoodsPriceLevels("G1"), (QList<double>{10, 9.5, 9, 8.5, 8, 7.125}));
  EXPECT_EQ(GoodsPriceLevels("G2"), (QList<double>{3, 0, 0, 0, 0, 0}));
  // Unknown goods still give six entries, not an empty list.
  EXPECT_EQ(GoodsPriceLevels("nope"), (QList<double>(6, 0.0)));
}

TEST_F(PriceLevels, ButtonDoubleClickAndEscape) {
  struct Case {
    const char* name;
    std::function<void(TF_Price&)> act;
    bool chosen;
    double price;
  };
  const Case cases[] = {
      {"level 5 button", [](TF_Price& p) { p.btnSpsj[5]->click(); }, true, 7.125},
      {"double click on level 2",
       [](TF_Price& p) {
         QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), p.tspsj[2]->mapToGlobal(QPointF(3, 3)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         // sendEvent delivers before it returns, so the event can live on the stack.
         QCoreApplication::sendEvent(p.tspsj[2], &dbl);
       },
       true, 9},
      {"Esc", [](TF_Price& p) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(&p, &esc);
       },
       false, -1},
      {"exit button", [](TF_Price& p) { p.btnCancel->click(); }, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No level costs -1, so a price still at -1 after the pick shows that the callback never ran.
    double price = -1;
    // Must be in place before PickSalePriceLevel runs; it acts on the dialog and hands back its
    // result.
    ScopedModalRunner run([&](QDialog* d) {
      auto* p = dynamic_cast<TF_Price*>(d);
      if (!p) return 0;
      p->show();
      c.act(*p);
      p->hide();
      return int(p->result());
    });
    EXPECT_EQ(PickSalePriceLevel(nullptr, "G1", "螺丝", [&](double v) { price = v; }), c.chosen);
    EXPECT_EQ(price, c.price);
  }
}

TEST_F(PriceLevels, UnsetLevelChosenGivesZeroAndPicture) {
  // Starting at -1 tells a delivered 0 from no delivery.
  double price = -1;
  TF_Price p("G2", "螺母", [&](double v) { price = v; });
  p.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(p.tspsj[0]->value(), 3);
  EXPECT_EQ(p.tspsj[3]->value(), 0);
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(p.grab().save(dir + "/price.png"));
  p.btnSpsj[3]->click();
  EXPECT_EQ(price, 0);
}

}  // namespace
