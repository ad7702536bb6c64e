#pragma once
// Shows the rows of a query in a data grid.
class TDataGrid;
class TQuery;

void ShowQueryInGrid(TDataGrid* grid, const TQuery& query);
