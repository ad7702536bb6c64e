#pragma once
// The window of a goods issue or a goods stock-in, configured by its side: entry of a new
// document against open source lines (barcode, picker with whole-document take, quantities
// edited in the grid), the pending documents with approval, the query of approved documents
// in three views with cancelling of approvals, and the source documents awaiting movement
// with the whole-document take and the cancelling of their rest.
#include <QDialog>
#include <functional>

#include "document/stockmove.h"

class QComboBox;
class QDate;
class QLineEdit;
class QLabel;
class QTabWidget;
class QRadioButton;
class QPushButton;
class TDataGrid;
class TDateEdit;
class TBarcodePanel;
class TPartnerSearchPanel;

// The approve commands of a list of pending documents (columns gl_djh and the date column) and
// the cancel of an approval on the list of approved documents, for a window that keeps lists
// of its own: rights, questions and refusals as the stock-move window shows them. True when the
// command ran, so that the list is searched again.
bool ApproveSelectedStockMove(const TStockMoveSide& side, const TDataGrid* pending, const QString& dateColumn);
bool ApproveListedStockMoves(const TStockMoveSide& side, const TDataGrid* pending, const QString& dateColumn);
// "删除单据": the selected pending document with its lines, after the question.
bool DeleteSelectedPendingStockMove(const TStockMoveSide& side, const TDataGrid* pending);
// documentsView: the list shows documents (elsewhere the cancel is refused with its message).
bool UnapproveSelectedStockMove(const TStockMoveSide& side, const TDataGrid* approved, bool documentsView);

class TStockMoveWindow : public QDialog {
public:
  TStockMoveWindow(const TStockMoveSide& side, const QString& objectName, QWidget* parent = nullptr);

  // Entry tab.
  void initTab();
  void openGridViewData();
  void updateBottomJe();
  void scanBarcode(const QString& code);
  void btnAddOldClick();              // picker of open source lines
  // The picker for a document: lists the open source lines of the warehouse and partner and
  // adds the chosen ones with their whole rests under the number; whole: offers the take of a
  // whole source document (entry tab with an empty draft only).
  void pickSourceLines(const QString& number, const QString& warehouse, const QString& partner, bool whole,
                       const QString& owner);
  // The line editor on the focused line of the entry tab or of the pending document.
  void btnModiClick(bool pendingTab);
  void btnDelClick();
  void btnOKClick();                  // save (and approve when ApproveOnSave)
  bool FormClose();
  void previewDraft();                // the entry tab's draft in the preview
  // The entry tab's draft straight to the printer chosen in the printer dialog.
  void printDraft();
  // The partner chosen in the partner panel becomes the header's partner.
  void takePartner(const QString& sn, const QString& name);
  void previewSaved(const QString& number);
  void reject() override;
  void keyPressEvent(QKeyEvent* e) override;
  // The window is kept: each showing starts a new document with fresh lists.
  void showEvent(QShowEvent* e) override;
  // Pending tab.
  void btnSearch2Click();
  void setShspList();
  void btnRChkClick();                // approve the selected document
  void btn_CheckClick();              // approve every listed document
  void btn_DeleClick();
  void btnAddClick();                 // lines added to the selected pending document
  void btnDeleClick();                // one line of the selected pending document deleted
  // Query tab.
  void btnSearch3Click();
  void setRksp();
  void setRkspList();                 // the lines of the goods chosen in the summary
  void btn_UnChkClick();
  void btn_UnChkAllClick();
  // Awaiting tab.
  void btnSearch4Click();
  void setSourceLines();
  void btn_Zdrk4Click();              // whole-document take onto the entry tab
  void btn_QxckClick();               // cancel the unmoved rest

  QString shownNumber() const;

  const TStockMoveSide& side;
  QTabWidget* cxPage;
  // entry
  QComboBox* comPartner;              // editable: typing filters the partner panel
  QPushButton* btnSeleGhs;
  TPartnerSearchPanel* partnerPanel;
  TBarcodePanel* RzPanel_Tm;
  QComboBox* comCk;
  QComboBox* comUser;
  TDateEdit* dateCg;
  QLabel* jsn = nullptr;
  QLineEdit* tSptm;
  QLineEdit* tnote;
  QLabel* trksl;
  TDataGrid* cxGridView;
  QPushButton* btnAddOld;
  QPushButton* btnDel;
  QPushButton* btnModi;
  QPushButton* btnPrin;
  QPushButton* btnOK;
  // pending
  QLineEdit* tchkKey;
  TDataGrid* cxGrid2View;
  TDataGrid* cxGrid3View;
  QPushButton* btn_Check;
  QPushButton* btnRChk;
  QPushButton* btnAdd;
  QPushButton* btnDele;
  QPushButton* btnTab2Modi;
  // query
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QComboBox* comCk3;
  QLineEdit* tKey;
  QLineEdit* tKey3;
  QRadioButton* rDjb;
  QRadioButton* rHzb;
  QRadioButton* rMxb;
  TDataGrid* cxGrid1View;   // documents
  TDataGrid* cxGrid11View;  // lines of the selected document
  TDataGrid* cxGrid21View;  // summary
  TDataGrid* cxGrid22View;  // lines of the goods chosen in the summary
  QLabel* lGoodsName;
  TDataGrid* cxGrid35View;  // details
  QPushButton* btn_UnChk;
  QPushButton* btn_UnChkAll;
  // awaiting
  TDateEdit* tdate41;
  TDateEdit* tdate42;
  QLineEdit* tKey4;
  TDataGrid* cxGrid41View;
  TDataGrid* cxGrid42View;

private:
  void buildEntry(QWidget* page);
  void buildPending(QWidget* page);
  void buildQuery(QWidget* page);
  void buildAwaiting(QWidget* page);
  void applyRights();
  void buildMenus();
  TStockMoveFilter queryFilter() const;
  void editLine(TDataGrid* grid, int row, const QVariant& value, bool pendingTab);
  // The quantity checks, the stock question and the change of one line; false when refused.
  bool applyLine(const TLineScope& scope, qint64 lineId, qint64 link, double qty, const QString& day,
                 const QString& warehouse, const QString& op);
  void lineContext(bool pendingTab, QString& warehouse, QString& op, QString& number) const;
  // The line editor of one source line: quantity and delivery day, checked; write runs on OK.
  void runLineEditor(qint64 link, const QString& warehouse, double qty, const QDate& day,
                     const std::function<void(double, const QString&)>& write);
  void changeDate();
  QString rememberedDate_;
  bool resetting_ = false;
};
