#include "sales/xsdjcxlogic.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/sqlname.h"
#include "document/linegate.h"
#include "platform/apperror.h"
#include "sales/returndoc.h"

namespace {

// Conditions joined with "and", their bound values in the order of the text.
struct TWhere {
  QStringList terms;
  QVariantList params;
  void add(const QString& term, const QVariantList& values = {}) {
    terms << term;
    params += values;
  }
  // Any of the columns contains the text.
  void anyContains(const QStringList& columns, const QString& text) {
    QStringList ors;
    for (const QString& c : columns) {
      ors << QStringLiteral("instr(upper(coalesce(%1,'')), upper(?)) > 0").arg(c);
      params << text;
    }
    terms << QLatin1Char('(') + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
  }
  QString text() const { return terms.isEmpty() ? QString() : QStringLiteral(" where ") + terms.join(QStringLiteral(" and ")); }
};

QString Key(const TSalesQueryFilter& f) { return SanitizeText(f.key.trimmed()); }

// Operators bound to warehouses see the rows of their warehouses only, unless the filter is of a
// report of the whole business.
void AddWarehouseBinding(TWhere& w, const QString& ckColumn, const TSalesQueryFilter& f) {
  const TSessionState& s = Session();
  if (f.operatorBinding && OperatorBoundToWarehouses())
    w.add(QStringLiteral("%1 in (select ck_sn from tzb_ckxx where %2)").arg(ckColumn, WarehouseOperatorCond()),
          {s.CurOperatorSn});
}

// The ledger rows of the sales side under the filters (binding, kind, date, key, warehouse,
// operator), over tzb_goodslist l joined with its customer k and warehouse c.
TWhere LedgerWhere(const TSalesQueryFilter& f, bool byDocDateOnly = false) {
  TWhere w;
  AddWarehouseBinding(w, QStringLiteral("l.ck_sn"), f);
  if (f.kind.isEmpty())
    w.add(QStringLiteral("l.gl_flag in ('xs','xt')"));
  else
    w.add(QStringLiteral("l.gl_flag = ?"), {f.kind});
  const QString dateCol = f.byApproval && !byDocDateOnly ? QStringLiteral("l.gl_chkrq") : QStringLiteral("l.gl_kdrq");
  w.add(dateCol + QStringLiteral(" between ? and ?"), QueryRangeParams(f.from, f.to));
  const QString k = Key(f);
  if (!k.isEmpty())
    w.anyContains({QStringLiteral("l.gl_djh"), QStringLiteral("k.kh_name"), QStringLiteral("k.kh_jm"),
                   QStringLiteral("k.kh_tele"), QStringLiteral("k.kh_sn"), QStringLiteral("l.gl_note")},
                  k);
  if (!f.warehouse.isEmpty()) w.add(QStringLiteral("l.ck_sn = ?"), {f.warehouse});
  if (!f.operatorName.isEmpty()) w.add(QStringLiteral("l.a_name = ?"), {f.operatorName});
  return w;
}

QString LedgerOrder(const TSalesQueryFilter& f) {
  const QString dateCol = f.byApproval ? QStringLiteral("l.gl_chkrq") : QStringLiteral("l.gl_kdrq");
  const QString dir = f.ascending ? QString() : QStringLiteral(" desc");
  return QStringLiteral(" order by %1%2, l.gl_flag, l.gl_djh%2, l.id%2").arg(dateCol, dir);
}

const QString kLedgerFrom = QStringLiteral(
    " from tzb_goodslist l join tzb_khxx k on k.kh_sn = l.ghs_sn join tzb_ckxx c on c.ck_sn = l.ck_sn");

// The document-list rows of the sales headers (sales, and the approved exchanges' copies). A
// document is listed whether or not its clerk and customer still exist (their names empty), so
// the list adds up to the period's sales.
QString SalesHeaderPart(bool byApproval) {
  return QStringLiteral(
             "select d.id, d.gl_djh, d.ls_xsrq as rq, coalesce(k.kh_name,'') as kh_name, c.ck_name, d.ls_yfje as yfje, d.ls_sfje as sfje, "
             "coalesce(d.ls_yfje,0)-coalesce(d.ls_sfje,0)-coalesce(d.ls_yhje,0)-coalesce(d.ls_hkje,0) as wfje, "
             "coalesce(d.ls_hkje,0) as hkje, coalesce(d.ls_yhje,0) as yhje, d.ls_lr as ls_lr, d.ls_yf, d.ls_bzf, "
             "d.ls_yffs, d.ht_sn as ht_sn, '商品销售' as gtype, d.ls_checker as checker, d.ls_chkrq as chkrq, coalesce(u.u_name,'') as u_name, "
             "d.a_name, d.gl_djh2, d.ls_note as dnote, d.ck_sn, d.u_sn, d.kh_sn, k.kh_jm, k.kh_tele, "
             "cast(d.ls_th as text) as ls_th, '1' as dsort "
             "from tzb_lsxsd d left join tzb_khxx k on k.kh_sn = d.kh_sn left join tzb_user u on u.u_sn = d.u_sn "
             "join tzb_ckxx c on c.ck_sn = d.ck_sn where d.ls_status = 1 and d.%1 between ? and ?")
      .arg(byApproval ? QStringLiteral("ls_chkrq") : QStringLiteral("ls_xsrq"));
}

}  // namespace

TQueryStatement SalesDocListSql(const TSalesQueryFilter& f) {
  const QVariantList range = QueryRangeParams(f.from, f.to);
  QStringList parts;
  QVariantList params;
  if (f.kind != QStringLiteral("xt")) {
    // An approved goods exchange is listed once, as a sale under its XH number, through the
    // copy of its header that its approval writes here; its own header (tzb_xshhd) would list it
    // a second time.
    parts << SalesHeaderPart(f.byApproval);
    params += range;
  }
  if (f.kind != QStringLiteral("xs")) {
    parts << QStringLiteral(
        "select d.id, d.gl_djh, d.th_xsrq as rq, coalesce(k.kh_name,'') as kh_name, c.ck_name, d.th_yfje as yfje, d.th_sfje as sfje, "
        "coalesce(d.th_yfje,0)-coalesce(d.th_sfje,0)-coalesce(d.th_hkje,0) as wfje, coalesce(d.th_hkje,0) as hkje, "
        "0 as yhje, d.th_lr as ls_lr, 0 as ls_yf, 0 as ls_bzf, '' as ls_yffs, '' as ht_sn, '顾客退货' as gtype, "
        "d.th_checker as checker, d.th_chkrq as chkrq, coalesce(u.u_name,'') as u_name, d.a_name, '' as gl_djh2, d.th_note as dnote, "
        "d.ck_sn, d.u_sn, d.kh_sn, k.kh_jm, k.kh_tele, '' as ls_th, '2' as dsort "
        "from tzb_xsthd d left join tzb_khxx k on k.kh_sn = d.kh_sn left join tzb_user u on u.u_sn = d.u_sn "
        "join tzb_ckxx c on c.ck_sn = d.ck_sn where d.th_status = 1 and d.%1 between ? and ?")
                 .arg(f.byApproval ? QStringLiteral("th_chkrq") : QStringLiteral("th_xsrq"));
    params += range;
  }
  TWhere w;
  AddWarehouseBinding(w, QStringLiteral("ck_sn"), f);
  const QString k = Key(f);
  if (!k.isEmpty())
    w.anyContains({QStringLiteral("kh_sn"), QStringLiteral("kh_name"), QStringLiteral("kh_jm"), QStringLiteral("kh_tele"),
                   QStringLiteral("gl_djh"), QStringLiteral("dnote")},
                  k);
  // Amounts are decimals held in binary: a settled document may leave a trace of 1e-17.
  if (f.kind == QStringLiteral("qk")) w.add(QStringLiteral("round(wfje, 6) > 0"));
  if (!f.warehouse.isEmpty()) w.add(QStringLiteral("ck_sn = ?"), {f.warehouse});
  if (!f.operatorName.isEmpty()) w.add(QStringLiteral("a_name = ?"), {f.operatorName});
  const QString dir = f.ascending ? QString() : QStringLiteral(" desc");
  const QString order =
      QStringLiteral(" order by %1%2, dsort, gl_djh%2").arg(f.byApproval ? QStringLiteral("chkrq") : QStringLiteral("rq"), dir);
  return {QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") q") + w.text() +
              order,
          params + w.params};
}

TQueryStatement SalesGoodsSummarySql(const TSalesQueryFilter& f) {
  TWhere w = LedgerWhere(f);
  // The ledger is read goods by goods (each code once, in code order) and warehouse by
  // warehouse through its walk index, which carries every figure added up: the period's rows of
  // a goods item come out together and are added up as they come, with no sort of a year's
  // rows and no look into the table itself. The cross joins keep that order; the customer and
  // warehouse joins still leave out (and multiply) rows as the plain joins do.
  w.add(QStringLiteral("gs.id = (select min(x.id) from tzb_goods x where x.g_sn = gs.g_sn)"));
  QString sql = QStringLiteral(
                    "select s.g_sn, g.g_name, gc.gc_name, g.dw_name, s.sl, s.je, s.taxje, s.zje, g.g_kc, g.gg_name, "
                    "g.color_name, g.g_sccs, g.g_bz from (select gs.g_sn, sum(l.gl_sl) as sl, sum(l.gl_zje) as zje, "
                    "sum(l.gl_je) as je, sum(l.gl_taxje) as taxje from tzb_goods gs cross join tzb_ckxx c "
                    "cross join tzb_goodslist l on l.g_sn = gs.g_sn and l.ck_sn = c.ck_sn "
                    "cross join tzb_khxx k on k.kh_sn = l.ghs_sn") +
                w.text() +
                QStringLiteral(" group by gs.g_sn) s join tzb_goods g on g.g_sn = s.g_sn "
                               "left join tzb_goodsclass gc on gc.gc_sn = g.gc_sn");
  QVariantList params = w.params;
  if (!f.goodsClass.isEmpty()) {
    sql += QStringLiteral(" where substr(g.gc_sn, 1, length(?)) = ?");
    params << f.goodsClass << f.goodsClass;
  }
  return {sql + QStringLiteral(" order by g.id"), params};
}

namespace {
TQueryStatement LedgerRows(const TSalesQueryFilter& f, const QString& goodsSn, bool withCustomer) {
  TWhere w = LedgerWhere(f);
  if (!goodsSn.isEmpty()) w.add(QStringLiteral("l.g_sn = ?"), {goodsSn});
  if (!f.goodsClass.isEmpty()) w.add(QStringLiteral("substr(g.gc_sn, 1, length(?)) = ?"), {f.goodsClass, f.goodsClass});
  const QString sql =
      QStringLiteral("select l.*, l.gl_lr as lr, case when coalesce(l.gl_je,0) = 0 then 0 else l.gl_lr * 100 / l.gl_je end as lrl, "
                     "gc.gc_name") +
      (withCustomer ? QStringLiteral(", k.kh_address, k.kh_lxr, k.kh_tele") : QString()) + kLedgerFrom +
      QStringLiteral(" join tzb_goods g on g.g_sn = l.g_sn left join tzb_goodsclass gc on gc.gc_sn = g.gc_sn") + w.text() +
      LedgerOrder(f);
  return {sql, w.params};
}
}  // namespace

TQueryStatement SalesDetailSql(const TSalesQueryFilter& f) { return LedgerRows(f, QString(), true); }

TQueryStatement SalesGoodsRowsSql(const TSalesQueryFilter& f, const QString& goodsSn) {
  return LedgerRows(f, goodsSn, false);
}

TQueryStatement SalesDocLinesSql(const QString& number) {
  return {QStringLiteral("select l.*, l.gl_dj * l.gl_dzl as sj, gc.gc_name from tzb_goodslist l "
                         "join tzb_goods g on g.g_sn = l.g_sn left join tzb_goodsclass gc on gc.gc_sn = g.gc_sn "
                         "where l.gl_djh = ? order by l.id"),
          {number}};
}

namespace {
QList<TSalesDay> ReadDays(const QString& sql, const QVariantList& params) {
  QList<TSalesDay> days;
  TQuery q;
  OpenQuery(q, sql, params);
  for (; !q.eof(); q.next())
    days.append(TSalesDay{q.text(QStringLiteral("ls_xsrq")), q.num(QStringLiteral("xssl")), q.num(QStringLiteral("xsje")),
                          q.num(QStringLiteral("xslr"))});
  return days;
}
}  // namespace

QList<TSalesDay> SalesChartDays(const TSalesQueryFilter& f) {
  // The kind, warehouse, operator and class filters do not narrow the chart.
  TWhere w;
  AddWarehouseBinding(w, QStringLiteral("l.ck_sn"), f);
  w.add(QStringLiteral("l.gl_flag in ('xs','xt')"));
  w.add(QStringLiteral("l.gl_kdrq between ? and ?"), QueryRangeParams(f.from, f.to));
  const QString k = Key(f);
  if (!k.isEmpty())
    w.anyContains({QStringLiteral("l.gl_djh"), QStringLiteral("k.kh_sn"), QStringLiteral("k.kh_jm"), QStringLiteral("k.kh_name"),
                   QStringLiteral("k.kh_tele")},
                  k);
  return ReadDays(QStringLiteral("select substr(l.gl_kdrq, 1, 10) as ls_xsrq, sum(l.gl_sl) as xssl, sum(l.gl_zje) as xsje, "
                                 "sum(l.gl_lr) as xslr") +
                      kLedgerFrom + w.text() + QStringLiteral(" group by substr(l.gl_kdrq, 1, 10) order by 1"),
                  w.params);
}

QList<TSalesDay> SalesGoodsChartDays(const QDate& from, const QDate& to, const QString& goodsSn) {
  // Approved sales only, one point per day whatever the time stamps, the end day whole.
  return ReadDays(QStringLiteral("select substr(d.ls_xsrq, 1, 10) as ls_xsrq, sum(l.ls_sl) as xssl, sum(l.ls_zje) as xsje, "
                                 "sum(l.ls_zje - l.ls_sl * coalesce(g.g_jj,0)) as xslr from tzb_lsxssp l "
                                 "join tzb_lsxsd d on d.gl_djh = l.gl_djh join tzb_goods g on g.g_sn = l.g_sn "
                                 "where l.g_sn = ? and d.ls_status = 1 and d.ls_xsrq between ? and ? "
                                 "group by substr(d.ls_xsrq, 1, 10) order by 1"),
                  QVariantList{goodsSn} + QueryRangeParams(from, to));
}

bool SalesDocNeedsCollection(const QString& number, double due, double paid, double discount, double collected) {
  const QString kind = number.left(2).toUpper();
  constexpr double kCent = 1e-6;  // below any money decimals kept; binary remainders are not money
  if (kind == QStringLiteral("XS")) return qAbs(due) - qAbs(discount + paid + collected) > kCent;
  if (kind == QStringLiteral("XT")) return paid + collected - due > kCent;
  return false;
}

QString WholeReturnRefusal(const QString& saleNo) {
  if (!saleNo.startsWith(QStringLiteral("XS")))
    return QStringLiteral("单据") + saleNo + QStringLiteral("不能退货，只有“XS”开头的单据才能退货！");
  if (QueryValue(QStringLiteral("select 1 from tzb_lsxsd where gl_djh = ? and ls_th = 1 limit 1"), {saleNo}).isValid())
    return QStringLiteral("该单据已经进行过整单退货，不能重复退货！");
  if (QueryValue(QStringLiteral("select 1 from tzb_lsxsd where gl_djh = ? and ls_status = 1 limit 1"), {saleNo}).isNull())
    return kSaleNotApprovedForReturn;
  return {};
}

bool ReadWholeReturnSource(const QString& saleNo, TWholeReturnSource& out) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select d.*, k.kh_name, c.ck_name, u.u_name from tzb_lsxsd d join tzb_khxx k on k.kh_sn = d.kh_sn "
                           "join tzb_ckxx c on c.ck_sn = d.ck_sn join tzb_user u on u.u_sn = d.u_sn "
                           "where d.gl_djh = ? order by d.id limit 1"),
            {saleNo});
  if (q.eof()) return false;
  out.saleNo = saleNo;
  out.customerSn = q.text(QStringLiteral("kh_sn"));
  out.customerName = q.text(QStringLiteral("kh_name"));
  out.warehouseName = q.text(QStringLiteral("ck_name"));
  out.clerkName = q.text(QStringLiteral("u_name"));
  out.note = q.text(QStringLiteral("ls_note"));
  out.invoiceNo = q.text(QStringLiteral("ls_fpno"));
  out.due = q.num(QStringLiteral("ls_yfje"));
  out.paid = q.num(QStringLiteral("ls_sfje"));
  out.invoiceAmount = q.num(QStringLiteral("ls_fpje"));
  return true;
}

int CopySaleLinesToReturn(const QString& saleNo, const QString& returnNo) {
  Transaction t;
  // Only the operator's draft takes the copy: a number a saved return carries keeps its lines.
  const TLineScope draft = TLineScope::Draft(returnNo);
  if (!NumberInGate(SalesReturnDocSpec(), draft, returnNo)) throw AppError(LineGateRefusedText());
  QVariantList dp{saleNo};
  ExecSql(QStringLiteral("delete from tzb_xsthsp where gl_djh2 = ? and ") +
              LineGateCond(SalesReturnDocSpec(), QStringLiteral("tzb_xsthsp"), draft, dp),
          dp);
  const int n = ExecSql(
      QStringLiteral("insert into tzb_xsthsp (gl_djh, g_sn, th_dj, th_sl, th_dzl, th_zje, a_name, th_je, th_tax, th_taxdj, "
                     "th_taxje, th_zsl, dw_name, g_sptm, th_lsj, th_cbj, th_zcb, g_zhxs, th_bz, id2, gl_djh2) "
                     "select ?, g_sn, ls_dj, ls_sl, ls_dzl, ls_zje, ?, ls_je, ls_tax, ls_taxdj, ls_taxje, ls_zsl, dw_name, "
                     "g_sptm, ls_lsj, ls_cbj, ls_zcb, g_zhxs, ls_bz, id2, gl_djh from tzb_lsxssp where gl_djh = ? order by id"),
      {returnNo, Session().CurOperatorName, saleNo});
  t.commit();
  return n;
}
