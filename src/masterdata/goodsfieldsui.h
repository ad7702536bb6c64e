#pragma once
// The controls the goods entry and edit dialogs share: page "商品基本信息" with the class
// panel, page "辅助单位/一品多码" with the extra units and barcodes, and the buttons. Each dialog
// builds one GoodsFieldsUi and keeps its own handlers.
#include "masterdata/goodsfields.h"

#include <QString>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TCurrencyEdit;
class TDataGrid;
class TGoodsClassTree;
class TKeyedComboBox;

struct GoodsFieldsUi {
  bool entry = true;  // the entry dialog (opening stock) or the editor (class-wide commission)

  QTabWidget* tabs = nullptr;
  QWidget* cxTab1 = nullptr;
  QWidget* cxTab2 = nullptr;

  QLineEdit* gc_name = nullptr;
  QPushButton* btnClass = nullptr;
  QLineEdit* g_sn = nullptr;
  QLineEdit* g_name = nullptr;
  QCheckBox* chkAlert = nullptr;
  QComboBox* comLx = nullptr;
  QComboBox* comGgxh = nullptr;
  QPushButton* btnGgxh = nullptr;
  QLineEdit* g_sptm = nullptr;
  QComboBox* comColor = nullptr;
  QPushButton* btnColor = nullptr;
  QComboBox* ComDw = nullptr;
  QComboBox* comHjxx = nullptr;
  QPushButton* btnHj = nullptr;
  QLabel* lHj = nullptr;
  TCurrencyEdit* g_jj = nullptr;
  QLabel* lJj = nullptr;
  QLineEdit* g_zdkc = nullptr;
  QComboBox* comTcbl = nullptr;
  TCurrencyEdit* tTcbl = nullptr;
  QLabel* lTctxt = nullptr;
  QLabel* lTcbl = nullptr;
  QCheckBox* chkZp = nullptr;
  QCheckBox* chkTclb = nullptr;  // editor only
  TCurrencyEdit* g_kc = nullptr;  // entry only
  QLabel* lKc = nullptr;
  QFrame* RzPanel_Ck = nullptr;
  TKeyedComboBox* comCk = nullptr;
  QPushButton* btnClosePanel = nullptr;
  TCurrencyEdit* g_rgf = nullptr;
  QLabel* lRgf = nullptr;
  QLineEdit* g_sccs = nullptr;
  QCheckBox* chkGdcbj = nullptr;
  QLineEdit* g_bz = nullptr;
  QLineEdit* tpic = nullptr;
  QPushButton* btnUpload = nullptr;
  QMenu* PopUpPic = nullptr;
  QLabel* Image_Pic = nullptr;
  TCurrencyEdit* g_sj = nullptr;
  QLabel* lSj = nullptr;
  TCurrencyEdit* g_sjN[5] = {};
  QLabel* lSjN[5] = {};
  TCurrencyEdit* g_lsj = nullptr;
  QLabel* lLsj = nullptr;
  QLabel* lGradeHint = nullptr;
  QLabel* lRetailHint = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnExit = nullptr;

  // Class panel.
  QFrame* RzPanel_Class = nullptr;
  TGoodsClassTree* DBTreeView = nullptr;
  QPushButton* btnOperate = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnQuit = nullptr;

  // Page two.
  QPushButton* btnDwAdd = nullptr;
  QPushButton* btnDwModi = nullptr;
  QPushButton* btnDwDele = nullptr;
  TDataGrid* cxGridDwView = nullptr;
  QPushButton* btnTmAdd = nullptr;
  QPushButton* btnTmModi = nullptr;
  QPushButton* btnTmDele = nullptr;
  TDataGrid* cxGridTmView = nullptr;

  // The class taken in the panel.
  QString classSn;
  int classKey = 0;
};

// Builds every control into the dialog.
void BuildGoodsFields(QDialog* dlg, GoodsFieldsUi& ui);
// Fills the size (规格), colour, unit and shelf lists (keeping nothing).
void FillGoodsLists(GoodsFieldsUi& ui);
// Visibility, enabling and number formats from the session and the rights.
void ApplyGoodsFieldRules(GoodsFieldsUi& ui);
// Commission type change: value 0, caption and unit label by the type.
void ApplyCommissionType(GoodsFieldsUi& ui, int type, bool clearValue = true);
// Reads the controls.
GoodsInput ReadGoodsFields(const GoodsFieldsUi& ui);
// Shows the stored values (editor, copy).
void ShowGoodsFields(GoodsFieldsUi& ui, const GoodsInput& in);
// Shows the picture file in the picture box; clears the box for "" or an unreadable file.
void ShowPicture(GoodsFieldsUi& ui, const QString& path);
// Fills the extra-unit and barcode grids from their rows (staged or stored).
void ShowExtraRows(GoodsFieldsUi& ui, bool staged, const QString& goodsSn);
// The id of the focused row of a page-two grid, 0 when none.
qint64 FocusedRowId(const TDataGrid* grid);
// Opens the lookup list dialog of a kind (0 unit, 1 colour, 2 spec, 3 shelf) for the caller tag
// and refills the dialog's list when the list dialog says so.
void OpenLookupList(QWidget* owner, GoodsFieldsUi& ui, int kind, const QString& callerTag);

// What the buttons, menus and lists of the two goods dialogs do; WireGoodsDialog connects them.
struct GoodsDialogActions {
  std::function<void()> save, showClassPanel, takeClass, picTake, picBrowse, picClear, upload;
  std::function<void(int kind)> lookup;  // 0 unit, 1 colour, 2 specification, 3 shelf
  std::function<QString()> goodsSn;      // the goods being edited ("" while entering)
};
void WireGoodsDialog(QDialog* dlg, GoodsFieldsUi& ui, const GoodsDialogActions& a);

// Page two of both dialogs: the extra-unit and extra-barcode dialogs (add or change) and the
// deletions, for the staged rows of the goods being entered or the rows of the goods edited
// (goodsSn); the grids are shown again afterwards.
void ExtraUnitClick(QDialog* owner, GoodsFieldsUi& ui, bool modify, const QString& goodsSn);
void ExtraUnitDeleteClick(GoodsFieldsUi& ui, const QString& goodsSn);
void ExtraBarcodeClick(QDialog* owner, GoodsFieldsUi& ui, bool modify, const QString& goodsSn);
void ExtraBarcodeDeleteClick(GoodsFieldsUi& ui, const QString& goodsSn);

// The key map of the master-data dialogs: F5 saves, Esc closes, Enter moves to the next
// control. True when the key was taken.
bool HandleDialogKeys(QDialog* dlg, QKeyEvent* e, const std::function<void()>& save);

// The camera dialog for the picture of the goods code shown ("操作"): refused for an empty code
// or one that cannot name a file; the picture stored is shown.
void TakeGoodsPhoto(QDialog* owner, GoodsFieldsUi& ui);

// "浏览(&Y)": a picture file chosen into the path field and shown; false when cancelled.
bool BrowsePicture(GoodsFieldsUi& ui);
