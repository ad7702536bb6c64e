/*
 * Stores courier companies and waybills in SQL tables, picks and copies the report templates they
 * print on, and fills a report with a waybill's data. Waybills travel as column-to-value maps:
 * NewWaybill or LoadWaybill builds one, SaveWaybill checks and writes it, and PrepareWaybillPrint
 * reads the stored row again by id, so a waybill must be saved before it can be printed. The
 * company key kg_sn links a waybill both to its company row and to its template name. The database
 * writes open a transaction, test the right inside it and commit last, so a refusal leaves before
 * anything is written.
 */
#include "shell/couriers.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/numbering.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "shell/keyfilter.h"

#include <QFile>

namespace {

const QString kSharedTemplate = QStringLiteral("kd");

// Takes only the first row, keyed by column name. A query without rows gives an empty map, which
// is how LoadWaybill reports an unknown id.
QVariantMap RowMap(TQuery& q) {
  QVariantMap m;
  if (q.isEmpty()) return m;
  q.first();
  for (const QString& c : q.columns()) m.insert(c, q.field(c));
  return m;
}

// Values are placed by column position, so the rows fit the header list from q.columns(). It
// rewinds first, which makes an earlier read of the query harmless, and leaves the query at its
// end.
std::vector<QVariantList> QueryRows(TQuery& q) {
  std::vector<QVariantList> rows;
  for (q.first(); !q.eof(); q.next()) {
    QVariantList row;
    for (int c = 0; c < q.fieldCount(); ++c) row << q.value(c);
    rows.push_back(row);
  }
  return rows;
}

// Qt binds a null QString as SQL NULL but an empty one as ''. This keeps the two apart for text
// that was never filled in.
QString NotNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

}  // namespace

QString CourierTemplateName(const QString& kgSn) { return QStringLiteral("kd") + kgSn.trimmed(); }

// The condition groups as (key not blank && template exists) ? own : shared. Key "03" gives "kd03"
// if that template exists and "kd" otherwise.
QString WaybillTemplateFor(const QString& kgSn) {
  const QString own = CourierTemplateName(kgSn);
  return !kgSn.trimmed().isEmpty() && ReportTemplateExists(own) ? own : kSharedTemplate;
}

// The static lives until the program ends, so callers may keep the reference, and it can serve as
// a default argument.
const TMenuRight& CourierWindowRight() {
  static const TMenuRight right{QStringLiteral("xsgl"), 10, QStringLiteral("快递打印！")};
  return right;
}

const TMenuRight& SalesQueryRight() {
  static const TMenuRight right{QStringLiteral("xsgl"), 4, QStringLiteral("销售退货查询！")};
  return right;
}

// An existing own template is left untouched. If the shared template does not exist either,
// nothing is copied and the name is still returned.
QString EnsureCourierTemplate(const QString& kgSn, const TMenuRight& openedUnder) {
  const QString own = CourierTemplateName(kgSn);
  const QString path = ReportTemplatePath(own);
  if (!QFile::exists(path) && ReportTemplateExists(kSharedTemplate)) {
    // The right is tested only when a file is about to be created, and before the copy, because a
    // file cannot be rolled back with a transaction.
    RefuseBeforeFile([&] { RefuseWithoutMenuRight(openedUnder); });
    QFile::copy(ReportTemplatePath(kSharedTemplate), path);
  }
  return own;
}

QString SaveCourier(qint64 id, const QString& name, const TMenuRight& openedUnder) {
  if (name.trimmed().isEmpty()) return QStringLiteral("公司名称必须填写！");
  // Cleaned before the duplicate tests, so that they compare the very text that will be stored.
  const QString stored = SanitizeText(name.trimmed());
  // An early answer without opening a transaction. The id<>? term lets a company keep its own name
  // when it is renamed.
  const bool taken = !QueryScalar(QStringLiteral("select id from tzb_kdgs where kg_name=? and id<>? limit 1"), {stored, id}).isEmpty();
  if (id == 0) {
    if (taken) return QStringLiteral("公司名称已经存在！");
    Transaction tx;
    if (!HoldsRightInWrite(openedUnder.module, openedUnder.n)) return MenuRefusalText(openedUnder.name);
    // Looked at again with the write's lock held.
    if (ValueTaken("tzb_kdgs", "kg_name", stored)) return QStringLiteral("公司名称已经存在！");
    // The new key is drawn in the same transaction as the insert that uses it, after the right and
    // the name have passed.
    ExecSql(QStringLiteral("insert into tzb_kdgs (kg_sn, kg_name) values (?, ?)"),
            {NextSerial(QStringLiteral("tzb_kdgs"), QStringLiteral("kg_sn")), stored});
    tx.commit();
    return {};
  }
  if (taken) return QStringLiteral("公司名称不能重复！");
  Transaction tx;
  if (!HoldsRightInWrite(openedUnder.module, openedUnder.n)) return MenuRefusalText(openedUnder.name);
  if (ValueTaken("tzb_kdgs", "kg_name", stored, id)) return QStringLiteral("公司名称不能重复！");
  // Only the name changes. Waybills and the template name refer to kg_sn, so both still fit after
  // a rename.
  ExecSql(QStringLiteral("update tzb_kdgs set kg_name=? where id=?"), {stored, id});
  tx.commit();
  return {};
}

void DeleteCourier(qint64 id, const TMenuRight& openedUnder) {
  Transaction tx;
  // There is no result to test here: a refusal has to leave by exception, which skips the delete
  // and the commit.
  RefuseWithoutMenuRight(openedUnder);
  // Waybills carrying this company's key and its template file are not touched.
  ExecSql(QStringLiteral("delete from tzb_kdgs where id=?"), {id});
  tx.commit();
}

// These names are joined straight into the SQL of SaveWaybill, so they must stay fixed column
// names of tzb_kdd and never come from input. NewWaybill uses the same list to give each text an
// entry.
const QStringList& WaybillTextColumns() {
  static const QStringList cols{
      QStringLiteral("kd_dh"),    QStringLiteral("kd_jjr"),     QStringLiteral("kd_src"),   QStringLiteral("kd_dwmc"),
      QStringLiteral("kd_address"), QStringLiteral("kd_tele"),  QStringLiteral("kd_mobile"), QStringLiteral("kd_zip"),
      QStringLiteral("kd_sjr"),   QStringLiteral("kd_dest"),    QStringLiteral("kd_dwmc2"), QStringLiteral("kd_address2"),
      QStringLiteral("kd_tele2"), QStringLiteral("kd_mobile2"), QStringLiteral("kd_zip2"),  QStringLiteral("kd_note")};
  return cols;
}

QString MissingWaybillField(const QVariantMap& w) {
  const std::pair<const char*, const char*> required[] = {
      {"kd_jjr", "寄件人必须填写！"},        {"kd_address", "寄件地址必须填写！"},
      {"kd_tele", "寄件人联系电话必须填写！"}, {"kd_sjr", "收件人必须填写！"},
      {"kd_address2", "收件人联系地址必须填写！"}, {"kd_tele2", "收件人联系电话必须填写！"}};
  // The array order decides which message comes first. An absent key reads as empty text, so it
  // counts as missing just like blanks do.
  for (const auto& [col, message] : required)
    if (w.value(QString::fromLatin1(col)).toString().trimmed().isEmpty()) return QString::fromUtf8(message);
  return {};
}

QVariantMap NewWaybill(const QString& saleNo, const QDate& today) {
  if (!saleNo.isEmpty()) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select d.* from tzb_kdd d where d.gl_djh=? order by d.id limit 1"),
              {saleNo});
    // The stored row comes back with its own id, so saving it updates that waybill instead of
    // adding a second one for the sale. If there are several, the lowest id wins.
    if (!q.isEmpty()) return RowMap(q);
  }
  const TSessionState& s = Session();
  QVariantMap w;
  for (const QString& c : WaybillTextColumns()) w.insert(c, QString());
  w[QStringLiteral("id")] = 0;
  // With no company stored this stays empty, and SaveWaybill then refuses the waybill until one is
  // chosen.
  w[QStringLiteral("kg_sn")] = QueryScalar(QStringLiteral("select kg_sn from tzb_kdgs order by id limit 1"));
  w[QStringLiteral("kd_rq")] = today.toString(QStringLiteral("yyyy-MM-dd"));
  w[QStringLiteral("kd_zl")] = 0.0;
  w[QStringLiteral("kd_je")] = 0.0;
  w[QStringLiteral("kd_dwmc")] = s.CompanyName;
  w[QStringLiteral("kd_address")] = s.CompanyAddress;
  w[QStringLiteral("kd_tele")] = s.CompanyTele;
  w[QStringLiteral("kd_mobile")] = s.CompanyTele;
  w[QStringLiteral("gl_djh")] = saleNo;
  if (saleNo.isEmpty()) return w;
  TQuery q;
  // The left join keeps a sale whose customer is not found: the fee is still filled in and the
  // receiver fields stay blank.
  OpenQuery(q, QStringLiteral("select d.ls_yf, c.kh_lxr, c.z_name, c.kh_name, c.kh_address, c.kh_tele from tzb_lsxsd d "
                              "left join tzb_khxx c on c.kh_sn=d.kh_sn where d.gl_djh=? limit 1"),
            {saleNo});
  if (q.isEmpty()) return w;
  w[QStringLiteral("kd_je")] = q.num(QStringLiteral("ls_yf"));
  w[QStringLiteral("kd_sjr")] = q.text(QStringLiteral("kh_lxr"));
  w[QStringLiteral("kd_dest")] = q.text(QStringLiteral("z_name"));
  w[QStringLiteral("kd_dwmc2")] = q.text(QStringLiteral("kh_name"));
  w[QStringLiteral("kd_address2")] = q.text(QStringLiteral("kh_address"));
  w[QStringLiteral("kd_tele2")] = q.text(QStringLiteral("kh_tele"));
  w[QStringLiteral("kd_mobile2")] = q.text(QStringLiteral("kh_tele"));
  return w;
}

QVariantMap LoadWaybill(qint64 id) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_kdd where id=?"), {id});
  return RowMap(q);
}

QString SaveWaybill(QVariantMap& w, const TMenuRight& openedUnder) {
  const QString missing = MissingWaybillField(w);
  if (!missing.isEmpty()) return missing;
  Transaction tx;
  // Tested inside the transaction, as is the company below, so both are judged as they stand at
  // the write.
  if (!HoldsRightInWrite(openedUnder.module, openedUnder.n)) return MenuRefusalText(openedUnder.name);
  // A waybill is always sent through a company: without one it could not be printed on a
  // company's template nor found by company.
  const QString company = w.value(QStringLiteral("kg_sn")).toString().trimmed();
  if (company.isEmpty() ||
      QueryScalar(QStringLiteral("select 1 from tzb_kdgs where kg_sn=? limit 1"), {company}).isEmpty())
    return QStringLiteral("快递公司必须选择！");
  // From here cols and values grow in step, since the statements pair them by position. A column
  // added to one needs its value at the same place in the other.
  QStringList cols = WaybillTextColumns();
  QVariantList values;
  for (const QString& c : cols) values << NotNull(SanitizeName(w.value(c).toString().trimmed()));
  cols << QStringLiteral("kg_sn") << QStringLiteral("kd_rq") << QStringLiteral("kd_zl") << QStringLiteral("kd_je")
       << QStringLiteral("a_name");
  // The first ten characters drop a time part: "2024-03-05 14:20" becomes "2024-03-05".
  const QDate date = QDate::fromString(w.value(QStringLiteral("kd_rq")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
  // Texts are stored empty, never null, so that a waybill without company or sale still
  // compares as the empty text.
  values << NotNull(w.value(QStringLiteral("kg_sn")).toString()) << date.toString(QStringLiteral("yyyy-MM-dd"))
         << RoundPriceValue(w.value(QStringLiteral("kd_zl")).toDouble(), 2) << RoundPriceValue(w.value(QStringLiteral("kd_je")).toDouble(), 2)
         << Session().CurOperatorName;
  const qint64 id = w.value(QStringLiteral("id")).toLongLong();
  if (id == 0) {
    // Only an insert writes gl_djh, so editing a waybill cannot move it to another sale.
    cols << QStringLiteral("gl_djh");
    values << NotNull(w.value(QStringLiteral("gl_djh")).toString());
    ExecSql(QStringLiteral("insert into tzb_kdd (") + cols.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
            values);
    // Read straight after the insert, before another one can replace it. With the id in the
    // caller's map, a second save becomes an update.
    w[QStringLiteral("id")] = LastInsertId().toLongLong();
  } else {
    values << id;
    // The join puts "=?," between names and the tail closes the last one: columns a and b give
    // "a=?,b=? where id=?". The id is therefore the last value.
    ExecSql(QStringLiteral("update tzb_kdd set ") + cols.join(QStringLiteral("=?,")) + QStringLiteral("=? where id=?"), values);
  }
  tx.commit();
  return {};
}

void DeleteWaybill(qint64 id, const TMenuRight& openedUnder) {
  Transaction tx;
  RefuseWithoutMenuRight(openedUnder);
  ExecSql(QStringLiteral("delete from tzb_kdd where id=?"), {id});
  tx.commit();
}

void SearchWaybills(TQuery& q, const QDate& from, const QDate& to, const QString& kgSn, const QString& key,
                    bool summary) {
  // The values must follow the order of the question marks: from, to, those of the key filter,
  // then the company.
  QVariantList p{from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))};
  // The end day counts whole, also for a date stored with a time.
  QString where = QStringLiteral(" where d.kd_rq>=? and d.kd_rq<=? and ") +
                  KeyFilterSql({QStringLiteral("d.kd_dh"), QStringLiteral("d.kd_sjr"), QStringLiteral("d.kd_jjr"),
                                QStringLiteral("d.kd_tele"), QStringLiteral("d.kd_tele2"), QStringLiteral("d.kd_address"),
                                QStringLiteral("d.kd_address2")},
                               SanitizeText(key.trimmed()), p);
  if (!kgSn.isEmpty() && kgSn != QLatin1String("-1")) {
    where += QStringLiteral(" and d.kg_sn=?");
    p << kgSn;
  }
  // Replaces the end day in place. Index 1 still holds it because later values are added behind
  // it.
  p[1] = DayEndText(p[1].toString());
  // Waybills whose company is missing (stored without one, or the company deleted since) are
  // listed too, with an empty company name.
  const QString from_ = QStringLiteral(" from tzb_kdd d left join tzb_kdgs g on g.kg_sn=d.kg_sn");
  // The summary gives one row per company and receiver's unit: two waybills with fees 12.5 and 8
  // become djsl 2 and yfje 20.5. A null fee counts as 0.
  if (summary)
    OpenQuery(q,
              QStringLiteral("select coalesce(d.kg_sn,'') as kg_sn, coalesce(g.kg_name,'') as kg_name, d.kd_dwmc2, "
                             "count(*) as djsl, sum(ifnull(d.kd_je,0)) as yfje") +
                  from_ + where +
                  QStringLiteral(" group by coalesce(d.kg_sn,''), coalesce(g.kg_name,''), d.kd_dwmc2 "
                                 "order by coalesce(d.kg_sn,''), d.kd_dwmc2"),
              p);
  else
    OpenQuery(q, QStringLiteral("select d.*, coalesce(g.kg_name,'') as kg_name") + from_ + where +
                     QStringLiteral(" order by d.id desc"),
              p);
}

void PrepareWaybillPrint(TReport& report, qint64 id) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select d.*, g.kg_name from tzb_kdd d left join tzb_kdgs g on g.kg_sn=d.kg_sn where d.id=?"),
            {id});
  // An unknown id falls back to the shared template, and the data set below then has columns but
  // no rows.
  LoadReportTemplate(report, WaybillTemplateFor(q.isEmpty() ? QString() : q.text(QStringLiteral("kg_sn"))));
  report.setDataset(kPrintDataset, q.columns(), QueryRows(q));
  // The goods of the sale the waybill was made for, for the templates that list them.
  TQuery goods;
  // A waybill without a sale gives no goods rows, and the <>'' test also stops an empty number
  // from matching sale lines whose number is empty. A line whose goods record is gone still
  // appears, without a name.
  OpenQuery(goods,
            QStringLiteral("select s.gl_djh, s.g_sn, g.g_name, s.ls_sl, s.dw_name from tzb_kdd d "
                           "join tzb_lsxssp s on s.gl_djh=d.gl_djh left join tzb_goods g on g.g_sn=s.g_sn "
                           "where d.id=? and ifnull(d.gl_djh,'')<>'' order by s.id"),
            {id});
  report.setDataset(QStringLiteral("frxDBDataset2"), goods.columns(), QueryRows(goods));
}
