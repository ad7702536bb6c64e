#include "document/barcode.h"

#include "base/datamodule.h"

namespace {

// anyWarehouse: goods coming in need no stock row yet.
TBarcodeMatch Lookup(const QString& code, const QString& warehouse, bool extraUnits, bool stockRequired,
                     bool anyWarehouse) {
  TBarcodeMatch m;
  const QString stock =
      anyWarehouse ? QString()
                   : QStringLiteral(" and exists (select 1 from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=?") +
                         (stockRequired ? QStringLiteral(" and k.kc_sl>0)") : QStringLiteral(")"));
  QString sql = QStringLiteral("select g.g_sn from tzb_goods g where (g.g_sptm=?");
  QVariantList p{code};
  if (extraUnits) {
    sql += QStringLiteral(" or g.g_sn in (select g_sn from tzb_goodsdw where g_sptm=?)"
                          " or g.g_sn in (select g_sn from tzb_goodstm where g_sptm=?)");
    p << code << code;
  }
  sql += QStringLiteral(")") + stock + QStringLiteral(" order by g.g_sn limit 1");
  if (!anyWarehouse) p << warehouse;
  const QString goods = QueryScalar(sql, p);
  if (goods.isEmpty()) return m;
  m.found = true;
  m.goods = goods;
  TQuery g;
  OpenQuery(g, QStringLiteral("select dw_name, g_lsj, coalesce(g_jy,0) as jy from tzb_goods where g_sn=?"), {goods});
  m.disabled = g.num(QStringLiteral("jy")) != 0;
  m.unit = g.text(QStringLiteral("dw_name"));
  m.retail = g.num(QStringLiteral("g_lsj"));
  if (!extraUnits) return m;
  TQuery tm;
  OpenQuery(tm, QStringLiteral("select g_tmbz from tzb_goodstm where g_sn=? and g_sptm=? order by id limit 1"),
            {goods, code});
  if (!tm.eof()) {
    m.remark = QStringLiteral(" ") + tm.text(QStringLiteral("g_tmbz"));
    return m;
  }
  TQuery dw;
  OpenQuery(dw, QStringLiteral("select dw_name, g_zhxs, g_lsj from tzb_goodsdw where g_sn=? and g_sptm=? order by id limit 1"),
            {goods, code});
  if (!dw.eof()) {
    m.unit = dw.text(QStringLiteral("dw_name"));
    m.factor = dw.num(QStringLiteral("g_zhxs"));
    m.retail = dw.num(QStringLiteral("g_lsj"));
    m.extraUnit = true;
  }
  return m;
}

}  // namespace

TBarcodeMatch FindBarcode(const QString& code, const QString& warehouse, bool extraUnits, bool stockRequired) {
  return Lookup(code, warehouse, extraUnits, stockRequired, false);
}

TBarcodeMatch FindIncomingBarcode(const QString& code, bool extraUnits) { return Lookup(code, {}, extraUnits, false, true); }
