#pragma once
// Document tracking without widgets: a sale's manufacturing number followed through the
// processing orders made for it, their processed-goods receipts, the outsourcing orders and their
// receipts, and the goods issued against the sale's lines. Read only.
#include <QString>
#include <QVariantList>

struct TTrackFilter {
  QString from, to;  // yyyy-MM-dd of the sales date
  QString key;       // part of the sales number or the manufacturing number
};
struct TTrackSql {
  QString sql;
  QVariantList params;
};

// Approved sales documents with a manufacturing number, newest first: gl_djh, ls_fdmc, ls_xsrq,
// kh_name, ck_name, u_name, ls_yfje, ls_sfje, ls_yhje, ls_ckrq, ls_note, a_name. The warehouse
// binding applies.
TTrackSql TrackedSalesSql(const TTrackFilter& f);
// The lines of one sales document, in line order, with goods data (the goods name followed by the
// line's gift mark).
TTrackSql TrackedSalesLinesSql(const QString& number);
// The tracking rows: one per related document line, kinds "商品销售" (1), "产品加工" (2), "产品入库"
// (4), "外发加工" (6), "外发收货" (8), "商品出库" (10), ordered by manufacturing number, kind,
// goods and date. Columns: gl_djh, zzdh, rq, g_sn, g_name, dw_name, gg_name, danwei, ck_name,
// ls_sl, djlx, zt, dsort, u_name. An empty manufacturing number ties nothing: only the sale's own
// lines and the goods issued against them are listed for it.
TTrackSql TrackingSql(const TTrackFilter& f);
