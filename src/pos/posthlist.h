#pragma once
// The till sales a return can be taken from: every till receipt of a date range (sales,
// returns and suspended sales alike) with its handler and warehouse, narrowed to the
// operator's warehouses when operators are bound to them and to a typed number, member name,
// card or key; the lines of one of them; and the match of the return window's goods filter.
// No widgets.
#include <QString>

class TQuery;

// Dates as yyyy-MM-dd; the end counts up to 23:59:59 of its day. Highest number first.
void OpenPosSaleList(TQuery& q, const QString& from, const QString& to, const QString& key);
// The lines of one listed receipt: value number.
QString PosSaleListLinesSql();

// Whether a return line shows under the goods filter: the text trimmed and upper-cased is
// empty, or found in the pinyin code, name, code or specification.
bool PosReturnLineMatches(const QString& filter, const QString& shortCode, const QString& name, const QString& code,
                          const QString& spec);
