// The fixed-asset window offscreen with scripted dialogs: a card added through its dialog,
// lent and returned, depreciated, imported from a workbook, and the window rendered.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"
#include "finance/assetforms.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"

namespace {

// Drives the asset window and its dialogs through their own click handlers and checks the outcome
// in grids, in recorded messages and by SQL. Modal dialogs run inside a ScopedModalRunner, whose
// lambda receives the dialog, operates it and returns its result. Message boxes and file choices
// go through the script member, so an answer or a path has to be queued before the click that asks
// for it. The program directory is a temporary one, which keeps report templates and attachments
// apart between tests.
class AssetFormsTest : public SessionDbTest {
protected:
  // The dir member is constructed before this body runs, so its path already exists here.
  AssetFormsTest() { SetProgramDir(dir.path()); }
  QTemporaryDir dir;
  // One script serves the whole test, so its texts accumulate: lastText() after a step that shows
  // no message still returns the message of an earlier step.
  DialogScript script;
};

}  // namespace

TEST_F(AssetFormsTest, CardLendReturnAndDepreciateThroughTheWindow) {
  TF_Gdzc w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.comLb->currentText(), "所有类别");
  EXPECT_EQ(w.comDept->currentText(), "所有部门");
  // Commands on an empty register do nothing.
  w.btnModiClick();
  w.btnDeleClick();
  w.btnRecordClick(3);
  EXPECT_TRUE(script.shown().empty());

  {
    // The runner must be in scope while btnAddClick() opens the dialog, hence the inner block
    // around both.
    ScopedModalRunner run([](QDialog* d) {
      auto* card = dynamic_cast<TF_Gdzc_Sele*>(d);
      EXPECT_NE(card, nullptr);
      EXPECT_EQ(card->comXz->currentText(), "在用");
      EXPECT_EQ(card->comLb->currentText(), "默认类别");
      // The refused save leaves the dialog open, so the same card is filled in and saved below;
      // the message is checked afterwards as text 0.
      card->btnSaveClick();  // no number yet
      card->zc_bh->setText("ZC01");
      card->zc_mc->setText("叉车");
      card->zc_dj->setValue(12000);
      card->zc_sl->setValue(1);
      card->zc_czlv->setValue(5);
      card->comBgr->setEditText("周七");
      // Amount is price times quantity, 12000 * 1, and the residual value is 5 percent of it, 600.
      // Both must follow the spin boxes without a save.
      EXPECT_EQ(card->zc_je->editText().toDouble(), 12000);
      EXPECT_EQ(card->zc_czje->editText().toDouble(), 600);
      // This purchase date is what makes the depreciation further down count 30 months.
      card->tgzrq->setDate(QDate::currentDate().addMonths(-30).addDays(-3));
      card->grab().save(QCoreApplication::applicationDirPath() + "/../screens/gdzc_sele.png");
      card->btnSaveClick();
      return card->result();
    });
    w.btnAddClick();
  }
  EXPECT_EQ(script.texts().value(0), "资产编号必须填写！");
  ASSERT_EQ(w.grid(0)->rowCount(), 1);
  EXPECT_EQ(w.grid(0)->value(0, "zc_bgr").toString(), "周七");
  // A keeper typed freely into the card is also added to the stored keeper list.
  EXPECT_EQ(AssetParamValues(kAssetKeeper).last(), "周七");

  // Lend the whole quantity, then one more is refused.
  w.grid(0)->setCurrentRow(0);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* rec = dynamic_cast<TAssetRecordDialog*>(d);
      EXPECT_EQ(rec->tsl2->value(), 1);
      EXPECT_EQ(rec->tnghrq->date(), QDate::currentDate().addDays(10));
      rec->grab().save(QCoreApplication::applicationDirPath() + "/../screens/gdzcjy_sele.png");
      // 2 is more than the 1 unit available, so the save is refused and the dialog stays open for
      // the second try with 1.
      rec->tsl->setValue(2);
      rec->btnSaveClick();
      rec->tsl->setValue(1);
      rec->btnSaveClick();
      return rec->result();
    });
    w.btnRecordClick(3);
  }
  EXPECT_EQ(script.lastText(), "借用数量不能大于当前可借数量！");
  // Saving the lending moves the window to the lending page by itself.
  EXPECT_EQ(w.cxPage->currentIndex(), 2);
  ASSERT_EQ(w.grid(2)->rowCount(), 1);
  EXPECT_EQ(w.grid(2)->value(0, "jy_ghtxt").toString(), "未归还");
  // All of the single unit is out; the return below must bring this back to 1.
  EXPECT_EQ(AssetQuantities("ZC01").available, 0);

  // The return acts on the current row of the lending grid, so a row has to be chosen before the
  // click.
  w.grid(2)->setCurrentRow(0);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* back = dynamic_cast<TF_Gdzcgh*>(d);
      back->jy_bz->setPlainText("完好");
      back->btnOKClick();
      return back->result();
    });
    w.btnBackClick();
  }
  EXPECT_EQ(w.grid(2)->value(0, "jy_ghtxt").toString(), "已归还");
  EXPECT_EQ(AssetQuantities("ZC01").available, 1);
  w.btnBackClick();  // returned already: refused before any dialog
  EXPECT_EQ(script.lastText(), "该资产已经归还！");

  // Depreciation: No changes nothing, Yes computes.
  w.cxPage->setCurrentIndex(4);
  script.answer(MsgResult::No);
  w.btnGenClick();
  EXPECT_EQ(QueryScalar("select zc_ys from tzb_gdzc"), "0");
  script.answer(MsgResult::Yes);
  w.btnGenClick();
  EXPECT_EQ(script.lastText(), "计算结束！");
  EXPECT_EQ(w.grid(4)->value(0, "zc_ys").toInt(), 30);
  // Amount less residual is 12000 - 600 = 11400. Equal monthly parts over 60 months give 190 a
  // month, so 30 months make 5700 and leave a net value of 12000 - 5700 = 6300.
  EXPECT_NEAR(w.grid(4)->value(0, "zc_ljzj").toDouble(), 5700, 1e-6);
  EXPECT_NEAR(w.grid(4)->value(0, "zc_byjz").toDouble(), 6300, 1e-6);

  // The card print: its two-dimensional code text names the card.
  QDir().mkpath(dir.filePath("report"));
  // The fixture moved the program directory, so the template has to be copied under the temporary
  // one before printing.
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/report/gdzc.qrt", dir.filePath("report/gdzc.qrt")));
  int pages = 0;
  QStringList warnings;
  const QString shots = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(shots);
  // The viewer takes the finished report in place of a preview window. It captures locals by
  // reference, so it must be reset before they go out of scope.
  SetReportViewer([&](TReport& r) {
    pages = r.pageCount();
    warnings = r.warnings();
    r.pageImage(0, 100).save(shots + "/gdzc_card.png");
  });
  w.btnChaKanClick(4);
  SetReportViewer({});
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(warnings, QStringList());
  QString sql;
  QVariantList params;
  // The print query is built again for the same card id, because the code's text can be compared
  // here but not read from the page image.
  AssetCardPrintSql({w.grid(4)->value(0, "id").toLongLong()}, &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  const QString printed = q.text("ewmtxt");
  EXPECT_TRUE(printed.startsWith("编号：ZC01,名称:叉车,")) << printed.toStdString();
  EXPECT_TRUE(printed.contains(",保管人：周七,")) << printed.toStdString();

  // The window with data, as the operator sees it.
  w.cxPage->setCurrentIndex(0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(shots + "/gdzc.png"));
  w.cxPage->setCurrentIndex(4);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.grab().save(shots + "/gdzc_zj.png"));
}

TEST_F(AssetFormsTest, ImportDialogReadsAWorkbookAndReports) {
  const QString path = dir.filePath("a.xlsx");
  lxw_workbook* wb = workbook_new(path.toUtf8().constData());
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  worksheet_write_string(ws, 0, 0, "资产编号", nullptr);
  worksheet_write_string(ws, 0, 2, "资产名称", nullptr);
  for (int r = 1; r <= 3; ++r) {
    // The rows get the numbers B1, B2 and B1 again, so the third one is a duplicate within the
    // workbook itself.
    worksheet_write_string(ws, lxw_row_t(r), 0, r == 3 ? "B1" : ("B" + std::to_string(r)).c_str(), nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 2, "桌子", nullptr);
  }
  // Closing writes the file and frees the workbook, so wb and ws must not be used after this.
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

  TF_Gdzc_Import d;
  d.btnImportClick();
  EXPECT_EQ(script.lastText(), "模板中没有数据，不能进行导入操作！");
  // A path that does not exist gives the message and leaves the dialog on its opening panel.
  script.choose(dir.filePath("none.xlsx"));
  d.btnOpenClick();
  EXPECT_EQ(script.lastText(), "您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
  EXPECT_EQ(d.panels->currentIndex(), 0);
  script.choose(path);
  d.btnOpenClick();
  EXPECT_EQ(d.panels->currentIndex(), 1);
  ASSERT_EQ(d.cxGrid4View->rowCount(), 3);
  // In this grid zc_fj carries the reason a row cannot be imported, while in the card table it
  // holds the stored attachment name.
  EXPECT_EQ(d.cxGrid4View->value(2, "zc_fj").toString(), "资产编号已存在，不能导入");
  // One bad row does not stop the import: of 3 rows, 2 are written and 1 is counted as failed.
  d.btnImportClick();
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n重复的资产编号不能导入！");
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc").toInt(), 2);
}

TEST_F(AssetFormsTest, ListDialogsRefuseBuiltInRowsAndSaveEdits) {
  TAssetListDialog cats(0);
  ASSERT_EQ(cats.grid->rowCount(), 1);
  cats.grid->setCurrentRow(0);
  cats.btnDeleClick();
  EXPECT_EQ(script.lastText(), "该类别是系统内置类别，不能删除！");
  cats.btnAddClick();
  ASSERT_EQ(cats.grid->rowCount(), 2);
  // Calling the handler stands in for typing in the cell. The new name is stored at once, with no
  // separate save.
  cats.grid->onCellEdited(1, "lb_name", QStringLiteral("车辆"));
  EXPECT_EQ(AssetCategoryNames(), QStringList({"默认类别", "车辆"}));

  Session().DialogReturnCode = "5";
  TAssetListDialog params(5);
  EXPECT_EQ(params.comCs->currentText(), "审核人");
  params.grid->setCurrentRow(0);
  params.btnDeleClick();
  EXPECT_EQ(script.lastText(), "该参数是系统内置参数，不能删除！");
  // Choosing another parameter kind reloads the grid by itself.
  params.comCs->setCurrentIndex(3);
  EXPECT_EQ(params.grid->value(0, "gs_name").toString(), "台");
}

TEST_F(AssetFormsTest, BatchKeeperChangeAndCopyThroughTheRegister) {
  TAssetCard c;
  c.category = QStringLiteral("默认类别");
  c.name = QStringLiteral("椅子");
  for (const char* n : {"C1", "C2", "C3"}) {
    c.number = n;
    AddAssetCard(c, {});
  }
  TF_Gdzc w;
  w.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.grid(0)->rowCount(), 3);
  // C2 in the middle stays unselected, to show that only the selected rows change.
  w.grid(0)->selectRows({0, 2});
  {
    // Cancelled: nothing changes.
    ScopedModalRunner run([](QDialog* d) { return int(QDialog::Rejected); });
    w.batchChange("bgr");
  }
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc where coalesce(zc_bgr,'')<>''").toInt(), 0);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* t = dynamic_cast<TAssetTextDialog*>(d);
      EXPECT_EQ(t->windowTitle(), "保管责任人设置");
      // The empty name is refused and the dialog stays open for the second save.
      t->btnSaveClick();
      t->tname->setText("吴九");
      t->btnSaveClick();
      return t->result();
    });
    w.batchChange("bgr");
  }
  EXPECT_EQ(script.lastText(), "新责任人姓名必须填写");
  // The coalesce keeps C2 in the result: joining a null keeper would make its whole text null, and
  // group_concat skips nulls. The inner query fixes the row order.
  EXPECT_EQ(QueryScalar("select group_concat(zc_bh||':'||coalesce(zc_bgr,''), ',') from (select * from tzb_gdzc order by id)"),
            "C1:吴九,C2:,C3:吴九");

  w.grid(0)->setCurrentRow(1);
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* t = dynamic_cast<TAssetTextDialog*>(d);
      t->tname->setText("C3");
      t->btnSaveClick();  // taken
      t->tname->setText("C4");
      t->btnSaveClick();
      return t->result();
    });
    w.btnCopyClick();
  }
  EXPECT_EQ(script.lastText(), kAssetNumberTaken);
  ASSERT_EQ(w.grid(0)->rowCount(), 4);
  // After the copy the new card is the current row, not the one it was copied from.
  EXPECT_EQ(w.grid(0)->value(w.grid(0)->currentRow(), "zc_bh").toString(), "C4");
}

TEST_F(AssetFormsTest, CardAttachmentIsStoredOnlyWithASavedCard) {
  TAssetCard c;
  c.category = QStringLiteral("默认类别");
  c.name = QStringLiteral("桌子");
  c.number = QStringLiteral("D1");
  AddAssetCard(c, {});
  const QString src = dir.filePath("说明书.txt");
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("manual");
  f.close();
  // Tries to add a card with the given number and the attachment, through the window. The path is
  // queued before the button is clicked, and choosing a file only fills tpath; the copy is made on
  // saving.
  auto attach = [&](const QString& number) {
    ScopedModalRunner run([&](QDialog* d) {
      auto* card = dynamic_cast<TF_Gdzc_Sele*>(d);
      card->zc_bh->setText(number);
      card->zc_mc->setText("桌子");
      script.choose(src);
      // The browse button is found by its caption and by sharing a parent with the path field.
      for (QPushButton* b : card->findChildren<QPushButton*>())
        if (b->text() == "..." && b->parentWidget() == card->tpath->parentWidget()) b->click();
      EXPECT_EQ(card->tpath->text(), src);
      card->btnSaveClick();
      return card->result();
    });
    TF_Gdzc w;
    w.btnAddClick();
  };
  attach("D1");  // the number is taken: refused, and nothing is copied
  EXPECT_EQ(script.lastText(), kAssetNumberTaken);
  EXPECT_TRUE(QDir(AssetAttachmentDir()).entryList(QDir::Files).isEmpty());
  attach("D2");
  // Two names are kept: zc_fj finds the stored copy, and zc_fjname is the file's own name as shown
  // to the operator.
  const QString stored = QueryScalar("select zc_fj from tzb_gdzc where zc_bh='D2'");
  EXPECT_EQ(QueryScalar("select zc_fjname from tzb_gdzc where zc_bh='D2'"), "说明书.txt");
  ASSERT_FALSE(AssetAttachmentPath(stored).isEmpty());
  QFile copy(AssetAttachmentPath(stored));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "manual");
  copy.close();

  // A click on the attachment's name opens a document; a stored script only shows its folder.
  std::vector<QUrl> opened;
  SetDesktopOpener([&](const QUrl& u) { opened.push_back(u); });
  const qint64 id = QueryScalar("select id from tzb_gdzc where zc_bh='D2'").toLongLong();
  // A new dialog is built for each click, so it reads the row as it stands then. sendEvent
  // delivers the release at once, so the opener has run when this returns.
  auto clickName = [&] {
    TF_Gdzc_Sele card(id);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(card.fjname, &release);
  };
  clickName();
  // This local string hides the fixture's script member for the rest of the test.
  const QString script = QDir(AssetAttachmentDir()).filePath("20250101000000000.sh");
  QFile sh(script);
  ASSERT_TRUE(sh.open(QIODevice::WriteOnly));
  sh.write("#!/bin/sh\n");
  sh.close();
  // The row is pointed at the script directly in SQL, without going through the dialog.
  ExecSql("update tzb_gdzc set zc_fj='20250101000000000.sh' where id=?", {id});
  clickName();
  SetDesktopOpener(nullptr);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(QFileInfo(AssetAttachmentPath(stored)).absoluteFilePath()));
  // absolutePath() is the folder holding the script, while the document above is expected by its
  // absoluteFilePath().
  EXPECT_EQ(opened[1], QUrl::fromLocalFile(QFileInfo(script).absolutePath()));
}

TEST_F(AssetFormsTest, ACardWithLentUnitsShowsAndKeepsTheValueOfAllItsUnits) {
  TAssetCard c;
  c.number = QStringLiteral("B1");
  c.name = QStringLiteral("电脑");
  c.category = QStringLiteral("默认类别");
  c.quantity = 5;
  c.price = 1000;
  const qint64 id = AddAssetCard(c, {});
  TAssetLending l;
  l.quantity = 2;
  AddAssetLending(QStringLiteral("B1"), l);
  {
    TF_Gdzc_Sele card(id);
    EXPECT_EQ(card.zc_sl->editText().toDouble(), 3);  // the available units
    EXPECT_EQ(card.zc_je->editText().toDouble(), 5000);
    EXPECT_EQ(card.zc_czje->editText().toDouble(), 250);
    // Saved without an edit, the card must keep 5 * 1000 = 5000 and not fall to the 3 available
    // units' 3000.
    card.btnSaveClick();
  }
  EXPECT_EQ(QueryNumber("select zc_je from tzb_gdzc where id=?", {id}), 5000);
  {
    TF_Gdzc_Sele card(id);
    // The field edits available units, and the 2 lent ones are added on top: 4 + 2 = 6 in total,
    // worth 6000, with 5 percent residual of 300.
    card.zc_sl->setValue(4);
    EXPECT_EQ(card.zc_je->editText().toDouble(), 6000);
    card.btnSaveClick();
  }
  EXPECT_EQ(QueryScalar("select zc_zsl||'/'||zc_je||'/'||zc_czje from tzb_gdzc where id=?", {id}), "6/6000/300");
}
