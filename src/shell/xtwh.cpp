// The maintenance panel "系统维护": the administration commands, each with its own test.
#include "shell/xtwh.h"
#include "shell/mainlogic.h"

#include "base/rights.h"
#include "base/session.h"
#include "platform/dialogs.h"
#include "shell/commands.h"
#include "forms/formhost.h"
#include "shell/lockpwd.h"
#include "shell/skin.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

TF_Xtwh::TF_Xtwh(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Xtwh"));
  setWindowTitle(QStringLiteral("系统维护"));
  setFixedSize(482, 321);
  // Builds one tile and ties its click to a handler of this class. The captions hold Chinese text
  // and are read as UTF-8, while the object names are plain Latin.
  auto make = [this](const char* name, const char* caption, int x, int y, QStyle::StandardPixmap icon,
                     void (TF_Xtwh::*handler)()) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize(QSize(40, 40));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setGeometry(x, y, 100, 80);
    // The member pointer is captured by value, since the click comes long after make has returned.
    connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    return b;
  };
  // The tiles stand on a grid with steps of 112 across and 98 down. At 100 by 80 each, the last
  // column ends at 468 and the last row at 303, inside the fixed 482 by 321.
  btnBackup = make("btnBackup", "备份/恢复数据", 32, 27, QStyle::SP_DriveHDIcon, &TF_Xtwh::btnBackupClick);
  btnClear = make("btnClear", "软件数据清理", 144, 27, QStyle::SP_TrashIcon, &TF_Xtwh::btnClearClick);
  btnModi = make("btnModi", "修改密码", 256, 27, QStyle::SP_DialogApplyButton, &TF_Xtwh::btnModiClick);
  btnRole = make("btnRole", "角色管理", 368, 27, QStyle::SP_FileDialogDetailedView, &TF_Xtwh::btnRoleClick);
  btnReport = make("btnReport", "报表设计", 32, 125, QStyle::SP_FileDialogContentsView, &TF_Xtwh::btnReportClick);
  btnJz = make("btnJz", "期初建账", 144, 125, QStyle::SP_FileDialogNewFolder, &TF_Xtwh::btnJzClick);
  btnTm = make("btnTm", "条码打印", 256, 125, QStyle::SP_FileIcon, &TF_Xtwh::btnTmClick);
  btnLog = make("btnLog", "查看日志", 368, 125, QStyle::SP_FileDialogInfoView, &TF_Xtwh::btnLogClick);
  btnGhpf = make("btnGhpf", "更换皮肤", 32, 223, QStyle::SP_DesktopIcon, &TF_Xtwh::btnGhpfClick);
  btnJs = make("btnJs", "数据结算", 144, 223, QStyle::SP_DialogSaveButton, &TF_Xtwh::btnJsClick);
}

// The name ends the sentence and brings its own exclamation mark, as in "报表设计！".
void TF_Xtwh::dispMsg(const QString& name) {
  ShowMessage(QStringLiteral("您没有权限进行") + name, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
}

// Refusal for the commands tied to the administrator role instead of a numbered right.
void TF_Xtwh::dispMsg2() {
  ShowMessage(QStringLiteral("只有系统管理员才能使用此功能！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
}

void TF_Xtwh::openFreed(const QString& formClass) {
  QDialog* form = CreateRegisteredForm(formClass, this);
  if (!form) {
    ShowMessage(NotInBuildText(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    return;
  }
  RunModal(form);
  // The panel is handed over as owner, so without this delete each closed window would stay in
  // memory until the panel itself goes.
  delete form;
  // A restore asks for a new login: the panel makes way for it.
  if (ReloginRequested()) reject();
}

// The right is tested before the form is created, so a refused operator sees only the message. The
// other commands with a numbered right follow the same pattern.
void TF_Xtwh::btnBackupClick() {
  if (!HasRight(QStringLiteral("qtcz"), 11)) return dispMsg(QStringLiteral("备份/恢复数据库！"));
  openFreed(QStringLiteral("TF_Backup"));
}

void TF_Xtwh::btnClearClick() {
  if (!IsAdministratorRole()) return dispMsg2();
  openFreed(QStringLiteral("TF_Sjql"));
}

// No right is asked for here. The dialog lives on the stack and is gone when its modal run ends,
// so openFreed is not needed.
void TF_Xtwh::btnModiClick() {
  TF_PwdModi dlg(this);
  RunModal(&dlg);
}

void TF_Xtwh::btnRoleClick() {
  if (!IsAdministratorRole()) return dispMsg2();
  openFreed(QStringLiteral("TF_Role"));
}

void TF_Xtwh::btnReportClick() {
  if (!HasRight(QStringLiteral("qtcz"), 15)) return dispMsg(QStringLiteral("报表设计！"));
  openFreed(QStringLiteral("TF_Bbsj"));
}

void TF_Xtwh::btnJzClick() {
  if (!HasRight(QStringLiteral("qtcz"), 14)) return dispMsg(QStringLiteral("期初建账！"));
  openFreed(QStringLiteral("TF_Qcjz"));
}

void TF_Xtwh::btnTmClick() {
  if (!HasRight(QStringLiteral("qtcz"), 17)) return dispMsg(QStringLiteral("条码打印！"));
  openFreed(QStringLiteral("TF_Tmdy"));
}

// Right 12 opens the viewer; clearing the log inside it takes right 13 as well.
void TF_Xtwh::btnLogClick() {
  if (!HasRight(QStringLiteral("qtcz"), 12)) return dispMsg(QStringLiteral("查看日志！"));
  openFreed(QStringLiteral("TF_ViewLog"));
}

// The skin form is kept for the whole run. Sending it through openFreed would delete it and leave
// F_Skin pointing at a freed window.
void TF_Xtwh::btnGhpfClick() { RunModal(SkinForm()); }

void TF_Xtwh::btnJsClick() {
  if (!IsAdministratorRole()) return dispMsg2();
  openFreed(QStringLiteral("TF_Nzjs"));
}

// The key is not looked at because each one has the same effect. keyPressEvent does not pass the
// event on, so QDialog's own handling of Enter and Escape does not run.
bool TF_Xtwh::FormKeyDown(int) {
  done(QDialog::Rejected);
  return true;
}

// Any key pressed while the panel is active closes it.
void TF_Xtwh::keyPressEvent(QKeyEvent* e) { FormKeyDown(e->key()); }
