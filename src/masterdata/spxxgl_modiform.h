#pragma once
// The goods editor "修改商品", created for each edit. Logic in spxxgl_modilogic.h.
#include "masterdata/goodsfieldsui.h"

#include "masterdata/extraunitlogic.h"

#include <QDialog>

class TF_Spxxgl_Modi : public QDialog {
public:
  // Reads EditMode: the code of the goods to edit.
  explicit TF_Spxxgl_Modi(QWidget* parent = nullptr);
  void FormActivate();
  void btnSaveClick();
  void takeClass();
  void picTakeClick();
  void picBrowseClick();
  void picClearClick();

  GoodsFieldsUi ui;
  qint64 goodsId = 0;
  QString loadedSn;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void openLookup(int kind);
};
