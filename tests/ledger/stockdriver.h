#pragma once
// A seeded random sequence of stock documents (transfers both ways, counts, losses, overflows,
// splits, bundles, with receipts and sales around them), many back-dated (also into months
// before others), approved, cancelled and approved again in shuffled order. After every step
// the independent checker must agree with every running figure; a goods's warehouses must add
// up to its total; a refused approval or cancellation must leave the database as it was; and
// goods that a document takes out of a warehouse must leave at the average the warehouse keeps,
// booking what the stock loses. A variant may settle the books in the middle of the run (the
// caller hands the settlement in): pending documents of every kind wait across it, every later
// step is dated after the cut-off and acts only on documents dated after it, and the figures after
// each later step are traced, so that a run with the settlement can be compared with the same run
// without it. Among the steps: returns to the supplier above and below the average, processing
// orders with fractional bills, set averages, rebuilds of the stock figures and the guide's
// clearing that keeps the partners (the last two not in a run that settles: they take away what
// a settlement carried).
#include "base/datamodule.h"
#include "base/session.h"
#include "common/randomsteps.h"
#include "inventory/stockchecklogic.h"
#include "ledger/dockinds.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/productionpost.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/schema.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <random>


inline const QStringList kStockDriverWarehouses{QStringLiteral("100001"), QStringLiteral("100002")};

struct StockVariant {
  const char* name;
  bool fifo;
  bool separateIssue;  // some sales leave their goods in the warehouse for a later issue
  bool negativeAllowed;
  unsigned seed;
  int lastDay = 27;          // documents dated up to this many days after January 1st
  bool monthsAhead = false;  // the month rows of February and March made before any document
  bool fixedCost = false;    // FixedCostPrice: the stock rows keep their cost price
  int settleStep = -1;       // the step before which the books are settled (none: -1)
};

class RandomStock : public SettledSteps {
public:
  explicit RandomStock(const StockVariant& v) : SettledSteps(v.seed), v_(v) {
    TSessionState& s = costing(v.fifo, v.negativeAllowed);
    s.CurRoleSn = "100001";
    s.TransferPriceBasis = "0";
    s.FixedCostPrice = v.fixedCost ? "1" : "0";
    db_.addCustomer("K1", "甲公司");
    db_.addSupplier("S1", "乙工厂");
    for (int i = 1; i <= 4; ++i) {
      const QString g = QStringLiteral("G%1").arg(i);
      db_.addGoods(g, g, 2 + i);
      db_.openingStock(g, kStockDriverWarehouses[0], "2025-01-01", 60, 2 + i);
      if (i % 2) db_.openingStock(g, kStockDriverWarehouses[1], "2025-01-01", 20, 1 + i);
      ExecSql("update tzb_goods set g_kc=(select sum(kc_sl) from tzb_kcsp where g_sn=?) where g_sn=?", {g, g});
    }
    EnsureMonthStockRows("2025-01");
    for (const QString& w : kStockDriverWarehouses) UpdateMonthStockRow(w, "2025-01");
    // A document dated in January then lands before months that have their rows already.
    if (v.monthsAhead)
      for (const char* m : {"2025-02", "2025-03"}) EnsureMonthStockRows(m);
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      if (i == v_.settleStep) settleHere();
      if (pick(0, 1) < 0.7) day_ = std::min(v_.lastDay, day_ + int(pick(0, v_.lastDay > 27 ? 4.5 : 1.5)));
      int d = pick(0, 1) < 0.6 ? day_ : int(pick(1, day_ + 0.99));
      if (cutDay_ > 0) d = std::max(d, cutDay_ + 1);
      const QString date = QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd");
      const double r = pick(0, 1);
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date).toStdString());
      if (r < 0.22 && !approved.isEmpty()) cancelOne();
      else if (r < 0.30 && !cancelled.isEmpty()) approveAgain();
      else if (r < 0.38) receipt(date);
      else if (r < 0.46) sale(date);
      else if (r < 0.60) transfer(date);
      else if (r < 0.68) loss(date);
      else if (r < 0.74) overflow(date);
      else if (r < 0.80) count(date);
      else if (r < 0.85) split(date);
      else if (r < 0.89) bundle(date);
      else if (r < 0.935) supplierReturn(date);
      else if (r < 0.97) processing(date);
      else if (r < 0.985) setAverage();
      else if (cutDay_ > 0) bundle(date);
      else if (r < 0.997) rebuild();
      else clearing();
      stepDone(i);
    }
    approveOpenRest();
  }

private:
  QString goods() { return QStringLiteral("G%1").arg(int(pick(1, 4.99))); }
  QString warehouse() { return kStockDriverWarehouses[pick(0, 1) < 0.6 ? 0 : 1]; }
  QString other(const QString& wh) { return wh == kStockDriverWarehouses[0] ? kStockDriverWarehouses[1] : kStockDriverWarehouses[0]; }
  double qty() { return std::round(pick(1, 12)); }
  double price() { return std::round(pick(1, 9) * 100) / 100.0; }
  static double stock(const QString& g, const QString& wh) {
    return Num("select coalesce(sum(kc_zsl),0) from tzb_kcsp where g_sn=? and ck_sn=?", {g, wh});
  }

  // The header id of a pending document by its number.
  static qint64 headerId(const QString& no) {
    const DocKind* k = FindDocKind(no.left(2));
    return QueryValue(QStringLiteral("select id from ") + QString::fromLatin1(k->headerTable) + QStringLiteral(" where ") +
                          QString::fromLatin1(k->headerNumberCol) + QStringLiteral("=? order by id limit 1"),
                      {no})
        .toLongLong();
  }

  // A document's date (its header's).
  static QString dateOf(const QString& no) {
    const DocKind* k = FindDocKind(no.left(2));
    return QueryScalar(QStringLiteral("select ") + QString::fromLatin1(k->dateCol) + QStringLiteral(" from ") +
                           QString::fromLatin1(k->headerTable) + QStringLiteral(" where ") +
                           QString::fromLatin1(k->headerNumberCol) + QStringLiteral("=? order by id limit 1"),
                       {no});
  }
  static QString day(int d) { return QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd"); }
  // Whether the document is dated after the cut-off (every one is, without a settle step): the
  // later steps cancel and approve again only those, in both runs alike.
  bool open(const QString& no) const override { return cutDay_ == 0 || dateOf(no).left(10) > day(cutDay_); }

  // Pending documents of every kind the driver writes, dated the day after the cut-off, saved in
  // both runs; then the settlement, when given. What was pending up to the cut-off stays so.
  void settleHere() {
    cutDay_ = day_;
    const QString next = day(cutDay_ + 1);
    holdBack_ = true;
    receipt(next);
    sale(next);
    transfer(next);
    loss(next);
    overflow(next);
    count(next);
    split(next);
    bundle(next);
    holdBack_ = false;
    if (settle) settle(QDate(2025, 1, 1).addDays(cutDay_));
    check();
    trace << figures(QStringLiteral("settled"));
    day_ = std::max(day_, cutDay_ + 1);
  }

  // What a later step leaves: stock rows, the ledger rows after the cut-off with their running
  // figures and costs, FIFO layers, the month rows after the cut-off's month, and which documents
  // stand approved.
  QString figures(const QString& label) const override {
    return settledFigures(label, day(cutDay_) + QStringLiteral(" 23:59:59"), "gl_zje", {"select group_concat(x, ';') from (select ck_sn||'/'||js_rq||':'||round(js_sl,6)||'/'||round(js_zje,4) as x from "
          "tzb_kcjs where js_rq>substr(?1,1,7) order by ck_sn, js_rq)"});
  }

  // Approves a pending document; a refusal must have written nothing. Its approvals ask nothing.
  // Held back (at the settle step), it is left pending.
  void approve(const QString no) override {
    if (holdBack_) {
      cancelled << no;
      return;
    }
    const qint64 id = headerId(no);
    const QString kind = no.left(2);
    const bool done = approveDoc(
        no,
        [&] {
          if (kind == "DB") ApproveStockTransfer(id, "admin");
          else if (kind == "PD") ApproveStocktaking(id, "admin");
          else if (kind == "BS" || kind == "BY") ApproveLossOverflow(kind, id, "admin");
          else if (kind == "CF" || kind == "KB") ApproveSplitBundle(kind, id, "admin");
          else if (kind == "CJ") ApprovePurchaseReceipt(id, "admin");
          else if (kind == "CT") ApprovePurchaseReturn(id, "admin");
          else if (kind == "JG") ApproveProcessingOrder(id, "admin");
          else ApproveSalesDoc(id, "admin");
          return true;
        },
        0);
    if (done) expectLeavingAtTheAverage(no);
  }

  // Every row by which the document takes goods out of a warehouse keeps that warehouse's
  // average, and its amount is the value the stock lost (to the rounding of the totals).
  void expectLeavingAtTheAverage(const QString& no) {
    // Sales, receipts and returns to the supplier book their own prices.
    if (no.startsWith("XS") || no.startsWith("CJ") || no.startsWith("CT")) return;
    TQuery rows;
    OpenQuery(rows,
              "select g.id, g.g_sn, g.ck_sn, g.gl_zje, g.gl_pjjj, g.gl_sqje, g.gl_kczje, (select p.gl_pjjj from "
              "tzb_goodslist p where p.g_sn=g.g_sn and p.ck_sn=g.ck_sn and (p.gl_kdrq<g.gl_kdrq or (p.gl_kdrq=g.gl_kdrq "
              "and p.id<g.id)) order by p.gl_kdrq desc, p.id desc limit 1) as before from tzb_goodslist g where "
              "g.gl_djh=? and g.gl_sl<0 order by g.id",
              {no});
    for (const QVariantList& r : rows.rows()) {
      if (r[7].isNull()) continue;
      const std::string where = (no + "/" + r[1].toString() + "/" + r[2].toString()).toStdString();
      EXPECT_NEAR(Num("select ?", {r[4]}), Num("select ?", {r[7]}), 1e-9) << where << " moved the average";
      EXPECT_NEAR(-r[3].toDouble(), r[5].toDouble() - r[6].toDouble(), 0.011) << where << " booked another value";
    }
  }

  static void pendingHeader(const char* table, posting::Fields fields) {
    fields.append(std::make_pair("u_sn", QVariant("100001")));
    fields.append(std::make_pair("a_name", QVariant("admin")));
    posting::InsertRow(table, fields);
  }

  // A document's header: its number, date and partner, in a warehouse picked at random.
  DocHead head(const char* kind, const QString& date, const char* partner) {
    DocHead h;
    h.no = number(kind);
    h.date = date;
    h.partner = partner;
    h.warehouse = warehouse();
    return h;
  }
  void receipt(const QString& date) {
    DocHead h = head("CJ", date, "S1");
    const double q = qty(), p = price();
    h.due = h.paid = q * p;
    db_.saveReceipt(h, {{goods(), q, p}});
    approve(h.no);
  }
  void sale(const QString& date) {
    DocHead h = head("XS", date, "K1");
    const double q = qty();
    h.due = h.paid = q * 10;
    const bool toIssue = v_.separateIssue && pick(0, 1) < 0.5;
    db_.saveSale(h, {{goods(), q, 10, 1, 2, {}, toIssue ? 0.0 : -1.0}});
    // As the sales save marks a sale whose goods are still to issue (the fixture leaves it empty).
    ExecSql("update tzb_lsxsd set ls_crk=? where gl_djh=?", {toIssue ? 0 : 1, h.no});
    approve(h.no);
  }
  void transfer(const QString& date) {
    const QString no = number("DB"), out = warehouse(), g = goods();
    const double q = qty(), p = price();  // the price captured at entry, stale by design
    posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", g}, {"db_sl", q}, {"db_dj", p}, {"db_zsl", q},
                                    {"db_zje", q * p}, {"a_name", "admin"}});
    if (pick(0, 1) < 0.3)  // a second line of the same goods
      posting::InsertRow("tzb_dbsp", {{"gl_djh", no}, {"g_sn", g}, {"db_sl", 2}, {"db_dj", p}, {"db_zsl", 2},
                                      {"db_zje", 2 * p}, {"a_name", "admin"}});
    pendingHeader("tzb_kcdbd", {{"gl_djh", no}, {"ck_out", out}, {"ck_in", other(out)}, {"db_dbrq", date}, {"db_status", 0}});
    approve(no);
  }
  // A loss and an overflow are the same one-line document, each under its own tables and columns.
  struct AdjustmentTables {
    const char *kind, *lines, *qty, *price, *amount, *header, *date, *status;
  };
  void loss(const QString& date) {
    adjustment(date, {"BS", "tzb_bssp", "bs_sl", "bs_dj", "bs_zje", "tzb_bsd", "bs_bsrq", "bs_status"});
  }
  void overflow(const QString& date) {
    adjustment(date, {"BY", "tzb_bysp", "by_sl", "by_dj", "by_zje", "tzb_byd", "by_byrq", "by_status"});
  }
  void adjustment(const QString& date, const AdjustmentTables& t) {
    const QString no = number(t.kind);
    const double q = qty(), p = price();
    posting::InsertRow(t.lines, {{"gl_djh", no}, {"g_sn", goods()}, {t.qty, q}, {t.price, p}, {t.amount, q * p},
                                 {"a_name", "admin"}});
    pendingHeader(t.header, {{"gl_djh", no}, {"ck_sn", warehouse()}, {t.date, date}, {t.status, 0}});
    approve(no);
  }
  void count(const QString& date) {
    const QString no = number("PD"), wh = warehouse(), g = goods();
    // The book figure and price as the dialog captured them; the approval reads them again.
    const double book = stock(g, wh), counted = std::max(0.0, std::round(book + pick(-8, 6)));
    posting::InsertRow("tzb_kcpdsp", {{"gl_djh", no}, {"g_sn", g}, {"pd_sl", counted}, {"pd_dj", price()}, {"kc_sl", book},
                                      {"kc_zsl", book}, {"pd_zje", 0}, {"a_name", "admin"}});
    pendingHeader("tzb_kcpd", {{"gl_djh", no}, {"ck_sn", wh}, {"pd_rq", date}, {"pd_status", 0}});
    approve(no);
  }
  void split(const QString& date) {
    const QString no = number("CF"), wh = warehouse(), g = goods();
    QString part = goods();
    while (part == g) part = goods();
    const double q = std::min(qty(), std::floor(stock(g, wh)));
    const double p = price();
    posting::InsertRow("tzb_cfsp", {{"gl_djh", no}, {"g_sn", part}, {"cf_sl", 2 * q}, {"cf_dj", p}, {"cf_zje", 2 * q * p},
                                    {"ck_sn", warehouse()}, {"a_name", "admin"}});
    pendingHeader("tzb_cfd", {{"gl_djh", no}, {"ck_sn", wh}, {"cf_cfrq", date}, {"g_sn", g}, {"cf_cbj", price()},
                              {"cf_sl", q}, {"cf_status", 0}});
    approve(no);
  }
  void bundle(const QString& date) {
    const QString no = number("KB"), g = goods();
    double total = 0;
    for (int i = 0; i < 2; ++i) {
      QString part = goods();
      while (part == g) part = goods();
      const double q = qty(), p = price();
      total += q * p;
      posting::InsertRow("tzb_kbsp", {{"gl_djh", no}, {"g_sn", part}, {"kb_sl", q}, {"kb_dj", p}, {"kb_zje", q * p},
                                      {"ck_sn", warehouse()}, {"a_name", "admin"}});
    }
    pendingHeader("tzb_kbd", {{"gl_djh", no}, {"ck_sn", warehouse()}, {"kb_kbrq", date}, {"g_sn", g}, {"kb_cbj", total / 2},
                              {"kb_sl", 2}, {"kb_status", 0}});
    approve(no);
  }

  // A return to the supplier at a price above or below the warehouse's average.
  void supplierReturn(const QString& date) {
    DocHead h = head("CT", date, "S1");
    const QString g = goods();
    const double average = std::max(0.5, GetRunningCost(g, h.warehouse, date));
    const double p = std::round(average * (chance(0.5) ? pick(1.2, 2.5) : pick(0.2, 0.8)) * 100) / 100.0;
    const double q = chance(0.3) ? std::round(pick(0.5, 6) * 2) / 2 : qty();
    h.due = h.paid = -std::round(q * p * 100.0) / 100.0;  // as the fixture rounds the line it writes
    db_.savePurchaseReturn(h, {{g, q, p}});
    approve(h.no);
  }
  // A processing order: one or two products, each of one or two materials on fractional bills.
  void processing(const QString& date) {
    const QString no = number("JG");
    QStringList used;
    const int products = chance(0.3) ? 2 : 1;
    for (int i = 0; i < products; ++i) {
      QString product = goods();
      while (used.contains(product)) product = goods();
      used << product;
      const double made = chance(0.2) ? 1000 : qty();
      const double labour = chance(0.3) ? std::round(pick(0, 2) * 100) / 100.0 : 0.0;
      ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, jg_zzdh, jg_bfsl, jg_rksl, "
              "pl_flag, a_name) values (?,?,?,?,?,?,?,'',0,0,'1','admin')",
              {no, product, made, 1, made, labour, labour * made});
      QStringList materials;
      for (int m = 0, n = chance(0.4) ? 2 : 1; m < n; ++m) {
        QString material = goods();
        while (material == product || materials.contains(material)) material = goods();
        materials << material;
        const double per = one(QList<double>{0.5, 0.25, 0.004, 1.5, 0.333, 2});
        const double cost = price();
        ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, "
                "a_name) values (?,?,?,?,?,?,?,?,?,'1','admin')",
                {no, product, material, per, cost, per * cost, posting::PerUnitQty(per, made), per * cost * made,
                 warehouse()});
      }
    }
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_note, jg_status, jg_checker, jg_chkrq, u_sn, "
            "a_name) values (?,?,'100002',?,'',0,'','','100001','admin')",
            {no, warehouse(), date});
    approve(no);
  }
  // The stock check's set average, of one warehouse or of all.
  void setAverage() {
    const QString g = goods(), wh = chance(0.5) ? warehouse() : QStringLiteral("-1");
    EXPECT_EQ(SetStockAverage(g, wh, price()), QString());
  }
  void rebuild() { RebuildStockFigures("2025-01-01", "-1"); }
  // The guide's clearing that keeps the partners: the documents go, the stock rows stay.
  void clearing() {
    ResetBusinessTables();
    approved.clear();
    cancelled.clear();
  }

  void cancelOne() {
    const QString no = approved[int(pick(0, approved.size() - 0.01))];
    if (!open(no)) return;
    if (cancelDoc(no, [&] { return unposted([&] { UnpostDocument(no); }); }))
      EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {no}), 0) << no.toStdString();
  }
  void approveAgain() {
    const QString no = cancelled[int(pick(0, cancelled.size() - 0.01))];
    if (open(no)) approve(no);
  }

  void check() override {
    LedgerCheckOptions o;
    o.fifo = v_.fifo;
    o.allIssued = !v_.separateIssue;
    // A fixed cost price is the stock rows' cost as set, which the walk leaves as it is on
    // purpose: neither it nor the stock valued at it follows the ledger's average.
    if (v_.fixedCost) o.stockCostIsAverage = o.warehouseValues = false;
    checkBooks(o);
    if (::testing::Test::HasFatalFailure()) return;
    // A goods's warehouses add up to its total, in current and in book stock.
    const QString g = QueryScalar(
        "select g.g_sn from tzb_goods g where g.g_sn<>'00000000' and abs(coalesce(g.g_kc,0)-(select coalesce(sum(k.kc_sl),0) "
        "from tzb_kcsp k where k.g_sn=g.g_sn))>1e-6 limit 1");
    ASSERT_TRUE(g.isEmpty()) << "goods total of " << g.toStdString();
    if (!v_.separateIssue) ASSERT_EQ(RowCount("tzb_kcsp", "abs(coalesce(kc_sl,0)-coalesce(kc_zsl,0))>1e-6"), 0);
    // The latest month's quantity per warehouse is the warehouse's book stock.
    for (const QString& w : kStockDriverWarehouses)
      ASSERT_NEAR(Num("select js_sl from tzb_kcjs where ck_sn=? order by js_rq desc limit 1", {w}),
                  Num("select coalesce(sum(kc_zsl),0) from tzb_kcsp where ck_sn=?", {w}), 1e-6)
          << "month row of " << w.toStdString();
  }

  StockVariant v_;
  PostingDb db_;
  int day_ = 2;
  bool holdBack_ = false;  // documents written are left pending
};

