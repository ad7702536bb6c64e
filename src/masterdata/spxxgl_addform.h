#pragma once
// The goods entry dialog "增加商品", created for each opener. Logic in spxxgl_addlogic.h.
#include "masterdata/goodsfieldsui.h"

#include <QDialog>

class TF_Spxxgl_Add : public QDialog {
public:
  explicit TF_Spxxgl_Add(QWidget* parent = nullptr);
  // Activation: runs each time an opener shows the dialog.
  void FormActivate();
  void btnSaveClick();
  void btnClassClick();
  void takeClass();  // "确认" / double click in the class panel
  void picTakeClick();    // "拍照(&X)"
  void picBrowseClick();  // "浏览(&Y)"
  void picClearClick();   // "清除(&Z)"
  void btnUploadClick();  // the button itself
  void showWarehousePanel();

  GoodsFieldsUi ui;
  bool activationStopped = false;  // no class or no warehouse: the activation stopped
  bool pendingCameraPicture = false;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

private:
  void clearFields(bool afterSave);
  void refreshStaging();
};

// Creates the dialog for DocFormKind (set by the opener), runs its activation and shows it;
// a stopped activation (no class, no warehouse) shows nothing more.
int RunGoodsEntry(QWidget* owner);
