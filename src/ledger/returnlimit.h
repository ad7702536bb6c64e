#pragma once
// What is left to return of a sale, counted over the approved returns of the till and the back
// office alike; a supplier return of a receipt no longer approved.
#include <QMap>
#include <QString>

// What is left to return of a sale per goods and unit (key "g_sn|dw_name"): what it sold less
// the lines of every approved return that names it (till and back office alike), leaving out
// the return `except`.
QMap<QString, double> SaleLeftToReturn(const QString& sale, const QString& except = {});
// The first sale of which the return takes back more of one goods than is left of it ("" when
// none), in base units over the approved returns of the till and the back office; a sale that
// is not approved (cancelled meanwhile) has nothing left to return. Asked inside
// the till's write of a return and inside every back-office approval of one (ApproveSalesReturn).
QString ReturnBeyondSale(const QString& returnNo);
inline const QString kReturnBeyondSale = QStringLiteral("退货数量不能大于销售数量！");

// The receipt a supplier return names as its source that is no longer approved ("" when each
// one is): a receipt cancelled since the return copied it brought nothing in. Asked inside
// every approval of a supplier return (ApprovePurchaseReturn) and by its window before.
QString ReceiptNotApprovedForReturn(const QString& returnNo);
inline const QString kReceiptNotApprovedForReturn = QStringLiteral("该进货单未审核，不能退货！");
