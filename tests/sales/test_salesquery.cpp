// The kit's query tab on sales documents: three views over the documents of a date range.
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "sales/salesfixture.h"
#include "sales/salesquery.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(SalesQuery, DocumentsSummaryAndDetailsOfTheRange) {
  SalesDb db;
  const QString a = "XS25011010001", b = "XS25011010002";
  db.scan(a, "6901");
  db.scan(a, "6901");
  db.scan(a, "6902");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(a)).saved);
  db.scan(b, "6901");
  ASSERT_TRUE(SalesDb::save(SalesDb::input(b)).saved);
  // a sale of the next month stays out of the range; its last day counts to the end
  ExecSql("update tzb_lsxsd set ls_xsrq='2025-01-31 23:59:30' where gl_djh=?", {b});
  db.scan("XS25020110001", "6902");
  TSalesHeaderInput c = SalesDb::input("XS25020110001");
  c.date = "2025-02-01 08:00:00";
  ASSERT_TRUE(SalesDb::save(c).saved);
  Session().CanSeeSalePrice = Session().CanSeeCostPrice = true;

  TDocQueryTab tab(SalesQuerySpec());
  tab.setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
  tab.btnSearchClick();
  ASSERT_EQ(tab.gridDocuments->rowCount(), 2);
  EXPECT_EQ(tab.gridDocuments->summaryValue("ls_yfje").toDouble(), 33);
  ASSERT_EQ(tab.gridSummary->rowCount(), 2);
  EXPECT_EQ(tab.gridSummary->value(0, "g_sn").toString(), "G1");
  EXPECT_EQ(tab.gridSummary->value(0, "sl").toDouble(), 3);
  EXPECT_EQ(tab.gridSummary->value(0, "zje").toDouble(), 30);
  EXPECT_EQ(tab.gridDetails->rowCount(), 4);
  tab.tkey->setText("螺母");
  tab.btnSearchClick();
  EXPECT_EQ(tab.gridDetails->shownRows().size(), 1u);
  EXPECT_EQ(tab.gridSummary->shownRows().size(), 1u);
}

}  // namespace
