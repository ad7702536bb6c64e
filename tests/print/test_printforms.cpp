/*
 * Drives the print dialogs headlessly: the format choice, the label queue window, the template
 * catalogue and the template editor. The tests fill the form fields, call the click and key
 * handlers directly, and then check widgets, session values and table rows. Modal dialogs go to a
 * runner callback that plays the user and returns the dialog's result, and previews go to a viewer
 * callback that inspects the laid-out pages. Message boxes are answered by DialogScript, so an
 * answer has to be queued before the click that raises the question.
 */
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/bbsj.h"
#include "print/catalogue.h"
#include "print/labels.h"
#include "print/prinsele.h"
#include "print/printdoc.h"
#include "platform/modal.h"
#include "print/reportdesign.h"
#include "print/tmdy.h"
#include "printfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class PrintFormTest : public PrintTest {
protected:
  // The runner and the viewer are set through free functions and would outlive the test. The
  // lambdas given to them capture locals by reference, so they are replaced by empty ones before
  // another test can call them.
  ~PrintFormTest() override {
    SetModalRunner({});
    SetReportViewer({});
  }
};

// ---------------------------------------------------------------- template choice

TEST_F(PrintFormTest, SaleChoiceWithoutSalePriceRight) {
  // Without the sale price right only the second option stays selectable, and it is also the
  // checked one for spxs4. The third is disabled but still visible, unlike in the purchase choice,
  // where it is hidden.
  Session().CanSeeSalePrice = false;
  Session().SalesTemplate = "spxs4.fr3";
  Session().PrintChoiceKind = "spxs";
  TF_PrinSele f;
  f.FormActivate();
  EXPECT_TRUE(f.rPrin2->isChecked());
  EXPECT_FALSE(f.rPrin1->isEnabled());
  EXPECT_FALSE(f.rPrin3->isEnabled());
  EXPECT_TRUE(f.rPrin2->isEnabled());
  EXPECT_FALSE(f.rPrin3->isHidden());
}

TEST_F(PrintFormTest, ChoiceTakesEffectAtOnceAndSurvivesEsc) {
  Session().CanSeeSalePrice = true;
  Session().ChooseSalesPrintFormat = "1";
  Session().SalesTemplate = "";
  int shown = 0;
  SetModalRunner([&](QDialog* d) {
    ++shown;
    auto* f = static_cast<TF_PrinSele*>(d);
    EXPECT_EQ(Session().PrintChoiceKind, "spxs");
    EXPECT_TRUE(f->rPrin1->isChecked());  // empty name became the normal template
    EXPECT_EQ(Session().SalesTemplate, "spxs.fr3");
    f->rPrin3->click();
    EXPECT_TRUE(f->FormKeyDown(Qt::Key_Escape));
    // The runner returns 0 after Esc, yet the call below still yields the third option's file,
    // because the click itself has already changed the session's template name.
    return 0;
  });
  EXPECT_EQ(OfferPrintChoice("spxs"), "spxs2.fr3");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Session().PrintChoiceKind, "");
  // Switched off: no dialog, the current name is used.
  Session().ChooseSalesPrintFormat = "0";
  // The name picked in the dialog is still in the session, so it comes back although the runner is
  // not called again; the shown count stays at 1.
  EXPECT_EQ(OfferPrintChoice("spxs"), "spxs2.fr3");
  EXPECT_EQ(shown, 1);
}

TEST_F(PrintFormTest, PurchaseChoiceShowsTwoOptions) {
  Session().CanSeeCostPrice = false;
  // The switch is written as "True" here and as "1" in the sale test; both must bring up the
  // dialog.
  Session().ChoosePurchasePrintFormat = "True";
  Session().PurchaseTemplate = "cgjh2.fr3";
  SetModalRunner([&](QDialog* d) {
    auto* f = static_cast<TF_PrinSele*>(d);
    EXPECT_TRUE(f->rPrin3->isHidden());
    EXPECT_EQ(f->rPrin1->text(), "采购进货单");
    EXPECT_EQ(f->rPrin2->text(), "采购进货单(无进价)");
    EXPECT_TRUE(f->rPrin2->isChecked());
    EXPECT_FALSE(f->rPrin1->isEnabled());
    f->rPrin2Click();
    f->btnOKClick();
    return 1;
  });
  EXPECT_EQ(OfferPrintChoice("cgjh"), "cgjh2.fr3");
}

// ---------------------------------------------------------------- label queue

class TmdyTest : public PrintFormTest {
protected:
  // The base fixture has seeded the goods by now, so activation finds them. The script is declared
  // before the form, so it exists before the form is built and is destroyed after it.
  TmdyTest() { f.FormActivate(); }
  // An entry parked at 0 reads as 0 here, so tests that care whether the entry still exists also
  // check RowCount.
  int Count(const QString& g) { return QueryScalar("select tm_sl from tzb_tm where g_sn=?", {g}).toInt(); }
  DialogScript script;
  TF_Tmdy f;
};

TEST_F(TmdyTest, AddByCodeRefusalsAndAccumulation) {
  f.btnAddClick();
  EXPECT_EQ(script.lastText(), "请输入商品编号！");
  f.tgsn->setText("Z999");
  f.btnAddClick();
  EXPECT_EQ(script.lastText(), "系统中没有所查询的商品，请核对后输入！");
  EXPECT_EQ(script.shown().back().caption, "系统提示");

  // The spaces around the code must not stop the match. A successful add empties the code field,
  // which is why the code is typed again before every further add.
  f.tgsn->setText(" A001 ");
  f.tsl->setText("3");
  f.btnAddClick();
  EXPECT_EQ(Count("A001"), 3);
  EXPECT_EQ(f.tgsn->text(), "");
  EXPECT_EQ(f.gridTm->rowCount(), 1);

  f.tgsn->setText("A001");
  f.tsl->setText("4");
  script.answer(MsgResult::No);
  f.btnAddClick();
  EXPECT_EQ(script.lastText(), "商品编号已经存在，是否累加条码数量？");
  EXPECT_EQ(Count("A001"), 3);
  // Only the code is entered again. The 4 typed before the refused question is still the count, so
  // Yes gives 3 + 4 = 7 in the same row.
  f.tgsn->setText("A001");
  script.answer(MsgResult::Yes);
  f.btnAddClick();
  EXPECT_EQ(Count("A001"), 7);
  EXPECT_EQ(RowCount("tzb_tm"), 1);
}

// New labels need a number above 0: an empty or 0 count queues nothing and adds nothing.
TEST_F(TmdyTest, EmptyOrZeroCountIsRefused) {
  AddLabels("A001", 3);
  f.FormActivate();
  for (const char* typed : {"", "0", "000"}) {
    SCOPED_TRACE(typed);
    f.tsl->setText(QString::fromLatin1(typed));
    f.tgsn->setText("B002");
    f.btnAddClick();
    EXPECT_EQ(script.lastText(), "打印数量必须大于0！");
    // The count is typed anew before each of the three ways to add (new code, queued code,
    // picker), so that each meets the same text whatever the previous attempt left in the field.
    f.tsl->setText(QString::fromLatin1(typed));
    f.tgsn->setText("A001");
    f.btnAddClick();
    EXPECT_EQ(script.lastText(), "打印数量必须大于0！");
    f.tsl->setText(QString::fromLatin1(typed));
    f.showPicker();
    f.selectPickerRows({0, 2});
    f.btnOKClick();
    EXPECT_EQ(script.lastText(), "打印数量必须大于0！");
  }
  EXPECT_EQ(RowCount("tzb_tm"), 1);
  EXPECT_EQ(Count("A001"), 3);
  // Changing an entry: an empty number is no number; a typed 0 parks the entry.
  f.gridTm->setCurrentRow(0);
  // The empty number is refused inside the dialog, so its result is not an acceptance and the
  // entry keeps its 3.
  SetModalRunner([&](QDialog* d) {
    auto* m = static_cast<TF_Tmdy_Modi*>(d);
    m->tsl->setText("");
    m->btnSaveClick();
    EXPECT_EQ(script.lastText(), "请输入条码数量！");
    return m->result();
  });
  f.btn_ModiClick();
  EXPECT_EQ(Count("A001"), 3);
}

TEST_F(TmdyTest, PickerFiltersAndAddsTheSelection) {
  // Disabled goods and goods without a barcode are not offered.
  Insert("tzb_goods", {{"g_sn", "X1"}, {"g_name", "停用"}, {"g_sptm", "123"}, {"g_jy", 1}});
  Insert("tzb_goods", {{"g_sn", "X2"}, {"g_name", "无码"}, {"g_sptm", ""}});
  f.FormActivate();
  // Five goods are in the table now: the three of the fixture, plus X1 and X2, which are left out.
  EXPECT_EQ(f.gridGoods->rowCount(), 3);
  // The fixture builds each pinyin code from the first letter of the goods number plus PG, giving
  // APG, BPG and CPG, so "pg" matches all three.
  f.tgsn->setText("pg");  // pinyin code, any letter case
  f.tgsnKeyUp();
  EXPECT_TRUE(f.pickerShown());
  EXPECT_EQ(f.gridGoods->shownRows().size(), 3u);
  // The barcodes end in 567892, 567908 and 567915, so this part singles out B002.
  f.tgsn->setText("567908");  // part of B002's barcode
  f.tgsnKeyUp();
  ASSERT_EQ(f.gridGoods->shownRows().size(), 1u);
  EXPECT_EQ(f.gridGoods->value(f.gridGoods->shownRows()[0], "g_sn").toString(), "B002");

  // Clearing the filter lists all goods again before rows are selected by position.
  f.tgsn->setText("");
  f.tgsnKeyUp();
  f.tsl->setText("2");
  f.selectPickerRows({0, 2});  // A001 and C003
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  EXPECT_FALSE(f.pickerShown());
  EXPECT_EQ(Count("A001"), 2);
  EXPECT_EQ(Count("C003"), 2);
  EXPECT_EQ(RowCount("tzb_tm"), 2);
  // Again: added to the queued entries without a question.
  f.showPicker();
  // The count field still holds 2, so A001 goes from 2 to 4. The empty script below shows that the
  // picker adds to a queued entry without the question that adding by code asks.
  f.selectPickerRows({0});
  f.btnOKClick();
  EXPECT_EQ(Count("A001"), 4);
  EXPECT_TRUE(script.shown().empty());

  // A double click puts the code into the entry and hides the picker.
  f.showPicker();
  f.gridGoodsDblClick(1);
  EXPECT_EQ(f.tgsn->text(), "B002");
  EXPECT_FALSE(f.pickerShown());
}

TEST_F(TmdyTest, ChangeDeleteAndPrint) {
  AddLabels("A001", 3);
  AddLabels("B002", 2);
  f.FormActivate();
  f.gridTm->setCurrentRow(1);

  SetModalRunner([&](QDialog* d) {
    auto* m = static_cast<TF_Tmdy_Modi*>(d);
    EXPECT_EQ(m->lblGoods->text(), "B002");
    EXPECT_EQ(m->tsl->text(), "2");
    // A refused -1 leaves the dialog usable, so the same run can go on to enter 0, which is
    // accepted.
    m->tsl->setText("-1");
    m->btnSaveClick();
    EXPECT_EQ(script.lastText(), "数量不能小于0！");
    m->tsl->setText("0");
    m->btnSaveClick();
    return m->result();
  });
  f.btn_ModiClick();
  EXPECT_EQ(Count("B002"), 0);
  EXPECT_EQ(RowCount("tzb_tm"), 2);  // 0 keeps the entry

  int previews = 0;
  QStringList printed;
  SetReportViewer([&](TReport& r) {
    ++previews;
    for (const auto& page : r.pages())
      for (const auto& item : page.items)
        if (item.kind == TPreparedItem::Kind::Barcode) printed << item.text;
  });
  // Printing loads the label template from the test's program folder, which has none until this
  // call; PrintWithoutTemplateSaysSo relies on that.
  InstallTemplates();
  f.btn_PrinClick();
  f.btn_PrinClick();
  EXPECT_EQ(previews, 2);
  // A001 is queued with 3 and B002 with 0, so one preview holds 3 barcodes and two hold 6. The
  // second preview also shows that printing does not use up the queue.
  EXPECT_EQ(printed.size(), 6);
  EXPECT_EQ(printed.count("6901234567892"), 6);
  // The shared print query must be closed again once the preview is done.
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());

  f.gridTm->setCurrentRow(0);
  script.answer(MsgResult::No);
  f.btn_DeleClick();
  EXPECT_EQ(RowCount("tzb_tm"), 2);
  script.answer(MsgResult::Yes);
  f.btn_DeleClick();
  EXPECT_EQ(script.lastText(), "您确定要删除选中的商品条码吗？");
  EXPECT_EQ(RowCount("tzb_tm"), 1);
  EXPECT_EQ(RowCount("tzb_tm", "g_sn='A001'"), 0);
}

// A print with nothing to print says why instead of doing nothing.
TEST_F(TmdyTest, PrintWithNothingQueuedSaysWhy) {
  f.FormActivate();
  SetReportViewer([](TReport&) { ADD_FAILURE() << "nothing to print, no preview"; });
  f.btn_PrinClick();
  EXPECT_EQ(script.lastText(), "打印列表中没有商品，请先增加要打印条码的商品！");
  AddLabels("A001", 1);
  // The entry stays in the queue with 0 labels, a case that gets a different message from the
  // empty queue above.
  SetLabelCount("A001", 0);
  f.FormActivate();
  f.btn_PrinClick();
  EXPECT_EQ(script.lastText(), "打印列表中商品的打印数量都为0，没有可打印的条码！");
}

TEST_F(TmdyTest, PrintWithoutTemplateSaysSo) {
  AddLabels("A001", 1);
  f.FormActivate();
  SetReportViewer([](TReport&) { ADD_FAILURE() << "no template, no preview"; });
  f.btn_PrinClick();
  EXPECT_EQ(script.shown().size(), 1u);
  EXPECT_TRUE(script.lastText().contains("txm")) << script.lastText().toStdString();
}

TEST_F(TmdyTest, KeysReachTheFormFirst) {
  f.tsl->setText("9");
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F3));
  EXPECT_EQ(f.tsl->text(), "1");
  f.showPicker();
  // False means the form did not take the key; the same F3 was taken a moment ago, while the
  // picker was hidden.
  EXPECT_FALSE(f.FormKeyDown(Qt::Key_F3));  // only F5 and Esc while picking
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_Escape));
  EXPECT_FALSE(f.pickerShown());
  f.tgsn->setText("abc");
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  EXPECT_EQ(f.tgsn->text(), "");
}

// ---------------------------------------------------------------- template catalogue

TEST_F(PrintFormTest, CatalogueListsGroupsAndRestoresDefaults) {
  TF_Bbsj f;
  f.FormActivate();
  EXPECT_EQ(f.comLx->count(), 10);
  EXPECT_EQ(f.comLx->itemText(0), "所有类型");
  EXPECT_EQ(f.grid->rowCount(), 249);
  EXPECT_EQ(f.grid->value(0, "b_sn").toString(), "100001");
  EXPECT_EQ(f.grid->value(248, "b_sn").toString(), "900012");
  // Index 0 stands for all types, so the group number is one less than the list index: index 3
  // lists the rows with b_lx 2.
  f.comLx->setCurrentIndex(3);  // 库存管理
  EXPECT_EQ(f.grid->rowCount(), 26);
  for (int r = 0; r < f.grid->rowCount(); ++r) EXPECT_EQ(f.grid->value(r, "b_lx").toInt(), 2);

  ExecSql("update tzb_bbgl set b_name='改过' where b_sn='300001'");
  ExecSql("delete from tzb_bbgl where b_lx=4");
  DialogScript script;
  script.answer(MsgResult::No);
  f.btnDefaultClick();
  EXPECT_EQ(RowCount("tzb_bbgl"), 205);
  script.answer(MsgResult::Yes);
  f.btnDefaultClick();
  EXPECT_EQ(script.lastText(), "您确定要读取默认报表吗？");
  // Deleting group 4 took 44 of the 249 rows, leaving 205. Restoring brings those back and also
  // undoes the changed name, so existing rows are reset as well.
  EXPECT_EQ(RowCount("tzb_bbgl"), 249);
  EXPECT_EQ(QueryScalar("select b_name from tzb_bbgl where b_sn='300001'"), "库存调拨单");
  EXPECT_EQ(f.grid->rowCount(), 26);  // the chosen group is listed again
}

TEST_F(PrintFormTest, CatalogueOpensTheTemplateInTheEditor) {
  InstallTemplates();
  TF_Bbsj f;
  f.FormActivate();
  QString opened;
  QString text;
  SetModalRunner([&](QDialog* d) {
    auto* e = static_cast<TF_ReportDesign*>(d);
    // Path and text are copied out while the dialog is running, since the pointer is not to be
    // used after the runner returns.
    opened = e->filePath();
    text = e->editor->toPlainText();
    return 0;
  });
  f.gridDblClick(1);  // 采购进货单(无进价) cgjh2.fr3
  EXPECT_EQ(opened, ReportTemplatePath("cgjh2"));
  EXPECT_TRUE(text.contains("采购进货单"));

  // A catalogue file name that would leave the report folder is refused.
  ExecSql("update tzb_bbgl set b_file='../data/tzb.db' where b_sn='100001'");
  // Lists the catalogue again so that row 0 carries the changed file name.
  f.comLxChange();
  // The runner is still set and would fill this again if the editor opened, so an empty value
  // proves that it did not.
  opened.clear();
  DialogScript script;
  f.gridDblClick(0);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(PrintFormTest, EditorPreviewsSavesAndStartsNewTemplates) {
  InstallTemplates();
  DialogScript script;
  {
    // The block ends the editor's life before the file is read back, so the check below sees what
    // was written to disk and not the editor's text.
    TF_ReportDesign e("txm", LabelWindowRight());
    EXPECT_FALSE(e.modified());
    EXPECT_TRUE(e.refreshPreview());
    EXPECT_GE(e.previewPageCount(), 1);
    EXPECT_FALSE(e.previewView->pixmap().isNull());
    e.editor->setPlainText(e.editor->toPlainText().replace("规格：", "型号："));
    EXPECT_TRUE(e.modified());
    e.btnSaveClick();
    EXPECT_FALSE(e.modified());
  }
  QFile f(ReportTemplatePath("txm"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("型号："));

  {
    TF_ReportDesign e("nosuch.fr3", ReportDesignRight());  // not there yet: a skeleton, unsaved
    EXPECT_TRUE(e.editor->toPlainText().contains("<report"));
    EXPECT_TRUE(e.refreshPreview());
    // An unknown band type makes the preview fail with a status text. Saving then asks first, and
    // No must leave no file behind.
    e.editor->setPlainText("<report><band type=\"nonsense\"/></report>");
    EXPECT_FALSE(e.refreshPreview());
    EXPECT_FALSE(e.lblStatus->text().isEmpty());
    script.answer(MsgResult::No);  // do not save a broken template
    e.btnSaveClick();
    EXPECT_FALSE(QFile::exists(ReportTemplatePath("nosuch")));
    script.answer(MsgResult::No);  // leave without saving
    e.btnExitClick();
  }
  // Both No answers have been used, so the save and the exit each asked their question.
  EXPECT_EQ(script.pendingAnswers(), 0);
}

}  // namespace
