#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdlib>
#include <stdexcept>

namespace {
DialogScript* g_script = nullptr;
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

MsgResult ShowMessage(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
  if (DialogScript* s = g_script) {
    s->shown_.push_back({QStringLiteral("message"), caption, text, buttons});
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (s->answers_.empty())
      throw std::logic_error("unscripted question: " + text.toStdString());
    MsgResult r = s->answers_.front();
    s->answers_.pop_front();
    return r;
  }
  if (!haveGui()) {
    // No screen and no script: a background run can only take the safe default.
    return buttons == MsgButtons::Ok ? MsgResult::Ok
           : buttons == MsgButtons::YesNo ? MsgResult::No
                                          : MsgResult::Cancel;
  }
  QMessageBox box;
  box.setWindowTitle(caption);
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
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Cancel;
  }
}

void ShowInfo(const QString& text) { ShowMessage(text, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information); }

bool AskYesNo(const QString& text, const QString& caption) {
  return ShowMessage(text, caption, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

MsgResult AskYesNoCancel(const QString& text, const QString& caption) {
  return ShowMessage(text, caption, MsgButtons::YesNoCancel, MsgIcon::Question);
}

QString scriptedChoice(const QString& kind, const QString& caption, const QString& filter) {
  DialogScript* s = g_script;
  s->shown_.push_back({kind, caption, filter, MsgButtons::Ok});
  if (s->choices_.empty()) throw std::logic_error("unscripted choice: " + caption.toStdString());
  QString r = s->choices_.front();
  s->choices_.pop_front();
  return r;
}

QString ChooseOpenFile(const QString& caption, const QString& filter, const QString& dir) {
  if (g_script) return scriptedChoice(QStringLiteral("open"), caption, filter);
  if (!haveGui()) return {};
  return QFileDialog::getOpenFileName(nullptr, caption, dir, filter);
}

QString ChooseSaveFile(const QString& caption, const QString& filter, const QString& dir) {
  if (g_script) return scriptedChoice(QStringLiteral("save"), caption, filter);
  if (!haveGui()) return {};
  return QFileDialog::getSaveFileName(nullptr, caption, dir, filter);
}

QString ChooseDirectory(const QString& caption, const QString& dir) {
  if (g_script) return scriptedChoice(QStringLiteral("dir"), caption, {});
  if (!haveGui()) return {};
  return QFileDialog::getExistingDirectory(nullptr, caption, dir);
}

QString ChoosePrinter(const QString& caption) {
  if (g_script) return scriptedChoice(QStringLiteral("printer"), caption, {});
  if (!haveGui()) return {};
  QPrinter printer;
  QPrintDialog dlg(&printer);
  dlg.setWindowTitle(caption);
  if (dlg.exec() != QDialog::Accepted) return {};
  return printer.printerName();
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
