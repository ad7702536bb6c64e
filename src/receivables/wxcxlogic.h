#pragma once
// Scan-to-pay records without widgets: the rows the sales form's scan-to-pay dialog stored in
// tzb_wxfk, filtered by the time they were stored, a key (document number or operator) and the
// payment kind, with the fee in yuan; and the deletion of one record, which changes nothing else.
#include <QString>
#include <QVariantList>

enum class ScanPayKind { All, WeChat, Alipay };

struct TScanPayFilter {
  QString from, to;  // yyyy-MM-dd; the end runs to " 23:59:59" of its day
  QString key;       // part of the document number or the operator
  ScanPayKind kind = ScanPayKind::All;
};
struct TScanPaySql {
  QString sql;
  QVariantList params;
};

// Every column of the records plus xsje (total_fee / 100) and thje (refund_fee / 100), newest
// first. WeChat Pay also lists records without a trade type.
TScanPaySql ScanPayRecordsSql(const TScanPayFilter& f);

// Deleting a record needs the right to delete sales documents (xsgl 22): listing the records is
// a query right only. The refusal, or empty when the operator holds it.
inline const QString kScanPayNoDeleteRight = QStringLiteral("您没有权限删除微信支付宝付款信息！");
QString ScanPayDeleteRefusal();
// Deletes the record (refused without the right: returns the refusal).
QString DeleteScanPayRecord(qint64 id);
