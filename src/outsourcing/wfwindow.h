#pragma once
// What the outsourcing document windows (order, receipt, adjustment) share: the processor field
// with its search panel, the handler list, and the pending tab's redating.
#include <functional>

#include <QString>

#include "document/docwindow.h"

class QDialog;
class QGridLayout;
class QLineEdit;
class QVBoxLayout;
class TCurrencyEdit;
class TPartnerSearchPanel;
class TQuery;

// The facts of the goods on g in f, in pairs of caption and text, two facts a row with twoAcross,
// the first two captioned with word ("商品", "配料", "物料"); returns the rows taken.
int AddGoodsFacts(QDialog* dlg, QGridLayout* f, const TQuery& g, const QString& word, bool twoAcross = false);
// The facts of the goods on g in f, the first two captioned with word ("配料", "物料"), and
// under them the quantity edit captioned qtyCaption, which is returned.
TCurrencyEdit* AddMaterialQtyRows(QDialog* dlg, QGridLayout* f, const TQuery& g, const QString& word,
                                  const QString& qtyCaption);
// Accepts the dialog when refusal is empty; otherwise shows it and keeps the dialog open.
bool AcceptUnlessRefused(QDialog* dlg, const QString& refusal);
// "确定(F5)" running ok and "退出(Esc)" closing the dialog, at the right of a row under v.
void AddOkExitRow(QDialog* dlg, QVBoxLayout* v, const std::function<void()>& ok);

class TOutsourcingDocWindow : public TDocWindow {
public:
  explicit TOutsourcingDocWindow(QWidget* owner = nullptr) : TDocWindow(owner) {}
  void btnSeleGhsClick();  // the processor panel
  QLineEdit* tghs = nullptr;
  TPartnerSearchPanel* ghsPanel = nullptr;

protected:
  // After build(): the processor panel, hidden; picking fills tghs and PickSupplierSn, typing
  // filters it while the processor stays the one picked until another is picked.
  void buildProcessorPanel();
  // A new document starts at the default processor with the panel closed.
  void startDocument() override;
  bool kindKey(int key) override;
  // The handlers who may buy, the first chosen.
  void fillHandlers();
  // Asks the new number, date and note of the selected pending document (shown with its date
  // and note) and runs redate with them; a failure is shown as rolled back.
  using TRedate = std::function<void(const QString& number, const QString& newNumber, const QString& date,
                                     const QString& note)>;
  void redateSelected(const QString& dateField, const QString& noteField, const TRedate& redate);
};
