#pragma once
// One service for every message box, question, file choice and printer choice.
// On screen it shows Qt dialogs; a test installs a script that answers them and
// records what was shown, so no test ever blocks on a modal window.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QPrintDialog;

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Cancel, Yes, No };

// Captions the system uses for information/refusals and for questions.
inline const QString kCaptionInfo = QStringLiteral("系统提示");
inline const QString kCaptionAsk = QStringLiteral("信息提醒");

MsgResult ShowMessage(const QString& text, const QString& caption = kCaptionInfo,
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);
// The window a message box or chooser belongs to: the active modal dialog, else the active
// window, else a visible window that stays on top (login, screen lock). Parented to it, the
// box shows above it instead of opening unseen behind it. Null when no window is shown.
class QWidget;
QWidget* DialogOwner();

// Information or refusal with the caption "系统提示".
void ShowInfo(const QString& text);
// Yes/No question with the caption "信息提醒"; true on Yes.
bool AskYesNo(const QString& text, const QString& caption = kCaptionAsk);
// Yes/No question before something that cannot be undone (clearing, deleting, restoring):
// 否 is the default answer, so a stray Enter never confirms it. True on Yes.
bool AskDestructive(const QString& text, const QString& caption = kCaptionAsk);
// Yes/No/Cancel question with the caption "信息提醒".
MsgResult AskYesNoCancel(const QString& text, const QString& caption = kCaptionAsk);

// File choices; an empty result means the user cancelled. A filter is either Qt's form
// ("说明 (*.a *.b);;...") or pairs "说明|*.a;*.b|说明|*.c", which are converted to Qt's form
// (with upper-case variants of the extensions, as the file systems here tell case apart).
QString ChooseOpenFile(const QString& caption, const QString& filter, const QString& dir = {});
QString ChooseSaveFile(const QString& caption, const QString& filter, const QString& dir = {});
QString ChooseDirectory(const QString& caption, const QString& dir = {});
// The file dialog those choices show, wholly in Chinese: the kinds of its entries ("文件夹",
// "xlsx 文件") and their dates ("2026-12-18 08:30"), which Qt otherwise takes in English from
// the desktop's settings. The caller owns it.
class QFileDialog;
QFileDialog* MakeFileDialog(const QString& caption, const QString& dir, const QString& qtFilter);
// The Qt filter text for a filter in either form above.
QString QtFileFilter(const QString& filter);
// What the print dialog was left with: the printer or the output file and its format, the
// copies and their collation, the page range, the paper, duplex and colour, all kept in the
// printer the dialog set up. Empty when the dialog was cancelled.
class TPrinterChoice {
public:
  TPrinterChoice() = default;
  // A printer taken by name with that printer's own settings (scripted choices, direct prints).
  static TPrinterChoice named(const QString& printerName);
  // The choice a dialog left in `printer`; paperChosen tells whether the operator changed the
  // paper there (otherwise a report prints on paper of its own page size).
  static TPrinterChoice taken(std::shared_ptr<QPrinter> printer, bool paperChosen);

  bool isEmpty() const { return !printer_; }
  QPrinter* printer() const { return printer_.get(); }
  bool paperChosen() const { return paperChosen_; }
  bool toFile() const;
  // The printer's name, or the output file's path for an output to a file.
  QString target() const;

private:
  std::shared_ptr<QPrinter> printer_;
  QString name_;  // the printer's name; empty for an output to a file
  bool paperChosen_ = false;
};

// The print dialog. pageCount (when known) bounds the page range; documentName names the
// job and, with no printer installed, the suggested PDF file, which the dialog then offers
// as its output instead of a printer.
TPrinterChoice ChoosePrinter(const QString& caption, int pageCount = 0, const QString& documentName = {});

// Ends the program with the given code (tests install a handler that records the call).
[[noreturn]] void EndProgram(int code);
// With a handler installed (tests), EndProgram calls it and then throws
// ProgramEndedException so that the caller stops where the real program would have ended.
using EndProgramHandler = std::function<void(int)>;
void SetEndProgramHandler(EndProgramHandler h);
struct ProgramEndedException {
  int code;
};

// The write locks this program holds (the data module notes each outermost transaction's
// begin and end). A message or question shown while one is held keeps every other
// workstation's writes waiting for as long as the user reads: messages belong before a write
// or after it has ended. Under a DialogScript such a message fails its caller (std::logic_error).
void NoteWriteLock(bool taken);
bool WriteLockHeld();

// Scripting for tests: while a DialogScript is alive, every dialog above is answered
// from its queues instead of shown, and recorded.
struct RecordedDialog {
  QString kind;     // "message", "open", "save", "dir", "printer"
  QString caption;
  QString text;
  MsgButtons buttons = MsgButtons::Ok;
  MsgResult defaultAnswer = MsgResult::Ok;  // the button Enter presses (questions)
  QString dir;                              // file and folder choices: the starting folder
  QString filter;                           // file choices: the filter as Qt receives it
};

class DialogScript {
public:
  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  // Answers for questions, in order. A question with no answer queued fails the caller
  // with an exception, so a test that forgot one cannot pass by accident.
  void answer(MsgResult r) { answer(r, {}); }
  // The same answer, given after `meanwhile` ran while the question was open (what another
  // workstation does in the meantime).
  void answer(MsgResult r, std::function<void()> meanwhile) {
    answers_.push_back(r);
    meanwhile_.push_back(std::move(meanwhile));
  }
  // Answers for file, folder and printer choices, in order ("" = cancelled; for a printer
  // choice a printer's name).
  void choose(const QString& s) { choices_.push_back(s); }
  // The next printer choice runs the real print dialog without showing it: the driver sets
  // its controls as an operator would and accepts or rejects it; what it leaves is the choice.
  // Queued printer drivers answer printer choices before the texts of choose().
  using PrintDialogDriver = std::function<void(QPrintDialog&)>;
  void drivePrintDialog(PrintDialogDriver driver) { printDrivers_.push_back(std::move(driver)); }

  const std::vector<RecordedDialog>& shown() const { return shown_; }
  QStringList texts() const;
  // The last message text shown, or "" when none.
  QString lastText() const;
  void clear() { shown_.clear(); }
  int pendingAnswers() const { return int(answers_.size()); }

  static DialogScript* active();

private:
  friend MsgResult ShowMessageBox(const QString&, const QString&, MsgButtons, MsgIcon, MsgResult);
  friend QString scriptedChoice(const QString&, const QString&, const QString&, const QString&);
  friend TPrinterChoice ChoosePrinter(const QString&, int, const QString&);
  std::deque<MsgResult> answers_;
  std::deque<std::function<void()>> meanwhile_;
  std::deque<PrintDialogDriver> printDrivers_;
  std::deque<QString> choices_;
  std::vector<RecordedDialog> shown_;
  DialogScript* previous_ = nullptr;
};
