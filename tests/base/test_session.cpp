/*
 * Checks how LoadSystemParams turns the company, parameter, backup and mail tables into fields of
 * the shared Session(), and how the helpers around it treat switches, fonts and product data. The
 * database tests mostly follow one path: change rows with ExecSql, load, then compare the
 * session's fields. A changed row shows in those fields only after the next load. The operator's
 * rights feed the result as well, so a login has to come before the load that is meant to reflect
 * it.
 */
#include <QDate>
#include <QWidget>

#include "base/datamodule.h"
#include "base/productinfo.h"
#include "base/session.h"
#include "base/sessionfixture.h"
#include "platform/apperror.h"

TEST(SessionText, IsTrueTextReadsOnlyEmptyZeroAndFalseAsOff) {
  for (const char* off : {"", "0", "False"}) EXPECT_FALSE(IsTrueText(QString::fromUtf8(off))) << off;
  // The comparison is exact, with no trimming and no folding of case: "False" is off while "false"
  // and "FALSE" are on, and " 0" is on because of its leading space.
  for (const char* on : {"1", "True", "-1", "false", "FALSE", "no", " 0"})
    EXPECT_TRUE(IsTrueText(QString::fromUtf8(on))) << on;
}

// Covers text, integer and boolean fields, and EditMode, which a parameter reload leaves alone but
// clear() must still empty.
TEST(SessionText, ClearResetsEveryKindOfField) {
  Session().CompanyName = "x";
  Session().MoneyDecimals = 4;
  Session().CanSeeCostPrice = true;
  Session().EditMode = "add";
  Session().clear();
  EXPECT_TRUE(Session().CompanyName.isEmpty());
  EXPECT_EQ(Session().MoneyDecimals, 0);
  EXPECT_FALSE(Session().CanSeeCostPrice);
  EXPECT_TRUE(Session().EditMode.isEmpty());
}

class LoadParamsTest : public SessionDbTest {};

TEST_F(LoadParamsTest, LoadsCompanySwitchesAndFontOfTheFreshDatabase) {
  ExecSql("update tzb_company set c_name=?, c_tele=?, c_lxr=?, c_address=?, c_jc=?, c_note=?",
          {"甲公司", "0571-1", "张三", "杭州", "甲", "备注"});
  // The stored font parameter is not itself a point size: 2 gives 10 here, and 3 gives 11 in the
  // font test below.
  ExecSql("update tzb_xtcs set cs_cs031=?, cs_cgyh=?, cs_hbfh=?", {2, 1, "$"});
  LoadSystemParams();
  const TSessionState& s = Session();
  EXPECT_EQ(s.ProductTitle, "Quarrow");
  EXPECT_EQ(s.CompanyName, "甲公司");
  EXPECT_EQ(s.CompanyTele, "0571-1");
  EXPECT_EQ(s.CompanyContact, "张三");
  EXPECT_EQ(s.CompanyAddress, "杭州");
  EXPECT_EQ(s.CompanyShortName, "甲");
  EXPECT_EQ(s.CompanyNote, "备注");
  EXPECT_EQ(s.FontSize, 10);
  EXPECT_EQ(s.BindOperatorToWarehouse, "1");
  EXPECT_EQ(s.CurrencySymbol, "$");
  EXPECT_EQ(s.PurchasePriceDefault, "2");   // default row
  EXPECT_EQ(s.PosKeepTodaySuspended, "1");  // default row
  EXPECT_TRUE(s.ParamsLoaded);
}

TEST_F(LoadParamsTest, NormalisesDecimalsBaudDiscountAndDateDefault) {
  struct Case {
    // QVariant lets a case store NULL, written as QVariant(), beside plain numbers.
    QVariant xsws, cbjs, zjews, jews, cs004;
    int money, qty;
    QString totals, baud;
  };
  // Decimals out of range fall back to 2 and are not cut to the nearest limit: money 9 and -1 both
  // give 2, and quantity 8 is kept while 9 gives 2. The totals setting counts only with its switch
  // on, so the 5 in the first case is ignored. For the baud rate 0 gives 2400, while 1, 5 and NULL
  // give 9600.
  const Case cases[] = {
      {9, 8, 0, 5, 0, 2, 8, "2", "2400"},            // money out of range; totals follow money
      {-1, 9, 1, 4, 1, 2, 2, "4", "9600"},           // totals on keep their own decimals
      {3, 0, 1, 12, QVariant(), 3, 0, "2", "9600"},  // totals out of range; empty baud
      {3, 0, QVariant(), 7, 5, 3, 0, "3", "9600"},   // switch empty = off
      {4, 1, 1, QVariant(), 0, 4, 1, "2", "2400"},   // empty totals with the switch on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("xsws=%1 zjews=%2 jews=%3").arg(c.xsws.toString(), c.zjews.toString(), c.jews.toString()).toStdString());
    // NULL in cs_zdzk and cs_djrq has to load as "0", not as empty text; the last two checks of
    // the loop depend on it.
    ExecSql("update tzb_xtcs set cs_xsws=?, cs_cbjs=?, cs_zjews=?, cs_jews=?, cs_cs004=?, cs_zdzk=NULL, cs_djrq=NULL",
            {c.xsws, c.cbjs, c.zjews, c.jews, c.cs004});
    LoadSystemParams();
    EXPECT_EQ(Session().MoneyDecimals, c.money);
    EXPECT_EQ(Session().QtyDecimals, c.qty);
    EXPECT_EQ(Session().TotalsDecimals, c.totals);
    EXPECT_EQ(Session().DisplayBaud, c.baud);
    EXPECT_EQ(Session().MinSaleDiscount, "0");
    EXPECT_EQ(Session().DocDateDefault, "0");
  }
}

TEST_F(LoadParamsTest, TotalsDecimalsThatAreNoNumberRaise) {
  // The switch must be on, or the totals setting would be ignored. A number out of range falls
  // back to 2, but text that is no number stops the load.
  ExecSql("update tzb_xtcs set cs_zjews=1, cs_jews=?", {"abc"});
  EXPECT_THROW(LoadSystemParams(), AppError);
}

TEST_F(LoadParamsTest, TemplatesFollowRightsAndSwitches) {
  ExecSql("update tzb_xtcs set cs_lsj=1, cs_dbdj=1");
  LoadSystemParams();  // administrator: every right
  EXPECT_TRUE(Session().CanSeeCostPrice && Session().CanSeeSalePrice && Session().CanChangeDocDate &&
              Session().CanChangeSaleCost);
  EXPECT_EQ(Session().SalesTemplate, "spxs2.fr3");
  EXPECT_EQ(Session().SalesReturnTemplate, "xsth2.fr3");
  EXPECT_EQ(Session().TransferTemplate, "kcdbd2.fr3");
  EXPECT_EQ(Session().PurchaseTemplate, "cgjh.fr3");
  EXPECT_EQ(Session().RequisitionTemplate, "bmlyd.fr3");

  // A clerk without rights 7 and 9 of qtcz sees neither cost nor selling prices.
  ExecSql("insert into tzb_role (r_sn, r_name, qtcz, xsgl) values ('100002', '店员', '11111101011', '1')");
  LoginAs("100002", "clerk", "100002");
  LoadSystemParams();
  const TSessionState& s = Session();
  EXPECT_FALSE(s.CanSeeCostPrice);
  EXPECT_TRUE(s.CanChangeDocDate);
  EXPECT_FALSE(s.CanSeeSalePrice);
  EXPECT_FALSE(s.CanChangeSaleCost);
  // cs_lsj and cs_dbdj are still 1 from the first half, so the change from spxs2 to spxs4 comes
  // from the role alone.
  EXPECT_EQ(s.SalesTemplate, "spxs4.fr3");
  EXPECT_EQ(s.SalesReturnTemplate, "xsth4.fr3");
  // Without sight of cost prices these documents use the template with a 2 in its name, as
  // cgjh.fr3 becomes cgjh2.fr3. In the sales names the 2 went to the administrator, so the digit
  // has no common meaning.
  const QStringList noCost{s.PurchaseTemplate, s.PurchaseReturnTemplate, s.RequisitionTemplate,
                           s.RequisitionReturnTemplate, s.ProductionReceiptTemplate, s.ProductionReturnTemplate};
  EXPECT_EQ(noCost, QStringList({"cgjh2.fr3", "cgth2.fr3", "bmlyd2.fr3", "bmthd2.fr3", "scrkd2.fr3", "sctkd2.fr3"}));
}

TEST_F(LoadParamsTest, ParameterColumnsMissingFromAnOldDatabaseKeepTheirValues) {
  // The first login after an update reads the parameters before the schema upgrade.
  Session().InvoicesEnabled = "old";
  // 3 is neither the 0 that clear() leaves nor the 2 used for values out of range, so only a kept
  // value passes.
  Session().MoneyDecimals = 3;
  ExecSql("drop table tzb_xtcs");
  ExecSql("create table tzb_xtcs (id INTEGER PRIMARY KEY, cs_cgdj INTEGER, cs_xsdj INTEGER)");
  ExecSql("insert into tzb_xtcs (cs_cgdj, cs_xsdj) values (1, 1)");
  LoadSystemParams();
  EXPECT_EQ(Session().PurchasePriceDefault, "1");
  EXPECT_EQ(Session().SalePriceDefault, "1");
  EXPECT_EQ(Session().InvoicesEnabled, "old");
  EXPECT_EQ(Session().MoneyDecimals, 3);
}

TEST_F(LoadParamsTest, BackupSettingsAndMailFlag) {
  LoadSystemParams();  // a new database has no backup row: nothing configured
  EXPECT_EQ(Session().TimedBackupOn, "0");
  EXPECT_EQ(Session().BackupOnExit, "0");
  EXPECT_EQ(Session().MailDue, "0");

  ExecSql("insert into tzb_backup (back_auto, back_sj, back_exit) values (1, 6, 0)");
  // Mail is due when the switch is on and e_date is not today; yesterday meets the second
  // condition.
  const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
  ExecSql("update tzb_email set e_send=1, e_date=?", {yesterday});
  LoadSystemParams();
  EXPECT_EQ(Session().TimedBackupOn, "1");
  EXPECT_EQ(Session().BackupOnExit, "0");
  EXPECT_EQ(Session().BackupIntervalHours, 6);
  EXPECT_EQ(Session().MailDue, "1");
  // The switch reads as every switch does: the original engine's true (-1) is on, "False" off.
  ExecSql("update tzb_email set e_send=-1");
  LoadSystemParams();
  EXPECT_EQ(Session().MailDue, "1");
  ExecSql("update tzb_email set e_send='False'");
  LoadSystemParams();
  EXPECT_EQ(Session().MailDue, "0");
  // The switch goes back on so that only today's date can turn the flag to "0" below.
  ExecSql("update tzb_email set e_send=1");

  ExecSql("update tzb_email set e_date=?", {QDate::currentDate().toString("yyyy-MM-dd")});
  LoadSystemParams();
  EXPECT_EQ(Session().MailDue, "0");
}

// Unlike a missing backup row, which means nothing is configured, a missing company row makes the
// load fail.
TEST_F(LoadParamsTest, MissingCompanyRowReachesTheCaller) {
  ExecSql("delete from tzb_company");
  EXPECT_THROW(LoadSystemParams(), AppError);
}

TEST_F(LoadParamsTest, ExchangeValuesSurviveAReload) {
  Session().PickerCaller = "xs";
  Session().EditMode = "modi";
  // The load must not go through clear(), which would empty EditMode.
  LoadSystemParams();
  EXPECT_EQ(Session().PickerCaller, "xs");
  EXPECT_EQ(Session().EditMode, "modi");
}

TEST_F(LoadParamsTest, ApplyFontSizeReadsTheParameterOnceAndFallsBackToEight) {
  QWidget form;
  ExecSql("update tzb_xtcs set cs_cs031=3");
  ApplyFontSize(&form);
  EXPECT_EQ(Session().FontSize, 11);
  EXPECT_EQ(form.font().pointSize(), 11);

  // Zero marks the size as not yet read. Without this reset the second form would get the kept 11
  // and the missing table would go unnoticed.
  Session().FontSize = 0;
  ExecSql("drop table tzb_xtcs");
  QWidget other;
  EXPECT_NO_THROW(ApplyFontSize(&other));
  EXPECT_EQ(other.font().pointSize(), 8);
}

TEST_F(LoadParamsTest, ProductInfoReachesTheSessionAndStaysReadableByName) {
  SetProductInfo();
  EXPECT_EQ(Session().ProductVersion, "2025V1");
  EXPECT_EQ(Session().ProductBrand, ProductSetting("ProductBrand"));
  // Without this check two empty texts would pass the comparison above.
  EXPECT_FALSE(Session().ProductBrand.isEmpty());
}
