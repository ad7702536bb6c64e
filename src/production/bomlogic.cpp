/*
 * Reads and writes bills of materials in tzb_plxx, where a row ties a product (g_sn) to a
 * component (pl_gsn) with a quantity and a warehouse. The listing functions fill a query object
 * supplied by the caller, so they hold no state between calls. Pasting, deleting, clearing, adding
 * and saving each open a transaction, check the menu right inside it and commit last. Where a
 * function returns text, an empty string means it raised no refusal, and other text is the message
 * for the operator.
 */
#include "production/bomlogic.h"

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/rights.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "ledger/postingutil.h"

namespace {

// Goods that a list of bills may offer: in use and not the discount pseudo goods.
const QString kUsableGoods = QStringLiteral("g.g_sn<>'00000000' and coalesce(g.g_jy,0)=0");

// Shared head of the line queries: callers append their own where clause, so the trailing space
// and the aliases l, g, c and k must stay. Goods and warehouse are inner joins, so a line whose
// component or warehouse row is gone drops out of the list. Stock is a left join, so a component
// with no stock row in that warehouse still shows, with kc_sl null.
const QString kLineSelect = QStringLiteral(
    "select l.id, l.g_sn, l.pl_gsn, g.g_name, g.g_lx, g.dw_name, g.gg_name, g.color_name, g.hj_name, g.g_sccs, "
    "l.pl_sl, k.kc_sl, l.ck_sn, c.ck_name, l.pl_note, l.pl_wh, l.pl_flag from tzb_plxx l "
    "join tzb_goods g on g.g_sn=l.pl_gsn join tzb_ckxx c on c.ck_sn=l.ck_sn "
    "left join tzb_kcsp k on k.g_sn=l.pl_gsn and k.ck_sn=l.ck_sn ");

QString BomWarehouseName(const QString& key) {
  return QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {key});
}

}  // namespace

// The same pattern is bound three times, once for each column in the LikeAnyCond list; adding a
// column there needs another parameter.
void BomProductList(TQuery& list, const QString& text, BomProductType type) {
  const QString t = SanitizeText(text.trimmed());
  QString types = type == BomProductType::Finished       ? QStringLiteral("g.g_lx='成品'")
                  : type == BomProductType::SemiFinished ? QStringLiteral("g.g_lx='半成品'")
                                                         : QStringLiteral("g.g_lx in ('成品','半成品')");
  const QString p = LikeContains(t);
  OpenQuery(list,
            QStringLiteral("select g.g_sn, g.g_name, g.g_lx, g.dw_name, g.gg_name from tzb_goods g where ") +
                kUsableGoods + QStringLiteral(" and ") + types + QStringLiteral(" and ") +
                LikeAnyCond({QStringLiteral("g.g_sn"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_name")}) +
                QStringLiteral(" order by g.g_sn"),
            {p, p, p});
}

void BomLines(TQuery& lines, const QString& product) {
  OpenQuery(lines, kLineSelect + QStringLiteral("where l.g_sn=? order by l.id"), {product});
}

// A product that is not found, like one of any other type, gets "1".
QString BomLineKind(const QString& product) {
  return QueryScalar(QStringLiteral("select g_lx from tzb_goods where g_sn=? order by id limit 1"), {product}) ==
                 QStringLiteral("原材料")
             ? QStringLiteral("2")
             : QStringLiteral("1");
}

// Adds to the target's bill without replacing it. If the source lists A and B and the target
// already has B, only A is inserted and the target's B keeps its own quantity and warehouse. The
// "is not null" in the subquery matters: a single null inside NOT IN would make the test unknown
// for every row and nothing would be pasted.
QString PasteBom(const QString& copied, const QString& target) {
  if (copied == target) return kPasteSameProduct;
  Transaction tx;
  RefuseWithoutMenuRight(BomWindowRight());
  ExecSql(QStringLiteral("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_note, pl_flag) "
                         "select ?, s.pl_gsn, s.ck_sn, s.pl_sl, s.pl_note, s.pl_flag from tzb_plxx s "
                         "where s.g_sn=? and coalesce(s.pl_gsn,'')<>'' and s.pl_gsn not in "
                         "(select t.pl_gsn from tzb_plxx t where t.g_sn=? and t.pl_gsn is not null) "
                         "order by s.pl_gsn, s.id"),
          {target, copied, target});
  tx.commit();
  return {};
}

void DeleteBomLine(qint64 id) {
  Transaction tx;
  RefuseWithoutMenuRight(BomWindowRight());
  ExecSql(QStringLiteral("delete from tzb_plxx where id=?"), {id});
  tx.commit();
}

// Works on the table alone, so it also removes lines that the joins in kLineSelect keep out of the
// displayed list.
int ClearBom(const QString& product) {
  Transaction tx;
  RefuseWithoutMenuRight(BomWindowRight());
  const int n = ExecSql(QStringLiteral("delete from tzb_plxx where g_sn=?"), {product});
  tx.commit();
  return n;
}

// The coalesce is needed to catch null component codes as well as empty ones.
void DeleteEmptyBomLines() { ExecSql(QStringLiteral("delete from tzb_plxx where coalesce(pl_gsn,'')=''")); }

// Offers raw materials and semi-finished goods not yet on the product's bill. The product is bound
// first because its placeholder sits in the subquery, ahead of the class condition that byClass
// appends.
void BomCandidates(TQuery& list, const QString& product, const QString& classSn, bool byClass) {
  QString sql = QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.g_lx, g.g_jm, g.color_name "
                               "from tzb_goods g where ") +
                kUsableGoods +
                QStringLiteral(" and g.g_lx in ('原材料','半成品') and g.g_sn not in "
                               "(select pl_gsn from tzb_plxx where g_sn=? and pl_gsn is not null)");
  QVariantList params{product};
  if (byClass) {
    sql += QStringLiteral(" and g.gc_sn=? order by g.g_sn desc");
    params << classSn;
  } else {
    sql += QStringLiteral(" order by g.g_sn");
  }
  OpenQuery(list, sql, params);
}

// Unlike BomLines, leaves out lines whose component has a non-zero g_jy; null counts as zero.
void BomEditorLines(TQuery& lines, const QString& product) {
  OpenQuery(lines, kLineSelect + QStringLiteral("where l.g_sn=? and coalesce(g.g_jy,0)=0 order by l.id"), {product});
}

// Adds a component with quantity 1 and no dialog. Returns the new line's id, or 0 when the
// component is already on the bill and nothing was written.
qint64 AddBomLineAtOnce(const QString& product, const QString& component) {
  Transaction tx;
  RefuseWithoutMenuRight(BomWindowRight());
  if (QueryValue(QStringLiteral("select id from tzb_plxx where g_sn=? and pl_gsn=?"), {product, component}).isValid())
    return 0;
  // Warehouse 100002 is preferred when it exists; otherwise the line gets 100001.
  const QString wh = QueryValue(QStringLiteral("select id from tzb_ckxx where ck_sn='100002'")).isValid()
                         ? QStringLiteral("100002")
                         : QStringLiteral("100001");
  ExecSql(QStringLiteral("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_note, pl_flag) values (?,?,?,?,?,?)"),
          {product, component, wh, 1, QString(), BomLineKind(product)});
  const qint64 id = LastInsertId().toLongLong();
  tx.commit();
  return id;
}

// Every refusal returns before the first write. The mode decides which columns are stored:
// ProcessingDialog updates only quantity and warehouse, so the line's note and positions survive.
QString SaveBomLine(const TBomLineInput& in, qint64* written) {
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("配料数量"), {}, kBomQtyRefusal); !r.isEmpty()) return r;
  // A line's warehouse may be one the operator is not offered: OK would otherwise write nothing
  // and say nothing.
  if (in.warehouse.isEmpty()) return kBomNoWarehouse;
  const QString note = SanitizeText(in.note.trimmed());
  const QString positions = SanitizeText(in.positions.trimmed());
  Transaction tx;
  RefuseWithoutMenuRight(in.right);
  // The warehouse and the goods as they stand now: a line naming a warehouse or goods another
  // workstation deleted meanwhile would send materials from nowhere, or of nothing.
  if (const QString r = MissingWarehouseRefusal(in.warehouse); !r.isEmpty()) return r;
  // Counting distinct codes shows whether both goods still exist: product A with component B needs
  // 2, so a count of 1 means one was deleted. If both codes are the same, 1 is enough.
  if (in.mode == BomLineMode::EditorAdd &&
      QueryValue(QStringLiteral("select count(distinct g_sn) from tzb_goods where g_sn in (?, ?)"),
                 {in.product, in.component})
              .toInt() < (in.product == in.component ? 1 : 2))
    return QStringLiteral("该商品已被删除！");
  qint64 id = in.lineId;
  switch (in.mode) {
    case BomLineMode::Window: {
      TQuery old;
      OpenQuery(old,
                QStringLiteral("select l.pl_gsn, l.pl_sl, l.ck_sn, g.g_name from tzb_plxx l left join tzb_goods g on "
                               "g.g_sn=l.pl_gsn where l.id=?"),
                {in.lineId});
      // The line has vanished meanwhile: the result is empty as on success, but *written stays
      // untouched, which lets a caller tell the two apart.
      if (old.eof()) return {};
      // Logged before the update, because the old quantity and warehouse come from the row as it
      // stood.
      WriteLog(QStringLiteral("配料编号：") + old.text(QStringLiteral("pl_gsn")) + QStringLiteral("，配料名称：") +
               old.text(QStringLiteral("g_name")) + QStringLiteral("，原数量：") + old.text(QStringLiteral("pl_sl")) +
               QStringLiteral("，") + QStringLiteral("原仓库：") + BomWarehouseName(old.text(QStringLiteral("ck_sn"))) +
               QStringLiteral("，调整为新数量：") + VariantText(in.qty) + QStringLiteral("，新仓库：") +
               BomWarehouseName(in.warehouse));
      // Window mode differs from EditorModify only by the log entry; both share the update below.
      [[fallthrough]];
    }
    case BomLineMode::EditorModify:
      ExecSql(QStringLiteral("update tzb_plxx set pl_sl=?, pl_note=?, ck_sn=?, pl_wh=? where id=?"),
              {in.qty, note, in.warehouse, positions, in.lineId});
      break;
    case BomLineMode::EditorAdd:
      // The editor offers only components not on the bill, but another workstation (or a list
      // read before) may have added it meanwhile: a bill naming a material twice sends it twice.
      if (!QueryValue(QStringLiteral("select 1 from tzb_plxx where g_sn=? and pl_gsn=? limit 1"), {in.product, in.component})
               .isNull())
        return kBomLineExists;
      ExecSql(QStringLiteral("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_note, pl_wh, pl_flag) "
                             "values (?,?,?,?,?,?,?)"),
              {in.product, in.component, in.warehouse, in.qty, note, positions, BomLineKind(in.product)});
      // Replaces in.lineId, which names no existing line when adding, so that *written receives
      // the new row's id.
      id = LastInsertId().toLongLong();
      break;
    case BomLineMode::ProcessingDialog:
      ExecSql(QStringLiteral("update tzb_plxx set pl_sl=?, ck_sn=? where id=?"), {in.qty, in.warehouse, in.lineId});
      break;
  }
  tx.commit();
  // Set only after the commit, so a caller never receives the id of a line that was not stored.
  if (written) *written = id;
  return {};
}

// The product is a left join, unlike component and warehouse, so lines whose product was deleted
// are still listed, with cp_name null.
void AllBomLines(TQuery& lines) {
  OpenQuery(lines,
            QStringLiteral("select l.id, l.g_sn, p.g_name as cp_name, l.pl_gsn, g.g_name, g.g_lx, g.dw_name, g.gg_name, "
                           "l.pl_sl, k.kc_sl, c.ck_name, g.hj_name, g.g_sccs, l.pl_note, l.pl_wh from tzb_plxx l "
                           "join tzb_goods g on g.g_sn=l.pl_gsn join tzb_ckxx c on c.ck_sn=l.ck_sn "
                           "left join tzb_goods p on p.g_sn=l.g_sn "
                           "left join tzb_kcsp k on k.g_sn=l.pl_gsn and k.ck_sn=l.ck_sn order by l.id"));
}
