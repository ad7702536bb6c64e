#pragma once
// Which figures of a data grid show cut: a numeric cell of a shown row, a group subtotal or a
// footer total whose text is wider than the room its column leaves it (the grid then draws it
// elided, "¥1,680…", which reads as another amount). The room is taken from the style as the
// view paints the cell, and from the footer's frame and margins.
#include "platform/datagrid.h"

#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

inline QStringList CutGridFigures(const TDataGrid* grid) {
  QStringList cut;
  QTableView* view = grid->view();
  const QHeaderView* h = grid->header();
  auto describe = [&](const TGridColumn& c, const QString& where, const QString& text, int room, int need) {
    return QStringLiteral("%1 %2 %3 “%4” %5 px of %6")
        .arg(grid->objectName(), c.caption(), where, text)
        .arg(room)
        .arg(need);
  };
  for (int i = 0; i < grid->columnCount(); ++i) {
    const TGridColumn& c = grid->column(i);
    if (!c.visible() || !c.isNumeric() || h->isSectionHidden(i)) continue;
    for (int v = 0; v < grid->viewRowCount(); ++v) {
      const QString text = grid->viewText(v, i);
      if (text.isEmpty()) continue;
      QStyleOptionViewItem opt;
      opt.initFrom(view);
      opt.rect = QRect(0, 0, view->columnWidth(i) - (view->showGrid() ? 1 : 0), view->rowHeight(v));
      const QVariant font = view->model()->index(v, i).data(Qt::FontRole);  // subtotal rows are bold
      opt.font = font.isValid() ? font.value<QFont>() : view->font();
      opt.fontMetrics = QFontMetrics(opt.font);
      opt.features |= QStyleOptionViewItem::HasDisplay;
      opt.text = text;
      // The style draws the text inside its focus-frame margin on each side of that rect.
      const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
      const int room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view).width() - 2 * margin;
      const int need = opt.fontMetrics.horizontalAdvance(text);
      if (need > room) cut << describe(c, QStringLiteral("row %1").arg(v), text, room, need);
    }
    if (!grid->footerVisible()) continue;
    // The footer draws each total inside the column's frame (one pixel less) 4 px from each side.
    const QString total = grid->footerText(c.fieldName());
    const int room = h->sectionSize(i) - 1 - 8;
    const int need = QFontMetrics(grid->font()).horizontalAdvance(total);
    if (!total.isEmpty() && need > room) cut << describe(c, QStringLiteral("footer"), total, room, need);
  }
  return cut;
}
