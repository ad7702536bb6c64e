#pragma once
// The goods window "商品信息管理": class tree, goods grid, search, entry, editing, deletion,
// copy and paste, forbidding, prints, pictures, export and column layout. Logic in
// spxxgllogic.h and goodsclass.h.
#include <QDialog>
#include <QList>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TDataGrid;
class TGoodsClassTree;

class TF_Spxxgl : public QDialog {
public:
  explicit TF_Spxxgl(QWidget* parent = nullptr);
  // Activation: each time the window is shown.
  void FormActivate();
  void loadGoods();
  void classClick();
  void tkeyChange();
  void tkeyEnter();
  void btnSearchClick();     // class search button
  void tnameKeyPress(const QString& typed);
  void sortChanged();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void copyClick();
  void pasteClick();
  void forbidClick();
  void batchForbidClick();
  void classChangeClick();
  void matchClick();
  void saleCostClick(bool on);
  void priceTagsClick(bool selectedOnly);
  void printListClick();
  void viewPictureClick();
  void exportClick();
  void rowClick(int row);
  void openRegistered(const QString& formClass);
  void prepareMenu();
  QList<qint64> selectedIds() const;
  QString currentSn() const;

  TGoodsClassTree* tree = nullptr;
  QLineEdit* tname = nullptr;
  QPushButton* btnSearch = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* tkey = nullptr;
  QPushButton* btnSearch2 = nullptr;
  QCheckBox* chkDisp = nullptr;
  QCheckBox* chkPic = nullptr;
  TDataGrid* grid = nullptr;
  QLabel* Image_Pic = nullptr;
  QMenu* barPopupMenu2 = nullptr;
  QMenu* importMenu = nullptr;
  QAction* actPaste = nullptr;
  QAction* actForbid = nullptr;
  QAction* actImportUnits = nullptr;
  QAction* actImportShelves = nullptr;

  // Window state.
  qint64 copiedId = 0;
  bool pasteAllowed = false;
  QString typedText;   // the as-you-type search text
  QString classSn;     // the class whose goods are shown ("" = all)
  bool holdsAll = false;  // the grid holds every goods item (no search text, no class)

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  bool activating_ = false;
  bool enterMode() const;
  void applyFilter();
  void placePreview();
  void configureColumns();
  void locate(const QString& sn);
};

void RegisterGoodsListForm();
