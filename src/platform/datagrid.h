#pragma once
// The data grid every list form uses: a table over a static result (field names and rows
// of values), with column captions, number formats, visibility, widths and order, footer
// totals, grouping by one column with group subtotals, sorting, a filter, the current row
// and editable cells for the grids that take input. The grid reads the result in place
// (a TGridSource it shares with whoever made it); a row the grid changes or inserts is
// kept by the grid itself. The form refills it when its query changes.
//
// Entry grids add per-column editors (number, combo, date, lookup button), several selected
// rows, inserted and deleted rows, key and context-menu hooks. The grid never writes to the
// database: the form's hooks do, and a hook that refuses (or throws) leaves the grid as it
// was.
//
// Columns and fields: a column shows the field of the same name (letter case ignored).
// A grid without designed columns gets one visible column per field when data is set.
// A field without a column stays readable through value() but is not shown.
#include "platform/numfmt.h"

#include <QStringList>
#include <QVariant>
#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QTableView;
class QHeaderView;
class TDataGrid;
class TGridModel;
class TGridFooter;
class TGridDelegate;
class TGridTable;

// A result the grid reads in place: field names and rows of values. Row and field indexes
// count from 0; a value outside the row reads as an invalid QVariant.
class TGridSource {
public:
  virtual ~TGridSource() = default;
  virtual const QStringList& fields() const = 0;
  virtual int rowCount() const = 0;
  virtual QVariant value(int row, int field) const = 0;
  // The cell as a number, as GridValueToNumber reads its value (false when it is none): what a
  // footer sums. A source that keeps its numbers unboxed answers without making a value.
  virtual bool number(int row, int field, double* out) const;
};

// The plain source: rows handed over (moved, not copied) to the grid.
class TGridRows : public TGridSource {
public:
  TGridRows(QStringList fields, std::vector<QVariantList> rows)
      : fields_(std::move(fields)), rows_(std::move(rows)) {}
  const QStringList& fields() const override { return fields_; }
  int rowCount() const override { return int(rows_.size()); }
  QVariant value(int row, int field) const override {
    return row >= 0 && row < int(rows_.size()) ? rows_[row].value(field) : QVariant();
  }

private:
  QStringList fields_;
  std::vector<QVariantList> rows_;
};

// How a cell of a column is edited (when the column is open for input).
enum class GridEditor { Text, Number, Combo, Date, Lookup };

// Label shows only the summary's prefix: a caption cell of the footer (e.g. "记录数：" beside
// the count of the next column).
enum class SummaryKind { None, Sum, Count, Average, Min, Max, Label };

// The footer summary of one column (also used for its group subtotals). Its display
// format is a float format ("#,0.00;-#,0.00"); an empty one uses the column's.
class TGridSummary : public NumberFormatTarget {
public:
  SummaryKind kind() const { return kind_; }
  void setKind(SummaryKind k);
  // Text put before the formatted value, e.g. "合计人数：".
  const QString& prefix() const { return prefix_; }
  void setPrefix(const QString& p);
  // The field the summary reads, when it is not the column's own: a column that shows every
  // amount as a positive figure can total the signed amounts held in another field.
  const QString& field() const { return field_; }
  void setField(const QString& field);

  void setDisplayFormat(const QString& format) override;
  void setDecimalPlaces(int) override {}    // a summary shows what its format says
  void setMaxLength(int) override {}
  void useCurrencyEditProperties() override {}
  const QString& displayFormat() const { return format_; }

private:
  friend class TGridColumn;
  explicit TGridSummary(TDataGrid* grid) : grid_(grid) {}
  TDataGrid* grid_;
  SummaryKind kind_ = SummaryKind::None;
  QString prefix_;
  QString format_;
  QString field_;
};

// One column of a grid. Number formats are applied through NumberFormatTarget.
class TGridColumn : public NumberFormatTarget {
public:
  const QString& fieldName() const { return field_; }
  int index() const { return index_; }  // position among the grid's columns (not the visual one)

  const QString& caption() const { return caption_; }
  void setCaption(const QString& c);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  // Width in pixels as last set or dragged (kept while the column is hidden). A numeric
  // column shows wider when its widest shown value or its total needs more: loading rows
  // widens it (never narrows it below this width); dragging it narrower holds until the next
  // load.
  int width() const { return width_; }
  void setWidth(int w);
  // Position among the grid's columns as shown (hidden columns keep a position too).
  int visualIndex() const;
  void setVisualIndex(int pos);

  // Number display. A column switched to currency-edit properties shows numbers right
  // aligned through its display format and edits them with a TCurrencyEdit limited to its
  // decimal places.
  void setDisplayFormat(const QString& format) override;
  void setDecimalPlaces(int places) override;
  void setMaxLength(int length) override;
  void useCurrencyEditProperties() override;
  const QString& displayFormat() const { return format_; }
  int decimalPlaces() const { return decimals_; }  // -1 when not set
  int maxLength() const { return maxLength_; }      // 0 when not set
  bool isCurrency() const { return currency_; }

  // A yes/no column: a check mark for yes, an empty cell for no, never the raw 0 or 1.
  void useCheckMark() { checkMark_ = true; }
  bool isCheckMark() const { return checkMark_; }

  // Cells are read-only unless the form opens the column for input.
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r) { readOnly_ = r; }

  // ---- Editors (they take effect once the column is open for input)
  GridEditor editor() const { return editor_; }
  // A number field limited to the decimals (the currency-edit properties); a typed text that
  // is no number is refused, the value is rounded half away from zero.
  void useNumberEditor(int decimals);
  // A drop-down of the items; unless editable, a value outside the items is refused.
  void useComboEditor(const QStringList& items, bool editable = false);
  const QStringList& comboItems() const { return comboItems_; }
  bool comboEditable() const { return comboEditable_; }
  // A date field; values are kept as "yyyy-MM-dd" and a text that is no date is refused.
  void useDateEditor();
  // A text field with a button that calls the hook with the cell's data row (the form opens
  // its picker there and sets the row's values with TDataGrid::setValue).
  void useLookupEditor(std::function<void(int row)> onLookup);
  bool hasLookup() const { return bool(onLookup_); }

  // The first footer summary of the column.
  TGridSummary& summary() { return summary_; }
  const TGridSummary& summary() const { return summary_; }

  // The text a cell of this column shows for a value.
  QString displayText(const QVariant& v) const;
  bool isNumeric() const;  // right-aligned; exported as numbers

private:
  friend class TDataGrid;
  TGridColumn(TDataGrid* grid, int index, const QString& field, const QString& caption, int width);
  TDataGrid* grid_;
  int index_;
  QString field_;
  QString caption_;
  int width_;
  int fit_ = 0;  // room its widest number and its total need after the last load; 0 after a drag
  bool visible_ = true;
  QString format_;
  int decimals_ = -1;
  int maxLength_ = 0;
  bool currency_ = false;
  bool checkMark_ = false;
  bool readOnly_ = true;
  GridEditor editor_ = GridEditor::Text;
  QStringList comboItems_;
  bool comboEditable_ = false;
  std::function<void(int)> onLookup_;
  TGridSummary summary_;
};

class TDataGrid : public QWidget {
public:
  explicit TDataGrid(QWidget* parent = nullptr);
  ~TDataGrid() override;

  // ---- Columns
  TGridColumn& addColumn(const QString& field, const QString& caption = {}, int width = 80);
  int columnCount() const { return int(columns_.size()); }
  TGridColumn& column(int index) { return *columns_.at(index); }
  const TGridColumn& column(int index) const { return *columns_.at(index); }
  TGridColumn* columnByField(const QString& field);  // nullptr when none
  const TGridColumn* columnByField(const QString& field) const;
  // Every column in the order shown (hidden ones included), and the visible ones only.
  std::vector<TGridColumn*> columnsInOrder() const;
  std::vector<TGridColumn*> visibleColumns() const;
  void clearColumns();

  // Columns stretch to fill the grid's width (on) or keep their own widths (off).
  bool autoColumnWidth() const { return autoWidth_; }
  void setAutoColumnWidth(bool on);

  // ---- Data
  // Shows a result read in place; the grid keeps a share of it.
  void setSource(std::shared_ptr<const TGridSource> source);
  // Shows rows handed over to the grid (pass them with std::move to avoid a copy).
  void setData(const QStringList& fields, std::vector<QVariantList> rows);
  void clearData();
  const QStringList& fields() const { return fields_; }
  int fieldIndex(const QString& field) const;  // -1 when absent; letter case ignored
  int rowCount() const;  // every row, shown or filtered out
  QVariant value(int row, const QString& field) const;
  QVariant value(int row, int fieldIndex) const;
  // Changes one value (an edited cell, a recomputed amount); footers follow. The result the
  // grid reads stays as it was: the changed row is kept by the grid.
  void setValue(int row, const QString& field, const QVariant& v);
  QString displayText(int row, const QString& field) const;

  // ---- Rows of an entry grid
  // Inserts a row before data row `before` (-1 or rowCount() appends) with the given values
  // (by field name; other fields empty), makes it current, then calls onRowInserted. When
  // that hook refuses or throws, the row is taken out again (and the exception passed on).
  // Returns the new row, -1 when refused.
  int insertRow(int before = -1, const QVariantMap& values = {});
  // Deletes the data rows after onRowsDeleting agreed (no hook: always); the row after the
  // last deleted one becomes current. False when refused or when no row was named.
  bool deleteRows(std::vector<int> rows);
  bool deleteSelectedRows();  // the selected rows, else the current one

  // ---- Order, filter, grouping
  // Sorts by a field ("" restores the order of the data); rows of equal value keep theirs.
  void sortBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
  const QString& sortField() const { return sortField_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }
  // Shows only the rows the predicate accepts (none = every row); footers count shown rows.
  void setFilter(std::function<bool(int row)> accept);
  // Groups the shown rows by a field ("" = no grouping): a header row per group, its
  // rows, then a subtotal row with the group's summaries.
  void groupBy(const QString& field);
  const QString& groupField() const { return groupField_; }

  // Data rows in the order shown (filtered rows left out, group rows not counted).
  const std::vector<int>& shownRows() const { return shown_; }
  int groupCount() const { return int(groups_.size()); }
  QString groupValueText(int group) const;
  // "<caption>：<value>（<rows>）", the text of the group's header row.
  QString groupHeaderText(int group) const;
  const std::vector<int>& groupRows(int group) const { return groups_.at(group).rows; }
  QVariant groupSummaryValue(int group, const QString& field) const;
  QString groupSummaryText(int group, const QString& field) const;

  // ---- Footer
  bool footerVisible() const { return footerVisible_; }
  void setFooterVisible(bool on);
  // The summary of a column over the shown rows; an invalid QVariant when it has none.
  QVariant summaryValue(const QString& field) const;
  QString footerText(const QString& field) const;

  // ---- Current row (a data row; -1 when none or when a group row has the focus)
  int currentRow() const;
  void setCurrentRow(int row);
  QVariant currentValue(const QString& field) const;

  // ---- Selection of several rows
  // On: the user selects several rows (Ctrl, Shift, Ctrl+A); off: one row at a time.
  void setMultiSelect(bool on);
  bool multiSelect() const;
  // The selected data rows in the order shown (group rows are never counted).
  std::vector<int> selectedRows() const;
  // Selects exactly these data rows (rows not shown are left out); the current row stays.
  void selectRows(const std::vector<int>& rows);
  void clearSelection();

  // ---- Editing through the grid (what a double click or typing does)
  // Opens the column's editor on a cell; false when the cell is not open for input.
  bool editCell(int row, const QString& field);
  QWidget* cellEditor() const;  // the open editor, nullptr when none
  // Writes the open editor's value into the cell (through the same checks and hooks as
  // typing) and closes it.
  void commitCellEditor();
  // Calls the lookup hook of the field's column for a data row; false when it has none.
  bool lookup(int row, const QString& field);

  // ---- Layout menu
  // A grid with a layout name offers "定义列表布局(&B)" / "保存当前列表布局(&B)" in its
  // context menu and keeps its arrangement in <folder>/<name>.ini.
  void setLayoutName(const QString& name, const QString& folder);
  const QString& layoutName() const { return layoutName_; }
  // Restores the saved arrangement (the owning form calls it when it is shown).
  void loadLayout();
  // The context menu of a data row (-1 for none): the form's items, then the layout item.
  // A right click shows it when it has any item.
  void buildContextMenu(QMenu& menu, int row);

  // Handlers the form sets.
  std::function<void(int row)> onCurrentRowChanged;
  std::function<void(int row)> onDoubleClick;
  // The text colour of a data cell; an invalid colour keeps the grid's own.
  std::function<QColor(int row, const QString& field, const QVariant& value)> cellTextColor;
  // Before a cell takes a typed value: false refuses it (the cell keeps its value). An
  // entry grid writes the value back here.
  std::function<bool(int row, const QString& field, const QVariant& value)> onCellChanging;
  std::function<void(int row, const QString& field, const QVariant& value)> onCellEdited;
  // After insertRow added a row: write it back; false takes the row out again.
  std::function<bool(int row)> onRowInserted;
  // Before rows are deleted (their values are still readable): false keeps them.
  std::function<bool(const std::vector<int>& rows)> onRowsDeleting;
  // Enter and Delete on the grid (not while a cell is edited), with the current data row
  // (-1 when none). True when handled; otherwise the key does what it does by default.
  std::function<bool(int row)> onEnterKey;
  std::function<bool(int row)> onDeleteKey;
  // Adds the form's items to the context menu of a data row (-1 when the click hit none).
  std::function<void(QMenu& menu, int row)> onContextMenu;

  QTableView* view() const { return view_; }
  QHeaderView* header() const;

  // Model access for the grid's own parts (and tests): the rows as shown.
  enum class RowKind { Data, GroupHeader, GroupFooter };
  int viewRowCount() const { return int(viewRows_.size()); }
  RowKind viewRowKind(int viewRow) const { return viewRows_.at(viewRow).kind; }
  int viewRowData(int viewRow) const;   // data row of a view row, -1 for group rows
  int viewRowGroup(int viewRow) const;  // group of a group row, -1 for data rows
  QString viewText(int viewRow, int column) const;

protected:
  void changeEvent(QEvent* e) override;

private:
  friend class TGridColumn;
  friend class TGridSummary;
  friend class TGridModel;
  friend class TGridFooter;
  friend class TGridDelegate;
  friend class TGridTable;

  struct ViewRow {
    RowKind kind;
    int ref;  // data row, or group index
  };
  struct Group {
    QVariant value;
    std::vector<int> rows;
  };

  void rebuild();              // recompute shown rows, groups and view rows; reset the model
  void applyHeader();          // push column widths, order and visibility into the header
  void fitNumericColumns();    // measure what the numeric columns need for their shown texts
  void readOrderFromHeader();
  void columnsChanged();
  void footerChanged();
  int viewRowOf(int dataRow) const;
  QVariant summarize(const TGridColumn& c, const std::vector<int>& rows) const;
  bool number(int row, int fi, double* out) const;
  QString summaryText(const TGridColumn& c, const QVariant& v) const;
  QVariant footerValue(const TGridColumn& c) const;
  int firstVisibleColumn() const;
  void setSourceKeepingColumns(std::shared_ptr<const TGridSource> source);
  void detachRows();              // start keeping the row order in rowMap_
  QVariantList& ownRow(int row);  // the grid's own copy of a row, made on first change
  bool keyPressed(int key);       // the view's Enter/Delete, before its own handling
  void contextMenuAt(const QPoint& pos);
  QModelIndex cellIndex(int row, const QString& field) const;

  QTableView* view_ = nullptr;
  TGridModel* model_ = nullptr;
  TGridFooter* footer_ = nullptr;
  TGridDelegate* delegate_ = nullptr;
  std::vector<std::unique_ptr<TGridColumn>> columns_;
  std::vector<int> order_;  // column indexes in the order shown
  QStringList fields_;
  std::shared_ptr<const TGridSource> source_;
  // Until a row is inserted, deleted or changed, row r of the grid is row r of the source.
  // After that each grid row names a source row (>= 0) or one of the grid's own rows
  // (-1 - index into ownRows_).
  bool detached_ = false;
  std::vector<int> rowMap_;
  std::vector<QVariantList> ownRows_;
  QString layoutName_;
  QString layoutFolder_;
  std::vector<int> fieldOfColumn_;  // column index -> field index (-1 when absent)
  std::function<bool(int)> filter_;
  QString sortField_;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  QString groupField_;
  std::vector<int> shown_;
  std::vector<Group> groups_;
  std::vector<ViewRow> viewRows_;
  bool autoWidth_ = false;
  bool footerVisible_ = true;
  bool applying_ = false;
  bool fitStale_ = true;  // rows, formats or font changed since the numeric columns were measured
  int lastCurrent_ = -1;
  mutable std::vector<QVariant> footerValues_;
  mutable bool footerValid_ = false;
};

// Compares two cell values for sorting and grouping: empty first, a number with a number
// (or with a text that reads as one) by value, texts without regard to letter case.
// Negative, zero or positive.
int CompareGridValues(const QVariant& a, const QVariant& b);
// A number from a cell value: numbers as they are, texts when they read as a number.
bool GridValueToNumber(const QVariant& v, double* out);
// True for values held as numbers (not texts that read as numbers).
bool IsGridNumberType(const QVariant& v);
