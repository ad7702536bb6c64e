#pragma once
// The line data of a printed document: the statement behind the data module's print
// query Q_GoodsPrin, which every document template reads through its data set
// "frxDBDataset1". The column names are the contract with the templates.
#include <QString>
#include <QVariantList>

struct TPrintSql {
  QString sql;          // empty for an unknown line kind
  QVariantList params;  // the document number (and the page size for page filling), bound
};

// The statement of the lines of one document for a line kind ("XS", "CJ", "XT", "PD",
// "khjh", …), ordered by PrintLineOrder where the kind follows it. Sales ("XS") and
// purchase receipts ("CJ") are filled to whole pages with blank rows when their
// lines-per-page setting is a number above 0; the blank rows are made by the statement
// itself (no work table is written) and always come after the lines. Writes one operation-log row
// naming the printed kind (an empty note for an unknown kind). A lines-per-page setting
// that is not a whole number raises an AppError.
TPrintSql BuildPrintLinesSql(const QString& number, const QString& lineKind);

// The log text of a line kind ("" when unknown).
QString PrintLogText(const QString& lineKind);
