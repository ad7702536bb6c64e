/*
 * Reads one goods row into display texts and lays out the caption and value labels that show them.
 * A caller builds the labels once with AddGoodsFacts from a caption list, keeps the returned set,
 * and fills it through ShowGoodsFacts with what ReadGoodsFacts delivers. The GoodsFact beside each
 * caption ties it to its label, so the order of a list decides only the place on the grid.
 */
#include "document/goodsfacts.h"

#include "base/datamodule.h"
#include "base/formats.h"

#include <QGridLayout>
#include <QLabel>

const QList<QPair<QString, GoodsFact>> kGoodsFactsPadded = {
    {QStringLiteral("商品编号："), GoodsFact::Sn},       {QStringLiteral("商品名称："), GoodsFact::Name},
    {QStringLiteral("规格型号："), GoodsFact::Model},    {QStringLiteral("单        位："), GoodsFact::Unit},
    {QStringLiteral("颜        色："), GoodsFact::Colour}, {QStringLiteral("生产厂商："), GoodsFact::Maker},
    {QStringLiteral("当前库存："), GoodsFact::Stock},    {QStringLiteral("备        注："), GoodsFact::Remark}};

const QList<QPair<QString, GoodsFact>> kGoodsFactsPlain = {
    {QStringLiteral("商品编号："), GoodsFact::Sn},    {QStringLiteral("商品名称："), GoodsFact::Name},
    {QStringLiteral("规格型号："), GoodsFact::Model}, {QStringLiteral("单位："), GoodsFact::Unit},
    {QStringLiteral("生产厂商："), GoodsFact::Maker}, {QStringLiteral("颜色："), GoodsFact::Colour},
    {QStringLiteral("当前库存："), GoodsFact::Stock}, {QStringLiteral("备注："), GoodsFact::Remark}};

TGoodsFactTexts ReadGoodsFacts(const QString& goods) {
  TQuery g;
  // Ordering by id makes the pick repeatable when several rows share a code: the lowest id wins.
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {goods});
  TGoodsFactTexts t;
  t.sn = goods;
  t.name = g.text(QStringLiteral("g_name"));
  t.model = g.text(QStringLiteral("gg_name"));
  t.unit = g.text(QStringLiteral("dw_name"));
  t.colour = g.text(QStringLiteral("color_name"));
  t.maker = g.text(QStringLiteral("g_sccs"));
  t.stock = VariantText(g.num(QStringLiteral("g_kc")));
  t.remark = g.text(QStringLiteral("g_bz"));
  return t;
}

TGoodsFactLabels AddGoodsFacts(QWidget* parent, QGridLayout* grid, const QList<QPair<QString, GoodsFact>>& shown,
                               int perRow, int firstRow) {
  TGoodsFactLabels l;
  // Indexed by int(GoodsFact), so the entries must stand in the enum's order; a new fact needs its
  // entry at the same position.
  QLabel** slot[] = {&l.sn, &l.name, &l.model, &l.unit, &l.colour, &l.maker, &l.stock, &l.remark};
  for (int i = 0; i < shown.size(); ++i) {
    auto* value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    // A pair takes two grid columns. With perRow 2 and firstRow 1, item 3 gets row 1 + 3 / 2 = 2
    // and columns 2 and 3. perRow must not be 0.
    const int row = firstRow + i / perRow, col = (i % perRow) * 2;
    grid->addWidget(new QLabel(shown[i].first, parent), row, col);
    grid->addWidget(value, row, col + 1);
    *slot[int(shown[i].second)] = value;
  }
  return l;
}

void ShowGoodsFacts(const TGoodsFactLabels& l, const TGoodsFactTexts& t) {
  const QPair<QLabel*, const QString*> pairs[] = {{l.sn, &t.sn},         {l.name, &t.name},   {l.model, &t.model},
                                                  {l.unit, &t.unit},     {l.colour, &t.colour}, {l.maker, &t.maker},
                                                  {l.stock, &t.stock},   {l.remark, &t.remark}};
  // A fact left out of the list has a null label and is skipped.
  for (const auto& [label, text] : pairs)
    if (label) label->setText(*text);
}
