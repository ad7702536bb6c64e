// A seeded random driver of stale windows on the production documents: requisitions,
// production receipts, processing orders and receipts of processed goods. A line is written
// from a grid read before another window saved the draft, approved the document (or cancelled
// and approved it again) or deleted it, or from a window that shows another document; every
// line writer of the kind must leave the database as it was, and the books stay whole.
#include "base/session.h"
#include "common/randomsteps.h"
#include "common/stalewindow.h"
#include "document/docflow.h"
#include "document/docpending.h"
#include "ledger/productionpost.h"
#include "ledger/unpost.h"
#include "prodfixture.h"
#include "production/bmlylogic.h"
#include "production/jgrklogic.h"
#include "production/processinglogic.h"
#include "production/scrklogic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Saved headers and dated line inputs share this one day. It falls in the month whose stock rows
// the constructor prepares and after the opening stock of 2025-01-01, so goods are already there
// when a document is approved.
const QString kStaleDay = QStringLiteral("2025-03-10");

// Describes each document kind to the driver as a set of closures: make builds a draft or a
// pending document, save, approve, cancel and remove move it on, and writers are the line edits
// tried against it. The closures report success as a bool, whatever the production function behind
// them returns. The make closures capture this, so the object must outlive the driver that holds
// its kinds.
class StaleProduction : public RandomSteps {
public:
  explicit StaleProduction(unsigned seed) : RandomSteps(seed) {
    TSessionState& s = Session();
    s.AllowZeroStockOut = "1";
    s.ProcessingReceiptEnabled = "1";
    s.ProductionPlanEnabled = "0";
    // Saving must leave a document pending, because the driver treats approval as a separate step
    // and needs the state in between.
    s.ApproveOnSave = "0";
    // Both warehouses get the materials because they leave from different ones: requisitions are
    // saved on 100001, while the material lines of processing orders name 100002.
    for (const char* wh : {"100001", "100002"}) {
      db_.openingStock("M1", wh, "2025-01-01", 60, 10);
      db_.openingStock("M2", wh, "2025-01-01", 40, 1);
    }
    EnsureMonthStockRows("2025-03");
  }

  QList<StaleKind> kinds() { return {requisitions(), productionReceipts(), processingOrders(), processedReceipts()}; }

private:
  // The unpost functions leave their outcome in the session instead of returning it. The field is
  // cleared first, since an "ok" left by an earlier cancel would otherwise pass for success when
  // this one stops without setting it.
  static bool cancelled(const QString& no, const std::function<void(const QString&)>& unpost) {
    Session().UnpostResult.clear();
    unpost(no);
    return Session().UnpostResult == QLatin1String("ok");
  }
  // The lambda keeps only the pointer to the table name, so callers must pass something that lives
  // as long as the closure, as the string literals here do. The name goes in as text because SQL
  // cannot bind a table name. A document without lines gives 0.
  static std::function<qint64(const QString&)> firstLineOf(const char* table) {
    return [table](const QString& no) {
      return qint64(Num(QStringLiteral("select coalesce(min(id),0) from %1 where gl_djh=?").arg(QLatin1String(table)), {no}));
    };
  }

  StaleKind requisitions() {
    StaleKind k;
    k.name = "requisition";
    k.make = [this](bool pending) {
      const QString no = number("LY");
      const QString g = chance(0.5) ? QStringLiteral("M1") : QStringLiteral("M2");
      const double q = std::round(pick(1, 9));
      // Priced at the average as the dialog prices it (open fault, see
      // RandomStaleProductionFound: the approval books the line's price, not the running cost).
      const double cost = g == "M1" ? 10 : 1;
      // With M1 and a quantity of 6 the row holds price 10 and amount 60, and ly_sl and ly_zsl are
      // both 6 because g_zhxs is 1.
      ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, "
              "ly_hhsl, ly_qxsl) values (?,?,?,?,?,1,1,?,'个','admin',0,0)",
              {no, g, q, cost, q * cost, q});
      // A draft is just the inserted line, so save runs only when a pending document is wanted. An
      // empty number tells the caller that the save failed.
      return pending && !save(no) ? QString() : no;
    };
    k.firstLine = firstLineOf("tzb_bmlysp");
    k.save = [](const QString& no) { return save(no); };
    k.approve = [](const QString& no) { return ApproveOne(RequisitionSpec(), no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) { return cancelled(no, UnpostRequisition); };
    k.remove = [](const QString& no) { return DeletePendingDoc(RequisitionSpec(), no); };
    k.writers = {
        {"requisition line dialog",
         [](const TLineScope& sc, qint64 line, double v) {
           TBmlyLineInput in;
           // One writer covers both entry tabs: the scope decides whether the line is addressed as
           // part of a draft or of a pending document.
           in.mode = sc.pending() ? BmlyLineMode::Pending : BmlyLineMode::Draft;
           in.number = sc.number();
           in.rowId = line;
           // The goods are read back from the row itself, so the attempt keeps the line's own
           // goods while changing its quantity.
           in.goods = Text("select g_sn from tzb_bmlysp where id=?", {line});
           in.qty = v;
           in.cost = 10;
           in.warehouse = "100001";
           // The setter returns the refusal text, so an empty result means the line was written.
           return SetRequisitionLine(in).isEmpty();
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           // A draft scope has no pending number to delete from, so the writer reports that
           // nothing was written without calling the delete.
           return sc.pending() && DeletePendingLine(RequisitionSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }
  static bool save(const QString& no) {
    // The scripted answers must be in place before the save starts, and they stay until it has
    // returned. Up to three questions are answered Yes.
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    return SaveRequisition({no, kStaleDay, "100001", "100002", "100001", ""}).saved;
  }

  StaleKind productionReceipts() {
    StaleKind k;
    k.name = "production receipt";
    k.make = [this](bool pending) {
      const QString no = number("SC");
      const double q = std::round(pick(1, 8));
      // The price is fixed at 25, so a quantity of 4 gives an amount of 100.
      ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values (?,?,?,25,?,1,'admin')",
              {no, chance(0.5) ? "P1" : "P2", q, q * 25});
      return pending && !saveProduction(no) ? QString() : no;
    };
    k.firstLine = firstLineOf("tzb_scrksp");
    k.save = [](const QString& no) { return saveProduction(no); };
    k.approve = [](const QString& no) { return ApproveOne(ProductionReceiptSpec(), no) == ApproveOutcome::Approved; };
    k.cancel = [](const QString& no) { return cancelled(no, UnpostProductionReceipt); };
    k.remove = [](const QString& no) { return DeletePendingDoc(ProductionReceiptSpec(), no); };
    k.writers = {
        {"production line dialog",
         [](const TLineScope& sc, qint64 line, double v) {
           TScrkLineInput in;
           in.side = ScrkSide::Receipt;
           in.mode = sc.pending() ? ScrkLineMode::Pending : ScrkLineMode::Draft;
           in.number = sc.number();
           in.date = kStaleDay;
           in.rowId = line;
           in.goods = Text("select g_sn from tzb_scrksp where id=?", {line});
           in.qty = v;
           in.cost = 25;
           return SetProductionLine(in).isEmpty();
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(ProductionReceiptSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }
  static bool saveProduction(const QString& no) {
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    return SaveProduction({ScrkSide::Receipt, no, kStaleDay, "100001", "100002", "100001", ""}).saved;
  }

  // A processing order's product line with its material line, as the window stores them.
  QString orderLines() {
    const QString no = number("JG");
    const double qty = std::round(pick(1, 6));
    // For a quantity of 4 the product line costs 10 each and 40 in total, and its material line
    // below asks for one M1 per product, 4 in all, also worth 40.
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
            "pl_flag, a_name) values (?,?,?,10,?,0,0,'',0,0,'1','admin')",
            {no, chance(0.5) ? "P1" : "P2", qty, 10 * qty});
    // This insert copies the goods from the product line just written, found by LastInsertId. No
    // other insert may come between the two, or the material would be tied to the wrong row.
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, "
            "a_name) select ?, g_sn, 'M1', 1, 10, 10, ?, ?, '100002', '1', 'admin' from tzb_scjgdlb where id=?",
            {no, qty, 10 * qty, LastInsertId()});
    return no;
  }
  // The header row is what turns loose order lines into a pending order. It is inserted directly
  // with status 0 and no checker, so no dialog is involved.
  static void orderHeader(const QString& no) {
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_note, jg_status, jg_checker, jg_chkrq, u_sn, "
            "a_name) values (?,'100001','100002',?,'',0,'','','100001','admin')",
            {no, kStaleDay});
  }
  static bool approveOrder(const QString& no) {
    // Approval takes the header's id, not the document number, and gives the number back on
    // success, hence the lookup and the comparison.
    return ApproveProcessingOrder(qint64(Num("select id from tzb_scjgd where gl_djh=?", {no})), "admin") == no;
  }

  StaleKind processingOrders() {
    StaleKind k;
    k.name = "processing order";
    k.make = [this](bool pending) {
      const QString no = orderLines();
      if (pending) orderHeader(no);
      return no;
    };
    k.firstLine = firstLineOf("tzb_scjgdlb");
    k.save = [](const QString& no) {
      orderHeader(no);
      return true;
    };
    k.approve = approveOrder;
    k.cancel = [](const QString& no) { return cancelled(no, UnpostProcessingOrder); };
    k.remove = [](const QString& no) { return DeletePendingDoc(ProcessingSpec(), no); };
    k.writers = {
        {"product line dialog",
         [](const TLineScope& sc, qint64 line, double v) {
           TProcessingLineInput in;
           in.mode = sc.pending() ? ProcessingLineMode::Pending : ProcessingLineMode::Draft;
           in.number = sc.number();
           in.rowId = line;
           in.product = Text("select g_sn from tzb_scjgdlb where id=?", {line});
           in.qty = v;
           // The warehouses repeat those of orderLines and orderHeader, so the edit differs from
           // the stored order in its quantity, not in where goods move.
           in.materialWarehouse = "100002";
           in.receivingWarehouse = "100001";
           in.date = kStaleDay;
           return SetProcessingLine(in).isEmpty();
         }},
        {"pending line delete",
         [](const TLineScope& sc, qint64 line, double) {
           return sc.pending() && DeletePendingLine(ProcessingSpec(), sc.pendingNumber, line);
         }},
    };
    return k;
  }

  StaleKind processedReceipts() {
    StaleKind k;
    k.name = "receipt of processed goods";
    k.make = [this](bool pending) {
      // An approved order to receive from.
      const QString order = orderLines();
      orderHeader(order);
      // The answers are queued before approveOrder because the approval may ask questions. If it
      // fails there is nothing to receive from, and the empty number reports that.
      DialogScript s;
      for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
      if (!approveOrder(order)) return QString();
      const QString no = number("JR");
      // The line receives 1 piece, which fits any order made here since order quantities start at
      // 1. It carries the order's number in gl_djh2 and the order line's id2, which link it to
      // what it receives.
      ExecSql("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) select ?, 1, g_sn, 'admin', "
              "gl_djh, id2, 1 from tzb_scjgdlb where gl_djh=?",
              {no, order});
      if (pending) jrHeader(no);
      return no;
    };
    k.firstLine = firstLineOf("tzb_jgrksp");
    k.save = [](const QString& no) {
      jrHeader(no);
      return true;
    };
    // ApproveJr and UnapproveJr return a text, and an empty one means success.
    k.approve = [](const QString& no) { return ApproveJr(no).isEmpty(); };
    k.cancel = [](const QString& no) { return UnapproveJr(no).isEmpty(); };
    // The delete is judged by its effect: it counts as done when no header with this number
    // remains.
    k.remove = [](const QString& no) {
      DeletePendingJr(no);
      return Num("select count(*) from tzb_jgrkd where gl_djh=?", {no}) == 0;
    };
    k.writers = {
        {"processed line quantity",
         [](const TLineScope& sc, qint64 line, double v) { return ChangeJrLineQty(sc, line, v); }},
        {"processed pending line delete",
         [](const TLineScope& sc, qint64 line, double) { return sc.pending() && DeleteJrPendingLine(sc.pendingNumber, line); }},
    };
    return k;
  }
  static void jrHeader(const QString& no) {
    // The total is summed from the lines already stored, so the lines must be inserted before the
    // header.
    ExecSql("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_zsl, sc_status, "
            "sc_checker, sc_chkrq) values (?,'','','100001','100001','admin',1,?,(select sum(sc_sl) from tzb_jgrksp where "
            "gl_djh=?),0,'','')",
            {no, kStaleDay, no});
  }

  // Members are built before the constructor body runs, so the database is ready when the opening
  // stock is booked there.
  ProductionDb db_;
};

}  // namespace

TEST(RandomStaleProduction, AStaleWindowWritesNoLineOfAProductionDocumentChangedSince) {
  const unsigned seed = DriverSeed(11201u);
  // A failure prints the seed in use, which is what is needed to replay the same steps.
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StaleProduction p(seed);
  // The driver is declared after p and therefore destroyed first, so its closures never outlast
  // the object they point to.
  StaleWindows windows(p, p.kinds());
  LedgerCheckOptions o;
  o.allIssued = false;  // an approved order's products are in book stock until received
  windows.run(100, o);
  // Guards against an empty pass: at least 51 writes must have been refused, or the run proved too
  // little about stale windows.
  EXPECT_GT(windows.refused, 50);
}

// Found by the stale-window driver (seed 11201, step 29: "document LY46 goods M1 warehouse
// 100001 (ly): 6 leaving at the average 10 booked 6.0000, not 60.0000"): a requisition's
// approval booked the price its line was entered at, so a line priced before the average moved
// took the goods out at a stale value.
TEST(RandomStaleProductionFound, ARequisitionLeavesAtTheRunningCostNotItsLinePrice) {
  ProductionDb db;
  Session().ApproveOnSave = "0";
  db.openingStock("M1", "100001", "2025-01-01", 60, 10);
  // The line is priced at 1 while the stock average is 10. Six pieces must therefore leave at 60,
  // and booking the line's own amount would take out only 6.
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, ly_hhsl, "
          "ly_qxsl) values ('LY1','M1',6,1,6,1,1,6,'个','admin',0,0)");
  DialogScript s;
  for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveRequisition({"LY1", kStaleDay, "100001", "100002", "100001", ""}).saved);
  ASSERT_EQ(ApproveOne(RequisitionSpec(), "LY1"), ApproveOutcome::Approved);
  LedgerCheckOptions o;
  o.allIssued = false;
  // The ledger check compares the booked value with the running average, so no expected amount is
  // spelled out here; a wrong one appears among the issues.
  const QStringList issues = CheckLedgers(o);
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}
