#pragma once
// "条码打印": the barcode label queue. Goods are added by code or from a picker, numbers
// changed or entries removed, and every queued label printed through the template "txm".
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDataGrid;

class TF_Tmdy : public QDialog {
public:
  explicit TF_Tmdy(QWidget* owner = nullptr);

  void FormActivate();
  void FormClose();
  void tgsnKeyUp();
  void btnSeleClick();
  void btnAddClick();
  void btnOKClick();
  void btnCancelClick();
  void gridGoodsDblClick(int row);
  void btn_ModiClick();
  void btn_DeleClick();
  void btn_PrinClick();
  void btn_SetClick();
  void btn_ExitClick();
  // Keys reach the form before its controls; true when handled.
  bool FormKeyDown(int key);

  void showPicker();
  void hidePicker();
  bool pickerShown() const;
  // Selects picker rows (data rows of gridGoods) as Ctrl/Shift clicks would.
  void selectPickerRows(const QList<int>& rows);

  QPushButton* btn_Modi;
  QPushButton* btn_Dele;
  QPushButton* btn_Prin;
  QPushButton* btn_Set;
  QPushButton* btn_Exit;
  QLineEdit* tgsn;
  QPushButton* btnSele;
  QLineEdit* tsl;
  QPushButton* btnAdd;
  TDataGrid* gridTm;
  QWidget* RzPanel_Goods;
  TDataGrid* gridGoods;
  QPushButton* btnOK;
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void reopenQueue();
  void reopenGoods();
  void applyGoodsFilter();
  int countText() const;
  // The number typed for new labels is a whole number above 0; else says so and false.
  bool countAccepted();
  QString focusedGoods() const;
  bool activated_ = false;
};

// "条码数量": the number of labels of one queued goods.
class TF_Tmdy_Modi : public QDialog {
public:
  TF_Tmdy_Modi(const QString& goodsSn, int count, QWidget* owner = nullptr);

  void btnSaveClick();
  void btnExitClick();

  QLabel* lblGoods;
  QLineEdit* tsl;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString goodsSn_;
};
