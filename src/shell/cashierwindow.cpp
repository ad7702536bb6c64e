/*
 * Brings the till from its first show to a usable window. The first show event queues FormShow,
 * which applies the skin and runs the login dialog; FormActivate then checks the cashier right,
 * loads the parameters and fills the captions. The steps share Session(): DialogResult is set
 * before the login, and the operator's name is read after it.
 */
#include "shell/cashierwindow.h"

#include "base/rights.h"
#include "base/session.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"
#include "forms/formhost.h"
#include "shell/login.h"
#include "shell/skin.h"
#include "shell/skinlogic.h"

#include <QDate>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

TF_PosMainForm::TF_PosMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("F_PosMainForm"));
  resize(1024, 700);
  auto* body = new QLabel(QStringLiteral("收银界面"), this);
  body->setAlignment(Qt::AlignCenter);
  body->setStyleSheet(QStringLiteral("font-size: 28px; color: #1f4f99;"));
  setCentralWidget(body);
  RzStatusPane_Soft = new QLabel(this);
  RzStatusPane_Admin = new QLabel(this);
  statusBar()->addWidget(RzStatusPane_Soft);
  statusBar()->addWidget(RzStatusPane_Admin, 1);
}

void TF_PosMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shown_) return;
  shown_ = true;
  // The zero timer lets the show event finish before the modal login starts its own event loop.
  // shown_ keeps later show events, such as one from showMaximized, from starting a second login.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TF_PosMainForm::FormShow() {
  shown_ = true;
  TSessionState& s = Session();
  RzStatusPane_Soft->setText(s.ProductBrand + QStringLiteral("软件"));
  SkinForm()->ChangeSkin(FirstSkinName());
  s.DialogResult = QStringLiteral("PosLogin");
  {
    TF_Login login(this);
    RunModal(&login);
  }
  // The login can end the program; the right must not then be tested for an operator who never
  // logged in.
  if (ApplicationTerminated()) return;
  WriteLog(QStringLiteral("登录POS系统"));
  FormActivate();
}

bool TF_PosMainForm::FormActivate() {
  TSessionState& s = Session();
  if (!HasRight(QStringLiteral("xsgl"), 23)) {
    ShowMessage(QStringLiteral("您没有使用POS系统的权限，系统将退出！"), kCaptionInfo, MsgButtons::Ok,
                MsgIcon::Information);
    TerminateApplication();
    return false;
  }
  LoadSystemParams();
  EnsureMonthStockRows(QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
  RzStatusPane_Soft->setText(s.ProductBrand + QStringLiteral("软件"));
  RzStatusPane_Admin->setText(QStringLiteral("收银员：") + s.CurOperatorName);
  setWindowTitle(s.ProductBrand + QStringLiteral("Quarrow") + QStringLiteral("POS管理系统 ") + s.ProductVersion);
  if (!isVisible() || !isMaximized()) showMaximized();
  return true;
}
