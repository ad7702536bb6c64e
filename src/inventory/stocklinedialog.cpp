// The line dialog of the stock documents, described per kind.
#include "inventory/stocklinedialog.h"

#include "base/session.h"
#include "document/docwidgets.h"
#include "document/linedialogkeys.h"
#include "forms/formhost.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// Builds one modal line dialog from a kind's build and write functions and runs it with the goods
// and edit mode held in the session. The constructor lets build add its fields above the buttons
// and then focuses tsl, so build must have set it. The OK button and the key handler share
// btnOKClick, which accepts only when write returns true.
TStockLineDialog::TStockLineDialog(const TStockLineKind& kind, QWidget* owner) : QDialog(owner), kind_(kind) {
  setObjectName(kind_.objectName);
  setWindowTitle(kind_.title);
  ApplyFormFont(this);
  auto* lay = new QVBoxLayout(this);
  kind_.build(*this, lay);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(btnOK);
  bottom->addWidget(btnExit);
  lay->addLayout(bottom);
  if (kind_.width > 0) resize(kind_.width, sizeHint().height());
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  tsl->setFocus();
  tsl->selectAll();
}

void TStockLineDialog::btnOKClick() {
  tsl->clearFocus();  // the typed quantity is taken before it is read
  if (kind_.write(*this)) accept();
}

void TStockLineDialog::keyPressEvent(QKeyEvent* e) {
  if (!HandleLineDialogKeys(this, e, [this] { btnOKClick(); })) QDialog::keyPressEvent(e);
}

bool RunStockLineDialog(QWidget* owner, const TStockLineKind& kind) {
  TSessionState& s = Session();
  // Set before the dialog is constructed, because build already runs in the constructor.
  s.EditMode = kind.editMode;
  s.PickedGoodsSn = kind.goods;
  TStockLineDialog dlg(kind, owner);
  const bool ok = RunModal(&dlg) == QDialog::Accepted;
  // Cleared rather than restored: values the caller kept here do not survive the call.
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  return ok;
}
