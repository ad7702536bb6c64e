// A seeded random sequence of production documents: processing orders (products in, materials
// out; now and then a goods processed without a bill, its own material, or a product whose bill
// lines are flagged as a raw material's), processed-goods receipts of what an order made (a scan
// of a material at its warehouse finds nothing to receive),
// scraps of an order's products (one, part or all of a line) and their deletions, department
// requisitions and their returns, production receipts and returns; back-dated, approved,
// cancelled and approved again in shuffled order, with negative stock allowed and forbidden and
// the receipt step switched on and off between steps.
// After every step the whole book check must be clean, and a refused write must leave the
// database as it was.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/randomsteps.h"
#include "document/docflow.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/productscrap.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "prodfixture.h"
#include "production/bmlylogic.h"
#include "production/jgrklogic.h"
#include "production/scrklogic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ProductionVariant {
  const char* name;
  bool negativeAllowed;
  unsigned seed;
};

class RandomProduction : public RandomSteps {
public:
  explicit RandomProduction(const ProductionVariant& v) : RandomSteps(v.seed), v_(v) {
    TSessionState& s = costing(false, v.negativeAllowed);
    s.ProcessingReceiptEnabled = "1";
    s.ProductionPlanEnabled = "0";
    s.ApproveOnSave = "0";
    for (const char* wh : {"100001", "100002"}) {
      db_.openingStock("M1", wh, "2025-01-01", 60, 10);
      db_.openingStock("M2", wh, "2025-01-01", 40, 1);
    }
    db_.openingStock("P2", "100001", "2025-01-01", 10, 30);
    db_.openingStock("S1", "100002", "2025-01-01", 80, 3);
    for (const auto& [g, p] : {std::pair{"M1", 10.0}, std::pair{"M2", 1.0}, std::pair{"P2", 30.0}, std::pair{"S1", 3.0}})
      ExecSql("update tzb_goods set g_pjjj=? where g_sn=?", {p, g});
    ExecSql("update tzb_goods set g_sptm='69'||g_sn");
    EnsureMonthStockRows("2025-03");
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      if (chance(0.5)) day_ = std::min(28, day_ + 1);
      const QString date = QDate(2025, 3, chance(0.7) ? day_ : int(pick(1, day_ + 0.99))).toString("yyyy-MM-dd");
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date).toStdString());
      // The receipt step is switched now and then with orders still open: what each order
      // brought in is its own lines' record, not today's switch.
      if (chance(0.04))
        Session().ProcessingReceiptEnabled = IsTrueText(Session().ProcessingReceiptEnabled) ? "0" : "1";
      const double r = pick(0, 1);
      if (r < 0.16 && !approved.isEmpty()) cancel(one(approved));
      else if (r < 0.24 && !cancelled.isEmpty()) approve(one(cancelled));
      else if (r < 0.38) processingOrder(date);
      else if (r < 0.50) processedReceipt(date);
      else if (r < 0.55) scrap();
      else if (r < 0.57) deleteScrap();
      else if (r < 0.68) requisition(date);
      else if (r < 0.78) deptReturn(date);
      else if (r < 0.90) production(date, ScrkSide::Receipt);
      else production(date, ScrkSide::Return);
      check();
    }
  }

private:
  QString product() { return chance(0.5) ? QStringLiteral("P1") : QStringLiteral("P2"); }
  QString material() { return chance(0.6) ? QStringLiteral("M1") : QStringLiteral("M2"); }
  // What the line dialogs price a material at: its average.
  static double cost(const QString& goods) { return Num("select g_pjjj from tzb_goods where g_sn=?", {goods}); }

  void approve(const QString no) {
    approveDoc(no, [&] {
      if (no.startsWith("JG"))
        return ApproveProcessingOrder(qint64(Num("select id from tzb_scjgd where gl_djh=?", {no})), "admin") == no;
      if (no.startsWith("JR")) return ApproveJr(no).isEmpty();
      if (no.startsWith("SC") || no.startsWith("ST")) return ApproveOne(ScrkSpec(ScrkSideOf(no)), no) == ApproveOutcome::Approved;
      return ApproveOne(BmlySpecOf(no), no) == ApproveOutcome::Approved;
    });
  }

  void cancel(const QString no) {
    // An order's scraps stand in the way of its cancel: now and then they are deleted first.
    if (no.startsWith("JG") && chance(0.5)) {
      TQuery q;
      OpenQuery(q, "select id from tzb_scjgdlb where gl_djh=? and coalesce(jg_bfsl,0)>0 order by id", {no});
      for (const QVariantList& l : q.rows())
        attempt("deletion of the scrap of line " + l[0].toString(),
                [&] { return DeleteProductScrap(l[0].toLongLong()).isEmpty(); });
    }
    cancelDoc(no, [&] {
      if (no.startsWith("JR")) return UnapproveJr(no).isEmpty();
      return unposted([&] {
        if (no.startsWith("JG")) UnpostProcessingOrder(no);
        else if (no.startsWith("SC")) UnpostProductionReceipt(no);
        else if (no.startsWith("ST")) UnpostProductionReturn(no);
        else if (no.startsWith("LY")) UnpostRequisition(no);
        else UnpostRequisitionReturn(no);
      });
    });
  }

  // A pending order of one or two products into the main store, each made of one material
  // taken from the material store, as the window saves it (the material per unit × quantity at
  // the quantity decimals); now and then the board processed without a bill, or a product made
  // of legs flagged '2' (a raw material's bill); then its approval.
  void processingOrder(const QString& date) {
    const QString no = number("JG");
    const int products = chance(0.5) ? 1 : 2;
    for (int k = 0; k < products; ++k) {
      const double qty = std::round(pick(1, 6)), cost = material() == "M1" ? 10 : 1;
      const double per = chance(0.7) ? std::round(pick(1, 3)) : (chance(0.5) ? 0.333 : 1.25);
      const double total = posting::RoundQty(per * qty);
      const QString m = cost == 10 ? QStringLiteral("M1") : QStringLiteral("M2");
      if (k == 0 && chance(0.2)) {
        withoutBill(no, qty);
        continue;
      }
      // Legs S1 at 3 from a bill whose lines carry '2'.
      const bool legs = chance(0.15);
      const QString mat = legs ? QStringLiteral("S1") : m;
      const double price = legs ? 3 : cost;
      const QString made = k == 0 ? product() : QStringLiteral("P1");
      if (legs)
        ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) select ?, 'S1', '100002', ?, '2' where not "
                "exists (select 1 from tzb_plxx where g_sn=? and pl_gsn='S1')",
                {made, per, made});
      ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
              "pl_flag, a_name) values (?,?,?,?,?,0,0,'',0,0,'1','admin')",
              {no, made, qty, per * price, price * total});
      ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, "
              "a_name) select ?, g_sn, ?, ?, ?, ?, ?, ?, '100002', ?, 'admin' from tzb_scjgdlb where id=?",
              {no, mat, per, price, per * price, total, price * total, legs ? "2" : "1", LastInsertId()});
    }
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_note, jg_status, jg_checker, jg_chkrq, u_sn, "
            "a_name) values (?,'100001','100002',?,'',0,'','','100001','admin')",
            {no, date});
    approve(no);
  }

  // A receipt of part of what an approved order's product line has still to bring in.
  void processedReceipt(const QString& date) {
    TQuery q;
    OpenQuery(q, "select l.gl_djh, l.id2, l.g_sn, l.jg_sl-coalesce(l.jg_rksl,0)-coalesce(l.jg_bfsl,0) from tzb_scjgdlb l "
                 "join tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1 where l.jg_sl-coalesce(l.jg_rksl,0)-"
                 "coalesce(l.jg_bfsl,0)>0 order by l.id");
    const auto rows = q.rows();
    if (rows.empty()) return processingOrder(date);
    const QVariantList l = rows[size_t(index(qsizetype(rows.size())))];
    const QString no = number("JR");
    // The barcode of an approved order's material, scanned at its warehouse (no order receives
    // there): the approval consumed it, nothing is there to receive.
    if (chance(0.2)) {
      const QString m = Text("select p.pl_gsn from tzb_scjgdpl p join tzb_scjgd h on h.gl_djh=p.gl_djh and h.jg_status=1 "
                             "order by p.id desc limit 1");
      if (!m.isEmpty()) {
        const TJrAddResult r = ScanJrBarcode(no, "69" + m, "100002", date);
        EXPECT_EQ(r.refusal, kJrNoBarcode) << m.toStdString();
        if (r.refusal.isEmpty()) ExecSql("delete from tzb_jgrksp where id=?", {r.lineId});
      }
    }
    // Now and then more than is open: the approval refuses it.
    const double qty = chance(0.15) ? l[3].toDouble() + 1 : std::max(1.0, std::floor(l[3].toDouble() * pick(0.3, 1)));
    ExecSql("insert into tzb_jgrksp (gl_djh, sc_sl, g_sn, a_name, gl_djh2, id2, sc_flag) values (?,?,?,'admin',?,?,1)",
            {no, qty, l[2], l[0], l[1]});
    ExecSql("insert into tzb_jgrkd (gl_djh, ghs_sn, de_sn, ck_sn, u_sn, a_name, sc_flag, sc_rq, sc_zsl, sc_status, "
            "sc_checker, sc_chkrq) values (?,'','','100001','100001','admin',1,?,?,0,'','')",
            {no, std::max(date, Text("select jg_scrq from tzb_scjgd where gl_djh=?", {l[0]})), qty});
    approve(no);
  }

  // Board M1 processed without a bill, as the line dialog writes it: the order takes it from
  // the material store as its own material and brings it into the main store.
  void withoutBill(const QString& no, double qty) {
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
            "pl_flag, a_name) values (?,'M1',?,10,?,0,0,'',0,0,'2','admin')",
            {no, qty, 10 * qty});
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, pl_note, ck_sn, pl_flag, "
            "a_name) select ?, g_sn, 'M1', 1, 10, 10, jg_sl, 10*jg_sl, '配料直接加工', '100002', '1', 'admin' from "
            "tzb_scjgdlb where id=?",
            {no, LastInsertId()});
  }

  // A scrap of an approved order's product line: one unit, half of what is open, or all of it.
  void scrap() {
    TQuery q;
    OpenQuery(q, "select l.id, l.jg_sl-coalesce(l.jg_rksl,0)-coalesce(l.jg_bfsl,0), l.jg_sl from tzb_scjgdlb l join "
                 "tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1 where l.jg_sl-coalesce(l.jg_rksl,0)-"
                 "coalesce(l.jg_bfsl,0)>0 order by l.id");
    const auto rows = q.rows();
    if (rows.empty()) return;
    const QVariantList l = rows[size_t(index(qsizetype(rows.size())))];
    const double open = l[1].toDouble();
    const double qty = chance(0.5) ? 1 : chance(0.5) ? posting::RoundQty(open / 2) : chance(0.5) ? open : l[2].toDouble();
    if (attempt("scrap of line " + l[0].toString(), [&] { return PostProductScrap(l[0].toLongLong(), qty).isEmpty(); })) {
      ++approvals;
      scrapped_ = true;
    }
  }

  // The deletion of a scrap, which gives back what it took.
  void deleteScrap() {
    TQuery q;
    OpenQuery(q, "select l.id from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1 where "
                 "coalesce(l.jg_bfsl,0)>0 order by l.id");
    const auto rows = q.rows();
    if (rows.empty()) return scrap();
    const QVariant line = rows[size_t(index(qsizetype(rows.size())))][0];
    if (attempt("deletion of the scrap of line " + line.toString(),
                [&] { return DeleteProductScrap(line.toLongLong()).isEmpty(); }))
      ++cancels;
  }

  QString saveBm(const QString& no, const QString& date, const QString& goods, double qty, bool isReturn,
                 const QVariant& sourceNo = {}, const QVariant& sourceLine = {}) {
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, "
            "gl_djh2, id2, ly_hhsl, ly_qxsl) values (?,?,?,?,?,?,1,?,'个','admin',?,?,0,0)",
            {no, goods, qty, cost(goods), qty * cost(goods), isReturn ? -1 : 1, qty, sourceNo, sourceLine});
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    const TBmlyInput in{no, date, "100001", "100002", "100001", ""};
    const TSaveResult r = isReturn ? SaveDeptReturn(in) : SaveRequisition(in);
    return r.saved ? r.number : QString();
  }

  void requisition(const QString& date) {
    const QString no = saveBm(number("LY"), date, material(), std::round(pick(1, 12)), false);
    if (!no.isEmpty()) approve(no);
  }

  // A return of part of what an approved requisition's line took.
  void deptReturn(const QString& date) {
    TQuery q;
    OpenQuery(q, "select l.gl_djh, l.id2, l.g_sn, l.ly_zsl, h.ly_rq from tzb_bmlysp l join tzb_bmlyd h on h.gl_djh=l.gl_djh "
                 "and h.ly_status=1 where l.ly_flag=1 order by l.id");
    const auto rows = q.rows();
    if (rows.empty()) return requisition(date);
    const QVariantList l = rows[size_t(index(qsizetype(rows.size())))];
    const double qty = chance(0.15) ? l[3].toDouble() + 1 : std::max(1.0, std::floor(l[3].toDouble() / 2));
    const QString no = saveBm(number("LT"), std::max(date, l[4].toString()), l[2].toString(), qty, true, l[0], l[1]);
    if (!no.isEmpty()) approve(no);
  }

  void production(const QString& date, ScrkSide side) {
    const bool ret = side == ScrkSide::Return;
    const QString no = number(ret ? "ST" : "SC");
    const double qty = std::round(pick(1, ret ? 4 : 8));
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values (?,?,?,?,?,?,'admin')",
            {no, product(), qty, 25, qty * 25, ret ? -1 : 1});
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    const TSaveResult r = SaveProduction({side, no, date, "100001", "100002", "100001", ""});
    if (r.saved) approve(r.number);
  }

public:
  // Scraps, production receipts and requisitions handed quantities that are not real positive
  // figures, and a scrap of an order line that does not exist: the faults of those that take them.
  QStringList probes() {
    QStringList faults;
    // The steps may have left the receipt step off: the probes' orders keep a rest to scrap.
    Session().ProcessingReceiptEnabled = "1";
    const auto approvedLine = [] {
      return qint64(Num("select coalesce(min(l.id),0) from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh and "
                        "h.jg_status=1 and l.jg_sl-coalesce(l.jg_rksl,0)-coalesce(l.jg_bfsl,0)>0"));
    };
    // A line to probe: an approval the sequence's books refuse is tried again.
    for (int i = 0; i < 8 && approvedLine() == 0; ++i) processingOrder("2025-03-20");
    const qint64 line = approvedLine();
    if (line != 0)
      faults << probeFigures("scrap", [&](double q) { return PostProductScrap(line, q).isEmpty(); });
    faults << probe("scrap", {"an order line that does not exist"}, [&](int) { return PostProductScrap(99999999, 1).isEmpty(); });
    // A save that refuses the line is a refusal; one that saves leaves the approval to refuse it.
    QString saved;
    const auto approveSaved = [&](const TDocSpec& spec) { return ApproveOne(spec, saved) == ApproveOutcome::Approved; };
    const auto refusedUnlessSaved = [&](const TSaveResult& r) {
      if (!r.saved) throw AppError(QStringLiteral("refused at the save"));
      saved = r.number;
    };
    faults << probeFigures(
        "production receipt approval", [&](double) { return approveSaved(ScrkSpec(ScrkSide::Receipt)); }, false, false,
        [&](double q) {
          const QString no = number("SC");
          ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag, a_name) values "
                  "(?,'P1',?,25,?,1,'admin')", {no, q, q * 25});
          refusedUnlessSaved(SaveProduction({ScrkSide::Receipt, no, "2025-03-20", "100001", "100002", "100001", ""}));
        });
    faults << probeFigures(
        "requisition approval", [&](double) { return approveSaved(BmlySpecOf(saved)); }, false, false, [&](double q) {
          const QString no = number("LY");
          ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, "
                  "gl_djh2, id2, ly_hhsl, ly_qxsl) values (?,'M1',?,10,?,1,1,?,'个','admin',null,null,0,0)",
                  {no, q, q * 10, q});
          refusedUnlessSaved(SaveRequisition({no, "2025-03-20", "100001", "100002", "100001", ""}));
        });
    return faults;
  }

private:
  void check() {
    LedgerCheckOptions o;
    o.allIssued = false;  // an approved order's products are in book stock until received
    checkBooks(o);
  }

  ProductionVariant v_;
  ProductionDb db_;
  int day_ = 3;
  bool scrapped_ = false;
};

}  // namespace

TEST(RandomProduction, ShuffledProductionDocumentsKeepTheBooksWhole) {
  const ProductionVariant variants[] = {
      {"negative stock allowed", true, DriverSeed(9601u)},
      {"negative stock forbidden", false, DriverSeed(9701u)},
  };
  for (const ProductionVariant& v : variants)
    DriveVariant<RandomProduction>(v, 120, 30, 5, [](const RandomProduction&) {
      // The kinds' lines are checked against their rows.
      LedgerCheckOptions o;
      o.allIssued = false;
      RandomSteps::expectCaught("update tzb_scjgdpl set pl_zsl=pl_zsl+1 where id=(select min(l.id) from tzb_scjgdpl l join "
                                "tzb_scjgd h on h.gl_djh=l.gl_djh and h.jg_status=1)",
                                "processing order JG", o);
      RandomSteps::expectCaught("update tzb_scrksp set sc_sl=sc_sl+1 where id=(select min(l.id) from tzb_scrksp l join "
                                "tzb_scrkd h on h.gl_djh=l.gl_djh and h.sc_status=1)",
                                "production receipt S", o);
    });
}

// Amid a shuffled sequence, the production writers refuse quantities that are not real positive
// figures and lines that do not exist.
TEST(RandomProduction, WritersRefuseFiguresThatAreNotQuantitiesAndLinesThatDoNotExist) {
  ProbeVariant<RandomProduction>(ProductionVariant{"negative stock allowed", true, DriverSeed(9801u)}, 30, 19,
                                 [](RandomProduction& books) { return books.probes(); });
}
