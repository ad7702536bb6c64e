#pragma once
// Printing purchase receipts: the receipt being entered (variables from the entry tab), a
// stored receipt (variables from the database), every listed receipt in one run, and the
// print on save. The template is PurchaseTemplate, or the one the operator's cost-price
// right allows when none is chosen.
#include <QString>
#include <QStringList>

#include "print/printvars.h"

class TReport;
class QWidget;
struct TPurchaseHeaderInput;
struct TPurchaseReturnInput;

QString PurchaseTemplateName();
// The print-selection dialog when ChoosePurchasePrintFormat is on, then the template to load.
QString ChoosePurchaseTemplate(QWidget* owner);

// The variables of the receipt being entered.
TPrintVars PurchaseEntryPrintVars(const TPurchaseHeaderInput& in);

// Loads the template and the lines of the number with the entry tab's variables.
void PreparePurchaseEntryPrint(TReport& report, const TPurchaseHeaderInput& in, const QString& templateName);
// Loads the template and the lines and variables of the stored receipt.
void PrepareStoredPurchasePrint(TReport& report, const QString& number, const QString& templateName);

// Continuous printing of the listed receipts (asks first); returns how many were printed.
int PrintPurchaseList(const QStringList& numbers);
// The print on save: the stored receipt on the default printer, without dialogs.
void PrintSavedPurchase(const QString& number, QWidget* owner);

// Returns: PurchaseReturnTemplate, or the one the operator's cost-price right allows.
QString PurchaseReturnTemplateName();
// Loads the template and the lines and variables of the stored return.
void PrepareStoredPurchaseReturnPrint(TReport& report, const QString& number);
// Continuous printing of the listed returns (asks first); returns how many were printed.
int PrintPurchaseReturnList(const QStringList& numbers);
// Continuous printing of a list of receipts and returns (asks first): each in its kind's
// template, receipts without the print-format question. Returns how many were printed.
int PrintPurchaseAndReturnList(const QStringList& numbers);

// The variables of the return being entered (amounts as shown, positive) and its print:
// the return template, its lines and those variables.
TPrintVars PurchaseReturnEntryPrintVars(const TPurchaseReturnInput& in);
void PreparePurchaseReturnEntryPrint(TReport& report, const TPurchaseReturnInput& in);

// A scheduled receipt viewed from the scheduling window: template "cgpd", the receipt's lines,
// its header with supplier, warehouse, handler and the schedule's note.
void PreparePurchasePlanPrint(TReport& report, const QString& number);
