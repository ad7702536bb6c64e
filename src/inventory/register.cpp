/*
 * Ties window names to factories that build the inventory windows, so that other code can open
 * them by name. Three windows are registered here directly; the rest come through the register
 * functions of their own modules.
 */
#include "inventory/register.h"

#include "forms/formhost.h"
#include "inventory/bsbyforms.h"
#include "inventory/cfkbform.h"
#include "inventory/kccxform.h"
#include "inventory/kcdbform.h"
#include "inventory/kcpdform.h"
#include "inventory/openingstockforms.h"
#include "inventory/stockcheckforms.h"
#include "inventory/stockreportforms.h"

void RegisterInventoryForms() {
  // The lambda creates a new window for the owner whenever it runs.
  RegisterForm(QStringLiteral("TF_Kccx"), [](QWidget* owner) -> QDialog* { return new TF_Kccx(owner); });
  RegisterForm(QStringLiteral("TF_Kccx2"), [](QWidget* owner) -> QDialog* { return new TF_Kccx2(owner); });
  RegisterForm(QStringLiteral("TF_Kcdb"), [](QWidget* owner) -> QDialog* { return new TF_Kcdb(owner); });
  RegisterStockCheckForms();
  RegisterOpeningStockForms();
  RegisterStockReportForms();
  RegisterLossOverflowForms();
  RegisterStocktakingForms();
  RegisterSplitBundleForms();
}
