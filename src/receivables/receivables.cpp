/*
 * Puts the form registrations of this module behind one call, running the register function of
 * each group in turn.
 */
#include "receivables/receivables.h"

#include "receivables/accountform.h"
#include "receivables/invoiceform.h"
#include "receivables/mgmtform.h"
#include "receivables/regsform.h"
#include "receivables/settleform.h"

void RegisterReceivablesForms() {
  RegisterRegistrationForms();
  RegisterSettleForms();
  RegisterManagementForms();
  RegisterAccountForms();
  RegisterInvoiceForms();
}
