#include "shell/settle.h"

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "ledger/outsourcingpost.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/adminrights.h"
#include "shell/backup.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace {

const QString kCarried = QStringLiteral("数据结算结转");

// One summary item. `from` is the filtered header set with ?1 for the cut-off; lines
// are matched on `key`. qty/amt are summed over the lines when the flag says so, else over
// the headers; an empty expression stores 0.
struct SummaryItem {
  const char* name;
  const char* from;
  const char* key;
  const char* lines;
  const char* qty;
  bool qtyOnLines;
  const char* amt;
  bool amtOnLines;
};

// Open business is not history. Before anything is counted or deleted, the run lists in a
// scratch table of its connection the documents up to the cut-off that something still open
// names: they stay, with their lines, and stay out of the summary. Each rule reads what the
// rules before it kept ("?1" is the cut-off throughout):
// - an approved sale with goods still to issue, a receipt with goods still to stock in: their
//   rests could never move without them;
// - a sale or receipt that a return not settled by this run names (pending, a draft, or dated
//   after the cut-off and so cancellable and approved again): the return's limit and source
//   checks read the source's lines and the approved returns against it;
// - the returns, issues and stock-ins that name a kept sale or receipt: what may still be
//   returned, issued or stocked in of it is what they have not taken yet;
// - an order with goods still to deliver or arrive, or named by a sale or receipt that stays;
// - a requisition that a department return not settled names (its lines hold what came back);
// - an outsourcing order with products still to receive or material still at its processor,
//   or named by a receipt or material adjustment that stays; the receipts and adjustments
//   that name a kept order (what the processor holds reads them).
#define QW_KEPT(kind) "(select no from temp.qw_settle_kept where kind='" kind "')"
#define QW_SETTLED(h, status, date) "coalesce(" h "." status ",0)=1 and " h "." date "<=?1"
const char* const kKeepRules[] = {
    "select 'XS', s.gl_djh from tzb_lsxsd s where " QW_SETTLED("s", "ls_status", "ls_xsrq")
    " and coalesce(s.ls_crk,1)=0 and exists (select 1 from tzb_lsxssp o where o.gl_djh=s.gl_djh and "
    "coalesce(o.ls_sl,0)>coalesce(o.ls_cksl,0)+coalesce(o.ls_qxsl,0)+0.000000001)",
    "select 'XS', n.gl_djh2 from tzb_xsthsp n where coalesce(n.gl_djh2,'')<>'' and not exists (select 1 from tzb_xsthd h "
    "where h.gl_djh=n.gl_djh and " QW_SETTLED("h", "th_status", "th_xsrq") ")",
    "select 'CJ', r.j_sn from tzb_jhd r where " QW_SETTLED("r", "j_status", "j_jhrq")
    " and coalesce(r.j_crk,1)=0 and exists (select 1 from tzb_jhsp o where o.j_sn=r.j_sn and "
    "coalesce(o.jh_sl,0)>coalesce(o.jh_rksl,0)+coalesce(o.jh_qxsl,0)+0.000000001)",
    "select 'CJ', n.gl_djh2 from tzb_thsp n where coalesce(n.gl_djh2,'')<>'' and not exists (select 1 from tzb_thd h "
    "where h.gl_djh=n.gl_djh and " QW_SETTLED("h", "th_status", "th_thrq") ")",
    "select 'XT', n.gl_djh from tzb_xsthsp n where n.gl_djh2 in " QW_KEPT("XS"),
    "select 'CT', n.gl_djh from tzb_thsp n where n.gl_djh2 in " QW_KEPT("CJ"),
    "select 'CK', n.gl_djh from tzb_cksp n where n.gl_djh2 in " QW_KEPT("XS"),
    "select 'RK', n.gl_djh from tzb_rksp n where n.j_sn in " QW_KEPT("CJ"),
    "select 'XD', o.gl_djh from tzb_xssp o where coalesce(o.ls_dhbz,0)=0 and coalesce(o.ls_sl,0)>coalesce(o.ls_cksl,0)+"
    "0.000000001 and exists (select 1 from tzb_xsd d where d.gl_djh=o.gl_djh and coalesce(d.ls_status,0)=1)",
    "select 'XD', o.gl_djh from tzb_xssp o join tzb_lsxssp l on l.id3=o.id2 and l.g_sn=o.g_sn where not exists (select "
    "1 from tzb_lsxsd h where h.gl_djh=l.gl_djh and " QW_SETTLED("h", "ls_status", "ls_xsrq")
    " and h.gl_djh not in " QW_KEPT("XS") ")",
    "select 'CD', o.gl_djh from tzb_cgsp o where coalesce(o.jh_qxsl,0)=0 and coalesce(o.jh_sl,0)>coalesce(o.jh_rksl,0)+"
    "0.000000001 and exists (select 1 from tzb_cgd d where d.gl_djh=o.gl_djh and coalesce(d.j_status,0)=1)",
    "select 'CD', o.gl_djh from tzb_cgsp o join tzb_jhsp l on l.id3=o.id2 and l.g_sn=o.g_sn where not exists (select "
    "1 from tzb_jhd h where h.j_sn=l.j_sn and " QW_SETTLED("h", "j_status", "j_jhrq")
    " and h.j_sn not in " QW_KEPT("CJ") ")",
    "select 'LY', n.gl_djh2 from tzb_bmlysp n where n.gl_djh like 'LT%' and coalesce(n.gl_djh2,'')<>'' and not exists "
    "(select 1 from tzb_bmlyd h where h.gl_djh=n.gl_djh and " QW_SETTLED("h", "ly_status", "ly_rq") ")",
    // The processor's side: products not all received (nor their rest returned), material held.
    "select 'WF', w.gl_djh from tzb_wfjgd w where coalesce(w.wf_status,0)=1 and coalesce(w.wf_shsl,0)+"
    "coalesce(w.wf_thsl,0)<coalesce(w.wf_sl,0)-0.000000001",
    "select 'WF', p.gl_djh from tzb_wfjgdpl p where coalesce(p.pl_note,'')<>'-99' and exists (select 1 from tzb_wfjgd w "
    "where w.gl_djh=p.gl_djh and coalesce(w.wf_status,0)=1) and %HELD%>0.000001",
    "select 'WF', s.gl_djh2 from tzb_wfshd s where coalesce(s.gl_djh2,'')<>'' and not (" QW_SETTLED("s", "ws_status", "ws_shrq") ")",
    "select 'WF', a.gl_djh2 from tzb_wftzdpl a where coalesce(a.gl_djh2,'')<>'' and not exists (select 1 from tzb_wftzd h "
    "where h.gl_djh=a.gl_djh and " QW_SETTLED("h", "wt_status", "wt_rq") ")",
    "select 'WS', s.gl_djh from tzb_wfshd s where s.gl_djh2 in " QW_KEPT("WF"),
    "select 'WT', a.gl_djh from tzb_wftzdpl a where a.gl_djh2 in " QW_KEPT("WF"),
    // A processing order whose products are not all received nor scrapped, or that a receipt
    // not settled names: its receipts take the rest into the current stock.
    "select 'JG', l.gl_djh from tzb_scjgdlb l where coalesce(l.jg_sl,0)>coalesce(l.jg_rksl,0)+coalesce(l.jg_bfsl,0)+"
    "0.000000001 and exists (select 1 from tzb_scjgd h where h.gl_djh=l.gl_djh and coalesce(h.jg_status,0)=1)",
    "select 'JG', n.gl_djh2 from tzb_jgrksp n where coalesce(n.gl_djh2,'')<>'' and not exists (select 1 from tzb_jgrkd h "
    "where h.gl_djh=n.gl_djh and " QW_SETTLED("h", "sc_status", "sc_rq") ")",
    // A production return takes back goods made in its warehouse: the return's picker offers a
    // goods while an approved production receipt of it there stands. The latest one up to the
    // cut-off of each goods and warehouse stays for it.
    "select 'SC', (select h2.gl_djh from tzb_scrkd h2 join tzb_scrksp l2 on l2.gl_djh=h2.gl_djh where h2.gl_djh like 'SC%' "
    "and " QW_SETTLED("h2", "sc_status", "sc_rq") " and l2.g_sn=l.g_sn and h2.ck_sn=h.ck_sn order by h2.sc_rq desc, h2.id "
    "desc limit 1) from tzb_scrksp l join tzb_scrkd h on h.gl_djh=l.gl_djh where h.gl_djh like 'SC%' and "
    QW_SETTLED("h", "sc_status", "sc_rq") " group by l.g_sn, h.ck_sn",
};

void ListKeptDocuments(const QString& cutoff) {
  ExecSql(QStringLiteral("create temp table if not exists qw_settle_kept (kind text, no text)"));
  ExecSql(QStringLiteral("delete from temp.qw_settle_kept"));
  const QString held =
      OutsourcingMaterialHeldSql(QStringLiteral("p.gl_djh"), QStringLiteral("p.g_sn"), QStringLiteral("p.pl_gsn"));
  for (const char* rule : kKeepRules) {
    const QString select = QString::fromUtf8(rule).replace(QStringLiteral("%HELD%"), held);
    // Every rule binds the cut-off once as ?1, whether or not it reads it.
    ExecSql(QStringLiteral("insert into temp.qw_settle_kept (kind, no) select * from (") + select +
                QStringLiteral(") where ?1 is not null"),
            {cutoff});
  }
}

void DropKeptDocuments() { ExecSql(QStringLiteral("drop table if exists temp.qw_settle_kept")); }

// Approved means status 1; every date column is compared as text with the cut-off.
const SummaryItem kItems[] = {
    {"采购进货单", "tzb_jhd where coalesce(j_status,0)=1 and j_jhrq<=?1 and j_sn not in " QW_KEPT("CJ"), "j_sn", "tzb_jhsp", "jh_sl", true, "j_yfje", false},
    {"采购退货单", "tzb_thd where coalesce(th_status,0)=1 and th_thrq<=?1 and gl_djh not in " QW_KEPT("CT"), "gl_djh", "tzb_thsp", "th_sl", true, "-th_yfje", false},
    {"商品销售单", "tzb_lsxsd where coalesce(ls_status,0)=1 and ls_xsrq<=?1 and gl_djh not in " QW_KEPT("XS"), "gl_djh", "tzb_lsxssp", "ls_sl", true, "ls_yfje", false},
    {"顾客退货单", "tzb_xsthd where coalesce(th_status,0)=1 and th_xsrq<=?1 and gl_djh not in " QW_KEPT("XT"), "gl_djh", "tzb_xsthsp", "th_sl", true, "-th_yfje", false},
    {"商品入库单", "tzb_rkd where coalesce(rk_status,0)=1 and rk_rq<=?1 and gl_djh not in " QW_KEPT("RK"), "gl_djh", "tzb_rksp", "rk_sl", true, "", false},
    {"商品出库单", "tzb_ckd where coalesce(ck_status,0)=1 and ck_rq<=?1 and gl_djh not in " QW_KEPT("CK"), "gl_djh", "tzb_cksp", "ck_sl", true, "", false},
    {"库存调拨单", "tzb_kcdbd where coalesce(db_status,0)=1 and db_dbrq<=?1", "gl_djh", "tzb_dbsp", "db_sl", true, "", false},
    {"商品报损单", "tzb_bsd where coalesce(bs_status,0)=1 and bs_bsrq<=?1", "gl_djh", "tzb_bssp", "bs_sl", true, "bs_zje", true},
    {"商品报溢单", "tzb_byd where coalesce(by_status,0)=1 and by_byrq<=?1", "gl_djh", "tzb_bysp", "by_sl", true, "by_zje", true},
    {"被拆分商品", "tzb_cfd where coalesce(cf_status,0)=1 and cf_cfrq<=?1", "gl_djh", "tzb_cfsp", "cf_sl", false, "cf_sl*cf_cbj", false},
    {"拆分成的商品", "tzb_cfd where coalesce(cf_status,0)=1 and cf_cfrq<=?1", "gl_djh", "tzb_cfsp", "cf_sl", true, "cf_zje", true},
    {"捆绑成的商品", "tzb_kbd where coalesce(kb_status,0)=1 and kb_kbrq<=?1", "gl_djh", "tzb_kbsp", "kb_sl", false, "kb_sl*kb_cbj", false},
    {"被捆绑的商品", "tzb_kbd where coalesce(kb_status,0)=1 and kb_kbrq<=?1", "gl_djh", "tzb_kbsp", "kb_sl", true, "kb_zje", true},
    {"库存盘点单", "tzb_kcpd where coalesce(pd_status,0)=1 and pd_rq<=?1", "gl_djh", "", "pd_sl", false, "kc_sl", false},
    {"客户借货单", "tzb_khjh where jh_rq<=?1", "gl_djh", "tzb_khjhsp", "jh_sl", true, "jh_zje", true},
    {"费用及收入--费用", "tzb_yyfy where fy_flag='1' and coalesce(fy_chk,'')<>'0' and fy_rq<=?1", "gl_djh", "", "", false, "fy_je", false},
    {"费用及收入--收入", "tzb_yyfy where fy_flag='2' and coalesce(fy_chk,'')<>'0' and fy_rq<=?1", "gl_djh", "", "", false, "fy_je", false},
    {"赠品兑换单", "tzb_dhd where dh_dhrq<=?1", "gl_djh", "", "dh_sl", false, "", false},
    {"采购订单", "tzb_cgd where coalesce(j_status,0)=1 and j_jhrq<=?1 and gl_djh not in " QW_KEPT("CD"), "gl_djh", "tzb_cgsp", "jh_sl", true, "j_yfje", false},
    {"销售订单", "tzb_xsd where coalesce(ls_status,0)=1 and ls_xsrq<=?1 and gl_djh not in " QW_KEPT("XD"), "gl_djh", "tzb_xssp", "ls_sl", true, "ls_yfje", false},
    {"部门领用单", "tzb_bmlyd where coalesce(ly_status,0)=1 and gl_djh like 'LY%' and ly_rq<=?1 and gl_djh not in " QW_KEPT("LY"), "gl_djh", "tzb_bmlysp", "ly_sl", true, "ly_zje", false},
    {"部门退回单", "tzb_bmlyd where coalesce(ly_status,0)=1 and gl_djh like 'LT%' and ly_rq<=?1", "gl_djh", "tzb_bmlysp", "ly_sl", true, "-ly_zje", false},
    {"生产入库单", "tzb_scrkd where coalesce(sc_status,0)=1 and gl_djh like 'SC%' and sc_rq<=?1 and gl_djh not in " QW_KEPT("SC"), "gl_djh", "tzb_scrksp", "sc_sl", true, "sc_yfje", false},
    {"生产退库单", "tzb_scrkd where coalesce(sc_status,0)=1 and gl_djh like 'ST%' and sc_rq<=?1", "gl_djh", "tzb_scrksp", "sc_sl", true, "-sc_yfje", false},
    {"生产加工单", "tzb_scjgd where coalesce(jg_status,0)=1 and jg_scrq<=?1 and gl_djh not in " QW_KEPT("JG"), "gl_djh", "tzb_scjgdlb", "jg_sl", true, "jg_zcb", true},
    {"外发加工单", "tzb_wfjgd where coalesce(wf_status,0)=1 and wf_fdrq<=?1 and gl_djh not in " QW_KEPT("WF"), "gl_djh", "", "wf_sl", false, "wf_yfje", false},
    {"外发加工单配料", "tzb_wfjgd where coalesce(wf_status,0)=1 and wf_fdrq<=?1 and gl_djh not in " QW_KEPT("WF"), "gl_djh", "tzb_wfjgdpl", "pl_zsl", true, "pl_zcb", true},
    {"外发收货单", "tzb_wfshd where coalesce(ws_status,0)=1 and ws_shrq<=?1 and gl_djh not in " QW_KEPT("WS"), "gl_djh", "", "ws_sl", false, "ws_yfje", false},
    {"外发加工单配料调整", "tzb_wftzd where coalesce(wt_status,0)=1 and wt_rq<=?1 and gl_djh not in " QW_KEPT("WT"), "gl_djh", "tzb_wftzdpl", "pl_zsl", true, "pl_zcb", true},
    {"生产计划单", "tzb_plan where coalesce(jg_status,0)=1 and jg_rq<=?1", "gl_djh", "tzb_planlb", "jg_sl", true, "jg_zcb", true},
    // A record still at the factory (status 0) is a customer's goods the shop holds: it stays,
    // and is counted by the run that deletes it.
    {"返厂维修单", "tzb_fcwxd where wx_rq<=?1 and coalesce(wx_zt,0)<>0", "id", "", "wx_sl", false, "", false},
};

// One deletion: a header set (with its ?1) and the line tables that go with it. A document
// of any kind that is not approved is not booked anywhere: it stays, whatever its date, to be
// approved or deleted later, so every kind with an approval deletes approved headers only.
struct Deletion {
  const char* table;
  const char* where;  // ?1 for the cut-off
  const char* key;
  std::initializer_list<const char*> lines;
};

const Deletion kDeletions[] = {
    {"tzb_log", "log_time<=?1", "", {}},
    {"tzb_jhd", "coalesce(j_status,0)=1 and j_jhrq<=?1 and j_sn not in " QW_KEPT("CJ"), "j_sn", {"tzb_jhsp"}},
    {"tzb_thd", "coalesce(th_status,0)=1 and th_thrq<=?1 and gl_djh not in " QW_KEPT("CT"), "gl_djh", {"tzb_thsp"}},
    {"tzb_lsxsd", "coalesce(ls_status,0)=1 and ls_xsrq<=?1 and gl_djh not in " QW_KEPT("XS"), "gl_djh",
     {"tzb_lsxssp", "tzb_planpd"}},
    {"tzb_xsthd", "coalesce(th_status,0)=1 and th_xsrq<=?1 and gl_djh not in " QW_KEPT("XT"), "gl_djh", {"tzb_xsthsp"}},
    {"tzb_rkd", "coalesce(rk_status,0)=1 and rk_rq<=?1 and gl_djh not in " QW_KEPT("RK"), "gl_djh", {"tzb_rksp"}},
    {"tzb_ckd", "coalesce(ck_status,0)=1 and ck_rq<=?1 and gl_djh not in " QW_KEPT("CK"), "gl_djh", {"tzb_cksp"}},
    {"tzb_kcdbd", "coalesce(db_status,0)=1 and db_dbrq<=?1", "gl_djh", {"tzb_dbsp"}},
    {"tzb_bsd", "coalesce(bs_status,0)=1 and bs_bsrq<=?1", "gl_djh", {"tzb_bssp"}},
    {"tzb_byd", "coalesce(by_status,0)=1 and by_byrq<=?1", "gl_djh", {"tzb_bysp"}},
    {"tzb_cfd", "coalesce(cf_status,0)=1 and cf_cfrq<=?1", "gl_djh", {"tzb_cfsp"}},
    {"tzb_kbd", "coalesce(kb_status,0)=1 and kb_kbrq<=?1", "gl_djh", {"tzb_kbsp"}},
    {"tzb_jhgl", "jh_rq<=?1", "", {}},
    {"tzb_kcpd", "coalesce(pd_status,0)=1 and pd_rq<=?1", "gl_djh", {"tzb_kcpdsp"}},
    // A till receipt goes with its sale or return: a kept sale is returned at the till only while
    // its till receipt stands.
    {"tzb_posxsd", "pos_xsrq<=?1 and gl_djh not in (select no from temp.qw_settle_kept where kind in ('XS','XT'))", "gl_djh",
     {"tzb_posxssp"}},
    {"tzb_cgd", "coalesce(j_status,0)=1 and j_jhrq<=?1 and gl_djh not in " QW_KEPT("CD"), "gl_djh", {"tzb_cgsp"}},
    {"tzb_xsd", "coalesce(ls_status,0)=1 and ls_xsrq<=?1 and gl_djh not in " QW_KEPT("XD"), "gl_djh", {"tzb_xssp"}},
    {"tzb_tempspbd", "t_rq<=?1", "", {}},
    {"tzb_wxd", "wx_xsrq<=?1", "gl_djh", {"tzb_wxsp"}},
    {"tzb_bmlyd", "coalesce(ly_status,0)=1 and ly_rq<=?1 and gl_djh not in " QW_KEPT("LY"), "gl_djh", {"tzb_bmlysp"}},
    {"tzb_fcwxd", "wx_rq<=?1 and coalesce(wx_zt,0)<>0", "", {}},
    {"tzb_scjgd", "coalesce(jg_status,0)=1 and jg_scrq<=?1 and gl_djh not in " QW_KEPT("JG"), "gl_djh",
     {"tzb_scjgdlb", "tzb_scjgdpl"}},
    {"tzb_scrkd", "coalesce(sc_status,0)=1 and sc_rq<=?1 and gl_djh not in " QW_KEPT("SC"), "gl_djh", {"tzb_scrksp"}},
    {"tzb_wfjgd", "coalesce(wf_status,0)=1 and wf_fdrq<=?1 and gl_djh not in " QW_KEPT("WF"), "gl_djh", {"tzb_wfjgdpl"}},
    {"tzb_wftzd", "coalesce(wt_status,0)=1 and wt_rq<=?1 and gl_djh not in " QW_KEPT("WT"), "gl_djh", {"tzb_wftzdpl"}},
    {"tzb_wfshd", "coalesce(ws_status,0)=1 and ws_shrq<=?1 and gl_djh not in " QW_KEPT("WS"), "", {}},
    {"tzb_plan", "coalesce(jg_status,0)=1 and jg_rq<=?1", "gl_djh", {"tzb_planlb", "tzb_planpl"}},
    {"tzb_dhd", "dh_dhrq<=?1", "gl_djh", {"tzb_dhzp"}},
    {"tzb_crk", "crk_rq<=?1", "", {}},
    {"tzb_kdd", "kd_rq<=?1", "", {}},
    // A scheduling row goes by its required date, unless the plan or document it schedules is
    // still pending or kept: that stays, and so does its schedule.
    {"tzb_planpd",
     "plan_yqrq<=?1 and not exists (select 1 from tzb_plan h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.jg_status,0)=0) and not exists (select 1 from tzb_lsxsd h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.ls_status,0)=0) and not exists (select 1 from tzb_jhd h where h.j_sn=tzb_planpd.gl_djh and "
     "coalesce(h.j_status,0)=0) and gl_djh not in (select no from temp.qw_settle_kept where kind in ('XS','CJ','XD','CD'))"
     " and not exists (select 1 from tzb_xsd h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.ls_status,0)=0) and not exists (select 1 from tzb_cgd h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.j_status,0)=0)",
     "", {}},
};
#undef QW_KEPT
#undef QW_SETTLED

QString L(const char* s) { return QString::fromUtf8(s); }

double SumOf(const QString& sql, const QString& cutoff) {
  return QueryNumber(sql, {cutoff});
}

void WriteSummary(const QString& cutoff, const QDate& date, const QDate& runDate) {
  const QString ins = QStringLiteral("insert into tzb_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (?,?,?,?,?,?)");
  for (const SummaryItem& it : kItems) {
    const QString from = L(it.from);
    const QString sub = QStringLiteral(" from ") + L(it.lines) + QStringLiteral(" where ") + L(it.key) +
                        QStringLiteral(" in (select ") + L(it.key) + QStringLiteral(" from ") + from + QStringLiteral(")");
    const int count = int(SumOf(QStringLiteral("select count(*) from ") + from, cutoff));
    auto total = [&](const char* expr, bool onLines) -> double {
      if (!*expr) return 0;
      const QString sum = QStringLiteral("select sum(") + L(expr) + QStringLiteral(")");
      return SumOf(onLines ? sum + sub : sum + QStringLiteral(" from ") + from, cutoff);
    };
    const double qty = posting::RoundQty(total(it.qty, it.qtyOnLines));
    const double amt = posting::RoundTotals(total(it.amt, it.amtOnLines));
    ExecSql(ins, {runDate.toString(QStringLiteral("yyyy-MM-dd")), date.toString(QStringLiteral("yyyy-MM-dd")),
                  L(it.name), count, qty, amt});
  }
}

void DeleteSettledRows(const QString& cutoff) {
  for (const Deletion& d : kDeletions) {
    const QString headers = L(d.table) + QStringLiteral(" where ") + L(d.where);
    // Lines first: they are found through the headers about to go.
    for (const char* lines : d.lines)
      ExecSql(QStringLiteral("delete from ") + L(lines) + QStringLiteral(" where ") + L(d.key) +
                  QStringLiteral(" in (select ") + L(d.key) + QStringLiteral(" from ") + headers + QStringLiteral(")"),
              {cutoff});
    ExecSql(QStringLiteral("delete from ") + headers, {cutoff});
  }
}

// A balance that rounds to zero at the totals decimals.
QString ZeroBalance(const char* column) {
  const int dec = std::clamp(Session().TotalsDecimals.toInt(), 0, 8);
  const double half = 0.5 * std::pow(10.0, -std::max(dec, Session().MoneyDecimals));
  return QStringLiteral("abs(coalesce(%1,0))<%2").arg(L(column)).arg(half, 0, 'g', 12);
}

// Records in the operator's scratch rows the last row (by date text, then id) of every key
// group at or before the cut-off; `rows` filters the rows that may be recorded, written with
// "T." before its columns. Every other row at or before the cut-off is deleted, except the
// rows `pending` selects: they are not booked yet and stay as they are.
void RecordLastRows(const QString& table, const QString& keys, const QString& dateCol, const QString& rows,
                    const QString& cutoff, const QString& pending = {}) {
  ClearOperatorTemp();
  QString match, outerKeys;
  for (const QString& k : keys.split(QLatin1Char(','))) {
    match += QStringLiteral(" and b.%1 is a.%1").arg(k);
    outerKeys += (outerKeys.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("x.") + k;
  }
  auto filter = [&](const QString& alias) {
    return rows.isEmpty() ? QString() : QStringLiteral(" and ") + QString(rows).replace(QStringLiteral("T."), alias + QLatin1Char('.'));
  };
  ExecSql(QStringLiteral("insert into tzb_tempspxf (w_key, rid,a_name) select qw_wkey(), (select b.id from %1 b where b.%2<=?%3%4 "
                         "order by b.%2 desc, b.id desc limit 1), ? from (select distinct %5 from %1 x where x.%2<=?%6) a")
              .arg(table, dateCol, match, filter(QStringLiteral("b")), outerKeys, filter(QStringLiteral("x"))),
          {cutoff, Session().CurOperatorName, cutoff});
  ExecSql(QStringLiteral("delete from %1 where %2<=? and id not in (select rid from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() and rid is not null)")
                  .arg(table, dateCol) +
              (pending.isEmpty() ? QString() : QStringLiteral(" and not (") + pending + QStringLiteral(")")),
          {cutoff, Session().CurOperatorName});
}

// Rows that are entered but not approved: a settlement keeps them, as it keeps pending documents.
const QString kPendingInvoice = QStringLiteral("coalesce(fp_check,0)=0");
const QString kPendingCash = QStringLiteral("coalesce(xj_chk,'')='0'");

// Under FIFO an opening entry's layer names its ledger row by id, and so do what took from the
// layer and what a lowering entry took. The carry-forward folds every row up to the cut-off: the
// place's last row becomes its carried row, which stands for all of them, its stock in the
// settled layers. A layer still naming that row would pass for the carried row's own (an opening
// entry's correction would rewrite the settled layer with the carried figures, its deletion
// delete the layer). So a layer of a folded entry names no row after the settlement: its link
// is negated (still unique, no ledger row's id), and the matches with it.
void DetachFoldedOpeningLayers(const QString& cutoff) {
  const QString folded = QStringLiteral(
      " in (select id from tzb_goodslist where gl_kdrq<=?1 and gl_flag='qc' and coalesce(gl_djh,'')='')");
  ExecSql(QStringLiteral("update tzb_cklist set rkid=-rkid where coalesce(gl_djh2,'')='' and rkid") + folded, {cutoff});
  ExecSql(QStringLiteral("update tzb_cklist set ckid=-ckid where coalesce(gl_djh,'')='' and gl_flag='qc' and ckid") + folded,
          {cutoff});
  ExecSql(QStringLiteral("update tzb_rklist set id2=-id2 where coalesce(gl_djh,'')='' and id2") + folded, {cutoff});
}

void CarryForward(const QString& cutoff) {
  DetachFoldedOpeningLayers(cutoff);
  // Stock ledger: one opening row per goods and warehouse with its running figures.
  RecordLastRows(QStringLiteral("tzb_goodslist"), QStringLiteral("g_sn,ck_sn"), QStringLiteral("gl_kdrq"), {}, cutoff);
  // The value it weighs into the average is its stock at its average as it is (what
  // OpeningWeighedValue gives), so that a walk over it keeps that average: the stock value,
  // rounded, over a fractional stock would give another.
  ExecSql(QStringLiteral("update tzb_goodslist set gl_sl=gl_kc, gl_dj=gl_pjjj, gl_zje=gl_kczje, "
                         "gl_je=qw_round(coalesce(gl_kc,0)*coalesce(gl_pjjj,0),8), "
                         "gl_sqje=0, gl_sqsl=0, gl_djh='', gl_flag='qc', ghs_name=?, gl_note=?, gl_kdrq=? "
                         "where gl_kdrq<=?"),
          {kCarried, kCarried, cutoff, cutoff});

  // Invoice ledger: the last approved row per supplier and per customer.
  RecordLastRows(QStringLiteral("tzb_fpdjb"), QStringLiteral("fp_ghskh,fp_type"), QStringLiteral("fp_rq"),
                 QStringLiteral("T.fp_type in ('ghs','kh') and coalesce(T.fp_check,0)<>0"), cutoff, kPendingInvoice);
  ExecSql(QStringLiteral("delete from tzb_fpdjb where fp_rq<=? and ") + ZeroBalance("fp_ljje") +
              QStringLiteral(" and not ") + kPendingInvoice,
          {cutoff});
  // The opening amount is the balance alone: an opening figure left in fp_qcje would count twice.
  ExecSql(QStringLiteral("update tzb_fpdjb set gl_djh='', fp_yfje=fp_ljje, fp_sfje=0, fp_kpje=0, fp_qcje=0, "
                         "fp_djtxt=?, fp_note=?, fp_rq=? where fp_rq<=? and not ") +
              kPendingInvoice,
          {kCarried, kCarried, cutoff, cutoff});

  // Cash journal: the last counted row per account (its balance is the account's balance).
  RecordLastRows(QStringLiteral("tzb_xjyh"), QStringLiteral("xj_kmmc"), QStringLiteral("xj_rq"),
                 QStringLiteral("T.xj_chk='1'"), cutoff, kPendingCash);
  ExecSql(QStringLiteral("update tzb_xjyh set xj_je=xj_ljje, gl_djh='', xj_note=?, xj_dlx=?, ghs_name='', xj_rq=? "
                         "where xj_rq<=? and not ") +
              kPendingCash,
          {kCarried, kCarried, cutoff, cutoff});

  // Partner ledger: the last row per supplier and per customer.
  RecordLastRows(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh,k_type"), QStringLiteral("k_rq"),
                 QStringLiteral("T.k_type in ('ghs','kh')"), cutoff);
  ExecSql(QStringLiteral("delete from tzb_ysyfk where k_rq<=? and ") + ZeroBalance("k_ljje"), {cutoff});
  ExecSql(QStringLiteral("update tzb_ysyfk set gl_djh='', k_yfje=k_ljje, k_sfje=0, k_yhje=0, k_qcje=0, "
                         "k_djtxt=?, k_note=?, k_rq=? where k_rq<=?"),
          {kCarried, kCarried, cutoff, cutoff});
  ClearOperatorTemp();
}

}  // namespace

QString SettlementCutoff(const QDate& date) {
  return SettlementCutoffOf(date.toString(QStringLiteral("yyyy-MM-dd")));
}

bool SettlementAlreadyDone(const QDate& date) {
  return !QueryScalar(QStringLiteral("select id from tzb_nj where nj_year>=? limit 1"),
                      {date.toString(QStringLiteral("yyyy-MM-dd"))})
              .isEmpty();
}

QString SettlementWarningText(const QDate& date) {
  return QStringLiteral("将删除： ") + date.toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(" 及该日期之前的全部数据！");
}

QDate DefaultSettlementDate(const QDate& today) {
  return QDate(today.addMonths(-12).year(), 12, 31);
}

QString MakeSettlementBackup(const QDateTime& now) {
  const QString target = BackupFolderPath(ProgramDir()) + BackupFileName(now, QStringLiteral("(数据结算)"));
  try {
    CopyDatabaseTo(target);
  } catch (const std::exception& e) {
    throw AppError(QStringLiteral("备份失败：") + ExceptionText(e));
  }
  return target;
}

QString SettlementDateRefusal(const QDate& date, const QDate& today) {
  if (!date.isValid()) return QStringLiteral("请选择结算日期！");
  // The day's business is still coming in: settled, every approval and till sale of the day
  // would be refused as dated in settled books until midnight (and rows of it would sort
  // before the carried rows). A settlement date is before today.
  if (date >= today) return QStringLiteral("结算日期必须早于今天！");
  return {};
}

void RunSettlement(const QDate& date, const QDate& runDate) {
  const QString refusal = SettlementDateRefusal(date, runDate);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const QString cutoff = SettlementCutoff(date);
  Transaction tx;
  RefuseWithoutAdminRight(AdminCommand::Settlement);
  const qint64 firstRow = QueryNumber(QStringLiteral("select coalesce(max(id),0) from tzb_nj")) + 1;
  ListKeptDocuments(cutoff);
  WriteSummary(cutoff, date, runDate);
  DeleteSettledRows(cutoff);
  DropKeptDocuments();
  // Month rows: a month that ends by the cut-off is settled. The month the cut-off falls inside
  // goes on after it: its row holds the month's closing stock (which the carried rows keep) and
  // takes the business still to come in it, so it stays.
  const QDate monthEnd(date.year(), date.month(), date.daysInMonth());
  ExecSql(QStringLiteral("delete from tzb_kcjs where js_rq<=?"),
          {(date == monthEnd ? date : date.addMonths(-1)).toString(QStringLiteral("yyyy-MM"))});
  CarryForward(cutoff);
  // Collections, payments and expenses not approved yet stay, as pending documents do.
  ExecSql(QStringLiteral("delete from tzb_ysyfk_dj where k_rq<=? and coalesce(k_check,0)<>0"), {cutoff});
  ExecSql(QStringLiteral("delete from tzb_yyfy where fy_rq<=? and coalesce(fy_chk,'')<>'0'"), {cutoff});
  // The run's empty items go. When nothing else would show the date as settled (a run that
  // found nothing), its first row stays, so that settling the date again is asked about.
  const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
  const bool recorded = QueryNumber(QStringLiteral("select count(*) from tzb_nj where nj_year>=? and (id<? or "
                                                   "coalesce(nj_sl,0)<>0 or coalesce(nj_ds,0)<>0)"),
                                    {day, firstRow}) > 0;
  ExecSql(QStringLiteral("delete from tzb_nj where id>=? and coalesce(nj_sl,0)=0 and coalesce(nj_ds,0)=0 and id<>?"),
          {firstRow, recorded ? -1 : firstRow});
  tx.commit();
}

bool SettleWithQuestions(const QDate& date, bool backup) {
  const QString refusal = SettlementDateRefusal(date, QDate::currentDate());
  if (!refusal.isEmpty()) {
    ShowMessage(refusal, kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
    return false;
  }
  // Asked before the questions and the backup, and again inside the settlement after them.
  if (!WriteOrTell([] { RefuseWithoutAdminRight(AdminCommand::Settlement); })) return false;
  const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
  if (SettlementAlreadyDone(date) &&
      !AskDestructive(d + QStringLiteral("日期已经结算过了，还要重新结算吗？")))
    return false;
  if (!AskDestructive(QStringLiteral("数据结算前将备份数据库。\r\n\r\n结算日期【") + d +
                QStringLiteral("】及之前的所有数据将被删除。") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("您确定要进行数据结算吗！")))
    return false;
  if (backup) {
    QString path;
    try {
      path = MakeSettlementBackup();
    } catch (const std::exception& e) {
      ShowMessage(ExceptionText(e) + QStringLiteral("\r\n\r\n数据结算未进行。"), kCaptionInfo, MsgButtons::Ok,
                  MsgIcon::Warning);
      return false;
    }
    ShowMessage(QStringLiteral("备份成功！备份文件保存在：") + QDir::toNativeSeparators(path), kCaptionInfo,
                MsgButtons::Ok, MsgIcon::Information);
  }
  try {
    RunSettlement(date);
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
    return false;
  }
  ShowMessage(QStringLiteral("结算完成！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  return true;
}
