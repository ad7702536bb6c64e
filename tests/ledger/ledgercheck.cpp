#include "ledger/ledgercheck.h"

#include "base/datamodule.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The rules written out again, on purpose without the posting library's tables.
const QSet<QString> kIn = {"qc", "cj", "ct", "pd", "db", "bs", "by", "cf", "kb",
                           "jg", "pl", "bf", "sc", "st", "ws", "wp", "wt", "hh"};
const QSet<QString> kOut = {"xs", "xt", "ly", "lt", "jh", "dh"};
const QSet<QString> kAverageAlways = {"cj", "ct", "jg", "sc", "st", "qc", "db", "kb", "ws", "pd"};
const QSet<QString> kZeroAlways = {"cj", "ct", "jg", "sc", "st", "kb", "ws", "pd"};
const QString kPseudo = QStringLiteral("00000000");

double round(double v, int d) {
  const double p = std::pow(10.0, d);
  return std::round((v + 1e-9) * p) / p;
}

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

struct Checker {
  LedgerCheckOptions o;
  QStringList issues;

  void expect(const QString& what, double written, double computed) {
    if (std::fabs(written - computed) > o.tolerance)
      issues << QStringLiteral("%1: written %2, recomputed %3").arg(what).arg(written, 0, 'f', 8).arg(computed, 0, 'f', 8);
  }

  void stock() {
    TQuery q;
    OpenQuery(q, "select id,g_sn,ck_sn,gl_flag,gl_sl,gl_je,gl_dj,gl_sqsl,gl_sqje,gl_kc,gl_kczje,gl_pjjj "
                 "from tzb_goodslist where g_sn<>? order by g_sn,ck_sn,gl_kdrq,id",
              {kPseudo});
    struct Final {
      double stock = 0, average = 0;
      bool averaged = false;
    };
    std::map<std::pair<QString, QString>, Final> finals;
    QString curKey;
    double S = 0, V = 0, A = 0;
    bool averaged = false;
    for (const QVariantList& r : q.rows()) {
      const QString goods = r[1].toString(), wh = r[2].toString(), f = r[3].toString().toLower();
      const double qty = num(r[4]), amount = num(r[5]), price = num(r[6]);
      const bool recomputes = kAverageAlways.contains(f) || (f == "cf" && qty > 0);
      const bool zeroPrices = kZeroAlways.contains(f) || ((f == "db" || f == "cf") && qty > 0);
      const QString key = goods + QLatin1Char('/') + wh;
      if (key != curKey) {
        curKey = key;
        S = V = 0;
        // The opening average of a goods and warehouse is the goods' average at the time of
        // its walk, which the rows do not keep: take it from the first row unless that row
        // sets the average itself.
        A = recomputes ? 0.0 : num(r[11]);
        averaged = false;
      }
      const QString where = QStringLiteral("row %1 (%2 %3 %4)").arg(r[0].toString(), goods, wh, f);
      expect(where + " before qty", num(r[7]), S);
      expect(where + " before value", num(r[8]), V);
      double Q = 0, X = 0;
      if (kIn.contains(f)) {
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
      if (recomputes && S != 0 && Q != 0) {
        S = round(S, o.qtyDecimals);
        if (S != 0) A = std::fabs(X / Q);
      }
      if (zeroPrices && S == 0 && Q != 0) A = std::fabs(price);
      A = round(A, o.moneyDecimals);
      S = round(S, o.qtyDecimals);
      V = S == 0 ? 0 : round(A * S, o.totalsDecimals);
      averaged = averaged || recomputes || zeroPrices;
      expect(where + " stock", num(r[9]), S);
      expect(where + " value", num(r[10]), V);
      expect(where + " average", num(r[11]), A);
      finals[{goods, wh}] = {S, A, averaged};
    }

    const QHash<QString, double> unmoved = o.allIssued ? QHash<QString, double>{} : openRests();
    TQuery k;
    OpenQuery(k, "select g_sn,ck_sn,kc_sl,kc_zsl,kc_cbj from tzb_kcsp where g_sn<>?", {kPseudo});
    QHash<QString, double> goodsStock;
    for (const QVariantList& r : k.rows()) {
      const QString goods = r[0].toString(), wh = r[1].toString();
      const QString where = QStringLiteral("stock %1/%2").arg(goods, wh);
      const auto it = finals.find({goods, wh});
      const Final fin = it == finals.end() ? Final{} : it->second;
      expect(where + " book stock", num(r[3]), fin.stock);
      expect(where + " current stock", num(r[2]), num(r[3]) + unmoved.value(goods + QLatin1Char('/') + wh));
      if (fin.averaged) expect(where + " cost price", num(r[4]), fin.average);
      goodsStock[goods] += num(r[2]);
    }
    TQuery g;
    OpenQuery(g, "select g_sn,g_kc from tzb_goods where g_sn<>?", {kPseudo});
    for (const QVariantList& r : g.rows())
      expect(QStringLiteral("goods %1 stock").arg(r[0].toString()), num(r[1]), goodsStock.value(r[0].toString()));
  }

  // What approved sales have not issued (less than the book stock says is out: +) and approved
  // receipts have not stocked in (-), per goods and warehouse, in base units. A return against
  // a line (its source document and line) takes back first what never moved; what it takes
  // beyond that moved back. Each line's stored open rest (quantity − moved − cancelled) must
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
         "where r.gl_djh2=l.gl_djh and r.id2=l.id2 and r.g_sn=l.g_sn) from tzb_lsxssp l join tzb_lsxsd h on "
         "h.gl_djh=l.gl_djh where h.ls_status=1 and l.g_sn<>? order by l.id"},
        {"receipt", -1.0,
         "select l.j_sn, l.id2, l.g_sn, h.ck_sn, l.jh_sl, l.jh_zsl, l.jh_rksl, l.jh_qxsl, (select "
         "coalesce(sum(r.th_zsl),0) from tzb_thsp r join tzb_thd rh on rh.gl_djh=r.gl_djh and rh.th_status=1 "
         "where r.gl_djh2=l.j_sn and r.id2=l.id2 and r.g_sn=l.g_sn) from tzb_jhsp l join tzb_jhd h on "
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
      expect(where + " ledger cost", num(r[6]), num(r[3]));
    }
  }
};

}  // namespace

QStringList CheckLedgers(const LedgerCheckOptions& options) {
  Checker c;
  c.o = options;
  c.stock();
  c.balances();
  if (options.fifo) c.fifo();
  return c.issues;
}
