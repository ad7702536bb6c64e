// TF_Htgl "合同管理": supplier and customer contracts over a date range.
#include "salesext/htglforms.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/contracts.h"
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "salesext/htglftp.h"
#include "statistics/statwidgets.h"

namespace htglforms_detail {

// Contract names, notes and file names come from stored data. Qt labels guess the text format by
// default, so a name containing markup such as "<b>" would be rendered; plain text shows it
// literally.
QLabel* HtPlainLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// The list window applies this set twice, in its constructor and on each activation. Field names
// are looked up elsewhere as strings: "ht_sn" identifies the selected contract, and "ht_path" and
// "gl_djh" are dereferenced straight from columnByField, so those entries must stay in the list.
QList<TColumnSpec> ContractColumns() {
  return {{"ht_sn", "合同编号", 80},      {"ht_name", "合同名称", 180}, {"ghs_name", "合同单位", 160},
          {"ht_rq", "签订日期", 90},      {"u_name", "经办人", 70},     {"ht_fjname", "附件1", 120},
          {"ht_fjname2", "附件2", 120},   {"ht_fjname3", "附件3", 120}, {"ht_path", "文档路径", 120},
          {"gl_djh", "单据号", 120}};
}

}  // namespace htglforms_detail

using namespace htglforms_detail;

// ======================================================================== the entry dialog

TF_Htgl_Sele::TF_Htgl_Sele(QWidget* owner) : QDialog(owner) {
  // The constructor only builds widgets and fixes the partner kind; contents are loaded by
  // FormActivate on show. Session().CallerModule must already be set when the dialog is created,
  // because customer_ is read once here and decides the panel's kind and columns.
  setObjectName(QStringLiteral("TF_Htgl_Sele"));
  setWindowTitle(QStringLiteral("合同设置"));
  resize(720, 560);
  auto* lay = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  tPartner = new QLineEdit(this);
  tPartner->setReadOnly(true);
  btnPartner = MakeButton(QStringLiteral("…"), this);
  btnPartner->setMaximumWidth(28);
  tName = new QLineEdit(this);
  tName->setMaxLength(50);
  dateHt = new TDateEdit(QDate::currentDate(), this);
  comUser = new TKeyedComboBox(this);
  form->addWidget(new QLabel(QStringLiteral("合同单位："), this), 0, 0);
  form->addWidget(tPartner, 0, 1, 1, 3);
  form->addWidget(btnPartner, 0, 4);
  form->addWidget(new QLabel(QStringLiteral("合同名称："), this), 1, 0);
  form->addWidget(tName, 1, 1, 1, 4);
  form->addWidget(new QLabel(QStringLiteral("合同日期："), this), 2, 0);
  form->addWidget(dateHt, 2, 1);
  form->addWidget(new QLabel(QStringLiteral("经办人："), this), 2, 2);
  form->addWidget(comUser, 2, 3, 1, 2);
  for (int i = 0; i < kContractSlots; ++i) {
    // A slot takes two grid rows, the path picked for upload and below it the attachment already
    // stored. Slot index 0 uses rows 3 and 4, index 2 uses rows 7 and 8. The contract text sits at
    // fixed row 9, so more than three slots would need that row moved.
    const int row = 3 + i * 2;
    tPath[i] = new QLineEdit(this);
    tPath[i]->setReadOnly(true);
    btnBrowse[i] = MakeButton(QStringLiteral("浏览"), this);
    lFj[i] = HtPlainLabel(this);
    btnDelFj[i] = MakeButton(QStringLiteral("删除"), this);
    form->addWidget(new QLabel(QStringLiteral("合同附件%1：").arg(i + 1), this), row, 0);
    form->addWidget(tPath[i], row, 1, 1, 3);
    form->addWidget(btnBrowse[i], row, 4);
    form->addWidget(lFj[i], row + 1, 1, 1, 3);
    form->addWidget(btnDelFj[i], row + 1, 4);
    // Slots are numbered from 1 in handlers, captions and contract calls, while the widget and
    // data arrays start at 0; hence i + 1 here and slot - 1 inside the handlers.
    connect(btnBrowse[i], &QPushButton::clicked, this, [this, i] { browse(i + 1); });
    connect(btnDelFj[i], &QPushButton::clicked, this, [this, i] { btnDelFjClick(i + 1); });
  }
  form->addWidget(new QLabel(QStringLiteral("合同内容："), this), 9, 0, Qt::AlignTop);
  tNote = new QPlainTextEdit(this);
  form->addWidget(tNote, 9, 1, 1, 4);
  lay->addLayout(form, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // runEntry writes the type combo's index as text, so "1" means customer contracts. Any other
  // value, including an empty one, selects suppliers.
  customer_ = Session().CallerModule == QLatin1String("1");
  TPartnerPanelOptions o;
  o.searchCaption = QStringLiteral("查找单位(F2)：");
  o.columns = customer_ ? QList<TColumnSpec>{{"kh_sn", "编号", 70},
                                             {"kh_name", "单位名称", 180},
                                             {"kh_lxr", "联系人", 70},
                                             {"kh_tele", "联系电话", 100},
                                             {"kh_address", "联系地址", 180}}
                        : QList<TColumnSpec>{{"ghs_sn", "编号", 70},
                                             {"ghs_name", "单位名称", 180},
                                             {"ghs_lxr", "联系人", 70},
                                             {"ghs_tele", "联系电话", 100},
                                             {"ghs_address", "联系地址", 180}};
  panel = new TPartnerSearchPanel(customer_ ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier,
                                  this, o);
  panel->tkey->setPlaceholderText(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
  // At this point the layout holds the form at index 0 and the buttons at index 1, so inserting at
  // 1 puts the panel between them.
  lay->insertWidget(1, panel, 1);
  // The number in partnerSn_ is what gets saved; the edit shows just the name. The edit is
  // read-only so that typed text cannot drift away from the number.
  panel->onPicked = [this](const QString& sn, const QString& name) {
    partnerSn_ = sn;
    tPartner->setText(name);
  };
  connect(btnPartner, &QPushButton::clicked, this, [this] {
    panel->showAll();
    panel->tkey->clear();
    panel->tkey->setFocus();
  });
}

void TF_Htgl_Sele::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Resets the dialog to a common blank state, then fills it by Session().EditMode: "modi" loads the
// contract named in DialogArgument, "spddadd" and "cgddadd" take partner and handler from a
// document, and other values start an empty contract. The reset must come first because the
// branches set only what differs.
void TF_Htgl_Sele::FormActivate() {
  ApplyFormFont(this);
  TSessionState& s = Session();
  partnerSn_.clear();
  panel->tkey->clear();
  panel->hide();
  tPartner->setEnabled(true);
  btnPartner->setEnabled(true);
  btnOK->setEnabled(true);
  for (QPushButton* b : btnDelFj) b->hide();
  // Lists users whose u_jy is zero or null, with the name shown and u_sn as the key that
  // btnOkClick saves. It has to run before the findText calls below, which search this list; a
  // name not in it gives -1, meaning no selection.
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where coalesce(u_jy,0)=0"), QStringLiteral("id"), QStringLiteral("u_sn"));
  current_ = {};
  const QString mode = s.EditMode;
  modify_ = mode == QLatin1String("modi");
  // tPath holds only files picked while the dialog is open, so it starts empty even when
  // modifying. Attachments already stored appear in lFj instead.
  for (int i = 0; i < kContractSlots; ++i) {
    tPath[i]->clear();
    lFj[i]->clear();
  }
  if (modify_) {
    current_ = ReadContract(s.DialogArgument, customer_);
    partnerSn_ = current_.partnerSn;
    comUser->setCurrentIndex(comUser->findText(current_.handlerName));
    // Keeps only the date part, since the format must match the whole string: "2024-03-05
    // 00:00:00" becomes "2024-03-05".
    dateHt->setDate(QDate::fromString(current_.date.left(10), QStringLiteral("yyyy-MM-dd")));
    tName->setText(current_.name);
    tNote->setPlainText(current_.note);
    tPartner->setText(current_.partnerName);
    for (int i = 0; i < kContractSlots; ++i) {
      const QString label = current_.path + current_.shown[i];
      lFj[i]->setText(label);
      // Delete buttons were all hidden in the reset; one comes back only where there is an
      // attachment label to delete.
      btnDelFj[i]->setVisible(!label.isEmpty());
    }
    return;
  }
  // Preselects the first user, or nothing when the list is empty.
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  dateHt->setDate(QDate::currentDate());
  tName->clear();
  tNote->clear();
  tPartner->clear();
  if (mode == QLatin1String("spddadd") || mode == QLatin1String("cgddadd")) {
    // From a document being entered: its partner and handler, the partner fixed.
    const bool sale = mode == QLatin1String("spddadd");
    // The sale mode takes the customer picked in the session, the purchase mode the supplier. The
    // name is then queried by that number, so number and caption refer to the same partner.
    partnerSn_ = sale ? s.PickedCustomerSn : s.PickSupplierSn;
    tPartner->setText(QueryScalar(sale ? QStringLiteral("select kh_name from tzb_khxx where kh_sn=?")
                                       : QStringLiteral("select ghs_name from tzb_ghsxx where ghs_sn=?"),
                                  {partnerSn_}));
    tPartner->setEnabled(false);
    btnPartner->setEnabled(false);
    // The parent is not necessarily a document window. The cast then yields null, the handler text
    // stays empty, and no document handler is carried over.
    const auto* doc = dynamic_cast<const TDocWindow*>(parentWidget());
    const QString handler = doc && doc->comUser ? doc->comUser->currentText() : QString();
    comUser->setCurrentIndex(comUser->findText(handler));
    // The document mode is used up here, so showing the dialog again starts a plain new contract.
    // The tests above are unaffected because mode is a copy and modify_ has already been set.
    s.EditMode = QStringLiteral("add");
  }
}

void TF_Htgl_Sele::browse(int slot) {
  const QString file = ChooseOpenFile(QStringLiteral("合同附件%1").arg(slot), QStringLiteral("所有文件|*.*"));
  if (file.isEmpty()) return;
  // A file that cannot be kept under its stored name is refused at once.
  QString refusal;
  // Called only for its refusal; the returned name is discarded. A new contract has no number
  // until it is saved, so a fixed one is used to try the name. When modifying, the real contract
  // number is used.
  ContractStoredName(customer_, modify_ ? Session().DialogArgument : QStringLiteral("100000"), slot, file, &refusal);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  // This text is what btnOkClick passes to SaveContract; nothing is stored or uploaded at the time
  // of picking.
  tPath[slot - 1]->setText(QDir::toNativeSeparators(file));
}

// Gathers the fields and saves them in one SaveContract call. An exception or a refusal shows a
// message, leaves the dialog open with its input and returns false; true means the contract was
// saved and the dialog accepted.
bool TF_Htgl_Sele::btnOkClick() {
  TSessionState& s = Session();
  TContractInput in;
  in.modify = modify_;
  in.customer = customer_;
  in.contractSn = s.DialogArgument;
  in.partnerSn = partnerSn_;
  in.name = tName->text();
  in.date = dateHt->date().toString(QStringLiteral("yyyy-MM-dd"));
  in.handlerSn = comUser->currentKey();
  in.note = tNote->toPlainText();
  for (int i = 0; i < kContractSlots; ++i) in.files[i] = tPath[i]->text();
  // Stops a click from starting a second save while this one runs. Both the exception path and the
  // normal path enable the button again before any message appears, so the user can correct the
  // input and retry.
  btnOK->setEnabled(false);
  TContractSaveResult r;
  try {
    r = SaveContract(in);
  } catch (const std::exception& e) {
    btnOK->setEnabled(true);
    ShowInfo(QStringLiteral("合同保存失败，没有保存任何内容：") + ExceptionText(e));
    return false;
  }
  btnOK->setEnabled(true);
  if (!r.refusal.isEmpty()) {
    ShowInfo(r.refusal);
    return false;
  }
  // A new contract's number goes back to the opener through DialogArgument; when modifying, that
  // field already holds it. Openers must read it before clearing the session fields, as runEntry
  // does after the dialog returns.
  if (!modify_) s.DialogArgument = r.contractSn;
  for (const QString& n : r.notes) ShowInfo(n);
  // Notes and a failed FTP transfer are reported but do not keep the dialog open, because the
  // contract itself has been saved by now.
  if (r.ftpFailed) ShowInfo(kFtpFailed);
  accept();
  return true;
}

// Takes effect at once, without waiting for 确定, so leaving the dialog with 退出 does not bring the
// attachment back. If DeleteContractAttachment returns false, the label, button and remembered
// name stay as they were.
void TF_Htgl_Sele::btnDelFjClick(int slot) {
  if (!AskYesNo(QStringLiteral("您确定要删除合同附件%1吗！").arg(slot))) return;
  if (!DeleteContractAttachment(current_.id, slot, current_.stored[slot - 1])) return;
  // Keeps the loaded copy in step with the deletion, so the old stored name is not used again for
  // this slot.
  current_.stored[slot - 1].clear();
  lFj[slot - 1]->clear();
  btnDelFj[slot - 1]->hide();
  ShowInfo(QStringLiteral("附件已删除！"));
}

// While the partner panel is visible it gets keys first: F2 goes to its search box and handleKey
// may consume others. What it leaves falls through to F5 for saving, then to QDialog, where Esc
// rejects.
void TF_Htgl_Sele::keyPressEvent(QKeyEvent* e) {
  if (panel->isVisible()) {
    if (e->key() == Qt::Key_F2) {
      panel->tkey->setFocus();
      return;
    }
    if (panel->handleKey(e->key())) return;
  }
  if (e->key() == Qt::Key_F5) {
    btnOkClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ============================================================================== the viewer

TF_Htgl_Chakan::TF_Htgl_Chakan(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Htgl_Chakan"));
  setWindowTitle(QStringLiteral("合同查看"));
  resize(600, 440);
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  lPartner = HtPlainLabel(this), lName = HtPlainLabel(this), lUser = HtPlainLabel(this), lDate = HtPlainLabel(this);
  form->addRow(QStringLiteral("合同单位："), lPartner);
  form->addRow(QStringLiteral("合同名称："), lName);
  form->addRow(QStringLiteral("经办人："), lUser);
  form->addRow(QStringLiteral("合同日期："), lDate);
  for (int i = 0; i < kContractSlots; ++i) {
    lFj[i] = HtPlainLabel(this);
    lFj[i]->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lFj[i]->setCursor(Qt::PointingHandCursor);
    // The label is styled as a link, and the lambda captures the index by value because the loop
    // variable is gone by the time of the click.
    OnLabelClicked(lFj[i], [this, i] { openAttachment(i + 1); });
    form->addRow(QStringLiteral("合同附件%1：").arg(i + 1), lFj[i]);
  }
  tNote = new QPlainTextEdit(this);
  tNote->setReadOnly(true);
  form->addRow(QStringLiteral("合同内容："), tNote);
  lay->addLayout(form, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnExit);
  lay->addLayout(buttons);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Htgl_Chakan::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// The contract number arrives in Session().CallerModule, set by btnChakanClick. The entry dialog
// differs: there CallerModule carries the contract type and DialogArgument the number. view_ is
// kept because openAttachment needs the stored names later.
void TF_Htgl_Chakan::FormActivate() {
  ApplyFormFont(this);
  view_ = ReadContract(Session().CallerModule);
  lPartner->setText(view_.partnerName);
  lName->setText(view_.name);
  lUser->setText(view_.handlerName);
  lDate->setText(view_.date);
  for (int i = 0; i < kContractSlots; ++i) lFj[i]->setText(view_.shown[i]);
  tNote->setPlainText(view_.note);
}

// The label displays the shown name, but fetching needs the stored one from view_. A slot for
// which ContractFilePath yields no path is ignored, which makes a click on an empty slot harmless.
void TF_Htgl_Chakan::openAttachment(int slot) {
  const QString stored = view_.stored[slot - 1];
  if (ContractFilePath(stored).isEmpty()) return;
  bool failed = false;
  const QString path = FetchContractAttachment(stored, &failed);
  // Failure and path are checked separately: the FTP message may appear and the file still be
  // opened when a path was returned.
  if (failed) ShowInfo(kFtpFailed);
  if (!path.isEmpty()) OpenAttachment(path);
}

// ============================================================================ the settings

TF_Htgl_Ftp::TF_Htgl_Ftp(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Htgl_Ftp"));
  setWindowTitle(QStringLiteral("FTP参数"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  tIp = new QLineEdit(this);
  tIp->setMaxLength(32);
  tUser = new QLineEdit(this);
  tUser->setMaxLength(32);
  tPwd = new QLineEdit(this);
  tPwd->setMaxLength(16);
  tPwd->setEchoMode(QLineEdit::Password);
  tPort = new QLineEdit(this);
  tPort->setMaxLength(4);
  // Accepts an empty field or up to four digits, matching the maximum length: "21" and "2121" can
  // be typed, letters cannot.
  tPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), tPort));
  tFolder = new QLineEdit(this);
  tFolder->setMaxLength(32);
  form->addRow(QStringLiteral("IP地址："), tIp);
  form->addRow(QStringLiteral("用户名："), tUser);
  form->addRow(QStringLiteral("密码："), tPwd);
  form->addRow(QStringLiteral("端口号："), tPort);
  form->addRow(QStringLiteral("文件夹名："), tFolder);
  form->addRow(QString(), new QLabel(QStringLiteral("用于存放文件的文件夹名称"), this));
  lay->addLayout(form);
  auto* hint = new QLabel(QStringLiteral("此功能需要一台FTP服务器，用于网络或异地使用本系统时共享合同附件；单机使用可以不设置。"),
                          this);
  hint->setWordWrap(true);
  lay->addWidget(hint);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Htgl_Ftp::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Htgl_Ftp::FormActivate() {
  ApplyFormFont(this);
  const TFtpSettings s = ReadFtpSettings();
  tIp->setText(s.host);
  tUser->setText(s.user);
  tPwd->setText(s.password);
  // A blank stored port is displayed as 21, the standard FTP port. This changes only the field;
  // the settings get it when the user confirms.
  tPort->setText(s.port.trimmed().isEmpty() ? QStringLiteral("21") : s.port);
  tFolder->setText(s.folder);
  tIp->setFocus();
}

// Writes all five fields together. If saving throws, the dialog stays open with the typed values
// and returns false.
bool TF_Htgl_Ftp::btnOKClick() {
  TFtpSettings s;
  s.host = tIp->text();
  s.user = tUser->text();
  s.password = tPwd->text();
  s.port = tPort->text();
  s.folder = tFolder->text();
  try {
    SaveFtpSettings(s);
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("FTP参数没有保存：") + ExceptionText(e));
    return false;
  }
  accept();
  return true;
}

void TF_Htgl_Ftp::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  // Enter moves to the next field instead of reaching QDialog, which would press a default button.
  // Confirming therefore takes F5 or a button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ================================================================================ the list

TF_Htgl::TF_Htgl(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Htgl"));
  setWindowTitle(QStringLiteral("合同管理"));
  resize(1100, 620);
  auto* lay = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  const QList<QPair<QString, std::function<void()>>> commands = {
      {QStringLiteral("查看"), [this] { btnChakanClick(); }},   {QStringLiteral("增加"), [this] { btnAddClick(); }},
      {QStringLiteral("修改"), [this] { btnModiClick(); }},     {QStringLiteral("删除"), [this] { btn_DeleClick(); }},
      {QStringLiteral("FTP参数"), [this] { btnFtpClick(); }},   {QStringLiteral("导出"), [this] { btnExportClick(); }},
      {QStringLiteral("退出"), [this] { reject(); }}};
  for (const auto& c : commands) {
    auto* b = MakeButton(c.first, this);
    // connect keeps its own copy of the handler, so the local command list may go out of scope
    // after the constructor.
    connect(b, &QPushButton::clicked, this, c.second);
    tools->addWidget(b);
  }
  tools->addStretch(1);
  lay->addLayout(tools);
  auto* filter = new QHBoxLayout;
  period = new TStatPeriodBar(this, [this] { btnSearch1Click(); });
  filter->addWidget(period);
  filter->addWidget(new QLabel(QStringLiteral("合同类型："), this));
  comType = new QComboBox(this);
  comType->addItems({QStringLiteral("供货商合同"), QStringLiteral("客户合同")});
  filter->addWidget(comType);
  filter->addWidget(new QLabel(QStringLiteral("供货商/客户/合同名称或简码："), this));
  tKey = MakeStatSearchEdit(this);
  tKey->setPlaceholderText(QStringLiteral("回车键开始查询"));
  filter->addWidget(tKey, 1);
  auto* btnSearch = MakeButton(QStringLiteral("查询(F2)"), this);
  filter->addWidget(btnSearch);
  lay->addLayout(filter);
  grid = new TDataGrid(this);
  SetupStatGrid(grid, ContractColumns());
  ShowRowCountFooter(grid, QStringLiteral("ht_sn"));
  grid->onDoubleClick = [this](int) { btnChakanClick(); };
  lay->addWidget(grid, 1);
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(tKey, &QLineEdit::returnPressed, this, [this] { btnSearch1Click(); });
  // Connected after addItems, so the index change from filling the combo does not start a query.
  // The signal also fires for changes made by code, which is why activating_ is tested.
  connect(comType, &QComboBox::currentIndexChanged, this, [this] {
    if (!activating_) btnSearch1Click();
  });
}

void TF_Htgl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Brings the window back to its defaults on show: current month, supplier contracts, empty key,
// then a fresh search.
void TF_Htgl::FormActivate() {
  ApplyFormFont(this);
  // Resetting the combo from 客户合同 to index 0 would otherwise query at once, while tKey still held
  // the old text. The flag must be cleared again before the user can change the type.
  activating_ = true;
  period->setCurrentMonth();
  comType->setCurrentIndex(0);
  tKey->clear();
  activating_ = false;
  SetupStatGrid(grid, ContractColumns());
  ShowRowCountFooter(grid, QStringLiteral("ht_sn"));
  // Visibility is set after SetupStatGrid because it applies to the columns that call installs.
  // The document number column appears only when contracts are enabled in the session.
  grid->columnByField(QStringLiteral("ht_path"))->setVisible(false);
  grid->columnByField(QStringLiteral("gl_djh"))->setVisible(IsTrueText(Session().ContractsEnabled));
  btnSearch1Click();
}

// Builds the filter from the controls and refills the grid. It is the common refresh for the
// buttons, F2, Enter in the key field, type changes, and after editing or deleting.
void TF_Htgl::btnSearch1Click() {
  TContractFilter f;
  f.customer = comType->currentIndex() == 1;
  f.from = period->from().toString(QStringLiteral("yyyy-MM-dd"));
  f.to = period->to().toString(QStringLiteral("yyyy-MM-dd"));
  f.key = tKey->text();
  const TQueryStatement st = ContractListStatement(f);
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  // CurrentRowId is evaluated before FillGrid runs, so it names the row selected in the old
  // contents. The query is moved in and must not be used afterwards.
  FillGrid(grid, std::move(q), CurrentRowId(grid));
}

void TF_Htgl::btnChakanClick() {
  const QString sn = grid->currentValue(QStringLiteral("ht_sn")).toString();
  if (sn.isEmpty()) return;
  TSessionState& s = Session();
  // The session field is borrowed to pass the contract number and cleared after the viewer
  // returns, so the number is not later taken for the contract type that runEntry puts in the same
  // field.
  s.CallerModule = sn;
  RunRegisteredForm(QStringLiteral("TF_Htgl_Chakan"), this);
  s.CallerModule.clear();
}

// Passes mode, type and number to the entry dialog through the session. They must be set before
// RunRegisteredForm, since the dialog's constructor reads the type and its activation the rest.
// With 客户合同 selected, index 1 becomes "1" and the dialog works on customers.
void TF_Htgl::runEntry(bool modify) {
  TSessionState& s = Session();
  s.EditMode = modify ? QStringLiteral("modi") : QStringLiteral("add");
  s.CallerModule = QString::number(comType->currentIndex());
  if (modify) s.DialogArgument = grid->currentValue(QStringLiteral("ht_sn")).toString();
  RunRegisteredForm(QStringLiteral("TF_Htgl_Sele"), this);
  // Cleared whether the dialog was accepted or cancelled, so the next add does not inherit a
  // contract number.
  s.CallerModule.clear();
  s.EditMode.clear();
  s.DialogArgument.clear();
  // Refreshes even after a cancel, because attachments can be deleted in the dialog without
  // confirming it.
  btnSearch1Click();
}

void TF_Htgl::btnAddClick() { runEntry(false); }

void TF_Htgl::btnModiClick() {
  if (grid->currentValue(QStringLiteral("ht_sn")).toString().isEmpty()) return;
  runEntry(true);
}

void TF_Htgl::btn_DeleClick() {
  const QString sn = grid->currentValue(QStringLiteral("ht_sn")).toString();
  if (sn.isEmpty()) return;
  if (!AskYesNo(QStringLiteral("您确定要删除该合同信息吗！"))) return;
  try {
    DeleteContractAndLink(sn);
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("合同没有删除：") + ExceptionText(e));
  }
  // Runs after a failure too, so the list shows what the database now holds.
  btnSearch1Click();
}

void TF_Htgl::btnFtpClick() { RunRegisteredForm(QStringLiteral("TF_Htgl_Ftp"), this); }

void TF_Htgl::btnExportClick() {
  if (grid->shownRows().empty()) return;
  ExportStatList(grid);
}

void TF_Htgl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) {
    btnSearch1Click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Must run before any of these windows is opened by name; the strings have to match those given to
// RunRegisteredForm. Each factory creates a new dialog, so TF_Htgl_Sele reads the contract type
// afresh on creation.
void RegisterContractForms() {
  RegisterForm(QStringLiteral("TF_Htgl"), [](QWidget* o) -> QDialog* { return new TF_Htgl(o); });
  RegisterForm(QStringLiteral("TF_Htgl_Sele"), [](QWidget* o) -> QDialog* { return new TF_Htgl_Sele(o); });
  RegisterForm(QStringLiteral("TF_Htgl_Chakan"), [](QWidget* o) -> QDialog* { return new TF_Htgl_Chakan(o); });
  RegisterForm(QStringLiteral("TF_Htgl_Ftp"), [](QWidget* o) -> QDialog* { return new TF_Htgl_Ftp(o); });
}
