// The line functions, the supervisor's consent and suspended sales on the cashier screen,
// worked by keys with scripted dialogs.
#include "posfixture.h"

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "pos/posjg.h"
#include "pos/poslinedlg.h"
#include "pos/posmainform.h"
#include "shell/loginlogic.h"
#include "shell/passwords.h"
#include "base/rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {
void Scan(TF_PosMainForm& f, const QString& code) {
  f.tbh->setText(code);
  Q_EMIT f.tbh->returnPressed();
}

class PosFuncsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetApplicationTerminated();
    ExecSql(QStringLiteral("update tzb_posprint set pp_zjdy=0"));
    SetOperatorPassword(QStringLiteral("amy"), QStringLiteral("boss1"));
  }
  void TearDown() override {
    SetModalRunner(nullptr);
    ResetApplicationTerminated();
  }
  PosDb db;
};
}  // namespace

TEST_F(PosFuncsTest, DiscountBehindTheSupervisorThenSuspendAndResume) {
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  Session().PosPriceEdit = QStringLiteral("0");
  Scan(f, QStringLiteral("6901"));
  Scan(f, QStringLiteral("6902"));
  f.cxGrid2->setCurrentRow(0);

  DialogScript script;
  int logins = 0, panels = 0;
  QString password = QStringLiteral("wrong");
  SetModalRunner([&](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Posxs_Login*>(d)) {
      ++logins;
      EXPECT_EQ(login->windowTitle(), QStringLiteral("修改售价-柜长授权"));
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(QStringLiteral("amy")));
      login->tpwd->setText(password);
      return login->btnOKClick() ? 1 : 0;
    }
    if (auto* panel = dynamic_cast<TF_PosSpsl*>(d)) {
      ++panels;
      EXPECT_TRUE(panel->dzl->isEnabled());
      panel->dzl->setText(QStringLiteral("0.85"));
      panel->rateEdited();
      EXPECT_EQ(panel->spdj->text(), QStringLiteral("8.5"));
      panel->xsl->setText(QStringLiteral("2"));
      return panel->btnSaveClick() ? 1 : 0;
    }
    return 0;
  });
  // A wrong password: the message, no panel.
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F7));
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(panels, 0);
  EXPECT_EQ(script.lastText(), QStringLiteral("用户密码不正确，请重新输入！"));
  // The right one opens the panel; the consent ends with it.
  password = QStringLiteral("boss1");
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F7));
  EXPECT_EQ(panels, 1);
  EXPECT_TRUE(PosSupervisor().name.isEmpty());
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select ls_zje from tzb_lsxssp where g_sn='G1'")), 17);
  EXPECT_EQ(f.hjje->text(), QStringLiteral("20"));

  // The quantity key opens the panel with only the new quantity open.
  SetModalRunner([&](QDialog* d) {
    auto* panel = dynamic_cast<TF_PosSpsl*>(d);
    if (!panel) return 0;
    EXPECT_FALSE(panel->dzl->isEnabled());
    EXPECT_TRUE(panel->xsl->isEnabled());
    return 0;
  });
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F4));

  // Suspend (F8): the screen starts the next number; resume (F9) brings the sale back.
  const QString n = f.number();
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F8));
  EXPECT_EQ(script.lastText(), QStringLiteral("挂单成功！"));
  EXPECT_EQ(f.cxGrid2->rowCount(), 0);
  EXPECT_NE(f.number(), n);

  Scan(f, QStringLiteral("6901"));
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F9));
  EXPECT_EQ(script.lastText(), QStringLiteral("系统处于销售状态，不能解挂！"));
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_Delete));

  SetModalRunner([&](QDialog* d) {
    auto* jg = dynamic_cast<TF_Posxs_Jg*>(d);
    if (!jg) return 0;
    jg->FormActivate();
    EXPECT_EQ(jg->cxGrid1->rowCount(), 1);
    EXPECT_EQ(jg->cxGrid2->rowCount(), 2);
    EXPECT_EQ(jg->Label1->text(), QStringLiteral("单据 ") + n + QStringLiteral(" 的详细信息"));
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    jg->grab().save(dir.filePath(QStringLiteral("screenshots/till_resume.png")));
    jg->FormKeyDown(Qt::Key_F5);
    return 1;
  });
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F9));
  EXPECT_EQ(f.number(), n);
  EXPECT_EQ(f.cxGrid2->rowCount(), 2);
  EXPECT_EQ(f.hjje->text(), QStringLiteral("20"));
}

TEST_F(PosFuncsTest, NoSupervisorNoPriceChange) {
  ExecSql(QStringLiteral("update tzb_admin set a_pos=0"));
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  Session().PosPriceEdit = QStringLiteral("0");
  Scan(f, QStringLiteral("6901"));
  DialogScript script;
  bool panel = false;
  SetModalRunner([&](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Posxs_Login*>(d)) {
      login->FormActivate();
      EXPECT_EQ(login->comAdmin->count(), 0);
      login->tpwd->setText(QStringLiteral("boss1"));
      return login->btnOKClick() ? 1 : 0;
    }
    panel = panel || dynamic_cast<TF_PosSpsl*>(d) != nullptr;
    return 0;
  });
  f.FormKeyDown(Qt::Key_F7);
  EXPECT_FALSE(panel);
  // With price changes allowed at the till the panel opens without asking.
  Session().PosPriceEdit = QStringLiteral("1");
  f.FormKeyDown(Qt::Key_F7);
  EXPECT_TRUE(panel);
}

// A cashier disabled on another workstation: his next function key or menu item ends the till's
// session with a message instead of running.
TEST_F(PosFuncsTest, DisabledCashierEndsHisSessionAtTheNextAction) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("amy"), QStringLiteral("boss1"), true));
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  F_DataModule = &second;
  ExecSql(QStringLiteral("update tzb_admin set a_jyt=1 where a_name='amy'"));
  F_DataModule = &db.dm();
  int opened = 0;
  SetModalRunner([&](QDialog*) {
    ++opened;
    return 0;
  });
  DialogScript script;
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));  // the screen lock: not shown
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(script.texts(), QStringList{SessionEndedText()});
  EXPECT_TRUE(ApplicationTerminated());
  EXPECT_FALSE(HasRight(QStringLiteral("xsgl"), 23));
  // The activation after it says nothing more.
  EXPECT_FALSE(f.FormActivate());
  EXPECT_EQ(script.texts().size(), 1);
}
