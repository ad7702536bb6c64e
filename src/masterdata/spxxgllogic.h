#pragma once
// The goods window "商品信息管理": the goods query with its search, class and sort, the footer
// figures, the delete probe and delete, forbidding, class change, class matching, the sale-cost
// flag and the rows of the price-tag and goods-list prints. No widgets.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

struct GoodsListFilter {
  bool showForbidden = false;  // "显示禁用商品"
  QString search;              // text of the search field (Enter mode); "" = none
  QString classSn;             // goods of this class and its subclasses; "" = all
  QString sortField;           // a grid field of GoodsListSortFields(); "" = no ordering clause
  bool descending = false;
  bool defaultOrder = true;    // order by g_sn (ignored when sortField is set)
  QStringList fields;          // grid fields to read besides the keys; empty = every field
};

struct GoodsListRows {
  QStringList fields;
  std::vector<QVariantList> rows;
};

// The grid fields the goods list may be sorted by; anything else is refused.
const QStringList& GoodsListSortFields();
// The statement and its values for the filter (exposed for the benchmark and the tests).
QString GoodsListSql(const GoodsListFilter& f, QVariantList* params);
// Runs the goods query.
GoodsListRows LoadGoodsList(const GoodsListFilter& f);

// The as-you-type search: whether a row of the goods list matches the text (short code,
// name, code, specification, barcode or colour contains it, letter case ignored).
bool GoodsRowMatches(const QString& text, const QString& jm, const QString& name, const QString& sn,
                     const QString& gg, const QString& sptm, const QString& color);
// Drops the characters search fields refuse as they are typed.
QString StripSearchChars(const QString& text);

// Why the goods cannot be deleted ("" when it can): the built-in goods, or the number of the
// first document that uses it (purchase-receipt line, sales line, stock-ledger row other than
// an opening row, then any other document, order, plan or movement line).
QString GoodsDeleteRefusal(const QString& goodsSn);
// Whether a document uses the goods, with the number of the first one found (in the order above;
// "" for a row without a number).
bool GoodsHasBusiness(const QString& goodsSn, QString* docNo = nullptr);
// "已发生过业务，单据号：<number> " (or without the number when there is none), the middle of
// the refusals of the delete and the batch delete.
QString GoodsBusinessText(const QString& docNo);
// Deletes the goods with its barcodes, extra units, opening ledger rows, stock rows, bills
// of materials, quotations and reminders in one transaction, then its picture file. Raises an
// AppError with the refusal, having written nothing, when a document uses the goods by then.
void DeleteGoods(const QString& goodsSn);
// The same without the picture (its caller removes the pictures once its transaction stands);
// the current month's stock rows of the goods' warehouses follow the deleted stock.
void DeleteGoodsRows(const QString& goodsSn);

// Forbids (true) or allows (false) the goods; the built-in goods "00000000" is never allowed.
void SetGoodsForbidden(const QString& goodsSn, bool forbidden);
// Flips the forbidden state of every goods (by id) in one transaction.
void FlipGoodsForbidden(const QList<qint64>& ids);
// Gives the goods (by id) the class of the code; false when no class has the code.
bool ChangeGoodsClass(const QList<qint64>& ids, const QString& classSn);
// Gives every goods whose class code names no class the first class code there is.
void MatchGoodsClasses();
// Sets g_gdcbj of the goods (by id); returns the number changed.
int SetSaleCostFlag(const QList<qint64>& ids, bool on);

// Rows of the price-tag print: every goods column, the class name and the company short name
// as "company".
GoodsListRows PriceTagRowsSelected(const QList<qint64>& ids);
GoodsListRows PriceTagRowsAll(const QString& search, const QString& classSn, bool showForbidden);

// Report variables of the goods-list print: class name and company data, as plain data.
QList<std::pair<QString, QString>> GoodsListReportVariables(const QString& className);
