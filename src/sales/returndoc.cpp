#include "sales/returndoc.h"

#include "base/writecheck.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "ledger/balances.h"
#include "ledger/postingutil.h"
#include "ledger/returnlimit.h"
#include "ledger/salespost.h"
#include "sales/xsdjcxlogic.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "print/printvars.h"

using posting::InsertRow;
using posting::RoundTo;

namespace {


// A whole return no longer holds its sale: the sale may be returned as a whole again.
void ReleaseSourceSale(const QString& returnNo) {
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_th=0, ls_fdmc='' where ls_fdmc=? and coalesce(ls_th,0)=1"),
          {returnNo});
}

bool SaleMarkedReturned(const QString& saleNo) {
  return !saleNo.isEmpty() &&
         !QueryScalar(QStringLiteral("select 1 from tzb_lsxsd where gl_djh=? and coalesce(ls_th,0)=1 limit 1"), {saleNo})
              .isEmpty();
}

// The sale a return stands on (the whole return's mark, or the sale its lines were copied
// from) when the books no longer hold it as approved; "" when there is none.
QString SourceSaleNotApproved(const QString& returnNo) {
  return QueryScalar(QStringLiteral("select h.gl_djh from tzb_lsxsd h where coalesce(h.ls_status,0)<>1 and "
                                    "((h.ls_fdmc=? and coalesce(h.ls_th,0)=1) or h.gl_djh in (select l.gl_djh2 from "
                                    "tzb_xsthsp l where l.gl_djh=? and coalesce(l.gl_djh2,'')<>'')) order by h.id limit 1"),
                     {returnNo, returnNo});
}

bool SaleApproved(const QString& saleNo) {
  return QueryValue(QStringLiteral("select 1 from tzb_lsxsd where gl_djh=? and ls_status=1 limit 1"), {saleNo}).isValid();
}

TDocSpec MakeReturnSpec() {
  TDocSpec s;
  FillSpecFromKind(s, QStringLiteral("XT"));
  s.partnerCol = QStringLiteral("kh_sn");
  s.warehouseCol = QStringLiteral("ck_sn");
  s.line = {QStringLiteral("th_dj"),  QStringLiteral("th_taxdj"), QStringLiteral("th_tax"),   QStringLiteral("th_dzl"),
            QStringLiteral("th_sl"),  QStringLiteral("th_zsl"),   QStringLiteral("th_je"),    QStringLiteral("th_taxje"),
            QStringLiteral("th_zje"), QStringLiteral("th_cbj"),   QStringLiteral("th_zcb"),   QString(),
            QString()};
  s.rights = {QStringLiteral("xsgl"), 2, 8, 12, 2, 2};
  s.texts = TradeDocTexts();
  TDocTexts& t = s.texts;
  t.confirmApprove = QStringLiteral(
      "单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“销售退货查询”功能中取消审核！");
  t.confirmPending = QStringLiteral(
      "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的退货单，可以在“待审核\r\n\r\n退货单”面板中，进行修改及审核操作！");
  t.logSavedPending = QStringLiteral("增加未审核销售退货单");
  t.logDeleteDoc = QStringLiteral("删除顾客退货单：");
  t.logDeleteEmptied = QStringLiteral("删除顾客退货单：");
  t.noWarehouse = QStringLiteral("请添加仓库信息！");
  t.noRightLineEdit = QStringLiteral("您没有权限进行顾客退货！");
  t.noRightDelete = QStringLiteral("您没有权限进行顾客退货！");
  t.noRightEntry = QStringLiteral("您没有权限进行顾客退货！");
  t.noRightApprove = QStringLiteral("您没有权限进行顾客退货审核！");
  s.approve = [](qint64 id, const QString& approver) {
    // Asked again inside the approval: the sale's approval may have been taken back since.
    if (!SourceSaleNotApproved(QueryScalar(QStringLiteral("select gl_djh from tzb_xsthd where id=?"), {id})).isEmpty())
      throw AppError(kSaleNotApprovedForReturn);
    return ApproveSalesReturn(id, approver);
  };
  s.recomputeHeader = [](const QString& number) { RecomputeReturnHeader(number); };
  s.pendingDeleted = [](const QString& number) { ReleaseSourceSale(number); };
  s.approvalChecks = [](const QString& number, const TQuery&) {
    QList<TDocCheck> checks;
    if (!SaleReturnedWholeElsewhere(number).isEmpty()) checks << TDocCheck::refuse(kSaleReturnedWhole);
    if (!ReturnBeyondSale(number).isEmpty()) checks << TDocCheck::refuse(kReturnBeyondSale);
    if (!SourceSaleNotApproved(number).isEmpty()) checks << TDocCheck::refuse(kSaleNotApprovedForReturn);
    return checks;
  };
  return s;
}

}  // namespace

const TDocSpec& SalesReturnDocSpec() {
  static const TDocSpec spec = MakeReturnSpec();
  return spec;
}

bool ReturnApproveOnSave() { return IsOnUnlessOff(Session().ApproveOnSave); }

double ReturnDueOfNumber(const QString& number) {
  // A pseudo-goods line copied from a sale settled below its due counts: it is what the
  // customer was not charged, so refund and credit never exceed what was charged (the pending
  // header's recomputation counts it alike).
  return posting::RoundTotalsIfOn(QueryNumber(
      QStringLiteral("select coalesce(sum(th_zje),0) from tzb_xsthsp where gl_djh=? and a_name=?"), {number, Op()}));
}

TSaveResult SaveSalesReturn(const TReturnHeaderInput& in) {
  const TDocSpec& spec = SalesReturnDocSpec();
  const bool approve = ReturnApproveOnSave();
  TSaveRequest r = TradeSaveRequest(spec, in.number, in.date, in.customerText, QStringLiteral("请选择客户！"),
                                    in.clerkText, in.warehouseText, approve);
  r.figures = {{in.due, QStringLiteral("应收金额")}};
  const double paid = posting::RoundTotalsIfOn(r.storedMoney(in.paid, QStringLiteral("实收金额")));
  const double invoiceAmount = r.storedMoney(in.invoiceAmount, QStringLiteral("发票金额"));
  r.warehouses = {in.warehouseSn};
  r.clerk = in.clerkSn;
  // A sale is returned whole once, also when two operators copied it into returns.
  r.checks << [&in] {
    return SaleMarkedReturned(in.sourceSale) ? TDocCheck::refuse(kSaleReturnedWhole) : TDocCheck::pass();
  };
  r.checks << [&in] {
    return !in.sourceSale.isEmpty() && !SaleApproved(in.sourceSale) ? TDocCheck::refuse(kSaleNotApprovedForReturn)
                                                                   : TDocCheck::pass();
  };
  r.checks << SaveConfirmation(spec, approve);
  // The due is what the lines make, computed in the write and compared with the one shown.
  r.dueOfLines = ReturnDueOfNumber;
  r.shownDue = in.due;
  r.write = [&in, paid, invoiceAmount](const QString& number) -> qint64 {
    const qint64 id = InsertRow("tzb_xsthd", {{"gl_djh", number},
                                              {"kh_sn", in.customerSn},
                                              {"ck_sn", in.warehouseSn},
                                              {"th_xsrq", in.date.left(10)},
                                              {"th_yfje", -ReturnDueOfNumber(number)},
                                              {"th_sfje", -paid},
                                              {"u_sn", in.clerkSn},
                                              {"th_note", in.note.trimmed()},
                                              {"a_name", Op()},
                                              {"th_status", 0},
                                              {"th_checker", QString()},
                                              {"th_chkrq", QString()},
                                              {"th_fpno", in.invoiceNo.trimmed()},
                                              {"th_fpje", -invoiceAmount},
                                              {"th_jsfs", 1},
                                              {"th_hkje", 0},
                                              {"th_kmmc", in.account},
                                              {"th_qk", 0}});
    if (!in.sourceSale.isEmpty()) {
      // Asked again inside the write: another operator may have saved a return of it since.
      if (SaleMarkedReturned(in.sourceSale)) throw AppError(kSaleReturnedWhole);
      ExecSql(QStringLiteral("update tzb_lsxsd set ls_th=1, ls_fdmc=? where gl_djh=?"), {number, in.sourceSale});
    }
    // The sale the lines came from may have lost its approval since they were copied.
    if (!SourceSaleNotApproved(number).isEmpty()) throw AppError(kSaleNotApprovedForReturn);
    return id;
  };
  r.account = in.account;
  return RunSaveFlow(spec, r);
}

ApproveOutcome ApproveCheckedReturn(const QString& number, double refund, const QString& note, const QString& account) {
  // The refund as the return's save takes it: a real figure (the dialog's edit gives one).
  if (const QString r = RealFigureRefusal(refund, QStringLiteral("实付金额")); !r.isEmpty()) {
    ShowInfo(r);
    return ApproveOutcome::Declined;
  }
  // Written in the approval's own transaction, after its checks: a refusal writes nothing and
  // is shown once the transaction is over.
  return ApproveOne(SalesReturnDocSpec(), number, [&](qint64 headerId) {
    if (!account.isEmpty()) RefuseMissingAccount(account);
    ExecSql(QStringLiteral("update tzb_xsthd set th_sfje=?, th_note=?, th_kmmc=? where id=?"),
            {-posting::RoundTotalsIfOn(refund), SanitizeName(note.trimmed()).left(200), account, headerId});
  });
}

TPrintVars ReturnEntryPrintVars(const TReturnHeaderInput& in) {
  TPrintVars v;
  SetCompanyPrintVars(v);
  v.set(QStringLiteral("khName"), in.customerText.trimmed());
  TQuery c;
  OpenQuery(c, QStringLiteral("select kh_lxr, kh_tele, kh_address from tzb_khxx where kh_sn=? order by id limit 1"),
            {in.customerSn});
  for (const auto& [var, col] : {std::pair{"khLxr", "kh_lxr"}, std::pair{"khTele", "kh_tele"},
                                 std::pair{"khAddress", "kh_address"}})
    v.set(QString::fromLatin1(var), c.eof() ? QString() : c.text(QString::fromLatin1(col)));
  SetReturnEntryPrintVars(v, {in.warehouseText, in.date, in.note, in.clerkText, in.account, in.due, in.paid});
  QString balance = GetPartnerBalanceNow(in.customerSn, QStringLiteral("kh"));
  if (balance.isEmpty()) balance = QStringLiteral("0");
  v.set(QStringLiteral("khqk"), balance);
  v.set(QStringLiteral("ljqkje"), QString::number(balance.toDouble() - in.due + in.paid, 'g', 15));
  return v;
}

void RecomputeReturnHeader(const QString& number) {
  const double s = posting::RoundTotalsIfOn(
      -QueryNumber(QStringLiteral("select coalesce(sum(th_zje),0) from tzb_xsthsp where gl_djh=?"), {number}));
  // The refund follows unless the rest goes to the account and the refund was typed.
  const bool refundKept = Session().SalesPaidDefault != QLatin1String("0");
  ExecSql(QStringLiteral("update tzb_xsthd set th_yfje=?, th_sfje=case when coalesce(th_jsfs,0)=1 and ? then th_sfje "
                         "else ? end where gl_djh=? and coalesce(th_status,0)=0"),
          {s, refundKept ? 1 : 0, s, number});
}

QString ReturnDraftLinesSql() {
  return QStringLiteral(
      "select l.*, g.g_name, g.g_jm, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz from tzb_xsthsp l "
      "left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id");
}

QString PendingReturnsSql() {
  return QStringLiteral(
      "select d.*, -coalesce(d.th_yfje,0) as yfje, -coalesce(d.th_sfje,0) as sfje, "
      "coalesce(d.th_sfje,0)-coalesce(d.th_yfje,0) as wfje, k.kh_name, c.ck_name, u.u_name "
      "from tzb_xsthd d left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_ckxx c on c.ck_sn=d.ck_sn "
      "left join tzb_user u on u.u_sn=d.u_sn where coalesce(d.th_status,0)=0 and (?='' or instr(d.gl_djh,?)>0 or "
      "instr(coalesce(k.kh_name,''),?)>0) order by d.gl_djh");
}

QString PendingReturnLinesSql() {
  return QStringLiteral(
      "select l.*, g.g_name, g.gg_name, g.color_name, g.g_sccs, g.g_kc, g.g_bz from tzb_xsthsp l "
      "left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? order by l.id");
}
