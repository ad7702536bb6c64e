/*
 * Pairs class-name strings with factory lambdas that construct goods dialogs for an owner widget.
 * The sibling registration functions run first, then the entry and picture dialogs are registered
 * directly, some of them activated inside their factory.
 */
#include "masterdata/goodsforms_register.h"

#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/classmoveforms.h"
#include "masterdata/goodsbatchforms.h"
#include "masterdata/lookuplistform.h"
#include "masterdata/pictureform.h"
#include "masterdata/spxxgl_addform.h"
#include "masterdata/spxxglform.h"

#include <QDialog>

void RegisterGoodsForms() {
  RegisterGoodsListForm();
  RegisterLookupListForms();
  RegisterClassMoveForms();
  RegisterGoodsBatchForms();
  // The entry dialog runs its activation when created: the opener sets DocFormKind first.
  RegisterForm(QStringLiteral("TF_Spxxgl_Add"), [](QWidget* o) -> QDialog* {
    auto* d = new TF_Spxxgl_Add(o);
    d->FormActivate();
    return d;
  });
  RegisterForm(QStringLiteral("TF_Spxxgl_Pic2"), [](QWidget* o) -> QDialog* {
    auto* d = new TF_Spxxgl_Pic2(o);
    d->FormActivate();
    return d;
  });
  // Unlike the two factories above, this one returns the dialog constructed but not activated.
  RegisterForm(QStringLiteral("TF_Spxxgl_Pic"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl_Pic(o); });
}
