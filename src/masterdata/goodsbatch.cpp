/*
 * Batch writes on tzb_goods for the goods list's dialogs: deletion, stock lower limit, level
 * prices and short code. Each writer opens a Transaction, asks for the menu right inside it, runs
 * its statements and commits last, so an exception on the way leaves the table as it was. Deletion
 * collects its refusals per goods item instead of raising them, and touches picture files only
 * after the commit. Level prices are computed by the database itself, with column names picked by
 * index from two fixed tables that must stay in step with the texts the dialog shows.
 */
#include "masterdata/goodsbatch.h"

#include "base/rights.h"
#include "base/datamodule.h"
#include "base/figures.h"
#include "base/textutil.h"
#include "masterdata/pictures.h"
#include "masterdata/spxxgllogic.h"

#include <cmath>

namespace {
const QString kBuiltInGoods = QStringLiteral("00000000");
// Parallel to LevelPriceTargets(): index 5 is g_lsj and "零售价", index 6 is g_sj and "预设售价".
// Reordering one list without the other writes the wrong price column.
const char* const kTargetColumns[] = {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_lsj", "g_sj"};
// Parallel to LevelPriceSources() in the same way; here g_sj stands first, so an index of one
// table must not be used in the other.
const char* const kSourceColumns[] = {"g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_lsj", "g_jj", "g_scjj", "g_pjjj"};
}  // namespace

GoodsBatchDeleteResult DeleteGoodsBatch(const QList<qint64>& ids) {
  GoodsBatchDeleteResult r;
  // Codes of the deleted goods, kept outside the transaction's block because the pictures are
  // removed after it has ended.
  QStringList gone;
  {
    Transaction tx;
    RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
    for (qint64 id : ids) {
      TQuery q;
      OpenQuery(q, QStringLiteral("select g_sn, g_name from tzb_goods where id = ?"), {id});
      // An id whose row is already gone is passed over: it gives no line and is not counted.
      if (q.eof()) continue;
      const QString sn = q.text(QStringLiteral("g_sn"));
      const QString head = QStringLiteral("商品编号：") + sn + QStringLiteral(" 商品名称：") + q.text(QStringLiteral("g_name"));
      if (sn == kBuiltInGoods) {
        r.lines << head + QStringLiteral("  为系统内置商品，不能删除！");
        continue;
      }
      QString doc;
      if (GoodsHasBusiness(sn, &doc)) {
        r.lines << head + QStringLiteral("  ") + GoodsBusinessText(doc) + QStringLiteral("不能删除！");
        continue;
      }
      DeleteGoodsRows(sn);
      gone << sn;
      ++r.deleted;
    }
    tx.commit();
  }
  // The pictures only once the deletions stand.
  for (const QString& sn : gone) DeleteGoodsPicture(sn);
  return r;
}

int SetGoodsStockLowerLimit(const QList<qint64>& ids, double value) {
  RequireRealFigure(value, QStringLiteral("库存下限"));
  // 2.5 becomes 3 and -2.5 becomes -3. The figure is checked before this line because casting a
  // double that is not finite or does not fit qint64 is undefined.
  const qint64 whole = qint64(std::round(value));  // std::round: halves away from zero
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  for (qint64 id : ids) ExecSql(QStringLiteral("update tzb_goods set g_zdkc = ? where id = ?"), {whole, id});
  tx.commit();
  // The count is the number of ids handed in, not of rows the updates matched.
  return int(ids.size());
}

const QStringList& LevelPriceTargets() {
  static const QStringList t{QStringLiteral("一级批发价"), QStringLiteral("二级批发价"), QStringLiteral("三级批发价"),
                             QStringLiteral("四级批发价"), QStringLiteral("五级批发价"), QStringLiteral("零售价"),
                             QStringLiteral("预设售价")};
  return t;
}

const QStringList& LevelPriceSources() {
  static const QStringList t{QStringLiteral("预设售价"),   QStringLiteral("一级批发价"), QStringLiteral("二级批发价"),
                             QStringLiteral("三级批发价"), QStringLiteral("四级批发价"), QStringLiteral("五级批发价"),
                             QStringLiteral("零售价"),     QStringLiteral("预设进价"),   QStringLiteral("上次进价"),
                             QStringLiteral("成本均价")};
  return t;
}

int SetLevelPrices(int targetIndex, int sourceIndex, double factor, bool allGoods, const QString& classSn) {
  if (targetIndex < 0 || targetIndex >= int(std::size(kTargetColumns)) || sourceIndex < 0 ||
      sourceIndex >= int(std::size(kSourceColumns)))
    return 0;
  RequireRealFigure(factor, QStringLiteral("批发价系数"));
  // Column names come from the two fixed tables above, never from input.
  const QString source = QLatin1String(kSourceColumns[sourceIndex]);
  // The same condition goes into the check and the update below, so the largest value is taken
  // over just the rows that will be written.
  const QString scope = allGoods ? QString() : QStringLiteral(" where gc_sn = ?");
  const QVariantList scopeParams = allGoods ? QVariantList() : QVariantList{classSn};
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  // The prices are computed in the statement, past the data module's check of what it binds: the
  // largest of them (source × factor) must itself be a figure the books can hold.
  const double largest = QueryNumber(
      QStringLiteral("select coalesce(max(abs(coalesce(%1, 0))), 0) from tzb_goods").arg(source) + scope, scopeParams);
  // With source prices 50 and -80 and a factor of 1.5, largest is 80 and 120 is checked. A scope
  // without goods gives 0.
  RequireRealFigure(largest * factor, LevelPriceTargets()[targetIndex]);
  // The factor is bound first because its placeholder stands in the set clause, before the one of
  // the where clause. A null source price counts as 0. Source and target may be the same column: a
  // price of 100 with factor 1.1 then becomes 110, as the right side reads the old value.
  const int n = ExecSql(QStringLiteral("update tzb_goods set %1 = coalesce(%2, 0) * ?")
                            .arg(QLatin1String(kTargetColumns[targetIndex]), source) + scope,
                        QVariantList{factor} + scopeParams);
  tx.commit();
  return n;
}

void SetGoodsShortCode(qint64 id, const QString& typed) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  ExecSql(QStringLiteral("update tzb_goods set g_jm = ? where id = ?"), {SanitizeName(typed.trimmed().toUpper()), id});
  tx.commit();
}
