#pragma once
// A row of controls that continues on a further line when the width it gets is too small for
// all of them, in place of a horizontal box that would push its window beyond the screen.
#include <QLayout>
#include <QList>

class QBoxLayout;

class TWrapRow : public QLayout {
public:
  explicit TWrapRow(QWidget* parent = nullptr);
  ~TWrapRow() override;

  // An item with a stretch takes its share of what a line leaves over (as in a box layout).
  void addItem(QLayoutItem* item) override { addItem(item, 0); }
  void addItem(QLayoutItem* item, int stretch);
  void addWidget(QWidget* w, int stretch = 0);
  void addStretch(int stretch = 0);
  void addSpacing(int size);

  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  // How many lines the row took at its last placing.
  int lineCount() const { return lines_; }

private:
  struct Entry {
    QLayoutItem* item;
    int stretch;
  };
  int place(const QRect& rect, bool apply) const;
  QList<Entry> items_;
  mutable int lines_ = 1;
};

// Replaces the horizontal box rows of the window whose width keeps the window wider than
// `width` by wrapping rows holding the same controls, widest first, until the window fits or
// no such row is left. Returns whether the window fits now.
bool WrapWideRows(QWidget* window, int width);
