#include "shell/settle.h"

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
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

// One summary item. `from` is the filtered header set with one '?' for the cut-off; lines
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

// Approved sales with goods still to issue and approved receipts with goods still to stock in
// are open business, not history: deleting them would leave the stock they will still move
// without its document, and their rests could never be issued or stocked in. They stay, with
// the issues and stock-ins that name them and their scheduling rows.
#define QW_OPEN_SALE(h)                                                                                         \
  "coalesce(" h ".ls_status,0)=1 and coalesce(" h ".ls_crk,1)=0 and exists (select 1 from tzb_lsxssp o where " \
  "o.gl_djh=" h ".gl_djh and coalesce(o.ls_sl,0)>coalesce(o.ls_cksl,0)+coalesce(o.ls_qxsl,0)+0.000000001)"
#define QW_OPEN_RECEIPT(h)                                                                                     \
  "coalesce(" h ".j_status,0)=1 and coalesce(" h ".j_crk,1)=0 and exists (select 1 from tzb_jhsp o where "    \
  "o.j_sn=" h ".j_sn and coalesce(o.jh_sl,0)>coalesce(o.jh_rksl,0)+coalesce(o.jh_qxsl,0)+0.000000001)"
#define QW_OPEN_SALES "(select s.gl_djh from tzb_lsxsd s where " QW_OPEN_SALE("s") ")"
#define QW_OPEN_RECEIPTS "(select r.j_sn from tzb_jhd r where " QW_OPEN_RECEIPT("r") ")"
// A return naming a kept sale stays with it: what may still be returned of the sale is what it
// sold less its approved returns, so deleting the return would let the same goods come back
// (and the customer be credited) twice. A purchase return naming a kept receipt stays alike.
#define QW_NAMES_OPEN_SALE(h)                                                                                  \
  "exists (select 1 from tzb_xsthsp n where n.gl_djh=" h ".gl_djh and n.gl_djh2 in " QW_OPEN_SALES ")"
#define QW_NAMES_OPEN_RECEIPT(h)                                                                               \
  "exists (select 1 from tzb_thsp n where n.gl_djh=" h ".gl_djh and n.gl_djh2 in " QW_OPEN_RECEIPTS ")"

// Approved means status 1; every date column is compared as text with the cut-off.
const SummaryItem kItems[] = {
    {"采购进货单", "tzb_jhd where coalesce(j_status,0)=1 and j_jhrq<=? and not (" QW_OPEN_RECEIPT("tzb_jhd") ")", "j_sn", "tzb_jhsp", "jh_sl", true, "j_yfje", false},
    {"采购退货单", "tzb_thd where coalesce(th_status,0)=1 and th_thrq<=? and not " QW_NAMES_OPEN_RECEIPT("tzb_thd"), "gl_djh", "tzb_thsp", "th_sl", true, "-th_yfje", false},
    {"商品销售单", "tzb_lsxsd where coalesce(ls_status,0)=1 and ls_xsrq<=? and not (" QW_OPEN_SALE("tzb_lsxsd") ")", "gl_djh", "tzb_lsxssp", "ls_sl", true, "ls_yfje", false},
    {"顾客退货单", "tzb_xsthd where coalesce(th_status,0)=1 and th_xsrq<=? and not " QW_NAMES_OPEN_SALE("tzb_xsthd"), "gl_djh", "tzb_xsthsp", "th_sl", true, "-th_yfje", false},
    {"商品入库单", "tzb_rkd where coalesce(rk_status,0)=1 and rk_rq<=?", "gl_djh", "tzb_rksp", "rk_sl", true, "", false},
    {"商品出库单", "tzb_ckd where coalesce(ck_status,0)=1 and ck_rq<=?", "gl_djh", "tzb_cksp", "ck_sl", true, "", false},
    {"库存调拨单", "tzb_kcdbd where coalesce(db_status,0)=1 and db_dbrq<=?", "gl_djh", "tzb_dbsp", "db_sl", true, "", false},
    {"商品报损单", "tzb_bsd where coalesce(bs_status,0)=1 and bs_bsrq<=?", "gl_djh", "tzb_bssp", "bs_sl", true, "bs_zje", true},
    {"商品报溢单", "tzb_byd where coalesce(by_status,0)=1 and by_byrq<=?", "gl_djh", "tzb_bysp", "by_sl", true, "by_zje", true},
    {"被拆分商品", "tzb_cfd where coalesce(cf_status,0)=1 and cf_cfrq<=?", "gl_djh", "tzb_cfsp", "cf_sl", false, "cf_sl*cf_cbj", false},
    {"拆分成的商品", "tzb_cfd where coalesce(cf_status,0)=1 and cf_cfrq<=?", "gl_djh", "tzb_cfsp", "cf_sl", true, "cf_zje", true},
    {"捆绑成的商品", "tzb_kbd where coalesce(kb_status,0)=1 and kb_kbrq<=?", "gl_djh", "tzb_kbsp", "kb_sl", false, "kb_sl*kb_cbj", false},
    {"被捆绑的商品", "tzb_kbd where coalesce(kb_status,0)=1 and kb_kbrq<=?", "gl_djh", "tzb_kbsp", "kb_sl", true, "kb_zje", true},
    {"库存盘点单", "tzb_kcpd where coalesce(pd_status,0)=1 and pd_rq<=?", "gl_djh", "", "pd_sl", false, "kc_sl", false},
    {"客户借货单", "tzb_khjh where jh_rq<=?", "gl_djh", "tzb_khjhsp", "jh_sl", true, "jh_zje", true},
    {"费用及收入--费用", "tzb_yyfy where fy_flag='1' and coalesce(fy_chk,'')<>'0' and fy_rq<=?", "gl_djh", "", "", false, "fy_je", false},
    {"费用及收入--收入", "tzb_yyfy where fy_flag='2' and coalesce(fy_chk,'')<>'0' and fy_rq<=?", "gl_djh", "", "", false, "fy_je", false},
    {"赠品兑换单", "tzb_dhd where dh_dhrq<=?", "gl_djh", "", "dh_sl", false, "", false},
    {"采购订单", "tzb_cgd where coalesce(j_status,0)=1 and j_jhrq<=?", "gl_djh", "tzb_cgsp", "jh_sl", true, "j_yfje", false},
    {"销售订单", "tzb_xsd where coalesce(ls_status,0)=1 and ls_xsrq<=?", "gl_djh", "tzb_xssp", "ls_sl", true, "ls_yfje", false},
    {"部门领用单", "tzb_bmlyd where coalesce(ly_status,0)=1 and gl_djh like 'LY%' and ly_rq<=?", "gl_djh", "tzb_bmlysp", "ly_sl", true, "ly_zje", false},
    {"部门退回单", "tzb_bmlyd where coalesce(ly_status,0)=1 and gl_djh like 'LT%' and ly_rq<=?", "gl_djh", "tzb_bmlysp", "ly_sl", true, "-ly_zje", false},
    {"生产入库单", "tzb_scrkd where coalesce(sc_status,0)=1 and gl_djh like 'SC%' and sc_rq<=?", "gl_djh", "tzb_scrksp", "sc_sl", true, "sc_yfje", false},
    {"生产退库单", "tzb_scrkd where coalesce(sc_status,0)=1 and gl_djh like 'ST%' and sc_rq<=?", "gl_djh", "tzb_scrksp", "sc_sl", true, "-sc_yfje", false},
    {"生产加工单", "tzb_scjgd where coalesce(jg_status,0)=1 and jg_scrq<=?", "gl_djh", "tzb_scjgdlb", "jg_sl", true, "jg_zcb", true},
    {"外发加工单", "tzb_wfjgd where coalesce(wf_status,0)=1 and wf_fdrq<=?", "gl_djh", "", "wf_sl", false, "wf_yfje", false},
    {"外发加工单配料", "tzb_wfjgd where coalesce(wf_status,0)=1 and wf_fdrq<=?", "gl_djh", "tzb_wfjgdpl", "pl_zsl", true, "pl_zcb", true},
    {"外发收货单", "tzb_wfshd where coalesce(ws_status,0)=1 and ws_shrq<=?", "gl_djh", "", "ws_sl", false, "ws_yfje", false},
    {"外发加工单配料调整", "tzb_wftzd where coalesce(wt_status,0)=1 and wt_rq<=?", "gl_djh", "tzb_wftzdpl", "pl_zsl", true, "pl_zcb", true},
    {"生产计划单", "tzb_plan where coalesce(jg_status,0)=1 and jg_rq<=?", "gl_djh", "tzb_planlb", "jg_sl", true, "jg_zcb", true},
    {"返厂维修单", "tzb_fcwxd where wx_rq<=?", "id", "", "wx_sl", false, "", false},
};

// One deletion: a header set (with its '?') and the line tables that go with it. A document
// of any kind that is not approved is not booked anywhere: it stays, whatever its date, to be
// approved or deleted later, so every kind with an approval deletes approved headers only.
struct Deletion {
  const char* table;
  const char* where;  // one '?' for the cut-off
  const char* key;
  std::initializer_list<const char*> lines;
};

const Deletion kDeletions[] = {
    {"tzb_log", "log_time<=?", "", {}},
    {"tzb_jhd", "coalesce(j_status,0)=1 and j_jhrq<=? and not (" QW_OPEN_RECEIPT("tzb_jhd") ")", "j_sn", {"tzb_jhsp"}},
    {"tzb_thd", "coalesce(th_status,0)=1 and th_thrq<=? and not " QW_NAMES_OPEN_RECEIPT("tzb_thd"), "gl_djh", {"tzb_thsp"}},
    {"tzb_lsxsd", "coalesce(ls_status,0)=1 and ls_xsrq<=? and not (" QW_OPEN_SALE("tzb_lsxsd") ")", "gl_djh",
     {"tzb_lsxssp", "tzb_planpd"}},
    {"tzb_xsthd", "coalesce(th_status,0)=1 and th_xsrq<=? and not " QW_NAMES_OPEN_SALE("tzb_xsthd"), "gl_djh", {"tzb_xsthsp"}},
    {"tzb_rkd",
     "coalesce(rk_status,0)=1 and rk_rq<=? and not exists (select 1 from tzb_rksp n where n.gl_djh=tzb_rkd.gl_djh and "
     "n.j_sn in " QW_OPEN_RECEIPTS ")",
     "gl_djh", {"tzb_rksp"}},
    {"tzb_ckd",
     "coalesce(ck_status,0)=1 and ck_rq<=? and not exists (select 1 from tzb_cksp n where n.gl_djh=tzb_ckd.gl_djh and "
     "n.gl_djh2 in " QW_OPEN_SALES ")",
     "gl_djh", {"tzb_cksp"}},
    {"tzb_kcdbd", "coalesce(db_status,0)=1 and db_dbrq<=?", "gl_djh", {"tzb_dbsp"}},
    {"tzb_bsd", "coalesce(bs_status,0)=1 and bs_bsrq<=?", "gl_djh", {"tzb_bssp"}},
    {"tzb_byd", "coalesce(by_status,0)=1 and by_byrq<=?", "gl_djh", {"tzb_bysp"}},
    {"tzb_cfd", "coalesce(cf_status,0)=1 and cf_cfrq<=?", "gl_djh", {"tzb_cfsp"}},
    {"tzb_kbd", "coalesce(kb_status,0)=1 and kb_kbrq<=?", "gl_djh", {"tzb_kbsp"}},
    {"tzb_jhgl", "jh_rq<=?", "", {}},
    {"tzb_kcpd", "coalesce(pd_status,0)=1 and pd_rq<=?", "gl_djh", {"tzb_kcpdsp"}},
    {"tzb_kcjs", "js_rq<=?", "", {}},
    {"tzb_posxsd", "pos_xsrq<=?", "gl_djh", {"tzb_posxssp"}},
    {"tzb_cgd", "coalesce(j_status,0)=1 and j_jhrq<=?", "gl_djh", {"tzb_cgsp"}},
    {"tzb_xsd", "coalesce(ls_status,0)=1 and ls_xsrq<=?", "gl_djh", {"tzb_xssp"}},
    {"tzb_tempspbd", "t_rq<=?", "", {}},
    {"tzb_wxd", "wx_xsrq<=?", "gl_djh", {"tzb_wxsp"}},
    {"tzb_bmlyd", "coalesce(ly_status,0)=1 and ly_rq<=?", "gl_djh", {"tzb_bmlysp"}},
    {"tzb_fcwxd", "wx_rq<=?", "", {}},
    {"tzb_scjgd", "coalesce(jg_status,0)=1 and jg_scrq<=?", "gl_djh", {"tzb_scjgdlb", "tzb_scjgdpl"}},
    {"tzb_scrkd", "coalesce(sc_status,0)=1 and sc_rq<=?", "gl_djh", {"tzb_scrksp"}},
    {"tzb_wfjgd", "coalesce(wf_status,0)=1 and wf_fdrq<=?", "gl_djh", {"tzb_wfjgdpl"}},
    {"tzb_wftzd", "coalesce(wt_status,0)=1 and wt_rq<=?", "gl_djh", {"tzb_wftzdpl"}},
    {"tzb_wfshd", "coalesce(ws_status,0)=1 and ws_shrq<=?", "", {}},
    {"tzb_plan", "coalesce(jg_status,0)=1 and jg_rq<=?", "gl_djh", {"tzb_planlb", "tzb_planpl"}},
    {"tzb_dhd", "dh_dhrq<=?", "gl_djh", {"tzb_dhzp"}},
    {"tzb_crk", "crk_rq<=?", "", {}},
    {"tzb_kdd", "kd_rq<=?", "", {}},
    // A scheduling row goes by its required date, unless the plan or document it schedules is
    // still pending: that stays, and so does its schedule.
    {"tzb_planpd",
     "plan_yqrq<=? and not exists (select 1 from tzb_plan h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.jg_status,0)=0) and not exists (select 1 from tzb_lsxsd h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.ls_status,0)=0) and not exists (select 1 from tzb_jhd h where h.j_sn=tzb_planpd.gl_djh and "
     "coalesce(h.j_status,0)=0) and gl_djh not in " QW_OPEN_SALES " and gl_djh not in " QW_OPEN_RECEIPTS
     " and not exists (select 1 from tzb_xsd h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.ls_status,0)=0) and not exists (select 1 from tzb_cgd h where h.gl_djh=tzb_planpd.gl_djh and "
     "coalesce(h.j_status,0)=0)",
     "", {}},
};
#undef QW_OPEN_SALE
#undef QW_OPEN_RECEIPT
#undef QW_OPEN_SALES
#undef QW_OPEN_RECEIPTS
#undef QW_NAMES_OPEN_SALE
#undef QW_NAMES_OPEN_RECEIPT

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

void CarryForward(const QString& cutoff) {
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
  // Documents still to come would be settled before they exist.
  if (date > today) return QStringLiteral("结算日期不能晚于今天！");
  return {};
}

void RunSettlement(const QDate& date, const QDate& runDate) {
  const QString refusal = SettlementDateRefusal(date, runDate);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const QString cutoff = SettlementCutoff(date);
  Transaction tx;
  RefuseWithoutAdminRight(AdminCommand::Settlement);
  const qint64 firstRow = QueryNumber(QStringLiteral("select coalesce(max(id),0) from tzb_nj")) + 1;
  WriteSummary(cutoff, date, runDate);
  DeleteSettledRows(cutoff);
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
