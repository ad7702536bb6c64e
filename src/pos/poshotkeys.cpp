/*
 * Translates between Windows virtual-key codes, Qt keys and display names, and reads and changes
 * the code stored for each function in tzb_gnb. KeyName does double duty: an empty name also means
 * that SetHotkey will not store the code. The two translations share one table for the irregular
 * keys and use plain offsets for letters, digits and F1 to F12.
 */
#include "pos/poshotkeys.h"

#include "base/datamodule.h"
#include "base/progdir.h"

#include <Qt>

namespace {
constexpr int kPayKey = 116;   // F5 always pays
constexpr int kHelpKey = 112;  // F1 toggles the legend
}  // namespace

QString KeyName(int vk) {
  // 116 gives "F5", since 116 - 111 = 5.
  if (vk >= 112 && vk <= 123) return QStringLiteral("F%1").arg(vk - 111);
  // Adding a case here also makes that key assignable. Up (38) and Down (40) are in kKeys but not
  // here, so they translate to Qt keys yet cannot be chosen.
  switch (vk) {
    case 32: return QStringLiteral("Space");
    case 33: return QStringLiteral("Page Up");
    case 34: return QStringLiteral("Page Down");
    case 35: return QStringLiteral("End");
    case 36: return QStringLiteral("Home");
    case 37: return QStringLiteral("←");
    case 39: return QStringLiteral("→");
    case 45: return QStringLiteral("Insert");
    case 46: return QStringLiteral("Delete");
    case 107: return QStringLiteral("+");
    case 109: case 189: return QStringLiteral("-");
    case 111: case 191: return QStringLiteral("/");
    case 186: return QStringLiteral(";");
    case 187: return QStringLiteral("=");
    case 188: return QStringLiteral(",");
    case 192: return QStringLiteral("`");
    case 219: return QStringLiteral("[");
    case 220: return QStringLiteral("\\");
    case 221: return QStringLiteral("]");
    case 222: return QStringLiteral("'");
    default: return {};
  }
}

namespace {
struct TKeyPair {
  int vk;
  int key;
};
// The keys outside the letter, digit and function-key runs, main keyboard first.
constexpr TKeyPair kKeys[] = {
    {32, Qt::Key_Space},        {33, Qt::Key_PageUp},      {34, Qt::Key_PageDown},     {35, Qt::Key_End},
    {36, Qt::Key_Home},         {37, Qt::Key_Left},        {38, Qt::Key_Up},           {39, Qt::Key_Right},
    {40, Qt::Key_Down},         {45, Qt::Key_Insert},      {46, Qt::Key_Delete},       {107, Qt::Key_Plus},
    {189, Qt::Key_Minus},       {191, Qt::Key_Slash},      {186, Qt::Key_Semicolon},   {187, Qt::Key_Equal},
    {188, Qt::Key_Comma},       {192, Qt::Key_QuoteLeft},  {219, Qt::Key_BracketLeft}, {220, Qt::Key_Backslash},
    {221, Qt::Key_BracketRight}, {222, Qt::Key_Apostrophe}, {109, Qt::Key_Minus},      {111, Qt::Key_Slash},
};
}  // namespace

// Runs are mapped by offset because Qt numbers these keys consecutively too: 116 becomes Key_F1 +
// 4, which is Key_F5.
int QtKeyOfVirtualKey(int vk) {
  if (vk >= 112 && vk <= 123) return Qt::Key_F1 + (vk - 112);
  if (vk >= 48 && vk <= 57) return Qt::Key_0 + (vk - 48);
  if (vk >= 65 && vk <= 90) return Qt::Key_A + (vk - 65);
  for (const TKeyPair& p : kKeys)
    if (p.vk == vk) return p.key;
  return 0;
}

int VirtualKeyOfQtKey(int key, bool keypad) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
  // Minus and slash occur twice in kKeys with the main keyboard's codes first, so the search below
  // would return 189 and 191. The keypad's 109 and 111 have to be decided before it.
  if (keypad && key == Qt::Key_Minus) return 109;
  if (keypad && key == Qt::Key_Slash) return 111;
  for (const TKeyPair& p : kKeys)
    if (p.key == key) return p.vk;
  return 0;
}

int HotkeyCode(const QString& function) {
  // If a function has several rows, the one with the lowest id counts, here and in GetHotkeyText.
  return int(QueryNumber(QStringLiteral("select gn_jz from tzb_gnb where gn_name=? order by id limit 1"), {function}));
}

QString GetHotkeyText(const QString& function) {
  const QVariant v = QueryValue(QStringLiteral("select gn_jz from tzb_gnb where gn_name=? order by id limit 1"), {function});
  return v.isNull() ? QString() : KeyName(v.toInt());
}

QString HotkeyOwner(int vk) {
  return QueryScalar(QStringLiteral("select gn_name from tzb_gnb where gn_jz=? order by id limit 1"), {vk});
}

THotkeyChange SetHotkey(const QString& function, int vk) {
  THotkeyChange r;
  // F5 and F1 are tested before the table, so they are refused even when no row holds them. The
  // owner may be the function itself: choosing the key it already has is refused as well.
  const QString owner = vk == kPayKey ? QStringLiteral("付款结账") : vk == kHelpKey ? QStringLiteral("帮助") : HotkeyOwner(vk);
  if (!owner.isEmpty()) {
    r.refusal = QStringLiteral("该键已设置为 “") + owner + QStringLiteral("” 的快捷键，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("请选择其它键！");
    return r;
  }
  // Here saved is false and refusal is empty, for example for 65 (the letter A), so a caller must
  // not take an empty refusal for success.
  if (KeyName(vk).isEmpty()) return r;
  Transaction tx;
  // An update that touches no row means the function has none yet, so one is inserted. An
  // exception in either statement skips the commit.
  if (ExecSql(QStringLiteral("update tzb_gnb set gn_jz=? where gn_name=?"), {vk, function}) == 0)
    ExecSql(QStringLiteral("insert into tzb_gnb (gn_name, gn_jz) values (?, ?)"), {function, vk});
  tx.commit();
  r.saved = true;
  return r;
}

QString PosGoodsPicturePath(const QString& goods) {
  // The colon is refused because of Windows drive prefixes. A code such as 6901 gives
  // picture/6901.jpg; whether the file exists is not checked here.
  if (goods.isEmpty() || goods.contains(u'/') || goods.contains(u'\\') || goods.contains(u':') || goods.startsWith(u'.'))
    return {};
  return ProgramPath(QStringLiteral("picture/") + goods + QStringLiteral(".jpg"));
}
