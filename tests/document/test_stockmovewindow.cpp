// The goods-issue and stock-in window offscreen with scripted dialogs, run for both sides:
// the partner panel, the floating barcode panel, the right-click menus, the staging picker,
// the lines under the query's summary and the direct print of a draft.
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "document/partnerpanel.h"
#include "document/stockmovefixture.h"
#include "document/stockmovepicker.h"
#include "document/stockmoveprint.h"
#include "document/stockmovewindow.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct WindowSide {
  const char* name;
  const TStockMoveSide& (*side)();
};

void Press(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// The action with the caption anywhere in the menu and its submenus.
QAction* Item(QMenu& m, const QString& text) {
  for (QAction* a : m.actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* s = Item(*a->menu(), text)) return s;
  }
  return nullptr;
}

// The partner of the source document on the entry tab: the picker offers its lines.
void ChoosePartner(TStockMoveWindow& w) {
  const QString sn = w.side.direction < 0 ? QStringLiteral("K1") : QStringLiteral("S1");
  for (int i = 0; i < w.comPartner->count(); ++i)
    if (ComboItemKey(w.comPartner, i) == sn) w.comPartner->setCurrentIndex(i);
}

// The line editor of a source line: the quantity typed and OK pressed.
int TypeQuantity(QDialog* d, const QString& qty) {
  d->findChildren<QLineEdit*>().first()->setText(qty);
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("确定(F5)")) b->click();
  return d->result();
}

class StockMoveWindow : public ::testing::TestWithParam<WindowSide> {
protected:
  PostingDb db;
  const TStockMoveSide& s = GetParam().side();
  QString source;
  bool issue() const { return s.direction < 0; }

  void SetUp() override {
    source = SeedAwaitingSource(db, s, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 1, 50);
    Session().ApproveOnSave = QStringLiteral("0");
    Session().NoPrintBeforeSave = QStringLiteral("0");
    Session().DoubleClickPicks = QStringLiteral("0");
    ExecSql("update " + s.srcLines + " set g_sptm='6901'");
  }
  QString lineQty() { return Text("select group_concat(" + s.qty + ") from " + s.lines); }
  std::unique_ptr<QMenu> menuOf(TDataGrid* grid, int row) {
    auto m = std::make_unique<QMenu>();
    grid->onContextMenu(*m, row);
    return m;
  }
  QString artifact(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir + '/' + name;
  }
};

TEST_P(StockMoveWindow, PartnerPanelFiltersAndFillsThePartner) {
  const QString other = issue() ? QStringLiteral("K2") : QStringLiteral("S2");
  if (issue()) db.addCustomer(other, QStringLiteral("丙商店"));
  else db.addSupplier(other, QStringLiteral("丙商店"));
  ExecSql("update tzb_khxx set kt_sn='1000'");  // the customer list shows customers of a type
  TStockMoveWindow w(s, QStringLiteral("W"));
  w.show();
  QLineEdit* typed = w.comPartner->lineEdit();
  // Typing filters the panel; characters that must not reach a search are dropped.
  typed->setText(QStringLiteral("丙'"));
  Q_EMIT typed->textEdited(typed->text());
  EXPECT_EQ(typed->text(), "丙");
  ASSERT_FALSE(w.partnerPanel->isHidden());
  ASSERT_EQ(w.partnerPanel->grid->shownRows().size(), 1u);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(artifact(s.kind == QLatin1String("CK") ? "spck_partner.png" : "cgrk_partner.png")));
  Press(&w, Qt::Key_F5);
  EXPECT_TRUE(w.partnerPanel->isHidden());
  EXPECT_EQ(ComboItemKey(w.comPartner, w.comPartner->currentIndex()), other);
  EXPECT_EQ(issue() ? Session().PickedCustomerSn : Session().PickSupplierSn, other);
  EXPECT_TRUE(w.isVisible());

  // The list button shows every partner; Esc only hides the panel and keeps the partner.
  w.btnSeleGhs->click();
  EXPECT_GE(w.partnerPanel->grid->shownRows().size(), 2u);
  typed->setText(QStringLiteral("xyz"));
  Press(&w, Qt::Key_Escape);
  EXPECT_TRUE(w.partnerPanel->isHidden());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.comPartner->currentText(), "丙商店");
  w.hide();
}

TEST_P(StockMoveWindow, BarcodePanelAddsAnOpenLineAndCanOpenTheEditor) {
  TStockMoveWindow w(s, QStringLiteral("W"));
  ASSERT_FALSE(w.RzPanel_Tm->isHidden());
  w.RzPanel_Tm->actOpenEditor->setChecked(true);
  int editors = 0;
  {
    ScopedModalRunner run([&](QDialog* d) {
      ++editors;
      return TypeQuantity(d, QStringLiteral("4"));
    });
    w.tSptm->setText(QStringLiteral("6901"));
    Press(w.tSptm, Qt::Key_Return);
  }
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(lineQty(), "4");
  EXPECT_EQ(Text("select " + s.sourceRef + " from " + s.lines), source);
  EXPECT_TRUE(w.tSptm->text().isEmpty());
  // The partner stays fixed while the draft has lines.
  EXPECT_FALSE(w.btnSeleGhs->isEnabled());
}

TEST_P(StockMoveWindow, MenusActOnTheDraftAndThePendingDocuments) {
  TStockMoveWindow w(s, QStringLiteral("W"));
  {
    auto m = menuOf(w.cxGridView, -1);
    EXPECT_TRUE(Item(*m, "新增商品(&V)")->isEnabled());
    EXPECT_FALSE(Item(*m, "修改商品(&W)")->isEnabled());
    EXPECT_FALSE(Item(*m, "打印单据(&Y)")->isEnabled());
  }
  w.scanBarcode(QStringLiteral("6901"));
  {
    auto m = menuOf(w.cxGridView, 0);
    EXPECT_TRUE(Item(*m, "打印单据(&Y)")->isEnabled());
    DialogScript d;
    d.answer(MsgResult::Yes);
    Item(*m, "删除商品(&X)")->trigger();
  }
  EXPECT_EQ(w.cxGridView->rowCount(), 0);
  Item(*menuOf(w.cxGridView, -1), "隐藏条码输入面板(&Z)")->trigger();
  EXPECT_TRUE(w.RzPanel_Tm->isHidden());
  Item(*menuOf(w.cxGridView, -1), "显示条码输入面板(&Z)")->trigger();
  EXPECT_FALSE(w.RzPanel_Tm->isHidden());

  w.scanBarcode(QStringLiteral("6901"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    w.btnOKClick();
  }
  w.cxPage->setCurrentIndex(1);
  ASSERT_EQ(w.cxGrid2View->rowCount(), 1);
  EXPECT_TRUE(Item(*menuOf(w.cxGrid3View, 0), "删除商品 (&Z)")->isEnabled());
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    Item(*menuOf(w.cxGrid2View, 0), "单据审核(&W)")->trigger();
  }
  EXPECT_EQ(Text("select " + s.status + " from " + s.header), "1");
  EXPECT_EQ(w.cxGrid2View->rowCount(), 0);
}

// Picked: one row through the line editor into the staging, corrected there, written on OK.
TEST_P(StockMoveWindow, PickerStagesCorrectsAndTransfers) {
  TStockMoveWindow w(s, QStringLiteral("W"));
  ChoosePartner(w);
  int editors = 0;
  {
    ScopedModalRunner run([&](QDialog* d) -> int {
      auto* p = dynamic_cast<TStockMovePicker*>(d);
      if (!p) {
        ++editors;
        return TypeQuantity(d, QStringLiteral("6"));
      }
      p->show();
      EXPECT_FALSE(p->btnZdrk->isHidden());  // empty draft, nothing staged
      EXPECT_EQ(p->gridGoods->rowCount(), 1);
      // Typing filters the list on code, name, short code, model and barcode.
      for (const auto& [typed, shown] : {std::pair{"无此", 0u}, std::pair{"69'01", 1u}, std::pair{"", 1u}}) {
        p->tkey->setText(QString::fromUtf8(typed));
        Q_EMIT p->tkey->textEdited(p->tkey->text());
        EXPECT_EQ(p->gridGoods->shownRows().size(), shown) << typed;
      }
      p->gridGoods->setCurrentRow(0);
      p->btnSeleClick();
      EXPECT_EQ(Num("select ts_sl from tzb_tempspxf2"), 6);
      EXPECT_TRUE(p->btnZdrk->isHidden());
      {
        DialogScript msg;
        p->btnSeleClick();
        EXPECT_TRUE(msg.lastText().contains("不能重复添加")) << msg.lastText().toStdString();
        p->gridStaged->onCellEdited(0, "ts_sl", "11");
        EXPECT_TRUE(msg.lastText().contains("不能大于")) << msg.lastText().toStdString();
      }
      p->gridStaged->onCellEdited(0, "ts_sl", "7");
      EXPECT_EQ(Num("select ts_sl from tzb_tempspxf2"), 7);
      EXPECT_EQ(lineQty(), "");  // nothing written before OK
      p->btnOKClick();
      return p->result();
    });
    w.btnAddOldClick();
  }
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(lineQty(), "7");
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
  EXPECT_EQ(w.cxGridView->rowCount(), 1);
}

// The class page lists the open lines of the chosen class; the whole take writes every rest.
TEST_P(StockMoveWindow, PickerClassPageAndWholeTake) {
  ExecSql("insert into tzb_goodsclass (gc_name, gc_pid, gc_cid, gc_sn, gc_key) values ('五金', 1, 3, '2000', 3)");
  ExecSql("update tzb_goods set gc_sn='2000' where g_sn='G1'");
  TStockMoveWindow w(s, QStringLiteral("W"));
  ChoosePartner(w);
  {
    ScopedModalRunner run([&](QDialog* d) -> int {
      auto* p = dynamic_cast<TStockMovePicker*>(d);
      p->show();
      p->classes.tabs->setCurrentIndex(1);
      EXPECT_EQ(p->classes.tree->currentItem()->text(0), "默认类别");
      EXPECT_EQ(p->gridGoods->rowCount(), 0);
      p->classes.tree->setCurrentItem(p->classes.tree->findItems("五金", Qt::MatchExactly | Qt::MatchRecursive).first());
      EXPECT_EQ(p->gridGoods->rowCount(), 1);
      p->gridGoods->setCurrentRow(0);
      p->btnZdrkClick();
      return p->result();
    });
    w.btnAddOldClick();
  }
  EXPECT_EQ(lineQty(), "10");
  EXPECT_EQ(w.cxGridView->rowCount(), 1);
}

TEST_P(StockMoveWindow, SummaryListsTheLinesOfThePickedGoods) {
  ASSERT_TRUE(InstallStockMoveTemplates(s));
  const qint64 link = qint64(Num("select id2 from " + s.srcLines));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  for (const QString no : {s.kind + "1", s.kind + "2"}) {
    ASSERT_EQ(AddStockMoveLine(s, no, link, 3, "admin", today), "");
    ASSERT_EQ(SaveStockMoveHeader(s, {no, "100001", issue() ? "K1" : "S1", "100001", today, {}}, "admin"), "");
    ASSERT_EQ(ApproveStockMove(s, no, "admin"), "");
  }
  TStockMoveWindow w(s, QStringLiteral("W"));
  w.cxPage->setCurrentIndex(2);
  w.rHzb->setChecked(true);
  ASSERT_EQ(w.cxGrid21View->rowCount(), 1);
  EXPECT_EQ(w.cxGrid21View->value(0, "moved").toDouble(), 6);
  EXPECT_EQ(w.lGoodsName->text(), "螺丝");
  ASSERT_EQ(w.cxGrid22View->rowCount(), 2);
  EXPECT_EQ(w.cxGrid22View->value(1, "gl_djh").toString(), s.kind + "2");
  // "查看单据" shows the document of the chosen line under the summary.
  QString previewed;
  SetReportViewer([&](TReport& r) { previewed = r.variable("jhDate"); });
  w.cxGrid22View->setCurrentRow(1);
  w.cxGrid22View->onDoubleClick(1);
  SetReportViewer({});
  EXPECT_EQ(previewed, today);
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());
}

TEST_P(StockMoveWindow, DraftPrintsToTheChosenPrinterOnly) {
  ASSERT_TRUE(InstallStockMoveTemplates(s));
  TStockMoveWindow w(s, QStringLiteral("W"));
  w.scanBarcode(QStringLiteral("6901"));
  ASSERT_EQ(w.cxGridView->rowCount(), 1);
  const QString pdf = artifact("print_draft_" + s.kind + ".pdf");
  QFile::remove(pdf);
  int printed = 0;
  QString warehouse, printer;
  SetReportPrinter([&](TReport& r) {
    ++printed;
    warehouse = r.variable("ckName");
    r.exportPdf(pdf);
  });
  {
    DialogScript d;
    d.choose(QString());  // the printer dialog cancelled
    w.printDraft();
    d.choose(QStringLiteral("办公室打印机"));
    w.printDraft();
  }
  SetReportPrinter({});
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(warehouse, w.comCk->currentText());
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());
  EXPECT_EQ(w.cxGridView->rowCount(), 1);  // the draft stays
  Session().NoPrintBeforeSave = QStringLiteral("1");
  w.updateBottomJe();
  EXPECT_TRUE(w.btnPrin->isHidden());
  w.printDraft();  // no printer is even asked for
}

// Two more windows of the operator start from the number the first saves its draft under (as
// windows of the same operator name on another workstation do: this program keeps the numbers
// apart only among its own windows): they never count, move or add to that document's lines.
// Their date change and scan take numbers of their own, and their save finds no draft.
TEST_P(StockMoveWindow, OtherWindowsOfTheOperatorLeaveASavedDocumentAlone) {
  TStockMoveWindow a(s, QStringLiteral("W")), b(s, QStringLiteral("W")), c(s, QStringLiteral("W"));
  const QString n = a.shownNumber();
  ASSERT_NE(b.shownNumber(), n);  // this program's own windows never share one
  b.jsn->setText(n);
  c.jsn->setText(n);
  a.scanBarcode(QStringLiteral("6901"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    a.btnOKClick();
  }
  ASSERT_EQ(RowCount(s.header, "gl_djh=?", {n}), 1);
  const auto savedLines = [&] { return RowCount(s.lines, "gl_djh=?", {n}); };
  ASSERT_EQ(savedLines(), 1);

  b.openGridViewData();
  EXPECT_EQ(b.cxGridView->rowCount(), 0);
  b.dateCg->setDate(QDate::currentDate().addDays(-1));
  EXPECT_NE(b.shownNumber(), n);
  EXPECT_EQ(savedLines(), 1);
  {
    DialogScript d;
    c.scanBarcode(QStringLiteral("6901"));
    EXPECT_EQ(d.lastText(), "");
  }
  EXPECT_NE(c.shownNumber(), n);
  EXPECT_EQ(RowCount(s.lines, "gl_djh=?", {c.shownNumber()}), 1);
  EXPECT_EQ(savedLines(), 1);
  // The draft saved meanwhile is not saved twice (the grid of a window that still shows it).
  {
    DialogScript d;
    EXPECT_EQ(SaveStockMoveHeader(s, {n, "100001", issue() ? "K1" : "S1", "100001", a.dateCg->dateText(), {}}, "admin"),
              "单据中没有业务发生，不能保存！");
  }
  EXPECT_EQ(RowCount(s.header, "gl_djh=?", {n}), 1);
  // Closing without saving deletes only the window's own draft.
  {
    DialogScript d;
    d.answer(MsgResult::No);
    c.reject();
  }
  EXPECT_EQ(savedLines(), 1);
  EXPECT_EQ(RowCount(s.lines), 1);
  ASSERT_EQ(ApproveStockMove(s, n, "admin"), "");
  EXPECT_EQ(Num("select " + s.srcDone + " from " + s.srcLines), 1);
  EXPECT_EQ(CheckLedgers(LedgerCheckOptions{2, 2, 2, false}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Sides, StockMoveWindow,
                         ::testing::Values(WindowSide{"Issue", GoodsIssueSide}, WindowSide{"StockIn", StockInSide}),
                         [](const auto& i) { return std::string(i.param.name); });

// Picked whole rests beyond the stock: the picker refuses and closes with nothing staged.
TEST(StockMoveIssuePicker, DirectAddBeyondTheStockClosesThePicker) {
  PostingDb db;
  SeedAwaitingSource(db, GoodsIssueSide(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 1, 50);
  ExecSql("update tzb_kcsp set kc_sl=5");  // 5 left, the sale's rest is 10
  Session().DoubleClickPicks = QStringLiteral("1");
  TStockMoveWindow w(GoodsIssueSide(), QStringLiteral("W"));
  ChoosePartner(w);
  int result = -1;
  {
    DialogScript d;
    ScopedModalRunner run([&](QDialog* dlg) -> int {
      auto* p = dynamic_cast<TStockMovePicker*>(dlg);
      p->show();
      p->gridGoods->onDoubleClick(0);
      EXPECT_EQ(d.lastText(), "出库数量不能大于库存数量！");
      result = p->result();
      return result;
    });
    w.btnAddOldClick();
  }
  EXPECT_EQ(result, int(QDialog::Rejected));
  EXPECT_EQ(Num("select count(*) from tzb_tempspxf2"), 0);
  EXPECT_EQ(Num("select count(*) from tzb_cksp"), 0);
}

}  // namespace
