#pragma once
// What the purchase picker tests share: the session of an operator who sees cost prices
// with tax and discounts on, and a modal runner that drives the pickers and line editors a
// window opens (each handler gets the dialog shown).
#include "base/session.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/cgjhsele.h"

#include <functional>

inline void UsePickerSession() {
  TSessionState& s = Session();
  s.CanSeeCostPrice = true;
  s.DocDateDefault = "0";
  s.PurchasePaidDefault = "0";
  s.TaxInclusiveEnabled = "1";
  s.DiscountEnabled = "1";
  s.DefaultTaxRate = "0";
}

struct PickerDriver {
  std::function<void(TF_Cgjh_Add*)> picker;
  std::function<void(TF_Cgjh_Sele*)> editor;
  int operator()(QDialog* d) const {
    d->show();
    if (auto* p = dynamic_cast<TF_Cgjh_Add*>(d); p && picker) picker(p);
    if (auto* e = dynamic_cast<TF_Cgjh_Sele*>(d); e && editor) editor(e);
    const int r = d->result();
    d->hide();
    return r;
  }
};
