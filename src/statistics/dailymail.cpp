/*
 * Mails the previous day's chosen reports as Excel attachments, unless e_date already holds today.
 * StartDailyMail reads the settings row, writes the workbooks into a temporary folder and hands
 * everything to a worker thread that does the sending. The result comes back as a queued call to
 * FinishDailyMail, which removes the folder, records the date after a success and frees g_busy.
 * The worker's own code thus leaves the database and g_busy alone. Failures in preparing or
 * sending go to the log, and the session's due mark is cleared in either case.
 */
#include "statistics/dailymail.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "inventory/stockreportlogic.h"
#include "platform/apperror.h"
#include "platform/xlsxexport.h"
#include "sales/xsdjcx.h"
#include "shell/mail.h"
#include "shell/mainlogic.h"
#include "shell/secrets.h"
#include "shell/settingslogic.h"
#include "statistics/spxstjlogic.h"
#include "statistics/ywytclogic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <xlsxwriter.h>

namespace dailymail_detail {

// These names serve both DailyMailFileNames and the file paths in WriteDailyWorkbooks, so the two
// stay alike.
const QString kGoodsName = QStringLiteral("商品销售汇总表");
const QString kClassName = QStringLiteral("商品销售分类统计表");
const QString kCommissionName = QStringLiteral("业务员业绩统计");
const QString kSalesListName = QStringLiteral("销售退货单据表");
const QString kStockInName = QStringLiteral("入库日报");

// Percent values are written as they are, with two decimals and no percent sign: 12.5 shows as
// 12.50.
enum class CellKind { Text, Qty, Money, Percent };
struct Column {
  QString field;
  QString caption;
  CellKind kind;
};

// The rows of q under the given columns, a bold heading row first; numbers stay numbers.
void WriteRowsWorkbook(const QString& path, TQuery& q, const std::vector<Column>& cols) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) throw AppError(QStringLiteral("无法写入文件：") + path);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* head = workbook_add_format(book);
  format_set_bold(head);
  lxw_format* money = workbook_add_format(book);
  // Amounts and quantities with the decimals the windows show them with.
  format_set_num_format(money, ExcelNumberFormat(PrintMoneyFormat()).toUtf8().constData());
  lxw_format* qty = workbook_add_format(book);
  format_set_num_format(qty, ExcelNumberFormat(PrintQtyFormat()).toUtf8().constData());
  lxw_format* pct = workbook_add_format(book);
  format_set_num_format(pct, "0.00");
  for (size_t c = 0; c < cols.size(); ++c) {
    worksheet_write_string(sheet, 0, lxw_col_t(c), cols[c].caption.toUtf8().constData(), head);
    worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), cols[c].kind == CellKind::Text ? 16 : 12, nullptr);
  }
  // Row 0 holds the headings, so data starts at row 1; an empty query leaves a workbook with
  // headings only.
  lxw_row_t r = 1;
  for (q.first(); !q.eof(); q.next(), ++r) {
    for (size_t c = 0; c < cols.size(); ++c) {
      const lxw_col_t col = lxw_col_t(c);
      if (cols[c].kind == CellKind::Text) {
        worksheet_write_string(sheet, r, col, q.text(cols[c].field).toUtf8().constData(), nullptr);
        continue;
      }
      lxw_format* f = cols[c].kind == CellKind::Money ? money : cols[c].kind == CellKind::Qty ? qty : pct;
      worksheet_write_number(sheet, r, col, q.num(cols[c].field), f);
    }
  }
  // The library writes the file only on closing, so a full disk or a folder without write
  // permission may show up first here. Closing also frees the workbook and its formats.
  if (workbook_close(book) != LXW_NO_ERROR) throw AppError(QStringLiteral("无法写入文件：") + path);
}

// Hidden columns are left out of the workbook. Margin becomes Percent, and a kind not named here
// falls back to Text.
std::vector<Column> SpxsColumns(const std::vector<TSpxsColumn>& list) {
  std::vector<Column> out;
  for (const TSpxsColumn& c : list) {
    if (c.hidden) continue;
    const CellKind k = c.kind == SpxsColumnKind::Qty     ? CellKind::Qty
                       : c.kind == SpxsColumnKind::Money ? CellKind::Money
                       : c.kind == SpxsColumnKind::Margin ? CellKind::Percent
                                                          : CellKind::Text;
    out.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.caption), k});
  }
  return out;
}

// The cell kind is drawn from the field name: g_sn and names starting with hz_txt are text,
// hz_cksl is a quantity, and the rest count as money. A new text column named otherwise would be
// written as a number.
std::vector<Column> CommissionColumns() {
  std::vector<Column> out;
  for (const TYwyTcColumn& c : YwyTcSummaryColumns()) {
    const QString field = QString::fromLatin1(c.field);
    const bool text = field == QLatin1String("g_sn") || field.startsWith(QLatin1String("hz_txt"));
    const bool qtyField = field == QLatin1String("hz_cksl");
    out.push_back({field, QString::fromUtf8(c.caption),
                   text ? CellKind::Text : qtyField ? CellKind::Qty : CellKind::Money});
  }
  return out;
}

// Captions are trimmed so that padding spaces do not reach the headings.
std::vector<Column> SalesListColumns() {
  std::vector<Column> out;
  for (const TColumnSpec& c : SalesDocListColumns()) {
    const CellKind k = c.kind == ColumnKind::Money ? CellKind::Money
                       : c.kind == ColumnKind::Qty ? CellKind::Qty
                       : c.kind == ColumnKind::Rate ? CellKind::Percent
                                                    : CellKind::Text;
    out.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.caption).trimmed(), k});
  }
  return out;
}

// One send in flight at a time.
bool g_busy = false;

// Copied into the worker's function. The shared pointer keeps the attachments on disk while any
// copy lives, because QTemporaryDir deletes its folder when it is destroyed.
struct Job {
  SmtpAccount account;
  MailMessage message;
  std::shared_ptr<QTemporaryDir> folder;
};

// Runs inside catch blocks and at the end of a send, so no exception may leave it.
void LogFailure(const QString& reason) {
  try {
    WriteLog(QStringLiteral("每日报表邮件发送失败：") + reason);
  } catch (...) {
    // The log is a courtesy; a failure of it must not hide the mail's outcome.
  }
}

// Back on the user-interface thread after the conversation ended.
void FinishDailyMail(const std::shared_ptr<QTemporaryDir>& folder, const MailResult& r, const QString& today) {
  // The conversation is over, so the attachments are no longer needed, whatever the result.
  folder->remove();
  Session().MailDue = QStringLiteral("0");
  if (r.ok) {
    try {
      // Written only after a successful send, so a failed one does not pass for today's mail. The
      // update covers every row, though only the one with the lowest id is read.
      ExecSql(QStringLiteral("update tzb_email set e_date = ?"), {today});
    } catch (const std::exception& e) {
      LogFailure(QString::fromUtf8(e.what()));
    }
  } else {
    LogFailure(r.error);
  }
  // Both outcomes must reach this line; while the flag is set, StartDailyMail refuses to run.
  g_busy = false;
}

}  // namespace dailymail_detail

using namespace dailymail_detail;

// Bare names, without product title or extension, in the order WriteDailyWorkbooks writes the
// files. Commission stands for two of them, so goods plus commission gives three names.
QStringList DailyMailFileNames(const TDailyMailReports& reports) {
  QStringList names;
  if (reports.goods) names << kGoodsName;
  if (reports.classes) names << kClassName;
  if (reports.commission) names << kCommissionName << kSalesListName;
  if (reports.stockIn) names << kStockInName;
  return names;
}

// The folder must already exist. A workbook that cannot be written throws and ends the run, and
// the caller removes what was written so far.
QStringList WriteDailyWorkbooks(const QString& folder, const QDate& day, const TDailyMailReports& reports) {
  QStringList paths;
  const QDir dir(folder);
  auto pathOf = [&](const QString& name) { return dir.filePath(Session().ProductTitle + name + QStringLiteral(".xlsx")); };
  if (reports.goods) {
    TQuery q;
    RunSpxsDayGoods(q, day);
    paths << pathOf(kGoodsName);
    WriteRowsWorkbook(paths.back(), q, SpxsColumns(SpxsGoodsColumns()));
  }
  if (reports.classes) {
    TQuery q;
    RunSpxsDayClasses(q, day);
    paths << pathOf(kClassName);
    WriteRowsWorkbook(paths.back(), q, SpxsColumns(SpxsClassColumns()));
  }
  if (reports.commission) {
    TQuery q;
    RunYwyTcDay(q, day);
    paths << pathOf(kCommissionName);
    WriteRowsWorkbook(paths.back(), q, CommissionColumns());
    TSalesQueryFilter f;
    // Equal bounds limit the list to the one day.
    f.from = f.to = day;
    f.operatorBinding = false;  // every warehouse, as the other workbooks
    const TQueryStatement st = SalesDocListSql(f);
    TQuery list;
    OpenQuery(list, st.sql, st.params);
    paths << pathOf(kSalesListName);
    WriteRowsWorkbook(paths.back(), list, SalesListColumns());
  }
  if (reports.stockIn) {
    paths << pathOf(kStockInName);
    // This writer is given the day after the reported one: for a report on the 14th it gets the
    // 15th.
    WriteStockInDailyWorkbook(paths.back(), day.addDays(1));
  }
  return paths;
}

bool DailyMailBusy() { return g_busy; }

// Everything except the sending runs on the calling thread. True means that the worker was
// started, not that the mail arrived.
bool StartDailyMail(const QDate& todayDate) {
  if (g_busy) return false;
  const QString today = todayDate.toString(QStringLiteral("yyyy-MM-dd"));
  Job job;
  try {
    TQuery row;
    OpenQuery(row, QStringLiteral("select * from tzb_email order by id limit 1"));
    // Having no row is tested first, so the fields are read only from a real one. A missing row, a
    // mail already sent today or a switched-off mail ends quietly, without a log entry.
    if (row.eof() || row.text(QStringLiteral("e_date")) == today || !IsTrueText(row.text(QStringLiteral("e_send")))) {
      Session().MailDue = QStringLiteral("0");
      return false;
    }
    const int mode = row.integer(QStringLiteral("e_lx"));
    const QString to = row.text(QStringLiteral("e_email")).trimmed();
    QString password, error;
    // Only mode 1 reads the stored password; for other modes it stays empty.
    if (mode == 1 && !RevealSecret(row.text(QStringLiteral("e_sqpwd")), kMailSecretPurpose, &password))
      throw AppError(QStringLiteral("邮箱授权密码无法读取。"));
    if (!MailSenderAccount(mode, to, row.text(QStringLiteral("e_smtp")).trimmed(), password, job.account, job.message.from,
                           error))
      throw AppError(error);
    TDailyMailReports reports;
    reports.goods = IsTrueText(row.text(QStringLiteral("e_fj1")));
    reports.classes = IsTrueText(row.text(QStringLiteral("e_fj2")));
    reports.commission = IsTrueText(row.text(QStringLiteral("e_fj3")));
    reports.stockIn = IsTrueText(row.text(QStringLiteral("e_fj4")));
    // The mail covers the day before: started on the 1st, it reports the last day of the previous
    // month.
    const QDate day = todayDate.addDays(-1);
    // QTemporaryDir replaces the XXXXXX with random characters, so each send gets a folder of its
    // own.
    job.folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quarrow-mail-XXXXXX"));
    if (!job.folder->isValid()) throw AppError(QStringLiteral("无法建立临时文件夹。"));
    job.message.attachments = WriteDailyWorkbooks(job.folder->path(), day, reports);
    job.message.to = QStringList{to};
    job.message.subject = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 日数据报表");
    job.message.body = job.message.subject + QStringLiteral("，详见附件。");
  } catch (const std::exception& e) {
    // The pointer is still null when the failure came before the folder was made.
    if (job.folder) job.folder->remove();
    Session().MailDue = QStringLiteral("0");
    LogFailure(QString::fromUtf8(e.what()));
    return false;
  }

  // Set only once the preparation has succeeded, so the early returns above have nothing to undo.
  g_busy = true;
  QObject* home = QCoreApplication::instance();
  // The job is captured by value because this function returns while the worker is still sending.
  QThread* worker = QThread::create([job, home, today] {
    const MailResult r = SendMail(job.account, job.message);
    // The queued call waits for the event loop of the application object's thread, so
    // FinishDailyMail does not run on the worker.
    QMetaObject::invokeMethod(home, [folder = job.folder, r, today] { FinishDailyMail(folder, r, today); },
                              Qt::QueuedConnection);
  });
  // The thread object has no parent, so it has to delete itself once it has finished.
  QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
  return true;
}

// Sends nothing by itself; it hands over a callback that starts a send and drops the result.
void InstallDailyMail() {
  SetMailRoutine([] { StartDailyMail(); });
}
