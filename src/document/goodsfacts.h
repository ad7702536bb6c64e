#pragma once
// The facts of one goods item that a line dialog shows above its entry fields: code, name,
// model, unit, colour, maker, stock and remark, each a caption and a plain-text value.
#include <QList>
#include <QPair>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

enum class GoodsFact { Sn, Name, Model, Unit, Colour, Maker, Stock, Remark };

struct TGoodsFactTexts {
  QString sn, name, model, unit, colour, maker, stock, remark;
};

struct TGoodsFactLabels {
  QLabel *sn = nullptr, *name = nullptr, *model = nullptr, *unit = nullptr, *colour = nullptr, *maker = nullptr,
         *stock = nullptr, *remark = nullptr;
};

// The two usual layouts: captions padded to four characters' width with colour before maker,
// and plain captions with maker before colour.
extern const QList<QPair<QString, GoodsFact>> kGoodsFactsPadded;
extern const QList<QPair<QString, GoodsFact>> kGoodsFactsPlain;

// The goods item's facts from its goods row; stock is the goods' total stock (g_kc).
TGoodsFactTexts ReadGoodsFacts(const QString& goods);

// Adds the facts in the order and with the captions given to grid, from firstRow on, perRow
// caption and value pairs a row; the facts not listed get no label.
TGoodsFactLabels AddGoodsFacts(QWidget* parent, QGridLayout* grid, const QList<QPair<QString, GoodsFact>>& shown,
                               int perRow = 1, int firstRow = 0);
void ShowGoodsFacts(const TGoodsFactLabels& labels, const TGoodsFactTexts& texts);
