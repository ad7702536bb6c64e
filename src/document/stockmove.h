#pragma once
// Goods issue against approved sales (kind CK), goods stock-in against approved purchase
// receipts (kind RK) and the receipt of processed goods against approved processing orders
// (kind JR): one core, configured per side. A movement document moves only the current stock
// (tzb_kcsp.kc_sl and tzb_goods.g_kc) and marks on the source lines how much has moved; the
// source document's own approval booked the stock ledger, book stock, cost and money in full.
// The unmoved rest of a sales or purchase document is closed by a return (XT / CT) posted
// through the ledger's posting core; a processing order has no such rest.
#include <QString>
#include <QStringList>
#include <QVariantList>

struct TDocSpec;

struct TStockMoveSide {
  QString kind;            // "CK" / "RK" / "JR"
  QString header;          // tzb_ckd / tzb_rkd
  QString lines;           // tzb_cksp / tzb_rksp
  QString qty;             // ck_sl / rk_sl  (unit of the source line)
  QString baseQty;         // ck_zsl / rk_zsl (base units)
  QString date;            // ck_rq / rk_rq
  QString total;           // ck_zsl / rk_zsl (header total)
  QString note;            // ck_note / rk_note
  QString status;          // ck_status / rk_status
  QString checker;         // ck_checker / rk_checker
  QString checkDate;       // ck_chkrq / rk_chkrq
  QString partner;         // kh_sn / ghs_sn (header and source header); empty: no partner
  QString sourceRef;       // gl_djh2 / j_sn: line column naming the source document
  int direction = -1;      // -1: goods leave (issue); +1: goods arrive (stock-in)

  QString srcHeader;       // tzb_lsxsd / tzb_jhd
  QString srcNo;           // gl_djh / j_sn (header and line number column)
  QString srcLines;        // tzb_lsxssp / tzb_jhsp
  QString srcQty;          // ls_sl / jh_sl
  QString srcDone;         // ls_cksl / jh_rksl
  QString srcCancelled;    // ls_qxsl / jh_qxsl
  QString srcDay;          // t_jhrq / t_scrq: day of the last approved movement
  QString srcDeliveredMark;  // ls_dhbz / empty
  QString srcClosed;       // ls_crk / j_crk
  QString srcStatus;       // ls_status / j_status
  QString srcDate;         // ls_xsrq / j_jhrq
  QString srcAccount;      // ls_kmmc / j_kmmc
  QString srcNoteCol;      // ls_note / j_note
  QString srcPrice;        // ls_taxdj / jh_taxdj
  QString srcBaseQty;      // ls_zsl / jh_zsl
  QString srcScrapped;     // jg_bfsl: lost on the source line, never moved; empty when none

  // A second source table, chosen per line: lines whose lineFlag column holds 2 name a line of
  // srcAltLines (material lines of a processing order), every other line one of srcLines.
  QString lineFlag;        // sc_flag / empty: one source table
  QString srcAltLines;     // tzb_scjgdpl
  QString srcAltQty;       // pl_zsl
  QString srcAltGoods;     // pl_gsn: goods column of the alternative source line
  // Lines of the second table are stored ones to take back, never moved again: the approval
  // refuses them (material lines left stock with their order's approval).
  bool srcAltTakeBackOnly = false;
  // The arrival creates a missing stock row of the warehouse (current and book stock the
  // quantity, cost price at the document date) instead of leaving the goods unbooked.
  bool createsStockRow = false;
  // Line columns the lists read, as expressions over the movement line b, its source line a and
  // the goods g: a side whose lines keep no unit or delivery day of their own names others.
  QString lineUnit = QStringLiteral("b.dw_name");
  QString srcUnit = QStringLiteral("a.dw_name");
  QString lineDay = QStringLiteral("b.t_jhrq");
  // Print templates: the document's, and the prefix of its lists' ("dsh", "djb", "hzb", "mxb"
  // follow); empty: the goods issue's or stock-in's by direction, lists after the document's.
  QString templateName;
  QString listTemplatePrefix;
  // The printed document's lines (one bound value: the number) and the data set the template
  // reads them as; empty: the goods issue's or stock-in's lines as the kit's print data set.
  QString printLines;
  QString printDataset;
  // The key of the approved-document lists also finds documents by their lines' source number.
  bool keyMatchesSource = false;

  QString returnKind;      // "XT" / "CT" / empty: no rest closed by a return
  QString rightModule;     // "xsgl" / "cggl"
  int rightEnter = 0;      // 6 / 8
  int rightApprove = 0;    // 9 / 9
  int rightUnapprove = 0;  // 13 / 12
  int rightApproverGuard = 0;  // 11 / 10: the approver may be overruled only when holding it; 0: no guard
  int rightReturnApprove = 0;  // 8 / 7: approving customer / purchase returns

  // Texts.
  QString caption;         // "商品出库" / "商品入库"
  QString srcKindName;     // "商品销售单" / "采购进货单"
  QString moveWord;        // "出库" / "入库"
  QString srcWord;         // "销售" / "采购"
  QString overMessage;     // middle line of the over-movement refusal
  QString docWord;         // "出库单" / "入库单"
  QString returnWord;      // "顾客退货单" / "退货单"
  QString approveLog;      // log text before the number at approval
  QString unapproveLog;    // log text before the number when the approval is cancelled
};

const TStockMoveSide& GoodsIssueSide();
const TStockMoveSide& StockInSide();
const TStockMoveSide& ProcessingReceiptSide();

// The side as the document kit numbers it: its kind, header and line table, so that the
// entry tab's number, its draft and its moves follow the kit's rule (only lines of a number
// without a header are a draft; a saved document's number is never drawn into).
const TDocSpec& StockMoveDocSpec(const TStockMoveSide& side);
// The condition (on the side's line table under the alias) of the operator's draft lines of
// a number; binds the number and the operator.
QString StockMoveDraftCond(const TStockMoveSide& side, const QString& alias);

// ---------------------------------------------------------------- save and approval

struct TStockMoveHeader {
  QString number;
  QString warehouse;
  QString partner;
  QString clerk;
  QString date;  // yyyy-MM-dd
  QString note;
};

// The sum of the quantities of the number's lines other than the pseudo goods.
double StockMoveTotal(const TStockMoveSide& side, const QString& number);
// Writes the pending header (status 0) of the draft under the number, in one transaction; the
// side's entry right (ApproveStockMove: its approval right, UnapproveStockMove: its cancelling
// right) is asked inside it of the account as it stands now, its refusal returned.
// Empty on success, else the refusal ("单据中没有业务发生，不能保存！", also when the draft was
// saved meanwhile from another window: its lines are that document's now). When another
// operator's lines use the number, the draft moves to a fresh one first; savedNumber gets
// the number the document was saved under.
QString SaveStockMoveHeader(const TStockMoveSide& side, const TStockMoveHeader& h, const QString& op,
                            QString* savedNumber = nullptr);
// The over-movement refusal of the document, or empty when every line fits its source line.
QString StockMoveOverCheck(const TStockMoveSide& side, const QString& number);
// The refusal of a document one of whose lines names a source document that is not approved
// (cancelled since the line was added), naming it; empty when every source stands.
QString StockMoveSourceRefusal(const TStockMoveSide& side, const QString& number);
// Approves the pending document in one transaction: its sources still approved, over-movement check, header marked
// approved, current stock moved, source lines and headers marked, stray pending copies deleted
// (the month rows hold the book stock, which the source booked already). Returns empty when approved (or already approved), else the refusal.
QString ApproveStockMove(const TStockMoveSide& side, const QString& number, const QString& approver);

// ---------------------------------------------------------------- cancelling an approval

// The refusal of cancelling the approval of the document by the current operator (approver
// guard, then the guard of a return booked for a cancelled rest); empty when allowed.
QString StockMoveUnapproveRefusal(const TStockMoveSide& side, const QString& number);
// The shortage cancelling the approval would leave (a stock-in's or processed-goods receipt's
// goods that left since), worded by CheckRowsStock; "" when none. Asked before the cancel
// (AskStockShortage) and, where negative stock is forbidden, refused again inside it.
QString StockMoveUnapproveShortage(const TStockMoveSide& side, const QString& number);
// Takes the approval back in one transaction (CanUncheckDoc first). Empty when done, else the
// refusal.
QString UnapproveStockMove(const TStockMoveSide& side, const QString& number);

// ---------------------------------------------------------------- the unmoved rest

// The refusal of "取消出库" / "取消入库" by the current operator, empty when allowed: the command
// changes what the side's entry moves (its right of entry) and books an approved return (the
// right to approve such returns). Asked each time the command runs.
QString CancelStockMoveRestRefusal(const TStockMoveSide& side);
// Closes the source document's open lines (cancelled quantity = rest) and books an approved
// return over exactly the cancelled quantities through the ledger's posting, all in one
// transaction. Returns the return number; empty when nothing was open. The refusal's rights are
// asked again inside the write, of the account as it stands now (WriteRefusal, nothing written).
QString CancelStockMoveRest(const TStockMoveSide& side, const QString& sourceNo);

// ---------------------------------------------------------------- lines

// Statement (one bound value: the source number) of the open lines of a source document:
// id, id2, g_sn, g_name, gg_name, color_name, dw_name, g_sptm, srcQty, srcDone, dsl (rest),
// the source price, amount and manufacturing number t_ph.
QString OpenSourceLinesSql(const TStockMoveSide& side);
// Statement of the open source lines a picker offers (bound: warehouse, partner, and with
// byClass the goods class gc_sn); anyPartner lists every partner's lines.
QString PickableSourceLinesSql(const TStockMoveSide& side, bool anyPartner, bool byClass = false);
// The first goods whose rest (in base units) exceeds the warehouse's current stock; empty when
// none. Only meaningful for goods leaving.
QString WholeSourceShortGoods(const TStockMoveSide& side, const QString& sourceNo);
// Replaces every line of the scope's document (the entry tab's draft, or the pending document
// named, whose total follows) by one line per open source line with its whole rest. Returns
// the number of lines written; -1, nothing written, when the number is no longer the scope's
// (the pending document approved or deleted meanwhile, the draft saved).
struct TLineScope;
int AddWholeSourceDoc(const TStockMoveSide& side, const TLineScope& scope, const QString& sourceNo,
                      const QString& op);

struct TStockMoveLineCheck {
  QString refusal;     // non-empty: refused, the editor stays open
  bool stockShort = false;  // the quantity exceeds the stock (goods leaving)
};
// The source line (bound: warehouse, source line id2) with its goods and the warehouse's
// current stock: g_sn, g_name, gg_name, color_name, dw_name, src_qty, done_qty, src_no, stock.
QString StockMoveLineInfoSql(const TStockMoveSide& side);
// The refusal of a line quantity ("" when it stands): a real figure above 0 at the quantity
// decimals. Every writer of a line or staged row below refuses it (AddStockMoveLine returns it,
// the others raise it as an AppError), nothing written.
QString StockMoveQtyRefusal(double qty);
// Checks a quantity for one line of the source line id2 (its own old quantity not counted).
TStockMoveLineCheck CheckStockMoveQty(const TStockMoveSide& side, qint64 sourceLine, double qty,
                                      const QString& warehouse);
// Adds one line for the source line (id2) under the number; refuses a source line already in
// the document and a quantity beyond what the source line leaves to move, both read in the
// write. Returns the refusal or empty.
QString AddStockMoveLine(const TStockMoveSide& side, const QString& number, qint64 sourceLine, double qty,
                         const QString& op, const QString& day);
// ---- staging of a picker: the chosen source lines wait in the operator's staging rows
// (tzb_tempspxf2) until the picker is confirmed.
enum class StockMoveStage { Added, AlreadyAdded, NotFound };
// Whether the source line is staged by the operator already or a line under the number.
bool StockMoveLineTaken(const TStockMoveSide& side, const QString& number, qint64 sourceLine);
// Stages the source line with the quantity (in its unit) and the delivery day.
StockMoveStage StageStockMoveLine(const TStockMoveSide& side, const QString& number, qint64 sourceLine, double qty,
                                  const QString& day);
// The operator's staged rows (bound: the operator), in the order staged: id, g_sn, g_name,
// dw_name, gg_name, color_name, ts_sl, ts_zsl (base units), src_no, id2, t_ph, t_jhrq.
QString StagedStockMoveSql();
void ChangeStagedStockMoveLine(const TStockMoveSide& side, qint64 stagedId, double qty, const QString& day);
// Writes the staged rows, in the order staged, as lines of the scope's document with the owner
// as their operator and clears the staging, in one transaction. Returns the lines written; -1,
// nothing written and the staging kept, when the number is no longer the scope's. A row the
// line writer refuses raises its refusal (WriteRefusal): nothing written, the staging kept.
int TransferStockMoveStaging(const TStockMoveSide& side, const TLineScope& scope, const QString& owner);
// Changes the quantity (and delivery day) of the line with the id through the line gate (the
// entry tab's draft or the pending document the scope names; a pending document's total
// follows); the operator becomes its a_name (lines edited on a pending tab stay the
// document's lines). False when the line is not the scope's (nothing changed); a quantity
// beyond what its source line leaves to move, read inside the write, raises WriteRefusal.
struct TLineScope;
bool ChangeStockMoveLine(const TStockMoveSide& side, const TLineScope& scope, qint64 lineId, double qty,
                         const QString& day, const QString& op);
// Scanned barcode: the first open source line of the warehouse with that line barcode is
// added with quantity 1. Returns the refusal or empty.
QString ScanStockMoveBarcode(const TStockMoveSide& side, const QString& number, const QString& code,
                             const QString& warehouse, const QString& op);
// Deletes a pending document with its lines. The side's entry right is asked inside the write of
// the account as it stands now (WriteRefusal, nothing deleted); so is DeleteStockMoveLine's.
void DeletePendingStockMove(const TStockMoveSide& side, const QString& number);
// The pending header's total: the sum of the quantities of all its lines.
void RecomputeStockMoveTotal(const TStockMoveSide& side, const QString& number);
// Deletes one line of the pending document with the number (through the line gate: false,
// nothing deleted, when the line is not that pending document's); when it was the last line
// the header goes too.
bool DeleteStockMoveLine(const TStockMoveSide& side, const QString& number, qint64 lineId);
// The side's entry right (rightEnter), asked of the account as it stands now inside the caller's
// write: "您没有权限进行" + caption + "！", or "" when he holds it. For the side's own writes
// beyond this core (a window's draft lines, barcode scans, a whole order taken over).
QString StockMoveEnterRefusal(const TStockMoveSide& side);

// ---------------------------------------------------------------- lists

struct TStockMoveFilter {
  QString from, to;       // yyyy-MM-dd
  QString key;
  QString warehouse = QStringLiteral("-1");
  QString goodsKey;
};
struct TSql {
  QString sql;
  QVariantList params;
};
TSql PendingStockMovesSql(const TStockMoveSide& side, const QString& key);
// Every line of the number, line_flag naming its source table (2: the second one).
TSql StockMoveLinesSql(const TStockMoveSide& side, const QString& number);
// The three views of the approved documents: documents, totals per goods and unit, lines.
TSql StockMoveDocumentsSql(const TStockMoveSide& side, const TStockMoveFilter& f);
TSql StockMoveSummarySql(const TStockMoveSide& side, const TStockMoveFilter& f);
TSql StockMoveDetailsSql(const TStockMoveSide& side, const TStockMoveFilter& f);
// The lines of one goods item under the summary, with the summary's filters (not its goods key).
TSql StockMoveGoodsLinesSql(const TStockMoveSide& side, const TStockMoveFilter& f, const QString& goods);
// Approved source documents with at least one open line.
TSql AwaitingSourcesSql(const TStockMoveSide& side, const TStockMoveFilter& f);
