// The purchase invoice window offscreen: adding through the dialog, approving, taking a
// receipt out and registering an invoice on it, each leaving the balance the checker computes.
#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "receivables/invoiceform.h"
#include "receivables/invoicelogic.h"
#include "receivables/mgmtform.h"
#include "receivables/receivables.h"
#include "receivables/regsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Drives the purchase and sales invoice windows offscreen and compares grids, messages, printed
// texts and the invoice table after the steps. The fixture puts one approved receipt of 80 for
// supplier S1 in tzb_fpdjb and registers the forms, so that the tests can create windows by name.
// Pending rows are on page 1 and approved ones on page 2; approving moves a row over, and taking
// it out moves it back. Scripted answers and modal runners must be in place before the click that
// needs them, and the picked supplier and the settings travel through Session().
class InvoiceForms : public RegsDb {
protected:
  InvoiceForms() {
    TSessionState& s = Session();
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.CurOperatorName = QStringLiteral("admin");
    // Saving must not approve by itself here, or the added invoice would skip page 1 and leave
    // btnCheckClick nothing to approve.
    s.ApproveOnSave = QStringLiteral("0");
    today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The receipt is written directly, already approved (fp_check 1) and without fp_ljje. The
    // recalculation after it has to work that balance out: 0 brought forward + 80 to invoice - 0
    // invoiced = 80.
    posting::InsertRow("tzb_fpdjb", {{"gl_djh", QStringLiteral("CJ00000010001")}, {"fp_type", QStringLiteral("ghs")},
                                     {"fp_ghskh", QStringLiteral("S1")}, {"fp_rq", today},
                                     {"fp_djlx", QStringLiteral("CJ")}, {"fp_djtxt", QStringLiteral("采购进货单")},
                                     {"fp_yfje", 80}, {"fp_kpje", 0}, {"fp_qcje", 0}, {"fp_check", 1},
                                     {"u_sn", QStringLiteral("100001")}});
    RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), today);
    RegisterReceivablesForms();
  }
  static void expectChecked() {
    // An empty list means the ledgers agree; otherwise the fault texts go into the failure
    // message, one to a line.
    const QStringList faults = CheckLedgers();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
  QString today;
};

TEST_F(InvoiceForms, AddApproveTakeOutAndRegister) {
  // The cast below holds only as long as this name is registered to a TInvoiceForm. No parent is
  // passed, so the unique_ptr is the owner.
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(QStringLiteral("TF_Fpcg"), nullptr));
  ASSERT_TRUE(dlg);
  auto& f = *static_cast<TInvoiceForm*>(dlg.get());
  f.FormActivate();
  // The fixture's receipt is already approved, so it does not count among the pending rows.
  EXPECT_EQ(f.gridShdj->rowCount(), 0);
  DialogScript script;
  f.btnAddClick();
  // Without a supplier the click ends in a message. No modal runner is in place yet, so the dialog
  // must not open here.
  EXPECT_EQ(script.lastText(), QStringLiteral("请选择供货商！"));

  // The supplier's number goes through the session and his name through the edit field; the dialog
  // then shows the name and finds the 80 still to be invoiced.
  Session().PickSupplierSn = QStringLiteral("S1");
  f.tkey21->setText(QStringLiteral("王五批发"));
  {
    // The lambda plays the user while the dialog is modal, and its return value stands for the
    // dialog's result. The runner acts only inside this block, so it has to exist before
    // btnAddClick.
    ScopedModalRunner run([](QDialog* d) {
      auto* i = static_cast<TInvoiceDialog*>(d);
      EXPECT_EQ(i->partner->text(), QStringLiteral("王五批发"));
      EXPECT_EQ(i->due->text().toDouble(), 80);
      i->btnOKClick();  // amount 0 is refused, the dialog stays
      i->tje->setValue(30);
      i->tfpno->setText(QStringLiteral("FP-9"));
      i->btnOKClick();
      return i->result();
    });
    f.btnAddClick();
  }
  // The refusal came up inside the dialog, so the whole list of messages is searched, not just the
  // last one.
  EXPECT_TRUE(script.texts().contains(QStringLiteral("开票金额不能为0！")));
  ASSERT_EQ(f.gridShdj->rowCount(), 1);
  // The click asks for confirmation before it returns, so the answer is queued first.
  script.answer(MsgResult::Yes);
  f.btnCheckClick();
  EXPECT_EQ(f.gridShdj->rowCount(), 0);
  f.tabs->setCurrentIndex(1);
  ASSERT_EQ(f.gridFp->rowCount(), 2);
  // Row 0 is the receipt with balance 80 and row 1 the invoice of 30, so the running balance there
  // is 80 - 30 = 50.
  EXPECT_DOUBLE_EQ(f.gridFp->value(1, QStringLiteral("fp_ljje")).toDouble(), 50);
  expectChecked();

  // Take the receipt out, then back in, then register its invoice.
  f.gridFp->setCurrentRow(0);
  // btnUnChkClick works on the current row, so the test stops here if row 0 is not the receipt.
  ASSERT_EQ(f.gridFp->currentValue(QStringLiteral("gl_djh")).toString(), QStringLiteral("CJ00000010001"));
  script.answer(MsgResult::Yes);
  f.btnUnChkClick();
  ASSERT_EQ(f.gridFp->rowCount(), 1);
  // With the receipt out, the invoice stands alone and its balance is worked out again from
  // nothing: 0 - 30 = -30.
  EXPECT_DOUBLE_EQ(f.gridFp->value(0, QStringLiteral("fp_ljje")).toDouble(), -30);
  expectChecked();
  f.tabs->setCurrentIndex(0);
  // Taking out does not delete the receipt; it is pending again on page 1, ready to be approved a
  // second time.
  ASSERT_EQ(f.gridShdj->rowCount(), 1);
  script.answer(MsgResult::Yes);
  f.btnCheckClick();
  f.tabs->setCurrentIndex(1);
  // Row 1 is the invoice itself, and an invoice cannot be registered on another invoice.
  f.gridFp->setCurrentRow(1);
  f.btnXgjjClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("只能登记采购单的发票信息！"));
  // The receipt is found by its number, so this step does not depend on where the second approval
  // placed it.
  for (int r = 0; r < f.gridFp->rowCount(); ++r)
    if (f.gridFp->value(r, QStringLiteral("gl_djh")).toString().startsWith(QStringLiteral("CJ"))) f.gridFp->setCurrentRow(r);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* i = static_cast<TInvoiceDialog*>(d);
      // The preset is the receipt's own 80, not the running balance of 50 that the earlier invoice
      // leaves for the supplier.
      EXPECT_DOUBLE_EQ(i->tje->value(), 80);  // preset to what is to be invoiced
      i->tje->setValue(50);
      i->btnOKClick();
      return i->result();
    });
    f.btnXgjjClick();
  }
  // The last row by date, then by id, carries the closing balance: 80 - 30 - 50 = 0.
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where fp_check<>0 order by fp_rq desc, id desc limit 1"), 0);
  expectChecked();
  // The detail list is showing, so its template is the one the print click needs; printedTexts
  // hands back what that click printed.
  useTemplates({QStringLiteral("fpcgmxb")});
  const QStringList printed = printedTexts([&] { f.btnPrinClick(1); });
  EXPECT_TRUE(printed.contains(QStringLiteral("进货发票明细表")));
  EXPECT_TRUE(printed.contains(QStringLiteral("CJ00000010001")));
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
  // Saving a picture does not create folders, so the path is made first.
  QDir().mkpath(dir);
  f.resize(1366, 700);
  EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/fpcg.png")));
}

TEST_F(InvoiceForms, SummaryViewsAndTheRecalculationDialog) {
  // A pending registration of 30 waits on page 1.
  QString error;
  TInvoiceInput in;
  in.partnerSn = QStringLiteral("S1");
  in.invoiceDate = QDate::currentDate();
  in.amount = 30;
  in.clerkSn = QStringLiteral("100001");
  // AddInvoice returns the new number, or an empty string with the reason in error.
  ASSERT_FALSE(AddInvoice(QStringLiteral("ghs"), in, &error).isEmpty()) << error.toStdString();
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(QStringLiteral("TF_Fpcg"), nullptr));
  auto& f = *static_cast<TInvoiceForm*>(dlg.get());
  f.FormActivate();
  DialogScript script;
  // click() sends the button's signals as a user's click does, so the view must change without a
  // further call.
  f.rHzb2->click();
  EXPECT_EQ(f.views1->currentWidget(), f.gridShdjHz);
  ASSERT_EQ(f.gridShdjHz->rowCount(), 1);  // registrations add nothing to invoice
  EXPECT_DOUBLE_EQ(f.gridShdjHz->value(0, QStringLiteral("yfje")).toDouble(), 0);
  // Row commands answer that they work in the detail only; "审核全部" approves the detail as queried.
  f.btnModiClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("修改操作只能在“明细表”进行。"));
  f.btnDeleClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("删除操作只能在“明细表”进行。"));
  f.approveFocused();
  EXPECT_EQ(script.lastText(), QStringLiteral("审核操作只能在“明细表”进行。"));
  // Unlike approveFocused, this button works from the summary too, so a confirmation is due and
  // needs its answer.
  script.answer(MsgResult::Yes);
  f.btnCheckClick();
  // coalesce counts a missing fp_check as unapproved, so a null cannot slip past the check.
  EXPECT_EQ(Num("select count(*) from tzb_fpdjb where coalesce(fp_check,0)=0"), 0);

  f.tabs->setCurrentIndex(1);
  f.rHzb->click();
  ASSERT_EQ(f.gridFpHz->rowCount(), 1);
  // The approved receipt and the approved registration add up to 80 - 30 = 50 still to be
  // invoiced.
  EXPECT_DOUBLE_EQ(f.gridFpHz->value(0, QStringLiteral("wfje")).toDouble(), 50);
  f.btnUnChkClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("排除发票只能在明细表进行！"));
  f.btnXgjjClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("发票登记只能在“明细表”进行！"));
  useTemplates({QStringLiteral("fpcghzb")});
  const QStringList printed = printedTexts([&] { f.btnPrinClick(1); });
  EXPECT_TRUE(printed.contains(QStringLiteral("应开发票汇总表")));
  EXPECT_TRUE(printed.contains(QStringLiteral("王五批发")));

  // The recalculation repairs balances spoiled behind the window's back.
  ExecSql(QStringLiteral("update tzb_fpdjb set fp_ljje=7"));
  {
    ScopedModalRunner run([&](QDialog* d) {
      EXPECT_EQ(d->objectName(), QStringLiteral("TF_Fpcg_Js"));
      EXPECT_EQ(d->windowTitle(), QStringLiteral("重新计算发票数据"));
      QStringList labels;
      for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
      // No supplier was picked in this window, so the dialog must say that it covers all of them.
      EXPECT_TRUE(labels.contains(QStringLiteral("供货商名称：所有供货商")));
      script.answer(MsgResult::Yes);
      static_cast<TRecalcDialog*>(d)->btnSaveClick();
      return d->result();
    });
    f.btnCxjsClick();
  }
  EXPECT_EQ(script.lastText(), QStringLiteral("重新计算完成！"));
  // The registry builds the dialog from the invoice window that opens it, and only from one.
  std::unique_ptr<QDialog> js(CreateRegisteredForm(QStringLiteral("TF_Fpcg_Js"), &f));
  ASSERT_TRUE(js);
  EXPECT_EQ(js->objectName(), QStringLiteral("TF_Fpcg_Js"));
  EXPECT_EQ(CreateRegisteredForm(QStringLiteral("TF_Fpcg_Js"), nullptr), nullptr);
  EXPECT_DOUBLE_EQ(f.gridFpHz->value(0, QStringLiteral("wfje")).toDouble(), 50);
  expectChecked();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
  QDir().mkpath(dir);
  f.resize(1366, 700);
  EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/fpcg_hzb.png")));
}

TEST_F(InvoiceForms, SalesDocumentIsViewedAfterThePrintFormatChoice) {
  // This row is on the customer side (fp_type kh). The fixture's supplier row lies in the same
  // table, yet the sales window must show one row only.
  posting::InsertRow("tzb_fpdjb", {{"gl_djh", QStringLiteral("XS00000010001")}, {"fp_type", QStringLiteral("kh")},
                                   {"fp_ghskh", QStringLiteral("C1")}, {"fp_rq", today}, {"fp_djlx", QStringLiteral("XS")},
                                   {"fp_yfje", 20}, {"fp_kpje", 0}, {"fp_qcje", 0}, {"fp_check", 1},
                                   {"u_sn", QStringLiteral("100001")}});
  RecalcInvoiceBalances(QStringLiteral("C1"), QStringLiteral("kh"), today);
  // This setting makes viewing a sales document ask for the print format first.
  Session().ChooseSalesPrintFormat = QStringLiteral("1");
  useTemplates({QStringLiteral("spxs")});
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(QStringLiteral("TF_Fpxs"), nullptr));
  auto& f = *static_cast<TInvoiceForm*>(dlg.get());
  f.FormActivate();
  f.tabs->setCurrentIndex(1);
  ASSERT_EQ(f.gridFp->rowCount(), 1);
  QStringList opened;
  {
    ScopedModalRunner run([&](QDialog* d) {
      opened << d->objectName();
      // Rejected plays a user who closes the choice without taking a format.
      return int(QDialog::Rejected);
    });
    printedTexts([&] { f.btnChaKanClick(); });
  }
  // Comparing the whole list also proves that no second dialog opened after the choice was turned
  // down.
  EXPECT_EQ(opened, QStringList{QStringLiteral("F_PrinSele")});
  // A choice left in the session could carry over to the next print, so it must be empty again.
  EXPECT_TRUE(Session().PrintChoiceKind.isEmpty());
}

}  // namespace
