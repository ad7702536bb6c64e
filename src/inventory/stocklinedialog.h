#pragma once
// The line dialog of the stock documents (loss/overflow, stocktaking, split/bundle, transfer):
// one dialog described per kind, as the document windows are. The frame is alike for every
// kind — the goods item's facts, the kind's fields, OK (F5) and Exit (Esc), Enter moving on,
// the quantity focused — and the kind's description lays out its fields and writes the line.
#include <QDialog>
#include <functional>

#include "document/goodsfacts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TCurrencyEdit;
class TKeyedComboBox;
class TStockLineDialog;

struct TStockLineKind {
  QString objectName;  // the form name, "F_Bsby_Sele" …
  QString title;
  QString editMode;    // Session().EditMode while the dialog runs
  QString goods;       // Session().PickedGoodsSn while the dialog runs
  int width = 0;       // a fixed width (height by the layout); 0: the layout's size
  // Lays out the facts and the kind's fields in lay, setting the dialog's members the kind has;
  // tsl (the quantity) always.
  std::function<void(TStockLineDialog& d, QVBoxLayout* lay)> build;
  // Reads the fields and writes the line; true when written. A refusal is answered inside.
  std::function<bool(TStockLineDialog& d)> write;
};

class TStockLineDialog : public QDialog {
public:
  explicit TStockLineDialog(const TStockLineKind& kind, QWidget* owner = nullptr);
  void btnOKClick();

  TGoodsFactLabels facts;
  TCurrencyEdit* tsl = nullptr;     // the quantity
  TCurrencyEdit* tgpjjj = nullptr;  // the price or cost, where the kind has one
  TCurrencyEdit* tgsj = nullptr;    // the selling price (transfer), never typed
  QLineEdit* tnote = nullptr;       // the line note (loss/overflow)
  TKeyedComboBox* comCk = nullptr;  // the arriving warehouse (split)
  QComboBox* comDw = nullptr;       // the unit (transfer)
  QLabel* gscjj = nullptr;          // the preset purchase price (split)
  QPushButton *btnOK, *btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TStockLineKind kind_;
};

// Runs the kind's dialog with its edit mode and goods in the session; true when it wrote the row.
bool RunStockLineDialog(QWidget* owner, const TStockLineKind& kind);
