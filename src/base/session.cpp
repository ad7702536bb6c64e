/*
 * Holds the one session state that the program shares and fills it from the database.
 * LoadSystemParams reads the company row, copies the tzb_xtcs settings, repairs unusable values,
 * sets the right switches and picks the report templates, then reads the backup, mail and points
 * settings. The order matters: the rights depend on a copied setting, and the templates on both.
 * The selects go through one shared query, so each is closed before the next opens. A failing read
 * of the tzb_xtcs, mail or points settings is tolerated; an error in the other steps reaches the
 * caller.
 */
#include "base/session.h"

#include "base/formats.h"
#include "platform/gridlayout.h"
#include "platform/report.h"

#include <QDate>

#include "base/datamodule.h"
#include "base/productinfo.h"
#include "base/rights.h"
#include "platform/apperror.h"

// The first call creates the state and registers the two platform hooks; being static
// initialisers, they run once per process. The address of LayoutAdjusting may be handed out
// because the state lives until the program exits.
TSessionState& Session() {
  static TSessionState state;
  // The grid-layout routines of the platform keep their "being adjusted" flag in the session.
  static const bool bound = (BindLayoutAdjusting(&state.LayoutAdjusting), true);
  // Printed figures take their kind's decimals from these settings.
  static const bool kinds = (BindReportNumberKinds([](ReportNumberKind k) {
                               // A kind other than Qty and Price falls through to the money
                               // format.
                               return k == ReportNumberKind::Qty     ? PrintQtyFormat()
                                      : k == ReportNumberKind::Price ? PrintPriceFormat()
                                                                     : PrintMoneyFormat();
                             }),
                             true);
  // The two flags exist only to run their initialisers once; marking them avoids unused-variable
  // warnings.
  Q_UNUSED(kinds);
  Q_UNUSED(bound);
  return state;
}

// Off is exactly empty, "0" or "False"; the comparison is case-sensitive, so "false" counts as on.
// PriceFlagVisible differs: there an empty switch is on.
bool IsTrueText(const QString& text) {
  return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("False"));
}

// Copies four product texts into the session. ProductTitle is not among them: LoadSystemParams
// sets the session's title.
void SetProductInfo() {
  const ProductInfo& p = GetProductInfo();
  TSessionState& s = Session();
  s.ProductBrand = p.ProductBrand;
  s.ProductWebAddress = p.ProductWebAddress;
  s.ProductPhone = p.ProductPhone;
  s.ProductVersion = p.ProductVersion;
}

QString WeekdayName() {
  static const char* const names[] = {"星期日 ", "星期一 ", "星期二 ", "星期三 ",
                                      "星期四 ", "星期五 ", "星期六 "};
  // Qt counts Monday as 1 and Sunday as 7.
  return QString::fromUtf8(names[QDate::currentDate().dayOfWeek() % 7]);
}

namespace {

// Copies the tzb_xtcs columns in a fixed order; a column missing from an older database
// (the first login after an update runs before the schema upgrade) ends the copy there.
void CopyXtcs(TSessionState& s) {
  TQuery& q = OpenSelect(QStringLiteral("select * from tzb_xtcs"));
  // Without a settings row the session keeps the values it had, and Normalise works on those.
  if (q.eof()) {
    q.close();
    return;
  }
  // Pairs a column with a pointer to the QString member it fills, which s.*(c.field) then writes.
  // Integer settings do not fit this type and are read between the tables.
  struct Col {
    const char* column;
    QString TSessionState::*field;
  };
  static const Col first[] = {
      {"cs_cgdj", &TSessionState::PurchasePriceDefault},
      {"cs_xsdj", &TSessionState::SalePriceDefault},
      {"cs_xgdj", &TSessionState::AllowSalePriceEdit},
      {"cs_kc", &TSessionState::AllowZeroStockOut},
      {"cs_ysdh", &TSessionState::UseOriginalDocNo},
      {"cs_spbh", &TSessionState::AutoGoodsSn},
      {"cs_hcj", &TSessionState::EnterStartsSearch},
      {"cs_ct", &TSessionState::ReturnOnlySupplierGoods},
      {"cs_xt", &TSessionState::ReturnOnlySoldGoods},
      {"cs_shdj", &TSessionState::ApproveOnSave},
      {"cs_xjyh", &TSessionState::CashBankEnabled},
      {"cs_posdj", &TSessionState::PosPriceEdit},
      {"cs_djrq", &TSessionState::DocDateDefault},
      {"cs_dysx", &TSessionState::PrintLineOrder},
      {"cs_cs001", &TSessionState::WarnPrepaymentShort},
      {"cs_cs002", &TSessionState::AllowSaleCostEdit},
      {"cs_hbfh", &TSessionState::CurrencySymbol},
      {"cs_cs004", &TSessionState::DisplayBaud},
      {"cs_cs007", &TSessionState::PurchaseOrdersEnabled},
      {"cs_cs008", &TSessionState::SalesOrdersEnabled},
      {"cs_cs009", &TSessionState::FixedCostPrice},
      {"cs_cs010", &TSessionState::ChooseSalesPrintFormat},
      {"cs_cs011", &TSessionState::ChoosePurchasePrintFormat},
      {"cs_cs013", &TSessionState::GradePricesEnabled},
      {"cs_cs014", &TSessionState::SalesTimeToSecond},
      {"cs_cs005", &TSessionState::SalesLinesPerPage},
      {"cs_cs021", &TSessionState::ExtraRemarks},
      {"cs_cs006", &TSessionState::PurchaseLinesPerPage},
      {"cs_bcqdy", &TSessionState::NoPrintBeforeSave},
      {"cs_cs016", &TSessionState::AutoPrintPurchaseOnSave},
      {"cs_djzddy", &TSessionState::AutoPrintSalesOnSave},
      {"cs_tmzdsc", &TSessionState::DoubleClickPicks},
      {"cs_posfkws", &TSessionState::PosPayDecimals},
      {"cs_poshooktoday", &TSessionState::PosKeepTodaySuspended},
      {"cs_barunique", &TSessionState::DocPaymentEnabled},
      {"cs_zerocost", &TSessionState::DocCollectionEnabled},
      {"cs_zjews", &TSessionState::TotalsDecimalsOn},
      {"cs_jews", &TSessionState::TotalsDecimals},
  };
  static const Col second[] = {
      {"cs_kp", &TSessionState::InvoicesEnabled},
      {"cs_hs", &TSessionState::TaxInclusiveEnabled},
      {"cs_spck", &TSessionState::GoodsIssueEnabled},
      {"cs_sprk", &TSessionState::GoodsReceiptEnabled},
      {"cs_lsj", &TSessionState::RetailPriceEnabled},
      {"cs_scjh", &TSessionState::ProductionPlanEnabled},
      {"cs_scrk", &TSessionState::ProcessingReceiptEnabled},
      {"cs_tax", &TSessionState::DefaultTaxRate},
      {"cs_dbdj", &TSessionState::TransferPriceBasis},
      {"cs_jhzk", &TSessionState::DiscountEnabled},
      {"cs_zdzk", &TSessionState::MinSaleDiscount},
      {"cs_possk", &TSessionState::ScanAccumulates},
      {"cs_ht", &TSessionState::ContractsEnabled},
      {"cs_kddy", &TSessionState::CourierPrintEnabled},
      {"cs_fzdw", &TSessionState::ExtraUnitsEnabled},
      {"cs_cs003", &TSessionState::ShowFirstExtraUnitQty},
      {"cs_cgje", &TSessionState::PurchasePaidDefault},
      {"cs_xsje", &TSessionState::SalesPaidDefault},
      {"cs_djsh", &TSessionState::FreightPayerDefault},
      {"cs_shtc", &TSessionState::BindPartiesToWarehouse},
      {"cs_cgyh", &TSessionState::BindOperatorToWarehouse},
      {"cs_xsyh", &TSessionState::BindClerkToCustomer},
      {"cs_xsjgts", &TSessionState::PayDifferenceMode},
      {"cs_activatets", &TSessionState::PaymentModeDefault},
      {"cs_activate", &TSessionState::ShowCustomerHistory},
      {"cs_employ", &TSessionState::ShowSupplierHistory},
  };
  // These are read last, so a database lacking one of them still gets everything before it. A
  // column that older databases may lack belongs at the end: placed earlier, its absence would
  // leave all later fields uncopied.
  static const Col third[] = {
      {"cs_cs023", &TSessionState::StockSummaryShowsDifference},
      {"cs_wxzf", &TSessionState::WxPayEnabled},
      {"cs_mchid", &TSessionState::PayMerchantId},
      {"cs_key", &TSessionState::PayMerchantKey},
      {"cs_payhost", &TSessionState::PayGatewayHost},
      {"cs_posblur", &TSessionState::ProductionReceiptEnabled},
      {"cs_rgf", &TSessionState::LabourCostEnabled},
      {"cs_cs012", &TSessionState::ShelfInfoEnabled},
      {"cs_cs024", &TSessionState::LabourCostIntoCost},
      {"cs_cs032", &TSessionState::CostMethod},
      {"cs_cs027", &TSessionState::SyncCostOnSalesApproval},
  };
  for (const Col& c : first) s.*(c.field) = q.text(QLatin1String(c.column));
  s.MoneyDecimals = q.integer(QStringLiteral("cs_xsws"));
  s.QtyDecimals = q.integer(QStringLiteral("cs_cbjs"));
  // If cs_hs were missing, InvoicesEnabled would already be set, while GoodsIssueEnabled onward,
  // FontSize and the third table would keep their old values.
  for (const Col& c : second) s.*(c.field) = q.text(QLatin1String(c.column));
  // The column holds an offset from 8: a stored 3 gives 11.
  s.FontSize = q.integer(QStringLiteral("cs_cs031")) + 8;  // NULL reads as 0
  for (const Col& c : third) s.*(c.field) = q.text(QLatin1String(c.column));
  q.close();
}

// Makes the copied settings usable. It also runs after a copy that stopped early, so it has to
// cope with fields left empty.
void Normalise(TSessionState& s) {
  if (s.MinSaleDiscount.isEmpty()) s.MinSaleDiscount = QStringLiteral("0");
  if (s.TotalsDecimals.isEmpty()) s.TotalsDecimals = QStringLiteral("2");
  bool ok = false;
  // Spaces are ignored for the parse only: " 3 " passes and stays as it is. Text such as "x"
  // raises the error even with TotalsDecimalsOn off, as that switch is looked at further down.
  const int totals = s.TotalsDecimals.trimmed().toInt(&ok);
  if (!ok)
    throw AppError(QStringLiteral("合计小数位数“%1”不是有效的整数").arg(s.TotalsDecimals));
  // Decimals outside 0 to 8 fall back to 2: 9 becomes 2, while 0 stays 0.
  if (totals < 0 || totals > 8) s.TotalsDecimals = QStringLiteral("2");
  if (s.MoneyDecimals < 0 || s.MoneyDecimals > 8) s.MoneyDecimals = 2;
  if (s.QtyDecimals < 0 || s.QtyDecimals > 8) s.QtyDecimals = 2;
  // With the switch off, totals follow the money decimals: MoneyDecimals 3 gives "3". This has to
  // come after the range check on MoneyDecimals, or a stored 12 would be carried over.
  if (!IsTrueText(s.TotalsDecimalsOn)) s.TotalsDecimals = QString::number(s.MoneyDecimals);
  if (s.DocDateDefault.isEmpty()) s.DocDateDefault = QStringLiteral("0");
  // Only a stored "0" selects 2400; an empty text gets 9600 as well.
  s.DisplayBaud = s.DisplayBaud == QLatin1String("0") ? QStringLiteral("2400") : QStringLiteral("9600");
}

// Reads settings and right switches, so both must be in place before the call. Where two rules
// name the same template, the later assignment wins.
void ChooseTemplates(TSessionState& s) {
  s.SalesTemplate = QStringLiteral("spxs.fr3");
  s.SalesReturnTemplate = QStringLiteral("xsth.fr3");
  if (IsTrueText(s.RetailPriceEnabled)) {
    s.SalesTemplate = QStringLiteral("spxs2.fr3");
    s.SalesReturnTemplate = QStringLiteral("xsth2.fr3");
  }
  s.TransferTemplate = s.TransferPriceBasis == QLatin1String("1") ? QStringLiteral("kcdbd2.fr3")
                                                                  : QStringLiteral("kcdbd.fr3");
  const bool cost = s.CanSeeCostPrice;
  s.PurchaseTemplate = cost ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3");
  s.PurchaseReturnTemplate = cost ? QStringLiteral("cgth.fr3") : QStringLiteral("cgth2.fr3");
  // Placed after the retail choice to override it: with RetailPriceEnabled "1" and no right to
  // sale prices, the sales template ends as spxs4.fr3, not spxs2.fr3.
  if (!s.CanSeeSalePrice) {
    s.SalesTemplate = QStringLiteral("spxs4.fr3");
    s.SalesReturnTemplate = QStringLiteral("xsth4.fr3");
  }
  s.RequisitionTemplate = cost ? QStringLiteral("bmlyd.fr3") : QStringLiteral("bmlyd2.fr3");
  s.RequisitionReturnTemplate = cost ? QStringLiteral("bmthd.fr3") : QStringLiteral("bmthd2.fr3");
  s.ProductionReceiptTemplate = cost ? QStringLiteral("scrkd.fr3") : QStringLiteral("scrkd2.fr3");
  s.ProductionReturnTemplate = cost ? QStringLiteral("sctkd.fr3") : QStringLiteral("sctkd2.fr3");
}

void CopyPointsSettings(TSessionState& s) {
  TQuery& q = OpenSelect(QStringLiteral("select * from tzb_jfsz order by id"));
  // Only the first row by id counts; without a row the points fields keep what they held.
  if (!q.eof()) {
    s.PointsAmountPerPoint = q.text(QStringLiteral("jf_mfje"));
    s.PointsCarryRemainder = q.text(QStringLiteral("jf_yelj"));
    s.MemberCardType = q.text(QStringLiteral("jf_icktype"));
    s.MemberDayMode = q.text(QStringLiteral("jf_hyr"));
    s.MemberDayDate1 = q.text(QStringLiteral("jf_hyr1"));
    s.MemberDayDate2 = q.text(QStringLiteral("jf_hyr2"));
    s.MemberDayDiscount = q.text(QStringLiteral("jf_hyrzk"));
  }
  q.close();
}

}  // namespace

// The operator's account or role must be in the session beforehand, since the right switches are
// worked out from it.
void LoadSystemParams() {
  TSessionState& s = Session();
  s.ProductTitle = QStringLiteral("Quarrow");

  {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_company order by id"));
    if (q.eof()) {
      // Closed before the throw, so the shared query is not left open for the next caller.
      q.close();
      throw AppError(QStringLiteral("公司信息不存在，请检查数据库"));
    }
    s.CompanyName = q.text(QStringLiteral("c_name"));
    s.CompanyTele = q.text(QStringLiteral("c_tele"));
    s.CompanyContact = q.text(QStringLiteral("c_lxr"));
    s.CompanyAddress = q.text(QStringLiteral("c_address"));
    s.CompanyShortName = q.text(QStringLiteral("c_jc"));
    s.CompanyNote = q.text(QStringLiteral("c_note"));
    q.close();
  }

  try {
    CopyXtcs(s);
  } catch (const std::exception&) {
    // The reference q is local to CopyXtcs, so the interrupted select is closed through the data
    // module. Fields copied before the failure keep their new values.
    F_DataModule->QuerySelect.close();
  }

  Normalise(s);

  // Comes after the copy because the warehouse rule reads BindOperatorToWarehouse. If the account
  // was already read in this action, it is not read again, but the switches are still recomputed
  // under the new setting.
  LoadSessionRightFlags();

  ChooseTemplates(s);

  // Both start as off, which is what remains when there is no backup row.
  s.BackupOnExit = QStringLiteral("0");
  s.TimedBackupOn = QStringLiteral("0");
  {
    // A new database has no backup row until the backup settings are first saved: that
    // means no backup configured, not an error.
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_backup order by id"));
    if (q.eof()) {
      s.BackupIntervalHours = 0;
    } else {
      s.BackupIntervalHours = q.integer(QStringLiteral("back_sj"));
      s.TimedBackupOn = q.text(QStringLiteral("back_auto"));
      s.BackupOnExit = q.text(QStringLiteral("back_exit"));
      // An on text such as "True" becomes "1", but an off text stays as stored, so "False" or an
      // empty text can remain; only "1" means on.
      if (IsTrueText(s.TimedBackupOn)) s.TimedBackupOn = QStringLiteral("1");
      if (IsTrueText(s.BackupOnExit)) s.BackupOnExit = QStringLiteral("1");
    }
    q.close();
  }

  s.MailDue = QStringLiteral("0");
  try {
    TQuery& q = OpenSelect(QStringLiteral("select e_send,e_date from tzb_email order by id"));
    if (!q.eof()) {
      const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
      // Text comparison orders yyyy-MM-dd dates correctly: "2024-05-01" is before "2024-05-02". A
      // row dated today is not due; an empty date is.
      if (IsTrueText(q.text(QStringLiteral("e_send"))) && q.text(QStringLiteral("e_date")) < today)
        s.MailDue = QStringLiteral("1");
    }
    q.close();
  } catch (const std::exception&) {
    F_DataModule->QuerySelect.close();
  }

  try {
    CopyPointsSettings(s);
  } catch (const std::exception&) {
    F_DataModule->QuerySelect.close();
  }
  // Reached only when no step let an error out; a missing company row, for example, leaves the
  // flag untouched.
  s.ParamsLoaded = true;
}
