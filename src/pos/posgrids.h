#pragma once
// The till's lists of stored or suspended receipts: a header grid over a line grid, the
// selected header's number and its lines under "单据 N 的详细信息".
#include <QString>

class QLabel;
class TDataGrid;

// The number of the selected header row ("" without one).
QString SelectedPosNumber(const TDataGrid* heads);
// Lists the lines (linesSql takes the number) of the selected header; emptyTitle without one.
void ShowSelectedPosLines(const TDataGrid* heads, TDataGrid* lines, QLabel* title, const QString& linesSql,
                          const QString& emptyTitle);
// The line columns: code, name, price, discount, discounted price, quantity, amount, with
// the count and the sums of quantity and amount.
void AddPosLineColumns(TDataGrid* lines);
