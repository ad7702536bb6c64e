#pragma once
// The picker of a goods issue or stock-in: the open source lines of one warehouse and
// partner (all of them, or those of one goods class), staged with their quantities, corrected
// in place, and written as lines of the document on OK; or one source document taken whole.
#include <QDate>
#include <functional>

#include "document/docwidgets.h"
#include "document/pickerclasspage.h"
#include "document/stockmove.h"

class QPushButton;

class TStockMovePicker : public TGoodsPicker {
public:
  struct Context {
    QString warehouse, partner;
    QString owner;                    // the operator the written lines keep
    bool offerWhole = false;          // the entry tab's draft: the whole take offered while empty
    std::function<QString()> number;  // the target number, resolved when lines are written
    bool pending = false;             // the number names a pending document (else the tab's draft)
    // The line editor of a source line with a start quantity and day; write runs on its OK.
    std::function<void(qint64 link, double qty, const QDate& day, const std::function<void(double, const QString&)>& write)>
        editLine;
    // The stock test of a quantity typed for one line (goods leaving); false: not taken.
    std::function<bool(qint64 link, double qty)> stockAllowed;
    // The take of a whole source document.
    std::function<void(const QString& source)> takeWhole;
  };
  TStockMovePicker(const TStockMoveSide& side, Context ctx, QWidget* owner = nullptr);

  // "加入所选商品" (F8): several rows each with their whole rest, one row through the editor.
  void btnSeleClick();
  // One row with its whole rest, directly; false when a stock refusal closed the picker.
  bool autoSelect(int row);
  void btnZdrkClick();
  void setZdrk();

  QPushButton* btnSele;
  QPushButton* btnZdrk;
  TPickerClassPage classes;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void selectRows(const std::vector<int>& rows);
  void editStagedRow(qint64 id);
  const TStockMoveSide& side_;
  Context ctx_;
  bool warned_ = false;
};
