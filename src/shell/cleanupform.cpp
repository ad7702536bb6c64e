// The data cleanup dialog TF_Sjql ("软件数据清理(系统初始化)").
#include "shell/cleanupform.h"

#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "shell/cleanup.h"
#include "forms/formhost.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds both panels at once; FormActivate then decides which one shows. Radio buttons exclude
// each other within their parent, so the pair in g1 and the pair in g2 are independent choices.
// FormActivate runs before FitWindowToScreen so that the second panel is already hidden when the
// window is fitted.
TF_Sjql::TF_Sjql(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("软件数据清理(系统初始化)"));
  auto* g1 = new QGroupBox(QStringLiteral("操作方式选择"), this);
  rManual = new QRadioButton(QStringLiteral("我对软件很熟悉，直接进入数据清理界面，手动处理。"), g1);
  rGuide = new QRadioButton(QStringLiteral("我对软件不是特别了解，打开使用向导按步骤进行。"), g1);
  auto* note = new QLabel(QStringLiteral("说明：本功能用于对现有数据库进行清理和维护，请选择以上一种操作方式。"), g1);
  note->setWordWrap(true);
  btnOK1 = MakeButton(QStringLiteral("确定(F5)"), g1);
  auto* exit1 = MakeButton(QStringLiteral("退出(Esc)"), g1);
  auto* l1 = new QVBoxLayout(g1);
  l1->addWidget(rManual);
  l1->addWidget(rGuide);
  l1->addWidget(note);
  auto* b1 = new QHBoxLayout;
  b1->addStretch();
  b1->addWidget(btnOK1);
  b1->addWidget(exit1);
  l1->addLayout(b1);
  Panel1 = g1;

  auto* g2 = new QGroupBox(QStringLiteral("操作方式选择"), this);
  rKeep = new QRadioButton(QStringLiteral("保留基本信息"), g2);
  rAll = new QRadioButton(QStringLiteral("删除所有数据(admin密码为空)"), g2);
  auto* l2 = new QVBoxLayout(g2);
  l2->addWidget(rKeep);
  l2->addWidget(rAll);
  for (const char* t : {"提示：", "1：系统初始化将删除所有营业数据；", "2：数据删除后将不可恢复；",
                        "3：保留基本信息是指保留商品信息、用户、客户、供货商、仓库等基本资料，库存数量清零。"}) {
    auto* l = new QLabel(QString::fromUtf8(t), g2);
    l->setStyleSheet(QStringLiteral("color:red;"));
    l2->addWidget(l);
  }
  btnOK = MakeButton(QStringLiteral("确定(F6)"), g2);
  auto* exit2 = MakeButton(QStringLiteral("退出(Esc)"), g2);
  auto* b2 = new QHBoxLayout;
  b2->addStretch();
  b2->addWidget(btnOK);
  b2->addWidget(exit2);
  l2->addLayout(b2);
  Panel2 = g2;

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Panel1);
  lay->addWidget(Panel2);
  // QDialog presses an auto-default button on Enter; without this line a stray Enter could start a
  // step of the cleanup.
  for (QPushButton* b : {btnOK1, btnOK, exit1, exit2}) b->setAutoDefault(false);
  connect(btnOK1, &QPushButton::clicked, this, [this] { btnOK1Click(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit1, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(exit2, &QPushButton::clicked, this, [this] { btnExitClick(); });
  FormActivate();
  FitWindowToScreen(this);
}

void TF_Sjql::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Each show starts again at the first panel with "保留基本信息" chosen, so an earlier choice to delete
  // everything is not carried over.
  FormActivate();
}

void TF_Sjql::FormActivate() {
  ApplyFormFont(this);
  Panel1->show();
  Panel2->hide();
  rGuide->setChecked(true);
  rKeep->setChecked(true);
}

void TF_Sjql::btnOK1Click() {
  if (rManual->isChecked()) {
    Panel1->hide();
    Panel2->show();
    return;
  }
  // This dialog is hidden while the guide runs, so the guide gets this dialog's parent as its
  // owner. The guide is deleted here once its modal run ends; a null result skips straight to
  // accept().
  hide();
  if (QDialog* guide = CreateRegisteredForm(QStringLiteral("TF_Guide"), parentWidget())) {
    RunModal(guide);
    delete guide;
  }
  accept();
}

void TF_Sjql::btnOKClick() {
  // Exceptions are shown here because they must not travel through Qt's event loop. The dialog
  // closes whatever the outcome, also after a No or a failed backup.
  try {
    CleanupWithQuestions(rAll->isChecked() ? CleanupMode::DeleteAll : CleanupMode::KeepBasics);
  } catch (const std::exception& e) {
    ShowMessage(ExceptionText(e), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
  accept();
}

void TF_Sjql::btnExitClick() { reject(); }

// True means the key was used; keyPressEvent hands the others to QDialog.
bool TF_Sjql::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_F5: btnOK1Click(); return true;
    case Qt::Key_F6: btnOKClick(); return true;
    case Qt::Key_Escape: reject(); return true;
    default: return false;
  }
}

void TF_Sjql::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
