/*
 * Chains the registration functions of the finance windows so that one call covers them.
 */
#include "finance/register.h"

#include "finance/assetforms.h"
#include "finance/cashforms.h"
#include "finance/expenseforms.h"
#include "finance/statementforms.h"

void RegisterFinanceForms() {
  RegisterCashForms();
  RegisterExpenseForms();
  RegisterStatementForms();
  RegisterAssetForms();
}
