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
#include "receivables/receivables.h"
#include "receivables/regsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class InvoiceForms : public RegsDb {
protected:
  InvoiceForms() {
    TSessionState& s = Session();
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.CurOperatorName = QStringLiteral("admin");
    s.ApproveOnSave = QStringLiteral("0");
    today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    posting::InsertRow("tzb_fpdjb", {{"gl_djh", QStringLiteral("CJ00000010001")}, {"fp_type", QStringLiteral("ghs")},
                                     {"fp_ghskh", QStringLiteral("S1")}, {"fp_rq", today},
                                     {"fp_djlx", QStringLiteral("CJ")}, {"fp_djtxt", QStringLiteral("采购进货单")},
                                     {"fp_yfje", 80}, {"fp_kpje", 0}, {"fp_qcje", 0}, {"fp_check", 1},
                                     {"u_sn", QStringLiteral("100001")}});
    RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), today);
    RegisterReceivablesForms();
  }
  static void expectChecked() {
    const QStringList faults = CheckLedgers();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
  QString today;
};

TEST_F(InvoiceForms, AddApproveTakeOutAndRegister) {
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(QStringLiteral("TF_Fpcg"), nullptr));
  ASSERT_TRUE(dlg);
  auto& f = *static_cast<TInvoiceForm*>(dlg.get());
  f.FormActivate();
  EXPECT_EQ(f.gridShdj->rowCount(), 0);
  DialogScript script;
  f.btnAddClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("请选择供货商！"));

  Session().PickSupplierSn = QStringLiteral("S1");
  f.tkey21->setText(QStringLiteral("王五批发"));
  {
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
  EXPECT_TRUE(script.texts().contains(QStringLiteral("开票金额不能为0！")));
  ASSERT_EQ(f.gridShdj->rowCount(), 1);
  f.btnCheckClick();
  EXPECT_EQ(f.gridShdj->rowCount(), 0);
  f.tabs->setCurrentIndex(1);
  ASSERT_EQ(f.gridFp->rowCount(), 2);
  EXPECT_DOUBLE_EQ(f.gridFp->value(1, QStringLiteral("fp_ljje")).toDouble(), 50);
  expectChecked();

  // Take the receipt out, then back in, then register its invoice.
  f.gridFp->setCurrentRow(0);
  ASSERT_EQ(f.gridFp->currentValue(QStringLiteral("gl_djh")).toString(), QStringLiteral("CJ00000010001"));
  script.answer(MsgResult::Yes);
  f.btnUnChkClick();
  ASSERT_EQ(f.gridFp->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.gridFp->value(0, QStringLiteral("fp_ljje")).toDouble(), -30);
  expectChecked();
  f.tabs->setCurrentIndex(0);
  ASSERT_EQ(f.gridShdj->rowCount(), 1);
  f.btnCheckClick();
  f.tabs->setCurrentIndex(1);
  f.gridFp->setCurrentRow(1);
  f.btnXgjjClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("只能登记采购单的发票信息！"));
  for (int r = 0; r < f.gridFp->rowCount(); ++r)
    if (f.gridFp->value(r, QStringLiteral("gl_djh")).toString().startsWith(QStringLiteral("CJ"))) f.gridFp->setCurrentRow(r);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* i = static_cast<TInvoiceDialog*>(d);
      EXPECT_DOUBLE_EQ(i->tje->value(), 80);  // preset to what is to be invoiced
      i->tje->setValue(50);
      i->btnOKClick();
      return i->result();
    });
    f.btnXgjjClick();
  }
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where fp_check<>0 order by fp_rq desc, id desc limit 1"), 0);
  expectChecked();
  useTemplates({QStringLiteral("fpcgmxb")});
  const QStringList printed = printedTexts([&] { f.btnPrinClick(1); });
  EXPECT_TRUE(printed.contains(QStringLiteral("进货发票明细表")));
  EXPECT_TRUE(printed.contains(QStringLiteral("CJ00000010001")));
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
  QDir().mkpath(dir);
  f.resize(1366, 700);
  EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/fpcg.png")));
}

}  // namespace
