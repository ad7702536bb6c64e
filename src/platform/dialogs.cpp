#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {
DialogScript* g_script = nullptr;
int g_writeLocks = 0;
EndProgramHandler g_endHandler;

bool haveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

DialogScript::DialogScript() : previous_(g_script) { g_script = this; }
DialogScript::~DialogScript() { g_script = previous_; }
DialogScript* DialogScript::active() { return g_script; }

QStringList DialogScript::texts() const {
  QStringList out;
  for (const auto& d : shown_) out << d.text;
  return out;
}

QString DialogScript::lastText() const { return shown_.empty() ? QString() : shown_.back().text; }

QWidget* DialogOwner() {
  if (!haveGui()) return nullptr;
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  // Nothing active (the program is not in front, or the platform has no focus): a window
  // that keeps itself on top would hide an unparented box.
  QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isMinimized()) continue;
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) return w;
    if (!shown && !qobject_cast<QMenu*>(w)) shown = w;
  }
  return shown;
}

namespace {
QMessageBox::StandardButton qtButton(MsgResult r) {
  switch (r) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    case MsgResult::Cancel: return QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}
}  // namespace

void NoteWriteLock(bool taken) { g_writeLocks += taken ? 1 : -1; }
bool WriteLockHeld() { return g_writeLocks > 0; }

MsgResult ShowMessageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
                         MsgResult defaultAnswer) {
  if (DialogScript* s = g_script) {
    if (g_writeLocks > 0) throw std::logic_error("message shown inside a write: " + text.toStdString());
    s->shown_.push_back({QStringLiteral("message"), caption, text, buttons, defaultAnswer, {}, {}});
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (s->answers_.empty())
      throw std::logic_error("unscripted question: " + text.toStdString());
    MsgResult r = s->answers_.front();
    s->answers_.pop_front();
    std::function<void()> meanwhile = std::move(s->meanwhile_.front());
    s->meanwhile_.pop_front();
    if (meanwhile) meanwhile();
    return r;
  }
  if (!haveGui()) {
    // No screen and no script: a background run can only take the safe default.
    return buttons == MsgButtons::Ok ? MsgResult::Ok
           : buttons == MsgButtons::YesNo ? MsgResult::No
                                          : MsgResult::Cancel;
  }
  QWidget* owner = DialogOwner();
  QMessageBox box(owner);
  if (owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint))
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.setWindowTitle(caption);
  // Names of goods and partners reach messages as typed: shown as text, never as markup or links.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
  }
  switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  if (QAbstractButton* b = box.button(qtButton(defaultAnswer)))
    if (auto* pb = qobject_cast<QPushButton*>(b)) box.setDefaultButton(pb);
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Cancel;
  }
}

MsgResult ShowMessage(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
  const MsgResult first = buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgResult::Ok : MsgResult::Yes;
  return ShowMessageBox(text, caption, buttons, icon, first);
}

void ShowInfo(const QString& text) { ShowMessage(text, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information); }

bool AskYesNo(const QString& text, const QString& caption) {
  return ShowMessage(text, caption, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

bool AskDestructive(const QString& text, const QString& caption) {
  return ShowMessageBox(text, caption, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) == MsgResult::Yes;
}

MsgResult AskYesNoCancel(const QString& text, const QString& caption) {
  return ShowMessage(text, caption, MsgButtons::YesNoCancel, MsgIcon::Question);
}

QString QtFileFilter(const QString& filter) {
  if (!filter.contains(u'|')) return filter;
  const QStringList parts = filter.split(u'|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    // A description that ends in its own "(*.x)" would show the patterns twice.
    const int open = desc.lastIndexOf(u'(');
    if (open >= 0 && desc.endsWith(u')')) desc = desc.left(open).trimmed();
    QStringList pats;
    for (const QString& raw : parts[i + 1].split(QRegularExpression(QStringLiteral("[;, ]")), Qt::SkipEmptyParts)) {
      const QString p = raw.trimmed();
      if (!pats.contains(p)) pats << p;
      const QString upper = p.toUpper();
      if (p != QStringLiteral("*.*") && upper != p && !pats.contains(upper)) pats << upper;
    }
    if (pats.isEmpty()) continue;
    if (desc.isEmpty()) desc = parts[i + 1].trimmed();
    out << desc + QStringLiteral(" (") + pats.join(u' ') + u')';
  }
  return out.join(QStringLiteral(";;"));
}

QString scriptedChoice(const QString& kind, const QString& caption, const QString& filter, const QString& dir) {
  DialogScript* s = g_script;
  s->shown_.push_back({kind, caption, filter, MsgButtons::Ok, MsgResult::Ok, dir, filter});
  if (s->choices_.empty()) throw std::logic_error("unscripted choice: " + caption.toStdString());
  QString r = s->choices_.front();
  s->choices_.pop_front();
  return r;
}

namespace {
// The kind column: Qt 6 looks its words up under a name its Chinese translation lacks.
class TChineseIconProvider : public QFileIconProvider {
public:
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
  }
};

// The date column: the model writes its dates in the desktop's language; ours are written
// as every date of the system is.
class TChineseDateProxy : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == 3)
      if (const auto* m = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return m->lastModified(mapToSource(index)).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return QIdentityProxyModel::data(index, role);
  }
};
}  // namespace

QFileDialog* MakeFileDialog(const QString& caption, const QString& dir, const QString& qtFilter) {
  auto* d = new QFileDialog(DialogOwner(), caption, dir, qtFilter);
  // Qt's own dialog: the desktop's dialog would speak the desktop's language.
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  static TChineseIconProvider provider;
  d->setIconProvider(&provider);
  d->setProxyModel(new TChineseDateProxy(d));
  return d;
}

namespace {
QString RunFileDialog(QFileDialog* d) {
  std::unique_ptr<QFileDialog> owner(d);
  return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().constFirst() : QString();
}
}  // namespace

QString ChooseOpenFile(const QString& caption, const QString& filter, const QString& dir) {
  const QString qt = QtFileFilter(filter);
  if (g_script) return scriptedChoice(QStringLiteral("open"), caption, qt, dir);
  if (!haveGui()) return {};
  QFileDialog* d = MakeFileDialog(caption, dir, qt);
  d->setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(d);
}

QString ChooseSaveFile(const QString& caption, const QString& filter, const QString& dir) {
  const QString qt = QtFileFilter(filter);
  if (g_script) return scriptedChoice(QStringLiteral("save"), caption, qt, dir);
  if (!haveGui()) return {};
  QFileDialog* d = MakeFileDialog(caption, dir, qt);
  d->setAcceptMode(QFileDialog::AcceptSave);
  return RunFileDialog(d);
}

QString ChooseDirectory(const QString& caption, const QString& dir) {
  if (g_script) return scriptedChoice(QStringLiteral("dir"), caption, {}, dir);
  if (!haveGui()) return {};
  QFileDialog* d = MakeFileDialog(caption, dir, {});
  d->setFileMode(QFileDialog::Directory);
  d->setOption(QFileDialog::ShowDirsOnly, true);
  return RunFileDialog(d);
}

TPrinterChoice TPrinterChoice::named(const QString& printerName) {
  auto p = std::make_shared<QPrinter>(QPrinter::HighResolution);
  p->setPrinterName(printerName);
  TPrinterChoice c;
  c.printer_ = std::move(p);
  c.name_ = printerName;
  return c;
}

TPrinterChoice TPrinterChoice::taken(std::shared_ptr<QPrinter> printer, bool paperChosen) {
  TPrinterChoice c;
  if (!printer) return c;
  if (printer->outputFormat() != QPrinter::PdfFormat) c.name_ = printer->printerName();
  c.printer_ = std::move(printer);
  c.paperChosen_ = paperChosen;
  return c;
}

bool TPrinterChoice::toFile() const {
  return printer_ && name_.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat &&
         !printer_->outputFileName().isEmpty();
}

QString TPrinterChoice::target() const {
  if (toFile()) return QDir::toNativeSeparators(printer_->outputFileName());
  return name_;
}

namespace {

// A file name from a document name: what the file system refuses becomes "_".
QString FileNameOf(const QString& documentName) {
  QString n = documentName.trimmed();
  for (QChar& c : n)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
        c == u'|' || c.unicode() < 0x20)
      c = u'_';
  return n.isEmpty() || n.startsWith(u'.') ? QStringLiteral("打印") + n : n;
}

// The printer the dialog starts from. With no printer installed its output is a PDF file in
// the documents folder, so the dialog offers that file instead of a printer that is not there.
std::shared_ptr<QPrinter> DialogPrinter(const QString& documentName) {
  auto p = std::make_shared<QPrinter>(QPrinter::HighResolution);
  const QString name = FileNameOf(documentName);
  p->setDocName(name);
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QDir(dir).filePath(name + QStringLiteral(".pdf")));
  }
  return p;
}

void SetUpPrintDialog(QPrintDialog& dlg, const QString& caption, int pageCount) {
  dlg.setWindowTitle(caption);
  dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                 QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
  dlg.setMinMax(1, pageCount > 0 ? pageCount : 9999);
}

// Whether the operator worked the paper controls of the print dialog (the page setup of its
// properties) while it was open. Only then is the paper it leaves the operator's choice: the
// dialog itself puts a printer's default paper in when that printer is chosen, and a report
// must not be shrunk onto paper nobody asked for.
class PaperWatch : public QObject {
public:
  PaperWatch() { qApp->installEventFilter(this); }
  ~PaperWatch() override { qApp->removeEventFilter(this); }
  bool touched() const { return touched_; }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        break;
      case QEvent::KeyPress: {
        // Moving through the controls or closing the dialog changes nothing.
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape || k == Qt::Key_Return ||
            k == Qt::Key_Enter)
          return false;
        break;
      }
      default:
        return false;
    }
    for (const QObject* o = watched; o && !touched_; o = o->parent())
      if (o->inherits("QPageSetupWidget")) touched_ = true;
    return false;
  }

private:
  bool touched_ = false;
};

// What the dialog left in its printer: nothing when it was cancelled or names no output.
TPrinterChoice ChoiceOf(const QPrintDialog& dlg, std::shared_ptr<QPrinter> p, const PaperWatch& paper) {
  if (dlg.result() != QDialog::Accepted) return {};
  const bool toFile = p->outputFormat() == QPrinter::PdfFormat;
  if (toFile ? p->outputFileName().isEmpty() : p->printerName().isEmpty()) return {};
  return TPrinterChoice::taken(std::move(p), paper.touched());
}

}  // namespace

TPrinterChoice ChoosePrinter(const QString& caption, int pageCount, const QString& documentName) {
  if (DialogScript* s = g_script) {
    if (s->printDrivers_.empty()) {
      const QString name = scriptedChoice(QStringLiteral("printer"), caption, {}, {});
      return name.isEmpty() ? TPrinterChoice() : TPrinterChoice::named(name);
    }
    DialogScript::PrintDialogDriver drive = std::move(s->printDrivers_.front());
    s->printDrivers_.pop_front();
    s->shown_.push_back({QStringLiteral("printer"), caption, {}, MsgButtons::Ok, MsgResult::Ok, {}, {}});
    std::shared_ptr<QPrinter> p = DialogPrinter(documentName);
    QPrintDialog dlg(p.get());
    SetUpPrintDialog(dlg, caption, pageCount);
    PaperWatch paper;
    // Shown without a loop of its own: the controls take the printer's settings as they do
    // on screen, then the driver works them.
    dlg.open();
    drive(dlg);
    if (dlg.isVisible()) dlg.reject();
    return ChoiceOf(dlg, std::move(p), paper);
  }
  if (!haveGui()) return {};
  std::shared_ptr<QPrinter> p = DialogPrinter(documentName);
  QPrintDialog dlg(p.get(), DialogOwner());
  SetUpPrintDialog(dlg, caption, pageCount);
  PaperWatch paper;
  dlg.exec();
  return ChoiceOf(dlg, std::move(p), paper);
}

void SetEndProgramHandler(EndProgramHandler h) { g_endHandler = std::move(h); }

void EndProgram(int code) {
  if (g_endHandler) {
    g_endHandler(code);
    // A test handler returns: unwind the caller as the real end would stop it.
    throw ProgramEndedException{code};
  }
  std::exit(code);
}
