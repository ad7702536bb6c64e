// The customer, supplier, warehouse and staff windows driven offscreen with scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QTreeWidget>

#include "base/lookups.h"
#include "forms/formhost.h"
#include "masterdata/ckxxforms.h"
#include "masterdata/partnerclassforms.h"
#include "masterdata/partnerfixture.h"
#include "masterdata/partnerforms.h"
#include "masterdata/partnerforms_register.h"
#include "masterdata/staffforms.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

namespace {

// Renders a window to a PNG beside the test program, for a look at it.
void Render(QWidget* w, const QString& name) {
  // Showing the window and running the event loop once lets the layout settle, so the sizes
  // checked next and the grabbed image are those of the laid-out window. A window wider than 1366
  // or taller than 768 pixels fails the calling test.
  w->show();
  QApplication::processEvents();
  EXPECT_LE(w->width(), 1366);
  EXPECT_LE(w->height(), 768);
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/") + name + QStringLiteral(".png");
  EXPECT_TRUE(w->grab().save(path));
}

// QFile::copy refuses to overwrite, so a template can be copied only once into the same database
// directory. A failed ASSERT leaves only this helper: the calling test is marked failed but
// carries on.
void CopyTemplate(const PartnerDb& db, const QString& name) {
  QDir().mkpath(db.dir().file(QStringLiteral("report")));
  const QString from = QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + name + QStringLiteral(".qrt");
  ASSERT_TRUE(QFile::copy(from, db.dir().file(QStringLiteral("report/") + name + QStringLiteral(".qrt"))))
      << from.toStdString();
}

// A list of customers as a shop would have them.
void SeedCustomers() {
  // The customers below name 张三 as their salesman. His row also makes the staff table two members
  // long, which the checkbox tree and the staff window rely on.
  ExecSql(QStringLiteral("insert into tzb_user (u_sn, u_name, u_cg, u_xs, u_kc) values ('100002', '张三', 1, 1, 1)"));
  // The columns are name, contact, phone, type key, zone and address, in the order the loop reads
  // them. Tests depend on these values: key 1001 is shown as 一级 and 1002 as 二级.
  const char* rows[][6] = {{"华联超市", "李经理", "0731-84561234", "1001", "省会地区", "长沙市芙蓉区五一大道188号"},
                           {"步步高商场", "王小姐", "13807310001", "1002", "地市区域", "湘潭市雨湖区建设北路66号"},
                           {"家润多便利店", "赵先生", "0730-8221100", "1000", "其他区域", "岳阳市岳阳楼区巴陵中路9号"}};
  for (auto& r : rows) {
    TPartnerInput in;
    in.name = QString::fromUtf8(r[0]);
    in.contact = QString::fromUtf8(r[1]);
    in.phone = QString::fromUtf8(r[2]);
    in.typeKey = QString::fromUtf8(r[3]);
    in.zone = QString::fromUtf8(r[4]);
    in.address = QString::fromUtf8(r[5]);
    // The amount is given as typed text; the list test expects 1280.5 to be shown as ￥1,280.50.
    in.amountText = QStringLiteral("1280.5");
    in.clerkNames = {QStringLiteral("张三")};
    AddPartner(PartnerSide::Customer, in);
  }
}

TEST(PartnerForms, CustomerListShowsFiltersPrintsAndRendersToPng) {
  PartnerDb db;
  SeedCustomers();
  CopyTemplate(db, QStringLiteral("khgl"));
  TF_PartnerList w(PartnerSide::Customer);
  // The built-in customer is row 0 and the three seeded ones follow in order, so row 1 is 华联超市.
  // The ASSERT stops the test before a missing row is read.
  ASSERT_EQ(w.grid->rowCount(), 4);
  EXPECT_EQ(w.grid->displayText(1, QStringLiteral("kh_lwje")), QStringLiteral("￥1,280.50"));
  EXPECT_EQ(w.grid->value(1, QStringLiteral("ktname")).toString(), QStringLiteral("一级"));
  EXPECT_FALSE(w.grid->columnByField(QStringLiteral("ck_name"))->visible());
  Render(&w, QStringLiteral("khgl"));

  // The key search looks at code, name, short code, contact, phone and address.
  w.tkey->setText(QStringLiteral("hl"));
  // No seeded field contains Latin letters, so "hl" can match 华联超市 only through its short code,
  // the pinyin initials.
  w.btnSearch2Click();
  ASSERT_EQ(w.grid->shownRows().size(), 1u);
  // shownRows() holds row numbers of the whole grid, not positions among the visible rows, so its
  // entries can be passed to value() or setCurrentRow() while a filter is on.
  EXPECT_EQ(w.grid->value(w.grid->shownRows()[0], QStringLiteral("kh_name")).toString(), QStringLiteral("华联超市"));

  // Printing prints the rows shown.
  QStringList printed;
  // The viewer receives the prepared report in place of a preview window. It collects the text of
  // each item on each page and saves the first page as a picture.
  SetReportViewer([&](TReport& r) {
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items) printed << i.text;
    r.pageImage(0, 100).save(QCoreApplication::applicationDirPath() + QStringLiteral("/khgl_print.png"));
  });
  w.btn_PrinClick();
  // The viewer holds a reference to the local list "printed", so it must be removed before this
  // test returns.
  SetReportViewer({});
  EXPECT_TRUE(printed.contains(QStringLiteral("华联超市")));
  EXPECT_FALSE(printed.contains(QStringLiteral("步步高商场")));

  // The search dialog's criteria are joined by AND; all empty shows everything again.
  w.filterData({QString(), QString(), QString(), QString(), QStringLiteral("二级"), QStringLiteral("地市")});
  // 二级 and 地市 together leave only 步步高商场, whose zone is 地市区域, so part of a zone name is enough. The
  // earlier key "hl" must have been dropped, or this row would be filtered out as well.
  EXPECT_EQ(w.grid->shownRows().size(), 1u);
  w.filterData({QString(), QString(), QString(), QString(), QString(), QString()});
  EXPECT_EQ(w.grid->shownRows().size(), 4u);
  EXPECT_TRUE(w.tkey->text().isEmpty());
}

TEST(PartnerForms, AddDialogAsksBeforeADuplicateAndSavesTheSalesmen) {
  PartnerDb db;
  ExecSql(QStringLiteral("insert into tzb_user (u_sn, u_name) values ('100002', '张三')"));
  DialogScript script;
  TF_PartnerEdit dlg(PartnerSide::Customer, QString());
  EXPECT_TRUE(dlg.tlwje->isEnabled());
  // isHidden() tells whether the widget itself was hidden. The dialog has not been shown yet, so
  // isVisible() would be false for the other fields too.
  EXPECT_TRUE(dlg.comCk->isHidden());
  // This is the name of the customer already in the fresh database, which is what triggers the
  // duplicate question.
  dlg.tname->setText(QStringLiteral("普通客户"));
  // Child 0 is the built-in staff member, child 1 is 张三.
  dlg.chkTree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
  // The answer has to be queued before the click, because the question is asked and answered
  // inside btnOKClick().
  script.answer(MsgResult::No);
  dlg.btnOKClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("客户已经存在，确认重复添加吗？"));
  // After No nothing is written and the dialog keeps its input, so the same object can be
  // confirmed again with Yes.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_khxx")), 1);
  script.answer(MsgResult::Yes);
  dlg.btnOKClick();
  EXPECT_TRUE(dlg.saved());
  EXPECT_EQ(Session().CallerModule, QStringLiteral("xs9"));
  // The three columns are joined without a separator. The name list "张三,", the key list "100002,"
  // and the warehouse "-1" give "张三,100002,-1"; both lists end in a comma.
  EXPECT_EQ(Scalar(QStringLiteral("select kh_uname || kh_usn || ck_sn from tzb_khxx where kh_sn=?"), {dlg.savedSn()}),
            QStringLiteral("张三,100002,-1"));
  // Reopened, the salesman is checked again and the amount is disabled (no opening row).
  TF_PartnerEdit modi(PartnerSide::Customer, dlg.savedSn());
  EXPECT_EQ(modi.getTreeValue(), QStringList{QStringLiteral("张三")});
  EXPECT_FALSE(modi.tlwje->isEnabled());
  // Opens the zone panel so that it appears in the picture.
  modi.btnZoneClick();
  Render(&modi, QStringLiteral("khgl_modi"));
  TF_PartnerEdit ghs(PartnerSide::Supplier, QStringLiteral("100001"));
  Render(&ghs, QStringLiteral("ghsgl_modi"));
}

// While the zone panel is open on a customer, F5 picks the current zone and Escape does not end
// the dialog. On a supplier the same F5 saves the record even with the panel open.
TEST(PartnerForms, ZonePanelKeysActOnThePanelForCustomersOnly) {
  PartnerDb db;
  DialogScript script;
  TF_PartnerEdit kh(PartnerSide::Customer, QString());
  kh.tname->setText(QStringLiteral("甲"));
  kh.btnZoneClick();
  kh.tZone->setText(QStringLiteral("sh"));
  EXPECT_EQ(kh.zoneGrid->shownRows().size(), 1u);
  // The filter alone does not choose a zone; F5 takes the grid's current row, so it is set to the
  // one row found by "sh".
  kh.zoneGrid->setCurrentRow(int(kh.zoneGrid->shownRows()[0]));
  EXPECT_TRUE(kh.FormKeyDown(Qt::Key_F5));
  EXPECT_EQ(kh.tZone->text(), QStringLiteral("省会地区"));
  EXPECT_FALSE(kh.saved());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_khxx")), 1);
  kh.btnZoneClick();
  kh.FormKeyDown(Qt::Key_Escape);
  EXPECT_FALSE(kh.saved());
  EXPECT_EQ(kh.result(), 0);

  TF_PartnerEdit ghs(PartnerSide::Supplier, QString());
  // The name is filled in so that the save is not stopped by an empty field.
  ghs.tname->setText(QStringLiteral("乙"));
  ghs.btnZoneClick();
  ghs.FormKeyDown(Qt::Key_F5);
  EXPECT_TRUE(ghs.saved());
}

TEST(PartnerForms, DeleteFromTheListAsksAndRefusesTheBuiltIn) {
  PartnerDb db;
  SeedCustomers();
  DialogScript script;
  TF_PartnerList w(PartnerSide::Customer);
  w.grid->setCurrentRow(0);
  w.btn_DeleClick();
  // The built-in customer is refused outright, so no answer is queued for this first click.
  EXPECT_EQ(script.lastText(), QStringLiteral("该客户为系统内置客户，不能删除！"));
  w.grid->setCurrentRow(1);
  script.answer(MsgResult::Yes);
  w.btn_DeleClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("您确定要删除当前客户吗！"));
  EXPECT_EQ(w.grid->rowCount(), 3);
  // Customer 100002 is 华联超市, the first one seeded. No row of his may stay in tzb_ysyfk once he is
  // deleted.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh='100002'")), 0);
}

TEST(PartnerForms, ThePopUpMenuDisablesACustomerWhoStaysInTheList) {
  PartnerDb db;
  SeedCustomers();
  TF_PartnerList w(PartnerSide::Customer);
  w.grid->setCurrentRow(2);
  QMenu menu;
  // Fills the menu for row 2, 步步高商场, without popping it up, so its actions can be triggered
  // directly.
  w.grid->buildContextMenu(menu, 2);
  QAction* forbid = nullptr;
  for (QAction* a : menu.actions())
    if (a->text() == QStringLiteral("禁用(&V)")) forbid = a;
  // Stops here if the menu text has changed; the lines below use the pointer.
  ASSERT_NE(forbid, nullptr);
  EXPECT_FALSE(forbid->isChecked());
  forbid->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("select kh_forbid from tzb_khxx where kh_name='步步高商场'")), QStringLiteral("1"));
  ASSERT_EQ(w.grid->rowCount(), 4);
  EXPECT_EQ(w.grid->value(2, QStringLiteral("mark_forbid")).toString(), QStringLiteral("√"));
  // The lists of the documents leave it out.
  OpenCustomerList(QStringLiteral("0"));
  // Four customers less the disabled one leaves three.
  EXPECT_EQ(Q_Khxx().recordCount(), 3);
}

TEST(PartnerForms, SupplierListCopiesACustomerThroughItsDialog) {
  PartnerDb db;
  SeedCustomers();
  DialogScript script;
  TF_PartnerList w(PartnerSide::Supplier);
  ASSERT_NE(w.btn_Copy, nullptr);
  // Takes the place of the modal loop: it is handed the dialog that btn_CopyClick() opens, works
  // it as a user would and returns its result. A dialog of another type gets 0.
  ScopedModalRunner runner([](QDialog* d) {
    auto* copy = dynamic_cast<TF_Ghsgl_Copy*>(d);
    if (!copy) return 0;
    copy->tkey->setText(QStringLiteral("BBG"));
    EXPECT_EQ(copy->grid->shownRows().size(), 1u);
    copy->grid->setCurrentRow(int(copy->grid->shownRows()[0]));
    copy->btnOKClick();
    return copy->result();
  });
  w.btn_CopyClick();
  EXPECT_EQ(w.grid->rowCount(), 2);
  // The copy takes the next free supplier code after the built-in 100001; it does not keep the
  // code it had as a customer.
  EXPECT_EQ(Scalar(QStringLiteral("select ghs_name from tzb_ghsxx where ghs_sn='100002'")), QStringLiteral("步步高商场"));
  Render(&w, QStringLiteral("ghsgl"));
}

TEST(PartnerForms, WarehouseAndStaffWindowsRenderAndSave) {
  PartnerDb db;
  SeedCustomers();
  DialogScript script;
  TF_Ckgl ck;
  EXPECT_EQ(ck.grid->rowCount(), 2);
  EXPECT_EQ(ck.grid->footerText(QStringLiteral("ck_name")), QStringLiteral("合计:2"));
  {
    // The braces matter: with round brackets this line would declare a function taking a function,
    // not create a dialog.
    TF_Ckgl_Edit add{QString()};
    add.tname->setText(QStringLiteral("成品仓"));
    add.btnOkClick();
    EXPECT_EQ(script.lastText(), QStringLiteral("必须选择操作员！"));
    // A warehouse needs at least one operator. The refused dialog keeps the name already typed, so
    // ticking one is enough for the second attempt.
    add.chkTree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    add.btnOkClick();
    EXPECT_TRUE(add.saved());
  }
  // The dialog wrote to the table on its own, so the list has to query again before the third
  // warehouse shows up.
  ck.search2Value();
  EXPECT_EQ(ck.grid->rowCount(), 3);
  Render(&ck, QStringLiteral("ckgl"));

  TF_User staff;
  EXPECT_EQ(staff.grid->rowCount(), 2);
  {
    TF_User_Edit add{QString()};
    add.tname->setText(QStringLiteral("李四"));
    add.ttc->setText(QStringLiteral("5"));
    add.btnOKClick();
    EXPECT_TRUE(add.saved());
  }
  staff.reload();
  ASSERT_EQ(staff.grid->rowCount(), 3);
  // The rate is typed as a bare 5 and shown as a percentage with two decimals.
  EXPECT_EQ(staff.grid->displayText(2, QStringLiteral("u_tc")), QStringLiteral("5.00%"));
  staff.filterData({QStringLiteral("李"), QString(), QStringLiteral("138"), QString()});
  EXPECT_EQ(staff.grid->shownRows().size(), 1u);
  Render(&staff, QStringLiteral("user"));
}

TEST(PartnerForms, RegisteredForTheMainWindow) {
  RegisterPartnerForms();
  // The forms are looked up by name, so renaming one in the registration breaks this; the failing
  // name is printed.
  for (const char* f : {"TF_Khgl", "TF_Ghsgl", "TF_Ckgl", "TF_User", "TF_User_Add", "TF_Khgl_Add", "TF_Zone"})
    EXPECT_TRUE(IsFormRegistered(QString::fromLatin1(f))) << f;
}

}  // namespace

namespace {

TEST(ClassForms, ASupplierTypeAddedFromTheSupplierDialogIsHandedBack) {
  PartnerDb db;
  DialogScript script;
  TF_PartnerEdit ghs(PartnerSide::Supplier, QString());
  // Names the dialog that waits for the choice. It is shared session state, so it is cleared again
  // after the list has closed.
  Session().PickerCaller = QStringLiteral("ghsgl_add");
  TF_ClassList types(ClassList::SupplierType, PartnerSide::Supplier, &ghs);
  types.btnAddClick();
  types.tname->setText(QStringLiteral("D级供货商"));
  types.btnOKClick();
  EXPECT_TRUE(types.RzPanel_Operate->isHidden());
  // The new type is the last row. Leaving the list hands over the current row, so it must be
  // selected first.
  types.grid->setCurrentRow(types.grid->rowCount() - 1);
  types.btnExitClick();
  Session().PickerCaller.clear();
  EXPECT_EQ(ghs.comType->currentText(), QStringLiteral("D级供货商"));
  ghs.tname->setText(QStringLiteral("新供货商"));
  ghs.btnOKClick();
  EXPECT_EQ(Scalar(QStringLiteral("select gt_name from tzb_ghsxx where ghs_name='新供货商'")), QStringLiteral("D级供货商"));
  // The type in use can no longer be deleted.
  types.btnDeleClick();
  // The list object still has the new type as its current row, and the supplier saved above now
  // uses it.
  EXPECT_EQ(script.lastText(), QStringLiteral("该类型供货商在使用，不能删除！"));
}

TEST(ClassForms, ZoneWindowSearchesAddsAndAsksBeforeDeleting) {
  PartnerDb db;
  DialogScript script;
  TF_ClassList zones(ClassList::Zone, PartnerSide::Customer);
  zones.tKey->setText(QStringLiteral("qt"));
  // Typing alone filters this list; no search button is pressed as in the customer window.
  EXPECT_EQ(zones.grid->shownRows().size(), 1u);
  zones.tKey->clear();
  zones.btnAddClick();
  zones.btnOKClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("地区名称必须填写！"));
  zones.tname->setText(QStringLiteral("开发区"));
  zones.btnOKClick();
  // Three zones come with the fresh database, so the new one is row 3.
  ASSERT_EQ(zones.grid->rowCount(), 4);
  zones.grid->setCurrentRow(3);
  script.answer(MsgResult::No);
  zones.btnDeleClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("您确定要删除当前地区吗！"));
  EXPECT_EQ(zones.grid->rowCount(), 4);
  script.answer(MsgResult::Yes);
  zones.btnDeleClick();
  EXPECT_EQ(zones.grid->rowCount(), 3);
}

}  // namespace
