#pragma once
// Batch work of the goods list on selected goods: delete, stock lower limit, level prices
// from another price column times a factor, and the short code. Each run is one transaction.
// No widgets.
#include <QList>
#include <QString>
#include <QStringList>

struct GoodsBatchDeleteResult {
  int deleted = 0;
  QStringList lines;  // one line per goods item that was kept, with the reason
};
// Deletes the goods (by id) that may be deleted, with everything attached to them; the built-in
// goods and goods with business are reported and kept.
GoodsBatchDeleteResult DeleteGoodsBatch(const QList<qint64>& ids);

// Sets the stock lower limit of the goods (an integer column: the value is rounded to a whole
// number, halves away from zero). Returns the number of goods.
int SetGoodsStockLowerLimit(const QList<qint64>& ids, double value);

// The lists of the level-price dialog: the target ("批发价级别：") and source ("批发价=") texts.
const QStringList& LevelPriceTargets();
const QStringList& LevelPriceSources();
// target = source × factor (not rounded) for the goods of exactly the class (allGoods false)
// or for every goods item. Indexes into the lists above; an index outside them changes nothing.
// Returns the number of goods changed.
int SetLevelPrices(int targetIndex, int sourceIndex, double factor, bool allGoods, const QString& classSn);

// The short code typed in "简码修改": trimmed, upper-cased and sanitised, stored also when empty.
void SetGoodsShortCode(qint64 id, const QString& typed);
