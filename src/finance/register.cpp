#include "finance/register.h"

#include "finance/cashforms.h"
#include "finance/expenseforms.h"

void RegisterFinanceForms() {
  RegisterCashForms();
  RegisterExpenseForms();
}
