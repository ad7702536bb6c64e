// The sales order window offscreen: an order scanned, saved and approved on its pending tab,
// found, voided and its approval cancelled on the query tab; the header change dialog; the
// sales window's "导入订单" filling the sale from an order; pictures of the windows.
#include <gtest/gtest.h>

#include "base/lookups.h"
#include "document/docnumber.h"
#include "base/progdir.h"
#include "forms/formhost.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "sales/salesfixture.h"
#include "sales/spdd.h"
#include "sales/spddmodi.h"
#include "sales/spxssele.h"
#include "document/docwidgets.h"
#include "sales/xsdd.h"
#include "sales/xsddimportform.h"
#include "forms/pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QToolButton>
#include <QPushButton>
#include <QFrame>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class SpddForm : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override {
    db.prepareWindow();
    TSessionState& s = Session();
    s.SalesOrdersEnabled = "1";
    s.CanChangeDocDate = true;
    s.FontSize = 10;
    s.TaxInclusiveEnabled = "1";
    s.DiscountEnabled = "1";
    ExecSql("update tzb_goods set gg_name='M6×20', color_name='本色' where g_sn='G1'");
  }

  // Scans the codes into the window's entry tab and saves with the confirmation answered Yes.
  static QString saveScanned(TF_Spdd& f, std::initializer_list<const char*> codes) {
    for (const char* c : codes) f.tSptmEnter(QString::fromUtf8(c));
    const QString no = f.shownNumber();
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
    return no;
  }

  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
};

TEST_F(SpddForm, AnOrderFromScanToApprovalVoidAndCancel) {
  TF_Spdd f;
  f.show();
  f.tnote->setText("月底交货");
  const QString no = saveScanned(f, {"6901", "6901", "6902"});
  EXPECT_EQ(Num("select ls_status from tzb_xsd where gl_djh=?", {no}), 0);
  EXPECT_EQ(Text("select ls_note from tzb_xsd where gl_djh=?", {no}), "月底交货");
  EXPECT_NE(f.shownNumber(), no);  // a new order after the save
  EXPECT_EQ(f.cxGridView->rowCount(), 0);

  f.pages->setCurrentIndex(1);  // lists the pending orders
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 3);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRCheckClick();
  }
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and id2=id and ls_cksl=0", {no}), 3);

  f.pages->setCurrentIndex(2);
  ASSERT_EQ(f.cxGrid31->rowCount(), 1);
  EXPECT_EQ(f.cxGrid32->rowCount(), 3);
  EXPECT_DOUBLE_EQ(f.cxGrid32->value(0, "dsl").toDouble(), 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRZfClick();
  }
  EXPECT_EQ(f.cxGrid31->rowCount(), 0);  // void orders are hidden
  f.chkZf->setChecked(true);
  f.btnSearch3Click();
  ASSERT_EQ(f.cxGrid31->rowCount(), 1);
  {
    DialogScript d;
    f.rMxb->setChecked(true);
    EXPECT_EQ(f.cxGrid33->rowCount(), 3);
    f.btn_UnChkClick();
    EXPECT_EQ(d.lastText(), "取消审核操作只能在“单据表”进行。");
    f.rDjb->setChecked(true);
    d.answer(MsgResult::Yes);
    f.btn_UnChkClick();
  }
  EXPECT_EQ(Num("select ls_status from tzb_xsd where gl_djh=?", {no}), 0);
  f.pages->setCurrentIndex(1);
  EXPECT_EQ(f.cxGrid2View->rowCount(), 1);
  f.hide();
}

TEST_F(SpddForm, HeaderChangeDialogMovesTheOrderToTheNewDate) {
  TF_Spdd f;
  f.show();
  const QString no = saveScanned(f, {"6901"});
  Session().PassedDocNo = no;
  TF_Spdd_Modi m;
  m.show();
  EXPECT_EQ(m.gldjh->text(), no);
  m.dateCg->setDate(QDate::currentDate().addDays(-1));
  EXPECT_NE(m.gldjh->text(), no);
  m.tnote->setPlainText("改期");
  m.btnSaveClick();
  ASSERT_FALSE(m.savedNumber().isEmpty());
  EXPECT_NE(m.savedNumber(), no);
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=?", {m.savedNumber()}), 1);
  EXPECT_EQ(Text("select ls_note from tzb_xsd where gl_djh=?", {m.savedNumber()}), "改期");
  Session().PassedDocNo.clear();
  f.hide();
}

TEST_F(SpddForm, SalesWindowImportsAWholeOrderAndTakesItsHeader) {
  RegisterSalesForms();
  Session().ApproveOnSave = "1";
  QString order;
  {
    TF_Spdd f;
    f.show();
    f.tnote->setText("加急");
    order = saveScanned(f, {"6901", "6902"});
    f.hide();
  }
  Session().ApproveOnSave = "0";
  TF_Spxs s;
  s.show();
  s.tkh->setText("别的客户");
  ScopedModalRunner run([&](QDialog* d) {
    auto* dlg = dynamic_cast<TF_Spxs_ImportDD*>(d);
    if (!dlg) return 0;
    dlg->show();  // lists this month's open orders
    EXPECT_EQ(dlg->cxGrid1->rowCount(), 1);
    EXPECT_EQ(dlg->cxGrid11->rowCount(), 2);
    dlg->btn_OK3Click();
    dlg->hide();
    return int(dlg->result());
  });
  s.btnCgdImportClick();
  EXPECT_EQ(s.cxGridView->rowCount(), 2);
  EXPECT_EQ(s.tkh->text(), "甲公司");
  EXPECT_EQ(s.tnote->text(), "加急");
  EXPECT_EQ(s.tsn2->text(), order);
  EXPECT_DOUBLE_EQ(s.tyfje->value(), 13);
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp l join tzb_xssp o on o.id2=l.id3 where l.gl_djh=?",
                {s.shownNumber()}),
            2);
  s.hide();
}

// The line view: the chosen lines are appended; choosing them again, with nothing left open,
// is refused with a message and adds nothing.
TEST_F(SpddForm, SalesWindowImportsChosenOrderLinesOnce) {
  RegisterSalesForms();
  Session().ApproveOnSave = "1";
  {
    TF_Spdd f;
    f.show();
    saveScanned(f, {"6901", "6902", "6901"});
    f.hide();
  }
  Session().ApproveOnSave = "0";
  TF_Spxs s;
  s.show();
  DialogScript d;
  ScopedModalRunner run([&](QDialog* dlg) {
    auto* i = dynamic_cast<TF_Spxs_ImportDD*>(dlg);
    if (!i) return 0;
    i->show();
    i->rMxb->setChecked(true);
    EXPECT_EQ(i->cxGrid21->rowCount(), 3);
    std::vector<int> g1;
    for (int r = 0; r < i->cxGrid21->rowCount(); ++r)
      if (i->cxGrid21->value(r, "g_sn").toString() == "G1") g1.push_back(r);
    i->cxGrid21->selectRows(g1);
    i->btn_OK3Click();
    i->hide();
    return int(i->result());
  });
  s.btnCgdImportClick();
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(s.cxGridView->rowCount(), 2);
  EXPECT_EQ(s.tsn2->text(), "");  // only a whole order fills the reference number
  s.btnCgdImportClick();
  EXPECT_FALSE(d.lastText().isEmpty());
  EXPECT_EQ(s.cxGridView->rowCount(), 2);
  s.hide();
}

TEST_F(SpddForm, RendersItsTabsToPictures) {
  Session().RetailPriceEnabled = "1";
  TF_Spdd f;
  f.show();
  saveScanned(f, {"6902"});
  for (const char* code : {"6901", "6902"}) f.tSptmEnter(code);
  QCoreApplication::processEvents();
  const QString dir = screens();
  ASSERT_TRUE(f.grab().save(dir + "/spdd.png"));
  {
    // The customer panel open and the account panel shown by the amount field.
    f.btnSeleGhsClick();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(f.tssje, &in);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.grab().save(dir + "/spdd_panels.png"));
    f.RzPanelKh->hide();
  }
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spdd_pending.png"));
  f.btnSearchGhs->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spdd_pending_customers.png"));
  f.RzPanel_Kh2->hide();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRCheckClick();
  }
  f.pages->setCurrentIndex(2);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spdd_query.png"));
  EXPECT_EQ(f.cxGrid31->rowCount(), 1);
  f.hide();
}

// A stored order previews with the template with prices, or without them for an operator who
// may not see sale prices; the draft previews with what is typed on the entry tab.
TEST_F(SpddForm, PreviewsTakeTheTemplateThePricesAllow) {
  QDir().mkpath(ProgramPath("report"));
  for (const char* t : {"xsd.qrt", "xsd2.qrt"}) {
    QFile::remove(ProgramPath(QStringLiteral("report/") + t));
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
                                QStringLiteral("../../report/") + t),
                            ProgramPath(QStringLiteral("report/") + t)));
  }
  TF_Spdd f;
  f.show();
  saveScanned(f, {"6901", "6902"});
  QString file, note, khName;
  int lines = -1;
  SetReportViewer([&](TReport& r) {
    file = QFileInfo(r.fileName()).fileName();
    note = r.variable("Note");
    khName = r.variable("khName");
    lines = F_DataModule->Q_GoodsPrin.recordCount();
  });
  for (const bool see : {true, false}) {
    SCOPED_TRACE(see);
    Session().CanSeeSalePrice = see;
    f.pages->setCurrentIndex(1);
    DialogScript d;
    f.btn_ChaKanClick();
    EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
    EXPECT_EQ(file, see ? "xsd.qrt" : "xsd2.qrt");
    EXPECT_EQ(lines, 2);
  }
  Session().CanSeeSalePrice = true;
  f.pages->setCurrentIndex(0);
  f.tSptmEnter("6902");
  f.tnote->setText("样品");
  f.btnPrin_XClick();
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(note.remove('\''), "样品");
  EXPECT_EQ(khName.remove('\''), "甲公司");
  SetReportViewer({});
  f.hide();
}

// The sales line editor on a pending order's line: no stock check (an order takes nothing
// from stock), the line and the order's amounts stored, the line kept its order's operator's,
// and delivered counted as ordered until approval.
TEST_F(SpddForm, LineEditorStoresAPendingOrderLine) {
  Session().DiscountEnabled = "1";
  Session().AllowSalePriceEdit = "1";
  TF_Spdd f;
  f.show();
  const QString no = saveScanned(f, {"6901", "6902"});
  const qint64 id = qint64(Num("select id from tzb_xssp where gl_djh=? and g_sn='G2'", {no}));
  Session().CurOperatorName = "bob";
  TSalesLineContext c;
  c.mode = SalesLineMode::Pending;
  c.kind = SalesLineKind::Order;
  c.goodsSn = "G2";
  c.warehouseSn = "100001";
  c.customerSn = "K1";
  c.date = QDate::currentDate().toString("yyyy-MM-dd");
  c.lineId = id;
  c.pendingNumber = no;
  TF_Spxs_Sele e(c);
  e.FormActivate();
  EXPECT_EQ(e.windowTitle(), "商品信息(销售订单)");
  e.tsl->setText("8");  // more than the 5 in stock
  e.tgsj->setText("4");
  DialogScript d;
  e.btnOKClick();
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(e.result(), QDialog::Accepted);
  TQuery q;
  OpenQuery(q, "select ls_sl, ls_cksl, ls_zje, a_name from tzb_xssp where id=?", {id});
  EXPECT_DOUBLE_EQ(q.num("ls_sl"), 8);
  EXPECT_DOUBLE_EQ(q.num("ls_cksl"), 8);
  EXPECT_DOUBLE_EQ(q.num("ls_zje"), 32);
  EXPECT_EQ(q.text("a_name"), "amy");
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xsd where gl_djh=?", {no}), 42);  // 10 + 32
  Session().CurOperatorName = "amy";
  f.hide();
}

// The goods picker of orders: a goods item goes through the order's line editor into the
// staging rows and from there into the order, on the entry tab and into a pending order.
TEST_F(SpddForm, GoodsPickerAddsOrderLines) {
  TF_Spdd f;
  f.show();
  QStringList editors;
  QString pick = "G1";
  ScopedModalRunner run([&](QDialog* d) {
    if (auto* e = dynamic_cast<TF_Spxs_Sele*>(d)) {
      editors << e->windowTitle();
      e->FormActivate();
      e->tsl->setText("7");  // more than the 5 G2 in stock: an order checks no stock
      e->btnOKClick();
      return int(e->result());
    }
    auto* p = dynamic_cast<TGoodsPicker*>(d);
    if (!p) return 0;
    p->show();
    p->tkey->setText(pick);
    p->btnSearchClick();
    p->gridGoods->setCurrentRow(p->gridGoods->shownRows().at(0));
    p->pickCurrent();
    p->btnOKClick();
    p->hide();
    return int(p->result());
  });
  f.btnAddOldClick();
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(editors, QStringList{"商品信息(销售订单)"});
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and g_sn='G1' and ls_sl=7 and ls_cksl=7", {f.shownNumber()}),
            1);
  const QString no = saveScanned(f, {});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  Session().CurOperatorName = "bob";
  pick = "G2";
  f.btnAddClick();
  Session().CurOperatorName = "amy";
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and g_sn='G2' and a_name='amy'", {no}), 1);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xsd where gl_djh=?", {no}), 70 + 21);
  f.hide();
}

// The customer panel's add and modify buttons open the customer windows through the form
// registry; a customer saved there is taken at once even though the list is in ascending
// order, where the newest customer is the last row.
TEST_F(SpddForm, CustomerPanelOpensTheCustomerWindows) {
  TF_Spdd f;
  f.show();
  f.btnSeleGhsClick();
  ASSERT_TRUE(f.RzPanelKh->isVisible());
  ASSERT_TRUE(f.btnKhAdd->isVisible());
  {
    DialogScript d;  // not in this build yet: said so, nothing taken
    f.FormKeyDown(Qt::Key_F8);
    EXPECT_EQ(d.lastText(), "该功能尚未包含在本版本中。");
  }
  EXPECT_EQ(Session().PickedCustomerSn, "K1");
  EXPECT_TRUE(Session().CallerModule.isEmpty());
  db.addCustomer("K0", "丙商店");  // an older one, so that the new one is not simply the last but one
  ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K0'");
  for (const char* name : {"TF_Khgl_Add", "TF_Khgl_Modi"})
    RegisterForm(name, [name](QWidget* o) -> QDialog* {
      auto* d = new QDialog(o);
      d->setObjectName(name);
      return d;
    });
  QStringList opened;
  {
    ScopedModalRunner run([&](QDialog* d) {
      opened << d->objectName() + ":" + Session().CallerModule;
      db.addCustomer("K9", "新客户");
      ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K9'");
      Session().CallerModule = "xs9";
      return 1;
    });
    f.tkey->setText("甲");
    f.filterCustomers("甲");
    f.btnKhAdd->click();
  }
  EXPECT_EQ(opened, QStringList{"TF_Khgl_Add:xs"});
  EXPECT_EQ(f.tkh->text(), "新客户");
  EXPECT_EQ(Session().PickedCustomerSn, "K9");
  EXPECT_FALSE(f.RzPanelKh->isVisible());
  EXPECT_TRUE(Session().CallerModule.isEmpty());

  f.btnSeleGhsClick();
  f.gridKh->setCurrentRow(0);
  const QString first = f.gridKh->currentValue("kh_sn").toString();
  QString handed;
  {
    ScopedModalRunner run([&](QDialog* d) {
      opened << d->objectName();
      handed = Session().DialogArgument;
      ExecSql("update tzb_khxx set kh_name='改名了' where kh_sn=?", {handed});
      return 1;
    });
    f.FormKeyDown(Qt::Key_F9);
  }
  EXPECT_EQ(opened.last(), "TF_Khgl_Modi");
  EXPECT_EQ(handed, first);
  EXPECT_EQ(f.gridKh->currentValue("kh_name").toString(), "改名了");
  UnregisterForm("TF_Khgl_Add");
  UnregisterForm("TF_Khgl_Modi");
  f.hide();
}

TEST_F(SpddForm, CustomerButtonsNeedThePartnerRight) {
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl, qtcz) values ('100002', '开单员', '1111111111111111111111', '0000')");
  Session().CurRoleSn = "100002";
  TF_Spdd f;
  f.show();
  f.btnSeleGhsClick();
  EXPECT_FALSE(f.btnKhAdd->isVisible());
  EXPECT_FALSE(f.btnKhModi->isVisible());
  DialogScript d;
  f.FormKeyDown(Qt::Key_F8);
  f.FormKeyDown(Qt::Key_F9);
  EXPECT_TRUE(d.shown().empty());  // neither window was even looked for
  f.hide();
}

TEST_F(SpddForm, AccountPanelAndHandlerButtonFollowTheFocus) {
  ExpectEntryFocusAids<TF_Spdd>();
  TF_Spdd f;
  f.show();
  QString caller;
  bool picker = false;
  {
    ScopedModalRunner run([&](QDialog* d) {
      caller = Session().PickerCaller;
      picker = dynamic_cast<TF_User2*>(d) != nullptr;
      return 0;
    });
    f.btnUserClick();
  }
  EXPECT_TRUE(picker);
  EXPECT_EQ(caller, "spdd");
  EXPECT_TRUE(Session().PickerCaller.isEmpty());
  // The account chosen in the panel is the one the order records.
  ExecSql("insert into tzb_yhzh (yh_sn, yh_name) values ('T9', '农商行')");
  f.FormActivate();
  const int chosen = f.comYhzh->findText("农商行");
  ASSERT_GT(chosen, 0);
  f.comYhzh->setCurrentIndex(chosen);
  const QString no = saveScanned(f, {"6901"});
  EXPECT_EQ(Text("select ls_kmmc from tzb_xsd where gl_djh=?", {no}), "农商行");
  f.hide();
}

// The pending tab's customer list: typing filters it, taking a customer searches the orders
// of that customer, "查询全部客户" shows every order of the last search without searching.
TEST_F(SpddForm, PendingCustomerListFiltersTakesAndListsAll) {
  db.addCustomer("K2", "乙商行");
  ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K2'");
  TF_Spdd f;
  f.show();
  saveScanned(f, {"6901"});
  Session().PickedCustomerSn = "K2";
  f.tkh->setText("乙商行");
  saveScanned(f, {"6902"});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 2);
  f.chkKhAll->setChecked(true);
  f.tGhsName->setText("乙");
  f.tGhsName->textEdited("乙");  // as typed
  EXPECT_TRUE(f.RzPanel_Kh2->isVisible());
  EXPECT_FALSE(f.chkKhAll->isChecked());
  ASSERT_EQ(int(f.cxGrid4->shownRows().size()), 1);
  f.cxGrid4->setCurrentRow(f.cxGrid4->shownRows().front());
  f.FormKeyDown(Qt::Key_F5);
  EXPECT_EQ(f.tGhsName->text(), "乙商行");
  EXPECT_FALSE(f.RzPanel_Kh2->isVisible());
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid2View->value(0, "kh_name").toString(), "乙商行");
  f.btnSearchGhs->click();
  EXPECT_TRUE(f.RzPanel_Kh2->isVisible());
  EXPECT_EQ(int(f.cxGrid4->shownRows().size()), Q_Khxx().recordCount());
  f.FormKeyDown(Qt::Key_Escape);
  EXPECT_FALSE(f.RzPanel_Kh2->isVisible());
  EXPECT_TRUE(f.isVisible());  // Esc closed the list, not the window
  f.btnSearchGhs->click();
  f.chkKhAll->click();
  EXPECT_EQ(f.tGhsName->text(), "全部客户");
  EXPECT_FALSE(f.RzPanel_Kh2->isVisible());
  EXPECT_EQ(int(f.cxGrid2View->shownRows().size()), 1);  // not searched again
  f.btnSearch2Click();
  EXPECT_EQ(int(f.cxGrid2View->shownRows().size()), 2);
  f.hide();
}

TEST(SpddRegistration, TheMainWindowsOrderCommandFindsTheWindow) {
  RegisterSalesForms();
  EXPECT_TRUE(IsFormRegistered("TF_Spdd"));
  EXPECT_TRUE(IsFormRegistered("TF_Spdd_Modi"));
  EXPECT_TRUE(IsFormRegistered("TF_Spxs_ImportDD"));
}

}  // namespace
