// The till against its handovers and the ledger, recomputed from the stored rows alone:
// - a cashier's handovers do not overlap, and every till receipt (sale or return) and cash
//   movement of hers lies in one of them or after the last one began (one before a handover
//   that lies in none, on whatever day, was never handed over);
// - each handover's figures are the sums of what lies in its span;
// - the cost the till's lines carry is what the ledger booked for them (the cashier's takings
//   and every other till report read it), per receipt and goods.
#include "ledger/ledgercheck.h"

#include "base/datamodule.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TillSpan {
  QString begin, end;
  qint64 id = 0;
};

struct TillMovement {
  QString what, at;
};

double TillNum(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

QString SettledCutoff();

namespace {

void CheckTillSpans(QStringList& issues) {
  QMap<QString, std::vector<TillSpan>> spans;
  TQuery h;
  OpenQuery(h, "select a_name, jb_begintime, jb_endtime, id from tzb_poshb order by a_name, jb_begintime, id");
  for (const QVariantList& r : h.rows()) spans[r[0].toString()].push_back({r[1].toString(), r[2].toString(), r[3].toLongLong()});
  // A cashier's handovers follow one another without overlap (a movement in two of them would be
  // handed over twice: the overlap is the one report of it).
  for (auto it = spans.constBegin(); it != spans.constEnd(); ++it) {
    QString lastEnd;
    for (const TillSpan& s : *it) {
      if (!lastEnd.isEmpty() && s.begin <= lastEnd)
        issues << QStringLiteral("cashier %1: handover from %2 overlaps the one ending %3").arg(it.key(), s.begin, lastEnd);
      lastEnd = std::max(lastEnd, s.end);
    }
  }
  // Receipts and cash movements that name a moment (a suspended sale holds the day alone and is
  // no takings; neither is a movement stamped with its day only). Each lies in a handover of its
  // cashier or after the last one began: one that a later handover began after, whatever day,
  // was left out of every handover for good.
  TQuery m;
  OpenQuery(m, "select a_name, (case when pos_yfje<0 then 'till return ' else 'till sale ' end) || gl_djh, pos_xsrq from tzb_posxsd where coalesce(pos_note,'')<>'gd' and "
               "length(pos_xsrq)>10 union all select a_name, 'cash movement ' || gl_djh, crk_rq from tzb_crk where "
               "crk_flag in ('r','c') and length(crk_rq)>10 order by 1, 3");
  for (const QVariantList& r : m.rows()) {
    const auto it = spans.constFind(r[0].toString());
    if (it == spans.constEnd()) continue;
    const TillMovement mv{r[1].toString(), r[2].toString()};
    bool in = false;
    const TillSpan* next = nullptr;
    for (const TillSpan& s : *it) {
      if (s.begin <= mv.at && mv.at <= s.end) in = true;
      if (s.begin > mv.at && (!next || s.begin < next->begin)) next = &s;
    }
    if (!in && next)
      issues << QStringLiteral("cashier %1: %2 of %3 lies in no handover (the next begins %4)")
                    .arg(r[0].toString(), mv.what, mv.at, next->begin);
  }
}

void CheckTillFigures(QStringList& issues, const LedgerCheckOptions& o) {
  TQuery h;
  OpenQuery(h, "select h.id, h.a_name, h.jb_begintime, h.jb_endtime, h.jb_xsje, h.jb_thje, h.jb_xjje, h.jb_yhkje, h.jb_wxje, "
               "h.jb_zfbje, h.jb_czkje, h.jb_djqje, h.jb_mlje, h.jb_zlje, h.jb_rkje, h.jb_ckje, h.jb_yjje, "
               "(select coalesce(sum(case when d.pos_yfje>0 then d.pos_yfje end),0) from tzb_posxsd d where d.a_name=h.a_name and "
               " coalesce(d.pos_note,'')<>'gd' and d.pos_xsrq between h.jb_begintime and h.jb_endtime), "
               "(select coalesce(sum(case when d.pos_yfje<0 then d.pos_yfje end),0) from tzb_posxsd d where d.a_name=h.a_name and "
               " coalesce(d.pos_note,'')<>'gd' and d.pos_xsrq between h.jb_begintime and h.jb_endtime) "
               "from tzb_poshb h order by h.id");
  const char* kinds[] = {"pos_xj", "pos_yhk", "pos_wxje", "pos_zfbje", "pos_czk", "pos_djq", "pos_mlje", "pos_zlje"};
  const char* names[] = {"cash", "bank card", "WeChat Pay", "Alipay", "stored-value card", "voucher", "rounding-off", "change"};
  // The year-end settlement deletes the till's history up to its cut-off and keeps the handovers:
  // a handover that began by then is settled history whose span no longer holds its receipts.
  const QString settled = SettledCutoff();
  for (const QVariantList& r : h.rows()) {
    const QString who = r[1].toString(), b = r[2].toString(), e = r[3].toString();
    if (!settled.isEmpty() && b <= settled) continue;
    const QString where = QStringLiteral("handover %1 of %2 (%3 to %4)").arg(r[0].toString(), who, b, e);
    auto expect = [&](const QString& what, double written, double computed) {
      if (!(std::fabs(written - computed) <= o.tolerance + 1e-6))
        issues << QStringLiteral("%1 %2: written %3, its span holds %4").arg(where, what).arg(written, 0, 'f', 2).arg(computed, 0, 'f', 2);
    };
    const double sales = TillNum(r[17]), returns = TillNum(r[18]);
    expect("sales", TillNum(r[4]), sales);
    expect("returns", TillNum(r[5]), returns);
    for (int k = 0; k < 8; ++k) {
      // Payments are counted over the sales (a return's refund is in the returns figure).
      const double v = QueryNumber(QStringLiteral("select coalesce(sum(%1),0) from tzb_posxsd where a_name=? and "
                                                  "coalesce(pos_note,'')<>'gd' and pos_yfje>0 and pos_xsrq between ? and ?")
                                       .arg(QLatin1String(kinds[k])),
                                   {who, b, e});
      expect(QLatin1String(names[k]), TillNum(r[6 + k]), v);
    }
    const QString crk = QStringLiteral("select coalesce(sum(crk_je),0) from tzb_crk where a_name=? and crk_flag=? and "
                                       "crk_rq between ? and ?");
    const double in = QueryNumber(crk, {who, QStringLiteral("r"), b, e}), out = QueryNumber(crk, {who, QStringLiteral("c"), b, e});
    expect("cash in", TillNum(r[14]), in);
    expect("cash out", TillNum(r[15]), out);
    expect("amount due", TillNum(r[16]), sales + returns + in - out);
  }
}

void CheckTillLineCosts(QStringList& issues, const LedgerCheckOptions& o) {
  // A receipt's lines of one goods against the ledger rows its posting left (a sale books its
  // cost as it is, a return with the sign of the goods coming back, as its till lines do).
  TQuery q;
  OpenQuery(q, "select p.gl_djh, p.g_sn, sum(coalesce(p.pos_zcb,0)), (select coalesce(sum(g.gl_zcb),0) from tzb_goodslist g "
               "where g.gl_djh=p.gl_djh and g.g_sn=p.g_sn and g.gl_flag in ('xs','xt')), (select count(*) from tzb_goodslist g "
               "where g.gl_djh=p.gl_djh and g.gl_flag in ('xs','xt')) from tzb_posxssp p join tzb_posxsd d on "
               "d.gl_djh=p.gl_djh and coalesce(d.pos_note,'')<>'gd' group by p.gl_djh, p.g_sn order by p.gl_djh, p.g_sn");
  const double eps = std::pow(10.0, -o.moneyDecimals) / 2 + 1e-6;
  for (const QVariantList& r : q.rows()) {
    if (TillNum(r[4]) == 0) continue;  // not posted (documents() names a receipt without its rows)
    if (std::fabs(TillNum(r[2]) - TillNum(r[3])) > eps)
      issues << QStringLiteral("till receipt %1 goods %2: the till's lines cost %3, the ledger booked %4")
                    .arg(r[0].toString(), r[1].toString())
                    .arg(TillNum(r[2]), 0, 'f', 2)
                    .arg(TillNum(r[3]), 0, 'f', 2);
  }
}

}  // namespace

void CheckTillHandovers(QStringList& issues, const LedgerCheckOptions& o) {
  if (!o.till) return;
  CheckTillSpans(issues);
  CheckTillFigures(issues, o);
  CheckTillLineCosts(issues, o);
}
