#include "statistics/tzbtjlogic.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/stockpost.h"
#include "statistics/statfilter.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// Goods columns the key is compared with.
QStringList TzbKeyColumns(const QString& alias) {
  return {alias + QStringLiteral(".g_sn"), alias + QStringLiteral(".g_jm"), alias + QStringLiteral(".g_name"),
          alias + QStringLiteral(".gg_name")};
}

QString TzbKindCond(const TTzbDetailKind& k) {
  QString c = QStringLiteral("l.gl_flag='%1'").arg(QLatin1String(k.flag));
  if (*k.sign) c += QStringLiteral(" and coalesce(l.gl_sl,0)") + QLatin1String(k.sign);
  return c;
}

// "case l.tzb_k when 1 then <expr of kind 1> ... else 0 end" over the kinds of one band.
QString TzbBandCase(bool receipt, const std::function<const char*(const TTzbDetailKind&)>& expr) {
  const auto& kinds = TzbDetailKinds();
  QString s = QStringLiteral("case l.tzb_k");
  for (int i = 0; i < int(kinds.size()); ++i)
    if (kinds[i].receipt == receipt)
      s += QStringLiteral(" when %1 then coalesce(%2,0)").arg(i + 1).arg(QLatin1String(expr(kinds[i])));
  return s + QStringLiteral(" else 0 end");
}

// The fields every view of the detail grid has, over the ledger row l, the goods g and the
// class gc.
const QString kTzbLedgerFields = QStringLiteral(
    "l.id, l.gl_flag, l.gl_djh, l.gl_kdrq, l.g_sn, l.gl_kc, l.gl_pjjj, l.gl_kczje, l.gl_checker, l.gl_chkrq, "
    "l.gl_sqsl, l.gl_sqje, l.a_name, l.ghs_name, l.ck_name, l.gl_note");

// Joins of a ledger row l with its goods item and the item's class. Goods or classes entered
// twice under one code must not double the rows: each joins its first row. A goods item
// whose class row is missing still shows (with no class name).
const QString kTzbGoodsJoin = QStringLiteral(
    " join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn)"
    " left join tzb_goodsclass gc on gc.id=(select min(c2.id) from tzb_goodsclass c2 where c2.gc_sn=g.gc_sn)");

}  // namespace

const std::vector<TTzbDetailKind>& TzbDetailKinds() {
  static const std::vector<TTzbDetailKind> kinds{
      {"期初数", "qc", "<>0", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"采购入库单", "cj", "", true, "l.gl_dj", "l.gl_sl", "l.gl_je", nullptr, nullptr},
      {"采购退货单", "ct", "", false, "l.gl_dj", "-l.gl_sl", "-l.gl_je", nullptr, nullptr},
      {"商品销售单", "xs", ">=0", false, "l.gl_dj", "l.gl_sl", "l.gl_je", "l.gl_cbj", "l.gl_zcb"},
      {"顾客退货单", "xt", "", true, "l.gl_dj", "-l.gl_sl", "-l.gl_je", "l.gl_cbj", "abs(l.gl_zcb)"},
      {"顾客退货单", "xs", "<0", true, "l.gl_dj", "-l.gl_sl", "-l.gl_je", "l.gl_cbj", "abs(l.gl_zcb)"},
      {"库存盘点单", "pd", ">=0", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"库存盘点单", "pd", "<0", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"库存调拨入库", "db", ">0", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"库存调拨出库", "db", "<0", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"商品报损", "bs", "", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"商品报溢", "by", "", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"被拆分出库", "cf", "<0", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"拆分入库", "cf", ">0", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"被捆绑出库", "kb", "<0", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"捆绑入库", "kb", ">0", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"积分换赠品", "dh", "", false, "l.gl_dj", "l.gl_sl", "l.gl_je", nullptr, nullptr},
      {"生产入库单", "sc", "", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"次品返工单", "st", "", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"部门领用单", "ly", "", false, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"部门退回单", "lt", "", true, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"加工入库", "jg", "", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"配料出库", "pl", "", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"外发加工收货", "ws", "", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"外发配料消耗", "wp", "", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"外发配料调整", "wt", "", false, "l.gl_dj", "-l.gl_sl", "-l.gl_zje", nullptr, nullptr},
      {"客户借货", "jh", "", false, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
      {"客户还货", "hh", "", true, "l.gl_dj", "l.gl_sl", "l.gl_zje", nullptr, nullptr},
  };
  return kinds;
}

void RunTzbDetail(TQuery& q, const TTzbFilter& f) {
  const auto& kinds = TzbDetailKinds();
  QString kindOf = QStringLiteral("case");
  QString noteOf = QStringLiteral("case l.tzb_k");
  for (int i = 0; i < int(kinds.size()); ++i) {
    kindOf += QStringLiteral(" when %1 then %2").arg(TzbKindCond(kinds[i])).arg(i + 1);
    noteOf += QStringLiteral(" when %1 then '%2'").arg(i + 1).arg(QString::fromUtf8(kinds[i].dnote));
  }
  kindOf += QStringLiteral(" else 0 end");
  noteOf += QStringLiteral(" end");
  const bool cost = f.costMode;
  auto price = [cost](const TTzbDetailKind& k) { return cost && k.costPrice ? k.costPrice : k.price; };
  auto amount = [cost](const TTzbDetailKind& k) { return cost && k.costAmount ? k.costAmount : k.amount; };
  auto qty = [](const TTzbDetailKind& k) { return k.qty; };

  TStatWhere inner;
  AddPeriodCond(inner, QStringLiteral("l.gl_kdrq"), f.from, f.to);
  AddWarehouseCond(inner, QStringLiteral("l.ck_sn"), f.warehouse);
  TStatWhere outer;
  AddKeyCond(outer, TzbKeyColumns(QStringLiteral("g")), StatSearchText(f.key), f.exact);
  AddClassCond(outer, QStringLiteral("g.gc_sn"), f.classSn);

  const QString sql =
      QStringLiteral("select ") + kTzbLedgerFields + QStringLiteral(", ") + noteOf + QStringLiteral(" as dnote, ") +
      TzbBandCase(true, price) + QStringLiteral(" as rkdj, ") + TzbBandCase(true, qty) + QStringLiteral(" as rksl, ") +
      TzbBandCase(true, amount) + QStringLiteral(" as rkje, ") + TzbBandCase(false, price) + QStringLiteral(" as ckdj, ") +
      TzbBandCase(false, qty) + QStringLiteral(" as cksl, ") + TzbBandCase(false, amount) +
      QStringLiteral(" as ckje, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, g.hj_name, gc.gc_name "
                     "from (select l.*, ") +
      kindOf + QStringLiteral(" as tzb_k from tzb_goodslist l where 1=1") + inner.sql +
      QStringLiteral(") l join tzb_ckxx c on c.id=(select min(c1.id) from tzb_ckxx c1 where c1.ck_sn=l.ck_sn)") +
      kTzbGoodsJoin + QStringLiteral(" where l.tzb_k>0") + outer.sql +
      QStringLiteral(" order by l.ck_name, l.g_sn, l.gl_kdrq, l.id");
  OpenQuery(q, sql, inner.params + outer.params);
}

void RunTzbOpening(TQuery& q, const TTzbFilter& f, bool hideZero) {
  TStatWhere w;
  if (hideZero) w.add(QStringLiteral("coalesce(l.gl_sl,0)<>0"));
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), f.warehouse);
  AddKeyCond(w, TzbKeyColumns(QStringLiteral("l")), StatSearchText(f.key), f.exact);
  AddClassCond(w, QStringLiteral("g.gc_sn"), f.classSn);
  const QString sql =
      QStringLiteral("select ") + kTzbLedgerFields +
      QStringLiteral(", '期初数' as dnote, coalesce(l.gl_dj,0) as rkdj, coalesce(l.gl_sl,0) as rksl, "
                     "coalesce(l.gl_zje,0) as rkje, 0 as ckdj, 0 as cksl, 0 as ckje, l.g_name, l.dw_name, l.gg_name, "
                     "l.color_name, g.g_sccs, '' as hj_name, gc.gc_name from tzb_goodslist l "
                     "left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) "
                     "left join tzb_goodsclass gc on gc.id=(select min(c2.id) from tzb_goodsclass c2 where c2.gc_sn=g.gc_sn) "
                     "where l.gl_flag='qc' and coalesce(l.ghs_name,'')<>?") +
      w.sql + QStringLiteral(" order by l.g_sn, l.gl_kdrq, l.id");
  // A set average revalues the stock: it is no opening entry.
  OpenQuery(q, sql, QVariantList{kSetAverageMark} + w.params);
}

namespace {

// Both balances of each goods item and warehouse come from one pass over its pairs: the last
// row at the end (closing) and the last row before the start (opening), summed into one work row
// per goods item. Taken over the same pairs, opening + receipts − issues = closing on every
// line. A closing row dated before the start is the opening row too (the pair did not move in
// the period), so the opening is looked up only for the pairs that moved. goodsFilter narrows
// the goods (统计本期: those with rows in the period).
void TzbInsertBalances(const QString& op, const TStatWhere& pairFilter, const QString& start, const QString& end,
                       const TStatWhere& goodsFilter = {}) {
  const QString sql =
      QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                     "hz_glkc, hz_glkczje, a_name) select r.g_sn, null, "
                     "sum(coalesce(case when c.gl_kdrq<?1 then c.gl_kc else o.gl_kc end,0)), "
                     "sum(coalesce(case when c.gl_kdrq<?1 then c.gl_kczje else o.gl_kczje end,0)), 0, 0, 0, 0, "
                     "sum(coalesce(c.gl_kc,0)), sum(coalesce(c.gl_kczje,0)), ?2 "
                     "from (select p.g_sn as g_sn, p.ck_sn as ck_sn, (select y.id from tzb_goodslist y "
                     "where y.g_sn=p.g_sn and y.ck_sn=p.ck_sn and y.gl_kdrq<=?3 order by y.gl_kdrq desc, y.id desc "
                     "limit 1) as cid from (select distinct l.g_sn, l.ck_sn from tzb_goodslist l where l.g_sn<>?4 and "
                     "l.gl_kdrq<=?3") +
      pairFilter.sql + goodsFilter.sql +
      QStringLiteral(") p) r join tzb_goodslist c on c.id=r.cid left join tzb_goodslist o on o.id=(select y.id "
                     "from tzb_goodslist y where y.g_sn=r.g_sn and y.ck_sn=r.ck_sn and c.gl_kdrq>=?1 and "
                     "y.gl_kdrq<?1 order by y.gl_kdrq desc, y.id desc limit 1) group by r.g_sn");
  ExecSql(sql, QVariantList{start, op, end, kPseudoGoodsSn} + pairFilter.params + goodsFilter.params);
}

// Whether no ledger row lies before the period's start ("所有时间", or a start before the first
// row): then no goods item has an opening, and every row up to the period's end is a row of the
// period. Asked on the date index.
bool TzbNothingBefore(const QString& start) {
  return QueryNumber(QStringLiteral("select exists (select 1 from tzb_goodslist where gl_kdrq<?)"), {start}) == 0;
}

// Whether every ledger row is dated no later than the period's end (a row without a date is
// of no period). With nothing before the start either, the date test holds on every row and
// each row need not make it. Asked on the date index.
bool TzbNothingAfter(const QString& end) {
  return QueryNumber(QStringLiteral("select exists (select 1 from tzb_goodslist where gl_kdrq>?) or "
                                    "exists (select 1 from tzb_goodslist where gl_kdrq is null)"),
                     {end}) == 0;
}

// The four movement figures of a real goods item as shares of its ledger rows: receipts by their
// absolute values, opening rows and stock gains signed, issues by their absolute values.
// Transfers, splits, bundles and stock checks count by the sign of their quantity. Sales and
// sales returns count at the cost they booked (their amount is the selling price): opening and
// closing are stock values, so only at cost does opening + receipts − issues give the closing.
// The one rule both the statement's CASE chains and the ledger pass below are made from.
enum TzbFigure { kTzbRksl, kTzbRkzje, kTzbCksl, kTzbCkzje, kTzbFigures };
// When a row's share counts, tested on its quantity (a missing one as 0).
enum class TzbWhen : char { Always, Above, Below, NotBelow };
// What it adds: its quantity, amount or booked cost, signed or absolute (a missing one as 0).
enum class TzbOf : char { None, Qty, AbsQty, Amount, AbsAmount, AbsCost };
struct TzbShare {
  TzbWhen when = TzbWhen::Always;
  TzbOf of = TzbOf::None;  // None: the code adds nothing to the figure
};
struct TzbCodeRule {
  const char* code;
  TzbShare share[kTzbFigures];
};

// Every movement code, the most frequent first: a row's code is compared with these in turn.
const std::vector<TzbCodeRule>& TzbCodeRules() {
  static const std::vector<TzbCodeRule> rules = [] {
    std::vector<TzbCodeRule> r;
    for (const char* c : {"xs", "cj", "qc", "xt", "ct", "pd", "db", "lt", "sc", "jg", "ws", "by", "hh", "cf", "kb",
                          "bh", "ly", "st", "pl", "wp", "bs", "wt", "dh", "bf", "jh", "xh"})
      r.push_back({c, {}});
    auto set = [&r](const char* c, TzbFigure f, TzbWhen when, TzbOf of) {
      for (TzbCodeRule& x : r)
        if (qstrcmp(x.code, c) == 0) x.share[f] = {when, of};
    };
    for (const char* c : {"cj", "xt", "lt", "sc", "jg", "ws", "by", "hh"}) {
      set(c, kTzbRksl, TzbWhen::Always, TzbOf::AbsQty);
      set(c, kTzbRkzje, TzbWhen::Always, qstrcmp(c, "xt") == 0 ? TzbOf::AbsCost : TzbOf::AbsAmount);
    }
    for (const char* c : {"db", "cf", "kb", "bh"}) {
      set(c, kTzbRksl, TzbWhen::Above, TzbOf::AbsQty);
      set(c, kTzbRkzje, TzbWhen::Above, TzbOf::AbsAmount);
    }
    set("xs", kTzbRksl, TzbWhen::Below, TzbOf::AbsQty);
    set("xs", kTzbRkzje, TzbWhen::Below, TzbOf::AbsCost);
    set("qc", kTzbRksl, TzbWhen::Always, TzbOf::Qty);
    set("qc", kTzbRkzje, TzbWhen::Always, TzbOf::Amount);
    set("pd", kTzbRksl, TzbWhen::NotBelow, TzbOf::Qty);
    set("pd", kTzbRkzje, TzbWhen::NotBelow, TzbOf::Amount);
    for (const char* c : {"ct", "ly", "st", "pl", "wp", "bs", "wt", "dh", "bf", "jh", "xh"}) {
      set(c, kTzbCksl, TzbWhen::Always, TzbOf::AbsQty);
      set(c, kTzbCkzje, TzbWhen::Always, TzbOf::AbsAmount);
    }
    for (const char* c : {"db", "pd", "cf", "kb", "bh"}) {
      set(c, kTzbCksl, TzbWhen::Below, TzbOf::AbsQty);
      set(c, kTzbCkzje, TzbWhen::Below, TzbOf::AbsAmount);
    }
    set("xs", kTzbCksl, TzbWhen::Above, TzbOf::AbsQty);
    set("xs", kTzbCkzje, TzbWhen::Above, TzbOf::AbsCost);
    return r;
  }();
  return rules;
}

// A share as an SQL expression over the ledger row l.
QString TzbShareSql(const TzbShare& s) {
  const QString q = QStringLiteral("coalesce(l.gl_sl,0)");
  QString e;
  switch (s.of) {
    case TzbOf::None: return QStringLiteral("0");
    case TzbOf::Qty: e = q; break;
    case TzbOf::AbsQty: e = QStringLiteral("abs(coalesce(l.gl_sl,0))"); break;
    case TzbOf::Amount: e = QStringLiteral("coalesce(l.gl_je,0)"); break;
    case TzbOf::AbsAmount: e = QStringLiteral("abs(coalesce(l.gl_je,0))"); break;
    case TzbOf::AbsCost: e = QStringLiteral("abs(coalesce(l.gl_zcb,0))"); break;
  }
  const char* cond = s.when == TzbWhen::Above ? ">0" : s.when == TzbWhen::Below ? "<0" : s.when == TzbWhen::NotBelow ? ">=0" : nullptr;
  return cond ? QStringLiteral("case when %1%2 then %3 else 0 end").arg(q, QLatin1String(cond), e) : e;
}

// "case l.gl_flag when <code> then <its share> ... end" over every code (0 where the code adds
// nothing): each row is settled by a few comparisons on the column as stored, in capitals too
// where the column compares without regard to case, as the ledger's does. A code that none of
// them matched (a ledger column that keeps case) gets the same shares over lower(l.gl_flag).
QString TzbRowCase(TzbFigure f) {
  QString exact = QStringLiteral("case l.gl_flag");
  QString folded = QStringLiteral("case lower(l.gl_flag)");
  for (const TzbCodeRule& r : TzbCodeRules()) {
    const QString e = TzbShareSql(r.share[f]);
    exact += QStringLiteral(" when '%1' then %2").arg(QLatin1String(r.code), e);
    if (r.share[f].of != TzbOf::None) folded += QStringLiteral(" when '%1' then %2").arg(QLatin1String(r.code), e);
  }
  return exact + QStringLiteral(" else ") + folded + QStringLiteral(" else 0 end end");
}

// A number as SQLite holds it: an integer or a real.
struct TzbNum {
  bool real = false;
  qint64 i = 0;
  double d = 0;
};

// SQLite's sum(): the integers are added exactly while no real came and no sum overflowed, and
// the reals (with the integers before them) as doubles in the order the rows come; the sum is
// an integer if every value was one. An integer sum that overflows is an error of the
// statement, which the pass leaves to the statement to raise.
struct TzbSum {
  qint64 i = 0;
  double d = 0;
  bool real = false;
  bool overflow = false;
  void add(const TzbNum& v) {
    if (v.real) {
      d += v.d;
      real = true;
    } else {
      d += double(v.i);
      if (!real && !overflow && __builtin_add_overflow(i, v.i, &i)) overflow = real = true;
    }
  }
  TzbNum value() const { return real ? TzbNum{true, 0, d} : TzbNum{false, i, 0}; }
};

// A numeric cell as SQLite would take it in the shares: false for text or a blob (which SQLite
// compares and sums by rules of their own: the pass leaves such a ledger to the statement).
bool TzbCell(sqlite3_value* x, TzbNum& v) {
  switch (sqlite3_value_type(x)) {
    case SQLITE_NULL: v = {}; return true;  // coalesce(x,0)
    case SQLITE_INTEGER: v = {false, sqlite3_value_int64(x), 0}; return true;
    case SQLITE_FLOAT: v = {true, 0, sqlite3_value_double(x)}; return true;
    default: return false;
  }
}

// abs() as SQLite's: false where it raises an error (the smallest integer has no absolute value).
bool TzbAbs(TzbNum& v) {
  if (v.real) {
    v.d = std::fabs(v.d);
    return true;
  }
  if (v.i == std::numeric_limits<qint64>::min()) return false;
  v.i = v.i < 0 ? -v.i : v.i;
  return true;
}

// The rule of a movement code as stored (compared without regard to case, as SQLite's lower()
// and the column's collation fold it: ASCII letters alone), nullptr for a code outside every
// rule.
const TzbCodeRule* TzbRuleOf(const unsigned char* code, int len) {
  if (!code || len != 2) return nullptr;
  static const std::array<signed char, 26 * 26> index = [] {
    std::array<signed char, 26 * 26> a;
    a.fill(-1);
    const auto& rules = TzbCodeRules();
    for (int i = 0; i < int(rules.size()); ++i) a[size_t((rules[i].code[0] - 'a') * 26 + rules[i].code[1] - 'a')] = char(i);
    return a;
  }();
  const int c0 = code[0] | 0x20, c1 = code[1] | 0x20;
  if (c0 < 'a' || c0 > 'z' || c1 < 'a' || c1 > 'z') return nullptr;
  const int i = index[size_t((c0 - 'a') * 26 + c1 - 'a')];
  return i < 0 ? nullptr : &TzbCodeRules()[size_t(i)];
}

// A row's share of one figure, as TzbShareSql's expression gives it; false where SQLite would
// raise an error.
bool TzbRowShare(const TzbShare& s, const TzbNum& q, const TzbNum& je, const TzbNum& zcb, TzbNum& out) {
  out = {};
  if (s.of == TzbOf::None) return true;
  if (s.when != TzbWhen::Always) {
    const int sign = q.real ? (q.d > 0) - (q.d < 0) : (q.i > 0) - (q.i < 0);
    const bool counts = s.when == TzbWhen::Above ? sign > 0 : s.when == TzbWhen::Below ? sign < 0 : sign >= 0;
    if (!counts) return true;
  }
  switch (s.of) {
    case TzbOf::Qty: out = q; return true;
    case TzbOf::AbsQty: out = q; return TzbAbs(out);
    case TzbOf::Amount: out = je; return true;
    case TzbOf::AbsAmount: out = je; return TzbAbs(out);
    case TzbOf::AbsCost: out = zcb; return TzbAbs(out);
    case TzbOf::None: break;
  }
  return true;
}

// Two goods or warehouse codes equal as the ledger's columns compare them (ASCII letters
// without regard to case).
bool TzbSameCode(const QByteArray& a, const unsigned char* b, int len) {
  if (a.size() != len) return false;
  for (int k = 0; k < len; ++k) {
    const unsigned char x = uchar(a[k]), y = b[k];
    if (x != y && !(x >= 'A' && x <= 'Z' ? x + 32 == y : y >= 'A' && y <= 'Z' && y + 32 == x)) return false;
  }
  return true;
}

void TzbBindNum(sqlite3_stmt* st, int n, const TzbNum& v) {
  if (v.real)
    sqlite3_bind_double(st, n, v.d);
  else
    sqlite3_bind_int64(st, n, v.i);
}

// The pairs of goods item and warehouse one reading of the ledger gave: each pair's four
// movement sums, its last row and that row's balances.
struct TzbPair {
  int goods;  // into TzbPassPart::goods
  qint64 lastId;
  TzbNum fig[kTzbFigures];
  TzbNum kc, kczje;
};
struct TzbPassPart {
  std::vector<QByteArray> goods;  // g_sn of each goods item, as its last counted pair's last row holds it
  std::vector<TzbPair> pairs;     // in walk order
};
enum class TzbRead { Done, Unusual, Failed };

// Reads the rows of rowsSt (g_sn, ck_sn, id, gl_flag, gl_sl, gl_je, gl_zcb in walk order, bound
// and not yet stepped) into part, then each pair's closing through lookupSt (select gl_kc,
// gl_kczje by id). Each row adds its shares to its goods item and warehouse, and the last row of
// a pair is its closing row. A pair without a warehouse code has no closing row and no part in
// the result. Unusual where the ledger holds a code or a figure as text or a blob, or the sums
// would raise an error: the statement then decides. Each cell is taken once from the row as its
// value and read as stored: a statement is stepped by one thread alone, so its values need no
// lock of the connection's of their own.
TzbRead TzbReadPart(sqlite3_stmt* rowsSt, sqlite3_stmt* lookupSt, TzbPassPart& part) {
  QByteArray curGoods, curWarehouse, lastGoodsText;
  bool open = false, noWarehouse = false;
  qint64 lastId = 0;
  TzbSum sums[kTzbFigures];
  auto close = [&] {
    if (!open || noWarehouse) return true;
    TzbPair p{0, lastId, {}, {}, {}};
    for (int f = 0; f < kTzbFigures; ++f) {
      if (sums[f].overflow) return false;
      p.fig[f] = sums[f].value();
    }
    if (part.goods.empty() ||
        !TzbSameCode(part.goods.back(), reinterpret_cast<const uchar*>(curGoods.constData()), int(curGoods.size())))
      part.goods.push_back(lastGoodsText);
    else
      part.goods.back() = lastGoodsText;
    p.goods = int(part.goods.size()) - 1;
    part.pairs.push_back(p);
    return true;
  };
  int rc;
  while ((rc = sqlite3_step(rowsSt)) == SQLITE_ROW) {
    sqlite3_value* gv = sqlite3_column_value(rowsSt, 0);
    sqlite3_value* wv = sqlite3_column_value(rowsSt, 1);
    const int wType = sqlite3_value_type(wv);
    if (sqlite3_value_type(gv) != SQLITE_TEXT || (wType != SQLITE_TEXT && wType != SQLITE_NULL)) return TzbRead::Unusual;
    const auto* g = sqlite3_value_text(gv);
    const int gLen = sqlite3_value_bytes(gv);
    const auto* w = wType == SQLITE_NULL ? nullptr : sqlite3_value_text(wv);
    const int wLen = wType == SQLITE_NULL ? 0 : sqlite3_value_bytes(wv);
    const bool samePair = open && TzbSameCode(curGoods, g, gLen) &&
                          (wType == SQLITE_NULL ? noWarehouse : !noWarehouse && TzbSameCode(curWarehouse, w, wLen));
    if (!samePair) {
      if (!close()) return TzbRead::Unusual;
      open = true;
      curGoods = QByteArray(reinterpret_cast<const char*>(g), gLen);
      noWarehouse = wType == SQLITE_NULL;
      curWarehouse = noWarehouse ? QByteArray() : QByteArray(reinterpret_cast<const char*>(w), wLen);
      for (TzbSum& x : sums) x = {};
    }
    lastId = sqlite3_value_int64(sqlite3_column_value(rowsSt, 2));
    if (lastGoodsText.size() != gLen || memcmp(lastGoodsText.constData(), g, size_t(gLen)) != 0)
      lastGoodsText = QByteArray(reinterpret_cast<const char*>(g), gLen);
    sqlite3_value* fv = sqlite3_column_value(rowsSt, 3);
    const int flagType = sqlite3_value_type(fv);
    if (flagType != SQLITE_TEXT && flagType != SQLITE_NULL) return TzbRead::Unusual;
    TzbNum q, je, zcb;
    if (!TzbCell(sqlite3_column_value(rowsSt, 4), q) || !TzbCell(sqlite3_column_value(rowsSt, 5), je) ||
        !TzbCell(sqlite3_column_value(rowsSt, 6), zcb))
      return TzbRead::Unusual;
    const TzbCodeRule* rule =
        flagType == SQLITE_NULL ? nullptr : TzbRuleOf(sqlite3_value_text(fv), sqlite3_value_bytes(fv));
    for (int f = 0; f < kTzbFigures; ++f) {
      TzbNum share;
      if (rule && !TzbRowShare(rule->share[f], q, je, zcb, share)) return TzbRead::Unusual;
      sums[f].add(share);
    }
  }
  if (rc != SQLITE_DONE) return TzbRead::Failed;
  if (!close()) return TzbRead::Unusual;
  // The closing rows, read in the order of their ids (the table's own order).
  std::vector<int> byId(part.pairs.size());
  for (int k = 0; k < int(byId.size()); ++k) byId[size_t(k)] = k;
  std::sort(byId.begin(), byId.end(),
            [&](int a, int b) { return part.pairs[size_t(a)].lastId < part.pairs[size_t(b)].lastId; });
  for (int k : byId) {
    TzbPair& p = part.pairs[size_t(k)];
    sqlite3_reset(lookupSt);
    sqlite3_bind_int64(lookupSt, 1, p.lastId);
    if (sqlite3_step(lookupSt) != SQLITE_ROW) return TzbRead::Failed;
    if (!TzbCell(sqlite3_column_value(lookupSt, 0), p.kc) || !TzbCell(sqlite3_column_value(lookupSt, 1), p.kczje))
      return TzbRead::Unusual;
  }
  sqlite3_reset(lookupSt);
  return TzbRead::Done;
}

const char kTzbPassRows[] =
    "select l.g_sn, l.ck_sn, l.id, l.gl_flag, l.gl_sl, l.gl_je, l.gl_zcb from tzb_goodslist l where l.g_sn<>?";
const char kTzbPassOrder[] = " order by l.g_sn, l.ck_sn, l.gl_kdrq, l.id";
const char kTzbClosing[] = "select gl_kc, gl_kczje from tzb_goodslist where id=?";

// A second reading connection of the same database file, which reads the upper part of the
// goods codes on a thread of its own while this connection reads the lower part. It sees what
// this connection sees: the caller holds the write lock of its own outermost transaction and
// has changed no ledger row in it, so no commit can come between the two readings. Nothing is
// read where it cannot open, prepare or begin its reading (a database in memory, a journal that
// locks readers out): the caller then reads that part itself.
class TzbHelperReader {
public:
  TzbHelperReader(const char* path, const QString& sql, const QVariantList& params) {
    if (!path || !*path ||
        sqlite3_open_v2(path, &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      return;
    // Its pages are mapped rather than read into a cache of its own: it comes to them cold.
    sqlite3_exec(db_, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &rows_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kTzbClosing, -1, &lookup_, nullptr) != SQLITE_OK)
      return;
    for (int i = 0; i < params.size(); ++i) {
      const QVariant& v = params[i];
      int rc;
      if (v.typeId() == QMetaType::QString) {
        const QByteArray u = v.toString().toUtf8();
        rc = sqlite3_bind_text(rows_, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(rows_, i + 1, v.toLongLong());
      } else {
        return;  // no figure binds here: the caller reads the part
      }
      if (rc != SQLITE_OK) return;
    }
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    ready_ = true;
    thread_ = std::thread([this] {
      try {
        result_ = TzbReadPart(rows_, lookup_, part_);
      } catch (...) {
        result_ = TzbRead::Failed;
      }
    });
  }
  ~TzbHelperReader() {
    if (thread_.joinable()) thread_.join();
    sqlite3_finalize(rows_);
    sqlite3_finalize(lookup_);
    if (db_) sqlite3_close(db_);
  }
  // Waits for the reading: its part, or nullptr where it read nothing or failed.
  TzbPassPart* wait(TzbRead* unusual) {
    if (!ready_) return nullptr;
    thread_.join();
    if (result_ == TzbRead::Unusual) *unusual = TzbRead::Unusual;
    return result_ == TzbRead::Done ? &part_ : nullptr;
  }

private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* rows_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  bool ready_ = false;
  std::thread thread_;
  TzbPassPart part_;
  TzbRead result_ = TzbRead::Failed;
};

// The movements and closings of every real goods item with rows in the period, nothing lying
// before it, in one pass over the ledger in walk order (goods, warehouse, date, id) instead of
// one statement. A large ledger is read in two parts of the goods codes at once, on two
// connections, when every warehouse counts. The pairs' sums are then summed per goods item into its work row, as the
// statement sums them (first per pair, then over the pairs in warehouse order). False, with
// nothing written, where a reading came out unusual (see TzbReadPart).
bool TzbPassMovements(const QString& op, const TStatWhere& rows, bool everyWarehouse) {
  const QString base = QLatin1String(kTzbPassRows) + rows.sql;
  const QVariantList params = QVariantList{kPseudoGoodsSn} + rows.params;
  auto raise = [](sqlite3_stmt* st) {
    throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))), QString::fromUtf8(sqlite3_sql(st)));
  };
  // Split at the middle goods code of the goods list, on a ledger large enough to pay for a
  // second connection, inside the outermost transaction alone. Where only some warehouses count,
  // most of the walk is skipped on the warehouse code and reading the pages weighs most: this
  // connection, which holds many of them already, reads alone.
  QString split;
  if (everyWarehouse && F_DataModule->txDepth == 1 && QueryNumber(QStringLiteral("select count(*) from (select 1 from tzb_goodslist "
                                                               "limit 100000)")) >= 100000)
    split = QueryScalar(QStringLiteral("select g_sn from tzb_goods order by g_sn limit 1 offset "
                                       "(select count(*)/2 from tzb_goods)"));
  std::vector<TzbPassPart> parts;
  TzbRead unusual = TzbRead::Done;
  {
    TCursor closing(QLatin1String(kTzbClosing), {qint64(0)});
    auto readHere = [&](const QString& cond, const QVariantList& extra) {
      TCursor c(base + cond + QLatin1String(kTzbPassOrder), params + extra);
      TzbPassPart part;
      const TzbRead r = TzbReadPart(c.statement(), closing.statement(), part);
      if (r == TzbRead::Failed) raise(c.statement());
      if (r == TzbRead::Unusual) unusual = r;
      parts.push_back(std::move(part));
    };
    if (split.isEmpty()) {
      readHere(QString(), {});
    } else {
      TzbHelperReader upper(sqlite3_db_filename(sqlite3_db_handle(closing.statement()), "main"),
                            base + QStringLiteral(" and l.g_sn>=?") + QLatin1String(kTzbPassOrder),
                            params + QVariantList{split});
      readHere(QStringLiteral(" and l.g_sn<?"), {split});
      if (unusual == TzbRead::Unusual) return false;
      TzbPassPart* got = upper.wait(&unusual);
      if (unusual == TzbRead::Unusual) return false;
      if (got)
        parts.push_back(std::move(*got));
      else
        readHere(QStringLiteral(" and l.g_sn>=?"), {split});
    }
    if (unusual == TzbRead::Unusual) return false;
  }
  // Each goods item's work row: its pairs' sums and closings summed in warehouse order.
  struct Out {
    const QByteArray* g_sn;
    TzbNum v[kTzbFigures + 2];
  };
  std::vector<Out> out;
  for (const TzbPassPart& part : parts) {
    std::vector<std::array<TzbSum, kTzbFigures + 2>> acc(part.goods.size());
    for (const TzbPair& p : part.pairs) {
      auto& a = acc[size_t(p.goods)];
      for (int f = 0; f < kTzbFigures; ++f) a[size_t(f)].add(p.fig[f]);
      a[kTzbFigures].add(p.kc);
      a[kTzbFigures + 1].add(p.kczje);
    }
    for (size_t g = 0; g < acc.size(); ++g) {
      Out o{&part.goods[g], {}};
      for (size_t f = 0; f < acc[g].size(); ++f) {
        if (acc[g][f].overflow) return false;
        o.v[f] = acc[g][f].value();
      }
      out.push_back(o);
    }
  }
  const QByteArray opUtf8 = op.toUtf8();
  TCursor ins(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                             "hz_glkc, hz_glkczje, a_name) values (?, null, 0, 0, ?, ?, ?, ?, ?, ?, ?)"),
              {QString(), 0, 0, 0, 0, 0, 0, op});
  sqlite3_stmt* st = ins.statement();
  for (const Out& o : out) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, o.g_sn->constData(), int(o.g_sn->size()), SQLITE_STATIC);
    for (int f = 0; f < kTzbFigures + 2; ++f) TzbBindNum(st, f + 2, o.v[f]);
    sqlite3_bind_text(st, 8, opUtf8.constData(), int(opUtf8.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) raise(st);
  }
  return true;
}

}  // namespace

void RunTzbSummary(TQuery& q, const TTzbFilter& f, bool periodOnly) {
  const QString op = Session().CurOperatorName;
  const QString start = StatPeriodStart(f.from);
  const QString end = StatPeriodEnd(f.to);
  const QString key = StatSearchText(f.key);

  // Movements of the period, warehouse and key, on the ledger row's own goods columns. With a
  // key, only goods whose current texts match can reach the result (the last statement tests
  // them), so the ledger is read by goods code for those goods alone. A period holding a large
  // share of the ledger (over a fifth) is read through the walk index in goods order, which sums
  // each goods item without sorting the period's rows (the unary + keeps the planner off the date
  // index).
  auto addKey = [&key, &f](TStatWhere& w, const QString& alias) {
    if (key.isEmpty()) return;
    TStatWhere g;  // goods codes of which some goods row matches the key
    AddKeyCond(g, TzbKeyColumns(QStringLiteral("g")), key, f.exact);
    w.add(alias + QStringLiteral(".g_sn in (select g.g_sn from tzb_goods g where 1=1") + g.sql + u')', g.params);
    AddKeyCond(w, TzbKeyColumns(alias), key, f.exact);
  };
  TStatWhere pairs;  // without the period: which goods and warehouses have a balance
  AddWarehouseCond(pairs, QStringLiteral("l.ck_sn"), f.warehouse);
  addKey(pairs, QStringLiteral("l"));

  Transaction t;
  ExecSql(QStringLiteral("delete from tzb_tzbhz where a_name=?"), {op});
  // Asked inside: the statements below rely on them.
  const bool nothingBefore = TzbNothingBefore(start);
  const bool wholeLedger = nothingBefore && TzbNothingAfter(end);
  TStatWhere rows;
  if (!wholeLedger)
    rows.add((StatPeriodIsLarge(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_kdrq"), start, end)
                  ? QStringLiteral("+")
                  : QString()) +
                 QStringLiteral("l.gl_kdrq between ? and ?"),
             {start, end});
  rows.sql += pairs.sql;
  rows.params += pairs.params;
  // Each row adds its share to the receipts and issues by its movement code and the sign of its
  // quantity, summed in one pass in goods order. A goods item whose rows add nothing still gets
  // its (zero) row: it marks the goods that moved in the period.
  const QString sums = TzbMovementSumsSql();
  if (nothingBefore && key.isEmpty() && TzbPassMovements(op, rows, pairs.sql.isEmpty())) {
    // Summed in the pass. With a key, the goods are few and read by their codes, and a pair's
    // closing row need not match the key: the statement below serves.
  } else if (nothingBefore) {
    // Nothing lies before the period: each goods item and warehouse with rows in the period is
    // one of the pairs that hold a balance, its opening is zero and its closing is its last walk
    // row up to the end. One pass in walk order gives each pair its movements and its pair, so
    // the ledger is read once, not once more for its pairs; the pairs of a goods item are summed
    // into its one work row (a fifth of the rows to write and to read back).
    ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                           "hz_glkc, hz_glkczje, a_name) select r.g_sn, null, 0, 0, sum(r.rksl), sum(r.rkzje), "
                           "sum(r.cksl), sum(r.ckzje), sum(coalesce(c.gl_kc,0)), sum(coalesce(c.gl_kczje,0)), ? "
                           "from (select l.g_sn as g_sn, ") +
                sums +
                QStringLiteral(", (select y.id from tzb_goodslist y where y.g_sn=l.g_sn and y.ck_sn=l.ck_sn and "
                               "y.gl_kdrq<=? order by y.gl_kdrq desc, y.id desc limit 1) as cid "
                               "from tzb_goodslist l where l.g_sn<>?") +
                rows.sql +
                QStringLiteral(" group by l.g_sn, l.ck_sn) r join tzb_goodslist c on c.id=r.cid "
                               "group by r.g_sn"),
            QVariantList{op, end, kPseudoGoodsSn} + rows.params);
  } else {
    // One work row per real goods item with rows in the period.
    ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                           "hz_glkc, hz_glkczje, a_name) select l.g_sn, null, 0, 0, ") +
                sums + QStringLiteral(", 0, 0, ? from tzb_goodslist l where l.g_sn<>?") + rows.sql +
                QStringLiteral(" group by l.g_sn"),
            QVariantList{op, kPseudoGoodsSn} + rows.params);
  }
  // Discount and round-off lines have no stock row of their own: the pseudo goods item's
  // purchase amounts are its receipts and its sales amounts its issues, and both make its
  // closing value.
  ExecSql(QStringLiteral("insert into tzb_tzbhz (g_sn, ck_sn, hz_kc, hz_kczje, hz_rksl, hz_rkzje, hz_cksl, hz_ckzje, "
                         "hz_glkc, hz_glkczje, a_name) select m.g_sn, m.ck_sn, 0, 0, 0, "
                         "case when m.fl='cj' then m.s_je else 0 end, 0, case when m.fl='xs' then m.s_je else 0 end, 0, "
                         "case when m.fl='cj' then m.s_je else m.a_je end, ? from (select l.g_sn as g_sn, "
                         "l.ck_sn as ck_sn, lower(l.gl_flag) as fl, case when coalesce(l.gl_sl,0)>0 then 1 "
                         "when coalesce(l.gl_sl,0)<0 then -1 else 0 end as sg, sum(coalesce(l.gl_je,0)) as s_je, "
                         "sum(abs(coalesce(l.gl_je,0))) as a_je from tzb_goodslist l where l.g_sn=?") +
              rows.sql + QStringLiteral(" group by l.g_sn, l.ck_sn, fl, sg) m where m.fl in ('cj','xs')"),
          QVariantList{op, kPseudoGoodsSn} + rows.params);
  // Where nothing lies before the period, the balances came with the movements (with 统计本期
  // too: every goods item with a balance has rows in the period).
  if (!nothingBefore && periodOnly) {
    // Only the goods with rows in the period (those the movements gave a work row), but each
    // with all its warehouses: a warehouse where the goods did not move still holds its stock
    // at both ends of the period.
    TStatWhere goods;
    goods.add(QStringLiteral("l.g_sn in (select w.g_sn from tzb_tzbhz w where w.a_name=?)"), {op});
    TzbInsertBalances(op, pairs, start, end, goods);
  } else if (!nothingBefore) {
    TzbInsertBalances(op, pairs, start, end);
  }
  t.commit();

  OpenTzbSummaryRows(q, f, op, key);
}

void OpenTzbSummaryRows(TQuery& q, const TTzbFilter& f, const QString& op, const QString& key) {
  TStatWhere goods;
  AddKeyCond(goods, TzbKeyColumns(QStringLiteral("g")), key, f.exact);
  AddClassCond(goods, QStringLiteral("g.gc_sn"), f.classSn);
  const QString diff = f.costMode
                           ? QStringLiteral("s.gl_kc+s.rksl-s.cksl-s.glkc as cesl, s.gl_kczje+s.rkzje-s.ckzje-s.glkczje as ceje")
                           : QStringLiteral("0 as cesl, 0 as ceje");
  OpenQuery(q,
            QStringLiteral("select s.g_sn, s.gl_kc, s.gl_kczje, s.rksl, s.rkzje, s.cksl, s.ckzje, s.glkc, s.glkczje, ") + diff +
                QStringLiteral(", gc.gc_name, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, g.hj_name from "
                               "(select w.g_sn as g_sn, sum(w.hz_kc) as gl_kc, sum(w.hz_kczje) as gl_kczje, "
                               "sum(w.hz_rksl) as rksl, sum(w.hz_rkzje) as rkzje, sum(w.hz_cksl) as cksl, "
                               "sum(w.hz_ckzje) as ckzje, sum(w.hz_glkc) as glkc, sum(w.hz_glkczje) as glkczje "
                               "from tzb_tzbhz w where w.a_name=? group by w.g_sn) s "
                               "join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=s.g_sn) "
                               "left join tzb_goodsclass gc on gc.id=(select min(c2.id) from tzb_goodsclass c2 "
                               "where c2.gc_sn=g.gc_sn) where 1=1") +
                goods.sql + QStringLiteral(" order by s.g_sn"),
            QVariantList{op} + goods.params);
}

QString TzbMovementSumsSql() {
  return QStringLiteral("sum(") + TzbRowCase(kTzbRksl) + QStringLiteral(") as rksl, sum(") + TzbRowCase(kTzbRkzje) +
         QStringLiteral(") as rkzje, sum(") + TzbRowCase(kTzbCksl) + QStringLiteral(") as cksl, sum(") +
         TzbRowCase(kTzbCkzje) + QStringLiteral(") as ckzje");
}

bool TzbShowsDifference(const TTzbFilter& f) { return f.costMode && IsTrueText(Session().StockSummaryShowsDifference); }
