#pragma once
// Outsourcing orders (WF) without widgets: the kind's description (a row document: each row of
// tzb_wfjgd is one product carrying the order's header values), the product line dialog (bill
// explosion into material lines at the warehouses' cost, or direct processing of the product
// itself), the picker's staging and its confirmation, the save, and the commands on pending
// orders (materials added, changed and deleted, products and orders deleted, date changed).
// Every write is one transaction; questions are asked before it begins.
#include <QString>

#include "document/docflow.h"
#include "ledger/postingutil.h"

class TQuery;

const TDocSpec& OutsourcingOrderSpec();

// Where the product line dialog writes.
enum class WfjgLineMode {
  StageAdd,     // "cpjg_add": a new staged product of the picker
  StageModify,  // "cpjg_modi": a staged product changed
  Draft,        // "cpjg": a product row of the entry tab's draft
  Pending,      // "cpjg_modi2": a product row of a pending order (the row becomes the operator's)
};

struct TWfjgLineInput {
  WfjgLineMode mode = WfjgLineMode::StageAdd;
  QString number;     // the window's draft number, or the pending row's number
  qint64 rowId = 0;   // staging row or order row (not for StageAdd)
  QString product;
  double qty = 0;
  double price = 0;   // processing price per unit
  QString finishDate; // expected completion, yyyy-MM-dd
  QString orderNo;    // manufacturing number
  QString remark;
  QString warehouse;  // direct processing: where the product itself is taken from
};

inline const QString kWfjgQtyRefusal = posting::kQtyNotAboveZero;  // the approval repeats it
inline const QString kWfjgShortAsk = QStringLiteral("此产品配料库存不足或没有库存，继续生产吗?");
inline const QString kWfjgShortStop = QStringLiteral("此产品配料库存不足或没有库存，不能添加生产！");
inline const QString kWfjgUnknownOrder = QStringLiteral("制造单号不存在，继续生产吗?");

// Whether the product has a bill of materials (otherwise it is processed directly).
bool WfjgHasBom(const QString& product);
// The dialog's starting processing price: the product's labour fee, else the price of its newest
// order row.
double WfjgStartPrice(const QString& product);
// The warehouse of a direct-processing product's existing material line ("" none): staged lines
// for StageModify, the number's lines otherwise.
QString WfjgDirectWarehouse(WfjgLineMode mode, const QString& number, const QString& product);

// The line dialog's "确定(F5)": refusals returned as text; the shortage and unknown-order
// questions asked (No returns "-"); then, in one transaction, the row written by mode and the
// product's material lines rebuilt for the summed quantity of its rows. "" when written.
QString SetOutsourcingLine(const TWfjgLineInput& in);

// The picker's goods. kind: 0 "成品和半成品", 1 "成品", 2 "半成品" (with a bill of materials),
// 3 "无配料商品" (without). byClass limits them to the class. Fields: g_sn, g_name, dw_name,
// gg_name, color_name, g_kc, g_jm.
void OutsourcingCandidates(TQuery& list, int kind, bool byClass = false, const QString& classSn = {});
// The operator's staged products, newest first. Fields: id, g_sn, g_name, dw_name, gg_name,
// color_name, ts_sl, ts_dj, ts_zje, ts_dzl, ts_zhdj, t_ph, t_ddh, ts_note, t_zp.
void OutsourcingStaged(TQuery& list);
// Drops one staged product with the operator's staged material lines of that goods.
void RemoveStagedOutsourcing(qint64 id);
// The picker's "确定(F5)": the staged products and their material lines become draft rows of the
// number (a fresh number first when another operator's rows use it); the staging is cleared.
// Returns the number the rows carry.
QString CommitStagedOutsourcing(const QString& number, const QString& date);

// Saving the entry tab's draft.
struct TWfjgInput {
  QString number, date;
  QString supplier;               // PickSupplierSn
  QString deptSn, deptText;
  QString handlerSn, handlerText;
  QString note;
};
inline const QString kWfjgNoDept = QStringLiteral("请选择外发部门！");
inline const QString kWfjgNoHandler = QStringLiteral("请选择经办人！");
bool WfjgApproveOnSave();
// The refusals in order (rows, department, handler), the confirmation; then one transaction with
// the operator's draft rows made pending under a number no other operator uses, and the approval
// when it runs on save (its stock shortage is asked before, or refused as on the pending tab).
TSaveResult SaveOutsourcingOrder(const TWfjgInput& in);

// The pending list: rows with status 0 and their processor, department and handler, whose goods
// name, pinyin code, code or specification contains the key, by number. Fields: id, gl_djh,
// g_sn, g_name, gg_name, dw_name, color_name, ghs_name, de_name, u_name, wf_fdrq, wf_wcrq, wf_sl,
// wf_cb, wf_zcb, wf_dj, wf_yfje, wf_zzdh, wf_bz, wf_note, a_name.
QString OutsourcingPendingSql();
QVariantList OutsourcingPendingParams(const QString& key);
// The material lines of a number and product. Fields: id, pl_gsn, g_name, dw_name, gg_name,
// color_name, ck_name, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note.
QString OutsourcingMaterialsSql();

// updateJgcb: the product's pending rows of the number take the sum of its material lines' cost
// per unit, and each its share of their value by its quantity.
void UpdateOutsourcingCost(const QString& number, const QString& product);

// Pending commands. Each checks the entry right (scjg 7) when it runs and the order still being
// pending, writes in one transaction and returns "" or the refusal (shown by the window).
inline const QString kWfjgNoRight = QStringLiteral("您没有权限进行此操作！");
// TF_Wfjg_Add2: a material by hand (never the product itself nor a material already on the
// order), pl_sl = pl_zsl = qty at the material's current cost in the warehouse.
QString AddOutsourcingMaterial(const QString& number, const QString& product, const QString& material,
                               const QString& warehouse, double qty, const QString& note);
// The goods the material dialog offers. Fields: g_sn, g_name, dw_name, gg_name, color_name, g_kc.
void OutsourcingMaterialCandidates(TQuery& list, const QString& number, const QString& product, const QString& key);
// TF_Wfjg_Modi: a material line's total quantity; the material's stock in the line's warehouse
// must cover it. The line must be one of the pending order named (the pending tab's).
inline const QString kWfjgModiNoStock = QStringLiteral("此产品配料库存不足，不能添加生产！");
inline const QString kWfjgModiShort = QStringLiteral("此产品配料库存不足，不能生产！");
QString ModifyOutsourcingMaterial(const QString& number, qint64 lineId, double qty);
// "删除配料": the line goes; the last line of a product takes the product's rows with it.
QString DeleteOutsourcingMaterial(const QString& number, qint64 lineId);
// "删除商品(&X)": the product's rows and material lines of the number.
QString DeleteOutsourcingProduct(const QString& number, const QString& product);
// "更改日期": the order takes the date and note (cut to 200); a number taken by another order is
// drawn again for the new date. Returns the number the order carries; AppError on failure.
QString RedateOutsourcingOrder(const QString& number, const QString& newNumber, const QString& newDate,
                               const QString& note);
