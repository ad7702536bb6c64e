// The skin form "更换皮肤": applies skins to the whole program and lets the operator pick one.
#include "shell/skin.h"

#include "base/session.h"
#include "forms/formhost.h"
#include "shell/skinlogic.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

// Null until the first SkinForm() call. The dialog is created without a parent and then reused, so
// its combo box keeps its state between showings.
TF_Skin* F_Skin = nullptr;

namespace {
// The name last given to ApplySkinLook, kept even when no palette or style sheet was found for it.
QString g_currentLook;

// Colours are written as 0xRRGGBB without an alpha byte; QColor built from a QRgb ignores alpha,
// so they come out opaque.
struct SkinColours {
  const char* name;
  QRgb window, base, button, highlight, text;
};

// Our own renderings of the skins: a palette over the Fusion style.
const SkinColours kSkins[] = {
    {"Blueprint", 0xdfe8f5, 0xffffff, 0xc9d9ee, 0x2b5797, 0x10243e},
    {"GlassOceans", 0xd6eaf2, 0xffffff, 0xbcdcea, 0x1b7fa6, 0x0b2a38},
    {"iMaginary", 0xf0f0f0, 0xffffff, 0xe4e4e4, 0x3d7bd9, 0x202020},
    {"Lilian", 0xf4eef6, 0xffffff, 0xe6d9ec, 0x8e5ea2, 0x2c1f33},
    {"LiquidSky", 0xe3f1fb, 0xffffff, 0xc8e3f6, 0x2f8fd8, 0x12324a},
    {"McSkin", 0xececec, 0xffffff, 0xdcdcdc, 0x6e6e6e, 0x1a1a1a},
    {"Metropolis", 0xf7f7f7, 0xffffff, 0xeaeaea, 0x1ba1e2, 0x222222},
    {"Office2007Green", 0xe6f0e1, 0xffffff, 0xcfe3c5, 0x4e9a2e, 0x1c2e14},
    {"Office2007Pink", 0xf7e6ee, 0xffffff, 0xefcfdd, 0xc2497d, 0x3a1526},
    {"Office2010Silver", 0xe9ecf0, 0xffffff, 0xd7dce3, 0x5a6f8c, 0x1e2530},
    {"Office2013White", 0xffffff, 0xffffff, 0xf3f3f3, 0x2a8dd4, 0x262626},
    {"Pumpkin", 0xfbeede, 0xffffff, 0xf5d7b3, 0xd9731d, 0x3b2208},
    {"Sharp", 0x3c3f44, 0x2b2d31, 0x4a4e54, 0xf0a030, 0xeaeaea},
    {"SpringTime", 0xeef7e6, 0xffffff, 0xdcefcb, 0x6cb33f, 0x223314},
    {"Stardust", 0xe7e4ef, 0xffffff, 0xd3cee2, 0x5b4f96, 0x1f1b33},
    {"Summer2008", 0xfdf6dc, 0xffffff, 0xf6e7a8, 0xe0a800, 0x352a00},
    {"TheAsphaltWorld", 0x505358, 0x3b3d41, 0x5e6268, 0x7fb4e6, 0xf0f0f0},
    {"Valentine", 0xfbe7ea, 0xffffff, 0xf3c8cf, 0xd13a54, 0x3a0f17},
    {"Whiteprint", 0xfafafa, 0xffffff, 0xefefef, 0x606060, 0x202020},
    {"Xmas2008Blue", 0xdde7f3, 0xffffff, 0xbfd2ea, 0x2456a6, 0x0f1e38},
};

// A colour the share t of the way from a to b: hints and disabled texts lie between the text
// and the field behind it, on dark skins as on light ones (lighter() of a near-black text
// stays near black, and of a light text cannot get lighter).
QColor Between(const QColor& a, const QColor& b, double t) {
  // Adding 0.5 before the cut to int rounds to the nearest step. Dark text 32 on a field of 255
  // with t 0.55 gives 155; light text 234 on 43 gives 129, so the mix works in both directions.
  auto mix = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QPalette PaletteOf(const SkinColours& s) {
  QPalette p;
  const QColor window(s.window), base(s.base), button(s.button), hl(s.highlight), text(s.text);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Highlight, hl);
  p.setColor(QPalette::HighlightedText, QColor(Qt::white));
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, Between(text, base, 0.55));
  // setColor without a group writes the role for all groups, so the Disabled entries must come
  // after the general ones or they would be overwritten. Button text is mixed towards the button
  // colour because that is what lies behind it.
  p.setColor(QPalette::Disabled, QPalette::Text, Between(text, base, 0.6));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, Between(text, button, 0.6));
  return p;
}
}  // namespace

// Sets the style, the palette and the style sheet for the whole program, so open windows change
// too. A name missing from kSkins leaves the palette as it was.
void ApplySkinLook(const QString& name) {
  g_currentLook = name;
  // The cast gives null when there is no widget application; the name is recorded by then, but
  // nothing is drawn.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app->setStyle(fusion);
  QString sheet;
  QFile f(SkinFilePath(name));
  if (f.open(QIODevice::ReadOnly)) sheet = QString::fromUtf8(f.readAll());
  for (const SkinColours& s : kSkins)
    if (name == QLatin1String(s.name)) app->setPalette(PaletteOf(s));
  // Set even when the skin file could not be opened: the empty sheet then clears the one left by
  // the previous skin.
  app->setStyleSheet(sheet);
}

QString CurrentSkinLook() { return g_currentLook; }

TF_Skin* SkinForm() {
  if (!F_Skin) F_Skin = new TF_Skin(nullptr);
  return F_Skin;
}

TF_Skin::TF_Skin(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Skin"));
  setWindowTitle(QStringLiteral("更换皮肤"));
  resize(436, 161);
  Label1 = new QLabel(QStringLiteral("请选择皮肤："), this);
  comSkin = new QComboBox(this);
  comSkin->setMaxVisibleItems(20);
  comSkin->addItems(SkinNames());
  btnOK = new QPushButton(QStringLiteral("确定更换"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(comSkin, 1);
  auto* lay = new QVBoxLayout(this);
  lay->addStretch();
  lay->addLayout(row);
  lay->addWidget(btnOK, 0, Qt::AlignRight);
  lay->addStretch();
  // Connected only after addItems, because filling an empty combo box selects its first entry and
  // emits this signal, which would apply that skin to the program.
  connect(comSkin, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!filling_) comSkinPropertiesChange();
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

// Each showing goes back to the operator's stored skin, dropping a choice that was tried but not
// saved.
void TF_Skin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Unlike setAdminSkin, an unavailable skin here also calls ResetAllSkinsToDefault before the
// default look is applied.
void TF_Skin::ChangeSkin(const QString& name) {
  if (SkinAvailable(name)) {
    ApplySkinLook(name);
    return;
  }
  ResetAllSkinsToDefault();
  ApplySkinLook(kDefaultSkin);
}

void TF_Skin::setAdminSkin() {
  const QString name = OperatorSkin(Session().CurOperatorName, true);
  // A stored skin that cannot be loaded falls back to the default; the row stays as it is.
  ApplySkinLook(SkinAvailable(name) ? name : kDefaultSkin);
}

// Brings the combo box and the program's look in line with the stored skin. A name not in the list
// leaves the box without a selection and the look unchanged.
void TF_Skin::FormActivate() {
  ApplyFormFont(this);
  const QString name = OperatorSkin(Session().CurOperatorName, true);
  const int i = comSkin->findText(name);
  if (i < 0) {
    filling_ = true;
    comSkin->setCurrentIndex(-1);
    filling_ = false;
  } else if (i == comSkin->currentIndex()) {
    // setCurrentIndex with the index already set emits no signal, so the skin is applied by hand
    // here. In the last branch, say from a tried entry 4 back to the stored entry 2, the signal
    // does it.
    comSkinPropertiesChange();
  } else {
    comSkin->setCurrentIndex(i);
  }
}

// Picking an entry changes the look at once but stores nothing; only btnOKClick saves the choice.
void TF_Skin::comSkinPropertiesChange() {
  if (comSkin->currentIndex() >= 0) ChangeSkin(comSkin->currentText());
}

// The look is already in place from the selection, so this only stores the name. Without a
// selection nothing is stored, yet the dialog still closes as accepted.
void TF_Skin::btnOKClick() {
  if (comSkin->currentIndex() >= 0) SaveOperatorSkin(Session().CurOperatorName, comSkin->currentText());
  done(QDialog::Accepted);
}
