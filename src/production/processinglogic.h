#pragma once
// Processing orders without widgets: the kind's description, the product line dialog (bill
// explosion into material lines at the warehouses' cost, the product's unit cost, labour), the
// picker's staging and its confirmation, and the copy of an approved plan into the draft.
// Every write is one transaction; questions are asked before it begins.
#include <QString>

#include "document/docflow.h"
#include "ledger/postingutil.h"
#include "production/bomlogic.h"

class TQuery;

const TDocSpec& ProcessingSpec();

// "2" when the goods is a raw material or has no bill of materials (it is its own only
// material), else "1".
QString ProcessingLineFlag(const QString& product);

// Where the product line dialog writes.
enum class ProcessingLineMode {
  StageAdd,      // a new staged product of the picker
  StageModify,   // a staged product changed
  Draft,         // a product line of the entry tab's draft
  Pending,       // a product line of a pending document (the line becomes the operator's)
};

struct TProcessingLineInput {
  ProcessingLineMode mode = ProcessingLineMode::StageAdd;
  QString number;             // document the product belongs to (draft or pending number)
  qint64 rowId = 0;           // staging row or product line (not for StageAdd)
  QString product;
  double qty = 0;
  QString orderNo;            // manufacturing number
  double labourPrice = 0;
  QString materialWarehouse;  // for a product without bill: where it is taken from
  QString receivingWarehouse; // the window's warehouse (cost of a product without bill)
  QString date;               // the window's date
};

inline const QString kProcessingQtyRefusal = posting::kQtyNotAboveZero;  // the approval repeats it
inline const QString kProcessingShortAsk = QStringLiteral("此产品配料库存不足或没有库存，继续生产吗?");
inline const QString kProcessingShortStop = QStringLiteral("此产品配料库存不足或没有库存，不能添加生产！");
inline const QString kProcessingUnknownOrder = QStringLiteral("制造单号不存在，继续生产吗?");
inline const QString kProcessingProductTwice = QStringLiteral("该产品已经在单据中，不能重复添加！");
QString ProcessingNoStockText(const QString& material);

// The line dialog's "确定(F5)": refusals returned as text; the shortage and unknown-order
// questions asked (No returns "-"); then, in one transaction, the product's material lines
// written from its bill (or itself) and the line written by mode. "" when written.
QString SetProcessingLine(const TProcessingLineInput& in);

// The picker's "确定(F5)": the staged products become lines of the number (the draft's number
// is first replaced by a fresh one when another operator's lines use it) with their materials;
// the staging is cleared. Returns the number the lines carry.
QString CommitStagedProcessing(const QString& number, const QString& date, bool pendingDoc);

// The picker's goods: not disabled, of the type, with a bill of materials, ordered by how often
// they were processed; without the goods the operator has staged and, for a pending document,
// without those already on its product lines (a product is never on a document twice).
// byClass limits them to the class. Fields: g_sn, g_name, dw_name, gg_name, color_name, g_kc,
// g_jm, gc_sn.
void ProcessingCandidates(TQuery& list, BomProductType type, const QString& number, bool pendingDoc,
                          bool byClass = false, const QString& classSn = {});
// The operator's staged products, newest first. Fields: id, g_sn, g_name, dw_name, gg_name,
// color_name, ts_sl, ts_dj, ts_zje, t_ddh, ts_tax.
void ProcessingStaged(TQuery& list);
// Drops one staged product with its staged material lines (one transaction).
void RemoveStagedProcessing(qint64 id);

// The header fields a plan import gives the draft.
struct TPlanImportResult {
  QString number;        // the draft number the lines carry
  QString deptSn, deptName;
  QString handlerSn, handlerName;
  QString note;
};
// Approved plan lines with something left to make, for the import dialog. Fields: gl_djh,
// jg_ddh, g_sn, g_name, dw_name, jg_sl, jg_scsl, jg_jhrq, jg_rq, de_name, u_name, a_name,
// jg_note. Dates inclusive; search text contained in the numbers, code, name or pinyin code.
void PlanImportCandidates(TQuery& list, const QString& from, const QString& to, const QString& search);
// Copies the plan's remaining quantities with their materials into the operator's draft, in one
// transaction; products already on the draft are left out with their materials.
TPlanImportResult ImportPlanIntoProcessing(const QString& planNumber, const QString& draftNumber, const QString& date);

// Saving the entry tab's draft.
struct TProcessingInput {
  QString number, date;
  QString warehouse;  // receiving warehouse (ck_sn)
  QString dept;       // de_sn
  QString handler;    // u_sn ("" none chosen)
  QString note;
};
inline const QString kProcessingNoHandler = QStringLiteral("请选择经办人！");
inline const QString kProcessingNoWarehouse = QStringLiteral("请选择仓库！");
inline const QString kProcessingNoDept = QStringLiteral("请选择生产部门！");
// Approval on save: only "0" and "False" are off.
bool ProcessingApproveOnSave();
// The question about a product processed without a bill whose own stock does not cover it;
// "" when every such line is covered.
QString ProcessingOwnStockQuestion(const QString& number, const QString& warehouse);
// The refusals in order (lines, handler, warehouse, department), the own-stock question, the
// confirmation; then one transaction with the header, the approval when it runs on save, and
// the log.
TSaveResult SaveProcessing(const TProcessingInput& in);
