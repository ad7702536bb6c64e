// The pending tabs whose only approval button is "审核全部": each approves one document from
// its list's popup, opened on a document and enabled with the approval right, and says so in
// a line under the list, shown to operators who may approve.
#include "app/backoffice/registerforms.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "document/docpendingtab.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ApprovalCase {
  const char* form;
  int tabs;          // pending tabs of the window
  const char* item;  // the popup's item approving one document
  bool gated;        // the item needs an approval right
};

const ApprovalCase kCases[] = {
    {"TF_Cpjg", 1, "单据审核(&W)", true},   {"TF_Bmly", 1, "审核单据(&Y)", true},
    {"TF_Bmth", 1, "审核单据(&Y)", true},   {"TF_Scrk", 1, "审核单据(&Y)", true},
    {"TF_Sctk", 1, "审核单据(&Y)", true},   {"TF_Wfsh", 1, "审核单据(&Y)", true},
    {"TF_Xshh", 1, "单据审核(&W)", true},   {"TF_Khjhgl", 1, "审核单据(&X)", false},
    {"TF_Kcdb", 1, "审核单据(&Y)", true},   {"TF_Kcpd", 1, "审核单据(&Z)", true},
    {"TF_Bsby", 1, "审核单据(&Y)", true},   {"TF_Cfkb", 2, "审核单据(&Y)", true},
};

QList<TDocPendingTab*> PendingTabs(QWidget* w) {
  QList<TDocPendingTab*> out;
  for (QWidget* c : w->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<TDocPendingTab*>(c)) out << t;
  return out;
}

// The popup of the list with the pointer on a document (row 0) or on no document (-1).
QMap<QString, bool> Popup(TDocPendingTab* t, int row) {
  QMenu menu;
  t->list->buildContextMenu(menu, row);
  QMap<QString, bool> items;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) items.insert(a->text(), a->isEnabled());
  return items;
}

class PendingApproval : public ::testing::Test {
protected:
  PendingApproval() {
    TSessionState& s = Session();
    s.clear();
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurOperatorName = QStringLiteral("admin");
    s.CurRoleSn = QStringLiteral("100001");
    s.MoneyDecimals = s.QtyDecimals = 2;
    s.CanSeeCostPrice = s.CanSeeSalePrice = s.CanChangeDocDate = true;
    RegisterBackOfficeForms();
  }
  ~PendingApproval() override { Session().clear(); }

  // Opens the window and runs check on each pending tab while it is shown.
  void eachTab(const ApprovalCase& c, const std::function<void(TDocPendingTab*)>& check) {
    DialogScript script;
    std::unique_ptr<QDialog> w(CreateRegisteredForm(QString::fromLatin1(c.form), nullptr));
    ASSERT_TRUE(w);
    w->show();
    QApplication::processEvents();
    const QList<TDocPendingTab*> tabs = PendingTabs(w.get());
    ASSERT_EQ(tabs.size(), c.tabs);
    for (TDocPendingTab* t : tabs) {
      auto* pages = qobject_cast<QTabWidget*>(t->parentWidget()->parentWidget());
      ASSERT_TRUE(pages);
      pages->setCurrentWidget(t);
      QApplication::processEvents();
      check(t);
    }
    w->hide();
  }
  TestDb db;
};

}  // namespace

TEST_F(PendingApproval, OneDocumentIsApprovedFromThePopupWhichTheTabNames) {
  for (const ApprovalCase& c : kCases) {
    SCOPED_TRACE(c.form);
    eachTab(c, [&](TDocPendingTab* t) {
      const QMap<QString, bool> on = Popup(t, 0);
      ASSERT_TRUE(on.contains(c.item)) << QStringList(on.keys()).join(' ').toStdString();
      EXPECT_TRUE(on.value(c.item));
      EXPECT_FALSE(Popup(t, -1).value(c.item)) << "approves without a document";
      ASSERT_TRUE(t->approveOneHint);
      EXPECT_TRUE(t->approveOneHint->isVisible());
      EXPECT_EQ(t->approveOneHint->text(), QStringLiteral("如需审核某个单据，请按右键！"));
    });
  }
}

TEST_F(PendingApproval, WithoutTheApprovalRightNeitherPopupNorLineOffersIt) {
  ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name) values ('200001', '录入员')"));
  Session().CurRoleSn = QStringLiteral("200001");
  for (const ApprovalCase& c : kCases) {
    SCOPED_TRACE(c.form);
    eachTab(c, [&](TDocPendingTab* t) {
      EXPECT_EQ(Popup(t, 0).value(c.item), !c.gated);
      ASSERT_TRUE(t->approveOneHint);
      EXPECT_EQ(t->approveOneHint->isVisible(), !c.gated);
    });
  }
}
