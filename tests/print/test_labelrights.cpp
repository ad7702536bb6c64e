// The barcode window's writes into the label queue ask its right (qtcz 17) of the account as it
// stands when they write: without it, with the account disabled, or with the right withdrawn
// after the window let him in, the operator is refused with the main window's text and the queue
// stays as it was; the administrator and an operator holding it do all of them. A document form
// queueing its goods needs no right.
//
// The report template editor is opened by the report catalogue (qtcz 15), the barcode window
// (qtcz 17) and others, each under its own right: its save asks the right it was opened under,
// and the catalogue's rebuild asks the catalogue's.
#include "base/datamodule.h"
#include "base/rights.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "print/catalogue.h"
#include "print/labels.h"
#include "print/printdoc.h"
#include "print/reportdesign.h"
#include "printfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LabelRights : public PrintTest {};

TEST_F(LabelRights, EveryQueueWriteAsksTheBarcodeWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  AddLabels("A001", 2);
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"AddLabels", [] { AddLabels("A001", 1); }},
      {"AddLabels (several)", [] { AddLabels(QStringList{"A001", "A002"}, 3); }},
      {"SetLabelCount", [] { SetLabelCount("A001", 5); }},
      {"DeleteLabelEntry", [] { DeleteLabelEntry("A001"); }},
  };
  const QString queue = "select group_concat(g_sn||':'||tm_sl) from tzb_tm";
  rl::ExpectTheRightAskedInsideEachWrite(QStringLiteral("qtcz"), 17, MenuRefusalText(QStringLiteral("条码打印！")),
                                        rl::RaisingWrites(writes), [&] { return QueryValue(queue).toString(); });
  rl::Login(QStringLiteral("nobody"));
  ExecSql("delete from tzb_tm");
  ExecSql("update tzb_goods set g_sptm='6909' where g_sn='A001'");
  EXPECT_TRUE(QueueLabelIfMissing("A001"));
  rl::Logout();
}

TEST_F(LabelRights, TemplateWritesAskTheRightTheEditorWasOpenedUnder) {
  namespace rl = rightslogins;
  rl::Create();
  InstallTemplates();
  const QString path = ReportTemplatePath(kLabelTemplate);
  const QDir folder = QFileInfo(path).absoluteDir();
  // A catalogue that differs from its default rows, so that a rebuild shows.
  ExecSql("update tzb_bbgl set b_name='改过' where b_sn='300001'");
  const auto read = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  const auto state = [&] {
    return folder.entryList(QDir::Files).join(u',') + read(path) +
           QueryValue("select group_concat(b_sn||b_name) from tzb_bbgl").toString();
  };
  int edits = 0;  // each write writes a text or a file of its own, so that every allowed one shows
  const auto nextText = [&] { return read(path) + QStringLiteral("<!-- %1 -->\n").arg(++edits); };
  const auto saveInEditor = [](const QString& name, const TMenuRight& right, const QString& text) {
    DialogScript script;
    TF_ReportDesign e(name, right);
    if (!text.isEmpty()) e.editor->setPlainText(text);
    e.btnSaveClick();
    return script.lastText() == QStringLiteral("报表模板已保存。") ? QString() : script.lastText();
  };
  for (const TMenuRight* right : {&ReportDesignRight(), &LabelWindowRight()}) {
    SCOPED_TRACE(right->name.toStdString());
    std::vector<rl::RightsWrite> writes = {
        {"TF_ReportDesign save", [&] { return saveInEditor(kLabelTemplate, *right, nextText()); }},
        {"TF_ReportDesign save of a new template",
         [&] { return saveInEditor(QStringLiteral("neu%1").arg(++edits), *right, QString()); }},
    };
    auto raising = rl::RaisingWrites({{"SaveReportTemplate", [&] { SaveReportTemplate(kLabelTemplate, nextText(), *right); }}});
    if (right == &ReportDesignRight())
      raising.push_back(rl::RaisingWrites({{"ReloadReportCatalogue", [] { ReloadReportCatalogue(); }}}).front());
    writes.insert(writes.end(), raising.begin(), raising.end());
    rl::ExpectTheRightAskedInsideEachWrite(right->module, right->n, MenuRefusalText(right->name), writes, state);
  }
  // A name that would leave the report folder writes nothing anywhere.
  const QString before = state();
  EXPECT_THROW(SaveReportTemplate(QStringLiteral("../data/tzb.db"), QStringLiteral("x"), ReportDesignRight()), AppError);
  EXPECT_EQ(state(), before);
}

}  // namespace
