#pragma once
// The partner panel of a document header: the customer or supplier list, filtered by what
// is typed into the header's partner field or the panel's own search field, picked with
// "确定(F5)" or a double click and hidden with "退出(Esc)".
#include <QFrame>
#include <QString>
#include <functional>

#include "document/docpendinglist.h"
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

class QAbstractButton;
class QComboBox;

// Filters a customer list grid on what is typed (code, name, short code, telephone, contact,
// address); "全部客户" and "当前客户" count as nothing typed.
void FilterCustomerGrid(TDataGrid* grid, QString text);

// The partner text a list filters by: trimmed and sanitised; "全部客户", "当前客户", "全部供货商"
// and "当前供货商" filter nothing.
QString PartnerFilterText(const QString& fieldText);
inline QString SupplierFilterText(const QString& fieldText) { return PartnerFilterText(fieldText); }

// The partner panel under a list's partner field ("客户：", "供货商名称："): the partner list
// with "查询全部客户" / "查询全部供货商" and no search field of its own. Typing in an attached
// field unticks the "all" box, shows the panel and filters it by the typed text; the field's
// button shows it unfiltered. A choice puts the partner's name into the field that opened the
// panel, closes the panel and runs that field's search; the "all" box puts "全部客户" /
// "全部供货商" there and runs its all hook (unset: the search).
class TPartnerFilterPanel : public TPartnerSearchPanel {
public:
  TPartnerFilterPanel(Kind kind, QWidget* parent);
  // search runs after a choice; picked (optional) receives the chosen partner's code (empty
  // for all); all (optional) runs in place of the search when every partner is chosen.
  void attach(QLineEdit* field, QAbstractButton* button, std::function<void()> search,
              std::function<void(const QString& partnerSn)> picked = {}, std::function<void()> all = {});
  void open(QLineEdit* field, const QString& filterText);
  void btnOKClick() { pick(); }        // "确定(F5)" and a double click
  void chkAllClicked() { pickAll(); }  // the "all" box

private:
  struct Binding {
    QLineEdit* field;
    std::function<void()> search;
    std::function<void(const QString&)> picked;
    std::function<void()> all;
  };
  void choose(const QString& name, const QString& sn, bool all);
  QList<Binding> bindings_;
  int active_ = -1;
};

class TSupplierFilterPanel : public TPartnerFilterPanel {
public:
  explicit TSupplierFilterPanel(QWidget* parent) : TPartnerFilterPanel(Kind::Supplier, parent) {}
};

// The partner panel of an entry tab: the partner list under a search field (with, when asked
// for, an order combo "编号顺序"/"编号倒序"), with the add and modify buttons of the partner
// windows for those with the partner right (qtcz 3 customers, qtcz 2 suppliers). Taking a
// partner puts it into the header's partner field: a customer's name into the text field
// (PickedCustomerSn, the handlers refilled when they are bound to customers), a supplier into
// the supplier combo (PickSupplierSn).
struct TEntryPartnerOptions {
  QString searchCaption;  // empty: "查找客户(F2)：" / "查找供货商(F2)："
  QString addCaption;     // empty: no add button
  bool withOrder = false;
  int minHeight = 200;
};

class TEntryPartnerPanel {
public:
  // Customers: field is the header's text field (typing in it filters). Suppliers: combo is the
  // header's supplier combo. clerks: the handler combo.
  TEntryPartnerPanel(TPartnerSearchPanel::Kind kind, QWidget* parent, QLineEdit* field, QComboBox* combo,
                     QComboBox* clerks, const TEntryPartnerOptions& options);

  void open();  // the field's list button: search cleared, every partner listed, the panel shown
  void filter(const QString& text);
  bool take();  // "确定(F5)"
  // "添加…(F8)": the partner add window; a customer saved there is taken at once. Nothing
  // while the panel is hidden or the button is not offered.
  void addPartner(QWidget* owner);
  // "修改(F9)": the partner edit window on the current partner; the list is read again.
  void modifyPartner(QWidget* owner);
  void applyRights();
  // The panel's keys while it is shown (F2 search, F5 take, F8 add, F9 modify, Esc close).
  bool key(int key, QWidget* owner);
  void reopen();  // the list read again in the panel's order

  TPartnerSearchPanel* frame;
  TDataGrid* grid;
  QLineEdit* search;
  QComboBox* order = nullptr;
  QPushButton* add = nullptr;
  QPushButton* modify;

private:
  bool customers() const;
  QLineEdit* field_;
  QComboBox* combo_;
  QComboBox* clerks_;
};
