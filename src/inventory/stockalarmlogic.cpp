/*
 * Builds the two queries behind the stock alarm window and writes a goods item's lower limit.
 * StockAlarmSql and StockAlarmHistorySql run nothing themselves: they return SQL text with its
 * bound values, which the caller opens. The values are positional, so each must be appended in the
 * order its question mark appears in the text. Both builders take the warehouse key "-1" as all
 * warehouses and then leave the warehouse condition out. SetGoodsStockLimit is the one function
 * that touches the database, inside its own transaction.
 */
#include "inventory/stockalarmlogic.h"

#include "base/rights.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/sqlname.h"
#include "base/textutil.h"

TQueryStatement StockAlarmSql(const QString& warehouseKey, const QString& key) {
  TQueryStatement st;
  const bool all = warehouseKey == QLatin1String("-1");
  // This expression is used for the shown quantity, the comparison and the sort, so the three
  // cannot disagree. Missing stock counts as 0: with a limit of 5 the goods are listed, since 0 <
  // 5.
  const QString stock = all ? QStringLiteral("coalesce(g.g_kc,0)") : QStringLiteral("coalesce(k.kc_sl,0)");
  st.sql = QStringLiteral(
               "select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_zdkc, %1 as kc, g.g_sccs, "
               "g.g_scjj, g.g_jj from tzb_goods g ")
               .arg(stock);
  if (!all) {
    // The join stands before the where clause, so the warehouse key has to be the first bound
    // value, ahead of the search values.
    st.sql += QStringLiteral("join tzb_kcsp k on k.g_sn=g.g_sn and k.ck_sn=? ");
    st.params << warehouseKey;
  }
  // A null g_jy counts as not disabled. A null limit makes the comparison null, so such goods are
  // not listed.
  st.sql += QStringLiteral("where %1 < g.g_zdkc and g.g_sn<>'00000000' and coalesce(g.g_jy,0)=0").arg(stock);
  const QString k = SanitizeText(key.trimmed());
  // Blank text adds no condition, and the whole alarm list comes back.
  if (!k.isEmpty()) {
    st.sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"),
                                                     QStringLiteral("g.g_jm")});
    // One value for each of the three columns named above; a column added there needs another
    // value here.
    st.params << LikeContains(k) << LikeContains(k) << LikeContains(k);
  }
  // The goods code settles the order among equal stocks.
  st.sql += QStringLiteral(" order by %1, g.g_sn").arg(stock);
  return st;
}

TQueryStatement StockAlarmHistorySql(const QString& goods, const QString& warehouseKey, const QDate& from,
                                     const QDate& to) {
  // One branch per document kind: header table, line table, number, date, status, partner
  // table and key, note, quantity column and its side, order.
  struct Kind {
    const char *head, *line, *no, *lineNo, *date, *status, *partner, *partnerKey, *partnerName, *note, *qty;
    // True puts the quantity in rksl and 0 in cksl; false does the reverse.
    bool in;
    // The first sort key of the joined result, which keeps each document kind together.
    int xh;
  };
  static const Kind kinds[] = {
      {"tzb_jhd", "tzb_jhsp", "j_sn", "j_sn", "j_jhrq", "j_status", "tzb_ghsxx", "ghs_sn", "ghs_name", "进货入库",
       "jh_sl", true, 1},
      {"tzb_thd", "tzb_thsp", "gl_djh", "gl_djh", "th_thrq", "th_status", "tzb_ghsxx", "ghs_sn", "ghs_name",
       "退货出库", "th_sl", false, 2},
      {"tzb_lsxsd", "tzb_lsxssp", "gl_djh", "gl_djh", "ls_xsrq", "ls_status", "tzb_khxx", "kh_sn", "kh_name",
       "销售出库", "ls_sl", false, 3},
      {"tzb_xsthd", "tzb_xsthsp", "gl_djh", "gl_djh", "th_xsrq", "th_status", "tzb_khxx", "kh_sn", "kh_name",
       "退货入库", "th_sl", true, 4},
  };
  const bool all = warehouseKey == QLatin1String("-1");
  const QString d1 = from.toString(QStringLiteral("yyyy-MM-dd"));
  const QString d2 = DayEndText(to);
  TQueryStatement st;
  QStringList parts;
  for (const Kind& k : kinds) {
    const QString qty = QStringLiteral("s.") + QLatin1String(k.qty);
    // The first arg call has nine values and fills %1 to %9; the second fills the lowest markers
    // left, %10 to %13. Partner, warehouse and user are each joined through the smallest matching
    // id, so duplicate master rows cannot multiply a document line, and the left joins keep lines
    // that have no match.
    QString part = QStringLiteral(
                       "select h.%1 as rq, h.%2 as djh, '%3' as dnote, p.%4 as ghskh, %5 as rksl, %6 as cksl, "
                       "h.ck_sn, c.ck_name, u.u_name, h.a_name, s.g_sn, %7 as xh "
                       "from %8 h join %9 s on s.%10=h.%2 "
                       "left join %11 p on p.id=(select min(p2.id) from %11 p2 where p2.%12=h.%12) "
                       "left join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where c2.ck_sn=h.ck_sn) "
                       "left join tzb_user u on u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=h.u_sn) "
                       "where h.%13=1 and s.g_sn=? and h.%1>=? and h.%1<=?")
                       .arg(QLatin1String(k.date), QLatin1String(k.no), QString::fromUtf8(k.note),
                            QLatin1String(k.partnerName), k.in ? qty : QStringLiteral("0"),
                            k.in ? QStringLiteral("0") : qty, QString::number(k.xh), QLatin1String(k.head),
                            QLatin1String(k.line))
                       .arg(QLatin1String(k.lineNo), QLatin1String(k.partner), QLatin1String(k.partnerKey),
                            QLatin1String(k.status));
    // The values are repeated for every branch: four branches bind 12 values for all warehouses,
    // or 16 when each also binds a warehouse key.
    st.params << goods << d1 << d2;
    if (!all) {
      part += QStringLiteral(" and h.ck_sn=?");
      st.params << warehouseKey;
    }
    parts << part;
  }
  // "union all" keeps identical lines, such as the same goods entered twice on one document, which
  // a plain union would merge. The order by applies to the joined result.
  st.sql = parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by xh, rq, djh");
  return st;
}

void SetGoodsStockLimit(const QString& goods, int limit) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("kcgl"), 4, QStringLiteral("库存报警查询！"));
  // The update reaches every row with this code. If the right check or the update throws, commit
  // is not reached.
  ExecSql(QStringLiteral("update tzb_goods set g_zdkc=? where g_sn=?"), {limit, goods});
  tx.commit();
}
