#pragma once
// The partner panel of a document header: the customer or supplier list, filtered by what
// is typed into the header's partner field or the panel's own search field, picked with
// "确定(F5)" or a double click and hidden with "退出(Esc)".
#include <QFrame>
#include <QString>
#include <functional>

#include "document/docwidgets.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class TDataGrid;

// Drops, as they are typed, the characters that must not reach a partner, code or search
// field (! " % & ' , = ? @ [ \ ] ^).
void DropUnsafeTyping(QLineEdit* e);

// What differs between the places that list partners; the defaults are a document header's
// panel.
struct TPartnerPanelOptions {
  QString objectName;          // empty: "RzPanelKh" or "RzPanelGhs" by kind
  bool searchField = true;     // the panel's own search field
  QString searchCaption;       // its caption; empty: "查找客户(F2)：" or "查找供货商(F2)："
  int minHeight = 200;
  QString allCaption;          // a check box choosing every partner ("查询全部供货商") when set
  QList<TColumnSpec> columns;  // empty: the kind's default columns
  bool rowCountFooter = true;
  // When set, showing and filtering refill the list from it with the typed text, in place of
  // filtering the full list in memory.
  std::function<void(TDataGrid* grid, const QString& text)> fill;
  // Enter on the list counts as used even when there is nothing to pick.
  bool enterAlwaysUsed = false;
};

class TPartnerSearchPanel : public QFrame {
public:
  enum class Kind { Customer, Supplier };
  TPartnerSearchPanel(Kind kind, QWidget* parent = nullptr, TPartnerPanelOptions options = {});

  // The list button beside the partner field: the panel with no filter.
  void showAll();
  // Typing in the partner field: the panel filtered by the trimmed text.
  void showFiltered(const QString& text);
  // Filters the shown list (code, name, short code, telephone, contact, address contain it).
  void filter(const QString& text);
  // "确定(F5)": hands the current partner to onPicked and hides the panel; false without one.
  bool pick();
  // The "all partners" check box: ticked, the panel hidden, onAll run.
  void pickAll();
  // Puts a caller's control into the top row, after the search field and before "确定(F5)".
  void addCommand(QWidget* w, int stretch = 0);
  // F5 (pick) and Esc (hide) while the panel shows; false when the key is not used.
  bool handleKey(int key);

  QLineEdit* tkey = nullptr;  // searchField only
  QCheckBox* chkAll = nullptr;  // allCaption only
  TDataGrid* grid;
  QPushButton* btnOK;
  QPushButton* btnExit;
  std::function<void(const QString& sn, const QString& name)> onPicked;
  std::function<void()> onAll;

private:
  void reload();
  QString field(const char* name) const;
  Kind kind_;
  TPartnerPanelOptions options_;
  QHBoxLayout* top_;
};
