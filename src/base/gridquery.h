#pragma once
// Shows the rows of a query in a data grid. The grid reads the query's result in place.
class TDataGrid;
class TQuery;

// The grid keeps its own share of the result: later changes to the query do not reach it.
void ShowQueryInGrid(TDataGrid* grid, const TQuery& query);
// Hands the query over to the grid: no row is copied.
void ShowQueryInGrid(TDataGrid* grid, TQuery&& query);
