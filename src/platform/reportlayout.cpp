/*
 * Turns a loaded report template and its datasets into prepared pages of positioned, drawable
 * items. The work runs in two passes: layout() first decides which band stands where and records
 * it as placements, then emitBand() evaluates texts, images and barcodes for each placement. The
 * split matters because total page counts and per-page aggregates are known only once layout has
 * finished. Bands that grow or collapse are measured by evaluating their texts during layout, so
 * both passes share the same expression evaluator. Problems with data or images are gathered as
 * warnings on the report while the layout carries on.
 */
#include "platform/reporttemplate.h"

#include "platform/apperror.h"
#include "platform/numfmt.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace report_detail;

namespace {

// ───────────────────────────── values ─────────────────────────────

bool IsNumericType(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    // Bool lands here: ReportlayoutToNumber converts it in a branch of its own, and ValueText
    // without a format prints it through toString.
    default:
      return false;
  }
}

// An empty result means "no number" and is kept apart from 0, so sums can skip blanks and
// arithmetic can yield a blank. Text is trimmed and parsed in the C locale: " 12.5 " gives 12.5,
// while "12,5" and "abc" give nothing.
std::optional<double> ReportlayoutToNumber(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return std::nullopt;
  if (IsNumericType(v)) return v.toDouble();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return std::nullopt;
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

QString ValueText(const QVariant& v, const QString& format) {
  if (v.isNull() || !v.isValid()) return {};
  if (!format.isEmpty()) {
    // The format applies to whatever reads as a number, including numeric text and booleans. A
    // value that does not, such as a name or a date, falls through and prints in its plain form.
    if (const auto d = ReportlayoutToNumber(v)) return FormatFloat(format, *d);
  }
  if (IsNumericType(v)) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
      return PlainNumberText(v.toDouble());
    return v.toString();
  }
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  return v.toString();
}

// Process-wide and shared by all layouts. It is null until BindReportNumberKinds sets it, and
// ReportNumberKindFormat then uses its built-in patterns.
ReportNumberKindFormats g_kindFormats = nullptr;

}  // namespace

// Matches a kind's name regardless of case and surrounding spaces, so " Money " gives Money. An
// ordinary pattern such as "0.00" gives nothing, which tells numberFormat() to use it as written.
std::optional<ReportNumberKind> ReportNumberKindOf(const QString& format) {
  const QString f = format.trimmed();
  if (f.compare(QLatin1String("qty"), Qt::CaseInsensitive) == 0) return ReportNumberKind::Qty;
  if (f.compare(QLatin1String("price"), Qt::CaseInsensitive) == 0) return ReportNumberKind::Price;
  if (f.compare(QLatin1String("money"), Qt::CaseInsensitive) == 0) return ReportNumberKind::Money;
  return std::nullopt;
}

// A running layout is not affected, because build() copies the formats before it places anything;
// the next build() picks up the new function.
void BindReportNumberKinds(ReportNumberKindFormats formats) { g_kindFormats = formats; }

QString ReportNumberKindFormat(ReportNumberKind kind) {
  if (g_kindFormats) return g_kindFormats(kind);
  return kind == ReportNumberKind::Qty ? QStringLiteral("#,##0.##") : QStringLiteral("#,##0.00");
}

// ───────────────────────────── layout ─────────────────────────────

class ReportBuilder {
public:
  // Keeps references only, so the report and the template must outlive the builder. The layout
  // state starts empty here and build() does not reset it, so each run needs a fresh builder.
  ReportBuilder(TReport& r, const Template& t) : r_(r), t_(t) {}

  std::vector<TPreparedPage> build() {
    // The kinds' formats as the settings stand for this layout, asked once.
    for (ReportNumberKind k : {ReportNumberKind::Qty, ReportNumberKind::Price, ReportNumberKind::Money})
      kindFormats_[int(k)] = ReportNumberKindFormat(k);
    // Date and time are read once, so all pages carry the same stamp even if the layout runs
    // across a second or midnight.
    today_ = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    now_ = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    for (const DataList& l : t_.lists) {
      const Dataset* ds = dataset(l.data->dataset);
      if (!ds) warn(QStringLiteral("数据集 %1 未提供").arg(l.data->dataset));
      // The first list without a master whose dataset exists drives Line# and the current row in
      // page headers and footers. Detail lists never take this role.
      if (ds && !master_ && l.master < 0) master_ = ds;
      // Detail datasets go in as well; aggregate() uses this set to decide whether a page band
      // totals only the rows on its page.
      if (ds) printed_.insert(ds);
    }
    // Must come before the loop below: emitBand() reads the final page count, the rows of each
    // page and, on roll paper, rollHeight_.
    layout();
    std::vector<TPreparedPage> out;
    out.reserve(pages_.size());
    for (int p = 0; p < int(pages_.size()); ++p) {
      TPreparedPage page;
      // On roll paper the template gives only the width; the length comes from where the content
      // ended.
      page.size = t_.rollPaper ? QSizeF(t_.page.width(), rollHeight_) : t_.page;
      for (const Placement& pl : pages_[size_t(p)].placements) emitBand(page, p, pl);
      out.push_back(std::move(page));
    }
    return out;
  }

private:
  using Dataset = TReport::Dataset;

  // The current row of a dataset for the fields of a band.
  struct Binding {
    const Dataset* ds;
    int row;  // -1 = none
  };
  // The rows that aggregates of a band run over: rows[from, to) of its list.
  struct Scope {  // {} = none
    const Dataset* ds;
    // Shared because placements outlive the layoutList() call that made the rows: emitBand() still
    // reads them after layout has finished.
    std::shared_ptr<const std::vector<int>> rows;
    int from, to;
  };
  struct Placement {
    // Points into the template and is not owned.
    const Band* band;
    double x, y;       // top-left of the band on the page
    double height;     // the band's height here (grown bands are taller than declared)
    std::vector<Binding> bind;
    int lineNo;        // value of Line#
    Scope scope;
  };
  struct PageInfo {
    std::vector<Placement> placements;
    // Dataset row indexes, with -1 meaning that the page holds no row of the main list.
    int firstRow = -1, lastRow = -1;                   // rows of the main list on this page
    QHash<const Dataset*, std::vector<int>> rows;      // rows of every list on this page
  };

  TReport& r_;
  const Template& t_;
  const Dataset* master_ = nullptr;  // the dataset of the first list of its own
  QSet<const Dataset*> printed_;     // datasets that some data band prints
  std::vector<PageInfo> pages_;
  QString today_, now_;

  // layout state
  double y_ = 0, freshY_ = 0, limit_ = 0;
  double rollHeight_ = 0;  // roll paper: the page's length once laid out
  int rowsDone_ = 0;  // rows of the main list placed so far

  const Dataset* dataset(const QString& name) const {
    // Names are looked up in lower case, so templates may spell them in any case. The returned
    // pointer refers into the report's hash and is kept in bindings and scopes, so datasets must
    // not be added or removed during a build.
    auto it = r_.datasets_.constFind(name.toLower());
    return it == r_.datasets_.constEnd() ? nullptr : &*it;
  }
  int rowCount(const Dataset* ds) const { return ds ? int(ds->rows.size()) : 0; }

  void warn(const QString& w) {
    // The same problem tends to recur for each row and in both passes, so a repeated message is
    // stored once.
    if (!r_.warnings_.contains(w)) r_.warnings_ << w;
  }

  // ── layout ──

  bool onPage(const Band* b, int page) const { return b && (page > 0 || b->firstPage); }

  // Does not move y_; callers add the height themselves. That lets the columns of one row be
  // placed side by side at the same y.
  void place(const Band* b, double height, std::vector<Binding> bind, int lineNo, Scope scope = {}, double x = 0) {
    pages_.back().placements.push_back({b, t_.margins.left() + x, y_, height, std::move(bind), lineNo, std::move(scope)});
  }

  void newPage() {
    const int n = rowCount(master_);
    pages_.emplace_back();
    const int p = int(pages_.size()) - 1;
    y_ = t_.margins.top();
    // The footer's height is held back here, because layout() places the footers only after all
    // content is down.
    limit_ = t_.page.height() - t_.margins.bottom() - (onPage(t_.pageFooter, p) ? t_.pageFooter->height : 0);
    if (p == 0 && t_.title) {
      const double h = heightOf(t_.title, {}, 0, {});
      place(t_.title, h, {}, 0);
      y_ += h;
    }
    if (onPage(t_.pageHeader, p)) {
      // The header shows the row about to be printed: after 12 of 30 rows that is index 12. Once
      // all 30 are done the index is capped at 29, and an empty dataset gives -1, no row.
      place(t_.pageHeader, t_.pageHeader->height, {{master_, n > 0 ? std::min(rowsDone_, n - 1) : -1}}, rowsDone_);
      y_ += t_.pageHeader->height;
    }
    // Marks where content starts on this page; ensure() compares with it to tell whether anything
    // has been placed yet.
    freshY_ = y_;
  }

  // Starts a new page when the band does not fit, unless the page is still empty (a band
  // taller than the page is printed clipped rather than chasing it over endless pages).
  bool ensure(double h) {
    // With limit_ 280, y_ 275 and a band of 8 the sum is 283, so a page is started. The small
    // tolerance keeps rounding in the added heights from breaking a page that is exactly full.
    if (y_ + h > limit_ + 1e-9 && y_ > freshY_ + 1e-9) {
      newPage();
      return true;
    }
    return false;
  }

  void placeFlowing(const Band* b, std::vector<Binding> bind, int lineNo, Scope scope = {}) {
    // Measured first, because place() takes over bind and scope by move.
    const double h = heightOf(b, bind, lineNo, scope);
    ensure(h);
    place(b, h, std::move(bind), lineNo, std::move(scope));
    y_ += h;
  }

  void layout() {
    newPage();
    for (int li = 0; li < int(t_.lists.size()); ++li)
      if (t_.lists[size_t(li)].master < 0) layoutList(li, {});
    if (t_.summary) {
      // The summary sees the last row of each list without a master; an empty dataset gives -1, so
      // its fields print blank.
      std::vector<Binding> bind;
      for (const DataList& l : t_.lists)
        if (const Dataset* ds = dataset(l.data->dataset); ds && l.master < 0) bind.push_back({ds, rowCount(ds) - 1});
      placeFlowing(t_.summary, std::move(bind), rowsDone_);
    }
    // Page footers at the bottom of each page.
    const int n = rowCount(master_);
    // On roll paper the page footer follows the content, and the paper ends below it.
    const double bottom = t_.rollPaper ? y_ + (t_.pageFooter ? t_.pageFooter->height : 0)
                                       : t_.page.height() - t_.margins.bottom();
    // Used for roll paper: content ending at 120 with a footer of 10 and a bottom margin of 5 puts
    // bottom at 130 and the paper's length at 135.
    rollHeight_ = bottom + t_.margins.bottom();
    int rowsThrough = 0;
    for (int p = 0; p < int(pages_.size()); ++p) {
      PageInfo& pi = pages_[size_t(p)];
      // Carried from page to page, so a page without main rows, such as one holding just the
      // summary, keeps the count reached before it.
      if (pi.lastRow >= 0) rowsThrough = pi.lastRow + 1;
      if (!onPage(t_.pageFooter, p)) continue;
      // The footer shows the page's last main row, or else the last one printed on an earlier
      // page. If none was printed yet it takes row 0, or no row when the dataset is empty.
      const int row = pi.lastRow >= 0 ? pi.lastRow : (rowsThrough > 0 ? rowsThrough - 1 : (n > 0 ? 0 : -1));
      pi.placements.push_back({t_.pageFooter, t_.margins.left(), bottom - t_.pageFooter->height,
                               t_.pageFooter->height, {{master_, row}}, rowsThrough, {}});
    }
  }

  // The rows a list prints: all rows of its dataset, or for a detail list the rows whose key
  // equals the key of the master's current row.
  std::vector<int> rowsOf(const DataList& l, const Dataset* ds, const std::vector<Binding>& outer) {
    std::vector<int> rows;
    if (!ds) return rows;
    if (l.master < 0) {
      rows.resize(ds->rows.size());
      for (int i = 0; i < int(rows.size()); ++i) rows[size_t(i)] = i;
      return rows;
    }
    const Band& band = *l.data;
    const Dataset* mds = dataset(t_.lists[size_t(l.master)].data->dataset);
    if (!mds) return rows;
    int masterRow = -1;
    for (const Binding& b : outer)
      if (b.ds == mds) masterRow = b.row;
    const int mcol = mds->index.value(band.masterKey.toLower(), -1);
    const int dcol = ds->index.value(band.key.toLower(), -1);
    if (mcol < 0) warn(QStringLiteral("数据集 %1 没有字段 %2").arg(mds->name, band.masterKey));
    if (dcol < 0) warn(QStringLiteral("数据集 %1 没有字段 %2").arg(ds->name, band.key));
    // Without both key columns and a valid master row the list stays empty, and layoutList() then
    // prints none of its bands.
    if (mcol < 0 || dcol < 0 || masterRow < 0 || masterRow >= rowCount(mds)) return rows;
    const QVariantList& mr = mds->rows[size_t(masterRow)];
    const QVariant key = mcol < mr.size() ? mr[mcol] : QVariant();
    // A null key matches nothing, so details with a null key are not attached to a master that
    // lacks one.
    if (key.isNull() || !key.isValid()) return rows;
    // Keys are compared as plain text, so the integer 7 matches the string "7". The comparison is
    // case-sensitive and does not trim.
    const QString keyText = ValueText(key, {});
    for (int i = 0; i < rowCount(ds); ++i) {
      const QVariantList& r = ds->rows[size_t(i)];
      if (dcol < r.size() && !r[dcol].isNull() && ValueText(r[dcol], {}) == keyText) rows.push_back(i);
    }
    return rows;
  }

  // Prints one list and calls itself for the details below each printed row. outer holds the
  // current rows of the enclosing lists, so that detail bands can still read their master's
  // fields.
  void layoutList(int li, const std::vector<Binding>& outer) {
    const DataList& l = t_.lists[size_t(li)];
    const Band* data = l.data;
    const Dataset* ds = dataset(data->dataset);
    auto rows = std::make_shared<const std::vector<int>>(rowsOf(l, ds, outer));
    const int n = int(rows->size());
    if (l.master >= 0 && n == 0) return;  // a master row without details prints no detail bands
    const bool main = l.master < 0 && ds == master_;
    const Scope all{ds, rows, 0, n};
    auto bindRow = [&](int i) {
      std::vector<Binding> b = outer;
      // i counts within this list, while the binding stores the dataset's own row index. An i
      // outside the list binds -1, which makes the fields blank.
      b.push_back({ds, i >= 0 && i < n ? (*rows)[size_t(i)] : -1});
      return b;
    };

    // Group boundaries: a group of a level ends where its condition's value or that of an
    // outer level changes.
    const int levels = int(l.groupHeaders.size());
    // groupEnd holds, for each level and row, the index just past the row's group. Groups with
    // keys A A B B B get the ends 2 2 5 5 5 and start at rows 0 and 2.
    std::vector<std::vector<int>> groupEnd(size_t(levels), std::vector<int>(size_t(n), n));
    std::vector<std::vector<bool>> groupStart(size_t(levels), std::vector<bool>(size_t(n), false));
    if (levels > 0 && n > 0) {
      std::vector<QStringList> keys;
      keys.resize(size_t(n));
      for (int i = 0; i < n; ++i) {
        const std::vector<Binding> b = bindRow(i);
        Ctx c;
        c.bind = &b;
        c.lineNo = i + 1;
        c.scope = &all;
        // A group condition is compared by its expanded text, so rows whose values print alike
        // fall into the same group.
        for (const Band* g : l.groupHeaders) keys[size_t(i)] << expand(c, g->condition, {});
      }
      for (int g = 0; g < levels; ++g) {
        for (int i = 0; i < n; ++i) {
          bool start = i == 0;
          // Outer levels are checked too, so a change of customer also starts a new inner group
          // even when the inner value stays the same.
          for (int k = 0; k <= g && !start; ++k) start = keys[size_t(i)][k] != keys[size_t(i - 1)][k];
          groupStart[size_t(g)][size_t(i)] = start;
        }
        // Walks backwards: each row takes the current end, and a start row then becomes the end
        // for the rows before it.
        for (int i = n - 1, end = n; i >= 0; --i) {
          groupEnd[size_t(g)][size_t(i)] = end;
          if (groupStart[size_t(g)][size_t(i)]) end = i;
        }
      }
    }

    // Must be at least 1, as it divides the width here and steps the row loop below.
    const int cols = data->columns;
    // Without a set width the printable width is shared evenly: 210 wide with margins of 10 and 3
    // columns gives 190 / 3, about 63.3 each.
    const double colWidth = data->columnWidth > 0
                                ? data->columnWidth
                                : (t_.page.width() - t_.margins.left() - t_.margins.right()) / cols;
    // The tallest cell sets the height for all columns of the printed row, including a last row
    // that is only partly filled.
    auto rowHeight = [&](int i) {
      double h = 0;
      for (int c = 0; c < cols && i + c < n; ++c) h = std::max(h, heightOf(data, bindRow(i + c), i + c + 1, all));
      return h;
    };
    auto placeHeader = [&](int i) {
      const double h = heightOf(l.header, bindRow(i < n ? i : -1), i, all);
      place(l.header, h, bindRow(i < n ? i : -1), i, all);
      y_ += h;
    };

    if (l.header) {
      // Room is asked for the header together with the first row, so that a header is not left
      // alone at the foot of a page. An empty list without a master still prints its header.
      ensure(heightOf(l.header, bindRow(0), 0, all) + (n > 0 ? rowHeight(0) : 0));
      placeHeader(0);
    }
    for (int i = 0; i < n; i += cols) {
      for (int g = 0; g < levels; ++g) {
        if (!groupStart[size_t(g)][size_t(i)]) continue;
        const Scope group{ds, rows, i, groupEnd[size_t(g)][size_t(i)]};
        const double h = heightOf(l.groupHeaders[size_t(g)], bindRow(i), i, group);
        // The group header is kept together with its first row in the same way. After a page break
        // the list header is repeated before the group header goes down.
        if (ensure(h + rowHeight(i)) && l.header) placeHeader(i);
        place(l.groupHeaders[size_t(g)], h, bindRow(i), i, group);
        y_ += h;
      }
      const double h = rowHeight(i);
      if (ensure(h) && l.header) placeHeader(i);
      for (int c = 0; c < cols && i + c < n; ++c) {
        const int row = (*rows)[size_t(i + c)];
        place(data, h, bindRow(i + c), i + c + 1, all, c * colWidth);
        PageInfo& pi = pages_.back();
        // Recorded where the row really landed, after ensure(), because page totals are built from
        // these indexes.
        if (ds) pi.rows[ds].push_back(row);
        if (main) {
          if (pi.firstRow < 0) pi.firstRow = row;
          pi.lastRow = row;
          rowsDone_ = row + 1;
        }
      }
      y_ += h;
      // Details follow directly below their master row and may start new pages themselves, so y_
      // and the current page can differ after this call.
      for (int d : l.details) layoutList(d, bindRow(i));
      const int last = std::min(i + cols, n) - 1;
      // Footers close from the innermost level outwards, the reverse of the headers. Those whose
      // group ends with this printed row are placed.
      for (int g = levels - 1; g >= 0; --g) {
        if (groupEnd[size_t(g)][size_t(last)] != last + 1 || !l.groupFooters[size_t(g)]) continue;
        // Walks back to the group's first row so that the footer's aggregates cover the whole
        // group. Row 0 is a start on every level, which ends the walk.
        int start = last;
        while (!groupStart[size_t(g)][size_t(start)]) --start;
        placeFlowing(l.groupFooters[size_t(g)], bindRow(last), last + 1, {ds, rows, start, last + 1});
      }
    }
    // For an empty list n - 1 is -1, so the footer prints without a current row and its aggregates
    // run over no rows.
    if (l.footer) placeFlowing(l.footer, bindRow(n - 1), n, all);
  }

  // ── text measuring ──

  // The height a growing text needs at its width, in mm. Measured at 10 device pixels per mm
  // and a little narrower than drawn, so that a printer's or screen's slightly different
  // glyph widths never need one more line than was measured.
  double textHeight(const Object& ob, const QString& text) const {
    static QImage device = [] {
      QImage img(1, 1, QImage::Format_RGB32);
      // 10000 dots per metre are 10 per millimetre, the factor used for the conversions below.
      img.setDotsPerMeterX(10000);
      img.setDotsPerMeterY(10000);
      return img;
    }();
    if (text.isEmpty()) return 0;
    QFont f(ob.fontFamily.isEmpty() ? t_.fontFamily : ob.fontFamily);
    f.setPointSizeF(ob.fontSize > 0 ? ob.fontSize : t_.fontSize);
    f.setBold(ob.bold);
    f.setItalic(ob.italic);
    f.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF fm(f, &device);
    // A text 40 mm wide with a padding of 1 is measured at 38 * 10 * 0.96 = 364.8 pixels. The
    // lower bound keeps the width positive when the padding uses up the box.
    const double width = std::max(1.0, (ob.rect.width() - 2 * ob.padding) * 10 * 0.96);
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return r.height() / 10 + 0.8;
  }

  // Declared ahead because freed() names it in its signature; the full definition stands with the
  // evaluation code.
  struct Ctx;

  // What a band's empty collapsing texts free: the vertical spans (band coordinates, merged)
  // where such a text stands with nothing else of the band across it, and which objects
  // those texts are.
  struct Freed {
    std::vector<std::pair<double, double>> spans;
    std::vector<char> object;  // per object of the band: it stands in a freed span
    double total() const {
      double t = 0;
      for (const auto& sp : spans) t += sp.second - sp.first;
      return t;
    }
    // How far what stands at y (band coordinates) moves up.
    double above(double y) const {
      double t = 0;
      for (const auto& sp : spans)
        if (sp.second <= y + 1e-6) t += sp.second - sp.first;
      return t;
    }
  };

  static std::pair<double, double> verticalSpan(const Object& ob) {
    if (ob.kind == TPreparedItem::Kind::Line)
      return {std::min(ob.line.y1(), ob.line.y2()), std::max(ob.line.y1(), ob.line.y2())};
    return {ob.rect.top(), ob.rect.bottom()};
  }

  Freed freed(const Band* b, const Ctx& c) {
    Freed f;
    // Leaves the object list empty, which is why callers check the index against its size before
    // reading it.
    if (!b->collapses) return f;
    const size_t n = b->objects.size();
    std::vector<char> empty(n, 0);
    for (size_t i = 0; i < n; ++i) {
      const Object& ob = b->objects[i];
      // Text made only of spaces counts as empty. The check uses the expanded text, so the same
      // band may collapse on one row and not on the next.
      empty[i] = ob.collapse && ob.kind == TPreparedItem::Kind::Text && expand(c, ob.content, ob.format).trimmed().isEmpty();
    }
    f.object.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
      if (!empty[i]) continue;
      const auto [top, bottom] = verticalSpan(b->objects[i]);
      bool alone = true;
      for (size_t j = 0; j < n && alone; ++j) {
        // Empty texts do not block each other, so a label and a value on the same line can vanish
        // together if both are empty and collapsing.
        if (empty[j]) continue;
        const auto [t2, b2] = verticalSpan(b->objects[j]);
        // Touching edges do not count as overlap. A box or vertical rule running past the text
        // does, and keeps the line in place.
        alone = !(t2 < bottom - 1e-6 && b2 > top + 1e-6);
      }
      if (!alone) continue;
      f.object[i] = 1;
      f.spans.push_back({top, bottom});
    }
    // Sorted by top edge so that one pass can merge. Spans 5-10 and 8-12 become 5-12 and free 7,
    // not the 9 that adding them separately would give.
    std::sort(f.spans.begin(), f.spans.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& sp : f.spans) {
      if (!merged.empty() && sp.first <= merged.back().second + 1e-6)
        merged.back().second = std::max(merged.back().second, sp.second);
      else
        merged.push_back(sp);
    }
    f.spans = std::move(merged);
    return f;
  }

  // Gives the band's height for these rows; a band that neither grows nor collapses skips all
  // evaluation. emitBand() later works out the growth from the result, so both must treat freed
  // lines alike.
  double heightOf(const Band* b, const std::vector<Binding>& bind, int lineNo, const Scope& scope) {
    if (!b->grows && !b->collapses) return b->height;
    Ctx c;
    c.page = int(pages_.size()) - 1;
    c.bind = &bind;
    c.lineNo = lineNo;
    c.scope = &scope;
    const Freed fr = freed(b, c);
    double h = b->height - fr.total();
    for (size_t i = 0; i < b->objects.size(); ++i) {
      const Object& ob = b->objects[i];
      // Take a band of 20 with 5 freed: it starts at 15. A growing text at y 12 below the freed
      // lines moves up to 7, and if it needs 14 the band becomes 21.
      if (ob.grow && ob.kind == TPreparedItem::Kind::Text && !(i < fr.object.size() && fr.object[i]))
        h = std::max(h, ob.rect.y() - fr.above(ob.rect.y()) + textHeight(ob, expand(c, ob.content, ob.format)));
    }
    return h;
  }

  // ── evaluation ──
  struct Ctx {
    int page = 0;
    const std::vector<Binding>* bind = nullptr;
    const Dataset* overDs = nullptr;  // an aggregate's own row
    int overRow = -1;
    int lineNo = 0;
    bool pageScope = false;  // aggregates over the rows of this page
    const Scope* scope = nullptr;
  };

  QVariant field(const Ctx& c, const Expr& e) {
    const Dataset* ds = dataset(e.dataset);
    if (!ds) {
      warn(QStringLiteral("数据集 %1 未提供").arg(e.dataset));
      return {};
    }
    const int col = ds->index.value(e.field.toLower(), -1);
    if (col < 0) {
      warn(QStringLiteral("数据集 %1 没有字段 %2").arg(e.dataset, e.field));
      return {};
    }
    int row = 0;  // a dataset no band binds reads its first row
    // While an aggregate runs, its own row takes precedence over the band's current row; other
    // datasets in the expression still read their bound rows.
    if (ds == c.overDs) {
      row = c.overRow;
    } else if (c.bind) {
      for (const Binding& b : *c.bind)
        if (b.ds == ds) row = b.row;
    }
    // A bound row of -1 ends here and gives a blank, unlike a dataset without a binding, which
    // reads row 0.
    if (row < 0 || row >= int(ds->rows.size())) return {};
    const QVariantList& r = ds->rows[size_t(row)];
    return col < r.size() ? r[col] : QVariant();
  }

  QVariant name(const Ctx& c, const QString& n) {
    const QString key = n.toLower();
    // Report variables come before the built-in names, so a variable called "page" hides the page
    // number. The spelling "Page#" skips the variables and reaches the built-in value.
    if (!key.endsWith(u'#')) {
      auto it = r_.vars_.constFind(key);
      if (it != r_.vars_.constEnd()) return it->value;
    }
    QString b = key;
    if (b.endsWith(u'#')) b.chop(1);
    if (b == u"page") return c.page + 1;
    // Counts the pages made so far, so it is final only when emitBand() evaluates the text, not
    // while heights are being measured.
    if (b == u"totalpages") return int(pages_.size());
    if (b == u"line") return c.lineNo;
    if (b == u"date") return today_;
    if (b == u"time") return now_;
    warn(QStringLiteral("变量 %1 未定义").arg(n));
    return {};
  }

  QVariant aggregate(const Ctx& c, const Expr& e) {
    const Dataset* ds = c.scope && c.scope->ds ? c.scope->ds : master_;
    if (!e.args.empty()) {
      QStringList used;
      CollectDatasets(*e.args[0], used);
      // The first dataset named in the argument decides which rows are visited, even when the band
      // belongs to another list.
      if (!used.isEmpty()) ds = dataset(used.first());
    }
    // Which rows: in a page header or footer those of the dataset printed on the page; in a
    // band of a list (its rows, a group) that list's rows; elsewhere all rows.
    std::vector<int> allRows;
    const int* first = nullptr;
    const int* last = nullptr;
    if (c.pageScope && ds && printed_.contains(ds)) {
      // A page without rows of this dataset gives an empty list, so its total is 0 rather than the
      // total of all rows.
      const std::vector<int>& pr = pages_[size_t(c.page)].rows[ds];
      first = pr.data();
      last = pr.data() + pr.size();
    } else if (c.scope && ds && c.scope->ds == ds && c.scope->rows) {
      first = c.scope->rows->data() + c.scope->from;
      last = c.scope->rows->data() + c.scope->to;
    } else {
      allRows.resize(size_t(rowCount(ds)));
      for (int i = 0; i < int(allRows.size()); ++i) allRows[size_t(i)] = i;
      first = allRows.data();
      last = allRows.data() + allRows.size();
    }
    double sum = 0;
    int count = 0;
    std::optional<double> lo, hi;
    // A copy, so that moving over the rows leaves the caller's context untouched.
    Ctx rc = c;
    rc.overDs = ds;
    for (const int* it = first; it != last; ++it) {
      if (e.args.empty()) {
        // COUNT without an argument counts the rows themselves, whatever they hold.
        ++count;
        continue;
      }
      rc.overRow = *it;
      rc.lineNo = *it + 1;
      const QVariant v = eval(rc, *e.args[0]);
      if (e.text == u"COUNT") {
        // COUNT takes anything that is not blank, text included, whereas the other functions use
        // numeric values only.
        if (!v.isNull() && !v.toString().isEmpty()) ++count;
        continue;
      }
      const auto d = ReportlayoutToNumber(v);
      // Blanks affect neither sum nor count: for 10, blank and 20 the sum is 30, the count 2 and
      // AVG gives 15, not 10.
      if (!d) continue;
      sum += *d;
      ++count;
      lo = lo ? std::min(*lo, *d) : *d;
      hi = hi ? std::max(*hi, *d) : *d;
    }
    // With no numeric values SUM gives 0, while AVG, MIN and MAX give a blank.
    if (e.text == u"SUM") return sum;
    if (e.text == u"COUNT") return count;
    if (e.text == u"AVG") return count ? QVariant(sum / count) : QVariant();
    if (e.text == u"MIN") return lo ? QVariant(*lo) : QVariant();
    return hi ? QVariant(*hi) : QVariant();
  }

  QVariant eval(const Ctx& c, const Expr& e) {
    switch (e.op) {
      case Expr::Op::Number: return e.number;
      case Expr::Op::String: return e.text;
      case Expr::Op::Name: return name(c, e.text);
      case Expr::Op::Field: return field(c, e);
      case Expr::Op::Call: return aggregate(c, e);
      case Expr::Op::Neg: {
        const auto v = ReportlayoutToNumber(eval(c, *e.args[0]));
        return v ? QVariant(-*v) : QVariant();
      }
      default: break;
    }
    // From here on the operators are binary, so the node must carry two arguments.
    const auto a = ReportlayoutToNumber(eval(c, *e.args[0]));
    const auto b = ReportlayoutToNumber(eval(c, *e.args[1]));
    switch (e.op) {
      case Expr::Op::Add:
        // A single blank counts as 0 in sums and differences, so 5 + blank is 5. With two blanks
        // the result stays blank instead of printing 0.
        if (!a && !b) return {};
        return a.value_or(0) + b.value_or(0);
      case Expr::Op::Sub:
        if (!a && !b) return {};
        return a.value_or(0) - b.value_or(0);
      case Expr::Op::Mul:
        if (!a || !b) return {};
        return *a * *b;
      case Expr::Op::Div:
        // A product or quotient needs both operands, and dividing by 0 gives a blank rather than
        // infinity.
        if (!a || !b || *b == 0) return {};
        return *a / *b;
      default: return {};
    }
  }

  // One pass over the template's text: each value is inserted as it is and never read again.
  QString expand(const Ctx& c, const TextTemplate& t, const QString& format) {
    QString out;
    for (const Segment& s : t.segments) {
      // A format written in the segment goes before the one set on the object; either may be a
      // kind name.
      if (!s.expr) out += s.literal;
      else out += ValueText(eval(c, *s.expr), numberFormat(s.format.isEmpty() ? format : s.format));
    }
    return out;
  }

  // A format as written, or the format of the kind it names.
  const QString& numberFormat(const QString& format) const {
    if (const auto kind = ReportNumberKindOf(format)) return kindFormats_[int(*kind)];
    return format;
  }
  // Indexed by the enum's value and filled at the start of build(), before anything is measured.
  QString kindFormats_[3];

  QString resolveImage(const QString& file) {
    const QString base = QDir(r_.programDir()).canonicalPath();
    const QString path = QDir::cleanPath(QDir(r_.programDir()).absoluteFilePath(file));
    // The canonical path has links and ".." resolved, so the check below compares real locations.
    // It is empty when the file does not exist.
    const QString canon = QFileInfo(path).canonicalFilePath();
    if (canon.isEmpty()) {
      warn(QStringLiteral("图片不存在：%1").arg(file));
      return {};
    }
    // The slash is part of the comparison: with a base of /app, a file under /app2 would otherwise
    // match as well.
    if (base.isEmpty() || !canon.startsWith(base + u'/')) {
      warn(QStringLiteral("图片不在程序目录下，未打印：%1").arg(file));
      return {};
    }
    return canon;
  }

  // Turns one placement into drawable items, evaluating with the rows, line number and scope
  // stored at layout time.
  void emitBand(TPreparedPage& page, int p, const Placement& pl) {
    Ctx c;
    c.page = p;
    c.bind = &pl.bind;
    c.lineNo = pl.lineNo;
    c.scope = &pl.scope;
    c.pageScope = pl.band->type == BandType::PageFooter || pl.band->type == BandType::PageHeader;
    // Empty collapsing texts leave out their lines: what stands below them moves up.
    const Freed fr = freed(pl.band, c);
    // A grown band takes along what reaches its bottom edge (the row's other framed cells,
    // rules, boxes), so a row of cells stays one row.
    const double grown = pl.height - (pl.band->height - fr.total());
    const double bottomEdge = pl.band->height - 1e-6;
    for (size_t i = 0; i < pl.band->objects.size(); ++i) {
      const Object& ob = pl.band->objects[i];
      if (i < fr.object.size() && fr.object[i]) continue;
      // The shift is worked out per object from its top edge, so what stands above a freed line
      // stays where it is.
      const QPointF o(pl.x, pl.y - fr.above(verticalSpan(ob).first));
      TPreparedItem it;
      it.kind = ob.kind;
      it.rect = ob.rect.translated(o);
      if (grown > 0 && ob.rect.bottom() >= bottomEdge) it.rect.setBottom(it.rect.bottom() + grown);
      it.color = ob.color;
      it.fill = ob.fill;
      it.penWidth = ob.penWidth;
      it.penStyle = ob.penStyle;
      switch (ob.kind) {
        case TPreparedItem::Kind::Text:
          it.text = expand(c, ob.content, ob.format);
          it.fontFamily = ob.fontFamily.isEmpty() ? t_.fontFamily : ob.fontFamily;
          it.fontSize = ob.fontSize > 0 ? ob.fontSize : t_.fontSize;
          it.bold = ob.bold;
          it.italic = ob.italic;
          it.underline = ob.underline;
          it.wrap = ob.wrap;
          it.align = ob.align;
          it.padding = ob.padding;
          it.frameSides = ob.frameSides;
          // A growing text that does not reach the bottom edge gets the height it needs itself;
          // the maximum keeps one that was already stretched with the band.
          if (ob.grow && grown > 0) it.rect.setHeight(std::max(it.rect.height(), textHeight(ob, it.text)));
          break;
        case TPreparedItem::Kind::Line:
          it.line = ob.line.translated(o);
          // The ends move separately: a vertical rule reaching the bottom edge gets longer, while
          // a horizontal one on that edge moves down whole.
          if (grown > 0 && ob.line.y1() >= bottomEdge) it.line.setP1(it.line.p1() + QPointF(0, grown));
          if (grown > 0 && ob.line.y2() >= bottomEdge) it.line.setP2(it.line.p2() + QPointF(0, grown));
          break;
        case TPreparedItem::Kind::Rect:
          break;
        case TPreparedItem::Kind::Image: {
          it.keepAspect = ob.keepAspect;
          const QString file = expand(c, ob.content, {}).trimmed();
          if (file.isEmpty()) break;
          const QString path = resolveImage(file);
          if (path.isEmpty()) break;
          auto cached = r_.imageCache_.constFind(path);
          if (cached == r_.imageCache_.constEnd()) {
            QImage img(path);
            if (img.isNull()) warn(QStringLiteral("图片无法读取：%1").arg(file));
            // An image that could not be read is stored too, as a null image, so a file used on
            // many rows is not tried again for each.
            cached = r_.imageCache_.insert(path, img);
          }
          it.image = *cached;
          break;
        }
        case TPreparedItem::Kind::Barcode: {
          it.text = expand(c, ob.content, {});
          it.fontFamily = t_.fontFamily;
          if (it.text.isEmpty()) break;  // blank filler rows print no barcode
          auto bc = std::make_shared<TBarcode>();
          if (!bc->encode(ob.symbology, it.text, ob.barcodeOptions))
            warn(QStringLiteral("条码 %1 无法生成（%2）：%3").arg(ob.barcodeType, it.text, bc->error()));
          // Attached even when encoding failed; the item then still carries its text and the
          // warning names the reason.
          it.barcode = std::move(bc);
          break;
        }
      }
      page.items.push_back(std::move(it));
    }
  }
};

// Lays the report out anew on each call and throws if no template is loaded. The old pages are
// replaced only once build() has returned, so an exception during the build leaves them and dirty_
// as they were, though the warnings are already cleared.
const std::vector<TPreparedPage>& TReport::prepare() {
  if (!tpl_) throw AppError(QStringLiteral("没有载入报表模板"));
  warnings_.clear();
  ReportBuilder b(*this, *tpl_);
  pages_ = b.build();
  dirty_ = false;
  return pages_;
}
