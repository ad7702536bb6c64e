// Departments: entry, rename into the ledger, delete refusals, and the hand-back to the opener.
#include "base/datamodule.h"
#include "base/session.h"
#include "base/sessionfixture.h"
#include "ledger/postingutil.h"
#include "masterdata/deptforms.h"
#include "masterdata/deptlogic.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using DeptTest = SessionDbTest;

QString NameOf(const QString& sn) { return QueryScalar("select de_name from tzb_dept where de_sn = ?", {sn}); }

// The refused blank name takes no code: the seeded departments end at 100005, so the first
// accepted one gets 100006. Saving also trims the name and turns its half-width brackets into
// full-width ones.
TEST_F(DeptTest, AddRenameCarriesNameIntoLedgerRowsOfTheDepartmentOnly) {
  EXPECT_THROW(AddDept("   "), AppError);
  const QString sn = AddDept(" 质检部(一) ");
  EXPECT_EQ(sn, "100006");
  EXPECT_EQ(NameOf(sn), "质检部（一）");

  // The two rows differ only in the name, so the key alone cannot tell the department from the
  // customer. The rename has to match the old name as well, or it would relabel the customer's
  // row.
  posting::InsertRow("tzb_goodslist", {{"ghs_sn", "100002"}, {"ghs_name", "生产部"}});
  posting::InsertRow("tzb_goodslist", {{"ghs_sn", "100002"}, {"ghs_name", "某客户"}});  // a customer with the same key
  RenameDept("100002", "生产一部");
  EXPECT_EQ(NameOf("100002"), "生产一部");
  EXPECT_EQ(RowCount("tzb_goodslist", "ghs_name = '生产一部'"), 1);
  EXPECT_EQ(RowCount("tzb_goodslist", "ghs_name = '某客户'"), 1);
}

TEST_F(DeptTest, DeleteRefusals) {
  // One use in each of three tables. The first two hold their department, the third does not.
  posting::InsertRow("tzb_wfjgd", {{"de_sn", "100002"}});
  posting::InsertRow("tzb_bmlyd", {{"de_sn", "100003"}});
  posting::InsertRow("tzb_yyfy", {{"de_sn", "100004"}});
  EXPECT_EQ(DeptDeleteRefusal("100001"), "该部门是系统内置部门，不能删除！");
  EXPECT_EQ(DeptDeleteRefusal("100002"), "该部门已经在使用，不能删除！");
  EXPECT_EQ(DeptDeleteRefusal("100003"), "该部门已经在使用，不能删除！");
  EXPECT_EQ(DeptDeleteRefusal("100004"), "");  // expenses alone do not hold a department
  DeleteDept("100004");
  EXPECT_EQ(RowCount("tzb_dept"), 4);
  // DeleteDept refuses a built-in department by itself, so a caller that did not ask
  // DeptDeleteRefusal first cannot remove one.
  EXPECT_THROW(DeleteDept("100001"), AppError);
}

// An opener with its department list, as the outsourcing and production forms have it.
struct Opener : QDialog {
  // The list starts on its second entry, 100003, so that a choice left alone differs both from the
  // first entry and from the picked 100006.
  Opener() {
    comDept = new TKeyedComboBox(this);
    comDept->setObjectName("comDept");
    comDept->addKeyedItem("默认部门", "100001");
    comDept->addKeyedItem("设备部", "100003");
    comDept->setCurrentIndex(1);
  }
  TKeyedComboBox* comDept;
};

// Returns -1 when no row has the code. The callers below pass the result on unchecked, so the
// department must exist and be loaded.
int RowOf(TDataGrid* g, const QString& sn) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->value(r, "de_sn").toString() == sn) return r;
  return -1;
}

TEST_F(DeptTest, WindowEditsFiltersAndHandsTheChoiceBack) {
  AddDept("质检部");
  struct Case {
    QString caller, expectKey;
  } cases[] = {{"wfjg", "100006"}, {"fyjsr_add1", "100006"}, {"bmly", "100003"}, {"", "100003"}};
  // Three outcomes: wfjg and fyjsr_add1 get a refilled list and the picked department, bmly gets
  // the refilled list but keeps 100003, and an empty caller leaves the list as it was.
  for (const Case& c : cases) {
    Opener opener;
    Session().PickerCaller = c.caller;
    TF_Dept w(&opener);
    w.grid->setCurrentRow(RowOf(w.grid, "100006"));
    w.btnOKClick();
    const int n = opener.comDept->count();
    if (c.caller.isEmpty()) {
      EXPECT_EQ(n, 2);
    } else {
      // Five seeded departments, the new 质检部 and the closing entry with key -1 make 7.
      EXPECT_EQ(n, 7) << c.caller.toStdString();
      EXPECT_EQ(opener.comDept->itemText(n - 1), "添加新部门...");
      EXPECT_EQ(opener.comDept->key(n - 1), "-1");
    }
    EXPECT_EQ(opener.comDept->currentKey(), c.expectKey) << c.caller.toStdString();
  }
  // The caller is kept in the session, so it would otherwise carry over to the window opened next.
  Session().PickerCaller.clear();

  TF_Dept w;
  EXPECT_EQ(w.grid->footerText("de_sn"), "记录数：6");
  // The filter looks at names and codes: 部 is in all six names and 10000 in all six codes, while
  // 质检 leaves one row.
  w.tbmkey->setText("部");
  EXPECT_EQ(w.grid->shownRows().size(), 6u);
  w.tbmkey->setText("10000");
  EXPECT_EQ(w.grid->shownRows().size(), 6u);
  w.tbmkey->setText("质检");
  ASSERT_EQ(w.grid->shownRows().size(), 1u);
  w.tbmkey->clear();

  DialogScript script;
  w.grid->setCurrentRow(RowOf(w.grid, "100001"));
  w.btnDeleClick();
  EXPECT_EQ(script.lastText(), "该部门是系统内置部门，不能删除！");
  w.grid->setCurrentRow(RowOf(w.grid, "100006"));
  // The answer is queued before the click because the question is asked inside it. The refusal
  // above needed none.
  script.answer(MsgResult::Yes);
  w.btnDeleClick();
  EXPECT_EQ(RowCount("tzb_dept"), 5);
  EXPECT_EQ(w.grid->rowCount(), 5);

  TF_Dept_Sele dlg("modi", "100005");
  EXPECT_EQ(dlg.tname->text(), "其他部门");
  // A refused save leaves the dialog usable, so the same one then saves the corrected name.
  dlg.tname->clear();
  dlg.btnSaveClick();
  EXPECT_EQ(script.lastText(), "部门名称必须填写！");
  dlg.tname->setText("后勤部");
  dlg.btnSaveClick();
  EXPECT_TRUE(dlg.saved());
  EXPECT_EQ(NameOf("100005"), "后勤部");

  w.reload();
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QCoreApplication::applicationDirPath() + "/dept.png"));
}

}  // namespace
