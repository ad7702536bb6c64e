#include "ledger/ledgercheck.h"

// Invariants kept in files of their own.
void CheckAssetRecords(QStringList& issues, const LedgerCheckOptions& o);

#include "base/datamodule.h"
#include "base/session.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

// Invariants kept in files of their own.
void CheckTillHandovers(QStringList& issues, const LedgerCheckOptions& o);
// Settled books (ledgercheck_settled.cpp).
QString SettledCutoff();
QSet<QString> SettledDocuments();
QHash<QString, double> SettledUnmatchedTerm();
bool IsCarriedRow(const QString& flag, const QString& number, const QString& note);
void CheckSettledBooks(QStringList& issues, const LedgerCheckOptions& o);
void CheckStockValue(QStringList& issues, const LedgerCheckOptions& o);
void CheckOrderLineCounts(QStringList& issues, const LedgerCheckOptions& o);

namespace {

// The rules written out again, on purpose without the posting library's tables.
const QSet<QString> kIn = {"qc", "cj", "ct", "pd", "db", "bs", "by", "cf", "kb",
                           "jg", "pl", "bf", "sc", "st", "ws", "wp", "wt", "hh"};
const QSet<QString> kOut = {"xs", "xt", "ly", "lt", "jh", "dh"};
const QSet<QString> kLeavesAtCost = {"pd", "db", "cf", "kb"};
const QSet<QString> kAverageAlways = {"cj", "ct", "jg", "sc", "st", "qc", "db", "kb", "ws", "pd"};
const QSet<QString> kZeroAlways = {"cj", "ct", "jg", "sc", "st", "kb", "ws", "pd"};
const QString kPseudo = QStringLiteral("00000000");

double round(double v, int d) {
  const double p = std::pow(10.0, d);
  return std::round((v + std::copysign(1e-9, v)) * p) / p;
}

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

struct Checker {
  LedgerCheckOptions o;
  QStringList issues;

  void expect(const QString& what, double written, double computed) {
    if (std::fabs(written - computed) > o.tolerance)
      issues << QStringLiteral("%1: written %2, recomputed %3").arg(what).arg(written, 0, 'f', 8).arg(computed, 0, 'f', 8);
  }

  // The running stock keeps the quantity decimals, but never fewer than the three a weighing
  // scale's codes carry.
  int stockDecimals() const { return std::max(o.qtyDecimals, 3); }

  void stock() {
    TQuery q;
    OpenQuery(q, "select id,g_sn,ck_sn,gl_flag,gl_sl,gl_je,gl_dj,gl_sqsl,gl_sqje,gl_kc,gl_kczje,gl_pjjj,gl_djh,gl_zcb,gl_kdrq,"
                 "coalesce(gl_note,'') from tzb_goodslist where g_sn<>? order by g_sn,ck_sn,gl_kdrq,id",
              {kPseudo});
    // Places whose stock the upgrade carried into an opening row: the rows of older data there
    // (all that existed then, noted so by the upgrade) are in that row and move nothing.
    QSet<QString> carriedPlaces;
    TQuery c;
    OpenQuery(c, "select distinct g_sn || '/' || ck_sn from tzb_goodslist where gl_flag='qc' and ghs_name='期初结转'");
    for (const QVariantList& r : c.rows()) carriedPlaces.insert(r[0].toString().toLower());
    struct Final {
      double stock = 0, average = 0, value = 0;
    };
    std::map<std::pair<QString, QString>, Final> finals;
    QString curKey;
    double S = 0, V = 0, A = 0;
    qint64 latestEntered = 0;  // the highest row id met so far in this goods and warehouse's walk
    for (const QVariantList& r : q.rows()) {
      const QString goods = r[1].toString(), wh = r[2].toString(), f = r[3].toString().toLower();
      const double qty = num(r[4]), amount = num(r[5]), price = num(r[6]);
      const bool recomputes = kAverageAlways.contains(f) || (f == "cf" && qty > 0);
      const bool zeroPrices = kZeroAlways.contains(f) || ((f == "db" || f == "cf") && qty > 0);
      // Codes that differ in letter case alone name one goods and one warehouse, as the
      // database compares them: their rows are one walk.
      const QString key = (goods + QLatin1Char('/') + wh).toLower();
      const std::pair<QString, QString> place{goods.toLower(), wh.toLower()};
      if (key != curKey) {
        curKey = key;
        S = V = 0;
        // A place with no row before its first opens at the average that first row carries
        // (the goods' average when it was written, at which a row leaving the empty place was
        // priced), whether or not that row then sets the average itself.
        A = num(r[11]);
        latestEntered = 0;
      }
      // A row that a document entered later now precedes keeps its booked amount until the
      // next cost synchronisation; every other leaving row carries the running average, under
      // FIFO too (the walk takes every leaving row out at the average, so a row booking the
      // layers it matched would book a value the stock never lost). Only a sale's cost of goods
      // comes from its layers.
      const qint64 rowId = r[0].toLongLong();
      const bool carried = r[15].toString() == QStringLiteral("[-前期数据-]") && carriedPlaces.contains(key);
      if (o.leavingAtRunningCost && !carried && !(fifoMode && f == QLatin1String("xs")) && latestEntered < rowId)
        leavingValue(r, f, qty, A);
      const bool leaving = (kIn.contains(f) && qty < 0) || (kOut.contains(f) && qty > 0);
      if (leaving && latestEntered > rowId) {
        QString& first = keptLeaving[wh];
        if (first.isEmpty() || r[14].toString() < first) first = r[14].toString();
      }
      latestEntered = std::max(latestEntered, rowId);
      const QString where = QStringLiteral("row %1 (%2 %3 %4)").arg(r[0].toString(), goods, wh, f);
      expect(where + " before qty", num(r[7]), S);
      expect(where + " before value", num(r[8]), V);
      if (carried) {
        expect(where + " stock", num(r[9]), S);
        expect(where + " value", num(r[10]), V);
        finals[place] = {S, A, V};
        continue;
      }
      double Q = 0, X = 0;
      // Taken out of positive stock at cost (count shortage, transfer out, split, bundle line):
      // the average stays where it was.
      const bool keepsAverage = kLeavesAtCost.contains(f) && qty < 0 && S > 0;
      // Goods going back at their booked price out of positive stock (a return to the supplier,
      // a production return) take out what the row books, never more than the stock is worth,
      // and are not weighed in as if they came in.
      // A revaluation of no quantity on positive stock likewise moves it by what it books, down to
      // nothing.
      const bool takesBooked = recomputes && !kLeavesAtCost.contains(f) && qty <= 0 && S > 0 && S + qty > 1e-9;
      // A row of no quantity revalues the stock; at an empty place it sets the price.
      const bool setsPrice = recomputes && qty == 0 && S == 0;
      if (takesBooked) {
        S += qty;
        Q = S;
        X = std::max(0.0, V + amount);
      } else if (kIn.contains(f)) {
        double q2 = qty, a2 = amount;
        Q = S;
        X = V;
        if ((qty > 0 && S < 0) || (qty < 0 && S > 0)) {
          Q = std::fabs(Q);
          X = std::fabs(X);
          q2 = std::fabs(q2);
          a2 = std::fabs(a2);
        }
        S += qty;
        Q += q2;
        X += a2;
      } else if (kOut.contains(f)) {
        S -= qty;
      }
      if (recomputes && !keepsAverage && S != 0 && Q != 0) {
        S = round(S, stockDecimals());
        if (S != 0) A = std::fabs(X / Q);
      }
      if (zeroPrices && !keepsAverage && S == 0 && Q != 0) A = std::fabs(price);
      if (setsPrice) A = std::fabs(price);
      A = round(A, o.moneyDecimals);
      S = round(S, stockDecimals());
      V = S == 0 ? 0 : round(A * S, o.totalsDecimals);
      expect(where + " stock", num(r[9]), S);
      expect(where + " value", num(r[10]), V);
      expect(where + " average", num(r[11]), A);
      finals[place] = {S, A, V};
    }

    const QHash<QString, double> unmoved = o.allIssued ? QHash<QString, double>{} : openRests();
    TQuery k;
    OpenQuery(k, "select g_sn,ck_sn,kc_sl,kc_zsl,kc_cbj from tzb_kcsp where g_sn<>?", {kPseudo});
    QHash<QString, double> goodsStock;
    for (const QVariantList& r : k.rows()) {
      const QString goods = r[0].toString(), wh = r[1].toString();
      const QString where = QStringLiteral("stock %1/%2").arg(goods, wh);
      const auto it = finals.find({goods.toLower(), wh.toLower()});
      const Final fin = it == finals.end() ? Final{} : it->second;
      expect(where + " book stock", num(r[3]), fin.stock);
      expect(where + " current stock", num(r[2]), num(r[3]) + unmoved.value(goods + QLatin1Char('/') + wh));
      // Every place with ledger rows keeps the average they leave as its cost price, also one
      // that only goods leaving or coming back at another price opened (a sale, a return).
      const bool hasRows = it != finals.end();
      if (hasRows && o.stockCostIsAverage) expect(where + " cost price", num(r[4]), fin.average);
      goodsStock[goods.toLower()] += num(r[2]);
      // The warehouse's book value, goods by goods at their stock row's cost, against the
      // value its ledger rows leave.
      if (hasRows) {
        WarehouseValue& w = warehouseValues[wh];
        w.book += round(num(r[3]) * num(r[4]), o.totalsDecimals);
        w.ledger += fin.value;
        ++w.goods;
      }
    }
    if (o.warehouseValues)
      for (auto it = warehouseValues.cbegin(); it != warehouseValues.cend(); ++it)
        if (std::fabs(it->book - it->ledger) > it->goods * 0.5 * std::pow(10.0, -o.totalsDecimals) + 1e-6)
          issues << QStringLiteral("warehouse %1: its stock is worth %2 at the stock rows' cost, its ledger rows leave %3")
                        .arg(it.key())
                        .arg(it->book, 0, 'f', 4)
                        .arg(it->ledger, 0, 'f', 4);
    TQuery g;
    OpenQuery(g, "select g_sn,g_kc from tzb_goods where g_sn<>?", {kPseudo});
    for (const QVariantList& r : g.rows())
      expect(QStringLiteral("goods %1 stock").arg(r[0].toString()), num(r[1]), goodsStock.value(r[0].toString().toLower()));
  }

  bool fifoMode = false;
  bool syncSalesCost = false;
  // The goods (by lower-case code) whose preset purchase price is their sales cost.
  QHash<QString, double> fixedSalesCosts;
  void readFixedSalesCosts() {
    TQuery g;
    OpenQuery(g, "select g_sn, g_jj from tzb_goods where coalesce(g_gdcbj,0)<>0");
    for (const QVariantList& r : g.rows()) fixedSalesCosts.insert(r[0].toString().toLower(), num(r[1]));
  }
  // Per warehouse, the date of its first leaving row that keeps its booked amount because a
  // document entered after it now precedes it in the walk.
  QHash<QString, QString> keptLeaving;
  struct WarehouseValue {
    double book = 0, ledger = 0;
    int goods = 0;
  };
  QMap<QString, WarehouseValue> warehouseValues;

  // The rows by which a document takes goods out at cost: the stock kinds book the value as a
  // negative amount, sales and requisitions their cost.
  void leavingValue(const QVariantList& r, const QString& f, double qty, double average) {
    static const QSet<QString> stockKinds = {"db", "bs", "cf", "kb", "pd", "pl", "wp", "wt", "bf"};
    // A loan's goods going out book no cost: they stay the shop's until returned or sold.
    double booked = 0;
    // A sale keeps the cost entered with its lines unless the costs are synchronised at its approval.
    if (f == QLatin1String("xs") && !syncSalesCost) return;
    if (stockKinds.contains(f) && qty < 0) booked = num(r[5]);
    // Material a processor gives back (a return of an order's rest, an adjustment's take-back)
    // does not weigh the average: the stock gains what the average says, and the row books it.
    else if ((f == QLatin1String("wp") || f == QLatin1String("wt")) && qty > 0) booked = num(r[5]);
    // A sale's cost of goods, and what a line taken back (an exchange's, a negative line) gives
    // back of it. A goods with a fixed sales cost sells at that cost: it is a sales cost only,
    // the stock still loses (or gains back) the running average, which the walk above holds.
    else if (f == QLatin1String("xs") && qty != 0) {
      booked = num(r[13]);
      const auto fixed = fixedSalesCosts.constFind(r[1].toString().toLower());
      if (fixed != fixedSalesCosts.cend()) average = round(*fixed, o.moneyDecimals);
    }
    else if (f == QLatin1String("ly") && qty > 0) booked = num(r[5]);   // a requisition books its value
    // Goods a customer brings back from a loan come in at the running cost, which the row books:
    // a fixed sales cost is no value of theirs.
    else if (f == QLatin1String("hh") && qty > 0) booked = num(r[5]);
    else return;
    const double due = qty * average;
    if (std::fabs(booked - due) > 0.5 * std::pow(10.0, -o.totalsDecimals) + 1e-6)
      issues << QStringLiteral("document %1 goods %2 warehouse %3 (%4): %5 leaving at the average %6 booked %7, not %8")
                    .arg(r[12].toString(), r[1].toString(), r[2].toString(), f)
                    .arg(qty)
                    .arg(average)
                    .arg(booked, 0, 'f', 4)
                    .arg(due, 0, 'f', 4);
  }

  // What one side of a transfer, split or bundle takes out, the other brings in.
  void conservedValue() {
    const double tol = std::pow(10.0, -o.totalsDecimals);
    TQuery t;
    OpenQuery(t, "select gl_djh, g_sn, sum(gl_je), count(*) from tzb_goodslist where gl_flag='db' and g_sn<>? "
                 "group by gl_djh, g_sn order by gl_djh, g_sn", {kPseudo});
    for (const QVariantList& r : t.rows())
      if (std::fabs(num(r[2])) > tol * num(r[3]) / 2 + 1e-6)
        issues << QStringLiteral("transfer %1 goods %2: its sides differ in value by %3").arg(r[0].toString(), r[1].toString()).arg(num(r[2]));
    // A split or bundle values its products at their own prices; what the two sides differ by
    // is the document's expense row.
    TQuery s;
    OpenQuery(s, "select g.gl_djh, sum(g.gl_zje), count(*), (select coalesce(sum(y.fy_je),0) from tzb_yyfy y where "
                 "y.gl_djh=g.gl_djh) from tzb_goodslist g where g.gl_flag in ('cf','kb') and g.g_sn<>? group by g.gl_djh "
                 "order by g.gl_djh", {kPseudo});
    for (const QVariantList& r : s.rows())
      if (std::fabs(num(r[1]) - num(r[3])) > tol * num(r[2]) + 1e-6)
        issues << QStringLiteral("document %1: its products and components differ in value by %2, its expense row says %3")
                      .arg(r[0].toString())
                      .arg(num(r[1]))
                      .arg(num(r[3]));
  }

  // What approved sales have not issued (less than the book stock says is out: +) and approved
  // receipts have not stocked in (-), per goods and warehouse, in base units. A return against
  // a line (its source document and line) takes back first what never moved; what it takes
  // beyond that moved back. Unmoved goods wait in the source's warehouse: only a return into
  // that warehouse can take them back. Each line's stored open rest (quantity − moved − cancelled) must
  // be the same figure.
  QHash<QString, double> openRests() {
    struct Side {
      const char* label;
      double sign;
      const char* sql;
    };
    const Side sides[] = {
        {"sales", 1.0,
         "select l.gl_djh, l.id2, l.g_sn, h.ck_sn, l.ls_sl, l.ls_zsl, l.ls_cksl, l.ls_qxsl, (select "
         "coalesce(sum(r.th_zsl),0) from tzb_xsthsp r join tzb_xsthd rh on rh.gl_djh=r.gl_djh and rh.th_status=1 "
         "and rh.ck_sn=h.ck_sn where r.gl_djh2=l.gl_djh and r.id2=l.id2 and r.g_sn=l.g_sn) from tzb_lsxssp l join tzb_lsxsd h on "
         "h.gl_djh=l.gl_djh where h.ls_status=1 and l.g_sn<>? order by l.id"},
        {"receipt", -1.0,
         "select l.j_sn, l.id2, l.g_sn, h.ck_sn, l.jh_sl, l.jh_zsl, l.jh_rksl, l.jh_qxsl, (select "
         "coalesce(sum(r.th_zsl),0) from tzb_thsp r join tzb_thd rh on rh.gl_djh=r.gl_djh and rh.th_status=1 "
         "and rh.ck_sn=h.ck_sn where r.gl_djh2=l.j_sn and r.id2=l.id2 and r.g_sn=l.g_sn) from tzb_jhsp l join tzb_jhd h on "
         "h.j_sn=l.j_sn where h.j_status=1 and l.g_sn<>? order by l.id"},
        // Products of an approved processing order not yet taken in by the finished-goods receipt.
        // A scrap is never received: it closes the open rest first (in the place of a return),
        // and only what it takes beyond that rest came out of the current stock.
        {"processing", -1.0,
         "select l.gl_djh, l.id2, l.g_sn, h.ck_sn, l.jg_sl, l.jg_sl, coalesce(l.jg_rksl,0), min(coalesce(l.jg_bfsl,0), "
         "max(l.jg_sl-coalesce(l.jg_rksl,0),0)), coalesce(l.jg_bfsl,0) from tzb_scjgdlb l join tzb_scjgd h on "
         "h.gl_djh=l.gl_djh where h.jg_status=1 and l.g_sn<>? order by l.id"}};
    QHash<QString, double> out;
    for (const Side& side : sides) {
      TQuery q;
      OpenQuery(q, QString::fromLatin1(side.sql), {kPseudo});
      for (const QVariantList& r : q.rows()) {
        const double qty = num(r[4]), base = num(r[5]), moved = num(r[6]), cancelled = num(r[7]), returned = num(r[8]);
        const double f = std::fabs(qty) > 1e-9 ? base / qty : 1.0;
        const double open = std::max(0.0, base - moved * f - returned);
        out[r[2].toString() + QLatin1Char('/') + r[3].toString()] += side.sign * open;
        expect(QStringLiteral("%1 line %2/%3 open rest").arg(QLatin1String(side.label), r[0].toString(), r[1].toString()),
               (qty - moved - cancelled) * f, open);
      }
    }
    return out;
  }

  // A running balance per key over rows ordered by date and id.
  void running(const QString& label, const QString& sql) {
    TQuery q;
    OpenQuery(q, sql);
    QString cur;
    double s = 0;
    for (const QVariantList& r : q.rows()) {
      if (r[1].toString() != cur) {
        cur = r[1].toString();
        s = 0;
      }
      s += num(r[2]);
      expect(QStringLiteral("%1 row %2 (%3)").arg(label, r[0].toString(), cur), num(r[3]), s);
    }
  }

  void balances() {
    running("partner", "select id, k_type||'/'||k_ghskh, coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0), "
                       "k_ljje from tzb_ysyfk order by k_type, k_ghskh, k_rq, id");
    running("invoice", "select id, fp_type||'/'||fp_ghskh, coalesce(fp_qcje,0)+coalesce(fp_yfje,0)-coalesce(fp_kpje,0), "
                       "fp_ljje from tzb_fpdjb where coalesce(fp_check,0)<>0 order by fp_type, fp_ghskh, fp_rq, id");
    running("cash", "select id, xj_kmmc, xj_je, xj_ljje from tzb_xjyh where xj_chk='1' order by xj_kmmc, xj_rq, id");
    // The stored balance of each partner is its last running balance.
    const char* partners[][3] = {{"kh", "tzb_khxx", "kh"}, {"ghs", "tzb_ghsxx", "ghs"}};
    for (const auto& p : partners) {
      TQuery q;
      OpenQuery(q, QStringLiteral("select %1_sn, %1_lwje, (select coalesce(sum(coalesce(k_qcje,0)+coalesce(k_yfje,0)-"
                                  "coalesce(k_sfje,0)),0) from tzb_ysyfk where k_type=? and k_ghskh=%1_sn), "
                                  "(select count(*) from tzb_ysyfk where k_type=? and k_ghskh=%1_sn) from %2")
                       .arg(QLatin1String(p[2]), QLatin1String(p[1])),
                {QString::fromLatin1(p[0]), QString::fromLatin1(p[0])});
      for (const QVariantList& r : q.rows())
        if (num(r[3]) > 0) expect(QStringLiteral("partner %1 balance").arg(r[0].toString()), num(r[1]), num(r[2]));
    }
  }

  void fifo() {
    // Every layer keeps what it received less what the matches took from it.
    TQuery l;
    OpenQuery(l, "select r.gl_djh, r.id2, r.gl_sl, r.gl_sysl, (select coalesce(sum(c.gl_sl),0) from tzb_cklist c "
                 "where c.gl_djh2=r.gl_djh and c.rkid=r.id2) as taken from tzb_rklist r order by r.id");
    for (const QVariantList& r : l.rows()) {
      const QString where = QStringLiteral("layer %1/%2").arg(r[0].toString(), r[1].toString());
      expect(where + " open", num(r[3]), num(r[2]) - num(r[4]));
      if (num(r[3]) < -o.tolerance || num(r[3]) > num(r[2]) + o.tolerance) issues << where + " open out of range";
    }
    // Every layer-bearing ledger row of a receipt has its layer.
    TQuery m;
    OpenQuery(m, "select g.gl_djh, g.id2 from tzb_goodslist g where g.gl_flag in ('cj','jg','sc','lt','ws') and g.g_sn<>? and not "
                 "exists (select 1 from tzb_rklist r where r.gl_djh=g.gl_djh and r.id2=g.id2 and r.g_sn=g.g_sn)",
              {kPseudo});
    for (const QVariantList& r : m.rows()) issues << QStringLiteral("receipt row %1/%2 has no layer").arg(r[0].toString(), r[1].toString());
    // A sales line costs what its matches took (and no more than its quantity is matched).
    const QSet<QString> settledSales = SettledDocuments();
    TQuery s;
    OpenQuery(s, "select l.gl_djh, l.id2, l.ls_zsl, l.ls_zcb, (select coalesce(sum(c.gl_sl),0) from tzb_cklist c where "
                 "c.gl_djh=l.gl_djh and c.ckid=l.id2), (select coalesce(sum(c.gl_sl*c.gl_cbj),0) from tzb_cklist c "
                 "where c.gl_djh=l.gl_djh and c.ckid=l.id2), (select g.gl_zcb from tzb_goodslist g where "
                 "g.gl_djh=l.gl_djh and g.id2=l.id2) from tzb_lsxssp l join tzb_lsxsd h on h.gl_djh=l.gl_djh "
                 "where h.ls_status=1 and l.g_sn<>? order by l.id",
              {kPseudo});
    for (const QVariantList& r : s.rows()) {
      const QString where = QStringLiteral("sales line %1/%2").arg(r[0].toString(), r[1].toString());
      const double qty = num(r[2]), matched = num(r[4]);
      if (matched > qty + o.tolerance) issues << where + " matched beyond its quantity";
      if (std::fabs(matched - qty) <= o.tolerance) expect(where + " FIFO cost", num(r[3]), round(num(r[5]), o.totalsDecimals));
      // A settled sale's ledger row is folded into the carried rows.
      if (!(r[6].isNull() && settledSales.contains(r[0].toString()))) expect(where + " ledger cost", num(r[6]), num(r[3]));
    }
  }

  // ---- documents against the ledger ----

  // Kinds that post stock rows: their codes and the header that approves them (status 1).
  struct Posted {
    const char* codes;
    const char* headers;  // "table:number column:status column" alternatives, comma separated
  };

  bool approvedIn(const QString& headers, const QString& no) {
    for (const QString& alt : headers.split(QLatin1Char(','))) {
      const QStringList p = alt.split(QLatin1Char(':'));
      if (!QueryValue(QStringLiteral("select 1 from %1 where %2=? and %3=1 limit 1").arg(p[0], p[1], p[2]), {no}).isNull())
        return true;
    }
    return false;
  }

  void documentStatus() {
    const Posted kinds[] = {
        {"'xs'", "tzb_lsxsd:gl_djh:ls_status,tzb_xshhd:gl_djh:ls_status"},
        {"'xt'", "tzb_xsthd:gl_djh:th_status,tzb_xshhd:gl_djh:ls_status,tzb_ckd:gl_djh:ck_status"},
        {"'cj'", "tzb_jhd:j_sn:j_status"},
        {"'ct'", "tzb_thd:gl_djh:th_status,tzb_rkd:gl_djh:rk_status"},
        {"'db'", "tzb_kcdbd:gl_djh:db_status"},
        {"'pd'", "tzb_kcpd:gl_djh:pd_status"},
        {"'bs'", "tzb_bsd:gl_djh:bs_status"},
        {"'by'", "tzb_byd:gl_djh:by_status"},
        {"'cf'", "tzb_cfd:gl_djh:cf_status"},
        {"'kb'", "tzb_kbd:gl_djh:kb_status"},
        {"'jg','pl'", "tzb_scjgd:gl_djh:jg_status"},
        {"'sc','st'", "tzb_scrkd:gl_djh:sc_status"},
        {"'ly','lt'", "tzb_bmlyd:gl_djh:ly_status"},
        {"'wp'", "tzb_wfjgd:gl_djh:wf_status"},
        {"'ws'", "tzb_wfshd:gl_djh:ws_status"},
        {"'wt'", "tzb_wftzd:gl_djh:wt_status"},
        {"'jh','hh'", "tzb_khjh:gl_djh:jh_status"},
    };
    for (const Posted& k : kinds) {
      TQuery q;
      OpenQuery(q, QStringLiteral("select distinct gl_djh from tzb_goodslist where gl_flag in (%1) and g_sn<>? order by gl_djh")
                       .arg(QLatin1String(k.codes)),
                {kPseudo});
      for (const QVariantList& r : q.rows())
        if (!approvedIn(QLatin1String(k.headers), r[0].toString()))
          issues << QStringLiteral("document %1: ledger rows (%2) without an approved document")
                        .arg(r[0].toString(), QString::fromLatin1(k.codes).remove(QLatin1Char('\'')));
    }
  }

  // One kind's lines against its ledger rows, per document, goods and warehouse: the quantity in
  // base units moved (a transfer line moves it out of one warehouse and into the other) and,
  // where the kind posts its line amounts, the amount. Both sides as magnitudes, so that the
  // sign each kind stores does not matter; a line with no row or a row with no line shows too.
  void linesAgainstRows(const char* label, const QString& expectedSql, const QString& code, const QString& approvedSql,
                        bool amounts) {
    struct Fig {
      double qty = 0, amount = 0;
    };
    std::map<QStringList, Fig> want, got;
    // Goods and warehouse keyed without letter case, as the database compares codes; shown as
    // first met.
    std::map<QStringList, QStringList> shown;
    const auto keyOf = [&](const QVariantList& r) {
      const QStringList original{r[0].toString(), r[1].toString(), r[2].toString()};
      const QStringList key{original[0], original[1].toLower(), original[2].toLower()};
      shown.emplace(key, original);
      return key;
    };
    TQuery e;
    OpenQuery(e, expectedSql, {kPseudo});
    for (const QVariantList& r : e.rows()) {
      Fig& f = want[keyOf(r)];
      f.qty += num(r[3]);
      f.amount += num(r[4]);
    }
    TQuery a;
    OpenQuery(a, QStringLiteral("select gl_djh, g_sn, ck_sn, abs(sum(gl_sl)), abs(sum(gl_zje)) from tzb_goodslist where "
                                "gl_flag in (%1) and g_sn<>? and gl_djh in (%2) group by gl_djh, g_sn, ck_sn")
                     .arg(code, approvedSql),
              {kPseudo});
    for (const QVariantList& r : a.rows()) {
      Fig& f = got[keyOf(r)];
      f.qty += num(r[3]);
      f.amount += num(r[4]);
    }
    for (auto& [key, f] : want) {
      f.qty = std::fabs(f.qty);
      f.amount = std::fabs(f.amount);
    }
    // A settled document that stays (open business) moved its goods before the cut-off: they are
    // in the carried rows, and CheckSettledBooks holds that it has no rows of its own.
    for (auto it = want.begin(); it != want.end();)
      it = settled.contains(it->first[0]) && !got.count(it->first) ? want.erase(it) : std::next(it);
    std::map<QStringList, bool> keys;
    for (const auto& [key, f] : want) keys[key] = true;
    for (const auto& [key, f] : got) keys[key] = true;
    const double amountTol = std::pow(10.0, -o.totalsDecimals);
    for (const auto& [key, unused] : keys) {
      const Fig w = want.count(key) ? want[key] : Fig{};
      const Fig g = got.count(key) ? got[key] : Fig{};
      const QStringList& name = shown[key];
      const QString where = QStringLiteral("%1 %2 goods %3 warehouse %4").arg(QLatin1String(label), name[0], name[1], name[2]);
      if (std::fabs(w.qty - g.qty) > 1e-6)
        issues << QStringLiteral("%1: lines move %2, ledger rows %3").arg(where).arg(w.qty).arg(g.qty);
      else if (amounts && std::fabs(w.amount - g.amount) > amountTol)
        issues << QStringLiteral("%1: lines amount to %2, ledger rows %3").arg(where).arg(w.amount).arg(g.amount);
    }
  }

  QSet<QString> settled;  // approved documents dated in settled books

  void documentLines() {
    settled = SettledDocuments();
    linesAgainstRows("sale",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.ls_zsl, l.ls_zje from tzb_lsxssp l join tzb_lsxsd h on "
                     "h.gl_djh=l.gl_djh where h.ls_status=1 and l.g_sn<>?",
                     "'xs'", "select gl_djh from tzb_lsxsd where ls_status=1", true);
    linesAgainstRows("customer return",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.th_zsl, l.th_zje from tzb_xsthsp l join tzb_xsthd h on "
                     "h.gl_djh=l.gl_djh where h.th_status=1 and l.g_sn<>?",
                     "'xt'", "select gl_djh from tzb_xsthd where th_status=1", true);
    linesAgainstRows("receipt",
                     "select l.j_sn, l.g_sn, h.ck_sn, l.jh_zsl, l.jh_zje from tzb_jhsp l join tzb_jhd h on "
                     "h.j_sn=l.j_sn where h.j_status=1 and l.g_sn<>?",
                     "'cj'", "select j_sn from tzb_jhd where j_status=1", true);
    linesAgainstRows("supplier return",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.th_zsl, l.th_zje from tzb_thsp l join tzb_thd h on "
                     "h.gl_djh=l.gl_djh where h.th_status=1 and l.g_sn<>?",
                     "'ct'", "select gl_djh from tzb_thd where th_status=1", true);
    linesAgainstRows("transfer",
                     "select l.gl_djh, l.g_sn, h.ck_out, l.db_zsl, 0 from tzb_dbsp l join tzb_kcdbd h on h.gl_djh=l.gl_djh "
                     "where h.db_status=1 and l.g_sn<>? union all select l.gl_djh, l.g_sn, h.ck_in, l.db_zsl, 0 from "
                     "tzb_dbsp l join tzb_kcdbd h on h.gl_djh=l.gl_djh where h.db_status=1 and l.g_sn<>'00000000'",
                     "'db'", "select gl_djh from tzb_kcdbd where db_status=1", false);
    linesAgainstRows("loss",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.bs_sl, 0 from tzb_bssp l join tzb_bsd h on h.gl_djh=l.gl_djh "
                     "where h.bs_status=1 and l.g_sn<>?",
                     "'bs'", "select gl_djh from tzb_bsd where bs_status=1", false);
    linesAgainstRows("overflow",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.by_sl, 0 from tzb_bysp l join tzb_byd h on h.gl_djh=l.gl_djh "
                     "where h.by_status=1 and l.g_sn<>?",
                     "'by'", "select gl_djh from tzb_byd where by_status=1", false);
    // A count posts the difference of each line from the book; a line equal to the book posts none.
    linesAgainstRows("count",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.pd_sl-l.kc_sl, 0 from tzb_kcpdsp l join tzb_kcpd h on "
                     "h.gl_djh=l.gl_djh where h.pd_status=1 and l.g_sn<>? and abs(l.pd_sl-l.kc_sl)>0.0000001",
                     "'pd'", "select gl_djh from tzb_kcpd where pd_status=1", false);
    linesAgainstRows("requisition",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.ly_zsl, 0 from tzb_bmlysp l join tzb_bmlyd h on "
                     "h.gl_djh=l.gl_djh where h.ly_status=1 and l.g_sn<>?",
                     "'ly','lt'", "select gl_djh from tzb_bmlyd where ly_status=1", false);
    // A loan takes its lines out; a settlement brings back what each line returned or sold
    // (a conversion's sale then takes it out again as a sale).
    linesAgainstRows("loan",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.jh_sl, 0 from tzb_khjhsp l join tzb_khjh h on h.gl_djh=l.gl_djh "
                     "where h.jh_status=1 and coalesce(h.jh_flag,'jh')='jh' and l.g_sn<>?",
                     "'jh'", "select gl_djh from tzb_khjh where jh_status=1 and coalesce(jh_flag,'jh')='jh'", false);
    linesAgainstRows("loan settlement",
                     "select l.gl_djh, l.g_sn, h.ck_sn, coalesce(l.jh_hhsl,0)+coalesce(l.jh_xssl,0), 0 from tzb_khjhsp l "
                     "join tzb_khjh h on h.gl_djh=l.gl_djh where h.jh_status=1 and h.jh_flag='hh' and l.g_sn<>?",
                     "'hh'", "select gl_djh from tzb_khjh where jh_status=1 and jh_flag='hh'", false);
    // An exchange issues what its lines give and takes back what they take, as sales rows.
    linesAgainstRows("exchange",
                     "select l.gl_djh, l.g_sn, h.ck_sn, coalesce(l.ls_sl,0)-coalesce(l.ls_sl2,0), 0 from tzb_xshhsp l join "
                     "tzb_xshhd h on h.gl_djh=l.gl_djh where h.ls_status=1 and l.g_sn<>?",
                     "'xs'", "select gl_djh from tzb_xshhd where ls_status=1", false);
    // A processing order brings its products into its warehouse and takes each material line
    // out of the line's warehouse; production receipts and returns move their lines.
    linesAgainstRows("processing order",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.jg_sl, 0 from tzb_scjgdlb l join tzb_scjgd h on h.gl_djh=l.gl_djh "
                     "where h.jg_status=1 and l.g_sn<>? union all select l.gl_djh, l.pl_gsn, l.ck_sn, -l.pl_zsl, 0 from "
                     "tzb_scjgdpl l join tzb_scjgd h on h.gl_djh=l.gl_djh where h.jg_status=1 and l.pl_gsn<>'00000000'",
                     "'jg','pl'", "select gl_djh from tzb_scjgd where jg_status=1", false);
    // A scrap takes its line's goods out of the order's warehouse: its rows are the line's
    // scrapped quantity and nothing else (the line's materials left with the approval).
    linesAgainstRows("product scrap",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.jg_bfsl, 0 from tzb_scjgdlb l join tzb_scjgd h on "
                     "h.gl_djh=l.gl_djh where h.jg_status=1 and coalesce(l.jg_bfsl,0)<>0 and l.g_sn<>?",
                     "'bf'", "select gl_djh from tzb_scjgd where jg_status=1", false);
    linesAgainstRows("production receipt",
                     "select l.gl_djh, l.g_sn, h.ck_sn, l.sc_sl, 0 from tzb_scrksp l join tzb_scrkd h on h.gl_djh=l.gl_djh "
                     "where h.sc_status=1 and l.g_sn<>?",
                     "'sc','st'", "select gl_djh from tzb_scrkd where sc_status=1", false);
    // An outsourcing order sends its material lines (a returned rest comes back as lines of
    // its own, negative); receipts bring their rows in; an adjustment moves its lines at its
    // warehouse.
    linesAgainstRows("outsourcing order",
                     "select l.gl_djh, l.pl_gsn, l.ck_sn, -l.pl_zsl, 0 from tzb_wfjgdpl l where l.pl_gsn<>? and l.gl_djh in "
                     "(select gl_djh from tzb_wfjgd where wf_status=1)",
                     "'wp'", "select gl_djh from tzb_wfjgd where wf_status=1", false);
    linesAgainstRows("outsourcing receipt",
                     "select gl_djh, g_sn, ck_sn, ws_sl, 0 from tzb_wfshd where ws_status=1 and g_sn<>?",
                     "'ws'", "select gl_djh from tzb_wfshd where ws_status=1", false);
    linesAgainstRows("outsourcing adjustment",
                     "select l.gl_djh, l.pl_gsn, h.ck_sn, -l.pl_zsl, 0 from tzb_wftzdpl l join tzb_wftzd h on "
                     "h.gl_djh=l.gl_djh where h.wt_status=1 and l.pl_gsn<>?",
                     "'wt'", "select gl_djh from tzb_wftzd where wt_status=1", false);
    // A split takes its goods out and its products in; a bundle the other way round.
    for (const char* k : {"cf", "kb"}) {
      const QString t = QString::fromLatin1(k);
      linesAgainstRows(t == "cf" ? "split" : "bundle",
                       QStringLiteral("select h.gl_djh, h.g_sn, h.ck_sn, h.%1_sl, 0 from tzb_%1d h where h.%1_status=1 and "
                                      "h.g_sn<>? union all select l.gl_djh, l.g_sn, coalesce(nullif(l.ck_sn,''),h.ck_sn), "
                                      "l.%1_sl, 0 from tzb_%1sp l join tzb_%1d h on h.gl_djh=l.gl_djh where h.%1_status=1 "
                                      "and l.g_sn<>'00000000'")
                           .arg(t),
                       QStringLiteral("'%1'").arg(t), QStringLiteral("select gl_djh from tzb_%1d where %1_status=1").arg(t),
                       false);
    }
  }

  // ---- headers against their lines ----

  // Each row: number, due, the lines' total without the pseudo goods, and with it.
  void headerDue(const char* label, const QString& sql) {
    TQuery q;
    OpenQuery(q, sql);
    for (const QVariantList& r : q.rows()) {
      const double due = num(r[1]);
      auto agrees = [&](double lines) {
        return std::fabs(std::fabs(due) - round(std::fabs(lines), o.totalsDecimals)) <= 1e-6 && due * lines >= 0;
      };
      if (!agrees(num(r[2])) && !agrees(num(r[3])))
        issues << QStringLiteral("%1 %2: due %3, its lines add up to %4").arg(QLatin1String(label), r[0].toString()).arg(due).arg(num(r[3]));
    }
  }

  // The pseudo goods carries what a sale or receipt was settled below its due: a balancing
  // line leaves the due as it was, a rest the spreading over the lines could not take is
  // counted in; a return counts a copied pseudo line, so that it lowers what is refunded.
  void headers() {
    const char* kinds[][5] = {{"sale", "tzb_lsxsd", "gl_djh", "ls_yfje", "select sum(l.ls_zje) from tzb_lsxssp l where l.gl_djh=h.gl_djh"},
                              {"receipt", "tzb_jhd", "j_sn", "j_yfje", "select sum(l.jh_zje) from tzb_jhsp l where l.j_sn=h.j_sn"},
                              {"customer return", "tzb_xsthd", "gl_djh", "th_yfje",
                               "select -sum(l.th_zje) from tzb_xsthsp l where l.gl_djh=h.gl_djh"},
                              {"supplier return", "tzb_thd", "gl_djh", "th_yfje",
                               "select -sum(l.th_zje) from tzb_thsp l where l.gl_djh=h.gl_djh"}};
    for (const auto& k : kinds) {
      const QString lines = QString::fromLatin1(k[4]);
      const bool isReturn = QByteArray(k[0]).endsWith("return");
      const QString withoutPseudo = isReturn ? lines : lines + QStringLiteral(" and l.g_sn<>'00000000'");
      headerDue(k[0], QStringLiteral("select h.%1, h.%2, coalesce((%3),0), coalesce((%4),0) from %5 h order by h.id")
                          .arg(QLatin1String(k[2]), QLatin1String(k[3]), withoutPseudo, lines, QLatin1String(k[1])));
    }
    headerDue("suspended till sale", "select h.gl_djh, h.pos_yfje, (select coalesce(sum(l.pos_zje),0) from tzb_posxssp l "
                                     "where l.gl_djh=h.gl_djh), (select coalesce(sum(l.pos_zje),0) from tzb_posxssp l "
                                     "where l.gl_djh=h.gl_djh) from tzb_posxsd h where h.pos_note='gd' order by h.id");
  }

  // ---- month rows against the ledger ----

  // A month row holds, per warehouse, the stock and value of the last ledger row of each goods
  // dated up to the month's end.
  void monthRows() {
    TQuery m;
    OpenQuery(m, "select js_rq, ck_sn, js_sl, js_zje from tzb_kcjs order by js_rq, ck_sn, id");
    for (const QVariantList& r : m.rows()) {
      const QDate first = QDate::fromString(r[0].toString() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
      if (!first.isValid()) continue;
      const QString end = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
      TQuery s;
      OpenQuery(s, "select coalesce(sum(g.gl_kc),0), coalesce(sum(g.gl_kczje),0), coalesce(sum(abs(g.gl_kc)),0) from tzb_goodslist g where g.ck_sn=? and "
                   "g.g_sn<>? and g.gl_kdrq<=? and not exists (select 1 from tzb_goodslist n where n.g_sn=g.g_sn and "
                   "n.ck_sn=g.ck_sn and n.gl_kdrq<=? and (n.gl_kdrq>g.gl_kdrq or (n.gl_kdrq=g.gl_kdrq and n.id>g.id)))",
                {r[1], kPseudo, end, end});
      const QString where = QStringLiteral("month %1 warehouse %2").arg(r[0].toString(), r[1].toString());
      const double stock = num(s.rows().front().value(0)), value = num(s.rows().front().value(1));
      expect(where + " stock", num(r[2]), stock);
      // Approvals add the value they move, the rebuild sums each goods' average times its stock:
      // the two part by the rounding of the averages, half a unit of the money decimals a piece.
      const double drift = num(s.rows().front().value(2)) * 0.5 * std::pow(10.0, -o.moneyDecimals) +
                           std::pow(10.0, -o.totalsDecimals);
      // The month's value is the stock's, whatever a sale booked as its cost or FIFO took from
      // its layers: the ledger's running value is the average's either way. Only a month with a
      // leaving row that keeps its booked amount until the next cost synchronisation compares
      // the quantity alone.
      const QString kept = keptLeaving.value(r[1].toString());
      const bool averagedOut = o.leavingAtRunningCost && (kept.isEmpty() || kept > end);
      if (averagedOut && std::fabs(num(r[3]) - value) > drift + 1e-6) expect(where + " value", num(r[3]), value);
    }
  }

  // ---- processors and loans ----

  void processorsAndLoans() {
    // What each processor holds of each material of an approved order's product, walked in the
    // order the ledger rows were written: the order sends its lines; approved adjustments send
    // more or take some back; a return brings back the rest's share; received products use the
    // material at the order's rate, no more than the order's quantity of them. Nothing comes
    // back that the processor does not hold when it comes back. Products received later may
    // still come in whatever the processor has left (a receipt is never refused for material:
    // it was made of the processor's own), so they count only for what comes back after them.
    struct Walk {
      double sent = 0, ordered = 0;
      QString partner;
      bool settled = false;  // dated in settled books: its history partly folded
      // (ledger id, kind, quantity): kind 0 products received, 1 material sent or taken back.
      std::vector<std::tuple<qint64, int, double>> events;
    };
    std::map<QStringList, Walk> walks;
    constexpr qint64 kAfterAll = std::numeric_limits<qint64>::max();
    auto at = [&](const QVariant& v) { return v.isNull() ? kAfterAll : v.toLongLong(); };
    TQuery p;
    const QString settledCut = SettledCutoff();
    OpenQuery(p, "select m.gl_djh, m.g_sn, m.pl_gsn, m.sent, (select coalesce(sum(w.wf_sl),0) from tzb_wfjgd w where "
                 "w.gl_djh=m.gl_djh and w.g_sn=m.g_sn and w.wf_status=1), h.ghs_sn, (select min(w.wf_fdrq) "
                 "from tzb_wfjgd w where w.gl_djh=m.gl_djh) from (select gl_djh, g_sn, pl_gsn, "
                 "sum(coalesce(pl_zsl,0)) as sent from tzb_wfjgdpl where coalesce(pl_note,'')<>'-99' group by gl_djh, "
                 "g_sn, pl_gsn) m join (select gl_djh, min(ghs_sn) as ghs_sn from tzb_wfjgd where wf_status=1 group by "
                 "gl_djh) h on h.gl_djh=m.gl_djh");
    for (const QVariantList& r : p.rows()) {
      Walk& w = walks[{r[0].toString(), r[1].toString(), r[2].toString()}];
      w.sent = num(r[3]);
      w.ordered = num(r[4]);
      w.partner = r[5].toString();
      w.settled = !settledCut.isEmpty() && r[6].toString() <= settledCut;
    }
    // Material: an adjustment's lines of one order, product and material as one movement (their
    // sum) at the document's first ledger row, returned rests at their own (a line without one
    // counts after everything).
    TQuery m;
    OpenQuery(m, "select a.gl_djh2, a.g_sn, a.pl_gsn, sum(coalesce(a.pl_zsl,0)), (select min(g.id) from tzb_goodslist g where "
                 "g.gl_djh=a.gl_djh) from tzb_wftzdpl a join tzb_wftzd h on h.gl_djh=a.gl_djh and h.wt_status=1 group by "
                 "a.gl_djh, a.gl_djh2, a.g_sn, a.pl_gsn union all "
                 "select r.gl_djh, r.g_sn, r.pl_gsn, coalesce(r.pl_zsl,0), (select min(g.id) from tzb_goodslist g where "
                 "g.gl_djh=r.gl_djh and g.id2=r.id and g.gl_flag='wp' and g.gl_sl>0) from tzb_wfjgdpl r where "
                 "r.pl_note='-99'");
    for (const QVariantList& r : m.rows()) {
      const auto w = walks.find({r[0].toString(), r[1].toString(), r[2].toString()});
      if (w != walks.end()) w->second.events.emplace_back(at(r[4]), 1, num(r[3]));
    }
    // Products: single receipts' rows name the order; a bulk receipt's shares come with its row.
    TQuery g;
    OpenQuery(g, "select gl_fdmc, g_sn, coalesce(gl_sl,0), id from tzb_goodslist where gl_flag='ws' and "
                 "coalesce(gl_fdmc,'')<>'' union all select t.gl_djh2, t.g_sn, coalesce(t.t_sl,0), (select min(l.id) from "
                 "tzb_goodslist l where l.gl_djh=t.gl_djh and l.g_sn=t.g_sn and l.gl_flag='ws') from tzb_wfshlist t");
    std::map<QStringList, std::vector<std::tuple<qint64, int, double>>> made;
    for (const QVariantList& r : g.rows()) made[{r[0].toString(), r[1].toString()}].emplace_back(at(r[3]), 0, num(r[2]));
    for (auto& [key, w] : walks) {
      const auto products = made.find({key[0], key[1]});
      if (products != made.end()) w.events.insert(w.events.end(), products->second.begin(), products->second.end());
      std::stable_sort(w.events.begin(), w.events.end(),
                       [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
      const double rate = w.ordered > 0 ? w.sent / w.ordered : 0.0;
      // An order a settlement kept (dated up to its cut-off): the rows of what it received and
      // took back up to the cut-off are folded, and with them the order they were written in,
      // which the walk needs (products received later count only for what comes back after
      // them, so what the order holds at its end may be below 0). The walk held before the
      // settlement; after it, it is not made again for that order.
      if (w.settled) continue;
      double held = w.sent, received = 0;
      for (const auto& [id, kind, q] : w.events) {
        if (kind == 0) {
          received += q;
          continue;
        }
        held += q;
        const double left = held - rate * std::clamp(received, 0.0, w.ordered);
        if (q < 0 && left < -1e-6) {
          issues << QStringLiteral("outsourcing order %1 product %2 material %3: partner %4 holds %5")
                        .arg(key[0], key[1], key[2], w.partner)
                        .arg(left);
          break;
        }
      }
    }
    // A loan line never has more returned and converted than was lent.
    TQuery l;
    OpenQuery(l, "select l.gl_djh, l.g_sn, h.kh_sn, coalesce(l.jh_sl,0), coalesce(l.jh_hhsl,0), coalesce(l.jh_xssl,0) from "
                 "tzb_khjhsp l join tzb_khjh h on h.gl_djh=l.gl_djh where h.jh_status=1 and coalesce(h.jh_flag,'jh')='jh' "
                 "and coalesce(l.jh_flag,'借货')='借货' order by l.id");
    for (const QVariantList& r : l.rows())
      if (num(r[4]) + num(r[5]) > num(r[3]) + 1e-6)
        issues << QStringLiteral("loan %1 goods %2 customer %3: lent %4, returned %5 and converted %6")
                      .arg(r[0].toString(), r[1].toString(), r[2].toString())
                      .arg(num(r[3]))
                      .arg(num(r[4]))
                      .arg(num(r[5]));
  }

  // ---- the till ----

  void till() {
    // Returns at the till and in the back office share what the sale sold of each goods.
    TQuery r;
    OpenQuery(r, "select t.gl_djh2, t.g_sn, sum(t.th_zsl), (select coalesce(sum(l.ls_zsl),0) from tzb_lsxssp l join "
                 "tzb_lsxsd s on s.gl_djh=l.gl_djh and s.ls_status=1 where l.gl_djh=t.gl_djh2 and l.g_sn=t.g_sn) from "
                 "tzb_xsthsp t join tzb_xsthd h on h.gl_djh=t.gl_djh and h.th_status=1 where coalesce(t.gl_djh2,'')<>'' "
                 "and t.g_sn<>? group by t.gl_djh2, t.g_sn order by t.gl_djh2, t.g_sn",
              {kPseudo});
    for (const QVariantList& x : r.rows())
      if (std::fabs(num(x[2])) > std::fabs(num(x[3])) + 1e-6)
        issues << QStringLiteral("sale %1 goods %2: returned %3 of %4 sold").arg(x[0].toString(), x[1].toString()).arg(num(x[2])).arg(num(x[3]));
    // The handover spans are CheckTillHandovers'.
  }

  // ---- names and codes ----

  void missing(const char* what, const QString& sql, const QVariantList& params = {}) {
    TQuery q;
    OpenQuery(q, sql, params);
    for (const QVariantList& r : q.rows())
      issues << QStringLiteral("%1 %2 names %3 %4, which does not exist")
                    .arg(r[0].toString(), r[1].toString(), QLatin1String(what), r[2].toString());
  }

  void duplicates(const char* what, const QString& sql) {
    TQuery q;
    OpenQuery(q, sql);
    for (const QVariantList& r : q.rows()) issues << QStringLiteral("%1 %2 is not unique").arg(QLatin1String(what), r[0].toString());
  }

  void names() {
    const QString noGoods = QStringLiteral("not exists (select 1 from tzb_goods g where g.g_sn=x.g_sn)");
    const QString noWh = QStringLiteral("not exists (select 1 from tzb_ckxx c where c.ck_sn=x.ck_sn)");
    missing("goods", "select distinct 'ledger row of', x.gl_djh, x.g_sn from tzb_goodslist x where x.g_sn<>? and " + noGoods,
            {kPseudo});
    missing("warehouse", "select distinct 'ledger row of', x.gl_djh, x.ck_sn from tzb_goodslist x where x.g_sn<>? and " + noWh,
            {kPseudo});
    missing("goods", "select distinct 'stock of', x.ck_sn, x.g_sn from tzb_kcsp x where x.g_sn<>? and " + noGoods, {kPseudo});
    missing("warehouse", "select distinct 'stock of', x.g_sn, x.ck_sn from tzb_kcsp x where x.g_sn<>? and " + noWh, {kPseudo});
    // Document lines and headers of every posting kind.
    const char* lines[][2] = {{"tzb_lsxssp", "gl_djh"}, {"tzb_xsthsp", "gl_djh"}, {"tzb_jhsp", "j_sn"},
                              {"tzb_thsp", "gl_djh"},   {"tzb_dbsp", "gl_djh"},   {"tzb_bssp", "gl_djh"},
                              {"tzb_bysp", "gl_djh"},   {"tzb_kcpdsp", "gl_djh"}, {"tzb_cfsp", "gl_djh"},
                              {"tzb_kbsp", "gl_djh"},   {"tzb_bmlysp", "gl_djh"}, {"tzb_khjhsp", "gl_djh"},
                              {"tzb_xshhsp", "gl_djh"}, {"tzb_posxssp", "gl_djh"}, {"tzb_scjgdlb", "gl_djh"},
                              {"tzb_scjgdpl", "gl_djh"}, {"tzb_wfjgd", "gl_djh"}, {"tzb_wfshd", "gl_djh"}};
    for (const auto& l : lines)
      missing("goods",
              QStringLiteral("select distinct 'line of', x.%2, x.g_sn from %1 x where coalesce(x.g_sn,'')<>'' and x.g_sn<>? and ")
                      .arg(QLatin1String(l[0]), QLatin1String(l[1])) + noGoods,
              {kPseudo});
    const char* heads[][2] = {{"tzb_lsxsd", "gl_djh"}, {"tzb_xsthd", "gl_djh"}, {"tzb_jhd", "j_sn"},  {"tzb_thd", "gl_djh"},
                              {"tzb_bsd", "gl_djh"},   {"tzb_byd", "gl_djh"},   {"tzb_kcpd", "gl_djh"}, {"tzb_cfd", "gl_djh"},
                              {"tzb_kbd", "gl_djh"},   {"tzb_bmlyd", "gl_djh"}, {"tzb_khjh", "gl_djh"}, {"tzb_scjgd", "gl_djh"},
                              {"tzb_xshhd", "gl_djh"}, {"tzb_wfjgd", "gl_djh"}};
    for (const auto& h : heads)
      missing("warehouse",
              QStringLiteral("select distinct 'document', x.%2, x.ck_sn from %1 x where coalesce(x.ck_sn,'')<>'' and ")
                      .arg(QLatin1String(h[0]), QLatin1String(h[1])) + noWh);
    missing("warehouse", "select distinct 'document', x.gl_djh, x.ck_out from tzb_kcdbd x where not exists (select 1 from "
                         "tzb_ckxx c where c.ck_sn=x.ck_out)");
    missing("warehouse", "select distinct 'document', x.gl_djh, x.ck_in from tzb_kcdbd x where not exists (select 1 from "
                         "tzb_ckxx c where c.ck_sn=x.ck_in)");
    const QString noCustomer = QStringLiteral("not exists (select 1 from tzb_khxx k where k.kh_sn=x.kh_sn)");
    const QString noSupplier = QStringLiteral("not exists (select 1 from tzb_ghsxx s where s.ghs_sn=x.ghs_sn)");
    for (const char* t : {"tzb_lsxsd", "tzb_xsthd", "tzb_khjh", "tzb_xshhd"})
      missing("customer",
              QStringLiteral("select distinct 'document', x.gl_djh, x.kh_sn from %1 x where coalesce(x.kh_sn,'')<>'' and ")
                      .arg(QLatin1String(t)) + noCustomer);
    missing("supplier", "select distinct 'document', x.j_sn, x.ghs_sn from tzb_jhd x where coalesce(x.ghs_sn,'')<>'' and " +
                            noSupplier);
    for (const char* t : {"tzb_thd", "tzb_wfjgd", "tzb_wftzd"})
      missing("supplier",
              QStringLiteral("select distinct 'document', x.gl_djh, x.ghs_sn from %1 x where coalesce(x.ghs_sn,'')<>'' and ")
                      .arg(QLatin1String(t)) + noSupplier);
    // The clerk of every approved document is staff that exists: staff who did business
    // cannot be deleted ('' means no clerk).
    const char* clerks[][3] = {{"tzb_lsxsd", "gl_djh", "ls_status"}, {"tzb_xsthd", "gl_djh", "th_status"},
                               {"tzb_jhd", "j_sn", "j_status"},      {"tzb_thd", "gl_djh", "th_status"},
                               {"tzb_kcdbd", "gl_djh", "db_status"}, {"tzb_bsd", "gl_djh", "bs_status"},
                               {"tzb_byd", "gl_djh", "by_status"},   {"tzb_kcpd", "gl_djh", "pd_status"},
                               {"tzb_cfd", "gl_djh", "cf_status"},   {"tzb_kbd", "gl_djh", "kb_status"},
                               {"tzb_bmlyd", "gl_djh", "ly_status"}, {"tzb_khjh", "gl_djh", "jh_status"},
                               {"tzb_scjgd", "gl_djh", "jg_status"}, {"tzb_scrkd", "gl_djh", "sc_status"},
                               {"tzb_xshhd", "gl_djh", "ls_status"}, {"tzb_wfjgd", "gl_djh", "wf_status"},
                               {"tzb_wftzd", "gl_djh", "wt_status"}};
    for (const auto& c : clerks)
      missing("clerk", QStringLiteral("select distinct 'document', x.%2, x.u_sn from %1 x where x.%3=1 and "
                                      "coalesce(x.u_sn,'')<>'' and not exists (select 1 from tzb_user u where u.u_sn=x.u_sn)")
                           .arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2])));
    // Every goods item's class exists: a class that holds goods cannot be deleted.
    missing("class", "select distinct 'goods', x.g_sn, x.gc_sn from tzb_goods x where coalesce(x.gc_sn,'')<>'' and not "
                     "exists (select 1 from tzb_goodsclass c where c.gc_sn=x.gc_sn)");
    // Partner journal and registrations: every row names its customer or supplier.
    // A registration not yet approved may name a partner deleted since it was saved: its
    // approval refuses it. What the journal holds names partners that exist.
    for (const char* t : {"tzb_ysyfk", "tzb_ysyfk_dj"})
      missing("partner",
              QStringLiteral("select distinct 'partner row of', x.gl_djh, x.k_type||'/'||coalesce(x.k_ghskh,'') from %1 x "
                             "where (%2) and ((x.k_type='kh' and not exists (select 1 from tzb_khxx k where k.kh_sn=x.k_ghskh)) or "
                             "(x.k_type='ghs' and not exists (select 1 from tzb_ghsxx s where s.ghs_sn=x.k_ghskh)))")
                  .arg(QLatin1String(t), qstrcmp(t, "tzb_ysyfk_dj") == 0 ? QStringLiteral("coalesce(x.k_check,0)<>0")
                                                                         : QStringLiteral("1=1")));
    // A move not yet approved may name an account deleted since it was saved: its approval
    // refuses it. What the journal has posted names accounts that exist.
    missing("account", "select distinct 'cash row of', x.gl_djh, x.xj_kmmc from tzb_xjyh x where x.xj_chk='1' and not "
                       "exists (select 1 from tzb_yhzh a where a.yh_name=x.xj_kmmc)");
    // Codes and names that must be unique.
    duplicates("goods code", "select g_sn from tzb_goods group by g_sn having count(*)>1 order by g_sn");
    duplicates("account name", "select yh_name from tzb_yhzh group by yh_name having count(*)>1 order by yh_name");
    duplicates("asset number", "select zc_bh from tzb_gdzc where coalesce(zc_bh,'')<>'' group by zc_bh having count(*)>1");
    duplicates("asset serial", "select zc_sn from tzb_gdzc where coalesce(zc_sn,'')<>'' group by zc_sn having count(*)>1");
    duplicates("bill of materials", "select g_sn||'/'||pl_gsn from tzb_plxx group by g_sn, pl_gsn having count(*)>1");
  }

  // ---- FIFO layers against the book stock ----

  // The matching takes a goods item's layers of any warehouse, and a quantity no layer covers
  // stays unmatched (a later receipt opens a full layer). So per goods the open layers add up
  // to the book stock plus what leaving rows took beyond their matches. Transfers, loans and
  // exchanges neither open nor take layers: what they moved, net, counts as unmatched.
  void layers() {
    static const QSet<QString> noLayers = {"db", "jh", "hh", "dh"};
    QMap<QString, double> stock, open, unmatched;
    // Goods keyed without letter case, as the database compares codes; shown as first met.
    QHash<QString, QString> shown;
    const auto keyOf = [&](const QVariant& v) {
      const QString key = v.toString().toLower();
      shown.insert(key, shown.value(key, v.toString()));
      return key;
    };
    TQuery k;
    OpenQuery(k, "select g_sn, sum(kc_zsl) from tzb_kcsp where g_sn<>? group by g_sn", {kPseudo});
    for (const QVariantList& r : k.rows()) stock[keyOf(r[0])] += num(r[1]);
    TQuery l;
    OpenQuery(l, "select g_sn, sum(gl_sysl) from tzb_rklist where g_sn<>? group by g_sn", {kPseudo});
    for (const QVariantList& r : l.rows()) open[keyOf(r[0])] += num(r[1]);
    TQuery m;
    OpenQuery(m, "select g_sn, sum(gl_sl) from tzb_cklist where g_sn<>? group by g_sn", {kPseudo});
    for (const QVariantList& r : m.rows()) unmatched[keyOf(r[0])] -= num(r[1]);
    // Settled books: what the rows folded into the carried rows left unmatched.
    const QHash<QString, double> settled = SettledUnmatchedTerm();
    for (auto it = settled.cbegin(); it != settled.cend(); ++it) unmatched[keyOf(it.key())] += it.value();
    TQuery g;
    OpenQuery(g, "select g_sn, gl_flag, gl_sl, coalesce(gl_djh,''), coalesce(gl_note,'') from tzb_goodslist where g_sn<>?",
              {kPseudo});
    for (const QVariantList& r : g.rows()) {
      if (IsCarriedRow(r[1].toString(), r[3].toString(), r[4].toString())) continue;
      const QString f = r[1].toString().toLower();
      const double q = num(r[2]);
      const double leaving = kIn.contains(f) ? -q : kOut.contains(f) ? q : 0.0;
      if (noLayers.contains(f) || leaving > 0) unmatched[keyOf(r[0])] += leaving;
    }
    QSet<QString> goods;
    for (const auto* h : {&stock, &open, &unmatched})
      for (auto it = h->cbegin(); it != h->cend(); ++it) goods.insert(it.key());
    QStringList sorted(goods.cbegin(), goods.cend());
    sorted.sort();
    for (const QString& x : sorted) {
      const double s = stock.value(x), op = open.value(x), u = unmatched.value(x);
      if (std::fabs(op - (s + u)) > 1e-6)
        issues << QStringLiteral("goods %1: open FIFO layers %2, book stock %3 and unmatched %4").arg(shown.value(x, x)).arg(op).arg(s).arg(u);
    }
  }
};

}  // namespace

QStringList CheckLedgers(const LedgerCheckOptions& options) {
  Checker c;
  c.o = options;
  c.fifoMode = options.fifo || Session().CostMethod == QLatin1String("1");
  c.syncSalesCost = IsTrueText(Session().SyncCostOnSalesApproval);
  if (c.syncSalesCost) c.readFixedSalesCosts();
  c.stock();
  c.balances();
  if (options.fifo) c.fifo();
  if (options.leavingValues) c.conservedValue();
  if (options.layers && c.fifoMode) c.layers();
  if (options.documents) {
    c.documentStatus();
    c.documentLines();
  }
  if (options.headers) c.headers();
  if (options.monthRows) c.monthRows();
  if (options.processorsAndLoans) c.processorsAndLoans();
  if (options.till) c.till();
  if (options.names) c.names();
  CheckTillHandovers(c.issues, options);
  CheckSettledBooks(c.issues, options);
  CheckAssetRecords(c.issues, options);
  CheckStockValue(c.issues, options);
  CheckOrderLineCounts(c.issues, options);
  return c.issues;
}
