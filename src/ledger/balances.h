#pragma once
// Running balances of the partner ledger (tzb_ysyfk), the invoice ledger (tzb_fpdjb) and the
// cash journal (tzb_xjyh). Rows are ordered by their date text, then by id; every writer and
// deleter recomputes the balances of one partner or account from the date of its change on.
#include <QString>

// k_ljje of the partner's last row with k_rq on or before the date (and, with a row id other
// than "0" or empty, an id below it); "0" when none.
QString GetPartnerBalance(const QString& partner, const QString& type, const QString& rowId, const QString& date);
// The partner's balance after its last row, rounded to TotalsDecimals; "0" when none.
QString GetPartnerBalanceNow(const QString& partner, const QString& type);
// Recomputes k_ljje of the partner's rows from the date on and stores the final balance in
// kh_lwje (type "kh") or ghs_lwje (type "ghs").
void RecalcPartnerBalances(const QString& partner, const QString& type, const QString& date);

// fp_ljje of the last approved invoice-ledger row on or before the date; "0" when none.
QString GetInvoiceBalance(const QString& partner, const QString& type, const QString& rowId, const QString& date);
void RecalcInvoiceBalances(const QString& partner, const QString& type, const QString& date);

// xj_ljje of the account's last approved row; "0" when none.
QString GetAccountBalance(const QString& account);
void RecalcAccountBalances(const QString& account, const QString& date);
