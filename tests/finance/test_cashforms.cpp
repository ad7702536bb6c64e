// The cash and bank windows offscreen, with scripted dialogs: entering, approving and
// un-approving movements, the accounts window, the receipt, and a rendering of the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "base/datamodule.h"
#include "base/sessionfixture.h"
#include "finance/cashforms.h"
#include "ledger/balances.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

namespace {

class CashFormsTest : public SessionDbTest {
protected:
  CashFormsTest() {
    QDir().mkpath(db.dir().file("report"));
    for (const char* t : {"xjyhd.qrt", "xjyhmxb.qrt", "xjyhdsh.qrt", "xjyhhzb.qrt"})
      QFile::copy(QCoreApplication::applicationDirPath() + "/report/" + t, db.dir().file(QStringLiteral("report/") + t));
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('100001','张三',0)");
    Session().CompanyShortName = QStringLiteral("泰和");
    Session().CurrencySymbol = QStringLiteral("￥");
  }
  ~CashFormsTest() override { SetReportViewer({}); }
  DialogScript script;
};

int RowOf(TDataGrid* g, const QString& field, const QString& value) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->value(r, field).toString() == value) return r;
  return -1;
}

}  // namespace

TEST_F(CashFormsTest, EnterApproveAndCancelAPaymentThroughTheWindow) {
  TF_Xjyh w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.cxPage->currentIndex(), 1);  // opens on the journal's detail table
  EXPECT_TRUE(w.rMxb->isChecked());
  EXPECT_EQ(w.comYhzh2->currentText(), "全部账户");

  // A payment in of 120 on the cash account, saved through its dialog.
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* pay = dynamic_cast<TF_Xjyh_Pay*>(d);
      EXPECT_NE(pay, nullptr);
      pay->tfyje->setValue(0);
      pay->btnOKClick();  // refused: no amount
      pay->tfyje->setValue(120);
      pay->tnote->setText(QStringLiteral("收回借款"));
      pay->btnOKClick();
      return pay->result();
    });
    w.btnNewClick(TMoveKind::In);
  }
  EXPECT_EQ(script.texts().value(0), "金额必须填写！");
  w.cxPage->setCurrentIndex(0);
  ASSERT_EQ(w.cxGrid2View->rowCount(), 1);
  const QString number = w.cxGrid2View->value(0, "gl_djh").toString();
  EXPECT_TRUE(number.startsWith("XJ"));

  // Approve it; the journal shows it with its running balance.
  w.cxGrid2View->setCurrentRow(0);
  script.answer(MsgResult::Yes);
  w.btnCheckClick();
  EXPECT_EQ(w.cxGrid2View->rowCount(), 0);
  EXPECT_EQ(GetAccountBalance("现金").toDouble(), 120);
  w.cxPage->setCurrentIndex(1);
  const int row = RowOf(w.cxGrid3View, "gl_djh", number);
  ASSERT_GE(row, 0);
  EXPECT_EQ(w.cxGrid3View->value(row, "xj_ljje").toDouble(), 120);

  // An opening row cannot be un-approved; the payment can.
  w.cxGrid3View->setCurrentRow(RowOf(w.cxGrid3View, "xj_dlx", "期初金额"));
  w.btnUnChkClick();
  EXPECT_EQ(script.lastText(), "只能取消审核出款、入款和转账信息！");
  w.cxGrid3View->setCurrentRow(RowOf(w.cxGrid3View, "gl_djh", number));
  script.answer(MsgResult::Yes);
  w.btnUnChkClick();
  EXPECT_EQ(GetAccountBalance("现金").toDouble(), 0);
  EXPECT_EQ(RowOf(w.cxGrid3View, "gl_djh", number), -1);

  // The receipt of the stored row, through the preview.
  w.cxPage->setCurrentIndex(0);
  w.cxGrid2View->setCurrentRow(0);
  QString title, bai;
  SetReportViewer([&](TReport& r) {
    title = r.variable("bTitle");
    bai = r.variable("bai");
  });
  w.btnChaKanClick();
  EXPECT_EQ(title, "泰和收款单");
  EXPECT_EQ(bai, "1");

  // With approve-on-save on, a saved movement is approved when its dialog closes.
  Session().ApproveOnSave = QStringLiteral("1");
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* pay = dynamic_cast<TF_Xjyh_Pay*>(d);
      pay->tfyje->setValue(20);
      pay->btnOKClick();
      return pay->result();
    });
    w.btnNewClick(TMoveKind::Out);
  }
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh like 'XC%' and xj_chk='1'"), 1);

  // The window with data, as the operator sees it.
  w.cxPage->setCurrentIndex(1);
  w.btnSearch2Click();
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(w.grab().save(dir + "/xjyh.png"));
}

TEST_F(CashFormsTest, AccountsWindowAddsAndRefusesTheCashAccount) {
  TF_Yhzh w;
  w.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.cxGridView->rowCount(), 3);
  w.cxGridView->setCurrentRow(RowOf(w.cxGridView, "yh_name", "现金"));
  w.btnModiClick();
  EXPECT_EQ(script.lastText(), "“现金”不能修改！");
  w.btnDeleClick();
  EXPECT_EQ(script.lastText(), "“现金”不能删除！");
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* e = dynamic_cast<TF_Yhzh_Edit*>(d);
      e->ttype->setText(QStringLiteral("工行合计"));  // stored with a trailing blank: differs
      e->tname->setText(QStringLiteral("农行"));
      e->tzje->setValue(300);
      e->btnOkClick();
      return e->result();
    });
    w.btnAddClick();
  }
  EXPECT_EQ(w.cxGridView->rowCount(), 4);
  EXPECT_EQ(GetAccountBalance("农行").toDouble(), 300);
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(w.grab().save(dir + "/yhzh.png"));
}
