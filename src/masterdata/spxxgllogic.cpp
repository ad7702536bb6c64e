/*
 * Builds and runs the SQL behind the goods list, the price tags and the upkeep of goods. A filter
 * goes through GoodsListSql, which returns the statement and appends its bound values in the order
 * of the question marks; LoadGoodsList then hands both to RunRows. The updates that take a list of
 * ids check the menu right and write inside one transaction, so a batch stands only once its
 * commit is reached. Deletion looks for a reason to refuse, removes the rows, brings the month
 * stock up to date, and touches the picture file last, outside the transaction.
 */
#include "masterdata/spxxgllogic.h"

#include "base/rights.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/stockpost.h"
#include "masterdata/goodsrefs.h"
#include "masterdata/pictures.h"
#include "platform/apperror.h"
#include "base/sqlname.h"

#include <QDate>

namespace {

// The SQL texts below spell this code out as '00000000', so a change here has to be made in those
// statements too.
const QString kSpxxgllogicBuiltInGoods = QStringLiteral("00000000");

// The columns of the goods list by grid field. The window asks only for the fields it shows
// (reading 100,000 rows costs in proportion to the columns read); the keys are always read.
struct ListColumn {
  const char* field;
  const char* expr;
};
// Each expression is pasted into the select list under its field name. A "%1" in an expression is
// replaced by the session's quantity decimals, which only fzkc uses.
const ListColumn kListColumns[] = {
    {"id", "g.id"},           {"g_sn", "g.g_sn"},         {"g_name", "g.g_name"},     {"gc_name", "c.gc_name"},
    {"g_jy", "g.g_jy"},       {"g_iszp", "g.g_iszp"},     {"dw_name", "g.dw_name"},   {"g_lx", "g.g_lx"},
    {"gg_name", "g.gg_name"}, {"color_name", "g.color_name"}, {"hj_name", "g.hj_name"}, {"g_zdkc", "g.g_zdkc"},
    {"g_kc", "g.g_kc"},       {"dw_name2", "g.dw_name2"}, {"fzkc", "qw_round(g.g_kc / g.g_zhxs, %1)"},
    {"g_zhxs", "g.g_zhxs"},   {"g_jj", "g.g_jj"},         {"g_sj", "g.g_sj"},         {"g_lsj", "g.g_lsj"},
    {"g_sj1", "g.g_sj1"},     {"g_sj2", "g.g_sj2"},       {"g_sj3", "g.g_sj3"},       {"g_sj4", "g.g_sj4"},
    {"g_sj5", "g.g_sj5"},     {"g_gdcbj", "g.g_gdcbj"},   {"g_tc", "g.g_tc"},         {"g_tclb", "g.g_tclb"},
    {"g_rgf", "g.g_rgf"},     {"g_sptm", "g.g_sptm"},     {"g_jm", "g.g_jm"},         {"g_sccs", "g.g_sccs"},
    {"g_bz", "g.g_bz"},       {"gc_sn", "g.gc_sn"},       {"gc_cid", "g.gc_cid"},     {"g_cbj", "g.g_cbj"},
    {"g_pjjj", "g.g_pjjj"},   {"g_scjj", "g.g_scjj"},
};
// Read whatever the window shows: the keys and the fields of the as-you-type search.
const QStringList kAlwaysRead{QStringLiteral("id"),     QStringLiteral("g_sn"),    QStringLiteral("g_name"),
                              QStringLiteral("gc_sn"),  QStringLiteral("g_jm"),    QStringLiteral("gg_name"),
                              QStringLiteral("g_sptm"), QStringLiteral("color_name"), QStringLiteral("g_jy")};

// Columns come out in the order of kListColumns, not in the order asked for, and a name the table
// lacks is silently ignored. Asking for just "g_kc" yields the nine kAlwaysRead columns plus g_kc;
// an empty list yields the whole table.
QString SelectList(const QStringList& fields) {
  QStringList parts;
  for (const ListColumn& c : kListColumns) {
    const QString f = QString::fromLatin1(c.field);
    if (!fields.isEmpty() && !fields.contains(f, Qt::CaseInsensitive) && !kAlwaysRead.contains(f)) continue;
    QString e = QString::fromLatin1(c.expr);
    if (e.contains(QLatin1String("%1"))) e = e.arg(Session().QtyDecimals);
    parts << e + QStringLiteral(" as ") + f;
  }
  return parts.join(QStringLiteral(", "));
}

// Takes two bound values, the length of the class code and then the code itself. With 2 and "01"
// it accepts "01" and "0102" but not "02", which is how subclasses are included. The alias must
// bring its own dot.
QString ClassPrefixCondition(const QString& alias) {
  return QStringLiteral("substr(%1gc_sn, 1, ?) = ?").arg(alias);
}

GoodsListRows RunRows(const QString& sql, const QVariantList& params) {
  GoodsListRows r;
  F_DataModule->run(sql, params, &r.fields, &r.rows);
  return r;
}

QString IdList(const QList<qint64>& ids) {
  QStringList parts;
  for (qint64 id : ids) parts << QString::number(id);
  return parts.isEmpty() ? QStringLiteral("0") : parts.join(QLatin1Char(','));
}

}  // namespace

// Sort fields are concatenated into the statement and cannot be bound, so GoodsListSql accepts
// only names found here. A new sortable column has to be added to this list as well as to
// kListColumns.
const QStringList& GoodsListSortFields() {
  static const QStringList k{
      QStringLiteral("g_sn"),   QStringLiteral("g_name"),  QStringLiteral("gc_name"),    QStringLiteral("g_jy"),
      QStringLiteral("g_iszp"), QStringLiteral("dw_name"), QStringLiteral("g_lx"),       QStringLiteral("gg_name"),
      QStringLiteral("color_name"), QStringLiteral("hj_name"), QStringLiteral("g_zdkc"), QStringLiteral("g_kc"),
      QStringLiteral("dw_name2"), QStringLiteral("fzkc"),  QStringLiteral("g_zhxs"),     QStringLiteral("g_jj"),
      QStringLiteral("g_sj"),   QStringLiteral("g_lsj"),   QStringLiteral("g_sj1"),      QStringLiteral("g_sj2"),
      QStringLiteral("g_sj3"),  QStringLiteral("g_sj4"),   QStringLiteral("g_sj5"),      QStringLiteral("g_gdcbj"),
      QStringLiteral("g_tc"),   QStringLiteral("g_rgf"),   QStringLiteral("g_sptm"),     QStringLiteral("g_jm"),
      QStringLiteral("g_sccs"), QStringLiteral("g_bz")};
  return k;
}

// Values are appended to params, so the caller passes an empty list. The inner join leaves out
// goods whose class code matches no class; they show up again once MatchGoodsClasses has given
// them one.
QString GoodsListSql(const GoodsListFilter& f, QVariantList* params) {
  QString sql = QStringLiteral("select ") + SelectList(f.fields) +
                QStringLiteral(" from tzb_goods g join tzb_goodsclass c on g.gc_sn = c.gc_sn where 1 = 1");
  // The built-in goods are hidden together with the forbidden ones, whatever their own g_jy says.
  if (!f.showForbidden) sql += QStringLiteral(" and g.g_jy = 0 and g.g_sn <> '00000000'");
  const QString t = f.search.trimmed();
  if (!t.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"),
                                                         QStringLiteral("g.g_jm"), QStringLiteral("g.g_sptm"),
                                                         QStringLiteral("g.gg_name"), QStringLiteral("g.color_name")});
    // One value for each of the six columns above; the count has to change with that list or the
    // class values that follow would land on the wrong marks.
    for (int i = 0; i < 6; ++i) *params << LikeContains(t);
  }
  if (!f.classSn.isEmpty()) {
    sql += QStringLiteral(" and ") + ClassPrefixCondition(QStringLiteral("g."));
    *params << int(f.classSn.size()) << f.classSn;
  }
  if (!f.sortField.isEmpty()) {
    if (!GoodsListSortFields().contains(f.sortField)) throw AppError(QStringLiteral("不能按该列排序"));
    // Sorting by the second-unit stock sorts by its formula; other fields sort by their column.
    const QString col = f.sortField == QLatin1String("fzkc")      ? QStringLiteral("g.g_kc / g.g_zhxs")
                        : f.sortField == QLatin1String("gc_name") ? QStringLiteral("c.gc_name")
                                                                  : QStringLiteral("g.") + f.sortField;
    // The stock formula is sorted unrounded, though the column shows it rounded, so rows that look
    // equal can still have a definite order. No second key is added, so rows with equal values
    // come in no fixed order.
    sql += QStringLiteral(" order by ") + col + (f.descending ? QStringLiteral(" desc") : QString());
  } else if (f.defaultOrder) {
    sql += QStringLiteral(" order by g.g_sn");
  }
  return sql;
}

GoodsListRows LoadGoodsList(const GoodsListFilter& f) {
  QVariantList p;
  // The statement has to be built before the run, because building it is what fills p.
  const QString sql = GoodsListSql(f, &p);
  return RunRows(sql, p);
}

// Compares in memory the same six columns that GoodsListSql searches; kAlwaysRead keeps them
// loaded even when the grid does not show them. Text of blanks alone is trimmed to nothing and
// matches every row.
bool GoodsRowMatches(const QString& text, const QString& jm, const QString& name, const QString& sn,
                     const QString& gg, const QString& sptm, const QString& color) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return true;
  for (const QString* s : {&jm, &name, &sn, &gg, &sptm, &color})
    if (s->contains(t, Qt::CaseInsensitive)) return true;
  return false;
}

// Keeps the order of the remaining characters: "a%b'1" becomes "ab1". Blanks and underscores are
// not in the dropped set and stay.
QString StripSearchChars(const QString& text) {
  QString out;
  out.reserve(text.size());
  static const QString kDropped = QStringLiteral("!\"%&',=?@[\\]^");
  for (QChar c : text)
    if (!kDropped.contains(c)) out += c;
  return out;
}

// docNo is written only when a use is found; otherwise the caller's string keeps its old content.
bool GoodsHasBusiness(const QString& sn, QString* docNo) {
  const GoodsUse u = FindGoodsUse(sn, GoodsUsePurpose::Delete);
  if (u.found && docNo) *docNo = u.docNo;
  return u.found;
}

QString GoodsBusinessText(const QString& docNo) {
  return docNo.isEmpty() ? QStringLiteral("已发生过业务，") : QStringLiteral("已发生过业务，单据号：%1 ").arg(docNo);
}

// The built-in code is tested first, so it is refused without looking for documents. An empty
// result means that deletion may go ahead, and DeleteGoodsRows relies on that.
QString GoodsDeleteRefusal(const QString& sn) {
  if (sn == kSpxxgllogicBuiltInGoods) return QStringLiteral("该商品为系统内置商品，不能删除！");
  QString doc;
  if (!GoodsHasBusiness(sn, &doc)) return {};
  return QStringLiteral("该商品") + GoodsBusinessText(doc) + QStringLiteral("不能删除！");
}

void DeleteGoodsRows(const QString& sn) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  // Asked again inside the transaction: another operator may have used the goods meanwhile.
  const QString refusal = GoodsDeleteRefusal(sn);
  // Thrown ahead of the first delete, so a refusal leaves all rows as they were.
  if (!refusal.isEmpty()) throw AppError(refusal);
  // The month rows of the warehouses that held the goods follow the stock that leaves them:
  // every month from its first ledger row on (an opening row is dated years back, so every
  // month row holds its stock), the current one where it has no row.
  const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
  // This query reads tzb_kcsp and tzb_goodslist, which the loop below empties for these goods, so
  // it must run before the deletes; afterwards the warehouses and their first ledger dates could
  // no longer be found.
  TQuery wh;
  OpenQuery(wh,
            QStringLiteral("select k.ck_sn, (select min(l.gl_kdrq) from tzb_goodslist l where l.g_sn=k.g_sn and "
                           "l.ck_sn=k.ck_sn) from tzb_kcsp k where k.g_sn = ? group by k.ck_sn order by k.ck_sn"),
            {sn});
  for (const char* t : {"tzb_goods", "tzb_goodslist", "tzb_kcsp"})
    ExecSql(QStringLiteral("delete from %1 where g_sn = ?").arg(QLatin1String(t)), {sn});
  DeleteGoodsOwnRows(sn);
  // Runs after the deletes so that the figures are worked out without these goods. A warehouse
  // with no ledger row has a null minimum, which reads as empty text, and only its current month
  // is updated; otherwise the rebuild starts from the earliest ledger date.
  for (const QVariantList& w : wh.rows()) {
    const QString from = VariantText(w.value(1));
    if (from.isEmpty())
      UpdateMonthStockRow(VariantText(w.value(0)), month);
    else
      RebuildMonthStockFigures(VariantText(w.value(0)), from);
  }
  tx.commit();
}

// The picture goes only after the rows' transaction has been committed, since a removed file
// cannot be rolled back. A refusal thrown by the first call also leaves the picture in place.
void DeleteGoods(const QString& sn) {
  DeleteGoodsRows(sn);
  DeleteGoodsPicture(sn);
}

// A request to allow the built-in goods is ignored without an error, while forbidding them is
// carried out.
void SetGoodsForbidden(const QString& sn, bool forbidden) {
  if (!forbidden && sn == kSpxxgllogicBuiltInGoods) return;
  ExecSql(QStringLiteral("update tzb_goods set g_jy = ? where g_sn = ?"), {forbidden ? 1 : 0, sn});
}

// The new state is worked out row by row in SQL: 1 becomes 0, 0 becomes 1, and the built-in goods
// end at 1 either way. An id listed twice is flipped twice and ends where it began.
void FlipGoodsForbidden(const QList<qint64>& ids) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  for (qint64 id : ids)
    ExecSql(QStringLiteral("update tzb_goods set g_jy = case when g_jy <> 0 and g_sn <> '00000000' then 0 else 1 end "
                           "where id = ?"),
            {id});
  tx.commit();
}

bool ChangeGoodsClass(const QList<qint64>& ids, const QString& classSn) {
  if (classSn.isEmpty()) return false;
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  // Read with the write's lock held: a class deleted meanwhile is not given to any goods.
  const QVariant key = QueryValue(QStringLiteral("select gc_key from tzb_goodsclass where gc_sn = ? order by id limit 1"),
                                  {classSn});
  // Also ends here when the class exists but its gc_key is null. Nothing has been written yet, so
  // leaving without a commit loses nothing.
  if (key.isNull()) return false;
  for (qint64 id : ids)
    ExecSql(QStringLiteral("update tzb_goods set gc_sn = ?, gc_cid = ? where id = ?"), {classSn, key, id});
  tx.commit();
  // True says that the class was found, not that goods were changed: an empty id list gets here
  // too.
  return true;
}

// Does nothing while there is no class with a code. The subquery must leave out null codes,
// because "not in" over a list holding a null is never true and no unmatched goods would be
// updated. Goods with a null code need their own test for the same reason.
void MatchGoodsClasses() {
  const QString first =
      QueryScalar(QStringLiteral("select gc_sn from tzb_goodsclass where gc_sn <> '' order by gc_sn limit 1"));
  if (first.isEmpty()) return;
  ExecSql(QStringLiteral("update tzb_goods set gc_sn = ? where gc_sn is null or gc_sn not in "
                         "(select gc_sn from tzb_goodsclass where gc_sn is not null)"),
          {first});
}

int SetSaleCostFlag(const QList<qint64>& ids, bool on) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 1, QStringLiteral("商品信息管理！"));
  int n = 0;
  for (qint64 id : ids) n += ExecSql(QStringLiteral("update tzb_goods set g_gdcbj = ? where id = ?"), {on ? 1 : 0, id});
  tx.commit();
  return n;
}

// The company name is bound first because its mark stands in the select list, ahead of the ids.
// The left join keeps goods without a matching class, with an empty gc_name.
GoodsListRows PriceTagRowsSelected(const QList<qint64>& ids) {
  // The ids are numbers the program read itself; they are still bound one by one.
  QVariantList p{Session().CompanyShortName};
  QStringList marks;
  for (qint64 id : ids) {
    marks << QStringLiteral("?");
    p << id;
  }
  // With no ids the list would read "in ()", which standard SQL does not accept, so a single 0 is
  // bound instead.
  if (marks.isEmpty()) {
    marks << QStringLiteral("?");
    p << 0;
  }
  return RunRows(QStringLiteral("select g.*, c.gc_name, ? as company from tzb_goods g left join tzb_goodsclass c "
                                "on g.gc_sn = c.gc_sn where g.id in (") +
                     marks.join(QLatin1Char(',')) + QStringLiteral(") order by g.g_sn"),
                 p);
}

// Unlike the goods list, search text takes precedence and the class is then ignored; without text
// the class code must match exactly, so subclasses are not included. The built-in goods are left
// out even when forbidden goods are wanted.
GoodsListRows PriceTagRowsAll(const QString& search, const QString& classSn, bool showForbidden) {
  QString sql = QStringLiteral("select g.*, c.gc_name, ? as company from tzb_goods g left join tzb_goodsclass c "
                               "on g.gc_sn = c.gc_sn where g.g_sn <> '00000000'");
  QVariantList p{Session().CompanyShortName};
  const QString t = search.trimmed();
  if (!t.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("g.g_name"), QStringLiteral("g.g_sn"),
                                                         QStringLiteral("g.g_jm"), QStringLiteral("g.gg_name")});
    // Four values for the four columns searched here, following the company name already in p.
    for (int i = 0; i < 4; ++i) p << LikeContains(t);
  } else if (!classSn.isEmpty()) {
    sql += QStringLiteral(" and g.gc_sn = ?");
    p << classSn;
  }
  if (!showForbidden) sql += QStringLiteral(" and g.g_jy = 0");
  sql += QStringLiteral(" order by g.g_sn");
  return RunRows(sql, p);
}

// The pairs hold copies of the session's company data as it stands at the call, so a later change
// to the session does not reach a list already made.
QList<std::pair<QString, QString>> GoodsListReportVariables(const QString& className) {
  const TSessionState& s = Session();
  return {{QStringLiteral("goodsclass"), className}, {QStringLiteral("comName"), s.CompanyName},
          {QStringLiteral("comTele"), s.CompanyTele}, {QStringLiteral("comLxr"), s.CompanyContact},
          {QStringLiteral("comNote"), s.CompanyNote}, {QStringLiteral("comAddress"), s.CompanyAddress}};
}
