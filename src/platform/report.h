#pragma once
// The report engine: band templates of our own (.qrt files under <program folder>/report),
// filled with named variables and one or more datasets, laid out into pages and painted by
// one renderer onto any QPaintDevice: the preview window, PDF files, PNG images, printers.
//
// ───────────────────────────── Template format (.qrt) ─────────────────────────────
// A .qrt file is UTF-8 XML (so "&" and "<" in texts are written "&amp;" and "&lt;"). Lengths
// are millimetres, font sizes points, colours "#rrggbb" or a colour name, switches
// "true"/"false". Unknown elements and attributes are errors, so a misspelt one is not
// silently ignored. Example:
//
//   <report name="销售单" page="A4" orientation="portrait" margins="10,10,10,10"
//           font="Noto Sans CJK SC" size="10">
//     <variables>
//       <var name="comName">本公司</var>        <!-- default value, plain text -->
//     </variables>
//     <band type="title" height="18">
//       <text x="0" y="0" w="190" h="10" size="16" bold="true" align="center">[comName]销售单</text>
//     </band>
//     <band type="pageheader" height="8"> … </band>
//     <band type="header" height="7">          <!-- column header, repeated on each page -->
//       <text x="0" y="0" w="40" h="7" frame="all" align="center">商品名称</text>
//     </band>
//     <band type="data" dataset="frxDBDataset1" height="7">
//       <text x="0" y="0" w="40" h="7" frame="all">[frxDBDataset1."g_name"]</text>
//       <text x="40" y="0" w="25" h="7" frame="all" align="right" format="#,##0.00">[frxDBDataset1."ls_je"]</text>
//     </band>
//     <band type="footer" height="8">           <!-- after the last row -->
//       <text x="0" y="0" w="65" h="8" align="right">合计：[SUM(frxDBDataset1."ls_je")|#,##0.00]</text>
//     </band>
//     <band type="summary" height="10"> … </band>   <!-- at the very end -->
//     <band type="pagefooter" height="8">
//       <text x="0" y="0" w="190" h="8" align="center">第[Page#]页 共[TotalPages#]页</text>
//     </band>
//   </report>
//
// <report>  page = A3 | A4 | A5 | A6 | B5 | Letter | "WxH" (mm); or width="…" height="…".
//           orientation = portrait | landscape; margins = "left,top,right,bottom" (one value = all
//           four; default 10); font / size = default font family and size (default: "Noto Sans
//           CJK SC" when installed, 10 pt).
// <variables><var name="…">value</var></variables>: the template's variables and their
//           default values. Loading a template puts exactly these into the variable list.
// <band type=…>  title (once, first page, above the page header), pageheader (top of every
//           page), header (column header: above the first row and again on each new page of
//           rows), data (once per row of dataset="…"; columns="N" columnwidth="…" put N rows side
//           by side, for label sheets), footer (after the last row), summary (at the end),
//           pagefooter (bottom of every page), groupheader / groupfooter (around each group of
//           rows, see below). height = band height. firstpage="false" keeps a page header or
//           page footer off the first page. Title, page header, summary and page footer at most
//           once each.
// Several data bands: each data band with its header, footer and groups is a list. A header or
//           group header belongs to the next data band in the file, a footer or group footer to
//           the data band before it, a second footer after a detail's footer to its master
//           (with one data band, all to that band wherever they stand); dataset="…" on such a
//           band names its data band outright.
//           Lists of their own print one after the other. A data band with master="ds"
//           key="field" (masterkey="field of ds", default the same name) is a detail: after each
//           row of the earlier data band of dataset ds it prints the rows whose key equals that
//           row's masterkey, with its own header and footer; a master row without such rows
//           prints no detail bands. Fields of the master's current row can be used in the detail.
//           Detail and grouped bands have one column.
// Groups: <band type="groupheader" condition="[ds.&quot;field&quot;]"> starts a group wherever
//           the condition's text changes from one row to the next (rows are printed in the
//           dataset's order: sort them by the group first). Several group headers before a data
//           band nest, the first the outermost; group footers after it pair with them innermost
//           first. In group headers and footers aggregates run over the group's rows.
// Growing: a text with grow="true" wraps and grows downwards until its whole text shows; its
//           band grows with it (not in page headers and footers), and whatever reaches the
//           band's bottom edge (the row's other framed cells, rules, boxes) grows along, so a
//           table row stays one row. A grown band that no longer fits moves to the next page.
// Collapsing: a text with collapse="true" whose text comes out empty (or blank) takes no room
//           when nothing else of its band stands beside it: what lies below it in the band
//           moves up by its height and the band is as much shorter (not in page headers and
//           footers), so a footer line left empty costs no paper.
// Objects (x, y = top-left inside the band; x is measured from the left margin):
//   <text x y w h>content</text>   align = left|center|right|justify, valign = top|middle|bottom,
//           font, size, bold, italic, underline, color, fill, frame = all | none |
//           "left,top,right,bottom" (any of them), framewidth (default 0.2), wrap (default true),
//           grow (default false), collapse (default false), padding (default 0.5), format (number format applied to every
//           numeric value).
//   <line x1 y1 x2 y2 width color style=solid|dash|dot/>
//   <rect x y w h width color fill/>
//   <image x y w h file="picture/logo.png" keepaspect="true"/>  the file (may hold expressions)
//           is read from under the program folder and never from outside it.
//   <barcode x y w h type="ean13" text="true" color option1 option2 option3 height>data</barcode>
//           type: see TBarcode::symbologyByName (1D codes, QR, PDF417, DataMatrix, Aztec,
//           MaxiCode, Han Xin, GS1 DataBar…). The data is content text with expressions;
//           an empty value prints no symbol, a value zint refuses prints a red notice.
//           text = human-readable line under 1D codes; height = bar height in modules.
//
// Content text: literal text with expressions in square brackets; "[[" prints one "[".
//   [name]                 a variable (names ignore case); empty when not set
//   [ds."field"]           field of the current row of dataset ds (ds.field works too)
//   [expr|#,##0.00]        the value formatted with a number format (as FormatFloat)
//   [expr|money]           the value formatted as a figure of its kind: "qty" (quantities),
//           "price" (unit prices) or "money" (amounts). A kind stands wherever a format
//           does (format="qty" on a text too): the report takes the kind's format from the
//           running program's decimal settings when it is laid out (BindReportNumberKinds),
//           so a printed figure shows the decimals its window shows.
//   [SUM(ds."f")] COUNT() COUNT(expr) AVG MIN MAX   over the rows of the dataset: in the
//           page header and page footer over the rows printed on that page (page totals), in a
//           group header or footer over the group's rows, in the bands of a detail list over
//           the current master row's details, elsewhere over all rows; empty values are skipped
//   + - * / ( ) numbers, 'text' literals: arithmetic on numbers (text that is a number counts
//           as that number; empty counts as nothing)
//   [Page#] [TotalPages#] [Line#] (row number) [Date] [Time]; Page, TotalPages, Line without
//           '#' work too when no variable has that name.
// Fields outside the data band read the first row (bands before the rows, group header, page
// header), the last row (footer, group footer, summary) or the last row of the page (page
// footer).
//
// Variable values and dataset values are data, never expressions: whatever they hold
// (quotes, square brackets, text that looks like an expression) is printed as it is.
// Expressions come only from the template's own text.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class TPrinterChoice;

class QPainter;
class QPrinter;
class QWidget;
class TBarcode;

namespace report_detail {
struct Template;
}

// One thing to draw on a laid-out page, in millimetres from the page's top-left corner.
struct TPreparedItem {
  enum class Kind { Text, Line, Rect, Image, Barcode };
  Kind kind = Kind::Text;
  QRectF rect;              // Text, Rect, Image, Barcode
  QLineF line;              // Line
  QString text;             // Text: the finished text; Barcode: the encoded data
  QString fontFamily;
  double fontSize = 10;     // points
  bool bold = false, italic = false, underline = false, wrap = true;
  int align = 0;            // Qt::Alignment flags
  double padding = 0.5;
  QColor color = Qt::black;
  QColor fill;              // invalid = none
  int frameSides = 0;       // TPreparedItem::Left | Top | Right | Bottom
  double penWidth = 0.2;    // frame, line or rect width in mm
  int penStyle = 1;         // Qt::PenStyle
  QImage image;
  bool keepAspect = true;
  std::shared_ptr<TBarcode> barcode;
  enum FrameSide { Left = 1, Top = 2, Right = 4, Bottom = 8 };
};

struct TPreparedPage {
  QSizeF size;  // mm
  std::vector<TPreparedItem> items;
};

class TReport {
public:
  TReport();
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  // Loads a template file; the variable list becomes the template's variables. Throws
  // AppError ("报表模板…") when the file is missing or malformed.
  void load(const QString& path);
  // The same from text (the template editor's preview); sourceName names it in messages.
  void loadFromString(const QString& xml, const QString& sourceName = QStringLiteral("模板"));
  bool isLoaded() const { return bool(tpl_); }
  QString fileName() const { return fileName_; }
  QString reportName() const;

  // Variables: name → plain text value, names ignore case.
  void setVariable(const QString& name, const QString& value);
  QString variable(const QString& name) const;
  bool hasVariable(const QString& name) const;
  QStringList variableNames() const;
  void clearVariables();

  // A dataset: column names and rows (one QVariant per column; a null or missing value prints
  // empty). Names ignore case. Setting a name again replaces its rows.
  void setDataset(const QString& name, const QStringList& columns, std::vector<QVariantList> rows);
  void clearDatasets();
  bool hasDataset(const QString& name) const;

  // The folder images are read from (default: the folder above the template's folder, else
  // the application's folder).
  void setProgramDir(const QString& dir) { programDir_ = dir; }
  QString programDir() const;

  // Lays the report out (again) with the current variables and datasets.
  const std::vector<TPreparedPage>& prepare();
  const std::vector<TPreparedPage>& pages();  // prepares when needed
  int pageCount() { return int(pages().size()); }
  // Things that printed less than asked (a barcode zint refused, a missing picture…).
  QStringList warnings() const { return warnings_; }

  // The renderer: paints page `index` with its top-left at `origin` (device pixels) and
  // dotsPerMm device pixels per millimetre.
  void renderPage(QPainter& painter, int index, double dotsPerMmX, double dotsPerMmY,
                  QPointF origin = {});
  QImage pageImage(int index, double dpi = 150);

  // Outputs; each throws AppError when the file cannot be written.
  void exportPdf(const QString& path);
  // A path ending in ".png" names page 1 and "<name>_<n>.png" the others; any other path is
  // a folder that receives page_1.png, page_2.png… Returns the files written.
  QStringList exportPng(const QString& pathOrDir, int dpi = 150);
  // Prints at real size on paper of the template's page (keepPaper: on the printer's own
  // paper, from its top left corner, scaled down where the page is larger). The printer's page
  // range, page order, copies and collation hold; copies the printer cannot make itself are
  // printed one after the other. AppError when nothing can be printed.
  void print(QPrinter& printer, bool keepPaper = false);
  // Prints as the print dialog was left: on its printer or into its file, with its copies,
  // range and, when the operator chose one there, its paper. An empty choice prints on the
  // system's default printer.
  void print(const TPrinterChoice& choice);
  // Prints on the named printer (empty = the system's default) without asking.
  // A refused or failed job throws AppError ("打印失败：" and the queue's reason); a job that
  // waits in a paused queue is told in a message.
  void printTo(const QString& printerName = {});
  // Shows the preview window modally (navigation, zoom, print, PDF export).
  void preview(QWidget* parent = nullptr);
  // A report meant for one queue (the till's receipt printer; empty: the system's default):
  // its preview's 打印 prints `copies` there on the template's own paper, as printing without
  // the preview does, instead of asking for a printer.
  void bindToQueue(const QString& queue, int copies = 1);
  bool boundToQueue() const { return boundToQueue_; }
  // Prints the copies on the bound queue.
  void printToBoundQueue();

  // The default font family of text: "Noto Sans CJK SC" when installed.
  static QString defaultFontFamily();

private:
  std::unique_ptr<report_detail::Template> tpl_;
  QString fileName_;
  QString programDir_;
  struct Var {
    QString name;
    QString value;
  };
  QHash<QString, Var> vars_;  // key: lower-case name
  struct Dataset {
    QString name;
    QStringList columns;
    QHash<QString, int> index;  // lower-case column → position
    std::vector<QVariantList> rows;
  };
  QHash<QString, Dataset> datasets_;  // key: lower-case name
  std::vector<TPreparedPage> pages_;
  bool dirty_ = true;
  QStringList warnings_;
  QHash<QString, QImage> imageCache_;
  bool boundToQueue_ = false;
  QString boundQueue_;
  int boundCopies_ = 1;

  friend class ReportBuilder;
  void applyTemplateVariables();
  // Renders into `job` (set up for a PDF) and submits the document to the print queue.
  void printToQueue(QPrinter& job, const QString& queue, bool keepPaper);
};

// The kinds of figures a template can name instead of a format.
enum class ReportNumberKind { Qty, Price, Money };
// The kind a format text names ("qty", "price", "money", any case); nothing for a format.
std::optional<ReportNumberKind> ReportNumberKindOf(const QString& format);
// Where the kinds' formats come from: the program's number settings, bound once by the
// session. Unbound, quantities print as "#,##0.##" and prices and amounts as "#,##0.00".
using ReportNumberKindFormats = QString (*)(ReportNumberKind kind);
void BindReportNumberKinds(ReportNumberKindFormats formats);
// The format a kind has now.
QString ReportNumberKindFormat(ReportNumberKind kind);

// Paints one prepared page (the renderer shared by preview, PDF, PNG and printer).
void RenderPreparedPage(QPainter& painter, const TPreparedPage& page, double dotsPerMmX,
                        double dotsPerMmY, QPointF origin = {});
