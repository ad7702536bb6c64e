#pragma once
// Returns at the till: the draft return lines of the cashier copied from an earlier till sale
// (at most what is left of it after earlier returns), their quantities, the refund rounded up
// to the till's settlement decimals, and the written return — an approved and posted XT
// document plus a till receipt with negative amounts — in one transaction. No widgets.
#include <QString>

// A fresh return number of today that no return, line or till record carries. The open
// return this till left (its staged lines and record) is dropped. The till records the number
// of its open return, as it does its open sale (tzb_lsxssptemp: the number, the cashier as
// a_name, the workstation as ls_bz), in the look-up that stages its lines, and removes the
// record when the return is written or dropped; every other program sees the number as taken.
QString InitPosReturn();

// The looked-up sale whose keys the return carries.
struct TPosReturnSale {
  QString sale, date, clerk, warehouse, customer, member;
};
// Looks the sale up and lists its lines as the return's lines, each at its sold quantity
// less what earlier returns of the sale took back (lines with nothing left are not listed).
// number may change to a fresh one when it is not free for this till (another till or cashier,
// or the back office under the same login, uses it); an earlier look-up's lines of this till
// under it are replaced. Raises an AppError with
// "该销售单不存在！" or the refusal of a sale paid with gift money; nothing changes then.
TPosReturnSale PosLookUpSale(QString& number, const QString& saleNumber);

// The draft lines: value number, cashier.
QString PosReturnLinesSql();
// Changes the quantity of one draft line ("" or the refusal, which leaves it as it was).
QString SetPosReturnQty(const QString& number, int lineId, double qty);

// The refund: the text amount rounded up to the decimals ("35.123" → "35.13" with 2).
QString PosRefundText(const QString& sumText, int decimals);
// The sum of the draft's line amounts as text ("0" without lines).
QString PosReturnSumText(const QString& number);

struct TPosRefund {
  double cash = 0, bank = 0, voucher = 0, alipay = 0, wechat = 0;
  QString note;
};
double PosRefundChange(double refund, const TPosRefund& p);
// Why the split cannot be accepted ("" when it can): an amount that is no number or below
// 0, a split below the refund, or card, voucher, WeChat Pay and Alipay parts above what the
// cash leaves of the refund (only cash gives change).
QString PosRefundRefusal(double refund, const TPosRefund& p);

// The refund of the cashier's draft: the line amounts rounded up to the till's settlement
// decimals, but never more than the customer paid for these goods — the sale's payment after
// its rounding-off and the cut of its due, shared over its goods in proportion (cut to the
// decimals), all that is left of it when the draft takes the sale's last goods back, and
// nothing beyond what earlier returns of the sale left.
double PosReturnRefund(const QString& number, const QString& sale);

// Writes the return (till lines and header, the approved XT document, its posting and the
// till mark on its stock rows) in one transaction. The part of the lines' amount that was
// not paid goes onto the return as a line of the pseudo goods, as on the sale. Refuses,
// writing nothing, the return of a sale that no longer stands (its approval was cancelled
// in the back office meanwhile: "该销售单不存在！"), a split PosRefundRefusal refuses, a refund above PosReturnRefund and
// quantities beyond what is left of the sale.
void PosWriteReturn(const QString& number, const TPosReturnSale& sale, double refund, const TPosRefund& pay);
// Deletes this till's staged lines of the number and its record of the open return; lines
// of the number that another till or the back office staged stay.
void DeletePosReturnLines(const QString& number);
