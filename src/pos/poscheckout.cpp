#include "pos/poscheckout.h"

#include "platform/apperror.h"
#include "base/figures.h"
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "document/docnumber.h"
#include "pos/posentry.h"
#include "ledger/poshandover.h"
#include "ledger/posmoney.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "sales/salesdoc.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {
const double kCheckoutEps = 1e-9;
}  // namespace

const QString kNonCashAboveDue = QStringLiteral("银行卡、微信和支付宝的金额不能超过应付金额，只能用现金找零！");

TDocCheck PosStockCheck(const QString& number, const QString& warehouse) { return SalesStockCheck(number, warehouse); }

TDocCheck PosBelowCostCheck(const QString& number) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.g_sn, coalesce(g.g_name,'') as g_name from tzb_lsxssp l left join tzb_goods g on "
                           "g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? and coalesce(l.t_zp,'')='' and "
                           "l.ls_cbj>l.ls_dj*l.ls_dzl order by l.id limit 1"),
            {number, Op()});
  if (q.eof()) return TDocCheck::pass();
  return TDocCheck::question(QStringLiteral("至少有一种商品： ") + q.text(QStringLiteral("g_sn")) + QStringLiteral(",") +
                             q.text(QStringLiteral("g_name")) + QStringLiteral(" 销售价格低于其成本价格，是否继续销售？"));
}

QString PayDueText(const QString& totalText, const QString& payDecimals) {
  const QString t = totalText.trimmed().isEmpty() ? QStringLiteral("0") : totalText.trimmed();
  const int point = t.indexOf(u'.');
  if (payDecimals.trimmed() == QLatin1String("0")) return point < 0 ? t : t.left(point);
  if (point < 0) return t;
  const int d = payDecimals.trimmed().isEmpty() ? 2 : payDecimals.trimmed().toInt();
  return t.left(point + 1 + d);
}

double PayChange(double due, const TPosPayment& p) {
  return posting::RoundTo(p.roundOff + p.cash + p.bank + p.wechat + p.alipay - due, 2);
}

TPosPayment ApplyRoundOff(double due, TPosPayment p, double maxRoundOff) {
  if (p.roundOff > maxRoundOff) p.roundOff = maxRoundOff;
  double* fields[] = {&p.cash, &p.bank, &p.wechat, &p.alipay};
  for (double* f : fields) {
    if (*f > 0) {
      double others = 0;
      for (double* o : fields)
        if (o != f) others += *o;
      *f = posting::RoundTo(due - p.roundOff - others, 2);
      break;
    }
  }
  return p;
}

QString RoundOffAboveMaximum(double maxRoundOff) {
  return QStringLiteral("您的最大抹零金额为：") + VariantText(maxRoundOff) + QStringLiteral("元，不能超过这一数值！");
}

QString PayRefusal(double due, const TPosPayment& p, double maxRoundOff) {
  // NaN would be stored as an empty amount and posted as 0.
  if (!IsRealFigure(due)) return PosMoneyFieldMessage(QStringLiteral("应付金额"));
  for (double v : {p.cash, p.bank, p.wechat, p.alipay, p.roundOff})
    if (!IsRealFigure(v)) return PosMoneyFieldMessage(QStringLiteral("付款金额"));
  if (p.cash < 0 || p.bank < 0 || p.wechat < 0 || p.alipay < 0) return QStringLiteral("付款金额不能为负数，不能保存！");
  // A negative rounding-off would make the customer pay more than due without change.
  if (p.roundOff < 0) return QStringLiteral("抹零金额不能为负数，不能保存！");
  if (PayChange(due, p) < -kCheckoutEps) return QStringLiteral("付款金额不足，不能保存！");
  if (p.roundOff > maxRoundOff + kCheckoutEps) return RoundOffAboveMaximum(maxRoundOff);
  // The rounding-off may not exceed what is due: the sale would be stored as paid below 0.
  if (p.roundOff > due + kCheckoutEps) return QStringLiteral("抹零金额不能超过应付金额，不能保存！");
  // Change comes out of the drawer: card, WeChat Pay and Alipay may cover at most what the
  // cash leaves of the amount due.
  if (p.bank + p.wechat + p.alipay > std::max(0.0, due - p.roundOff - p.cash) + kCheckoutEps)
    return kNonCashAboveDue;
  if (p.cash > due + kCheckoutEps && p.cash > 99999) return QStringLiteral("付款金额太高，不能保存！");
  return {};
}

double MaxRoundOff() {
  return QueryNumber(QStringLiteral("select coalesce(a_zreoje,0) from tzb_admin where a_name=? order by id limit 1"),
                     {Op()});
}

void CopyOpenLinesToPosLines(const QString& number) {
  QVariantList p;
  const QString own = PosOpenLinesCond(QStringLiteral("tzb_lsxssp"), number, p);
  ExecSql(QStringLiteral("insert into tzb_posxssp (gl_djh, g_sn, pos_dj, pos_sl, pos_zje, pos_dzl, pos_zhje, a_name,"
                         " pos_cbj, pos_zcb, pos_lsj, pos_zsl, dw_name, g_sptm, g_zhxs, t_zp, g_tmbz)"
                         " select gl_djh, g_sn, ls_dj, ls_sl, ls_zje, ls_dzl, ls_zhje, a_name, ls_cbj, ls_zcb, ls_lsj,"
                         " ls_zsl, dw_name, g_sptm, g_zhxs, coalesce(t_zp,''), g_tmbz from tzb_lsxssp where ") +
              own + QStringLiteral(" order by id"),
          p);
}

QString PosCheckout(const TPosSaleInput& in) {
  const TSessionState& s = Session();
  // The typed payments and rounding-off are kept as money is kept: at the amount decimals,
  // halves away from zero (one that is no real figure stays as it is, for its refusal).
  TPosPayment pay = in.pay;
  for (double* v : {&pay.cash, &pay.bank, &pay.wechat, &pay.alipay, &pay.roundOff}) *v = posting::TypedMoney(*v);
  const double D = in.due, R = pay.roundOff;
  // The dialog refuses these first; whatever else calls the checkout is held to them too.
  if (const QString r = PayRefusal(D, pay, MaxRoundOff()); !r.isEmpty()) throw AppError(r);

  Transaction tx;
  RefuseWithoutTillRight();
  // Stamped inside the write: after whatever another till of the cashier handed over meanwhile.
  const QString stamp = PosMovementStamp(Op());
  const QString today = stamp.left(10);
  QString N = in.number;
  // A suspended version of this sale gives way to it; a stored till sale, a back-office
  // header or another operator's lines under the number make the sale move to a fresh one.
  ExecSql(QStringLiteral("delete from tzb_posxssp where gl_djh=? and exists (select 1 from tzb_posxsd h where "
                         "h.gl_djh=? and h.pos_note='gd') and not exists (select 1 from tzb_posxsd h where h.gl_djh=? "
                         "and coalesce(h.pos_note,'')<>'gd')"),
          {N, N, N});
  ExecSql(QStringLiteral("delete from tzb_posxsd where gl_djh=? and pos_note='gd'"), {N});
  // Only the till's recorded open sale is paid. Under a number that stands as a sale already
  // (stored by this cashier on another till whose screen still shows it, or saved in the back
  // office) or that carries somebody else's lines, the fresh number takes only the till's own
  // lines, and with nothing left to pay the checkout is refused.
  if (!PosNumberFree(N)) N = PosClaimFreshNumber(N);

  // An empty clerk is "no clerk"; a code that names nobody is refused.
  RefuseMissingClerk(in.clerk, QStringLiteral("营业员“%1”不存在，不能结账！").arg(in.clerk));
  IncClerkSalesUse(in.clerk);
  ExecSql(QStringLiteral("delete from tzb_lsxssp where gl_djh=? and a_name=? and ls_sl=0"), {N, Op()});
  if (PosLineCount(N) == 0) throw AppError(QStringLiteral("没有可结账的商品！"));
  // The due must be what the lines come to, as the screen totals them: a line changed or
  // added behind the payment dialog's back is not paid for by its payments.
  // The lines' total before the due is cut to the settlement decimals: the cut is booked as the
  // rounding-off is, so that the ledger and every report say what was received.
  const QString totalText = PosTotalText(N);
  const double T = totalText.trimmed().isEmpty() ? 0.0 : totalText.toDouble();
  if (std::fabs(PayDueText(totalText, s.PosPayDecimals).toDouble() - D) > kCheckoutEps)
    throw AppError(QStringLiteral("商品已有变动，应付金额与商品金额不符，请重新结账！"));
  ExecSql(QStringLiteral("update tzb_lsxssp set ls_zje=") + kPosLineAmount +
              QStringLiteral(", ls_cksl=ls_sl, ls_zcb=ls_cbj*ls_sl, ls_zsl=") +
              posting::PerUnitStockQtySql(QStringLiteral("ls_sl"), QStringLiteral("g_zhxs")) + QStringLiteral(", ls_je=") + kPosLineAmount +
              QStringLiteral(", ls_taxdj=ls_dj, ls_cbj2=case when coalesce(g_zhxs,0)=0 then ls_cbj else ls_cbj/g_zhxs end"
                             " where gl_djh=? and a_name=?"),
          {N, Op()});
  CopyOpenLinesToPosLines(N);
  const double discount = QueryNumber(
      QStringLiteral("select coalesce(sum(ls_dj*ls_sl-ls_zje),0) from tzb_lsxssp where gl_djh=? and a_name=?"), {N, Op()});
  const double change = PayChange(D, pay);
  posting::InsertRow("tzb_posxsd", {{"gl_djh", N},          {"hy_sn", QString()},     {"pos_xsrq", stamp},
                                    {"kh_sn", in.customer}, {"ck_sn", in.warehouse},  {"pos_yfje", D - R},
                                    {"pos_sfje", D - R},    {"pos_mlje", R},          {"pos_yhje", R},
                                    {"pos_yhzkje", discount + R},                     {"a_name", Op()},
                                    {"u_sn", in.clerk},     {"pos_note", in.note.trimmed()},
                                    {"pos_zffs", 1},        {"pos_xj", pay.cash},  {"pos_czk", 0},
                                    {"pos_yhk", pay.bank}, {"pos_djq", 0},         {"pos_wxje", pay.wechat},
                                    {"pos_zfbje", pay.alipay},                     {"pos_zlje", change},
                                    {"pos_bcjf", 0},        {"pos_jfye", 0},          {"pos_zjf", 0},
                                    {"pos_rjid", QString()}});
  const qint64 headerId = posting::InsertRow(
      "tzb_lsxsd", {{"gl_djh", N},          {"kh_sn", in.customer},  {"ck_sn", in.warehouse},
                    {"u_sn", in.clerk},     {"a_name", Op()},
                    {"ls_xsrq", IsTrueText(s.SalesTimeToSecond) ? stamp : today},
                    {"ls_yfje", T},         {"ls_sfje", D - R},      {"ls_note", in.note.trimmed()},
                    {"ls_yhje", R},         {"ls_th", 0},            {"ls_qk", 0},
                    {"hy_sn", QString()},   {"ls_jsfs", 0},          {"ls_kmmc", QStringLiteral("现金")},
                    {"ls_status", 0},       {"ls_dhbz", 1},          {"ls_hkje", 0},
                    {"ls_fpno", QString()}, {"ls_fpje", 0},          {"ls_yf", 0},
                    {"ls_bzf", 0},          {"ls_crk", 1}});
  if (std::fabs(T - (D - R)) > kCheckoutEps) {
    ApplySalesPayDifference(N, T, D - R);
    // Spread over the lines, the rounding-off lowers the due itself; as a line or not booked
    // at all it stays the header's discount. Either way nothing is owed on a till sale.
    const double owedBefore = QueryNumber(
        QStringLiteral("select coalesce(ls_yfje,0)-coalesce(ls_sfje,0) from tzb_lsxsd where id=?"), {headerId});
    ExecSql(QStringLiteral("update tzb_lsxsd set ls_yhje=? where id=?"), {posting::RoundMoney(owedBefore), headerId});
  }
  const QString posted = ApproveSalesDoc(headerId, Op());
  if (posted != N) throw AppError(QStringLiteral("单号%1已被占用，请重新结账！").arg(N));
  if (IsTrueText(s.GoodsIssueEnabled))
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_cksl=ls_sl where gl_djh=?"), {N});
  ExecSql(QStringLiteral("update tzb_goodslist set gl_fdmc='99' where gl_djh=?"), {N});
  EndPosOpenSale(in.number);
  EndPosOpenSale(N);
  tx.commit();
  return N;
}
