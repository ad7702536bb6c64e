// The material adjustment window driven as an operator would: the processor's open order
// materials picked with signed quantities, the save refused without handler, then made; the
// pending adjustment approved; the entry tab, the picker and the pending tab rendered.
#include "outsourcing/wftzforms.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "wfjgfixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

namespace {

QString WftzScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

TEST(WftzForm, PickSignedQuantitiesSaveApproveAndRender) {
  OutsourcingDb db;
  OutsourcingDb::stage("P1", 5, 2.5);
  const QString order = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  ASSERT_EQ(OutsourcingDb::approve(order), ApproveOutcome::Approved);
  ExecSql("update tzb_wfjgd set wf_fdrq=?", {QDate::currentDate().toString("yyyy-MM-dd")});  // inside the picker's range

  TF_Wftz f;
  f.show();
  Session().PickSupplierSn = "G1";
  f.tghs->setText("加工厂甲");
  {
    int quantities = 0;
    ScopedModalRunner runner([&quantities](QDialog* d) {
      if (auto* sele = dynamic_cast<TF_Wftz_Sele*>(d)) {
        sele->tsl->setValue(0);
        EXPECT_FALSE(sele->btnOKClick());  // zero refused (the message is scripted below)
        sele->tsl->setValue(quantities++ == 0 ? 2 : -1);
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Wftz_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(add->cxGrid1->rowCount(), 2);  // M1 and M2 of the order
      DialogScript zero;
      for (int r = 0; r < 2; ++r) {
        add->cxGrid1->setCurrentRow(r);
        add->btnSeleClick();
      }
      EXPECT_EQ(zero.texts().value(0), kWftzZeroQty);
      EXPECT_EQ(add->cxGrid2->rowCount(), 2);
      QCoreApplication::processEvents();
      EXPECT_TRUE(add->grab().save(WftzScreenDir() + "/wftz_add.png"));
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  EXPECT_FALSE(f.tghs->isEnabled());
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(WftzScreenDir() + "/wftz.png"));
  const QString number = f.shownNumber();
  {
    DialogScript d;
    f.comUser->setCurrentIndex(-1);
    EXPECT_FALSE(f.btnOKClick());
    EXPECT_EQ(d.texts().value(0), "请选择经办人！");
  }
  f.comUser->setCurrentIndex(0);
  f.comCk->setCurrentKey("100002");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick()) << d.texts().join('|').toStdString();
  }
  EXPECT_EQ(Text("select wt_status||'/'||ghs_sn||'/'||ck_sn from tzb_wftzd where gl_djh=?", {number}), "0/G1/100002");
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  f.pending->showLines();
  EXPECT_EQ(f.pending->lines->rowCount(), 2);
  EXPECT_TRUE(f.grab().save(WftzScreenDir() + "/wftz_pending.png"));
  {
    DialogScript d;
    EXPECT_EQ(ApproveOne(OutsourcingAdjustmentSpec(), number), ApproveOutcome::Approved) << d.texts().join('|').toStdString();
  }
  EXPECT_EQ(Text("select group_concat(g_sn||':'||gl_sl||':'||gl_fdmc, ' ') from (select * from tzb_goodslist where "
                 "gl_djh=? order by id)", {number}),
            QStringLiteral("M2:-2:%1 M1:1:%1").arg(order));  // the list shows the newest line first
  ExpectWfClean(false);
}

// The picker's date presets re-run the search over their range, and a double click stages the
// line at once with one unit only while DoubleClickPicks is on; otherwise it asks the quantity.
TEST(WftzForm, PickerDatePresetsAndDoubleClickStaging) {
  OutsourcingDb db;
  OutsourcingDb::stage("P1", 5, 2.5);
  const QString order = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  ASSERT_EQ(OutsourcingDb::approve(order), ApproveOutcome::Approved);
  const QDate today = QDate::currentDate();
  ExecSql("update tzb_wfjgd set wf_fdrq=?", {today.addDays(-1).toString("yyyy-MM-dd") + " 10:00:00"});
  Session().PickSupplierSn = "G1";

  TF_Wftz_Add add("WT" + today.toString("yyMMdd") + "0001", today.toString("yyyy-MM-dd"), "G1", "加工厂甲");
  ASSERT_EQ(add.cxGrid1->rowCount(), 2);  // the default range covers yesterday
  const auto preset = [&add](const QString& caption) {
    for (QAction* a : add.btnMenu->menu()->actions())
      if (a->text() == caption) return a->trigger(), true;
    return false;
  };
  struct Case {
    const char* item;
    QDate from, to;
    int rows;
  };
  for (const Case& c : {Case{"今天(&T)", today, today, 0}, Case{"昨天(&U)", today.addDays(-1), today.addDays(-1), 2},
                        Case{"所有时间(&A)", QDate(2000, 1, 1), QDate(9999, 12, 31), 2}}) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(preset(c.item));
    EXPECT_EQ(add.date1->date(), c.from);
    EXPECT_EQ(add.date2->date(), c.to);
    EXPECT_EQ(add.cxGrid1->rowCount(), c.rows);
  }

  // Off: the double click opens the quantity dialog, which here is left without a line.
  Session().DoubleClickPicks = "0";
  add.cxGrid1->setCurrentRow(0);
  {
    int asked = 0;
    ScopedModalRunner runner([&asked](QDialog* d) {
      asked += dynamic_cast<TF_Wftz_Sele*>(d) != nullptr;
      return int(QDialog::Rejected);
    });
    add.cxGrid1->onDoubleClick(0);
    EXPECT_EQ(asked, 1);
  }
  EXPECT_EQ(add.cxGrid2->rowCount(), 0);

  // On: one unit staged without a dialog, valued at the material's unit cost.
  Session().DoubleClickPicks = "1";
  for (int r = 0; r < 2; ++r) {
    add.cxGrid1->setCurrentRow(r);
    ScopedModalRunner none([](QDialog*) {
      ADD_FAILURE() << "no dialog expected";
      return int(QDialog::Rejected);
    });
    add.cxGrid1->onDoubleClick(r);
  }
  ASSERT_EQ(add.cxGrid2->rowCount(), 2);
  EXPECT_EQ(Text("select group_concat(t.gl_djh||':'||t.pl_gsn||':'||t.pl_zsl||':'||(abs(t.pl_zcb-w.pl_dj)<0.001), ' ') "
                 "from (select * from tzb_scjgdpltmp order by pl_gsn) t join tzb_wfjgdpl w on w.gl_djh=t.gl_djh and "
                 "w.pl_gsn=t.pl_gsn"),
            QStringLiteral("%1:M1:1:1 %1:M2:1:1").arg(order));  // valued at the material's own unit cost
  ASSERT_TRUE(add.btnOKClick());
  EXPECT_EQ(Text("select group_concat(gl_djh2||':'||pl_gsn||':'||pl_zsl, ' ') from (select * from tzb_wftzdpl "
                 "where gl_djh=? order by pl_gsn)", {add.number()}),
            QStringLiteral("%1:M1:1 %1:M2:1").arg(order));
}

}  // namespace
