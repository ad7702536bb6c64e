#pragma once
// The statements of the outsourcing query: approved orders, receipts and material adjustments,
// what is still to be received, and the totals by department and by processor, each view with
// the list under it. Every typed value is bound; text filters match literally.
#include <QDate>
#include <QString>

#include "document/docquery.h"

struct TWfcxFilter {
  QDate from, to;
  QString supplier;       // processor serial the lists keep to; empty: all
  QString goods;          // goods text
  QString orderNo;        // order number text
  QString dept;           // department serial; empty or "-1": all
  bool showAll = false;   // pending views: fully received lines too
  QString boundOperator;  // warehouse binding: only warehouses listing this operator (empty: off)
};

enum class WfcxTab { Orders = 0, Receipts = 1, Adjustments = 2, Departments = 3, Processors = 4 };

// The operator serial the warehouse binding restricts to, or "" when it is off for this operator.
QString WfcxBoundOperator();

// The statement of one view: orders (0 documents, 1 material summary, 2 material rows),
// receipts (0 documents, 1 pending summary, 2 pending lines), adjustments (0 documents,
// 1 summary, 2 lines), departments and processors (0 by product, 1 by material).
TQueryStatement WfcxStatement(WfcxTab tab, int view, const TWfcxFilter& f);

// Lists under the views.
// The order line's material rows, then those of approved adjustments naming the order and product.
TQueryStatement WfcxOrderMaterials(const QString& orderNo, const QString& product);
// Every order material row and adjustment row of the material in the range.
TQueryStatement WfcxMaterialRows(const QString& material, const TWfcxFilter& f);
// The open order lines of one pending group (the "all" check box does not apply).
TQueryStatement WfcxPendingLines(const QString& product, const QString& dept, const QString& supplier,
                                 const TWfcxFilter& f);
// The lines of one adjustment.
TQueryStatement WfcxAdjustmentLines(const QString& adjustmentNo);
// Every adjustment line of the material in the range.
TQueryStatement WfcxAdjustmentMaterialRows(const QString& material, const TWfcxFilter& f);
// The counted order lines of a product for a department (byProcessor false) or a processor.
TQueryStatement WfcxStatLines(bool byProcessor, const QString& key, const QString& product, const TWfcxFilter& f);
// The material rows and adjustment lines of a material for a department or a processor.
TQueryStatement WfcxStatMaterialRows(bool byProcessor, const QString& key, const QString& material,
                                     const TWfcxFilter& f);
