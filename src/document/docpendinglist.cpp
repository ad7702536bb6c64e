/*
 * Works on the grids and date field the caller passes in and keeps nothing between calls. The
 * reloads note the selected number, refill the grid and then look the number up among the new
 * rows; the search-text form only cleans its text and passes it on as the one bound value. An
 * empty number from SelectedDocNumber() stands for no selection.
 */
#include "document/docpendinglist.h"

#include "base/datamodule.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docspec.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QDate>

bool EntryDateChanged(const TDocSpec& spec, TDateEdit* dateEdit, QString* acceptedDate, QString* number) {
  const QString date = dateEdit->dateText();
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const TDocTexts& t = spec.texts;
  // The dates are compared as text, which follows the calendar only while both read yyyy-MM-dd:
  // "2024-10-02" > "2024-09-30".
  if (date > today && !AskYesNo(t.futureDate1 + date + t.futureDate2 + today + t.futureDate3)) {
    // Blocked so that putting the accepted date back is not signalled as another change.
    dateEdit->blockSignals(true);
    dateEdit->setDateText(*acceptedDate);
    dateEdit->blockSignals(false);
    return false;
  }
  if (date == *acceptedDate) return false;
  *acceptedDate = date;
  *number = RenumberForDate(spec, *number, date);
  return true;
}

QString SelectedDocNumber(const TDataGrid* list, const QString& numberField) {
  const int row = list->currentRow();
  return row < 0 ? QString() : list->value(row, numberField).toString();
}

void ReloadPendingList(TDataGrid* list, const QString& sql, const QString& searchText, const QString& numberField) {
  ReloadPendingList(list, sql, QVariantList{SanitizeText(searchText.trimmed())}, numberField);
}

void ReloadPendingList(TDataGrid* list, const QString& sql, const QVariantList& params, const QString& numberField) {
  const QString keep = SelectedDocNumber(list, numberField);
  TQuery q;
  OpenQuery(q, sql, params);
  FillGrid(list, std::move(q));
  for (int r = 0; r < list->rowCount(); ++r)
    if (list->value(r, numberField).toString() == keep) list->setCurrentRow(r);
}

void ShowPendingLines(TDataGrid* lines, const QString& sql, const QString& number) {
  TQuery q;
  OpenQuery(q, sql, {number});
  // The current line's id is an argument, so it is read before FillGrid replaces the rows.
  FillGrid(lines, std::move(q), CurrentRowId(lines));
}

QList<TListedDoc> ListedDocs(const TDataGrid* list, const QString& numberField, const QString& dateField) {
  QList<TListedDoc> docs;
  for (int r = 0; r < list->rowCount(); ++r)
    docs << TListedDoc{list->value(r, numberField).toString(), list->value(r, dateField).toString()};
  return docs;
}

QString SupplierSearchSql() {
  // The joined one-row select names the bound text k, so one placeholder serves every condition.
  // An empty or null text lists all suppliers.
  return QStringLiteral(
      "select id, ghs_sn, ghs_name, ghs_lxr, ghs_tele, ghs_address, gt_name from tzb_ghsxx "
      "cross join (select coalesce(?,'') as k) p where p.k='' or instr(coalesce(ghs_name,''),p.k)>0 or "
      "instr(upper(coalesce(ghs_jm,'')),upper(p.k))>0 or instr(coalesce(ghs_sn,''),p.k)>0 or "
      "instr(coalesce(ghs_tele,''),p.k)>0 or instr(coalesce(ghs_address,''),p.k)>0 order by ghs_sn");
}
