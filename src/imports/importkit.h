#pragma once
// What every Excel import shares: reading the first sheet of a workbook, reading number
// cells, the field mapping of the header-bound imports (catalogue tzb_import, column binding
// tzb_importchk, row list tzb_importdata, all kept apart per operator), the summary text and
// the template workbooks under "模板文件". No widgets.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "platform/excelread.h"

inline const QString kImportNotExcel = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
inline const QString kImportNoData = QStringLiteral("模板中没有数据，不能进行导入操作！");
inline const QString kImportFileFilter = QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls");

// The first sheet of the workbook. A file that is not a readable workbook (or has no sheet)
// raises AppError(kImportNotExcel); a password-protected workbook, a sheet over the reader's
// limits or content the reader does not support raise the reader's own message.
ExcelSheet ReadImportSheet(const QString& path);
// The same first sheet, read row by row from its file whenever its rows are gone through
// (for large sheets); errors as ReadImportSheet, told when it is opened.
ExcelRows OpenImportSheet(const QString& path);

// A cell read as a number: trimmed, full-width digits, signs and point taken as their ASCII
// forms. False for an empty cell, a text that is no finite number.
bool ImportNumber(const QString& cell, double* value);
// The cell's text trimmed of blanks, full-width blanks included.
QString ImportText(const QString& cell);

// "导入完毕\r\n\r\n共n条记录…"; the cancelled count is appended only when given (>= 0).
QString ImportSummary(int seen, int imported, int failed, int cancelled = -1);

// The counts of one run.
struct TImportCount {
  int seen = 0, imported = 0, failed = 0, cancelled = 0;
};

// Writes the template workbook fileName (under "模板文件" in the program folder) with the
// headers in its first row when it does not exist yet; returns its path.
QString EnsureImportTemplate(const QString& fileName, const QStringList& headers);

// ---------------------------------------------------------------- field mapping

struct TImportField {
  QString id, caption;
};
// The catalogue fields a target table offers, in catalogue order.
std::vector<TImportField> ImportCatalogue(const QString& table);

// Empties the operator's column binding.
void ClearImportBinding();
// Appends one binding row per header (sheet order) below the operator's rows: the field whose
// caption equals the header, ticked; unbound and unticked when none.
void BindImportColumns(const QString& table, const QStringList& headers);
// The operator's binding rows (id, i_sele, i_excelfield, i_fieldid, i_fieldname) in list order.
void ImportBindingSql(const QString& table, QString* sql, QVariantList* params);
// Ticks a binding row (keeping its field) or unticks it (clearing its field).
void SetImportColumnTicked(qint64 id, bool ticked);
// Binds a binding row to a catalogue field (by caption; an empty caption unbinds and unticks).
void SetImportColumnField(qint64 id, const QString& table, const QString& caption);

// The sheet columns bound to each field: the last binding row carrying a field decides.
// Only ticked rows bind.
class TImportColumns {
public:
  TImportColumns() = default;
  TImportColumns(const ExcelRows& sheet);
  bool bound(const QString& fieldId) const { return columns_.contains(fieldId); }
  // The raw cell of the field in the row; "" when unbound.
  QString cell(const QStringList& row, const QString& fieldId) const;

private:
  QHash<QString, int> columns_;
};

// ---------------------------------------------------------------- row list

// Empties the operator's row list.
void ClearImportRows();
// Appends a listed row (icon 1, not yet imported).
void AddImportRow(const QString& text, bool selected);
void ImportRowsSql(QString* sql, QVariantList* params);
// The ids of the operator's listed rows in list order.
std::vector<qint64> ImportRowIds();
bool ImportRowSelected(qint64 id);
void SetImportRowSelected(qint64 id, bool selected);
void SetAllImportRowsSelected(bool selected);
// Stores a row's result: icon 2 imported, 3 refused.
void SetImportRowResult(qint64 id, bool imported, const QString& text);

// What one listed row came to: imported or refused, with the text shown in the list.
struct TImportRowResult {
  bool imported = false;
  QString text;
};
// The run of a header-bound import, in one transaction: the sheet rows that were listed
// (listed(row) true) are paired in order with the operator's list rows; an unselected one
// counts as cancelled, a selected one is handed to importRow and its result stored in the
// list. AppError(kImportNoData) when nothing is listed.
TImportCount RunListedRows(const ExcelRows& sheet, const std::function<bool(const QStringList&)>& listed,
                           const std::function<TImportRowResult(const QStringList&)>& importRow);
