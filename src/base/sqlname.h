#pragma once
// Table and column names are written into statement text, so they must be names the code
// itself supplies. These checks catch a caller that passes anything else (a programming
// fault) before it reaches the database.
#include <QString>
#include <QStringList>

// The name itself when it is a plain SQL identifier (letters, digits, '_', optionally one
// "alias." prefix); otherwise an AppError.
QString SqlName(const QString& name);

// An order-by list of plain identifiers, each optionally followed by asc/desc, separated by
// commas; otherwise an AppError.
QString SqlOrderBy(const QString& orderBy);

// ---- Searching typed text with LIKE ----
// Typed text is matched as text: its own % _ and \ are escaped with a backslash, and every
// LIKE that takes such a pattern carries "escape '\'" (LikeCond writes it).
QString LikeEscaped(const QString& text);
// "%text%": the text anywhere.
QString LikeContains(const QString& text);
// "text%": the text at the start.
QString LikeStartsWith(const QString& text);
// "<column> like ? escape '\'" for one bound pattern; column: a column or expression the code
// supplies (never input).
QString LikeCond(const QString& column);
// The columns' LikeCond joined with "or" in parentheses: one bound pattern per column.
QString LikeAnyCond(const QStringList& columns);

// ---- Operators bound to warehouses ----
// tzb_ckxx.ck_asn lists the serials of the operators allowed on a warehouse as "100001,100002,".
// The condition is true when the list holds the one bound serial as a whole entry; an empty
// serial matches no warehouse. column: the ck_asn column as the statement names it; serial:
// where the serial comes from, a bound value unless a column of the statement is named.
QString WarehouseOperatorCond(const QString& column = QStringLiteral("ck_asn"), const QString& serial = QStringLiteral("?"));
