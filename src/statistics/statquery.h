#pragma once
// The pieces every statistics query dialog ("查找", "查询", "过滤") is built from: the rows of
// warehouse, document kind, an optional clerk and the partner field with its "…" button; the
// "确定(F5)" / "退出(Esc)" row; and the partner list that drops under the field (either the
// document kit's TPartnerSearchPanel or a plain list of the partners kept by the dialog).
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/session.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"

class QBoxLayout;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TDataGrid;
class TKeyedComboBox;

// A push button that is never the dialog's default, added to the layout.
QPushButton* MakeStatButton(QWidget* parent, QBoxLayout* lay, const char* text, const char* name);

struct TStatQueryRows {
  QString warehouseCaption;
  QString docCaption;
  QStringList docKinds;
  QString clerkCaption;  // empty: the dialog has no clerk row
  QString partnerCaption;
  const char* partnerName;  // object name of the partner field
};

struct TStatQueryWidgets {
  TKeyedComboBox* comCk = nullptr;
  QComboBox* comDj = nullptr;
  QComboBox* comUser = nullptr;  // null without a clerk row
  QLineEdit* partner = nullptr;
  QPushButton* btnSearch = nullptr;  // "…" beside the partner field
};

// The rows in a grid added to v, in the order warehouse, document kind, clerk, partner.
TStatQueryWidgets AddStatQueryRows(QDialog* dlg, QVBoxLayout* v, const TStatQueryRows& rows);
// "确定(F5)" (btnOk) and "退出(Esc)" (btnExit) on the right.
void AddStatQueryButtons(QDialog* dlg, QVBoxLayout* v, QPushButton*& ok, QPushButton*& exit);

// The kit's partner panel under the field, hidden until "…" or typing opens it: "…" shows every
// partner, typed text filters the list (only a picked partner filters the statistics), a pick
// writes the name into the field and the code into the session's pickedSn.
TPartnerSearchPanel* AddStatPartnerPanel(QDialog* dlg, QVBoxLayout* v, TPartnerSearchPanel::Kind kind,
                                         QList<TColumnSpec> columns, QLineEdit* field, QPushButton* more,
                                         QString TSessionState::*pickedSn);

// A partner list that drops under the dialog's partner field, filled by the dialog. Its columns
// are the code, the name and the hidden short name; typed text matches any of the three.
// "确定" (btnOk2) or a double click picks the current row: the name into the field, the code into
// the session's pickedSn.
class TStatPartnerPicker : public QFrame {
public:
  TStatPartnerPicker(QDialog* dlg, const char* name, const char* gridName, const QList<TColumnSpec>& columns,
                     QLineEdit* field, QString TSessionState::*pickedSn);
  // Drops the list under the field, growing the dialog where it would not fit.
  void showUnderField();
  // Shows the list narrowed to the field's text.
  void filterByField();
  void pick();
  // F5 picks, Esc hides; true when the key was taken (only while shown).
  bool handleKey(int key);

  TDataGrid* grid;
  QPushButton* btnOk2;
  QPushButton* btnExit2;

private:
  QDialog* dlg_;
  QLineEdit* field_;
  QString TSessionState::*pickedSn_;
  QList<TColumnSpec> columns_;
};
