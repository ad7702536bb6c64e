#pragma once
// What every window shares: the form registry through which one subsystem opens the
// windows of another without linking it, the form font, and the end of the program.
//
// Every modal showing goes through RunModal (platform/modal.h), so that tests can take the
// place of the operator: they install a runner that drives the dialog's handlers instead
// of exec().
#include "platform/modal.h"

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Windows of other subsystems are registered by their class name ("TF_Cgjh"), so the main
// window can open whatever the build contains and say plainly what it does not.
using FormFactory = std::function<QDialog*(QWidget* owner)>;
void RegisterForm(const QString& formClass, FormFactory factory);
void UnregisterForm(const QString& formClass);
// nullptr when the form is not part of this build. A window opened outside every window gets a
// work-row key of its own (platform/workkey.h), current while it is built and whenever RunModal
// shows it; a form opened inside a window keeps that window's key.
QDialog* CreateRegisteredForm(const QString& formClass, QWidget* owner);
// Frees a window under its own work-row key (a window that clears its work rows as it closes
// clears only its own).
void FreeForm(QDialog* form);
bool IsFormRegistered(const QString& formClass);
// Every registered class name, sorted.
QStringList RegisteredFormNames();
// Creates the registered window, runs it modally and frees it. When the build does not
// contain it (or its factory declines), says "该功能尚未包含在本版本中。" and returns false.
bool RunRegisteredForm(const QString& formClass, QWidget* owner);

// Ends the program from inside the message loop (a login closed without logging in, the
// exit question answered Yes, the till without the cashier right). Tests read the flag.
void TerminateApplication();
bool ApplicationTerminated();
void ResetApplicationTerminated();
// Set by the program entry while its message loop runs: only then is the loop left.
void SetQuitOnTerminate(bool on);

// Opens a file or address with the desktop's default program; failures are silent.
void OpenWithShell(const QString& pathOrUrl);
// Opens a local page with the desktop's web browser. False when no graphical browser takes
// it (none installed, or the desktop would hand the page to a terminal program), so that the
// caller can show the page itself.
bool OpenInBrowser(const QString& path);


// Attachments and pictures that users stored: the desktop opens the file itself only when it
// is a document or an image (pdf, office files, pictures, plain text) and does not look like
// a program; any other file gets its folder opened instead, so a click never runs what
// someone stored. Nothing happens for a file that does not exist.
void OpenAttachment(const QString& path);
// Whether OpenAttachment would open the file itself.
bool IsViewableAttachment(const QString& path);
// Tests see what the desktop would be asked to open (nullptr: the desktop again).
class QUrl;
void SetDesktopOpener(std::function<void(const QUrl&)> opener);
// Tests say whether the desktop has a browser (nullptr: ask the desktop again).
void SetBrowserFinder(std::function<bool()> finder);

class QLabel;
// Runs the action when the label is clicked with the left button.
void OnLabelClicked(QLabel* label, std::function<void()> action);

// Sets the font size of a form (FontSize of the session, 8 when unset or not loadable).
void ApplyFormFont(QWidget* form);

class QBoxLayout;
class QPushButton;
// The button row at the foot of an entry dialog: the confirming button ("确定(F5)", "保存(F5)")
// running onOk and "退出(Esc)"/"取消(Esc)" closing the dialog unsaved, right-aligned.
struct TDialogButtons {
  QPushButton *ok, *exit;
};
TDialogButtons AddDialogButtons(QDialog* dlg, QBoxLayout* column, const QString& okText, const QString& exitText,
                                std::function<void()> onOk);
