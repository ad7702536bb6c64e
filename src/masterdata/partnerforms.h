#pragma once
// The customer and supplier windows, one set configured for each side: the entry and edit
// dialog ("增加客户"/"修改客户", "添加供货商"/"修改供货商"), the list window ("客户信息",
// "供货商信息"), its search dialog, the short-code dialog and the copy of customers to
// suppliers. Logic in partnerlogic.h.
#include <QDialog>

#include "masterdata/partnerlogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class TCurrencyEdit;
class TDataGrid;
class TKeyedComboBox;

class TF_PartnerEdit : public QDialog {
public:
  // sn empty: a new partner.
  TF_PartnerEdit(PartnerSide side, const QString& sn, QWidget* owner = nullptr);

  void FormActivate();
  void btnOKClick();
  void btnCancelClick();
  void btnTypeClick();
  void btnJsfsClick();
  void btnZoneClick();
  void btnZAddClick();
  void btnZOKClick();
  void btnZExitClick();
  void tZonePropertiesChange();
  bool FormKeyDown(int key);
  // The salesman tree: filled from the staff, checked from a stored name list; read back.
  void setTreeValue(const QString& stored);
  QStringList getTreeValue() const;
  // Refills the type or settlement list and selects the given name (hand-back of the lists).
  void refillType(const QString& select);
  void refillSettle(const QString& select);

  QString savedSn() const { return sn_; }
  bool saved() const { return saved_; }

  QLineEdit* tname;
  TKeyedComboBox* comType;
  QPushButton* btnType;
  TKeyedComboBox* comJsfs = nullptr;
  QPushButton* btnJsfs = nullptr;
  QLineEdit* tZone;
  QPushButton* btnZone;
  QLineEdit* tlxr;
  QLineEdit* ttele;
  TCurrencyEdit* tlwje;
  QCheckBox* chkDefault;
  QCheckBox* chkForbid;
  QLineEdit* taddress;
  QPlainTextEdit* tnote;
  QTreeWidget* chkTree = nullptr;
  TKeyedComboBox* comCk;
  QLabel* Lck;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QWidget* cxPanelZone;
  TDataGrid* zoneGrid;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  const TPartnerConfig& c_;
  QString sn_;
  bool modify_;
  bool saved_ = false;
};

class TF_PartnerList : public QDialog {
public:
  explicit TF_PartnerList(PartnerSide side, QWidget* owner = nullptr);

  void FormActivate();
  void btn_AddClick();
  void btn_ModiClick();
  void btn_DeleClick();
  void btn_SearchClick();
  void btn_PrinClick();
  void btn_ExportClick();
  void btn_ImportClick();
  void btn_CopyClick();
  void btnSearch2Click();
  void btnRAllClick();
  void btnRForbidClick();
  void btnRJmClick();
  void searchKeys();
  // The criteria of the search dialog: name, contact, phone, address, type name, zone.
  void filterData(const QStringList& criteria);
  bool FormKeyDown(int key);
  void reload();
  QString currentSn() const;

  const TPartnerConfig& config() const { return c_; }

  QLineEdit* tkey;
  TDataGrid* grid;
  QMenu* barPopupMenu;
  QAction* actForbid;
  QPushButton* btn_Copy = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  const TPartnerConfig& c_;
};

// "客户查找" / "供货商查找": six criteria handed to the list's filterData.
class TF_PartnerSearch : public QDialog {
public:
  TF_PartnerSearch(TF_PartnerList* list, QWidget* owner = nullptr);
  void btnOKClick();
  QLineEdit* tname;
  QLineEdit* tlxr;
  QLineEdit* ttele;
  QLineEdit* taddress;
  QComboBox* comType;
  QComboBox* comZone;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TF_PartnerList* list_;
};

// "修改简码": shows a partner's name and code; Save marks PickedGoodsSn "1".
class TF_Ghsgl_Jm : public QDialog {
public:
  TF_Ghsgl_Jm(const QString& name, const QString& code, QWidget* owner = nullptr);
  void btnSaveClick();
  QLabel* lName;
  QLineEdit* tjm;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// "复制客户资料到供货商信息".
class TF_Ghsgl_Copy : public QDialog {
public:
  explicit TF_Ghsgl_Copy(QWidget* owner = nullptr);
  void FormActivate();
  void tkeyChange();
  void btnOKClick();
  QLineEdit* tkey;
  TDataGrid* grid;
  QString copiedSn;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

