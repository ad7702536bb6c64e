// The sales window's header aids and its further commands offscreen: the customer panel's
// add and modify, the account panel and picker buttons, the delivery date and manufacturing
// number, the layout, new goods, the draft's export and print, the pending tab's line editor,
// export and customer panel, and the commands whose windows this build does not contain.
#include "base/lookups.h"
#include "base/progdir.h"
#include "base/textutil.h"
#include "ledger/balances.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "platform/datagrid.h"
#include "platform/excelread.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "sales/salesfixture.h"
#include "sales/spxs.h"
#include "sales/spxssele.h"
#include "sales/wxfk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The refusal text shared by the commands in the table test below. It is compared word for word,
// so a changed wording in the program has to be changed here too.
const QString kNotInBuild = QStringLiteral("该功能尚未包含在本版本中。");

// Base for the command tests. Each test gets its own prepared database, and what a test registers
// or hooks up is taken down again, so tests do not depend on the order they run in.
class SpxsCommands : public ::testing::Test {
protected:
  SalesDb db;
  void SetUp() override { db.prepareWindow(); }
  void TearDown() override {
    for (const char* f : {"TF_Khgl_Add", "TF_Khgl_Modi", "TF_Spxxgl_Add", "TF_Wxfk", "TF_Htgl_Sele"}) UnregisterForm(f);
    SetReportViewer({});
    SetReportPrinter({});
  }

  // Registers a stand-in window under the class name; the modal runner of the test acts
  // for it, recognising it by its object name.
  static void Register(const char* formClass) {
    const QString name = QString::fromLatin1(formClass);
    // The name is captured by value because the factory runs long after Register has returned. The
    // dialog gets the caller's widget as parent, which then owns it.
    RegisterForm(name, [name](QWidget* o) -> QDialog* {
      auto* d = new QDialog(o);
      d->setObjectName(name);
      return d;
    });
  }

  // Sends the focus event straight to the widget, so the handlers run without the window being
  // shown or active, which cannot be relied on offscreen. The real keyboard focus does not move.
  static void Focus(QWidget* w, QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
  }
};

// Runs the real scan-to-pay dialog behind F6: first refused on an empty draft, then opened with
// one line. The dialog is closed with Cancel, and the amount standing in it still comes back to
// the sales window.
TEST_F(SpxsCommands, F6OpensScanToPayWithTheDocumentAndTakesBackTheAmount) {
  TSessionState& s = Session();
  s.WxPayEnabled = "1";
  s.PayMerchantId = "m1";
  s.PayMerchantKey = "k1";
  s.MoneyDecimals = 2;
  SetPayWaitingForQuery(false);
  RegisterWxfk();
  TF_Spxs f;
  f.FormActivate();
  {
    DialogScript d;
    f.FormKeyDown(Qt::Key_F6);  // no lines yet
    EXPECT_EQ(d.lastText(), "单据中没有业务发生，不能收款！");
  }
  f.tSptmEnter("6901");
  QString handedNumber;
  {
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* pay = dynamic_cast<TF_Wxfk*>(dlg);
      EXPECT_NE(pay, nullptr);
      // An ASSERT cannot be used in a lambda that returns a value, so the failed cast is reported
      // by EXPECT and left by this return before the pointer is used.
      if (!pay) return int(QDialog::Rejected);
      pay->FormActivate();
      handedNumber = pay->tddh->text();
      // The scanned line makes a due of 10. Entering 80 instead means that the 80 found later in
      // the amount received can only have come from this dialog.
      pay->tzje->setValue(80);
      pay->btnCancelClick();
      return pay->result();
    });
    f.FormKeyDown(Qt::Key_F6);
  }
  EXPECT_EQ(handedNumber, f.shownNumber());
  EXPECT_DOUBLE_EQ(f.tssje->value(), 80);
  EXPECT_TRUE(s.PassedDocNo.isEmpty());
  EXPECT_TRUE(s.AuxDialogMode.isEmpty());
}

// Puts the window in a state where each command has something to work on: a saved document with a
// contract number, a draft with one line, and the pending tab open. Each command must then get as
// far as its absent window, say so once, and leave database, exchange values and form as they
// were.
TEST_F(SpxsCommands, CommandsWhoseWindowsAreNotInThisBuildSaySoAndChangeNothing) {
  TSessionState& s = Session();
  s.ContractsEnabled = "1";
  s.SalesOrdersEnabled = "1";
  s.WxPayEnabled = "1";
  s.PayMerchantId = "m1";
  s.PayMerchantKey = "k1";
  s.CanChangeDocDate = true;
  TF_Spxs f;
  f.FormActivate();
  const QString pending = SaveScanned(f, {"6901"});
  // Gives the pending document a contract directly in the table, so that the view-contract command
  // has a number to look up.
  ExecSql("update tzb_lsxsd set ht_sn='HT01' where gl_djh=?", {pending});
  f.tSptmEnter("6902");
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  const double received = f.tssje->value();
  const struct {
    const char* command;
    std::function<void()> run;
  } cases[] = {
      {"添加合同", [&] { f.btnHtClick(); }},
      {"从Excel导入商品销售单", [&] { f.btnImportClick(); }},
      {"新商品添加", [&] { f.btnAddNewClick(); }},
      {"查看合同", [&] { f.btnCkHtClick(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const QString before = DatabaseSnapshot();
    // A new script for each case starts with an empty list, so the count of one below belongs to
    // this command alone. The snapshot is taken just before it for the same reason.
    DialogScript d;
    c.run();
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.lastText(), kNotInBuild);
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // The exchange values handed to those windows do not stay behind.
  EXPECT_TRUE(s.EditMode.isEmpty());
  EXPECT_TRUE(s.CallerModule.isEmpty());
  EXPECT_TRUE(s.PassedDocNo.isEmpty());
  EXPECT_TRUE(s.AuxDialogMode.isEmpty());
  EXPECT_TRUE(s.DialogArgument.isEmpty());
  EXPECT_EQ(s.DocFormKind, "spxs");
  EXPECT_TRUE(f.LHtMsg->text().isEmpty());
  EXPECT_DOUBLE_EQ(f.tssje->value(), received);
}

TEST_F(SpxsCommands, GiftLinesGoToTheGiftLineEditor) {
  TF_Spxs f;
  f.FormActivate();
  f.tSptmEnter("6901");
  // There is no where clause: the scanned line is the only one in the table. The grid was filled
  // before this update, so it has to be loaded again before the line counts as a gift.
  ExecSql("update tzb_lsxssp set t_zp='(赠品)'");
  f.openGridViewData(f.shownNumber());
  QStringList opened;
  // Records the title and returns 0, as a cancelled dialog would. The single title expected below
  // shows that the gift editor opened and the ordinary line editor did not.
  ScopedModalRunner run([&](QDialog* dlg) {
    opened << dlg->windowTitle();
    return 0;
  });
  DialogScript d;
  f.btnModiClick();
  EXPECT_EQ(opened, QStringList({"商品信息(商品赠送)"}));
  EXPECT_TRUE(Session().PickedGoodsSn.isEmpty());
}

// "添加赠品" on both tabs opens the gift picker; the exchange values do not stay behind.
TEST_F(SpxsCommands, AddGiftOpensTheGiftPickerOnBothTabs) {
  TF_Spxs f;
  f.FormActivate();
  SaveScanned(f, {"6901"});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  QStringList opened;
  ScopedModalRunner run([&](QDialog* dlg) {
    // DocFormKind is read while the picker is open, because it is back to "spxs" once the command
    // ends. The draft button passes "spxs" and the pending tab's button "spxssh", which tells the
    // picker which document it serves.
    opened << dlg->windowTitle() + "/" + Session().DocFormKind;
    return 0;
  });
  DialogScript d;
  f.btnZpAddClick();
  f.btnZpAdd2Click();
  EXPECT_EQ(opened, QStringList({"增加商品(商品赠送)/spxs", "增加商品(商品赠送)/spxssh"}));
  EXPECT_EQ(Session().DocFormKind, "spxs");
}

TEST_F(SpxsCommands, ScanToPayHandsTheAmountOverAndTakesWhatTheDialogLeaves) {
  TSessionState& s = Session();
  s.WxPayEnabled = "1";
  s.PayMerchantId = "m1";
  s.PayMerchantKey = "k1";
  // Two decimals are what make the due of 10 arrive as "10.00" in the list compared below.
  s.MoneyDecimals = 2;
  TF_Spxs f;
  f.FormActivate();
  {
    DialogScript d;
    f.btnWxskClick();
    EXPECT_EQ(d.lastText(), "单据中没有业务发生，不能收款！");
  }
  f.tSptmEnter("6901");
  Register("TF_Wxfk");
  QStringList handed;
  ScopedModalRunner run([&](QDialog*) {
    handed << s.PassedDocNo << s.AuxDialogMode << s.ModiDateKind;
    s.AuxDialogMode = "8.5";
    return 1;
  });
  f.btnWxskClick();
  EXPECT_EQ(handed, QStringList({f.shownNumber(), "10.00", "spxs"}));
  EXPECT_DOUBLE_EQ(f.tssje->value(), 8.5);
  EXPECT_TRUE(s.PassedDocNo.isEmpty() && s.AuxDialogMode.isEmpty() && s.ModiDateKind.isEmpty());
}

// Follows a contract from its choice to the saved document. The link is written in both
// directions: the document header gets the contract number, and the contract row gets the document
// number.
TEST_F(SpxsCommands, AContractChosenIsShownAndSavedWithTheDocument) {
  Session().ContractsEnabled = "1";
  TF_Spxs f;
  f.FormActivate();
  // isHidden asks for the widget's own state. The window is not shown in this test, so isVisible
  // would be false for each of its children, whatever the settings.
  ASSERT_FALSE(f.btnHt->isHidden());
  ExecSql("insert into tzb_htgl (ht_sn) values ('HT07')");
  Register("TF_Htgl_Sele");
  QStringList modes;
  ScopedModalRunner run([&](QDialog*) {
    modes << Session().EditMode;
    // Sets the number only when none was handed in. The first click finds the argument empty and
    // gets HT07; the second finds HT07 already there, which goes with the change of mode from
    // "spddadd" to "modi".
    if (Session().DialogArgument.isEmpty()) Session().DialogArgument = "HT07";
    return 1;
  });
  f.btnHtClick();
  EXPECT_EQ(f.LHtMsg->text(), "合同编号：HT07");
  f.btnHtClick();  // a second time edits the attached contract
  EXPECT_EQ(modes, QStringList({"spddadd", "modi"}));
  const QString no = SaveScanned(f, {"6901"});
  EXPECT_EQ(QueryScalar("select ht_sn from tzb_lsxsd where gl_djh=?", {no}), "HT07");
  EXPECT_EQ(QueryScalar("select gl_djh from tzb_htgl where ht_sn='HT07'"), no);
  EXPECT_TRUE(f.LHtMsg->text().isEmpty());  // the next document starts without one
}

TEST_F(SpxsCommands, CustomerPanelAddsAndModifiesThroughThePartnerWindows) {
  TF_Spxs f;
  // The window is really shown here, because the test asks isVisible of the customer panel, and
  // that is true only when the parents are visible as well.
  f.show();
  f.btnSeleGhsClick();
  ASSERT_TRUE(f.RzPanelKh->isVisible());
  Register("TF_Khgl_Add");
  Register("TF_Khgl_Modi");
  // Cancelling the add dialog leaves the selection as it was.
  {
    ScopedModalRunner run([&](QDialog* d) {
      EXPECT_EQ(d->objectName(), "TF_Khgl_Add");
      EXPECT_EQ(Session().CallerModule, "xs");
      return 0;
    });
    f.FormKeyDown(Qt::Key_F8);
  }
  EXPECT_EQ(f.tkh->text(), "甲公司");
  EXPECT_EQ(Session().PickedCustomerSn, "K1");
  // A customer saved there is taken at once, even when what was typed hides it.
  f.tkey->setText("甲");
  // Narrows the list to names with "甲", so the customer added next, "乙商行", does not match what is
  // typed and can be taken only if the window gets past this filter.
  f.filterCustomers("甲");
  {
    ScopedModalRunner run([&](QDialog*) {
      db.addCustomer("K2", "乙商行");
      ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K2'");
      // Plays a dialog that saved a customer: the row is inserted, "xs9" is left in CallerModule
      // and 1 is returned. The runner does not set PickedCustomerSn, so the window has to find K2
      // by itself.
      Session().CallerModule = "xs9";
      return 1;
    });
    f.FormKeyDown(Qt::Key_F8);
  }
  EXPECT_EQ(f.tkh->text(), "乙商行");
  EXPECT_EQ(Session().PickedCustomerSn, "K2");
  EXPECT_TRUE(Session().CallerModule.isEmpty());
  EXPECT_EQ(f.comSx->currentIndex(), 1);
  EXPECT_FALSE(f.RzPanelKh->isVisible());
  // Modify edits the current row's customer; an attached contract keeps its place.
  Session().DialogArgument = "HT01";
  f.btnSeleGhsClick();
  // K2 is the customer picked so far. Moving to the other row shows that F9 edits the row under
  // the cursor and not the picked customer.
  f.gridKh->setCurrentRow(1);  // descending: K2, K1
  const QString edited = f.gridKh->currentValue("kh_sn").toString();
  QString handed;
  {
    ScopedModalRunner run([&](QDialog*) {
      // DialogArgument serves two purposes: it holds the contract HT01 and, during this dialog,
      // the code of the customer to edit. The window must put HT01 back afterwards, or the sale
      // would lose its contract.
      handed = Session().DialogArgument;
      ExecSql("update tzb_khxx set kh_name='甲公司（新）' where kh_sn=?", {handed});
      return 1;
    });
    f.FormKeyDown(Qt::Key_F9);
  }
  EXPECT_EQ(handed, edited);
  EXPECT_EQ(Session().DialogArgument, "HT01");
  EXPECT_EQ(f.gridKh->currentValue("kh_name").toString(), "甲公司（新）");
  f.hide();
}

TEST_F(SpxsCommands, CustomerButtonsNeedTheirRight) {
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl, qtcz) values ('100002', '开单员', '1111111111111111111111', '0000')");
  Session().CurRoleSn = "100002";
  TF_Spxs f;
  // Without showing the window, isVisible would be false for each button even with the right, and
  // the checks below would prove nothing.
  f.show();
  f.btnSeleGhsClick();
  EXPECT_FALSE(f.btnKhAdd->isVisible());
  EXPECT_FALSE(f.btnKhModi->isVisible());
  EXPECT_FALSE(f.btnAddNew->isVisible());
  Register("TF_Khgl_Add");
  bool ran = false;
  ScopedModalRunner run([&](QDialog*) {
    ran = true;
    return 0;
  });
  f.FormKeyDown(Qt::Key_F8);  // the key does not open what the button may not
  EXPECT_FALSE(ran);
  f.hide();
}

TEST_F(SpxsCommands, AccountPanelAndPickerButtonsFollowTheFocus) {
  ExpectEntryFocusAids<TF_Spxs>();
  TF_Spxs f;
  f.FormActivate();
  // The picker button beside the remark field appears when the field gets the focus and goes when
  // it loses it. The window is not shown, so the button's own hidden flag is checked.
  Focus(f.tnote, QEvent::FocusIn);
  EXPECT_FALSE(f.btnDjbz->isHidden());
  Focus(f.tnote, QEvent::FocusOut);
  EXPECT_TRUE(f.btnDjbz->isHidden());
}

TEST_F(SpxsCommands, HandlerAndRemarkPickersServeTheWindowsFields) {
  TF_Spxs f;
  f.FormActivate();
  QStringList seen;
  ScopedModalRunner run([&](QDialog* d) {
    // Each picker adds two entries, the caller and then its class. A picker of another class would
    // add only the first, so the list of four also fixes which button opens which window.
    seen << Session().PickerCaller;
    if (dynamic_cast<TF_User2*>(d)) seen << "TF_User2";
    if (dynamic_cast<TF_Djbz*>(d)) seen << "TF_Djbz";
    return 0;
  });
  f.btnUserClick();
  f.btnDjbzClick();
  EXPECT_EQ(seen, QStringList({"xs", "TF_User2", "xs", "TF_Djbz"}));
  EXPECT_TRUE(Session().PickerCaller.isEmpty());
}

// With production planning on, the window changes its title and shows two more fields. Both are
// saved with the header, then go back to their defaults for the next document: an empty number and
// the document date plus 30 days.
TEST_F(SpxsCommands, DeliveryDateAndManufacturingNumberAreSaved) {
  Session().ProductionPlanEnabled = "1";
  TF_Spxs f;
  f.FormActivate();
  EXPECT_EQ(f.lTitle->text(), "销售排单");
  EXPECT_FALSE(f.dateJh->isHidden());
  EXPECT_FALSE(f.tfdmc->isHidden());
  EXPECT_EQ(f.dateJh->date(), f.dateCg->date().addDays(30));
  f.dateJh->setDate(QDate(2027, 3, 1));
  // The blanks around the number are deliberate: the stored value must be "MO-7", so the text is
  // trimmed on saving.
  f.tfdmc->setText(" MO-7 ");
  const QString no = SaveScanned(f, {"6901"});
  EXPECT_EQ(QueryScalar("select ls_ckrq from tzb_lsxsd where gl_djh=?", {no}), "2027-03-01");
  EXPECT_EQ(QueryScalar("select ls_fdmc from tzb_lsxsd where gl_djh=?", {no}), "MO-7");
  EXPECT_TRUE(f.tfdmc->text().isEmpty());
  EXPECT_EQ(f.dateJh->date(), f.dateCg->date().addDays(30));
}

TEST_F(SpxsCommands, LayoutPlacesTheBarcodePanelAndThePendingLines) {
  TF_Spxs f;
  f.show();
  const struct {
    // Expected height of the pending lines area for each window size. The grid inside is 36 lower,
    // which gives 209 for the small window and 284 for the large one.
    int width, height, lines;
  } cases[] = {{1000, 600, 245}, {1200, 900, 320}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    f.resize(c.width, c.height);
    QCoreApplication::processEvents();
    // The barcode panel stands under the lines, never over them.
    EXPECT_EQ(f.RzPanel_Tm->parentWidget(), f.cxGridView->parentWidget());
    EXPECT_GT(f.RzPanel_Tm->y(), f.cxGridView->geometry().bottom());
    EXPECT_EQ(f.pendingLines->height(), c.lines);
    EXPECT_EQ(f.cxGrid3View->height(), c.lines - 36);
  }
  // Hidden, it gives its room to the lines.
  const int lines = f.cxGridView->height();
  f.RzPanel_Tm->hide();
  QCoreApplication::processEvents();
  EXPECT_GT(f.cxGridView->height(), lines);
  f.hide();
}

// One runner serves two dialogs in turn. The goods window comes first and leaves G9 in
// PickedGoodsSn; the line editor follows in mode "spxs_new" and decides whether a line is made.
TEST_F(SpxsCommands, NewGoodsGetALineThroughTheLineEditor) {
  Register("TF_Spxxgl_Add");
  TF_Spxs f;
  f.FormActivate();
  auto enter = [&](bool confirm) {
    ScopedModalRunner run([&](QDialog* d) {
      if (d->objectName() == "TF_Spxxgl_Add") {
        // The runner plays the goods window twice, once for the cancelled round and once for the
        // confirmed one. The check keeps the second round from inserting G9 again.
        if (RowCount("tzb_goods", "g_sn='G9'") == 0) {
          db.addGoods("G9", "垫片", 1);
          ExecSql("update tzb_goods set g_sj=4, g_jy=0 where g_sn='G9'");
        }
        Session().PickedGoodsSn = "G9";
        return 1;
      }
      auto* e = dynamic_cast<TF_Spxs_Sele*>(d);
      EXPECT_NE(e, nullptr);
      EXPECT_EQ(Session().EditMode, "spxs_new");
      if (!e || !confirm) return 0;
      e->FormActivate();
      e->tsl->setText("3");
      e->btnOKClick();
      return int(e->result());
    });
    f.btnAddNewClick();
  };
  // Cancelling the line editor does not take the new goods back: G9 stays in the goods table, and
  // only the sales line is not written.
  enter(false);
  EXPECT_EQ(RowCount("tzb_lsxssp"), 0);  // cancelled: no line
  {
    // G9 has no stock: the editor asks before a sale into negative stock.
    Session().AllowZeroStockOut = "1";
    DialogScript d;
    d.answer(MsgResult::Yes);
    enter(true);
    EXPECT_EQ(d.lastText(), "库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
  }
  EXPECT_EQ(Num("select ls_sl from tzb_lsxssp where g_sn='G9' and gl_djh=?", {f.shownNumber()}), 3);
  // Three pieces at the selling price of 4 set above make 12. The cancelled round has added
  // nothing to the due.
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 12);
  EXPECT_TRUE(Session().EditMode.isEmpty());
  EXPECT_TRUE(Session().PickedGoodsSn.isEmpty());
}

TEST_F(SpxsCommands, ExportsWriteTheGridsAsWorkbooks) {
  QTemporaryDir dir;
  TF_Spxs f;
  f.FormActivate();
  SaveScanned(f, {"6901"});
  f.tSptmEnter("6902");
  f.btnSearch2Click();
  const struct {
    const char* name;
    std::function<void()> run;
    const char* filterPart;
    // A null first cell marks the pending list, whose first column is the document number. That
    // number is known only at run time, so it is read from the grid instead.
    const char* firstCell;
  } cases[] = {{"lines", [&] { f.btnExportClick(); }, "*.xls", "G2"},
               {"pending", [&] { f.btn_ExportClick(); }, "*.xlsx", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name) + ".xls");
    DialogScript d;
    d.choose(path);
    c.run();
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_TRUE(d.shown().at(0).filter.contains(c.filterPart));
    const QString written = path + "x";  // workbooks are always written as .xlsx
    ASSERT_TRUE(QFileInfo::exists(written));
    const ExcelSheet sheet = ReadExcelSheet(written, ExcelSheetNames(written).value(0));
    ASSERT_GE(sheet.rows.size(), 1u);
    // Row 0 of the sheet as read is expected to be the first data row, so the goods code or
    // document number is compared there and not a column caption.
    if (c.firstCell)
      EXPECT_EQ(sheet.rows[0].value(0), c.firstCell);
    else
      EXPECT_EQ(sheet.rows[0].value(0), f.cxGrid2View->value(0, "gl_djh").toString());
  }
}

// Adds the report form to the command fixture, for the tests that preview or print a draft. The
// base SetUp runs first, so the template setting is made on an already prepared session.
class SpxsDraftPrint : public SpxsCommands {
protected:
  void SetUp() override {
    SpxsCommands::SetUp();
    Session().SalesTemplate = "spxs.fr3";
    QDir().mkpath(ProgramPath("report"));
    // QFile::copy does not overwrite, so a form left by an earlier run would make the copy fail. A
    // failed ASSERT in SetUp keeps the test body from running.
    QFile::remove(ProgramPath("report/spxs.qrt"));
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/spxs.qrt"),
                            ProgramPath("report/spxs.qrt")));
  }
};

// Previews one draft under both settlement modes. The due is 10 + 3 = 13 and 10 is received, so 3
// is open: mode 0 reports it as xxyh and leaves the customer's balance, mode 1 reports xxyh as 0
// and a new balance of 3.
TEST_F(SpxsDraftPrint, PreviewShowsTheValuesTypedOnTheForm) {
  TF_Spxs f;
  f.FormActivate();
  f.tSptmEnter("6901");
  f.tSptmEnter("6902");
  ASSERT_FALSE(f.btnPrin->isHidden());
  f.tkh->setText(" 甲公司 ");
  f.tnote->setText("加急");
  f.tssje->setValue(10);
  const struct {
    int mode;
    const char* xxyh;
    const char* ljqkje;
  } cases[] = {{0, "3", nullptr}, {1, "0", "3"}};  // mode 0 lets the 3 off: the balance stays
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    f.comJsfs->setCurrentIndex(c.mode);
    QHash<QString, QString> vars;
    // Starts at -1 so that a viewer that was not called can be told from a report without lines.
    int lines = -1;
    SetReportViewer([&](TReport& r) {
      // Names are stored in lower case, so the lookups below do not depend on how the report
      // spells them.
      for (const QString& n : r.variableNames()) vars.insert(n.toLower(), r.variable(n));
      // The lines must be counted inside the viewer, while the query is open. After the preview it
      // is closed, as the check after the loop confirms.
      lines = F_DataModule->Q_GoodsPrin.recordCount();
    });
    DialogScript d;
    f.btnPrin_XClick();
    EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(vars.value("khname"), "甲公司");
    EXPECT_EQ(vars.value("note"), "加急");
    EXPECT_EQ(vars.value("uname"), "张三");
    EXPECT_EQ(vars.value("kmmc"), "现金");
    EXPECT_EQ(vars.value("xxyf"), "13");
    EXPECT_EQ(vars.value("xxsf"), "10");
    EXPECT_EQ(vars.value("xxyh"), c.xxyh);
    EXPECT_EQ(vars.value("khqk"), GetPartnerBalanceNow("K1", "kh"));
    // A null entry means the balance is unchanged, so the expected value is the customer's present
    // balance, read at this point. Mode 1 expects 3, that is the open amount on top of a balance
    // of nothing.
    EXPECT_EQ(vars.value("ljqkje"), c.ljqkje ? QString(c.ljqkje) : GetPartnerBalanceNow("K1", "kh"));
    EXPECT_EQ(vars.value("yf"), MoneyToChineseUpper("13.00"));
    EXPECT_EQ(vars.value("sf"), MoneyToChineseUpper("10.00"));
    EXPECT_EQ(vars.value("checker"), "");
  }
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());
  EXPECT_EQ(RowCount("tzb_lsxsd"), 0);  // printing writes no document
}

TEST_F(SpxsDraftPrint, PrintGoesToTheChosenPrinterOnly) {
  TF_Spxs f;
  f.FormActivate();
  f.tSptmEnter("6901");
  int printed = 0;
  SetReportPrinter([&](TReport&) { ++printed; });
  {
    DialogScript d;
    // An empty choice stands for a cancelled print dialog, a name for the printer picked. The
    // counter in the hook shows that only the second reaches the printer.
    d.choose("");  // the print dialog cancelled
    f.btnPrin_WClick();
  }
  EXPECT_EQ(printed, 0);
  {
    DialogScript d;
    d.choose("办公室打印机");
    f.btnPrin_WClick();
  }
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(f.cxGridView->rowCount(), 1);  // the draft stays on screen
  Session().NoPrintBeforeSave = "1";
  // The print button follows the new setting only when the bottom line is refreshed, so that is
  // called by hand. The click after it shows that the command itself refuses as well: the count
  // stays at 1.
  f.updateBottomJe();
  EXPECT_TRUE(f.btnPrin->isHidden());
  f.btnPrin_WClick();
  EXPECT_EQ(printed, 1);
}

TEST_F(SpxsCommands, PendingLineEditorNeedsTheRightWhenItRuns) {
  TF_Spxs f;
  f.FormActivate();
  const QString no = SaveScanned(f, {"6901"});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid3View->rowCount(), 1);
  EXPECT_TRUE(f.btnTab2Modi->isEnabled());
  // Edits the quantity of the current pending line through the real line editor. The modes are
  // checked inside the runner, because they hold only while the dialog is open; DocFormKind is
  // "spxs" again afterwards.
  auto edit = [&](const char* qty) {
    ScopedModalRunner run([&](QDialog* d) {
      auto* e = dynamic_cast<TF_Spxs_Sele*>(d);
      e->FormActivate();
      EXPECT_EQ(Session().EditMode, "spxs_modish");
      EXPECT_EQ(Session().DocFormKind, "spxssh");
      e->tsl->setText(qty);
      e->btnOKClick();
      return int(e->result());
    });
    f.btnTab2ModiClick();
  };
  edit("4");
  EXPECT_EQ(Num("select ls_sl from tzb_lsxssp where gl_djh=?", {no}), 4);
  // The header's due follows the line: 4 pieces at 10 make 40. The grid is then expected to hold
  // its one line with the cursor still on it.
  EXPECT_EQ(Num("select ls_yfje from tzb_lsxsd where gl_djh=?", {no}), 40);
  EXPECT_EQ(Session().DocFormKind, "spxs");
  EXPECT_EQ(f.cxGrid3View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->currentRow(), 0);
  // Without the right the command refuses, whatever its button shows.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '开单员', '1111111111111111111100')");
  // The role is changed while the window is open and without a new activation, so the command has
  // to ask for the right at the moment it runs.
  Session().CurRoleSn = "100002";
  const QString before = DatabaseSnapshot();
  DialogScript d;
  bool opened = false;
  {
    // The runner only notes that a dialog was opened. Together with the equal snapshots this shows
    // that the refusal comes before the editor and not on its OK.
    ScopedModalRunner run([&](QDialog*) {
      opened = true;
      return 0;
    });
    f.btnTab2ModiClick();
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(d.lastText(), SalesDocSpec().texts.noRightLineEdit);
  EXPECT_EQ(DatabaseSnapshot(), before);
}

TEST_F(SpxsCommands, PendingCustomerPanelFiltersTakesAndListsAll) {
  db.addCustomer("K2", "乙商行");
  ExecSql("update tzb_khxx set kt_sn='1000' where kh_sn='K2'");
  TF_Spxs f;
  f.FormActivate();
  SaveScanned(f, {"6901"});
  // Chooses K2 without the customer panel. Code and name are set together, so that the second
  // document is saved for K2 while the first belongs to K1.
  Session().PickedCustomerSn = "K2";
  f.tkh->setText("乙商行");
  SaveScanned(f, {"6902"});
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 2);
  // The box is ticked first so that the check below can show that typing a name clears it.
  f.chkAllKh->setChecked(true);
  // setText does not emit textEdited, so the signal is emitted by hand. This runs the filter but
  // leaves the text of the field itself as it was.
  f.tGhsName->textEdited("乙");  // as typed
  EXPECT_FALSE(f.RzPanel_Kh2->isHidden());
  EXPECT_FALSE(f.chkAllKh->isChecked());
  ASSERT_EQ(int(f.gridKh2->shownRows().size()), 1);
  f.gridKh2->setCurrentRow(f.gridKh2->shownRows().front());
  // F5 takes the current row of the open panel: the name goes into the field, the panel closes and
  // the search runs at once, leaving only K2's document.
  f.FormKeyDown(Qt::Key_F5);
  EXPECT_EQ(f.tGhsName->text(), "乙商行");
  EXPECT_TRUE(f.RzPanel_Kh2->isHidden());
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid2View->value(0, "kh_name").toString(), "乙商行");
  f.btnSeleGhs2Click();
  // Opening the panel by its button lists all customers again, although the field still holds the
  // name taken before.
  EXPECT_EQ(int(f.gridKh2->shownRows().size()), Q_Khxx().recordCount());
  // click() acts like the user and emits clicked, which setChecked does not. The box was cleared
  // by the typing, so this click ticks it.
  f.chkAllKh->click();
  EXPECT_EQ(f.tGhsName->text(), "全部客户");
  EXPECT_TRUE(f.RzPanel_Kh2->isHidden());
  EXPECT_EQ(int(f.cxGrid2View->shownRows().size()), 1);  // no new search: the list stays
  f.btnSearch2Click();
  // The search now runs without a customer, so the documents of K1 and K2 are both listed.
  EXPECT_EQ(int(f.cxGrid2View->shownRows().size()), 2);
}

}  // namespace
