// "修改开单日期" of the sales side.
#include "sales/modidatexs.h"

#include "document/partnerpanel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/saleswidgets.h"

namespace {

// Selects the item with this text. When no item carries it, the first one is taken, and an empty
// box gets -1, meaning no selection.
void SelectSalesDateText(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}


}  // namespace

// Only builds the fields and connects them; the document is read later, in FormActivate, when the
// window is first shown.
TF_ModiDateXs::TF_ModiDateXs(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_ModiDateXs"));
  setWindowTitle(QStringLiteral("修改开单日期"));
  setMinimumWidth(460);
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  gldjh = new QLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  tKhName = new QLineEdit(this);
  tKhName->setPlaceholderText(QStringLiteral("回车键开始查询"));
  DropUnsafeTyping(tKhName);
  btnGhsSele = MakeButton(QStringLiteral("..."), this);
  auto* kh = new QHBoxLayout;
  kh->addWidget(tKhName, 1);
  kh->addWidget(btnGhsSele);
  comCk2 = new QComboBox(this);
  comUser = new QComboBox(this);
  dateCg = new TDateEdit(QDate::currentDate(), this);
  dateCg->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  tyfje = new TCurrencyEdit(this);
  // The amount due is for display: btnSaveClick does not read this field back.
  tyfje->setReadOnly(true);
  tsfje = new TCurrencyEdit(this);
  comYhzh = new QComboBox(this);
  comJsfs = new QComboBox(this);
  tsn2 = new QLineEdit(this);
  tsn2->setMaxLength(32);
  tnote = new QLineEdit(this);
  tfpno = new QLineEdit(this);
  tfpno->setMaxLength(32);
  tfpje = new TCurrencyEdit(this);
  tyf = new TCurrencyEdit(this);
  tbzf = new TCurrencyEdit(this);
  chkYf = new QCheckBox(QStringLiteral("我方付费"), this);
  form->addRow(QStringLiteral("单号："), gldjh);
  form->addRow(QStringLiteral("客户名称："), kh);
  form->addRow(QStringLiteral("出货仓库："), comCk2);
  form->addRow(QStringLiteral("经办人："), comUser);
  form->addRow(QStringLiteral("开单日期："), dateCg);
  form->addRow(QStringLiteral("应收金额："), tyfje);
  form->addRow(QStringLiteral("实收金额："), tsfje);
  form->addRow(QStringLiteral("收款账户："), comYhzh);
  form->addRow(QStringLiteral("结算方式："), comJsfs);
  form->addRow(QStringLiteral("原始单号："), tsn2);
  form->addRow(QStringLiteral("单据备注："), tnote);
  form->addRow(QStringLiteral("发票号码："), tfpno);
  form->addRow(QStringLiteral("发票金额："), tfpje);
  form->addRow(QStringLiteral("运费："), tyf);
  form->addRow(QStringLiteral("包装费："), tbzf);
  form->addRow(QString(), chkYf);
  v->addLayout(form);

  const TCustomerPanel kp = MakeCustomerPanel(this, QStringLiteral("RzPanelKh"), {}, 200, [this] { takeCustomer(); });
  RzPanelKh = kp.frame;
  cxGridKh1 = kp.grid;
  v->addWidget(RzPanelKh);

  btnSave = MakeButton(QStringLiteral("保存(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  b->addWidget(btnSave);
  b->addWidget(btnExit);
  v->addLayout(b);

  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(btnGhsSele, &QPushButton::clicked, this, [this] { btnGhsSeleClick(); });
  // textEdited fires for typing only, not for setText. With textChanged, loading the document or
  // taking a customer from the list would open the panel again.
  connect(tKhName, &QLineEdit::textEdited, this, [this] { tKhNameChange(); });
  // FormActivate and dateCgChange set the date themselves; loading_ keeps those settings from
  // being handled as a change made by the operator.
  connect(dateCg, &QDateEdit::dateChanged, this, [this] {
    if (!loading_) dateCgChange();
  });
}

// Loads the document on the first show only. A later show of the same window keeps what was typed
// instead of reading the header again.
void TF_ModiDateXs::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) FormActivate();
}

// Hiding through the form layout takes the row's label away together with the field.
void TF_ModiDateXs::showRow(QWidget* field, bool on) {
  if (auto* form = findChild<QFormLayout*>()) form->setRowVisible(field, on);
}

// Loads the document named by PassedDocNo and shows it. The combo boxes must be filled before a
// value is selected, because the selection searches their items. loading_ is set for the whole run
// so that setting the date does not reach dateCgChange.
void TF_ModiDateXs::FormActivate() {
  activated_ = true;
  loading_ = true;
  ApplyFormFont(this);
  const TSessionState& s = Session();
  FillSettleModeCombo(comJsfs, QStringLiteral("xs"));
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  doc_ = LoadHeaderChange(s.PassedDocNo);
  OpenCustomerList(QStringLiteral("0"));
  FillGrid(cxGridKh1, Q_Khxx());
  FillOperatorWarehouses(comCk2);
  FillClerkCombo(comUser, QStringLiteral("u_xs"), QString());
  gldjh->setText(doc_.number);
  tKhName->setText(doc_.customerName);
  SelectSalesDateText(comCk2, doc_.warehouseName);
  SelectSalesDateText(comUser, doc_.clerkName);
  dateCg->setDateText(doc_.date);
  FormatMoneyEdit(*tyfje);
  FormatMoneyEdit(*tsfje);
  tyfje->setValue(doc_.due);
  tsfje->setValue(doc_.paid);
  SelectSalesDateText(comYhzh, doc_.account);
  // The settlement mode is stored as a position in the list, not as a text. A value outside the
  // list falls back to the first item: with 4 items, 3 is kept while 4 or -1 becomes 0.
  comJsfs->setCurrentIndex(doc_.settleMode >= 0 && doc_.settleMode < comJsfs->count() ? doc_.settleMode : 0);
  tnote->setText(doc_.note);
  tsn2->setText(doc_.sourceNo);
  tfpno->setText(doc_.invoiceNo);
  tfpje->setValue(doc_.invoiceAmount);
  tyf->setValue(doc_.freight);
  tbzf->setValue(doc_.packing);
  chkYf->setChecked(doc_.ourFreight);

  // The document kind and the session's settings decide together which rows show. A sale (XS) can
  // show all of them, an exchange (XH) has no invoice rows, and freight, packing, original number
  // and settlement mode belong to sales only. Hidden fields are still filled above and still read
  // by btnSaveClick.
  const bool xs = doc_.kind == QLatin1String("XS");
  const bool xh = doc_.kind == QLatin1String("XH");
  const bool freight = xs && IsTrueText(s.CourierPrintEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{tyf, tbzf, chkYf}) showRow(w, freight);
  for (QWidget* w : std::initializer_list<QWidget*>{tfpno, tfpje}) showRow(w, !xh && IsTrueText(s.InvoicesEnabled));
  showRow(tsn2, xs && IsTrueText(s.UseOriginalDocNo));
  showRow(comJsfs, xs);
  showRow(comYhzh, IsTrueText(s.CashBankEnabled));
  showRow(tyfje, s.CanSeeSalePrice);
  showRow(tsfje, s.CanSeeSalePrice);
  RzPanelKh->hide();
  loading_ = false;
}

// HeaderDateChanged works on doc_ and may leave another date or number there than the editor
// shows. The editor then follows doc_, under loading_ so that this does not call the method again.
// The label must be refreshed as well, because btnSaveClick takes the number from it.
void TF_ModiDateXs::dateCgChange() {
  doc_.date = dateCg->dateText();
  HeaderDateChanged(doc_, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  if (dateCg->dateText() != doc_.date) {
    loading_ = true;
    dateCg->setDateText(doc_.date);
    loading_ = false;
  }
  gldjh->setText(doc_.number);
}

// Typing opens the customer panel and narrows its rows to those whose name, kh_jm or number
// contains the text, ignoring case. An empty text lifts the filter. The text is captured by value,
// since the grid keeps the filter after this method returns.
void TF_ModiDateXs::tKhNameChange() {
  RzPanelKh->show();
  const QString text = tKhName->text().trimmed();
  if (text.isEmpty()) {
    cxGridKh1->setFilter({});
    return;
  }
  cxGridKh1->setFilter([this, text](int r) {
    for (const char* f : {"kh_name", "kh_jm", "kh_sn"})
      if (cxGridKh1->value(r, QString::fromLatin1(f)).toString().contains(text, Qt::CaseInsensitive)) return true;
    return false;
  });
}

void TF_ModiDateXs::btnGhsSeleClick() { RzPanelKh->show(); }

// Writes the number of the customer chosen in the grid into doc_, from where btnSaveClick carries
// it into the saved copy. Without a current row nothing changes and the panel stays open.
void TF_ModiDateXs::takeCustomer() {
  if (cxGridKh1->currentRow() < 0) return;
  doc_.customerSn = cxGridKh1->currentValue(QStringLiteral("kh_sn")).toString();
  tKhName->setText(cxGridKh1->currentValue(QStringLiteral("kh_name")).toString());
  RzPanelKh->hide();
}

// Without a loaded document there is nothing to save. The fields go into a copy of doc_, so a save
// that fails leaves the loaded document as it was and the window open for another try. What has no
// assignment below, such as the customer number, is passed on from doc_.
void TF_ModiDateXs::btnSaveClick() {
  if (doc_.kind.isEmpty()) return;
  THeaderChange c = doc_;
  c.number = gldjh->text();
  c.date = dateCg->dateText();
  c.warehouseSn = CurrentComboKey(comCk2);
  c.clerkSn = CurrentComboKey(comUser);
  c.paid = tsfje->value();
  c.account = comYhzh->currentText();
  c.note = tnote->text();
  c.invoiceNo = tfpno->text();
  c.invoiceAmount = tfpje->value();
  c.freight = tyf->value();
  c.packing = tbzf->value();
  c.ourFreight = chkYf->isChecked();
  c.settleMode = comJsfs->currentIndex() < 0 ? 0 : comJsfs->currentIndex();
  c.sourceNo = tsn2->text();
  QString saved;
  try {
    saved = SaveHeaderChange(c);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  // An empty number means nothing was saved, so the window stays open. Otherwise the number goes
  // back through PassedDocNo, because it can differ from the one the opener passed in.
  if (saved.isEmpty()) return;
  Session().PassedDocNo = saved;
  done(QDialog::Accepted);
}

void TF_ModiDateXs::btnExitClick() { done(QDialog::Rejected); }

// Returns true when the key was used. An open customer panel comes first: Esc then closes only the
// panel, and F5 takes the current customer and saves in one step. With the panel closed the same
// keys leave or save the window.
bool TF_ModiDateXs::FormKeyDown(int key) {
  if (RzPanelKh->isVisible()) {
    if (key == Qt::Key_Escape) {
      RzPanelKh->hide();
      return true;
    }
    if (key == Qt::Key_F5) {
      takeCustomer();
      btnSaveClick();
      return true;
    }
    return false;
  }
  if (key == Qt::Key_F5) {
    btnSaveClick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    btnExitClick();
    return true;
  }
  return false;
}

// A key that was used must not reach QDialog, whose own Esc handling would reject the window when
// only the panel was meant to close.
void TF_ModiDateXs::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void RegisterModiDateXs() {
  RegisterForm(QStringLiteral("TF_ModiDateXs"), [](QWidget* o) -> QDialog* { return new TF_ModiDateXs(o); });
}
