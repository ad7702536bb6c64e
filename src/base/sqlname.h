#pragma once
// Table and column names are written into statement text, so they must be names the code
// itself supplies. These checks catch a caller that passes anything else (a programming
// fault) before it reaches the database.
#include <QString>

// The name itself when it is a plain SQL identifier (letters, digits, '_', optionally one
// "alias." prefix); otherwise an AppError.
QString SqlName(const QString& name);

// An order-by list of plain identifiers, each optionally followed by asc/desc, separated by
// commas; otherwise an AppError.
QString SqlOrderBy(const QString& orderBy);
