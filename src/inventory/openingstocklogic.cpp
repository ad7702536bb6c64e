/*
 * Books goods into a warehouse with a starting quantity and cost, corrects or deletes those
 * entries, and supplies the lists they are chosen from. The writes share one pattern: open a
 * transaction, ask the right again, test values and earlier business, change the stock row, the
 * goods' total and the ledger together, and commit last. The single and the batch entry both go
 * through writeEntry. The correction and the delete also bring the FIFO layer in line with the
 * ledger row and rebuild the month figures from that row's date on.
 */
#include "inventory/openingstocklogic.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/openingstock.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

#include <QDate>

using posting::Num;

namespace {

// The opening entry's right (qtcz 14), asked inside each of its writes of the account as it
// stands now: a window left open while the right was withdrawn, or a caller without the
// maintenance panel, is refused with the panel's text.
void refuseWithoutOpeningRight() { RefuseWithoutRight(QStringLiteral("qtcz"), 14, kOpeningRightRefusal); }

QString currentMonth() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

// The order clause for a column the operator sorted by; the columns are the lists' own.
QString sortClause(const QString& field, bool descending, const QStringList& allowed, const QString& alias,
                   const QString& fallback) {
  // The requested field is only compared; the name that enters the SQL is the list's own spelling.
  // gc_name and entered are names given in the select, so they take no table alias. With field
  // kc_sl, alias k. and descending set, the clause starts with order by k.kc_sl desc, and the
  // fallback follows as the tie-breaker for equal values.
  for (const QString& a : allowed) {
    if (a.compare(field, Qt::CaseInsensitive) != 0) continue;
    const QString col = (a == QLatin1String("gc_name") || a == QLatin1String("entered") ? QString() : alias) + a;
    return QStringLiteral(" order by ") + col + (descending ? QStringLiteral(" desc") : QString()) +
           QStringLiteral(", ") + fallback;
  }
  // An empty or unlisted field ends here, and descending then has no effect.
  return QStringLiteral(" order by ") + fallback;
}

// Asks for the row alone, so a stock row with quantity zero counts as well.
bool hasStockRow(const QString& goods, const QString& warehouse) {
  return !QueryScalar(QStringLiteral("select 1 from tzb_kcsp where g_sn=? and ck_sn=? limit 1"), {goods, warehouse})
              .isEmpty();
}

// The entry itself, inside the caller's transaction.
void writeEntry(const QString& goods, const QString& warehouse, double typedQty, double cost, double taxPrice) {
  // Opens no transaction, so the caller must hold one: the goods' total and the opening stock have
  // to change together. The quantity is brought to its kept form first, so that both take the same
  // figure. The cost replaces all three goods prices, whatever other warehouses hold.
  const double qty = posting::KeptQty(typedQty);
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+?, g_jj=?, g_scjj=?, g_pjjj=? where g_sn=?"),
          {qty, cost, cost, cost, goods});
  WriteOpeningStock({goods, warehouse, qty, cost, taxPrice});
}

// The entry dialog's values checked where they are written: the dialog, an import or a
// second program may pass any number, goods or warehouse.
QString openingValuesRefusal(const QString& goods, const QString& warehouse, double qty, double cost) {
  // The figures are judged first, so a bad number is refused without a query.
  const QString figures = OpeningFiguresRefusal(qty, cost);
  if (!figures.isEmpty()) return figures;
  if (QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {goods}).isNull())
    return QStringLiteral("商品“%1”不存在！").arg(goods);
  if (QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouse}).isNull())
    return QStringLiteral("仓库“%1”不存在！").arg(warehouse);
  return {};
}

QString qtyText(double q) { return VariantText(QVariant(posting::RoundQty(q))); }

}  // namespace

void OpeningStockList(TQuery& list, const QString& warehouse, const QString& sortField, bool descending) {
  // The join takes the lowest id among goods records with the same code, so a code listed twice
  // does not show its stock row twice. The placeholders are filled in the order warehouse, pseudo
  // goods.
  const QString sql = QStringLiteral(
      "select k.id, g.gc_sn, g.g_sn, g.g_name, "
      "(select c.gc_name from tzb_goodsclass c where c.gc_sn=g.gc_sn order by c.id limit 1) as gc_name, "
      "g.dw_name, g.gg_name, g.color_name, k.kc_sl, k.kc_cbj, g.g_jm, g.g_sptm, "
      "case when exists (select 1 from tzb_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn "
      "and coalesce(l.gl_djh,'')<>'') then g.g_sn else '' end as busy "
      "from tzb_kcsp k join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=k.g_sn) "
      "where k.ck_sn=? and coalesce(g.g_jy,0)=0 and k.g_sn<>?");
  const QStringList cols{QStringLiteral("g_sn"),    QStringLiteral("g_name"),     QStringLiteral("gc_name"),
                         QStringLiteral("dw_name"), QStringLiteral("gg_name"),    QStringLiteral("color_name"),
                         QStringLiteral("kc_sl"),   QStringLiteral("kc_cbj")};
  // Quantity and cost lie in the stock table, the other goods columns in the goods table; for the
  // class name sortClause drops the prefix again.
  const QString alias = sortField.startsWith(QLatin1String("kc_")) ? QStringLiteral("k.") : QStringLiteral("g.");
  OpenQuery(list, sql + sortClause(sortField, descending, cols, alias, QStringLiteral("g.gc_sn, g.id")),
            {warehouse, kPseudoGoodsSn});
}

void OpeningGoodsList(TQuery& list, const QString& warehouse, bool byClass, const QString& classSn,
                      const QString& sortField, bool descending) {
  // The first placeholder stands inside the select list, so the warehouse must be bound before the
  // pseudo goods, and the class code last.
  QString sql = QStringLiteral(
      "select g.id, g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_jm, g.g_sptm, g.gc_sn, g.g_jj, "
      "case when exists (select 1 from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=?) then 1 else 0 end as entered "
      "from tzb_goods g where coalesce(g.g_jy,0)=0 and g.g_sn<>?");
  QVariantList params{warehouse, kPseudoGoodsSn};
  // Goods whose class is null are compared as if their class code were empty.
  if (byClass) {
    sql += QStringLiteral(" and coalesce(g.gc_sn,'')=?");
    params << classSn;
  }
  const QStringList cols{QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("dw_name"),
                         QStringLiteral("gg_name"), QStringLiteral("color_name")};
  OpenQuery(list, sql + sortClause(sortField, descending, cols, QStringLiteral("g."), QStringLiteral("g.g_sn")),
            params);
}

QString OpeningClassName(const QString& classSn) {
  return QueryScalar(QStringLiteral("select gc_name from tzb_goodsclass where gc_sn=? order by id limit 1"), {classSn});
}

QString OpeningFiguresRefusal(double qty, double cost) {
  // The sign test alone would let a NaN through, since NaN < 0 is false, so the test for a real
  // figure comes first. Zero is accepted as an opening quantity.
  if (!IsRealFigure(qty)) return QStringLiteral("期初数量不是有效的数值！");
  if (qty < 0) return QStringLiteral("数量不能为负数！");
  if (!IsRealFigure(cost)) return QStringLiteral("成本价不是有效的数值！");
  return {};
}

QString OpeningEntryRefusal(const QString& goods, const QString& warehouse) {
  if (hasStockRow(goods, warehouse)) return QStringLiteral("当前仓库中已存在该商品，不能重复建账！");
  return {};
}

QString AddOpeningEntry(const QString& goods, const QString& warehouse, double qty, double cost) {
  Transaction tx;
  refuseWithoutOpeningRight();
  // Values and duplicates are tested inside the transaction that writes, and both refusals return
  // before the first write. The existence of goods and warehouse is settled before the stock row
  // is looked for.
  const QString wrong = openingValuesRefusal(goods, warehouse, qty, cost);
  if (!wrong.isEmpty()) return wrong;
  const QString refusal = OpeningEntryRefusal(goods, warehouse);
  if (!refusal.isEmpty()) return refusal;
  // The tax price is 0 for a single entry, whereas the batch entry passes the cost there.
  writeEntry(goods, warehouse, qty, cost, 0);
  tx.commit();
  return {};
}

QString OpeningCorrectionRefusal(const QString& goods, const QString& warehouse) {
  // Any one of three findings refuses the correction: a taker of the entry's layer, a carried row
  // under FIFO, or a ledger row with a document number. CorrectOpeningEntry sets gl_sysl to the
  // same figure as gl_sl, which fits only while nothing has drawn on the entry.
  if (!OpeningLayerTakenBy(goods, warehouse).isEmpty() || !CarriedRowUnderFifo(goods, warehouse).isEmpty() || !QueryScalar(QStringLiteral("select 1 from tzb_goodslist where g_sn=? and ck_sn=? and coalesce(gl_djh,'')<>'' "
                                  "limit 1"),
                   {goods, warehouse})
           .isEmpty())
    return QStringLiteral("该商品发生过业务，不能修改建账信息！");
  return {};
}

QString CorrectOpeningEntry(const QString& goods, const QString& warehouse, double typedQty, double typedCost) {
  // Both figures are rounded before the checks, so what is checked is what gets written. A cost
  // that is not finite skips the rounding and reaches the figures check unchanged.
  const double qty = posting::KeptQty(typedQty);
  // The stock row and its opening row carry the cost the walk keeps an average at.
  const double cost = std::isfinite(typedCost) ? posting::RoundMoney(typedCost) : typedCost;
  Transaction tx;
  refuseWithoutOpeningRight();
  const QString wrong = openingValuesRefusal(goods, warehouse, qty, cost);
  if (!wrong.isEmpty()) return wrong;
  const QString refusal = OpeningCorrectionRefusal(goods, warehouse);
  if (!refusal.isEmpty()) return refusal;
  TQuery stock;
  OpenQuery(stock, QStringLiteral("select kc_sl, kc_cbj from tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"),
            {goods, warehouse});
  if (stock.eof()) return {};  // deleted meanwhile: nothing to correct
  const double oldQty = stock.num(QStringLiteral("kc_sl"));
  // The difference is carried on, not the new quantity, because the ledger row and the goods'
  // total may hold other amounts than the stock row. With 10 in stock, 12 in the ledger row and 15
  // typed, the change is 5: the stock row becomes 15, the ledger row 17, and the goods' total
  // rises by 5.
  const double change = qty - oldQty;
  const QString month = currentMonth();
  EnsureMonthStockRows(month);

  // The entry's own row: the opening row of the window, else the first row without a document
  // (a carry-forward opening). Without any, the entry gets its opening row now.
  TQuery row;
  // A row with the set-average mark is never taken as the entry's own. Of the others the marked
  // opening row sorts first, then the earliest date and the lowest id. The marks are bound as they
  // appear in the text: the excluded one, then the preferred one.
  OpenQuery(row,
            QStringLiteral("select id, gl_sl, gl_kdrq from tzb_goodslist where g_sn=? and ck_sn=? "
                           "and coalesce(gl_djh,'')='' and not (gl_flag='qc' and coalesce(ghs_name,'')=?) order by case when "
                           "gl_flag='qc' and ghs_name=? then 0 else 1 end, gl_kdrq, id limit 1"),
            {goods, warehouse, kSetAverageMark, kOpeningEntryMark});
  ExecSql(QStringLiteral("update tzb_kcsp set kc_cbj=?, kc_sl=coalesce(kc_sl,0)+?, kc_zsl=coalesce(kc_zsl,0)+? "
                         "where g_sn=? and ck_sn=?"),
          {cost, change, change, goods, warehouse});
  if (row.eof()) {
    // With no ledger row to adjust, the new row takes the whole quantity, not the change.
    InsertOpeningRow({goods, warehouse, qty, cost, 0});
    RecalcStockRun(goods, warehouse, OpeningStockDate(QDate::currentDate()), QString(), true);
  } else {
    const double entryQty = posting::RoundQty(row.num(QStringLiteral("gl_sl")) + change);
    const double amount = posting::RoundTotals(entryQty * cost);
    ExecSql(QStringLiteral("update tzb_goodslist set gl_dj=?, gl_pjjj=?, gl_sl=?, gl_sysl=?, gl_zje=?, gl_je=? "
                           "where id=?"),
            {cost, cost, entryQty, entryQty, amount, posting::OpeningWeighedValue(entryQty, cost),
             row.field(QStringLiteral("id"))});
    // The layer is synchronised once the row has its new figures, and the walk then starts again
    // at the row's own date.
    SyncOpeningLayer(row.field(QStringLiteral("id")).toLongLong());
    RecalcStockRun(goods, warehouse, row.text(QStringLiteral("gl_kdrq")), QString(), true);
  }
  // The total covers other warehouses too, so it moves by the change, while the three prices are
  // replaced by the new cost.
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+?, g_jj=?, g_scjj=?, g_pjjj=? where g_sn=?"),
          {change, cost, cost, cost, goods});
  // The entry's row is dated before every document: each month from its own on follows the
  // ledger the walk rewrote, not only the current one.
  RebuildMonthStockFigures(warehouse, row.eof() ? OpeningStockDate(QDate::currentDate()) : row.text(QStringLiteral("gl_kdrq")));
  tx.commit();
  return {};
}

int BatchOpeningEntry(const QString& warehouse, bool currentClass, const QString& classSn, double qty,
                      const TOpeningProgress& progress) {
  QString sql = QStringLiteral(
      "select g.g_sn, g.g_jj from tzb_goods g where g.g_sn<>? and not exists "
      "(select 1 from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=?)");
  QVariantList params{kPseudoGoodsSn, warehouse};
  if (currentClass) {
    sql += QStringLiteral(" and coalesce(g.gc_sn,'')=?");
    params << classSn;
  }
  sql += QStringLiteral(" order by g.g_sn, g.id");
  Transaction tx;
  refuseWithoutOpeningRight();
  // Thrown, not returned: the result is a count of goods and has no room for a refusal text.
  if (!IsRealFigure(qty) || qty < 0) throw AppError(QStringLiteral("数量不能为负数！"));
  if (QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouse}).isNull())
    throw AppError(QStringLiteral("仓库“%1”不存在！").arg(warehouse));
  TQuery goods;
  OpenQuery(goods, sql, params);
  const int total = goods.recordCount();
  int entered = 0;
  for (const QVariantList& row : goods.rows()) {
    const QString sn = VariantText(row.value(0));
    // The list was read before the first entry was written, so it holds both records of a repeated
    // code. The entry of the first creates the stock row that makes the second skip here.
    if (hasStockRow(sn, warehouse)) continue;  // a goods code listed twice
    const double cost = Num(row.value(1));
    writeEntry(sn, warehouse, qty, cost, cost);
    ++entered;
    // Reported at every 50th entry and at the last: for 120 goods at 50, 100 and 120. Skipped
    // codes keep entered below total, so the call after the commit brings the progress to its end,
    // also for an empty list.
    if (progress && (entered % 50 == 0 || entered == total)) progress(entered, total);
  }
  tx.commit();
  if (progress) progress(total, total);
  return entered;
}

std::optional<QString> OpeningDeleteBlocker(const QString& goods, const QString& warehouse) {
  // Each query takes goods and warehouse in this order and gives the document number in its first
  // column; an added one must do the same. Their order decides which document is named when
  // several exist.
  static const char* const kBlockers[] = {
      "select h.j_sn from tzb_jhsp l join tzb_jhd h on h.j_sn=l.j_sn where l.g_sn=? and h.ck_sn=? "
      "order by l.id limit 1",
      "select h.gl_djh from tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh where l.g_sn=? and h.ck_sn=? "
      "order by l.id limit 1",
      "select gl_djh from tzb_goodslist where g_sn=? and ck_sn=? and gl_flag<>'qc' order by id limit 1"};
  for (const char* sql : kBlockers) {
    TQuery q;
    OpenQuery(q, QString::fromLatin1(sql), {goods, warehouse});
    // A row with an empty number still blocks, because the result is set; only nullopt lets the
    // delete go on.
    if (!q.eof()) return VariantText(q.value(0));
  }
  // A sale of another warehouse may have taken from the entry's FIFO layer.
  const QString taker = OpeningLayerTakenBy(goods, warehouse);
  if (!taker.isEmpty()) return taker;
  const QString carried = CarriedRowUnderFifo(goods, warehouse);
  if (!carried.isEmpty()) return carried;
  return std::nullopt;
}

TOpeningDeleteResult DeleteOpeningEntries(const QString& warehouse, const std::vector<TOpeningDeleteItem>& items) {
  TOpeningDeleteResult r;
  const QString month = currentMonth();
  const QString op = Session().CurOperatorName;
  Transaction tx;
  refuseWithoutOpeningRight();
  EnsureMonthStockRows(month);
  QString earliest;  // the date of the earliest row taken out
  for (const TOpeningDeleteItem& it : items) {
    if (const std::optional<QString> doc = OpeningDeleteBlocker(it.goods, warehouse)) {
      r.refusals << QStringLiteral("商品编号：") + it.goods + QStringLiteral(" 商品名称：") + it.name +
                        QStringLiteral("  已发生过业务，单据号：") + *doc + QStringLiteral(" 不能删除！");
      continue;
    }
    TQuery stock;
    // The sum covers several stock rows of one goods item, as the delete below removes them all,
    // and is 0 when there are none. It has to be read before that delete, since the log and the
    // goods' total need it.
    OpenQuery(stock,
              QStringLiteral("select coalesce(sum(kc_sl),0) as q from tzb_kcsp where g_sn=? and ck_sn=?"),
              {it.goods, warehouse});
    const double q = stock.num(QStringLiteral("q"));
    WriteLog(QStringLiteral("删除期初建账商品数据商品编号：") + it.goods + QStringLiteral("，商品名称：") + it.name +
             QStringLiteral("，操作员：") + op + QStringLiteral("，仓库编号：") + warehouse +
             QStringLiteral("，库存数量：") + qtyText(q));
    ExecSql(QStringLiteral("delete from tzb_kcsp where g_sn=? and ck_sn=?"), {it.goods, warehouse});
    // Only the total goes down; the goods' prices stay as they are.
    ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)-? where g_sn=?"), {q, it.goods});
    TQuery opening;
    OpenQuery(opening, QStringLiteral("select id, gl_kdrq from tzb_goodslist where g_sn=? and ck_sn=? and gl_flag='qc'"),
              {it.goods, warehouse});
    // Ids and dates are kept aside before the delete, because the layer sync and the earliest date
    // need them when the rows are gone.
    const std::vector<QVariantList> openingRows = opening.rows();
    ExecSql(QStringLiteral("delete from tzb_goodslist where g_sn=? and ck_sn=?"), {it.goods, warehouse});
    for (const QVariantList& o : openingRows) {
      SyncOpeningLayer(o.value(0).toLongLong());
      const QString d = VariantText(o.value(1));
      // Dates are compared as text, which is date order when the year comes first: 2019-01-01
      // sorts before 2020-01-01.
      if (earliest.isEmpty() || d < earliest) earliest = d;
    }
    ++r.deleted;
  }
  // The entries' rows are dated before every document: each month from the earliest of them on
  // follows the ledger without them, not only the current one.
  if (!earliest.isEmpty()) RebuildMonthStockFigures(warehouse, earliest);
  tx.commit();
  return r;
}
