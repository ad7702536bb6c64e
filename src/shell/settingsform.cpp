// The settings window "系统设置": company data, system parameters, point-of-sale and e-mail settings.
#include "shell/settingsform.h"
#include "platform/datatext.h"

#include "base/progdir.h"
#include "base/session.h"
#include "platform/dialogs.h"
#include "forms/formhost.h"
#include "platform/widgets.h"
#include "shell/helplogic.h"
#include "shell/helpforms.h"
#include "shell/mail.h"
#include "shell/roleslogic.h"
#include "shell/rolesform.h"
#include "shell/viewlogform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// With decimals above 0 a minus sign and a point are accepted, so decimals 4 lets "0.85" and "-1"
// through but not "0.85123"; with 0 only digits can be typed. An empty box is accepted either way,
// and page() turns it into 0 for number fields. A maxLength of 0 sets no limit here.
QLineEdit* NumberEdit(int decimals, int maxLength, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  QString rx = decimals > 0 ? QStringLiteral("-?\\d*(\\.\\d{0,%1})?").arg(decimals) : QStringLiteral("\\d*");
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(rx), e));
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

// A page taller than a small screen scrolls instead of being squeezed; its width shows
// whole (both columns of parameters), only the height scrolls.
QScrollArea* VerticalScroll(QScrollArea* scroll, QWidget* page) {
  // Call this once the page has its controls: the minimum width is taken from the size hint at
  // that moment. With the horizontal bar off, a narrower area would cut off the right column with
  // no way to reach it, so room for the vertical bar and both frame edges is added.
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(page->sizeHint().width() + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                          2 * scroll->frameWidth() + 4);
  return scroll;
}

}  // namespace

// Registers the controls that hold values in ctl_, under the name that is also their key in
// SettingsPage; page() and setPage() reach them only through that name. No settings are read here:
// showEvent() does that through FormActivate().
TF_Xtcs::TF_Xtcs(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("系统设置"));
  setObjectName(QStringLiteral("F_Xtcs"));
  auto* root = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  root->addWidget(cxPage);

  // ---- 公司信息 ----
  auto* tab1 = new QWidget;
  auto* form1 = new QFormLayout(tab1);
  auto text = [&](const char* name, const QString& label, int len) {
    auto* e = new QLineEdit(tab1);
    e->setMaxLength(len);
    ctl_.insert(QString::fromLatin1(name), e);
    form1->addRow(label, e);
  };
  text("tname", QStringLiteral("公司全名："), 64);
  text("tjc", QStringLiteral("公司简名："), 32);
  text("ttele", QStringLiteral("联系电话："), 32);
  text("tlxr", QStringLiteral("联系人："), 32);
  text("taddress", QStringLiteral("联系地址："), 100);
  auto* note = new QPlainTextEdit(tab1);
  ctl_.insert(QStringLiteral("tnote"), note);
  form1->addRow(QStringLiteral("备        注："), note);
  cxPage->addTab(tab1, QStringLiteral("公司信息"));

  // ---- 系统参数 ----
  auto* scroll = new QScrollArea;
  auto* tab2 = new QWidget;
  auto* grid2 = new QGridLayout(tab2);
  // n counts only the controls that are placed, so hidden ones leave no gap in the two columns: n
  // = 5 lands in row 2, column 1. addControl() still runs for a hidden one, because page()
  // collects its values from ctl_ and would otherwise hand the save a page without that parameter.
  int n = 0;
  for (const ParamControl& c : ParamControls()) {
    if (c.page != QStringLiteral("xt")) continue;
    QWidget* w = addControl(c, tab2);
    if (!c.shown) continue;
    grid2->addWidget(w, n / 2, n % 2);
    ++n;
  }
  cxPage->addTab(VerticalScroll(scroll, tab2), QStringLiteral("系统参数"));

  // ---- POS参数 ----
  auto* tab3 = new QWidget;
  auto* v3 = new QVBoxLayout(tab3);
  auto* posBox = new QWidget(tab3);
  auto* posGrid = new QGridLayout(posBox);
  n = 0;
  RzGroupBox_Wx = new QGroupBox(QStringLiteral("微信支付宝参数"), tab3);
  auto* wxLay = new QVBoxLayout(RzGroupBox_Wx);
  for (const ParamControl& c : ParamControls()) {
    if (c.page != QStringLiteral("pos")) continue;
    if (!c.shown) {
      wxLay->addWidget(addControl(c, RzGroupBox_Wx));
      continue;
    }
    posGrid->addWidget(addControl(c, posBox), n / 2, n % 2);
    ++n;
  }
  v3->addWidget(posBox);

  auto combo = [&](const char* name, const QStringList& items, QWidget* parent) {
    auto* b = new QComboBox(parent);
    b->addItems(items);
    ctl_.insert(QString::fromLatin1(name), b);
    return b;
  };
  auto* qx = new QGroupBox(QStringLiteral("钱箱参数"), tab3);
  qx->setObjectName(QStringLiteral("RzGroupBox_Qx"));
  auto* qxf = new QFormLayout(qx);
  qxf->addRow(QStringLiteral("钱箱接口："), combo("comQxjk", CashDrawerPortItems(), qx));
  // This combo gets no row and stays hidden. Being in ctl_, it still carries a stored index that
  // lies within its list from load to save.
  auto* qxzl = combo("comQxzl", CashDrawerCommandItems(), qx);
  qxzl->hide();
  auto* dkqx = new QCheckBox(QStringLiteral("结帐时自动打开钱箱"), qx);
  ctl_.insert(QStringLiteral("chkDkqx"), dkqx);
  qxf->addRow(dkqx);
  qxf->addRow(QStringLiteral("客显接口："), combo("comKxjk", CustomerDisplayPortItems(), qx));
  v3->addWidget(qx);
  auto* tmc = new QGroupBox(QStringLiteral("条码秤参数"), tab3);
  tmc->setObjectName(QStringLiteral("RzGroupBox_Tmc"));
  auto* tmf = new QFormLayout(tmc);
  tmf->addRow(QStringLiteral("条码类型："), combo("comTmlx", ScaleBarcodeItems(), tmc));
  // All five boxes take digits only, as dec is 0 in each call. A single character still allows 4
  // to 9 decimal places to be typed; SaveSettingsPage() refuses anything above 3.
  auto num = [&](const char* name, const QString& label, int dec, int len) {
    auto* e = NumberEdit(dec, len, tmc);
    ctl_.insert(QString::fromLatin1(name), e);
    tmf->addRow(label, e);
  };
  num("tjzqz", QStringLiteral("计重商品前缀："), 0, 2);
  num("tjsqz", QStringLiteral("计数商品前缀："), 0, 2);
  num("tjews", QStringLiteral("金额小数位数："), 0, 1);
  num("tdjws", QStringLiteral("单价小数位数："), 0, 1);
  num("tzlws", QStringLiteral("重量小数位数："), 0, 1);
  v3->addWidget(tmc);
  v3->addWidget(RzGroupBox_Wx);

  RzGroupBox_EMail = new QGroupBox(QStringLiteral("邮件自动发送    只有系统管理员可以使用"), tab3);
  auto* mg = new QGridLayout(RzGroupBox_EMail);
  mg->addWidget(new QLabel(QStringLiteral("邮箱类型："), RzGroupBox_EMail), 0, 0);
  auto* lx = combo("comLx", MailModeItems(), RzGroupBox_EMail);
  mg->addWidget(lx, 0, 1);
  auto* lsmtp = new QLabel(QStringLiteral("SMTP邮件服务器："), RzGroupBox_EMail);
  // The labels lsmtp and lsqpwd are in ctl_ as well, so comLxPropertiesChange() can hide them by
  // name; page() passes over them because a QLabel matches none of its casts.
  ctl_.insert(QStringLiteral("lsmtp"), lsmtp);
  mg->addWidget(lsmtp, 1, 0);
  auto* smtp = new QLineEdit(RzGroupBox_EMail);
  smtp->setMaxLength(64);
  ctl_.insert(QStringLiteral("tsmtp"), smtp);
  mg->addWidget(smtp, 1, 1);
  btnMenu = MakeButton(QStringLiteral("…"), RzGroupBox_EMail);
  btnMenu->setFixedWidth(24);
  mg->addWidget(btnMenu, 1, 2);
  auto* lsqpwd = new QLabel(QStringLiteral("邮箱授权密码："), RzGroupBox_EMail);
  ctl_.insert(QStringLiteral("lsqpwd"), lsqpwd);
  mg->addWidget(lsqpwd, 2, 0);
  auto* sqpwd = new QLineEdit(RzGroupBox_EMail);
  sqpwd->setMaxLength(32);
  sqpwd->setEchoMode(QLineEdit::Password);
  ctl_.insert(QStringLiteral("tsqpwd"), sqpwd);
  mg->addWidget(sqpwd, 2, 1);
  mg->addWidget(new QLabel(QStringLiteral("邮箱完整地址："), RzGroupBox_EMail), 3, 0);
  auto* email = new QLineEdit(RzGroupBox_EMail);
  email->setMaxLength(64);
  ctl_.insert(QStringLiteral("temail"), email);
  mg->addWidget(email, 3, 1);
  mg->addWidget(new QLabel(QStringLiteral("自动发送数据方式：每天第一次登录系统后发送前一天的数据到指定的邮箱。"),
                           RzGroupBox_EMail), 4, 0, 1, 3);
  const QStringList fj{QStringLiteral("商品销售汇总表"), QStringLiteral("商品销售分类统计表"),
                       QStringLiteral("业务员业绩统计"), QStringLiteral("入库日报")};
  // The names chkFj1 to chkFj4 match the columns e_fj1 to e_fj4, so the order of fj decides which
  // report a column stands for: i = 3 is chkFj4, in row 6, column 1.
  for (int i = 0; i < 4; ++i) {
    auto* b = new QCheckBox(fj[i], RzGroupBox_EMail);
    ctl_.insert(QStringLiteral("chkFj%1").arg(i + 1), b);
    mg->addWidget(b, 5 + i / 2, i % 2);
  }
  btnEmail = MakeButton(QStringLiteral("发送测试邮件(仅测试,不含附件)"), RzGroupBox_EMail);
  mg->addWidget(btnEmail, 7, 0, 1, 2);
  auto* link = RichLabel(QStringLiteral("<a href=\"#\">如何申请邮箱授权密码</a>"), RzGroupBox_EMail);
  mg->addWidget(link, 7, 2);
  v3->addWidget(RzGroupBox_EMail);
  v3->addStretch();
  cxPage->addTab(VerticalScroll(new QScrollArea, tab3), QStringLiteral("POS参数"));

  PopupMenu_EMail = new QMenu(this);
  PopupMenu_EMail->addAction(QStringLiteral("163邮箱SMTP(&X)"), this, [this] { btnT1Click(); });
  PopupMenu_EMail->addAction(QStringLiteral("QQ邮箱SMTP(&Y)"), this, [this] { btnU1Click(); });
  PopupMenu_EMail->addAction(QStringLiteral("新浪邮箱SMTP(&Z)"), this, [this] { btnV1Click(); });

  auto* buttons = new QHBoxLayout;
  btnDefault = MakeButton(QStringLiteral("恢复默认系统设置"), this);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  buttons->addWidget(btnDefault);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnEmail, &QPushButton::clicked, this, [this] { btnEmailClick(); });
  connect(btnMenu, &QPushButton::clicked, this, [this] { btnMenuClick(); });
  connect(link, &QLabel::linkActivated, this, [this] { lyxsqmmClick(); });
  connect(lx, &QComboBox::currentIndexChanged, this, [this] { comLxPropertiesChange(); });
  // clicked is emitted for a user's action and not for setChecked(), so filling the page, or one
  // handler setting the other box, does not start a chain of calls.
  if (auto* b = qobject_cast<QCheckBox*>(control(QStringLiteral("chkCgyh"))))
    connect(b, &QCheckBox::clicked, this, [this] { chkCgyhClick(); });
  if (auto* b = qobject_cast<QCheckBox*>(control(QStringLiteral("chkShtc"))))
    connect(b, &QCheckBox::clicked, this, [this] { chkShtcClick(); });
  resize(0, 640);  // more parameter rows at once where the screen allows
  FitWindowToScreen(this);
}

// Returns the widget to put in the layout, but registers the one that holds the value. For a check
// box they are the same; for the other kinds the holder is a row with caption, editor and trailing
// text, so hiding it hides the texts too.
QWidget* TF_Xtcs::addControl(const ParamControl& c, QWidget* parent) {
  QWidget* holder = nullptr;
  QWidget* w = nullptr;
  switch (c.kind) {
    case ParamKind::Check:
    case ParamKind::IntCheck:
      w = new QCheckBox(c.caption, parent);
      holder = w;
      break;
    case ParamKind::Combo:
    case ParamKind::Number:
    case ParamKind::Text: {
      holder = new QWidget(parent);
      auto* h = new QHBoxLayout(holder);
      h->setContentsMargins(0, 0, 0, 0);
      if (!c.caption.isEmpty()) h->addWidget(new QLabel(c.caption, holder));
      if (c.kind == ParamKind::Combo) {
        auto* b = new QComboBox(holder);
        b->addItems(c.items);
        w = b;
      } else if (c.kind == ParamKind::Number) {
        w = NumberEdit(c.decimals, c.maxLength, holder);
      } else {
        auto* e = new QLineEdit(holder);
        if (c.maxLength > 0) e->setMaxLength(c.maxLength);
        w = e;
      }
      h->addWidget(w);
      if (!c.after.isEmpty()) h->addWidget(new QLabel(c.after, holder));
      h->addStretch();
      break;
    }
  }
  w->setObjectName(c.control);
  ctl_.insert(c.control, w);
  if (!c.shown) holder->hide();
  return holder;
}

// Starts from loaded_ to keep what has no control, such as ReceiptWasOn, mailPasswordStored and
// loadedValues, which SaveSettingsPage() needs for its checks. The values are then collected anew
// from ctl_, so a key without a control drops out.
SettingsPage TF_Xtcs::page() const {
  SettingsPage p = loaded_;
  p.v.clear();
  for (auto it = ctl_.constBegin(); it != ctl_.constEnd(); ++it) {
    QWidget* w = it.value();
    if (auto* b = qobject_cast<QCheckBox*>(w)) p.set(it.key(), b->isChecked());
    else if (auto* c = qobject_cast<QComboBox*>(w)) p.set(it.key(), c->currentIndex() < 0 ? 0 : c->currentIndex());
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) p.set(it.key(), t->toPlainText());
    else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The three decimal-place boxes are outside the parameter table and are therefore named
      // here. Number fields travel as double, an empty box becoming 0.0; the prefixes tjzqz and
      // tjsqz stay text.
      const ParamControl* pc = FindParamControl(it.key());
      const bool numeric = (pc && pc->kind == ParamKind::Number) || it.key() == QStringLiteral("tjews") ||
                           it.key() == QStringLiteral("tdjws") || it.key() == QStringLiteral("tzlws");
      p.set(it.key(), numeric ? QVariant(e->text().toDouble()) : QVariant(e->text()));
    }
  }
  return p;
}

// Works through the page's values, not the controls: a key without a control is skipped, and a
// control without a key keeps what it shows.
void TF_Xtcs::setPage(const SettingsPage& p) {
  for (auto it = p.v.constBegin(); it != p.v.constEnd(); ++it) {
    QWidget* w = ctl_.value(it.key());
    if (!w) continue;
    if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(it.value().toBool());
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // A stored index outside the list falls back to the first item: 5 in a list of three shows
      // item 0, which the next save then stores.
      const int i = it.value().toInt();
      c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->setPlainText(it.value().toString());
    else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Up to 12 significant digits without trailing zeros: 0.85 shows as "0.85" and 2.0 as "2",
      // which also suits the boxes that take digits only.
      const QVariant& v = it.value();
      e->setText(v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 12) : v.toString());
    }
  }
}

// Reads the stored settings into the controls, replacing whatever they held. SettingsLoading is
// "1" meanwhile, which makes chkCgyhClick() and chkShtcClick() return at once; it must be back at
// "0" before the user works with the window.
void TF_Xtcs::FormActivate() {
  SettingsLoading = QStringLiteral("1");
  RzGroupBox_Wx->hide();
  RzGroupBox_EMail->setVisible(IsAdministratorRole());
  cxPage->setCurrentIndex(0);
  if (QWidget* w = control(QStringLiteral("comXsjgts"))) w->setEnabled(true);
  loaded_ = LoadSettingsPage();
  setPage(loaded_);
  if (auto* pwd = qobject_cast<QLineEdit*>(control(QStringLiteral("tsqpwd"))))
    pwd->setPlaceholderText(loaded_.mailPasswordStored ? QStringLiteral("已保存，不修改请留空") : QString());
  // Called directly because setCurrentIndex() emits nothing when the index stays the same, as with
  // mode 0 on a window just built.
  comLxPropertiesChange();
  SettingsLoading = QStringLiteral("0");
  if (loaded_.mailPasswordUnreadable)
    ShowMessage(QStringLiteral("邮箱授权密码无法读取（密钥文件已更换），请重新输入邮箱授权密码。"), kCaptionInfo,
                MsgButtons::Ok, MsgIcon::Information);
}

void TF_Xtcs::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// SaveSettingsPage() may change the page it gets, so the three stock boxes are set from it
// afterwards. After a refusal the window stays open with the other entries as typed; after a save
// it closes, and loaded_ is renewed at the next showing.
bool TF_Xtcs::saveValue() {
  SettingsPage p = page();
  const bool saved = SaveSettingsPage(p);
  // A question answered No unticks its box.
  for (const char* c : {"chkSprk", "chkSpck", "chkScrk"})
    if (auto* b = qobject_cast<QCheckBox*>(control(QString::fromLatin1(c)))) b->setChecked(p.on(QString::fromLatin1(c)));
  if (saved) close();
  return saved;
}

void TF_Xtcs::btnOKClick() {
  saveValue();
  LoadSystemParams();
}

void TF_Xtcs::btnCancelClick() { close(); }

// On false nothing was restored and the controls stay as they are. Otherwise they must be loaded
// again, since the old loadedValues could make the next save count as stale. FormActivate()
// selects the first tab, so the parameters tab is chosen after it.
void TF_Xtcs::btnDefaultClick() {
  if (!RestoreDefaultSettings()) return;
  FormActivate();
  cxPage->setCurrentIndex(1);
  LoadSystemParams();
  ShowMessage(QStringLiteral("默认系统设置已恢复！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
}

void TF_Xtcs::btnEmailClick() {
  // The group is hidden from other roles; the handler does not rely on that.
  if (!IsAdministratorRole()) {
    ShowMessage(QStringLiteral("您没有权限进行发送测试邮件！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    return;
  }
  const SettingsPage p = page();
  if (p.index(QStringLiteral("comLx")) == 0)
    return ShowInfo(QStringLiteral("请先在【邮箱类型】中选择邮箱并填写邮箱设置，再发送测试邮件！"));
  if (!CheckMailSettings(p)) return;
  // EditMode is session-wide state: cleared before the attempt so that an old "ok" cannot pass for
  // success, and cleared afterwards so that this one is not left behind.
  Session().EditMode.clear();
  const MailResult r = SendTestMail(p);
  if (r.ok) Session().EditMode = QStringLiteral("ok");
  if (Session().EditMode == QStringLiteral("ok"))
    ShowMessage(QStringLiteral("邮件发送成功！"), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  else
    ShowMessage(QStringLiteral("邮件发送失败！") + (r.error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + r.error),
                kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  Session().EditMode.clear();
}

// chkShtc may be ticked only together with chkCgyh. This handler keeps the rule from one side:
// unticking chkCgyh unticks chkShtc, while ticking it leaves chkShtc alone.
void TF_Xtcs::chkCgyhClick() {
  if (SettingsLoading == QStringLiteral("1")) return;
  auto* cgyh = qobject_cast<QCheckBox*>(control(QStringLiteral("chkCgyh")));
  auto* shtc = qobject_cast<QCheckBox*>(control(QStringLiteral("chkShtc")));
  if (cgyh && shtc && !cgyh->isChecked()) shtc->setChecked(false);
}

// The other side of the rule: ticking chkShtc ticks chkCgyh too, and unticking it changes nothing
// else.
void TF_Xtcs::chkShtcClick() {
  if (SettingsLoading == QStringLiteral("1")) return;
  auto* cgyh = qobject_cast<QCheckBox*>(control(QStringLiteral("chkCgyh")));
  auto* shtc = qobject_cast<QCheckBox*>(control(QStringLiteral("chkShtc")));
  if (cgyh && shtc && shtc->isChecked()) cgyh->setChecked(true);
}

// Index 2 is the shared mailbox, whose server and password come from the file named by
// SharedMailboxFile(), so the boxes for them are hidden. Their contents stay and are still part of
// page().
void TF_Xtcs::comLxPropertiesChange() {
  auto* lx = qobject_cast<QComboBox*>(control(QStringLiteral("comLx")));
  const bool show = !lx || lx->currentIndex() != 2;
  for (const char* c : {"lsmtp", "tsmtp", "lsqpwd", "tsqpwd"})
    if (QWidget* w = control(QString::fromLatin1(c))) w->setVisible(show);
  btnMenu->setVisible(show);
}

void TF_Xtcs::btnMenuClick() { PopupMenu_EMail->popup(btnMenu->mapToGlobal(QPoint(0, 26))); }

// Only the server box changes. If a password is stored for a different server, it now counts as
// MailPwd::ServerChanged and has to be typed again. The constructor always registers tsmtp, so the
// cast result is used directly.
void TF_Xtcs::btnT1Click() { qobject_cast<QLineEdit*>(control(QStringLiteral("tsmtp")))->setText(PresetSmtp(0)); }
void TF_Xtcs::btnU1Click() { qobject_cast<QLineEdit*>(control(QStringLiteral("tsmtp")))->setText(PresetSmtp(1)); }
void TF_Xtcs::btnV1Click() { qobject_cast<QLineEdit*>(control(QStringLiteral("tsmtp")))->setText(PresetSmtp(2)); }

void TF_Xtcs::lyxsqmmClick() { OpenHelpDocument(QStringLiteral("readme3.htm")); }

void TF_Xtcs::keyPressEvent(QKeyEvent* e) { FormKeyDown(e); }

void TF_Xtcs::FormKeyDown(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    saveValue();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The lambda is a factory that passes the owner on as Qt parent; an owner that is not null deletes
// the window along with itself.
void RegisterSettingsForms() {
  RegisterForm(QStringLiteral("TF_Xtcs"), [](QWidget* owner) -> QDialog* { return new TF_Xtcs(owner); });
  RegisterRoleForms();
  RegisterViewLogForm();
}
