/*
 * Gathers the registration functions of the business modules into one call, which the back office
 * makes after building its TApplication and before RunQuarrow. The modules keep their own lists of
 * windows; this code only knows one function for each group, so a new group needs both its header
 * and its call here.
 */
#include "app/backoffice/registerforms.h"

#include "finance/register.h"
#include "imports/bomimportform.h"
#include "imports/importforms.h"
#include "inventory/register.h"
#include "masterdata/goodsforms_register.h"
#include "masterdata/partnerforms_register.h"
#include "outsourcing/wfjgforms.h"
#include "outsourcing/fcwxforms.h"
#include "outsourcing/wfcxforms.h"
#include "production/bmlyforms.h"
#include "production/bomforms.h"
#include "production/cpjgcx.h"
#include "production/cpjgforms.h"
#include "production/jgrkforms.h"
#include "production/planforms.h"
#include "production/scrkforms.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgpd.h"
#include "receivables/receivables.h"
#include "receivables/wxcxform.h"
#include "sales/spxs.h"
#include "salesext/bjglforms.h"
#include "salesext/exchangeforms.h"
#include "salesext/htglforms.h"
#include "salesext/loanforms.h"
#include "statistics/posxs.h"
#include "statistics/spcgtj.h"
#include "statistics/spxsph.h"
#include "statistics/spxstj.h"
#include "statistics/tzbtj.h"
#include "statistics/ywyxstj.h"
#include "statistics/yyfx.h"

// The calls take no arguments and report nothing back, so the only sign of trouble is an
// exception. One thrown here skips the calls below it, and their windows stay unregistered.
void RegisterBackOfficeForms() {
  RegisterPartnerForms();
  RegisterSalesForms();
  RegisterPurchaseForms();
  RegisterPurchaseOrderForms();
  RegisterPurchasePlanForms();
  RegisterGoodsForms();
  RegisterFinanceForms();
  RegisterReceivablesForms();
  RegisterImportForms();
  RegisterInventoryForms();
  RegisterBomForms();
  RegisterPlanForms();
  RegisterStatisticsForms();
  RegisterExchangeForms();
  RegisterLoanForms();
  RegisterSpxstjForms();
  RegisterCpjgForms();
  RegisterSpcgtjForms();
  RegisterSpxsphForms();
  RegisterBmlyForms();
  RegisterScrkForms();
  RegisterPosxsForms();
  RegisterYyfxForms();
  RegisterOutsourcingForms();
  RegisterProcessingReceiptForms();
  RegisterScanPayRecordForms();
  RegisterBomImportForms();
  RegisterYwytjForms();
  RegisterQuoteForms();
  RegisterContractForms();
  RegisterOutsourcingQueryForms();
  RegisterRepairRegisterForms();
  RegisterCpjgcxForms();
}
