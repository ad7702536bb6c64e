// The administration and printing windows open at a size that shows their content whole
// and never exceeds the screen; QW_RENDER_DIR=<folder> saves what they look like.
#include "base/session.h"
#include "common/testdb.h"
#include "shell/render.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "print/bbsj.h"
#include "print/tmdy.h"
#include "shell/backupform.h"
#include "shell/cleanupform.h"
#include "shell/login.h"
#include "shell/rolesform.h"
#include "shell/settingsform.h"
#include "shell/settleform.h"
#include "shell/viewlogform.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Signs in an operator and fills the role, operator and log tables, so that the windows under test
// open with rows in their grids. The db member is constructed before SetUp runs, which lets SetUp
// execute SQL at once.
class WindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    SetProductInfo();
    Session().CurRoleSn = QStringLiteral("100001");
    Session().CurOperatorName = QStringLiteral("admin");
    Session().ProductionPlanEnabled = QStringLiteral("1");
    ExecSql(QStringLiteral("insert into tzb_role (r_sn,r_name) values ('100002','收银主管')"));
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_zreoje,a_pos,a_jy,a_jyt) "
                           "values ('100002','张三丰收银员','100002',12.5,1,0,0)"));
    // The minute is padded to two digits, so i = 7 gives 10:07:00 and the times sort correctly as
    // text; the note carries the plain 7.
    for (int i = 0; i < 30; ++i)
      ExecSql(QStringLiteral("insert into tzb_log (log_time,a_name,log_note) values (?,?,?)"),
              {QStringLiteral("2026-03-10 10:%1:00").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("admin"),
               QStringLiteral("修改了商品【%1】的销售价格").arg(i)});
  }
  void TearDown() override { Session().clear(); }
  TestDb db;
};

TEST_F(WindowsTest, OpenWithinTheScreenAndShowTheirColumnsWhole) {
  UseCommandIconTheme();
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  // Factories, not finished windows: each dialog is built only when its turn in the loop comes,
  // after the session and the icon theme are set. The loop's unique_ptr takes over the raw pointer
  // and destroys the dialog before the next one is made.
  const std::pair<const char*, std::function<QDialog*()>> windows[] = {
      {"settings", [] { return new TF_Xtcs; }},
      {"operators", [] { return new TF_Admin; }},
      {"roles", [] { return new TF_Role; }},
      {"viewlog", [] { return new TF_ViewLog; }},
      {"backup", [] { return new TF_Backup; }},
      {"cleanup", [] { return new TF_Sjql; }},
      {"settle", [] { return new TF_Nzjs; }},
      {"labels", [] { return new TF_Tmdy; }},
      {"templates", [] { return new TF_Bbsj; }},
      {"login", [] { return new TF_Login; }},
  };
  for (const auto& [name, make] : windows) {
    std::unique_ptr<QDialog> w(make());
    w->show();
    // Layout and resize events are still queued after show(); sizes and column widths are read
    // only once they have been handled.
    QApplication::processEvents();
    // The frame geometry includes the title bar and borders, so the window must fit together with
    // its decoration.
    EXPECT_LE(w->frameGeometry().width(), screen.width()) << name;
    EXPECT_LE(w->frameGeometry().height(), screen.height()) << name;
    // The columns of its grids fit the grid's width: nothing hidden behind a scroll bar.
    for (QTableView* t : w->findChildren<QTableView*>()) {
      // Grids on a tab page that is not in front count as invisible and have no settled width, so
      // only those visible on opening are measured.
      if (!t->isVisible()) continue;
      int total = 0;
      for (int c = 0; c < t->horizontalHeader()->count(); ++c)
        if (!t->isColumnHidden(c)) total += t->columnWidth(c);
      // One pixel of tolerance: with a viewport of 600, columns adding up to 601 pass and 602
      // fail.
      EXPECT_LE(total, t->viewport()->width() + 1) << name;
    }
    // Enter in an edit field never presses a button (a clear or delete above all).
    if (!w->findChildren<QLineEdit*>().isEmpty())
      for (QPushButton* b : w->findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << name;
    SaveRender(w.get(), QString::fromLatin1(name));
    if (auto* tabs = w->findChild<QTabWidget*>()) {
      // The render above already shows the page in front on opening, so this starts at 1 and adds
      // name_tab1, name_tab2 and so on. Windows without a tab widget skip it.
      for (int i = 1; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        SaveRender(w.get(), QStringLiteral("%1_tab%2").arg(QString::fromLatin1(name)).arg(i));
      }
    }
  }
}

}  // namespace
