// The value identity of the stock ledger, row by row: what a row brings in less what it takes
// out is what the stock's value moves by. Written out from what each movement means, not from
// the walk's table of rules:
//  - goods coming in at a price (a receipt, a production or outsourced receipt, an opening entry,
//    a revaluation of no quantity) add the value the row books, a revaluation never taking out
//    more than the stock is worth;
//  - goods going back at a price out of positive stock (a return to the supplier, a production
//    return, any row of those kinds with a negative quantity) take out the value the row books,
//    but never more than the stock is worth;
//  - every other row moves goods at the average the stock stood at.
// Rows into or out of negative stock, and rows that empty the stock, are left out: no value is
// sound there. The only slack is the rounding of the average that a weighing row leaves (half a
// unit of the money decimals on each unit held) and of the value itself.
//
// A processing order's products come in worth what its material lines took out (and the labour
// fee where the setting puts it into the cost), and no material line of a positive bill leaves
// nothing.
#include "ledger/ledgercheck.h"

#include "base/datamodule.h"
#include "base/session.h"

#include <QSet>
#include <cmath>

namespace {

double number(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Kinds that bring goods in at the price their document books.
const QSet<QString> kPriced = {"qc", "cj", "ct", "jg", "sc", "st", "ws"};
// Kinds that bring goods in at their booked value and take them out at the average.
const QSet<QString> kInAtPrice = {"db", "pd", "cf", "kb"};
// Kinds whose rows always carry the stock's average, whatever their sign.
const QSet<QString> kAtAverage = {"bs", "by", "pl", "bf", "wp", "wt", "hh", "xs", "xt", "ly", "lt", "jh", "dh"};
// Kinds that move goods out of the stock's group with a positive quantity.
const QSet<QString> kOutGroup = {"xs", "xt", "ly", "lt", "jh", "dh"};

}  // namespace

void CheckStockValue(QStringList& issues, const LedgerCheckOptions& o) {
  const double money = 0.5 * std::pow(10.0, -o.moneyDecimals);
  const double totals = std::pow(10.0, -o.totalsDecimals);
  TQuery q;
  OpenQuery(q, "select id, g_sn, ck_sn, lower(gl_flag), coalesce(gl_sl,0), coalesce(gl_je,0), coalesce(gl_sqsl,0), "
               "coalesce(gl_sqje,0), coalesce(gl_kc,0), coalesce(gl_kczje,0), gl_djh, coalesce(gl_pjjj,0), "
               "coalesce(gl_note,'') from tzb_goodslist where g_sn<>? "
               "order by g_sn, ck_sn, gl_kdrq, id",
            {QStringLiteral("00000000")});
  // The rows of older data that an upgrade's opening row carries (that row holds the stock they
  // made) move nothing.
  QSet<QString> carriedPlaces;
  TQuery c;
  OpenQuery(c, "select distinct g_sn || '/' || ck_sn from tzb_goodslist where gl_flag='qc' and ghs_name='期初结转'");
  for (const QVariantList& r : c.rows()) carriedPlaces.insert(r[0].toString());
  QString place;
  double average = 0;
  bool known = false;  // whether the average before this row is one a row of the place left
  for (const QVariantList& r : q.rows()) {
    const QString key = r[1].toString() + QLatin1Char('/') + r[2].toString();
    if (key != place) {
      place = key;
      known = false;
    }
    const QString f = r[3].toString();
    const double qty = number(r[4]), booked = number(r[5]);
    const double s0 = number(r[6]), v0 = number(r[7]), s1 = number(r[8]), v1 = number(r[9]);
    const double before = known ? average : number(r[11]);
    average = number(r[11]);
    known = true;
    if (s0 < -1e-9 || s1 <= 1e-9) continue;
    double moved = 0, slack = totals + 1e-6;
    if (r[12].toString() == QStringLiteral("[-前期数据-]") && carriedPlaces.contains(key)) {
      moved = 0;
    } else if (kPriced.contains(f) || (kInAtPrice.contains(f) && qty > 0)) {
      // Goods in at their price (or a revaluation), or back to where they came from at it.
      moved = qty <= 0 ? std::max(booked, -v0) : booked;
      slack += money * std::fabs(s1);
    } else if (kAtAverage.contains(f) || kInAtPrice.contains(f)) {
      moved = (kOutGroup.contains(f) ? -qty : qty) * before;
    } else {
      continue;  // a kind this identity does not know: the stock walk reports its rows
    }
    if (std::fabs(v1 - (v0 + moved)) > slack)
      issues << QStringLiteral("row %1 (%2 %3 %4, document %5): the stock was worth %6 and the row moves %7, "
                               "it is worth %8 after it")
                    .arg(r[0].toString(), r[1].toString(), r[2].toString(), f, r[10].toString())
                    .arg(v0, 0, 'f', 4)
                    .arg(moved, 0, 'f', 4)
                    .arg(v1, 0, 'f', 4);
  }

  // Processing orders: the products' value against the materials' value.
  const bool labourIn = IsTrueText(Session().LabourCostIntoCost);
  TQuery p;
  OpenQuery(p, "select h.gl_djh, (select coalesce(sum(g.gl_je),0) from tzb_goodslist g where g.gl_djh=h.gl_djh and "
               "g.gl_flag='jg'), (select coalesce(sum(g.gl_je),0) from tzb_goodslist g where g.gl_djh=h.gl_djh and "
               "g.gl_flag='pl'), (select coalesce(sum(coalesce(l.jg_zrgf,0)),0) from tzb_scjgdlb l where "
               "l.gl_djh=h.gl_djh), (select count(*) from tzb_goodslist g where g.gl_djh=h.gl_djh and g.gl_flag in "
               "('jg','pl')), (select count(*) from tzb_scjgdpl m where m.gl_djh=h.gl_djh) from tzb_scjgd h where "
               "h.jg_status=1 order by h.gl_djh");
  for (const QVariantList& r : p.rows()) {
    if (number(r[5]) == 0) continue;  // products without materials keep their own cost
    const double in = number(r[1]), out = -number(r[2]) + (labourIn ? number(r[3]) : 0.0);
    if (std::fabs(in - out) > totals * number(r[4]) + 1e-6)
      issues << QStringLiteral("processing order %1: its products came in worth %2, its materials left worth %3")
                    .arg(r[0].toString())
                    .arg(in, 0, 'f', 4)
                    .arg(out, 0, 'f', 4);
  }
  TQuery z;
  OpenQuery(z, "select m.gl_djh, m.pl_gsn from tzb_scjgdpl m join tzb_scjgd h on h.gl_djh=m.gl_djh and h.jg_status=1 "
               "where coalesce(m.pl_sl,0)>0 and abs(coalesce(m.pl_zsl,0))<0.0000001 order by m.gl_djh, m.id");
  for (const QVariantList& r : z.rows())
    issues << QStringLiteral("processing order %1: material %2 of a positive bill left nothing").arg(r[0].toString(), r[1].toString());
}
