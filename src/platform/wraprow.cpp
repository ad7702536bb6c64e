#include "platform/wraprow.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QSet>
#include <QWidget>

#include <algorithm>

TWrapRow::TWrapRow(QWidget* parent) : QLayout(parent) {}

TWrapRow::~TWrapRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TWrapRow::addItem(QLayoutItem* item, int stretch) {
  if (QLayout* l = item->layout(); l && l->parent() != this) {
    l->setParent(nullptr);
    addChildLayout(l);
  }
  items_.append({item, std::max(stretch, 0)});
  invalidate();
}

void TWrapRow::addWidget(QWidget* w, int stretch) {
  addChildWidget(w);
  addItem(new QWidgetItem(w), stretch);
}

void TWrapRow::addStretch(int stretch) {
  addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), stretch);
}

void TWrapRow::addSpacing(int size) {
  addItem(new QSpacerItem(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

QLayoutItem* TWrapRow::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index).item : nullptr;
}

QLayoutItem* TWrapRow::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index).item;
  if (QLayout* l = item->layout(); l && l->parent() == this) l->setParent(nullptr);
  invalidate();
  return item;
}

int TWrapRow::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

QSize TWrapRow::minimumSize() const {
  QSize least(0, 0);
  for (const Entry& e : items_)
    if (!e.item->isEmpty()) least = least.expandedTo(e.item->minimumSize());
  const QMargins m = contentsMargins();
  return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TWrapRow::sizeHint() const {
  const int gap = std::max(spacing(), 0);
  int width = 0, height = 0, shown = 0;
  for (const Entry& e : items_) {
    if (e.item->spacerItem()) {
      width += e.item->sizeHint().width();
    } else if (!e.item->isEmpty()) {
      width += e.item->sizeHint().width() + (shown++ ? gap : 0);
      height = std::max(height, e.item->sizeHint().height());
    }
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void TWrapRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

// Lines are filled with the items at their preferred widths; what a line leaves over goes to
// its stretching items, and an item alone on a line narrower than itself is narrowed down to
// its least width. Spacing and stretch at the start of a line are dropped.
int TWrapRow::place(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int gap = std::max(spacing(), 0);
  struct Slot {
    QLayoutItem* item;
    int stretch;
    int width;
  };
  QList<QList<Slot>> lines(1);
  int used = 0;
  for (const Entry& e : items_) {
    const bool spacer = e.item->spacerItem() != nullptr;
    if (!spacer && e.item->isEmpty()) continue;
    QList<Slot>& line = lines.last();
    const int width = e.item->sizeHint().width();
    const bool anyShown = std::any_of(line.begin(), line.end(), [](const Slot& s) { return !s.item->spacerItem(); });
    if (spacer) {
      if (anyShown) {
        line.append({e.item, e.stretch, width});
        used += width;
      }
      continue;
    }
    if (anyShown && used + gap + width > area.width()) {
      lines.append(QList<Slot>());
      used = 0;
    }
    const bool first = lines.last().isEmpty();
    lines.last().append({e.item, e.stretch, width});
    used += width + (first ? 0 : gap);
  }
  lines_ = int(lines.size());
  // Each line is as high as its highest item would like; where the row is given less height
  // than that (its window is no taller than the screen), the lines give up what their items can
  // spare, down to their least heights, so that nothing below them is pushed out of the window.
  QList<int> heights;
  int wanted = 0, least = 0, shownLines = 0;
  for (const QList<Slot>& line : lines) {
    int hint = 0, low = 0;
    bool any = false;
    for (const Slot& s : line)
      if (!s.item->spacerItem()) {
        hint = std::max(hint, s.item->sizeHint().height());
        low = std::max(low, s.item->minimumSize().height());
        any = true;
      }
    heights << hint;
    if (any) {
      wanted += hint;
      least += std::min(low, hint);
      ++shownLines;
    }
  }
  const int room = area.height() - gap * std::max(shownLines - 1, 0);
  if (apply && room < wanted && wanted > least) {
    const int spare = std::max(room - least, 0);
    for (int i = 0; i < lines.size(); ++i) {
      int low = 0;
      for (const Slot& s : lines[i])
        if (!s.item->spacerItem()) low = std::max(low, s.item->minimumSize().height());
      low = std::min(low, heights[i]);
      heights[i] = low + int(qint64(heights[i] - low) * spare / (wanted - least));
    }
  }
  int y = area.top();
  for (int li = 0; li < lines.size(); ++li) {
    QList<Slot>& line = lines[li];
    const int height = heights[li];
    int need = 0, stretch = 0, shown = 0;
    for (const Slot& s : line) {
      if (!s.item->spacerItem()) need += shown++ ? gap : 0;
      need += s.width;
      stretch += s.stretch;
    }
    if (!shown) continue;
    int spare = area.width() - need;
    if (spare < 0) {
      // One item wider than the line: it gives up what it can.
      for (Slot& s : line) {
        const int give = std::min(-spare, s.width - s.item->minimumSize().width());
        if (give > 0) s.width -= give, spare += give;
      }
    } else if (stretch > 0) {
      for (Slot& s : line)
        if (s.stretch) s.width += std::max(std::min(spare * s.stretch / stretch, s.item->maximumSize().width() - s.width), 0);
    }
    if (apply) {
      int x = area.left();
      bool firstShown = true;
      for (const Slot& s : line) {
        if (s.item->spacerItem()) {
          x += s.width;
          continue;
        }
        if (!firstShown) x += gap;
        firstShown = false;
        const int h = std::min(height, s.item->maximumSize().height());
        s.item->setGeometry(QRect(x, y + (height - h) / 2, s.width, h));
        x += s.width;
      }
    }
    y += height + gap;
  }
  const QMargins m = contentsMargins();
  return y - gap - area.top() + m.top() + m.bottom();
}

namespace {

// The row's controls in a wrapping row that takes the row's place; false (and the row left as
// it was) where the row's place is not one a wrapping row can take.
bool Rewrap(QBoxLayout* row) {
  QObject* owner = row->parent();
  auto* box = qobject_cast<QBoxLayout*>(owner);
  auto* grid = qobject_cast<QGridLayout*>(owner);
  auto* widget = owner && owner->isWidgetType() ? static_cast<QWidget*>(owner) : nullptr;
  if (!box && !grid && !(widget && widget->layout() == row)) return false;
  auto* wrap = new TWrapRow;
  wrap->setObjectName(row->objectName());
  wrap->setSpacing(row->spacing() >= 0 ? row->spacing() : 6);
  wrap->setContentsMargins(row->contentsMargins());
  while (row->count() > 0) {
    const int stretch = row->stretch(0);
    wrap->addItem(row->takeAt(0), stretch);
  }
  if (box) {
    const int at = box->indexOf(row);
    const int stretch = box->stretch(at);
    box->takeAt(at);
    box->insertLayout(at, wrap, stretch);
  } else if (grid) {
    const int at = grid->indexOf(row);
    int r = 0, c = 0, rows = 1, cols = 1;
    grid->getItemPosition(at, &r, &c, &rows, &cols);
    const Qt::Alignment align = grid->itemAt(at)->alignment();
    grid->takeAt(at);
    grid->addLayout(wrap, r, c, rows, cols, align);
  }
  delete row;
  if (widget) widget->setLayout(wrap);
  return true;
}

}  // namespace

bool WrapWideRows(QWidget* window, int width) {
  QSet<QBoxLayout*> tried;
  for (;;) {
    if (QLayout* l = window->layout()) l->activate();
    if (window->minimumSizeHint().width() <= width) return true;
    // A row narrower than half the width is not what keeps the window wide.
    QBoxLayout* widest = nullptr;
    int most = width / 2;
    for (QBoxLayout* b : window->findChildren<QBoxLayout*>()) {
      if (tried.contains(b)) continue;
      if (b->direction() != QBoxLayout::LeftToRight && b->direction() != QBoxLayout::RightToLeft) continue;
      QWidget* host = b->parentWidget();
      if (!host || host->window() != window) continue;
      if (const int least = b->minimumSize().width(); least > most) most = least, widest = b;
    }
    if (!widest) return false;
    tried.insert(widest);
    QWidget* host = widest->parentWidget();
    if (!Rewrap(widest)) continue;
    // The size hints that the enclosing widgets' layouts keep (a tab widget's hidden pages
    // among them) are stale now.
    for (QWidget* p = host; p; p = p->parentWidget()) {
      if (QLayout* l = p->layout()) l->invalidate();
      p->updateGeometry();
      if (p == window) break;
    }
  }
}
