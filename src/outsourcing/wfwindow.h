#pragma once
// What the outsourcing document windows (order, receipt, adjustment) share: the processor field
// with its search panel, the handler list, and the pending tab's redating.
#include <functional>

#include <QString>

#include "document/docwindow.h"

class QLineEdit;
class TPartnerSearchPanel;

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
