#pragma once
// Banded column headers for the data grid: a caption row over groups of columns ("入库" over
// 数量, 单价, 金额). The band row is drawn above the column captions, follows their widths,
// order, visibility and scrolling, and the grid's export writes it as a merged first row.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TDataGrid;

struct TGridBand {
  QString caption;
  QStringList fields;  // the columns under the band, by field name
};

// Puts the band row over the grid's columns (an empty list takes it away again). Columns
// outside every band get an empty band cell.
void SetGridBands(TDataGrid* grid, const QList<TGridBand>& bands);
QList<TGridBand> GridBands(const TDataGrid& grid);

// A run of neighbouring visible columns under one band, as the grid shows them: first and
// last count in TDataGrid::visibleColumns(). A band whose columns were moved apart makes
// several runs; columns outside every band make none.
struct TGridBandSpan {
  QString caption;
  int first = 0;
  int last = 0;
};
std::vector<TGridBandSpan> GridBandSpans(const TDataGrid& grid);
