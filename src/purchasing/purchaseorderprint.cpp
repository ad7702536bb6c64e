/*
 * Prepares the printout of a purchase order, either from the values of the entry tab or from the
 * stored order. Every path takes its template from PurchaseOrderTemplate. The entry path loads it,
 * opens the order's lines in the shared query F_DataModule->Q_GoodsPrin, applies the variables and
 * binds the query to the report. The stored paths pass the number and both kind strings to the
 * general document printing.
 */
#include "purchasing/purchaseorderprint.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "purchasing/purchaseorder.h"

namespace {
const QString kKind = QStringLiteral("cgd");
const QString kOrderLineKind = QStringLiteral("CD");
}  // namespace

QString PurchaseOrderTemplate() { return Session().CanSeeCostPrice ? QStringLiteral("cgd") : QStringLiteral("cgd2"); }

TPrintVars PurchaseOrderEntryPrintVars(const TPurchaseOrderInput& in) {
  TPrintVars v;
  SetCompanyPrintVars(v);
  v.set(QStringLiteral("ghsName"), in.supplierText.trimmed());
  TQuery g;
  OpenQuery(g, QStringLiteral("select ghs_sn, ghs_lxr, ghs_tele, ghs_address from tzb_ghsxx where ghs_sn=? order by id limit 1"),
            {in.supplierSn});
  // Without a supplier row the four variables are still set, to empty text.
  for (const auto& [var, col] : {std::pair{"ghsBh", "ghs_sn"}, std::pair{"ghsLxr", "ghs_lxr"},
                                 std::pair{"ghsTele", "ghs_tele"}, std::pair{"ghsAddress", "ghs_address"}})
    v.set(QString::fromLatin1(var), g.eof() ? QString() : g.text(QString::fromLatin1(col)));
  v.set(QStringLiteral("ckName"), in.warehouseText);
  v.set(QStringLiteral("jhDate"), in.date.left(10));
  v.set(QStringLiteral("Note"), in.note);
  // The clerk is looked up by the name shown, not by clerkSn; where users share a name, the lowest
  // id supplies the phone.
  v.set(QStringLiteral("uTele"),
        QueryScalar(QStringLiteral("select u_tele from tzb_user where u_name=? order by id limit 1"), {in.clerkText}));
  // This list is positional. The empty texts and zeros hold the places that a receipt fills with
  // the supplier balance, invoice number, freight and packing, which the order input does not
  // have.
  SetEntryMoneyPrintVars(v, {QString(), in.originalNo, in.clerkText, in.account, QString(), 0, 0, in.due, in.paid,
                             in.settleMode});
  return v;
}

void PreparePurchaseOrderEntryPrint(TReport& report, const TPurchaseOrderInput& in) {
  LoadReportTemplate(report, PurchaseOrderTemplate());
  const TPrintSql lines = BuildPrintLinesSql(in.number, kOrderLineKind);
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  ApplyPrintVars(report, PurchaseOrderEntryPrintVars(in));
  BindPrintQuery(report);
}

void PreviewStoredPurchaseOrder(const QString& number, QWidget* parent) {
  PreviewStoredDoc(PurchaseOrderTemplate(), number, kKind, kOrderLineKind, parent);
}

void PrintSavedPurchaseOrder(const QString& number) {
  TReport report;
  LoadReportTemplate(report, PurchaseOrderTemplate());
  PrepareStoredDocPrint(report, number, kKind, kOrderLineKind);
  PrintReportDirect(report);
  // The shared query is released only after the report has been printed.
  F_DataModule->Q_GoodsPrin.close();
}
