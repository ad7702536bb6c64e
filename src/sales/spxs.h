#pragma once
// TF_Spxs "商品销售": the sales document window. Tab "商品销售" enters one document (header,
// customer panel, draft lines with barcode entry and the goods picker); tab "待审核销售单"
// lists the pending documents with their lines and the commands on them. The window only
// gathers input and shows results: the work is done by sales/salesdoc.h on the document kit.
#include "document/docwidgets.h"
#include "sales/salesentry.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QToolButton;
class TReport;
struct TSalesHeaderInput;
struct TSalesLineContext;
enum class SalesLineMode;
enum class SalesPickKind;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TBarcodePanel;
class TCurrencyEdit;
class TDataGrid;

class TF_Spxs : public TDocWindow {
public:
  explicit TF_Spxs(QWidget* owner = nullptr);
  ~TF_Spxs() override;

  // Set-up on each showing, and the reset for a new document.
  void FormActivate();
  void initTab();
  // The draft lines of the number, and the amount due under them.
  void openGridViewData(const QString& number);
  void updateBottomJe();
  void setButtons();

  void btnOKClick();          // "保存(F5)"
  void btnAddOldClick();      // "商品添加(F2)": the goods picker
  void btnModiClick();        // "修改": the line editor for the current line
  void btnDelClick();         // "删除"
  void tSptmEnter(const QString& code);
  void dateCgChange();
  void gridCellEdited(int row, const QString& field, const QVariant& value);
  void btnSeleGhsClick();     // customer panel
  void takeCustomer();        // "确定(F5)" of the customer panel
  void filterCustomers(const QString& text);
  void btnKhAddClick();       // "添加(F8)" of the customer panel
  void btnKhModiClick();      // "修改(F9)" of the customer panel
  void btnUserClick();        // handler picker
  void btnDjbzClick();        // remark picker
  void btnAddNewClick();      // "新商品添加"
  void btnZpAddClick();       // "添加赠品"
  void btnImportClick();      // "从Excel导入商品销售单(&E)"
  void btnExportClick();      // "导出商品销售单到Excel(&X)"
  void btnCgdImportClick();   // "导入订单"
  void btnHtClick();          // "添加合同"
  void btnWxskClick();        // "微信收款(F6)"
  void btnPrin_WClick();      // "打印单据(&W)": the draft on the chosen printer
  void btnPrin_XClick();      // "预览单据(&X)": the draft in the preview

  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void updateCheckShdjYfje();
  void btnRCheckClick();      // approve the selected document
  void btn_CheckClick();      // "审核全部"
  void btn_DeleClick();       // "删除单据"
  void btnAddClick();         // "新增商品" to the selected document
  void btnDeleClick();        // "删除商品"
  void btn_ChaKanClick();     // "查看单据": preview of the selected document
  void btn_LxdyClick();       // "连续打印": every listed document without preview
  void btn_PrinClick();       // "打印": the pending list in the preview
  void pendingCellEdited(int row, const QString& field, const QVariant& value);
  void btnTab2ModiClick();    // "修改商品" of a pending line
  void btnZpAdd2Click();      // "添加赠品" to the selected document
  void runEntryPicker(SalesPickKind kind);    // the goods or gift picker of the entry tab
  void runPendingPicker(SalesPickKind kind);  // the same for the selected pending document
  void btn_ExportClick();     // "导出" of the pending list
  void btn_DateClick();       // "修改": the header of the selected document
  void btnCkHtClick();        // "查看合同"
  void btnSeleGhs2Click();    // the pending tab's customer panel
  void filterCustomers2(const QString& text);
  void takeCustomer2();
  void chkAllKhClick();       // "查询全部客户"

  // Close with the unsaved-draft question; false when the operator cancelled.
  bool FormKeyDown(int key);

  QString shownNumber() const override { return number_; }
  // Shows the number the draft lines were moved to (an import took a fresh one).
  void setShownNumber(const QString& number);

  // Controls (names as the window's design has them).
  QTabWidget* pages;
  QWidget* cxTab1;
  QWidget* cxTab2;
  QLabel* lTitle;
  QLabel* gldjh;
  QLineEdit* tkh;
  QPushButton* btnSeleGhs;
  QComboBox* comCk;
  QDateTimeEdit* dateCg;
  QComboBox* comUser;
  TCurrencyEdit* tyfje;
  TCurrencyEdit* tssje;
  QComboBox* comJsfs;
  QFrame* RzPanel_Yhzh;       // account panel "同时选择收款账户："
  QComboBox* comYhzh;
  QPushButton* btnYhzhClose;
  QToolButton* btnUser;
  QToolButton* btnDjbz;
  QLabel* lddh;
  QLineEdit* tfdmc;
  QLabel* Ljhrq;
  QDateEdit* dateJh;
  QPushButton* btnHt;
  QLabel* LHtMsg;
  QPushButton* btnWxsk;
  QLineEdit* tnote;
  QLabel* LSN2;
  QLineEdit* tsn2;
  QLabel* lFp;
  QLineEdit* tfpno;
  QLabel* lFpje;
  TCurrencyEdit* tfpje;
  QLabel* lYf;
  TCurrencyEdit* tyf;
  QLabel* lBzf;
  TCurrencyEdit* tbzf;
  QCheckBox* chkYf;
  QCheckBox* chkZj;
  QFrame* RzPanelKh;
  QLineEdit* tkey;
  TDataGrid* gridKh;
  QComboBox* comSx;
  QPushButton* btnKhAdd;
  QPushButton* btnKhModi;
  QWidget* RzGroupBox_Btns;
  QPushButton* btnAddOld;
  QPushButton* btnModi;
  QPushButton* btnDel;
  QPushButton* btnAddNew;
  QPushButton* btnZpAdd;
  QPushButton* btnInOut;
  QPushButton* btnCgdImport;
  QPushButton* btnPrin;
  QPushButton* btnOK;
  QPushButton* btnExit;
  TDataGrid* cxGridView;
  TBarcodePanel* RzPanel_Tm;

  QLineEdit* tGhsName;
  QPushButton* btnSeleGhs2;
  QFrame* RzPanel_Kh2;
  TDataGrid* gridKh2;
  QCheckBox* chkAllKh;
  QLineEdit* tchkKey;
  QComboBox* comSort;
  TDataGrid* cxGrid2View;
  TDataGrid* cxGrid3View;
  QLabel* ghsname;
  QPushButton* btnRCheck;
  QPushButton* btn_Check;
  QPushButton* btn_Dele;
  QPushButton* btnAdd;
  QPushButton* btnDele;
  QPushButton* btn_Exit;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Lxdy;
  QPushButton* btn_Prin = nullptr;
  QPushButton* btn_Export;
  QPushButton* btn_Date;
  QPushButton* btnCkHt;
  QPushButton* btnTab2Modi;
  QPushButton* btnZpAdd2;
  QWidget* pendingLines = nullptr;  // the lines area of the pending tab

protected:
  const TDocSpec& docSpec() const override;
  void saveDraft() override { btnOKClick(); }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QString dateText() const;   // dateCg as stored: with the time when SalesTimeToSecond
  QString date10() const;
  QString selectedPending() const;
  void applyRights();
  void buildEntryTab();
  void buildPendingTab();
  void placePanels();
  TSalesHeaderInput entryInput() const;
  QString warehouseKey() const;
  // The line editor's context for a line of the draft being entered.
  TSalesLineContext draftLineContext(SalesLineMode mode, qint64 lineId) const;
  // Loads the sales template (after the optional template choice) with the entry tab's
  // variables and the draft's lines; the caller shows or prints it.
  void setPrinPara(TReport& report);
  std::unique_ptr<TEntryCustomerPanel> customers_;
  std::unique_ptr<TPendingCustomerPanel> pendingCustomers_;
  bool printing_ = false;
  QString number_;
  TEntryDate date_;
};

// Registers TF_Spxs with the form registry so that the main window's sales command opens it.
void RegisterSalesForms();
