// The current stock windows offscreen: red rows, the search dialog's one-query filters, a
// saved layout that cannot show a hidden price, the history and goods tabs, the top-bar
// variant; pictures of the first two tabs.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "forms/formhost.h"
#include "inventory/invfixture.h"
#include "inventory/kccxform.h"
#include "inventory/register.h"
#include "inventory/stockcheckforms.h"
#include "platform/datagrid.h"
#include "shell/mainform.h"
#include "platform/gridlayout.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class StockWindow : public ::testing::Test {
protected:
  InventoryDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = s.CanSeeSalePrice = true;
    db.openingStock("G1", W2, "2025-01-02", 50, 5);
    ExecSql("update tzb_goods set g_zdkc=2 where g_sn='G2'");  // 1 in stock: red
    ExecSql("update tzb_goods set g_zdkc=50 where g_sn='G3'");  // exactly the minimum: not red
    for (int i = 4; i <= 30; ++i) {  // enough goods for a full window
      const QString sn = QStringLiteral("G%1").arg(i);
      db.addGoods(sn, QStringLiteral("六角螺母 M%1").arg(i), 1.5);
      ExecSql("update tzb_goods set g_sj=3.8, gg_name='M' || ?, color_name='本色', gc_sn='1000' where g_sn=?", {i, sn});
      db.openingStock(sn, W1, "2025-01-03", i * 7, 1.5);
    }
  }
  static QString codes(const TDataGrid* g) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->value(r, QStringLiteral("g_sn")).toString();
    return out.mid(0, 4).join(' ');
  }
  static QString shots() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
};

}  // namespace

TEST_F(StockWindow, RedRowsSearchDialogAndTabs) {
  RegisterInventoryForms();
  std::unique_ptr<QDialog> d(CreateRegisteredForm("TF_Kccx", nullptr));
  auto* f = dynamic_cast<TF_Kccx*>(d.get());
  ASSERT_TRUE(f);
  f->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f->comCk->currentText(), "所有仓库");
  EXPECT_EQ(f->cxGrid1View->rowCount(), 30);
  EXPECT_EQ(codes(f->cxGrid1View), "G1 G10 G11 G12");
  // Red across the row below the minimum stock, not at it.
  const auto colour = [f](const QString& goods) {
    for (int r = 0; r < f->cxGrid1View->rowCount(); ++r)
      if (f->cxGrid1View->value(r, QStringLiteral("g_sn")).toString() == goods)
        return f->cxGrid1View->cellTextColor(r, QStringLiteral("g_name"), {});
    return QColor();
  };
  EXPECT_EQ(colour("G2"), QColor(Qt::red));
  EXPECT_FALSE(colour("G3").isValid());
  EXPECT_FALSE(f->cxGrid1View->columnByField("kczsl")->visible());  // no separate receipt or issue
  EXPECT_EQ(f->cxGrid1View->footerText("g_name"), "30");
  ASSERT_TRUE(f->grab().save(shots() + "/kccx.png"));

  // The dialog's warehouse and comparison act on its one query.
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* c = dynamic_cast<TF_Kccx_Cx*>(dlg);
      if (!c) return 0;
      c->FormActivate();
      c->comCk->setCurrentKey(W2);
      c->comKc->setCurrentText(">=");
      c->tkc->setText("50");
      c->btnOkClick();
      return 1;
    });
    f->btn_CzClick();
  }
  EXPECT_EQ(f->comCk->currentKey(), W2);
  EXPECT_EQ(codes(f->cxGrid1View), "G1");
  f->btnCx1Click();  // the next query has no dialog filter
  EXPECT_EQ(f->cxGrid1View->rowCount(), 1);
  f->btn_AllClick();
  EXPECT_EQ(f->cxGrid1View->rowCount(), 30);

  // The class panel limits the list to a class.
  f->RzPanel_GClass->tree->setCurrentItem(f->RzPanel_GClass->tree->topLevelItem(0)->child(0));
  f->RzPanel_GClass->btnOKClick();
  EXPECT_EQ(f->tsplb->text(), "默认类别");
  EXPECT_EQ(f->cxGrid1View->rowCount(), 29);  // G3 is of another class

  // History tab: the date before the second warehouse received anything.
  f->cxPage->setCurrentIndex(1);
  f->comCk2->setCurrentKey(W2);
  f->tdate1->setDate(QDate(2025, 1, 1));
  f->btnSearch1Click();
  EXPECT_EQ(f->cxGrid2View->rowCount(), 0);
  f->tdate1->setDate(QDate(2025, 1, 2));
  f->btnSearch1Click();
  EXPECT_EQ(codes(f->cxGrid2View), "G1");
  f->comCk2->setCurrentKey(W1);
  ASSERT_TRUE(f->grab().save(shots() + "/kccx_history.png"));

  // Goods tab: the class tree and the search box filter on the screen.
  f->cxPage->setCurrentIndex(2);
  EXPECT_EQ(f->cxGrid3View->rowCount(), 30);
  f->tbm->setText("m2");
  EXPECT_EQ(f->cxGrid3View->shownRows().size(), 10u);  // M20 … M29
  f->tbm->clear();
  f->tlb->setText("MR");
  f->tlbKeyUp();
  EXPECT_EQ(f->DBTreeView1->currentItem()->text(0), "默认类别");
  EXPECT_EQ(f->cxGrid3View->shownRows().size(), 29u);
}

TEST_F(StockWindow, ASavedLayoutNeverShowsAHiddenPrice) {
  {
    TF_Kccx f;
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.cxGrid1View->columnByField("cbjj")->visible());
    DialogScript s;  // "布局调整成功！"
    SaveGridLayout("kccx", *f.cxGrid1View, ProgramPath("Layout"));
  }
  Session().CanSeeCostPrice = false;
  TF_Kccx f;
  f.show();
  QCoreApplication::processEvents();
  for (const char* col : {"cbjj", "kczje", "g_scjj"}) EXPECT_FALSE(f.cxGrid1View->columnByField(col)->visible()) << col;
  EXPECT_TRUE(f.cxGrid1View->columnByField("xszje")->visible());
  EXPECT_FALSE(f.btn_Prin->isEnabled());
}

TEST_F(StockWindow, TheTopBarVariantAndThePrint) {
  TF_Kccx2 f;
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.cxGrid1View->rowCount(), 30);
  EXPECT_DOUBLE_EQ(f.cxGrid1View->summaryValue("kcsl").toDouble(), 150 + 1 + 50 + (4 + 30) * 27 / 2 * 7);
  f.chk0->click();
  f.comCk->setCurrentKey(W2);
  EXPECT_EQ(codes(f.cxGrid1View), "G1");
  ASSERT_TRUE(CopyTemplate("kccx2"));
  QStringList seen;
  SetReportViewer([&](TReport& r) {
    seen << r.variable("ckName") << r.variable("splb") << QString::number(r.hasDataset(kPrintDataset))
         << QString::number(r.pageCount());
  });
  f.btn_PrinClick();
  SetReportViewer({});
  EXPECT_EQ(seen, (QStringList{"配料仓库", "所有类别", "1", "1"}));
}

TEST_F(StockWindow, TheMainWindowOpensTheStockWindows) {
  RegisterInventoryForms();
  TF_MainForm main;
  QStringList opened;
  ScopedModalRunner run([&](QDialog* d) {
    opened << d->objectName();
    return 0;
  });
  // Current stock from the purchase, inventory and production pages, the reduced variant from
  // the top bar, the transfer from the inventory and production pages.
  for (const char* b : {"btn_Menu1_Btn5", "btn_Menu3_Btn5", "img_Menu7_Cangku", "btn_Kccx", "btn_Menu3_Btn1"})
    main.ButtonClick(QString::fromLatin1(b));
  EXPECT_EQ(opened, (QStringList{"F_Kccx", "F_Kccx", "F_Kccx", "F_Kccx2", "F_Kcdb"}));
  EXPECT_EQ(main.keptForm("TF_Kccx"), main.keptForm("TF_Kccx"));
  EXPECT_NE(main.keptForm("TF_Kcdb"), nullptr);
}

TEST_F(StockWindow, TheAverageDialogIsFilledFromTheRowAndTheListFollowsIt) {
  RegisterInventoryForms();
  TF_Kccx f;
  f.show();
  QCoreApplication::processEvents();
  f.comCk->setCurrentKey(W2);
  f.btnCx1Click();
  ASSERT_EQ(codes(f.cxGrid1View), "G1");
  QStringList seen;
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* jj = dynamic_cast<TF_Kccx_Jj*>(dlg);
      if (!jj) return 0;
      seen << jj->gsn->text() << jj->gkc->text() << jj->gbz->text() << jj->RSN->text()
           << QString::number(jj->txjj->value());
      jj->txjj->setValue(6.5);
      jj->btnOKClick();
      return int(jj->result());
    });
    f.btn_XgjjClick();
  }
  EXPECT_EQ(seen, (QStringList{"G1", f.comCk->currentText(), "5.00", W2, "5"}));
  EXPECT_DOUBLE_EQ(f.cxGrid1View->currentValue("cbjj").toDouble(), 6.5);
  EXPECT_EQ(f.cxGrid1View->currentValue("g_sn").toString(), "G1");
}
