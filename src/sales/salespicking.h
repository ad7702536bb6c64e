#pragma once
// The goods pickers of sales documents and sales orders without their widgets: which goods
// are listed, how one goods item is staged (repeat and stock questions, customer price,
// cost), how a staged row is corrected, and the one insert of the staged rows into the
// document's lines. The kind decides what differs: sales keep to the stock rules and write
// every line column; orders list all goods, stage without a stock check and write fewer
// columns; returns list all goods (or only those the customer bought from the warehouse),
// stage without tax or checks and write return lines.
#include <QList>
#include <QString>
#include <QVariantList>

#include "document/staging.h"

struct TDocSpec;

// Gift: only gift goods (g_iszp) with a stock row in the warehouse, staged as "(赠品)" lines
// without price, in the base unit, at their cost, one at a time.
enum class SalesPickKind { Sale, Order, Return, Gift };

struct TSalesPickContext {
  SalesPickKind kind = SalesPickKind::Sale;
  const TDocSpec* spec = nullptr;  // numbering and line table; unset: the kind's own (sales, returns)
  QString number;                  // the entry tab's shown number, or the pending document
  bool pending = false;
  QString warehouseSn, customerSn;
  QString date;  // the document date, yyyy-MM-dd

  const TDocSpec& docSpec() const;
};

inline const QString kPickTooMany = QStringLiteral("批量添加不能超过300行！");
inline const QString kPickQtyNotPositive = QStringLiteral("默认添加数量必须大于0！");
inline const QString kPickAskRepeat = QStringLiteral("该商品已添加，需要重复添加吗？");
inline const QString kPickNoStock = QStringLiteral("库存数量小于销售数量，不能销售！");
inline const QString kPickAskNegativeStock = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
inline const QString kPickAskSaveStaged = QStringLiteral("所选商品还未保存，是否保存？");
inline const QString kPickAskDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
inline const QString kPickAskDeleteAll = QStringLiteral("您确定要删除当前全部商品吗！");

// Filters of the goods list: "显示当前客户的商品" and "显示当前仓库的商品".
struct TPickListFilter {
  bool customerOnly = false;
  bool warehouseOnly = false;
  QString classSn;  // "商品列表": only goods of this class (empty: every class)
};
// The goods classes below the root (gc_key, gc_name, gc_pid, gc_sn) in tree order.
QString PickClassTreeSql();
// The goods list (id, g_sn, g_name, g_jm, g_sptm, dw_name, gg_name, color_name, g_sj, kc_sl
// as the stock in the document's warehouse), most sold first; its bound values go to *params.
QString SalesPickListSql(const TSalesPickContext& ctx, const TPickListFilter& f, QVariantList* params);

// Whether the goods is already staged by the operator or on a line of the document; the
// document's draft lines count only when they are the operator's unless anyOperator.
bool GoodsAlreadyPicked(const TSalesPickContext& ctx, const QString& goods, bool anyOperator);

// The answers of one pick action to the repeat and the stock question, kept for the rest
// of a multiple pick.
enum class PickAnswer { None, Refused, Accepted };
struct TPickAnswers {
  PickAnswer stock = PickAnswer::None;
  PickAnswer repeat = PickAnswer::None;
};

// Stages one goods item with its stock in the warehouse at the customer's price and the
// default quantity, after the repeat and (sales) stock checks. Returns whether it was staged.
bool StageSalesGoods(const TSalesPickContext& ctx, const QString& goods, double stock, double qty, TPickAnswers* a);

struct TPickRow {
  QString goods;
  double stock = 0;
};
// "加入所选商品" with several rows: more than 300 and a default quantity not above 0 are
// refused; every row is staged in order under one set of answers. Returns how many.
int StageSalesBatch(const TSalesPickContext& ctx, const QList<TPickRow>& rows, double qty);

// A typed correction of a staged row of the operator ("ts_dj", "ts_taxdj", "ts_sl",
// "ts_dzl"). A discount below the minimum is shown and reset to none. Returns false, writing
// nothing, for text that is not a number or a row that is not the operator's.
bool EditStagedSalesRow(qint64 id, const QString& column, const QString& text);

// The staging list of the operator (g_name, dw_name, gg_name, color_name, ts_* and zhj the
// discounted price), newest first; one bound value: the operator.
QString SalesStagingSql();

// Confirmation: every staging row of the operator, in staging order, becomes one line of
// the document in one statement, and the staging rows are cleared. For the entry tab a
// number another operator uses is replaced first (all the operator's drafts move along);
// for a pending document the lines become its operator's and its amounts are recomputed.
// Returns the number the lines carry (empty when a pending document was refused).
QString TransferSalesStaging(const TSalesPickContext& ctx);
