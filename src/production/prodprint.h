#pragma once
// Printing of bills of materials ("cppl") and production plans ("plan"): the template, its
// variables and the lines as the data set every template reads.
#include <QString>

class TReport;

// The shown bill of a product: code, name and 规格型号 of the product with the company.
void PrepareBomPrint(TReport& report, const QString& product);

// The plan being entered takes its header from the entry tab; a saved plan from its header.
struct TPlanEntryPrint {
  QString dept, handler, date, deliveryDate, note, orderNo;
};
// Every product line of the plan with each of its material lines; zsl and zcb the sums of the
// plan's planned quantities and total costs.
void PreparePlanPrint(TReport& report, const QString& number, const TPlanEntryPrint* entry = nullptr);

// Processing orders: "cpjgd" with the cost right, else "cpjgd2" (no costs); the lines are every
// product line with each of its material lines. A draft takes warehouse, handler, date,
// department and note from the entry tab; a saved document from its header.
struct TProcessingEntryPrint {
  QString warehouse, handler, date, dept, note;
};
void PrepareProcessingPrint(TReport& report, const QString& number, const TProcessingEntryPrint* entry = nullptr);

// Requisitions, returns and scrap documents by the number's prefix: "bmlyd", "bmthd", "bmbfd"
// with the cost right, else the same name + "2". A draft takes warehouse, handler, date,
// department and note from the entry tab; a saved document from its header.
struct TRequisitionEntryPrint {
  QString warehouse, handler, date, dept, note;
};
void PrepareRequisitionPrint(TReport& report, const QString& number, const TRequisitionEntryPrint* entry = nullptr);

// Production receipts ("scrkd") and returns ("sctkd"), with the cost right, else the same name
// + "2". A draft takes its header from the entry tab; a saved document from its header.
struct TProductionEntryPrint {
  QString warehouse, handler, date, dept, note;
};
void PrepareProductionReceiptPrint(TReport& report, const QString& number, const TProductionEntryPrint* entry = nullptr);
