#pragma once
// Small pieces every document window's two tabs share: the entry tab's change of the
// document date, and the pending tab's list with the lines of its selected document.
#include <QList>
#include <QString>
#include <QVariantList>

#include "document/docflow.h"

class TDataGrid;
class TDateEdit;
struct TDocSpec;

// The entry tab's date changed: a day after today is asked first (No puts the accepted date
// back); a real change moves the operator's draft lines to a number of the new day. Returns
// whether the number changed (then *number holds the new one).
bool EntryDateChanged(const TDocSpec& spec, TDateEdit* date, QString* acceptedDate, QString* number);

// The number of the pending list's selected document; empty when the list is empty.
QString SelectedDocNumber(const TDataGrid* list, const QString& numberField);
// Reads the pending list again (its statement takes the search text as its one bound value)
// and puts the selection back on the document that had it.
void ReloadPendingList(TDataGrid* list, const QString& sql, const QString& searchText, const QString& numberField);
// The same for a statement with bound values of its own (search text, supplier, ...).
void ReloadPendingList(TDataGrid* list, const QString& sql, const QVariantList& params, const QString& numberField);
// The lines of the pending document (the statement takes its number), keeping the line.
void ShowPendingLines(TDataGrid* lines, const QString& sql, const QString& number);
// Every listed document with its date, in list order (for "审核全部").
QList<TListedDoc> ListedDocs(const TDataGrid* list, const QString& numberField, const QString& dateField);

// The supplier list searched by a text (one bound value: name, short code, code, telephone or
// address contain it), in code order.
QString SupplierSearchSql();
