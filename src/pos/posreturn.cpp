#include "pos/posreturn.h"

#include "ledger/poshandover.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/prices.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "pos/posentry.h"
#include "sales/returndoc.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/salespost.h"
#include "ledger/returnlimit.h"
#include "platform/apperror.h"
#include "platform/numfmt.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kReturnEps = 1e-9;

// Whether the sale still stands as the till stored it: its till receipt is there and its
// sales document is approved. Cancelling the approval in the back office takes the receipt
// away and leaves the document pending, so nothing of it may be taken back any more.
bool SaleStands(const QString& sale) {
  return !QueryValue(QStringLiteral("select 1 from tzb_posxsd where gl_djh=? and coalesce(pos_note,'')<>'gd' limit 1"), {sale})
              .isNull() &&
         !QueryValue(QStringLiteral("select 1 from tzb_lsxsd where gl_djh=? and ls_status=1 limit 1"), {sale}).isNull();
}

// Decimals of the till's settlement ("" counts as 2, as at checkout).
int PayDecimals() {
  const QString d = Session().PosPayDecimals.trimmed();
  return d.isEmpty() ? 2 : std::clamp(d.toInt(), 0, 6);
}

// The value cut (never rounded up) to the decimals.
double CutTo(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::floor(v * scale + 1e-6) / scale;
}

// The draft's goods lines of the cashier: their amount and whether they take back all that
// is left of the sale.
struct DraftOfSale {
  double amount = 0;
  bool wholeRest = true;
};
DraftOfSale Draft(const QString& number, const QString& sale) {
  DraftOfSale d;
  QMap<QString, double> left = SaleLeftToReturn(sale);
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn||'|'||coalesce(dw_name,''), sum(th_sl), sum(th_zje) from tzb_xsthsp where"
                              " gl_djh=? and a_name=? and g_sn<>? group by 1"),
            {number, Op(), kPseudoGoodsSn});
  for (; !q.eof(); q.next()) {
    d.amount += q.value(2).toDouble();
    left[q.value(0).toString()] -= q.value(1).toDouble();
  }
  for (double rest : left)
    if (rest > kReturnEps) d.wholeRest = false;
  return d;
}

// The till records the number of its open return in tzb_lsxssptemp as it does its open sale
// (cashier, workstation): the back office under the same login and the cashier's other till
// see the number as taken and never count, move or delete its staged lines.
bool OwnReturnRecord(const QString& number) {
  return !QueryValue(QStringLiteral("select 1 from tzb_lsxssptemp where gl_djh=? and a_name=? and coalesce(ls_bz,'')=?"
                                    " limit 1"),
                     {number, Op(), PosWorkstation()})
              .isNull();
}

bool ReturnWritten(const QString& number) {
  return !QueryValue(QStringLiteral("select 1 from tzb_xsthd where gl_djh=? limit 1"), {number}).isNull() ||
         !QueryValue(QStringLiteral("select 1 from tzb_posxsd where gl_djh=? limit 1"), {number}).isNull();
}

// Whether the till may stage lines under the number: no return is written under it, no other
// till or cashier recorded it or has lines under it, and the cashier's lines under it are this
// till's open return (not the back office's draft under the same login).
bool ReturnNumberFree(const QString& number) {
  if (ReturnWritten(number)) return false;
  if (!QueryValue(QStringLiteral("select 1 from tzb_lsxssptemp where gl_djh=? and (coalesce(a_name,'')<>? or"
                                 " coalesce(ls_bz,'')<>?) limit 1"),
                  {number, Op(), PosWorkstation()})
           .isNull())
    return false;
  if (!QueryValue(QStringLiteral("select 1 from tzb_xsthsp where gl_djh=? and coalesce(a_name,'')<>? limit 1"), {number, Op()})
           .isNull())
    return false;
  return OwnReturnRecord(number) ||
         QueryValue(QStringLiteral("select 1 from tzb_xsthsp where gl_djh=? limit 1"), {number}).isNull();
}

// Ends this till's open return under the number: its staged lines (never those of a return
// written under it) and its record. Nothing when the number is not this till's open return.
void EndOpenReturn(const QString& number) {
  if (!OwnReturnRecord(number)) return;
  QVariantList p;
  const QString gate =
      LineGateCond(SalesReturnDocSpec(), QStringLiteral("tzb_xsthsp"), TLineScope::Till(number, PosWorkstation()), p);
  ExecSql(QStringLiteral("delete from tzb_xsthsp where ") + gate, p);
  ExecSql(QStringLiteral("delete from tzb_lsxssptemp where gl_djh=? and a_name=? and coalesce(ls_bz,'')=?"),
          {number, Op(), PosWorkstation()});
}

QString FreshReturnNumber() {
  return FreshDocNo(SalesReturnDocSpec(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}
}  // namespace

QString InitPosReturn() {
  Transaction tx;
  // A return this till left open (the program ended with the window open) is dropped.
  const QStringList open = [] {
    QStringList out;
    TQuery q;
    OpenQuery(q, QStringLiteral("select gl_djh from tzb_lsxssptemp where a_name=? and coalesce(ls_bz,'')=? and gl_djh like 'XT%'"),
              {Op(), PosWorkstation()});
    for (; !q.eof(); q.next()) out << q.value(0).toString();
    return out;
  }();
  for (const QString& n : open) EndOpenReturn(n);
  const QString n = FreshReturnNumber();
  tx.commit();
  return n;
}

void DeletePosReturnLines(const QString& number) {
  Transaction tx;
  EndOpenReturn(number);
  tx.commit();
}

TPosReturnSale PosLookUpSale(QString& number, const QString& saleNumber) {
  TPosReturnSale r;
  r.sale = SanitizeText(saleNumber.trimmed());
  TQuery h;
  OpenQuery(h, QStringLiteral("select pos_xsrq, u_sn, ck_sn, kh_sn, hy_sn, coalesce(pos_zftype,'') from tzb_posxsd where"
                              " gl_djh=? and coalesce(pos_note,'')<>'gd' order by id limit 1"),
            {r.sale});
  if (h.eof() || !SaleStands(r.sale)) throw AppError(QStringLiteral("该销售单不存在！"));
  r.date = h.value(0).toString();
  r.clerk = h.value(1).toString();
  r.warehouse = h.value(2).toString();
  r.customer = h.value(3).toString();
  r.member = h.value(4).toString();
  if (h.value(5).toString() == QLatin1String("1"))
    throw AppError(QStringLiteral("该销售单使用了消费赠送金额，不能退货！"));
  Transaction tx;
  // The lines of an earlier look-up under this till's open return are replaced; a number
  // somebody else uses (another till of the cashier that drew it too, the back office's draft
  // under the same login, a return written meanwhile) is left alone for a fresh one.
  const bool free = ReturnNumberFree(number);
  EndOpenReturn(number);
  if (!free) number = FreshReturnNumber();
  QMap<QString, double> left = SaleLeftToReturn(r.sale);
  TQuery l;
  OpenQuery(l, QStringLiteral("select id, g_sn||'|'||coalesce(dw_name,''), ls_sl, ls_dj, ls_dzl, ls_zje, ls_je, ls_zcb,"
                              " ls_cbj, g_zhxs from tzb_lsxssp where gl_djh=? order by id"),
            {r.sale});
  for (; !l.eof(); l.next()) {
    const QString key = l.value(1).toString();
    const double sold = l.value(2).toDouble();
    const double qty = std::min(sold, left.value(key));
    if (qty <= kReturnEps) continue;
    left[key] -= qty;
    const bool whole = std::fabs(qty - sold) < kReturnEps;
    const double amount = whole ? l.value(5).toDouble() : l.value(3).toDouble() * l.value(4).toDouble() * qty;
    const double net = whole ? l.value(6).toDouble() : amount;
    const double cost = whole ? l.value(7).toDouble() : l.value(8).toDouble() * qty;
    ExecSql(QStringLiteral("insert into tzb_xsthsp (gl_djh, g_sn, dw_name, g_sptm, g_zhxs, t_scrq, th_dj, th_sl, th_zhje,"
                           " th_dzl, th_zje, th_je, th_tax, th_taxdj, th_taxje, th_lsj, th_cbj, th_zcb, th_zsl, a_name, gl_djh2)"
                           " select ?, g_sn, dw_name, g_sptm, g_zhxs, t_scrq, ls_dj, ?, ls_sl, ls_dzl, ?, ?, ls_tax, ls_taxdj,"
                           " ls_taxje, ls_lsj, ls_cbj, ?, ") +
                posting::PerUnitStockQtySql(QStringLiteral("?"), QStringLiteral("coalesce(g_zhxs,1)")) +
                QStringLiteral(", ?, gl_djh from tzb_lsxssp where id=?"),
            {number, qty, amount, net, cost, qty, Op(), l.value(0)});
  }
  posting::InsertRow("tzb_lsxssptemp",
                     {{"gl_djh", number},
                      {"a_name", Op()},
                      {"ls_bz", PosWorkstation()},
                      {"ls_xsrq", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
  tx.commit();
  return r;
}

QString PosReturnLinesSql() {
  return QStringLiteral(
      "select t.id, t.g_sn, g.g_name, t.dw_name, g.gg_name, g.g_jm, g.color_name, t.th_dj, t.th_zhje, t.th_sl, t.th_zje"
      " from tzb_xsthsp t left join tzb_goods g on g.g_sn=t.g_sn where t.gl_djh=? and t.a_name=? order by t.id");
}

QString SetPosReturnQty(const QString& number, int lineId, double qty) {
  if (const QString r = FigureRefusal(qty, QStringLiteral("数量"), FigureSign::Positive, Session().QtyDecimals); !r.isEmpty())
    return r;
  if (qty > QueryNumber(QStringLiteral("select th_sl from tzb_xsthsp where id=?"), {lineId}) + kReturnEps)
    return QStringLiteral("退货数量不能大于销售数量！");
  // Through the line gate: only a line of the till's open return (a written return's lines
  // are posted).
  if (GatedLineUpdate(SalesReturnDocSpec(), QStringLiteral("tzb_xsthsp"), TLineScope::Till(number, PosWorkstation()), lineId,
                      QStringLiteral("th_sl=?, th_zje=th_dj*th_dzl*?, th_je=th_dj*th_dzl*?, th_zsl=") +
                          posting::PerUnitStockQtySql(QStringLiteral("?"), QStringLiteral("coalesce(g_zhxs,1)")) +
                          QStringLiteral(", th_zcb=th_cbj*?"),
                      {qty, qty, qty, qty, qty}) == 0)
    return LineGateRefusedText();
  return {};
}

QString PosRefundText(const QString& sumText, int decimals) {
  // Decimal arithmetic on the text: the binary value of 35.12 must not round up to 35.13.
  QString t = sumText.trimmed();
  if (t.isEmpty()) return QStringLiteral("0");
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative) t.remove(0, 1);
  QString whole = t.section(QLatin1Char('.'), 0, 0), frac = t.section(QLatin1Char('.'), 1);
  if (whole.isEmpty()) whole = QStringLiteral("0");
  const bool cutOff = frac.mid(decimals).contains(QRegularExpression(QStringLiteral("[1-9]")));
  frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
  qint64 units = (whole + frac).toLongLong();
  if (cutOff && !negative) ++units;  // up, away from the cut value
  const qint64 scale = qint64(std::pow(10, decimals));
  QString out = QString::number(units / scale);
  if (decimals > 0) {
    QString f = QString::number(units % scale).rightJustified(decimals, QLatin1Char('0'));
    while (f.endsWith(QLatin1Char('0'))) f.chop(1);
    if (!f.isEmpty()) out += QLatin1Char('.') + f;
  }
  return negative && units != 0 ? QLatin1Char('-') + out : out;
}

QString PosReturnSumText(const QString& number) {
  const QVariant s = QueryValue(QStringLiteral("select sum(th_zje) from tzb_xsthsp where gl_djh=? and a_name=?"),
                                {number, Op()});
  if (s.isNull()) return QStringLiteral("0");
  // Eight decimals as stored, without trailing zeros.
  return StoredFigureText(RoundPriceValue(s.toDouble(), 8));
}

double PosRefundChange(double refund, const TPosRefund& p) {
  return p.bank + p.cash + p.voucher + p.alipay + p.wechat - refund;
}

double PosReturnRefund(const QString& number, const QString& sale) {
  const int decimals = PayDecimals();
  double refund = PosRefundText(PosReturnSumText(number), decimals).toDouble();
  TQuery h;
  OpenQuery(h, QStringLiteral("select pos_sfje from tzb_posxsd where gl_djh=? and coalesce(pos_note,'')<>'gd'"
                              " order by id limit 1"),
            {sale});
  if (!h.eof()) {
    // What the customer paid for the sale — after its rounding-off and the cut of its due to
    // the settlement decimals — and what returns of it have refunded already.
    const double paid = h.value(0).toDouble();
    const double goods = QueryNumber(
        QStringLiteral("select coalesce(sum(ls_zje),0) from tzb_lsxssp where gl_djh=? and g_sn<>?"), {sale, kPseudoGoodsSn});
    const double refunded = -QueryNumber(
        QStringLiteral("select coalesce(sum(h.th_yfje),0) from tzb_xsthd h where h.th_status=1 and exists (select 1"
                       " from tzb_xsthsp p where p.gl_djh=h.gl_djh and p.gl_djh2=?)"),
        {sale});
    const double rest = std::max(0.0, posting::RoundMoney(paid - refunded));
    // The last goods of the sale take what is left of its payment; earlier ones their share
    // of it, cut to the settlement decimals so that the shares never add up to more.
    const DraftOfSale d = Draft(number, sale);
    const double share = d.wholeRest ? rest : goods > kReturnEps ? CutTo(d.amount * paid / goods, decimals) : d.amount;
    refund = std::min({refund, share, rest});
  }
  return std::max(0.0, posting::RoundMoney(refund));
}

QString PosRefundRefusal(double refund, const TPosRefund& p) {
  // A refund below 0 would count as a sale in the handover.
  if (const QString r = FigureRefusal(refund, QStringLiteral("退款金额"), FigureSign::NotNegative); !r.isEmpty()) return r;
  for (double v : {p.cash, p.bank, p.voucher, p.alipay, p.wechat}) {
    // Also a finite amount beyond what a money column holds: its change would be stored.
    if (!IsRealFigure(v)) return QStringLiteral("请输入正确的退款金额！");
    if (v < 0) return QStringLiteral("付款金额不能为负数，不能保存！");
  }
  if (PosRefundChange(refund, p) < -kReturnEps) return QStringLiteral("付款金额不足，不能保存！");
  // Only cash can come back over the counter as change.
  if (p.bank + p.voucher + p.alipay + p.wechat > std::max(0.0, refund - p.cash) + kReturnEps)
    return QStringLiteral("银行卡、代金券、微信和支付宝的金额不能超过退款金额，只能用现金找零！");
  return {};
}

void PosWriteReturn(const QString& number, const TPosReturnSale& sale, double typedRefund, const TPosRefund& typedPay) {
  // The refund and its split are kept as money is kept: at the amount decimals, halves away
  // from zero (one that is no real figure stays as it is, for its refusal).
  const double refund = posting::TypedMoney(typedRefund);
  TPosRefund pay = typedPay;
  for (double* v : {&pay.cash, &pay.bank, &pay.voucher, &pay.alipay, &pay.wechat}) *v = posting::TypedMoney(*v);
  if (const QString r = PosRefundRefusal(refund, pay); !r.isEmpty()) throw AppError(r);
  const double change = PosRefundChange(refund, pay);
  Transaction tx;
  RefuseWithoutTillRight();
  RefuseWithoutSupervisorConsent(TPosConsentFor::Return);
  const QString stamp = PosMovementStamp(Op());
  if (!SaleStands(sale.sale)) throw AppError(QStringLiteral("该销售单不存在！"));
  // Only this till's open return is written: a number it no longer holds (written meanwhile,
  // or never looked up here) has no lines of this till.
  if (!OwnReturnRecord(number) || ReturnWritten(number)) throw AppError(QStringLiteral("没有退货商品！"));
  if (PosReturnSumText(number) == QLatin1String("0") &&
      QueryNumber(QStringLiteral("select count(*) from tzb_xsthsp where gl_djh=? and a_name=?"), {number, Op()}) == 0)
    throw AppError(QStringLiteral("没有退货商品！"));
  // Another till or the back office may have taken goods of the same sale back meanwhile.
  if (!ReturnBeyondSale(number).isEmpty()) throw AppError(kReturnBeyondSale);
  // Never more back than the customer paid for these goods (another till may have refunded
  // part of the sale meanwhile).
  const double allowed = PosReturnRefund(number, sale.sale);
  if (refund > allowed + 0.000001)
    throw AppError(QStringLiteral("退款金额不能超过顾客为退货商品所付的金额（%1元）！").arg(PlainNumberText(allowed)));
  // The part of the goods' amount that the customer did not pay (the sale's rounding-off
  // and the cut of its due) goes back as a line of the pseudo goods, as on the sale, so that
  // the return's lines add up to its refund.
  // (to the stored precision: the lines' own amounts may carry more decimals than money)
  const double unpaid = posting::RoundTo(refund - QueryNumber(QStringLiteral("select coalesce(sum(th_zje),0) from"
                                                                             " tzb_xsthsp where gl_djh=? and a_name=?"),
                                                              {number, Op()}),
                                             8);
  if (unpaid < -kReturnEps)
    posting::InsertRow("tzb_xsthsp", {{"gl_djh", number},  {"g_sn", kPseudoGoodsSn}, {"dw_name", QString()},
                                      {"g_sptm", QString()}, {"g_zhxs", 1},         {"th_dj", 0},
                                      {"th_sl", 0},        {"th_zhje", 0},           {"th_dzl", 1},
                                      {"th_zje", unpaid},  {"th_je", unpaid},        {"th_tax", 0},
                                      {"th_taxdj", 0},     {"th_taxje", 0},          {"th_lsj", 0},
                                      {"th_cbj", 0},       {"th_zcb", 0},            {"th_zsl", 0},
                                      {"a_name", Op()}, {"gl_djh2", sale.sale}});

  ExecSql(QStringLiteral("insert into tzb_posxssp (gl_djh, g_sn, a_name, dw_name, g_sptm, g_zhxs, pos_dj, pos_sl, pos_zje,"
                         " pos_dzl, pos_zhje, pos_cbj, pos_zcb, pos_lsj, pos_zsl, t_zp)"
                         " select gl_djh, g_sn, a_name, dw_name, g_sptm, g_zhxs, th_dj, -th_sl, -th_zje, th_dzl, -th_zje,"
                         " th_cbj, -th_zcb, th_lsj, -th_zsl, '' from tzb_xsthsp where gl_djh=? and a_name=? and g_sn<>?"
                         " order by id"),
          {number, Op(), kPseudoGoodsSn});
  const double discount = QueryNumber(
      QStringLiteral("select coalesce(sum(th_dj*th_sl-th_zje),0) from tzb_xsthsp where gl_djh=? and a_name=?"), {number, Op()});
  const QString today = stamp.left(10);
  posting::InsertRow("tzb_posxsd",
                     {{"gl_djh", number},      {"hy_sn", sale.member},    {"kh_sn", sale.customer},  {"ck_sn", sale.warehouse},
                      {"u_sn", sale.clerk},
                      {"pos_xsrq", stamp},
                      {"pos_yfje", -refund},   {"pos_sfje", -refund},     {"pos_mlje", 0},           {"pos_yhje", 0},
                      {"pos_yhzkje", -discount}, {"a_name", Op()},   {"pos_note", pay.note.trimmed()},
                      {"pos_zffs", 1},         {"pos_xj", -pay.cash},     {"pos_czk", 0},            {"pos_yhk", -pay.bank},
                      {"pos_djq", -pay.voucher}, {"pos_wxje", -pay.wechat}, {"pos_zfbje", -pay.alipay},
                      {"pos_zlje", change},    {"pos_zjf", 0},            {"pos_bcjf", 0},           {"pos_jfye", 0}});
  posting::InsertRow("tzb_xsthd", {{"gl_djh", number},       {"hy_sn", sale.member},   {"kh_sn", sale.customer},
                                   {"ck_sn", sale.warehouse}, {"u_sn", sale.clerk},     {"th_xsrq", today},
                                   {"th_yfje", -refund},      {"th_sfje", -refund},     {"th_fpje", -refund},
                                   {"th_note", QString()},    {"th_fpno", QString()},   {"a_name", Op()},
                                   {"th_status", 1},          {"th_checker", Op()}, {"th_chkrq", today},
                                   {"th_jsfs", 1},            {"th_hkje", 0},           {"th_kmmc", QStringLiteral("现金")},
                                   {"th_qk", 1}});
  PostSalesReturn(number);
  ExecSql(QStringLiteral("update tzb_goodslist set gl_fdmc='99' where gl_djh=?"), {number});
  ExecSql(QStringLiteral("delete from tzb_lsxssptemp where gl_djh=? and a_name=? and coalesce(ls_bz,'')=?"),
          {number, Op(), PosWorkstation()});
  tx.commit();
}
