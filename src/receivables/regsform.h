#pragma once
// The registration list window shared by the receivable, payable, collection and payment
// registrations (TF_Yskdj, TF_Yfkdj, TF_Ysksk, TF_Yfkfk), its entry dialog and the partner
// picker panel that the management windows use too.
#include "forms/formhost.h"
#include "receivables/regslogic.h"

#include <QDialog>
#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QBoxLayout;
class QHBoxLayout;
class QCheckBox;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;

// The partner picker panel: a grid of the operator's customers or suppliers filtered by what
// is typed into the name box; picking writes the name into the box and hands the key on.
class TPartnerPanel : public QFrame {
public:
  TPartnerPanel(const QString& side, QLineEdit* nameBox, std::function<void(const QString& sn)> picked,
                QWidget* parent);
  void reload();             // the partner list anew
  void showFiltered();       // shown, filtered on the name box
  void showAll();            // shown, unfiltered (the picker button)
  void pick();               // the focused partner
  QString focusedName() const;

  TDataGrid* grid;
  QPushButton* btnOK;
  QPushButton* btnExit;

private:
  QString side_;
  QLineEdit* nameBox_;
  std::function<void(const QString&)> picked_;
};

// The filter row of the registration and management windows: "查询日期：" with the two dates
// and the quick-range menu, the partner name box with its picker button, "单据号/备注：" and
// "查询(F2)". The menu's items set both dates and call search; typing a name shows the panel,
// the picker button shows it unfiltered; Enter in either box and the button call search.
struct TFilterRow {
  TDateEdit *from, *to;
  QLineEdit *name, *key;
  QLabel* keyLabel;
  QMenu* dateMenu;
  QPushButton* search;
  TPartnerPanel* panel;
  QHBoxLayout* layout;  // the row itself, for what a window adds after the button
};
// Grid columns of the receivables windows: a money column (with its sum in the footer) and
// the first column counting the rows ("记录数：").
void AddMoneyColumn(TDataGrid* g, const QString& field, const QString& caption, bool sum = true, int width = 90);
void AddCountColumn(TDataGrid* g, const QString& field, const QString& caption, int width = 80);
// Splits a count footer over two columns: "记录数：" alone under labelField, the count under
// countField.
void SplitCountFooter(TDataGrid* g, const QString& labelField, const QString& countField);


// Previews the sales (XS, XT, XH) or purchase (CJ, CT) document of the number through its
// print template; other numbers show nothing. A sale first offers the print-format choice when
// it is switched on; a purchase receipt too with offerPurchaseChoice.
void PreviewPartnerDocument(const QString& side, const QString& number, QWidget* parent,
                            bool offerPurchaseChoice = false);

// monthPresets: the date menu also offers the last 6 and 12 months.
TFilterRow MakeFilterRow(QDialog* owner, QBoxLayout* column, const QString& side, const QString& partnerWord,
                         std::function<void(const QString& sn)> picked, std::function<void()> search,
                         bool monthPresets = false);

class TRegListForm : public QDialog {
public:
  TRegListForm(const QString& kind, QWidget* parent = nullptr);

  void FormActivate();
  void btnSearchClick();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnCheckAllClick();
  void popupCheckClick();  // "审核(&Z)" / "取消审核(&Z)" on the focused row
  void checkDJ(const QString& docNo);
  void tellChangedMeanwhile(RegOutcome outcome, const QString& docNo, bool approving);
  void unCheck();
  void prinDj(const QString& docNo);
  void btnPrinClick();
  void btnExportClick();

  QString focusedNo() const;
  bool focusedApproved() const;
  // The approval right of the kind, checked when a handler runs (the buttons' state alone is
  // not trusted); false after the refusal was shown.
  bool mayApprove() const;

  const TRegKind& kind;
  QLabel* hint;
  QPushButton *btnAdd, *btnModi, *btnDele, *btnCheck, *btnChaKan, *btnExport, *btnPrin, *btnExit;
  TDateEdit *tdate11, *tdate12;
  QLineEdit* tName;  // the partner name box
  QLineEdit* tkey;   // number or note
  QPushButton* btnSearch;
  TPartnerPanel* panel;
  TDataGrid* grid;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString& pickedSn() const;
  void fillPopup(QMenu& menu, int row);
};

class TRegEntryDialog : public QDialog {
public:
  // docNo empty: a new document of the picked partner; otherwise the pending document.
  TRegEntryDialog(const TRegKind& kind, const QString& partnerSn, const QString& docNo, QWidget* parent = nullptr);

  void dateChanged();
  void btnOKClick();
  // The number saved ("" until then).
  QString savedNo() const { return saved_; }

  QLabel* gldjh;
  TDateEdit* dateCg;
  QLabel *partnerName, *balance;
  TCurrencyEdit* tgsj;
  TCurrencyEdit* tmlje;  // collections and payments
  QComboBox* comUser;
  QComboBox* comYhzh;    // collections and payments
  QLineEdit* tnote;
  QCheckBox* chkDy;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  const TRegKind& kind_;
  QString partnerSn_, docNo_, saved_;
};

void RegisterRegistrationForms();
