// The first-use guide TF_Guide ("使用向导"): five pages, one shown at a time.
#include "shell/guideform.h"

#include "platform/widgets.h"

#include "base/session.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/cleanup.h"
#include "shell/commands.h"
#include "forms/formhost.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Leads a new user from a choice of use through company data, clearing and basic settings to the
// first stock window. The constructor builds the pages through one local helper and connects their
// buttons. A "next" handler does the work of its page and moves on when that succeeds, while the
// "previous" handlers just switch pages and undo nothing. FormActivate() returns the guide to page
// 1 at each showing, and openFreed() runs the other windows on top of it.
const char* const kSteps[] = {"第一步：使用方式", "第二步：单位信息", "第三步：清理数据", "第四步：基本信息",
                              "第五步：建立库存"};
// Paired by position with kSetCaptions: button n opens entry n - 1. A change to one array needs
// the same change in the other, and the count of 7 is repeated in the constructor loop and in
// btnSetClick().
const char* const kSetForms[] = {"TF_Admin", "TF_Ghsgl", "TF_Khgl", "TF_Ckgl", "TF_User", "TF_Spxxgl", "TF_Xtcs"};
const char* const kSetCaptions[] = {"（1）设置操作员", "（2）设置供货商信息", "（3）设置客户信息", "（4）设置仓库信息",
                                    "（5）设置员工信息", "（6）设置商品信息", "（7）系统参数设置"};
}  // namespace

TF_Guide::TF_Guide(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("使用向导"));
  resize(720, 460);
  pages = new QStackedWidget(this);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(pages);

  // Each page: the step list on the left, header, note, contents, buttons, footer.
  auto page = [this](int n, const QString& note, QWidget* body, QList<QPushButton*> buttons) {
    auto* p = new QWidget;
    auto* h = new QHBoxLayout(p);
    auto* steps = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
      auto* l = new QLabel(QString::fromUtf8(kSteps[i]), p);
      // Marks progress: on page 3, steps 1 and 2 are blue, step 3 is red, and steps 4 and 5 keep
      // the default colour.
      l->setStyleSheet(i + 1 == n ? QStringLiteral("color:red;") : i + 1 < n ? QStringLiteral("color:blue;") : QString());
      steps->addWidget(l);
    }
    steps->addStretch();
    h->addLayout(steps);
    auto* right = new QVBoxLayout;
    auto* head = new QLabel(p);
    head->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold;"));
    // Header and footer labels are collected empty here; FormActivate() writes their text, because
    // it contains the product brand from the session.
    headers << head;
    right->addWidget(head);
    if (!note.isEmpty()) right->addWidget(new QLabel(note, p));
    right->addWidget(body, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消(Esc)"), p);
    // The list is a copy taken by value, so the cancel button can be appended last and lands to
    // the right of the page's own buttons.
    buttons << cancel;
    for (QPushButton* b : buttons) {
      row->addWidget(b);
    }
    connect(cancel, &QPushButton::clicked, this, [this] { btnExit1Click(); });
    right->addLayout(row);
    auto* foot = new QLabel(p);
    foot->setWordWrap(true);
    footers << foot;
    right->addWidget(foot);
    h->addLayout(right, 1);
    // The stack numbers pages in the order they are added, so the calls must run from page 1 to
    // page 5 for showPage() to find the right one.
    pages->addWidget(p);
  };

  // Page 1
  auto* b1 = new QWidget;
  rData = new QRadioButton(QStringLiteral("我要使用软件自带的数据来熟悉它的功能"), b1);
  rUse = new QRadioButton(QStringLiteral("我要正式使用本系统，并进行系统初始化"), b1);
  auto* l1 = new QVBoxLayout(b1);
  l1->addWidget(rData);
  l1->addWidget(rUse);
  l1->addStretch();
  // Created without a parent; it gets one when the page's layout takes it in.
  btnOK1 = new QPushButton(QStringLiteral("确定"));
  page(1, QStringLiteral("注：第一步，选择使用方式"), b1, {btnOK1});

  // Page 2
  auto* b2 = new QWidget;
  tname = new QLineEdit(b2);
  tjc = new QLineEdit(b2);
  ttele = new QLineEdit(b2);
  taddress = new QLineEdit(b2);
  auto* f2 = new QFormLayout(b2);
  f2->addRow(QStringLiteral("公司全名："), tname);
  f2->addRow(QStringLiteral("公司简称："), tjc);
  f2->addRow(QStringLiteral("联系电话："), ttele);
  f2->addRow(QStringLiteral("联系地址："), taddress);
  auto* prev2 = new QPushButton(QStringLiteral("上一步"));
  auto* next2 = new QPushButton(QStringLiteral("下一步"));
  page(2, QStringLiteral("注：第二步，填写用户信息(用户可以不填写)！"), b2, {prev2, next2});

  // Page 3
  auto* b3 = new QWidget;
  auto* l3 = new QVBoxLayout(b3);
  l3->addWidget(new QLabel(QStringLiteral("提醒：此操作是危险操作，将会删除数据库中您所选中项对应的数据信息。"), b3));
  auto* urlRow = new QHBoxLayout;
  urlRow->addWidget(new QLabel(QStringLiteral("建议您在清理数据库之前，先"), b3));
  btnUrl = new QPushButton(QStringLiteral("对数据库进行备份"), b3);
  btnUrl->setFlat(true);
  btnUrl->setStyleSheet(QStringLiteral("color:blue; text-decoration:underline;"));
  urlRow->addWidget(btnUrl);
  urlRow->addWidget(new QLabel(QStringLiteral("操作。"), b3));
  urlRow->addStretch();
  l3->addLayout(urlRow);
  rClear1 = new QRadioButton(QStringLiteral("我要清除所有数据，然后重新录入。仅保留admin用户，且密码设置为空。"), b3);
  rClear2 = new QRadioButton(QStringLiteral("我准备保留商品基本信息(不包括库存信息)和操作员信息，其它的都清除。"), b3);
  rClear3 = new QRadioButton(QStringLiteral("我需要保留供货商、客户、操作员、员工、仓库信息和会员信息，其它的都清除。"), b3);
  rClear4 = new QRadioButton(QStringLiteral("跳出该步骤，不清除任何数据。"), b3);
  for (QRadioButton* r : {rClear1, rClear2, rClear3, rClear4}) l3->addWidget(r);
  // Preselects a choice so that btnNext3Click() starts from a definite one. The four buttons share
  // a parent and therefore exclude each other.
  rClear1->setChecked(true);
  l3->addStretch();
  auto* prev3 = new QPushButton(QStringLiteral("上一步"));
  auto* next3 = new QPushButton(QStringLiteral("下一步"));
  page(3, QStringLiteral("注：第三步，清除当前数据库中的数据！"), b3, {prev3, next3});

  // Page 4
  auto* b4 = new QWidget;
  auto* l4 = new QVBoxLayout(b4);
  for (int i = 0; i < 7; ++i) {
    auto* b = MakeButton(QString::fromUtf8(kSetCaptions[i]), b4);
    b->setObjectName(QStringLiteral("btnSet%1").arg(i + 1));
    // Keeps these buttons from becoming the default button that Enter presses, which would open a
    // settings window unexpectedly.
    b->setAutoDefault(false);
    // i is captured by value and shifted to the 1-based number in the caption: the first button
    // has i = 0 and calls btnSetClick(1).
    connect(b, &QPushButton::clicked, this, [this, i] { btnSetClick(i + 1); });
    l4->addWidget(b);
  }
  auto* prev4 = new QPushButton(QStringLiteral("上一步"));
  auto* next4 = new QPushButton(QStringLiteral("下一步"));
  page(4, QStringLiteral("注：第四步，设置基础数据(请根据按钮上面的数字序号进行设置)！"), b4, {prev4, next4});

  // Page 5
  auto* b5 = new QWidget;
  rSele51 = new QRadioButton(QStringLiteral("我已经有商品存货，对这些商品建立期初库存。"), b5);
  rSele52 = new QRadioButton(QStringLiteral("我有新的采购业务，进行商品采购开单操作。"), b5);
  rSele52->setChecked(true);
  auto* l5 = new QVBoxLayout(b5);
  l5->addWidget(rSele51);
  l5->addWidget(rSele52);
  l5->addStretch();
  auto* prev5 = new QPushButton(QStringLiteral("上一步"));
  auto* done5 = new QPushButton(QStringLiteral("完成"));
  page(5, QString(), b5, {prev5, done5});

  // toggled also fires for the button being switched off, hence the test of on.
  connect(rData, &QRadioButton::toggled, this, [this](bool on) { if (on) rDataClick(); });
  connect(rUse, &QRadioButton::toggled, this, [this](bool on) { if (on) rUseClick(); });
  connect(btnOK1, &QPushButton::clicked, this, [this] { btnOK1Click(); });
  connect(next2, &QPushButton::clicked, this, [this] { btnNext2Click(); });
  connect(next3, &QPushButton::clicked, this, [this] { btnNext3Click(); });
  connect(next4, &QPushButton::clicked, this, [this] { btnNext4Click(); });
  connect(done5, &QPushButton::clicked, this, [this] { btnNext5Click(); });
  connect(prev2, &QPushButton::clicked, this, [this] { btnPrev2Click(); });
  connect(prev3, &QPushButton::clicked, this, [this] { btnPrev3Click(); });
  connect(prev4, &QPushButton::clicked, this, [this] { btnPrev4Click(); });
  connect(prev5, &QPushButton::clicked, this, [this] { btnPrev5Click(); });
  connect(btnUrl, &QPushButton::clicked, this, [this] { btnUrlClick(); });
  FormActivate();
}

void TF_Guide::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Showing the same guide again starts it over instead of resuming on the page where it was left.
  FormActivate();
}

void TF_Guide::FormActivate() {
  rData->setChecked(true);
  // Needed besides rDataClick(): if rData is already checked, setChecked() emits no signal and the
  // caption would not be refreshed.
  btnOK1->setText(QStringLiteral("确定"));
  showPage(1);
  const QString brand = Session().ProductBrand;
  for (QLabel* h : headers) h->setText(QStringLiteral("欢迎使用") + brand + QStringLiteral("tzb管理系统"));
  for (QLabel* f : footers)
    f->setText(QStringLiteral("注：本向导适用于刚接触") + brand +
               QStringLiteral("软件的用户。目的在于为用户展现软件的设置及使用顺序。"));
}

// Page numbers start at 1 and stack indexes at 0, so page 3 is index 2.
int TF_Guide::currentPage() const { return pages->currentIndex() + 1; }
void TF_Guide::showPage(int n) { pages->setCurrentIndex(n - 1); }

void TF_Guide::rDataClick() { btnOK1->setText(QStringLiteral("确定")); }
void TF_Guide::rUseClick() { btnOK1->setText(QStringLiteral("下一步")); }

// Trying out the supplied data needs no setup, so the guide ends at once. Otherwise page 2 opens
// with the stored company data.
void TF_Guide::btnOK1Click() {
  if (rData->isChecked()) {
    accept();
    return;
  }
  showPage(2);
  setCompanyVaue();
}

// Called on the way from page 1 to page 2. Coming back from page 3 therefore keeps the typed text,
// while passing page 1 again replaces it with what is stored.
void TF_Guide::setCompanyVaue() {
  const TCompanyData c = LoadCompanyData();
  tname->setText(c.name);
  tjc->setText(c.shortName);
  ttele->setText(c.tele);
  taddress->setText(c.address);
}

void TF_Guide::btnNext2Click() {
  TCompanyData c;
  c.name = tname->text();
  c.shortName = tjc->text();
  c.tele = ttele->text();
  c.address = taddress->text();
  try {
    // A false result keeps the user on page 2 without a further message from here; an exception
    // does the same after a warning.
    if (SaveCompanyData(c)) showPage(3);
  } catch (const std::exception& e) {
    ShowMessage(ExceptionText(e), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
}

void TF_Guide::btnNext3Click() {
  // The last arm covers rClear4. Skip is also passed to GuideClearStep, whose result decides
  // whether page 4 opens.
  const GuideClear choice = rClear1->isChecked()   ? GuideClear::All
                            : rClear2->isChecked() ? GuideClear::KeepGoods
                            : rClear3->isChecked() ? GuideClear::KeepPartners
                                                   : GuideClear::Skip;
  try {
    if (GuideClearStep(choice)) showPage(4);
  } catch (const std::exception& e) {
    ShowMessage(ExceptionText(e), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
}

void TF_Guide::btnNext4Click() { showPage(5); }

void TF_Guide::btnNext5Click() {
  // The guide waits behind this modal window and closes with acceptance once it returns, even when
  // no window could be created.
  openFreed(rSele51->isChecked() ? QStringLiteral("TF_Qcjz") : QStringLiteral("TF_Cgjh"));
  accept();
}

void TF_Guide::btnPrev2Click() { showPage(1); }
void TF_Guide::btnPrev3Click() { showPage(2); }
void TF_Guide::btnPrev4Click() { showPage(3); }
void TF_Guide::btnPrev5Click() { showPage(4); }
void TF_Guide::btnExit1Click() { reject(); }
// Opens the backup window over page 3, so the user returns to the same clearing choice afterwards.
void TF_Guide::btnUrlClick() { openFreed(QStringLiteral("TF_Backup2")); }
void TF_Guide::btnSetClick(int n) {
  // The range test protects the array access; a number outside 1 to 7 does nothing.
  if (n >= 1 && n <= 7) openFreed(QString::fromLatin1(kSetForms[n - 1]));
}

void TF_Guide::openFreed(const QString& formClass) {
  // Always a fresh window, freed when it closes, also for windows the main window keeps.
  QDialog* form = CreateRegisteredForm(formClass, this);
  // No window came back for this name, so the user is told and stays in the guide.
  if (!form) {
    ShowMessage(NotInBuildText(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    return;
  }
  RunModal(form);
  // RunModal() has returned by now, so the form is no longer in use. Without the delete it would
  // remain in memory after closing.
  delete form;
}

// Returns true when the key was used, so that keyPressEvent() hands the other keys to QDialog. Esc
// has the same effect as the cancel button.
bool TF_Guide::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    reject();
    return true;
  }
  return false;
}

void TF_Guide::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
