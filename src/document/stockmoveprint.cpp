/*
 * Fills a report with a stock-move document or with one of the window's lists. A document loads
 * its template first, then reads its lines into the shared query F_DataModule->Q_GoodsPrin and
 * sets the header variables, and last names the data set; that query is still open on return, so
 * the caller closes it after showing or printing. A list brings its rows from the caller and
 * leaves the shared query alone. Where the side leaves a template, a query or a data set name
 * empty, a default takes its place.
 */
#include "document/stockmoveprint.h"

#include "base/datamodule.h"
#include "platform/report.h"
#include "print/printdoc.h"

QString StockMoveTemplateName(const TStockMoveSide& s) {
  if (!s.templateName.isEmpty()) return s.templateName;
  return s.direction < 0 ? QStringLiteral("spck") : QStringLiteral("cgrk");
}

// Prefix and list code are simply joined: a side of negative direction with no names of its own
// gives "spck" + "dsh" = "spckdsh".
QString StockMoveListTemplateName(const TStockMoveSide& s, const QString& list) {
  return (s.listTemplatePrefix.isEmpty() ? StockMoveTemplateName(s) : s.listTemplatePrefix) + list;
}

QString StockMovePrintLinesSql(const TStockMoveSide& s) {
  if (!s.printLines.isEmpty()) return s.printLines;
  // The amount is reckoned from the moved quantity, not the source line's: ck_sl 3, ls_taxdj 10
  // and ls_dzl 0.8 give 8 and 24; a null ls_dzl counts as 1. The inner joins drop a line whose
  // goods or source line is gone.
  if (s.direction < 0)
    return QStringLiteral(
        "select b.*, b.ck_sl as qty, g.g_name, g.gg_name, g.color_name, g.g_sptm as goods_sptm, g.g_bz, "
        "a.ls_taxdj*coalesce(a.ls_dzl,1) as ls_taxdj, b.ck_sl*a.ls_taxdj*coalesce(a.ls_dzl,1) as ls_zje "
        "from tzb_cksp b join tzb_goods g on g.g_sn=b.g_sn join tzb_lsxssp a on a.id2=b.id2 and a.gl_djh=b.gl_djh2 "
        "where b.gl_djh=? and coalesce(b.g_sn,'')<>'' order by b.id");
  return QStringLiteral(
      "select b.*, b.rk_sl as qty, g.g_name, g.gg_name, g.color_name, g.g_sptm as goods_sptm, g.g_bz, a.jh_taxdj, "
      "a.jh_dj, a.jh_dzl from tzb_rksp b join tzb_goods g on g.g_sn=b.g_sn join tzb_jhsp a on a.j_sn=b.j_sn and "
      "a.g_sn=b.g_sn and a.id2=b.id2 where b.gl_djh=? and coalesce(b.g_sn,'')<>'' order by b.id");
}

TPrintVars StockMovePrintVars(const TStockMoveSide& s, const QString& number, const TStockMoveEntryPrint* entry) {
  TPrintVars v;
  // A side without partner prints the company's contact in the partner's place.
  SetCompanyPrintVars(v, s.partner.isEmpty());
  v.set(QStringLiteral("djh"), number);
  const bool issue = s.direction < 0;
  const QString p = issue ? QStringLiteral("kh") : QStringLiteral("ghs");
  QString partner = entry ? entry->partnerSn : QString();
  if (entry) {
    v.set(QStringLiteral("ckName"), entry->warehouseText);
    v.set(QStringLiteral("jhDate"), entry->date.left(10));
    v.set(QStringLiteral("Note"), entry->note);
    v.set(QStringLiteral("uName"), entry->clerkText);
    v.set(QStringLiteral("chkName"), QString());
  } else {
    TQuery h;
    // Should several headers carry the number, the highest status wins, then the lowest id. The
    // left joins keep the header even when its warehouse or clerk no longer exists.
    OpenQuery(h,
              QStringLiteral("select h.*, w.ck_name, u.u_name from %1 h left join tzb_ckxx w on w.ck_sn=h.ck_sn left join "
                             "tzb_user u on u.u_sn=h.u_sn where h.gl_djh=? order by h.%2 desc, h.id limit 1")
                  .arg(s.header, s.status),
              {number});
    if (!s.partner.isEmpty()) partner = h.text(s.partner);
    v.set(QStringLiteral("ckName"), h.text(QStringLiteral("ck_name")));
    v.set(QStringLiteral("jhDate"), h.text(s.date).left(10));
    v.set(QStringLiteral("Note"), h.text(s.note));
    v.set(QStringLiteral("uName"), h.text(QStringLiteral("u_name")));
    v.set(QStringLiteral("chkName"), h.text(s.checker));
  }
  if (s.partner.isEmpty()) return v;
  TQuery c;
  // p names both table and key: "kh" reads tzb_khxx by kh_sn.
  OpenQuery(c, QStringLiteral("select * from tzb_%1xx where %1_sn=? order by id limit 1").arg(p), {partner});
  // The name as typed in the draft goes before the stored one; a blank text falls back to the
  // database.
  const QString name = entry && !entry->partnerText.trimmed().isEmpty() ? entry->partnerText.trimmed()
                                                                       : c.text(p + QStringLiteral("_name"));
  v.set(p + QStringLiteral("Name"), name);
  v.set(p + QStringLiteral("Lxr"), c.text(p + QStringLiteral("_lxr")));
  v.set(p + QStringLiteral("Tele"), c.text(p + QStringLiteral("_tele")));
  v.set(p + QStringLiteral("Address"), c.text(p + QStringLiteral("_address")));
  return v;
}

void PrepareStockMovePrint(TReport& report, const TStockMoveSide& s, const QString& number,
                           const TStockMoveEntryPrint* entry) {
  LoadReportTemplate(report, StockMoveTemplateName(s));
  {
    const TPrintSnapshot snapshot;
    OpenQuery(F_DataModule->Q_GoodsPrin, StockMovePrintLinesSql(s), {number});
    ApplyPrintVars(report, StockMovePrintVars(s, number, entry));
  }
  if (s.printDataset.isEmpty()) {
    BindPrintQuery(report);
    return;
  }
  const TQuery& q = F_DataModule->Q_GoodsPrin;
  report.setDataset(s.printDataset, q.columns(), q.rows());
}

void PrepareStockMoveListPrint(TReport& report, const TStockMoveSide& s, const QString& list, const QStringList& fields,
                               std::vector<QVariantList> rows, const QString& from, const QString& to) {
  const QString name = StockMoveListTemplateName(s, list);
  LoadReportTemplate(report, name);
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  if (!from.isEmpty()) {
    v.set(QStringLiteral("date1"), from);
    v.set(QStringLiteral("date2"), to);
  }
  ApplyPrintVars(report, v);
  // The data set carries the template's own name, so a list template must read a data set called
  // like itself.
  report.setDataset(name, fields, std::move(rows));
}
