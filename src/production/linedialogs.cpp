/*
 * Shared steps for dialogs that stage or write document lines, with failures turned into messages
 * that say the work was rolled back. The database work comes in as callbacks, so these functions
 * decide only when it runs and what the operator sees afterwards. Several keep references to the
 * caller's variables inside widget callbacks, so those variables must live as long as the
 * callbacks can fire.
 */
#include "production/linedialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "base/session.h"
#include "document/docflow.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/xlsxexport.h"

// The dialog is accepted only after write has returned an empty string, so a refusal or exception
// leaves the operator's input on screen for another try.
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
  // The session fields are cleared as soon as run returns, so run must block until its dialog is
  // closed.
  run();
  Session().EditMode.clear();
  Session().PickedGoodsSn.clear();
  picker->tkey->clear();
  picker->tkey->setFocus();
  picker->reloadGoods();
  picker->reloadStaged();
}

void TransferStagedOrRollBack(TGoodsPicker* picker, QString& number, std::function<QString()> commit) {
  picker->onTransfer = [&number, commit = std::move(commit)](const QList<TStagedGoods>&) {
    try {
      // number is assigned only once commit has returned; if it throws, the caller keeps the old
      // number.
      number = commit();
    } catch (const std::exception& e) {
      throw AppError(RolledBackText(ExceptionText(e)));
    }
  };
}

void SetupProductGoodsList(TDataGrid* grid) {
  SetupGridColumns(grid, {{"g_sn", "商品编号", 100},
                          {"g_name", "商品名称", 200},
                          {"dw_name", "单位", 50},
                          {"gg_name", "规格型号", 100},
                          {"color_name", "颜色", 60},
                          {"g_kc", "库存数", 80, ColumnKind::Qty}});
  ShowGoodsCountFooter(grid, QStringLiteral("g_sn"), QStringLiteral("商品数："));
}

TDataGrid* AddBomList(TGoodsPicker* picker) {
  auto* grid = new TDataGrid(picker);
  SetupGridColumns(grid, {{"pl_gsn", "配料编号", 90},
                          {"g_name", "配料名称", 160},
                          {"ck_name", "仓库", 80},
                          {"dw_name", "单位", 50},
                          {"gg_name", "规格型号", 90},
                          {"color_name", "颜色", 60},
                          {"pl_sl", "配料数量", 80, ColumnKind::Qty}});
  grid->setMaximumHeight(180);
  if (auto* box = qobject_cast<QBoxLayout*>(picker->layout())) {
    // With the goods list at index 2, the label goes in at 3 and the bill at 4, pushing later
    // items down. A goods list not directly in this layout gives -1, so both land at the top.
    const int at = box->indexOf(picker->gridGoods) + 1;
    box->insertWidget(at, new QLabel(QStringLiteral("配料明细："), picker));
    box->insertWidget(at + 1, grid, 1);
  }
  return grid;
}

void ExportListToChosenFile(const TDataGrid* grid, const QString& filter) {
  if (grid->rowCount() == 0) return;
  const QString path = ChooseSaveFile(QStringLiteral("导出"), filter);
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

TDeptSearchPanel* AddDeptPanel(QWidget* window, QString& deptSn, QLineEdit* deptName) {
  auto* panel = new TDeptSearchPanel(window);
  // deptSn is held by reference and deptName by pointer, so both must outlive the panel's last
  // pick.
  panel->onPicked = [&deptSn, deptName](const QString& sn, const QString& name) {
    deptSn = sn;
    Session().PickedDeptSn = sn;
    deptName->setText(name);
  };
  return panel;
}
