#pragma once
// The financial statements, computed on demand from the ledgers: partners that owe or are
// owed money with their ledger rows, the operating statement (period and all time) with the
// rows behind each line, the statement of assets and liabilities as of a day, and the chart
// data. Statement and pie lines are the operator's scratch rows of tzb_tempspxf.
#include <QDate>
#include <QString>
#include <QVariantList>

void PartnerBalancesSql(const QString& key, QString* sql, QVariantList* params);
// filter: 0 every row, 1 rows still owed, 2 rows settled.
void PartnerLedgerSql(const QString& partnerSn, bool supplier, const QDate& from, const QDate& to, int filter,
                      QString* sql, QVariantList* params);

// Builds the operator's statement lines (cleared first).
void BuildOperatingStatement(const QDate& from, const QDate& to);
void BuildAssetStatement(const QDate& day);
// The operator's lines ordered by code: g_sn, ts_note, ts_dj, ts_zje.
void StatementLinesSql(QString* sql, QVariantList* params);
// The rows behind a line (caption as shown, code); false for the total lines, which load nothing.
bool LineDetailSql(const QString& caption, const QString& code, const QDate& from, const QDate& to, QString* sql,
                   QVariantList* params);

// Charts. Months are "yyyy-MM"; pies are built into the operator's scratch rows.
void BuildIncomePie(const QString& fromMonth, const QString& toMonth);
void BuildExpensePie(const QString& fromMonth, const QString& toMonth);
// Rows js_rq (yyyy-MM) and xslr.
void MonthlyProfitSql(const QString& fromMonth, const QString& toMonth, QString* sql, QVariantList* params);
void MonthlyExpenseSql(const QString& fromMonth, const QString& toMonth, QString* sql, QVariantList* params);
// "2024" and "3" -> "2024-03".
QString MonthText(int year, int month);
