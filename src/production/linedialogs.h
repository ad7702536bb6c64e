#pragma once
// What the production and outsourcing line dialogs and product pickers do alike.
#include <functional>

#include <QString>

class QDialog;
class TGoodsPicker;

// OK of a line dialog: write's "-" (a refusal already answered) or its refusal, shown, keeps the
// dialog open, as does a failed write, shown as rolled back; otherwise the dialog is accepted.
bool AcceptLineWrite(QDialog* dlg, const std::function<QString()>& write);

// A product staged from picker: run shows its line dialog in the "cpjg_add" edit mode with goods
// picked; the picker then clears its search box and shows its lists again.
void RunProductAddDialog(TGoodsPicker* picker, const QString& goods, const std::function<void()>& run);
