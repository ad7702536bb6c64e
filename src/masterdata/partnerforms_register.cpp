// The master-data windows of customers, suppliers, their lists, warehouses and staff, made
// known to the main window by their class names.
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/ckxxforms.h"
#include "masterdata/deptforms.h"
#include "masterdata/mgmtforms.h"
#include "masterdata/partnerclassforms.h"
#include "masterdata/partnerforms.h"
#include "masterdata/partnerforms_register.h"
#include "masterdata/staffforms.h"

namespace {
// The partner an edit dialog opened from another window works on: the key handed in
// DialogArgument, else the current row of the shared list.
QString EditedPartner(TQuery& shared, const QString& keyColumn) {
  // The handed-in key wins over the list, so a window that names a partner gets that one whatever
  // row the shared list stands on.
  if (!Session().DialogArgument.isEmpty()) return Session().DialogArgument;
  // The shared query may be closed or past its last row; the empty key returned then makes the
  // "_Modi" factories give back a null dialog.
  if (shared.active() && !shared.eof()) return shared.text(keyColumn);
  return {};
}
}  // namespace

// Each name is bound to a factory that builds a new window on every call, with the owner passed
// on. Customer and supplier windows share one class and differ only in the PartnerSide argument,
// so a new side-specific window needs its own name here.
void RegisterPartnerForms() {
  RegisterDeptForms();
  RegisterMgmtForms();
  RegisterForm(QStringLiteral("TF_Khgl"), [](QWidget* o) -> QDialog* { return new TF_PartnerList(PartnerSide::Customer, o); });
  RegisterForm(QStringLiteral("TF_Ghsgl"), [](QWidget* o) -> QDialog* { return new TF_PartnerList(PartnerSide::Supplier, o); });
  RegisterForm(QStringLiteral("TF_Khgl_Add"),
               [](QWidget* o) -> QDialog* { return new TF_PartnerEdit(PartnerSide::Customer, QString(), o); });
  RegisterForm(QStringLiteral("TF_Ghsgl_Add"),
               [](QWidget* o) -> QDialog* { return new TF_PartnerEdit(PartnerSide::Supplier, QString(), o); });
  RegisterForm(QStringLiteral("TF_Khgl_Modi"), [](QWidget* o) -> QDialog* {
    const QString sn = EditedPartner(Q_Khxx(), QStringLiteral("kh_sn"));
    // An empty key would open the edit dialog as a new partner, so a missing selection must end in
    // nullptr and not reach the constructor.
    return sn.isEmpty() ? nullptr : new TF_PartnerEdit(PartnerSide::Customer, sn, o);
  });
  RegisterForm(QStringLiteral("TF_Ghsgl_Modi"), [](QWidget* o) -> QDialog* {
    const QString sn = EditedPartner(Q_Ghsxx(), QStringLiteral("ghs_sn"));
    return sn.isEmpty() ? nullptr : new TF_PartnerEdit(PartnerSide::Supplier, sn, o);
  });
  // The null argument stands where a caller window would go: opened by name, the classification
  // lists have none to hand a choice back to.
  RegisterForm(QStringLiteral("TF_Zone"), [](QWidget* o) -> QDialog* { return new TF_ClassList(ClassList::Zone, PartnerSide::Customer, nullptr, o); });
  RegisterForm(QStringLiteral("TF_Khgl_Type"), [](QWidget* o) -> QDialog* { return new TF_Khgl_Type(nullptr, o); });
  RegisterForm(QStringLiteral("TF_Ghsgl_Type"),
               [](QWidget* o) -> QDialog* { return new TF_ClassList(ClassList::SupplierType, PartnerSide::Supplier, nullptr, o); });
  RegisterForm(QStringLiteral("TF_Ghsgl_Jsfs"),
               [](QWidget* o) -> QDialog* { return new TF_ClassList(ClassList::SettleMode, PartnerSide::Supplier, nullptr, o); });
  RegisterForm(QStringLiteral("TF_Ckgl"), [](QWidget* o) -> QDialog* { return new TF_Ckgl(o); });
  RegisterForm(QStringLiteral("TF_User"), [](QWidget* o) -> QDialog* { return new TF_User(o); });
  RegisterForm(QStringLiteral("TF_User_Add"), [](QWidget* o) -> QDialog* { return new TF_User_Edit(QString(), o); });
  RegisterForm(QStringLiteral("TF_User_Modi"), [](QWidget* o) -> QDialog* {
    // Staff have no fallback to a shared list, so the key must be in DialogArgument before this
    // window is requested.
    const QString sn = Session().DialogArgument;
    return sn.isEmpty() ? nullptr : new TF_User_Edit(sn, o);
  });
}
