/*
 * Opens windows by class name and hands files and pages to the desktop. A factory stored in the
 * registry builds the window under a work-row key, the key is attached to the window, and the same
 * key is made current again while the window is destroyed. Desktop calls pass through one opener
 * that a replaceable hook can take over, after checks on the path, the browser or the file's
 * content. The registry, the hooks and the termination flags are process-wide state without
 * locking.
 */
#include "forms/formhost.h"

#include "base/session.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "platform/workkey.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSet>
#include <QUrl>
#include <memory>

namespace {
// The table is created on first use, so a registration made during static initialization works
// whatever the order of the source files.
QHash<QString, FormFactory>& Factories() {
  static QHash<QString, FormFactory> f;
  return f;
}
bool g_terminated = false;
bool g_quitOnTerminate = false;
}  // namespace

void RegisterForm(const QString& formClass, FormFactory factory) {
  Factories().insert(formClass, std::move(factory));
}
void UnregisterForm(const QString& formClass) { Factories().remove(formClass); }

QDialog* CreateRegisteredForm(const QString& formClass, QWidget* owner) {
  auto it = Factories().constFind(formClass);
  if (it == Factories().constEnd()) return nullptr;
  // A window opened outside every window (from the main window) gets a work-row key of its
  // own, current while it is built (a window that clears its work rows as it starts clears only
  // its own) and whenever it is shown. A form opened inside a window (its entry dialogs, the
  // windows it calls) works on that window's rows, under its key.
  const QString key = CurrentWorkKey().isEmpty() ? NewWorkKey() : CurrentWorkKey();
  // The scope has to be open before the factory runs, because constructors may already touch work
  // rows. SetWorkKey then ties the key to the finished window, so that later showing and freeing
  // can find it.
  const TWorkKeyScope scope(key);
  QDialog* form = (*it)(owner);
  SetWorkKey(form, key);
  return form;
}

void FreeForm(QDialog* form) {
  // The key is taken from the window while it still exists and stays current through its
  // destructor.
  const TWorkKeyScope scope(static_cast<const QObject*>(form));
  delete form;
}

bool IsFormRegistered(const QString& formClass) { return Factories().contains(formClass); }

QStringList RegisteredFormNames() {
  QStringList names = Factories().keys();
  names.sort();
  return names;
}

bool RunRegisteredForm(const QString& formClass, QWidget* owner) {
  QDialog* dlg = CreateRegisteredForm(formClass, owner);
  if (!dlg) {
    ShowInfo(QStringLiteral("该功能尚未包含在本版本中。"));
    return false;
  }
  try {
    RunModal(dlg);
  } catch (...) {
    // An exception from a handler inside the modal loop still frees the window before it travels
    // on to the caller.
    FreeForm(dlg);
    throw;
  }
  FreeForm(dlg);
  return true;
}

void TerminateApplication() {
  // The flag is set in either case, and exit only asks the event loop to end. Control returns to
  // the caller, so code further up has to look at ApplicationTerminated itself.
  g_terminated = true;
  if (g_quitOnTerminate) QCoreApplication::exit(0);
}
bool ApplicationTerminated() { return g_terminated; }
void ResetApplicationTerminated() { g_terminated = false; }
void SetQuitOnTerminate(bool on) { g_quitOnTerminate = on; }

namespace {
std::function<void(const QUrl&)>& DesktopOpener() {
  static std::function<void(const QUrl&)> f;
  return f;
}
bool OpenOnDesktop(const QUrl& url) {
  if (DesktopOpener()) {
    DesktopOpener()(url);
    return true;
  }
  return QDesktopServices::openUrl(url);
}
std::function<bool()>& BrowserFinder() {
  static std::function<bool()> f;
  return f;
}

// Whether the desktop hands a web page to a graphical program. The desktop's choice for
// text/html is asked of xdg-mime; a desktop without one, or whose choice runs in a terminal,
// would open an empty terminal window or nothing at all.
bool DesktopHasBrowser() {
  if (BrowserFinder()) return BrowserFinder()();
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  QProcess mime;
  mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
  // A missing xdg-mime also ends here, since waitForFinished fails for a process that did not
  // start. The wait blocks the window for at most three seconds.
  if (!mime.waitForFinished(3000) || mime.exitCode() != 0) return false;
  const QString entry = QString::fromLocal8Bit(mime.readAllStandardOutput()).trimmed();
  if (entry.isEmpty()) return false;
  // xdg-mime answers with the name of a desktop entry, not a path. When locate finds no such entry
  // it returns an empty name, and the open below fails.
  QFile f(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry));
  if (!f.open(QIODevice::ReadOnly)) return false;
  bool exec = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    // "Terminal=" is nine characters, so mid(9) leaves the value. The loop does not stop at Exec=,
    // because a Terminal=true line may come after it.
    if (line.startsWith(QLatin1String("Terminal=")) && line.mid(9).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return false;
    if (line.startsWith(QLatin1String("Exec="))) exec = true;
  }
  return exec;
}
}  // namespace

void SetDesktopOpener(std::function<void(const QUrl&)> opener) { DesktopOpener() = std::move(opener); }
void SetBrowserFinder(std::function<bool()> finder) { BrowserFinder() = std::move(finder); }

bool OpenInBrowser(const QString& path) {
  if (!QFileInfo::exists(path) || !DesktopHasBrowser()) return false;
  return OpenOnDesktop(QUrl::fromLocalFile(path));
}

void OpenWithShell(const QString& pathOrUrl) {
  if (pathOrUrl.isEmpty()) return;
  // An absolute path becomes a file URL, and other text is parsed as an address. Only local files
  // are checked for existence.
  QUrl url = QFileInfo(pathOrUrl).isAbsolute() ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return;
  OpenOnDesktop(url);
}

bool IsViewableAttachment(const QString& path) {
  static const QSet<QString> viewable = {
      QStringLiteral("pdf"),  QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
      QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"), QStringLiteral("odt"),
      QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("rtf"),  QStringLiteral("wps"),
      QStringLiteral("et"),   QStringLiteral("dps"),  QStringLiteral("txt"),  QStringLiteral("csv"),
      QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("bmp"),
      QStringLiteral("gif"),  QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("webp")};
  const QFileInfo fi(path);
  // isFile follows links, so links are refused separately. suffix takes the part after the last
  // dot: "a.pdf.sh" counts as "sh" and is refused.
  if (!fi.isFile() || fi.isSymLink() || !viewable.contains(fi.suffix().toLower())) return false;
  // A program or script under a document's name is still a program.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(64);
  // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
  // of the escape. An empty file has none of these marks and passes.
  return !head.startsWith("\x7f" "ELF") && !head.startsWith("#!") && !head.contains("[Desktop Entry]");
}

void OpenAttachment(const QString& path) {
  const QFileInfo fi(path);
  if (path.isEmpty() || !fi.exists()) return;
  OpenOnDesktop(QUrl::fromLocalFile(IsViewableAttachment(path) ? fi.absoluteFilePath() : fi.absolutePath()));
}

namespace {
class ClickFilter : public QObject {
public:
  // The label is the parent, so the filter and its stored action are deleted with it.
  ClickFilter(QLabel* label, std::function<void()> action) : QObject(label), action_(std::move(action)) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      action_();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

private:
  std::function<void()> action_;
};
}  // namespace

void OnLabelClicked(QLabel* label, std::function<void()> action) {
  label->setCursor(Qt::PointingHandCursor);
  // Qt asks the newest filter first and this one consumes the left release, so a second call for
  // the same label overrides the first action.
  label->installEventFilter(new ClickFilter(label, std::move(action)));
}

void ApplyFormFont(QWidget* form) { ApplyFontSize(form); }

TDialogButtons AddDialogButtons(QDialog* dlg, QBoxLayout* column, const QString& okText, const QString& exitText,
                                std::function<void()> onOk) {
  auto* bar = new QHBoxLayout;
  TDialogButtons b{MakeButton(okText, dlg), MakeButton(exitText, dlg)};
  bar->addStretch();
  bar->addWidget(b.ok);
  bar->addWidget(b.exit);
  column->addLayout(bar);
  // With dlg as the context object, the connection ends when the dialog is destroyed, and onOk may
  // use the dialog's members.
  QObject::connect(b.ok, &QPushButton::clicked, dlg, std::move(onOk));
  QObject::connect(b.exit, &QPushButton::clicked, dlg, &QDialog::reject);
  return b;
}
