#include "finance/register.h"

#include "finance/cashforms.h"

void RegisterFinanceForms() { RegisterCashForms(); }
