// A seeded random driver of the stock documents on two workstations: transfers, losses,
// overflows, splits, bundles, counts, goods issues against sales and stock-ins against
// receipts; each step is a write of this workstation (an approval, a cancel, the save of a
// draft) and, the moment it begins its transaction, a write of the other workstation, often on
// the same document: an approval against a cancel, two approvals, two cancels, both saving one
// draft. After every step the whole book check must be clean, no number carries two headers or
// a header without lines, and a refused write must leave the database as the other left it.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/randomsteps.h"
#include "common/stalewindow.h"
#include "common/twoworkstations.h"
#include "document/docpending.h"
#include "document/stockmove.h"
#include "inventory/invfixture.h"
#include "inventory/lossoverflow.h"
#include "inventory/splitbundle.h"
#include "inventory/stocklines.h"
#include "inventory/stocktaking.h"
#include "inventory/transfer.h"
#include "inventory/transferlines.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The settings of one run. The StockDesks constructor turns fifo and negativeAllowed into the
// session's "1" or "0" strings, and name is used just to label a failure. The seed goes to
// RandomSteps, so a failing run can be repeated from the number in its trace.
struct StockDeskVariant {
  const char* name;
  bool fifo;
  bool negativeAllowed;
  unsigned seed;
};

// Writes are built first and run later. anyWrite and sameDocument pick a document and return a
// closure; desks_ runs the pair, and the closure reads the document's status again when it runs,
// because the other workstation may have moved it meanwhile. Numbers made on the way collect in
// known_, from which later steps draw their approvals and cancels and over which check() walks
// after each step.
class StockDesks : public RandomSteps {
public:
  using Write = TwoWorkstations::Write;

  explicit StockDesks(const StockDeskVariant& v) : RandomSteps(v.seed), v_(v) {
    TSessionState& s = Session();
    s.CostMethod = v.fifo ? "1" : "0";
    s.AllowZeroStockOut = v.negativeAllowed ? "1" : "0";
    s.TransferPriceBasis = "0";
    // The fixture's opening stock was entered before the cost method was chosen: under FIFO it
    // opens its layers now, as an entry made under FIFO does.
    TQuery q;
    OpenQuery(q, "select id from tzb_goodslist where gl_flag='qc' order by id");
    for (; !q.eof(); q.next()) SyncOpeningLayer(q.field("id").toLongLong());
    db_.addCustomer("K1", "甲公司");
    db_.addSupplier("S1", "乙工厂");
    for (const char* g : {"G1", "G2", "G3"}) db_.openingStock(g, W2, "2025-01-01", 30, 3);
    // The goods' own total g_kc is rebuilt as the sum of kc_sl over the warehouses, since opening
    // stock has just been added in W2. It has to follow the openings, as do the month rows after
    // it.
    ExecSql("update tzb_goods set g_kc=(select sum(kc_sl) from tzb_kcsp k where k.g_sn=tzb_goods.g_sn)");
    for (const QString& w : {W1, W2}) UpdateMonthStockRow(w, "2025-01");
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
      // The date moves on one day every 15 steps: step 0 gives day 05 and step 119 gives 5 + 7 =
      // day 12. The day stays within January up to 405 steps; beyond that the text would name a
      // day 32, and the constructor prepares month rows for January alone.
      date_ = QStringLiteral("2025-01-%1").arg(5 + i / 15, 2, 10, QLatin1Char('0'));
      QString target;
      // Both writes are built before either runs, so anything they draft or save while being built
      // is already in the database when the step starts. The target stays empty when no pending
      // document could be saved, and the other workstation then gets a write of its own.
      const Write mine = anyWrite(&target);
      // Now and then the other workstation works on the same document.
      const Write theirs = !target.isEmpty() && chance(0.45) ? sameDocument(target) : anyWrite(nullptr);
      desks_.step(mine, theirs);
      check();
    }
  }

private:
  // The first two characters of a number choose its tables and columns. They must be a kind that
  // FindDocKind knows, because the result is dereferenced straight away; a bare two-letter kind
  // works as well as a whole number.
  static const DocKind& kindOf(const QString& no) { return *FindDocKind(no.left(2)); }
  // 0 pending, 1 approved, -1 no header.
  static int status(const QString& no) {
    const DocKind& k = kindOf(no);
    // An aggregate over no rows still returns one row, holding null, so a number without a header
    // is told apart from a pending one whose status is 0.
    const QVariant s = QueryValue(QStringLiteral("select max(%1) from %2 where %3=?")
                                      .arg(QLatin1String(k.statusCol), QLatin1String(k.headerTable),
                                           QLatin1String(k.headerNumberCol)),
                                  {no});
    return s.isNull() ? -1 : s.toInt();
  }
  // The status is queried for each known number on every call instead of being remembered, because
  // either workstation may have changed it in the step before.
  QStringList withStatus(int s) const {
    QStringList out;
    for (const QString& no : known_)
      if (status(no) == s) out << no;
    return out;
  }

  QString goods() { return QStringLiteral("G%1").arg(1 + index(3)); }
  QString warehouse() { return chance(0.6) ? W1 : W2; }
  double qty() { return std::round(pick(1, 9)); }
  static double stock(const QString& g, const QString& wh) {
    return Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn=? and ck_sn=?", {g, wh});
  }

  Write anyWrite(QString* target) {
    // The bands are 25% approve, 20% cancel, 20% save a draft and 35% approve a freshly saved
    // document. An empty list passes its band on to the next branch: with nothing pending, r = 0.1
    // becomes a cancel if something is approved, and otherwise the save of a draft.
    const double r = pick(0, 1);
    const QStringList pending = withStatus(0), approved = withStatus(1);
    QString no;
    Write w;
    if (r < 0.25 && !pending.isEmpty()) {
      no = one(pending);
      w = approveWrite(no);
    } else if (r < 0.45 && !approved.isEmpty()) {
      no = one(approved);
      w = cancelWrite(no);
    } else if (r < 0.65) {
      no = draft();
      w = saveWrite(no);
    } else {
      no = pendingDocument();
      w = no.isEmpty() ? Write([] { return false; }) : approveWrite(no);
    }
    if (target) *target = no;
    return w;
  }

  // The other workstation's write on the document this one writes.
  Write sameDocument(const QString& no) {
    // The status is read while the step is being built. Minus one means this workstation is about
    // to save a draft from draft(), so its kind is one that saveWrite can handle; a pending or
    // approved document gets an approval or a cancel at even odds.
    const int s = status(no);
    if (s == -1) return saveWrite(no);  // both save one draft
    return chance(0.5) ? approveWrite(no) : cancelWrite(no);
  }

  // ---------------------------------------------------------------- documents

  static void pendingHeader(const char* table, posting::Fields fields) {
    fields.append(std::make_pair("u_sn", QVariant("100001")));
    fields.append(std::make_pair("a_name", QVariant("admin")));
    posting::InsertRow(table, fields);
  }

  // The operator's draft lines under a fresh number of a kind whose save runs here: a loss,
  // an overflow, a transfer, a goods issue or a stock-in. Returns the number.
  QString draft() {
    const double r = pick(0, 1);
    // The shares are 25% BS, 25% BY, 30% DB, 10% CK and 10% RK. Just these kinds have a branch in
    // saveWrite, which treats whatever is neither a stock move nor a DB as a loss or overflow, so
    // adding a kind here needs a branch there.
    return draftOf(r < 0.25 ? "BS" : r < 0.5 ? "BY" : r < 0.8 ? "DB" : r < 0.9 ? "CK" : "RK");
  }

  // A pending document of any kind here. Returns its number, empty when it could not be saved.
  QString pendingDocument() {
    static const char* const kinds[] = {"BS", "BY", "DB", "CK", "RK", "PD", "CF", "KB"};
    const QString no = draftOf(kinds[index(8)]);
    // When the header is refused the caller gets an empty number, but the draft's number stays in
    // known_ with status -1, which check() accepts because it asks for lines only where a header
    // exists.
    return headerFor(no) ? no : QString();
  }

  // The operator's draft line(s) of the kind under a fresh number.
  QString draftOf(const char* kind) {
    const QString k = QString::fromLatin1(kind);
    if (k == "CK" || k == "RK") {
      // Stock moves return early and leave no entry in warehouseOf_ or headerGoods_. Their header
      // is later written with W1 and with the fixed partner K1 or S1.
      const QString no = moveDraft(k == "CK" ? GoodsIssueSide() : StockInSide(), k == "CK");
      known_ << no;
      return no;
    }
    const QString no = number(kind), g = goods(), wh = warehouse();
    // A split or bundle must not contain its own header goods, so the part is drawn again until it
    // differs from g.
    QString part = goods();
    while (part == g) part = goods();
    const double q = qty();
    // The lines of BS, BY, DB and PD written below carry no warehouse, so it is kept here for
    // headerFor and saveWrite to put on the header.
    warehouseOf_[no] = wh;
    if (k == "BS")
      posting::InsertRow("tzb_bssp", {{"gl_djh", no}, {"g_sn", g}, {"bs_sl", q}, {"bs_dj", 3}, {"bs_zje", q * 3}, {"a_name", "admin"}});
    else if (k == "BY")
      posting::InsertRow("tzb_bysp", {{"gl_djh", no}, {"g_sn", g}, {"by_sl", q}, {"by_dj", 3}, {"by_zje", q * 3}, {"a_name", "admin"}});
    else if (k == "DB")
      posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", g}, {"db_sl", q}, {"db_dj", 3}, {"db_zsl", q}, {"db_zje", q * 3},
                                      {"a_name", "admin"}});
    else if (k == "PD") {
      // The count is the book quantity shifted by -5 to 4, rounded and never below zero: a book of
      // 2 with a shift of -4.3 rounds to -2 and is entered as 0. The book quantity at this moment
      // is stored in the line beside it.
      const double book = stock(g, wh);
      posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", g}, {"pd_sl", std::max(0.0, std::round(book + pick(-5, 4)))},
                                        {"pd_dj", 3}, {"kc_sl", book}, {"kc_zsl", book}, {"pd_zje", 0}, {"a_name", "admin"}});
    } else if (k == "CF")
      posting::InsertRow("tzb_cfsp", {{"gl_djh", no}, {"g_sn", part}, {"cf_sl", 2 * q}, {"cf_dj", 2}, {"cf_zje", 4 * q},
                                      {"ck_sn", warehouse()}, {"a_name", "admin"}});
    else
      posting::InsertRow("tzb_kbsp", {{"gl_djh", no}, {"g_sn", part}, {"kb_sl", q}, {"kb_dj", 3}, {"kb_zje", 3 * q},
                                      {"ck_sn", warehouse()}, {"a_name", "admin"}});
    headerGoods_[no] = g;
    known_ << no;
    return no;
  }

  // The pending header of a draft, as its window saves it.
  bool headerFor(const QString& no) {
    // Split and bundle headers are derived so that both sides are worth the same. With q = 5 a
    // split line holds 10 at 2 = 20, and the header takes 10 / 2 = 5 at 4 = 20. A bundle line
    // holds 5 at 3 = 15, and the header makes 2 at 15 / 2 = 7.5. The draft line must therefore
    // exist before its header.
    const QString wh = warehouseOf_.value(no, W1), g = headerGoods_.value(no);
    if (const TStockMoveSide* side = sideOf(no)) {
      TStockMoveHeader h{no, W1, no.startsWith("CK") ? "K1" : "S1", "100001", date_, {}};
      // The save answers with a message, and an empty one means success. This is the one branch
      // that can fail here; the other kinds insert their header row directly and return true.
      return SaveStockMoveHeader(*side, h, "admin").isEmpty();
    }
    if (no.startsWith("DB"))
      pendingHeader("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", wh}, {"ck_in", wh == W1 ? W2 : W1}, {"db_dbrq", date_}, {"db_status", 0}});
    else if (no.startsWith("BS"))
      pendingHeader("tzb_bsd", {{"gl_djh", no}, {"ck_sn", wh}, {"bs_bsrq", date_}, {"bs_status", 0}});
    else if (no.startsWith("BY"))
      pendingHeader("tzb_byd", {{"gl_djh", no}, {"ck_sn", wh}, {"by_byrq", date_}, {"by_status", 0}});
    else if (no.startsWith("PD"))
      pendingHeader("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", wh}, {"pd_rq", date_}, {"pd_status", 0}});
    else if (no.startsWith("CF"))
      pendingHeader("tzb_cfd", {{"gl_djh", no}, {"ck_sn", wh}, {"cf_cfrq", date_}, {"g_sn", g}, {"cf_cbj", 4},
                                {"cf_sl", Num("select cf_sl from tzb_cfsp where gl_djh=?", {no}) / 2}, {"cf_status", 0}});
    else
      pendingHeader("tzb_kbd", {{"gl_djh", no}, {"ck_sn", wh}, {"kb_kbrq", date_}, {"g_sn", g},
                                {"kb_cbj", Num("select kb_zje from tzb_kbsp where gl_djh=?", {no}) / 2}, {"kb_sl", 2}, {"kb_status", 0}});
    return true;
  }

  // A goods issue's draft line against an approved sale left in the warehouse, or a stock-in's
  // against an approved receipt not yet stocked in (each made here when there is none).
  QString moveDraft(const TStockMoveSide& side, bool issue) {
    // A source line qualifies while its quantity less the two deducted columns is above zero, with
    // nulls counted as 0: 8 - 3 - 1 leaves 4, so it is offered. The join on status 1 leaves out
    // sales and receipts that are not approved.
    const QString srcSql = issue ? QStringLiteral("select l.id from tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh and "
                                                  "h.ls_status=1 where coalesce(l.ls_sl,0)-coalesce(l.ls_cksl,0)-"
                                                  "coalesce(l.ls_qxsl,0)>0 order by l.id")
                                 : QStringLiteral("select l.id from tzb_jhsp l join tzb_jhd h on h.j_sn=l.j_sn and h.j_status=1 "
                                                  "where coalesce(l.jh_sl,0)-coalesce(l.jh_rksl,0)-coalesce(l.jh_qxsl,0)>0 "
                                                  "order by l.id");
    TQuery q;
    OpenQuery(q, srcSql);
    auto rows = q.rows();
    // New sources are also made 30% of the time when some are already open, so the choice keeps
    // growing. The query runs again afterwards, and it can still be empty because source()
    // swallows a refused sale.
    if (rows.empty() || chance(0.3)) {
      source(issue);
      OpenQuery(q, srcSql);
      rows = q.rows();
    }
    const QString no = number(issue ? "CK" : "RK");
    // The number is returned even without a line to draw on. The draft is then empty, and saving
    // it must not leave a header, which check() would report.
    if (rows.empty()) return no;
    const qint64 line = rows[size_t(index(qsizetype(rows.size())))][0].toLongLong();
    // The quantity of 1 to 4 is drawn without looking at what the source line has left.
    AddStockMoveLine(side, no, line, std::round(pick(1, 4)), "admin", date_);
    return no;
  }

  // A sale that leaves its goods for a later issue, or a receipt whose goods come in later.
  void source(bool sale) {
    DocHead h;
    h.date = date_;
    const double q = std::round(pick(3, 8));
    DocLine l{goods(), q, sale ? 10.0 : 4.0, 1, 3};
    // Nothing of the line counts as issued or stocked in yet, which is what leaves a remainder for
    // moveDraft to find. Sales and receipts are not put into known_, so the random steps never
    // approve or cancel them directly.
    l.issued = 0;
    if (sale) {
      h.no = number("XS");
      h.partner = "K1";
      h.due = h.paid = q * 10;
      // A sale may be refused, for instance over stock, and that is a normal outcome of a random
      // run: the step goes on with the sources that are already there. Errors other than AppError
      // still end the test.
      try {
        ApproveSalesDoc(db_.saveSale(h, {l}), "admin");
      } catch (const AppError&) {
      }
    } else {
      h.no = number("CJ");
      h.partner = "S1";
      h.due = h.paid = q * 4;
      ApprovePurchaseReceipt(db_.saveReceipt(h, {l}), "admin");
    }
  }

  // ---------------------------------------------------------------- writes

  static const TStockMoveSide* sideOf(const QString& no) {
    // A null result means the document is not a stock move, and callers use it to choose between
    // the stock move functions and those of the other kinds.
    if (no.startsWith("CK")) return &GoodsIssueSide();
    if (no.startsWith("RK")) return &StockInSide();
    return nullptr;
  }

  Write approveWrite(const QString& no) {
    return [this, no] {
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      // The status is tested when the write runs, not when it was drawn. If the document is no
      // longer pending by then, the write reports false without calling any approval.
      if (status(no) != 0) return false;
      bool done = false;
      // For a stock move an empty message is not enough: the header must also read as approved
      // afterwards. The other kinds report their result through ApproveOutcome.
      if (const TStockMoveSide* side = sideOf(no)) done = ApproveStockMove(*side, no, "admin").isEmpty() && status(no) == 1;
      else if (no.startsWith("DB")) done = ApproveTransferNumber(no) == ApproveOutcome::Approved;
      else if (no.startsWith("BS") || no.startsWith("BY")) done = ApproveLossOverflowNumber(no) == ApproveOutcome::Approved;
      else if (no.startsWith("CF") || no.startsWith("KB")) done = ApproveSplitBundleNumber(no) == ApproveOutcome::Approved;
      else done = ApproveStocktakingNumber(no) == ApproveOutcome::Approved;
      if (done) ++approvals;
      return done;
    };
  }

  Write cancelWrite(const QString& no) {
    return [this, no] {
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      if (status(no) != 1) return false;
      bool done = false;
      if (const TStockMoveSide* side = sideOf(no)) {
        done = UnapproveStockMove(*side, no).isEmpty() && status(no) == 0;
      } else {
        // The outcome comes back through the session, so it is cleared first. Otherwise an "ok"
        // left by an earlier cancel would make a refused one count as done.
        Session().UnpostResult.clear();
        UnpostDocument(no);
        done = Session().UnpostResult == QLatin1String("ok");
      }
      if (done) ++cancels;
      return done;
    };
  }

  // The save of the draft under the number, approved at once or left pending.
  Write saveWrite(const QString& no, int approveAtOnce = -1) {
    // The default of -1 draws whether to approve at once, and the draw happens while the write is
    // being built. The stale windows pass 0 to have the document left pending.
    const bool atOnce = approveAtOnce < 0 ? chance(0.5) : approveAtOnce == 1;
    const QString wh = warehouseOf_.value(no, W1);
    return [this, no, atOnce, wh] {
      // An empty setting approves on save and "0" leaves the document pending. It is set as the
      // write runs, because the two writes of a step may have drawn different choices.
      Session().ApproveOnSave = atOnce ? "" : "0";
      DialogScript s;
      for (int i = 0; i < 4; ++i) s.answer(MsgResult::Yes);
      TSaveResult r;
      if (const TStockMoveSide* side = sideOf(no)) {
        TStockMoveHeader h{no, W1, no.startsWith("CK") ? "K1" : "S1", "100001", date_, {}};
        QString saved;
        r.saved = SaveStockMoveHeader(*side, h, "admin", &saved).isEmpty();
        r.number = saved;
      } else if (no.startsWith("DB")) {
        TTransferInput in{no, date_, wh, {}, wh == W1 ? W2 : W1, {}, "100001", "默认员工", {}};
        in.fromText = in.fromSn == W1 ? "主仓库" : "配料仓库";
        in.toText = in.toSn == W1 ? "主仓库" : "配料仓库";
        r = SaveTransfer(in);
      } else {
        TLossOverflowInput in{no.startsWith("BY"), no, date_, wh, wh == W1 ? "主仓库" : "配料仓库", "100001", "默认员工", {}};
        r = SaveLossOverflow(in);
      }
      if (!r.saved) return false;
      // The save may answer with a number other than the one asked for, for example when both
      // workstations save the same draft. It is added to known_ so that check() and later steps
      // cover that document too.
      if (!r.number.isEmpty() && !known_.contains(r.number)) known_ << r.number;
      if (r.approved) ++approvals;
      return true;
    };
  }

  // ---------------------------------------------------------------- stale windows

public:
  // Every stock document kind with its line writers, for the stale windows.
  QList<StaleKind> staleKinds() {
    // No run() sets the date on this path, so it is fixed here before any draft is made.
    date_ = QStringLiteral("2025-01-12");
    QList<StaleKind> kinds;
    for (const char* kind : {"BS", "BY", "DB", "PD", "CF", "KB", "CK", "RK"}) {
      const QString k = QString::fromLatin1(kind);
      StaleKind s;
      s.name = kind;
      // The closures hold this object's pointer, so the StockDesks must outlive the returned list.
      // Capturing kind as a bare pointer is fine because it points at a string literal.
      s.make = [this, kind](bool pending) {
        const QString no = draftOf(kind);
        return pending && !headerFor(no) ? QString() : no;
      };
      s.firstLine = [k](const QString& no) {
        const DocKind& d = kindOf(k);
        return qint64(Num(QStringLiteral("select coalesce(min(id),0) from %1 where %2=?")
                              .arg(QLatin1String(d.lineTable), QLatin1String(d.lineNumberCol)),
                          {no}));
      };
      // BS, BY and DB go through their real save, left pending by the 0. The remaining kinds get
      // their header from headerFor.
      if (k == "BS" || k == "BY" || k == "DB") s.save = [this](const QString& no) { return saveWrite(no, 0)(); };
      else s.save = [this](const QString& no) { return headerFor(no); };
      s.approve = [this](const QString& no) { return approveWrite(no)(); };
      s.cancel = [this](const QString& no) { return cancelWrite(no)() && status(no) == 0; };
      s.remove = [](const QString& no) {
        if (const TStockMoveSide* side = sideOf(no)) {
          DeletePendingStockMove(*side, no);
          // Success is judged by the header being gone, not by an answer from the delete.
          return status(no) == -1;
        }
        return DeletePendingDoc(*specOf(no), no);
      };
      s.writers = writersOf(k);
      kinds << s;
    }
    return kinds;
  }

private:
  static const TDocSpec* specOf(const QString& no) {
    const QString k = no.left(2);
    if (k == "BS") return &LossDocSpec();
    if (k == "BY") return &OverflowDocSpec();
    if (k == "DB") return &TransferDocSpec();
    if (k == "PD") return &StocktakingDocSpec();
    if (k == "CF") return &SplitDocSpec();
    if (k == "KB") return &BundleDocSpec();
    // Whatever falls through to here must be CK or RK, since sideOf returns null for other kinds
    // and is dereferenced.
    return &StockMoveDocSpec(*sideOf(no));
  }

  // The line's goods, for the dialogs that carry it.
  static QString lineGoods(const QString& kind, qint64 line) {
    return Text(QStringLiteral("select g_sn from %1 where id=?").arg(QLatin1String(kindOf(kind).lineTable)), {line});
  }

  QList<StaleKind::Writer> writersOf(const QString& k) {
    using W = StaleKind::Writer;
    QList<W> w;
    const QString table = QString::fromLatin1(kindOf(k).lineTable);
    // CK and RK also fall through to kb_sl here, but they return below before the column is used.
    const QString qtyCol = k == "BS" ? "bs_sl" : k == "BY" ? "by_sl" : k == "DB" ? "db_sl" : k == "PD" ? "pd_sl" : k == "CF" ? "cf_sl" : "kb_sl";
    if (k == "CK" || k == "RK") {
      const TStockMoveSide* side = k == "CK" ? &GoodsIssueSide() : &StockInSide();
      w << W{"movement line", [this, side](const TLineScope& sc, qint64 line, double v) {
               return ChangeStockMoveLine(*side, sc, line, v, date_, "admin");
             }};
      // Deletes that need a pending document report false at once for a draft scope, without
      // touching the database.
      w << W{"movement line delete", [side](const TLineScope& sc, qint64 line, double) {
               return sc.pending() && DeleteStockMoveLine(*side, sc.pendingNumber, line);
             }};
      return w;
    }
    w << W{"stock document line", [k, table, qtyCol](const TLineScope& sc, qint64 line, double v) {
             // The callback supplies the assignment and its bound value together, such as
             // "bs_sl=?" with v, so they must stay in step. The outer closure copies k, table and
             // qtyCol because it is called after writersOf has returned.
             return WriteStockDocLine(*specOf(k), sc.pending(), sc.number(), table, line, [&](const QString*, QVariantList& values) {
               values << v;
               return qtyCol + QStringLiteral("=?");
             });
           }};
    w << W{"pending line delete", [k](const TLineScope& sc, qint64 line, double) {
             return sc.pending() && DeletePendingLine(*specOf(k), sc.pendingNumber, line);
           }};
    if (k == "BS" || k == "BY")
      w << W{"line dialog", [this, k](const TLineScope& sc, qint64 line, double v) {
               const TLossContext c{k == "BY", sc.number(), W1, date_, sc.pending()};
               const TLossLineValues values{lineGoods(k, line), line, v, {}, 0};
               return SaveLossLine(sc.pending() ? LossLineMode::Pending : LossLineMode::Entry, c, values);
             }};
    else if (k == "DB")
      w << W{"line dialog", [this, k](const TLineScope& sc, qint64 line, double v) {
               const TTransferContext c{sc.number(), W1, date_, sc.pending()};
               const TTransferLineValues values{lineGoods(k, line), line, QStringLiteral("个"), v, 3, 0, 100};
               return SaveTransferLine(sc.pending() ? TransferLineMode::Pending : TransferLineMode::Entry, c, values);
             }};
    else if (k == "PD")
      w << W{"count dialog", [this, k](const TLineScope& sc, qint64 line, double v) {
               const TCountContext c{sc.number(), W1, date_, sc.pending()};
               TCountStart start;
               start.goods = lineGoods(k, line);
               // Stock and book total are given as a fixed 100 and are not read from the database.
               start.stock = start.bookTotal = 100;
               return SaveCount(sc.pending() ? CountMode::Pending : CountMode::Entry, c, start, line, v);
             }};
    else
      w << W{"line dialog", [this, k](const TLineScope& sc, qint64 line, double v) {
               const TSplitBundleContext c{k == "KB", sc.number(), date_, headerGoods_.value(sc.number()), sc.pending()};
               const TSplitBundleLine values{lineGoods(k, line), line, v, 2, W1, 100};
               // Half of the calls on a draft delete the line instead of saving it. The result is
               // then read from the table: the write counts as done when no row with that id
               // remains.
               if (!sc.pending() && chance(0.5)) {
                 DeleteSplitBundleDraftLine(k == "KB", sc.number(), line);
                 return Num(QStringLiteral("select count(*) from %1 where id=?").arg(QLatin1String(kindOf(k).lineTable)), {line}) == 0;
               }
               return SaveSplitBundleLine(sc.pending() ? SplitBundleLineMode::Pending : SplitBundleLineMode::Entry, c, values);
             }};
    return w;
  }

  // ---------------------------------------------------------------- checks

public:
  void check() {
    LedgerCheckOptions o;
    o.fifo = v_.fifo;
    o.allIssued = false;  // goods issues and stock-ins move the current stock apart
    checkBooks(o);
    // One header per number, and none without lines.
    for (const QString& no : known_) {
      const DocKind& k = kindOf(no);
      const int headers = int(Num(QStringLiteral("select count(*) from %1 where %2=?")
                                      .arg(QLatin1String(k.headerTable), QLatin1String(k.headerNumberCol)),
                                  {no}));
      // A failed ASSERT leaves only check(); the loop in run() then stops because it tests
      // HasFatalFailure before each step.
      ASSERT_LE(headers, 1) << no.toStdString() << " carries two headers";
      if (headers == 1)
        ASSERT_GT(Num(QStringLiteral("select count(*) from %1 where %2=?")
                          .arg(QLatin1String(k.lineTable), QLatin1String(k.lineNumberCol)),
                      {no}),
                  0)
            << no.toStdString() << " was saved without lines";
    }
  }

  StockDeskVariant v_;
  InventoryDb db_;
  TF_DataModule second_{QStringLiteral("tzb.db"), QStringLiteral("second")};

public:
  // Members are built in the order they are declared, and this one takes db_.dm() and second_, so
  // it has to stay below both. It is public because the test reads its interleaved count.
  TwoWorkstations desks_{*this, db_.dm(), second_};

private:
  QString date_;
  // Numbers are never removed from this list. One whose document was refused or has gone simply
  // shows no header and passes check().
  QStringList known_;
  QMap<QString, QString> warehouseOf_, headerGoods_;
};

}  // namespace

TEST(RandomStockWorkstations, TwoWorkstationsOnStockDocumentsKeepTheBooksWhole) {
  const StockDeskVariant variants[] = {
      {"average, negative stock forbidden", false, false, DriverSeed(10701u)},
      {"FIFO, negative stock allowed", true, true, DriverSeed(10702u)},
  };
  for (const StockDeskVariant& v : variants) {
    SCOPED_TRACE(QStringLiteral("%1, seed %2").arg(QLatin1String(v.name)).arg(v.seed).toStdString());
    // Each variant gets its own StockDesks, and with it a new fixture and an empty list of known
    // numbers.
    StockDesks desks(v);
    desks.run(120);
    // These floors keep the run from passing without having tested much: if almost every write
    // were refused or none interleaved, the book checks alone would still succeed.
    EXPECT_GT(desks.approvals, 30);
    EXPECT_GT(desks.cancels, 5);
    EXPECT_GT(desks.refusals, 5);
    EXPECT_GT(desks.desks_.interleaved, 80);  // the other workstation wrote inside this one's writes
  }
}

// Stale windows on every stock document kind: the grid was read before another window saved the
// draft, approved the document (or cancelled and approved it again), deleted it, or the window
// shows another document; no line writer of the kind changes anything then.
TEST(RandomStockWorkstations, AStaleWindowWritesNoLineOfAStockDocumentChangedSince) {
  const unsigned seed = DriverSeed(10801u);
  SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
  StockDesks desks({"average, negative stock allowed", false, true, seed});
  // The windows use closures that point into desks, so desks is declared first and destroyed last.
  StaleWindows windows(desks, desks.staleKinds());
  LedgerCheckOptions o;
  o.allIssued = false;
  windows.run(120, o);
  // More than 60 refusals are required over the run of 120, so that the test cannot pass with
  // windows that were hardly ever stale.
  EXPECT_GT(windows.refused, 60);
}
