/*
 * Turns stored documents into filled reports and sends them to the preview or a printer. A print
 * loads its template, reads variables and lines under one snapshot, binds the rows of the shared
 * query Q_GoodsPrin to the report and then shows or prints it. Because that query is shared, the
 * functions that show or print documents close it on success and on failure alike. The list runs
 * reuse one report for successive numbers and check after each preparation that the document still
 * exists.
 */
#include "print/printdoc.h"

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/textutil.h"
#include "ledger/dockinds.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printlines.h"
#include "print/printvars.h"

#include <QFileInfo>

namespace {
// Returns a reference to the one static function object, so SetReportViewer replaces what
// ShowReport calls. An empty function means the real preview.
ReportViewer& Viewer() {
  static ReportViewer v;
  return v;
}
ReportPrinter& Printer() {
  static ReportPrinter p;
  return p;
}

// Whether the document of a number is still stored (its header row); a number of no known
// kind counts as stored.
bool DocumentStillStored(const QString& number) {
  // Table and column names cannot be bound as parameters, so they are spliced in from the kind's
  // descriptor; the number itself is bound.
  const DocKind* k = FindDocKind(number);
  if (!k || !*k->headerTable) return true;
  return !QueryValue(QStringLiteral("select 1 from %1 where %2=? limit 1")
                         .arg(QString::fromLatin1(k->headerTable), QString::fromLatin1(k->headerNumberCol)),
                     {number})
              .isNull();
}
}  // namespace

QString ReportTemplatePath(const QString& templateName) {
  const QString name = templateName.trimmed();
  // These characters could lead out of the report folder; the colon also covers a Windows drive
  // prefix such as "C:".
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")) ||
      name.contains(u':'))
    throw AppError(QStringLiteral("报表模板名称“%1”无效。").arg(templateName));
  QString base = name;
  // Both endings have four characters, so one chop serves either: " spxs.FR3 " is trimmed, becomes
  // "spxs" and ends as report/spxs.qrt.
  if (base.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive) ||
      base.endsWith(QLatin1String(".qrt"), Qt::CaseInsensitive))
    base.chop(4);
  return ProgramPath(QStringLiteral("report/") + base + QStringLiteral(".qrt"));
}

// An invalid name raises the AppError of ReportTemplatePath instead of returning false.
bool ReportTemplateExists(const QString& templateName) {
  return QFileInfo::exists(ReportTemplatePath(templateName));
}

void LoadReportTemplate(TReport& report, const QString& templateName) {
  report.load(ReportTemplatePath(templateName));
  report.setProgramDir(ProgramDir());
}

// Must run after Q_GoodsPrin has been opened or given its rows, as it passes on the columns and
// rows the query has at that moment.
void BindPrintQuery(TReport& report) {
  TQuery& q = F_DataModule->Q_GoodsPrin;
  report.setDataset(kPrintDataset, q.columns(), q.rows());
}

TPrintSnapshot::TPrintSnapshot() {
  // Inside a caller's transaction began_ stays false, so the destructor does not commit work that
  // belongs to the caller.
  if (F_DataModule->txDepth > 0) return;
  ExecSql(QStringLiteral("BEGIN"));  // deferred: reads only, other writers go on
  began_ = true;
}

TPrintSnapshot::~TPrintSnapshot() {
  if (!began_) return;
  // An exception leaving a destructor would end the program, all the more while another one is
  // unwinding, so a failed COMMIT is swallowed.
  try {
    ExecSql(QStringLiteral("COMMIT"));
  } catch (...) {
  }
}

// The line statement is built first because building it also writes the log, which must not happen
// under the snapshot. The snapshot ends when this function returns, so no transaction stays open
// while the user looks at the preview.
void PrepareStoredDocPrint(TReport& report, const QString& number, const QString& kind, const QString& lineKind) {
  const TPrintSql lines = BuildPrintLinesSql(number, lineKind);  // writes the print's log
  const TPrintSnapshot snapshot;
  SetDocPrintVars(report, number, kind);
  TQuery& q = F_DataModule->Q_GoodsPrin;
  // A kind without a statement gets an empty row set; otherwise the rows of the previous print
  // would be bound again.
  if (lines.sql.isEmpty())
    q.setRows({}, {});
  else
    OpenQuery(q, lines.sql, lines.params);
  BindPrintQuery(report);
}

void SetReportViewer(ReportViewer viewer) { Viewer() = std::move(viewer); }

void ShowReport(TReport& report, QWidget* parent) {
  if (Viewer())
    Viewer()(report);
  else
    report.preview(parent);
}

void SetReportPrinter(ReportPrinter printer) { Printer() = std::move(printer); }

// An installed printer function takes the place of both this and PrintReportToQueue, and gets
// neither the choice nor the queue name.
void PrintReportDirect(TReport& report, const TPrinterChoice& choice) {
  if (Printer())
    Printer()(report);
  else
    report.print(choice);
}

void PrintReportToQueue(TReport& report, const QString& queue) {
  if (Printer())
    Printer()(report);
  else
    report.printTo(queue);
}

void PreviewStoredDoc(const QString& templateName, const QString& number, const QString& kind,
                      const QString& lineKind, QWidget* parent) {
  TReport report;
  LoadReportTemplate(report, templateName);
  try {
    PrepareStoredDocPrint(report, number, kind, lineKind);
    ShowReport(report, parent);
  } catch (...) {
    F_DataModule->Q_GoodsPrin.close();
    throw;
  }
  F_DataModule->Q_GoodsPrin.close();
}

int PrintStoredDocList(const QString& templateName, const QStringList& numbers, const QString& kind,
                       const QString& lineKind) {
  bool loaded = false;  // the template serves every document of the run
  // The lambda runs only inside this call, so capturing loaded by reference is sound. Loading
  // waits for the first document, which means a missing template is reported after the question
  // was answered Yes.
  return PrintDocListDirect(numbers, [&](TReport& report, const QString& number) {
    if (!loaded) LoadReportTemplate(report, templateName);
    loaded = true;
    PrepareStoredDocPrint(report, number, kind, lineKind);
  });
}

// The one report is passed to prepare again and again, so prepare must set every variable its
// template reads, or the previous document's value would remain.
int PrintDocListDirect(const QStringList& numbers, const std::function<void(TReport&, const QString&)>& prepare) {
  if (numbers.isEmpty()) return 0;
  if (!AskYesNo(QStringLiteral("您的操作将打印当前查询中的所有单据，\r\n\r\n将直接打印不做预览，确认打印吗？")))
    return 0;
  TReport report;
  int printed = 0;
  int gone = 0;
  try {
    for (const QString& number : numbers) {
      prepare(report, number);
      // Read after its variables and lines: a document deleted since the list was read (or
      // while it was being read) would print as a blank slip.
      if (!DocumentStillStored(number)) {
        // With five numbers of which two are gone, three are printed, the closing message names 3
        // and 2, and 3 is returned.
        ++gone;
        continue;
      }
      PrintReportDirect(report);
      ++printed;
    }
  } catch (...) {
    // An error ends the run without the closing message; documents already sent to the printer
    // stay printed.
    F_DataModule->Q_GoodsPrin.close();
    throw;
  }
  F_DataModule->Q_GoodsPrin.close();
  if (gone > 0)
    ShowInfo(QStringLiteral("已打印%1张单据，另有%2张单据已被删除，未打印！").arg(printed).arg(gone));
  return printed;
}

void PreparePosSaleDoc(TReport& report, const QString& number) {
  LoadReportTemplate(report, QStringLiteral("posxsd"));
  QString title;
  if (number.startsWith(QLatin1String("XS"))) title = QStringLiteral("POS销售单");
  else if (number.startsWith(QLatin1String("XT"))) title = QStringLiteral("POS退货单");

  // The amounts, the member and the lines of one state: the back office may cancel the sale
  // meanwhile.
  const TPrintSnapshot snapshot;
  TQuery h;
  // Takes the header row with the lowest id, the same one the line query below picks with min(id).
  OpenQuery(h, QStringLiteral("select pos_yfje, pos_sfje, hy_sn from tzb_posxsd where gl_djh=? order by id limit 1"),
            {number});
  const QString due = h.eof() ? QString() : VariantText(h.field(QStringLiteral("pos_yfje")));
  const QString paid = h.eof() ? QString() : VariantText(h.field(QStringLiteral("pos_sfje")));
  const QString member = h.eof() ? QString() : h.text(QStringLiteral("hy_sn"));

  // These stay empty without a member or without its row, and are still set on the report below so
  // that no earlier value survives.
  QString hybh, hyye, hyjf, hyname, hymobile;
  if (!member.isEmpty()) {
    TQuery m;
    OpenQuery(m, QStringLiteral("select hy_bh, hy_name, hy_zhje, hy_zjf, hy_mobile from tzb_hyxx where hy_sn=?"
                                " order by id limit 1"),
              {member});
    if (!m.eof()) {
      hybh = VariantText(m.field(QStringLiteral("hy_bh")));
      hyname = VariantText(m.field(QStringLiteral("hy_name")));
      hyye = VariantText(m.field(QStringLiteral("hy_zhje")));
      hyjf = VariantText(m.field(QStringLiteral("hy_zjf")));
      hymobile = VariantText(m.field(QStringLiteral("hy_mobile")));
    }
  }
  report.setVariable(QStringLiteral("hybh"), hybh);
  report.setVariable(QStringLiteral("hyye"), hyye);
  report.setVariable(QStringLiteral("hyjf"), hyjf);
  report.setVariable(QStringLiteral("hyname"), hyname);
  report.setVariable(QStringLiteral("hymobile"), hymobile);

  // Joining a single header row by min(id) keeps each line from printing once per header row of
  // the number. The price is multiplied by its factor: pos_dj 10 with pos_dzl 0.8 gives zhdj 8.
  OpenQuery(F_DataModule->Q_GoodsPrin,
            QStringLiteral("select a.g_sn, a.pos_dj, a.pos_dzl, a.pos_sl, a.pos_zje, a.pos_dj*a.pos_dzl as zhdj,"
                           " b.g_name, h.* from tzb_posxssp a left join tzb_goods b on b.g_sn=a.g_sn"
                           " left join tzb_posxsd h on h.id=(select min(id) from tzb_posxsd where gl_djh=a.gl_djh)"
                           " where a.gl_djh=? order by a.id"),
            {number});
  BindPrintQuery(report);

  report.setVariable(QStringLiteral("sTitle"), title);
  report.setVariable(QStringLiteral("yf"), MoneyToChineseUpper(due));
  report.setVariable(QStringLiteral("sf"), MoneyToChineseUpper(paid));
}

void PrintPosSaleDoc(TReport& report, const QString& number) {
  // Preparation is inside the try as well, because it opens Q_GoodsPrin before the report is
  // shown.
  try {
    PreparePosSaleDoc(report, number);
    ShowReport(report);
  } catch (...) {
    F_DataModule->Q_GoodsPrin.close();
    throw;
  }
  F_DataModule->Q_GoodsPrin.close();
}
