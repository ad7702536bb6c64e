#pragma once
// Earlier shift handovers: the list of a date range for one operator or all of them (only
// the administrators may look at other operators' handovers), and the handover receipt of
// one stored handover, printed through the till's print settings. No widgets.
#include <QString>
#include <QStringList>

class TQuery;
class TReport;

// The choice of the operator list that stands for every operator.
inline const QString kAllPosOperators = QStringLiteral("所有操作员");

// The operators the current operator may look at: for the administrator role "所有操作员"
// followed by every operator in id order; for anyone else only their own name.
QStringList PosHandoverOperators();
// The handovers whose start lies in the date range (yyyy-MM-dd; the end counts up to
// 23:59:59 of its day), of the chosen operator or of all, in id order. An operator outside
// the administrator role gets their own handovers whatever is chosen.
void OpenPosHandovers(TQuery& q, const QString& from, const QString& to, const QString& chosen);

// The template of the paper width: "jbxp58" for 58 mm, else "jbxp".
QString PosHandoverTemplate();
// Loads the template and sets the variables of the stored handover (AppError when there is
// no handover under the id).
void PreparePosHandoverReceipt(TReport& report, qint64 id);
// Prints it as the receipt settings say: the preview, or once on the default printer.
void PrintPosHandoverReceipt(qint64 id);
