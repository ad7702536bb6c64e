// The receipt print settings "打印设置" (the one row of tzb_posprint).
#include "pos/posprinset.h"

#include "base/session.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "pos/posreceipt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

TF_PosPrinSet::TF_PosPrinSet(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_PosPrinSet"));
  setWindowTitle(QStringLiteral("打印设置"));
  auto* form = new QFormLayout;
  pp_zjdy = new QCheckBox(QStringLiteral("结账后打印销售单"), this);
  pp_bzxx = new QCheckBox(QStringLiteral("小票打印之前先预览"), this);
  comKd = new QComboBox(this);
  comKd->addItems({QStringLiteral("58mm"), QStringLiteral("80mm")});
  pp_bt1 = new QLineEdit(this);
  pp_bt2 = new QLineEdit(this);
  pp_jz1 = new QLineEdit(this);
  pp_jz2 = new QLineEdit(this);
  for (QLineEdit* e : {pp_bt1, pp_bt2, pp_jz1, pp_jz2}) e->setMaxLength(64);
  pp_bt1->setPlaceholderText(QStringLiteral("留空则打印公司信息中的公司名称"));
  pp_fs = new QLineEdit(this);
  // One character is enough, as SavePosPrintSettings keeps just the first character of the copy
  // count.
  pp_fs->setMaxLength(1);
  // Kept in the row but not used by printing: hidden.
  pp_khs = new QLineEdit(this);
  pp_khs->setMaxLength(2);
  pp_zdqz = new QCheckBox(QStringLiteral("POS小票打印完毕后自动切纸"), this);
  pp_dkqx = new QCheckBox(QStringLiteral("自动打开钱箱"), this);
  pp_xfjf = new QCheckBox(QStringLiteral("打印会员消费、积分信息"), this);
  pp_fkfs = new QCheckBox(QStringLiteral("打印付款方式信息"), this);
  pp_jedx = new QCheckBox(QStringLiteral("打印消费金额大写"), this);
  comDyfs = new QComboBox(this);
  comDyfs->addItems({QStringLiteral("普通打印机"), QStringLiteral("POS打印机")});
  comDyj = new QComboBox(this);
  // Hidden controls are still filled by FormActivate and read by btnSaveClick. Saving replaces the
  // whole row, so dropping one of them would lose its stored value.
  for (QWidget* w : std::initializer_list<QWidget*>{pp_khs, pp_zdqz, pp_dkqx, pp_xfjf, pp_fkfs, pp_jedx, comDyfs, comDyj})
    w->hide();
  form->addRow(pp_zjdy);
  form->addRow(pp_bzxx);
  form->addRow(QStringLiteral("纸张宽度："), comKd);
  form->addRow(QStringLiteral("销售单标题1："), pp_bt1);
  form->addRow(QStringLiteral("销售单标题2："), pp_bt2);
  form->addRow(QStringLiteral("销售单脚注1："), pp_jz1);
  form->addRow(QStringLiteral("销售单脚注2："), pp_jz2);
  form->addRow(QStringLiteral("默认打印小票份数："), pp_fs);
  btnSave = new QPushButton(QStringLiteral("保存(F5)"), this);
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addLayout(buttons);
  // The button and F5 both run the save inside TApplication::guarded, since Qt does not support
  // exceptions escaping from a slot or event handler.
  QObject::connect(btnSave, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSaveClick(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  resize(460, 360);
}

void TF_PosPrinSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Puts the combo boxes on their first entries, then overlays the stored row. The printer list has
// to be refilled before the stored printer index is applied at the end.
void TF_PosPrinSet::FormActivate() {
  comDyfs->setCurrentIndex(0);
  comKd->setCurrentIndex(0);
  comDyj->clear();
  comDyj->addItems(QPrinterInfo::availablePrinterNames());
  // A disabled box still takes the stored value and hands it back on save, so other callers see
  // the choice but cannot change it.
  pp_zjdy->setEnabled(Session().PickerCaller == QLatin1String("posxs"));
  const TPosPrintSettings s = LoadPosPrintSettings();
  // Without a stored row the texts and check boxes keep what they hold, and the paper width stays
  // at 58mm.
  if (!s.exists) return;
  pp_zjdy->setChecked(s.printAfterCheckout);
  pp_bzxx->setChecked(s.preview);
  // Index 1 means 80mm; 0 and the -1 of an unset width both show as 58mm.
  comKd->setCurrentIndex(s.paperWidth == 1 ? 1 : 0);
  pp_bt1->setText(s.title1);
  pp_bt2->setText(s.title2);
  pp_jz1->setText(s.footer1);
  pp_jz2->setText(s.footer2);
  pp_fs->setText(s.copies);
  pp_khs->setText(s.blankLines);
  pp_zdqz->setChecked(s.cutPaper);
  pp_dkqx->setChecked(s.openDrawer);
  pp_xfjf->setChecked(s.memberPoints);
  pp_fkfs->setChecked(s.payKind);
  pp_jedx->setChecked(s.amountInWords);
  comDyfs->setCurrentIndex(s.printMode);
  // The stored printer is a position in the list, so it is checked against the printers present
  // now: with two of them, a stored 2 is ignored and the list keeps its own selection.
  if (s.printer >= 0 && s.printer < comDyj->count()) comDyj->setCurrentIndex(s.printer);
}

// An exception from the save skips the message and accept(), so the dialog stays open with the
// entries intact.
void TF_PosPrinSet::btnSaveClick() {
  TPosPrintSettings s;
  s.printAfterCheckout = pp_zjdy->isChecked();
  s.preview = pp_bzxx->isChecked();
  s.paperWidth = comKd->currentIndex();
  s.title1 = pp_bt1->text();
  s.title2 = pp_bt2->text();
  s.footer1 = pp_jz1->text();
  s.footer2 = pp_jz2->text();
  // An empty copy count is stored as 1.
  s.copies = pp_fs->text().trimmed().isEmpty() ? QStringLiteral("1") : pp_fs->text().trimmed();
  s.blankLines = pp_khs->text();
  s.cutPaper = pp_zdqz->isChecked();
  s.openDrawer = pp_dkqx->isChecked();
  s.memberPoints = pp_xfjf->isChecked();
  s.payKind = pp_fkfs->isChecked();
  s.amountInWords = pp_jedx->isChecked();
  s.printMode = comDyfs->currentIndex();
  // currentIndex() is -1 when there are no printers; 0 is stored then.
  s.printer = std::max(0, comDyj->currentIndex());
  SavePosPrintSettings(s);
  ShowMessage(QStringLiteral("保存成功！"));
  accept();
}

bool TF_PosPrinSet::FormKeyDown(int key) {
  if (key == Qt::Key_F5) {
    TApplication::guarded([this] { btnSaveClick(); });
    return true;
  }
  if (key == Qt::Key_Escape) {
    reject();
    return true;
  }
  return false;
}

// Keys not taken go on to QDialog, which keeps Enter working on the default button.
void TF_PosPrinSet::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
