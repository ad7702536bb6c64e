#pragma once
// The till's hotkeys as the table tzb_gnb keeps them: one Windows virtual-key code per
// function, the names shown for the codes that may be chosen, and the one-key-at-a-time change
// the hotkey dialog makes. Also the goods picture the picture key shows. No widgets.
#include <QString>

// The name shown for a virtual-key code ("F5", "=", "Delete"...); "" for a code that cannot
// be chosen (letters, digits, arrows up and down, Enter...).
QString KeyName(int vk);
// The Qt key of a virtual-key code as the table stores it (0 when unknown).
int QtKeyOfVirtualKey(int vk);
// The virtual-key code of a Qt key (keypad tells the keypad's - and / from the main ones);
// 0 for a key without one.
int VirtualKeyOfQtKey(int key, bool keypad = false);

// gn_jz of the function's row; 0 without a row.
int HotkeyCode(const QString& function);
// KeyName of the function's code; "" when the function has no row.
QString GetHotkeyText(const QString& function);
// The function that has this code already ("" when none).
QString HotkeyOwner(int vk);

// Gives the function a new key. refusal holds the message when the key is F5 or F1 or
// belongs to a function already; saved is false (and nothing changes) for a refused key and
// for a key without a name.
struct THotkeyChange {
  bool saved = false;
  QString refusal;
};
THotkeyChange SetHotkey(const QString& function, int vk);

// picture/<goods code>.jpg under the program folder; "" when the code cannot be a plain
// file name (a separator or a dot name would lead out of the folder).
QString PosGoodsPicturePath(const QString& goods);
