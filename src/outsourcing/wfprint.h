#pragma once
// What the outsourcing windows print alike: the processor's facts on a document, a stored
// document shown by its template, and the pending list.
#include <functional>

#include <QString>

class QWidget;
class TDataGrid;
class TReport;
struct TPrintVars;

// ghsName, ghsLxr, ghsTele, ghsAddress of the processor picked (PickSupplierSn).
void SetProcessorPrintVars(TPrintVars& v);
// A stored document of the kind, on base (with the cost-price right) or base + "2".
void ShowStoredOutsourcingDoc(QWidget* owner, const QString& number, const QString& base, const QString& kind);
// The pending list as shown, on the list template (its dataset of the same name); nothing when
// the list is empty.
void PrintOutsourcingPendingList(QWidget* owner, const TDataGrid* list, const QString& listTemplate);

// The header of the draft being entered.
struct TOutsourcingDraftHeader {
  QString number, handler, date, placeVar, place, note;
};
// The draft on base (with the cost-price right) or base + "2": the company, the header, what more
// sets, the processor, and the draft's lines of the kind.
void PrepareOutsourcingDraftPrint(TReport& report, const QString& base, const QString& kind,
                                  const TOutsourcingDraftHeader& h, const std::function<void(TPrintVars&)>& more = {});
