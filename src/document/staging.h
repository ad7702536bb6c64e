#pragma once
// The staging rows of a goods picker (tzb_tempspxf2, keyed by the operator's name and the window's
// work-row key): the goods chosen in one opening of a picker, corrected there, and turned into
// document lines only on OK, in the order they were chosen.
#include <QList>
#include <QString>
#include <QStringList>

struct TStagedGoods {
  qint64 id = 0;
  QString goods;
  double qty = 1;
  double price = 0;
  QString gift;
};

// The most goods one batch of a picker takes.
inline constexpr int kMaxStagedGoods = 300;
inline const QString kStagingFull = QStringLiteral("每次最多只能选择300种商品，请先确定已选择的商品！");
inline const QString kAskStageAgain = QStringLiteral("该商品已经选择，是否再次添加？");

enum class StageResult { Added, Full, AlreadyStaged };
// Stages one goods item; with allowRepeat false a goods item already staged is not added
// (the picker asks kAskStageAgain and calls again with true on Yes).
StageResult StageGoods(const QString& goods, double qty, double price, bool allowRepeat, const QString& gift = {});
QList<TStagedGoods> StagedGoods();
int StagedCount();
void SetStagedQty(qint64 id, double qty);
void SetStagedPrice(qint64 id, double price);
void UnstageGoods(qint64 id);
void ClearStaging();

// Whether a picker's list row matches the search text: one of its values (code, name, short
// code, barcode, specification ...) contains it, letter case ignored; an empty text matches.
bool PickRowMatches(const QStringList& values, const QString& text);

struct TDocSpec;
// The staging rows described as a line table (prices, tax, discount, quantities, amounts
// and cost), so that a typed correction of a staged row runs the kit's line arithmetic.
const TDocSpec& StagingLineSpec();
