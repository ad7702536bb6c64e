#pragma once
// The sales order (kind XD) on the document kit: its description, saving, the approval that
// prepares the lines for delivery tracking, the pending commands, approval cancelling, void,
// barcode entry, the header change and the statements of the order window's lists. No
// widgets: the window TF_Spdd gathers its fields and calls these.
//
// Delivery link: approval gives every order line id2 = its own id; sales lines taken from
// the order carry that value in id3, and posting (un-posting) a sale raises (lowers) the
// order line's delivered quantity ls_cksl through it.
#include <QList>
#include <QString>

#include "document/docflow.h"
#include "document/docspec.h"
#include "sales/salesdoc.h"

const TDocSpec& SalesOrderSpec();

// What the entry tab holds when the operator saves.
// The date is the order date, yyyy-MM-dd.
struct TOrderHeaderInput : TSalesEntryHeader {
  QString deliveryDate;  // promised delivery, yyyy-MM-dd
  int settleMode = 0;    // 0 by the amount received, 1 rest to the receivables
  QString originalNo;
};

// "保存(F5)": the refusals, the confirmation, then one transaction that writes the header
// and approves it at once with ApproveOnSave, or logs the pending order.
TSaveResult SaveSalesOrder(const TOrderHeaderInput& in);

// Approval of the header with that id, inside the caller's transaction: approver and date,
// stray pending copies of the number deleted, every line linked for delivery tracking. The
// delivered quantity of a line is what the approved sales carrying its link hold (0 for a
// new order), so that an order approved again after its approval was cancelled cannot be
// delivered a second time. Returns the number.
QString ApproveSalesOrderHeader(qint64 headerId, const QString& approver);
ApproveOutcome ApproveSalesOrderNumber(const QString& number);
QStringList ApproveAllSalesOrders(const QList<TListedDoc>& docs);

// The receivable of the entry tab: ls_zje of the number's lines bar the pseudo goods.
double SalesOrderDue(const QString& number);
// Recomputes a pending order's amounts from its lines.
void RecomputeSalesOrderHeader(const QString& number);

// Cancels the approval of an approved order (needs xsgl 20): pending again, approver and
// date cleared, production plan rows filed under the number deleted when planning is on;
// its lines keep their delivered quantities. False with a message shown when refused.
// Refused, naming the sale, while a sales line (draft, pending or approved) was taken from one
// of the order's lines (its id3).
bool CancelSalesOrderApproval(const QString& number);
// The number of the first sales document with a line taken from one of the order's lines, or
// empty.
QString SalesOrderLinkedSale(const QString& number);
// Voids (or restores) an approved order; needs the order approval or cancel right.
bool SetSalesOrderVoid(const QString& number, bool makeVoid);

// Barcode entry of the entry tab: one line of quantity 1 in the unit of the code.
TScanResult ScanSalesOrderBarcode(const QString& code, const QString& shownNumber, const QString& warehouseSn,
                                  const QString& date, bool refuseDuplicates);

// The header change of a pending order. A new date gives it a number of that day, which
// its header and all its lines (of every operator) take. Returns the number it carries
// afterwards; refusals (a goods without stock row in the warehouse, the order gone) raise
// an AppError with the message and change nothing.
struct TOrderHeaderChange {
  QString number, loadedDate;  // as the dialog loaded them
  QString date, customerSn, warehouseSn, clerkSn, note;
};
QString ChangeSalesOrderHeader(const TOrderHeaderChange& c);
// A number no order nor order line carries yet for the date.
QString FreshSalesOrderNumber(const QString& date);
// The goods of the order that has no stock row in the warehouse ("" when none).
QString GoodsMissingInWarehouse(const QString& number, const QString& warehouseSn);

// Statements of the window's lists.
QString SalesOrderDraftLinesSql();  // number, operator
QString PendingSalesOrdersSql(bool descending, bool restrictToWarehouses);
QString SalesOrderLinesSql();       // number
// The query tab: approved orders (or their lines) of a period, the whole last day included.
struct TOrderQuery {
  QString from, to;     // yyyy-MM-dd
  QString warehouseSn;  // "-1" or empty: every warehouse the operator may see
  QString key;
  bool showVoid = false;
  bool details = false;
};
class TQuery;
void OpenSalesOrderQuery(TQuery& q, const TOrderQuery& filter);

// The print variables of the order being entered, from the entry tab: company, customer,
// the header as typed, the amounts with their capital figures, the customer's balance
// (an order moves none, so before and after are the same), no approver.
TPrintVars SalesOrderEntryPrintVars(const TOrderHeaderInput& in);

// The print template of an order: with prices for those who may see them.
QString SalesOrderTemplate();
