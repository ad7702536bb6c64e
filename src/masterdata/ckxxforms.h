/*
 * TF_Ckgl lists the warehouses and opens the other two dialogs modally. TF_Ckgl_Edit stores
 * through the logic functions and reports by saved(), upon which the list queries again.
 * TF_Ckgl_Search puts its rows straight into the list through showSql and clears its tkey.
 */
#pragma once
// The warehouse window "仓库管理" with its entry, edit and search dialogs. Logic in ckxxlogic.h.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class TDataGrid;

class TF_Ckgl : public QDialog {
public:
  explicit TF_Ckgl(QWidget* owner = nullptr);
  void FormActivate();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnSearchClick();
  void btnPrinClick();
  void btnRAllClick();
  void search2Value();
  // Shows the rows of a search.
  void showSql(const QString& sql, const QVariantList& params);
  // Empty without a current row; edit and delete then do nothing.
  QString currentSn() const;

  QLineEdit* tkey;
  TDataGrid* grid;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
};

// "增加仓库" / "修改仓库".
class TF_Ckgl_Edit : public QDialog {
public:
  TF_Ckgl_Edit(const QString& sn, QWidget* owner = nullptr);
  void setTreeValue(const QString& stored);
  QStringList getTreeValue() const;
  void btnOkClick();
  bool saved() const { return saved_; }

  QLineEdit* tname;
  QLineEdit* tfzr;
  QLineEdit* ttele;
  QLineEdit* taddress;
  QLineEdit* tnote;
  QCheckBox* chkDefault;
  QCheckBox* chkPos;
  QTreeWidget* chkTree;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  // Empty in add mode; a successful add stores the new key here.
  QString sn_;
  bool saved_ = false;
};

class TF_Ckgl_Search : public QDialog {
public:
  explicit TF_Ckgl_Search(TF_Ckgl* list);
  void btnOkClick();
  QLineEdit* tname;
  QLineEdit* tfzr;
  QLineEdit* ttele;
  QLineEdit* taddress;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  // Used without a null check, so the dialog needs a list window.
  TF_Ckgl* list_;
};
