// The sales window offscreen: a sale entered from the goods picker and the barcode panel to
// its approval, the close question, and a picture of the window with lines.
#include "ledger/ledgercheck.h"
#include "document/docflow.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"
#include "base/progdir.h"
#include "forms/formhost.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"
#include "sales/salesfixture.h"
#include "sales/spxs.h"
#include "sales/spxssele.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class SpxsForm : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override {
    db.prepareWindow();
    TSessionState& s = Session();
    s.QtyDecimals = 2;
    s.FontSize = 10;
    s.TaxInclusiveEnabled = "1";
    s.RetailPriceEnabled = "1";
    s.CurrencySymbol = "￥";
    ExecSql("update tzb_goods set gg_name='M6×20', color_name='本色' where g_sn='G1'");
    ExecSql("update tzb_goods set gg_name='M6', color_name='镀锌' where g_sn='G2'");
  }
};

// Drives the goods picker: searches, picks the goods with the given codes (each one
// confirmed in the line editor as it opens), OK.
ModalRunner PickGoods(QStringList codes) {
  return [codes](QDialog* d) {
    if (auto* e = dynamic_cast<TF_Spxs_Sele*>(d)) {
      e->FormActivate();
      e->btnOKClick();
      return int(e->result());
    }
    auto* p = dynamic_cast<TGoodsPicker*>(d);
    if (!p) return 0;
    p->show();  // the first showing clears the staging rows and lists the goods
    for (const QString& c : codes) {
      p->tkey->setText(c);
      p->btnSearchClick();
      p->gridGoods->setCurrentRow(p->gridGoods->shownRows().at(0));  // the first row the search shows
      p->pickCurrent();
    }
    p->btnOKClick();
    p->hide();
    return int(p->result());
  };
}

TEST_F(SpxsForm, ASaleFromPickerAndBarcodeToApproval) {
  Session().ApproveOnSave = "1";
  TF_Spxs f;
  f.FormActivate();
  const QString first = f.shownNumber();
  EXPECT_EQ(f.gldjh->text(), first);
  EXPECT_EQ(f.tkh->text(), "甲公司");
  {
    ScopedModalRunner run(PickGoods({"G1", "G2"}));
    f.btnAddOldClick();
  }
  f.tSptmEnter("6901");
  ASSERT_EQ(f.cxGridView->rowCount(), 3);
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 23);
  EXPECT_EQ(RowCount("tzb_tempspxf2"), 0);  // staging rows are gone after the transfer
  // a quantity typed into the grid
  f.gridCellEdited(0, "ls_sl", "3");
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 43);
  DialogScript d;
  d.answer(MsgResult::Yes);
  f.btnOKClick();
  EXPECT_EQ(d.shown().at(0).text, SalesDocSpec().texts.confirmApprove);
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {first}), 1);
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {first}), 43);
  // the posting: stock, stock ledger, partner and cash rows
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 26);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=? and gl_flag='xs'", {first}), 3);
  EXPECT_GT(RowCount("tzb_ysyfk", "gl_djh=?", {first}), 0);
  EXPECT_GT(RowCount("tzb_xjyh", "gl_djh=?", {first}), 0);
  // the window is reset for the next document
  EXPECT_NE(f.shownNumber(), first);
  EXPECT_EQ(f.cxGridView->rowCount(), 0);
}

// Two sales windows of one operator on one draft: the second adds a line after the first
// showed its due. The first window's save is refused with the checkout's text and writes
// nothing; the books never hold a header of 10 over lines of 20. Windows of one program never
// show one draft number, so the second window is the operator's on another workstation, which
// cannot see this program's windows: its line is written under the first window's number.
TEST_F(SpxsForm, ASecondWindowsLineRefusesTheFirstWindowsDue) {
  Session().ApproveOnSave = "1";
  TF_Spxs first;
  first.FormActivate();
  first.tSptmEnter("6901");
  ASSERT_DOUBLE_EQ(first.tyfje->value(), 10);
  const QString no = first.shownNumber();
  ExecSql("create temp table other_line as select * from tzb_lsxssp where gl_djh=?", {no});
  ExecSql("update other_line set id=null");
  ExecSql("insert into tzb_lsxssp select * from other_line");
  ExecSql("drop table other_line");
  ASSERT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {no}), 2);
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    first.btnOKClick();
    EXPECT_EQ(d.lastText(), DueChangedText());
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=?", {no}), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(SpxsForm, PendingTabApprovesTheSelectedDocument) {
  TF_Spxs f;
  f.FormActivate();
  const QString no = SaveScanned(f, {"6901"});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 1);
  EXPECT_EQ(f.ghsname->text(), "甲公司");
  f.pendingCellEdited(0, "ls_dj", "11");
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {no}), 11);
  DialogScript d;
  d.answer(MsgResult::Yes);
  f.btnRCheckClick();
  EXPECT_EQ(d.shown().at(0).text, "您的操作将审核当前选中的单据，确认吗？");
  EXPECT_EQ(Num("select ls_status from tzb_lsxsd where gl_djh=?", {no}), 1);
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
}

TEST_F(SpxsForm, PendingLineEditsThroughTheGridNeedTheirRight) {
  TF_Spxs f;
  f.FormActivate();
  const QString no = SaveScanned(f, {"6901"});
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '开单员', '1111111111111111111100')");
  Session().CurRoleSn = "100002";
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid3View->rowCount(), 1);
  Session().AllowSalePriceEdit = "1";
  f.FormActivate();
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  EXPECT_FALSE(f.btnAdd->isEnabled());
  const QString before = DatabaseSnapshot();
  DialogScript d;
  ASSERT_TRUE(f.cxGrid3View->editCell(0, "ls_sl"));
  auto* e = qobject_cast<QLineEdit*>(f.cxGrid3View->cellEditor());
  ASSERT_NE(e, nullptr);
  e->setText("7");
  f.cxGrid3View->commitCellEditor();
  EXPECT_EQ(d.lastText(), SalesDocSpec().texts.noRightLineEdit);
  f.btnAddClick();  // the command checks the right too, whatever its button shows
  EXPECT_EQ(d.lastText(), SalesDocSpec().texts.noRightLineEdit);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(Num("select ls_sl from tzb_lsxssp where gl_djh=?", {no}), 1);
}

TEST_F(SpxsForm, LineEditorChecksEveryValueBeforeStoringAny) {
  TF_Spxs f;
  f.FormActivate();
  f.tSptmEnter("6901");
  const qint64 id = CurrentRowId(f.cxGridView);
  auto edit = [&](QString qty, QString price, QString discount) {
    ScopedModalRunner run([&](QDialog* d) {
      auto* e = dynamic_cast<TF_Spxs_Sele*>(d);
      e->FormActivate();
      e->tsl->setText(qty);
      e->tgsj->setText(price);
      e->tdzl->setText(discount);
      e->btnOKClick();
      return int(e->result());
    });
    f.btnModiClick();
  };
  {
    DialogScript d;
    edit("5", "十元", "1");
    EXPECT_EQ(d.lastText(), "请输入正确的数字！");
  }
  EXPECT_EQ(Num("select ls_sl from tzb_lsxssp where id=?", {id}), 1);
  DialogScript d;
  edit("5", "10", "0.9");
  EXPECT_TRUE(d.shown().empty());
  EXPECT_EQ(Num("select ls_sl from tzb_lsxssp where id=?", {id}), 5);
  EXPECT_EQ(Num("select ls_zje from tzb_lsxssp where id=?", {id}), 45);
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 45);
}

TEST_F(SpxsForm, PendingDocumentPreviewShowsItsLines) {
  Session().SalesTemplate = "spxs.fr3";
  QDir().mkpath(ProgramPath("report"));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/spxs.qrt"),
                          ProgramPath("report/spxs.qrt")));
  TF_Spxs f;
  f.FormActivate();
  SaveScanned(f, {"6901", "6902"});
  f.pages->setCurrentIndex(1);
  int lines = -1;
  SetReportViewer([&](TReport&) { lines = F_DataModule->Q_GoodsPrin.recordCount(); });
  DialogScript d;
  f.btn_ChaKanClick();
  SetReportViewer({});
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_GE(lines, 2);
}

TEST_F(SpxsForm, CloseQuestionKeepsOrDiscardsTheDraft) {
  TF_Spxs f;
  f.FormActivate();
  const QString no = f.shownNumber();
  f.tSptmEnter("6901");
  DialogScript d;
  d.answer(MsgResult::Cancel);
  EXPECT_FALSE(f.FormClose());
  EXPECT_EQ(d.lastText(), "当前单据还未保存，是否保存？");
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=?", {no}), 1);
  d.answer(MsgResult::No);
  EXPECT_TRUE(f.FormClose());
  EXPECT_EQ(RowCount("tzb_lsxssp"), 0);
  EXPECT_TRUE(f.FormClose());  // nothing left to ask about
}

TEST_F(SpxsForm, AFutureDateAnsweredNoKeepsDateAndNumber) {
  TF_Spxs f;
  f.FormActivate();
  const QString no = f.shownNumber();
  const QDate today = f.dateCg->date();
  DialogScript d;
  d.answer(MsgResult::No);
  f.dateCg->setDate(today.addDays(3));
  EXPECT_TRUE(d.lastText().startsWith("您选择的日期："));
  EXPECT_EQ(f.dateCg->date(), today);
  EXPECT_EQ(f.shownNumber(), no);
}

TEST_F(SpxsForm, RendersWithLinesToAPicture) {
  Session().ContractsEnabled = "1";
  Session().CashBankEnabled = "1";
  TF_Spxs f;
  f.show();  // activation runs on showing
  f.tnote->setText("月底结账");
  SaveScanned(f, {"6902"});  // one pending document for the second picture
  for (const char* code : {"6901", "6902", "6901"}) f.tSptmEnter(code);
  f.gridCellEdited(0, "ls_sl", "12");
  ASSERT_EQ(f.cxGridView->rowCount(), 3);
  f.tssje->setFocus();  // the account panel shows while the amount received is entered
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  const QString file = dir + "/spxs.png";
  ASSERT_TRUE(f.grab().save(file));
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spxs_pending.png"));
  EXPECT_TRUE(QFileInfo(file).size() > 0);
  f.hide();
}

}  // namespace

namespace {

TEST(SpxsRegistration, TheMainWindowsSalesCommandFindsTheWindow) {
  RegisterSalesForms();
  ASSERT_TRUE(IsFormRegistered("TF_Spxs"));
  std::unique_ptr<QDialog> form(CreateRegisteredForm("TF_Spxs", nullptr));
  EXPECT_NE(dynamic_cast<TF_Spxs*>(form.get()), nullptr);
  EXPECT_EQ(form->windowTitle(), "商品销售");
  UnregisterForm("TF_Spxs");
}

}  // namespace
