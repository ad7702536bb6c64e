// "修改开单日期" of a pending sales order (its number in PassedDocNo): customer, warehouse, handler, date and note.
#include "sales/spddmodi.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/salesdoc.h"
#include "sales/saleswidgets.h"
#include "sales/xsdd.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Selects the first entry with this key. If none matches, the first entry is taken, and an empty
// list gets -1, so the box does not keep a selection from before the list was filled.
void SelectKey(QComboBox* box, const QString& key) {
  for (int i = 0; i < box->count(); ++i)
    if (ComboItemKey(box, i) == key) {
      box->setCurrentIndex(i);
      return;
    }
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}


}  // namespace

// Only builds the widgets. The order is loaded when the dialog is shown, and the date signal is
// connected last, so setting up the field does not count as a change.
TF_Spdd_Modi::TF_Spdd_Modi(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Spdd_Modi"));
  setWindowTitle(QStringLiteral("修改开单日期"));
  setMinimumWidth(420);
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  gldjh = new QLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  comKh = new TKeyedComboBox(this);
  comCk2 = new TKeyedComboBox(this);
  comUser = new TKeyedComboBox(this);
  dateCg = new TDateEdit(QDate::currentDate(), this);
  tnote = new QPlainTextEdit(this);
  tnote->setFixedHeight(70);
  form->addRow(QStringLiteral("单号："), gldjh);
  form->addRow(QStringLiteral("客户名称："), comKh);
  form->addRow(QStringLiteral("出货仓库："), comCk2);
  form->addRow(QStringLiteral("经办人："), comUser);
  form->addRow(QStringLiteral("开单日期："), dateCg);
  form->addRow(QStringLiteral("单据备注："), tnote);
  v->addLayout(form);
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  btnSave = MakeButton(QStringLiteral("保存(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  b->addWidget(btnSave);
  b->addWidget(btnExit);
  v->addLayout(b);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
}

// Loading hangs on the show event, so PassedDocNo must be set before the dialog opens, and a
// further show event loads the order afresh.
void TF_Spdd_Modi::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Spdd_Modi::FormActivate() {
  // While this flag is set, dateCgChange returns at once. Without it, filling in the stored date
  // would look like a user's change and could ask a question or draw a number.
  loading_ = true;
  number_ = Session().PassedDocNo;
  FillLookupComboWhere(comKh, QStringLiteral("tzb_khxx"), QStringLiteral("kh_name"), QString(),
                       QStringLiteral("where coalesce(kh_forbid,0)=0"), QStringLiteral("id"), QStringLiteral("kh_sn"));
  FillOperatorWarehouses(comCk2);
  FillClerkCombo(comUser, QStringLiteral("u_xs"), QString());
  TQuery h;
  // Status 0 restricts this to a pending order. The header values are repeated on the rows of an
  // order, so a single row is enough.
  OpenQuery(h, QStringLiteral("select * from tzb_xsd where gl_djh=? and ls_status=0 order by id limit 1"), {number_});
  if (!h.eof()) {
    SelectKey(comKh, h.text(QStringLiteral("kh_sn")));
    SelectKey(comCk2, h.text(QStringLiteral("ck_sn")));
    SelectKey(comUser, h.text(QStringLiteral("u_sn")));
    // Cuts off a time of day: 2020-05-03 14:20:00 becomes 2020-05-03. dateCgChange and the save
    // compare or pass this value as a plain date.
    loadedDate_ = h.text(QStringLiteral("ls_xsrq")).left(10);
    dateCg->setDateText(loadedDate_);
    tnote->setPlainText(h.text(QStringLiteral("ls_note")));
  }
  gldjh->setText(number_);
  loading_ = false;
}

void TF_Spdd_Modi::dateCgChange() {
  if (loading_) return;
  const QString d = dateCg->dateText();
  // Returning to the stored date restores the order's own number; no new one is drawn.
  if (d == loadedDate_) {
    gldjh->setText(number_);
    return;
  }
  // An empty question means the date needs no confirmation.
  const QString ask = SalesFutureDateQuestion(d);
  if (!ask.isEmpty() && !AskYesNo(ask)) {
    // A refused date is replaced by the stored one under the loading flag, as setting the field
    // would otherwise call this handler again.
    loading_ = true;
    dateCg->setDateText(loadedDate_);
    loading_ = false;
    gldjh->setText(number_);
    return;
  }
  // The number the order will take; saving draws it again inside its transaction.
  gldjh->setText(FreshSalesOrderNumber(d));
}

void TF_Spdd_Modi::btnSaveClick() {
  // Filled by position: number, stored date, new date, customer, warehouse, handler, note. The
  // stored date travels along so that the change of day can be recognised.
  TOrderHeaderChange c{number_, loadedDate_, dateCg->dateText(), CurrentComboKey(comKh), CurrentComboKey(comCk2), CurrentComboKey(comUser),
                       tnote->toPlainText()};
  try {
    saved_ = ChangeSalesOrderHeader(c);
  } catch (const std::exception& e) {
    // On failure the dialog stays open with the input intact, and saved_ keeps its old value.
    ShowInfo(ExceptionText(e));
    return;
  }
  accept();
}

void TF_Spdd_Modi::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnSaveClick();
    return;
  }
  // Enter moves to the next field; left to QDialog it would press the default button. The note
  // field handles Enter itself, so line breaks can still be typed there.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The name is the link to TF_Spdd::btn_DateClick, which opens the dialog by this very text.
void RegisterSpddModi() {
  RegisterForm(QStringLiteral("TF_Spdd_Modi"), [](QWidget* o) -> QDialog* { return new TF_Spdd_Modi(o); });
}
