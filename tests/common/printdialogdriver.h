#pragma once
// Works the real print dialog as an operator would, for DialogScript::drivePrintDialog: the
// printer list's file entry "打印到文件(PDF)", the file's name, then 打印. The controls are found
// by what they show, as an operator finds them.
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QString>

#include <gtest/gtest.h>

inline QComboBox* PrinterList(QPrintDialog& dlg) {
  for (QComboBox* c : dlg.findChildren<QComboBox*>())
    if (c->findText(QStringLiteral("PDF"), Qt::MatchContains) >= 0) return c;
  return nullptr;
}

inline DialogScript::PrintDialogDriver PrintToPdfFile(const QString& path) {
  return [path](QPrintDialog& dlg) {
    QComboBox* printers = PrinterList(dlg);
    ASSERT_NE(printers, nullptr) << "the print dialog offers no file output";
    printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
    QLineEdit* file = nullptr;
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
      if (e->objectName() == QLatin1String("filename")) file = e;
    ASSERT_NE(file, nullptr) << "the print dialog has no file name field";
    ASSERT_TRUE(file->isEnabled());
    file->setText(path);
    dlg.accept();
  };
}

// Leaves every control as the dialog opened and presses 打印.
inline DialogScript::PrintDialogDriver AcceptPrintDialog() {
  return [](QPrintDialog& dlg) { dlg.accept(); };
}

inline DialogScript::PrintDialogDriver CancelPrintDialog() {
  return [](QPrintDialog& dlg) { dlg.reject(); };
}
