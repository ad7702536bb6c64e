#pragma once
// Open lines of approved sales orders taken into the sales document being entered: a whole
// order (replacing the draft) or chosen order lines (appended). Each sales line keeps its
// order line's identity in id3; posting the sale counts it as delivered on the order. An
// order line never gives more than its open rest: what was ordered less what approved sales
// delivered and less what unapproved sales already hold of it. Every import is one
// transaction; a refused one writes nothing.
#include <QList>
#include <QString>

class TQuery;

// The order a sales header is filled from after an import.
struct TOrderImportHeader {
  QString orderNo, customerSn, customerName, warehouseSn, warehouseName, clerkName, account, note;
  int settleMode = 0;
};

struct TOrderImportResult {
  bool imported = false;
  QString number;   // the sales number the lines carry (a fresh one when the shown one was taken)
  int lines = 0;
  QString message;  // why nothing was imported
  TOrderImportHeader header;
};

// originalQty: the ordered quantity instead of the open rest ("导入单据的原始数量").
TOrderImportResult ImportSalesOrder(const QString& orderNo, const QString& salesNumber, const QString& salesDate,
                                    bool originalQty);
TOrderImportResult ImportSalesOrderLines(const QList<qint64>& orderLineIds, const QString& salesNumber,
                                         const QString& salesDate, bool originalQty);

// The dialog's lists: approved, valid orders of a period (with showDone also those without
// an open line); their lines; open lines of valid approved orders.
struct TOrderImportFilter {
  QString from, to, key;
  bool showDone = false;
};
void OpenImportableOrders(TQuery& q, const TOrderImportFilter& f);
void OpenImportableLines(TQuery& q, const TOrderImportFilter& f);
void OpenOrderLinesForImport(TQuery& q, const QString& orderNo);
