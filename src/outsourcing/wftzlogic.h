#pragma once
// Outsourcing material adjustments (WT) and bulk receipts (WS rows with ws_shbz 1) without
// widgets: their kinds' descriptions, pickers' candidates and staging, line dialogs and saves.
// Every write is one transaction; questions are asked before it begins.
#include <QString>

#include "document/docflow.h"

class TQuery;

// ------------------------------------------------------------------ material adjustments

const TDocSpec& OutsourcingAdjustmentSpec();

// The material lines of the processor's approved open orders dated in the range (end date
// inclusive), whose material name, pinyin code, code or order number contains the key, newest
// line first. Fields: id, gl_djh, g_sn, g_name, pl_gsn, plname, pl_sl, pl_cb, pl_zsl, pl_note,
// ck_sn, de_name, zt.
void AdjustmentCandidates(TQuery& list, const QString& supplier, const QString& from, const QString& to,
                          const QString& key);

inline const QString kWftzZeroQty = QStringLiteral("物料数量不能为0！");
enum class WftzLineMode { Add, StageModify, Draft, Pending };
// The quantity dialog's OK: 0 refused; "add" stages the order material line (id) with the signed
// quantity; the other modes change the staged, draft or pending line (id). "" when written.
QString SetAdjustmentLine(WftzLineMode mode, qint64 id, double qty);
// The operator's staged lines, by id. Fields: id, gl_djh, g_sn, pl_gsn, g_name, pl_zsl, pl_cb, pl_zcb.
void AdjustmentStaged(TQuery& list);
// The picker's OK: the staged lines become lines of the draft (renumbered when another operator
// uses the number), or of the pending adjustment when pendingNumber is given. Returns the number.
QString CommitStagedAdjustment(const QString& number, const QString& date, const QString& pendingNumber = {});

struct TWftzInput {
  QString number, date;
  QString supplier;  // PickSupplierSn
  QString warehouseSn, warehouseText;
  QString handlerSn, handlerText;
  QString note;
};
inline const QString kWftzNoLines = QStringLiteral("单据中没有业务信息，不能保存！");
TSaveResult SaveOutsourcingAdjustment(const TWftzInput& in);

// Pending adjustments. Fields: id, gl_djh, wt_rq, ck_name, ghs_name, ghs_sn, u_name, a_name, wt_note.
QString AdjustmentPendingSql(bool boundToWarehouses);
QVariantList AdjustmentPendingParams(const QString& key, bool boundToWarehouses);
// Lines of an adjustment. Fields: id, g_sn, cpname, pl_gsn, g_name, gg_name, dw_name, pl_zsl, pl_cb, pl_zcb, gl_djh2.
QString AdjustmentLinesSql();

// ------------------------------------------------------------------ bulk receipts

const TDocSpec& OutsourcingBulkSpec();

// Products with lines on the processor's approved open orders, with the sums of those lines,
// without those staged or already in the receipt. Fields: g_sn, g_name, g_jm, gg_name, dw_name,
// color_name, wf_sl, wf_shsl, wf_dj, ghs_sn.
void BulkCandidates(TQuery& list, const QString& supplier, const QString& number, bool byClass = false,
                    const QString& classSn = {});
// The products of a bulk receipt without an open line on an approved order at their processor.
QStringList BulkProductsWithoutOpenLine(const QString& number);
inline const QString kWfshjzNoOpenLine =
    QStringLiteral("以下商品在该加工商处没有未完成的外发加工单，收货数量将不分配到外发加工单：\r\n\r\n");
struct TBulkStart {
  double sent = 0, received = 0, price = 0;  // sums and the lowest price over the open lines
  double returned = 0;                       // what material returns closed of those lines
  double cost = 0;                           // wf_cb of the first open line by order number
};
TBulkStart BulkLineStart(const QString& product, const QString& supplier);
// Whether a row of the pending bulk receipt takes more of its product than the processor's open
// lines still have open (sent less received and returned).
// drafts: the operator's draft rows count instead of the pending ones.
bool BulkAboveOpenRest(const QString& number, bool drafts = false);
// The approval's question naming the bulk products without an open line.
QString BulkNoOpenLineQuestion(const QStringList& products);

enum class WfshjzLineMode { StageAdd, StageModify, Draft, Pending };
struct TBulkLineInput {
  WfshjzLineMode mode = WfshjzLineMode::StageAdd;
  qint64 rowId = 0;
  QString number, product, supplier;
  double qty = 0, price = 0, paid = 0;
};
// The row dialog's OK: the refusal, the over-receipt question (No returns "-"), the unit cost
// looked up again, the row written. "" when written.
QString SetBulkLine(const TBulkLineInput& in);
QString CommitStagedBulk(const QString& number, const QString& date);
// The pending bulk receipts' rows (fields as the single receipts' list, with ghs_sn); the bound
// values are ReceiptPendingParams.
QString BulkPendingSql(bool boundToWarehouses = false);
