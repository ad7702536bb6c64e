// Cancelling approvals: every kind that moves stock is approved and cancelled, and the books
// must read exactly as before the approval; refusals and questions leave the database as it was.
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/paymentpost.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/transferpost.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

// The fixture adds only W2 as a warehouse. Goods, opening stock and month rows are set up in both,
// so a transfer and its cancel can be followed on each side.
const QString W1 = QStringLiteral("100001");
const QString W2 = QStringLiteral("100002");
// Lies between the opening stock of 1 January and the loss of 20 January, so a cancel of a
// document of this day has a later ledger row to walk again.
const QString kDocDay = QStringLiteral("2025-01-10");

// The figures an approval changes: stock per warehouse, goods totals, month rows, the stock
// ledger, the partner, invoice and cash ledgers, expenses, FIFO layers and matches, order and
// loan links, partner balances.
QString BooksSnapshot() {
  // A column list stands where only some figures of a table must return; "*" compares whole rows,
  // ids included, so a row deleted and written anew would show. Document headers are left out,
  // because a cancelled document stays behind as pending.
  const struct {
    const char* table;
    const char* cols;
  } parts[] = {
      {"tzb_kcsp", "g_sn,ck_sn,kc_sl,kc_zsl,kc_xssl,kc_cbj"},
      {"tzb_goods", "g_sn,g_kc,g_cgpl,g_xspl"},
      {"tzb_kcjs", "*"},
      {"tzb_goodslist", "*"},
      {"tzb_ysyfk", "*"},
      {"tzb_ysyfk_dj", "*"},
      {"tzb_fpdjb", "*"},
      {"tzb_xjyh", "*"},
      {"tzb_yyfy", "*"},
      {"tzb_rklist", "*"},
      {"tzb_cklist", "*"},
      {"tzb_cgsp", "id,jh_rksl,jh_qxsl"},
      {"tzb_xssp", "id,ls_cksl,ls_dhbz,t_jhrq"},
      {"tzb_khjhsp", "*"},
      {"tzb_bmlysp", "id,ly_hhsl"},
      {"tzb_wfjgd", "id,gl_djh,wf_shsl,wf_sfje,wf_flag,wf_status"},
      {"tzb_wfshlist", "*"},
      {"tzb_khxx", "kh_sn,kh_lwje"},
      {"tzb_ghsxx", "ghs_sn,ghs_lwje"},
      {"tzb_posxsd", "*"},
  };
  QString out;
  for (const auto& p : parts) {
    TQuery q;
    // The fixed order by id matters: the snapshots are compared as text, line by line.
    OpenQuery(q, QStringLiteral("select %1 from %2 order by id").arg(QLatin1String(p.cols), QLatin1String(p.table)));
    out += QLatin1String(p.table) + QLatin1Char('\n');
    for (const QVariantList& r : q.rows()) {
      for (const QVariant& v : r) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Six decimals hide the residue of adding and taking back doubles: 0.1 + 0.2 prints as
        // 0.300000, the same as 0.3. Other types go through VariantText unrounded.
        out += (v.typeId() == QMetaType::Double && ok) ? QString::number(d, 'f', 6) : VariantText(v);
        out += QLatin1Char('|');
      }
      out += QLatin1Char('\n');
    }
  }
  return out;
}

// The lines of two snapshots that differ, for a readable failure.
std::string Diff(const QString& a, const QString& b) {
  // Lines are paired by position, so one row too many makes the rows after it differ as well; the
  // first pair printed is the one to look at.
  const QStringList x = a.split('\n'), y = b.split('\n');
  std::string out;
  // Runs to the end of the longer text; value(i) gives an empty string past the end of the shorter
  // one, so surplus rows are printed against an empty line.
  for (int i = 0; i < std::max(x.size(), y.size()); ++i)
    if (x.value(i) != y.value(i))
      out += "- " + x.value(i).toStdString() + "\n+ " + y.value(i).toStdString() + "\n";
  return out;
}
// Diff is built only when the comparison fails. The argument now is expanded twice, so a call
// passed there runs again for the message; "-" marks the lines before and "+" those now.
#define EXPECT_SAME_BOOKS(now, before) EXPECT_TRUE((now) == (before)) << Diff(before, now)

// Books with opening stock, one later loss and two unrelated money rows, plus helpers that write
// what an approval would write. The members are public because the functions stored in the kind
// cases work on the fixture from outside the class.
class Unpost : public ::testing::Test {
public:
  using Fields = posting::Fields;
  PostingDb db;

  // The order counts: stock is opened first, the month rows are made from it, and only then does
  // the later loss move ledger, stock and month together.
  void SetUp() override {
    // The role in which the cancels are allowed; tests that need a refusal switch to another role
    // after this.
    Session().CurRoleSn = "100001";
    db.addWarehouse(W2, "分仓");
    db.addGoods("G1", "螺丝", 5);
    db.addGoods("G2", "垫片", 2);
    db.addGoods("G3", "套件", 9);
    db.addCustomer("K1", "甲公司");
    db.addSupplier("S1", "乙工厂");
    for (const QString& w : {W1, W2}) {
      // Per warehouse: 100 of G1 at 5, 100 of G2 at 2 and 10 of G3 at 9. The small stock of G3
      // lets a few pieces too many run it short.
      db.openingStock("G1", w, "2025-01-01", 100, 5);
      db.openingStock("G2", w, "2025-01-01", 100, 2);
      db.openingStock("G3", w, "2025-01-01", 10, 9);
    }
    // The month rows have to exist and agree with the opening stock before row() moves them by
    // differences.
    EnsureMonthStockRows("2025-01");
    for (const QString& w : {W1, W2}) UpdateMonthStockRow(w, "2025-01");
    // A later movement that every back-dated cancellation must walk again.
    later("LATER1", "2025-01-20");
    // An unrelated document whose notes merely mention other numbers.
    posting::InsertRow("tzb_xjyh", {{"gl_djh", "XC250101"}, {"xj_rq", "2025-01-15"}, {"xj_je", -7},
                                    {"xj_kmmc", "现金"}, {"xj_chk", "1"}, {"xj_note", noteNamingAll()}});
    // The same trap in the expense table: a cancel that searched notes instead of document numbers
    // would delete this row.
    posting::InsertRow("tzb_yyfy", {{"gl_djh", "FY250101"}, {"fy_rq", "2025-01-15"}, {"fy_je", -7},
                                    {"fy_note", noteNamingAll()}, {"fy_chk", "1"}});
    // The cash row was inserted without its running balance, so the account is walked once before
    // a snapshot is taken.
    RecalcAccountBalances("现金", "2025-01-01");
  }

  // Names document numbers inside free text. A kind is covered by the check on the unrelated rows
  // only if its number is in this list.
  static QString noteNamingAll() {
    QString n;
    for (const char* p : {"CJ1", "CT1", "XS1", "XT1", "XH1", "PD1", "CF1", "KB1", "BS1", "BY1", "LY1", "LT1", "WF1",
                          "WS1", "WT1", "HH1", "SC1", "ST1", "JG1", "DB1", "JH1"})
      n += QLatin1String(p) + QLatin1Char(' ');
    return n;
  }

  // A loss of G1 and G2 in the main warehouse on a later date.
  void later(const QString& no, const QString& date) {
    // The ledger keeps a loss as a negative quantity: 3 pieces of G1 at 5 give an amount of -15
    // and lower the stock by 3.
    row("bs", no, date, "G1", W1, -3, 5);
    row("bs", no, date, "G2", W1, -1, 2);
    // The approved loss that stands behind the rows.
    ExecSql("insert into tzb_bsd (gl_djh, ck_sn, bs_bsrq, bs_status) values (?,?,?,1)", {no, W1, date});
    // The lines carry positive figures that match the ledger rows, 3 x 5 = 15 and 1 x 2 = 2, so
    // the check of documents against the ledger finds this loss complete.
    ExecSql("insert into tzb_bssp (gl_djh, g_sn, bs_sl, bs_dj, bs_zje) values (?,'G1',3,5,15), (?,'G2',1,2,2)", {no, no});
    PostStockDocumentLayers(no, {QStringLiteral("bs")});  // under FIFO the loss takes from the layers
  }

  // One stock-ledger row as an approval writes it, with the stock it moves.
  qint64 row(const QString& code, const QString& no, const QString& date, const QString& goods, const QString& wh,
             double q, double price, const QVariant& id2 = {}, const QString& fdmc = {}, bool monthByRow = true,
             const QString& partner = {}) {
    // The movement code decides which way a quantity counts; a code unknown to the table would
    // leave nothing to read here, so callers pass only codes it holds.
    const MovementCode* m = FindMovementCode(code);
    // For an incoming code the signed quantity is added to stock, for the others it is subtracted.
    // So "bs" with -3 lowers the stock by 3, "xs" with 2 lowers it by 2, and "xs" with -1 puts one
    // piece back.
    const double s = m->group == StockGroup::In ? 1 : -1;
    // The month row moves by what the walk leaves for the goods, as an approval moves it.
    MonthStockChange month(wh, "select ? as g_sn", {goods}, date);
    // The month change is set up before this insert and applied after the cost walk, so it spans
    // everything that alters the figures of the goods. Both amounts start as quantity x price; the
    // walk may reprice them.
    const qint64 id = posting::InsertRow("tzb_goodslist", {{"gl_flag", code}, {"gl_djh", no}, {"gl_kdrq", date},
                                                           {"g_sn", goods}, {"ck_sn", wh}, {"gl_dj", price},
                                                           {"gl_sl", q}, {"gl_je", q * price}, {"gl_zje", q * price},
                                                           {"id2", id2}, {"gl_fdmc", fdmc}, {"ghs_sn", partner},
                                                           {"gl_checker", "admin"}, {"gl_chkrq", kDocDay}});
    // Current and book stock move together by the same amount. The sold figure follows only "xs"
    // rows and takes q itself, so goods handed back at -1 reduce it by one.
    posting::ChangeStock(goods, wh, s * q, s * q, code == QLatin1String("xs") ? q : 0, price);
    // The goods total spans the warehouses and is kept apart from the stock rows. Without coalesce
    // a NULL total would stay NULL whatever is added.
    ExecSql("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?", {s * q, goods});
    // Walked only once the row and the stock are in place, because the running figures of this row
    // and of those after it depend on both.
    RecalcMovingCost(QString::number(id), "0");
    // A caller that passes false recomputes the month row itself with UpdateMonthStockRow after
    // its last row. The month key is the first seven characters of the date: "2025-01-10" gives
    // "2025-01".
    if (monthByRow) month.apply(date.left(7));
    return id;
  }

  // Money rows of an outsourcing document: a payment from the cash account and the
  // processor's ledger row.
  void money(const QString& no, double paid, double owed) {
    // Money going out is negative in the cash table, while the partner row below holds owed and
    // paid as two positive figures.
    posting::InsertRow("tzb_xjyh", {{"gl_djh", no}, {"xj_rq", kDocDay}, {"xj_je", -paid}, {"xj_kmmc", "现金"},
                                    {"xj_chk", "1"}, {"ghs_sn", "S1"}});
    posting::InsertRow("tzb_ysyfk", {{"gl_djh", no}, {"k_rq", kDocDay}, {"k_yfje", owed}, {"k_sfje", paid},
                                     {"k_type", "ghs"}, {"k_ghskh", "S1"}, {"k_flag", 1}});
    // Neither insert sets a running balance, so partner and account are both walked from the
    // document day on; otherwise the books would already be out before the cancel.
    RecalcPartnerBalances("S1", "ghs", kDocDay);
    RecalcAccountBalances("现金", kDocDay);
  }

  // Writes a pending header: status 0, with checker and check date empty. The column names differ
  // from kind to kind and come from the kind's entry; extra adds the fields that the kind needs
  // besides.
  void header(const char* table, const QString& no, const QString& prefix, const Fields& extra = {}) {
    const DocKind* k = FindDocKind(prefix);
    Fields f{{"gl_djh", no}, {k->statusCol, 0}, {k->checkerCol, ""}, {k->checkDateCol, ""}, {k->dateCol, kDocDay}};
    f += extra;
    posting::InsertRow(table, f);
  }
  // Stands in for the header part of an approval. The kind is looked up by the whole number here
  // and by the bare prefix in header(). Table and column names are pasted into the text because
  // SQL can bind values only; day and number are bound.
  void approveHeader(const QString& no) {
    const DocKind* k = FindDocKind(no);
    ExecSql(QStringLiteral("update %1 set %2=1, %3='admin', %4=? where gl_djh=?")
                .arg(QLatin1String(k->headerTable), QLatin1String(k->statusCol), QLatin1String(k->checkerCol),
                     QLatin1String(k->checkDateCol)),
            {kDocDay, no});
  }
};

// One kind: saving the document (before the snapshot) and approving it (after).
struct KindCase {
  // Tests pick a case by this number, and its leading letters decide which kind UnpostDocument and
  // FindDocKind take it for.
  const char* no;
  // Writes the pending document and whatever it refers to, such as an order line, so that a
  // snapshot taken afterwards already holds those rows.
  std::function<void(Unpost&)> save;
  // Either calls the real approval or writes by hand the rows that an approval leaves. It relies
  // on save having run on the same database.
  std::function<void(Unpost&)> approve;
  const char* headerTable;  // where the document returns to pending (empty: the document is gone)
};

using U = Unpost;

// Makes a head dated on the document day and invoiced in full, so the invoice ledger is touched as
// well. Returns pass negative amounts.
DocHead Head(const QString& no, const QString& partner, double due, double paid) {
  DocHead h;
  h.no = no;
  h.date = kDocDay;
  h.partner = partner;
  h.due = due;
  h.paid = paid;
  h.invoiced = due;
  return h;
}

// Id of the header saved last by a case or test that uses it. The approve functions of CJ1, CT1,
// XS1 and XT1 read it when they are called, not when the case is built.
qint64 gHeader = 0;

// Builds the list anew on each call and touches no database; only running save and approve does.
// The receipt, the sale, their returns and the transfer go through the real approvals, while the
// other kinds write their rows by hand. LT1 and HH1 also need the rows from Prerequisites().
std::vector<KindCase> Cases() {
  // U is another name for the same class, so this hands back the fixture itself. It captures
  // nothing and is copied into the lambdas, which therefore outlive this function.
  auto u = [](Unpost& t) -> U& { return static_cast<U&>(t); };
  std::vector<KindCase> c;
  // 6 x 6 + 2 x 12 = 60 owed, of which 40 is paid. The unpaid rest and the freight make the cancel
  // undo partner, cash and cost figures together.
  c.push_back({"CJ1",
               [](Unpost& t) {
                 DocHead h = Head("CJ1", "S1", 60, 40);
                 h.freightPayer = posting::kOurFreight;
                 h.freight = 3;
                 gHeader = t.db.saveReceipt(h, {{"G1", 6, 6}, {"G3", 2, 12}});
                 // An order line for 10 of which nothing has arrived; the 6 received leave it
                 // open.
                 posting::InsertRow("tzb_cgsp", {{"gl_djh", "CD1"}, {"g_sn", "G1"}, {"jh_sl", 10}, {"jh_rksl", 0},
                                                 {"jh_qxsl", 0}, {"id2", 900}});
                 // Ties the G1 line to the order line by its key 900. Without the link the
                 // approval would have no order figure to raise and the cancel none to lower.
                 ExecSql("update tzb_jhsp set id3=900 where j_sn='CJ1' and g_sn='G1'");
               },
               [](Unpost&) { ApprovePurchaseReceipt(gHeader, "admin"); }, "tzb_jhd"});
  // 2 x 5 = 10, negative because a return reduces what is owed to the supplier; 4 of it is paid
  // back at once.
  c.push_back({"CT1", [](Unpost& t) { gHeader = t.db.savePurchaseReturn(Head("CT1", "S1", -10, -4), {{"G1", 2, 5}}); },
               [](Unpost&) { ApprovePurchaseReturn(gHeader, "admin"); }, "tzb_thd"});
  // 4 x 15 + 5 x 4 = 80 with 50 paid, so both the customer balance and the cash account move.
  c.push_back({"XS1",
               [](Unpost& t) {
                 DocHead h = Head("XS1", "K1", 80, 50);
                 h.freightPayer = posting::kOurFreight;
                 h.packing = 2;
                 gHeader = t.db.saveSale(h, {{"G1", 4, 15, 1, 5}, {"G2", 5, 4, 1, 2}});
                 // Ordered 4 and sold 4: the line is delivered in full, so the cancel must clear
                 // its closed mark as well as its delivered quantity.
                 posting::InsertRow("tzb_xssp", {{"gl_djh", "XD1"}, {"g_sn", "G1"}, {"ls_sl", 4}, {"ls_cksl", 0},
                                                 {"ls_dhbz", 0}, {"t_jhrq", ""}, {"id2", 901}});
                 ExecSql("update tzb_lsxssp set id3=901 where gl_djh='XS1' and g_sn='G1'");
               },
               [](Unpost&) { ApproveSalesDoc(gHeader, "admin"); }, "tzb_lsxsd"});
  // 2 x 15 = 30 refunded entirely in cash, so the partner's debt ends where it was while cash and
  // stock change.
  c.push_back({"XT1", [](Unpost& t) { gHeader = t.db.saveSalesReturn(Head("XT1", "K1", -30, -30), {{"G1", 2, 15, 1, 5}}); },
               [](Unpost&) { ApproveSalesReturn(gHeader, "admin"); }, "tzb_xsthd"});
  // One document that moves goods both ways: G1 leaves and G2 comes back.
  c.push_back({"XH1", [u](Unpost& t) { u(t).header("tzb_xshhd", "XH1", "XH", {{"kh_sn", "K1"}, {"ck_sn", W1}}); },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("XH1");
                 // The approved exchange also leaves a sales header and a sales line under its own
                 // number; these must go with the cancel.
                 posting::InsertRow("tzb_lsxsd", {{"gl_djh", "XH1"}, {"kh_sn", "K1"}, {"ls_status", 1}});
                 posting::InsertRow("tzb_lsxssp", {{"gl_djh", "XH1"}, {"g_sn", "G1"}, {"ls_sl", 2}});
                 // 2 x 15 out less 1 x 4 back gives the 26 booked to the customer below. Both rows
                 // leave the month row alone, as it is recomputed once at the end.
                 x.row("xs", "XH1", kDocDay, "G1", W1, 2, 15, {}, {}, false);
                 x.row("xs", "XH1", kDocDay, "G2", W1, -1, 4, {}, {}, false);
                 // This counter rises by one for each goods of the document whichever way it
                 // moved, so the cancel has to lower it for both.
                 ExecSql("update tzb_goods set g_xspl=g_xspl+1 where g_sn in ('G1','G2')");
                 posting::InsertRow("tzb_ysyfk", {{"gl_djh", "XH1"}, {"k_rq", kDocDay}, {"k_yfje", 26}, {"k_type", "kh"},
                                                  {"k_ghskh", "K1"}});
                 posting::InsertRow("tzb_xjyh", {{"gl_djh", "XH1"}, {"xj_rq", kDocDay}, {"xj_je", 5}, {"xj_kmmc", "现金"},
                                                 {"xj_chk", "1"}});
                 // The money rows were inserted bare; their running balances are made here so that
                 // the cancel starts from consistent ledgers.
                 RecalcPartnerBalances("K1", "kh", kDocDay);
                 RecalcAccountBalances("现金", kDocDay);
                 UpdateMonthStockRow(W1, "2025-01");
               },
               "tzb_xshhd"});
  c.push_back({"DB1",
               [u](Unpost& t) {
                 // Goes from W1 to W2, so its cancel puts goods back into W1 and takes them out of
                 // W2, which is where they can run short.
                 u(t).header("tzb_kcdbd", "DB1", "DB", {{"ck_out", W1}, {"ck_in", W2}, {"u_sn", "100001"}});
                 // Two lines: one in the base unit, one in a dozen of G2.
                 posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 5}, {"db_dj", 5},
                                                 {"db_zsl", 5}, {"db_zje", 25}, {"a_name", "admin"}});
                 // One entered unit at 24 is 12 base units, which is 2 apiece, the opening price
                 // of G2. Stock has to move by db_zsl, 12, and not by db_sl, 1.
                 posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G2"}, {"db_sl", 1}, {"db_dj", 24},
                                                 {"db_zsl", 12}, {"db_zje", 24}, {"a_name", "admin"}});
               },
               [](Unpost&) {
                 // header() returns no id, so the approval looks it up by document number.
                 ApproveStockTransfer(QueryValue("select id from tzb_kcdbd where gl_djh='DB1'").toLongLong(), "admin");
               },
               "tzb_kcdbd"});
  // The count finds 7 where the books hold 10, a difference of -3.
  c.push_back({"PD1",
               [u](Unpost& t) {
                 u(t).header("tzb_kcpd", "PD1", "PD", {{"ck_sn", W2}});
                 // The key 501 is repeated on the ledger row that the approval writes, which ties
                 // the difference to its count line.
                 posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", "G3"}, {"pd_sl", 7}, {"kc_sl", 10},
                                                   {"kc_zsl", 10}, {"id2", 501}});
               },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("PD1");
                 x.row("pd", "PD1", kDocDay, "G3", W2, -3, 9, 501);
                 // The value of the missing goods: -3 x 9 = -27.
                 posting::InsertRow("tzb_yyfy", {{"gl_djh", "PD1"}, {"fy_rq", kDocDay}, {"fy_je", -27}});
               },
               "tzb_kcpd"});
  // Shared by the kinds that leave only a header, ledger rows in W1 and one expense row. The
  // strings are literals, so the lambdas may keep bare pointers to them.
  auto book = [u](const char* no, const char* prefix, const char* table,
                  std::vector<std::tuple<const char*, const char*, double, double>> rows) {
    return KindCase{no, [u, no, prefix, table](Unpost& t) { u(t).header(table, no, prefix); },
                    [u, no, rows](Unpost& t) {
                      U& x = u(t);
                      x.approveHeader(no);
                      for (const auto& [code, goods, q, p] : rows) x.row(code, no, kDocDay, goods, W1, q, p);
                      // The amount itself plays no part; the row is there so that the cancel has
                      // an expense entry to remove.
                      posting::InsertRow("tzb_yyfy", {{"gl_djh", no}, {"fy_rq", kDocDay}, {"fy_je", -1}});
                    },
                    table};
  };
  // One G3 worth 9 becomes a G1 at 7 and a G2 at 2, so the split keeps the total value.
  c.push_back(book("CF1", "CF", "tzb_cfd", {{"cf", "G3", -1, 9}, {"cf", "G1", 1, 7}, {"cf", "G2", 1, 2}}));
  // The reverse of a split: one G1 at 5 and two G2 at 2 make one G3 at 9.
  c.push_back(book("KB1", "KB", "tzb_kbd", {{"kb", "G1", -1, 5}, {"kb", "G2", -2, 2}, {"kb", "G3", 1, 9}}));
  c.push_back(book("BS1", "BS", "tzb_bsd", {{"bs", "G2", -4, 2}}));
  c.push_back(book("BY1", "BY", "tzb_byd", {{"by", "G2", 4, 2}}));
  // Two G3 are made, each from three G1, so six G1 leave. The value carries over: 6 x 5 = 30 going
  // in and 2 x 15 = 30 coming out.
  c.push_back({"JG1",
               [u](Unpost& t) {
                 u(t).header("tzb_scjgd", "JG1", "JG", {{"ck_sn", W1}});
                 // The scrap quantity starts at 0; other tests raise it to 1 to have the cancel
                 // refused.
                 posting::InsertRow("tzb_scjgdlb", {{"gl_djh", "JG1"}, {"g_sn", "G3"}, {"jg_sl", 2}, {"jg_rksl", 2},
                                                    {"jg_bfsl", 0}});
                 posting::InsertRow("tzb_scjgdpl", {{"gl_djh", "JG1"}, {"g_sn", "G3"}, {"pl_gsn", "G1"}, {"pl_sl", 3},
                                                    {"pl_zsl", 6}, {"ck_sn", W1}});
               },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("JG1");
                 x.row("pl", "JG1", kDocDay, "G1", W1, -6, 5);
                 x.row("jg", "JG1", kDocDay, "G3", W1, 2, 15);
                 ExecSql("update tzb_goods set g_cgpl=g_cgpl+1 where g_sn='G3'");  // the product's entry only
                 posting::InsertRow("tzb_yyfy", {{"gl_djh", "JG1"}, {"fy_rq", kDocDay}, {"fy_je", -4}});
               },
               "tzb_scjgd"});
  // Makes the four cases whose line table depends on the prefix: LY and LT write to tzb_bmlysp, SC
  // and ST to tzb_scrksp. The comparison with QLatin1String is by text, not by pointer.
  auto production = [u](const char* no, const char* prefix, const char* table, const char* code, double q,
                        bool monthByRow) {
    return KindCase{no,
                    [u, no, prefix, table, q](Unpost& t) {
                      u(t).header(table, no, prefix, {{"ck_sn", W1}});
                      // Lines hold the size of the movement, so abs() drops the sign that q
                      // carries in the stock ledger.
                      posting::InsertRow(prefix == QLatin1String("LT") || prefix == QLatin1String("LY") ? "tzb_bmlysp"
                                                                                                           : "tzb_scrksp",
                                         prefix == QLatin1String("LT") || prefix == QLatin1String("LY")
                                             ? posting::Fields{{"gl_djh", no}, {"g_sn", "G2"}, {"ly_sl", std::abs(q)},
                                                      {"ly_hhsl", 0}}
                                             : posting::Fields{{"gl_djh", no}, {"g_sn", "G2"}, {"sc_sl", std::abs(q)}});
                    },
                    [u, no, code, q, monthByRow](Unpost& t) {
                      U& x = u(t);
                      x.approveHeader(no);
                      QVariant link;
                      // The department return points at the requisition line from Prerequisites().
                      // If that row is absent the link is null, and the update below changes
                      // nothing.
                      if (QLatin1String(code) == QLatin1String("lt")) {
                        link = QueryValue("select id from tzb_bmlysp where gl_djh='LYREQ'");
                        // q is -2 here, so subtracting it raises the returned quantity from 0 to
                        // 2; the cancel must bring it down again.
                        ExecSql("update tzb_bmlysp set ly_hhsl=ly_hhsl-? where id=?", {q, link});
                      }
                      x.row(code, no, kDocDay, "G2", W1, q, 2, link, {}, monthByRow);
                      UpdateMonthStockRow(W1, "2025-01");
                    },
                    table};
  };
  // SC1 and ST1 share one header table, as do LY1 and LT1, so only the prefix of the number tells
  // a cancel which kind it has.
  c.push_back(production("SC1", "SC", "tzb_scrkd", "sc", 6, false));
  c.push_back(production("ST1", "ST", "tzb_scrkd", "st", -2, false));
  c.push_back(production("LY1", "LY", "tzb_bmlyd", "ly", 3, false));
  c.push_back(production("LT1", "LT", "tzb_bmlyd", "lt", -2, false));
  // Sends 8 pieces of G1 to the processor S1, with 30 owed and 10 paid.
  c.push_back({"WF1",
               [u](Unpost& t) {
                 u(t).header("tzb_wfjgd", "WF1", "WF",
                             {{"g_sn", "G3"}, {"ghs_sn", "S1"}, {"wf_shsl", 0}, {"wf_thsl", 0}, {"wf_flag", "0"},
                              {"id2", 1}});
               },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("WF1");
                 x.row("wp", "WF1", kDocDay, "G1", W1, -8, 5, {}, {}, true, "S1");
                 x.money("WF1", 10, 30);
                 // After the approval: a pending receipt and a material return line.
                 posting::InsertRow("tzb_wfshd", {{"gl_djh", "WSP"}, {"gl_djh2", "WF1"}, {"ws_status", 0}});
                 // Hangs on the order without being part of its approval; the cancel has to go
                 // through although the row is there.
                 posting::InsertRow("tzb_wfjgdpl", {{"gl_djh", "WF1"}, {"pl_gsn", "G1"}, {"pl_note", "-99"}});
               },
               "tzb_wfjgd"});
  // Receives 3 against the order WFO at 4 apiece, which is the 12 paid. The stock row takes them
  // at 14, and 3 x 14 = 42 is the amount owed.
  c.push_back({"WS1",
               [u](Unpost& t) {
                 posting::InsertRow("tzb_wfjgd", {{"gl_djh", "WFO"}, {"g_sn", "G3"}, {"wf_status", 1}, {"wf_shsl", 0},
                                                  {"wf_sfje", 0}, {"wf_flag", "0"}, {"id2", 7}, {"wf_dj", 4}});
                 u(t).header("tzb_wfshd", "WS1", "WS",
                             {{"g_sn", "G3"}, {"gl_djh2", "WFO"}, {"ws_sfje", 12}, {"ws_shbz", 0}, {"ck_sn", W1}});
               },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("WS1");
                 x.row("ws", "WS1", kDocDay, "G3", W1, 3, 14, 7, "WFO", false, "S1");
                 // The approval also raises the received quantity and the paid amount of the order
                 // and sets its flag; the snapshot reads these columns, so the cancel must restore
                 // each of them.
                 ExecSql("update tzb_wfjgd set wf_shsl=wf_shsl+3, wf_sfje=wf_sfje+12, wf_flag='1' where gl_djh='WFO'");
                 UpdateMonthStockRow(W1, "2025-01");
                 x.money("WS1", 12, 42);
               },
               "tzb_wfshd"});
  c.push_back({"WS2",  // bulk receipt spread over two orders
               [u](Unpost& t) {
                 // Both orders carry the same id2, so a key alone cannot say which order got what;
                 // the rows in tzb_wfshlist do.
                 for (const char* o : {"WFA", "WFB"})
                   posting::InsertRow("tzb_wfjgd", {{"gl_djh", o}, {"g_sn", "G3"}, {"wf_status", 1}, {"wf_shsl", 0},
                                                    {"wf_sfje", 0}, {"wf_flag", "0"}, {"id2", 8}, {"wf_dj", 4}});
                 u(t).header("tzb_wfshd", "WS2", "WS", {{"g_sn", "G3"}, {"ws_shbz", 1}, {"ck_sn", W1}});
               },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("WS2");
                 // One ledger row for all 5 pieces, naming no order, because they belong to two.
                 x.row("ws", "WS2", kDocDay, "G3", W1, 5, 14, 8, {}, false, "S1");
                 // The share of each order, 2 and 3, adds up to the 5 received. The cancel needs
                 // these rows to know how much to take back from which order.
                 posting::InsertRow("tzb_wfshlist", {{"gl_djh", "WS2"}, {"gl_djh2", "WFA"}, {"g_sn", "G3"}, {"id2", 8},
                                                     {"t_sl", 2}});
                 posting::InsertRow("tzb_wfshlist", {{"gl_djh", "WS2"}, {"gl_djh2", "WFB"}, {"g_sn", "G3"}, {"id2", 8},
                                                     {"t_sl", 3}});
                 // 2 x 4 = 8 for this order and 3 x 4 = 12 for the next, together the 20 owed in
                 // the money row below.
                 ExecSql("update tzb_wfjgd set wf_shsl=wf_shsl+2, wf_sfje=wf_sfje+8, wf_flag='1' where gl_djh='WFA'");
                 ExecSql("update tzb_wfjgd set wf_shsl=wf_shsl+3, wf_sfje=wf_sfje+12, wf_flag='1' where gl_djh='WFB'");
                 UpdateMonthStockRow(W1, "2025-01");
                 x.money("WS2", 0, 20);
               },
               "tzb_wfshd"});
  // Two G1 leave and one G2 comes in, so the cancel takes G2 out of stock and can meet a shortage
  // there.
  c.push_back({"WT1", [u](Unpost& t) { u(t).header("tzb_wftzd", "WT1", "WT", {{"ck_sn", W1}, {"ghs_sn", "S1"}}); },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("WT1");
                 x.row("wt", "WT1", kDocDay, "G1", W1, -2, 5, {}, {}, true, "S1");
                 x.row("wt", "WT1", kDocDay, "G2", W1, 1, 2, {}, {}, true, "S1");
                 UpdateMonthStockRow(W1, "2025-01");
                 x.money("WT1", 1, 0);
               },
               "tzb_wftzd"});
  c.push_back({"JH1", [u](Unpost& t) { u(t).header("tzb_khjh", "JH1", "JH", {{"kh_sn", "K1"}, {"ck_sn", W1}}); },
               [u](Unpost& t) {
                 U& x = u(t);
                 x.approveHeader("JH1");
                 x.row("jh", "JH1", kDocDay, "G1", W1, 4, 5);
               },
               "tzb_khjh"});
  c.push_back({"HH1", [](Unpost&) {},  // the return dialog writes the whole document at once
               [u](Unpost& t) {
                 U& x = u(t);
                 // The loan line comes from Prerequisites(); its id ties the return line and both
                 // ledger rows to the loan.
                 const QVariant loanLine = QueryValue("select id from tzb_khjhsp where gl_djh='JHLOAN'");
                 posting::InsertRow("tzb_khjh", {{"gl_djh", "HH1"}, {"kh_sn", "K1"}, {"jh_status", 1}, {"jh_rq", kDocDay}});
                 posting::InsertRow("tzb_khjhsp", {{"gl_djh", "HH1"}, {"g_sn", "G1"}, {"jh_sl", 3}, {"id2", loanLine}});
                 // Of the 3 pieces, 2 are marked "hh" and 1 is marked "xs". The mark in gl_fdmc
                 // decides which counter of the loan line a row belongs to.
                 x.row("hh", "HH1", kDocDay, "G1", W1, 2, 5, loanLine, "hh");
                 x.row("hh", "HH1", kDocDay, "G1", W1, 1, 5, loanLine, "xs");
                 // Matches the two rows above: 2 onto jh_hhsl and 1 onto jh_xssl. A cancel that
                 // put all 3 onto one counter would fail the snapshot.
                 ExecSql("update tzb_khjhsp set jh_hhsl=jh_hhsl+2, jh_xssl=jh_xssl+1 where id=?", {loanLine});
                 posting::InsertRow("tzb_yyfy", {{"gl_djh", "HH1"}, {"fy_rq", kDocDay}, {"fy_je", 3}});
               },
               ""});
  return c;
}

// Documents that the cases build on: a requisition for the department return and an
// approved loan for the loan return.
void Prerequisites() {
  // The counters start at 0 and not NULL, because the approvals add to them and in SQL NULL + 2
  // stays NULL.
  posting::InsertRow("tzb_bmlysp", {{"gl_djh", "LYREQ"}, {"g_sn", "G2"}, {"ly_sl", 5}, {"ly_hhsl", 0}});
  posting::InsertRow("tzb_khjhsp", {{"gl_djh", "JHLOAN"}, {"g_sn", "G1"}, {"jh_sl", 5}, {"jh_hhsl", 0}, {"jh_xssl", 0}});
}

}  // namespace

// The kinds run one after another on the same database, each cancelled before the next is saved,
// so a leftover of one kind also shows in the checks of those after it.
TEST_F(Unpost, EveryKindLeavesTheBooksAsBeforeItsApproval) {
  // With both switches on, the receipt and the sale count onto the order lines they are linked to,
  // which brings those figures into the comparison.
  Session().PurchaseOrdersEnabled = "1";
  Session().SalesOrdersEnabled = "1";
  Prerequisites();
  for (const KindCase& k : Cases()) {
    SCOPED_TRACE(k.no);
    // Saved before the snapshot, since the pending document and the orders it refers to must still
    // be there after the cancel.
    k.save(*this);
    const QString before = BooksSnapshot();
    k.approve(*this);
    // Guards against an empty pass: if the approval changed nothing, the comparison after the
    // cancel would prove nothing.
    ASSERT_NE(BooksSnapshot(), before) << "the approval moved nothing";
    // Most approvals here are stand-ins that write only what the cancel must take back (ledger
    // rows without the lines or the costs a real approval gives them).
    LedgerCheckOptions standIns;
    standIns.documents = false;
    standIns.leavingValues = false;
    standIns.leavingAtRunningCost = false;
    EXPECT_TRUE(CheckLedgers(standIns).isEmpty()) << CheckLedgers(standIns).join('\n').toStdString();

    DialogScript s;
    s.answer(MsgResult::Yes);
    // Emptied first, so that the "ok" read below can only come from this cancel.
    Session().UnpostResult.clear();
    ASSERT_TRUE(UnpostDocument(k.no));
    EXPECT_EQ(Session().UnpostResult, "ok");
    EXPECT_SAME_BOOKS(BooksSnapshot(), before);
    // Checked with the default options: the hand-written rows are gone by now, so the exceptions
    // made above no longer apply.
    EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {k.no}), 0);
    // An empty table name marks the loan return, whose document is deleted instead of going back
    // to pending.
    if (*k.headerTable) {
      const DocKind* kind = FindDocKind(k.no);
      // Exactly one header must be left, pending and without a checker. The column that holds the
      // number is looked up because it is not the same in every table, and coalesce accepts a NULL
      // checker as well as an empty one.
      EXPECT_EQ(Num(QStringLiteral("select count(*) from %1 where %4=? and %2=0 and coalesce(%3,'')=''")
                        .arg(QLatin1String(k.headerTable), QLatin1String(kind->statusCol),
                             QLatin1String(kind->checkerCol), QLatin1String(kind->headerNumberCol)),
                    {k.no}),
                1);
    } else {
      EXPECT_EQ(RowCount("tzb_khjh", "gl_djh=?", {k.no}) + RowCount("tzb_khjhsp", "gl_djh=?", {k.no}), 0);
    }
    // The unrelated rows whose notes name the number stay.
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh='XC250101'"), 1);
    EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh='FY250101'"), 1);
  }
}

// The fixture's books kept under FIFO from the first entry on: the opening stock opens its
// layers and the later loss takes from them.
class UnpostUnderFifo : public Unpost {
  void SetUp() override {
    // Must be set before the base SetUp runs, because layers are written along with the entries;
    // set later, the opening stock would have none.
    Session().CostMethod = "1";
    Unpost::SetUp();
  }
};

// Approves a receipt and then a sale, and cancels them in reverse order, because a receipt cannot
// go while a sale still holds part of its layer. Layers are compared after the first cancel, whole
// books after the second.
TEST_F(UnpostUnderFifo, FifoLayersAndMatchesComeBack) {
  // Kept in a local because kind() returns references into it.
  const std::vector<KindCase> all = Cases();
  auto kind = [&](const char* no) -> const KindCase& {
    for (const KindCase& k : all)
      if (QLatin1String(k.no) == QLatin1String(no)) return k;
    // A reference has no empty value, so a mistyped number ends the test here instead of running
    // on.
    throw std::runtime_error("no case");
  };
  auto cancel = [](const char* no) {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(no);
    EXPECT_EQ(Session().UnpostResult, "ok");
  };
  // The layers and matches, as a text to compare.
  auto layers = [] {
    // The raw columns are joined without rounding, so an altered id or a quantity left slightly
    // off shows too.
    QString t;
    for (const char* sql : {"select * from tzb_rklist order by id", "select * from tzb_cklist order by id"}) {
      TQuery q;
      OpenQuery(q, sql);
      for (const QVariantList& r : q.rows())
        for (const QVariant& v : r) t += v.toString() + QLatin1Char('|');
      t += QLatin1Char('\n');
    }
    return t;
  };
  kind("CJ1").save(*this);
  kind("XS1").save(*this);
  const QString beforeReceipt = BooksSnapshot();
  kind("CJ1").approve(*this);
  // Shows that FIFO really is on; without layers the later comparisons would hold for nothing.
  EXPECT_GT(RowCount("tzb_rklist", "gl_djh='CJ1'"), 0);
  // Taken between the two approvals: this is the state to which the cancel of the sale must
  // return.
  const QString layersBeforeSale = layers();
  kind("XS1").approve(*this);
  EXPECT_GT(RowCount("tzb_cklist", "gl_djh='XS1'"), 0);
  cancel("XS1");  // the sale's matches go back to the receipt's layer
  EXPECT_EQ(layers(), layersBeforeSale);
  // The later loss, which the back-dated receipt left at its booked amount, leaves at the
  // running cost once the cancel walks over it, under FIFO as under average costing: the walk
  // takes that out of the stock, whatever layer the loss matched.
  const double running = Num("select p.gl_pjjj from tzb_goodslist p, tzb_goodslist l where l.gl_djh='LATER1' and "
                             "p.g_sn=l.g_sn and p.ck_sn=l.ck_sn and (p.gl_kdrq<l.gl_kdrq or (p.gl_kdrq=l.gl_kdrq and "
                             "p.id<l.id)) order by p.gl_kdrq desc, p.id desc limit 1");
  // Three pieces at the running cost of the row just before the loss by date and then id. With the
  // sale cancelled that is the receipt's G1 row. The sign is negative because losses are stored
  // that way.
  EXPECT_NEAR(Num("select gl_zje from tzb_goodslist where gl_djh='LATER1'"), -3 * running, 1e-9);
  // Filled by position, so a new or moved field in LedgerCheckOptions would shift these values
  // without a compile error.
  LedgerCheckOptions fifo{2, 2, 2, true, true};
  EXPECT_EQ(CheckLedgers(fifo).join("\n"), QString());
  cancel("CJ1");  // the receipt's layers go
  // The loss, re-priced twice, books its value row as its approval would have (the fixture
  // writes its rows without one); beyond that row the books are as before the receipt.
  EXPECT_NEAR(Num("select fy_je from tzb_yyfy where gl_djh='LATER1'"),
              Num("select sum(gl_zje) from tzb_goodslist where gl_djh='LATER1'"), 1e-9);
  ExecSql("delete from tzb_yyfy where gl_djh='LATER1'");
  EXPECT_SAME_BOOKS(BooksSnapshot(), beforeReceipt);
}

// A sale rung up at the till has extra rows in two till tables; its cancel must remove those and
// leave the rows of other receipts.
TEST_F(Unpost, PointOfSaleReceiptLosesItsTillRows) {
  gHeader = db.saveSale(Head("XS9", "K1", 15, 15), {{"G1", 1, 15, 1, 5}});
  ApproveSalesDoc(gHeader, "admin");
  ExecSql("update tzb_lsxsd set ls_dhbz=1 where gl_djh='XS9'");
  posting::InsertRow("tzb_posxsd", {{"gl_djh", "XS9"}});
  posting::InsertRow("tzb_posxssp", {{"gl_djh", "XS9"}, {"g_sn", "G1"}});
  // A neighbour with another number that has to survive the cancel.
  posting::InsertRow("tzb_posxsd", {{"gl_djh", "XS8"}});
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostSalesDoc("XS9");
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_EQ(RowCount("tzb_posxsd", "gl_djh='XS9'") + RowCount("tzb_posxssp", "gl_djh='XS9'"), 0);
  EXPECT_EQ(RowCount("tzb_posxsd", "gl_djh='XS8'"), 1);
  EXPECT_EQ(Num("select ls_dhbz from tzb_lsxsd where gl_djh='XS9'"), 0);
}

// ----------------------------------------------------------------- refusals and questions

namespace {
// One way to be turned away: what is arranged, which document is cancelled, how the questions are
// answered and what is shown last.
struct RefusalCase {
  const char* name;
  std::function<void(Unpost&)> arrange;  // after the document was approved
  const char* no;
  // Must match the questions exactly, because the test demands that no queued answer is left over.
  std::vector<MsgResult> answers;
  const char* text;  // the last text shown
};
}  // namespace

// Approves all the kinds once, then tries each refusal inside its own undo scope. A refused cancel
// must show its text, leave UnpostResult alone and leave the whole database as it was.
TEST_F(Unpost, RefusalsAndNoLeaveTheDatabaseUntouched) {
  Prerequisites();
  for (const KindCase& k : Cases()) {
    k.save(*this);
    k.approve(*this);
  }
  // Approving WF1 added this pending receipt. Without it, the only receipt naming WF1 is the
  // approved one that a case below adds.
  ExecSql("delete from tzb_wfshd where gl_djh='WSP'");
  // A role with rights in the cggl group and none in the others: its holder is refused for the
  // sale and the transfer but gets past the rights check for the purchase return.
  posting::InsertRow("tzb_role", {{"r_sn", "200001"}, {"r_name", "店员"}, {"cggl", "1111111111111"},
                                  {"xsgl", "0000000000000000"}, {"kcgl", "0"}, {"scjg", "0"}, {"rcgl", "0"}});
  posting::InsertRow("tzb_admin", {{"a_sn", "200001"}, {"a_name", "bob"}, {"r_sn", "200001"}});
  const std::vector<RefusalCase> cases = {
      {"no right", [](Unpost&) { Session().CurRoleSn = "200001"; }, "XS1", {}, "您没有取消审核商品销售单的权限！"},
      {"no right for stock", [](Unpost&) { Session().CurRoleSn = "200001"; }, "DB1", {},
       "您没有取消审核库存调拨单的权限！"},
      {"receipt stocked in",
       [](Unpost&) { posting::InsertRow("tzb_rksp", {{"j_sn", "CJ1"}, {"g_sn", "G3"}}); }, "CJ1", {},
       "该单据CJ1已有入库信息，不能取消审核！\r\n\r\n请在商品入库单中删除该单据的所有信息，\r\n\r\n然后再取消审核！"},
      {"sale issued", [](Unpost&) { posting::InsertRow("tzb_cksp", {{"gl_djh2", "XS1"}, {"g_sn", "G1"}}); }, "XS1",
       {}, "该单据XS1已有出库信息，不能取消审核！\r\n\r\n请在商品出库单中删除该单据的所有信息，\r\n\r\n然后再取消审核！"},
      {"approver lock",
       [](Unpost&) {
         // bob may cancel receipts but the approver "carol" is in a role that may not.
         posting::InsertRow("tzb_role", {{"r_sn", "200002"}, {"r_name", "学徒"}, {"cggl", "1111111111"}});
         // The rights string of carol's role has ten characters. The next test gives the
         // approver's role eleven, and there the cancel goes through.
         posting::InsertRow("tzb_admin", {{"a_sn", "200002"}, {"a_name", "carol"}, {"r_sn", "200002"}});
         // Names carol as approver, so the cancel weighs her rights as well as those of bob, who
         // is logged in.
         ExecSql("update tzb_thd set th_checker='carol' where gl_djh='CT1'");
         Session().CurRoleSn = "200001";
         Session().CurOperatorName = "bob";
       },
       "CT1", {}, "单据：CT1，的审核人：carol\r\n\r\n不允许其他人取消审核！"},
      {"no right, name of the kind in the refusal", [](Unpost&) { Session().CurRoleSn = "200001"; }, "WS1", {},
       "您没有取消审核外发收货单的权限！"},
      {"return short in stock, answered no: the pending drafts of its number stay",
       [](Unpost&) {
         // A second header with the number of an approved return, still pending. It shows that
         // answering no leaves drafts of the same number in place.
         posting::InsertRow("tzb_xsthd", {{"gl_djh", "XT1"}, {"th_status", 0}, {"a_name", "bob"}});
         posting::InsertRow("tzb_xsthsp", {{"gl_djh", "XT1"}, {"g_sn", "G3"}, {"th_zsl", 500}});
       },
       "XT1", {MsgResult::Yes, MsgResult::No},
       "该单据中至少一种商品库存不足，\r\n\r\n“G3”：出库将会出现负库存，是否继续？"},
      {"confirmation no", [](Unpost&) {}, "BS1", {MsgResult::No}, "您的操作将取消当前选中的已审核单据：BS1，确认吗？"},
      {"stocktaking question no", [](Unpost&) {}, "PD1", {MsgResult::No}, "您的操作将取消当前的单据，确认吗？"},
      {"later movement, back-dated but posted after the count",
       [](Unpost& t) { static_cast<U&>(t).row("by", "BYLATE", "2025-01-05", "G3", W2, 1, 9); }, "PD1", {},
       "在【2025-01-10】日期之后盘点商品已发生业务，\r\n\r\n单号为：【BYLATE】，\r\n\r\n该盘点单 PD1 不能撤销！"},
      {"processing scrap", [](Unpost&) { ExecSql("update tzb_scjgdlb set jg_bfsl=1 where gl_djh='JG1'"); }, "JG1",
       {}, "该单据已经出现报废信息，不能取消审核！"},
      {"processed goods received",
       [](Unpost&) { posting::InsertRow("tzb_jgrksp", {{"gl_djh", "JR1"}, {"gl_djh2", "JG1"}}); }, "JG1", {},
       "该单据已有入库信息，不能取消审核！请在生产入库单\r\n\r\n中删除该单据的所有信息，然后再取消审核！"},
      {"outsourcing received",
       [](Unpost&) { posting::InsertRow("tzb_wfshd", {{"gl_djh", "WSX"}, {"gl_djh2", "WF1"}, {"ws_status", 1}}); },
       "WF1", {}, "该单据已经收货，不能取消审核！"},
      {"transfer target short, zero stock not allowed",
       [](Unpost&) {
         Session().AllowZeroStockOut = "0";
         // W2 holds 7 of G3 here, 10 opened less 3 from the count, so taking back 50 runs short.
         // With zero stock disallowed this is a plain refusal, so only the first question is
         // answered.
         posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G3"}, {"db_zsl", 50}});
       },
       "DB1", {MsgResult::Yes}, "该单据中至少一种商品库存不足，\r\n\r\n“G3”：不能出库！"},
      {"transfer target short, answered no",
       [](Unpost&) { posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G3"}, {"db_zsl", 50}}); }, "DB1",
       {MsgResult::Yes, MsgResult::No}, "该单据中至少一种商品库存不足，\r\n\r\n“G3”：出库将会出现负库存，是否继续？"},
  };
  for (const RefusalCase& r : cases) {
    SCOPED_TRACE(r.name);
    TestUndo undo;  // each case arranges on top of the same approved documents
    r.arrange(*this);
    // Taken after the arrangement, whose own writes must not count as changes made by the cancel.
    const QString before = DatabaseSnapshot();
    {
      DialogScript s;
      for (MsgResult a : r.answers) s.answer(a);
      // A marker value: a refused cancel must leave what the caller had there, neither reporting
      // success nor clearing it.
      Session().UnpostResult = "caller";
      UnpostDocument(r.no);
      EXPECT_EQ(Session().UnpostResult, "caller");
      EXPECT_EQ(s.lastText(), QString::fromUtf8(r.text));
      // An answer left over would mean that an expected question was never asked.
      EXPECT_EQ(s.pendingAnswers(), 0);
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
    // These settings live in the session and not in the database, so they are set back by hand for
    // the next case.
    Session().CurRoleSn = "100001";
    Session().CurOperatorName = "admin";
    Session().AllowZeroStockOut = "1";
  }
}

// Bob cancels what carol approved. Both hold the same role, so the approver could have cancelled
// it too and the lock does not bar him.
TEST_F(Unpost, ApproverLockLetsAnOperatorCancelWhenTheApproverCouldToo) {
  gHeader = db.savePurchaseReturn(Head("CT5", "S1", -5, 0), {{"G1", 1, 5}});
  ApprovePurchaseReturn(gHeader, "carol");
  posting::InsertRow("tzb_role", {{"r_sn", "200001"}, {"r_name", "店员"}, {"cggl", "11111111111"}});
  posting::InsertRow("tzb_admin", {{"a_sn", "200002"}, {"a_name", "carol"}, {"r_sn", "200001"}});
  Session().CurRoleSn = "200001";
  Session().CurOperatorName = "bob";
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostPurchaseReturn("CT5");
  EXPECT_EQ(Session().UnpostResult, "ok");
}

// The administrator may cancel an approval whatever its approver may; moved to another role on
// another workstation while the confirmation is open, he overrules no one: the approver's lock
// is asked again inside the write and nothing is taken back.
TEST_F(Unpost, TheApproverLockIsAskedAgainAfterTheQuestion) {
  namespace rl = rightslogins;
  gHeader = db.savePurchaseReturn(Head("CT5", "S1", -5, 0), {{"G1", 1, 5}});
  ApprovePurchaseReturn(gHeader, "carol");
  // A role with no rights in this group, so the lock holds against anyone who is not an
  // administrator.
  posting::InsertRow("tzb_role", {{"r_sn", "200002"}, {"r_name", "学徒"}, {"cggl", "0000000000"}});
  posting::InsertRow("tzb_admin", {{"a_sn", "200002"}, {"a_name", "carol"}, {"r_sn", "200002"}});
  rl::Create();
  rl::Login("chief");
  // Changes the stored role only, as another workstation would, while the login of this session
  // goes on.
  const auto demote = [] { ExecSql("update tzb_admin set r_sn='900002' where a_name='chief'"); };
  QString before;
  {
    DialogScript s;
    // The action runs as the question is being answered, after the first checks have passed. The
    // snapshot is taken behind the demotion, so the comparison covers only what the cancel writes.
    s.answer(MsgResult::Yes, [&] {
      demote();
      before = DatabaseSnapshot();
    });
    Session().UnpostResult = "caller";
    UnpostPurchaseReturn("CT5");
    EXPECT_EQ(Session().UnpostResult, "caller");
    // The lock's own text shows that the second check stopped the cancel, since the confirmation
    // had already been answered yes.
    EXPECT_EQ(s.lastText(), "单据：CT5，的审核人：carol\r\n\r\n不允许其他人取消审核！");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  // In the administrator role again, he cancels it.
  ExecSql("update tzb_admin set r_sn='100001' where a_name='chief'");
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    UnpostPurchaseReturn("CT5");
    EXPECT_EQ(Session().UnpostResult, "ok");
  }
  rl::Logout();
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A count cannot be cancelled after later movements of its goods in its warehouse. Here one
// movement differs in the warehouse and the other in the goods, so neither may block it.
TEST_F(Unpost, StocktakingIgnoresMovementsOfOtherGoodsOrWarehouses) {
  Prerequisites();
  for (const KindCase& k : Cases())
    if (QLatin1String(k.no) == QLatin1String("PD1")) {
      k.save(*this);
      k.approve(*this);
    }
  row("by", "BYW1", "2025-01-30", "G3", W1, 1, 9);   // counted goods, other warehouse
  row("by", "BYG2", "2025-01-30", "G2", W2, 1, 2);   // same warehouse, goods not counted
  // Two odd and different figures, so the test can tell that each column is adjusted from its own
  // value: 999 + 3 = 1002 and 998 + 3 = 1001.
  ExecSql("update tzb_kcsp set kc_sl=999, kc_zsl=998 where g_sn='G3' and ck_sn=?", {W2});
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostStocktaking("PD1");
  EXPECT_EQ(Session().UnpostResult, "ok");
  // The counted goods takes back only the count's own difference (-3), whatever its stock row
  // reads now, never the book figures its count line recorded.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G3' and ck_sn=?", {W2}), 1002);
  EXPECT_DOUBLE_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G3' and ck_sn=?", {W2}), 1001);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "取消审核库存盘点单：PD1");
}

// Cancels two documents in batch mode: one goes through and the other is refused for scrap. The
// refusal must still be shown and must not disturb the first.
TEST_F(Unpost, BatchSkipsTheConfirmationButNotTheRefusals) {
  Prerequisites();
  for (const KindCase& k : Cases())
    if (QLatin1String(k.no) == QLatin1String("BS1") || QLatin1String(k.no) == QLatin1String("JG1")) {
      k.save(*this);
      k.approve(*this);
    }
  ExecSql("update tzb_scjgdlb set jg_bfsl=1 where gl_djh='JG1'");
  // This module name is what makes the cancel run without its confirmation.
  Session().CallerModule = "kcpd";
  DialogScript s;  // no answers queued: any question would fail the call
  int ok = 0;
  for (const char* no : {"BS1", "JG1"}) {
    Session().UnpostResult.clear();
    UnpostDocument(no);
    ok += Session().UnpostResult == "ok";
  }
  EXPECT_EQ(ok, 1);
  // The refusal is the only text shown, so neither document asked for a confirmation.
  EXPECT_EQ(s.texts(), QStringList{"该单据已经出现报废信息，不能取消审核！"});
  EXPECT_EQ(Num("select jg_status from tzb_scjgd where gl_djh='JG1'"), 1);
  EXPECT_EQ(Num("select bs_status from tzb_bsd where gl_djh='BS1'"), 0);
}

// Plants impossible figures before and after the sale and looks at which were recomputed, which
// shows where the walk starts.
TEST_F(Unpost, BackDatedCancelRewalksOnlyWhatFollowsItsDate) {
  gHeader = db.saveSale(Head("XS7", "K1", 20, 0), {{"G1", 2, 10, 1, 5}});
  ApproveSalesDoc(gHeader, "admin");
  // Marks on the rows before and after the sale's date: only the later ones may be rewritten.
  ExecSql("update tzb_goodslist set gl_sqsl=-1 where g_sn='G1' and ck_sn=? and gl_flag='qc'", {W1});
  ExecSql("update tzb_goodslist set gl_sqsl=-1 where gl_djh='LATER1' and g_sn='G1'");
  // Dated before the sale with a made-up balance of -77. The walk must leave it alone and carry on
  // from it.
  posting::InsertRow("tzb_ysyfk", {{"gl_djh", "YS0"}, {"k_rq", "2025-01-02"}, {"k_yfje", 9}, {"k_ljje", -77},
                                   {"k_type", "kh"}, {"k_ghskh", "K1"}});
  posting::InsertRow("tzb_ysyfk", {{"gl_djh", "YS9"}, {"k_rq", "2025-01-25"}, {"k_yfje", 1}, {"k_ljje", -77},
                                   {"k_type", "kh"}, {"k_ghskh", "K1"}});
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostSalesDoc("XS7");
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_DOUBLE_EQ(Num("select gl_sqsl from tzb_goodslist where g_sn='G1' and ck_sn=? and gl_flag='qc'", {W1}), -1);
  // Rewritten from -1 to 100: with the sale gone, the stock before the later loss is the opening
  // stock again.
  EXPECT_DOUBLE_EQ(Num("select gl_sqsl from tzb_goodslist where gl_djh='LATER1' and g_sn='G1'"), 100);
  EXPECT_DOUBLE_EQ(Num("select k_ljje from tzb_ysyfk where gl_djh='YS0'"), -77);
  // Recomputed as the untouched balance before it plus its own amount: -77 + 1 = -76.
  EXPECT_DOUBLE_EQ(Num("select k_ljje from tzb_ysyfk where gl_djh='YS9'"), -77 + 1);
}

// Makes a delete fail in the middle of the cancel and expects the error to reach the caller with
// nothing written.
TEST_F(Unpost, DatabaseErrorRollsTheWholeCancellationBack) {
  gHeader = db.saveReceipt(Head("CJ7", "S1", 12, 12), {{"G1", 2, 6}});
  ApprovePurchaseReceipt(gHeader, "admin");
  // The trigger fires once per deleted row, so it needs a row of this receipt in tzb_fpdjb; the
  // insert below makes sure of one.
  ExecSql("create trigger t_fail before delete on tzb_fpdjb begin select raise(abort, 'boom'); end");
  posting::InsertRow("tzb_fpdjb", {{"gl_djh", "CJ7"}, {"fp_rq", kDocDay}});
  const QString before = DatabaseSnapshot();
  DialogScript s;
  s.answer(MsgResult::Yes);
  Session().UnpostResult.clear();
  EXPECT_ANY_THROW(UnpostPurchaseReceipt("CJ7"));
  // No success may be reported when the writes were rolled back.
  EXPECT_TRUE(Session().UnpostResult.isEmpty());
  EXPECT_EQ(DatabaseSnapshot(), before);
}

// The plan's progress is computed anew from the approved orders, not lowered by the cancelled
// quantity.
TEST_F(Unpost, ProcessingOrderGivesItsProgressBackToThePlan) {
  Session().ProductionPlanEnabled = "1";
  for (const KindCase& k : Cases())
    if (QLatin1String(k.no) == QLatin1String("JG1")) {
      k.save(*this);
      k.approve(*this);
    }
  // M1 is the link: the order line names it and the plan header PL1 carries it as jg_ddh.
  ExecSql("update tzb_scjgdlb set jg_zzdh='M1' where gl_djh='JG1'");
  posting::InsertRow("tzb_plan", {{"gl_djh", "PL1"}, {"jg_ddh", "M1"}, {"jg_status", 1}});
  // Starts at 1 although the order made 2, so subtracting would give -1 and only a recount gives
  // the 0 expected below.
  posting::InsertRow("tzb_planlb", {{"gl_djh", "PL1"}, {"g_sn", "G3"}, {"jg_sl", 5}, {"jg_scsl", 1}});
  // The same for the material: 10 less the 6 used would be 4, while the recount gives 0.
  posting::InsertRow("tzb_planpl", {{"gl_djh", "PL1"}, {"g_sn", "G3"}, {"pl_gsn", "G1"}, {"pl_sl", 3}, {"pl_jgzsl", 10}});
  posting::InsertRow("tzb_planlb", {{"gl_djh", "PL2"}, {"g_sn", "G3"}, {"jg_sl", 5}, {"jg_scsl", 4}});
  DialogScript s;
  s.answer(MsgResult::Yes);
  UnpostProcessingOrder("JG1");
  EXPECT_EQ(Session().UnpostResult, "ok");
  // Recomputed from the approved orders that name the plan's order: none is left.
  EXPECT_DOUBLE_EQ(Num("select jg_scsl from tzb_planlb where gl_djh='PL1'"), 0);
  EXPECT_DOUBLE_EQ(Num("select pl_jgzsl from tzb_planpl where gl_djh='PL1'"), 0);
  EXPECT_DOUBLE_EQ(Num("select jg_scsl from tzb_planlb where gl_djh='PL2'"), 4);  // another plan
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh='JG1'"), 0);  // labour cost
}

// ----------------------------------------------------------------- money documents linked to a trade document

TEST_F(Unpost, LinkedMoneyDocumentsGoWhollyAndBalancesFollowFromTheirEarliestDate) {
  // A sale with a collection and a receipt with a payment, so both partner types and both
  // directions of money are covered.
  const struct {
    const char* no;
    const char* money;  // SK or FK registered against the document
    const char* partner;
    const char* type;
  } cases[] = {{"XS3", "SK", "K1", "kh"}, {"CJ3", "FK", "S1", "ghs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.no);
    const bool sale = QLatin1String(c.no).startsWith(QLatin1String("XS"));
    const DocHead h = Head(c.no, c.partner, 100, 0);
    // Can be taken before the document is saved, because the snapshot does not read the header and
    // line tables written by the save.
    const QString before = BooksSnapshot();
    if (sale)
      ApproveSalesDoc(db.saveSale(h, {{"G1", 4, 25, 1, 5}}), "admin");
    else
      ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", 4, 25}}), "admin");
    // Money registered against the document, dated before it, paid into another account, with a
    // round-off; later rows of the partner and the account that the cancellation must re-walk.
    const QString m = QString::fromLatin1(c.money) + QStringLiteral("250105001");
    db.saveMoneyDoc(m, c.money, c.partner, "2025-01-05", 60, 0.5, "工行帐号");
    // Registers the money against the document; this link is how the cancel finds it.
    ExecSql("update tzb_ysyfk_dj set gl_djh2=? where gl_djh=?", {c.no, m});
    if (sale)
      ApproveCollection(m);
    else
      ApprovePayment(m);
    // Makes sure that the approval wrote such a row, so that the count of 0 after the cancel means
    // something.
    EXPECT_GT(RowCount("tzb_goodslist", "gl_djh2=?", {m}), 0);
    // Dated the 7th, between the money of the 5th and the document of the 10th. A walk that began
    // at the document's date would leave this balance wrong.
    posting::InsertRow("tzb_ysyfk", {{"gl_djh", "OTHER"}, {"k_rq", "2025-01-07"}, {"k_yfje", 1}, {"k_sfje", 0},
                                     {"k_type", c.type}, {"k_ghskh", c.partner}});
    RecalcPartnerBalances(c.partner, c.type, "2025-01-07");
    posting::InsertRow("tzb_xjyh", {{"gl_djh", "OTHER"}, {"xj_rq", "2025-01-07"}, {"xj_je", 2},
                                    {"xj_kmmc", "工行帐号"}, {"xj_chk", "1"}});
    RecalcAccountBalances("工行帐号", "2025-01-07");

    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(c.no);
    EXPECT_EQ(Session().UnpostResult, "ok");
    // Every row the money document's approval wrote is gone with it.
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {m}), 0);
    EXPECT_EQ(RowCount("tzb_ysyfk", "gl_djh=? or gl_djh2=?", {m, m}), 0);
    EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh2=?", {m}), 0);
    EXPECT_EQ(RowCount("tzb_ysyfk_dj", "gl_djh=?", {m}), 0);
    EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
    // What stays is the books before the document plus the unrelated later rows.
    ExecSql("delete from tzb_ysyfk where gl_djh='OTHER'");
    ExecSql("delete from tzb_xjyh where gl_djh='OTHER'");
    // With the extra rows deleted, the balances are walked once more from the start of the books,
    // so that only real leftovers can differ.
    RecalcPartnerBalances(c.partner, c.type, "2025-01-01");
    RecalcAccountBalances("工行帐号", "2025-01-01");
    EXPECT_SAME_BOOKS(BooksSnapshot(), before);
  }
}

// ----------------------------------------------------------------- status read inside the cancellation

TEST_F(Unpost, PendingDocumentsAreNotCancelled) {
  Prerequisites();
  for (const KindCase& k : Cases()) {
    if (QLatin1String(k.no) == QLatin1String("HH1")) continue;  // a loan return exists only approved
    SCOPED_TRACE(k.no);
    TestUndo undo;
    k.save(*this);
    const QString before = DatabaseSnapshot();
    DialogScript s;
    // More answers than may be needed: kinds ask different numbers of questions, and leftovers are
    // not checked here.
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    Session().UnpostResult = "caller";
    UnpostDocument(k.no);
    EXPECT_EQ(Session().UnpostResult, "caller");
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

// Lets a second cancel of the same document finish while the first stands between its questions
// and its writes. The first must then find nothing to take back.
TEST_F(Unpost, TwoCancellationsOfOneDocumentTakeItBackOnce) {
  Prerequisites();
  for (const char* no : {"XS1", "BS1"}) {
    SCOPED_TRACE(no);
    for (const KindCase& k : Cases())
      if (QLatin1String(k.no) == QLatin1String(no)) {
        k.save(*this);
        k.approve(*this);
      }
    // Another process cancels the document between this cancellation's questions and its writes.
    bool raced = false;
    posting::SetCheckpointHook([&](const char* step) {
      // Acts only at the start of the writes, and only once. The flag is set before the inner
      // cancel because that passes the same checkpoint and would otherwise call itself without
      // end.
      if (raced || qstrcmp(step, "unpost.begin") != 0) return;
      raced = true;
      DialogScript other;
      other.answer(MsgResult::Yes);
      UnpostDocument(QString::fromLatin1(no));
      EXPECT_EQ(Session().UnpostResult, "ok");
      // Cleared again, so that the value read after the outer cancel shows what the outer one
      // reported.
      Session().UnpostResult.clear();
    });
    DialogScript s;
    for (int i = 0; i < 3; ++i) s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(QString::fromLatin1(no));
    // The hook holds references to locals of this loop, so it must be removed before they go out
    // of scope.
    posting::SetCheckpointHook({});
    EXPECT_TRUE(raced);
    EXPECT_TRUE(Session().UnpostResult.isEmpty());
    const DocKind* kind = FindDocKind(QString::fromLatin1(no));
    // One header is left: the second attempt neither removed nor doubled the document.
    EXPECT_EQ(RowCount(QLatin1String(kind->headerTable), QStringLiteral("%1=?").arg(QLatin1String(kind->headerNumberCol)),
                       {no}),
              1);
    EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
  }
}

// A receipt whose layer a sale has drawn on cannot be cancelled, since the sale's cost rests on
// it; the refusal names the sale.
TEST_F(Unpost, FifoReceiptWhoseLayersWereConsumedIsRefused) {
  Session().CostMethod = "1";
  gHeader = db.saveReceipt(Head("CJ4", "S1", 60, 60), {{"G3", 10, 6}});
  ApprovePurchaseReceipt(gHeader, "admin");
  // With the other layers gone, the sale of 4 has to draw on this receipt's 10.
  ExecSql("delete from tzb_rklist where gl_djh<>'CJ4'");  // only the receipt's layer is open
  gHeader = db.saveSale(Head("XS4", "K1", 60, 60), {{"G3", 4, 15, 1, 5}});
  ApproveSalesDoc(gHeader, "admin");
  ASSERT_GT(RowCount("tzb_cklist", "gl_djh='XS4' and gl_djh2='CJ4'"), 0);
  const QString before = DatabaseSnapshot();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult = "caller";
    UnpostPurchaseReceipt("CJ4");
    EXPECT_EQ(Session().UnpostResult, "caller");
    EXPECT_TRUE(s.lastText().contains("XS4")) << s.lastText().toStdString();
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  // Once the sale is cancelled the receipt goes, and a new approval gives a whole layer again.
  DialogScript s;
  // Two answers for the two cancels that follow, the sale first and then the receipt.
  s.answer(MsgResult::Yes);
  s.answer(MsgResult::Yes);
  UnpostSalesDoc("XS4");
  Session().UnpostResult.clear();
  UnpostPurchaseReceipt("CJ4");
  EXPECT_EQ(Session().UnpostResult, "ok");
  EXPECT_EQ(RowCount("tzb_rklist", "gl_djh='CJ4'"), 0);
}

// A cancellation that takes out what its document brought in (a count's gain, a processing
// order's products, an outsourcing receipt, material taken back by an adjustment or by a
// material return of the order, a loan return, an exchange's returned goods) is checked as a
// sale's goods are once those goods have left: asked where negative stock is allowed, refused
// where it is forbidden, and refused again inside its transaction when they leave between the
// questions and the writes.
TEST_F(Unpost, ACancelTakingOutWhatLeftSinceIsCheckedAsASale) {
  Prerequisites();
  auto u = [](Unpost& t) -> U& { return static_cast<U&>(t); };
  // A document that brings goods in, with the goods and the warehouse its cancel would take them
  // from.
  struct Leaving {
    KindCase kind;
    const char* goods;
    QString wh;
    // A count's cancel is refused after any later ledger row of its goods: only a goods issue
    // of a sale approved before it (moving the current stock alone) takes its gain away.
    bool byIssue = false;
  };
  std::vector<Leaving> cases;
  // Each goods named here came into W1 through that document, for instance G2, which the exchange
  // took back.
  const std::pair<const char*, const char*> picked[] = {{"XH1", "G2"}, {"JG1", "G3"}, {"WS1", "G3"},
                                                        {"WS2", "G3"}, {"WT1", "G2"}, {"HH1", "G1"}};
  for (const KindCase& k : Cases())
    for (const auto& [no, goods] : picked)
      if (QLatin1String(k.no) == QLatin1String(no)) cases.push_back({k, goods, W1});
  cases.push_back({{"PD2",
                    [u](Unpost& t) {
                      u(t).header("tzb_kcpd", "PD2", "PD", {{"ck_sn", W1}});
                      // Counted 101 where the books held 97: a gain of 4, the quantity of the
                      // ledger row that its approval writes.
                      posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD2"}, {"g_sn", "G2"}, {"pd_sl", 101},
                                                        {"kc_sl", 97}, {"kc_zsl", 97}, {"id2", 502}});
                    },
                    [u](Unpost& t) {
                      u(t).approveHeader("PD2");
                      u(t).row("pd", "PD2", kDocDay, "G2", W1, 4, 2, 502);
                    },
                    "tzb_kcpd"},
                   "G2", W1, true});
  for (const KindCase& k : Cases())
    if (QLatin1String(k.no) == QLatin1String("WF1"))
      cases.push_back({{"WF1", k.save,
                        [u, approve = k.approve](Unpost& t) {
                          // The usual approval runs first, then material is returned into W2. The
                          // original function is captured as a copy, since k refers into a
                          // temporary list that is gone after the loop.
                          approve(t);
                          // A material return of the order into the other warehouse.
                          u(t).row("wp", "WR1", kDocDay, "G1", W2, 3, 5, {}, "WF1", true, "S1");
                        },
                        k.headerTable},
                       "G1", W2});
  // Six picked kinds, the count and the outsourcing order. A number that no longer matched would
  // otherwise drop its case without notice.
  ASSERT_EQ(cases.size(), 8u);

  // Gives each loss a number of its own, because a cancelled loss stays behind as a pending
  // document under its number.
  int losses = 0;
  // The goods leave by an approved loss of all the warehouse holds (or by an issue); what
  // comes back puts them back in.
  auto loseAll = [&](const Leaving& c) -> std::function<void()> {
    // Everything the warehouse holds now, so that whatever the cancel takes out falls below zero.
    const double q = Num("select kc_sl from tzb_kcsp where g_sn=? and ck_sn=?", {c.goods, c.wh});
    if (c.byIssue) {
      // Lowers the current stock and the goods total but writes no ledger row and leaves the book
      // stock, so the count is not refused for a later movement.
      ExecSql("update tzb_kcsp set kc_sl=kc_sl-? where g_sn=? and ck_sn=?", {q, c.goods, c.wh});
      ExecSql("update tzb_goods set g_kc=g_kc-? where g_sn=?", {q, c.goods});
      return [q, c] {
        ExecSql("update tzb_kcsp set kc_sl=kc_sl+? where g_sn=? and ck_sn=?", {q, c.goods, c.wh});
        ExecSql("update tzb_goods set g_kc=g_kc+? where g_sn=?", {q, c.goods});
      };
    }
    const QString no = QStringLiteral("BSGONE%1").arg(++losses);
    // The price of 2 is used for whatever goods it is, and the document line below repeats it, so
    // ledger and document agree.
    row("bs", no, kDocDay, c.goods, c.wh, -q, 2);
    ExecSql("insert into tzb_bsd (gl_djh, ck_sn, bs_bsrq, bs_status) values (?,?,?,1)", {no, c.wh, kDocDay});
    ExecSql("insert into tzb_bssp (gl_djh, g_sn, bs_sl, bs_dj, bs_zje) values (?,?,?,2,?)", {no, c.goods, q, 2 * q});
    // The undo is itself a real cancel of the loss. It captures the number by copy because it runs
    // after loseAll has returned.
    return [no] {
      DialogScript s;
      s.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      UnpostDocument(no);
      ASSERT_EQ(Session().UnpostResult, "ok") << s.lastText().toStdString();
    };
  };
  for (const Leaving& c : cases) {
    SCOPED_TRACE(c.kind.no);
    c.kind.save(*this);
    c.kind.approve(*this);
    const std::function<void()> giveBack = loseAll(c);
    const QString before = BooksSnapshot();
    // First with negative stock forbidden, where the shortage is a plain message, then allowed,
    // where it is a question answered no. Neither may change the books.
    for (const bool allowed : {false, true}) {
      Session().AllowZeroStockOut = allowed ? "1" : "0";
      DialogScript s;
      s.answer(MsgResult::Yes);              // the cancel's question
      if (allowed) s.answer(MsgResult::No);  // the shortage's question
      Session().UnpostResult.clear();
      UnpostDocument(QString::fromLatin1(c.kind.no));
      EXPECT_NE(Session().UnpostResult, "ok");
      const QString said = s.lastText();
      EXPECT_TRUE(said.contains(QStringLiteral("“") + c.goods + (allowed ? "”：出库将会出现负库存，是否继续？" : "”：不能出库！")))
          << said.toStdString();
      EXPECT_SAME_BOOKS(BooksSnapshot(), before);
    }
    // The goods must be back before the second half, where they leave only after the questions.
    giveBack();

    // The goods leave after the questions were answered: refused inside the transaction.
    Session().AllowZeroStockOut = "0";
    std::function<void()> giveBackLate;
    posting::SetCheckpointHook([&](const char* step) {
      // An empty giveBackLate doubles as the sign that the goods have not left yet, so the loss
      // happens once however often the checkpoint is passed.
      if (!giveBackLate && QLatin1String(step) == QLatin1String("unpost.begin")) giveBackLate = loseAll(c);
    });
    {
      DialogScript s;
      s.answer(MsgResult::Yes);
      Session().UnpostResult.clear();
      UnpostDocument(QString::fromLatin1(c.kind.no));
      // Removed at once, so that the cancels further down are not disturbed by another loss.
      posting::SetCheckpointHook({});
      EXPECT_NE(Session().UnpostResult, "ok");
      EXPECT_TRUE(s.lastText().contains("不能出库")) << s.lastText().toStdString();
    }
    // Shows that the checkpoint was reached, meaning the first stock check had passed and the
    // refusal came from the later one.
    ASSERT_TRUE(bool(giveBackLate));
    // The loss stands and the cancel took nothing: the stock reads 0 and not a negative figure,
    // and the document still has its ledger rows.
    EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn=? and ck_sn=?", {c.goods, c.wh}), 0);
    EXPECT_GT(RowCount("tzb_goodslist", "gl_djh=?", {c.kind.no}), 0);
    giveBackLate();

    // With the goods back the cancellation goes through and the books stay sound.
    DialogScript s;
    s.answer(MsgResult::Yes);
    Session().UnpostResult.clear();
    UnpostDocument(QString::fromLatin1(c.kind.no));
    EXPECT_EQ(Session().UnpostResult, "ok") << s.lastText().toStdString();
    LedgerCheckOptions standIns;
    standIns.documents = false;
    standIns.leavingValues = false;
    standIns.leavingAtRunningCost = false;
    EXPECT_TRUE(CheckLedgers(standIns).isEmpty()) << CheckLedgers(standIns).join('\n').toStdString();
  }
  // Set back because the loop leaves negative stock forbidden in the session.
  Session().AllowZeroStockOut = "1";
}
