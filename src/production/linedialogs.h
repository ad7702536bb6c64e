#pragma once
// What the production and outsourcing line dialogs, product pickers and lists do alike.
#include <functional>

#include <QString>

class QDialog;
class QLineEdit;
class QWidget;
class TDataGrid;
class TDeptSearchPanel;
class TGoodsPicker;

// OK of a line dialog: write's "-" (a refusal already answered) or its refusal, shown, keeps the
// dialog open, as does a failed write, shown as rolled back; otherwise the dialog is accepted.
bool AcceptLineWrite(QDialog* dlg, const std::function<QString()>& write);

// A product staged from picker: run shows its line dialog in the "cpjg_add" edit mode with goods
// picked; the picker then clears its search box and shows its lists again.
void RunProductAddDialog(TGoodsPicker* picker, const QString& goods, const std::function<void()>& run);

// OK of a product or goods picker whose kind commits its own staging: commit writes the staged
// rows and gives the document's number, kept in number; a failure is shown as rolled back and
// keeps the picker open.
void TransferStagedOrRollBack(TGoodsPicker* picker, QString& number, std::function<QString()> commit);

// The goods list of a product picker (processing, outsourcing): code, name, unit, specification,
// colour and stock, counted underneath.
void SetupProductGoodsList(TDataGrid* grid);

// The bill of the current product ("配料明细") between a product picker's goods list and its
// staged list, so the bill shows beside the goods it belongs to.
TDataGrid* AddBomList(TGoodsPicker* picker);

// "导出" of a list: nothing when it is empty, else to a workbook the operator names; a failed
// write is shown.
void ExportListToChosenFile(const TDataGrid* grid, const QString& filter);

// The department panel of a production entry: a pick keeps the department in deptSn (and as the
// session's picked one) and shows its name in deptName.
TDeptSearchPanel* AddDeptPanel(QWidget* window, QString& deptSn, QLineEdit* deptName);
