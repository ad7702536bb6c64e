/*
 * Swaps a grid's vertical header for one that paints row numbers itself. The row height is carried
 * over from the old header, and a change of current row repaints the column, because paintSection
 * asks the view for the current row whenever it draws.
 */
#include "pos/posrownumbers.h"

#include "platform/datagrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

namespace {
constexpr int kWidth = 40;

class TRowNumberHeader : public QHeaderView {
public:
  explicit TRowNumberHeader(QTableView* view) : QHeaderView(Qt::Vertical, view), view_(view) {
    setSectionsClickable(false);
    setHighlightSections(false);
  }
  bool isCurrent(int section) const {
    const QModelIndex c = view_->currentIndex();
    return c.isValid() && c.row() == section;
  }

protected:
  void paintSection(QPainter* p, const QRect& rect, int section) const override {
    if (!rect.isValid()) return;
    const bool current = isCurrent(section);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = section;
    opt.orientation = Qt::Vertical;
    opt.position = QStyleOptionHeader::Middle;
    opt.text = QString::number(section + 1);
    opt.textAlignment = Qt::AlignCenter;
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(16);
    f.setBold(current);
    // The metrics are those of the font set on the painter, bold or plain, so the style measures
    // the text it draws.
    opt.fontMetrics = QFontMetrics(f);
    if (current) opt.palette.setColor(QPalette::ButtonText, Qt::red);
    p->save();
    p->setFont(f);
    style()->drawControl(QStyle::CE_Header, &opt, p, this);
    p->restore();
  }

private:
  QTableView* view_;
};
}  // namespace

void ShowPosRowNumbers(TDataGrid* grid) {
  QTableView* view = grid->view();
  // Read before setVerticalHeader, since the view deletes the header it replaces.
  const int rowHeight = view->verticalHeader()->defaultSectionSize();
  auto* header = new TRowNumberHeader(view);
  view->setVerticalHeader(header);
  header->setDefaultSectionSize(rowHeight);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setFixedWidth(kWidth);
  header->show();
  // Tied to the selection model of this moment, so the grid needs its model first: setModel on the
  // view brings a new selection model. The whole column is repainted because the old and the new
  // row both change colour.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, header,
                   [header] { header->viewport()->update(); });
}
