#include "forms/formhost.h"

#include "base/session.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <memory>

namespace {
QHash<QString, FormFactory>& Factories() {
  static QHash<QString, FormFactory> f;
  return f;
}
bool g_terminated = false;
bool g_quitOnTerminate = false;
std::function<void(const QUrl&)> g_shellOpener;
}  // namespace

void RegisterForm(const QString& formClass, FormFactory factory) {
  Factories().insert(formClass, std::move(factory));
}
void UnregisterForm(const QString& formClass) { Factories().remove(formClass); }

QDialog* CreateRegisteredForm(const QString& formClass, QWidget* owner) {
  auto it = Factories().constFind(formClass);
  return it == Factories().constEnd() ? nullptr : (*it)(owner);
}

bool IsFormRegistered(const QString& formClass) { return Factories().contains(formClass); }

QStringList RegisteredFormNames() {
  QStringList names = Factories().keys();
  names.sort();
  return names;
}

bool RunRegisteredForm(const QString& formClass, QWidget* owner) {
  std::unique_ptr<QDialog> dlg(CreateRegisteredForm(formClass, owner));
  if (!dlg) {
    ShowInfo(QStringLiteral("该功能尚未包含在本版本中。"));
    return false;
  }
  RunModal(dlg.get());
  return true;
}

void TerminateApplication() {
  g_terminated = true;
  if (g_quitOnTerminate) QCoreApplication::exit(0);
}
bool ApplicationTerminated() { return g_terminated; }
void ResetApplicationTerminated() { g_terminated = false; }
void SetQuitOnTerminate(bool on) { g_quitOnTerminate = on; }

void OpenWithShell(const QString& pathOrUrl) {
  if (pathOrUrl.isEmpty()) return;
  QUrl url = QFileInfo(pathOrUrl).isAbsolute() ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return;
  if (g_shellOpener) return g_shellOpener(url);
  QDesktopServices::openUrl(url);
}

void SetShellOpener(std::function<void(const QUrl&)> opener) { g_shellOpener = std::move(opener);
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
  QObject::connect(b.ok, &QPushButton::clicked, dlg, std::move(onOk));
  QObject::connect(b.exit, &QPushButton::clicked, dlg, &QDialog::reject);
  return b;
}
