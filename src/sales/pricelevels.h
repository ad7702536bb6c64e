#pragma once
// The six selling prices the goods master keeps for one goods item: the preset price and the
// wholesale prices of levels 1 to 5, as the price level picker of the sales line editors
// offers them.
#include <QList>
#include <QString>

inline constexpr int kPriceLevelCount = 6;

// The captions of the six levels, level 0 (the preset price) first.
QStringList PriceLevelCaptions();

// g_sj, g_sj1 .. g_sj5 of the goods item in that order; a price never set (or a goods code
// that is not there) reads 0.
QList<double> GoodsPriceLevels(const QString& goodsSn);
