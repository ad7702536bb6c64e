#pragma once
// The keys of a document's one-line dialogs: F5 confirms, Enter moves to the next field (so a
// scanner's trailing Enter does not confirm by accident). True when the key was taken.
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <functional>

inline bool HandleLineDialogKeys(QDialog* dlg, QKeyEvent* e, const std::function<void()>& confirm) {
  switch (e->key()) {
    case Qt::Key_F5: confirm(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);  // the dialog moves its focus on
      QCoreApplication::sendEvent(dlg, &tab);
      return true;
    }
    default: return false;
  }
}
