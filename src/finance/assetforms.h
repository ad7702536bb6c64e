#pragma once
// "固定资产管理" and its dialogs: the asset card, copy, keeper/location, change, lending,
// return and disposal records, categories and parameter values, and the workbook import.
// Logic in assetlogic.h.
#include <QDialog>
#include <functional>

#include "finance/assetlogic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;

// Categories (TF_Gdzc_Lb) or parameter values (TF_Gdzc_Cs) edited in a grid.
class TAssetListDialog : public QDialog {
public:
  // kind 0: categories; 1..5 the parameter kinds.
  TAssetListDialog(int kind, QWidget* owner = nullptr);
  void reload();
  void btnAddClick();
  void btnDeleClick();
  int kind() const { return kind_; }
  TDataGrid* grid;
  QComboBox* comCs = nullptr;

private:
  int kind_;
};

class TF_Gdzc_Sele : public QDialog {
public:
  // id 0 adds a card.
  TF_Gdzc_Sele(qint64 id, QWidget* owner = nullptr);
  void btnSaveClick();
  void recompute();
  void fillLists();
  TAssetCard card() const;

  QLineEdit *zc_bh, *zc_mc, *zc_ggxh, *zc_sccs, *zc_cfdd, *zc_ms, *zc_bz, *zc_note, *zc_tm, *tpath, *tpic;
  QComboBox *comDw, *comXz, *comLb, *comDept, *comBgr, *comSyr, *comZjfs;
  TDateEdit* tgzrq;
  TCurrencyEdit *zc_dj, *zc_sl, *zc_je, *zc_czlv, *zc_czje, *zc_synx;
  QLabel* fjname;
  QCheckBox *chkDeleFj, *chkDelePic;
  QLabel* Image_Pic;

private:
  qint64 id_;
  QString serial_, storedFj_;
  TAssetCard loaded_;  // the card as read, for the value of its units lent or disposed
};

// One text: the copy's new number ("copy"), the new keeper ("bgr") or location ("cfdd").
class TAssetTextDialog : public QDialog {
public:
  TAssetTextDialog(const QString& mode, QWidget* owner = nullptr);
  void btnSaveClick();
  QLineEdit* tname;
  QString value;
  // Runs with the typed text before the dialog closes; false keeps it open.
  std::function<bool(const QString&)> onSave;

private:
  QString mode_;
};

// The change (kind 2), lending (3) and disposal (4) records; recordId 0 adds one for the card.
class TAssetRecordDialog : public QDialog {
public:
  TAssetRecordDialog(int kind, const QString& assetNumber, qint64 recordId, QWidget* owner = nullptr);
  void btnSaveClick();
  void fillLists();
  TDateEdit *trq, *tnghrq = nullptr;
  QComboBox *comDept = nullptr, *comBgr = nullptr, *comSyr = nullptr, *comShr = nullptr, *comXz = nullptr;
  TCurrencyEdit *tsl, *tsl2 = nullptr, *bg_hje = nullptr;
  QLineEdit *bg_hcfdd = nullptr;
  QPlainTextEdit *memo, *bg_qtxx = nullptr, *bg_note = nullptr;

private:
  int kind_;
  QString number_;
  qint64 recordId_;
};

class TF_Gdzcgh : public QDialog {
public:
  TF_Gdzcgh(qint64 recordId, QWidget* owner = nullptr);
  void btnOKClick();
  QPlainTextEdit* jy_bz;

private:
  qint64 recordId_;
};

class TF_Gdzc_Import : public QDialog {
public:
  explicit TF_Gdzc_Import(QWidget* owner = nullptr);
  void btnOpenClick();
  void btnImportClick();
  QStackedWidget* panels;
  TDataGrid* cxGrid4View;
  TAssetImportCount count;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class TF_Gdzc : public QDialog {
public:
  explicit TF_Gdzc(QWidget* owner = nullptr);
  void FormActivate();
  void search(int tab);
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnCopyClick();
  void btnRecordClick(int kind);  // change, lending or disposal of the focused card
  void btnModiRecordClick(int kind);
  void btnDeleRecordClick(int kind);
  void btnBackClick();
  void btnImportClick();
  void btnGenClick();
  void btnExportClick();
  void btnAttachmentClick();
  void btnPictureClick();
  void batchChange(const QString& mode);
  void btnChaKanClick(int tab);  // the focused card (tabs 1 and 5) or record (tabs 2 and 3)
  void btnBatchPrintClick();
  void setDatePreset(int item);
  TDataGrid* grid(int tab) const { return grids_[tab]; }

  QTabWidget* cxPage;
  QComboBox *comDept, *comLb, *comDept4, *comLb5;
  QLineEdit *tkey, *tkey2, *tkey3, *tkey4, *tkey5;
  TDateEdit *tdate21, *tdate22, *tdate31, *tdate32, *tdate41, *tdate42;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 focusedId(int tab) const;
  TDataGrid* grids_[5] = {};
};

void RegisterAssetForms();
