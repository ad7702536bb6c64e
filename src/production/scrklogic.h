#pragma once
// Production receipts (SC) and returns (ST) without widgets: one table pair, one window class,
// told apart by a side. The kinds' descriptions, the line dialog's writes, the picker's staging
// (tzb_tempspxf) and its confirmation, the barcode line, the save and the pending list.
#include <QString>
#include <QStringList>

#include "document/docflow.h"
#include "ledger/postingutil.h"
#include "document/docquery.h"

class TQuery;

enum class ScrkSide { Receipt, Return };

const TDocSpec& ProductionReceiptSpec();  // SC
const TDocSpec& ProductionReturnSpec();   // ST
const TDocSpec& ScrkSpec(ScrkSide side);
ScrkSide ScrkSideOf(const QString& number);

inline const QString kScrkQtyRefusal = posting::kQtyZeroOrNegative;  // the approval repeats it
inline const QString kScrkNoDept = QStringLiteral("请选择生产部门！");

enum class ScrkLineMode {
  NewDraft,     // a new draft line ("新商品添加")
  Draft,        // a draft line changed
  StageAdd,     // a new staged row of the picker
  StageModify,  // a staged row changed
  Pending,      // a line of a pending document (it becomes the operator's)
};

struct TScrkLineInput {
  ScrkSide side = ScrkSide::Receipt;
  ScrkLineMode mode = ScrkLineMode::StageAdd;
  QString number, date;
  qint64 rowId = 0;
  QString goods;
  double qty = 0, cost = 0;
  QString remark;
};
// The line dialog's "确定(F5)": the quantity refusal returned; then the line written by mode in
// one transaction. Returns "" when written; *number takes the number a new draft line carries.
QString SetProductionLine(const TScrkLineInput& in, QString* number = nullptr);

// The picker's goods. Receipts: every enabled goods (stock g_kc, cost g_jj); returns: goods on
// approved receipts of the warehouse with a stock row there (stock kc_sl, cost kc_cbj).
// Fields: g_sn, g_name, g_jm, dw_name, gg_name, color_name, g_sptm, kc, cbj, gc_sn.
void ProductionCandidates(TQuery& list, ScrkSide side, const QString& warehouse, bool byClass = false,
                          const QString& classSn = {});
// Stages each goods with quantity 1 at its average cost; more than 300: refused (returned text).
QString StageProductionGoods(const QStringList& goods);
// The operator's staged rows, newest first (bound: the operator). Fields: id, g_sn, g_name, dw_name, ts_dj,
// ts_sl, ts_zje, ts_note.
QString ProductionStagedSql();
// The staged rows become lines of the draft (renumbered when taken) or of the pending document.
QString CommitStagedProduction(ScrkSide side, const QString& number, const QString& date, bool pendingDoc);
// A receipt line of 1 for a scanned main barcode at the goods' average cost; the number the lines
// carry and the line (0: nothing added, the refusal shown).
struct TScrkScan {
  QString number;
  qint64 lineId = 0;
  bool clearField = false;
};
TScrkScan AddScannedProductionLine(const QString& number, const QString& date, const QString& code, bool refuseDuplicates);

struct TScrkInput {
  ScrkSide side = ScrkSide::Receipt;
  QString number, date, warehouse, dept, handler, note;
};
// Refusals (lines, handler, warehouse, department), the confirmation, then one transaction with
// the header, the approval when it runs on save (a return short of stock is asked before the
// save when negative stock is allowed, else left pending with the refusal), and the log.
TSaveResult SaveProduction(const TScrkInput& in);

TQueryStatement ScrkPendingStatement(ScrkSide side, const QString& key);
QString ScrkLinesSql();

// The operator's header-less lines of the side under a number of an earlier day than today:
// the newest such draft's number and date ("" when none).
struct TEarlierDraft {
  QString number, date;
};
TEarlierDraft EarlierDayDraft(ScrkSide side, const QString& today);
