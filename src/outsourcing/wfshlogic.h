#pragma once
// Outsourced goods receipts (WS, single receipts) without widgets: the kind's description (a row
// document: each row of tzb_wfshd receives one line of an approved outsourcing order and carries
// the receipt's header values), the picker's open order lines and staging, the row dialog, the
// save and the pending commands. Every write is one transaction; questions come before it.
#include <QString>

#include "document/docflow.h"
#include "ledger/postingutil.h"

class TQuery;

const TDocSpec& OutsourcingReceiptSpec();

// The open lines of the supplier's approved outsourcing orders: received plus returned below the
// quantity sent, and neither staged by the operator nor already in the receipt under number.
// byClass limits them to the goods class. Newest line first. Fields: id, gl_djh, id2, g_sn,
// g_name, g_jm, gg_name, dw_name, color_name, g_kc, wf_sl, wf_shsl, wf_dj, wf_cb, ghs_name.
void OpenReceiptLines(TQuery& list, const QString& supplier, const QString& number, bool byClass = false,
                      const QString& classSn = {});

enum class WfshLineMode {
  StageAdd,     // "cpjg_add": an order line picked into the staging
  StageModify,  // "cpjg_modi": a staged line changed
  Draft,        // "cpjg": a row of the entry tab's receipt
  Pending,      // "cpjg_modi2": a row of a pending receipt (the row becomes the operator's)
};

struct TWfshLineInput {
  WfshLineMode mode = WfshLineMode::StageAdd;
  qint64 rowId = 0;  // staging row or receipt row (not for StageAdd)
  QString number;    // the receipt (Draft, Pending)
  QString order;     // order number
  QString product;
  qint64 link = 0;   // the order line's id2
  double qty = 0, price = 0, paid = 0;
  QString remark;
};

// The dialog's starting values for an order line: what is still outstanding (wf_sl − wf_shsl −
// wf_thsl: what a material return closed is not expected back), the order's price, its quantity
// sent, received and returned.
struct TWfshLineStart {
  double outstanding = 0, price = 0, sent = 0, received = 0, returned = 0;
};
TWfshLineStart ReceiptLineStart(const QString& order, const QString& product, qint64 link);

inline const QString kWfshQtyRefusal = posting::kQtyNotAboveZero;  // the approval repeats it
inline const QString kWfshOverAsk = QStringLiteral("收货数量与已收数量之和大于加工数量！，继续吗？");
// The row dialog's OK: the refusal, the over-receipt question (No returns "-"), then the row
// written by mode in one transaction. "" when written.
QString SetReceiptLine(const TWfshLineInput& in);
// The row dialog's refusal of its figures (the single and the bulk receipt's rows): each that
// is no real figure with its field's message, then a quantity that is 0 at the quantity
// decimals or below; "" when they stand.
QString WfshLineFigureRefusal(double qty, double price, double paid);

// The operator's staged order lines, newest first. Fields: id, g_sn, g_name, dw_name, gg_name,
// ts_sl, ts_dj, ts_zje, t_ph, id3, ts_note.
void ReceiptStaged(TQuery& list);
// The picker's OK: the staged lines become draft rows of the receipt (a fresh number first when
// another operator's rows use it); the staging is cleared. Returns the number.
QString CommitStagedReceipt(const QString& number, const QString& date);

struct TWfshInput {
  QString number, date;
  QString warehouseSn, warehouseText;
  QString handlerSn, handlerText;
  QString account;  // the account combo's text
  QString note;
};
inline const QString kWfshNoRows = QStringLiteral("单据中没有收货信息，不能保存！");
// The refusals (rows, warehouse, handler), the confirmation; then one transaction that makes the
// operator's draft rows pending (approved at once with ApproveOnSave).
TSaveResult SaveOutsourcingReceipt(const TWfshInput& in);
// The bulk receipt's save: the same with ws_shbz 1 under the bulk receipts' description.
TSaveResult SaveBulkReceipt(const TDocSpec& bulkSpec, const TWfshInput& in);

// The pending single receipts' rows with their order, supplier, warehouse and handler, whose
// goods name, pinyin code, code or specification contains the key, by number. Fields: id,
// gl_djh, ws_shrq, g_sn, g_name, ws_sl, ws_dj, ws_yfje, ws_sfje, ghs_name, gl_djh2, id2, ck_name,
// a_name, u_name, ws_bz, ws_note.
QString ReceiptPendingSql(bool boundToWarehouses);
QVariantList ReceiptPendingParams(const QString& key, bool boundToWarehouses);
// The material lines of the order line a receipt row receives. Fields: id, pl_gsn, g_name,
// gg_name, dw_name, color_name, pl_sl, pl_cb, pl_zcb, pl_zsl, pl_lx.
QString ReceiptMaterialsSql();

// Pending commands (scjg 8 when they run): "" or the refusal.
inline const QString kWfshNoRight = QStringLiteral("您没有权限进行此操作！");
QString DeleteReceiptProduct(const QString& number, const QString& product);
// The receipt takes the date and note; a number used by another receipt is drawn again for the
// date. Returns the number; AppError on failure.
QString RedateOutsourcingReceipt(const QString& number, const QString& newNumber, const QString& newDate,
                                 const QString& note);
