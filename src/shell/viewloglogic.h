#pragma once
// The operation log viewer: the filter of the log rows and the whole-log clearing.
#include <QDate>
#include <QString>

class TQuery;

// Opens the query on the log rows from `from` (yyyy-MM-dd, 00:00:00) up to the whole of
// `to` (through 23:59:59), whose note or operator contains the text (trimmed and passed
// through SanitizeText; empty = all), newest first.
void SearchLog(TQuery& query, const QDate& from, const QDate& to, const QString& text);

// Clears the whole log ("清空"): refused without right qtcz 13, nothing when the list is
// empty, otherwise asks first. True when the log was cleared.
bool ClearLog(bool listEmpty);
