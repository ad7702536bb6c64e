#pragma once
// Stock alarms without widgets: the goods whose stock has fallen below their lower limit
// g_zdkc, the purchase and sales movements of one goods item, and the limit's editor.
#include <QDate>
#include <QString>

#include "document/docquery.h"

// The alarm list. warehouseKey "-1": the goods' total stock g_kc over all warehouses is
// compared; otherwise that warehouse's kc_sl (goods without a stock row there are not listed).
// Stock equal to the limit is no alarm; disabled goods and the placeholder "00000000" never
// alarm. key (trimmed and sanitised here) looks into the code, name and short code. Fields:
// g_sn, g_name, dw_name, gg_name, color_name, g_zdkc, kc, g_sccs, g_scjj, g_jj; lowest stock first.
TQueryStatement StockAlarmSql(const QString& warehouseKey, const QString& key);

// The goods item's lines of approved purchase receipts, purchase returns, sales and sales
// returns dated from the first day through the last, in that order, with the quantity as
// entered on each line (rksl in, cksl out). Partner, warehouse and handler are looked up
// where they still exist: a document whose handler has left keeps its place. warehouseKey
// "-1" for all. Fields: rq, djh, dnote, ghskh, rksl, cksl, ck_sn, ck_name, u_name, a_name,
// g_sn, xh.
TQueryStatement StockAlarmHistorySql(const QString& goods, const QString& warehouseKey, const QDate& from,
                                     const QDate& to);

// Sets the goods item's lower stock limit, under the stock alarm window's right (kcgl 4
// "库存报警查询") as the account stands now, inside the write (WriteRefusal, nothing written).
void SetGoodsStockLimit(const QString& goods, int limit);
