/*
 * Builds the SQL of three ledger views piece by piece and opens it on the caller's query, walks
 * the partners of a side for a recalculation, and decides whether a document may be settled.
 * sideOf turns the side into table names, column names and codes, so one text serves customers and
 * suppliers. Values travel with the piece of text that holds their placeholders, so a piece and
 * its values have to move together. lastRows supplies the balances at the edges of a period, and
 * partners the partner table as the operator may see it. The recalculation runs in one
 * transaction.
 */
#include "receivables/mgmtlogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/balances.h"
#include "receivables/settlelogic.h"

#include "receivables/sqltext.h"
#include "base/sqlname.h"

#include <QVariantList>

namespace {

// table, key, name and forbid are pasted into the SQL as identifiers, so they must stay fixed
// texts from sideOf; type, the kinds and the flags are bound as values.
struct Side {
  bool customer;
  QString type, table, key, name, forbid;
  QString dueKind, paidKind, outFlag, backFlag;
  QString word;  // 收 / 付
};

// Anything other than "kh" counts as the supplier side; an unknown text raises no error.
Side sideOf(const QString& side) {
  const bool c = side == QLatin1String("kh");
  // Filled by position: nearly all members are QString, so a changed order in Side still compiles
  // and quietly swaps columns.
  return {c,
          c ? QStringLiteral("kh") : QStringLiteral("ghs"),
          c ? QStringLiteral("tzb_khxx") : QStringLiteral("tzb_ghsxx"),
          c ? QStringLiteral("kh_sn") : QStringLiteral("ghs_sn"),
          c ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"),
          c ? QStringLiteral("kh_forbid") : QStringLiteral("ghs_forbid"),
          c ? QStringLiteral("YS") : QStringLiteral("YF"),
          c ? QStringLiteral("SK") : QStringLiteral("FK"),
          c ? QStringLiteral("xs") : QStringLiteral("cj"),
          c ? QStringLiteral("xt") : QStringLiteral("ct"),
          c ? QStringLiteral("收") : QStringLiteral("付")};
}

using MgmtSql = TSqlText;

// Year first and zero-padded, so comparing as text agrees with comparing as dates. An invalid date
// gives an empty text.
QString mgmtDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString endOf(const QDate& d) { return DayEndText(mgmtDay(d)); }

// The partners the operator may see, as a table expression named alias.
void partners(MgmtSql& s, const Side& k, const QString& alias) {
  // The restricted form binds the operator's key for the placeholder in WarehouseOperatorCond, so
  // this must be called exactly where the table stands in the statement. It already leaves out
  // disabled partners; the plain table still contains them.
  if (PartiesRestrictedToWarehouse())
    s(QStringLiteral("(select * from %1 where coalesce(%2,0)=0 and (ck_sn='-1' or ck_sn in "
                     "(select ck_sn from tzb_ckxx where %4))) %3")
          .arg(k.table, k.forbid, alias, WarehouseOperatorCond()),
      {Session().CurOperatorSn});
  else
    s(k.table + QStringLiteral(" ") + alias);
}

// The last ledger row of each partner before (or up to) a moment, with optional handler and
// partner restrictions.
void lastRows(MgmtSql& s, const Side& k, const QString& name, const QString& cmp, const QString& moment,
              const QString& clerkSn, bool partnerFiltered, const QString& partnerSn) {
  // Ranks the rows of each partner newest first, the higher id winning when two share a moment:
  // ids 5 and 9 both dated 1 March, with a bound after that, give id 9. The text is one named
  // subquery; "with" and the commas between subqueries are written by the caller.
  s(name + QStringLiteral(" as (select k_ghskh, id, k_rq, k_ljje, gl_djh, k_note from (select y.k_ghskh, y.id, y.k_rq, "
                          "y.k_ljje, y.gl_djh, y.k_note, row_number() over (partition by y.k_ghskh order by y.k_rq desc, "
                          "y.id desc) as rn from tzb_ysyfk y where y.k_type=? and y.k_rq ") +
        cmp + QStringLiteral(" ?"),
    {k.type, moment});
  // Filtered before the ranking, so the result is the last row with this handler, carrying the
  // partner's running balance at that row. Any text that isn't empty is taken as a key, "-1" too.
  if (!clerkSn.isEmpty()) s(QStringLiteral(" and y.u_sn=?"), {clerkSn});
  if (partnerFiltered) s(QStringLiteral(" and y.k_ghskh=?"), {partnerSn});
  s(QStringLiteral(") where rn=1)"));
}

// Number or note containing the text, when there is one.
void textFilter(MgmtSql& s, const QString& numberCol, const QString& noteCol, const QString& text, const char* joiner = " and ") {
  // Without a text not even the joiner is added, so a caller may pass " where " for a select that
  // has no condition yet.
  if (text.isEmpty()) return;
  s(QString::fromLatin1(joiner) + LikeAnyCond({numberCol, noteCol}), {LikeContains(text), LikeContains(text)});
}

// Empty and "-1" both mean no handler filter.
bool allClerks(const TMgmtFilter& f) { return f.clerkSn.isEmpty() || f.clerkSn == QLatin1String("-1"); }

QString key(const TMgmtFilter& f) { return SanitizeText(f.text.trimmed()); }

void open(TQuery& q, const MgmtSql& s) { OpenQuery(q, s.text, s.params); }

// Amounts are doubles, so a balance within this distance of 0 counts as 0, whichever its sign.
constexpr double kEps = 0.000000001;

}  // namespace

// Joins two selects: an opening row per partner and the ledger rows of the period. The balance at
// the end of the period, from lu, decides for both whether hideZero drops the partner.
void OpenLedgerView(TQuery& q, const QString& side, const TMgmtFilter& f) {
  const Side k = sideOf(side);
  const QString S = mgmtDay(f.from), E = endOf(f.to), K = key(f);
  const QString opening = k.customer ? QStringLiteral("期初应收") : QStringLiteral("期初应付");
  MgmtSql s;
  s(QStringLiteral("with "));
  lastRows(s, k, QStringLiteral("lb"), QStringLiteral("<"), S, {}, false, {});
  s(QStringLiteral(", "));
  lastRows(s, k, QStringLiteral("lu"), QStringLiteral("<="), E, {}, false, {});
  s(QStringLiteral(" "));
  // The running balance belongs to the partner and not to a handler, so with a handler filter
  // there is no opening row to show.
  if (allClerks(f)) {
    // The last row before the period becomes the opening row: a balance of 500 shows as 500 in
    // k_qcje and k_ljje with 0 due and paid. The caption also fills k_djlx, so that column holds
    // no kind code here.
    s(QStringLiteral("select lb.id as id, lb.k_ghskh as k_ghskh, p.%1 as %1, '' as gl_djh, ? as k_rq, ? as k_fkfs, "
                     "? as k_djtxt, lb.k_ljje as k_qcje, 0 as k_yfje, 0 as k_sfje, lb.k_ljje as k_ljje, '' as u_name, "
                     "'' as k_note, 0 as k_yhje, 1 as k_flag, ? as k_type, ? as k_djlx, '' as u_sn, '' as a_name, "
                     "0 as part from lb join ")
          .arg(k.name),
      {S, opening, opening, k.type, opening});
    partners(s, k, QStringLiteral("p"));
    s(QStringLiteral(" on p.%1=lb.k_ghskh where coalesce(p.%2,0)=0").arg(k.key, k.forbid));
    if (f.partnerFiltered) s(QStringLiteral(" and lb.k_ghskh=?"), {f.partnerSn});
    // The test looks at the end of the period: a partner opening at 0 and closing at 300 keeps its
    // opening row, one opening at 300 and closing at 0 loses it.
    if (f.hideZero)
      s(QStringLiteral(" and lb.k_ghskh in (select y.k_ghskh from tzb_ysyfk y join lu on lu.k_ghskh=y.k_ghskh and "
                       "y.k_rq=lu.k_rq where y.k_type=? and abs(coalesce(y.k_ljje,0))>?)"),
        {k.type, kEps});
    // union drops equal rows; part differs between the halves, so an opening row can't merge with
    // a ledger row.
    s(QStringLiteral(" union "));
  }
  // Columns must follow the order of the opening select. The aliases are repeated because with a
  // handler filter this select stands alone and names the result, which the order by relies on.
  s(QStringLiteral("select y.id as id, y.k_ghskh as k_ghskh, p.%1 as %1, y.gl_djh as gl_djh, y.k_rq as k_rq, "
                   "y.k_fkfs as k_fkfs, y.k_djtxt as k_djtxt, y.k_qcje as k_qcje, y.k_yfje as k_yfje, y.k_sfje as k_sfje, "
                   "y.k_ljje as k_ljje, u.u_name as u_name, y.k_note as k_note, y.k_yhje as k_yhje, y.k_flag as k_flag, "
                   "y.k_type as k_type, y.k_djlx as k_djlx, y.u_sn as u_sn, y.a_name as a_name, 1 as part")
        .arg(k.name));
  s(QStringLiteral(" from tzb_ysyfk y join "));
  partners(s, k, QStringLiteral("p"));
  s(QStringLiteral(" on p.%1=y.k_ghskh join tzb_user u on u.u_sn=y.u_sn where y.k_type=? and y.k_rq>=? and y.k_rq<=? "
                   "and coalesce(p.%2,0)=0")
        .arg(k.key, k.forbid),
    {k.type, S, E});
  if (!allClerks(f)) s(QStringLiteral(" and y.u_sn=?"), {f.clerkSn});
  if (f.partnerFiltered) s(QStringLiteral(" and y.k_ghskh=?"), {f.partnerSn});
  // Narrows the ledger rows alone; opening rows stay, whatever text is searched for.
  textFilter(s, QStringLiteral("y.gl_djh"), QStringLiteral("y.k_note"), K);
  if (f.hideZero)
    s(QStringLiteral(" and y.k_ghskh in (select k_ghskh from lu where abs(coalesce(k_ljje,0))>?)"), {kEps});
  // The opening row carries the bare start day, and part puts it ahead of a ledger row with the
  // same k_rq.
  s(QStringLiteral(" order by k_ghskh, k_rq, part, id"));
  open(q, s);
}

// Closing is due plus opening minus paid: opening 200, due 500 and paid 300 give 400. ob holds the
// opening balances, mv the sums of the period, and lb the balances of partners that had no
// movement.
void OpenSummaryView(TQuery& q, const QString& side, const TMgmtFilter& f) {
  const Side k = sideOf(side);
  const QString S = mgmtDay(f.from), E = endOf(f.to), K = key(f);
  // Starts with its own comma and is empty for suppliers. Both halves of the union insert it,
  // which keeps their columns equal in number.
  const QString extra = k.customer ? QStringLiteral(", p.kh_tele as kh_tele, p.kh_address as kh_address") : QString();
  MgmtSql s;
  s(QStringLiteral("with "));
  // "-1" has to become an empty text here, because lastRows would otherwise look for a handler
  // with that key.
  lastRows(s, k, QStringLiteral("ob"), QStringLiteral("<"), S, allClerks(f) ? QString() : f.clerkSn, f.partnerFiltered,
           f.partnerSn);
  s(QStringLiteral(", "));
  lastRows(s, k, QStringLiteral("lb"), QStringLiteral("<"), S, {}, f.partnerFiltered, f.partnerSn);
  s(QStringLiteral(", mv as (select y.k_ghskh, sum(coalesce(y.k_yfje,0)) as yfje, sum(coalesce(y.k_sfje,0)) as sfje "
                   "from tzb_ysyfk y join "));
  partners(s, k, QStringLiteral("p"));
  s(QStringLiteral(" on p.%1=y.k_ghskh where y.k_type=? and y.k_rq>=? and y.k_rq<=? and coalesce(p.%2,0)=0")
        .arg(k.key, k.forbid),
    {k.type, S, E});
  if (!allClerks(f)) s(QStringLiteral(" and y.u_sn=?"), {f.clerkSn});
  if (f.partnerFiltered) s(QStringLiteral(" and y.k_ghskh=?"), {f.partnerSn});
  textFilter(s, QStringLiteral("y.gl_djh"), QStringLiteral("y.k_note"), K);
  // The outer select lets the conditions and the order use wfje by name over both halves. The left
  // join to ob keeps partners without an earlier row, opening at 0.
  s(QStringLiteral(" group by y.k_ghskh) select * from (select mv.k_ghskh as k_ghskh, p.%1 as %1%2, "
                   "coalesce(ob.k_ljje,0) as qcje, mv.yfje as yfje, mv.sfje as sfje, "
                   "mv.yfje+coalesce(ob.k_ljje,0)-mv.sfje as wfje from mv join ")
        .arg(k.name, extra));
  partners(s, k, QStringLiteral("p"));
  s(QStringLiteral(" on p.%1=mv.k_ghskh left join ob on ob.k_ghskh=mv.k_ghskh").arg(k.key));
  // Adds partners that have an earlier ledger row but none in the period; one with no ledger row
  // at all stays out. The not exists test ignores the text filter, so a partner whose movements
  // merely failed that filter isn't listed as having none.
  if (allClerks(f) && f.allPartners) {
    s(QStringLiteral(" union select lb.k_ghskh, p.%1%2, lb.k_ljje, 0, 0, lb.k_ljje from lb join ").arg(k.name, extra));
    partners(s, k, QStringLiteral("p"));
    s(QStringLiteral(" on p.%1=lb.k_ghskh where not exists (select 1 from tzb_ysyfk y where y.k_type=? and "
                     "y.k_ghskh=lb.k_ghskh and y.k_rq>=? and y.k_rq<=?)")
          .arg(k.key),
      {k.type, S, E});
  }
  s(QStringLiteral(")"));
  if (f.hideZero) s(QStringLiteral(" where abs(wfje)>?"), {kEps});
  s(QStringLiteral(" order by k_ghskh"));
  open(q, s);
}

// pp collects the partners with goods lines or registrations in the period, and each of the four
// selects joins it, so opening and closing rows appear just for these partners. Handler and text
// filters don't narrow pp.
void OpenDetailView(TQuery& q, const QString& side, const TMgmtFilter& f) {
  const Side k = sideOf(side);
  const QString S = mgmtDay(f.from), E = endOf(f.to), K = key(f);
  const QString prev = k.customer ? QStringLiteral("上期应收") : QStringLiteral("上期应付");
  const QString last = k.customer ? QStringLiteral("期末应收") : QStringLiteral("期末应付");
  const QString out = k.customer ? QStringLiteral("商品销售") : QStringLiteral("采购进货");
  const QString back = k.customer ? QStringLiteral("顾客退货") : QStringLiteral("采购退货");
  const QString due = k.customer ? QStringLiteral("应收款") : QStringLiteral("应付款");
  const QString paid = k.customer ? QStringLiteral("收款") : QStringLiteral("付款");
  MgmtSql s;
  s(QStringLiteral("with pp as (select ghs_sn as k_ghskh from tzb_goodslist where gl_flag in (?,?) and gl_kdrq>=? "
                   "and gl_kdrq<=?"),
    {k.outFlag, k.backFlag, S, E});
  if (f.partnerFiltered) s(QStringLiteral(" and ghs_sn=?"), {f.partnerSn});
  // union leaves each partner once in pp; a repeated partner would multiply the rows joined to it.
  s(QStringLiteral(" union select k_ghskh from tzb_ysyfk where k_type=? and k_djlx in (?,?) and k_rq>=? and k_rq<=?"),
    {k.type, k.dueKind, k.paidKind, S, E});
  if (f.partnerFiltered) s(QStringLiteral(" and k_ghskh=?"), {f.partnerSn});
  s(QStringLiteral("), "));
  lastRows(s, k, QStringLiteral("lb"), QStringLiteral("<"), S, {}, f.partnerFiltered, f.partnerSn);
  s(QStringLiteral(", "));
  lastRows(s, k, QStringLiteral("lu"), QStringLiteral("<="), E, {}, f.partnerFiltered, f.partnerSn);
  // Fillers for the goods columns in rows that aren't goods lines. Order and number must match the
  // columns from g_sn to gl_taxje in the goods select.
  const QString blank = QStringLiteral("'' as g_sn, '' as g_name, '' as gg_name, '' as color_name, '' as dw_name, "
                                       "0 as gl_dj, 0 as gl_dzl, 0 as gl_sl, 0 as gl_je, 0 as gl_tax, 0 as gl_taxdj, 0 as gl_taxje");
  // Call it after the select list and before any where: partners may bind a value at this point,
  // and the text ends inside a join condition.
  auto from = [&](const QString& rows, const QString& partnerCol) {
    s(QStringLiteral(" from ") + rows + QStringLiteral(" join pp on pp.k_ghskh=") + partnerCol + QStringLiteral(" join "));
    partners(s, k, QStringLiteral("p"));
    s(QStringLiteral(" on p.%1=%2 and coalesce(p.%3,0)=0").arg(k.key, partnerCol, k.forbid));
  };
  // Opening rows.
  s(QStringLiteral(" select 0 as id, lb.k_ghskh as k_ghskh, p.%1 as %1, ? as k_rq, '' as gl_djh, ? as djlx, %2, "
                   "lb.k_ljje as gl_zje, '' as u_name, '' as a_name, '' as gl_bz, 1 as part")
        .arg(k.name, blank),
    {S, prev});
  // Inner join: a partner without a ledger row before the period gets no opening row.
  from(QStringLiteral("lb"), QStringLiteral("lb.k_ghskh"));
  // Registrations of the period.
  s(QStringLiteral(" union select y.id, y.k_ghskh, p.%1, y.k_rq, y.gl_djh, case when y.k_djlx=? then ? else ? end, %2, "
                   "case when y.k_djlx=? then y.k_yfje else -y.k_sfje end, u.u_name, y.a_name, y.k_note, 2")
        .arg(k.name, blank),
    {k.dueKind, due, paid, k.dueKind});
  // Amounts are signed in the select above: a due of 500 shows as 500, a payment of 300 as -300.
  from(QStringLiteral("tzb_ysyfk y"), QStringLiteral("y.k_ghskh"));
  s(QStringLiteral(" join tzb_user u on u.u_sn=y.u_sn where y.k_type=? and y.k_djlx in (?,?) and y.k_rq>=? and y.k_rq<=?"),
    {k.type, k.dueKind, k.paidKind, S, E});
  if (!allClerks(f)) s(QStringLiteral(" and y.u_sn=?"), {f.clerkSn});
  textFilter(s, QStringLiteral("y.gl_djh"), QStringLiteral("y.k_note"), K);
  // Goods lines of the period.
  s(QStringLiteral(" union select g.id, g.ghs_sn, p.%1, g.gl_kdrq, g.gl_djh, case when g.gl_flag=? then ? else ? end, "
                   "g.g_sn, g.g_name, g.gg_name, g.color_name, g.dw_name, g.gl_dj, g.gl_dzl, g.gl_sl, g.gl_je, g.gl_tax, "
                   "g.gl_taxdj, g.gl_taxje, g.gl_zje, g.u_name, g.a_name, g.gl_bz, 2")
        .arg(k.name),
    {k.outFlag, out, back});
  // ghs_sn holds the partner key for sales too, so it is matched with kh_sn on the customer side.
  from(QStringLiteral("tzb_goodslist g"), QStringLiteral("g.ghs_sn"));
  s(QStringLiteral(" where g.gl_flag in (?,?) and g.gl_kdrq>=? and g.gl_kdrq<=?"), {k.outFlag, k.backFlag, S, E});
  if (!allClerks(f)) s(QStringLiteral(" and g.u_name=?"), {f.clerkName});
  textFilter(s, QStringLiteral("g.gl_djh"), QStringLiteral("g.gl_bz"), K);
  // Closing rows.
  s(QStringLiteral(" union select lu.id, lu.k_ghskh, p.%1, ?, '', ?, %2, lu.k_ljje, '', '', '', 3").arg(k.name, blank),
    {DayEndText(mgmtDay(f.to)), last});
  from(QStringLiteral("lu"), QStringLiteral("lu.k_ghskh"));
  // This select has no where yet, so the filter brings its own.
  textFilter(s, QStringLiteral("lu.gl_djh"), QStringLiteral("lu.k_note"), K, " where ");
  // Within a partner, date comes first and part settles ties: 1 opening, 2 movements, 3 closing.
  s(QStringLiteral(" order by k_ghskh, k_rq, part, id"));
  open(q, s);
}

bool RecalcPartners(const QString& side, bool partnerFiltered, const QString& partnerSn, const QDate& from,
                    QString* error) {
  return RecalcSidePartners(side, partnerFiltered, partnerSn, from, RecalcPartnerBalances, error);
}

bool RecalcSidePartners(const QString& side, bool partnerFiltered, const QString& partnerSn, const QDate& from,
                        const TPartnerRecalc& recalc, QString* error) {
  const Side k = sideOf(side);
  // Refused before the transaction opens, so nothing has been touched. error must point to a
  // string.
  if (partnerFiltered && partnerSn.isEmpty()) {
    *error = QStringLiteral("请选择") + (k.customer ? QStringLiteral("客户") : QStringLiteral("供货商")) + QStringLiteral("！");
    return false;
  }
  const QString start = mgmtDay(from);
  // One transaction around the whole walk: if recalc throws for one partner, the commit is skipped
  // for all of them.
  Transaction tx;
  if (partnerFiltered) {
    recalc(partnerSn, k.type, start);
  } else {
    TQuery q;
    OpenQuery(q, QStringLiteral("select %1 from %2 order by id").arg(k.key, k.table));
    for (q.first(); !q.eof(); q.next()) recalc(q.text(k.key), k.type, start);
  }
  tx.commit();
  return true;
}

// Tests the prefix, then the amounts of the row, and asks OutstandingAmount last, when the row
// still looks open. Sales must have something left above 0, returns something below 0: a sale with
// due 500 and paid 500 is refused, a return with due -200 and paid 0 goes on to the second test.
QString SettleRefusal(const QString& side, const QString& docNo, double rowDue, double rowPaid) {
  const bool c = side == QLatin1String("kh");
  const QString p = docNo.left(2).toUpper();
  const QString nothing = c ? QStringLiteral("该单据不欠款，不需要收款！") : QStringLiteral("该单据不欠款，不需要付款！");
  const bool sale = p == (c ? QLatin1String("XS") : QLatin1String("CJ"));
  const bool ret = p == (c ? QLatin1String("XT") : QLatin1String("CT"));
  if (!sale && !ret)
    return c ? QStringLiteral("只能对销售单或退货单进行收款！") : QStringLiteral("只能对采购单或采购退货单进行付款！");
  if (sale) {
    if (rowPaid >= rowDue) return nothing;
    if (OutstandingAmount(side, docNo) <= kEps) return nothing;
  } else {
    if (rowPaid <= rowDue) return nothing;
    if (OutstandingAmount(side, docNo) >= -kEps) return nothing;
  }
  return {};
}
