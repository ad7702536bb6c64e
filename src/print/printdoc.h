#pragma once
// Printing a stored document: the template from the folder "report", the variables of
// SetDocPrintVars, the line data of BuildPrintLinesSql in the data module's print query
// Q_GoodsPrin (read by the templates as the data set "frxDBDataset1"), then the preview,
// the printer or a file. Also the till's document print of the back office.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/dialogs.h"

class TReport;
class QWidget;

// The data set name through which every template reads Q_GoodsPrin.
inline const QString kPrintDataset = QStringLiteral("frxDBDataset1");

// The template file of a print template name: "spxs.fr3", "spxs" and "spxs.qrt" all name
// <program folder>/report/spxs.qrt. A name that would leave the folder (a separator, "..")
// raises an AppError.
QString ReportTemplatePath(const QString& templateName);
bool ReportTemplateExists(const QString& templateName);

// Loads the named template into the report (AppError when it is missing or malformed).
void LoadReportTemplate(TReport& report, const QString& templateName);

// Hands the rows of F_DataModule->Q_GoodsPrin to the report as "frxDBDataset1".
void BindPrintQuery(TReport& report);

// The variables and the lines of one print read from one state of the database: a document
// that another window or workstation changes meanwhile prints as it stood before the change or
// after it, never its header from before and its lines from after. Within the caller's own
// transaction it adds nothing (that transaction already reads one state). Nothing may write
// while it stands: whatever a print writes (its log) is written before.
class TPrintSnapshot {
public:
  TPrintSnapshot();
  ~TPrintSnapshot();
  TPrintSnapshot(const TPrintSnapshot&) = delete;
  TPrintSnapshot& operator=(const TPrintSnapshot&) = delete;

private:
  bool began_ = false;
};

// Variables and line data of one stored document: SetDocPrintVars(number, kind), then
// Q_GoodsPrin opened on BuildPrintLinesSql(number, lineKind) and bound to the report, both
// read under one TPrintSnapshot. The template must be loaded first.
void PrepareStoredDocPrint(TReport& report, const QString& number, const QString& kind, const QString& lineKind);

// Shows the report in the preview (printing from there). Tests install a viewer that takes
// the preview's place; an empty function restores the window.
using ReportViewer = std::function<void(TReport&)>;
void ShowReport(TReport& report, QWidget* parent = nullptr);
void SetReportViewer(ReportViewer viewer);

// Prints the report without asking more: as the print dialog was left (printer or file,
// copies, range, paper), or, with an empty choice, on the default printer (printing on save,
// continuous printing). Tests install a printer function in its place; an empty one
// restores it.
using ReportPrinter = std::function<void(TReport&)>;
void PrintReportDirect(TReport& report, const TPrinterChoice& choice = {});
void SetReportPrinter(ReportPrinter printer);
// The same on a named print queue or IPP printer address (empty = the default queue).
void PrintReportToQueue(TReport& report, const QString& queue);

// One stored document in the preview: template, variables, lines, preview, then the print
// query closed.
void PreviewStoredDoc(const QString& templateName, const QString& number, const QString& kind,
                      const QString& lineKind, QWidget* parent = nullptr);

// Continuous printing of the documents of a list: after the question
// "您的操作将打印当前查询中的所有单据，\r\n\r\n将直接打印不做预览，确认打印吗？" the template is loaded
// once and every document printed without preview. A document deleted since the list
// was read is skipped and the run ends by saying how many were printed and how many
// skipped. Returns the number printed (0 when the answer is No or the list is empty).
int PrintStoredDocList(const QString& templateName, const QStringList& numbers, const QString& kind,
                       const QString& lineKind);
// The same question, then prepare fills the one report for each number in turn and it is
// printed without preview; for lists whose documents need different templates. Returns the
// number printed.
int PrintDocListDirect(const QStringList& numbers, const std::function<void(TReport&, const QString&)>& prepare);

// A till document from the back office: template "posxsd", title "POS销售单" for an "XS"
// number and "POS退货单" for an "XT" number, amounts due and paid in capital figures,
// the member's card, name, balance, points and mobile (empty without a member), and its
// lines in entry order with the discounted price zhdj and every header column.
// PreparePosSaleDoc fills the report; PrintPosSaleDoc also shows it and closes Q_GoodsPrin.
void PreparePosSaleDoc(TReport& report, const QString& number);
void PrintPosSaleDoc(TReport& report, const QString& number);
