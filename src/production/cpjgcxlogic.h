#pragma once
// The statements of the production query, without widgets: processing orders with their
// product and material lines, production receipts and returns, department requisitions,
// returns and scrap notes, the department statistics and the piece wages. Every typed value
// is a bound parameter matched literally; only approved documents are read.
#include <QDate>
#include <QString>

#include "document/docquery.h"

// The filter state the window keeps between searches.
struct TCpjgcxFilter {
  QDate from, to;
  QString key;        // the tab's key field
  QString key2;       // tab 2: the product key (key is the material key there)
  QString handlerSn;  // tab 1: the chosen handler; empty or "-1" for all
  QString deptSn;     // tabs 3 to 6: the department of the tab's own field; empty or "-1" for all
  int receiptKind = 0;    // tab 4: 0 all, 1 receipts, -1 returns
  QString requisitionKind;  // tab 5: "", "LY", "LT" or "LF"
  // Advanced filters of tabs 4 and 5, each applied only when set.
  QString warehouseSn, operatorName, classSn, advHandlerSn;
  int wageScope = 0;  // tab 6: 0 with a piece wage, 1 without, 2 all
};

// Tab 1: product lines ("单据表"; scrapOnly: the lines with a recorded scrap, "报废表").
TQueryStatement CpjgcxOrderLines(const TCpjgcxFilter& f, bool scrapOnly);
// Tab 1: the material lines of one order's product (stock row in the line's warehouse).
TQueryStatement CpjgcxOrderMaterials(const QString& number, const QString& product);
// Tab 1: per product and unit cost, with the product's stock over the operator's warehouses.
TQueryStatement CpjgcxProductSummary(const TCpjgcxFilter& f);
// Tab 1: the lines behind one summary row.
TQueryStatement CpjgcxProductSummaryRows(const TCpjgcxFilter& f, const QString& product, double unitCost);

// Tab 2: material summary per material, product, unit cost and warehouse; the detail view.
TQueryStatement CpjgcxMaterialSummary(const TCpjgcxFilter& f);
TQueryStatement CpjgcxMaterialDetails(const TCpjgcxFilter& f);

// Tab 3: 生产统计, 产品统计, 材料统计.
TQueryStatement CpjgcxProductionStats(const TCpjgcxFilter& f);
TQueryStatement CpjgcxProductStats(const TCpjgcxFilter& f);
TQueryStatement CpjgcxMaterialStats(const TCpjgcxFilter& f);
// Tab 3: the lines behind one 产品统计 row (its products made and the goods a breakdown gave) and
// behind one 材料统计 row (the material consumed and the raw material broken down, each
// breakdown one row naming the goods it gave), of the row's department and goods.
TQueryStatement CpjgcxProductStatRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods);
TQueryStatement CpjgcxMaterialStatRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods);

// Tab 4: production receipts (SC) and returns (ST), signed by sc_flag. view 0 documents,
// 1 summary per goods and department, 2 stock-ledger rows.
TQueryStatement CpjgcxReceipts(const TCpjgcxFilter& f, int view);
// The lines of one receipt or return (SC/ST), of one requisition, return or scrap note.
TQueryStatement CpjgcxReceiptLines(const QString& number);
TQueryStatement CpjgcxRequisitionLines(const QString& number);
// Tab 5: requisitions (LY), returns (LT) and scrap notes (LF); views as tab 4.
TQueryStatement CpjgcxRequisitions(const TCpjgcxFilter& f, int view);

// Tabs 4 and 5: the lines behind one summary row (goods and department; "-1" all departments).
TQueryStatement CpjgcxReceiptSummaryRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods);
TQueryStatement CpjgcxRequisitionSummaryRows(const TCpjgcxFilter& f, const QString& deptSn, const QString& goods);
// Tab 2: the material lines behind one summary row (material, product, unit cost, warehouse).
TQueryStatement CpjgcxMaterialSummaryRows(const TCpjgcxFilter& f, const QString& material, const QString& product,
                                          double unitCost, const QString& warehouse);

// Tab 6: piece wages; view 0 the lines, 1 per goods and department.
TQueryStatement CpjgcxWages(const TCpjgcxFilter& f, int view);

// The list template that prints a tab's view (tab and view numbered from 0 as the window
// numbers them); empty when the view has none.
QString CpjgcxListTemplate(int tab, int view);
// A stored document as the window shows it: its template (the "2" variant without the cost
// right) and the kind its variables and lines are read as, by the number's prefix. Empty
// template for a number of no production kind.
struct TCpjgcxDocPrint {
  QString templateName, kind;
};
TCpjgcxDocPrint CpjgcxDocPrint(const QString& number, bool canSeeCost);

// What the scrap dialog shows of an approved order's product line.
struct TCpjgScrapFacts {
  QString goods, name, spec, unit, department, color, note;
  double produced = 0;
};
TCpjgScrapFacts CpjgScrapFacts(qint64 lineId);

// The height of a tab's bottom detail panel for a window height.
int CpjgcxDetailPanelHeight(int windowHeight);
