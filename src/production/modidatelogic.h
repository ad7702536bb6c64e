#pragma once
// Changing the header of a pending production document (requisition, return, scrap, production
// receipt or return, processing order): date with its number, warehouse, department, handler
// and note, in one transaction after the checks.
#include <QString>

struct TDocSpec;

// The kind of a pending production document by its number's prefix; nullptr for another.
const TDocSpec* ProductionDocSpecOf(const QString& number);

struct TProductionHeader {
  QString number, date, warehouse, dept, handler, note;
};
// The pending document's header as stored; an empty number when there is none.
TProductionHeader PendingProductionHeader(const QString& number);
// The number the dialog shows for a date: the opening number on the opening date, else the next
// free number of that day.
QString ProductionHeaderNumberFor(const QString& openingNumber, const QString& openingDate, const QString& date);

inline const QString kModiDateNoChoice = QStringLiteral("请选择仓库、部门和经办人！");
// "保存(F5)": the refusals (a list without a choice; requisitions and production returns: a goods
// without a stock row in the chosen warehouse, even with negative stock allowed, and the stock
// check, asked with negative stock allowed), then in one transaction: the date with a number free
// in the header and every line table (lines follow), the warehouse, department, handler and note,
// and for a processing order the product lines without material lines costed again at the new
// warehouse and date. Returns the number the document carries ("" when nothing changed; the
// refusal or failure was shown).
QString ChangePendingProductionHeader(const QString& openingNumber, const TProductionHeader& to);
