// The goods stock-in window, offscreen with scripted dialogs.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/stockmovefixture.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "purchasing/cgrk.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a command whose question is answered Yes.
void Confirmed(const std::function<void()>& command) {
  DialogScript d;
  d.answer(MsgResult::Yes);
  command();
}

class Cgrk : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    SeedAwaitingSource(db, StockInSide(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    Session().ApproveOnSave = QStringLiteral("0");
    Session().CanSeeCostPrice = true;
    ExecSql(QStringLiteral("update tzb_jhsp set g_sptm='6901'"));
  }
};

TEST_F(Cgrk, ScannedLinesSavedPendingApprovedOnThePendingTab) {
  TF_Cgrk f;
  f.show();
  f.scanBarcode(QStringLiteral("6901"));
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  f.cxGridView->onCellEdited(0, "qty", "7");
  EXPECT_EQ(f.trksl->text(), "7");
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(f.grab().save(dir + "/cgrk.png"));
  Confirmed([&] { f.btnOKClick(); });
  EXPECT_EQ(Text("select rk_status from tzb_rkd"), "0");
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 0);
  f.cxPage->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/cgrk_pending.png"));
  Confirmed([&] { f.btnRChkClick(); });
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 7);
  EXPECT_EQ(Num("select jh_rksl from tzb_jhsp"), 7);
  // The rest of 3 is cancelled by an approved purchase return.
  f.cxPage->setCurrentIndex(3);
  ASSERT_EQ(f.cxGrid41View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid42View->value(0, "dsl").toDouble(), 3);
  Confirmed([&] { f.btn_QxckClick(); });
  EXPECT_EQ(Num("select th_sl from tzb_thsp"), 3);
  EXPECT_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G1'"), 7);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 7);
  f.hide();
}

}  // namespace

#include "platform/modal.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The line editor: a quantity above the receipt's rest keeps it open; a fitting one and a
// delivery day are written. The picker adds the chosen receipt line with its whole rest.
TEST_F(Cgrk, PickerAddsTheRestAndTheLineEditorChangesIt) {
  TF_Cgrk f;
  // The picker offers the receipts of the supplier chosen on the entry tab.
  f.comPartner->setCurrentIndex(f.comPartner->findText(QStringLiteral("乙工厂")));
  int shown = 0;
  {
    // One row chosen: the line editor opens on it with the whole rest; its OK stages the line
    // and the picker's OK adds it.
    ScopedModalRunner run([&](QDialog* d) {
      ++shown;
      const auto press = [d](const QString& text) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
          if (b->text() == text) b->click();
      };
      if (!d->objectName().endsWith("_Sele")) {
        d->show();
        press(QStringLiteral("加入所选商品(F8)"));
      }
      press(QStringLiteral("确定(F5)"));
      return int(d->result());
    });
    f.btnAddOldClick();
  }
  ASSERT_EQ(shown, 2);
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(Num("select rk_sl from tzb_rksp"), 10);
  {
    DialogScript d;
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* qty = dlg->findChildren<QLineEdit*>().first();
      auto* day = dlg->findChild<TDateEdit*>();
      QPushButton* ok = nullptr;
      for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("确定"))) ok = b;
      qty->setText(QStringLiteral("11"));
      ok->click();
      EXPECT_EQ(d.lastText(), "入库数量不能大于采购数量！");
      EXPECT_EQ(dlg->result(), 0);
      qty->setText(QStringLiteral("4"));
      day->setDate(QDate(2025, 3, 1));
      ok->click();
      return int(dlg->result());
    });
    f.btnModiClick(false);
  }
  EXPECT_EQ(Num("select rk_sl from tzb_rksp"), 4);
  EXPECT_EQ(Text("select t_jhrq from tzb_rksp"), "2025-03-01");
  EXPECT_EQ(f.trksl->text(), "4");
}

}  // namespace
