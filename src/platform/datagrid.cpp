/*
 * Shows rows from a shared read-only source in a Qt table with sorting, filtering, grouping,
 * in-cell editing and a footer of totals. Each change of rows, sort, filter or grouping ends in
 * rebuild(), which turns data row numbers into a list of view rows that the model, the painting
 * code and the footer all read back from the grid. Edits go from the delegate through the model's
 * setData() to setValue(), which copies a row on its first change and leaves the source untouched.
 * The applying_ flag marks header and selection changes made by the code itself, so the signal
 * handlers don't take them for the user's. Column widths and footer values are computed lazily
 * behind fitStale_ and footerValid_, so a change that affects them has to reset the matching flag.
 */
#include "platform/datagrid.h"

#include "platform/apperror.h"
#include "platform/gridlayout.h"
#include "platform/widgets.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A number from a cell value: numbers as they are, texts when they read as a number.
bool ToNumber(const QVariant& v, double* out) {
  // On failure *out is left as it was, so callers set it beforehand or test the result. A yes/no
  // value counts as 1 or 0.
  if (!v.isValid() || v.isNull()) return false;
  bool ok = false;
  double d = 0;
  switch (v.metaType().id()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
  case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
  case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    d = v.toDouble(&ok);
    break;
  case QMetaType::Bool:
    d = v.toBool() ? 1 : 0;
    ok = true;
    break;
  // Text is trimmed and read in the C locale: " 3.5 " gives 3.5, while "1,234" with its separator
  // is refused. Dates land here too and fail as numbers.
  default: {
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return false;
    d = s.toDouble(&ok);
  }
  }
  // Text such as "nan" or "inf" does parse as a double; refusing it here keeps one such cell from
  // spoiling a whole sum or the comparison order.
  if (!ok || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

bool IsNumberType(const QVariant& v) {
  switch (v.metaType().id()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
  case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
  case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    return true;
  default:
    return false;
  }
}

// Zero and a text of blanks are not empty. The distinction matters to counting, sorting and
// editing, which all ask this function.
bool IsEmptyValue(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return true;
  if (v.metaType().id() == QMetaType::QString) return v.toString().isEmpty();
  return false;
}

QString PlainNumber(double d) { return PlainNumberText(d); }

// Dates are written year first with fixed widths, so CompareGridValues(), which compares them as
// text, still puts them in time order: "2024-02-01" comes before "2024-10-01".
QString PlainText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.metaType().id()) {
  case QMetaType::Double: case QMetaType::Float:
    return PlainNumber(v.toDouble());
  case QMetaType::QDate:
    return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::QDateTime:
    return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  default:
    return v.toString();
  }
}

// Rounds the magnitude and puts the sign back, so halves go away from zero on both sides. The tiny
// addend lifts values that binary storage leaves just under a half: 1.005 to 2 places would be
// 100.4999... and give 1.00, but with the addend it gives 1.01, and -1.005 gives -1.01.
double RoundPlaces(double v, int places) {
  const double p = std::pow(10.0, places);
  const double r = std::round((std::fabs(v) + 0.000000001) * p) / p;
  return v < 0 ? -r : r;
}

}  // namespace

bool GridValueToNumber(const QVariant& v, double* out) { return ToNumber(v, out); }

bool TGridSource::number(int row, int field, double* out) const { return ToNumber(value(row, field), out); }
bool IsGridNumberType(const QVariant& v) { return IsNumberType(v); }

// Returns -1, 0 or 1 style ordering with empty values before all others and equal to each other,
// so they come first in an ascending sort and last in a descending one. The number 10 against the
// text "9" compares as 10 and 9; the texts "10" and "9" compare as text and "10" comes first.
int CompareGridValues(const QVariant& a, const QVariant& b) {
  const bool ea = IsEmptyValue(a), eb = IsEmptyValue(b);
  if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
  double x = 0, y = 0;
  // A number held as text (as some result sets hand them over) sorts among numbers by value;
  // two texts compare as texts, so codes such as "0010" keep their text order.
  if ((IsNumberType(a) || IsNumberType(b)) && ToNumber(a, &x) && ToNumber(b, &y))
    return x < y ? -1 : (x > y ? 1 : 0);
  // Case is ignored, so "abc" and "ABC" compare as equal and rebuild() puts them in one group.
  return QString::compare(PlainText(a), PlainText(b), Qt::CaseInsensitive);
}

// ------------------------------------------------------------------ model

class TGridModel : public QAbstractTableModel {
public:
  // The model holds no cells of its own: it answers each question from the grid, in view row
  // numbers. The grid must therefore announce its changes through the methods below, or the table
  // keeps showing what it last painted.
  explicit TGridModel(TDataGrid* g) : QAbstractTableModel(g), g_(g) {}

  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  // Repaints the cells without a reset, so the selection and the current cell survive. An empty
  // model has no valid corner indexes to send, hence the test.
  void everythingChanged() {
    if (rowCount() > 0 && columnCount() > 0)
      Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  void captionChanged(int col) { Q_EMIT headerDataChanged(Qt::Horizontal, col, col); }

  // A table has no child rows, so any valid parent has zero of them; Qt expects this of flat
  // models.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : g_->viewRowCount();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : g_->columnCount();
  }

  QVariant data(const QModelIndex& idx, int role) const override {
    if (!idx.isValid() || idx.row() >= rowCount() || idx.column() >= columnCount()) return {};
    const auto kind = g_->viewRowKind(idx.row());
    const TGridColumn& c = g_->column(idx.column());
    switch (role) {
    case Qt::DisplayRole:
      return g_->viewText(idx.row(), idx.column());
    // Editors get the stored value, not the formatted text, so 1234.5 shown as "1,234.50" is
    // edited at full precision. Group rows have nothing to edit.
    case Qt::EditRole:
      if (kind == TDataGrid::RowKind::Data)
        return g_->value(g_->viewRowData(idx.row()), c.fieldName());
      return {};
    case Qt::TextAlignmentRole: {
      if (c.isCheckMark() && kind == TDataGrid::RowKind::Data)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      // The later tests override the earlier ones. A column without a format still aligns a cell
      // to the right when its value is of a number type, while group headers go left, as do group
      // footers in columns without a summary, where the subtotal caption may stand.
      bool right = c.isNumeric();
      if (kind == TDataGrid::RowKind::Data && !right)
        right = IsNumberType(g_->value(g_->viewRowData(idx.row()), c.fieldName()));
      if (kind == TDataGrid::RowKind::GroupHeader) right = false;
      if (kind == TDataGrid::RowKind::GroupFooter && c.summary().kind() == SummaryKind::None)
        right = false;
      return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    case Qt::FontRole:
      if (kind != TDataGrid::RowKind::Data) {
        QFont f = g_->font();
        f.setBold(true);
        return f;
      }
      return {};
    // The hook is given the data row, not the view row. An invalid colour from it means no
    // opinion, and the cell falls back to the view's normal text colour.
    case Qt::ForegroundRole:
      if (kind == TDataGrid::RowKind::Data && g_->cellTextColor) {
        const QColor color = g_->cellTextColor(g_->viewRowData(idx.row()), c.fieldName(),
                                               g_->value(g_->viewRowData(idx.row()), c.fieldName()));
        if (color.isValid()) return color;
      }
      return {};
    case Qt::BackgroundRole:
      if (kind == TDataGrid::RowKind::GroupHeader) return QColor(0xE4, 0xEA, 0xF2);
      if (kind == TDataGrid::RowKind::GroupFooter) return QColor(0xF3, 0xF3, 0xE8);
      return {};
    default:
      return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
      return g_->column(section).caption();
    return QAbstractTableModel::headerData(section, o, role);
  }

  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    if (!idx.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell can be edited if it lies in a data row, its column is not read-only and the source
    // has its field. The last test matters because setValue() throws for an unknown field.
    // setData() and editCell() both rely on these flags instead of repeating the tests.
    if (g_->viewRowKind(idx.row()) == TDataGrid::RowKind::Data && !g_->column(idx.column()).readOnly() &&
        g_->fieldIndex(g_->column(idx.column()).fieldName()) >= 0)
      f |= Qt::ItemIsEditable;
    return f;
  }

  // The order is fixed: convert the value, ask onCellChanging, store, then report to onCellEdited.
  // A refusal in either of the first two steps returns before the grid has changed. Both hooks
  // receive the converted value, not the raw editor text.
  bool setData(const QModelIndex& idx, const QVariant& v, int role) override {
    if (role != Qt::EditRole || !(flags(idx) & Qt::ItemIsEditable)) return false;
    const TGridColumn& c = g_->column(idx.column());
    const int row = g_->viewRowData(idx.row());
    QVariant stored;
    if (!EditedValue(c, v, &stored)) return false;  // the cell keeps its value
    // The form writes the value back first; refused or failed, the grid stays as it was.
    if (g_->onCellChanging && !g_->onCellChanging(row, c.fieldName(), stored)) return false;
    g_->setValue(row, c.fieldName(), stored);
    if (g_->onCellEdited) g_->onCellEdited(row, c.fieldName(), stored);
    return true;
  }

  // The value a cell of the column keeps for a typed or chosen value; false when the column
  // refuses it.
  static bool EditedValue(const TGridColumn& c, const QVariant& v, QVariant* out) {
    // Clearing a cell is accepted for every kind of column, even a combo whose list has no empty
    // item, and stores an invalid variant rather than 0 or an empty text.
    if (IsEmptyValue(v)) {
      *out = QVariant();
      return true;
    }
    // The currency flag is tested before the editor kind, in the same order as createEditor();
    // useNumberEditor() sets the flag, so its columns are converted here. With 2 places "12.345"
    // is kept as 12.35; with negative places the number is kept unrounded.
    if (c.isCurrency()) {
      double d = 0;
      if (!ToNumber(v, &d)) return false;
      *out = c.decimalPlaces() >= 0 ? RoundPlaces(d, c.decimalPlaces()) : d;
      return true;
    }
    switch (c.editor()) {
    // The date is stored as text, whatever type came in. Only the first ten characters are parsed,
    // so "2024-03-05 10:20:30" becomes "2024-03-05", and an impossible date such as "2024-02-30"
    // is refused.
    case GridEditor::Date: {
      const QDate d = v.metaType().id() == QMetaType::QDate
                          ? v.toDate()
                          : QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
      if (!d.isValid()) return false;
      *out = d.toString(QStringLiteral("yyyy-MM-dd"));
      return true;
    }
    case GridEditor::Combo:
      // With a fixed list the text must match an item exactly, including its case.
      if (!c.comboEditable() && !c.comboItems().contains(v.toString())) return false;
      *out = v.toString();
      return true;
    default:
      *out = v;
      return true;
    }
  }

private:
  TDataGrid* g_;
};

// ------------------------------------------------------------------ editor delegate

// A text field with a button that calls the column's lookup hook.
class TGridLookupEdit : public QWidget {
public:
  explicit TGridLookupEdit(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    edit = new QLineEdit(this);
    button = new QToolButton(this);
    button->setText(QStringLiteral("…"));
    // Without this a click on the button would take the focus from the text field, and losing the
    // focus is what makes an item delegate close its editor.
    button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(edit, 1);
    lay->addWidget(button);
    // The view focuses the editor widget as a whole; the proxy passes that on to the text field so
    // the user can type at once.
    setFocusProxy(edit);
  }
  QLineEdit* edit;
  QToolButton* button;
};

class TGridDelegate : public QStyledItemDelegate {
public:
  explicit TGridDelegate(TDataGrid* g) : QStyledItemDelegate(g), g_(g) {}

  QWidget* current() const { return current_; }

  // Writes the editor's value through the model and closes it, as Enter would.
  void finish(QWidget* editor) {
    // Committing must come before closing, because the view reads the value out of the editor on
    // the first signal and gets rid of the editor on the second.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

  // Chooses the widget that setEditorData() and setModelData() later recognise by its type, so a
  // new kind of editor needs a branch in all three. A currency column gets the number field
  // whatever its editor kind says, with 8 decimals if the column sets none.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                        const QModelIndex& idx) const override {
    const TGridColumn& c = g_->column(idx.column());
    QWidget* w = nullptr;
    if (c.isCurrency()) {
      auto* e = new TCurrencyEdit(parent);
      e->setDecimalPlaces(c.decimalPlaces() >= 0 ? c.decimalPlaces() : 8);
      if (c.maxLength() > 0) e->setMaxLength(c.maxLength());
      w = e;
    } else {
      switch (c.editor()) {
      case GridEditor::Combo: {
        auto* box = new QComboBox(parent);
        box->addItems(c.comboItems());
        box->setEditable(c.comboEditable());
        w = box;
        break;
      }
      case GridEditor::Date:
        w = new TDateEdit(parent);
        break;
      case GridEditor::Lookup: {
        auto* e = new TGridLookupEdit(parent);
        if (c.maxLength() > 0) e->edit->setMaxLength(c.maxLength());
        // Committing the text can run form hooks that reload the grid. A model reset invalidates
        // the persistent index, so the button's handler can tell that its row is gone and skips
        // the lookup. The field name is copied for the same reason: it does not depend on the
        // column still being there.
        const QPersistentModelIndex cell(idx);
        const QString field = c.fieldName();
        auto* self = const_cast<TGridDelegate*>(this);
        TDataGrid* g = g_;
        // The editor is the context object of the connection, so the handler goes away together
        // with it.
        QObject::connect(e->button, &QToolButton::clicked, e, [self, e, cell, field, g] {
          // The typed text goes in first; the hook then sees the row as the user left it.
          self->finish(e);
          if (cell.isValid()) g->lookup(g->viewRowData(cell.row()), field);
        });
        w = e;
        break;
      }
      default:
        w = QStyledItemDelegate::createEditor(parent, opt, idx);
        if (auto* line = qobject_cast<QLineEdit*>(w); line && c.maxLength() > 0) line->setMaxLength(c.maxLength());
      }
    }
    current_ = w;
    return w;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& idx) const override {
    // The base class deletes the editor later, not at once, so the pointer is cleared here to keep
    // cellEditor() from returning one that is already closed. The comparison protects a newer
    // editor that was opened in the meantime.
    if (current_ == editor) current_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, idx);
  }

  // An empty date, or one the field cannot read, starts at today. A combo value missing from its
  // list is put in as text if the box can be edited, otherwise nothing is chosen.
  void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
    const QVariant v = idx.data(Qt::EditRole);
    if (auto* e = dynamic_cast<TCurrencyEdit*>(editor)) {
      double d = 0;
      if (ToNumber(v, &d)) e->setValue(d); else e->clearValue();
    } else if (auto* e = dynamic_cast<TDateEdit*>(editor)) {
      if (IsEmptyValue(v) || !e->setDateText(PlainText(v))) e->setDate(QDate::currentDate());
    } else if (auto* e = dynamic_cast<TGridLookupEdit*>(editor)) {
      e->edit->setText(PlainText(v));
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
      const int i = box->findText(PlainText(v));
      if (i >= 0) box->setCurrentIndex(i);
      else if (box->isEditable()) box->setEditText(PlainText(v));
      else box->setCurrentIndex(-1);
    } else {
      QStyledItemDelegate::setEditorData(editor, idx);
    }
  }

  // All branches write through model->setData(), so rounding, list checks and the form's veto
  // apply to each editor alike. An empty number field passes an invalid variant, which clears the
  // cell instead of storing 0.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& idx) const override {
    if (auto* e = dynamic_cast<TCurrencyEdit*>(editor)) {
      model->setData(idx, e->isEmpty() ? QVariant() : QVariant(e->value()), Qt::EditRole);
    } else if (auto* e = dynamic_cast<TDateEdit*>(editor)) {
      model->setData(idx, e->dateText(), Qt::EditRole);
    } else if (auto* e = dynamic_cast<TGridLookupEdit*>(editor)) {
      model->setData(idx, e->edit->text(), Qt::EditRole);
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
      model->setData(idx, box->currentText(), Qt::EditRole);
    } else {
      QStyledItemDelegate::setModelData(editor, model, idx);
    }
  }

private:
  TDataGrid* g_;
  // Mutable because Qt's createEditor() and destroyEditor() are const; a QPointer so that it turns
  // null by itself if the widget is deleted by another route.
  mutable QPointer<QWidget> current_;
};

// ------------------------------------------------------------------ table view

// The table itself; a group header row is painted across the whole width of the grid so
// that its text is not cut at the first column's edge.
class TGridTable : public QTableView {
public:
  TGridTable(TDataGrid* g) : QTableView(g), g_(g) {}

  // edit() is protected in the view, so the grid reaches it through here. AllEditTriggers forces
  // the editor open whatever triggers the view is set to react to.
  bool startEdit(const QModelIndex& idx) { return edit(idx, QAbstractItemView::AllEditTriggers, nullptr); }

protected:
  // The grid's hooks get Enter and Delete first, and a key they decline takes the table's usual
  // path. The keypad modifier is masked out because Enter on the numeric keypad carries it; with
  // Ctrl, Shift or Alt the hooks are not asked.
  void keyPressEvent(QKeyEvent* e) override {
    // Not while a cell is edited: there Enter commits and Delete deletes text.
    if (state() != QAbstractItemView::EditingState && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && g_->keyPressed(e->key())) {
      e->accept();
      return;
    }
    QTableView::keyPressEvent(e);
  }

  // The normal cells are painted first and the group headers drawn over them, limited to the rows
  // in sight. rowAt() gives -1 below the last row, which is then replaced by the last row of the
  // model; with no rows that is -1 again and the loop does not run.
  void paintEvent(QPaintEvent* e) override {
    QTableView::paintEvent(e);
    if (g_->groupCount() == 0) return;
    QPainter p(viewport());
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) last = model()->rowCount() - 1;
    const int curRow = currentIndex().isValid() ? currentIndex().row() : -1;
    // The band ends where the columns end, if that is before the viewport's edge: columns 500 px
    // wide in total and scrolled by 120 leave 380.
    const int width = std::min(viewport()->width(),
                               horizontalHeader()->length() - horizontalHeader()->offset());
    for (int r = first; r <= last; ++r) {
      if (g_->viewRowKind(r) != TDataGrid::RowKind::GroupHeader) continue;
      const QRect row(0, rowViewportPosition(r), width, rowHeight(r));
      const bool current = r == curRow;
      p.fillRect(row.adjusted(0, 0, 0, -1), current ? palette().highlight() : QBrush(QColor(0xE4, 0xEA, 0xF2)));
      p.setPen(palette().color(QPalette::Mid));
      p.drawLine(row.bottomLeft(), row.bottomRight());
      QFont f = font();
      f.setBold(true);
      p.setFont(f);
      p.setPen(palette().color(current ? QPalette::HighlightedText : QPalette::Text));
      const QString text = g_->groupHeaderText(g_->viewRowGroup(r));
      p.drawText(row.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  }

private:
  TDataGrid* g_;
};

// ------------------------------------------------------------------ footer row

class TGridFooter : public QWidget {
public:
  explicit TGridFooter(TDataGrid* g) : QWidget(g), g_(g) {
    setFixedHeight(fontMetrics().height() + 8);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QHeaderView* h = g_->header();
    // The left edge of the table's viewport in footer coordinates. Adding the header's section
    // positions to it keeps each total under its column, also when the table is scrolled sideways;
    // the grid's constructor repaints the footer on scrolling, moving and resizing for that
    // purpose.
    const int offset = g_->view()->viewport()->mapTo(g_, QPoint(0, 0)).x() - x();
    const int right = offset + g_->view()->viewport()->width();
    p.setClipRect(QRect(offset, 0, right - offset, height()));
    for (int i = 0; i < g_->columnCount(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const int x0 = offset + h->sectionViewportPosition(i);
      const int w = h->sectionSize(i);
      if (x0 + w < offset || x0 > right) continue;
      const QRect cell(x0, 1, w - 1, height() - 3);
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(cell);
      const TGridColumn& c = g_->column(i);
      const QString text = g_->footerText(c.fieldName());
      if (text.isEmpty()) continue;
      p.setPen(palette().color(QPalette::WindowText));
      const QRect inner = cell.adjusted(4, 0, -4, 0);
      const SummaryKind sk = c.summary().kind();
      // Sums, averages and extremes stand on the right like figures; a count or a bare label
      // stands on the left unless its column is numeric.
      const bool alignRight = (sk != SummaryKind::Count && sk != SummaryKind::Label) || c.isNumeric();
      p.drawText(inner, (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                 p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
  }

private:
  TDataGrid* g_;
};

// ------------------------------------------------------------------ summary / column

void TGridSummary::setKind(SummaryKind k) {
  // footerChanged() drops the cached totals and also redraws the group subtotals, since both are
  // made from the same summary settings.
  kind_ = k;
  grid_->fitStale_ = true;
  grid_->footerChanged();
}

void TGridSummary::setPrefix(const QString& p) {
  prefix_ = p;
  grid_->footerChanged();
}

void TGridSummary::setField(const QString& field) {
  field_ = field;
  grid_->footerChanged();
}

void TGridSummary::setDisplayFormat(const QString& format) {
  format_ = format;
  grid_->fitStale_ = true;
  grid_->footerChanged();
}

TGridColumn::TGridColumn(TDataGrid* grid, int index, const QString& field, const QString& caption, int width)
    : grid_(grid), index_(index), field_(field), caption_(caption.isEmpty() ? field : caption),
      width_(width > 0 ? width : 80), summary_(grid) {}

void TGridColumn::setCaption(const QString& c) {
  caption_ = c;
  grid_->model_->captionChanged(index_);
}

void TGridColumn::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  grid_->applyHeader();
}

// The width is a lower bound while columns are not stretched: applyHeader() may make the column
// wider for its caption or its figures. Zero and negative widths are ignored.
void TGridColumn::setWidth(int w) {
  if (w <= 0) return;
  width_ = w;
  grid_->applyHeader();
}

// The position counts hidden columns too. order_ holds column indexes from left to right, while a
// column's own index stays the same when it is moved.
int TGridColumn::visualIndex() const {
  const auto& o = grid_->order_;
  return int(std::find(o.begin(), o.end(), index_) - o.begin());
}

// The column is taken out before the position is clamped and used, so the position refers to the
// final order. Moving column 0 to position 2 in 0,1,2,3 gives 1,2,0,3; a position past the end
// puts it last.
void TGridColumn::setVisualIndex(int pos) {
  auto& o = grid_->order_;
  o.erase(std::find(o.begin(), o.end(), index_));
  pos = std::clamp(pos, 0, int(o.size()));
  o.insert(o.begin() + pos, index_);
  grid_->applyHeader();
}

void TGridColumn::setDisplayFormat(const QString& format) {
  format_ = format;
  grid_->fitStale_ = true;
  grid_->model_->everythingChanged();
}

void TGridColumn::setDecimalPlaces(int places) {
  decimals_ = places;
  grid_->fitStale_ = true;
  grid_->model_->everythingChanged();
}

void TGridColumn::setMaxLength(int length) { maxLength_ = length; }

// The flag does three things at once: it makes the column numeric for alignment and fitting,
// selects the number field as editor and has typed values converted to rounded numbers.
void TGridColumn::useCurrencyEditProperties() {
  currency_ = true;
  grid_->fitStale_ = true;
  grid_->model_->everythingChanged();
}

void TGridColumn::useNumberEditor(int decimals) {
  editor_ = GridEditor::Number;
  decimals_ = decimals;
  useCurrencyEditProperties();
}

void TGridColumn::useComboEditor(const QStringList& items, bool editable) {
  editor_ = GridEditor::Combo;
  comboItems_ = items;
  comboEditable_ = editable;
}

void TGridColumn::useDateEditor() { editor_ = GridEditor::Date; }

void TGridColumn::useLookupEditor(std::function<void(int)> onLookup) {
  editor_ = GridEditor::Lookup;
  onLookup_ = std::move(onLookup);
}

// Decided by the column's settings, not by its data. A column with just a display format is
// numeric on screen but is still edited with the editor it was given.
bool TGridColumn::isNumeric() const { return currency_ || !format_.isEmpty(); }

QString TGridColumn::displayText(const QVariant& v) const {
  if (IsEmptyValue(v)) return {};
  double d = 0;
  // The check mark wins over formats. "0", "0.0" and "False" show nothing, while any other text
  // that is not a number, such as "yes", shows the mark.
  if (checkMark_) {
    // Yes/no values: a mark for yes, nothing for no ("0", "False" and empty are no).
    const QString t = v.toString().trimmed();
    const bool yes = ToNumber(v, &d) ? d != 0 : !(t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    return yes ? QStringLiteral("√") : QString();
  }
  // A display format takes precedence over the decimal places, which here count only in a currency
  // column. Text that is no number falls through and is shown as it stands, so bad data in an
  // amount column stays visible.
  if (isNumeric() && ToNumber(v, &d)) {
    if (!format_.isEmpty()) return FormatFloat(format_, d);
    if (decimals_ >= 0) return QString::number(RoundPlaces(d, decimals_), 'f', decimals_);
    return PlainNumber(d);
  }
  return PlainText(v);
}

// ------------------------------------------------------------------ grid

TDataGrid::TDataGrid(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  view_ = new TGridTable(this);
  // The model must be set before the signals are connected further down, because the view's
  // selection model comes into being with it.
  model_ = new TGridModel(this);
  view_->setModel(model_);
  delegate_ = new TGridDelegate(this);
  view_->setItemDelegate(delegate_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setAlternatingRowColors(true);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->setWordWrap(false);
  QHeaderView* h = view_->horizontalHeader();
  h->setSectionsMovable(true);
  h->setSectionsClickable(true);
  h->setSortIndicatorShown(true);
  // Section -1 means no arrow: the rows start in data order.
  h->setSortIndicator(-1, Qt::AscendingOrder);
  h->setHighlightSections(false);
  h->setSectionResizeMode(QHeaderView::Interactive);
  footer_ = new TGridFooter(this);
  lay->addWidget(view_, 1);
  lay->addWidget(footer_);

  QObject::connect(h, &QHeaderView::sectionMoved, this, [this](int, int, int) {
    if (!applying_) readOrderFromHeader();
    footer_->update();
  });
  // Only widths dragged by the user are remembered. Resizing by applyHeader() is recognised by
  // applying_, stretching by autoWidth_, and a hidden section, which reports size 0, is left out
  // so that it gets its old width back when shown.
  QObject::connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    if (!applying_ && !autoWidth_ && size > 0 && logical < columnCount() &&
        !header()->isSectionHidden(logical)) {
      columns_[logical]->width_ = size;
      columns_[logical]->fit_ = 0;  // the user's width holds until the next load
    }
    footer_->update();
  });
  // A second click on the sorted column turns the direction round; a click on another one starts
  // ascending.
  QObject::connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
    if (applying_ || logical < 0 || logical >= columnCount()) return;
    const QString f = columns_[logical]->fieldName();
    if (f.compare(sortField_, Qt::CaseInsensitive) == 0)
      sortBy(f, sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
      sortBy(f, Qt::AscendingOrder);
  });
  QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                   [this](int) { footer_->update(); });
  // Compares data rows, not view rows, so the form hears nothing when the same record merely moves
  // to another line. A group row counts as no row and reports -1.
  QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex&, const QModelIndex&) {
                     if (applying_) return;
                     const int r = currentRow();
                     if (r == lastCurrent_) return;
                     lastCurrent_ = r;
                     if (onCurrentRowChanged) onCurrentRowChanged(r);
                   });
  QObject::connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& idx) {
    const int r = viewRowData(idx.row());
    if (r >= 0 && onDoubleClick) onDoubleClick(r);
  });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { contextMenuAt(pos); });
  // Starting with an empty source means source_ is set from here on, and rowCount() and value()
  // can use it without a null test.
  setSourceKeepingColumns(std::make_shared<TGridRows>(QStringList(), std::vector<QVariantList>()));
}

TDataGrid::~TDataGrid() {
  // The view goes first, while the columns and rows it reads are still here, and without
  // telling the form about a current row that changes only because the grid goes away.
  applying_ = true;
  onCurrentRowChanged = nullptr;
  // Left to the base class, the view would be deleted as a child widget after the grid's own
  // members had already been destroyed.
  delete view_;
  view_ = nullptr;
}

QHeaderView* TDataGrid::header() const { return view_->horizontalHeader(); }

// The columns are held by pointer, so the returned reference stays good while further columns are
// added, up to clearColumns(). Columns added before the first load also keep setSource() from
// making one for each field.
TGridColumn& TDataGrid::addColumn(const QString& field, const QString& caption, int width) {
  columns_.push_back(std::unique_ptr<TGridColumn>(
      new TGridColumn(this, int(columns_.size()), field, caption, width)));
  order_.push_back(int(columns_.size()) - 1);
  columnsChanged();
  return *columns_.back();
}

TGridColumn* TDataGrid::columnByField(const QString& field) {
  for (auto& c : columns_)
    if (c->field_.compare(field, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

const TGridColumn* TDataGrid::columnByField(const QString& field) const {
  return const_cast<TDataGrid*>(this)->columnByField(field);
}

std::vector<TGridColumn*> TDataGrid::columnsInOrder() const {
  std::vector<TGridColumn*> out;
  for (int i : order_) out.push_back(columns_[i].get());
  return out;
}

std::vector<TGridColumn*> TDataGrid::visibleColumns() const {
  std::vector<TGridColumn*> out;
  for (int i : order_)
    if (columns_[i]->visible_) out.push_back(columns_[i].get());
  return out;
}

void TDataGrid::clearColumns() {
  columns_.clear();
  order_.clear();
  columnsChanged();
}

void TDataGrid::setAutoColumnWidth(bool on) {
  // Switching stretching off keeps the widths the user sees (once the grid is on screen).
  if (autoWidth_ && !on && view_->isVisible())
    for (int i = 0; i < std::min(columnCount(), header()->count()); ++i)
      if (!header()->isSectionHidden(i) && header()->sectionSize(i) > 0)
        columns_[i]->width_ = header()->sectionSize(i);
  autoWidth_ = on;
  header()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
  applyHeader();
}

// Looks up each column's field once, so painting a cell needs no search by name; a field the
// source lacks is kept as -1 and shows empty cells. This has to happen before rebuild(), and again
// whenever the fields or the columns change.
void TDataGrid::columnsChanged() {
  fieldOfColumn_.clear();
  for (auto& c : columns_) fieldOfColumn_.push_back(fieldIndex(c->field_));
  fitStale_ = true;  // new rows or columns: the numeric columns are measured again
  rebuild();
}

void TDataGrid::setData(const QStringList& fields, std::vector<QVariantList> rows) {
  setSource(std::make_shared<TGridRows>(fields, std::move(rows)));
}

void TDataGrid::setSource(std::shared_ptr<const TGridSource> source) {
  if (!source) source = std::make_shared<TGridRows>(QStringList(), std::vector<QVariantList>());
  if (columns_.empty()) {
    for (const QString& f : source->fields()) {
      columns_.push_back(std::unique_ptr<TGridColumn>(new TGridColumn(this, int(columns_.size()), f, f, 80)));
      order_.push_back(int(columns_.size()) - 1);
    }
  }
  // New data: the focus goes to the first row shown.
  lastCurrent_ = -1;
  applying_ = true;
  setSourceKeepingColumns(std::move(source));
  applying_ = false;
  setCurrentRow(shown_.empty() ? -1 : shown_.front());
}

// Drops the row map and the edited copies, so changes made in the grid are gone with the old
// source. Sort field, filter and grouping stay and are applied to the new rows. fields_ must be
// set before columnsChanged(), which searches it.
void TDataGrid::setSourceKeepingColumns(std::shared_ptr<const TGridSource> source) {
  source_ = std::move(source);
  fields_ = source_->fields();
  detached_ = false;
  rowMap_.clear();
  rowMap_.shrink_to_fit();
  ownRows_.clear();
  columnsChanged();
}

void TDataGrid::clearData() { setData(fields_, {}); }

int TDataGrid::fieldIndex(const QString& field) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TDataGrid::rowCount() const { return detached_ ? int(rowMap_.size()) : source_->rowCount(); }

// Once detached, rowMap_ says where each row lives: zero or more is a source row, a negative
// number m is the copy ownRows_[-1 - m], so -1 means copy 0 and -3 means copy 2. Rows and fields
// out of range read as empty.
QVariant TDataGrid::value(int row, int fi) const {
  if (row < 0 || row >= rowCount() || fi < 0) return {};
  if (!detached_) return source_->value(row, fi);
  const int m = rowMap_[row];
  return m >= 0 ? source_->value(m, fi) : ownRows_[-1 - m].value(fi);
}

QVariant TDataGrid::value(int row, const QString& field) const { return value(row, fieldIndex(field)); }

// An unchanged grid asks the source for the number directly; after detaching, a row may be one of
// the grid's own copies and goes through value().
bool TDataGrid::number(int row, int fi, double* out) const {
  if (row < 0 || row >= rowCount() || fi < 0) return false;
  if (!detached_) return source_->number(row, fi, out);
  return ToNumber(value(row, fi), out);
}

// Called before the first change to the rows. It builds a one-to-one map and copies no cells, so
// editing one cell of a large result costs one integer per row plus the single row copied by
// ownRow().
void TDataGrid::detachRows() {
  if (detached_) return;
  const int n = source_->rowCount();
  rowMap_.resize(n);
  for (int r = 0; r < n; ++r) rowMap_[r] = r;
  detached_ = true;
}

// Copies a source row the first time it is written to and points the map at the copy: the first
// copy gets -1, the second -2. Use the returned reference at once, before another row is copied.
QVariantList& TDataGrid::ownRow(int row) {
  detachRows();
  int& m = rowMap_[row];
  if (m >= 0) {
    QVariantList copy;
    copy.reserve(fields_.size());
    for (int f = 0; f < fields_.size(); ++f) copy << source_->value(m, f);
    ownRows_.push_back(std::move(copy));
    m = -int(ownRows_.size());
  }
  return ownRows_[-1 - m];
}

// The value is stored and repainted, but the rows are not filtered, sorted or grouped again, so an
// edited row keeps its place until the next rebuild. The row in the error text counts from 1.
void TDataGrid::setValue(int row, const QString& field, const QVariant& v) {
  const int fi = fieldIndex(field);
  if (fi < 0) throw AppError(QStringLiteral("列表中没有字段“%1”。").arg(field));
  if (row < 0 || row >= rowCount()) throw AppError(QStringLiteral("列表中没有第 %1 行。").arg(row + 1));
  QVariantList& r = ownRow(row);
  while (r.size() <= fi) r.append(QVariant());
  r[fi] = v;
  footerValid_ = false;
  model_->everythingChanged();
  footer_->update();
}

// A position out of range appends the row. Values are matched to the fields by name without regard
// to case; fields that were not given stay empty.
int TDataGrid::insertRow(int before, const QVariantMap& values) {
  const int n = rowCount();
  if (before < 0 || before > n) before = n;
  detachRows();
  QVariantList row;
  row.reserve(fields_.size());
  for (const QString& f : fields_) {
    QVariant v;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
      if (it.key().compare(f, Qt::CaseInsensitive) == 0) v = it.value();
    row << v;
  }
  ownRows_.push_back(std::move(row));
  rowMap_.insert(rowMap_.begin() + before, -int(ownRows_.size()));
  // Rows after the new one move down by one; the current row follows its data.
  if (lastCurrent_ >= before) ++lastCurrent_;
  rebuild();
  setCurrentRow(before);
  bool kept = false;
  try {
    // The form sees the new row already in place and current, and may still turn it down.
    // Returning false takes the row out again and gives -1; throwing takes it out and passes the
    // exception on.
    kept = !onRowInserted || onRowInserted(before);
  } catch (...) {
    rowMap_.erase(rowMap_.begin() + before);
    ownRows_.pop_back();
    lastCurrent_ = -1;
    rebuild();
    setCurrentRow(std::min(before, rowCount() - 1));
    throw;
  }
  if (kept) return before;
  rowMap_.erase(rowMap_.begin() + before);
  ownRows_.pop_back();
  // Row numbers have just shifted back, so the remembered one no longer names the same record.
  // Forgetting it lets setCurrentRow() report the row that takes its place, or clear the focus if
  // none is left.
  lastCurrent_ = -1;
  rebuild();
  setCurrentRow(std::min(before, rowCount() - 1));
  return -1;
}

// The list may be unsorted and hold duplicates or rows that don't exist. It is cleaned first, so
// the hook gets valid numbers in ascending order, and the steps below depend on that order.
// Returns false if nothing is left to delete or the hook refuses.
bool TDataGrid::deleteRows(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= rowCount(); }),
             rows.end());
  if (rows.empty()) return false;
  if (onRowsDeleting && !onRowsDeleting(rows)) return false;
  // The row shown after the last deleted one takes the focus (else the one before).
  const int lastView = viewRowOf(rows.back());
  int next = -1;
  // The searches walk the view rows, so the neighbour is the one on screen, not the next number.
  // Group headers and footers give -1 and are passed over.
  for (int v = lastView + 1; v < viewRowCount() && next < 0; ++v)
    if (viewRowData(v) >= 0 && !std::binary_search(rows.begin(), rows.end(), viewRowData(v))) next = viewRowData(v);
  for (int v = viewRowOf(rows.front()) - 1; v >= 0 && next < 0; --v)
    if (viewRowData(v) >= 0 && !std::binary_search(rows.begin(), rows.end(), viewRowData(v))) next = viewRowData(v);
  detachRows();
  // Erasing from the back keeps the smaller row numbers correct while the loop runs. Copies of
  // deleted rows stay in ownRows_, because removing one would shift the places that other entries
  // of the map point to.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) rowMap_.erase(rowMap_.begin() + *it);
  // The chosen row moves up by the number of deleted rows before it: after deleting rows 2 and 5,
  // row 6 becomes row 4.
  if (next >= 0) next -= int(std::lower_bound(rows.begin(), rows.end(), next) - rows.begin());
  lastCurrent_ = -1;
  applying_ = true;
  rebuild();
  applying_ = false;
  setCurrentRow(next);
  return true;
}

// Without a selection the current row is meant. On a group row that is -1, and deleteRows() gets
// an empty list and returns false.
bool TDataGrid::deleteSelectedRows() {
  std::vector<int> rows = selectedRows();
  if (rows.empty() && currentRow() >= 0) rows.push_back(currentRow());
  return deleteRows(std::move(rows));
}

void TDataGrid::setMultiSelect(bool on) {
  view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TDataGrid::multiSelect() const {
  return view_->selectionMode() == QAbstractItemView::ExtendedSelection ||
         view_->selectionMode() == QAbstractItemView::MultiSelection;
}

// Gives data row numbers in the order seen on screen, which under a sort or grouping need not be
// ascending. Group rows are left out even if selected.
std::vector<int> TDataGrid::selectedRows() const {
  std::vector<int> viewRows;
  for (const QModelIndex& i : view_->selectionModel()->selectedRows()) viewRows.push_back(i.row());
  std::sort(viewRows.begin(), viewRows.end());
  std::vector<int> out;
  for (int v : viewRows)
    if (viewRowData(v) >= 0) out.push_back(viewRowData(v));
  return out;
}

// Replaces the previous selection. Rows hidden by the filter are skipped, and the current row is
// not moved.
void TDataGrid::selectRows(const std::vector<int>& rows) {
  QItemSelection sel;
  for (int r : rows) {
    const int v = viewRowOf(r);
    if (v >= 0) sel.select(model_->index(v, 0), model_->index(v, std::max(0, columnCount() - 1)));
  }
  view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDataGrid::clearSelection() { view_->selectionModel()->clearSelection(); }

QModelIndex TDataGrid::cellIndex(int row, const QString& field) const {
  const TGridColumn* c = columnByField(field);
  const int v = viewRowOf(row);
  return c && v >= 0 ? model_->index(v, c->index_) : QModelIndex();
}

// Fails for a row that is filtered out, an unknown column or a cell the flags don't allow to edit.
// An editor still open elsewhere is committed first, so its text is not lost.
bool TDataGrid::editCell(int row, const QString& field) {
  const QModelIndex idx = cellIndex(row, field);
  if (!idx.isValid() || !(model_->flags(idx) & Qt::ItemIsEditable)) return false;
  if (QWidget* open = cellEditor()) delegate_->finish(open);
  // Editing a cell keeps the rows the user selected.
  view_->selectionModel()->setCurrentIndex(
      idx, multiSelect() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return static_cast<TGridTable*>(view_)->startEdit(idx);
}

QWidget* TDataGrid::cellEditor() const { return delegate_->current(); }

void TDataGrid::commitCellEditor() {
  if (QWidget* e = cellEditor()) delegate_->finish(e);
}

// The button of the lookup editor ends up here. A group row arrives as -1 and is refused, as is a
// column without a lookup hook.
bool TDataGrid::lookup(int row, const QString& field) {
  const TGridColumn* c = columnByField(field);
  if (!c || !c->onLookup_ || row < 0 || row >= rowCount()) return false;
  c->onLookup_(row);
  return true;
}

// True tells the table that the key has been used up. The hooks can receive -1 when no data row is
// current.
bool TDataGrid::keyPressed(int key) {
  switch (key) {
  case Qt::Key_Return: case Qt::Key_Enter:
    return onEnterKey && onEnterKey(currentRow());
  case Qt::Key_Delete:
    return onDeleteKey && onDeleteKey(currentRow());
  default:
    return false;
  }
}

void TDataGrid::setLayoutName(const QString& name, const QString& folder) {
  layoutName_ = name;
  layoutFolder_ = folder;
}

void TDataGrid::loadLayout() {
  if (!layoutName_.isEmpty()) LoadGridLayout(layoutName_, *this, layoutFolder_);
}

// The form's own entries come first, and the separator is added only if there are some. The row is
// -1 for a click below the rows or on a group row. Without a layout name there is no layout entry,
// and contextMenuAt() opens no menu if nothing was added.
void TDataGrid::buildContextMenu(QMenu& menu, int row) {
  if (onContextMenu) onContextMenu(menu, row);
  if (layoutName_.isEmpty()) return;
  if (!menu.isEmpty()) menu.addSeparator();
  QAction* a = menu.addAction(GridLayoutMenuCaption());
  QObject::connect(a, &QAction::triggered, this,
                   [this] { GridLayoutMenuChosen(layoutName_, *this, layoutFolder_); });
}

void TDataGrid::contextMenuAt(const QPoint& pos) {
  const QModelIndex idx = view_->indexAt(pos);
  QMenu menu(this);
  buildContextMenu(menu, idx.isValid() ? viewRowData(idx.row()) : -1);
  if (!menu.isEmpty()) menu.exec(view_->viewport()->mapToGlobal(pos));
}

QString TDataGrid::displayText(int row, const QString& field) const {
  const TGridColumn* c = columnByField(field);
  const QVariant v = value(row, field);
  return c ? c->displayText(v) : PlainText(v);
}

// The field needs no column. A name the source does not have leaves the rows in data order.
void TDataGrid::sortBy(const QString& field, Qt::SortOrder order) {
  sortField_ = field;
  sortOrder_ = order;
  rebuild();
}

// The function is given data row numbers and runs during rebuild() only, so changed conditions or
// values take effect at the next rebuild. An empty function shows all rows.
void TDataGrid::setFilter(std::function<bool(int)> accept) {
  filter_ = std::move(accept);
  rebuild();
}

void TDataGrid::groupBy(const QString& field) {
  groupField_ = field;
  fitStale_ = true;  // the subtotal rows are measured too
  rebuild();
}

void TDataGrid::setFooterVisible(bool on) {
  footerVisible_ = on;
  footer_->setVisible(on);
}

void TDataGrid::footerChanged() {
  footerValid_ = false;
  // A total (or its prefix) named after the figures were loaded is measured too: the column
  // widens to it at once rather than at the next load.
  fitStale_ = true;
  if (!applying_) applyHeader();
  footer_->update();
  model_->everythingChanged();  // group subtotal rows
}

// Filter, sort, group and then flatten into viewRows_, in this order, since each step works on the
// result of the one before. The current data row is noted first because the model reset below
// makes the view forget it.
void TDataGrid::rebuild() {
  const int keep = lastCurrent_;
  footerValid_ = false;
  // Rows that pass the filter, in data order, then stably sorted.
  shown_.clear();
  for (int r = 0; r < rowCount(); ++r)
    if (!filter_ || filter_(r)) shown_.push_back(r);
  const int sf = fieldIndex(sortField_);
  // The values compared are read once per row, not once per comparison.
  auto keysOf = [this](int field) {
    // Indexed by data row number, so the vector has room for every row although only those shown
    // are filled in.
    std::vector<QVariant> keys(rowCount());
    for (int r : shown_) keys[r] = value(r, field);
    return keys;
  };
  if (sf >= 0) {
    const bool desc = sortOrder_ == Qt::DescendingOrder;
    const std::vector<QVariant> keys = keysOf(sf);
    std::stable_sort(shown_.begin(), shown_.end(), [&](int a, int b) {
      const int c = CompareGridValues(keys[a], keys[b]);
      // Descending order swaps the test instead of reversing the result, so rows with equal values
      // keep their data order in both directions.
      return desc ? c > 0 : c < 0;
    });
  }
  groups_.clear();
  viewRows_.clear();
  const int gf = fieldIndex(groupField_);
  if (gf >= 0) {
    // Groups in ascending order of their value; inside a group the sorted order holds.
    std::vector<int> byGroup = shown_;
    const std::vector<QVariant> keys = keysOf(gf);
    std::stable_sort(byGroup.begin(), byGroup.end(), [&](int a, int b) {
      return CompareGridValues(keys[a], keys[b]) < 0;
    });
    for (int r : byGroup) {
      const QVariant& v = keys[r];
      // After sorting, equal values are neighbours, so comparing with the last group is enough.
      // The group keeps the value of its first row as its heading.
      if (groups_.empty() || CompareGridValues(groups_.back().value, v) != 0) groups_.push_back({v, {}});
      groups_.back().rows.push_back(r);
    }
    shown_ = byGroup;
    // With rows 2 and 0 in group 0 and row 1 in group 1, the view becomes header 0, rows 2 and 0,
    // footer 0, header 1, row 1, footer 1. ref is a data row in Data entries and a group number in
    // the other two kinds.
    for (int g = 0; g < int(groups_.size()); ++g) {
      viewRows_.push_back({RowKind::GroupHeader, g});
      for (int r : groups_[g].rows) viewRows_.push_back({RowKind::Data, r});
      viewRows_.push_back({RowKind::GroupFooter, g});
    }
  } else {
    for (int r : shown_) viewRows_.push_back({RowKind::Data, r});
  }

  // A reset clears the current cell and the selection, which is not the user's doing, so the
  // handlers are muted. The old value of the flag is restored rather than set to false, because
  // setSource() and deleteRows() call this with it already set.
  const bool wasApplying = applying_;
  applying_ = true;
  model_->beginReset();
  model_->endReset();
  applying_ = wasApplying;
  applyHeader();
  // The focused row stays on the same data row while it is still shown.
  applying_ = true;
  const int vr = viewRowOf(keep);
  if (vr >= 0)
    view_->selectionModel()->setCurrentIndex(model_->index(vr, std::max(0, firstVisibleColumn())),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  applying_ = wasApplying;
  const int now = currentRow();
  // The form hears of a new current row when the old one was filtered out or replaced, with -1 if
  // there is none. During a load the caller reports it afterwards.
  if (now != lastCurrent_ && !applying_) {
    lastCurrent_ = now;
    if (onCurrentRowChanged) onCurrentRowChanged(now);
  } else {
    lastCurrent_ = now;
  }
  footer_->update();
}

// Works out for each numeric column the width its figures, group subtotals and footer total need,
// and leaves the rest at 0. applyHeader() combines the result with the set width and the caption.
void TDataGrid::fitNumericColumns() {
  fitStale_ = false;
  // A cell's text sits inside the style's margins and the grid line; a footer cell inside
  // its frame and 4 px each side.
  const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  const int cellPad = 2 * margin + 1;
  // Must match TGridFooter::paintEvent(), which insets the text by the same 4 px on each side; a
  // smaller pad here would let totals end in an ellipsis.
  const int footerPad = 2 * 4 + 2;
  const QFontMetrics cellFm(view_->font());
  QFont bold = view_->font();
  bold.setBold(true);
  const QFontMetrics boldFm(bold);
  const QFontMetrics footerFm(footer_->font());
  for (auto& cp : columns_) {
    TGridColumn& c = *cp;
    c.fit_ = 0;
    if (!c.isNumeric() || c.checkMark_) continue;
    const int f = c.index_ < int(fieldOfColumn_.size()) ? fieldOfColumn_[c.index_] : -1;
    int need = 0;
    if (f >= 0) {
      // The widest figure is the largest or the most negative one (digits are equally
      // wide and the number formats keep their decimals), so only those two are formatted:
      // a fill of many rows stays cheap. A value that is no number is measured as it shows.
      double lo = 0, hi = 0;
      bool any = false;
      // Only rows that pass the filter are measured. lo and hi start from the first number found,
      // not from 0, so a column of values between 500 and 900 measures those two.
      for (int r : shown_) {
        const QVariant v = value(r, f);
        double d = 0;
        if (ToNumber(v, &d)) {
          lo = any ? std::min(lo, d) : d;
          hi = any ? std::max(hi, d) : d;
          any = true;
        } else if (!IsEmptyValue(v)) {
          need = std::max(need, cellFm.horizontalAdvance(c.displayText(v)) + cellPad);
        }
      }
      if (any)
        for (double d : {lo, hi}) need = std::max(need, cellFm.horizontalAdvance(c.displayText(d)) + cellPad);
    }
    for (int g = 0; g < groupCount(); ++g)
      need = std::max(need, boldFm.horizontalAdvance(groupSummaryText(g, c.field_)) + cellPad);
    if (footerVisible_) need = std::max(need, footerFm.horizontalAdvance(footerText(c.field_)) + footerPad);
    c.fit_ = need;
  }
}

// Pushes visibility, widths, order and sort arrow from the columns to the header. It may run
// inside another operation, so applying_ is saved and restored; without it the header's signals
// would come back as if the user had dragged the columns.
void TDataGrid::applyHeader() {
  QHeaderView* h = header();
  const bool wasApplying = applying_;
  applying_ = true;
  if (fitStale_ && !autoWidth_) fitNumericColumns();
  // The header learns of new columns with the model reset, so its count can differ from the grid's
  // for a moment.
  const int n = std::min(columnCount(), h->count());
  for (int i = 0; i < n; ++i) {
    h->setSectionHidden(i, !columns_[i]->visible_);
    // Never narrower than its caption (a cut caption leaves the column unnamed), and a
    // numeric column never narrower than its figures: a cut amount reads as another one.
    if (!autoWidth_)
      h->resizeSection(i, columns_[i]->visible_
                              ? std::max({columns_[i]->width_, columns_[i]->fit_, h->sectionSizeHint(i)})
                              : columns_[i]->width_);
  }
  // Positions are filled from left to right, and moving a section to position v does not disturb
  // those before it. For the order 2,0,1 a single move of section 2 to the front puts the others
  // right as well.
  for (int v = 0; v < int(order_.size()) && v < h->count(); ++v) {
    const int from = h->visualIndex(order_[v]);
    if (from != v && from >= 0) h->moveSection(from, v);
  }
  // Sorting by a field that has no column works, but there is no header section to carry the
  // arrow.
  const TGridColumn* sc = sortField_.isEmpty() ? nullptr : columnByField(sortField_);
  h->setSortIndicator(sc ? sc->index_ : -1, sortOrder_);
  applying_ = wasApplying;
  footer_->update();
}

void TDataGrid::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The captions' room follows the font (a form's font size is set after its grids exist).
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
    fitStale_ = true;
    applyHeader();
  }
}

// The reverse of the moves in applyHeader(): after the user drags a column, order_ is read back so
// that later calls keep the new order.
void TDataGrid::readOrderFromHeader() {
  QHeaderView* h = header();
  order_.clear();
  for (int v = 0; v < h->count(); ++v) order_.push_back(h->logicalIndex(v));
  model_->everythingChanged();  // the group texts sit in the first column shown
}

// Gives the column's index, not its position, or -1 if all are hidden; callers that need a model
// index raise that to 0.
int TDataGrid::firstVisibleColumn() const {
  for (int i : order_)
    if (columns_[i]->visible_) return i;
  return -1;
}

int TDataGrid::viewRowData(int viewRow) const {
  if (viewRow < 0 || viewRow >= viewRowCount()) return -1;
  const ViewRow& v = viewRows_[viewRow];
  return v.kind == RowKind::Data ? v.ref : -1;
}

// Searches the view rows from the top and gives -1 for a row the filter hides. The cost grows with
// the number of rows, so keep it out of loops over all of them.
int TDataGrid::viewRowOf(int dataRow) const {
  if (dataRow < 0) return -1;
  for (int i = 0; i < viewRowCount(); ++i)
    if (viewRows_[i].kind == RowKind::Data && viewRows_[i].ref == dataRow) return i;
  return -1;
}

QString TDataGrid::groupValueText(int group) const {
  const Group& g = groups_.at(group);
  const TGridColumn* c = columnByField(groupField_);
  return c ? c->displayText(g.value) : PlainText(g.value);
}

QString TDataGrid::groupHeaderText(int group) const {
  const TGridColumn* gc = columnByField(groupField_);
  const QString cap = gc ? gc->caption_ : groupField_;
  // The number in brackets counts the group's rows after filtering.
  return QStringLiteral("%1：%2（%3）").arg(cap, groupValueText(group)).arg(groups_.at(group).rows.size());
}

int TDataGrid::viewRowGroup(int viewRow) const {
  if (viewRow < 0 || viewRow >= viewRowCount()) return -1;
  const ViewRow& v = viewRows_[viewRow];
  return v.kind == RowKind::Data ? -1 : v.ref;
}

QVariant TDataGrid::groupSummaryValue(int group, const QString& field) const {
  const TGridColumn* c = columnByField(field);
  return c ? summarize(*c, groups_.at(group).rows) : QVariant();
}

QString TDataGrid::groupSummaryText(int group, const QString& field) const {
  const TGridColumn* c = columnByField(field);
  return c ? summaryText(*c, summarize(*c, groups_.at(group).rows)) : QString();
}

QString TDataGrid::viewText(int viewRow, int column) const {
  const ViewRow& vr = viewRows_.at(viewRow);
  const TGridColumn& c = *columns_.at(column);
  switch (vr.kind) {
  case RowKind::Data:
    return c.displayText(value(vr.ref, fieldOfColumn_.at(column)));
  // The heading text sits in the first visible column alone, while TGridTable paints it over the
  // full width. In a group footer a column's own subtotal goes before the caption, which appears
  // if the first visible column has no summary.
  case RowKind::GroupHeader:
    return column == firstVisibleColumn() ? groupHeaderText(vr.ref) : QString();
  case RowKind::GroupFooter:
    if (c.summary_.kind() != SummaryKind::None) return summaryText(c, summarize(c, groups_[vr.ref].rows));
    if (column == firstVisibleColumn()) return QStringLiteral("小计");
    return {};
  }
  return {};
}

QVariant TDataGrid::summarize(const TGridColumn& c, const std::vector<int>& rows) const {
  const SummaryKind k = c.summary_.kind();
  if (k == SummaryKind::None || k == SummaryKind::Label) return {};
  // A summary can take its figures from another field than the column shows.
  const int fi = fieldIndex(c.summary_.field().isEmpty() ? c.field_ : c.summary_.field());
  // Counts filled cells, not rows: three rows with one empty cell give 2.
  if (k == SummaryKind::Count) {
    int n = 0;
    for (int r : rows)
      if (!IsEmptyValue(value(r, fi))) ++n;
    return n;
  }
  if (k == SummaryKind::Min || k == SummaryKind::Max) {
    QVariant best;
    for (int r : rows) {
      const QVariant v = value(r, fi);
      if (IsEmptyValue(v)) continue;
      if (!best.isValid()) { best = v; continue; }
      // Two texts that both read as numbers are compared as numbers here, unlike in sorting, so
      // the smallest of "9" and "10" is "9". Other values follow the sort order, and the winner is
      // returned in its original type.
      double x = 0, y = 0;
      int cmp = (ToNumber(v, &x) && ToNumber(best, &y)) ? (x < y ? -1 : (x > y ? 1 : 0))
                                                         : CompareGridValues(v, best);
      if ((k == SummaryKind::Min && cmp < 0) || (k == SummaryKind::Max && cmp > 0)) best = v;
    }
    return best;
  }
  // Cells that are no number are passed over and do not count in the average: 10, empty and 20
  // give a sum of 30 and an average of 15. With no numbers at all the sum is 0, but the average is
  // empty rather than a division by zero.
  double sum = 0;
  int n = 0;
  for (int r : rows) {
    double d = 0;
    if (number(r, fi, &d)) {
      sum += d;
      ++n;
    }
  }
  if (k == SummaryKind::Sum) return sum;
  return n > 0 ? QVariant(sum / n) : QVariant();
}

// The summary's own format comes first, then the column's format, then its decimal places. A count
// ignores the column's settings, so 12 rows in a "0.00" column read as 12. A label has no value
// and shows just its prefix, as does a total with nothing to work on.
QString TDataGrid::summaryText(const TGridColumn& c, const QVariant& v) const {
  const TGridSummary& s = c.summary_;
  if (s.kind() == SummaryKind::None) return {};
  if (!v.isValid()) return s.prefix();
  double d = 0;
  QString body;
  if (s.kind() == SummaryKind::Count) {
    body = s.displayFormat().isEmpty() ? QString::number(v.toInt()) : FormatFloat(s.displayFormat(), v.toInt());
  } else if (ToNumber(v, &d)) {
    if (!s.displayFormat().isEmpty()) body = FormatFloat(s.displayFormat(), d);
    else if (!c.format_.isEmpty()) body = FormatFloat(c.format_, d);
    else if (c.decimals_ >= 0) body = QString::number(RoundPlaces(d, c.decimals_), 'f', c.decimals_);
    else body = PlainNumber(d);
  } else {
    body = c.displayText(v);
  }
  return s.prefix() + body;
}

// Footer values are computed once per change of rows or summaries, not on every paint.
QVariant TDataGrid::footerValue(const TGridColumn& c) const {
  // All columns are computed together on the first request after a change. The size test also
  // catches a column added since then. The totals cover the rows in shown_, so filtered rows don't
  // count.
  if (!footerValid_ || int(footerValues_.size()) != columnCount()) {
    footerValues_.clear();
    for (auto& col : columns_) footerValues_.push_back(summarize(*col, shown_));
    footerValid_ = true;
  }
  return footerValues_[c.index_];
}

QVariant TDataGrid::summaryValue(const QString& field) const {
  const TGridColumn* c = columnByField(field);
  return c ? footerValue(*c) : QVariant();
}

QString TDataGrid::footerText(const QString& field) const {
  const TGridColumn* c = columnByField(field);
  return c ? summaryText(*c, footerValue(*c)) : QString();
}

int TDataGrid::currentRow() const {
  const QModelIndex idx = view_->currentIndex();
  return idx.isValid() ? viewRowData(idx.row()) : -1;
}

// A row that does not exist or is filtered out clears both the focus and the selection. The target
// is the first visible column, so scrolling does not jump to a hidden one.
void TDataGrid::setCurrentRow(int row) {
  const int vr = viewRowOf(row);
  if (vr < 0) {
    view_->selectionModel()->clearCurrentIndex();
    view_->selectionModel()->clearSelection();
  } else {
    const QModelIndex idx = model_->index(vr, std::max(0, firstVisibleColumn()));
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(idx);
  }
  // Normally the selection signal has already updated lastCurrent_ and told the form, and this
  // test then does nothing. It steps in when that signal was muted or not sent, so the form is
  // told once and not twice.
  const int now = currentRow();
  if (now != lastCurrent_) {
    lastCurrent_ = now;
    if (onCurrentRowChanged) onCurrentRowChanged(now);
  }
}

// With no current row, or on a group row, the row is -1 and the result is an empty value.
QVariant TDataGrid::currentValue(const QString& field) const { return value(currentRow(), field); }
