// The book check's count of order lines: what an order line says was delivered (a sales order)
// or received (a purchase order) is what the approved documents that name it moved, counted in
// base units and read in the order line's own unit.
#include "ledger/ledgercheck.h"

#include "base/datamodule.h"
#include "base/session.h"

#include <algorithm>
#include <cmath>

namespace {

double orderNum(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

void CheckOrderLineCounts(QStringList& issues, const LedgerCheckOptions& o) {
  struct Side {
    const char* label;
    const QString& enabled;
    const char* sql;
  };
  const TSessionState& s = Session();
  // Each row: order number, line id, goods, quantity, base quantity, unit factor (or null), the
  // stored count, and the base quantity the approved documents naming the line moved.
  const Side sides[] = {
      {"sales order", s.SalesOrdersEnabled,
       "select o.gl_djh, o.id, o.g_sn, o.ls_sl, o.ls_zsl, o.g_zhxs, o.ls_cksl, (select coalesce(sum(coalesce(l.ls_zsl, "
       "l.ls_sl*(case when coalesce(l.g_zhxs,0)=0 then 1 else l.g_zhxs end))),0) from tzb_lsxssp l join tzb_lsxsd h on "
       "h.gl_djh=l.gl_djh and h.ls_status=1 where l.id3=o.id2 and l.g_sn=o.g_sn) from tzb_xssp o join tzb_xsd d on "
       "d.gl_djh=o.gl_djh and d.ls_status=1 order by o.id"},
      {"purchase order", s.PurchaseOrdersEnabled,
       "select o.gl_djh, o.id, o.g_sn, o.jh_sl, o.jh_zsl, null, o.jh_rksl, (select coalesce(sum(coalesce(l.jh_zsl, "
       "l.jh_sl)),0) from tzb_jhsp l join tzb_jhd h on h.j_sn=l.j_sn and h.j_status=1 where l.id3=o.id2 and "
       "l.g_sn=o.g_sn) from tzb_cgsp o join tzb_cgd d on d.gl_djh=o.gl_djh and d.j_status=1 order by o.id"}};
  // A count converted into the order line's unit is kept at the stock's decimals.
  const double step = 0.5 * std::pow(10.0, -std::max(o.qtyDecimals, 3));
  for (const Side& side : sides) {
    if (!IsTrueText(side.enabled)) continue;
    TQuery q;
    OpenQuery(q, QString::fromLatin1(side.sql));
    for (const QVariantList& r : q.rows()) {
      const double qty = orderNum(r[3]), base = orderNum(r[4]), stored = orderNum(r[6]), moved = orderNum(r[7]);
      double f = std::fabs(qty) > 1e-9 && std::fabs(base) > 1e-9 ? base / qty : orderNum(r[5]);
      if (std::fabs(f) < 1e-12) f = 1.0;
      const double counted = moved / f;
      if (std::fabs(stored - counted) > step + o.tolerance)
        issues << QStringLiteral("%1 %2 line %3 (%4): counts %5 moved, its documents moved %6 in its unit (%7 base)")
                      .arg(QLatin1String(side.label), r[0].toString(), r[1].toString(), r[2].toString())
                      .arg(stored, 0, 'f', 6)
                      .arg(counted, 0, 'f', 6)
                      .arg(moved, 0, 'f', 6);
    }
  }
}
