/*
 * Builds the SQL text and bound values for the stock report's summed lines and for the ledger rows
 * behind one line, supplies the column lists, and writes the previous day's stock-in workbook. The
 * four statement functions only choose a period expression and range; sideLinesSql and
 * sideDetailSql assemble the rest and leave running it to the caller. Placeholders are positional,
 * so each helper that adds a condition also appends its values, and the calls must follow the
 * order of the conditions in the text. Lines and details use the same period expressions, so the
 * period value of a line finds its rows again. Only the workbook function runs a query itself.
 */
#include "inventory/stockreportlogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "platform/apperror.h"
#include "platform/xlsxexport.h"

#include <QFile>
#include <xlsxwriter.h>

// The static is built on the first call and lives until the program ends, so a window can keep a
// reference to it. The initializer is positional and must follow the field order of
// TStockReportSide.
const TStockReportSide& StockInReportSide() {
  static const TStockReportSide side{false,
                                     QStringLiteral("入库日报月报"),
                                     QStringLiteral("入库日报"),
                                     QStringLiteral("入库月报"),
                                     {QStringLiteral("cj"), QStringLiteral("ct")},
                                     QStringLiteral("供货商名称："),
                                     QStringLiteral("当前供货商业务明细："),
                                     QStringLiteral("rkrbb"),
                                     QStringLiteral("rkybb")};
  return side;
}

// The leading true switches on the cost and profit sums and columns, and cuts the daily period to
// the calendar day.
const TStockReportSide& StockOutReportSide() {
  static const TStockReportSide side{true,
                                     QStringLiteral("出库日报月报"),
                                     QStringLiteral("出库日报"),
                                     QStringLiteral("出库月报"),
                                     {QStringLiteral("xs"), QStringLiteral("xt")},
                                     QStringLiteral("客户名称："),
                                     QStringLiteral("当前客户业务明细："),
                                     QStringLiteral("ckrbb"),
                                     QStringLiteral("ckybb")};
  return side;
}

namespace stockreport_detail {

// The ledger rows of the side in warehouses that still exist and that the operator may see;
// appends the bound values to params.
QString sideRowsCond(const TStockReportSide& side, QVariantList& params) {
  // The two flags are bound before the operator's serial because their placeholders come first in
  // the text.
  const TSessionState& s = Session();
  QString cond = QStringLiteral("gl_flag in (?, ?) and ck_sn in (select ck_sn from tzb_ckxx");
  params << side.flags.value(0) << side.flags.value(1);
  if (OperatorBoundToWarehouses()) {
    cond += QStringLiteral(" where ") + WarehouseOperatorCond();
    params << s.CurOperatorSn;
  }
  return cond + QStringLiteral(")");
}

// Returns either nothing or text starting with " and ", so it can only follow an existing
// condition.
QString filterCond(const TStockReportFilter& f, QVariantList& params) {
  QString cond;
  // The partner text only decides whether the condition applies; the comparison itself uses the
  // serial.
  if (!SanitizeText(f.partnerText.trimmed()).isEmpty()) {
    cond += QStringLiteral(" and coalesce(ghs_sn,'')=?");
    params << f.partnerSn;
  }
  const QString key = SanitizeText(f.key.trimmed());
  if (!key.isEmpty()) {
    const QStringList cols{QStringLiteral("g_sn"), QStringLiteral("g_jm"), QStringLiteral("g_name")};
    cond += QStringLiteral(" and ") + LikeAnyCond(cols);
    // The same pattern is bound once for each entry in cols, so a column added to the list brings
    // its own value.
    for (int i = 0; i < cols.size(); ++i) params << LikeContains(key);
  }
  return cond;
}

QString sideSums(const TStockReportSide& side) {
  QString s = QStringLiteral(
      "sum(gl_sl) as sl, sum(gl_je) as je, sum(gl_taxje) as taxje, sum(gl_zje) as zje");
  if (side.out) s += QStringLiteral(", sum(gl_zcb) as zcb, sum(gl_lr) as lr");
  return s;
}

// Lines grouped by partner, goods and the period expression, joined with the goods master
// (a line whose goods left the master is not shown).
TQueryStatement sideLinesSql(const TStockReportSide& side, const QString& period, const QString& periodName,
                      const QString& rangeCond, const QVariantList& rangeParams, const TStockReportFilter& f) {
  TQueryStatement st;
  // The range values go in first because the range opens the where text. The filter is appended in
  // a statement of its own: C++ does not fix the order in which the operands of one + expression
  // are evaluated, so a joint expression could swap the bound values.
  st.params = rangeParams;
  QString where = rangeCond + QStringLiteral(" and ") + sideRowsCond(side, st.params);
  where += filterCond(f, st.params);
  QString outer = QStringLiteral("l.sl, l.je, l.taxje, l.zje");
  if (side.out) outer += QStringLiteral(", l.zcb, l.lr");
  // Rows with a null and an empty partner serial fall into one group through coalesce. The min(id)
  // join takes a single master row per goods code, so a code entered twice in tzb_goods does not
  // double the line. The multi-argument arg replaces all markers in one pass, leaving inserted
  // text untouched.
  st.sql = QStringLiteral(
               "select l.ghs_name, l.%1, l.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sptm, g.g_sccs, "
               "g.g_bz, l.ghs_sn, %2 from (select ghs_name, g_sn, coalesce(ghs_sn,'') as ghs_sn, %3 as %1, %4 "
               "from tzb_goodslist where %5 group by ghs_name, g_sn, coalesce(ghs_sn,''), %3) l "
               "join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) "
               "order by l.%1 desc, l.g_sn, l.ghs_name")
               .arg(periodName, outer, period, sideSums(side), where);
  return st;
}

TQueryStatement sideDetailSql(const TStockReportSide& side, const QString& periodCond, const QString& partnerSn,
                       const QString& goods, const QString& period) {
  TQueryStatement st;
  // Called before the other values are appended, since its placeholders stand first in the
  // statement.
  const QString cond = sideRowsCond(side, st.params);
  st.sql = QStringLiteral(
               "select * from tzb_goodslist where %1 and coalesce(ghs_sn,'')=? and g_sn=? and %2=? "
               "order by gl_kdrq desc, g_sn, ghs_name, id desc")
               .arg(cond, periodCond);
  st.params << partnerSn << goods << period;
  return st;
}

// For a row dated "2024-03-05 14:30:00", stock-out yields "2024-03-05" and stock-in the whole
// text. The detail query must be given the value in that same form.
QString dayExpr(const TStockReportSide& side) {
  return side.out ? QStringLiteral("substr(gl_kdrq,1,10)") : QStringLiteral("gl_kdrq");
}

}  // namespace stockreport_detail

using namespace stockreport_detail;

TQueryStatement StockDailyLinesSql(const TStockReportSide& side, const QDate& from, const QDate& to,
                                   const TStockReportFilter& filter) {
  // The range ends with the end day's last second: a row stamped after 23:59:00 still belongs to
  // that day, and the next day's report starts at 00:00.
  const QString day = QStringLiteral("yyyy-MM-dd");
  // Dates compare as text: "2024-03-05" sorts before "2024-03-05 00:00:00", so the bare first day
  // takes in its midnight rows.
  return sideLinesSql(side, dayExpr(side), QStringLiteral("gl_kdrq"), QStringLiteral("gl_kdrq>=? and gl_kdrq<=?"),
               {from.toString(day), DayEndText(to)}, filter);
}

TQueryStatement StockMonthlyLinesSql(const TStockReportSide& side, const QString& firstMonth,
                                     const QString& lastMonth, const TStockReportFilter& filter) {
  // Months also compare as text, which needs two-digit months: "2024-09" sorts before "2024-10",
  // but "2024-9" would sort after it.
  return sideLinesSql(side, QStringLiteral("substr(gl_kdrq,1,7)"), QStringLiteral("tjrq"),
               QStringLiteral("substr(gl_kdrq,1,7)>=? and substr(gl_kdrq,1,7)<=?"), {firstMonth, lastMonth}, filter);
}

TQueryStatement StockDailyDetailSql(const TStockReportSide& side, const QString& partnerSn, const QString& goods,
                                    const QString& day) {
  return sideDetailSql(side, dayExpr(side), partnerSn, goods, day);
}

TQueryStatement StockMonthlyDetailSql(const TStockReportSide& side, const QString& partnerSn, const QString& goods,
                                      const QString& month) {
  return sideDetailSql(side, QStringLiteral("substr(gl_kdrq,1,7)"), partnerSn, goods, month);
}

// Pads with zeros so that the result equals the first seven characters of a ledger date: 2024 and
// 3 give "2024-03".
QString ReportMonthText(int year, int month) {
  return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString ReportMonthCaption(int year, int month) {
  return QStringLiteral("%1年 %2月").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

QList<TStockReportColumn> StockDailyColumns(const TStockReportSide& side) {
  // The stock-in date column is wider because it shows the whole date text, not just the day.
  QList<TStockReportColumn> c{{"ghs_name", side.out ? "客户名称" : "供货商名称", 150, 't'},
                              {"gl_kdrq", "日期", side.out ? 90 : 140, 't'},
                              {"g_sn", "商品编号", 100, 't'},
                              {"g_name", "商品名称", 150, 't'},
                              {"dw_name", "单位", 50, 't'},
                              {"gg_name", "规格型号", 90, 't'},
                              {"color_name", "颜色", 60, 't'},
                              {"sl", "数量", 80, 'q'},
                              {"je", "金额", 90, 'm'},
                              {"taxje", "税额", 80, 'm'}};
  if (side.out) c << TStockReportColumn{"zcb", "销售成本", 90, 'm'};
  c << TStockReportColumn{"zje", "合计金额", 100, 'm'};
  if (side.out) c << TStockReportColumn{"lr", "毛利", 90, 'm'};
  c << TStockReportColumn{"g_bz", "备注", 120, 't'};
  return c;
}

QList<TStockReportColumn> StockMonthlyColumns(const TStockReportSide& side) {
  QList<TStockReportColumn> c = StockDailyColumns(side);
  // Relies on the period being the second daily column; moving it there would make this overwrite
  // another one.
  c[1] = {"tjrq", "月份", 70, 't'};
  // The field is wrapped in QByteArray to compare its characters; a bare == on two char pointers
  // would compare addresses.
  for (TStockReportColumn& col : c)
    if (QByteArray(col.field) == "zje") col.caption = "总金额";
  return c;
}

int WriteStockInDailyWorkbook(const QString& path, const QDate& today) {
  const TStockReportSide& side = StockInReportSide();
  // Calendar arithmetic crosses month ends: for 2024-03-01 the day is 2024-02-29.
  const QDate day = today.addDays(-1);
  const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
  // The attachment ignores the operator's warehouses: it is the whole business's day.
  TQueryStatement st;
  // The order follows the placeholders: the range first, then the two flags. The select below must
  // supply every field of the stock-in daily columns, because the cells are read by those names.
  st.params = {d, DayEndText(d), side.flags.value(0), side.flags.value(1)};
  st.sql = QStringLiteral(
      "select l.ghs_name, l.gl_kdrq, l.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, l.sl, l.je, l.taxje, "
      "l.zje, g.g_bz from (select ghs_name, g_sn, coalesce(ghs_sn,'') as ghs_sn, gl_kdrq, ") +
           sideSums(side) +
           QStringLiteral(
               " from tzb_goodslist where gl_kdrq>=? and gl_kdrq<=? and gl_flag in (?, ?) "
               "and ck_sn in (select ck_sn from tzb_ckxx) group by ghs_name, g_sn, coalesce(ghs_sn,''), gl_kdrq) l "
               "join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) "
               "order by l.gl_kdrq desc, l.g_sn, l.ghs_name");
  TQuery q;
  OpenQuery(q, st.sql, st.params);

  QString target = path;
  // "a.xls" becomes "a.xlsx", while a name already ending in .xlsx stays as it is. The caller is
  // not told the changed name.
  if (target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) target += QLatin1Char('x');
  const QByteArray file = QFile::encodeName(target);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) throw AppError(QStringLiteral("无法写入文件：") + target);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, ExcelNumberFormat(QStringLiteral("￥,0.00;-￥,0.00")).toUtf8().constData());
  lxw_format* head = workbook_add_format(book);
  format_set_bold(head);
  const QList<TStockReportColumn> cols = StockDailyColumns(side);
  for (int c = 0; c < cols.size(); ++c) {
    worksheet_write_string(sheet, 0, lxw_col_t(c), cols[c].caption, head);
    // The column width is set in characters, so the list's widths are scaled down: 150 becomes
    // about 21.4.
    worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), cols[c].width / 7.0, nullptr);
  }
  // Row 0 holds the captions. With no lines the workbook still gets that row, and the result is 0.
  int r = 1;
  for (q.first(); !q.eof(); q.next(), ++r) {
    for (int c = 0; c < cols.size(); ++c) {
      const QString field = QString::fromLatin1(cols[c].field);
      // Text fields are written as strings, so a goods code such as "00123" keeps its zeros.
      // Quantities and amounts become real numbers, with the money format on amounts only.
      if (cols[c].kind == 't')
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), q.text(field).toUtf8().constData(), nullptr);
      else
        worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), q.num(field),
                               cols[c].kind == 'm' ? money : nullptr);
    }
  }
  // libxlsxwriter writes the file and frees the workbook here, so an unwritable path shows up at
  // this call rather than at workbook_new.
  if (workbook_close(book) != LXW_NO_ERROR) throw AppError(QStringLiteral("无法写入文件：") + target);
  return q.recordCount();
}
