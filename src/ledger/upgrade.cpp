#include "ledger/upgrade.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/goodsfind.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QDate>
#include <initializer_list>
#include <iterator>

// How the steps read:
// - Has(table, column) is the probe of a guarded block: the block runs only when it is false.
//   Has(table) tests for the table itself.
// - Add(table, {{column, type}, ...}) adds nullable columns, one statement each, in the order
//   given. A column that the table's description holds gets the description's (final) type;
//   the type written with the step is used only for columns the description does not hold.
//   Adding a column that exists already fails, as it always has: inside a guarded block that
//   ends the run (the step is rolled back), inside a trapped block it ends the block. Where an
//   older step re-creates a table in its current layout, a later step's columns on that table
//   are probed on their own, so that databases of every age end with every column (steps of
//   2013-10-31, 2015-03-16, 2018-12-28 and 2023-03-07).
// - Recreate runs the creation routines: table dropped, created in its current layout, default
//   rows written.
// - Trapped runs a block whose first failing statement ends the block; the error is dropped.
// - A change of a column's declared type is a no-op here: SQLite cannot change a column's
//   type, and every column is created with its final type. Such steps say so in a comment.
// - Values are bound; approval and line dates copied from a document date take its first ten
//   characters (the date columns they fill hold 16).

namespace {

struct NewColumn {
  const char* name;
  const char* type;
};

constexpr double kEps = 0.000000001;  // tolerance of quantity and amount comparisons

QString Cash() { return QStringLiteral("现金"); }
// An empty text; a null QString would be bound as NULL.
QString Empty() { return QString::fromLatin1(""); }

bool Has(const QString& table, const QString& column = QStringLiteral("id")) {
  return ColumnExists(table, column);
}

void Add(const QString& table, std::initializer_list<NewColumn> columns) {
  const TableDesc* desc = FindTableDesc(table);
  for (const NewColumn& nc : columns) {
    const QString name = QString::fromLatin1(nc.name);
    const ColumnDesc* described = desc ? desc->column(name) : nullptr;
    const ColumnDesc col = described ? *described : MakeColumn(name, QString::fromLatin1(nc.type));
    ExecSql(QStringLiteral("alter table %1 add column %2").arg(table, ColumnSql(col)));
  }
}

void Recreate(std::initializer_list<const char*> tables) {
  for (const char* t : tables) CreateTableFromDesc(QString::fromLatin1(t));
}

int Exec(const QString& sql, const QVariantList& params = {}) { return ExecSql(sql, params); }

template <class Block>
void Trapped(Block&& block) {
  TF_DataModule* dm = F_DataModule;
  const bool rollbackOnly = dm->txRollbackOnly;
  try {
    block();
  } catch (const std::exception&) {
    // A failed statement leaves nothing behind; the statements before it in the block stay.
    dm->txRollbackOnly = rollbackOnly;
  }
}

QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// What the goods-code index step had to say (codes that repeat), shown once the steps are done:
// never while a step's transaction holds the file.
QString& GoodsCodeIndexNotice() {
  static QString notice;
  return notice;
}

void TryGoodsCodeIndex() {
  const QString why = MakeGoodsCodeIndexWhereUnique();
  if (!why.isEmpty()) GoodsCodeIndexNotice() = why;
}

// Status, approver and approval date of a document header; every existing document becomes
// approved by the operator who entered it, on its own date.
void AddApproval(const QString& table, const QString& prefix, const QString& dateColumn) {
  const QByteArray p = prefix.toLatin1();
  const QByteArray s = p + "_status", c = p + "_checker", r = p + "_chkrq";
  Add(table, {{s.constData(), "int"}, {c.constData(), "varchar(32)"}, {r.constData(), "varchar(16)"}});
  Exec(QStringLiteral("update %1 set %2_status=?, %2_checker=a_name, %2_chkrq=substr(%3,1,10)")
           .arg(table, prefix, dateColumn),
       {1});
}

void InsertExpenseTypeIfMissing(const QString& name, int direction, const QString& note) {
  if (QueryScalar(QStringLiteral("select count(*) from tzb_fylx where fy_lx=?"), {name}).toInt() == 0)
    Exec(QStringLiteral("insert into tzb_fylx (fy_lx, fy_fx, fy_note) values (?,?,?)"), {name, direction, note});
}

void RecreateCourierCompaniesWithout(const QString& key) {
  if (QueryScalar(QStringLiteral("select count(*) from tzb_kdgs where kg_sn=?"), {key}).toInt() == 0)
    Recreate({"tzb_kdgs"});
}

// The value of a goods column for the line's g_sn (first goods row of that code).
QString GoodsValue(const QString& lineTable, const QString& column) {
  return QStringLiteral("(select g.%2 from tzb_goods g where g.g_sn=%1.g_sn order by g.id limit 1)")
      .arg(lineTable, column);
}
QString GoodsExists(const QString& lineTable) {
  return QStringLiteral("exists (select 1 from tzb_goods g where g.g_sn=%1.g_sn)").arg(lineTable);
}

// Cost of the lines from the goods item's average cost: unit cost and quantity × unit cost.
void CostFromGoods(const QString& table, const QString& unitCost, const QString& totalCost,
                   const QString& qty) {
  const QString avg = GoodsValue(table, QStringLiteral("g_pjjj"));
  Exec(QStringLiteral("update %1 set %2=%5, %3=%4*%5 where %6")
           .arg(table, unitCost, totalCost, qty, avg, GoodsExists(table)));
}

// The ledger rows of a document point at the line they came from (same number and goods).
void LinkLedgerRows(const QString& lineTable, const QString& numberColumn) {
  const QString match = QStringLiteral("from %1 s where s.%2=tzb_goodslist.gl_djh and s.g_sn=tzb_goodslist.g_sn")
                            .arg(lineTable, numberColumn);
  Exec(QStringLiteral("update tzb_goodslist set id2=(select s.id2 %1 order by s.id limit 1) "
                      "where exists (select 1 %1)")
           .arg(match));
}

void CreateDescribedIndexes() {
  for (const TableDesc& t : SchemaTables()) {
    if (!TableExists(t.name)) continue;
    for (const IndexDesc& ix : t.indexes) {
      bool ok = true;
      for (const QString& c : ix.columns) ok = ok && ColumnExists(t.name, c);
      if (!ok) continue;
      Trapped([&] {
        Exec(QStringLiteral("create index if not exists %1 on %2 (%3)")
                 .arg(ix.name, t.name, ix.columns.join(QLatin1Char(','))));
      });
    }
  }
}

// Brings one described index to its description: dropped when its columns in the database
// differ, made when missing. An index as described is left alone, so that a large ledger is not
// indexed again for nothing. Unlike CreateDescribedIndexes nothing here is trapped: a step that
// dropped an index must not be marked done without it, so a failure to make it again fails the
// step, which rolls back (the old index returns) and runs again next time.
void RebuildDescribedIndexIfChanged(const char* table, const char* index) {
  const TableDesc* t = FindTableDesc(QString::fromLatin1(table));
  if (!t || !TableExists(t->name)) return;
  for (const IndexDesc& ix : t->indexes) {
    if (ix.name != QLatin1String(index)) continue;
    for (const QString& c : ix.columns)
      if (!ColumnExists(t->name, c)) return;
    QStringList have;
    TQuery q;
    OpenQuery(q, QStringLiteral("select name from pragma_index_info(?) order by seqno"), {ix.name});
    for (; !q.eof(); q.next()) have << q.text(QStringLiteral("name"));
    if (have == ix.columns) return;
    if (!have.isEmpty()) Exec(QStringLiteral("drop index if exists ") + ix.name);
    Exec(QStringLiteral("create index %1 on %2 (%3)").arg(ix.name, t->name, ix.columns.join(QLatin1Char(','))));
  }
}

struct Step {
  const char* compare;  // runs when this date is later than the marker
  const char* stored;   // the date written into the marker; nullptr: the compare date
  void (*body)();
};

// clang-format off
const Step kSteps[] = {
// 1
{"2013-10-31", nullptr, [] {
  if (!Has("tzb_jhd", "j_checker")) {
    Recreate({"tzb_tzbhz", "tzb_nj"});
    Add("tzb_jhd", {{"j_status", "int"}, {"j_checker", "varchar(32)"}, {"j_chkrq", "varchar(16)"},
                    {"j_jsfs", "int"}, {"j_kmmc", "varchar(32)"}});
    Exec("update tzb_jhd set j_status=?, j_checker=a_name, j_chkrq=substr(j_jhrq,1,10), j_jsfs=?, j_kmmc=?",
         {1, 0, Cash()});
    Add("tzb_thd", {{"th_status", "int"}, {"th_checker", "varchar(32)"}, {"th_chkrq", "varchar(16)"},
                    {"th_jsfs", "int"}, {"th_kmmc", "varchar(32)"}});
    Exec("update tzb_thd set th_status=?, th_checker=a_name, th_chkrq=substr(th_thrq,1,10), th_jsfs=?, th_kmmc=?",
         {1, 0, Cash()});
    Add("tzb_lsxsd", {{"ls_status", "int"}, {"ls_checker", "varchar(32)"}, {"ls_chkrq", "varchar(16)"},
                      {"ls_jsfs", "int"}, {"ls_kmmc", "varchar(32)"}});
    Exec("update tzb_lsxsd set ls_dhbz=?, ls_status=?, ls_checker=a_name, ls_chkrq=substr(ls_xsrq,1,10), "
         "ls_jsfs=?, ls_kmmc=?",
         {0, 1, 0, Cash()});
    Add("tzb_xsthd", {{"th_status", "int"}, {"th_checker", "varchar(32)"}, {"th_chkrq", "varchar(16)"},
                      {"th_jsfs", "int"}, {"th_kmmc", "varchar(32)"}});
    Exec("update tzb_xsthd set th_status=?, th_checker=a_name, th_chkrq=substr(th_xsrq,1,10), th_jsfs=?, th_kmmc=?",
         {1, 0, Cash()});
    AddApproval("tzb_kcdbd", "db", "db_dbrq");
    AddApproval("tzb_bsd", "bs", "bs_bsrq");
    AddApproval("tzb_byd", "by", "by_byrq");
    AddApproval("tzb_cfd", "cf", "cf_cfrq");
    AddApproval("tzb_kbd", "kb", "kb_kbrq");
    AddApproval("tzb_scjgd", "jg", "jg_scrq");
    Add("tzb_scjgdpl", {{"a_name", "varchar(32)"}});
    AddApproval("tzb_wfjgd", "wf", "wf_fdrq");
    Add("tzb_wfshd", {{"ws_status", "int"}, {"ws_checker", "varchar(32)"}, {"ws_chkrq", "varchar(16)"},
                      {"ws_kmmc", "varchar(32)"}});
    Exec("update tzb_wfshd set ws_status=?, ws_checker=a_name, ws_chkrq=substr(ws_shrq,1,10), ws_kmmc=?",
         {1, Cash()});
    AddApproval("tzb_wftzd", "wt", "wt_rq");
    AddApproval("tzb_scrkd", "sc", "sc_rq");
    AddApproval("tzb_bmlyd", "ly", "ly_rq");
    AddApproval("tzb_plan", "jg", "jg_rq");
    Add("tzb_planpl", {{"a_name", "varchar(32)"}});
    Add("tzb_goodslist", {{"gl_sqsl", "numeric(28,6)"}, {"gl_sqje", "numeric(28,6)"}, {"gl_pjjj", "numeric(28,6)"},
                          {"gl_kc", "numeric(28,6)"}, {"gl_kczje", "numeric(28,6)"}, {"gl_checker", "varchar(32)"},
                          {"gl_chkrq", "varchar(16)"}, {"gl_note", "nvarchar(200)"}});
    Exec("update tzb_goodslist set gl_sqsl=?, gl_sqje=?, gl_pjjj=gl_dj, gl_kc=?, gl_kczje=?, gl_checker=a_name, "
         "gl_chkrq=substr(gl_kdrq,1,10), gl_note=?",
         {0, 0, 0, 0, QStringLiteral("[-前期数据-]")});
    // One opening row per stock row whose goods item and warehouse exist, by goods code. It
    // carries the stock the older rows made (the walk moves nothing by them, as they stand at
    // nothing): it brings the stock in from nothing before it, with the value the walk weighs.
    // (A ledger still without gl_je gets it later as gl_zje.)
    const QString today = Today();
    const bool hasJe = Has("tzb_goodslist", "gl_je");
    Exec(QStringLiteral("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, gl_chkrq, g_sn, g_name, g_jm, dw_name, "
                        "gg_name, color_name, gl_dj, gl_pjjj, gl_sl, gl_sysl, gl_sqsl, gl_kc, gl_zje, %1gl_sqje, "
                        "gl_kczje, gl_lr, gl_dzl, u_name, a_name, ck_sn, ck_name, ghs_sn, ghs_name, gl_fdmc, gl_dqkc, "
                        "g_xlh, gl_checker, gl_note) "
                        "select ?, ?, ?, ?, g.g_sn, g.g_name, g.g_jm, g.dw_name, g.gg_name, g.color_name, g.g_pjjj, "
                        "g.g_pjjj, k.kc_sl, k.kc_sl, 0, k.kc_sl, g.g_pjjj*k.kc_sl, %2 0, g.g_pjjj*k.kc_sl, ?, ?, ?, ?, ")
             .arg(hasJe ? QStringLiteral("gl_je, ") : QString(), hasJe ? QStringLiteral("g.g_pjjj*k.kc_sl,") : QString()) +
             QStringLiteral("c.ck_sn, c.ck_name, ?, ?, ?, ?, ?, ?, ? "
                            "from tzb_kcsp k "
                            "join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=k.g_sn) "
                            "join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where c2.ck_sn=k.ck_sn) "
                            "order by k.g_sn, k.id"),
         {QStringLiteral("qc"), Empty(), today, today, 0, 1, Empty(), Session().CurOperatorName, Empty(),
          QStringLiteral("期初结转"), Empty(), 0, Empty(), Empty(), QStringLiteral("期初结转")});
    Recreate({"tzb_kcpd", "tzb_kcpdsp"});
  }
  if (!Has("tzb_bqjl", "bq_txt")) Recreate({"tzb_bqjl"});
  if (!Has("tzb_plxx", "pl_flag")) {
    for (const char* t : {"tzb_plxx", "tzb_scjgdlb", "tzb_scjgdwshlb", "tzb_scjgdwshpl", "tzb_scjgdpltmp"}) {
      Add(t, {{"pl_flag", "varchar(1)"}});
      Exec(QStringLiteral("update %1 set pl_flag=?").arg(QLatin1String(t)), {QStringLiteral("1")});
    }
    Add("tzb_scjgdpl", {{"pl_flag", "varchar(1)"}});
    // The first block of this step may have added a_name already.
    if (!Has("tzb_scjgdpl", "a_name")) Add("tzb_scjgdpl", {{"a_name", "varchar(32)"}});
    Exec("update tzb_scjgdpl set pl_flag=?", {QStringLiteral("1")});
  }
  if (!Has("tzb_tempspxf", "gl_djh2")) Add("tzb_tempspxf", {{"gl_djh2", "varchar(16)"}});
  if (!Has("tzb_plan", "jg_ddh")) Recreate({"tzb_plan", "tzb_planlb", "tzb_planpl"});
  if (!Has("tzb_xsthsp", "gl_djh2")) Add("tzb_xsthsp", {{"gl_djh2", "varchar(16)"}});
  if (!Has("tzb_dbsp", "db_dj")) {
    Add("tzb_dbsp", {{"db_dj", "numeric(28,6)"}, {"db_zje", "numeric(28,6)"}});
    Exec("update tzb_dbsp set db_dj=?, db_zje=?", {0, 0});
    Exec("update tzb_dbsp set db_dj=coalesce(" + GoodsValue("tzb_dbsp", "g_pjjj") + ", 0) where db_dj=0");
    Exec("update tzb_dbsp set db_zje=db_sl*db_dj");
  }
  if (!Has("tzb_dbsp", "db_sj")) {
    Add("tzb_dbsp", {{"db_sj", "numeric(28,6)"}});
    Exec("update tzb_dbsp set db_sj=db_dj, db_zje=db_sl*db_dj");
  }
}},
// 2
{"2013-12-08", nullptr, [] {
  if (Has("tzb_lsxssp", "t_zp")) return;
  Add("tzb_skin", {{"a_name", "varchar(32)"}});
  Exec("update tzb_skin set a_name=?", {QStringLiteral("admin")});
  Exec("update tzb_goods set g_iszp=?", {0});
  Add("tzb_lsxssp", {{"t_zp", "varchar(16)"}});
  Add("tzb_tempspxf", {{"t_zp", "varchar(16)"}});
  Exec("update tzb_lsxssp set t_zp=?", {Empty()});
  Add("tzb_ckxx", {{"ck_aname", "nvarchar(200)"}, {"ck_asn", "varchar(200)"}});
  const QString admin =
      QueryScalar("select a_name from tzb_admin where r_sn=? order by id limit 1", {QStringLiteral("100001")});
  Exec("update tzb_ckxx set ck_aname=?, ck_asn=?", {admin + ",", QStringLiteral("100001,")});
  Exec("update tzb_user set u_name=?, u_jm=?, u_duty=?, u_tele=?, u_address=? where u_sn=? and u_name is null",
       {QStringLiteral("默认员工"), QStringLiteral("MRYG"), Empty(), Empty(), Empty(), QStringLiteral("100001")});
  Add("tzb_khxx", {{"kh_uname", "nvarchar(200)"}, {"kh_usn", "varchar(200)"}});
  const QString staff = QueryScalar("select u_name from tzb_user order by id limit 1");
  Exec("update tzb_khxx set kh_uname=?, kh_usn=?", {staff + ",", QStringLiteral("100001,")});
  Exec("update tzb_goodsclass set gc_sn=?, gc_jm=? where gc_sn is null", {Empty(), Empty()});
  Exec("update tzb_xtcs set cs_xsjgts=?, cs_activatets=?", {1, 0});
}},
// 3
{"2013-12-15", nullptr, [] {
  if (Has("tzb_goods", "g_sj1")) return;
  Recreate({"tzb_import", "tzb_khtype"});
  Add("tzb_khxx", {{"kt_sn", "varchar(8)"}});
  Exec("update tzb_khxx set kt_sn=?, kt_name=?", {QStringLiteral("1000"), QStringLiteral("零售客户")});
  Add("tzb_goods", {{"g_sj1", "numeric(28,6)"}, {"g_sj2", "numeric(28,6)"}, {"g_sj3", "numeric(28,6)"},
                    {"g_sj4", "numeric(28,6)"}, {"g_sj5", "numeric(28,6)"}});
  Exec("update tzb_goods set g_sj1=g_sj, g_sj2=g_sj, g_sj3=g_sj, g_sj4=g_sj, g_sj5=g_sj");
}},
// 4: the discount of approved receipts and sales that were paid in full counts into the amount due.
{"2013-12-18", nullptr, [] {
  Exec("update tzb_jhd set j_yfje=j_yfje+j_yhje where j_status=? and abs(j_yfje-j_sfje)<? and abs(j_yhje)>?",
       {1, kEps, kEps});
  Exec("update tzb_lsxsd set ls_yfje=ls_yfje+ls_yhje where ls_status=? and abs(ls_yfje-ls_sfje)<? and abs(ls_yhje)>?",
       {1, kEps, kEps});
}},
// 5
{"2014-01-01", nullptr, [] {
  if (!Has("tzb_kcsp", "kc_zsl")) {
    Recreate({"tzb_tempspxf", "tzb_rksp", "tzb_rkd", "tzb_cksp", "tzb_ckd", "tzb_import", "tzb_ysyfk_dj",
              "tzb_xtcs", "tzb_planpd"});
    Exec("insert into tzb_ysyfk_dj (gl_djh, k_rq, k_fkfs, k_yfje, k_sfje, k_qcje, k_yhje, k_ljje, k_flag, k_type, "
         "k_djlx, k_djtxt, k_note, u_sn, a_name, k_ghskh, k_check, k_checker, k_chkrq) "
         "select gl_djh, k_rq, k_fkfs, k_yfje, k_sfje, k_qcje, k_yhje, k_ljje, k_flag, k_type, k_djlx, k_djtxt, "
         "k_note, u_sn, a_name, k_ghskh, ?, a_name, substr(k_rq,1,10) from tzb_ysyfk "
         "where k_djlx in (?,?,?,?) order by id",
         {1, QStringLiteral("YF"), QStringLiteral("FK"), QStringLiteral("YS"), QStringLiteral("SK")});
    // g_name of tzb_goods and tzb_goodslist to nvarchar(64): a type change, nothing to do.
    Add("tzb_goods", {{"g_lsj", "numeric(28,6)"}});
    Exec("update tzb_goods set g_lsj=g_sj");
    Add("tzb_kcsp", {{"kc_zsl", "numeric(28,6)"}});
    Exec("update tzb_kcsp set kc_zsl=kc_sl");
    Trapped([] {
      Add("tzb_kcpdsp", {{"kc_zsl", "numeric(28,6)"}});
      Exec("update tzb_kcpdsp set kc_zsl=kc_sl");
    });
    Trapped([] {
      Add("tzb_ysyfk", {{"gl_djh2", "varchar(16)"}});
      Exec("update tzb_ysyfk set gl_djh2=?", {Empty()});
    });
    Add("tzb_jhd", {{"j_hkje", "numeric(28,6)"}});
    Exec("update tzb_jhd set j_hkje=?", {0});
    Add("tzb_jhsp", {{"jh_je", "numeric(28,6)"}, {"jh_tax", "numeric(28,6)"}, {"jh_taxdj", "numeric(28,6)"},
                     {"jh_taxje", "numeric(28,6)"}, {"jh_rksl", "numeric(28,6)"}});
    Exec("update tzb_jhsp set jh_je=jh_zje, jh_tax=?, jh_taxdj=jh_dj, jh_taxje=?, jh_rksl=jh_sl", {0, 0});
    Add("tzb_thsp", {{"th_je", "numeric(28,6)"}, {"th_tax", "numeric(28,6)"}, {"th_taxdj", "numeric(28,6)"},
                     {"th_taxje", "numeric(28,6)"}});
    Exec("update tzb_thsp set th_je=th_zje, th_tax=?, th_taxdj=th_dj, th_taxje=?", {0, 0});
    Add("tzb_lsxsd", {{"ls_hkje", "numeric(28,6)"}});
    Exec("update tzb_lsxsd set ls_hkje=?", {0});
    Add("tzb_lsxssp", {{"ls_je", "numeric(28,6)"}, {"ls_tax", "numeric(28,6)"}, {"ls_taxdj", "numeric(28,6)"},
                       {"ls_taxje", "numeric(28,6)"}, {"ls_lsj", "numeric(28,6)"}, {"ls_cksl", "numeric(28,6)"}});
    Exec("update tzb_lsxssp set ls_je=ls_zje, ls_tax=?, ls_taxdj=ls_dj, ls_taxje=?, ls_cksl=ls_sl, ls_lsj=ls_dj",
         {0, 0});
    Add("tzb_xsthsp", {{"th_je", "numeric(28,6)"}, {"th_tax", "numeric(28,6)"}, {"th_taxdj", "numeric(28,6)"},
                       {"th_taxje", "numeric(28,6)"}});
    Exec("update tzb_xsthsp set th_je=th_zje, th_tax=?, th_taxdj=th_dj, th_taxje=?", {0, 0});
    Add("tzb_goodslist", {{"gl_je", "numeric(28,6)"}, {"gl_tax", "numeric(28,6)"}, {"gl_taxdj", "numeric(28,6)"},
                          {"gl_taxje", "numeric(28,6)"}, {"gl_lsj", "numeric(28,6)"}});
    Exec("update tzb_goodslist set gl_je=gl_zje, gl_tax=?, gl_taxdj=gl_dj, gl_taxje=?, gl_lsj=gl_dj", {0, 0});
    Add("tzb_wfjgd", {{"wf_cb", "numeric(28,6)"}, {"wf_zcb", "numeric(28,6)"}});
    // wf_wcrq of tzb_wfjgd to varchar(16): a type change, nothing to do.
    Add("tzb_wfshd", {{"g_sn", "varchar(32)"}});
    // A receipt takes the goods of the outsourced order it was made from (the last matching row).
    Exec("update tzb_wfshd set g_sn=(select w.g_sn from tzb_wfjgd w where w.gl_djh=tzb_wfshd.gl_djh2 "
         "order by w.id desc limit 1) where exists (select 1 from tzb_wfjgd w where w.gl_djh=tzb_wfshd.gl_djh2)");
    Add("tzb_zone", {{"z_jm", "varchar(32)"}});
    const int codeLength = FindTableDesc("tzb_zone")->column("z_jm")->length;
    TQuery& zones = OpenSelect("select id, z_name from tzb_zone order by id");
    for (; !zones.eof(); zones.next()) {
      QString code = GetPinyinCode(zones.text("z_name").trimmed());
      if (codeLength > 0) code = code.left(codeLength);
      Exec("update tzb_zone set z_jm=? where id=?", {code, zones.field("id")});
    }
    zones.close();
  }
  InsertExpenseTypeIfMissing(QStringLiteral("运费"), 0, QStringLiteral("运费支出"));
  InsertExpenseTypeIfMissing(QStringLiteral("包装费"), 0, QStringLiteral("包装费支出"));
}},
// 6
{"2014-01-02", nullptr, [] {
  if (Has("tzb_jhd", "j_fpno")) return;
  Recreate({"tzb_jgrkd", "tzb_jgrksp", "tzb_import", "tzb_fpdjb", "tzb_goodstm", "tzb_goodsdw", "tzb_goodsdwtmp",
            "tzb_tempspxf", "tzb_goodstmp", "tzb_kdd", "tzb_kdgs", "tzb_tempspxf2", "tzb_xtcs", "tzb_plan",
            "tzb_planlb", "tzb_planpl", "tzb_planpd", "tzb_hjxx", "tzb_gnb", "tzb_poscs"});
  Add("tzb_goods", {{"hj_name", "varchar(64)"}});
  Exec("update tzb_goods set hj_name=?", {Empty()});
  Add("tzb_scjgdlb", {{"jg_rksl", "numeric(28,6)"}});
  Exec("update tzb_scjgdlb set jg_rksl=jg_sl");
  Add("tzb_scjgdpl", {{"jg_rksl", "numeric(28,6)"}});
  Exec("update tzb_scjgdpl set jg_rksl=pl_zsl");
  Add("tzb_jhd", {{"j_fpno", "varchar(32)"}, {"j_fpje", "numeric(28,6)"}});
  Exec("update tzb_jhd set j_fpno=?, j_fpje=?", {Empty(), 0});
  Add("tzb_jhsp", {{"jh_zsl", "numeric(28,6)"}, {"jh_dzl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"},
                   {"g_sptm", "varchar(64)"}});
  Exec("update tzb_jhsp set jh_zsl=jh_sl, dw_name=?, g_sptm=?, jh_dzl=?", {Empty(), Empty(), 1});
  Add("tzb_thd", {{"th_fpno", "varchar(32)"}, {"th_fpje", "numeric(28,6)"}, {"th_hkje", "numeric(28,6)"}});
  Exec("update tzb_thd set th_fpno=?, th_fpje=?, th_hkje=th_sfje", {Empty(), 0});
  Add("tzb_thsp", {{"th_zsl", "numeric(28,6)"}, {"th_dzl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"},
                   {"g_sptm", "varchar(64)"}});
  Exec("update tzb_thsp set th_zsl=th_sl, dw_name=?, g_sptm=?, th_dzl=?", {Empty(), Empty(), 1});
  Add("tzb_lsxsd", {{"ls_fpno", "varchar(32)"}, {"ls_fpje", "numeric(28,6)"}, {"ls_yf", "numeric(28,6)"},
                    {"ls_bzf", "numeric(28,6)"}});
  Exec("update tzb_lsxsd set ls_fpno=?, ls_fpje=?, ls_yf=?, ls_bzf=?", {Empty(), 0, 0, 0});
  // ls_ckrq of tzb_lsxsd to varchar(16): a type change, nothing to do.
  Add("tzb_lsxssp", {{"ls_zsl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"}, {"g_sptm", "varchar(64)"},
                     {"g_zhxs", "numeric(28,6)"}});
  Exec("update tzb_lsxssp set ls_zsl=ls_sl, dw_name=?, g_sptm=?, g_zhxs=?", {Empty(), Empty(), 1});
  Add("tzb_xsthd", {{"th_fpno", "varchar(32)"}, {"th_fpje", "numeric(28,6)"}, {"th_hkje", "numeric(28,6)"}});
  Exec("update tzb_xsthd set th_fpno=?, th_fpje=?, th_hkje=th_sfje", {Empty(), 0});
  Add("tzb_xsthsp", {{"th_zsl", "numeric(28,6)"}, {"th_lsj", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"},
                     {"g_sptm", "varchar(64)"}, {"g_zhxs", "numeric(28,6)"}});
  Exec("update tzb_xsthsp set th_zsl=th_sl, dw_name=?, g_sptm=?, th_lsj=th_dj, g_zhxs=?", {Empty(), Empty(), 1});
  Add("tzb_dbsp", {{"db_zsl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"}, {"g_sptm", "varchar(64)"}});
  Exec("update tzb_dbsp set db_zsl=db_sl, dw_name=?, g_sptm=?", {Empty(), Empty()});
  Add("tzb_posxssp", {{"pos_zsl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"}, {"g_sptm", "varchar(64)"}});
  Exec("update tzb_posxssp set pos_zsl=pos_sl, dw_name=?, g_sptm=?", {Empty(), Empty()});
  Add("tzb_posxssp", {{"g_zhxs", "numeric(28,6)"}});
  Exec("update tzb_goods set g_sy=?", {0});
  Add("tzb_lsxssp", {{"ls_cbj", "numeric(28,6)"}, {"ls_zcb", "numeric(28,6)"}});
  Add("tzb_posxssp", {{"pos_cbj", "numeric(28,6)"}, {"pos_zcb", "numeric(28,6)"}, {"pos_lsj", "numeric(28,6)"}});
  Add("tzb_xsthsp", {{"th_cbj", "numeric(28,6)"}, {"th_zcb", "numeric(28,6)"}});
  Add("tzb_goodslist", {{"gl_cbj", "numeric(28,6)"}, {"gl_zcb", "numeric(28,6)"}, {"gl_djh2", "varchar(16)"}});
  Add("tzb_jhsp", {{"id2", "int"}});
  Add("tzb_lsxssp", {{"id2", "int"}});
  Add("tzb_goodslist", {{"id2", "int"}});
  Trapped([] { Add("tzb_kcpdsp", {{"id2", "int"}}); });
  Exec("update tzb_jhsp set id2=id");
  Exec("update tzb_lsxssp set id2=id");
  Exec("update tzb_kcpdsp set id2=id");
  CostFromGoods("tzb_lsxssp", "ls_cbj", "ls_zcb", "ls_sl");
  CostFromGoods("tzb_xsthsp", "th_cbj", "th_zcb", "th_sl");
  CostFromGoods("tzb_goodslist", "gl_cbj", "gl_zcb", "gl_sl");
  LinkLedgerRows("tzb_jhsp", "j_sn");
  LinkLedgerRows("tzb_lsxssp", "gl_djh");
  LinkLedgerRows("tzb_kcpdsp", "gl_djh");
  for (const char* t : {"tzb_jhsp", "tzb_thsp", "tzb_lsxssp", "tzb_xsthsp", "tzb_dbsp", "tzb_posxssp"})
    RefreshUnitAndBarcodeFromGoods(QLatin1String(t));
}},
// 7
{"2014-01-03", nullptr, [] {
  if (Has("tzb_rksp", "rk_zsl")) return;
  Add("tzb_rkd", {{"ghs_sn", "varchar(8)"}});
  Add("tzb_rksp", {{"rk_zsl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"}, {"g_sptm", "varchar(64)"}});
  Exec("update tzb_rksp set rk_zsl=rk_sl, dw_name=?, g_sptm=?", {Empty(), Empty()});
  Add("tzb_ckd", {{"kh_sn", "varchar(8)"}});
  Add("tzb_cksp", {{"ck_zsl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"}, {"g_sptm", "varchar(64)"}});
  Exec("update tzb_cksp set ck_zsl=ck_sl, dw_name=?, g_sptm=?", {Empty(), Empty()});
  RefreshUnitAndBarcodeFromGoods("tzb_rksp");
  RefreshUnitAndBarcodeFromGoods("tzb_cksp");
}},
// 8: stock-in headers take the supplier of their purchase receipt, goods-issue headers the
// customer of their sale, unless the first stock-in header already has a supplier.
{"2014-01-04", nullptr, [] {
  if (!QueryScalar("select ghs_sn from tzb_rkd order by id limit 1").isEmpty()) return;
  {
    TQuery& q = OpenSelect("select distinct gl_djh, j_sn from tzb_rksp");
    for (; !q.eof(); q.next()) {
      const QString supplier =
          QueryScalar("select ghs_sn from tzb_jhd where j_sn=? order by id limit 1", {q.field("j_sn")});
      Exec("update tzb_rkd set ghs_sn=? where gl_djh=?", {supplier, q.field("gl_djh")});
    }
    q.close();
  }
  TQuery& q = OpenSelect("select distinct gl_djh, gl_djh2 from tzb_cksp");
  for (; !q.eof(); q.next()) {
    const QString customer =
        QueryScalar("select kh_sn from tzb_lsxsd where gl_djh=? order by id limit 1", {q.field("gl_djh2")});
    Exec("update tzb_ckd set kh_sn=? where gl_djh=?", {customer, q.field("gl_djh")});
  }
  q.close();
}},
// 9
{"2014-02-08", nullptr, [] {
  if (Has("tzb_backup", "back_days")) return;
  Add("tzb_backup", {{"back_days", "int"}});
  Exec("update tzb_backup set back_days=?", {0});
}},
// 10
{"2014-02-09", nullptr, [] {
  if (Has("tzb_poscs", "pos_kxjk")) return;
  Add("tzb_poscs", {{"pos_kxjk", "int"}});
  Exec("update tzb_poscs set pos_kxjk=?", {0});
}},
// 11
{"2014-02-10", nullptr, [] {
  if (!Has("tzb_plan", "jg_ddbh")) Add("tzb_plan", {{"jg_ddbh", "varchar(32)"}, {"jg_khbh", "varchar(32)"}});
}},
// 12
{"2014-02-11", nullptr, [] {
  if (Has("tzb_lsxssp", "ls_bz")) return;
  Add("tzb_lsxssp", {{"ls_bz", "nvarchar(64)"}});
  Add("tzb_goodslist", {{"gl_bz", "nvarchar(64)"}});
}},
// 13
{"2014-02-12", nullptr, [] {
  if (!Has("tzb_yyfy", "fy_flag")) Add("tzb_yyfy", {{"gl_djh", "varchar(16)"}, {"fy_flag", "varchar(1)"}});
}},
// 14
{"2014-02-13", nullptr, [] {
  if (Has("tzb_lsxsd", "ls_yffs")) return;
  Add("tzb_lsxsd", {{"ls_yffs", "varchar(16)"}});
  Exec("update tzb_lsxsd set ls_yffs=?", {Empty()});
  Add("tzb_jhd", {{"j_yf", "numeric(28,6)"}, {"j_bzf", "numeric(28,6)"}, {"j_yffs", "varchar(16)"}});
  Exec("update tzb_jhd set j_yffs=?, j_yf=?, j_bzf=?", {Empty(), 0, 0});
}},
// 15
{"2014-02-14", nullptr, [] {
  if (Has("tzb_xjyh", "xj_ljje")) return;
  Add("tzb_xjyh", {{"xj_ljje", "numeric(28,6)"}, {"xj_chk", "varchar(1)"}});
  Exec("update tzb_xjyh set xj_ljje=xj_je, xj_chk=?", {QStringLiteral("1")});
  Add("tzb_yyfy", {{"de_sn", "varchar(8)"}, {"fy_kmmc", "varchar(64)"}, {"fy_chk", "varchar(1)"}});
  Exec("update tzb_yyfy set de_sn=?, fy_chk=?, fy_kmmc=?", {QStringLiteral("100001"), QStringLiteral("1"), Cash()});
}},
// 16
{"2014-02-15", nullptr, [] { Recreate({"tzb_kdgs"}); }},
// 17
{"2014-02-16", nullptr, [] {
  if (Has("tzb_scjgdlb", "id2")) return;
  Recreate({"tzb_tempspxf", "tzb_tempspxf2"});
  Add("tzb_scjgdlb", {{"id2", "int"}});
  Exec("update tzb_scjgdlb set id2=id");
  Add("tzb_scjgdpl", {{"id2", "int"}});
  Exec("update tzb_scjgdpl set id2=id");
  Add("tzb_scjgdlb", {{"jg_zzdh", "varchar(32)"}});
  Add("tzb_wfjgd", {{"wf_zzdh", "varchar(32)"}});
  Add("tzb_lsxssp", {{"t_ddh", "varchar(32)"}, {"t_jhrq", "varchar(16)"}, {"t_yjrq", "varchar(16)"}});
  Exec("update tzb_lsxssp set t_ddh=t_ph, t_jhrq=t_scrq, t_yjrq=t_scrq");
  Add("tzb_goodslist", {{"t_ddh", "varchar(32)"}});
  Exec("update tzb_goodslist set t_ddh=t_ph");
  Exec("update tzb_lsxssp set ls_dhbz=? where abs(ls_sl-ls_cksl)>=?", {0, kEps});
  Exec("update tzb_lsxssp set ls_dhbz=? where abs(ls_sl-ls_cksl)<?", {1, kEps});
  if (!Has("tzb_planpd", "jg_ddbh")) Add("tzb_planpd", {{"jg_ddbh", "varchar(32)"}});
}},
// 18
{"2014-02-18", nullptr, [] {
  if (!Has("tzb_ftpcs")) Recreate({"tzb_htgl", "tzb_ftpcs"});
  Exec("update tzb_yyfy set fy_flag=? where fy_sc=?", {QStringLiteral("1"), QStringLiteral("费用")});
  Exec("update tzb_yyfy set fy_flag=? where fy_sc=?", {QStringLiteral("2"), QStringLiteral("收入")});
}},
// 19
{"2014-02-19", nullptr, [] {
  if (!Has("tzb_jhd", "ht_sn")) {
    Recreate({"tzb_sms", "tzb_smshy", "tzb_smscs"});
    Add("tzb_jhd", {{"ht_sn", "varchar(8)"}});
    Exec("update tzb_jhd set ht_sn=?", {Empty()});
    Add("tzb_lsxsd", {{"ht_sn", "varchar(8)"}});
    Exec("update tzb_lsxsd set ht_sn=?", {Empty()});
  }
  if (!Has("tzb_xtcs", "cs_ht")) {
    Add("tzb_xtcs", {{"cs_ht", "bit"}});
    Exec("update tzb_xtcs set cs_ht=?", {0});
  }
  if (!Has("tzb_htgl", "gl_djh")) {
    Add("tzb_htgl", {{"gl_djh", "varchar(16)"}});
    Exec("update tzb_htgl set gl_djh=?", {Empty()});
  }
}},
// 20
{"2014-02-20", nullptr, [] {
  if (Has("tzb_xtcs", "cs_rgf")) return;
  Add("tzb_xtcs", {{"cs_rgf", "bit"}});
  Exec("update tzb_xtcs set cs_rgf=?", {0});
}},
// 21
{"2015-02-19", nullptr, [] {
  if (Has("tzb_lsxssp", "ls_qxsl")) return;
  Recreate({"tzb_khjh", "tzb_khjhsp"});
  Trapped([] {
    Add("tzb_xtcs", {{"cs_sms", "bit"}, {"cs_tax", "numeric(28,6)"}});
    Exec("update tzb_xtcs set cs_sms=?, cs_tax=?", {0, 0});
  });
  Trapped([] {
    Add("tzb_smscs", {{"sms_cznote", "nvarchar(250)"}, {"sms_xfnote", "nvarchar(250)"}});
    Add("tzb_smshy", {{"sms_rq", "varchar(32)"}, {"sms_note", "nvarchar(250)"}});
  });
  Add("tzb_goods", {{"g_rgf", "numeric(28,6)"}});
  Exec("update tzb_goods set g_rgf=?", {0});
  Add("tzb_bmlysp", {{"gl_djh2", "varchar(16)"}, {"id2", "int"}, {"ly_hhsl", "numeric(28,6)"},
                     {"ly_qxsl", "numeric(28,6)"}});
  Exec("update tzb_bmlysp set gl_djh2=?, id2=id, ly_hhsl=?, ly_qxsl=?", {Empty(), 0, 0});
  Add("tzb_bmlyd", {{"ly_flag", "int"}});
  Exec("update tzb_bmlyd set ly_flag=? where substr(gl_djh,1,2)=?", {1, QStringLiteral("LY")});
  Exec("update tzb_bmlyd set ly_flag=? where substr(gl_djh,1,2)=?", {-1, QStringLiteral("LT")});
  Add("tzb_lsxssp", {{"ls_qxsl", "numeric(28,6)"}});
  Exec("update tzb_lsxssp set ls_qxsl=?", {0});
  Add("tzb_jhsp", {{"jh_qxsl", "numeric(28,6)"}});
  Exec("update tzb_jhsp set jh_qxsl=?", {0});
  Add("tzb_goodslist", {{"gl_qxsl", "numeric(28,6)"}});
  Exec("update tzb_goodslist set gl_qxsl=?", {0});
}},
// 22
{"2015-02-20", nullptr, [] {
  if (Has("tzb_xtcs", "cs_zdzk")) return;
  Add("tzb_xtcs", {{"cs_zdzk", "numeric(28,6)"}});
  Exec("update tzb_xtcs set cs_zdzk=?", {0});
}},
// 23
{"2015-02-21", nullptr, [] {
  if (Has("tzb_xtcs", "cs_djrq")) return;
  Recreate({"tzb_poshb"});
  Add("tzb_xtcs", {{"cs_djrq", "int"}});
  Exec("update tzb_xtcs set cs_djrq=?", {0});
}},
// 24: the unit price of an outsourced receipt from its amount (0 for a receipt without quantity).
{"2015-02-22", nullptr, [] {
  if (Has("tzb_wfshd", "ws_dj")) return;
  Add("tzb_wfshd", {{"ws_dj", "numeric(28,6)"}});
  Exec("update tzb_wfshd set ws_dj=case when abs(ws_sl)<? then 0 else ws_yfje*1.0/ws_sl end", {kEps});
}},
// 25
{"2015-02-24", nullptr, [] {
  Trapped([] {
    Exec("update tzb_role set cggl=cggl||?, xsgl=xsgl||? where r_sn<>?",
         {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("100001")});
  });
}},
// 26
{"2015-02-25", nullptr, [] {
  if (Has("tzb_posprint", "pp_kd")) return;
  Add("tzb_posprint", {{"pp_kd", "int"}});
  Exec("update tzb_posprint set pp_kd=?", {1});
}},
// 27
{"2015-02-26", nullptr, [] { Recreate({"tzb_kdgs"}); }},
// 28
{"2015-02-27", nullptr, [] {
  if (Has("tzb_xtcs", "cs_hcj")) return;
  Add("tzb_xtcs", {{"cs_hcj", "bit"}});
  Exec("update tzb_xtcs set cs_hcj=?", {0});
}},
// 29
{"2015-02-28", nullptr, [] {
  if (Has("tzb_thsp", "id2")) return;
  Add("tzb_thsp", {{"id2", "int"}});
  Add("tzb_xsthsp", {{"id2", "int"}});
}},
// 30
{"2015-03-05", nullptr, [] {
  if (Has("tzb_ghsxx", "ck_sn")) return;
  for (const char* t : {"tzb_ghsxx", "tzb_khxx"}) {
    Add(t, {{"ck_sn", "varchar(8)"}, {"ck_name", "nvarchar(64)"}});
    Exec(QStringLiteral("update %1 set ck_sn=?, ck_name=?").arg(QLatin1String(t)),
         {QStringLiteral("-1"), QStringLiteral("所有仓库")});
  }
}},
// 31
{"2015-03-06", nullptr, [] {
  if (!Has("tzb_xshhd")) Recreate({"tzb_xshhsp", "tzb_xshhd"});
}},
// 32
{"2015-03-07", nullptr, [] {
  if (Has("tzb_cksp", "t_jhrq")) return;
  Recreate({"tzb_tempspxf", "tzb_tempspxf2"});
  Add("tzb_rksp", {{"t_jhrq", "varchar(16)"}});
  Add("tzb_cksp", {{"t_jhrq", "varchar(16)"}});
  Exec("update tzb_rksp set t_jhrq=(select substr(h.rk_rq,1,10) from tzb_rkd h where h.gl_djh=tzb_rksp.gl_djh "
       "order by h.id limit 1) where exists (select 1 from tzb_rkd h where h.gl_djh=tzb_rksp.gl_djh)");
  Exec("update tzb_cksp set t_jhrq=(select substr(h.ck_rq,1,10) from tzb_ckd h where h.gl_djh=tzb_cksp.gl_djh "
       "order by h.id limit 1) where exists (select 1 from tzb_ckd h where h.gl_djh=tzb_cksp.gl_djh)");
}},
// 33
{"2015-03-10", nullptr, [] {
  if (Has("tzb_xtcs", "cs_zjews")) return;
  Add("tzb_xtcs", {{"cs_zjews", "bit"}});
  Exec("update tzb_xtcs set cs_zjews=?", {0});
}},
// 34
{"2015-03-11", nullptr, [] { RecreateCourierCompaniesWithout(QStringLiteral("1018")); }},
// 35
{"2015-03-12", nullptr, [] {
  Exec("update tzb_planpl set pl_dj=? where pl_dj is null", {0});
  Exec("update tzb_planpl set pl_zcb=? where pl_zcb is null", {0});
}},
// 36: tzb_xtcs of a database older than 2014-01-01 was re-created in its current layout by an older
// step and has the probed switch already; the other tables of the step are therefore probed on
// their own, or they would never get their columns.
{"2015-03-16", nullptr, [] {
  if (!Has("tzb_xtcs", "cs_wxzf")) {
    Recreate({"tzb_wxfk"});
    Add("tzb_xtcs", {{"cs_wxzf", "bit"}, {"cs_mchid", "varchar(64)"}, {"cs_key", "varchar(64)"}});
    Exec("update tzb_xtcs set cs_wxzf=?, cs_mchid=?, cs_key=?", {0, Empty(), Empty()});
  }
  if (!Has("tzb_wxfk")) Recreate({"tzb_wxfk"});
  if (!Has("tzb_lsxsd", "ls_zftype"))
    Add("tzb_lsxsd", {{"ls_zftype", "varchar(32)"}, {"ls_transactionid", "varchar(64)"}});
  if (!Has("tzb_posxsd", "pos_wxje")) {
    Add("tzb_posxsd", {{"pos_wxje", "numeric(28,6)"}, {"pos_zftype", "varchar(32)"},
                       {"pos_transactionid", "varchar(64)"}});
    Exec("update tzb_posxsd set pos_wxje=?", {0});
  }
}},
// 37
{"2015-03-18", nullptr, [] { RecreateCourierCompaniesWithout(QStringLiteral("1022")); }},
// 38
{"2015-03-20", nullptr, [] {
  if (!Has("tzb_gdzc", "zc_bh")) Recreate({"tzb_gdzc"});
}},
// 39
{"2015-03-22", nullptr, [] {
  if (Has("tzb_xtcs", "cs_jews")) return;
  Add("tzb_xtcs", {{"cs_jews", "int"}});
  Exec("update tzb_xtcs set cs_jews=?", {0});
}},
// 40
{"2015-03-23", nullptr, [] { Recreate({"tzb_import"}); }},
// 41
{"2015-04-22", nullptr, [] {
  if (Has("tzb_xtcs", "cs_bcqdy")) return;
  Add("tzb_xtcs", {{"cs_bcqdy", "bit"}, {"cs_cs001", "bit"}, {"cs_cs002", "bit"}, {"cs_cs003", "bit"}});
  Exec("update tzb_xtcs set cs_bcqdy=?, cs_cs001=?, cs_cs002=?, cs_cs003=?", {0, 0, 0, 0});
}},
// 42
{"2015-04-26", nullptr, [] {
  if (Has("tzb_xtcs", "cs_dysx")) return;
  Add("tzb_xtcs", {{"cs_dysx", "int"}, {"cs_cs004", "int"}, {"cs_cs005", "int"}, {"cs_cs006", "int"}});
  Exec("update tzb_xtcs set cs_dysx=?, cs_cs004=?, cs_cs005=?, cs_cs006=?", {0, 0, 0, 0});
}},
// 43
{"2015-04-28", nullptr, [] {
  if (Has("tzb_posxsd", "pos_zfbje")) return;
  Recreate({"tzb_poshb"});
  Add("tzb_posxsd", {{"pos_zfbje", "numeric(28,6)"}});
  Exec("update tzb_posxsd set pos_zfbje=?", {0});
  Trapped([] {
    Add("tzb_hyxf", {{"gl_djh", "varchar(16)"}, {"xf_wxje", "numeric(28,6)"}, {"xf_zfbje", "numeric(28,6)"},
                     {"xf_zlje", "numeric(28,6)"}});
    Exec("update tzb_hyxf set xf_wxje=?, xf_zfbje=?, xf_zlje=?", {0, 0, 0});
  });
}},
// 44
{"2015-05-01", nullptr, [] {
  if (Has("tzb_posxssp", "t_zp")) return;
  Add("tzb_posxssp", {{"t_zp", "nvarchar(16)"}});
  Exec("update tzb_posxssp set t_zp=?", {Empty()});
}},
// 45
{"2015-05-02", nullptr, [] {
  if (Has("tzb_hyxx", "hy_zjf")) return;
  Recreate({"tzb_gnb"});
  Add("tzb_hyxx", {{"hy_zjf", "numeric(28,6)"}});
  Exec("update tzb_hyxx set hy_zjf=hy_jf");
}},
// 46
{"2015-05-03", nullptr, [] {
  if (Has("tzb_khjhsp", "jh_zje")) return;
  Add("tzb_khjhsp", {{"jh_zje", "numeric(28,6)"}, {"jh_sl2", "numeric(28,6)"}});
  Exec("update tzb_khjhsp set jh_zje=?, jh_sl2=jh_sl", {0});
}},
// 47
{"2015-05-05", nullptr, [] {
  if (Has("tzb_scrksp", "sc_bz")) return;
  Add("tzb_scrksp", {{"sc_bz", "nvarchar(64)"}});
  Add("tzb_scjgdlb", {{"jg_bz", "nvarchar(64)"}});
}},
// 48
{"2015-05-04", nullptr, [] {
  if (Has("tzb_jhsp", "jh_bz")) return;
  Add("tzb_jhsp", {{"jh_bz", "nvarchar(64)"}});
  Add("tzb_thsp", {{"th_bz", "nvarchar(64)"}});
  Add("tzb_xsthsp", {{"th_bz", "nvarchar(64)"}});
  Trapped([] { Add("tzb_lsxssp", {{"ls_bz", "nvarchar(64)"}}); });
}},
// 49
{"2015-05-05", nullptr, [] {
  if (!Has("tzb_bbgl")) Recreate({"tzb_bbgl"});
}},
// 50
{"2015-05-08", nullptr, [] {
  if (Has("tzb_user", "ck_sn")) return;
  Add("tzb_user", {{"ck_sn", "varchar(8)"}, {"ck_name", "nvarchar(64)"}});
  Exec("update tzb_user set ck_sn=?, ck_name=?", {QStringLiteral("-1"), QStringLiteral("所有仓库")});
}},
// 51
{"2015-05-19", nullptr, [] {
  Exec("update tzb_role set scjg=? where r_sn=?", {QString(60, QLatin1Char('1')), QStringLiteral("100001")});
}},
// 52
{"2016-01-01", nullptr, [] {
  if (Has("tzb_user", "u_jy")) return;
  Add("tzb_user", {{"u_jy", "bit"}});
  Exec("update tzb_user set u_jy=?", {0});
}},
// 53: the same as 52 once more
{"2016-01-01", nullptr, [] {
  if (Has("tzb_user", "u_jy")) return;
  Add("tzb_user", {{"u_jy", "bit"}});
  Exec("update tzb_user set u_jy=?", {0});
}},
// 54
{"2016-06-06", nullptr, [] {
  if (!Has("tzb_goodslist", "gl_bz")) Add("tzb_goodslist", {{"gl_bz", "nvarchar(64)"}});
}},
// 55
{"2016-06-09", nullptr, [] {
  if (Has("tzb_user", "u_tcfs")) return;
  Recreate({"tzb_hyczzs"});
  Add("tzb_user", {{"u_tcfs", "int"}, {"u_zdlr", "numeric(28,6)"}, {"u_tctxt", "nvarchar(8)"}});
  Exec("update tzb_user set u_tcfs=?, u_zdlr=?, u_tctxt=?", {0, 0, QStringLiteral("按销售额提成")});
}},
// 56
{"2016-07-18", nullptr, [] {
  Recreate({"tzb_khjhsptmp"});
  if (!Has("tzb_khjhsp", "jh_yj")) {
    Add("tzb_khjhsp", {{"jh_yj", "numeric(28,6)"}, {"jh_yj2", "numeric(28,6)"}, {"jh_zj", "numeric(28,6)"},
                       {"jh_ts", "numeric(28,6)"}, {"jh_zzj", "numeric(28,6)"}, {"jh_thyj", "numeric(28,6)"},
                       {"jh_kmmc", "nvarchar(32)"}, {"id2", "int"}});
    Exec("update tzb_khjhsp set jh_yj=?, jh_yj2=?, jh_zj=?, jh_ts=?, jh_zzj=?, jh_thyj=?, id2=?, jh_kmmc=?",
         {0, 0, 0, 0, 0, 0, 0, Cash()});
  }
  if (!Has("tzb_khjh", "jh_flag")) {
    Add("tzb_khjh", {{"jh_flag", "varchar(2)"}});
    Exec("update tzb_khjh set jh_flag=?", {QStringLiteral("jh")});
  }
}},
// 57
{"2016-07-28", nullptr, [] {
  if (!Has("tzb_fpdjb", "fp_kprq")) Add("tzb_fpdjb", {{"fp_kprq", "varchar(32)"}});
}},
// 58
{"2016-08-08", nullptr, [] { Recreate({"tzb_tzbhz"}); }},
// 59
{"2016-08-28", nullptr, [] {
  if (Has("tzb_lsxssp", "ls_cbj2")) return;
  Add("tzb_lsxssp", {{"ls_cbj2", "numeric(28,6)"}});
  Exec("update tzb_lsxssp set ls_cbj2=ls_cbj");
  Recreate({"tzb_tempspxf", "tzb_tempspxf2"});
}},
// 60
{"2016-09-02", nullptr, [] { Recreate({"tzb_nj"}); }},
// 61
{"2018-12-28", nullptr, [] {
  if (Has("tzb_goodsclass", "gc_key")) return;
  Add("tzb_goodsclass", {{"gc_key", "int"}});
  Exec("update tzb_goodsclass set gc_key=gc_cid");
  // A database older than 2014-01-01 had tzb_xtcs re-created in its current layout, which has
  // these switches already: only the missing ones are added and given their first value.
  for (int i = 7; i <= 14; ++i) {
    const QString col = QStringLiteral("cs_cs%1").arg(i, 3, 10, QLatin1Char('0'));
    if (Has("tzb_xtcs", col)) continue;
    Add("tzb_xtcs", {{col.toLatin1().constData(), "bit"}});
    Exec(QStringLiteral("update tzb_xtcs set %1=?").arg(col), {i == 13 ? 1 : 0});
  }
  Add("tzb_jhsp", {{"gl_djh2", "varchar(16)"}, {"id3", "int"}});
  Add("tzb_lsxssp", {{"id3", "int"}});
  Recreate({"tzb_cgsp", "tzb_cgd", "tzb_xssp", "tzb_xsd", "tzb_import"});
}},
// 62
{"2019-02-26", nullptr, [] {
  if (Has("tzb_jfsz", "jf_hyr")) return;
  Add("tzb_jfsz", {{"jf_hyr", "int"}, {"jf_hyr1", "varchar(32)"}, {"jf_hyr2", "varchar(32)"},
                   {"jf_hyrmy1", "varchar(2)"}, {"jf_hyrmy2", "varchar(2)"}, {"jf_hyrzk", "numeric(28,6)"}});
  Exec("update tzb_jfsz set jf_hyr=?, jf_hyrzk=?, jf_hyr1=?, jf_hyr2=?, jf_hyrmy1=?, jf_hyrmy2=?",
       {0, 0, Empty(), Empty(), Empty(), Empty()});
}},
// 63
{"2019-04-01", nullptr, [] {
  if (Has("tzb_xtcs", "cs_cs015")) return;
  Add("tzb_xtcs", {{"cs_cs015", "bit"}, {"cs_cs016", "bit"}, {"cs_cs017", "bit"}, {"cs_cs018", "bit"},
                   {"cs_cs019", "bit"}, {"cs_cs020", "bit"}});
  Exec("update tzb_xtcs set cs_cs015=?, cs_cs016=?, cs_cs017=?, cs_cs018=?, cs_cs019=?, cs_cs020=?",
       {0, 0, 0, 0, 0, 0});
}},
// 64
{"2019-04-04", nullptr, [] {
  if (!Has("tzb_tzbhz", "id2")) Add("tzb_tzbhz", {{"id2", "int"}});
}},
// 65
{"2019-04-27", nullptr, [] {
  if (!Has("tzb_tempspxf", "rid")) Add("tzb_tempspxf", {{"rid", "int"}});
}},
// 66
{"2019-05-13", nullptr, [] {
  if (Has("tzb_ysyfk_dj", "k_mlje")) return;
  Add("tzb_ysyfk_dj", {{"k_mlje", "numeric(28,6)"}});
  Exec("update tzb_ysyfk_dj set k_mlje=?", {0});
}},
// 67
{"2019-05-25", nullptr, [] {
  if (Has("tzb_xtcs", "cs_hbfh")) return;
  Add("tzb_xtcs", {{"cs_hbfh", "nvarchar(4)"}});
  Exec("update tzb_xtcs set cs_hbfh=?", {QStringLiteral("￥")});
}},
// 68
{"2019-05-30", nullptr, [] {
  if (Has("tzb_goods", "g_zhxs")) return;
  Add("tzb_goods", {{"g_zhxs", "numeric(28,6)"}, {"dw_name2", "nvarchar(64)"}});
  Exec("update tzb_goods set g_zhxs=?, dw_name2=dw_name", {1});
}},
// 69: g_name of tzb_goods and tzb_goodslist to nvarchar(128), a type change: nothing to do.
{"2019-08-20", "2019-08-21", [] { Recreate({"tzb_tempspbd", "tzb_cfsptmp", "tzb_sptjtmp"}); }},
// 70
{"2019-09-27", nullptr, [] {
  if (Has("tzb_bmlysp", "g_zhxs")) return;
  Add("tzb_bmlysp", {{"ly_zsl", "numeric(28,6)"}, {"dw_name", "nvarchar(64)"}, {"g_sptm", "varchar(64)"},
                     {"g_zhxs", "numeric(28,6)"}});
  Exec("update tzb_bmlysp set g_zhxs=?, ly_zsl=ly_sl", {1});
  RefreshUnitAndBarcodeFromGoods("tzb_bmlysp");
}},
// 71: gc_sn of tzb_goods and tzb_goodsclass to varchar(32), a type change: nothing to do.
{"2019-11-01", "2019-11-02", [] {}},
// 72
{"2020-01-13", nullptr, [] {
  if (Has("tzb_wfshd", "ws_shbz")) return;
  Add("tzb_wfshd", {{"ws_shbz", "int"}, {"ghs_sn", "nvarchar(8)"}});
  Exec("update tzb_wfshd set ws_shbz=?", {0});
  Recreate({"tzb_wfshlist"});
}},
// 73: c_tele of tzb_company to nvarchar(32) besides, a type change: nothing to do.
{"2019-12-21", nullptr, [] {
  if (!Has("tzb_company", "c_lxr")) Add("tzb_company", {{"c_lxr", "nvarchar(32)"}});
}},
// 74
{"2020-02-13", nullptr, [] {
  if (!Has("tzb_tempspxf", "id3")) Recreate({"tzb_tempspxf", "tzb_tempspxf2"});
}},
// 75
{"2020-02-12", nullptr, [] {
  if (Has("tzb_htgl", "a_name")) return;
  Add("tzb_htgl", {{"a_name", "nvarchar(32)"}});
  Exec("update tzb_htgl set a_name=?", {QStringLiteral("admin")});
}},
// 76
{"2020-02-29", nullptr, [] {
  if (Has("tzb_wfjgd", "wf_bz")) return;
  Add("tzb_wfjgd", {{"wf_bz", "nvarchar(64)"}});
  Add("tzb_wfshd", {{"ws_bz", "nvarchar(64)"}});
}},
// 77: g_sptm of tzb_goods to nvarchar(64) besides, a type change: nothing to do.
{"2020-02-22", nullptr, [] {
  if (!Has("tzb_goods", "g_sptm2")) Add("tzb_goods", {{"g_sptm2", "nvarchar(64)"}});
}},
// 78: de_name of tzb_dept to nvarchar(64), a type change: nothing to do.
{"2020-05-21", nullptr, [] {}},
// 79
{"2020-06-16", nullptr, [] {
  if (Has("tzb_wfjgd", "wf_thsl")) return;
  Add("tzb_wfjgd", {{"wf_thsl", "numeric(28,6)"}});
  Exec("update tzb_wfjgd set wf_thsl=?", {0});
}},
// 80
{"2020-06-19", nullptr, [] {
  if (!Has("tzb_goods", "g_tssp")) Add("tzb_goods", {{"g_tssp", "bit"}, {"g_tsjf", "numeric(28,6)"}});
}},
// 81
{"2020-06-19", "2020-06-21", [] { Exec("update tzb_goods set g_tssp=?, g_tsjf=?", {0, 0}); }},
// 82
{"2020-06-27", nullptr, [] {
  if (!Has("tzb_cfkbmb")) Recreate({"tzb_cfkbmb"});
}},
// 83
{"2020-06-30", nullptr, [] {
  if (!Has("tzb_wfjgd", "id2")) {
    Add("tzb_wfjgd", {{"id2", "int"}});
    Add("tzb_wfshd", {{"id2", "int"}});
    Exec("update tzb_wfjgd set id2=id");
    Exec("update tzb_wfshd set id2=id");
  }
  Trapped([] {
    Add("tzb_wfshlist", {{"id2", "int"}});
    Exec("update tzb_wfshlist set id2=id");
  });
}},
// 84
{"2020-07-10", nullptr, [] {
  if (Has("tzb_wfjgd", "wf_pl")) return;
  Add("tzb_wfjgd", {{"wf_pl", "varchar(1)"}});
  Exec("update tzb_wfjgd set wf_pl=?", {QStringLiteral("0")});
}},
// 85
{"2020-07-11", nullptr, [] {
  if (!Has("tzb_lsxssp", "g_tmbz")) {
    for (const char* t : {"tzb_jhsp", "tzb_lsxssp", "tzb_dbsp", "tzb_posxssp"}) Add(t, {{"g_tmbz", "nvarchar(32)"}});
    for (const char* t : {"tzb_jhsp", "tzb_lsxssp", "tzb_dbsp", "tzb_posxssp"})
      Exec(QStringLiteral("update %1 set g_tmbz=?").arg(QLatin1String(t)), {Empty()});
  }
  Trapped([] {
    Add("tzb_goodstm", {{"g_tmbz", "nvarchar(32)"}});
    Add("tzb_goodstmp", {{"g_tmbz", "nvarchar(32)"}});
  });
  Trapped([] {
    Add("tzb_cgsp", {{"g_tmbz", "nvarchar(32)"}});
    Add("tzb_xssp", {{"g_tmbz", "nvarchar(32)"}});
    Exec("update tzb_cgsp set g_tmbz=?", {Empty()});
    Exec("update tzb_xssp set g_tmbz=?", {Empty()});
  });
  Trapped([] { Add("tzb_tempspxf2", {{"g_tmbz", "nvarchar(32)"}}); });
}},
// 86
{"2020-08-16", nullptr, [] {
  if (Has("tzb_admin", "a_pos")) return;
  Add("tzb_admin", {{"a_pos", "bit"}});
  Exec("update tzb_admin set a_pos=?", {0});
  Exec("update tzb_admin set a_pos=? where a_sn=?", {1, QStringLiteral("100001")});
}},
// 87
{"2020-08-28", nullptr, [] {
  if (!Has("tzb_hyxf", "hs_zsfs")) {
    Add("tzb_hyxf", {{"xf_zsrq", "varchar(16)"}, {"hs_zsfs", "int"}, {"hs_myje", "numeric(28,6)"},
                     {"hs_zsje", "numeric(28,6)"}});
    Exec("update tzb_hyxf set xf_zsrq=?, hs_zsfs=?, hs_myje=?, hs_zsje=?", {Empty(), 0, 0, 0});
  }
  if (!Has("tzb_hyczzs")) Recreate({"tzb_hyczzs"});
  if (!Has("tzb_hyczzs", "hs_zsfs")) {
    Add("tzb_hyczzs", {{"hs_zsfs", "int"}, {"hs_txt", "nvarchar(32)"}, {"hs_myje", "numeric(28,6)"}});
    Exec("update tzb_hyczzs set hs_zsfs=?, hs_txt=?, hs_myje=?", {0, QStringLiteral("充值后立即全额赠送"), 0});
  }
}},
// 88
{"2020-09-07", nullptr, [] {
  if (Has("tzb_wfshd", "ws_cb")) return;
  Add("tzb_wfshd", {{"ws_cb", "numeric(28,6)"}, {"ws_zcb", "numeric(28,6)"}});
  Exec("update tzb_wfshd set ws_cb=?, ws_zcb=?", {0, 0});
}},
// 89
{"2020-10-14", "2020-10-15", [] {
  InsertExpenseTypeIfMissing(QStringLiteral("应付工资"), 0, QStringLiteral("人员工资支出"));
}},
// 90
{"2020-11-02", "2020-11-03", [] { Recreate({"tzb_importchk", "tzb_importdata"}); }},
// 91
{"2020-12-23", nullptr, [] {
  if (!Has("tzb_email")) Recreate({"tzb_email"});
}},
// 92: receipts and sales whose lines are not all stocked in or issued are marked open.
{"2021-01-18", nullptr, [] {
  if (Has("tzb_jhd", "j_crk")) return;
  Add("tzb_jhd", {{"j_crk", "bit"}});
  Add("tzb_lsxsd", {{"ls_crk", "bit"}});
  Exec("update tzb_jhd set j_crk=?", {1});
  Exec("update tzb_lsxsd set ls_crk=?", {1});
  Exec("update tzb_jhd set j_crk=? where j_sn in "
       "(select j_sn from tzb_jhsp where jh_sl>jh_rksl+jh_qxsl+?)",
       {0, kEps});
  Exec("update tzb_lsxsd set ls_crk=? where gl_djh in "
       "(select gl_djh from tzb_lsxssp where ls_sl>ls_cksl+ls_qxsl+?)",
       {0, kEps});
}},
// 93: c_name of tzb_company to nvarchar(64), a type change: nothing to do.
{"2021-02-20", "2021-02-21", [] {}},
// 94
{"2021-02-23", nullptr, [] {
  if (Has("tzb_goods", "g_gdcbj")) return;
  Add("tzb_goods", {{"g_gdcbj", "bit"}});
  Exec("update tzb_goods set g_gdcbj=?", {0});
}},
// 95
{"2021-03-25", nullptr, [] {
  if (!Has("tzb_planpltmp")) Recreate({"tzb_planpltmp"});
}},
// 96
{"2021-04-03", nullptr, [] {
  if (Has("tzb_xtcs", "cs_cs021")) return;
  Add("tzb_xtcs", {{"cs_cs021", "bit"}, {"cs_cs022", "bit"}, {"cs_cs023", "bit"}, {"cs_cs024", "bit"},
                   {"cs_cs025", "bit"}, {"cs_cs026", "bit"}, {"cs_cs027", "bit"}, {"cs_cs028", "bit"},
                   {"cs_cs029", "bit"}, {"cs_cs030", "bit"}, {"cs_cs031", "int"}, {"cs_cs032", "int"},
                   {"cs_cs033", "int"}});
  QStringList sets;
  QVariantList zeros;
  for (int i = 21; i <= 33; ++i) {
    sets << QStringLiteral("cs_cs%1=?").arg(i, 3, 10, QLatin1Char('0'));
    zeros << 0;
  }
  Exec(QStringLiteral("update tzb_xtcs set ") + sets.join(QStringLiteral(", ")), zeros);
}},
// 97
{"2021-05-13", nullptr, [] {
  if (Has("tzb_admin", "a_jy")) return;
  Add("tzb_admin", {{"a_jy", "bit"}, {"a_jyt", "int"}});
  Exec("update tzb_admin set a_jy=?, a_jyt=?", {0, 0});
}},
// 98
{"2021-06-01", nullptr, [] {
  if (Has("tzb_scjgdlb", "jg_rgf")) return;
  Add("tzb_scjgdlb", {{"jg_rgf", "numeric(28,6)"}, {"jg_zrgf", "numeric(28,6)"}});
  Exec("update tzb_scjgdlb set jg_rgf=?, jg_zrgf=?", {0, 0});
}},
// 99: j_sn2 of tzb_jhd, gl_djh2 of tzb_lsxsd, tzb_cgd and tzb_xsd to nvarchar(16), type changes:
// nothing to do.
{"2021-06-14", "2021-06-15", [] {}},
// 100
{"2021-07-05", nullptr, [] {
  if (!Has("tzb_admin", "a_dbsn"))
    Add("tzb_admin", {{"a_dbsn", "varchar(8)"}, {"a_ip", "varchar(32)"}, {"a_time", "varchar(64)"}});
}},
// 101
{"2021-07-15", nullptr, [] {
  if (Has("tzb_goods", "g_tclr")) return;
  Add("tzb_goods", {{"g_tclr", "numeric(28,6)"}});
  Exec("update tzb_goods set g_tclr=?", {0});
}},
// 102: tzb_numeric only marks that the widening has been done; it holds no rows.
{"2021-12-29", nullptr, [] {
  if (Has("tzb_numeric")) return;
  Recreate({"tzb_numeric"});
  WidenNumericColumns();
}},
// 103
{"2022-08-28", "2022-08-29", [] { Recreate({"tzb_import"}); }},
// 104: the same as 20
{"2022-09-12", nullptr, [] {
  if (Has("tzb_xtcs", "cs_rgf")) return;
  Add("tzb_xtcs", {{"cs_rgf", "bit"}});
  Exec("update tzb_xtcs set cs_rgf=?", {0});
}},
// 105: fixed assets in their current layout. zc_bh and zc_mc of tzb_gdzc to nvarchar(32) and
// nvarchar(64) are type changes: nothing to do.
{"2022-11-16", nullptr, [] {
  if (Has("tzb_gdzc", "zc_ms")) return;
  Add("tzb_gdzc", {{"zc_ms", "nvarchar(200)"}, {"zc_sn", "varchar(8)"}, {"zc_sccs", "nvarchar(64)"},
                   {"zc_cfdd", "nvarchar(64)"}, {"zc_bgr", "nvarchar(32)"}, {"zc_zt", "nvarchar(16)"},
                   {"zc_syr", "nvarchar(32)"}, {"zc_sl", "numeric(28,8)"}, {"zc_dj", "numeric(28,8)"},
                   {"zc_czlv", "numeric(28,8)"}, {"zc_czje", "numeric(28,8)"}, {"zc_zjfs", "nvarchar(32)"},
                   {"zc_djrq", "nvarchar(16)"}, {"zc_syrq", "nvarchar(16)"}, {"zc_zjtxt", "nvarchar(16)"},
                   {"zc_synx", "int"}, {"zc_bf", "bit"}, {"zc_tm", "nvarchar(32)"}, {"zc_fj", "nvarchar(32)"},
                   {"zc_fjname", "nvarchar(128)"}, {"zc_bz", "nvarchar(200)"}, {"zc_zsl", "numeric(28,8)"},
                   {"zc_jcsl", "numeric(28,8)"}, {"zc_bfsl", "numeric(28,8)"}, {"zc_byjz", "numeric(28,8)"},
                   {"zc_ljzj", "numeric(28,8)"}, {"zc_byzj", "numeric(28,8)"}, {"zc_ns", "int"},
                   {"zc_ys", "int"}});
  Exec("update tzb_gdzc set zc_synx=?, zc_syr=u_name, zc_dj=zc_je, zc_zjys=?, zc_zjtxt=?",
       {5, QStringLiteral("0"), QStringLiteral("年限平均法")});
  // The manufacturer comes from the old supplier column where the table still has it.
  if (Has("tzb_gdzc", "zc_ghs")) Exec("update tzb_gdzc set zc_sccs=zc_ghs");
  Exec("update tzb_gdzc set zc_sn=cast(100000+id as text)");
  Exec("update tzb_gdzc set zc_sl=?, zc_dj=?, zc_zsl=?, zc_jcsl=?, zc_bfsl=?, zc_ns=?, zc_ys=?, zc_bf=?, "
       "zc_czlv=?, zc_czje=?",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Recreate({"tzb_gdzcbf", "tzb_gdzcbg", "tzb_gdzcjy", "tzb_gdzcwx", "tzb_gdzclb", "tzb_gdzccs", "tzb_gdzctmp"});
}},
// 106
{"2022-12-17", nullptr, [] {
  if (Has("tzb_cklist")) return;
  Add("tzb_thsp", {{"gl_djh2", "varchar(16)"}});
  Recreate({"tzb_rklist", "tzb_cklist"});
}},
// 107: the gross profit of every sale and sales return from its ledger rows.
{"2023-01-22", nullptr, [] {
  if (!Has("tzb_lsxsd", "ls_lr")) Add("tzb_lsxsd", {{"ls_lr", "numeric(28,8)"}});
  if (!Has("tzb_xsthd", "th_lr")) Add("tzb_xsthd", {{"th_lr", "numeric(28,8)"}});
  ClearOperatorTemp();
  Exec("insert into tzb_tempspxf (t_zp, ts_dj) select gl_djh, sum(gl_lr) from tzb_goodslist "
       "where gl_flag in (?,?) group by gl_djh",
       {QStringLiteral("xs"), QStringLiteral("xt")});
  const QString profit = QStringLiteral("from tzb_tempspxf t where t.a_name is null and t.t_zp=%1.gl_djh");
  Exec(QStringLiteral("update tzb_lsxsd set ls_lr=(select t.ts_dj %1 limit 1) where exists (select 1 %1)")
           .arg(profit.arg(QStringLiteral("tzb_lsxsd"))));
  Exec(QStringLiteral("update tzb_xsthd set th_lr=(select t.ts_dj %1 limit 1) where exists (select 1 %1)")
           .arg(profit.arg(QStringLiteral("tzb_xsthd"))));
}},
// 108: dj_name of tzb_djbz to nvarchar(64), a type change: nothing to do.
{"2023-02-16", nullptr, [] {}},
// 109: tzb_tzbhz is re-created in its current layout by the step of 2016-08-08, so the cost
// column of tzb_kcsp is probed on its own.
{"2023-03-07", nullptr, [] {
  if (!Has("tzb_tzbhz", "ck_sn")) Add("tzb_tzbhz", {{"ck_sn", "varchar(8)"}});
  if (Has("tzb_kcsp", "kc_zcb")) return;
  Trapped([] {
    Add("tzb_kcsp", {{"kc_zcb", "numeric(28,8)"}});
    Exec("update tzb_kcsp set kc_zcb=kc_cbj*kc_sl");
  });
}},
// 110
{"2023-04-27", nullptr, [] {
  if (!Has("tzb_company", "c_note")) Trapped([] { Add("tzb_company", {{"c_note", "nvarchar(200)"}}); });
}},
// 111
{"2023-05-05", nullptr, [] {
  if (Has("tzb_plxx", "pl_wh")) return;
  Trapped([] {
    for (const char* t : {"tzb_plxx", "tzb_scjgdpl", "tzb_wfjgdpl", "tzb_wftzdpl"})
      Add(t, {{"pl_wh", "nvarchar(255)"}});
  });
  Recreate({"tzb_plxxtmp", "tzb_scjgdpltmp"});
}},
// 112: the probed column jg_jhsl does not exist in any layout, so the block runs every time the
// step runs; on a current layout its first statement fails and ends the block.
{"2023-06-03", nullptr, [] {
  if (Has("tzb_planlb", "jg_jhsl")) return;
  Trapped([] {
    Add("tzb_planlb", {{"jg_scsl", "numeric(28,8)"}, {"g_tsjf", "numeric(28,8)"}, {"id2", "int"}});
    Exec("update tzb_planlb set jg_scsl=?, g_tsjf=?, id2=id", {0, 0});
    Add("tzb_planpl", {{"pl_jgzsl", "numeric(28,8)"}});
    Exec("update tzb_planpl set pl_jgzsl=?", {0});
  });
}},
// 113
{"2023-09-16", nullptr, [] {
  if (Has("tzb_goods", "g_hyrdz")) return;
  Add("tzb_goods", {{"g_hyrdz", "bit"}});
  Exec("update tzb_goods set g_hyrdz=?", {0});
}},
// 114
{"2023-10-04", nullptr, [] {
  if (!Has("tzb_planlb", "jg_bz")) Add("tzb_planlb", {{"jg_bz", "nvarchar(64)"}});
}},
// 115
{"2023-12-09", nullptr, [] {
  if (Has("tzb_jhsp", "jh_bz2")) return;
  Add("tzb_jhsp", {{"jh_bz2", "nvarchar(64)"}});
  Add("tzb_lsxssp", {{"ls_bz2", "nvarchar(64)"}});
  Add("tzb_goodslist", {{"gl_bz2", "nvarchar(64)"}});
  Exec("update tzb_xtcs set cs_posblur=?, cs_spcz=?, cs_cs021=?, cs_cs027=?", {0, 0, 0, 0});
  Recreate({"tzb_tempspxf", "tzb_tempspxf2"});
}},
// 116
{"2024-05-10", nullptr, [] {
  if (!Has("tzb_htgl", "ht_fujian2"))
    Add("tzb_htgl", {{"ht_fujian2", "varchar(32)"}, {"ht_fjname2", "nvarchar(64)"}, {"ht_fujian3", "varchar(32)"},
                     {"ht_fjname3", "nvarchar(64)"}});
}},
// 117: the goods code index, and with it every other index of the descriptions that an older
// database lacks.
{"2024-11-01", nullptr, [] { CreateDescribedIndexes(); }},
// 118
{"2024-12-09", nullptr, [] { Recreate({"tzb_tempspxf"}); }},
// 119: the payment gateway's host name, kept beside the merchant id and key.
{"2026-12-17", nullptr, [] {
  if (!Has("tzb_xtcs", "cs_payhost")) Add("tzb_xtcs", {{"cs_payhost", "varchar(128)"}});
}},
// 120: the substring index of the goods' code, name, pinyin code and barcode.
{"2026-12-18", nullptr, [] { CreateGoodsFindIndex(); }},
// 121: the stock ledger's indexes by date and by movement code and date (period reports), and the
// document headers' indexes by date (the cross-document query).
{"2026-12-19", nullptr, [] { CreateDescribedIndexes(); }},
// 122: a loan settlement that converted goods into a sale keeps the sale's number, so that the
// settlement is not cancelled while its sale stands.
{"2026-12-20", nullptr, [] {
  if (!Has("tzb_khjh", "jh_xsdjh")) Add("tzb_khjh", {{"jh_xsdjh", "varchar(16)"}});
}},
// 123: the till's receipts by date, their lines by goods and the cash movements by date (the
// back office's point-of-sale reports).
{"2026-12-21", nullptr, [] { CreateDescribedIndexes(); }},
// 124: the report work rows by operator and the partner ledger by kind and date (the commission
// computations delete and sum through them).
{"2026-12-22", nullptr, [] { CreateDescribedIndexes(); }},
// 125: the stock ledger's walk index also carries the movement code, partner, figures and
// approval date, so that a period's goods summary reads each row of the period once and never
// the table (made again: an index of that name with the earlier columns is dropped first).
{"2026-12-24", nullptr, [] {
  Exec("drop index if exists ix_goodslist_walk");
  CreateDescribedIndexes();
}},
// 126: the sales and sales-return lines by goods, with the document number, base quantity and
// amount beside it (one goods item's or class's sales are summed from the index alone).
{"2026-12-25", nullptr, [] { CreateDescribedIndexes(); }},
// 127: a database that a build of step 125's first form upgraded holds the ledger's walk index
// with its earlier columns and a goods-summary index that the wider walk index replaced: the
// walk index is made again where its columns differ from the description, and the other goes.
{"2026-12-26", nullptr, [] {
  Exec("drop index if exists ix_goodslist_gsum");
  RebuildDescribedIndexIfChanged("tzb_goodslist", "ix_goodslist_walk");
  CreateDescribedIndexes();
}},
// 128: the stock ledger's index by movement code and date also carries the warehouse and the
// figures, so that a month's purchases and sales are summed from the index alone (the stock
// cost statistics); made again where its columns differ from the description.
{"2026-12-27", nullptr, [] {
  RebuildDescribedIndexIfChanged("tzb_goodslist", "ix_goodslist_flag_kdrq");
  CreateDescribedIndexes();
}},
// 129: the stock ledger's walk index also carries the cost of a sale or return, so that the
// stock movement summary at cost sums every goods item from the index alone, in its order;
// made again where its columns differ from the description.
{"2026-12-28", nullptr, [] {
  RebuildDescribedIndexIfChanged("tzb_goodslist", "ix_goodslist_walk");
  CreateDescribedIndexes();
}},
// 130: a goods code names one goods item: the database holds a unique index on it, made where
// the stored codes are already unique. Codes that repeat are named in a message and the index
// is left for a later run (every start tries again); the writers keep the codes unique inside
// their transactions regardless.
{"2026-12-29", nullptr, [] { TryGoodsCodeIndex(); }},
// 131: the operator work tables and the bill-of-materials and asset import staging carry the key of the
// window that staged a row, so that two windows of one operator keep their rows apart. Rows
// staged before keep no key (the key of work outside every window).
{"2026-12-30", nullptr, [] {
  for (const char* t : {"tzb_tempspxf", "tzb_tempspxf2", "tzb_scjgdpltmp", "tzb_plxxtmp", "tzb_gdzctmp"})
    if (!Has(QString::fromLatin1(t), QStringLiteral("w_key"))) Add(QString::fromLatin1(t), {{"w_key", "varchar(40)"}});
}},
// 132: every table on the list of work tables carries the key: the split and bundle preview and the
// new goods item's staged extra units and barcodes, and the loan return's staged lines too (two windows of one operator showed,
// took or cleared each other's rows there).
{"2026-12-31", nullptr, [] {
  for (const char* t : posting::WorkTables())
    if (!Has(QString::fromLatin1(t), QStringLiteral("w_key"))) Add(QString::fromLatin1(t), {{"w_key", "varchar(40)"}});
}},
// 133: the stock ledger's index by goods and salesman, with the movement code, date, warehouse,
// goods name and figures beside them, so that a year of a salesman statistics' goods totals is
// summed in that order from the index alone; and the staff by name (the commissions find the
// salesman of each ledger row by his name).
{"2027-01-01", nullptr, [] { CreateDescribedIndexes(); }},
// 134: the table in which each program holds the draft numbers its entry windows show, so that
// two programs logged in under one name never write lines under one draft.
{"2027-01-02", nullptr, [] {
  if (!TableExists(QStringLiteral("tzb_djhzy"))) Recreate({"tzb_djhzy"});
}},
// 135: the till's receipts by number also carry the date, warehouse and note, and their lines by
// number the goods code and figures, so that the back office's goods totals of a period read the
// indexes alone; made again where the columns differ from the description. (The receipts' date
// index stays on the date alone: the journal reads it newest first in row order.)
{"2027-01-20", nullptr, [] {
  RebuildDescribedIndexIfChanged("tzb_posxsd", "ix_posxsd_djh");
  RebuildDescribedIndexIfChanged("tzb_posxssp", "ix_posxssp_djh");
  CreateDescribedIndexes();
}},
// 136: the stock ledger's walk index also carries the profit, and its index by goods and salesman
// the cost, so that a year's supplier tab and goods and class summaries of the goods sales
// statistics are summed from an index alone; its index by movement code and date also carries
// the goods code, salesman, prices and goods name, so that a month's commissions read no table
// row. Each made again where its columns differ from the description.
{"2027-01-21", nullptr, [] {
  RebuildDescribedIndexIfChanged("tzb_goodslist", "ix_goodslist_walk");
  RebuildDescribedIndexIfChanged("tzb_goodslist", "ix_goodslist_salesman");
  RebuildDescribedIndexIfChanged("tzb_goodslist", "ix_goodslist_flag_kdrq");
  CreateDescribedIndexes();
}},
};
// clang-format on

constexpr int kStepCount = int(std::size(kSteps));
static_assert(kStepCount == 136, "the upgrade has 136 steps");

QString StoredDate(const Step& s) { return QString::fromLatin1(s.stored ? s.stored : s.compare); }

void WriteMarker(const QString& date) {
  ExecSql(QStringLiteral("update tzb_xtcs set cs_employdate=?"), {date});
}

// After step `failed` was rolled back: a marker below every pending step from that one on, so
// that the next run retries it and runs every later step, but never below the marker read at
// the start (the steps at or before it stay done).
void LeaveMarkerBefore(int failed, const QString& startMarker) {
  QString earliest;
  for (int i = failed; i < kStepCount; ++i) {
    const QString d = QString::fromLatin1(kSteps[i].compare);
    if (d > startMarker && (earliest.isEmpty() || d < earliest)) earliest = d;
  }
  QString marker = QDate::fromString(earliest, QStringLiteral("yyyy-MM-dd"))
                       .addDays(-1)
                       .toString(QStringLiteral("yyyy-MM-dd"));
  if (marker < startMarker) marker = startMarker;
  try {
    WriteMarker(marker);
  } catch (const std::exception&) {
    // The step's own error is the one to report.
  }
}

}  // namespace

QString CurrentSchemaDate() { return StoredDate(kSteps[kStepCount - 1]); }

void UpgradeDatabaseSchema() {
  const QString start = QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs"));
  for (int i = 0; i < kStepCount; ++i) {
    const Step& step = kSteps[i];
    if (!(QString::fromLatin1(step.compare) > start)) continue;
    try {
      Transaction tx;
      step.body();
      // Written after the body: a step that re-creates tzb_xtcs empties the marker.
      WriteMarker(StoredDate(step));
      tx.commit();
    } catch (...) {
      LeaveMarkerBefore(i, start);
      throw;
    }
  }
  // The index a step had to leave for later is tried again on every run once its step is done.
  if (!GoodsCodeIndexExists() && QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs")) >= QLatin1String("2026-12-29")) {
    Transaction tx;
    TryGoodsCodeIndex();
    tx.commit();
  }
  QString notice;
  std::swap(notice, GoodsCodeIndexNotice());
  if (!notice.isEmpty()) ShowMessage(notice, kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
}

bool GoodsCodeIndexExists() {
  return !QueryScalar(QStringLiteral("select 1 from sqlite_master where type='index' and name='ux_goods_gsn'")).isEmpty();
}

QString MakeGoodsCodeIndexWhereUnique() {
  if (!ColumnExists(QStringLiteral("tzb_goods"), QStringLiteral("g_sn")) || GoodsCodeIndexExists()) return {};
  QStringList repeated;
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn, count(*) from tzb_goods group by g_sn having count(*)>1 order by g_sn"));
  for (; !q.eof(); q.next()) repeated << q.text(QStringLiteral("g_sn"));
  if (!repeated.isEmpty())
    return QStringLiteral("以下商品编号重复，请修改后再重新启动程序：%1\r\n\r\n（商品编号的唯一索引暂未建立。）")
        .arg(repeated.join(QStringLiteral("、")));
  ExecSql(QStringLiteral("create unique index ux_goods_gsn on tzb_goods (g_sn)"));
  return {};
}

void RecreateXtcsKeepingMarker() {
  Transaction tx;
  QString marker;
  if (ColumnExists(QStringLiteral("tzb_xtcs"), QStringLiteral("cs_employdate")))
    marker = QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs order by id limit 1"));
  CreateXtcsTable();
  WriteMarker(marker);
  tx.commit();
}

void WidenNumericColumns() {}

void RefreshUnitAndBarcodeFromGoods(const QString& lineTable) {
  const TableDesc* t = FindTableDesc(lineTable);
  if (!t || !t->column(QStringLiteral("g_sn")) || !t->column(QStringLiteral("dw_name")) ||
      !t->column(QStringLiteral("g_sptm")))
    throw AppError(QStringLiteral("数据表 %1 不是商品明细表").arg(lineTable));
  const QString name = t->name;
  ExecSql(QStringLiteral("update %1 set dw_name=%2, g_sptm=%3 where %4")
              .arg(name, GoodsValue(name, QStringLiteral("dw_name")), GoodsValue(name, QStringLiteral("g_sptm")),
                   GoodsExists(name)));
}
