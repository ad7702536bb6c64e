/*
 * Reads import workbooks, maps their columns to fields and runs the staged rows through an
 * importer. State between the steps lives in two database tables, tzb_importchk for the column
 * binding and tzb_importdata for the row list, both filtered by Op(), so each operator works on
 * separate rows. A run opens the sheet, binds its headers, builds TImportColumns from the binding,
 * stages rows with AddImportRow and finally calls RunListedRows. Nothing here empties the tables
 * by itself: callers clear the binding and the row list before filling them again.
 */
#include "imports/importkit.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "platform/apperror.h"

namespace {

// A password, a sheet over the limits or content the reader cannot take keep the reader's own
// message; a file that cannot be opened or read as a workbook at all is reported as not a workbook.
template <class Read>
auto ReadImportWorkbook(const QString& path, Read&& read) {
  try {
    const QStringList sheets = ExcelSheetNames(path);
    if (sheets.isEmpty()) throw AppError(kImportNotExcel);
    return read(sheets.first());
  } catch (const AppError& e) {
    // The reader's messages are recognised by a fragment of their wording, so rewording one there
    // would turn it into kImportNotExcel here. The error for a workbook without sheets, thrown
    // above, passes through this handler too.
    for (const char* keep : {"密码保护", "太多", "不支持"})
      if (e.message().contains(QString::fromUtf8(keep))) throw;
    throw AppError(kImportNotExcel);
  }
}

}  // namespace

ExcelSheet ReadImportSheet(const QString& path) {
  return ReadImportWorkbook(path, [&](const QString& sheet) { return ReadExcelSheet(path, sheet); });
}

ExcelRows OpenImportSheet(const QString& path) {
  return ReadImportWorkbook(path, [&](const QString& sheet) { return ExcelRows::FromFile(path, sheet); });
}

// Ideographic spaces (U+3000) inside the text also become plain spaces, not just those at the
// ends.
QString ImportText(const QString& cell) {
  QString t = cell;
  t.replace(QChar(0x3000), QLatin1Char(' '));
  return t.trimmed();
}

// Accepts full-width digits, point and signs, so "１２．５" gives 12.5. On failure *value keeps its
// old content; a null value pointer just tests the cell. Group separators are refused, so "1,234"
// is not a number.
bool ImportNumber(const QString& cell, double* value) {
  QString t = ImportText(cell);
  for (QChar& c : t) {
    const ushort u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19) c = QChar(u - 0xFF10 + '0');
    else if (u == 0xFF0E) c = QLatin1Char('.');
    else if (u == 0xFF0D) c = QLatin1Char('-');
    else if (u == 0xFF0B) c = QLatin1Char('+');
  }
  if (t.isEmpty()) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  if (value) *value = v;
  return true;
}

// A negative cancelled leaves the last line out, while 0 still prints it.
QString ImportSummary(int seen, int imported, int failed, int cancelled) {
  QString s = QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条").arg(seen).arg(imported).arg(failed);
  if (cancelled >= 0) s += QStringLiteral("\r\n\r\n取消导入%1条").arg(cancelled);
  return s;
}

QString EnsureImportTemplate(const QString& fileName, const QStringList& headers) {
  // The file name is one of our own constants; it never comes from input.
  const QString path = ProgramPath(QStringLiteral("模板文件/") + fileName);
  // An existing template is returned untouched, so changed headers reach users only after the old
  // file is deleted.
  if (QFileInfo::exists(path)) return path;
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    throw AppError(QStringLiteral("无法创建模板文件夹：") + QFileInfo(path).absolutePath());
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) throw AppError(QStringLiteral("无法写入模板文件：") + path);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
  for (int c = 0; c < headers.size(); ++c) {
    worksheet_write_string(sheet, 0, lxw_col_t(c), headers.at(c).toUtf8().constData(), nullptr);
    worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
  }
  // Closing is what writes the file and frees the book, so an unwritable path shows up here and
  // not in workbook_new.
  if (workbook_close(book) != LXW_NO_ERROR) throw AppError(QStringLiteral("无法写入模板文件：") + path);
  return path;
}

// ---------------------------------------------------------------- field mapping

std::vector<TImportField> ImportCatalogue(const QString& table) {
  std::vector<TImportField> out;
  TQuery q;
  OpenQuery(q, QStringLiteral("select i_fieldid, i_fieldname from tzb_import where i_tablename=? order by id"), {table});
  for (; !q.eof(); q.next())
    out.push_back({q.text(QStringLiteral("i_fieldid")), q.text(QStringLiteral("i_fieldname"))});
  return out;
}

void ClearImportBinding() { ExecSql(QStringLiteral("delete from tzb_importchk where a_name=?"), {Op()}); }

// Adds one row per header, matched or not, in sheet order; TImportColumns relies on that order to
// tell equal headers apart. A header equal to no caption is stored unticked with an empty field.
// The transaction keeps a failure from leaving half a binding.
void BindImportColumns(const QString& table, const QStringList& headers) {
  const std::vector<TImportField> fields = ImportCatalogue(table);
  Transaction tx;
  for (const QString& h : headers) {
    QString id;
    for (const TImportField& f : fields)
      if (f.caption == h) id = f.id;
    ExecSql(QStringLiteral("insert into tzb_importchk (i_fieldid, i_excelfield, i_sele, i_image, a_name) "
                           "values (?,?,?,0,?)"),
            {id, h.left(64), id.isEmpty() ? 0 : 1, Op()});
  }
  tx.commit();
}

// The placeholder for the table name sits in the subselect and comes first in the text, hence the
// order of params.
void ImportBindingSql(const QString& table, QString* sql, QVariantList* params) {
  *sql = QStringLiteral(
      "select c.id, c.i_sele, c.i_excelfield, c.i_fieldid, "
      "(select i.i_fieldname from tzb_import i where i.i_fieldid=c.i_fieldid and i.i_tablename=? order by i.id "
      "limit 1) as i_fieldname from tzb_importchk c where c.a_name=? order by c.id");
  *params = {table, Op()};
}

// Unticking also drops the field, so ticking again does not bring it back: the column stays
// ignored until SetImportColumnField gives it one.
void SetImportColumnTicked(qint64 id, bool ticked) {
  if (ticked)
    ExecSql(QStringLiteral("update tzb_importchk set i_sele=1 where id=? and a_name=?"), {id, Op()});
  else
    ExecSql(QStringLiteral("update tzb_importchk set i_sele=0, i_fieldid='' where id=? and a_name=?"), {id, Op()});
}

// An empty or unknown caption unbinds the column and unticks it.
void SetImportColumnField(qint64 id, const QString& table, const QString& caption) {
  QString fieldId;
  for (const TImportField& f : ImportCatalogue(table))
    if (f.caption == caption) fieldId = f.id;
  ExecSql(QStringLiteral("update tzb_importchk set i_fieldid=?, i_sele=? where id=? and a_name=?"),
          {fieldId, fieldId.isEmpty() ? 0 : 1, id, Op()});
}

TImportColumns::TImportColumns(const ExcelRows& sheet) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select i_fieldid, i_excelfield, i_sele from tzb_importchk where a_name=? order by id"),
            {Op()});
  // Columns of one header are told apart by their order: the n-th binding row of a header
  // stands for the n-th sheet column of that header.
  QHash<QString, int> seen;
  for (; !q.eof(); q.next()) {
    const QString header = q.text(QStringLiteral("i_excelfield"));
    const int nth = seen.value(header, 0);
    // Counted before the skip below, so unticked rows still hold their place. With "价格" in columns
    // 2 and 5 and just the second ticked, nth is 1 and column 5 is taken.
    seen[header] = nth + 1;
    const QString field = q.text(QStringLiteral("i_fieldid"));
    if (!q.flag(QStringLiteral("i_sele")) || field.isEmpty()) continue;
    int col = -1;
    const QStringList& columns = sheet.columns();
    for (int c = 0, k = 0; c < columns.size(); ++c)
      if (columns.at(c) == header && k++ == nth) col = c;
    // With fewer such columns in the sheet than in the binding, the first one of that header
    // serves.
    if (col < 0) col = columns.indexOf(header);
    // When two ticked rows name the same field, the later one replaces the earlier.
    if (col >= 0) columns_.insert(field, col);
  }
}

// An unbound field and a row too short for its column both give an empty string.
QString TImportColumns::cell(const QStringList& row, const QString& fieldId) const {
  const int col = columns_.value(fieldId, -1);
  return col >= 0 ? row.value(col) : QString();
}

// ---------------------------------------------------------------- row list

void ClearImportRows() { ExecSql(QStringLiteral("delete from tzb_importdata where a_name=?"), {Op()}); }

// A new row starts with image 1 and an empty status; SetImportRowResult later sets image 2 for
// imported or 3 for failed.
void AddImportRow(const QString& text, bool selected) {
  ExecSql(QStringLiteral("insert into tzb_importdata (id_exceldata, id_status, id_sele, id_image, a_name) "
                         "values (?,'',?,1,?)"),
          {text.left(128), selected ? 1 : 0, Op()});
}

void ImportRowsSql(QString* sql, QVariantList* params) {
  *sql = QStringLiteral("select id, id_sele, id_image, id_exceldata, id_status from tzb_importdata where a_name=? "
                        "order by id");
  *params = {Op()};
}

// Ids come in the order of staging, which RunListedRows depends on to pair them with sheet rows.
std::vector<qint64> ImportRowIds() {
  std::vector<qint64> ids;
  TQuery q;
  OpenQuery(q, QStringLiteral("select id from tzb_importdata where a_name=? order by id"), {Op()});
  for (; !q.eof(); q.next()) ids.push_back(q.field(QStringLiteral("id")).toLongLong());
  return ids;
}

bool ImportRowSelected(qint64 id) {
  return QueryValue(QStringLiteral("select id_sele from tzb_importdata where id=? and a_name=?"), {id, Op()}).toInt() != 0;
}

void SetImportRowSelected(qint64 id, bool selected) {
  ExecSql(QStringLiteral("update tzb_importdata set id_sele=? where id=? and a_name=?"), {selected ? 1 : 0, id, Op()});
}

void SetAllImportRowsSelected(bool selected) {
  ExecSql(QStringLiteral("update tzb_importdata set id_sele=? where a_name=?"), {selected ? 1 : 0, Op()});
}

void SetImportRowResult(qint64 id, bool imported, const QString& text) {
  ExecSql(QStringLiteral("update tzb_importdata set id_status=?, id_image=? where id=? and a_name=?"),
          {text.left(64), imported ? 2 : 3, id, Op()});
}

// Pairs staged ids with sheet rows purely by position, so listed must accept exactly the rows that
// were staged, in the same order. With ids 11 and 12 and sheet rows A, blank, B, where listed
// refuses the blank, A gets 11 and B gets 12. A row that importRow reports as failed is recorded
// and the run goes on; an exception leaves before the commit.
TImportCount RunListedRows(const ExcelRows& sheet, const std::function<bool(const QStringList&)>& listed,
                           const std::function<TImportRowResult(const QStringList&)>& importRow) {
  const std::vector<qint64> ids = ImportRowIds();
  if (ids.empty()) throw AppError(kImportNoData);
  TImportCount n;
  Transaction tx;
  size_t next = 0;
  sheet.forEach([&](const QStringList& row) {
    // A refused row uses up no id and is not counted.
    if (!listed(row)) return true;
    if (next >= ids.size()) return false;
    const qint64 id = ids[next++];
    ++n.seen;
    // A deselected row still uses up its id, which keeps later rows aligned, and its status and
    // image stay as staged. So seen equals imported plus failed plus cancelled.
    if (!ImportRowSelected(id)) {
      ++n.cancelled;
      return true;
    }
    const TImportRowResult r = importRow(row);
    SetImportRowResult(id, r.imported, r.text);
    ++(r.imported ? n.imported : n.failed);
    return true;
  });
  tx.commit();
  return n;
}
