#pragma once
// TF_Htgl "合同管理": supplier and customer contracts over a date range; TF_Htgl_Sele enters or
// changes one (also from the sales form and the purchase receipt), TF_Htgl_Chakan shows one and
// opens its attachments, TF_Htgl_Ftp keeps the FTP server. The work is in salesext/htgllogic.h
// and salesext/htglftp.h.
#include <QDialog>

#include "salesext/htgllogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;
class TPartnerSearchPanel;
class TStatPeriodBar;

class TF_Htgl_Sele : public QDialog {
public:
  explicit TF_Htgl_Sele(QWidget* owner = nullptr);
  void FormActivate();
  bool btnOkClick();          // "确定(F5)"; true when saved
  void browse(int slot);      // the browse button of attachment slot (1..3)
  void btnDelFjClick(int slot);

  QLineEdit *tPartner, *tName;
  QPushButton* btnPartner;
  TDateEdit* dateHt;
  TKeyedComboBox* comUser;
  QLineEdit* tPath[kContractSlots];
  QPushButton* btnBrowse[kContractSlots];
  QLabel* lFj[kContractSlots];
  QPushButton* btnDelFj[kContractSlots];
  QPlainTextEdit* tNote;
  QPushButton *btnOK, *btnCancel;
  TPartnerSearchPanel* panel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool customer_ = false;
  bool modify_ = false;
  QString partnerSn_;
  TContractView current_;
};

class TF_Htgl_Chakan : public QDialog {
public:
  explicit TF_Htgl_Chakan(QWidget* owner = nullptr);
  void FormActivate();
  void openAttachment(int slot);  // a click on attachment slot's label

  QLabel *lPartner, *lName, *lUser, *lDate;
  QLabel* lFj[kContractSlots];
  QPlainTextEdit* tNote;

protected:
  void showEvent(QShowEvent* e) override;

private:
  TContractView view_;
};

class TF_Htgl_Ftp : public QDialog {
public:
  explicit TF_Htgl_Ftp(QWidget* owner = nullptr);
  void FormActivate();
  bool btnOKClick();

  QLineEdit *tIp, *tUser, *tPwd, *tPort, *tFolder;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TF_Htgl : public QDialog {
public:
  explicit TF_Htgl(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch1Click();
  void btnChakanClick();  // "查看"
  void btnAddClick();     // "增加"
  void btnModiClick();    // "修改"
  void btn_DeleClick();   // "删除"
  void btnFtpClick();     // "FTP参数"
  void btnExportClick();  // "导出"

  TStatPeriodBar* period;
  QComboBox* comType;
  QLineEdit* tKey;
  TDataGrid* grid;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void runEntry(bool modify);
  bool activating_ = false;
};

void RegisterContractForms();
