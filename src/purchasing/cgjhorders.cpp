// The receipt window's import of purchase order lines: the dialog writes the lines, the
// receipt takes the order's header values and shows its lines again.
#include "base/session.h"
#include "base/textutil.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjh.h"
#include "purchasing/purchaseorder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
void SelectText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }
}  // namespace

void TF_Cgjh::btnImportDDClick() {
  if (!IsTrueText(Session().PurchaseOrdersEnabled)) return;
  TF_Cgjh_ImportDD dialog(number_, dateCg->dateText(), this);
  dialog.onImported = [this](const TOrderImportResult& r) {
    number_ = r.receiptNumber;
    jsn->setText(number_);
    const TOrderHeaderFill& h = r.header;
    if (h.supplierSn.isEmpty()) return;
    tnote->setText(h.note);
    SelectText(tghs, h.supplierName);
    Session().PickSupplierSn = h.supplierSn;
    comJsfs->setCurrentIndex(qBound(0, h.settleMode, qMax(0, comJsfs->count() - 1)));
    SelectText(comCk, h.warehouseName);
    SelectText(comUser, h.clerkName);
    SelectText(comYhzh, h.account);
    if (!h.orderNumber.isEmpty()) tsn2->setText(h.orderNumber);
  };
  RunModal(&dialog);
  openGridViewData(number_);
  updateBottomJe();
}
