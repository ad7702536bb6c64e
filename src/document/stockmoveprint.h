#pragma once
// Printing a stock-move document: the draft of the entry tab (header values as entered) or a
// saved document (header values from the database), one template per side ("spck", "cgrk",
// "cprkd") reading the lines as the data set the side names ("frxDBDataset1" unless it names one).
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "document/stockmove.h"
#include "print/printvars.h"

class TReport;

// Header values of the draft being entered.
struct TStockMoveEntryPrint {
  QString partnerSn;
  QString partnerText;
  QString warehouseText;
  QString date;
  QString note;
  QString clerkText;
};

QString StockMoveTemplateName(const TStockMoveSide& side);
// The template of one of the window's lists ("dsh", "djb", "hzb", "mxb").
QString StockMoveListTemplateName(const TStockMoveSide& side, const QString& list);
// Lines of the number (all operators'), each with its source line's price.
QString StockMovePrintLinesSql(const TStockMoveSide& side);
// entry: the draft's values; null: the saved header's.
TPrintVars StockMovePrintVars(const TStockMoveSide& side, const QString& number, const TStockMoveEntryPrint* entry);
// A list of the window ("dsh" pending, "djb" documents, "hzb" summary, "mxb" details) in its
// template, the rows as shown; the query lists carry their date range.
void PrepareStockMoveListPrint(TReport& report, const TStockMoveSide& side, const QString& list, const QStringList& fields,
                               std::vector<QVariantList> rows, const QString& from = {}, const QString& to = {});
// Template, lines in the print query and variables.
void PrepareStockMovePrint(TReport& report, const TStockMoveSide& side, const QString& number,
                           const TStockMoveEntryPrint* entry);
