#pragma once
// The opening stock of a goods item in a warehouse, as the goods entry, the goods import and the
// opening-stock window write it: the stock row, the current month's stock row and the opening
// stock-ledger row "qc" marked "期初建账", dated before any document. The caller runs it inside
// its own transaction and keeps the goods row (g_kc, prices) itself.
#include <QDate>
#include <QString>

// The marker text of an opening entry's ledger row (ghs_name).
inline const QString kOpeningEntryMark = QStringLiteral("期初建账");

struct TOpeningStock {
  QString goods;
  QString warehouse;
  double qty = 0;
  double cost = 0;       // cost price: kc_cbj, gl_dj, gl_pjjj
  double taxPrice = 0;   // gl_taxdj
};

// Writes the stock row (a new one: the caller makes sure there is none), adds the quantity and
// its value (rounded to the totals places) to the warehouse's row of today's month, and inserts
// the opening row, also for a quantity of 0. Returns the id of the opening row.
qint64 WriteOpeningStock(const TOpeningStock& entry);
// The opening row alone (its running figures are the entry's own: it is the first row).
qint64 InsertOpeningRow(const TOpeningStock& entry);

// The goods entry's form of it: the cost price is also the row's price with tax.
void WriteGoodsOpeningStock(const QString& sn, const QString& warehouse, double qty, double price);

// The date of the opening-stock ledger row: January 1st five years before today's year.
QString OpeningStockDate(const QDate& today);
