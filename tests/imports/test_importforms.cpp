// The import dialogs offscreen with scripted file choices and messages.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "common/testdb.h"
#include "forms/formhost.h"
#include "imports/importfixture.h"
#include "imports/importforms.h"
#include "masterdata/goodsclasstree.h"
#include "platform/datagrid.h"

namespace {

// Puts a picture of the widget in a screens folder beside the program's own folder, creating it if
// needed. The pictures are for looking at; no test compares them.
void Save(QWidget* w, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  w->grab().save(dir + "/" + name);
}

}  // namespace

// The button handlers are called directly, in the order in which a user would go through the
// pages. script.choose() sets the answer to a file dialog, so it has to come before the click that
// opens one.
TEST_F(ImportTest, GoodsDialogBindsListsAndImports) {
  TF_Spxxgl_Import d;
  d.show();
  d.btnStartClick();
  EXPECT_EQ(d.panels->currentIndex(), 1);
  EXPECT_EQ(d.leibie->text(), "默认类别");
  ASSERT_TRUE(d.btnNext2->isEnabled());
  d.btnNext2Click();
  // The way on stays closed until a workbook has been read.
  EXPECT_FALSE(d.btnNext3->isEnabled());
  // A file that is not a workbook keeps the dialog where it is.
  script.choose(tmp.filePath("none.xlsx"));
  d.binding->btnOpenClick();
  EXPECT_EQ(script.lastText(), kImportNotExcel);
  EXPECT_FALSE(d.btnNext3->isEnabled());

  script.choose(book("g.xlsx", {{"商品名称", "单位", "预设进价", "期初库存", "产地"},
                                {"铅笔", "支", 1.0, 100.0, "上海"},
                                {"橡皮", "", 0.5, 10.0, "上海"},
                                {"直尺", "把", 2.0, 5.0, "北京"}}));
  d.binding->btnOpenClick();
  EXPECT_EQ(d.binding->group->title(), "请选择要导入的字段（共5个字段）");
  ASSERT_EQ(d.binding->cxGridView->rowCount(), 5);
  // Row 4 is 产地, which matches no goods field: it is listed with the others but not ticked.
  EXPECT_EQ(d.binding->cxGridView->value(4, "i_sele").toString(), "");
  EXPECT_EQ(d.binding->cxGridView->value(0, "i_fieldname").toString(), "商品名称");
  Save(&d, "spxxgl_import_fields.png");
  d.btnNext3Click();
  EXPECT_EQ(d.rowsGroup->title(), "选择要导入的 商品资料（共3条记录）");
  ASSERT_EQ(d.cxGrid4View->rowCount(), 3);
  // Double click takes the third row out.
  d.cxGrid4View->onDoubleClick(2);
  EXPECT_EQ(d.cxGrid4View->value(2, "id_sele").toString(), "");
  d.btnImportClick();
  // The three rows split into 铅笔 imported, 橡皮 failed for its missing unit and 直尺 cancelled by the
  // double click.
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入1条\r\n\r\n失败1条\r\n\r\n取消导入1条");
  EXPECT_EQ(d.cxGrid4View->value(1, "id_status").toString(), "导入失败,单位不能为空!");
  EXPECT_EQ(RowCount("tzb_goods", "g_name='铅笔' and g_kc=100"), 1);
  Save(&d, "spxxgl_import.png");
  // Unticking "全选" disables the import.
  d.chkAll->click();
  EXPECT_FALSE(d.btnImport->isEnabled());
}

TEST_F(ImportTest, PriceAndUnitDialogsRunFromTheirButtons) {
  ExecSql("insert into tzb_goods (g_sn, g_name, dw_name, g_jj, g_sj) values ('G1', '铅笔', '支', 1, 2)");
  TF_Spxxgl_ImportDj p;
  p.show();
  p.btnNextClick();
  // The price has to be chosen before the import button is pressed, because that one click both
  // asks for the file and imports it.
  p.comDj->setCurrentText("预设进价");
  script.choose(book("p.xlsx", {{"编号", "名称", "单价"}, {"G1", "铅笔", 1.2}, {"G9", "无", 3.0}}));
  p.btnImportClick();
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条");
  EXPECT_DOUBLE_EQ(QueryNumber("select g_jj from tzb_goods where g_sn='G1'"), 1.2);
  ASSERT_EQ(p.cxGrid4View->rowCount(), 2);
  EXPECT_EQ(p.cxGrid4View->value(1, "t_zp").toString(), "商品不存在");
  Save(&p, "spxxgl_importdj.png");

  TF_Spxxgl_ImportFzdw u;
  u.show();
  EXPECT_FALSE(u.btnNext3->isEnabled());
  // With no workbook opened the handler itself refuses, even when it is called past the disabled
  // button.
  u.btnImportClick();
  EXPECT_EQ(script.lastText(), kImportNoData);
  script.choose(book("u.xlsx", {{"编号", "名称", "单位", "系数", "条码"}, {"G1", "铅笔", "盒", 10.0, ""}}));
  u.btnOpenClick();
  ASSERT_TRUE(u.btnNext3->isEnabled());
  // The rows were checked when the file was opened or on this step, so their notes show before
  // anything is written to tzb_goodsdw.
  u.btnNextClick();
  EXPECT_EQ(u.cxGrid4View->value(0, "ts_note").toString(), "可顺利导入");
  u.btnImportClick();
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共1条记录\r\n\r\n成功导入1条\r\n\r\n失败0条");
  EXPECT_EQ(RowCount("tzb_goodsdw", "g_sn='G1' and dw_name='盒' and g_zhxs=10"), 1);
}

TEST_F(ImportTest, CustomerDialogIsOpenedThroughTheRegistry) {
  // Registration has to come first, as forms are then looked up and created by name.
  RegisterImportForms();
  for (const char* name : {"TF_Spxxgl_Import", "TF_Spxxgl_ImportDj", "TF_Spxxgl_ImportKw", "TF_Spxxgl_ImportFzdw",
                           "TF_Khgl_Import", "TF_Ghsgl_Import"})
    EXPECT_TRUE(IsFormRegistered(name)) << name;
  // Created without a parent, so the unique_ptr is the sole owner and deletes the dialog.
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm("TF_Khgl_Import", nullptr));
  auto* d = dynamic_cast<TF_Khgl_Import*>(dlg.get());
  ASSERT_NE(d, nullptr);
  d->show();
  EXPECT_FALSE(d->btnNext3->isEnabled());
  // The same customer twice: the first row is imported, and the second then finds the name taken.
  script.choose(book("k.xlsx", {{"客户名称", "期初应收"}, {"甲公司", 20.0}, {"甲公司", 5.0}}));
  d->binding->btnOpenClick();
  d->btnNext3Click();
  EXPECT_EQ(d->rowsGroup->title(), "选择要导入的 客户资料（共2条记录）");
  d->btnImportClick();
  // The line for cancelled rows appears even when it is 0, whereas the price and unit dialogs
  // leave it out.
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条\r\n\r\n取消导入0条");
  EXPECT_EQ(d->cxGrid4View->value(1, "id_status").toString(), "导入失败,客户已经存在!");
  Save(d, "khgl_import.png");
}
