/*
 * Prepares the printing of purchase receipts, purchase returns and the schedule's view of a
 * receipt. Documents being entered take their variables from the input structure, while stored
 * ones leave lines and variables to PrepareStoredDocPrint. Where this code opens the lines itself,
 * it uses the shared query F_DataModule->Q_GoodsPrin and binds it to the report last, after the
 * variables are applied. Since that query is shared, preparing another print replaces the lines of
 * the one before.
 */
#include "purchasing/purchaseprint.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/balances.h"
#include "platform/numfmt.h"
#include "platform/report.h"
#include "print/prinsele.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchasereturn.h"

namespace {

const QString kCgjh = QStringLiteral("cgjh");
const QString kLineKind = QStringLiteral("CJ");

// The supplier block of an entry print: the name as shown, the rest from the supplier's row.
void SetSupplierPrintVars(TPrintVars& v, const QString& name, const QString& supplierSn) {
  // The name comes from the entry tab even when the code finds no supplier row; the other
  // variables are then set to empty text.
  v.set(QStringLiteral("ghsName"), name.trimmed());
  TQuery g;
  OpenQuery(g,
            QStringLiteral("select ghs_lxr, ghs_tele, ghs_address, gj_name from tzb_ghsxx where ghs_sn=? order by id limit 1"),
            {supplierSn});
  for (const auto& [var, col] : {std::pair{"ghsLxr", "ghs_lxr"}, std::pair{"ghsTele", "ghs_tele"},
                                 std::pair{"ghsAddress", "ghs_address"}, std::pair{"ghsJsfs", "gj_name"}})
    v.set(QString::fromLatin1(var), g.eof() ? QString() : g.text(QString::fromLatin1(col)));
}

}  // namespace

QString PurchaseTemplateName() {
  const TSessionState& s = Session();
  // A template chosen in the session wins over the cost-price right; the right decides only
  // between the two defaults.
  if (!s.PurchaseTemplate.isEmpty()) return s.PurchaseTemplate;
  return s.CanSeeCostPrice ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3");
}

QString ChoosePurchaseTemplate(QWidget* owner) {
  // The dialog has to come first: the name is read afterwards, so that a choice stored in the
  // session already counts for this print.
  OfferPrintChoice(kCgjh, owner);
  return PurchaseTemplateName();
}

TPrintVars PurchaseEntryPrintVars(const TPurchaseHeaderInput& in) {
  TPrintVars v;
  SetCompanyPrintVars(v);
  SetSupplierPrintVars(v, in.supplierText, in.supplierSn);
  v.set(QStringLiteral("ckName"), in.warehouseText);
  v.set(QStringLiteral("jhDate"), in.date.left(10));
  v.set(QStringLiteral("jhRq"), in.arrivalDate.left(10));
  v.set(QStringLiteral("Note"), in.note);
  // Filled by position. The supplier balance is fetched at the moment of printing and is not part
  // of the input, so printing the same entry later can show another balance.
  SetEntryMoneyPrintVars(v, {GetPartnerBalanceNow(in.supplierSn, QStringLiteral("ghs")), in.originalNo, in.clerkText,
                             in.account, in.invoiceNo, in.freight, in.packing, in.due, in.paid, in.settleMode});
  return v;
}

void PreparePurchaseEntryPrint(TReport& report, const TPurchaseHeaderInput& in, const QString& templateName) {
  const TPrintSql lines = BuildPrintLinesSql(in.number, kLineKind);
  // The number selects the lines, while the header values come from the input, so header changes
  // not yet saved appear on the paper as well.
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  LoadReportTemplate(report, templateName);
  ApplyPrintVars(report, PurchaseEntryPrintVars(in));
  BindPrintQuery(report);
}

void PrepareStoredPurchasePrint(TReport& report, const QString& number, const QString& templateName) {
  LoadReportTemplate(report, templateName);
  PrepareStoredDocPrint(report, number, kCgjh, kLineKind);
}

int PrintPurchaseList(const QStringList& numbers) {
  // The template current before the run serves every receipt of it.
  return PrintStoredDocList(PurchaseTemplateName(), numbers, kCgjh, kLineKind);
}

void PrintSavedPurchase(const QString& number, QWidget* owner) {
  TReport report;
  // The template is settled, with the dialog if there is one, before anything is loaded into the
  // report.
  PrepareStoredPurchasePrint(report, number, ChoosePurchaseTemplate(owner));
  PrintReportDirect(report);
  // Closed after printing, so the shared query does not keep this receipt's lines open.
  F_DataModule->Q_GoodsPrin.close();
}

QString PurchaseReturnTemplateName() {
  const TSessionState& s = Session();
  if (!s.PurchaseReturnTemplate.isEmpty()) return s.PurchaseReturnTemplate;
  return s.CanSeeCostPrice ? QStringLiteral("cgth.fr3") : QStringLiteral("cgth2.fr3");
}

void PrepareStoredPurchaseReturnPrint(TReport& report, const QString& number) {
  LoadReportTemplate(report, PurchaseReturnTemplateName());
  PrepareStoredDocPrint(report, number, QStringLiteral("cgth"), QStringLiteral("CT"));
}

int PrintPurchaseReturnList(const QStringList& numbers) {
  return PrintStoredDocList(PurchaseReturnTemplateName(), numbers, QStringLiteral("cgth"), QStringLiteral("CT"));
}

int PrintPurchaseAndReturnList(const QStringList& numbers) {
  // Read once before the run, so every receipt in it uses the same template. The return template
  // is looked up again for each return.
  const QString receipts = PurchaseTemplateName();
  return PrintDocListDirect(numbers, [&](TReport& report, const QString& number) {
    // The prefix of the number decides the kind. Whatever does not begin with CJ is printed as a
    // return, so the list may hold only these two kinds of document.
    if (number.startsWith(QLatin1String("CJ")))
      PrepareStoredPurchasePrint(report, number, receipts);
    else
      PrepareStoredPurchaseReturnPrint(report, number);
  });
}

TPrintVars PurchaseReturnEntryPrintVars(const TPurchaseReturnInput& in) {
  TPrintVars v;
  SetCompanyPrintVars(v);
  SetSupplierPrintVars(v, in.supplierText, in.supplierSn);
  // Filled by position from the return's own input; unlike a receipt, no supplier balance, freight
  // or packing is passed.
  SetReturnEntryPrintVars(v, {in.warehouseText, in.date, in.note, in.clerkText, in.account, in.due, in.paid});
  return v;
}

void PreparePurchaseReturnEntryPrint(TReport& report, const TPurchaseReturnInput& in) {
  LoadReportTemplate(report, PurchaseReturnTemplateName());
  const TPrintSql lines = BuildPrintLinesSql(in.number, QStringLiteral("CT"));
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  ApplyPrintVars(report, PurchaseReturnEntryPrintVars(in));
  BindPrintQuery(report);
}

void PreparePurchasePlanPrint(TReport& report, const QString& number) {
  LoadReportTemplate(report, QStringLiteral("cgpd"));
  const TPrintSql lines = BuildPrintLinesSql(number, kLineKind);
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  TQuery h;
  // The left joins keep the header when its warehouse, user, supplier or schedule row is missing.
  // A receipt with several schedule rows would give several result rows, of which only one is
  // read, so one plan_note is printed.
  OpenQuery(h,
            QStringLiteral("select d.*, c.ck_name, u.u_name, s.ghs_name, s.ghs_lxr, s.ghs_tele, s.ghs_address, "
                           "p.plan_note from tzb_jhd d left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u "
                           "on u.u_sn=d.u_sn left join tzb_ghsxx s on s.ghs_sn=d.ghs_sn left join tzb_planpd p on "
                           "p.gl_djh=d.j_sn where d.j_sn=? order by d.id limit 1"),
            {number});
  TPrintVars v;
  SetCompanyPrintVars(v, false);
  // Gives empty text when the receipt was not found, so the variables are set in that case too.
  const auto column = [&h](const char* c) { return h.eof() ? QString() : h.text(QString::fromLatin1(c)); };
  // Each pair names the report variable and its source column. The variable jhrq takes j_dhdid,
  // whereas jhDate below takes the document date j_jhrq.
  for (const auto& [var, col] :
       {std::pair{"ghsName", "ghs_name"}, std::pair{"ghsLxr", "ghs_lxr"}, std::pair{"ghsTele", "ghs_tele"},
        std::pair{"ghsAddress", "ghs_address"}, std::pair{"ckName", "ck_name"}, std::pair{"Note", "j_note"},
        std::pair{"gldjh2", "j_sn2"}, std::pair{"uName", "u_name"}, std::pair{"jhrq", "j_dhdid"},
        std::pair{"planNote", "plan_note"}, std::pair{"chkName", "j_checker"}})
    v.set(QString::fromLatin1(var), column(col));
  // Keeps the date part only: "2024-05-01 08:30:00" becomes "2024-05-01".
  v.set(QStringLiteral("jhDate"), column("j_jhrq").left(10));
  // A receipt that was not found prints its two amounts as zero in words.
  v.set(QStringLiteral("yf"), AmountInCapitals(h.eof() ? 0 : h.num(QStringLiteral("j_yfje"))));
  v.set(QStringLiteral("sf"), AmountInCapitals(h.eof() ? 0 : h.num(QStringLiteral("j_sfje"))));
  ApplyPrintVars(report, v);
  BindPrintQuery(report);
}
