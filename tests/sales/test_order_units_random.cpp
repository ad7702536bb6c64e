// A seeded random sequence over orders in boxes and pieces: sales orders imported into sales and
// purchase orders into receipts, each imported line now and then changed into the other unit
// or cut to a part, goods issue and stock-in of parts or of whole sources, returns of part of a
// sale or receipt line in another unit, rest cancels, and cancels and approvals again in any
// order, many back-dated. Goods G1 is kept in pieces and traded in boxes of 10 and of 3. After
// every step the whole book check must be clean (its order counts among it), and a refused write
// must leave the database as it was.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/randomsteps.h"
#include "document/linegate.h"
#include "document/stockmove.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "ledger/unpost.h"
#include "purchasing/purchaseorder.h"
#include "sales/xsddimport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct OrderUnitsVariant {
  const char* name;
  int qtyDecimals;
  unsigned seed;
};

class RandomOrderUnits : public RandomSteps {
public:
  explicit RandomOrderUnits(const OrderUnitsVariant& v) : RandomSteps(v.seed), v_(v) {
    TSessionState& s = costing(false, true);
    s.CurRoleSn = "100001";
    s.CurOperatorName = "admin";
    s.SalesOrdersEnabled = "1";
    s.PurchaseOrdersEnabled = "1";
    s.GoodsIssueEnabled = "1";
    s.GoodsReceiptEnabled = "1";
    s.QtyDecimals = v.qtyDecimals;
    db_.addCustomer("K1", "甲公司");
    db_.addSupplier("S1", "乙工厂");
    db_.addGoods("G1", "螺丝", 5);
    ExecSql("update tzb_user set u_name='张三', u_xs=1, u_cg=1, u_jy=0 where u_sn='100001'");
    db_.openingStock("G1", "100001", "2025-01-01", 300, 5);
    EnsureMonthStockRows("2025-01");
    UpdateMonthStockRow("100001", "2025-01");
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) {
      if (chance(0.6)) day_ = std::min(27, day_ + 1);
      const int d = chance(0.6) ? day_ : int(pick(2, day_ + 0.99));
      const QString date = QDate(2025, 1, 1).addDays(d).toString("yyyy-MM-dd");
      SCOPED_TRACE(QStringLiteral("step %1 on %2").arg(i).arg(date).toStdString());
      const double r = pick(0, 1);
      if ((r < 0.12 || (cancels < 3 && i >= steps - 12)) && !approved.isEmpty()) cancelOne();
      else if (r < 0.18 && !cancelled.isEmpty()) approve(one(cancelled), date);
      else if (r < 0.26) order(true, date);
      else if (r < 0.34) order(false, date);
      else if (r < 0.48) fromOrder(true, date);
      else if (r < 0.60) fromOrder(false, date);
      else if (r < 0.72) move(GoodsIssueSide(), date);
      else if (r < 0.82) move(StockInSide(), date);
      else if (r < 0.90) giveBack(chance(0.5), date);
      else cancelRest(chance(0.5) ? GoodsIssueSide() : StockInSide());
      check();
    }
  }

private:
  // A box of 10, a box of 3, or the piece itself.
  double unit() {
    const double r = pick(0, 1);
    return r < 0.35 ? 10.0 : r < 0.7 ? 3.0 : 1.0;
  }
  double kept(double q) const { return posting::RoundTo(q, v_.qtyDecimals); }

  // An approved order of one line of G1 in a unit of the goods.
  void order(bool sales, const QString& date) {
    const QString no = number(sales ? "XD" : "CD");
    const double f = unit(), q = std::round(pick(1, 6));
    const char* table = sales ? "tzb_xssp" : "tzb_cgsp";
    qint64 id = 0;
    if (sales) {
      posting::InsertRow("tzb_xsd", {{"gl_djh", no}, {"kh_sn", "K1"}, {"ck_sn", "100001"}, {"ls_status", 1}, {"ls_xsrq", date}});
      id = posting::InsertRow("tzb_xssp", {{"gl_djh", no}, {"g_sn", "G1"}, {"ls_sl", q}, {"ls_zsl", q * f}, {"g_zhxs", f},
                                           {"ls_dj", 10}, {"ls_taxdj", 10}, {"ls_dzl", 1}, {"ls_cksl", 0}, {"dw_name", "箱"}});
    } else {
      posting::InsertRow("tzb_cgd", {{"gl_djh", no}, {"ghs_sn", "S1"}, {"ck_sn", "100001"}, {"j_status", 1}, {"j_jhrq", date}});
      id = posting::InsertRow("tzb_cgsp", {{"gl_djh", no}, {"g_sn", "G1"}, {"jh_sl", q}, {"jh_zsl", q * f}, {"jh_dj", 4},
                                           {"jh_taxdj", 4}, {"jh_dzl", 1}, {"jh_rksl", 0}, {"dw_name", "箱"}});
    }
    ExecSql(QStringLiteral("update %1 set id2=id where id=?").arg(QLatin1String(table)), {id});
    (sales ? salesOrderLines_ : purchaseOrderLines_) << id;
  }

  // A sale or receipt imported from an order line's open rest; now and then its line is put
  // into pieces, or cut to a part, before it is approved.
  void fromOrder(bool sales, const QString& date) {
    const QList<qint64>& lines = sales ? salesOrderLines_ : purchaseOrderLines_;
    if (lines.isEmpty()) return order(sales, date);
    const qint64 id = one(lines);
    QString no;
    if (sales) {
      const TOrderImportResult r = ImportSalesOrderLines({id}, number("XS"), date, false);
      if (!r.imported) return;
      no = r.number;
    } else {
      const TPurchaseOrderImportResult r = ImportOrderLines(number("CJ"), date, {id}, false);
      if (r.copied == 0) return;
      no = r.receiptNumber;
    }
    const char* T = sales ? "tzb_lsxssp" : "tzb_jhsp";
    const char* N = sales ? "gl_djh" : "j_sn";
    const char* p = sales ? "ls" : "jh";
    const double qty = Num(QStringLiteral("select %1_sl from %2 where %3=?").arg(p, T, N), {no});
    const double base = Num(QStringLiteral("select %1_zsl from %2 where %3=?").arg(p, T, N), {no});
    double q = qty, z = base;
    const double r = pick(0, 1);
    if (r < 0.3 && base >= 1) {
      q = z = std::max(1.0, std::floor(base * pick(0.3, 1.0)));  // in pieces
    } else if (r < 0.5 && kept(qty / 2) > 0) {
      q = kept(qty / 2);
      z = posting::RoundTo(q * base / qty, posting::StockQtyDecimals());
    }
    // One yuan a unit, the amount at the money's two places.
    const double amount = std::round(q * 100) / 100;
    if (sales)
      ExecSql("update tzb_lsxssp set ls_sl=?, ls_zsl=?, g_zhxs=?, ls_dj=1, ls_taxdj=1, ls_je=?, ls_zje=?, ls_tax=0, ls_taxje=0 "
              "where gl_djh=?",
              {q, z, z / q, amount, amount, no});
    else
      ExecSql("update tzb_jhsp set jh_sl=?, jh_zsl=?, jh_dj=1, jh_taxdj=1, jh_je=?, jh_zje=?, jh_tax=0, jh_taxje=0 where j_sn=?",
              {q, z, amount, amount, no});
    DocHead h;
    h.no = no;
    h.date = date;
    h.partner = sales ? "K1" : "S1";
    h.due = h.paid = amount;
    if (sales) db_.saveSale(h, {});
    else db_.saveReceipt(h, {});
    approve(no, date);
  }

  // Goods issue or stock-in of an approved source: the whole source, or a part of one line.
  void move(const TStockMoveSide& s, const QString& date) {
    const bool issue = s.kind == QLatin1String("CK");
    TQuery q;
    OpenQuery(q, QStringLiteral("select a.%1, a.id2, %2-%3-coalesce(%4,0) as rest, h.%5 from %6 a join %7 h on h.%1=a.%1 "
                                "where h.%8=1 and coalesce(h.%9,0)=0 and a.g_sn='G1' order by a.id")
                     .arg(s.srcNo, s.srcQty, s.srcDone, s.srcCancelled, s.srcDate, s.srcLines, s.srcHeader, s.srcStatus,
                          s.srcClosed));
    const auto rows = q.rows();
    if (rows.empty()) return;
    const QVariantList row = rows[size_t(index(qsizetype(rows.size())))];
    const QString source = row[0].toString();
    const QString no = number(issue ? "CK" : "RK");
    const QString day = std::max(date, row[3].toString().left(10));
    if (chance(0.5)) {
      if (AddWholeSourceDoc(s, TLineScope::Of(false, no), source, "admin") <= 0) return;
    } else {
      const double part = kept(row[2].toDouble() * pick(0.2, 1.0));
      if (part <= 0 || !AddStockMoveLine(s, no, row[1].toLongLong(), part, "admin", day).isEmpty()) return;
    }
    TStockMoveHeader h{no, "100001", issue ? "K1" : "S1", "100001", day, {}};
    if (!SaveStockMoveHeader(s, h, "admin").isEmpty()) return;
    moves_[no] = &s;
    approve(no, day);
  }

  // A return of part of a sale or receipt line, in pieces or in the line's own unit.
  void giveBack(bool sales, const QString& date) {
    TQuery q;
    OpenQuery(q, sales ? "select l.gl_djh, l.id2, l.ls_zsl, h.ls_xsrq from tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh "
                         "and h.ls_status=1 where l.g_sn='G1' order by l.id"
                       : "select l.j_sn, l.id2, l.jh_zsl, h.j_jhrq from tzb_jhsp l join tzb_jhd h on h.j_sn=l.j_sn and "
                         "h.j_status=1 where l.g_sn='G1' order by l.id");
    const auto rows = q.rows();
    if (rows.empty()) return;
    const QVariantList r = rows[size_t(index(qsizetype(rows.size())))];
    const double pieces = std::floor(r[2].toDouble() * pick(0.1, 0.6));
    if (pieces < 1) return;
    const double f = chance(0.3) && std::fmod(pieces, 3) == 0 ? 3.0 : 1.0;
    DocLine l{"G1", pieces / f, 2, f, 5};
    l.source = r[0].toString();
    l.link = r[1].toLongLong();
    DocHead h;
    h.no = number(sales ? "XT" : "CT");
    h.date = std::max(date, r[3].toString().left(10));
    h.partner = sales ? "K1" : "S1";
    h.due = h.paid = -l.qty * 2;
    if (sales) db_.saveSalesReturn(h, {l});
    else db_.savePurchaseReturn(h, {l});
    approve(h.no, h.date);
  }

  void cancelRest(const TStockMoveSide& s) {
    const QString source = QueryScalar(QStringLiteral("select h.%1 from %2 h where h.%3=1 and coalesce(h.%4,0)=0 order by "
                                                      "h.id desc limit 1")
                                           .arg(s.srcNo, s.srcHeader, s.srcStatus, s.srcClosed));
    if (source.isEmpty()) return;
    QString ret;
    if (attempt("rest cancel of " + source, [&] {
          ret = CancelStockMoveRest(s, source);
          return !ret.isEmpty();
        }))
      approved << ret;
  }

  void approve(const QString no, const QString& date) {
    approveDoc(no, [&] {
      if (moves_.contains(no)) return ApproveStockMove(*moves_[no], no, "admin").isEmpty();
      if (no.startsWith("CJ")) ApprovePurchaseReceipt(tradeHeaderId(no), "admin");
      else if (no.startsWith("CT")) ApprovePurchaseReturn(tradeHeaderId(no), "admin");
      else if (no.startsWith("XT")) ApproveSalesReturn(tradeHeaderId(no), "admin");
      else ApproveSalesDoc(tradeHeaderId(no), "admin");
      return true;
    });
    Q_UNUSED(date);
  }

  void cancelOne() {
    const QString no = one(approved);
    cancelDoc(no, [&] {
      if (moves_.contains(no)) return UnapproveStockMove(*moves_[no], no).isEmpty();
      return unposted([&] { UnpostDocument(no); });
    }, [&] { return !moves_.contains(no) && tradeHeaderId(no) == 0; });
  }

  void check() {
    LedgerCheckOptions o;
    o.allIssued = false;
    o.qtyDecimals = v_.qtyDecimals;
    checkBooks(o);
  }

  OrderUnitsVariant v_;
  PostingDb db_;
  QList<qint64> salesOrderLines_, purchaseOrderLines_;
  QMap<QString, const TStockMoveSide*> moves_;
  int day_ = 2;
};

}  // namespace

TEST(RandomOrderUnits, OrdersInBoxesAndPiecesKeepTheirCountsWithGoodsIssueAndStockIn) {
  const OrderUnitsVariant variants[] = {
      {"whole quantities", 0, DriverSeed(9601u)},
      {"two decimals", 2, DriverSeed(9701u)},
      {"three decimals", 3, DriverSeed(9801u)},
  };
  for (const OrderUnitsVariant& v : variants) DriveVariant<RandomOrderUnits>(v, 120, 15, 2);
}
