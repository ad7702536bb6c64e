#pragma once
// Printing purchase orders: the order being entered (variables from the entry tab) and a
// stored one (variables from the database). The template follows the operator's right to
// see cost prices; there is no print-selection dialog for orders.
#include <QString>

#include "print/printvars.h"

class TReport;
class QWidget;
struct TPurchaseOrderInput;

QString PurchaseOrderTemplate();
TPrintVars PurchaseOrderEntryPrintVars(const TPurchaseOrderInput& in);
// Loads the template and the draft lines with the entry tab's variables (AppError when the
// template is missing: nothing is printed then).
void PreparePurchaseOrderEntryPrint(TReport& report, const TPurchaseOrderInput& in);
// The stored order in the preview.
void PreviewStoredPurchaseOrder(const QString& number, QWidget* parent);
// The print on save: the stored order on the default printer, without dialogs.
void PrintSavedPurchaseOrder(const QString& number);
