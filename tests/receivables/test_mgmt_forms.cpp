// The receivables management window: its views, settling a sale through the registered
// dialog, the recalculation dialog and printing, driven offscreen.
#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/mgmtform.h"
#include "receivables/receivables.h"
#include "receivables/regsfixture.h"
#include "receivables/settleform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Plays a user of the customer management window: settling a sale, switching views, recalculating
// and printing. The fixture leaves C2 owing 70 through an approved registration and C1 owing 400
// on a sale written straight into the tables. Clicks go through the form's own handlers; the
// results are read from its grids and from the database, so a wrong write and a stale list both
// show up. Dialogs are answered by runners set up before the click.
class MgmtForms : public RegsDb {
protected:
  MgmtForms() {
    TSessionState& s = Session();
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.DocCollectionEnabled = QStringLiteral("1");
    // The collection must be approved as it is saved, or the balance of C1 would not fall to 0 in
    // the same step.
    s.ApproveOnSave = QStringLiteral("1");
    // The date is kept as bytes because add takes a plain char pointer, which stays good as long
    // as this member is unchanged.
    today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    ApproveRegistration(RegKind("YS"), add("YS", "C2", today.constData(), 70));
    // A sale of C1 as the sales posting leaves it in the ledger: due 500, paid 100.
    ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, u_sn, ls_yfje, ls_sfje, ls_yhje, ls_hkje, ls_kmmc, ls_note) "
                           "values ('XS26030110001', 'C1', '100001', 500, 100, 0, 0, '现金', '')"));
    // No posting runs for this sale, so header, ledger row and customer total must be kept in step
    // by hand: 0 + 500 - 100 = 400 in all three.
    posting::InsertRow("tzb_ysyfk", {{"k_ghskh", QStringLiteral("C1")}, {"k_type", QStringLiteral("kh")},
                                     {"k_djlx", QStringLiteral("XS")}, {"k_djtxt", QStringLiteral("商品销售")},
                                     {"k_yfje", 500}, {"k_sfje", 100}, {"k_qcje", 0}, {"k_ljje", 400},
                                     {"u_sn", QStringLiteral("100001")}, {"k_rq", QString::fromLatin1(today)},
                                     {"gl_djh", QStringLiteral("XS26030110001")}});
    ExecSql(QStringLiteral("update tzb_khxx set kh_lwje=400 where kh_sn='C1'"));
    RegisterReceivablesForms();
  }
  // Returns the row as the grid counts it, or -1 if the number is not among the rows shown.
  int rowOf(TDataGrid* g, const QString& no) {
    for (int r : g->shownRows())
      if (g->value(r, QStringLiteral("gl_djh")).toString() == no) return r;
    return -1;
  }
  QByteArray today;
};

TEST_F(MgmtForms, SettlesASaleFromTheLedgerView) {
  TMgmtForm f(QStringLiteral("kh"));
  f.FormActivate();
  ASSERT_EQ(f.gridDjb->rowCount(), 2);
  // The window is never shown, so isVisible() would be false for the button; isVisibleTo asks
  // whether it would appear along with the form.
  EXPECT_TRUE(f.btnFukuan->isVisibleTo(&f));
  DialogScript script;
  // Only sales and returns can be settled, and only from the ledger view.
  f.gridDjb->setCurrentRow(rowOf(f.gridDjb, Text("select gl_djh from tzb_ysyfk where k_djlx='YS'")));
  f.btnFukuanClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("只能对销售单或退货单进行收款！"));
  f.gridDjb->setCurrentRow(rowOf(f.gridDjb, QStringLiteral("XS26030110001")));
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* s = static_cast<TSettleDialog*>(d);
      // 400 is exactly what is open: 500 due less 100 paid at the sale.
      s->tje->setValue(400);
      s->btnSaveClick();
      return d->result();
    });
    f.btnFukuanClick();
  }
  // The settlement is kept apart from the money paid at the sale: it goes into ls_hkje.
  EXPECT_DOUBLE_EQ(Num("select ls_hkje from tzb_lsxsd"), 400);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 0);
  EXPECT_EQ(f.gridDjb->rowCount(), 3);  // the list was read again with the collection
  // The list was read again, so an earlier row index may point at another document; the sale is
  // looked up afresh.
  f.gridDjb->setCurrentRow(rowOf(f.gridDjb, QStringLiteral("XS26030110001")));
  f.btnFukuanClick();
  // Now 500 - 100 - 400 = 0, and the same click that opened the dialog before must refuse.
  EXPECT_EQ(script.lastText(), QStringLiteral("该单据不欠款，不需要收款！"));

  f.rHzb->setChecked(true);
  // The summary is asked for in two steps, first the choice of view and then the search that fills
  // it.
  f.btnSearchClick();
  f.btnFukuanClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("收款只能在“单据表”进行！"));
  ASSERT_EQ(f.gridHzb->rowCount(), 2);
  // C1 comes first with nothing left to pay, so the 70 of C2 is in row 1.
  EXPECT_DOUBLE_EQ(f.gridHzb->value(1, QStringLiteral("wfje")).toDouble(), 70);

  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
  QDir().mkpath(dir);
  f.resize(1300, 640);
  ASSERT_TRUE(f.grab().save(dir + QStringLiteral("/yskgl_hzb.png")));
  f.rDjb->setChecked(true);
  f.btnSearchClick();
  ASSERT_TRUE(f.grab().save(dir + QStringLiteral("/yskgl.png")));
}

TEST_F(MgmtForms, RecalculationAsksAndPrintsTheView) {
  // Both customers are spoiled in the master table only; the ledger rows stay right and are what
  // the total is rebuilt from.
  ExecSql(QStringLiteral("update tzb_khxx set kh_lwje=999"));
  TMgmtForm f(QStringLiteral("kh"));
  f.FormActivate();
  DialogScript script;
  {
    ScopedModalRunner run([](QDialog* d) {
      static_cast<TRecalcDialog*>(d)->btnSaveClick();
      return d->result();
    });
    // The save click inside the runner asks for confirmation, so the answer must be queued before
    // btnCxjsClick opens the dialog.
    script.answer(MsgResult::Yes);
    f.btnCxjsClick();
  }
  EXPECT_EQ(script.lastText(), QStringLiteral("重新计算完成！"));
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C2'"), 70);

  // The window opens on the ledger view, so printing needs the template of the detail list.
  useTemplates({QStringLiteral("yskmxb")});
  const QStringList printed = printedTexts([&] { f.btnPrinClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("李四超市")));
  EXPECT_TRUE(printed.contains(QStringLiteral("应收款明细表")));
}

}  // namespace
