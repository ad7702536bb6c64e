/*
 * Works out the figures of the finance window with SQL. Some functions hand back a query text and
 * its parameters for the caller to run, while the Build functions compute amounts and store them
 * as coded lines in tzb_tempspxf, marked with the operator and w_key. Both statements and both
 * pies use those same rows, so a build replaces the previous result and must be read before the
 * next one starts. Each build clears and refills the rows inside one transaction.
 */
#include "base/formats.h"
#include "finance/statementlogic.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"

namespace {


// An SQL sum over no rows is null, which comes out as 0 here, so callers need no test for empty
// tables.
double Sum(const QString& sql, const QVariantList& params = {}) { return QueryScalar(sql, params).toDouble(); }

QString Operator() { return Session().CurOperatorName; }

// The code decides where the line appears, since the readers sort by g_sn. total goes to ts_zje
// and period to ts_dj; the asset statement and the pies have a single amount and leave period at
// 0.
void AddLine(const QString& code, const QString& caption, double total, double period = 0) {
  ExecSql(QStringLiteral("insert into tzb_tempspxf (w_key, g_sn,ts_note,ts_zje,ts_dj,a_name) values (qw_wkey(), ?,?,?,?,?)"),
          {code, caption, total, period, Operator()});
}

// A range condition on a date column: all time when from is invalid.
QString Range(const QString& column, const QDate& from, const QDate& to, QVariantList* params) {
  // No parameters are added in this case, so placeholders and list still agree. Otherwise exactly
  // two are appended, start before end, which is why callers clear the list before building a new
  // range.
  if (!from.isValid()) return QStringLiteral("1=1");
  *params << from.toString(kDay) << DayEndText(to);
  return column + QStringLiteral(">=? and ") + column + QStringLiteral("<=?");
}

// These fragments start at "from" and end inside a where clause: callers put a select in front and
// append further conditions with "and". The coalesce keeps entries without a document number,
// because null<>'WX' would not be true and would drop them.
const char* kRevenue = "from tzb_ysyfk where substr(coalesce(gl_djh,''),1,2)<>'WX' and k_djlx in ('XS','XT','YS')";
const char* kSalesCost = "from tzb_goodslist where gl_flag in ('xs','xt')";
const char* kOutsourcing = "from tzb_ysyfk where k_type='ghs' and substr(coalesce(gl_djh,''),1,2)='WS'";
const char* kPayable = "from tzb_ysyfk where k_djlx='YF'";

// Selects checked entries of one direction, income or expense, as a fragment of the same shape as
// the constants above.
QString ExpenseRows(bool income) {
  QString s = income ? QStringLiteral("from tzb_yyfy where fy_chk='1' and fy_sc='收入'")
                     : QStringLiteral("from tzb_yyfy where fy_chk='1' and fy_sc='费用'");
  // Wages counted into the product cost are not an expense a second time.
  if (!income && IsTrueText(Session().LabourCostIntoCost)) s += QStringLiteral(" and fy_lx<>'应付工资'");
  return s;
}

// The figures of one period. otherIncome and otherExpense are the sums of the amounts in
// incomeTypes and expenseTypes, so the detail lines add up to their subtotal.
struct Totals {
  double revenue = 0, otherIncome = 0, cost = 0, otherExpense = 0, outsourcing = 0, payable = 0;
  QList<QPair<QString, double>> incomeTypes, expenseTypes;
};

// Collects the figures for a date range, or for all time when from is invalid. The list p is
// cleared and refilled whenever the date column changes; outsourcing and payable share one range
// because both filter on k_rq.
Totals Compute(const QDate& from, const QDate& to) {
  Totals t;
  QVariantList p;
  QString r = Range(QStringLiteral("k_rq"), from, to, &p);
  t.revenue = Sum(QStringLiteral("select sum(coalesce(k_yfje,0)) %1 and %2").arg(QLatin1String(kRevenue), r), p);
  p.clear();
  r = Range(QStringLiteral("gl_kdrq"), from, to, &p);
  t.cost = Sum(QStringLiteral("select sum(coalesce(gl_zcb,0)) %1 and %2").arg(QLatin1String(kSalesCost), r), p);
  p.clear();
  r = Range(QStringLiteral("k_rq"), from, to, &p);
  t.outsourcing = Sum(QStringLiteral("select sum(coalesce(k_yfje,0)) %1 and %2").arg(QLatin1String(kOutsourcing), r), p);
  t.payable =
      Sum(QStringLiteral("select sum(coalesce(k_yfje,0)-coalesce(k_sfje,0)) %1 and %2").arg(QLatin1String(kPayable), r), p);
  for (bool income : {true, false}) {
    p.clear();
    r = Range(QStringLiteral("fy_rq"), from, to, &p);
    TQuery q;
    // Expenses are summed with the sign turned, so a stored -200 counts as 200 spent. Income keeps
    // its sign.
    OpenQuery(q,
              QStringLiteral("select fy_lx, sum(%1coalesce(fy_je,0)) as je %2 and %3 group by fy_lx")
                  .arg(income ? QString() : QStringLiteral("-"), ExpenseRows(income), r),
              p);
    auto& list = income ? t.incomeTypes : t.expenseTypes;
    for (; !q.eof(); q.next()) {
      list.append({q.text(QStringLiteral("fy_lx")), q.num(QStringLiteral("je"))});
      (income ? t.otherIncome : t.otherExpense) += q.num(QStringLiteral("je"));
    }
  }
  return t;
}

// A type that occurs at some time but not in the chosen period is not in the period's list and
// gets 0.
double TypeAmount(const QList<QPair<QString, double>>& list, const QString& type) {
  for (const auto& [name, v] : list)
    if (name == type) return v;
  return 0;
}

}  // namespace

// The month is padded to two digits, so 2024 and 3 give "2024-03". With four-digit years,
// comparing such texts gives the order of time, which the monthly queries rely on.
QString MonthText(int year, int month) {
  return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// Lists customers and suppliers with a balance that is not zero and that are not marked forbidden.
// A customer's balance goes to ysje and a supplier's to yfje, with 0 in the other column. The 1e-9
// limit treats rounding remainders as zero.
void PartnerBalancesSql(const QString& key, QString* sql, QVariantList* params) {
  params->clear();
  const QString k = SanitizeText(key.trimmed());
  QString where;
  // The key must be the beginning of the number, the name or jm. Comparing with substr instead of
  // LIKE takes % and _ literally. Each of the three tests uses the key twice, once for its length,
  // hence six parameters.
  if (!k.isEmpty()) {
    where = QStringLiteral(" where substr(dwsn,1,length(?))=? or substr(dwname,1,length(?))=? or substr(jm,1,length(?))=?");
    *params << k << k << k << k << k << k;
  }
  *sql = QStringLiteral(
             "select * from (select kh_sn as dwsn, kh_name as dwname, kh_jm as jm, kh_lwje as ysje, 0 as yfje, '客户' as dwlx "
             "from tzb_khxx where abs(coalesce(kh_lwje,0))>1e-9 and coalesce(kh_forbid,0)=0 "
             "union all select ghs_sn, ghs_name, ghs_jm, 0, ghs_lwje, '供货商' from tzb_ghsxx "
             "where abs(coalesce(ghs_lwje,0))>1e-9 and coalesce(ghs_forbid,0)=0) t") +
         where + QStringLiteral(" order by dwlx, dwsn");
}

// Builds the query for one partner's entries, newest first. The join to the partner table is an
// inner one, so an entry without a partner record drops out; the left join keeps entries that have
// no matching user.
void PartnerLedgerSql(const QString& partnerSn, bool supplier, const QDate& from, const QDate& to, int filter,
                      QString* sql, QVariantList* params) {
  params->clear();
  const QString partner = supplier ? QStringLiteral("join tzb_ghsxx p on p.ghs_sn=y.k_ghskh")
                                   : QStringLiteral("join tzb_khxx p on p.kh_sn=y.k_ghskh");
  *sql = QStringLiteral(
             "select y.gl_djh as djh, y.k_rq as rq, y.k_yfje as yfje, y.k_sfje as sfje, "
             "coalesce(y.k_yfje,0)-coalesce(y.k_sfje,0) as wfje, y.k_djtxt as zflx, y.k_note as dnote, y.a_name, u.u_name "
             "from tzb_ysyfk y ") +
         partner +
         QStringLiteral(" left join tzb_user u on u.u_sn=y.u_sn where y.k_type=? and y.k_ghskh=? and y.k_rq>=? and y.k_rq<=?");
  *params << (supplier ? QStringLiteral("ghs") : QStringLiteral("kh")) << partnerSn << from.toString(kDay)
          << DayEndText(to);
  // An entry of 100 with 60 paid differs by 40 and passes filter 1; one with 100 paid passes
  // filter 2. Other filter values add no condition.
  if (filter == 1) *sql += QStringLiteral(" and abs(coalesce(y.k_yfje,0)-coalesce(y.k_sfje,0))>1e-9");
  if (filter == 2) *sql += QStringLiteral(" and abs(coalesce(y.k_yfje,0)-coalesce(y.k_sfje,0))<=1e-9");
  *sql += QStringLiteral(" order by y.k_rq desc");
}

// Writes the income, expenditure and profit lines, with all time in the total column and the
// chosen range in the period column. Lines may be added in any order, because sorting the codes as
// text puts heading 100 before 101 and 102, and 300 last.
void BuildOperatingStatement(const QDate& from, const QDate& to) {
  const Totals all = Compute({}, {}), period = Compute(from, to);
  Transaction tx;
  ClearOperatorTemp();
  AddLine(QStringLiteral("101"), QStringLiteral("  销售收入"), all.revenue, period.revenue);
  // Starting at 101 gives the type lines codes such as 102101 and 102102. They sort behind 102 and
  // before 201, and LineDetailSql recognises them by their six characters.
  int n = 101;
  // The list of types comes from all time, which includes those of the period, so no type of the
  // period is missed. The leading spaces only indent the caption; LineDetailSql trims them off
  // again.
  for (const auto& [type, v] : all.incomeTypes)
    AddLine(QStringLiteral("102%1").arg(n++), QStringLiteral("    ") + type, v, TypeAmount(period.incomeTypes, type));
  AddLine(QStringLiteral("102"), QStringLiteral("  其他收入"), all.otherIncome, period.otherIncome);
  AddLine(QStringLiteral("100"), QStringLiteral("[收入类]"), all.revenue + all.otherIncome,
          period.revenue + period.otherIncome);
  AddLine(QStringLiteral("201"), QStringLiteral("  销售成本"), all.cost, period.cost);
  n = 101;
  for (const auto& [type, v] : all.expenseTypes)
    AddLine(QStringLiteral("202%1").arg(n++), QStringLiteral("    ") + type, v, TypeAmount(period.expenseTypes, type));
  AddLine(QStringLiteral("202"), QStringLiteral("  其他费用"), all.otherExpense, period.otherExpense);
  // The outsourcing line only when there ever was outsourcing; its period then follows.
  const bool outsourcing = std::abs(all.outsourcing) > 1e-9;
  if (outsourcing) AddLine(QStringLiteral("203"), QStringLiteral("  外发加工费用"), all.outsourcing, period.outsourcing);
  AddLine(QStringLiteral("204"), QStringLiteral("  应付款项"), all.payable, period.payable);
  // Leaves outsourcing out of the sum when its line is left out, so the heading matches the lines
  // shown. For example cost 600, other expenses 150, outsourcing 50 and payables 100 make 900;
  // with income of 1200 the profit is 300.
  auto spent = [outsourcing](const Totals& t) {
    return t.cost + t.otherExpense + (outsourcing ? t.outsourcing : 0) + t.payable;
  };
  AddLine(QStringLiteral("200"), QStringLiteral("[支出类]"), spent(all), spent(period));
  AddLine(QStringLiteral("300"), QStringLiteral("[总利润]"), all.revenue + all.otherIncome - spent(all),
          period.revenue + period.otherIncome - spent(period));
  tx.commit();
}

// Writes the assets and liabilities as of the end of the given day. Fixed assets, money and
// partner balances are limited by that day; the stock value is quantity times cost price as now
// recorded.
void BuildAssetStatement(const QDate& day) {
  const QString d = DayEndText(day);
  Transaction tx;
  ClearOperatorTemp();
  const double stock = Sum(QStringLiteral("select sum(coalesce(kc_sl,0)*coalesce(kc_cbj,0)) from tzb_kcsp"));
  const double assets = Sum(QStringLiteral("select sum(coalesce(zc_je,0)) from tzb_gdzc where zc_rq<=?"), {d});
  // xj_ljje is taken from the latest checked row of an account up to the day instead of being
  // summed over rows. The id decides between rows of the same time, and an account without rows
  // gives 0.
  const QString lastRow = QStringLiteral(
      "select xj_ljje from tzb_xjyh where xj_kmmc=? and xj_chk='1' and xj_rq<=? order by xj_rq desc, id desc limit 1");
  const double cash = Sum(lastRow, {QStringLiteral("现金"), d});
  AddLine(QStringLiteral("101"), QStringLiteral("  库存商品总值"), stock);
  AddLine(QStringLiteral("102"), QStringLiteral("  固定资产总值"), assets);
  AddLine(QStringLiteral("103"), QStringLiteral("  现金"), cash);
  double banks = 0;
  TQuery q;
  // Every account name other than 现金 is treated as a bank account and gets its own line, 1041,
  // 1042 and so on, below the bank total 104.
  OpenQuery(q, QStringLiteral("select distinct xj_kmmc from tzb_xjyh where xj_chk='1' and xj_rq<=? and xj_kmmc<>? "
                              "order by xj_kmmc"),
            {d, QStringLiteral("现金")});
  int n = 1;
  for (; !q.eof(); q.next()) {
    const double v = Sum(lastRow, {q.text(QStringLiteral("xj_kmmc")), d});
    AddLine(QStringLiteral("104%1").arg(n++), QStringLiteral("    ") + q.text(QStringLiteral("xj_kmmc")), v);
    banks += v;
  }
  AddLine(QStringLiteral("104"), QStringLiteral("  全部银行合计"), banks);
  // Takes the latest k_ljje of each partner up to the day and adds these up. If one partner went
  // from 100 to 80 and another stands at 50, the result is 130. Type and day are bound twice, for
  // the inner and the outer query.
  const QString partners = QStringLiteral(
      "select sum((select y.k_ljje from tzb_ysyfk y where y.k_type=? and y.k_ghskh=p.k_ghskh and y.k_rq<=? "
      "order by y.k_rq desc, y.id desc limit 1)) from (select distinct k_ghskh from tzb_ysyfk where k_type=? and k_rq<=?) p");
  const double receivable = Sum(partners, {QStringLiteral("kh"), d, QStringLiteral("kh"), d});
  const double payable = Sum(partners, {QStringLiteral("ghs"), d, QStringLiteral("ghs"), d});
  AddLine(QStringLiteral("109"), QStringLiteral("  应收款合计"), receivable);
  // For example stock 5000, fixed assets 2000, cash 300, banks 700 and receivables 1000 give 9000.
  // The individual bank lines are already contained in banks.
  AddLine(QStringLiteral("100"), QStringLiteral("[资产合计]"), stock + assets + cash + banks + receivable);
  AddLine(QStringLiteral("201"), QStringLiteral("  应付款合计"), payable);
  AddLine(QStringLiteral("200"), QStringLiteral("[负债合计]"), payable);
  tx.commit();
}

// Reads back the lines of the last build, so it serves both statements. The conditions match what
// AddLine writes.
void StatementLinesSql(QString* sql, QVariantList* params) {
  *sql = QStringLiteral("select g_sn, ts_note, ts_dj, ts_zje from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey() order by g_sn");
  *params = {Operator()};
}

// Chooses the entries behind a statement line by its trimmed caption, or by its code for type
// lines, whose captions are free text. Returns false without touching sql when the line has no
// detail.
bool LineDetailSql(const QString& caption, const QString& code, const QDate& from, const QDate& to, QString* sql,
                   QVariantList* params) {
  params->clear();
  const QString line = caption.trimmed();
  *params << from.toString(kDay) << to.toString(kDay);
  const QString handler = QStringLiteral(" join tzb_user u on u.u_sn=x.u_sn");
  if (line == QStringLiteral("销售收入") || line == QStringLiteral("应付款项")) {
    // The fragment is wrapped in a subquery so that its unqualified column names cannot clash with
    // those of the joined user table.
    const bool revenue = line == QStringLiteral("销售收入");
    *sql = QStringLiteral("select x.k_rq as rq, x.k_djtxt as lx, %1 as je, u.u_name, x.k_note as dnote, x.gl_djh "
                          "from (select * %2) x")
               .arg(revenue ? QStringLiteral("x.k_yfje") : QStringLiteral("coalesce(x.k_yfje,0)-coalesce(x.k_sfje,0)"),
                    QLatin1String(revenue ? kRevenue : kPayable)) +
           handler + QStringLiteral(" where x.k_rq>=? and x.k_rq<=? order by x.id desc");
  } else if (line == QStringLiteral("销售成本")) {
    *sql = QStringLiteral("select gl_kdrq as rq, '销售或顾客退货' as lx, gl_zcb as je, u_name, g_name as dnote, gl_djh %1 "
                          "and gl_kdrq>=? and gl_kdrq<=? order by id desc")
               .arg(QLatin1String(kSalesCost));
  } else if (line == QStringLiteral("其他收入") || line == QStringLiteral("其他费用") ||
             ((code.startsWith(QLatin1String("102")) || code.startsWith(QLatin1String("202"))) && code.size() == 6)) {
    QString rows = QStringLiteral("from tzb_yyfy where fy_chk='1'");
    if (line == QStringLiteral("其他收入")) rows += QStringLiteral(" and fy_sc='收入'");
    else if (line == QStringLiteral("其他费用")) rows += QStringLiteral(" and fy_sc='费用'");
    else {
      rows += QStringLiteral(" and fy_lx=?");
      // The type goes to the front because its placeholder stands in the subquery, ahead of the
      // two dates: type, from, to.
      params->prepend(line);
    }
    *sql = QStringLiteral("select x.fy_rq as rq, x.fy_lx as lx, x.fy_je as je, u.u_name, x.fy_note as dnote, x.gl_djh "
                          "from (select * %1) x")
               .arg(rows) +
           handler + QStringLiteral(" where x.fy_rq>=? and x.fy_rq<=? order by x.fy_rq desc");
  } else if (line == QStringLiteral("外发加工费用")) {
    *sql = QStringLiteral("select x.ws_shrq as rq, '外发收货单' as lx, x.ws_yfje as je, u.u_name, x.ws_note as dnote, x.gl_djh "
                          "from tzb_wfshd x") +
           handler + QStringLiteral(" where x.ws_status=1 and x.ws_shrq>=? and x.ws_shrq<=? order by x.ws_shrq desc");
  } else {
    return false;
  }
  return true;
}

namespace {
QString MonthStart(const QString& m) { return m + QStringLiteral("-01"); }
// Goes to the first of the next month and one day back, which handles month lengths and leap
// years: "2024-02" gives 2024-03-01 and then 2024-02-29.
QString MonthEnd(const QString& m) {
  const QDate first = QDate::fromString(m + QStringLiteral("-01"), kDay);
  return DayEndText(first.addMonths(1).addDays(-1));
}
}  // namespace

// Writes one slice for sales, added up from tzb_lsxsd and tzb_xsthd, and one for each type of
// checked income. The captions are not indented, since they label the slices.
void BuildIncomePie(const QString& fromMonth, const QString& toMonth) {
  const QString a = MonthStart(fromMonth), b = MonthEnd(toMonth);
  Transaction tx;
  ClearOperatorTemp();
  const double sales = Sum(QStringLiteral("select sum(coalesce(ls_yfje,0)) from tzb_lsxsd where ls_xsrq>=? and ls_xsrq<=?"), {a, b}) +
                       Sum(QStringLiteral("select sum(coalesce(th_yfje,0)) from tzb_xsthd where th_xsrq>=? and th_xsrq<=?"), {a, b});
  AddLine(QStringLiteral("101"), QStringLiteral("销售收入"), sales);
  TQuery q;
  OpenQuery(q, QStringLiteral("select fy_lx, sum(coalesce(fy_je,0)) as je from tzb_yyfy where fy_chk='1' and fy_sc='收入' "
                              "and fy_rq>=? and fy_rq<=? group by fy_lx"),
            {a, b});
  for (int n = 1; !q.eof(); q.next(), ++n)
    AddLine(QStringLiteral("102%1").arg(n), q.text(QStringLiteral("fy_lx")), q.num(QStringLiteral("je")));
  tx.commit();
}

void BuildExpensePie(const QString& fromMonth, const QString& toMonth) {
  const QString a = MonthStart(fromMonth), b = MonthEnd(toMonth);
  Transaction tx;
  ClearOperatorTemp();
  // Cost is taken here as amount less profit, for example 500 - 120 = 380.
  AddLine(QStringLiteral("201"), QStringLiteral("销售成本"),
          Sum(QStringLiteral("select sum(coalesce(gl_zje,0)-coalesce(gl_lr,0)) %1 and gl_kdrq>=? and gl_kdrq<=?")
                  .arg(QLatin1String(kSalesCost)),
              {a, b}));
  TQuery q;
  // The sign is turned because expenses count as negative amounts in the table, while a slice
  // needs a positive size.
  OpenQuery(q, QStringLiteral("select fy_lx, sum(-coalesce(fy_je,0)) as je from tzb_yyfy where fy_chk='1' and fy_sc='费用' "
                              "and fy_rq>=? and fy_rq<=? group by fy_lx"),
            {a, b});
  for (int n = 1; !q.eof(); q.next(), ++n)
    AddLine(QStringLiteral("202%1").arg(n), q.text(QStringLiteral("fy_lx")), q.num(QStringLiteral("je")));
  tx.commit();
}

// The first seven characters of the date are the month, such as "2024-03", and serve for
// filtering, grouping and sorting. A month without sales yields no row and so no point in the
// chart.
void MonthlyProfitSql(const QString& fromMonth, const QString& toMonth, QString* sql, QVariantList* params) {
  *sql = QStringLiteral(
      "select substr(g.gl_kdrq,1,7) as js_rq, sum(coalesce(g.gl_lr,0)) as xslr from tzb_goodslist g "
      "join tzb_ckxx c on c.ck_sn=g.ck_sn where g.gl_flag in ('xs','xt') and substr(g.gl_kdrq,1,7)>=? "
      "and substr(g.gl_kdrq,1,7)<=? group by substr(g.gl_kdrq,1,7) order by js_rq");
  *params = {fromMonth, toMonth};
}

// The amount is called xslr here too, although it holds expenses, because drawChart reads both
// monthly queries by the same column names.
void MonthlyExpenseSql(const QString& fromMonth, const QString& toMonth, QString* sql, QVariantList* params) {
  *sql = QStringLiteral(
      "select substr(fy_rq,1,7) as js_rq, sum(-coalesce(fy_je,0)) as xslr from tzb_yyfy where fy_chk='1' and fy_sc='费用' "
      "and substr(fy_rq,1,7)>=? and substr(fy_rq,1,7)<=? group by substr(fy_rq,1,7) order by js_rq");
  *params = {fromMonth, toMonth};
}
