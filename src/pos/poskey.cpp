// The hotkey dialog "快捷键设置": one read-only field per function showing its key.
#include "pos/poskey.h"

#include "base/session.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "pos/poshotkeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the cashier give each till function its own key by pressing that key in the function's
// field. The constructor builds one field per table row and records it with its function name in
// fields_, which the later steps walk. FormActivate fills the fields and disables them, and
// btnStartClick enables them; until then eventFilter ignores them. From then on a key released in
// a field goes through eventFilter to saveValue, which stores it at once, so both closing buttons
// merely end the dialog.
TF_PosKey::TF_PosKey(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_PosKey"));
  setWindowTitle(QStringLiteral("快捷键设置"));
  ApplyFontSize(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  const struct {
    QLineEdit** edit;
    const char* name;
    const char* function;
  } fields[] = {{&tfk, "tfk", "付款结账"},   {&txgzk, "txgzk", "修改折扣"}, {&txgsl, "txgsl", "修改数量"},
                {&tsc, "tsc", "删除当前"},   {&tqq, "tqq", "删除全部"},     {&tqx, "tqx", "打开钱箱"},
                {&tgd, "tgd", "挂单"},       {&tjg, "tjg", "解挂"},         {&tlltp, "tlltp", "浏览图片"},
                {&tsj, "tsj", "锁定屏幕"},   {&tswzp, "tswzp", "设为赠品"}};
  int i = 0;
  // The table order fixes both the grid place and the first field to get the focus. With two
  // fields to a row, index 5 (打开钱箱) lands in row 2, caption in column 2 and field in column 3.
  for (const auto& d : fields) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(d.name));
    e->setReadOnly(true);
    e->setMinimumWidth(120);
    e->installEventFilter(this);
    *d.edit = e;
    const QString function = QString::fromUtf8(d.function);
    fields_.append({e, function});
    auto* caption = new QLabel(function + QStringLiteral("："), this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, i / 2, (i % 2) * 2);
    grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
    ++i;
  }
  note = new QLabel(QStringLiteral("快捷键不能设置成数字键或字母键，请选用各功能键！\n(默认F5为“付款”的快捷键，上下方向键为选择记录键！)"),
                    this);
  note->setStyleSheet(QStringLiteral("color: red;"));
  btnStart = new QPushButton(QStringLiteral("单击该按钮开始设置快捷键"), this);
  btnSave = new QPushButton(QStringLiteral("确定"), this);
  btnExit = new QPushButton(QStringLiteral("退出"), this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(btnStart);
  bar->addStretch(1);
  bar->addWidget(btnSave);
  bar->addWidget(btnExit);
  for (QPushButton* b : {btnStart, btnSave, btnExit}) {
    // Enter released in a field must not press a button.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addWidget(note);
  v->addLayout(bar);
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { accept(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  FormActivate();
}

void TF_PosKey::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  btnStart->setFocus();
}

// Runs from the constructor after fields_ is filled. Calling it again shows the stored keys and
// locks the fields until the start button is pressed.
void TF_PosKey::FormActivate() {
  for (const TField& f : fields_) {
    f.edit->setText(GetHotkeyText(f.function));
    f.edit->setEnabled(false);
  }
}

void TF_PosKey::btnStartClick() {
  for (const TField& f : fields_) f.edit->setEnabled(true);
  fields_.first().edit->setFocus();
}

void TF_PosKey::saveValue(QLineEdit* field, const QString& function, int key, bool keypad) {
  // The keypad flag goes into the translation because Qt gives a keypad key and its main-keyboard
  // twin the same key code.
  const int vk = VirtualKeyOfQtKey(key, keypad);
  const THotkeyChange c = SetHotkey(function, vk);
  if (!c.refusal.isEmpty()) {
    ShowMessage(c.refusal);
    return;
  }
  // The text changes only after a successful store, so after a refusal the field still shows the
  // key in force.
  if (c.saved) field->setText(KeyName(vk));
}

bool TF_PosKey::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyRelease) return QDialog::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  // Holding a key makes Qt send repeated release events; skipping them leaves one store per real
  // release.
  if (k->isAutoRepeat()) return false;
  for (const TField& f : fields_) {
    if (f.edit != watched || !f.edit->isEnabled()) continue;
    TApplication::guarded([&] { saveValue(f.edit, f.function, k->key(), k->modifiers().testFlag(Qt::KeypadModifier)); });
    // The release is consumed even when the key was refused.
    return true;
  }
  return false;
}
