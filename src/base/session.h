#pragma once
// The process-wide state of one running program: who is logged in, the company data
// printed on documents, the system parameters of the one-row table tzb_xtcs, number
// decimals, the operator's price-view rights, print template names, backup settings and
// the exchange values through which forms hand arguments to shared dialogs.
//
// There is exactly one instance per process, reached with Session(). The back office
// and the till are separate processes, so each holds its own copy, filled by the same
// LoadSystemParams. All text fields start empty, numbers 0, switches false.
//
// Switch-like texts are always read with IsTrueText; never compare them with "1".
#include <QString>

class QWidget;

// A right the session keeps as a switch. Reading it answers from the operator's account as
// it is now (rights.h: read again at most once per user action), so a window opened before
// the role changed acts on the role as it is when its button is pressed.
struct TSessionRight {
  bool on = false;
  TSessionRight& operator=(bool value) {
    on = value;
    return *this;
  }
  operator bool() const;
};

struct TSessionState {
  // ---- Operator session (written by the login dialog) ----
  QString CurOperatorSn;    // a_sn of the operator (six digits)
  QString CurOperatorName;  // a_name of the operator; written into every a_name column
  QString CurRoleSn;        // r_sn of the operator's role; "100001" is the administrator
  // tzb_admin.id of the account the login opened this session for. While it is set, rights
  // and the administrator role are answered from that account as it is now (rights.h):
  // CurRoleSn, CurOperatorName and CurOperatorSn follow the account (a rename made on another
  // workstation counts from the next read), and an account disabled or deleted ends the session.
  QString CurAccountId;
  bool AccountFresh = false;  // the account was read during the current user action
  bool AccountEnded = false;  // the account is no longer active: the session has ended
  QString LocalIp;          // local IP address at login
  QString CurDatabaseFile;  // database file name under the folder "data"
  QString DialogResult;     // "PosLogin" before the till shows the login; "1" = OK pressed

  // ---- Company (tzb_company, first row) ----
  QString CompanyName;       // c_name
  QString CompanyTele;       // c_tele
  QString CompanyContact;    // c_lxr
  QString CompanyAddress;    // c_address
  QString CompanyNote;       // c_note
  QString CompanyShortName;  // c_jc

  // ---- Product information (SetProductInfo) ----
  QString ProductBrand;
  QString ProductWebAddress;
  QString ProductPhone;
  QString ProductVersion;
  QString ProductTitle;  // "Quarrow", set by every LoadSystemParams

  // ---- System parameters (tzb_xtcs, one row; each the column's value as text) ----
  QString PurchasePriceDefault;       // cs_cgdj
  QString SalePriceDefault;           // cs_xsdj
  QString AllowSalePriceEdit;         // cs_xgdj
  QString AllowZeroStockOut;          // cs_kc
  QString UseOriginalDocNo;           // cs_ysdh
  QString AutoGoodsSn;                // cs_spbh
  QString EnterStartsSearch;          // cs_hcj
  QString ReturnOnlySupplierGoods;    // cs_ct
  QString ReturnOnlySoldGoods;        // cs_xt
  QString ApproveOnSave;              // cs_shdj
  QString CashBankEnabled;            // cs_xjyh
  QString PosPriceEdit;               // cs_posdj
  QString DocDateDefault;             // cs_djrq ("0" today, "1" previous document's date)
  QString AutoPrintSalesOnSave;       // cs_djzddy
  QString AutoPrintPurchaseOnSave;    // cs_cs016
  QString NoPrintBeforeSave;          // cs_bcqdy
  QString WarnPrepaymentShort;        // cs_cs001
  QString AllowSaleCostEdit;          // cs_cs002
  QString PrintLineOrder;             // cs_dysx
  QString DoubleClickPicks;           // cs_tmzdsc
  QString DocPaymentEnabled;          // cs_barunique
  QString DocCollectionEnabled;       // cs_zerocost
  QString ShelfInfoEnabled;           // cs_cs012
  QString BindOperatorToWarehouse;    // cs_cgyh (the warehouse rule tests the exact text "1")
  QString BindClerkToCustomer;        // cs_xsyh
  QString BindPartiesToWarehouse;     // cs_shtc
  QString PayDifferenceMode;          // cs_xsjgts
  QString PaymentModeDefault;         // cs_activatets
  QString ShowSupplierHistory;        // cs_employ
  QString ShowCustomerHistory;        // cs_activate
  QString GradePricesEnabled;         // cs_cs013
  QString SalesTimeToSecond;          // cs_cs014
  QString StockSummaryShowsDifference;// cs_cs023
  QString GoodsReceiptEnabled;        // cs_sprk
  QString GoodsIssueEnabled;          // cs_spck
  QString InvoicesEnabled;            // cs_kp
  QString TaxInclusiveEnabled;        // cs_hs
  QString RetailPriceEnabled;         // cs_lsj
  QString ProductionPlanEnabled;      // cs_scjh
  QString ProcessingReceiptEnabled;   // cs_scrk
  QString TransferPriceBasis;         // cs_dbdj
  QString DiscountEnabled;            // cs_jhzk
  QString ContractsEnabled;           // cs_ht
  QString ScanAccumulates;            // cs_possk
  QString CourierPrintEnabled;        // cs_kddy
  QString ExtraUnitsEnabled;          // cs_fzdw
  QString ShowFirstExtraUnitQty;      // cs_cs003
  QString PurchasePaidDefault;        // cs_cgje
  QString SalesPaidDefault;           // cs_xsje
  QString FreightPayerDefault;        // cs_djsh
  QString LabourCostEnabled;          // cs_rgf
  QString LabourCostIntoCost;         // cs_cs024
  QString DefaultTaxRate;             // cs_tax
  QString MinSaleDiscount;            // cs_zdzk ("0" when empty)
  QString PurchaseOrdersEnabled;      // cs_cs007
  QString SalesOrdersEnabled;         // cs_cs008
  QString FixedCostPrice;             // cs_cs009
  QString ChooseSalesPrintFormat;     // cs_cs010
  QString ChoosePurchasePrintFormat;  // cs_cs011
  QString ExtraRemarks;               // cs_cs021
  QString SyncCostOnSalesApproval;    // cs_cs027
  QString ProductionReceiptEnabled;   // cs_posblur
  QString SalesLinesPerPage;          // cs_cs005
  QString PurchaseLinesPerPage;       // cs_cs006
  QString CostMethod;                 // cs_cs032 ("0" moving average, "1" FIFO layers)
  QString CurrencySymbol;             // cs_hbfh
  QString DisplayBaud;                // cs_cs004, normalised to "2400" or "9600"
  QString WxPayEnabled;               // cs_wxzf
  QString PayMerchantId;              // cs_mchid
  QString PayMerchantKey;             // cs_key (never log or show it)
  QString PayGatewayHost;             // cs_payhost
  QString PosPayDecimals;             // cs_posfkws
  QString PosKeepTodaySuspended;      // cs_poshooktoday
  QString TotalsDecimalsOn;           // cs_zjews
  QString TotalsDecimals;             // cs_jews, "0".."8" (MoneyDecimals when TotalsDecimalsOn is off)
  int MoneyDecimals = 0;              // cs_xsws, 0..8
  int QtyDecimals = 0;                // cs_cbjs, 0..8
  int FontSize = 0;                   // cs_cs031 + 8

  // ---- Points and member-day settings (tzb_jfsz, first row), the raw column texts.
  // Nothing decides on them yet; they are loaded so a later reader finds them here. ----
  QString PointsAmountPerPoint;  // jf_mfje: spending that earns one point
  QString PointsCarryRemainder;  // jf_yelj: spending left over carries to the next sale
  QString MemberCardType;        // jf_icktype
  QString MemberDayMode;         // jf_hyr
  QString MemberDayDate1;        // jf_hyr1
  QString MemberDayDate2;        // jf_hyr2
  QString MemberDayDiscount;     // jf_hyrzk

  // ---- Rights of the operator (set by LoadSystemParams, followed per user action) ----
  TSessionRight CanSeeCostPrice;    // right 7 of qtcz
  TSessionRight CanChangeDocDate;   // right 8 of qtcz
  TSessionRight CanSeeSalePrice;    // right 9 of qtcz
  TSessionRight CanChangeSaleCost;  // right 17 of xsgl

  // ---- Print template names (files under the folder "report") ----
  QString SalesTemplate;
  QString SalesReturnTemplate;
  QString TransferTemplate;
  QString PurchaseTemplate;
  QString PurchaseReturnTemplate;
  QString RequisitionTemplate;
  QString RequisitionReturnTemplate;
  QString ProductionReceiptTemplate;
  QString ProductionReturnTemplate;

  // ---- Backup settings (tzb_backup, first row) ----
  int BackupIntervalHours = 0;  // back_sj
  QString TimedBackupOn;        // back_auto ("1" when on)
  QString BackupOnExit;         // back_exit ("1" when on)

  // ---- Flags ----
  bool ParamsLoaded = false;  // LoadSystemParams has run to its end at least once
  QString MailDue;         // "1" when the daily report mail is on and not yet sent today
  QString LayoutAdjusting; // "1" while a grid layout is being adjusted

  // ---- Dialog exchange values: set by a caller, read by the dialog (or the reverse).
  // Each owner clears what it set; LoadSystemParams never touches them. ----
  QString PickerCaller;       // "jh", "th", "xs", "xsth", "spxxgl_add", ...
  QString PickSupplierSn;     // supplier to which a goods picker is limited
  QString PickedGoodsSn;      // goods code chosen in a goods picker
  QString EditMode;           // "add", "modi", "spxs_add", "cgjh_add", ...
  QString DocFormKind;        // "spxs", "spxssh", "cgjh", "cgjhsh", "scrk", ...
  QString PickedCustomerSn;   // customer of the current document
  QString CallerModule;       // "kcpd" marks a batch of cancellations
  QString PrintChoiceKind;    // "spxs" or "cgjh"
  QString PickedSourceRef;    // source document or line handed between forms and pickers
  QString StockQueryGoodsSn;  // goods code handed from the stock query to the goods-flow report
  QString DialogReturnCode;   // result of expense, income and similar dialogs
  QString PickedSalesDocNo;   // sales document chosen as the source of a return
  QString DialogArgument;     // free argument of small dialogs
  QString PassedDocNo;        // document number handed to the collection dialog
  QString AuxDialogMode;      // "add" or "modi" of small master-data dialogs
  QString ModiDateKind;       // kind passed to the change-date dialogs; "1" after Save
  QString PickedDeptSn;       // department chosen ("-1" for all)
  QString UnpostResult;       // "ok" when an un-posting routine finished

  // Resets every field to its starting value (program start and end, tests).
  void clear() { *this = TSessionState(); }
};

// The one instance of this process.
TSessionState& Session();

// The logged-in operator's name: what every a_name column holds and what keys the
// per-operator draft and work rows.
inline QString Op() { return Session().CurOperatorName; }

// Whether the operator works only in the warehouses that list him: the binding switch is on
// and he is not the administrator (his account as it is now; rights.cpp).
bool OperatorBoundToWarehouses();

// False for "", "0" and "False" (exact, case-sensitive); true for every other text.
bool IsTrueText(const QString& text);

// A switch that only "0" and "False" turn off: empty counts as on.
inline bool IsOnUnlessOff(const QString& text) { return text != QLatin1String("0") && text != QLatin1String("False"); }

// Dates are stored as text in this form.
inline const QString kDay = QStringLiteral("yyyy-MM-dd");

// (Re)loads company data, system parameters, rights, template names, backup settings and
// the mail flag. Failures on tzb_company and tzb_backup propagate; failures while reading
// tzb_xtcs, tzb_email and tzb_jfsz are swallowed (the fields keep what they had). A cs_jews
// that is not a number raises an AppError.
void LoadSystemParams();

// Copies the product settings (brand, web address, phone, version) into the session.
void SetProductInfo();

// Sets the form's font size to FontSize, reading cs_cs031 first when FontSize is still 0
// (8 when anything fails). Never throws. Lives in sessionfont.cpp (touches widgets).
void ApplyFontSize(QWidget* form);

// Today's weekday as "星期日 " … "星期六 " (one trailing blank).
QString WeekdayName();
