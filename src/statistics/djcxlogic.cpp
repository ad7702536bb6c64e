/*
 * Turns a table of document kinds into one union query for the list, and a second table into the
 * query for the goods lines of one document. RunDjcxList has kindSelect write one select per kind
 * and collects the bound values in the same pass, so the order of the selects and that of the
 * values must stay equal. RunDjcxLines works apart from this: it knows only a document number and
 * finds the line table by its first two characters. The strings of both tables are pasted into the
 * SQL as they stand, so a new kind is mostly a new table row.
 */
#include "statistics/djcxlogic.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "statistics/statfilter.h"

namespace {

using P = DjcxPartner;

// The strings are SQL fragments of two sorts. rows, due, paid and original are whole expressions
// and carry their own "h." alias, while number, date, warehouse, note and searchIn are bare column
// names that kindSelect prefixes. rows may not be empty, because further conditions are appended
// to it; hence "1=1" where there is nothing to test. An "or" in it would need its own parentheses.
// Where kinds share a table, their conditions must exclude each other, as sc_flag 1 and -1 do for
// tzb_scrkd, or a document would be listed twice.
const std::vector<TDjcxKind> kDjcxKinds = {
    {"采购进货单", "tzb_jhd", "h.j_status=1", "j_sn", "j_jhrq", "h.j_yfje", "h.j_sfje", P::Supplier, true, "ck_sn",
     "h.j_sn2", "j_note", "j_sn,j_sn2,j_note", true, 1},
    {"采购退货单", "tzb_thd", "h.th_status=1", "gl_djh", "th_thrq", "h.th_yfje", "h.th_sfje", P::Supplier, true, "ck_sn",
     "''", "th_note", "gl_djh,th_note", true, 2},
    {"商品销售单", "tzb_lsxsd", "h.ls_status=1", "gl_djh", "ls_xsrq", "h.ls_yfje", "h.ls_sfje", P::Customer, true,
     "ck_sn", "h.gl_djh2", "ls_note", "gl_djh,gl_djh2,ls_note", true, 4},
    {"顾客退货单", "tzb_xsthd", "h.th_status=1", "gl_djh", "th_xsrq", "h.th_yfje", "h.th_sfje", P::Customer, true,
     "ck_sn", "''", "th_note", "gl_djh,th_note", true, 5},
    {"库存调拨单", "tzb_kcdbd", "h.db_status=1", "gl_djh", "db_dbrq", "0", "0", P::None, true, "ck_out", "'------'",
     "db_note", "gl_djh,db_note", true, 7},
    {"商品报损单", "tzb_bsd", "h.bs_status=1", "gl_djh", "bs_bsrq", "0", "0", P::None, true, "ck_sn", "'------'",
     "bs_note", "gl_djh,bs_note", true, 8},
    {"商品报溢单", "tzb_byd", "h.by_status=1", "gl_djh", "by_byrq", "0", "0", P::None, true, "ck_sn", "'------'",
     "by_note", "gl_djh,by_note", true, 9},
    {"商品拆分单", "tzb_cfd", "h.cf_status=1", "gl_djh", "cf_cfrq", "0", "0", P::None, true, "ck_sn", "'------'",
     "cf_note", "gl_djh,cf_note", true, 10},
    {"商品捆绑单", "tzb_kbd", "h.kb_status=1", "gl_djh", "kb_kbrq", "0", "0", P::None, true, "ck_sn", "'------'",
     "kb_note", "gl_djh,kb_note", true, 11},
    // Redemptions are listed whatever their state.
    {"赠品兑换单", "tzb_dhd", "1=1", "gl_djh", "dh_dhrq", "0", "0", P::None, false, "ck_sn", "'------'", "dh_note",
     "gl_djh,dh_note", true, 12},
    {"生产加工单", "tzb_scjgd", "h.jg_status=1", "gl_djh", "jg_scrq", "0", "0", P::None, true, "ck_sn", "'------'",
     "jg_note", "gl_djh,jg_note", false, 12},
    {"外发加工单", "tzb_wfjgd", "h.wf_status=1", "gl_djh", "wf_fdrq", "0", "0", P::Supplier, true, "", "'------'",
     "wf_note", "gl_djh,wf_note", false, 13},
    {"生产入库单", "tzb_scrkd", "h.sc_flag=1 and h.sc_status=1", "gl_djh", "sc_rq", "0", "0", P::Department, true,
     "ck_sn", "'------'", "sc_note", "gl_djh,sc_note", false, 14},
    {"生产退库单", "tzb_scrkd", "h.sc_flag=-1 and h.sc_status=1", "gl_djh", "sc_rq", "0", "0", P::Department, true,
     "ck_sn", "'------'", "sc_note", "gl_djh,sc_note", false, 14},
    {"部门领用单", "tzb_bmlyd", "substr(h.gl_djh,1,2)='LY' and h.ly_status=1", "gl_djh", "ly_rq", "0", "0",
     P::Department, true, "ck_sn", "'------'", "ly_note", "gl_djh,ly_note", false, 15},
    {"部门报废单", "tzb_bmlyd", "substr(h.gl_djh,1,2)='LF' and h.ly_status=1", "gl_djh", "ly_rq", "0", "0",
     P::Department, true, "ck_sn", "'------'", "ly_note", "gl_djh,ly_note", false, 15},
    {"部门退回单", "tzb_bmlyd", "substr(h.gl_djh,1,2)='LT' and h.ly_status=1", "gl_djh", "ly_rq", "0", "0",
     P::Department, true, "ck_sn", "'------'", "ly_note", "gl_djh,ly_note", false, 15},
};

// UTF-8 rather than Latin-1, because the zflx texts are Chinese.
QString L(const char* s) { return QString::fromUtf8(s); }

// Writes the select of one kind and appends its bound values to params. The joins are inner, so a
// header whose partner, handler or warehouse key finds no row is not listed.
QString kindSelect(const TDjcxKind& k, const TDjcxFilter& f, bool bound, QVariantList& params) {
  QString partner = QStringLiteral("'---------'");
  QString joins;
  // A kind joins at most one partner table, so all of them can use the alias p; without a partner
  // the dashes stay as a constant column.
  switch (k.partner) {
    case P::Supplier:
      partner = QStringLiteral("p.ghs_name");
      joins += QStringLiteral(" join tzb_ghsxx p on p.ghs_sn=h.ghs_sn");
      break;
    case P::Customer:
      partner = QStringLiteral("p.kh_name");
      joins += QStringLiteral(" join tzb_khxx p on p.kh_sn=h.kh_sn");
      break;
    case P::Department:
      partner = QStringLiteral("p.de_name");
      joins += QStringLiteral(" join tzb_dept p on p.de_sn=h.de_sn");
      break;
    case P::None: break;
  }
  if (k.handler) joins += QStringLiteral(" join tzb_user u on u.u_sn=h.u_sn");
  // An empty warehouse string means no join and so no alias c, which is why the operator condition
  // below also tests hasWarehouse.
  const bool hasWarehouse = *k.warehouse;
  if (hasWarehouse) joins += QStringLiteral(" join tzb_ckxx c on c.ck_sn=h.") + L(k.warehouse);

  TStatWhere w;
  AddPeriodCond(w, QStringLiteral("h.") + L(k.date), f.from, f.to);
  QStringList cols;
  // For example, "gl_djh,th_note" becomes h.gl_djh and h.th_note.
  for (const QString& c : L(k.searchIn).split(QLatin1Char(','))) cols << QStringLiteral("h.") + c;
  AddKeyCond(w, cols, StatSearchText(f.text), false);
  // ck_asn is searched for the current operator's key. A null ck_asn counts as empty text, so that
  // warehouse's documents are left out for a bound operator. Kinds with restricted off are listed
  // for everyone.
  if (bound && k.restricted && hasWarehouse)
    w.add(QStringLiteral("instr(coalesce(c.ck_asn,''), ?) > 0"), {Session().CurOperatorSn});
  // The joins and selected columns hold no placeholders, so the values of the where clause are all
  // this select needs, in their order.
  params += w.params;
  const QString num = QStringLiteral("h.") + L(k.number);
  // An outsourcing order keeps one header row per product: one line per order.
  const QString distinct = k.partner == P::Supplier && !hasWarehouse ? QStringLiteral("distinct ") : QString();
  // "union all" matches columns by position, so every kind must yield these twelve in this order.
  // The distinct above applies to a supplier kind without a warehouse, which in the table is
  // tzb_wfjgd alone; it merges only rows equal in all twelve columns, so product rows with
  // different notes stay separate lines.
  return QStringLiteral("select ") + distinct + num + QStringLiteral(" as djh, h.") + L(k.date) + QStringLiteral(" as rq, ") +
         L(k.due) + QStringLiteral(" as yfje, ") + L(k.paid) + QStringLiteral(" as sfje, '") + L(k.zflx) +
         QStringLiteral("' as zflx, h.") + L(k.note) + QStringLiteral(" as dnote, h.a_name as a_name, ") + partner +
         QStringLiteral(" as ghskh, ") + (k.handler ? QStringLiteral("u.u_name") : QStringLiteral("''")) +
         QStringLiteral(" as u_name, ") + (hasWarehouse ? QStringLiteral("c.ck_name") : QStringLiteral("'------'")) +
         QStringLiteral(" as ck_name, ") + L(k.original) + QStringLiteral(" as djh2, ") + QString::number(k.dsort) +
         QStringLiteral(" as dsort from ") + L(k.table) + QStringLiteral(" h") + joins + QStringLiteral(" where ") +
         L(k.rows) + w.sql;
}

}  // namespace

const std::vector<TDjcxKind>& DjcxKinds() { return kDjcxKinds; }

void RunDjcxList(TQuery& q, const TDjcxFilter& f) {
  const bool bound = OperatorBoundToWarehouses();
  QStringList parts;
  QVariantList params;
  // params grows in the same order in which the selects are joined, which keeps each placeholder
  // with its value.
  for (const TDjcxKind& k : kDjcxKinds) parts << kindSelect(k, f, bound, params);
  // dsort is the only sort key, so the order among rows with the same dsort is left open.
  OpenQuery(q, QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
                   QStringLiteral(") order by dsort"),
            params);
}

namespace {

// Ties number prefixes to the table and quantity column holding the lines. One entry can serve
// several prefixes, as SC and ST do.
struct TDjcxLines {
  const char* prefixes;  // comma separated
  const char* table;
  const char* qty;
  bool lineUnit;  // the unit of the line (or ledger row) rather than of the goods master
};

// An exchange's lines are its ledger rows: the goods given and, negative, the goods taken back.
const TDjcxLines kDjcxLines[] = {
    {"CJ", "tzb_jhsp", "jh_sl", true},        {"CT", "tzb_thsp", "th_sl", true},
    {"XS", "tzb_lsxssp", "ls_sl", true},      {"XT", "tzb_xsthsp", "th_sl", true},
    {"XH", "tzb_goodslist", "gl_sl", true},   {"DB", "tzb_dbsp", "db_sl", true},
    {"BS", "tzb_bssp", "bs_sl", false},       {"BY", "tzb_bysp", "by_sl", false},
    {"SC,ST", "tzb_scrksp", "sc_sl", false},  {"LY,LT,LF", "tzb_bmlysp", "ly_sl", false},
    {"CF", "tzb_cfsp", "cf_sl", false},       {"KB", "tzb_kbsp", "kb_sl", false},
    {"JG", "tzb_scjgdlb", "jg_sl", false},    {"WF", "tzb_wfjgd", "wf_sl", false},
    {"DH", "tzb_dhzp", "dh_sl", false},
};

}  // namespace

// Only the prefix is upper-cased; the number itself is bound as given. "LT0001" gives "LT", which
// is in "LY,LT,LF", so ly_sl is read from tzb_bmlysp.
bool RunDjcxLines(TQuery& q, const QString& number) {
  const QString prefix = number.left(2).toUpper();
  for (const TDjcxLines& l : kDjcxLines) {
    // Whole list elements are compared, so an empty or one-character number matches no entry.
    if (!L(l.prefixes).split(QLatin1Char(',')).contains(prefix)) continue;
    const QString t = L(l.table);
    // Purchase lines refer to their header by j_sn, the other line tables by gl_djh.
    const QString key = t == QLatin1String("tzb_jhsp") ? QStringLiteral("j_sn") : QStringLiteral("gl_djh");
    OpenQuery(q,
              QStringLiteral("select a.") + L(l.qty) + QStringLiteral(" as sl, g.g_sn, g.g_name, ") +
                  (l.lineUnit ? QStringLiteral("a.dw_name") : QStringLiteral("g.dw_name")) +
                  QStringLiteral(" as dw_name, g.gg_name, g.color_name from ") + t +
                  QStringLiteral(" a join tzb_goods g on g.g_sn=a.g_sn where a.") + key + QStringLiteral("=? order by a.id"),
              {number});
    return true;
  }
  return false;
}
