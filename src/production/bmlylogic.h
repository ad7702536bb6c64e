#pragma once
// Department requisitions (LY), their returns (LT) and scrap documents (LF) without widgets:
// the three kinds' descriptions on the shared tables tzb_bmlyd / tzb_bmlysp, the line dialogs'
// writes, the pickers' staging (tzb_tempspxf2) and its confirmation, the kit issue, the barcode
// line, the saves, the write-off of what a department keeps, the whole return of a requisition
// and the queries of the windows. Every write is one transaction; questions come first.
#include <QList>
#include <QString>
#include <QStringList>

#include "document/docflow.h"
#include "ledger/postingutil.h"
#include "document/docquery.h"

class TQuery;
struct TBarcodeMatch;

const TDocSpec& RequisitionSpec();  // LY
const TDocSpec& DeptReturnSpec();   // LT
const TDocSpec& ScrapSpec();        // LF (listed, changed and approved with the returns)
// The kind of a saved document of the shared tables, by its number's prefix.
const TDocSpec& BmlySpecOf(const QString& number);

// Approval on save: only "0" and "False" are off.
bool BmlyApproveOnSave();

inline const QString kBmlyQtyRefusal = posting::kQtyZeroOrNegative;  // the approval repeats it
inline const QString kBmlyShortAsk = QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?");
inline const QString kBmlyShortStop = QStringLiteral("领用数量不能大于库存数量，重新输入！");
inline const QString kBmlyBatchTooLarge = QStringLiteral("批量添加不能超过300行！");
inline const QString kBmthOverOutstanding = QStringLiteral("退回数量不能大于剩余数量！");

// ---------------------------------------------------------------- requisition lines

enum class BmlyLineMode {
  Draft,        // a draft line of the entry tab
  StageAdd,     // a new staged row of the picker
  StageModify,  // a staged row changed
  Pending,      // a line of a pending document (it becomes the operator's)
};

struct TBmlyLineInput {
  BmlyLineMode mode = BmlyLineMode::StageAdd;
  QString number;     // the document (draft or pending) the line belongs to
  qint64 rowId = 0;   // line or staging row (not for StageAdd)
  QString goods;
  double qty = 0;     // in the unit
  QString unit;       // "" the base unit
  double cost = 0;    // per unit
  QString remark;
  QString warehouse;  // the context warehouse (stock)
};

// The stock of the goods in the warehouse (0 without a stock row).
double BmlyStock(const QString& goods, const QString& warehouse);
// Factor of a line's unit: the extra unit's when extra units are on, else 1.
double BmlyUnitFactor(const QString& goods, const QString& unit);
// "确定(F5)" of the requisition line dialog: the quantity refusal returned; a base quantity
// above the stock asked (negative stock allowed: No returns "-") or refused; then the line
// written by mode in one transaction. "" when written.
QString SetRequisitionLine(const TBmlyLineInput& in);

// The picker's goods: goods with a stock row in the warehouse (holding stock unless negative
// stock is allowed), not disabled, not the pseudo goods, by how often they were bought; byClass
// limits them to the class. Fields: g_sn, g_name, g_jm, dw_name, gg_name, color_name, g_sptm,
// g_pjjj, kc_sl, gc_sn.
void RequisitionCandidates(TQuery& list, const QString& warehouse, bool byClass = false, const QString& classSn = {});
// Stages each goods with quantity 1 at its cost price, without the dialog. More than 300 goods:
// kBmlyBatchTooLarge is returned and nothing is staged. Goods whose stock is below 1: the first
// asks once (negative stock allowed; No skips them all) or is refused once (all skipped).
// Returns "" or the refusal; *added counts the staged rows.
QString StageRequisitionGoods(const QStringList& goods, const QString& warehouse, const QString& date,
                              int* added = nullptr);
// The operator's staged rows in order (bound: the operator). Fields: id, g_sn, g_name, dw_name, ts_dj,
// ts_sl, ts_zje, t_ph, ghs_sn, t_zp, ts_zhdj.
QString BmlyStagedSql();
// "确定(F5)" of the pickers: the staged rows become lines of the number (the draft's number is
// first replaced when another operator's lines use it; a pending document must still be
// pending); the staging is cleared. Returns the number the lines carry.
QString CommitStagedRequisition(const QString& number, const QString& date, bool pendingDoc);
QString CommitStagedReturn(const QString& number, const QString& date, bool pendingDoc);

// ---------------------------------------------------------------- kit issue, barcode, delete

// Goods with a bill of materials, not disabled. Fields: g_sn, g_name, g_jm, gg_name, dw_name, color_name.
void KitProducts(TQuery& list);
// The bill of a goods with the materials' data. Fields: pl_gsn, g_name, dw_name, gg_name, pl_sl, g_kc.
void KitMaterials(TQuery& list, const QString& product);
struct TKitIssue {
  bool done = false;
  QString number;  // the number the draft's lines carry
  QString note;    // the draft's note: kit name + "：【数量：" + sets + "】  配料领用出库。"
};
// "材料套料领用(F3)": a short material refused or asked (No: nothing); then one line per bill row
// with pl_sl × sets in the material's base unit at the warehouse's cost (the goods' average
// without a stock row there), and every amount of the draft rounded.
TKitIssue IssueKit(const QString& number, const QString& date, const QString& warehouse, const QString& product,
                   double sets);

// A scanned goods: stock below the factor refused or asked (No: nothing), then one line of 1
// unit at the cost price. Returns the number the lines carry and the line's id (0: nothing added).
struct TBmlyScan {
  QString number;
  qint64 lineId = 0;
};
TBmlyScan AddScannedRequisitionLine(const QString& number, const QString& date, const QString& warehouse,
                                    const TBarcodeMatch& match, const QString& code);

// Draft "删除": the operator's lines of the goods of that line under the number.
void DeleteDraftGoodsLines(const TDocSpec& spec, const QString& number, qint64 lineId);

// ---------------------------------------------------------------- saves

struct TBmlyInput {
  QString number, date;
  QString warehouse, dept, handler, note;
};
inline const QString kBmlyNoHandler = QStringLiteral("请选择经办人！");
inline const QString kBmlyNoWarehouse = QStringLiteral("请选择仓库！");
inline const QString kBmlyNoDept = QStringLiteral("请选择领用部门！");
// The refusals (lines, handler, warehouse, department), the stock check (refused, or asked
// with negative stock allowed), the confirmation; then one transaction with the header, the
// approval when it runs on save, and the log.
TSaveResult SaveRequisition(const TBmlyInput& in);
// The same for a return, without stock check; the header's total is the negated line sum.
TSaveResult SaveDeptReturn(const TBmlyInput& in);

// ---------------------------------------------------------------- returns

// Open lines of approved requisitions of the warehouse and department (not yet on the document
// nor staged). Fields: id, gl_djh, g_sn, g_name, g_jm, gg_name, color_name, g_sptm, u_name,
// dw_name, ly_sl, ly_hhsl, ly_dj, g_zhxs, t_ph, gc_sn.
void ReturnCandidates(TQuery& list, const QString& warehouse, const QString& dept, const QString& number,
                      bool byClass = false, const QString& classSn = {});

struct TBmthLineInput {
  BmlyLineMode mode = BmlyLineMode::StageAdd;
  QString number;
  qint64 rowId = 0;       // line or staging row (not for StageAdd)
  qint64 sourceLine = 0;  // the requisition line
  double qty = 0;
  double cost = 0;        // per unit of the requisition line
  QString remark;
};
// What the requisition line still has out: ly_sl − ly_hhsl (in its unit).
double ReturnOutstanding(qint64 sourceLine);
// "确定(F5)" of the return line dialog: refusals returned ("" when written).
QString SetReturnLine(const TBmthLineInput& in);
// Stages each requisition line with its outstanding quantity at the cost price of the warehouse
// and date (× the line's factor). More than 300: kBmlyBatchTooLarge, nothing staged.
QString StageReturnLines(const QList<qint64>& sourceLines, const QString& warehouse, const QString& date);
// "整单退回": every open line of the requisition becomes a return line of the number, and every
// line of the number is priced at the warehouse's cost of the date. replaceDraft: the operator's
// draft lines of the number go first (the query tab's whole return). Returns the number.
QString ReturnWholeRequisition(const QString& number, const QString& date, const QString& warehouse,
                               const QString& requisition, bool pendingDoc, bool replaceDraft);
// "取消退回": what is neither returned nor written off on the requisition's open lines is
// written off as consumed (ly_qxsl), in one transaction. False when nothing was open.
bool WriteOffOutstanding(const QString& requisition);

struct TRequisitionHeader {
  QString warehouse, dept, deptName, handler, handlerName;
};
TRequisitionHeader RequisitionHeaderOf(const QString& requisition);

// ---------------------------------------------------------------- lists

// Pending documents of the kinds with that line flag (1 requisitions, −1 returns and scrap),
// searched in the number and note, restricted to the operator's warehouses when bound.
TQueryStatement BmlyPendingStatement(int flag, const QString& key);
// Lines of a document with the goods' data, in order.
QString BmlyLinesSql();
// Approved requisition lines with returned and consumed quantities ("综合查询").
TQueryStatement RequisitionQueryStatement(const QDate& from, const QDate& to, const QString& key,
                                          const QString& deptName);
// Approved requisitions with open lines ("待退回单据查询") and the open lines of one.
TQueryStatement OpenRequisitionsStatement(const QDate& from, const QDate& to, const QString& key,
                                          const QString& deptName);
QString OpenRequisitionLinesSql();
