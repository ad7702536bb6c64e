/*
 * Reads bill-of-materials rows from a workbook into tzb_plxx in two passes joined by a staging
 * table. StageBomRows empties the operator's staging, checks each row and stores it with a mark
 * and a message. BomStagedSql gives the query that lists the result, and ImportStagedBom asks the
 * main questions again, copies the rows marked 0 and empties the staging. Rows are found by
 * operator name plus qw_wkey(), so both passes must run under the same pair. The product argument
 * must match too, because it decides which column holds the component code.
 */
#include "imports/bomimport.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "imports/importkit.h"
#include "platform/apperror.h"

namespace bomimport_detail {
// Read from the session at each call, so rows staged under one operator name are not found after
// the name changes.
QString opBom() { return Session().CurOperatorName; }
// QStringList::value gives an empty string past the end, so a row with missing trailing cells
// reads as empty cells.
QString cellBom(const QStringList& row, int pos) { return ImportText(row.value(pos)); }
}  // namespace bomimport_detail

using namespace bomimport_detail;

QString BomImportTemplate(bool manyProducts) {
  return manyProducts ? QStringLiteral("产品配料信息模板.xlsx") : QStringLiteral("配料信息模板.xlsx");
}

QStringList BomImportHeaders(bool manyProducts) {
  QStringList h;
  if (manyProducts) h << QStringLiteral("产品编号") << QStringLiteral("产品名称");
  h << QStringLiteral("配料编号") << QStringLiteral("配料名称") << QStringLiteral("配料数量") << QStringLiteral("配料仓库")
    << QStringLiteral("备注") << QStringLiteral("位号");
  return h;
}

void ClearStagedBom() { ExecSql(QStringLiteral("delete from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey()"), {opBom()}); }

// Refused rows are stored as well, so that the operator can see them with their message; failed
// counts them and read counts every row.
TBomImportCount StageBomRows(const ExcelRows& sheet, const QString& product) {
  const bool many = product.isEmpty();
  // With many products the quantity is in column 2 + 2 = 4, with one product in column 0 + 2 = 2.
  // Column o + 1, the component name, is not read.
  const int o = many ? 2 : 0;  // offset of the component columns
  TBomImportCount n;
  Transaction tx;
  ClearStagedBom();
  sheet.forEach([&](const QStringList& row) {
    ++n.read;
    const QString owner = many ? cellBom(row, 0) : product;
    const QString component = cellBom(row, o), qtyText = cellBom(row, o + 2), warehouseName = cellBom(row, o + 3);
    // Position numbers beyond 255 characters are cut without a message, whereas a note over 200
    // refuses the row further down.
    const QString note = cellBom(row, o + 4), positions = cellBom(row, o + 5).left(255);
    QString msg = QStringLiteral("可顺利导入");
    bool ok = true;
    // Each failure overwrites the one before. A row with an unknown warehouse and an empty
    // quantity therefore ends with the quantity message.
    auto fail = [&](const QString& text) {
      msg = text;
      ok = false;
    };
    // Asked only in the many-product form; a product handed over by the caller is not checked for
    // its type here.
    if (many && QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? and g_lx in ('成品','半成品') limit 1"), {owner})
                    .isNull())
      fail(QStringLiteral("产品不是成品或半成品"));
    // The three component questions exclude each other, so an unknown code is not also looked up
    // as an existing pair.
    if (QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {component}).isNull())
      fail(QStringLiteral("配料编号不正确"));
    else if (component == owner)
      fail(QStringLiteral("配料不能是产品本身"));
    else if (!QueryValue(QStringLiteral("select 1 from tzb_plxx where g_sn=? and pl_gsn=? limit 1"), {owner, component}).isNull())
      fail(QStringLiteral("配料信息已存在"));
    // Looks at rows staged earlier in this run whatever their mark, so a refused first row also
    // makes the second one a repeat. In the one-product form the component stands in g_sn.
    const bool twice =
        many ? !QueryValue(QStringLiteral("select 1 from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? and pl_gsn=? limit 1"),
                           {opBom(), owner, component})
                    .isNull()
             : !QueryValue(QStringLiteral("select 1 from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {opBom(), component})
                    .isNull();
    if (twice) fail(QStringLiteral("配料信息不能重复"));
    // If two warehouses share a name, the one with the lowest id is taken. The code found is
    // staged, so the import does not go by name again.
    const QString warehouse =
        QueryScalar(QStringLiteral("select ck_sn from tzb_ckxx where ck_name=? order by id limit 1"), {warehouseName});
    if (warehouse.isEmpty()) fail(QStringLiteral("配料仓库不存在"));
    // Text in the quantity cell counts as 0.
    double qty = 0;
    if (!qtyText.isEmpty() && !ImportNumber(qtyText, &qty)) qty = 0;
    // Emptiness is asked of the text because qty is 0 for an empty cell too. "0", "-3" and plain
    // text all reach the zero-or-negative message.
    if (qtyText.isEmpty()) fail(QStringLiteral("数量不能为空"));
    else if (!IsRealFigure(qty)) fail(QStringLiteral("数量不是有效的数值"));
    else if (qty <= 0) fail(QStringLiteral("数量不能为零或负数"));
    // A note longer than its column is refused here rather than failing the whole reading.
    if (note.size() > 200) fail(QStringLiteral("备注不能超过200个字符"));
    if (!ok) ++n.failed;
    // The one-product form puts the component in g_sn and leaves pl_gsn empty; RecheckStagedBom
    // and ImportStagedBom rely on this layout. A missing or out-of-range quantity is stored as
    // null, so the row can still be listed.
    ExecSql(QStringLiteral("insert into tzb_plxxtmp (w_key, g_sn, pl_gsn, ck_sn, pl_sl, pl_wh, pl_note, pl_dzl, ck_name, pl_msg, "
                           "a_name) values (qw_wkey(), ?,?,?,?,?,?,?,?,?,?)"),
            {many ? owner.left(32) : component.left(32), many ? component.left(32) : QString(), warehouse,
             qtyText.isEmpty() || !IsRealFigure(qty) ? QVariant() : QVariant(qty), positions, note.left(200), ok ? 0 : 2,
             warehouseName.left(64), msg, opBom()});
    return true;
  });
  tx.commit();
  return n;
}

// The one-product query returns g_sn under the name pl_gsn, so the grid finds the component under
// one name in both forms. The left joins keep rows whose codes are not in tzb_goods.
void BomStagedSql(bool manyProducts, QString* sql, QVariantList* params) {
  *sql = manyProducts
             ? QStringLiteral("select t.id, t.pl_dzl, t.g_sn, p.g_name as g_name2, t.pl_gsn, c.g_name, t.pl_sl, t.ck_name, "
                              "t.pl_msg from tzb_plxxtmp t left join tzb_goods p on p.g_sn=t.g_sn left join tzb_goods c on "
                              "c.g_sn=t.pl_gsn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id")
             : QStringLiteral("select t.id, t.pl_dzl, '' as g_name2, t.g_sn as pl_gsn, c.g_name, t.pl_sl, t.ck_name, "
                              "t.pl_msg from tzb_plxxtmp t left join tzb_goods c on c.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() "
                              "order by t.id");
  *params = {opBom()};
}

namespace bomimport_detail {
// What the staging found is looked at again with the import's lock held: each pair's product
// and component still exist, the pair is not in the bill yet (another workstation may have
// added it: the material would be issued twice), and its warehouse still exists.
void RecheckStagedBom(const QString& product) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn, pl_gsn, ck_sn from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey() and pl_dzl=0 order by id"),
            {opBom()});
  for (; !q.eof(); q.next()) {
    // Undoes the layout of StageBomRows: with many products the pair is g_sn and pl_gsn, with one
    // product it is the argument and g_sn.
    const QString owner = product.isEmpty() ? q.text(QStringLiteral("g_sn")) : product;
    const QString component = product.isEmpty() ? q.text(QStringLiteral("pl_gsn")) : q.text(QStringLiteral("g_sn"));
    const QString pair = owner + QStringLiteral("/") + component;
    RefuseMissing(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {owner},
                  StagedRowOutdated(owner, QStringLiteral("产品不存在")));
    RefuseMissing(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {component},
                  StagedRowOutdated(component, QStringLiteral("配料编号不正确")));
    RefuseFound(QStringLiteral("select 1 from tzb_plxx where g_sn=? and pl_gsn=? limit 1"), {owner, component},
                StagedRowOutdated(pair, QStringLiteral("配料信息已存在")));
    RefuseMissing(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {q.text(QStringLiteral("ck_sn"))},
                  StagedRowOutdated(pair, QStringLiteral("配料仓库不存在")));
  }
}
}  // namespace bomimport_detail

// All questions are asked before the first insert, and a single outdated row refuses the whole
// import rather than being skipped.
int ImportStagedBom(const QString& product) {
  Transaction tx;
  RecheckStagedBom(product);
  // Asked again inside the write: a staged row may have been changed since it was checked.
  const QString staged = QStringLiteral(" from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey() and pl_dzl=0");
  // The bound is kLargestFigure, written out: the data module binds no figure that large.
  if (!QueryValue(QStringLiteral("select 1") + staged + QStringLiteral(" and not (coalesce(pl_sl,0)>0 and abs(pl_sl)<1e15) limit 1"),
                  {opBom()})
           .isNull())
    throw AppError(QStringLiteral("数量不是有效的数值！"));
  // With many products the two staged columns are compared with each other; with one product the
  // staged component is compared with the argument.
  if (!QueryValue(QStringLiteral("select 1") + staged + (product.isEmpty() ? QStringLiteral(" and g_sn=pl_gsn") : QStringLiteral(" and g_sn=?")) +
                      QStringLiteral(" limit 1"),
                  product.isEmpty() ? QVariantList{opBom()} : QVariantList{opBom(), product})
           .isNull())
    throw AppError(QStringLiteral("配料不能是产品本身！"));
  int n = 0;
  if (product.isEmpty()) {
    // The order by id keeps the lines in workbook order.
    n = ExecSql(QStringLiteral("insert into tzb_plxx (g_sn, pl_gsn, pl_sl, ck_sn, pl_note, pl_flag, pl_wh) select g_sn, pl_gsn, "
                               "pl_sl, ck_sn, pl_note, '1', pl_wh from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey() and pl_dzl=0 order by id"),
                {opBom()});
  } else {
    const bool raw = !QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? and g_lx='原材料' limit 1"), {product})
                          .isNull();
    // The product is bound as the first selected value, and the staged g_sn lands in pl_gsn.
    n = ExecSql(QStringLiteral("insert into tzb_plxx (g_sn, pl_gsn, pl_sl, ck_sn, pl_note, pl_flag, pl_wh) select ?, g_sn, "
                               "pl_sl, ck_sn, pl_note, ?, pl_wh from tzb_plxxtmp where a_name=? and coalesce(w_key,'')=qw_wkey() and pl_dzl=0 order by id"),
                {product, raw ? QStringLiteral("2") : QStringLiteral("1"), opBom()});
  }
  // Refused rows go too. Emptying inside the same transaction keeps the staging from outliving the
  // lines made from it, which a second run would refuse as existing pairs.
  ClearStagedBom();
  tx.commit();
  return n;
}
