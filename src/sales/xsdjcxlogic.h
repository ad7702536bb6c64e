#pragma once
// The sales document query without widgets: the statements of its views over the approved
// sales, exchanges and customer returns, the daily figures of its chart, and the checks and
// writes of its actions (collection, whole-document return).
#include <QDate>
#include <QList>
#include <QString>

#include "document/docquery.h"

// The filters of one search.
struct TSalesQueryFilter {
  QDate from, to;
  bool byApproval = false;  // compare the approval date ("审核日期") instead of the document date
  bool ascending = false;   // "顺序"; "倒序" (newest first) otherwise
  QString key;              // the search text (contained in the searched columns)
  QString kind;             // "" all, "xs" sales, "xt" returns, "qk" documents with an open balance
  QString warehouse;        // ck_sn, or empty
  QString operatorName;     // a_name, or empty
  QString goodsClass;       // gc_sn prefix, or empty
  bool operatorBinding = true;  // false: the bound operator's warehouses do not narrow (the daily mail)
};

// One row per approved document (XS, XH, XT) with the columns of the document list.
TQueryStatement SalesDocListSql(const TSalesQueryFilter& f);
// One row per goods item with its sums over the ledger rows of the range.
TQueryStatement SalesGoodsSummarySql(const TSalesQueryFilter& f);
// The ledger rows of the range, with profit rate and the customer's contact.
TQueryStatement SalesDetailSql(const TSalesQueryFilter& f);
// The ledger rows of one goods item under the same filters (the list under the summary).
TQueryStatement SalesGoodsRowsSql(const TSalesQueryFilter& f, const QString& goodsSn);
// The posted ledger rows of one document (the list under the document list).
TQueryStatement SalesDocLinesSql(const QString& number);

// One day of the chart.
struct TSalesDay {
  QString day;  // "yyyy-MM-dd"
  double qty = 0, amount = 0, profit = 0;
};
// The sales and returns per document day of the range (the search text applies).
QList<TSalesDay> SalesChartDays(const TSalesQueryFilter& f);
// The approved sales of one goods item per day of the range, the last day whole.
QList<TSalesDay> SalesGoodsChartDays(const QDate& from, const QDate& to, const QString& goodsSn);

// Whether money is still to be collected on a listed document: a sale while the amount due
// exceeds what was paid, discounted and collected; a return while money is still to be
// refunded (its amounts are negative). Never for an exchange.
bool SalesDocNeedsCollection(const QString& number, double due, double paid, double discount, double collected);

// Whole-document return of a sale. Refusal text, empty when the sale may be returned whole.
QString WholeReturnRefusal(const QString& saleNo);
// Refusal of a return of a sale the books do not hold as approved (pending, its approval taken back).
inline const QString kSaleNotApprovedForReturn = QStringLiteral("该销售单未审核，不能退货！");
// The sale's header fields the return form takes over.
struct TWholeReturnSource {
  QString saleNo, customerSn, customerName, warehouseName, clerkName, note, invoiceNo;
  double due = 0, paid = 0, invoiceAmount = 0;
};
// False when the sale (with its customer, warehouse and handler) is not found.
bool ReadWholeReturnSource(const QString& saleNo, TWholeReturnSource& out);
// Copies every line of the sale, in entry order, into the return lines of returnNo under the
// current operator, quantities and amounts as they stand; lines of the same sale already
// copied into that return are replaced, so the lines are there once. Returns the count.
int CopySaleLinesToReturn(const QString& saleNo, const QString& returnNo);
