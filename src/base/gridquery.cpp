#include "base/gridquery.h"

#include "base/datamodule.h"
#include "platform/datagrid.h"

void ShowQueryInGrid(TDataGrid* grid, const TQuery& query) { grid->setData(query.columns(), query.rows()); }
