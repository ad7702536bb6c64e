#pragma once
// The partner panel of a document header: the customer or supplier list, filtered by what
// is typed into the header's partner field or the panel's own search field, picked with
// "确定(F5)" or a double click and hidden with "退出(Esc)".
#include <QFrame>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class TDataGrid;

// Drops, as they are typed, the characters that must not reach a partner, code or search
// field (! " % & ' , = ? @ [ \ ] ^).
void DropUnsafeTyping(QLineEdit* e);

class TPartnerSearchPanel : public QFrame {
public:
  enum class Kind { Customer, Supplier };
  TPartnerSearchPanel(Kind kind, QWidget* parent = nullptr);

  // The list button beside the partner field: the panel with no filter.
  void showAll();
  // Typing in the partner field: the panel filtered by the trimmed text.
  void showFiltered(const QString& text);
  // Filters the shown list (code, name, short code, telephone, contact, address contain it).
  void filter(const QString& text);
  // "确定(F5)": hands the current partner to onPicked and hides the panel; false without one.
  bool pick();

  QLineEdit* tkey;
  TDataGrid* grid;
  QPushButton* btnOK;
  QPushButton* btnExit;
  std::function<void(const QString& sn, const QString& name)> onPicked;

private:
  void reload();
  QString field(const char* name) const;
  Kind kind_;
};
