/*
 * Declares the staff list window and the two dialogs it opens. The edit dialog gets a staff key,
 * writes through the staff logic and reports through saved() whether the list must be reread. The
 * search dialog writes nothing and narrows the grid of the list window through filterData.
 */
#pragma once
// The staff window "员工信息" with its search dialog and the entry and edit dialogs. Logic in
// stafflogic.h.
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class TCurrencyEdit;
class TDataGrid;
class TKeyedComboBox;

class TF_User : public QDialog {
public:
  explicit TF_User(QWidget* owner = nullptr);
  void FormActivate();
  void btn_AddClick();
  void btn_ModiClick();
  void btn_DeleClick();
  void btn_SearchClick();
  void btn_AllClick();
  void btn_PrinClick();
  void btnSearch2Click();
  void btnRJyClick();
  void searchKeys();
  // The search dialog's criteria (name, post, phone, address): a row matching any one shows.
  void filterData(const QStringList& criteria);
  void reload();
  QString currentSn() const;

  QLineEdit* tkey;
  TDataGrid* grid;
  QMenu* popup;
  QAction* actJy;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
};

// "增加员工" / "修改员工".
class TF_User_Edit : public QDialog {
public:
  TF_User_Edit(const QString& sn, QWidget* owner = nullptr);
  void FormActivate();
  void btnOKClick();
  void comTcfsPropertiesChange();
  bool saved() const { return saved_; }

  QLineEdit* tname;
  QLineEdit* tduty;
  QComboBox* comTcfs;
  QLineEdit* tzdlr;
  QLineEdit* ttc;
  QLineEdit* ttele;
  QLineEdit* taddress;
  QLineEdit* tnote;
  TKeyedComboBox* comCk;
  QLabel* Lck;
  QCheckBox* chkJy;
  QCheckBox* chkCg;
  QCheckBox* chkXs;
  QCheckBox* chkKc;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  // Empty while a new member is being entered; after the save it holds the key AddStaff returned.
  QString sn_;
  // Stays false when the dialog is cancelled.
  bool saved_ = false;
};

class TF_User_Search : public QDialog {
public:
  explicit TF_User_Search(TF_User* list);
  void btnOKClick();
  QLineEdit* tname;
  QLineEdit* tduty;
  QLineEdit* ttele;
  QLineEdit* taddress;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  // Not owned: it is also the dialog's parent, so it must outlive the dialog.
  TF_User* list_;
};
