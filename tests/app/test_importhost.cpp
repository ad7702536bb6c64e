// Document windows open their line imports through the form registry; the import reaches the
// window's draft through the host interface every document window carries.
#include "app/backoffice/registerforms.h"
#include "base/session.h"
#include "common/testdb.h"
#include "document/docwindow.h"
#include "document/lineimport.h"
#include "forms/formhost.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <memory>

TEST(ImportHost, ProductionWindowsHandTheirDraftToTheImport) {
  TestDb db;
  TSessionState& s = Session();
  s.CurOperatorSn = QStringLiteral("100001");
  s.CurOperatorName = QStringLiteral("admin");
  s.CurRoleSn = QStringLiteral("100001");
  RegisterBackOfficeForms();
  for (const char* name : {"TF_Bmly", "TF_Scrk"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(IsFormRegistered(QString::fromLatin1(name) + QStringLiteral("_Import")));
    std::unique_ptr<QDialog> w(CreateRegisteredForm(QString::fromLatin1(name), nullptr));
    auto* doc = dynamic_cast<TDocWindow*>(w.get());
    ASSERT_NE(doc, nullptr);
    doc->show();
    auto* host = dynamic_cast<TLineImportHost*>(w.get());
    ASSERT_NE(host, nullptr);
    const TLineImportTarget t = host->lineImportTarget();
    EXPECT_EQ(t.number, doc->shownNumber());
    EXPECT_FALSE(t.number.isEmpty());
    EXPECT_EQ(t.date.size(), 10);
    // The import moved the lines to another number: the window shows that number.
    const QString moved = t.number.left(t.number.size() - 1) + QStringLiteral("9");
    host->linesImported(moved);
    EXPECT_EQ(doc->shownNumber(), moved);
    doc->hide();
  }
}
