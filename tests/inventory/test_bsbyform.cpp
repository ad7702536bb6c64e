// The loss and overflow window offscreen: the type box choosing the kind, lines from the picker
// and the line dialog, the save returning to the loss type, both kinds on the pending tab and
// approved each by its own, the query tab by kind with the advanced query's keys, and pictures of
// the three tabs.
#include "base/datamodule.h"
#include "forms/formhost.h"
#include "inventory/bsbyforms.h"
#include "inventory/invfixture.h"
#include "inventory/register.h"
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class BsbyWindow : public ::testing::Test {
protected:
  InventoryDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = s.CanSeeSalePrice = s.CanChangeDocDate = true;
    s.ApproveOnSave = "0";
    s.TotalsDecimals = "2";
    ExecSql("update tzb_ckxx set ck_default=1 where ck_sn=?", {W1});
    ExecSql("update tzb_user set u_kc=1");
  }
  static QString shots() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  static void key(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  // Adds goods through the picker: the first row through the line dialog (quantity 3, a note),
  // the second by a double-click that stages one at once.
  static void addTwo(TF_Bsby* f) {
    Session().DoubleClickPicks = "1";
    ScopedModalRunner run([](QDialog* dlg) -> int {
      if (auto* p = dynamic_cast<TF_Bsby_Add*>(dlg)) {
        p->show();
        EXPECT_EQ(p->gridGoods->rowCount(), 3);  // the goods with a stock row in the warehouse
        p->gridGoods->setCurrentRow(0);
        p->pickCurrent();
        p->gridGoods->onDoubleClick(2);
        EXPECT_EQ(p->gridStaged->rowCount(), 2);
        if (!QFile::exists(shots() + "/bsby_add.png")) EXPECT_TRUE(p->grab().save(shots() + "/bsby_add.png"));
        p->btnOKClick();
        p->hide();
        return int(p->result());
      }
      auto* sele = dynamic_cast<TF_Bsby_Sele*>(dlg);
      if (!sele) return 0;
      sele->tsl->setValue(3);
      sele->tnote->setText("过期");
      sele->btnOKClick();
      return int(sele->result());
    });
    f->btnAddOldClick();
  }
};

}  // namespace

TEST_F(BsbyWindow, TypeBoxPendingOfBothKindsAndQueryByKind) {
  RegisterInventoryForms();
  std::unique_ptr<QDialog> d(CreateRegisteredForm("TF_Bsby", nullptr));
  auto* f = dynamic_cast<TF_Bsby*>(d.get());
  ASSERT_TRUE(f);
  f->resize(1280, 720);
  f->show();
  QCoreApplication::processEvents();
  const QString today = QDate::currentDate().toString("yyMMdd");
  EXPECT_EQ(f->gldjh->text(), "BS" + today + "10001");
  EXPECT_EQ(f->LabelTitle->text(), "商品报损");
  EXPECT_EQ(f->comCk->currentText(), "主仓库");
  EXPECT_FALSE(f->RzPanel_Tm);  // no barcode entry for these kinds

  // A loss draft locks the type and the warehouse.
  addTwo(f);
  ASSERT_EQ(f->cxGridView->rowCount(), 2);
  EXPECT_FALSE(f->comDjlx->isEnabled());
  EXPECT_FALSE(f->comCk->isEnabled());
  EXPECT_EQ(Text("select group_concat(bs_sl||':'||bs_dj||':'||coalesce(bs_note,''), ',') from tzb_bssp"), "3:2:过期,1:4:");
  ASSERT_TRUE(f->grab().save(shots() + "/bsby.png"));
  const QString loss = f->gldjh->text();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    key(f, Qt::Key_F5);
  }
  EXPECT_EQ(f->cxGridView->rowCount(), 0);
  EXPECT_TRUE(f->comDjlx->isEnabled());

  // The overflow type has its own number, title and date caption; after its save the entry tab
  // is a loss again.
  f->comDjlx->setCurrentIndex(1);
  EXPECT_EQ(f->gldjh->text(), "BY" + today + "10001");
  EXPECT_EQ(f->LabelTitle->text(), "商品报溢");
  EXPECT_EQ(f->LabelRq->text(), "报溢日期：");
  addTwo(f);
  EXPECT_EQ(RowCount("tzb_bysp", "gl_djh=?", {f->gldjh->text()}), 2);
  const QString over = f->gldjh->text();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnOKClick();
  }
  EXPECT_EQ(f->comDjlx->currentIndex(), 0);
  EXPECT_EQ(f->gldjh->text(), "BS" + today + "10002");
  EXPECT_EQ(f->LabelRq->text(), "报损日期：");

  // Both kinds pending together, each line list by its own kind.
  f->pages->setCurrentIndex(1);
  ASSERT_EQ(f->cxGrid2View->rowCount(), 2);
  EXPECT_EQ(f->cxGrid2View->value(0, "djlx").toString(), "商品报损");
  EXPECT_EQ(f->cxGrid2View->value(1, "djlx").toString(), "商品报溢");
  f->cxGrid2View->setCurrentRow(1);
  f->pending->showLines();
  EXPECT_EQ(f->cxGrid3View->rowCount(), 2);
  EXPECT_EQ(f->cxGrid3View->value(0, "dnote").toString(), "过期");
  ASSERT_TRUE(f->grab().save(shots() + "/bsby_pending.png"));
  {
    DialogScript s;
    key(f, Qt::Key_F5);  // the entry tab's empty draft
    EXPECT_EQ(s.lastText(), "请选择商品！");
  }
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btn_CheckClick();
  }
  EXPECT_EQ(f->cxGrid2View->rowCount(), 0);
  EXPECT_EQ(Text("select group_concat(gl_flag||gl_sl, ',') from (select gl_flag, gl_sl from tzb_goodslist where gl_djh in "
                 "(?,?) order by id)",
                 {loss, over}),
            "bs-3,bs-1,by3,by1");
  EXPECT_TRUE(CheckLedgers().isEmpty());

  // The query shows one kind at a time; its captions follow the kind.
  f->pages->setCurrentIndex(2);
  ASSERT_EQ(f->query->gridDocuments->rowCount(), 1);
  EXPECT_EQ(f->query->gridDocuments->value(0, "gl_djh").toString(), loss);
  f->comType->setCurrentIndex(1);
  ASSERT_EQ(f->query->gridDocuments->rowCount(), 1);
  EXPECT_EQ(f->query->gridDocuments->value(0, "gl_djh").toString(), over);
  EXPECT_EQ(f->query->gridDocLines->rowCount(), 2);
  ASSERT_TRUE(f->grab().save(shots() + "/bsby_query.png"));

  // The advanced query's warehouse holds across the views until the tab is entered again.
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* cx = dynamic_cast<TF_Bsby_Cx*>(dlg);
      if (!cx) return 0;
      cx->show();
      EXPECT_EQ(cx->windowTitle(), "库存报溢查询");
      cx->comCk->setCurrentKey(W2);
      cx->btnOKClick();
      return 1;
    });
    f->btn_CxClick();
  }
  EXPECT_EQ(f->query->gridDocuments->rowCount(), 0);
  f->query->views->setCurrentIndex(2);
  EXPECT_EQ(f->query->gridDetails->rowCount(), 0);
  f->pages->setCurrentIndex(0);
  f->pages->setCurrentIndex(2);
  f->query->views->setCurrentIndex(2);
  EXPECT_EQ(f->query->gridDetails->rowCount(), 2);
  // Cancelling the overflow's approval from the document view.
  f->query->views->setCurrentIndex(0);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btn_UnChkClick();
  }
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {over}), 0);
  EXPECT_TRUE(CheckLedgers().isEmpty());
}

TEST_F(BsbyWindow, ListPrintsCarryTheKindsTitleAndDocumentsTheirTemplate) {
  for (const char* t : {"bsby", "bsby2", "bsbydsh", "bsbydjb", "bsbyhzb", "bsbymxb"}) ASSERT_TRUE(CopyTemplate(t));
  TF_Bsby f;
  f.show();
  QCoreApplication::processEvents();
  addTwo(&f);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  QStringList seen;
  SetReportViewer([&](TReport& r) { seen << r.variable("bTitle") + "|" + r.variable("title") + "|" + r.variable("ckName"); });
  f.pages->setCurrentIndex(1);
  f.btn_PrinClick();  // the pending list
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f.btnRCheckClick();
  }
  f.pages->setCurrentIndex(2);
  f.btn_Prin3Click();
  f.query->views->setCurrentIndex(1);
  f.btn_Prin3Click();
  f.query->views->setCurrentIndex(0);
  f.btn_ChaKanClick();
  f.comType->setCurrentIndex(1);
  f.btn_Prin3Click();  // an empty list prints nothing
  SetReportViewer({});
  ASSERT_EQ(seen.size(), 4);
  EXPECT_EQ(seen[0], "||");
  EXPECT_EQ(seen[1], "商品报损单据表||");
  EXPECT_EQ(seen[2], "商品报损汇总表||");
  EXPECT_TRUE(seen[3].endsWith("|主仓库")) << seen[3].toStdString();
}

// The pending list prints for an operator without the cost right; the query's lists do not.
TEST_F(BsbyWindow, PendingListPrintsWithoutTheCostRightTheQueryListsDoNot) {
  Session().CanSeeCostPrice = false;
  RegisterInventoryForms();
  std::unique_ptr<QDialog> d(CreateRegisteredForm("TF_Bsby", nullptr));
  auto* f = dynamic_cast<TF_Bsby*>(d.get());
  ASSERT_TRUE(f);
  f->show();
  f->pages->setCurrentIndex(1);
  EXPECT_TRUE(f->btn_Prin->isEnabled());
  f->pages->setCurrentIndex(2);
  EXPECT_FALSE(f->btn_Prin3->isEnabled());
}

// The stock kinds' picker frame: the search caption follows the Enter setting at every showing,
// a double-click stages at once only with DoubleClickPicks on, and Delete reaches the staged
// list from the dialog.
TEST_F(BsbyWindow, PickerCaptionDoubleClickAndDelete) {
  TLossContext c;
  c.warehouse = W1;
  c.date = QDate::currentDate().toString("yyyy-MM-dd");
  TF_Bsby_Add p(c);
  Session().EnterStartsSearch = "1";
  p.show();
  EXPECT_EQ(p.Label5->text(), "输入商品编号或名称,回车查询：");
  p.hide();
  Session().EnterStartsSearch = "0";
  p.show();
  EXPECT_EQ(p.Label5->text(), "输入商品编号或名称查询商品：");

  Session().DoubleClickPicks = "1";
  p.gridGoods->onDoubleClick(0);
  p.gridGoods->onDoubleClick(1);
  ASSERT_EQ(p.gridStaged->rowCount(), 2);
  int dialogs = 0;
  {
    ScopedModalRunner run([&](QDialog*) { ++dialogs; return 0; });
    Session().DoubleClickPicks = "0";
    p.gridGoods->setCurrentRow(2);
    p.gridGoods->onDoubleClick(2);  // the line dialog, cancelled
  }
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(p.gridStaged->rowCount(), 2);

  p.gridStaged->setCurrentRow(0);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    key(&p, Qt::Key_Delete);
  }
  EXPECT_EQ(p.gridStaged->rowCount(), 1);
  DialogScript s;
  s.answer(MsgResult::No);  // the staged row dropped on closing
  p.btnCancelClick();
}
