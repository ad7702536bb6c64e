/*
 * Writes a grid's visible columns to a one-sheet .xlsx file through libxlsxwriter, keeping numbers
 * as numeric cells and translating their display formats to Excel's syntax. ExportGridToXlsx walks
 * the rows, flat or group by group, and passes each cell to Workbook, which holds the library
 * handle and reuses formats. A failed cell write or close is thrown as an AppError, and a Workbook
 * destroyed before close() was called removes its file.
 */
#include "platform/xlsxexport.h"

#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <xlsxwriter.h>

namespace {

bool IsPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

// Literal text of a format section in Excel's quoting ("-" and spaces need none).
QString ExcelLiteral(const QString& text) {
  QString out, quoted;
  auto flush = [&] {
    // Ends the current quoted run, so that "-" and spaces land outside the quotes: kg-a becomes
    // "kg"-"a".
    if (!quoted.isEmpty()) out += u'"' + quoted + u'"';
    quoted.clear();
  };
  for (QChar c : text) {
    if (c == u'-' || c == u' ') {
      flush();
      // A double quote in the text is dropped, since it would end the quoted run early.
      out += c;
    } else if (c != u'"') {
      quoted += c;
    }
  }
  flush();
  return out;
}

// Translates one section by cutting it into prefix, digit pattern and suffix. For ¥#,##0.00元 the
// pattern is #,##0.00 and the result is "¥"#,##0.00"元".
QString ExcelSection(const QString& section) {
  // Split into literal text before, the digit pattern, and literal text after. Text in
  // quotes is literal.
  QString before, pattern, after;
  bool inQuote = false;
  QChar quote;
  int stage = 0;  // 0 before the pattern, 1 inside, 2 after
  for (QChar c : section) {
    if (inQuote) {
      if (c == quote) inQuote = false;
      else (stage == 0 ? before : after) += c;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      inQuote = true;
      quote = c;
      // Quoted text closes the digit pattern, so placeholders that follow it count as literal
      // text.
      if (stage == 1) stage = 2;
      continue;
    }
    if (IsPlaceholder(c) && stage < 2) {
      stage = 1;
      pattern += c;
    } else {
      if (stage == 1) stage = 2;
      (stage == 0 ? before : after) += c;
    }
  }
  const bool thousands = pattern.contains(u',');
  pattern.remove(u',');
  const int dot = pattern.indexOf(u'.');
  QString intPart = dot >= 0 ? pattern.left(dot) : pattern;
  const QString fracPart = dot >= 0 ? pattern.mid(dot) : QString();
  // A comma anywhere in the pattern means grouping, and the integer part is then replaced by a
  // standard one. What survives of it is whether it had a 0, that is, whether a zero integer part
  // is shown: "0,000" also ends up as "#,##0".
  if (thousands) intPart = intPart.contains(u'0') ? QStringLiteral("#,##0") : QStringLiteral("#,###");
  return ExcelLiteral(before) + intPart + fracPart + ExcelLiteral(after);
}

class Workbook {
public:
  explicit Workbook(const QString& path) : path_(path) {
    wb_ = workbook_new(QFile::encodeName(path).constData());
    if (!wb_) fail(QStringLiteral("无法创建文件"));
    ws_ = workbook_add_worksheet(wb_, "Sheet1");
    bold_ = workbook_add_format(wb_);
    format_set_bold(bold_);
  }
  ~Workbook() {
    // Left open only when the export failed half way: no partial workbook stays behind.
    if (wb_) {
      // The close has to come before the removal, because libxlsxwriter writes the file and frees
      // the workbook while closing.
      workbook_close(wb_);
      QFile::remove(path_);
    }
  }
  void close() {
    const lxw_error err = workbook_close(wb_);
    // Cleared before the error check: workbook_close frees the workbook even when it fails, and
    // the destructor must not close it a second time while fail() unwinds.
    wb_ = nullptr;
    if (err != LXW_NO_ERROR) fail(QString::fromUtf8(lxw_strerror(err)));
  }
  [[noreturn]] void fail(const QString& why) {
    throw AppError(QStringLiteral("导出Excel文件失败：%1\n%2").arg(QDir::toNativeSeparators(path_), why));
  }

  lxw_format* numberFormat(const QString& displayFormat, bool bold) {
    const QString excel = ExcelNumberFormat(displayFormat);
    // A null format leaves the cell with the workbook's default one.
    if (excel.isEmpty()) return bold ? bold_ : nullptr;
    // Bold and plain variants of one number format are separate library formats, so the key tells
    // them apart; cells with the same key share one format, which the workbook owns.
    const QString key = bold ? excel + QStringLiteral("|bold") : excel;
    if (auto it = formats_.find(key); it != formats_.end()) return it.value();
    lxw_format* f = workbook_add_format(wb_);
    format_set_num_format(f, excel.toUtf8().constData());
    if (bold) format_set_bold(f);
    formats_.insert(key, f);
    return f;
  }
  lxw_format* decimalsFormat(int places, bool bold) {
    if (places < 0) return bold ? bold_ : nullptr;
    // Two places give "0.00", none gives "0"; a negative count, handled above, means no number
    // format at all.
    return numberFormat(places == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(places, u'0'), bold);
  }

  void text(int row, int col, const QString& s, bool bold = false) {
    if (s.isEmpty()) return;
    check(worksheet_write_string(ws_, row, col, s.toUtf8().constData(), bold ? bold_ : nullptr));
  }
  void number(int row, int col, double v, lxw_format* f) {
    check(worksheet_write_number(ws_, row, col, v, f));
  }
  void width(int col, double chars) { worksheet_set_column(ws_, col, col, chars, nullptr); }
  void check(lxw_error err) {
    if (err != LXW_NO_ERROR) fail(QString::fromUtf8(lxw_strerror(err)));
  }

private:
  QString path_;
  lxw_workbook* wb_ = nullptr;
  lxw_worksheet* ws_ = nullptr;
  lxw_format* bold_ = nullptr;
  QHash<QString, lxw_format*> formats_;
};

// One summary cell (footer or group subtotal): a number in the summary's format, or its
// text when it carries a prefix or is no number.
void WriteSummary(Workbook& wb, int row, int col, const TGridColumn& c, const QVariant& v, const QString& text) {
  double d = 0;
  if (c.summary().prefix().isEmpty() && GridValueToNumber(v, &d)) {
    QString fmt = c.summary().displayFormat();
    // A count does not borrow the column's display format, because it counts rows rather than
    // measuring in the column's unit; without a format of its own it is shown with no decimals.
    if (fmt.isEmpty() && c.summary().kind() != SummaryKind::Count) fmt = c.displayFormat();
    lxw_format* f = !fmt.isEmpty() ? wb.numberFormat(fmt, true)
                   : wb.decimalsFormat(c.summary().kind() == SummaryKind::Count ? 0 : c.decimalPlaces(), true);
    wb.number(row, col, d, f);
  } else {
    wb.text(row, col, text, true);
  }
}

}  // namespace

// Translates each section on its own, so "0.00;-0.00" stays as it is. Quotes are copied into the
// section along with their text, because ExcelSection needs them to recognise literals.
QString ExcelNumberFormat(const QString& displayFormat) {
  if (displayFormat.isEmpty()) return {};
  QStringList sections;
  // Sections split at ";" outside quotes.
  QString cur;
  bool inQuote = false;
  QChar quote;
  for (QChar c : displayFormat) {
    if (inQuote) {
      if (c == quote) inQuote = false;
    } else if (c == u'"' || c == u'\'') {
      inQuote = true;
      quote = c;
    } else if (c == u';') {
      sections << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  sections << cur;
  for (QString& s : sections) s = ExcelSection(s);
  return sections.join(u';');
}

QString XlsxFileName(const QString& path) {
  if (path.isEmpty() || path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return path;
  if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) return path.left(path.size() - 4) + QStringLiteral(".xlsx");
  // Other endings are kept as part of the name: "data.v2" becomes "data.v2.xlsx", while a bare
  // trailing dot is absorbed, "report." becoming "report.xlsx".
  QString base = path;
  if (base.endsWith(u'.')) base.chop(1);
  return base + QStringLiteral(".xlsx");
}

QString ChooseXlsxFile(const QString& caption) {
  const QString typed = ChooseSaveFile(caption, kXlsxSaveFilter);
  if (typed.isEmpty()) return {};
  const QString target = XlsxFileName(typed);
  // Asks only when the suffix changed the name: typing "report" may hit an existing "report.xlsx"
  // that the user never picked. Declining returns an empty path, the same as cancelling the
  // dialog.
  if (target != typed && QFileInfo::exists(target) &&
      !AskYesNo(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(target))))
    return {};
  return target;
}

QString ExportGridToXlsx(const TDataGrid& grid, const QString& path) {
  // A path that already ends in .xlsx passes through unchanged, so a result of ChooseXlsxFile is
  // not altered again.
  const QString target = XlsxFileName(path);

  Workbook wb(target);
  const auto cols = grid.visibleColumns();
  for (int c = 0; c < int(cols.size()); ++c) {
    wb.text(0, c, cols[c]->caption(), true);
    // Turns the grid's width into character units, with a floor of 4: a width of 140 gives 20, and
    // 14 gives 4 rather than 2.
    wb.width(c, std::max(4.0, cols[c]->width() / 7.0));
  }
  int row = 1;
  // Writes grid row r at the sheet's next free row and advances it; the two indexes differ because
  // of the caption row, group headers and subtotals.
  auto writeData = [&](int r) {
    for (int c = 0; c < int(cols.size()); ++c) {
      const TGridColumn& col = *cols[c];
      const QVariant v = grid.value(r, col.fieldName());
      double d = 0;
      // A value that does not convert to a number is written as its display text, even in a
      // numeric column.
      if ((col.isNumeric() || IsGridNumberType(v)) && GridValueToNumber(v, &d)) {
        lxw_format* f = !col.displayFormat().isEmpty() ? wb.numberFormat(col.displayFormat(), false)
                                                        : wb.decimalsFormat(col.decimalPlaces(), false);
        wb.number(row, c, d, f);
      } else {
        wb.text(row, c, col.displayText(v));
      }
    }
    ++row;
  };
  bool anySummary = false;
  for (auto* c : cols) anySummary = anySummary || c->summary().kind() != SummaryKind::None;

  // A group field the grid does not have is treated as no grouping, so the rows are written flat.
  if (grid.groupField().isEmpty() || grid.fieldIndex(grid.groupField()) < 0) {
    for (int r : grid.shownRows()) writeData(r);
  } else {
    for (int g = 0; g < grid.groupCount(); ++g) {
      wb.text(row++, 0, grid.groupHeaderText(g), true);
      for (int r : grid.groupRows(g)) writeData(r);
      if (anySummary) {
        for (int c = 0; c < int(cols.size()); ++c) {
          if (cols[c]->summary().kind() == SummaryKind::None) {
            // The subtotal label goes into the first column only when that column has no summary
            // of its own to show there.
            if (c == 0) wb.text(row, c, QStringLiteral("小计"), true);
            continue;
          }
          WriteSummary(wb, row, c, *cols[c], grid.groupSummaryValue(g, cols[c]->fieldName()),
                       grid.groupSummaryText(g, cols[c]->fieldName()));
        }
        ++row;
      }
    }
  }
  // Here row is the first free line below the data, so the footer follows the last row or subtotal
  // directly.
  if (anySummary && grid.footerVisible()) {
    for (int c = 0; c < int(cols.size()); ++c) {
      if (cols[c]->summary().kind() == SummaryKind::None) continue;
      WriteSummary(wb, row, c, *cols[c], grid.summaryValue(cols[c]->fieldName()),
                   grid.footerText(cols[c]->fieldName()));
    }
  }
  // Must be called before returning, since the destructor would otherwise delete the finished
  // file; it also reports errors that show up only when the file is written.
  wb.close();
  return target;
}
