// The goods windows driven offscreen with scripted dialogs.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "forms/formhost.h"
#include "goodsfixture.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/lookuplistform.h"
#include "masterdata/pictureform.h"
#include "masterdata/pictures.h"
#include "masterdata/spxxgl_addform.h"
#include "masterdata/spxxgl_modiform.h"
#include "masterdata/spxxglform.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"

#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Forms are built and their handlers called directly, mostly without being shown. Values pass
// between windows through Session(), so a test sets its fields before building the form that reads
// them.
class GoodsFormsTest : public GoodsDbTest {
protected:
  GoodsFormsTest() {
    Session().CanSeeCostPrice = true;
    Session().CanSeeSalePrice = true;
    Session().FontSize = 9;
    // "0" selects filtering while typing. A test of the Enter mode has to set "1" before it
    // creates the form.
    Session().EnterStartsSearch = "0";
  }
  // Makes the goods 10010001 to 10010006. The first four go into a new class and the last two into
  // class 1000. Stock runs from 10 to 60, so all six add up to 210 and the first four to 100; the
  // tests count on these sums.
  void addSampleGoods() {
    const GoodsClassNode tools = CreateGoodsClass(1);
    RenameGoodsClassByKey(tools.key, "五金工具");
    const char* names[] = {"活动扳手 10寸", "十字螺丝刀", "尖嘴钳", "卷尺 5米", "电工胶带", "羊角锤"};
    for (int i = 0; i < 6; ++i) {
      GoodsInput in = Input(QString("%1").arg(10010001 + i), QString::fromUtf8(names[i]));
      in.classSn = i < 4 ? tools.sn : "1000";
      in.classKey = i < 4 ? tools.key : 2;
      in.jj = QString::number(5 + i);
      in.sj = QString::number(9.5 + i);
      in.kc = QString::number(10 * (i + 1));
      in.gg = i % 2 ? "标准" : "大号";
      in.dw = i % 2 ? "盒" : "套";
      in.sptm = QString("69012345%1").arg(i);
      AddGoods(in);
    }
  }
  // The folder lies beside the one that holds the test program. mkpath also succeeds when the
  // folder exists already, so repeated runs overwrite their pictures.
  static QString ShotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
  }
};

TEST_F(GoodsFormsTest, GoodsListRendersWithGoods) {
  addSampleGoods();
  TF_Spxxgl form;
  form.resize(1340, 700);
  // Called by hand because the form is never shown here; this is what loads the rows.
  form.FormActivate();
  EXPECT_EQ(form.grid->shownRows().size(), 6u);
  EXPECT_EQ(form.grid->footerText("g_sn"), "商品合计:6");
  EXPECT_EQ(form.grid->footerText("g_kc"), "210.00");
  // Key 3 is the class made by addSampleGoods. Selecting it narrows the grid to the first four
  // goods, and their stock of 10+20+30+40 gives the footer 100.00 checked below.
  form.tree->selectKey(3);
  form.grid->setCurrentRow(form.grid->shownRows().front());
  const QString path = ShotPath("goods_list.png");
  ASSERT_TRUE(form.grab().save(path));
  EXPECT_TRUE(QFile::exists(path));
  // As-you-type: the class click filters the loaded rows and the footer sum follows.
  EXPECT_EQ(form.grid->shownRows().size(), 4u);
  EXPECT_EQ(form.grid->footerText("g_kc"), "100.00");
  // The pinyin initials "lsd" match inside the name 十字螺丝刀. The class filter still applies, so the
  // search works on four rows, not six.
  form.tkey->setText("lsd");
  form.tkeyChange();
  EXPECT_EQ(form.grid->shownRows().size(), 1u);
}

TEST_F(GoodsFormsTest, EnterModeSearchAndSortRequery) {
  addSampleGoods();
  Session().EnterStartsSearch = "1";
  TF_Spxxgl form;
  form.FormActivate();
  EXPECT_EQ(form.Label1->text(), "输入商品相关信息,回车查询(F6)：");
  form.tkey->setText("jd");
  form.tkeyEnter();
  EXPECT_EQ(form.grid->rowCount(), 1);  // reloaded with the text, nothing filtered
  // In this mode a click on a class empties the search text and loads the rows of that class
  // again. Otherwise "jd" would still limit the result to one row instead of two.
  form.tree->selectKey(2);
  EXPECT_TRUE(form.tkey->text().isEmpty());
  EXPECT_EQ(form.grid->rowCount(), 2);
  // sortBy sets the order in the grid and sortChanged queries again with it. 羊角锤 has the higher
  // price of the two, 14.5 against 13.5, and so comes first.
  form.grid->sortBy("g_sj", Qt::DescendingOrder);
  form.sortChanged();
  EXPECT_EQ(form.grid->value(form.grid->shownRows().front(), "g_name").toString(), "羊角锤");
}

TEST_F(GoodsFormsTest, DeleteAndForbidFromTheList) {
  addSampleGoods();
  // A purchase line for the first goods is enough to hold it back. The message names the document
  // number found in that line.
  ExecSql("insert into tzb_jhsp (j_sn, g_sn) values ('CJ26010110001', '10010001')");
  TF_Spxxgl form;
  form.FormActivate();
  form.grid->setCurrentRow(0);
  DialogScript s;
  form.btnDeleClick();
  EXPECT_EQ(s.lastText(), "该商品已发生过业务，单据号：CJ26010110001 不能删除！");
  form.grid->setCurrentRow(1);
  // The code is read before the delete, since the current row no longer stands for this goods
  // afterwards.
  const QString sn = form.currentSn();
  s.answer(MsgResult::Yes);
  form.btnDeleClick();
  EXPECT_EQ(RowCount("tzb_goods", "g_sn = ?", {sn}), 0);
  EXPECT_EQ(form.grid->rowCount(), 5);
  // Forbidding ticks "显示禁用商品" so the forbidden goods stays in sight.
  form.grid->setCurrentRow(0);
  // The action is checked first and the handler called second, the order Qt follows when a
  // checkable action is clicked.
  form.actForbid->setChecked(true);
  form.forbidClick();
  EXPECT_TRUE(form.chkDisp->isChecked());
  EXPECT_EQ(QueryScalar("select g_jy from tzb_goods where g_sn = '10010001'"), "1");
}

TEST_F(GoodsFormsTest, EntryDialogRunOfSavesInTheList) {
  // This value decides what happens after a save: with spxxgl the dialog stays open for another
  // entry, while with spxs in the next test it closes and hands the code back.
  Session().DocFormKind = "spxxgl";
  TF_Spxxgl_Add dlg;
  dlg.FormActivate();
  ASSERT_FALSE(dlg.activationStopped);
  EXPECT_EQ(dlg.ui.comCk->currentText(), "主仓库");
  EXPECT_EQ(dlg.ui.ComDw->itemText(0), "增加新单位...");
  dlg.ui.DBTreeView->selectKey(2);
  // Taking the class fills in its name and the next free goods code, so it has to come before the
  // checks of both fields.
  dlg.takeClass();
  EXPECT_EQ(dlg.ui.gc_name->text(), "默认类别");
  EXPECT_EQ(dlg.ui.g_sn->text(), "20000001");
  dlg.ui.g_name->setText("钢卷尺");
  dlg.ui.ComDw->setCurrentIndex(dlg.ui.ComDw->findText("盒"));
  dlg.ui.g_jj->setValue(3);
  dlg.ui.g_kc->setValue(5);
  DialogScript s;
  dlg.btnSaveClick();
  // A successful save is silent. If a message appears, its text is printed with the failure.
  EXPECT_TRUE(s.shown().empty()) << s.lastText().toStdString();
  EXPECT_EQ(QueryScalar("select g_name from tzb_goods where g_sn = '20000001'"), "钢卷尺");
  EXPECT_EQ(QueryScalar("select kc_sl from tzb_kcsp where g_sn = '20000001'"), "5");
  // The dialog stays for the next entry: fields cleared, same class, next code, unit kept.
  EXPECT_TRUE(dlg.ui.g_name->text().isEmpty());
  EXPECT_EQ(dlg.ui.g_sn->text(), "20000002");
  EXPECT_EQ(dlg.ui.ComDw->currentText(), "盒");
  EXPECT_DOUBLE_EQ(dlg.ui.g_kc->value(), 0);
  Session().DocFormKind.clear();
}

TEST_F(GoodsFormsTest, EntryDialogHandsTheCodeBack) {
  Session().DocFormKind = "spxs";
  TF_Spxxgl_Add dlg;
  dlg.FormActivate();
  dlg.ui.DBTreeView->selectKey(2);
  dlg.takeClass();
  dlg.ui.g_name->setText("新品");
  // Index 0 is the entry for adding a unit, so index 1 is the first real one.
  dlg.ui.ComDw->setCurrentIndex(1);
  dlg.ui.g_jj->setValue(2);
  dlg.ui.g_kc->setValue(3);
  DialogScript s;
  dlg.btnSaveClick();
  // Instead of preparing the next entry, the save closes the dialog as accepted and leaves the new
  // code in PickedGoodsSn for the window that asked.
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Session().PickedGoodsSn, "20000001");
  EXPECT_EQ(Session().DialogResult, "3");
  Session().DocFormKind.clear();
}

TEST_F(GoodsFormsTest, EditDialogSavesAndLocksTheCode) {
  addSampleGoods();
  // EditMode carries the code of the goods to edit and must be set before the dialog is built,
  // since the fields are checked right after construction.
  Session().EditMode = "10010005";
  TF_Spxxgl_Modi dlg;
  EXPECT_FALSE(dlg.ui.g_sn->isEnabled());  // it has opening stock
  EXPECT_EQ(dlg.ui.g_name->text(), "电工胶带");
  EXPECT_EQ(dlg.ui.gc_name->text(), "默认类别");
  dlg.ui.g_name->setText("绝缘胶带");
  DialogScript s;
  dlg.btnSaveClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The rows of tzb_goodslist hold a goods name of their own, so a rename has to reach them and
  // not just tzb_goods.
  EXPECT_EQ(QueryScalar("select g_name from tzb_goodslist where g_sn = '10010005'"), "绝缘胶带");
  Session().EditMode.clear();
}

TEST_F(GoodsFormsTest, UnitListRefillsTheEntryDialogsList) {
  QComboBox target;
  Session().PickerCaller = "spxxgl_add";
  TF_LookupList list(LookupKind::Unit, &target);
  // The runner stands in for the modal loop: btnAddClick opens the add dialog, and this function
  // fills and saves it. Any other dialog is rejected, so the test cannot hang waiting for input.
  ScopedModalRunner runner([](QDialog* d) {
    auto* add = dynamic_cast<TF_LookupAdd*>(d);
    if (!add) return int(QDialog::Rejected);
    add->tname->setText("箱");
    add->btnSaveClick();
    return add->result();
  });
  list.btnAddClick();
  EXPECT_EQ(list.grid->rowCount(), 3);
  list.grid->setCurrentRow(0);
  // OK refills the combo box of the caller: the entry for adding plus three units make 4 items.
  // The unit of the grid's current row becomes the selected one.
  list.btnOKClick();
  ASSERT_EQ(target.count(), 4);
  EXPECT_EQ(target.itemText(0), "增加新单位...");
  EXPECT_EQ(target.itemText(1), "箱");
  EXPECT_EQ(target.currentText(), "箱");
  Session().PickerCaller.clear();
}

TEST_F(GoodsFormsTest, CameraAndViewer) {
  Session().DialogArgument = "CAM1";
  TF_Spxxgl_Pic cam;
  // Whether a camera is present depends on the machine, so these checks run only without one. The
  // rest of the test feeds its own frame and works either way.
  if (!cam.cameraPresent()) {
    EXPECT_FALSE(cam.btnGet->isEnabled());
    EXPECT_FALSE(cam.lStatus->text().isEmpty());  // the dialog says there is no camera
  }
  DialogScript s;
  cam.btnSaveClick();  // nothing captured: nothing stored
  EXPECT_TRUE(Session().AuxDialogMode.isEmpty());
  QImage frame(64, 48, QImage::Format_RGB32);
  frame.fill(Qt::darkGreen);
  cam.setFrame(frame);
  // The handler is called directly, so a capture is possible even where the button is disabled for
  // want of a camera.
  cam.btnGetClick();
  EXPECT_TRUE(cam.captured);
  cam.btnSaveClick();
  // The dialog hands back the full path of the stored picture through AuxDialogMode. It was still
  // empty after the save without a capture.
  EXPECT_EQ(Session().AuxDialogMode, GoodsPictureFile("CAM1"));
  EXPECT_TRUE(QFile::exists(GoodsPictureFile("CAM1")));
  Session().AuxDialogMode.clear();

  // The viewer expects a file name with its extension, whereas the camera dialog was given the
  // bare goods code.
  Session().DialogArgument = "CAM1.jpg";
  TF_Spxxgl_Pic2 view;
  view.FormActivate();
  EXPECT_FALSE(view.Image_Pic->pixmap().isNull());
  // The same window is activated again and reads the argument anew. A name that leads out of the
  // picture folder ends in the message for a missing picture.
  Session().DialogArgument = "../CAM1.jpg";
  view.FormActivate();
  EXPECT_EQ(s.lastText(), "图片不存在！");
  Session().DialogArgument.clear();
}

}  // namespace

namespace {

TEST_F(GoodsFormsTest, EntryDialogRenders) {
  Session().DocFormKind = "spxxgl";
  // These options are switched on before the dialog is built, so the size limits of 1366 by 768
  // are checked with the optional parts enabled.
  Session().ExtraUnitsEnabled = "1";
  Session().GradePricesEnabled = "1";
  Session().RetailPriceEnabled = "1";
  Session().ShelfInfoEnabled = "1";
  TF_Spxxgl_Add dlg;
  dlg.FormActivate();
  ASSERT_TRUE(dlg.grab().save(ShotPath("goods_entry.png")));
  EXPECT_LE(dlg.width(), 1366);
  EXPECT_LE(dlg.height(), 768);
  Session().DocFormKind.clear();
}

}  // namespace

#include "platform/report.h"
#include "print/printdoc.h"

#include <QFileInfo>

namespace {

// The goods-list and price-tag prints with the templates of the source tree.
TEST_F(GoodsFormsTest, PrintsPassCompanyTextsAsData) {
  // The templates are found relative to this source file, so the source tree has to be reachable
  // when the test runs. They are copied into the report folder of the test's own directory.
  const QDir src(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../report")));
  QDir().mkpath(db.dir().file("report"));
  for (const char* t : {"spxxgl.qrt", "goodsprice.qrt"})
    ASSERT_TRUE(QFile::copy(src.filePath(t), db.dir().file(QString("report/") + t)));
  addSampleGoods();
  Session().CompanyName = "O'Brien [comTele] 商行";
  Session().CompanyShortName = "小店's";
  TF_Spxxgl form;
  form.FormActivate();
  QStringList seen;
  QStringList texts;
  // The viewer receives each finished report. It captures the local lists by reference, which is
  // why it is removed again before the test ends.
  SetReportViewer([&](TReport& r) {
    seen << r.reportName() << r.variable("comName");
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items) texts << i.text;
  });
  form.printListClick();
  form.grid->setCurrentRow(form.grid->shownRows().front());
  form.priceTagsClick(true);
  SetReportViewer({});
  // Each report adds two entries, its name and its comName variable. The price tag leaves comName
  // empty; it prints the short company name instead.
  EXPECT_EQ(seen, (QStringList{"商品信息", "O'Brien [comTele] 商行", "商品标价签", ""}));
  // Printed as they are: the apostrophe and the brackets are no expression.
  EXPECT_TRUE(texts.contains("O'Brien [comTele] 商行商品信息")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("小店's"));
  EXPECT_TRUE(texts.contains("活动扳手 10寸"));
}

}  // namespace

#include <QMenu>

namespace {

TEST_F(GoodsFormsTest, SelectedRowsAndTheGridMenu) {
  addSampleGoods();
  TF_Spxxgl form;
  form.FormActivate();
  QMenu menu;
  // Fills a local menu for row 0 without popping it up, so the entries can be read without any
  // event loop.
  form.grid->buildContextMenu(menu, 0);
  QStringList items;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_TRUE(items.contains("批量禁用(&T)"));
  EXPECT_EQ(items.last(), "定义列表布局(&B)");
  EXPECT_FALSE(form.actPaste->isEnabled());  // nothing copied yet

  // The first and third rows are taken, with a gap between them, so that a selection treated as a
  // range would forbid three goods instead of two.
  const std::vector<int> rows{form.grid->shownRows()[0], form.grid->shownRows()[2]};
  form.grid->selectRows(rows);
  EXPECT_EQ(form.selectedIds().size(), 2);
  DialogScript s;
  s.answer(MsgResult::Yes);
  form.batchForbidClick();
  // The built-in goods 00000000 is left out of the count because it is forbidden as well.
  EXPECT_EQ(RowCount("tzb_goods", "g_jy <> 0 and g_sn <> '00000000'"), 2);
  EXPECT_TRUE(form.chkDisp->isChecked());
  // Copy and paste opens the entry filled from the copied goods.
  form.grid->setCurrentRow(form.grid->shownRows()[1]);
  form.copyClick();
  QString copiedName;
  // Takes the name while the entry dialog is still alive, then rejects it so that nothing is
  // saved.
  ScopedModalRunner runner([&](QDialog* d) {
    if (auto* add = dynamic_cast<TF_Spxxgl_Add*>(d)) copiedName = add->ui.g_name->text();
    return int(QDialog::Rejected);
  });
  form.pasteClick();
  EXPECT_FALSE(copiedName.isEmpty());
  // The copy is used up by one paste; another needs a new copy first.
  EXPECT_FALSE(form.pasteAllowed);
}

}  // namespace

namespace {

TEST_F(GoodsFormsTest, ClassTreeMenu) {
  TGoodsClassTree tree(TGoodsClassTree::Variant::List, GoodsListRight());
  tree.reload();
  EXPECT_TRUE(tree.isRootSelected());
  tree.selectKey(2);
  // Adds a child below the selected class 1000 and makes it current, which is why its key can be
  // read right afterwards. The child's code is the parent's code with 100 appended.
  tree.btnAddClick();
  const int key = tree.currentKey();
  EXPECT_EQ(tree.currentSn(), "1000100");
  EXPECT_EQ(tree.currentName(), "新类别");
  // An in-place edit renames the class.
  tree.currentItem()->setText(0, "量具");
  EXPECT_EQ(GoodsClassByKey(key).jm, "LJ");
  DialogScript s;
  tree.selectKey(2);
  tree.btnDelClick();
  EXPECT_EQ(s.lastText(), "该类别是系统内置类别，不能删除！");
  tree.selectKey(key);
  s.answer(MsgResult::No);
  tree.btnDelClick();
  EXPECT_EQ(GoodsClassByKey(key).name, "量具");
  s.answer(MsgResult::Yes);
  tree.btnDelClick();
  // A lookup of a deleted key returns a record with id 0 and does not fail.
  EXPECT_EQ(GoodsClassByKey(key).id, 0);
  EXPECT_EQ(tree.nodeCount(), 2);
}

}  // namespace

#include "masterdata/goodsforms_register.h"

namespace {

TEST_F(GoodsFormsTest, TheMainWindowOpensTheGoodsWindowsByName) {
  RegisterGoodsForms();
  for (const char* name : {"TF_Spxxgl", "TF_Spxxgl_Add", "TF_Dwgl", "TF_Color", "TF_Ggxh", "TF_HJxx", "TF_Spxxgl_Pic2"})
    EXPECT_TRUE(IsFormRegistered(name)) << name;
  DialogScript s;  // the viewer says its picture is missing
  // Created without a parent, so the unique_ptr is the sole owner and deletes the window.
  std::unique_ptr<QDialog> list(CreateRegisteredForm("TF_Spxxgl", nullptr));
  EXPECT_NE(dynamic_cast<TF_Spxxgl*>(list.get()), nullptr);
  EXPECT_EQ(list->windowTitle(), "商品信息管理");
  std::unique_ptr<QDialog> colours(CreateRegisteredForm("TF_Color", nullptr));
  EXPECT_EQ(colours->windowTitle(), "颜色管理");
}

}  // namespace

// The classes gone while the entry dialog is open: a click on the empty tree says so and
// closes the dialog.
TEST_F(GoodsFormsTest, EntryDialogClosesOnAClickOnAnEmptyClassTree) {
  Session().DocFormKind = "spxxgl";
  TF_Spxxgl_Add dlg;
  dlg.FormActivate();
  ASSERT_FALSE(dlg.activationStopped);
  // The dialog has to be visible first, or the check below that it has closed would prove nothing.
  dlg.show();
  // The classes go after activation, as activation has to find them. The tree shows its old nodes
  // until it is reloaded.
  ExecSql("delete from tzb_goodsclass");
  dlg.ui.DBTreeView->reload();
  ASSERT_EQ(dlg.ui.DBTreeView->nodeCount(), 0);
  DialogScript s;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Item views get their mouse events through the viewport, so the press is sent there. sendEvent
  // returns after the handler has run, so the outcome can be checked at once.
  QCoreApplication::sendEvent(dlg.ui.DBTreeView->viewport(), &press);
  EXPECT_EQ(s.lastText(), "请添加商品类别！");
  EXPECT_FALSE(dlg.isVisible());
  // Rejected is also the result of a dialog that was never closed, so it is the visibility check
  // above that proves the closing.
  EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
  Session().DocFormKind.clear();
}
