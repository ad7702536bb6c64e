/*
 * Draws a row of band captions above a data grid and works out which visible columns each caption
 * covers. The bar widget, a direct child of the grid found by its object name, holds the band list
 * itself, so a grid without a bar has no bands. Each repaint asks GridBandSpans for the current
 * runs and the header for their pixel positions, so no column layout is cached here.
 */
#include "platform/gridbands.h"

#include "platform/datagrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace {

const char* const kBandBarName = "qw_gridbands";

// The band row: painted like the footer, from the header's section positions.
class TGridBandBar : public QWidget {
public:
  TGridBandBar(TDataGrid* grid, QList<TGridBand> bands) : QWidget(grid), grid_(grid), bands_(std::move(bands)) {
    setObjectName(QLatin1String(kBandBarName));
    setFixedHeight(grid->header()->sizeHint().height());
    QHeaderView* h = grid->header();
    auto repaint = [this] { update(); };
    // With the bar as context object, these connections end when SetGridBands deletes it.
    QObject::connect(h, &QHeaderView::sectionResized, this, repaint);
    QObject::connect(h, &QHeaderView::sectionMoved, this, repaint);
    QObject::connect(h, &QHeaderView::geometriesChanged, this, repaint);
    QObject::connect(grid->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
  }
  const QList<TGridBand>& bands() const { return bands_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    QHeaderView* h = grid_->header();
    // Section positions count from the viewport's left edge: with the viewport at x 30 in the grid
    // and the bar at x 1, the offset is 29.
    const int offset = grid_->view()->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x();
    p.setClipRect(QRect(offset, 0, grid_->view()->viewport()->width(), height()));
    const auto cols = grid_->visibleColumns();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (const TGridBandSpan& s : GridBandSpans(*grid_)) {
      // Span ends count visible columns, but the header wants logical indexes.
      const int l0 = cols[s.first]->index(), l1 = cols[s.last]->index();
      const int x0 = offset + h->sectionViewportPosition(l0);
      const int x1 = offset + h->sectionViewportPosition(l1) + h->sectionSize(l1);
      // drawRect puts its right and bottom lines one pixel past the size, so x0 10 and x1 110 give
      // width 99 and a right line at 109.
      const QRect cell(x0, 0, x1 - x0 - 1, height() - 1);
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(cell);
      p.setPen(palette().color(QPalette::ButtonText));
      p.drawText(cell, Qt::AlignCenter, p.fontMetrics().elidedText(s.caption, Qt::ElideRight, cell.width() - 4));
    }
  }

private:
  TDataGrid* grid_;
  QList<TGridBand> bands_;
};

TGridBandBar* BandBarOf(const TDataGrid& grid) {
  return dynamic_cast<TGridBandBar*>(grid.findChild<QWidget*>(QLatin1String(kBandBarName), Qt::FindDirectChildrenOnly));
}

}  // namespace

void SetGridBands(TDataGrid* grid, const QList<TGridBand>& bands) {
  // Deleted at once, not later, so that the lookup by name can find only the new bar.
  delete BandBarOf(*grid);
  if (bands.isEmpty()) return;
  auto* bar = new TGridBandBar(grid, bands);
  if (auto* lay = qobject_cast<QBoxLayout*>(grid->layout())) lay->insertWidget(0, bar);
}

QList<TGridBand> GridBands(const TDataGrid& grid) {
  const TGridBandBar* bar = BandBarOf(grid);
  return bar ? bar->bands() : QList<TGridBand>{};
}

std::vector<TGridBandSpan> GridBandSpans(const TDataGrid& grid) {
  std::vector<TGridBandSpan> out;
  const QList<TGridBand> bands = GridBands(grid);
  if (bands.isEmpty()) return out;
  // The first band that lists the field wins; -1 means no band.
  auto bandOf = [&](const QString& field) {
    for (int b = 0; b < bands.size(); ++b)
      if (bands[b].fields.contains(field, Qt::CaseInsensitive)) return b;
    return -1;
  };
  const auto cols = grid.visibleColumns();
  int prev = -1;
  for (int c = 0; c < int(cols.size()); ++c) {
    const int b = bandOf(cols[c]->fieldName());
    if (b >= 0 && b == prev) out.back().last = c;
    else if (b >= 0) out.push_back({bands[b].caption, c, c});
    // An uncovered column stores -1 and so ends the run: bands 0, 0, -1, 0 give the spans 0-1 and
    // 3-3.
    prev = b;
  }
  return out;
}
