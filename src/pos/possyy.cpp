/*
 * Sums a cashier's stored till lines per goods item and prepares the result for printing. The
 * query fills a grid elsewhere, and the report is then built from that grid's shown rows instead
 * of a second query, so print and screen hold the same lines. The query's column names therefore
 * have to match those read back for the print.
 */
#include "pos/possyy.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/datagrid.h"
#include "platform/report.h"
#include "ledger/poshandover.h"
#include "pos/posreceipt.h"
#include "print/printdoc.h"

// The header is tested with exists instead of a join, so a line is summed once even if several
// headers match its number. Goods are left-joined, so items without a goods record still count.
// The taking condition is built for the alias d and sits inside the exists, whose bracket closes
// after it.
void OpenPosCashierDetail(TQuery& q, const QString& cashier, const QString& from, const QString& to) {
  OpenQuery(q,
            QStringLiteral("select p.g_sn, max(g.g_name) as gname, sum(p.pos_sl) as sl, sum(p.pos_zje) as zje"
                           " from tzb_posxssp p left join tzb_goods g on g.g_sn=p.g_sn where p.a_name=? and exists"
                           " (select 1 from tzb_posxsd d where d.gl_djh=p.gl_djh and d.pos_xsrq>=? and d.pos_xsrq<=? and ") +
                PosTakingsCondition(QStringLiteral("d")) + QStringLiteral(") group by p.g_sn order by p.g_sn desc"),
            {cashier, from, DayEndText(to)});
}

QString PosCashierDetailTitle(const QString& cashier) {
  return QStringLiteral("当前收银员“") + cashier + QStringLiteral("”明细");
}

void PreparePosCashierDetailReport(TReport& report, const TDataGrid& list, const QString& cashier, const QString& from,
                                   const QString& to) {
  LoadReportTemplate(report, PosPaperTemplate(LoadPosPrintSettings(), QStringLiteral("possyymx")));
  const TSessionState& s = Session();
  report.setVariable(QStringLiteral("title"), PosCashierDetailTitle(cashier));
  report.setVariable(QStringLiteral("date1"), from);
  report.setVariable(QStringLiteral("date2"), DayEndText(to));
  report.setVariable(QStringLiteral("comName"), s.CompanyName);
  report.setVariable(QStringLiteral("comTele"), s.CompanyTele);
  report.setVariable(QStringLiteral("comLxr"), s.CompanyContact);
  report.setVariable(QStringLiteral("comNote"), s.CompanyNote);
  report.setVariable(QStringLiteral("comAddress"), s.CompanyAddress);
  // One list gives both the field names and the order of the values in each row, so the two cannot
  // drift apart.
  const QStringList columns{QStringLiteral("g_sn"), QStringLiteral("gname"), QStringLiteral("sl"), QStringLiteral("zje")};
  std::vector<QVariantList> rows;
  for (int r : list.shownRows()) {
    QVariantList row;
    for (const QString& c : columns) row << list.value(r, c);
    rows.push_back(row);
  }
  report.setDataset(kPrintDataset, columns, std::move(rows));
}
