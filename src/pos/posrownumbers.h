#pragma once
// The number column of the till's line list: a 40-pixel header column left of the rows
// showing each row's number (1 for the first), the selected row's in red bold Tahoma 16 and
// the others' in Tahoma 16, so the cashier can tell at a glance which line a key will edit.
class TDataGrid;

void ShowPosRowNumbers(TDataGrid* grid);
