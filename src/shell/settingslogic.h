#pragma once
// The settings of the whole installation as the settings window shows and saves them:
// company data (tzb_company), system parameters (tzb_xtcs), point-of-sale device settings
// (tzb_poscs) and the daily report e-mail settings (tzb_email).
//
// The window keeps the values of its controls in a SettingsPage, keyed by control name; the
// table of ParamControls maps every control of the parameter pages to its column. All
// checks run before anything is written, and every write of a save runs in one transaction,
// so a refused or failed save leaves every settings table as it was.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

enum class ParamKind {
  Combo,     // column holds the item index
  Check,     // on/off column
  IntCheck,  // integer column: 1 ticked, 0 not; ticked on load only when it reads exactly "1"
  Number,    // number box
  Text,      // text box, trimmed
};

struct ParamControl {
  QString control;   // chkXgdj
  QString column;    // cs_xgdj
  ParamKind kind;
  QString caption;   // the caption beside the control ("" for none)
  QStringList items; // combo items
  int decimals = 0;  // number boxes
  int maxLength = 0; // text and number boxes (0 = no limit)
  QString page;      // "xt" (系统参数) or "pos" (POS参数)
  bool shown = true; // false: never shown, carried through the save
  QString after;     // text standing right of the control
};

// The controls of the parameter pages, in page order.
const std::vector<ParamControl>& ParamControls();
const ParamControl* FindParamControl(const QString& control);

// Fixed lists of the point-of-sale and e-mail groups.
QStringList CashDrawerPortItems();     // comQxjk
QStringList CashDrawerCommandItems();  // comQxzl
QStringList CustomerDisplayPortItems();// comKxjk
QStringList ScaleBarcodeItems();       // comTmlx
QStringList MailModeItems();           // comLx

// SMTP server names of the preset menu (163, QQ, Sina).
QString PresetSmtp(int item);

struct SettingsPage {
  QHash<QString, QVariant> v;  // control name -> value (int, bool, double or QString)
  QString LoadedSchemaVersion;
  bool ReceiptWasOn = false;
  bool IssueWasOn = false;
  bool ProcessingReceiptWasOn = false;
  bool mailPasswordUnreadable = false;  // a protected password could not be decrypted
  // The stored mailbox password is never loaded into the page: tsqpwd holds only a password
  // typed anew. A stored one is used (and kept) only for the server it was stored for.
  bool mailPasswordStored = false;  // a readable password is stored
  QString mailPasswordServer;       // e_smtp as loaded: the server that password belongs to
  // Every stored value as the page was loaded (the stored mailbox secret included). The save
  // compares it with what is stored at the moment it writes: another workstation's change to
  // any value would otherwise be overwritten by a window that never touched it.
  QHash<QString, QVariant> loadedValues;

  QString text(const QString& c) const { return v.value(c).toString(); }
  bool on(const QString& c) const { return v.value(c).toBool(); }
  int index(const QString& c) const { return v.value(c).toInt(); }
  double number(const QString& c) const { return v.value(c).toDouble(); }
  void set(const QString& c, const QVariant& value) { v.insert(c, value); }
};

// Reads every settings table into a page (the window's FormActivate).
SettingsPage LoadSettingsPage();

// Validates and saves (saveValue), behind right qtcz 10 of the account as it stands inside the
// write. The e-mail group is written only by the administrator role (as his account stands
// then); anyone else's save keeps the stored row. Questions and refusals go through the
// dialog service.
// True when the settings were written; false when a check or a question stopped the save
// (a question answered No may untick its box in the page). Database errors propagate and
// leave every table as it was.
bool SaveSettingsPage(SettingsPage& page);

// The checks of the e-mail group (mode not 0): false after showing the refusal.
bool CheckMailSettings(const SettingsPage& page);

// Restores the defaults (btnDefaultClick): refused while purchase lines await stock-in or
// sales lines await issue; asks first; then, behind right qtcz 10 of the account as it stands
// now, re-creates tzb_xtcs (keeping the schema marker), tzb_poscs and, for the administrator
// alone, tzb_email with their default rows. True when restored.
bool RestoreDefaultSettings();

// Sends the test mail with the values on the page (not the saved row), for the administrator
// role only. Mode 0 does nothing and returns false with an empty error. Mode 2 sends through
// the installation's shared mailbox (SharedMailboxFile). Mode 1 uses the password typed on
// the page, else the stored one while the server is the one it was stored for.
struct MailResult;
MailResult SendTestMail(const SettingsPage& page);

// The sender of a mailbox mode, for the test mail and the daily mail alike: mode 1 the
// company's own mailbox (the address is sender and login, with the server and password
// given), mode 2 the installation's shared mailbox. False with the reason when there is none.
struct SmtpAccount;
bool MailSenderAccount(int mode, const QString& address, const QString& server, const QString& password,
                       SmtpAccount& acc, QString& from, QString& error);

// The shared sender mailbox of the installation is kept outside the database, in this
// file (keys server, address, password).
QString SharedMailboxFile();

// Purpose under which the mailbox authorisation password is protected.
inline const QString kMailSecretPurpose = QStringLiteral("tzb_email.e_sqpwd");
// Said when the server changed and no password was typed for the new one.
inline const QString kMailRetypePassword = QStringLiteral("SMTP邮件服务器已更改，请重新输入邮箱授权密码！");
