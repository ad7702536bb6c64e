#include "ledger/openingstock.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

qint64 WriteOpeningStock(const TOpeningStock& entry) {
  // Kept as the entry field keeps it, whoever passes it (the dialog, a workbook, a new goods
  // item): the running stock of the ledger keeps no finer digits than the stock rows move by.
  TOpeningStock e = entry;
  e.qty = posting::KeptQty(e.qty);
  e.cost = posting::RoundMoney(e.cost);  // the stock row's cost is the one its opening row carries
  const QDate today = QDate::currentDate();
  EnsureMonthStockRows(today.toString(QStringLiteral("yyyy-MM")));
  // The entry's row is dated before every document, and its goods have no other row in the
  // warehouse yet: every month from the row's on holds its stock, not only the current one.
  ExecSql(QStringLiteral("update tzb_kcjs set js_sl = coalesce(js_sl, 0) + ?, js_zje = coalesce(js_zje, 0) + ? "
                         "where js_rq >= ? and ck_sn = ?"),
          {e.qty, posting::RoundTotals(e.qty * e.cost), OpeningStockDate(today).left(7), e.warehouse});
  posting::InsertRow("tzb_kcsp", {{"kc_sl", e.qty},
                                  {"kc_cbj", e.cost},
                                  {"kc_xssl", 0},
                                  {"g_sn", e.goods},
                                  {"ck_sn", e.warehouse},
                                  {"kc_zsl", e.qty}});
  return InsertOpeningRow(e);
}

qint64 InsertOpeningRow(const TOpeningStock& entry) {
  // The row's average is the one the walk leaves for it: at the money decimals, and its value
  // that average times the quantity. A finer cost would be valued anew by the next walk.
  TOpeningStock e = entry;
  e.cost = posting::RoundMoney(e.cost);
  const QDate today = QDate::currentDate();
  const double amount = posting::RoundTotals(e.qty * e.cost);
  TQuery g;
  OpenQuery(g,
            QStringLiteral("select g_name, g_jm, dw_name, gg_name, color_name, g_bz from tzb_goods where g_sn = ? "
                           "order by id limit 1"),
            {e.goods});
  const QString whName =
      QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn = ? order by id limit 1"), {e.warehouse});
  const QString op = Session().CurOperatorName;
  const qint64 id = posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("qc")},
                                              {"gl_djh", QString()},
                                              {"gl_kdrq", OpeningStockDate(today)},
                                              {"g_sn", e.goods},
                                              {"g_name", g.text(QStringLiteral("g_name"))},
                                              {"g_jm", g.text(QStringLiteral("g_jm"))},
                                              {"dw_name", g.text(QStringLiteral("dw_name"))},
                                              {"gg_name", g.text(QStringLiteral("gg_name"))},
                                              {"color_name", g.text(QStringLiteral("color_name"))},
                                              {"gl_dj", e.cost},
                                              {"gl_sl", e.qty},
                                              {"gl_sysl", e.qty},
                                              {"gl_kc", e.qty},
                                              {"gl_zje", amount},
                                              {"gl_kczje", amount},
                                              {"gl_je", posting::OpeningWeighedValue(e.qty, e.cost)},
                                              {"gl_lr", 0},
                                              {"gl_dzl", 1},
                                              {"u_name", DefaultClerkName()},
                                              {"a_name", op},
                                              {"gl_checker", op},
                                              {"ck_sn", e.warehouse},
                                              {"ck_name", whName},
                                              {"ghs_sn", QString()},
                                              {"ghs_name", kOpeningEntryMark},
                                              {"gl_fdmc", QString()},
                                              {"g_xlh", QString()},
                                              {"gl_dqkc", 0},
                                              {"gl_sqsl", 0},
                                              {"gl_sqje", 0},
                                              {"gl_tax", 0},
                                              {"gl_taxje", 0},
                                              {"gl_lsj", 0},
                                              {"gl_pjjj", e.cost},
                                              {"gl_taxdj", e.taxPrice},
                                              {"gl_chkrq", today.toString(QStringLiteral("yyyy-MM-dd"))},
                                              {"gl_note", g.text(QStringLiteral("g_bz"))}});
  // Under FIFO the goods brought in open a layer, as every receipt's do.
  SyncOpeningLayer(id);
  return id;
}

void WriteGoodsOpeningStock(const QString& sn, const QString& warehouse, double qty, double price) {
  WriteOpeningStock({sn, warehouse, qty, price, price});
}

QString OpeningStockDate(const QDate& today) { return QStringLiteral("%1-01-01").arg(today.year() - 5); }
