#pragma once
// The one limit every return of a sale shares, at the till and in the back office.
#include <QMap>
#include <QString>

// What is left to return of a sale per goods and unit (key "g_sn|dw_name"): what it sold less
// the lines of every approved return that names it (till and back office alike), leaving out
// the return `except`. Till and back-office returns share this one limit, whichever comes first.
QMap<QString, double> SaleLeftToReturn(const QString& sale, const QString& except = {});
// The first sale of which the return takes back more of one goods than is left of it ("" when
// none). Asked inside every write that approves a return.
QString ReturnBeyondSale(const QString& returnNo);
inline const QString kReturnBeyondSale = QStringLiteral("退货数量不能大于销售数量！");
