#pragma once
// Every command of the back office's main window in one table: the button, its place,
// the name used in the refusal, the rights it tests, the window it opens and whether that
// window is kept for reuse or freed after use. The main window builds its buttons from this
// table and runs every click through it; nothing here touches a widget.
#include <QList>
#include <QString>
#include <QStringList>

enum class AfterUse { Kept, Freed, None };

// Commands that do something else than opening a window.
enum class CommandAction {
  OpenForm,   // test the rights, then open the form
  Relogin,    // show the login dialog in re-login mode
  HelpPage,   // open readme2.htm
  Exit,       // close the main window (asks first)
  Skin,       // the kept skin form
  Maintenance,// the maintenance panel (its buttons test their own rights)
  PosMenu     // pop up the point-of-sale report menu (its items test their own rights)
};

struct TRightTerm {
  QString module;
  int right = 0;
};

struct TCommand {
  QString button;    // btn_Menu1_Btn1
  int page = 0;      // 0 top bar, 1..9 menu pages, 10 point-of-sale report menu
  bool rightColumn = false;
  int x = 0, y = 0;  // place at 96 dpi in its panel
  QString name;      // refusal name, ends with "！"; empty when no right is tested
  // The rights: allowed when any term of `any` is held and every term of `all` is held.
  QList<TRightTerm> any;
  QList<TRightTerm> all;
  QString form;      // TF_Cgjh
  QString caption;   // the form's caption, also the button's text
  AfterUse after = AfterUse::None;
  CommandAction action = CommandAction::OpenForm;
  bool setsDialogReturnCode = false;  // DialogReturnCode := "0" before showing
  QString captionBeforeShow;          // the form's caption set before each showing
  QString handler;   // the click handler it runs (buttons sharing a command share it)
};

const QList<TCommand>& CommandTable();
const TCommand* FindCommand(const QString& button);
// The commands of one page (0 top bar, 10 point-of-sale menu), in table order.
QList<const TCommand*> PageCommands(int page);

// Whether the logged-in operator may run the command (commands without a right: always).
bool CommandAllowed(const TCommand& cmd);
// "您没有权限进行" + name + "\r\n\r\n" + "或者没有可用的仓库。"
QString RefusalText(const QString& name);
// Said by a command whose window belongs to a part of the system not in this build.
QString NotInBuildText();

// Page names of the left column, by page number 1..9 ("采购管理" ...), and the order in
// which the left column lists the pages.
QString PageName(int page);
const QList<int>& PageOrder();

// The icon of a command and of a page button: a name of the command icon theme
// (QIcon::fromTheme); "" for a command without one.
QString CommandIconName(const TCommand& cmd);
QString PageIconName(int page);

// The buttons of a page hidden by the current system parameters (the page's variant) and
// the centre picture it shows. Pages without variants hide nothing.
QStringList HiddenButtons(int page);
QString CentrePicture(int page);
