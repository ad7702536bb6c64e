#include "production/linedialogs.h"

#include <QDialog>
#include <QLineEdit>

#include "base/session.h"
#include "document/docflow.h"
#include "document/docwidgets.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

bool AcceptLineWrite(QDialog* dlg, const std::function<QString()>& write) {
  try {
    const QString r = write();
    if (r == QLatin1String("-")) return false;
    if (!r.isEmpty()) {
      ShowInfo(r);
      return false;
    }
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return false;
  }
  dlg->accept();
  return true;
}

void RunProductAddDialog(TGoodsPicker* picker, const QString& goods, const std::function<void()>& run) {
  Session().EditMode = QStringLiteral("cpjg_add");
  Session().PickedGoodsSn = goods;
  run();
  Session().EditMode.clear();
  Session().PickedGoodsSn.clear();
  picker->tkey->clear();
  picker->tkey->setFocus();
  picker->reloadGoods();
  picker->reloadStaged();
}
