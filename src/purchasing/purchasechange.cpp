#include "purchasing/purchasechange.h"

#include "base/contracts.h"
#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docflow.h"
#include "document/docpending.h"
#include "ledger/approval.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "base/writecheck.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchasereturn.h"

namespace {
bool IsReturn(const TPendingPurchaseChange& c) { return c.kind == QLatin1String("cgth"); }

// The header figures as the entry window's save refuses them, then the supplier, who must exist
// (asked again inside the write: another workstation may delete him meanwhile).
QString ChangeRefusal(const TPendingPurchaseChange& c) {
  const bool ret = IsReturn(c);
  QList<FigureField> figures{{c.paid, ret ? QStringLiteral("实收金额") : QStringLiteral("实付金额")},
                             {c.invoiceAmount, QStringLiteral("发票金额")}};
  if (!ret) figures << FigureField{c.freight, QStringLiteral("运费")} << FigureField{c.packing, QStringLiteral("包装费")};
  if (const QString r = FiguresRefusal(figures); !r.isEmpty()) return r;
  return MissingPartnerRefusal(QStringLiteral("ghs"), c.supplierSn, QString());
}
}  // namespace

QString PendingChangeNumber(const TPendingPurchaseChange& c) {
  if (c.date.left(10) == c.formerDate.left(10)) return c.formerNumber;
  return FreshDocNo(IsReturn(c) ? PurchaseReturnDocSpec() : PurchaseDocSpec(), c.date);
}

QString ApplyPendingPurchaseChange(const TPendingPurchaseChange& typed) {
  // The typed amounts as money is stored (a figure that is not real stays, for its refusal).
  TPendingPurchaseChange c = typed;
  for (double* v : {&c.paid, &c.invoiceAmount, &c.freight, &c.packing}) *v = posting::TypedMoney(*v);
  const bool ret = IsReturn(c);
  const TDocSpec& spec = ret ? PurchaseReturnDocSpec() : PurchaseDocSpec();
  if (!PendingDocStillThere(spec, c.formerNumber)) return {};
  if (const QString r = ChangeRefusal(c); !r.isEmpty()) {
    ShowInfo(r);
    return {};
  }
  const QString note = SanitizeName(c.note.trimmed()).left(200);
  if (ret) {
    const QString missing = QueryScalar(
        QStringLiteral("select l.g_sn from tzb_thsp l where l.gl_djh=? and not exists (select 1 from tzb_kcsp k "
                       "where k.g_sn=l.g_sn and k.ck_sn=?) order by l.id limit 1"),
        {c.formerNumber, c.warehouseSn});
    if (!missing.isEmpty()) {
      ShowInfo(QStringLiteral("当前仓库中不存在商品：“") + missing + QStringLiteral("”，不能更换仓库！"));
      return {};
    }
    const QString stock = CheckDocStock(c.formerNumber, c.warehouseSn, QStringLiteral("CT"));
    if (!stock.isEmpty()) {
      if (!IsTrueText(Session().AllowZeroStockOut)) {
        ShowInfo(stock);
        return {};
      }
      if (!AskYesNo(stock)) return {};
    }
  }
  QString number;
  {
    Transaction tx;
    // The change dialog is the date right's (qtcz 8), asked of the account as it stands now.
    RefuseWithoutRight(QStringLiteral("qtcz"), 8, DocRightRefusal(spec, QString()));
    // Approved or deleted since the dialog opened: an approved document's lines and postings
    // must not move under it, so nothing is written.
    if (PendingDocHeld(spec, c.formerNumber)) {
      if (const QString r = ChangeRefusal(c); !r.isEmpty()) throw AppError(r);
      RefuseMissingWarehouse(c.warehouseSn);
      RefuseMissingClerk(c.clerkSn);
      // The number is drawn inside the write, so nobody takes it in between.
      number = PendingChangeNumber(c);
      if (ret) {
        ExecSql(QStringLiteral("update tzb_thd set gl_djh=?, ghs_sn=?, ck_sn=?, u_sn=?, th_thrq=?, th_fpno=?, th_fpje=?, "
                               "th_note=?, th_sfje=?, th_kmmc=? where gl_djh=? and coalesce(th_status,0)=0"),
                {number, c.supplierSn, c.warehouseSn, c.clerkSn, c.date.left(10), c.invoiceNo.trimmed(), c.invoiceAmount,
                 note, -c.paid, c.account, c.formerNumber});
        ExecSql(QStringLiteral("update tzb_thsp set gl_djh=? where gl_djh=?"), {number, c.formerNumber});
      } else {
        QString payer;
        if (c.freight > 0 || c.packing > 0) payer = c.ourFreight ? posting::kOurFreight : QStringLiteral("对方付运费");
        ExecSql(QStringLiteral("update tzb_jhd set j_sn=?, ghs_sn=?, ck_sn=?, u_sn=?, j_jhrq=?, j_fpno=?, j_fpje=?, j_yf=?, "
                               "j_bzf=?, j_note=?, j_sfje=?, j_jsfs=?, j_kmmc=?, j_sn2=?, j_yffs=? "
                               "where j_sn=? and coalesce(j_status,0)=0"),
                {number, c.supplierSn, c.warehouseSn, c.clerkSn, c.date.left(10), c.invoiceNo.trimmed(), c.invoiceAmount,
                 c.freight, c.packing, note, c.paid, c.settleMode, c.account, c.originalNo.trimmed(), payer,
                 c.formerNumber});
        ExecSql(QStringLiteral("update tzb_jhsp set j_sn=? where j_sn=?"), {number, c.formerNumber});
        // The balancing line of the amounts as first saved goes; the new amounts get theirs.
        RebalancePurchasePayDifference(number, c.paid, c.settleMode == 0);
        const QString contract =
            QueryScalar(QStringLiteral("select coalesce(ht_sn,'') from tzb_jhd where j_sn=?"), {number});
        if (!contract.isEmpty()) LinkContract(contract, c.supplierSn, number);
      }
      tx.commit();
    }
  }
  if (number.isEmpty()) ShowInfo(PendingGoneText());
  return number;
}
