/*
 * Supplies the captions and the stored prices of a goods item's levels as two lists that share one
 * index, the level.
 */
#include "sales/pricelevels.h"

#include "base/datamodule.h"

QStringList PriceLevelCaptions() {
  return {QStringLiteral("0.预设售价："),   QStringLiteral("1.一级批发价："), QStringLiteral("2.二级批发价："),
          QStringLiteral("3.三级批发价："), QStringLiteral("4.四级批发价："), QStringLiteral("5.五级批发价：")};
}

QList<double> GoodsPriceLevels(const QString& goodsSn) {
  QList<double> prices(kPriceLevelCount, 0.0);
  const QVariantList params{goodsSn};
  TQuery& q = OpenSelect(QStringLiteral("select g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5 from tzb_goods where g_sn=?"),
                         params);
  // Result column i becomes level i, so the select's column order must match the captions.
  if (!q.eof())
    for (int i = 0; i < kPriceLevelCount; ++i) prices[i] = q.value(i).toDouble();
  q.close();
  return prices;
}
