/*
 * Turns an XML report template plus variables and datasets into pages measured in millimetres, and
 * paints those pages to images, PDF files, printers or a preview. TemplateParser reads the
 * template once and parses its bracketed expressions into trees. ReportBuilder then places the
 * bands on pages, and after that fills in values, because page totals and page sums need the
 * finished layout. The result is a list of prepared items that RenderPreparedPage draws at a given
 * scale, so the output paths share one layout. Setters mark the report dirty and pages() rebuilds
 * on demand. Loading a template resets the variables, so values must be set after it.
 */
#include "platform/report.h"

#include "platform/apperror.h"
#include "platform/barcode.h"
#include "platform/modal.h"
#include "platform/numfmt.h"
#include "platform/reportpreview.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

// ───────────────────────────── template model ─────────────────────────────
namespace report_detail {

// A node of a parsed expression. Which members count depends on op, and args holds two operands
// for Add, Sub, Mul and Div, one for Neg, and one or none for Call (none just for COUNT).
// Evaluation indexes args by these counts without checking, so a new operator must fill them the
// same way.
struct Expr {
  enum class Op { Number, String, Name, Field, Call, Neg, Add, Sub, Mul, Div };
  Op op = Op::Number;
  double number = 0;
  QString text;     // String: the literal; Name: the name; Call: function name (upper case)
  QString dataset;  // Field
  QString field;    // Field
  std::vector<std::shared_ptr<Expr>> args;
};

// A piece of content text: either a literal or an expression with its own format. "No. [Id|000]"
// becomes the literal "No. " followed by the expression Id with the format "000".
struct Segment {
  QString literal;                // when expr is null
  std::shared_ptr<Expr> expr;
  QString format;                 // inline "|format", empty = the object's format
};

struct TextTemplate {
  std::vector<Segment> segments;
  bool empty() const { return segments.empty(); }
};

// The numeric values index Template::bands, which has room for exactly these seven types. A new
// type needs a larger array there and a name in readBand.
enum class BandType { Title, PageHeader, Header, Data, Footer, Summary, PageFooter };

// A drawable object as the template describes it. The rect and line are in millimetres from the
// top-left corner of the band, and emitBand moves them to the page position each time the band is
// placed. Members that don't belong to the object's kind keep their defaults.
struct Object {
  TPreparedItem::Kind kind = TPreparedItem::Kind::Text;
  QRectF rect;
  QLineF line;
  TextTemplate content;  // text, barcode data, image file
  QString format;
  QString fontFamily;
  double fontSize = 0;   // 0 = the report's
  bool bold = false, italic = false, underline = false, wrap = true, keepAspect = true;
  int align = Qt::AlignLeft | Qt::AlignVCenter;
  double padding = 0.5;
  QColor color = Qt::black;
  QColor fill;
  int frameSides = 0;
  double penWidth = 0.2;
  int penStyle = Qt::SolidLine;
  int symbology = 0;
  QString barcodeType;
  TBarcodeOptions barcodeOptions;
};

// One band of the template with its fixed height. The dataset, columns and columnWidth members
// take effect on the data band, and firstPage on the page header and page footer; layout does not
// consult them for the other types.
struct Band {
  BandType type = BandType::Title;
  double height = 0;
  QString dataset;
  int columns = 1;
  double columnWidth = 0;
  bool firstPage = true;
  std::vector<Object> objects;
};

struct Template {
  QString name;
  QSizeF page{210, 297};
  QMarginsF margins{10, 10, 10, 10};
  QString fontFamily;
  double fontSize = 10;
  // Kept in file order. When a name occurs twice, differing at most in case, the later entry wins
  // as they are inserted into the variable table.
  std::vector<std::pair<QString, QString>> variables;
  std::optional<Band> bands[7];
  // The pointer leads into this template and stays good while the template lives. Placements store
  // it, so the template must not change during a build. Null when the template has no such band.
  const Band* band(BandType t) const {
    const auto& b = bands[int(t)];
    return b ? &*b : nullptr;
  }
};

}  // namespace report_detail

using namespace report_detail;

namespace {

// ───────────────────────────── expressions ─────────────────────────────

class ExprError {
public:
  explicit ExprError(QString m) : message(std::move(m)) {}
  QString message;
};

// Letters include Chinese ones, so a field such as 金额 needs no quotes. The # belongs to names
// because of built-ins like Page# and Line#.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

// Recursive descent over one expression: parseSum calls parseProduct, which calls parseUnary,
// which calls parsePrimary, so * and / bind tighter than + and -. Operators of equal rank group
// from the left: 10-4-3 is built as (10-4)-3 and gives 3. Errors leave as ExprError without a
// position, which TemplateParser::text turns into a template error with a line number.
class ExprParser {
public:
  explicit ExprParser(const QString& s) : s_(s) {}

  std::shared_ptr<Expr> parse() {
    auto e = parseSum();
    skipSpace();
    // Anything left after a complete expression is an error. Without this test "A B" would be read
    // as A and the rest silently lost.
    if (pos_ < s_.size()) throw ExprError(QStringLiteral("多余的内容“%1”").arg(s_.mid(pos_)));
    return e;
  }

private:
  const QString& s_;
  qsizetype pos_ = 0;

  void skipSpace() {
    while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
  }
  // Skips blanks even when the character does not match, so callers may try several tokens in a
  // row. The position moves past the character just on a match.
  bool take(QChar c) {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  static std::shared_ptr<Expr> binary(Expr::Op op, std::shared_ptr<Expr> l, std::shared_ptr<Expr> r) {
    auto e = std::make_shared<Expr>();
    e->op = op;
    e->args = {std::move(l), std::move(r)};
    return e;
  }
  std::shared_ptr<Expr> parseSum() {
    auto left = parseProduct();
    for (;;) {
      if (take(u'+')) left = binary(Expr::Op::Add, left, parseProduct());
      else if (take(u'-')) left = binary(Expr::Op::Sub, left, parseProduct());
      else return left;
    }
  }
  std::shared_ptr<Expr> parseProduct() {
    auto left = parseUnary();
    for (;;) {
      if (take(u'*')) left = binary(Expr::Op::Mul, left, parseUnary());
      else if (take(u'/')) left = binary(Expr::Op::Div, left, parseUnary());
      else return left;
    }
  }
  std::shared_ptr<Expr> parseUnary() {
    if (take(u'-')) {
      auto e = std::make_shared<Expr>();
      e->op = Expr::Op::Neg;
      e->args = {parseUnary()};
      return e;
    }
    if (take(u'+')) return parseUnary();
    return parsePrimary();
  }
  // Serves both 'text' and "name". 'it''s' yields it's, and reaching the end without a closing
  // quote is an error.
  QString quoted(QChar q) {  // at the opening quote; a doubled quote stands for one
    ++pos_;
    QString out;
    for (;;) {
      if (pos_ >= s_.size()) throw ExprError(QStringLiteral("缺少结束引号 %1").arg(q));
      if (s_[pos_] == q) {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
          out += q;
          pos_ += 2;
          continue;
        }
        ++pos_;
        return out;
      }
      out += s_[pos_++];
    }
  }
  QString name() {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == u'"') return quoted(u'"');
    const qsizetype start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    if (start == pos_) throw ExprError(QStringLiteral("缺少名称"));
    return s_.mid(start, pos_ - start);
  }
  std::shared_ptr<Expr> parsePrimary() {
    skipSpace();
    if (pos_ >= s_.size()) throw ExprError(QStringLiteral("表达式不完整"));
    const QChar c = s_[pos_];
    auto e = std::make_shared<Expr>();
    if (c == u'(') {
      ++pos_;
      auto inner = parseSum();
      if (!take(u')')) throw ExprError(QStringLiteral("缺少“)”"));
      return inner;
    }
    if (c == u'\'') {
      e->op = Expr::Op::String;
      e->text = quoted(u'\'');
      return e;
    }
    if (c.isDigit() || c == u'.') {
      const qsizetype start = pos_;
      while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) ++pos_;
      bool ok = false;
      e->op = Expr::Op::Number;
      e->number = s_.mid(start, pos_ - start).toDouble(&ok);
      if (!ok) throw ExprError(QStringLiteral("数字“%1”有误").arg(s_.mid(start, pos_ - start)));
      return e;
    }
    if (c != u'"' && !isNameChar(c)) throw ExprError(QStringLiteral("无法识别的字符“%1”").arg(c));
    // Quoting switches off the function reading, so a name such as "Sum" in quotes stays a
    // variable or dataset name even with a parenthesis after it, which then fails as leftover
    // text.
    const bool quotedName = c == u'"';
    const QString n = name();
    if (!quotedName && take(u'(')) {
      const QString fn = n.toUpper();
      if (fn != u"SUM" && fn != u"COUNT" && fn != u"AVG" && fn != u"MIN" && fn != u"MAX")
        throw ExprError(QStringLiteral("未知的函数 %1").arg(n));
      e->op = Expr::Op::Call;
      e->text = fn;
      if (!take(u')')) {
        e->args.push_back(parseSum());
        if (!take(u')')) throw ExprError(QStringLiteral("函数 %1 缺少“)”").arg(n));
      }
      // COUNT() without an argument counts rows. The other functions need a value to work on, and
      // aggregate reads args[0] for them, so an empty argument list must be stopped here.
      if (e->args.empty() && fn != u"COUNT")
        throw ExprError(QStringLiteral("函数 %1 需要一个参数").arg(n));
      return e;
    }
    // A dot after a name makes it a dataset field. Both halves may be quoted, so "My Data"."Unit
    // Price" works although the names contain blanks.
    if (take(u'.')) {
      e->op = Expr::Op::Field;
      e->dataset = n;
      e->field = name();
      return e;
    }
    e->op = Expr::Op::Name;
    e->text = n;
    return e;
  }
};

// Splits content text into literal pieces and bracketed expressions.
TextTemplate ParseText(const QString& s) {
  // Throws ExprError for an unclosed bracket, an empty one or a bad expression. "[[" stands for
  // one literal "[", while a "]" outside an expression is ordinary text and needs no doubling.
  TextTemplate t;
  QString literal;
  auto flush = [&] {
    if (!literal.isEmpty()) t.segments.push_back({literal, nullptr, {}});
    literal.clear();
  };
  for (qsizetype i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c != u'[') {
      literal += c;
      ++i;
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == u'[') {
      literal += u'[';
      i += 2;
      continue;
    }
    // Find the closing bracket outside quotes, and the format bar outside quotes.
    qsizetype j = i + 1, bar = -1;
    QChar quote;
    for (; j < s.size(); ++j) {
      const QChar d = s[j];
      // Inside quotes neither "|" nor "]" has a meaning, so ['a|b]'] is a single string. A doubled
      // quote closes and reopens at once, which leaves the scan in the right state without a
      // special case.
      if (!quote.isNull()) {
        if (d == quote) quote = QChar();
        continue;
      }
      if (d == u'\'' || d == u'"') quote = d;
      else if (d == u'|' && bar < 0) bar = j;
      else if (d == u']') break;
    }
    if (j >= s.size()) throw ExprError(QStringLiteral("“[”没有对应的“]”：%1").arg(s.mid(i)));
    // The expression ends at the first bar if there is one, otherwise at the bracket. For
    // "[A|0.0]" i is 0, bar is 2 and j is 6: the body is the one character "A" and the format the
    // three characters "0.0". Later bars belong to the format, which is not trimmed.
    const QString body = s.mid(i + 1, (bar >= 0 ? bar : j) - i - 1).trimmed();
    if (body.isEmpty()) throw ExprError(QStringLiteral("空的表达式“[]”"));
    flush();
    Segment seg;
    seg.expr = ExprParser(body).parse();
    if (bar >= 0) seg.format = s.mid(bar + 1, j - bar - 1);
    t.segments.push_back(std::move(seg));
    i = j + 1;
  }
  flush();
  return t;
}

// Gathers the datasets whose fields the expression reads, in order of appearance and once each
// regardless of case. The aggregate function takes the first as the one to run over.
void CollectDatasets(const Expr& e, QStringList& out) {
  if (e.op == Expr::Op::Field && !out.contains(e.dataset, Qt::CaseInsensitive)) out << e.dataset;
  for (const auto& a : e.args) CollectDatasets(*a, out);
}

// ───────────────────────────── template file ─────────────────────────────

class TemplateError {
public:
  // Carries the line so that loadFromString can name it in the message shown to the user.
  TemplateError(qint64 l, QString m) : line(l), message(std::move(m)) {}
  qint64 line;
  QString message;
};

// Reads the template in one forward pass. The attribute helpers look at the element the reader
// stands on, so an element's attributes must be read before nextChild or elementText moves on.
// Each reading method consumes its element up to and including the end tag, which the loops of the
// enclosing elements rely on. Problems end in fail, which throws TemplateError.
class TemplateParser {
public:
  TemplateParser(const QString& xml, QString defaultFont) : xml_(xml), defaultFont_(std::move(defaultFont)) {}

  std::unique_ptr<Template> parse() {
    auto t = std::make_unique<Template>();
    t->fontFamily = defaultFont_;
    if (!nextElement()) fail(QStringLiteral("没有 <report> 元素"));
    if (x_.name() != u"report") fail(QStringLiteral("根元素应为 <report>"));
    readReport(*t);
    // Reads on to the end of the document so that content after the root element, or broken markup
    // there, is reported instead of ignored.
    while (!x_.atEnd()) {
      x_.readNext();
      if (x_.isStartElement()) fail(QStringLiteral("</report> 之后还有内容"));
    }
    if (x_.hasError()) fail(x_.errorString());
    return t;
  }

  qint64 line() const { return x_.lineNumber(); }

private:
  const QString& xml_;
  QString defaultFont_;
  // Built from xml_, so it has to stay declared after it: members are initialised in declaration
  // order. xml_ is a reference, and the caller's string must outlive the parser.
  QXmlStreamReader x_{xml_};

  [[noreturn]] void fail(const QString& m) { throw TemplateError(x_.lineNumber(), m); }

  bool nextElement() {
    while (!x_.atEnd()) {
      x_.readNext();
      if (x_.isStartElement()) return true;
    }
    if (x_.hasError()) fail(x_.errorString());
    return false;
  }

  // An unknown attribute is an error, so a misspelt one is reported instead of quietly taking the
  // default. An attribute added to a reader must therefore be added to its list here too.
  void checkAttributes(const QStringList& allowed) {
    for (const auto& a : x_.attributes())
      if (!allowed.contains(a.name().toString()))
        fail(QStringLiteral("<%1> 没有属性 %2").arg(x_.name().toString(), a.name().toString()));
  }
  QString attr(const char* n, const QString& def = {}) const {
    const auto a = x_.attributes();
    return a.hasAttribute(QLatin1String(n)) ? a.value(QLatin1String(n)).toString() : def;
  }
  bool has(const char* n) const { return x_.attributes().hasAttribute(QLatin1String(n)); }
  double num(const char* n, double def) {
    if (!has(n)) return def;
    bool ok = false;
    const double v = attr(n).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) fail(QStringLiteral("属性 %1 应为数字：%2").arg(QLatin1String(n), attr(n)));
    return v;
  }
  int integer(const char* n, int def) {
    if (!has(n)) return def;
    bool ok = false;
    const int v = attr(n).trimmed().toInt(&ok);
    if (!ok) fail(QStringLiteral("属性 %1 应为整数：%2").arg(QLatin1String(n), attr(n)));
    return v;
  }
  bool flag(const char* n, bool def) {
    if (!has(n)) return def;
    const QString v = attr(n).trimmed().toLower();
    if (v == u"true" || v == u"1" || v == u"yes") return true;
    if (v == u"false" || v == u"0" || v == u"no") return false;
    fail(QStringLiteral("属性 %1 应为 true 或 false：%2").arg(QLatin1String(n), attr(n)));
  }
  QColor color(const char* n, const QColor& def) {
    if (!has(n)) return def;
    const QColor c = QColor::fromString(attr(n).trimmed());
    if (!c.isValid()) fail(QStringLiteral("属性 %1 不是颜色：%2").arg(QLatin1String(n), attr(n)));
    return c;
  }
  // Expressions are parsed while the template loads, so a syntax error surfaces then and not at
  // print time. The line reported is where the reader stands, which for element text is the end
  // tag.
  TextTemplate text(const QString& s) {
    try {
      return ParseText(s);
    } catch (const ExprError& e) {
      fail(QStringLiteral("表达式错误：%1").arg(e.message));
    }
  }

  void readReport(Template& t) {
    checkAttributes({"name", "page", "width", "height", "orientation", "margins", "font", "size", "version"});
    t.name = attr("name");
    const QString page = attr("page", QStringLiteral("A4")).trimmed();
    static const QHash<QString, QSizeF> sizes = {{"a3", {297, 420}}, {"a4", {210, 297}}, {"a5", {148, 210}},
                                                 {"a6", {105, 148}}, {"b5", {176, 250}}, {"letter", {215.9, 279.4}}};
    if (sizes.contains(page.toLower())) {
      t.page = sizes.value(page.toLower());
    } else {
      const QStringList wh = page.toLower().split(u'x');
      bool ok1 = false, ok2 = false;
      // A size in the form "100x150" is width by height in millimetres. With any other number of
      // parts both flags stay false and the paper is refused.
      if (wh.size() == 2) t.page = QSizeF(wh[0].trimmed().toDouble(&ok1), wh[1].trimmed().toDouble(&ok2));
      if (!ok1 || !ok2) fail(QStringLiteral("无法识别的纸张：%1").arg(page));
    }
    // Explicit width and height override the named paper one by one: page="A4" with height="100"
    // gives 210 × 100.
    t.page = QSizeF(num("width", t.page.width()), num("height", t.page.height()));
    const QString orient = attr("orientation", QStringLiteral("portrait")).trimmed().toLower();
    if (orient == u"landscape") {
      // Swaps just an upright sheet, so A4 becomes 297 × 210 while a size already given as wide,
      // such as 100x50, is kept. Portrait does not turn a wide sheet. This must follow the width
      // and height overrides, since it judges the final size.
      if (t.page.height() > t.page.width()) t.page.transpose();
    } else if (orient != u"portrait") {
      fail(QStringLiteral("orientation 应为 portrait 或 landscape"));
    }
    if (t.page.width() <= 0 || t.page.height() <= 0) fail(QStringLiteral("纸张尺寸应大于 0"));
    if (has("margins")) {
      const QStringList m = attr("margins").split(u',');
      std::vector<double> v;
      for (const QString& s : m) {
        bool ok = false;
        v.push_back(s.trimmed().toDouble(&ok));
        if (!ok || v.back() < 0) fail(QStringLiteral("margins 有误：%1").arg(attr("margins")));
      }
      if (v.size() == 1) t.margins = QMarginsF(v[0], v[0], v[0], v[0]);
      else if (v.size() == 4) t.margins = QMarginsF(v[0], v[1], v[2], v[3]);
      else fail(QStringLiteral("margins 应为一个或四个数字"));
    }
    if (has("font") && !attr("font").trimmed().isEmpty()) t.fontFamily = attr("font").trimmed();
    t.fontSize = num("size", 10);
    if (t.fontSize <= 0) fail(QStringLiteral("size 应大于 0"));

    while (nextChild()) {
      if (x_.name() == u"variables") readVariables(t);
      else if (x_.name() == u"band") readBand(t);
      else fail(QStringLiteral("<report> 中不能有 <%1>").arg(x_.name().toString()));
    }
  }

  // The next child element of the current element; false at its end.
  bool nextChild() {
    while (!x_.atEnd()) {
      x_.readNext();
      if (x_.isStartElement()) return true;
      // The end tag seen here is taken to be that of the current element. That holds because a
      // child has been consumed whole, its own end tag included, before this is called again.
      if (x_.isEndElement()) return false;
      // Blanks and line breaks between elements are skipped, but other text here is an error, so
      // text placed outside a <text> element does not vanish unnoticed.
      if (x_.isCharacters() && !x_.isWhitespace())
        fail(QStringLiteral("此处不能有文字：%1").arg(x_.text().toString().trimmed()));
    }
    if (x_.hasError()) fail(x_.errorString());
    return false;
  }

  void readVariables(Template& t) {
    checkAttributes({});
    while (nextChild()) {
      if (x_.name() != u"var") fail(QStringLiteral("<variables> 中只能有 <var>"));
      checkAttributes({"name"});
      const QString n = attr("name").trimmed();
      if (n.isEmpty()) fail(QStringLiteral("<var> 缺少 name"));
      t.variables.emplace_back(n, x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
      if (x_.hasError()) fail(x_.errorString());
    }
  }

  void readBand(Template& t) {
    checkAttributes({"type", "height", "dataset", "columns", "columnwidth", "firstpage"});
    static const QHash<QString, BandType> types = {
        {"title", BandType::Title},   {"pageheader", BandType::PageHeader}, {"header", BandType::Header},
        {"data", BandType::Data},     {"footer", BandType::Footer},         {"summary", BandType::Summary},
        {"pagefooter", BandType::PageFooter}};
    const QString ty = attr("type").trimmed().toLower();
    if (!types.contains(ty)) fail(QStringLiteral("无法识别的带类型：%1").arg(attr("type")));
    Band b;
    b.type = types.value(ty);
    if (t.bands[int(b.type)]) fail(QStringLiteral("带 %1 重复（每种带只能有一个）").arg(ty));
    // The default of -1 lets a missing height fail the same test as zero or a negative one. The
    // layout depends on positive heights to move down the page.
    b.height = num("height", -1);
    if (b.height <= 0) fail(QStringLiteral("带 %1 需要大于 0 的 height").arg(ty));
    b.dataset = attr("dataset").trimmed();
    if (b.type == BandType::Data && b.dataset.isEmpty()) fail(QStringLiteral("数据带需要 dataset"));
    b.columns = integer("columns", 1);
    if (b.columns < 1) fail(QStringLiteral("columns 应至少为 1"));
    b.columnWidth = num("columnwidth", 0);
    // All attributes are read by now; the child loop below moves the reader on, after which they
    // are gone.
    b.firstPage = flag("firstpage", true);
    while (nextChild()) b.objects.push_back(readObject());
    t.bands[int(b.type)] = std::move(b);
  }

  QRectF box() {
    // As with the band height, the -1 defaults make a missing w or h an error.
    const QRectF r(num("x", 0), num("y", 0), num("w", -1), num("h", -1));
    if (r.width() <= 0 || r.height() <= 0) fail(QStringLiteral("<%1> 需要大于 0 的 w 和 h").arg(x_.name().toString()));
    return r;
  }

  // Combines a list such as "left,bottom" into side bits. An empty text or "none" adds nothing, so
  // "none" beside another side does not cancel it.
  int frame(const QString& s) {
    int sides = 0;
    for (const QString& part : s.toLower().split(u',', Qt::SkipEmptyParts)) {
      const QString p = part.trimmed();
      if (p == u"all") sides |= TPreparedItem::Left | TPreparedItem::Top | TPreparedItem::Right | TPreparedItem::Bottom;
      else if (p == u"none") {}
      else if (p == u"left") sides |= TPreparedItem::Left;
      else if (p == u"top") sides |= TPreparedItem::Top;
      else if (p == u"right") sides |= TPreparedItem::Right;
      else if (p == u"bottom") sides |= TPreparedItem::Bottom;
      else fail(QStringLiteral("frame 有误：%1").arg(s));
    }
    return sides;
  }

  int penStyle() {
    const QString s = attr("style", QStringLiteral("solid")).trimmed().toLower();
    if (s == u"solid") return Qt::SolidLine;
    if (s == u"dash") return Qt::DashLine;
    if (s == u"dot") return Qt::DotLine;
    fail(QStringLiteral("style 应为 solid、dash 或 dot"));
  }

  // Takes the text up to the end tag and refuses nested elements. Objects without content call it
  // as well and drop the result: if their end tag were left unread, nextChild in readBand would
  // take it for the end of the band and lose the objects that follow.
  QString elementText() {
    const QString s = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (x_.hasError()) fail(x_.errorString());
    return s;
  }

  // Reads one object of a band and leaves the reader on its end tag. Each branch reads the
  // attributes first and calls elementText last, because that call moves the reader past them.
  Object readObject() {
    Object o;
    const QString kind = x_.name().toString();
    if (kind == u"text") {
      checkAttributes({"x", "y", "w", "h", "align", "valign", "font", "size", "bold", "italic", "underline",
                       "color", "fill", "frame", "framewidth", "wrap", "padding", "format"});
      o.kind = TPreparedItem::Kind::Text;
      o.rect = box();
      const QString a = attr("align", QStringLiteral("left")).trimmed().toLower();
      const QString v = attr("valign", QStringLiteral("middle")).trimmed().toLower();
      int h = 0, vv = 0;
      if (a == u"left") h = Qt::AlignLeft;
      else if (a == u"center") h = Qt::AlignHCenter;
      else if (a == u"right") h = Qt::AlignRight;
      else if (a == u"justify") h = Qt::AlignJustify;
      else fail(QStringLiteral("align 应为 left、center、right 或 justify"));
      if (v == u"top") vv = Qt::AlignTop;
      else if (v == u"middle") vv = Qt::AlignVCenter;
      else if (v == u"bottom") vv = Qt::AlignBottom;
      else fail(QStringLiteral("valign 应为 top、middle 或 bottom"));
      o.align = h | vv;
      o.fontFamily = attr("font").trimmed();
      // Zero stands for "not given" and makes emitBand use the report's size; the font family
      // works the same way with an empty name.
      o.fontSize = num("size", 0);
      if (o.fontSize < 0) fail(QStringLiteral("size 不能为负"));
      o.bold = flag("bold", false);
      o.italic = flag("italic", false);
      o.underline = flag("underline", false);
      o.color = color("color", Qt::black);
      o.fill = color("fill", QColor());
      o.frameSides = frame(attr("frame"));
      o.penWidth = num("framewidth", 0.2);
      o.wrap = flag("wrap", true);
      o.padding = num("padding", 0.5);
      o.format = attr("format");
      o.content = text(elementText());
    } else if (kind == u"line") {
      checkAttributes({"x1", "y1", "x2", "y2", "width", "color", "style"});
      o.kind = TPreparedItem::Kind::Line;
      o.line = QLineF(num("x1", 0), num("y1", 0), num("x2", 0), num("y2", 0));
      o.penWidth = num("width", 0.2);
      o.color = color("color", Qt::black);
      o.penStyle = penStyle();
      elementText();
    } else if (kind == u"rect") {
      checkAttributes({"x", "y", "w", "h", "width", "color", "fill", "style"});
      o.kind = TPreparedItem::Kind::Rect;
      o.rect = box();
      o.penWidth = num("width", 0.2);
      o.color = color("color", Qt::black);
      o.fill = color("fill", QColor());
      o.penStyle = penStyle();
      elementText();
    } else if (kind == u"image") {
      checkAttributes({"x", "y", "w", "h", "file", "keepaspect"});
      o.kind = TPreparedItem::Kind::Image;
      o.rect = box();
      o.content = text(attr("file"));
      o.keepAspect = flag("keepaspect", true);
      elementText();
    } else if (kind == u"barcode") {
      checkAttributes({"x", "y", "w", "h", "type", "text", "color", "option1", "option2", "option3", "height"});
      o.kind = TPreparedItem::Kind::Barcode;
      o.rect = box();
      o.barcodeType = attr("type").trimmed();
      // The name is resolved at load time, where 0 means unknown, so a wrong type is reported with
      // its line. The name itself is kept for the warning when data cannot be encoded.
      o.symbology = TBarcode::symbologyByName(o.barcodeType);
      if (o.symbology == 0) fail(QStringLiteral("未知的条码类型：%1").arg(o.barcodeType));
      o.barcodeOptions.showText = flag("text", true);
      o.barcodeOptions.color = color("color", Qt::black);
      o.barcodeOptions.option1 = integer("option1", -1);
      o.barcodeOptions.option2 = integer("option2", 0);
      o.barcodeOptions.option3 = integer("option3", 0);
      o.barcodeOptions.height = num("height", 0);
      o.content = text(elementText().trimmed());
    } else {
      fail(QStringLiteral("带中不能有 <%1>").arg(kind));
    }
    return o;
  }
};

// ───────────────────────────── values ─────────────────────────────

std::optional<double> ToNumber(const QVariant& v) {
  // No value is kept apart from zero, because averages, minimums and the arithmetic treat the two
  // differently. Text counts as a number if the whole of it parses: " 12.5 " gives 12.5, while
  // "1,200" and "12 kg" give none.
  if (v.isNull() || !v.isValid()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return v.toDouble();
    case QMetaType::Bool:
      return v.toBool() ? 1.0 : 0.0;
    default:
      break;
  }
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return std::nullopt;
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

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
    default:
      return false;
  }
}

// Renders a value as printed text; an empty value gives an empty text. A format applies to
// whatever ToNumber can read, including numeric text, so a code "00123" keeps its zeros only if no
// format is set. A format on text that is not a number is ignored and the text printed as it is.
QString ValueText(const QVariant& v, const QString& format) {
  if (v.isNull() || !v.isValid()) return {};
  if (!format.isEmpty()) {
    if (const auto d = ToNumber(v)) return FormatFloat(format, *d);
  }
  if (IsNumericType(v)) {
    // Floating values go through PlainNumberText; integers need no such care and print through
    // QVariant.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
      return PlainNumberText(v.toDouble());
    return v.toString();
  }
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  return v.toString();
}

}  // namespace

// ───────────────────────────── layout ─────────────────────────────

class ReportBuilder {
public:
  // Built for one run and then dropped. It keeps references to the report and its template, adds
  // to the report's warnings and image cache, and reads its datasets and variables, which must not
  // change meanwhile: master_ points into the dataset table.
  ReportBuilder(TReport& r, const Template& t) : r_(r), t_(t) {}

  std::vector<TPreparedPage> build() {
    // Date and time are taken once per build, so the pages agree with each other even when
    // building crosses a second or midnight.
    today_ = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    now_ = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    const Band* data = t_.band(BandType::Data);
    if (data) {
      master_ = dataset(data->dataset);
      // A missing dataset is a warning and not an error. The report is still laid out, as if the
      // dataset had no rows.
      if (!master_) warn(QStringLiteral("数据集 %1 未提供").arg(data->dataset));
    }
    // The whole layout must come before any text is expanded: TotalPages needs the final page
    // count, and sums in page headers and footers need the first and last row of their page.
    layout();
    std::vector<TPreparedPage> out;
    out.reserve(pages_.size());
    for (int p = 0; p < int(pages_.size()); ++p) {
      TPreparedPage page;
      page.size = t_.page;
      for (const Placement& pl : pages_[p].placements) emitBand(page, p, pl);
      out.push_back(std::move(page));
    }
    return out;
  }

private:
  using Dataset = TReport::Dataset;

  // A band put on a page, not yet filled in. The position is in page millimetres with the margin
  // included, and the row is a zero-based index into the data band's dataset.
  struct Placement {
    const Band* band;
    double x, y;       // top-left of the band on the page
    int row;           // the current row for its fields (-1 = none)
    int lineNo;        // value of Line#
  };
  struct PageInfo {
    std::vector<Placement> placements;
    int firstRow = -1, lastRow = -1;  // rows of the data band on this page
  };

  TReport& r_;
  const Template& t_;
  const Dataset* master_ = nullptr;
  std::vector<PageInfo> pages_;
  QString today_, now_;

  int rowCount() const { return master_ ? int(master_->rows.size()) : 0; }

  // Names match regardless of case, as setDataset stores them in lower case. Returns null when the
  // dataset was not given.
  const Dataset* dataset(const QString& name) const {
    auto it = r_.datasets_.constFind(name.toLower());
    return it == r_.datasets_.constEnd() ? nullptr : &*it;
  }

  void warn(const QString& w) {
    // The same problem turns up for row after row, so each text is listed once.
    if (!r_.warnings_.contains(w)) r_.warnings_ << w;
  }

  // Pages and band positions; band heights are fixed, so this needs no text.
  void layout() {
    const double top = t_.margins.top();
    const double bottom = t_.page.height() - t_.margins.bottom();
    const double left = t_.margins.left();
    const Band* title = t_.band(BandType::Title);
    const Band* pageHeader = t_.band(BandType::PageHeader);
    const Band* header = t_.band(BandType::Header);
    const Band* data = t_.band(BandType::Data);
    const Band* footer = t_.band(BandType::Footer);
    const Band* summary = t_.band(BandType::Summary);
    const Band* pageFooter = t_.band(BandType::PageFooter);
    const int n = rowCount();

    double y = top, freshY = top, limit = bottom;
    int rowsDone = 0;  // rows placed so far
    // The firstpage attribute can suppress a page header or page footer on page 0, and the space
    // then goes to the rows.
    auto onPage = [&](const Band* b, int page) { return b && (page > 0 || b->firstPage); };
    auto place = [&](const Band* b, int row, double x = 0) {
      // Line# is the current row counted from 1. A band without a row shows the number of rows
      // placed so far.
      pages_.back().placements.push_back({b, left + x, y, row, row >= 0 ? row + 1 : rowsDone});
    };
    auto newPage = [&] {
      pages_.emplace_back();
      const int p = int(pages_.size()) - 1;
      y = top;
      // Room for the page footer is held back from the start, though the footer is placed at the
      // end. On A4 with 10 mm margins and an 8 mm footer, bottom is 287 and rows may reach 279.
      limit = bottom - (onPage(pageFooter, p) ? pageFooter->height : 0);
      if (p == 0 && title) {
        place(title, n > 0 ? 0 : -1);
        y += title->height;
      }
      if (onPage(pageHeader, p)) {
        // The page header takes the row about to be printed. If 12 of 20 rows are placed, the new
        // page's header reads row index 12; on a page that carries just the summary, the clamp
        // holds it at the last row, 19.
        place(pageHeader, n > 0 ? std::min(rowsDone, n - 1) : -1);
        y += pageHeader->height;
      }
      // Marks where the content starts below the title and page header. A page whose y still
      // equals this counts as empty in ensure.
      freshY = y;
    };
    // Starts a new page when the band does not fit, unless the page is still empty (a band
    // taller than the page is printed clipped rather than chasing it over endless pages).
    auto ensure = [&](double h) {
      // The small tolerance absorbs rounding when many heights are added up, so a row that exactly
      // fills the page is not pushed to the next one.
      if (y + h > limit + 1e-9 && y > freshY + 1e-9) {
        newPage();
        return true;
      }
      return false;
    };

    newPage();
    if (data) {
      const int cols = data->columns;
      // Without a columnwidth the space between the margins is shared evenly: A4 with 10 mm
      // margins and 3 columns gives 190 / 3, about 63.3 mm each.
      const double colWidth = data->columnWidth > 0
                                  ? data->columnWidth
                                  : (t_.page.width() - t_.margins.left() - t_.margins.right()) / cols;
      if (header) {
        // Asks for the header and the first line of rows together, so that a header is not left
        // alone at the foot of a page. With no rows, the header alone has to fit.
        ensure(header->height + (n > 0 ? data->height : 0));
        place(header, n > 0 ? 0 : -1);
        y += header->height;
      }
      // One pass per printed line. Rows run across before they run down: with 3 columns and 7 rows
      // the lines hold rows 0-2, 3-5 and 6, and row 4 stands in the second column.
      for (int i = 0; i < n; i += cols) {
        // When a line starts a new page, the column header is repeated above it and reads the
        // first row of that line.
        if (ensure(data->height) && header) {
          place(header, i);
          y += header->height;
        }
        for (int c = 0; c < cols && i + c < n; ++c) {
          const int row = i + c;
          place(data, row, c * colWidth);
          PageInfo& pi = pages_.back();
          if (pi.firstRow < 0) pi.firstRow = row;
          pi.lastRow = row;
          rowsDone = row + 1;
        }
        y += data->height;
      }
    }
    // The footer and summary follow directly after the last row, move to a new page when they
    // don't fit, and read the last row. The column header is not repeated on such a page.
    for (const Band* b : {footer, summary}) {
      if (!b) continue;
      ensure(b->height);
      place(b, n > 0 ? n - 1 : -1);
      y += b->height;
    }
    // Page footers at the bottom of each page.
    int rowsThrough = 0;
    for (int p = 0; p < int(pages_.size()); ++p) {
      PageInfo& pi = pages_[p];
      if (pi.lastRow >= 0) rowsThrough = pi.lastRow + 1;
      if (!onPage(pageFooter, p)) continue;
      // A page footer reads the last row on its page. A page without rows falls back to the last
      // row printed before it, then to row 0, and to none if the dataset is empty. Line# is the
      // number of rows printed through this page, so a summary-only page after 30 rows shows 30
      // and reads row index 29.
      const int row = pi.lastRow >= 0 ? pi.lastRow : (rowsThrough > 0 ? rowsThrough - 1 : (n > 0 ? 0 : -1));
      // Placed from the bottom margin upwards, into the space that newPage held back.
      pi.placements.push_back({pageFooter, left, bottom - pageFooter->height, row, rowsThrough});
    }
  }

  // ── evaluation ──
  struct Ctx {
    int page = 0;
    const Dataset* rowDs = nullptr;
    int row = -1;
    int lineNo = 0;
    // Set for page headers and page footers. It narrows aggregates over the data band's dataset to
    // the rows of the page; aggregates over other datasets still run over their whole length.
    bool pageScope = false;  // aggregates over the rows of this page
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
    // The dataset being stepped through uses the current row; any other dataset is read at its
    // first row, which suits one-row datasets such as a document head.
    const int row = ds == c.rowDs ? c.row : 0;
    if (row < 0 || row >= int(ds->rows.size())) return {};
    const QVariantList& r = ds->rows[size_t(row)];
    // A row may be shorter than the column list; its missing cells read as empty.
    return col < r.size() ? r[col] : QVariant();
  }

  // Variables come first, so a template may define its own "page" or "date". The form with # skips
  // the variables: Page# is the built-in page number whatever has been set. An unknown name prints
  // nothing and leaves a warning.
  QVariant name(const Ctx& c, const QString& n) {
    const QString key = n.toLower();
    if (!key.endsWith(u'#')) {
      auto it = r_.vars_.constFind(key);
      if (it != r_.vars_.constEnd()) return it->value;
    }
    QString b = key;
    if (b.endsWith(u'#')) b.chop(1);
    if (b == u"page") return c.page + 1;
    if (b == u"totalpages") return int(pages_.size());
    if (b == u"line") return c.lineNo;
    if (b == u"date") return today_;
    if (b == u"time") return now_;
    warn(QStringLiteral("变量 %1 未定义").arg(n));
    return {};
  }

  // Runs the argument over the rows of a dataset: the first one the argument names, or the data
  // band's if it names none. Values that are not numbers are left out of SUM, AVG, MIN and MAX, so
  // 4, empty, 8 averages to 6 and not 4. COUNT with an argument counts values whose text is not
  // empty.
  QVariant aggregate(const Ctx& c, const Expr& e) {
    const Dataset* ds = master_;
    if (!e.args.empty()) {
      QStringList used;
      CollectDatasets(*e.args[0], used);
      if (!used.isEmpty()) ds = dataset(used.first());
    }
    int first = 0, last = ds ? int(ds->rows.size()) - 1 : -1;
    if (c.pageScope && ds && ds == master_) {
      first = pages_[size_t(c.page)].firstRow;
      last = pages_[size_t(c.page)].lastRow;
      // A page without data rows has -1 for both ends. The i >= 0 test in the loop then stops it
      // before the first pass, so that row -1 is not evaluated.
      if (first < 0) last = -1;
    }
    double sum = 0;
    int count = 0;
    std::optional<double> lo, hi;
    Ctx rc = c;
    rc.rowDs = ds;
    for (int i = first; i <= last && i >= 0; ++i) {
      if (e.args.empty()) {
        ++count;
        continue;
      }
      // The copied context moves along with the loop, so fields and Line# inside the argument
      // follow the row being added up and the caller's row stays untouched.
      rc.row = i;
      rc.lineNo = i + 1;
      const QVariant v = eval(rc, *e.args[0]);
      if (e.text == u"COUNT") {
        if (!v.isNull() && !v.toString().isEmpty()) ++count;
        continue;
      }
      const auto d = ToNumber(v);
      if (!d) continue;
      sum += *d;
      ++count;
      lo = lo ? std::min(*lo, *d) : *d;
      hi = hi ? std::max(*hi, *d) : *d;
    }
    // Over no usable values SUM gives 0 and COUNT gives 0, while AVG, MIN and MAX give an empty
    // value, which prints as nothing.
    if (e.text == u"SUM") return sum;
    if (e.text == u"COUNT") return count;
    if (e.text == u"AVG") return count ? QVariant(sum / count) : QVariant();
    if (e.text == u"MIN") return lo ? QVariant(*lo) : QVariant();
    return hi ? QVariant(*hi) : QVariant();
  }

  // Walks the tree and returns an empty value where there is no result; evaluation does not throw.
  // The operators work on numbers alone, so '1' + '2' is 3 and + does not join texts.
  QVariant eval(const Ctx& c, const Expr& e) {
    switch (e.op) {
      case Expr::Op::Number: return e.number;
      case Expr::Op::String: return e.text;
      case Expr::Op::Name: return name(c, e.text);
      case Expr::Op::Field: return field(c, e);
      case Expr::Op::Call: return aggregate(c, e);
      case Expr::Op::Neg: {
        const auto v = ToNumber(eval(c, *e.args[0]));
        return v ? QVariant(-*v) : QVariant();
      }
      default: break;
    }
    const auto a = ToNumber(eval(c, *e.args[0]));
    const auto b = ToNumber(eval(c, *e.args[1]));
    switch (e.op) {
      case Expr::Op::Add:
        // In sums a missing operand counts as 0 as long as the other has a value: empty + 5 is 5,
        // and empty + empty stays empty. Multiplication and division need both operands.
        if (!a && !b) return {};
        return a.value_or(0) + b.value_or(0);
      case Expr::Op::Sub:
        if (!a && !b) return {};
        return a.value_or(0) - b.value_or(0);
      case Expr::Op::Mul:
        if (!a || !b) return {};
        return *a * *b;
      case Expr::Op::Div:
        // Division by zero gives an empty value, so a report prints a blank in that place and not
        // "inf".
        if (!a || !b || *b == 0) return {};
        return *a / *b;
      default: return {};
    }
  }

  // One pass over the template's text: each value is inserted as it is and never read again.
  QString expand(const Ctx& c, const TextTemplate& t, const QString& format) {
    QString out;
    for (const Segment& s : t.segments) {
      // A segment's own format after the bar takes precedence over the object's format attribute.
      if (!s.expr) out += s.literal;
      else out += ValueText(eval(c, *s.expr), s.format.isEmpty() ? format : s.format);
    }
    return out;
  }

  // Finds a picture, with relative names taken from programDir. Both paths are compared in
  // canonical form, with links and ".." resolved, so a file outside that folder is refused however
  // its name is written.
  QString resolveImage(const QString& file) {
    const QString base = QDir(r_.programDir()).canonicalPath();
    const QString path = QDir::cleanPath(QDir(r_.programDir()).absoluteFilePath(file));
    const QString canon = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath returns an empty text for a file that does not exist.
    if (canon.isEmpty()) {
      warn(QStringLiteral("图片不存在：%1").arg(file));
      return {};
    }
    // The added slash makes the match end at a folder boundary: with a base of /opt/app,
    // /opt/app2/logo.png does not pass.
    if (base.isEmpty() || !canon.startsWith(base + u'/')) {
      warn(QStringLiteral("图片不在程序目录下，未打印：%1").arg(file));
      return {};
    }
    return canon;
  }

  // Turns one placement into finished items with page coordinates and expanded text. An item is
  // added for each object even if its picture or barcode is missing; the renderer then leaves it
  // blank or shows the barcode's error.
  void emitBand(TPreparedPage& page, int p, const Placement& pl) {
    Ctx c;
    c.page = p;
    c.rowDs = master_;
    c.row = pl.row;
    c.lineNo = pl.lineNo;
    c.pageScope = pl.band->type == BandType::PageFooter || pl.band->type == BandType::PageHeader;
    const QPointF o(pl.x, pl.y);
    for (const Object& ob : pl.band->objects) {
      TPreparedItem it;
      it.kind = ob.kind;
      it.rect = ob.rect.translated(o);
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
          break;
        case TPreparedItem::Kind::Line:
          it.line = ob.line.translated(o);
          break;
        case TPreparedItem::Kind::Rect:
          break;
        case TPreparedItem::Kind::Image: {
          it.keepAspect = ob.keepAspect;
          const QString file = expand(c, ob.content, {}).trimmed();
          if (file.isEmpty()) break;
          const QString path = resolveImage(file);
          if (path.isEmpty()) break;
          // Keyed by canonical path, so a logo used on many pages is read from disk once. The
          // cache outlasts a build and is emptied when a template is loaded.
          auto cached = r_.imageCache_.constFind(path);
          if (cached == r_.imageCache_.constEnd()) {
            QImage img(path);
            if (img.isNull()) warn(QStringLiteral("图片无法读取：%1").arg(file));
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
          // A barcode that could not be encoded is still stored with the item: the renderer uses
          // its error text to draw a visible notice.
          if (!bc->encode(ob.symbology, it.text, ob.barcodeOptions))
            warn(QStringLiteral("条码 %1 无法生成（%2）：%3").arg(ob.barcodeType, it.text, bc->error()));
          it.barcode = std::move(bc);
          break;
        }
      }
      page.items.push_back(std::move(it));
    }
  }
};

// ───────────────────────────── TReport ─────────────────────────────

TReport::TReport() = default;
TReport::~TReport() = default;

QString TReport::defaultFontFamily() {
  // Looked up once per process and then reused. The font family chosen here also decides the glyph
  // table used to repair PDF text.
  static const QString family = [] {
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(cjk)) return cjk;
    return QFont().defaultFamily();
  }();
  return family;
}

void TReport::load(const QString& path) {
  QFile f(path);
  if (!f.exists()) throw AppError(QStringLiteral("报表模板不存在：%1").arg(QDir::toNativeSeparators(path)));
  if (!f.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("报表模板无法读取：%1").arg(QDir::toNativeSeparators(path)));
  const QString xml = QString::fromUtf8(f.readAll());
  loadFromString(xml, QFileInfo(path).fileName());
  // Must come after loadFromString, which clears the name. programDir derives the default picture
  // folder from it.
  fileName_ = QFileInfo(path).absoluteFilePath();
}

void TReport::loadFromString(const QString& xml, const QString& sourceName) {
  TemplateParser parser(xml, defaultFontFamily());
  try {
    // tpl_ is assigned after parsing has succeeded. When the template is faulty, the previous
    // template, its variables and its pages stay in place.
    tpl_ = parser.parse();
  } catch (const TemplateError& e) {
    throw AppError(QStringLiteral("报表模板格式错误（%1 第%2行）：%3").arg(sourceName).arg(e.line).arg(e.message));
  }
  fileName_.clear();
  imageCache_.clear();
  // Replaces the whole variable table with the template's defaults, dropping values set earlier.
  applyTemplateVariables();
  dirty_ = true;
}

QString TReport::reportName() const { return tpl_ ? tpl_->name : QString(); }

void TReport::applyTemplateVariables() {
  vars_.clear();
  if (!tpl_) return;
  // The key is lower case for lookups, while the value keeps the name as written for
  // variableNames.
  for (const auto& [n, v] : tpl_->variables) vars_.insert(n.toLower(), {n, v});
}

void TReport::setVariable(const QString& name, const QString& value) {
  vars_.insert(name.toLower(), {name, value});
  dirty_ = true;
}

QString TReport::variable(const QString& name) const { return vars_.value(name.toLower()).value; }
bool TReport::hasVariable(const QString& name) const { return vars_.contains(name.toLower()); }

QStringList TReport::variableNames() const {
  QStringList out;
  // A hash has no stable order, so the names are sorted to give the same list each time.
  for (const Var& v : vars_) out << v.name;
  out.sort(Qt::CaseInsensitive);
  return out;
}

void TReport::clearVariables() {
  vars_.clear();
  dirty_ = true;
}

void TReport::setDataset(const QString& name, const QStringList& columns, std::vector<QVariantList> rows) {
  Dataset d;
  d.name = name;
  d.columns = columns;
  // Maps lower-case column names to positions. If a name occurs twice, the later column wins.
  for (int i = 0; i < columns.size(); ++i) d.index.insert(columns[i].toLower(), i);
  d.rows = std::move(rows);
  // Replaces a dataset already stored under this name in any case.
  datasets_.insert(name.toLower(), std::move(d));
  dirty_ = true;
}

void TReport::clearDatasets() {
  datasets_.clear();
  dirty_ = true;
}

bool TReport::hasDataset(const QString& name) const { return datasets_.contains(name.toLower()); }

// The folder that pictures are resolved against: the one set explicitly, else the parent of the
// template's folder, so /opt/app/reports/a.xml gives /opt/app, else the folder of the executable.
QString TReport::programDir() const {
  if (!programDir_.isEmpty()) return programDir_;
  if (!fileName_.isEmpty()) {
    QDir d = QFileInfo(fileName_).absoluteDir();
    if (d.cdUp()) return d.absolutePath();
  }
  return QCoreApplication::applicationDirPath();
}

const std::vector<TPreparedPage>& TReport::prepare() {
  if (!tpl_) throw AppError(QStringLiteral("没有载入报表模板"));
  // Warnings describe the latest build, so they start afresh with it.
  warnings_.clear();
  ReportBuilder b(*this, *tpl_);
  pages_ = b.build();
  dirty_ = false;
  return pages_;
}

// Builds only when something changed since the last build. The returned reference points at the
// stored pages, whose contents the next build replaces, so don't hold on to it across a setter
// call.
const std::vector<TPreparedPage>& TReport::pages() {
  if (dirty_) prepare();
  return pages_;
}

void TReport::renderPage(QPainter& painter, int index, double dotsPerMmX, double dotsPerMmY, QPointF origin) {
  const auto& ps = pages();
  if (index < 0 || index >= int(ps.size())) return;
  RenderPreparedPage(painter, ps[size_t(index)], dotsPerMmX, dotsPerMmY, origin);
}

QImage TReport::pageImage(int index, double dpi) {
  const auto& ps = pages();
  if (index < 0 || index >= int(ps.size()) || dpi <= 0) return {};
  const double dpmm = dpi / 25.4;
  const QSizeF mm = ps[size_t(index)].size;
  // Rounded up so that the last fraction of a pixel is not cut off: A4 at 96 dpi is 793.7 × 1122.5
  // and becomes 794 × 1123.
  QImage img(QSize(int(std::ceil(mm.width() * dpmm)), int(std::ceil(mm.height() * dpmm))), QImage::Format_RGB32);
  img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  img.fill(Qt::white);
  QPainter p(&img);
  RenderPreparedPage(p, ps[size_t(index)], dpmm, dpmm);
  p.end();
  return img;
}

namespace {

// CJK fonts map radical code points (U+2E80–U+2FDF: ⻚ ⻔ ⽂ …) to the same glyphs as the
// everyday ideographs (页 门 文 …), and the PDF writer names each glyph by the lowest code
// point that reaches it, so copied or searched text would read "第1⻚". This table gives
// each radical the ideograph that shares its glyph in the report font.
const QHash<ushort, ushort>& RadicalToIdeograph() {
  static const QHash<ushort, ushort> map = [] {
    QHash<ushort, ushort> m;
    const QRawFont raw = QRawFont::fromFont(QFont(TReport::defaultFontFamily()));
    if (!raw.isValid()) return m;
    QString ideographs;
    for (ushort c = 0x4E00; c <= 0x9FFF; ++c) ideographs += QChar(c);
    const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, ushort> byGlyph;
    // Glyph 0 means the font lacks the character; without that test missing ideographs would match
    // missing radicals. The position i gives the code point back, because each ideograph here is
    // one QChar and yields one glyph. The lowest code point wins when several share a glyph.
    for (int i = 0; i < glyphs.size(); ++i)
      if (glyphs[i] && !byGlyph.contains(glyphs[i])) byGlyph.insert(glyphs[i], ushort(0x4E00 + i));
    for (ushort r = 0x2E80; r <= 0x2FDF; ++r) {
      const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(r)));
      if (!g.isEmpty() && g[0] && byGlyph.contains(g[0])) m.insert(r, byGlyph.value(g[0]));
    }
    return m;
  }();
  return map;
}

// Rewrites radical code points in the PDF's ToUnicode maps to their ideographs. Each entry is
// a fixed-width hex token, so the file keeps its length and every offset stays valid.
void RepairPdfTextLayer(const QString& path) {
  const auto& map = RadicalToIdeograph();
  if (map.isEmpty()) return;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  QByteArray pdf = f.readAll();
  f.close();
  bool changed = false;
  auto patchToken = [&](qsizetype at) {  // at: position of '<' of a 4-digit token
    // Tokens of another width, such as the 8 digits of a surrogate pair, have no ">" in this place
    // and are left alone.
    if (at + 5 >= pdf.size() || pdf[at + 5] != '>') return;
    bool ok = false;
    const ushort u = ushort(pdf.mid(at + 1, 4).toUInt(&ok, 16));
    if (!ok || !map.contains(u)) return;
    // Padded to 4 digits to keep the token's width. For example <2EDA> (⻚) becomes <9875> (页) when
    // the font draws both with one glyph.
    const QByteArray hex = QByteArray::number(map.value(u), 16).toUpper().rightJustified(4, '0');
    pdf.replace(at + 1, 4, hex);
    changed = true;
  };
  for (const char* kind : {"bfrange", "bfchar"}) {
    const QByteArray begin = QByteArray("begin") + kind, end = QByteArray("end") + kind;
    for (qsizetype from = 0;;) {
      const qsizetype b = pdf.indexOf(begin, from);
      if (b < 0) break;
      const qsizetype e = pdf.indexOf(end, b);
      if (e < 0) break;
      // Targets only: in bfrange the tokens inside [ ], in bfchar the second token of a line.
      bool inArray = false;
      int tokenOfLine = 0;
      for (qsizetype i = b + begin.size(); i < e; ++i) {
        const char c = pdf[i];
        if (c == '[') inArray = true;
        else if (c == ']') inArray = false;
        else if (c == '\n') tokenOfLine = 0;
        else if (c == '<') {
          ++tokenOfLine;
          // The remaining tokens are the font's own glyph codes; changing one would attach the
          // text to the wrong glyph. kind[2] tells the two sections apart, being 'r' in bfrange
          // and 'c' in bfchar.
          if ((kind[2] == 'r' && inArray) || (kind[2] == 'c' && tokenOfLine == 2)) patchToken(i);
        }
      }
      from = e;
    }
  }
  if (changed && f.open(QIODevice::WriteOnly)) f.write(pdf);
}

// Qt describes a sheet upright plus an orientation, so 297 × 210 is passed as 210 × 297 with
// Landscape. The margins are zero because the template's margins are already part of the item
// positions.
QPageLayout LayoutFor(const QSizeF& mm) {
  const bool landscape = mm.width() > mm.height();
  const QSizeF portrait = landscape ? mm.transposed() : mm;
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}
}  // namespace

void TReport::exportPdf(const QString& path) {
  const auto& ps = pages();
  const QFileInfo fi(path);
  if (!fi.absoluteDir().exists()) QDir().mkpath(fi.absolutePath());
  QPdfWriter writer(path);
  writer.setResolution(1200);
  writer.setCreator(QStringLiteral("Quarrow"));
  writer.setTitle(reportName());
  // Set before painting begins, and taken from the first page because the builder gives its pages
  // one size. A report without pages falls back to A4.
  writer.setPageLayout(LayoutFor(ps.empty() ? QSizeF(210, 297) : ps.front().size));
  QPainter painter;
  if (!painter.begin(&writer))
    throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
  const double dpmm = writer.resolution() / 25.4;
  for (size_t i = 0; i < ps.size(); ++i) {
    // begin() has already opened the first page, so a new one is started just between pages.
    if (i > 0) writer.newPage();
    RenderPreparedPage(painter, ps[i], dpmm, dpmm);
  }
  painter.end();
  if (!QFileInfo::exists(path))
    throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
  // Works on the finished file, so it has to come after painter.end(), which completes the PDF.
  RepairPdfTextLayer(path);
}

QStringList TReport::exportPng(const QString& pathOrDir, int dpi) {
  const int n = pageCount();
  QStringList files;
  // A path ending in .png names the first page and the later ones get a number: out.png,
  // out_2.png, out_3.png. Any other path is taken as a folder that receives page_1.png, page_2.png
  // and so on. Returns the files written, in page order.
  const bool single = pathOrDir.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
  QString dir = single ? QFileInfo(pathOrDir).absolutePath() : pathOrDir;
  QDir().mkpath(dir);
  for (int i = 0; i < n; ++i) {
    QString file;
    if (!single) file = QDir(dir).filePath(QStringLiteral("page_%1.png").arg(i + 1));
    else if (i == 0) file = pathOrDir;
    else file = pathOrDir.left(pathOrDir.size() - 4) + QStringLiteral("_%1.png").arg(i + 1);
    if (!pageImage(i, dpi).save(file, "PNG"))
      throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(file)));
    files << file;
  }
  return files;
}

void TReport::print(QPrinter& printer) {
  const auto& ps = pages();
  if (ps.empty()) return;
  // Makes the painter's origin the corner of the sheet and not of the printable area, which is
  // what the page coordinates are measured from.
  printer.setFullPage(true);
  printer.setPageLayout(LayoutFor(ps.front().size));
  if (!reportName().isEmpty()) printer.setDocName(reportName());
  QPainter painter;
  if (!painter.begin(&printer)) throw AppError(QStringLiteral("无法开始打印，请检查打印机。"));
  // The two directions are scaled separately, as a printer may report different resolutions for
  // them.
  const double dpmmX = printer.logicalDpiX() / 25.4, dpmmY = printer.logicalDpiY() / 25.4;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (i > 0) printer.newPage();
    RenderPreparedPage(painter, ps[i], dpmmX, dpmmY);
  }
  painter.end();
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    RepairPdfTextLayer(printer.outputFileName());
}

void TReport::printTo(const QString& printerName) {
  QPrinter printer(QPrinter::HighResolution);
  if (!printerName.isEmpty()) {
    // Checked up front so that an unknown name is reported by name instead of failing later in
    // begin().
    if (!QPrinterInfo::availablePrinterNames().contains(printerName))
      throw AppError(QStringLiteral("找不到打印机：%1").arg(printerName));
    printer.setPrinterName(printerName);
  } else if (QPrinterInfo::defaultPrinterName().isEmpty()) {
    throw AppError(QStringLiteral("系统中没有默认打印机。"));
  }
  print(printer);
}

void TReport::preview(QWidget* parent) {
  // Prepares first, so that a missing template raises its error before a dialog is created.
  pages();
  TReportPreview dlg(*this, parent);
  RunModal(&dlg);
}

// ───────────────────────────── renderer ─────────────────────────────

void RenderPreparedPage(QPainter& painter, const TPreparedPage& page, double dx, double dy, QPointF origin) {
  auto mapRect = [&](const QRectF& r) {
    return QRectF(origin.x() + r.x() * dx, origin.y() + r.y() * dy, r.width() * dx, r.height() * dy);
  };
  auto mapPoint = [&](const QPointF& p) { return QPointF(origin.x() + p.x() * dx, origin.y() + p.y() * dy); };
  // Pen widths in mm; never thinner than one device pixel so that thin rules stay visible.
  auto pen = [&](const QColor& c, double mm, int style) {
    // At 96 dpi a 0.2 mm line would be 0.76 pixels and is raised to 1; at 1200 dpi it is about 9.4
    // and stays. The square cap lets frame sides, drawn as separate lines, meet at the corners.
    QPen p(c, std::max(mm * dx, 1.0), Qt::PenStyle(style));
    p.setCapStyle(Qt::SquareCap);
    return p;
  };
  // Qt turns point sizes into pixels with this value, so the font formulas divide by it to cancel
  // it out. For 10 points at 1200 dpi and the matching scale of 47.24 the result is 10 again; on a
  // 96 dpi device at double scale (7.56) it is 20, so text grows with the page.
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const TPreparedItem& it : page.items) {
    switch (it.kind) {
      case TPreparedItem::Kind::Text: {
        const QRectF r = mapRect(it.rect);
        // The order matters: fill, then text, then frame, so that the background covers neither of
        // the others.
        if (it.fill.isValid()) painter.fillRect(r, it.fill);
        if (!it.text.isEmpty()) {
          QFont f(it.fontFamily);
          // Font size from the page scale, whatever the device's own resolution.
          f.setPointSizeF(it.fontSize * 25.4 / 72.0 * dy * 72.0 / dpi);
          f.setBold(it.bold);
          f.setItalic(it.italic);
          f.setUnderline(it.underline);
          // Unshaped text keeps every glyph mapped to its character in the PDF's text
          // layer: shaping swaps digits next to Latin letters for alternates that
          // pdftotext, search and copy then lose (Noto Sans CJK). Chinese needs no shaping.
          f.setStyleStrategy(QFont::PreferNoShaping);
          painter.setFont(f);
          painter.setPen(it.color);
          painter.save();
          // Text too long for its box is cut at the edge and does not run into neighbouring cells.
          // The inner save and restore lift the clip again before the frame, whose lines lie half
          // outside the box.
          painter.setClipRect(r, Qt::IntersectClip);
          // The padding applies to the left and right; vertically the text may use the full
          // height.
          const QRectF inner = r.adjusted(it.padding * dx, 0, -it.padding * dx, 0);
          painter.drawText(inner, it.align | (it.wrap ? Qt::TextWordWrap : 0), it.text);
          painter.restore();
        }
        if (it.frameSides) {
          painter.setPen(pen(Qt::black, it.penWidth, Qt::SolidLine));
          if (it.frameSides & TPreparedItem::Left) painter.drawLine(r.topLeft(), r.bottomLeft());
          if (it.frameSides & TPreparedItem::Top) painter.drawLine(r.topLeft(), r.topRight());
          if (it.frameSides & TPreparedItem::Right) painter.drawLine(r.topRight(), r.bottomRight());
          if (it.frameSides & TPreparedItem::Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
        break;
      }
      case TPreparedItem::Kind::Line:
        painter.setPen(pen(it.color, it.penWidth, it.penStyle));
        painter.drawLine(mapPoint(it.line.p1()), mapPoint(it.line.p2()));
        break;
      case TPreparedItem::Kind::Rect: {
        const QRectF r = mapRect(it.rect);
        if (it.fill.isValid()) painter.fillRect(r, it.fill);
        // A width of 0 means no outline, leaving just the fill. Without this test the pen's
        // one-pixel minimum would draw one.
        if (it.penWidth > 0) {
          painter.setPen(pen(it.color, it.penWidth, it.penStyle));
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(r);
        }
        break;
      }
      case TPreparedItem::Kind::Image: {
        if (it.image.isNull()) break;
        QRectF r = mapRect(it.rect);
        if (it.keepAspect) {
          // Fits the picture into the box and centres it: 400 × 200 pixels in a 100 × 100 box
          // becomes 100 × 50 with 25 left free above and below. With keepaspect off it is
          // stretched to the box.
          QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
          r = QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
        }
        painter.drawImage(r, it.image);
        break;
      }
      case TPreparedItem::Kind::Barcode: {
        const QRectF r = mapRect(it.rect);
        // Three cases: a valid barcode is painted, a failed one shows its error in a red dashed
        // box, and an item without a barcode, from empty text, draws nothing.
        if (it.barcode && it.barcode->ok()) {
          it.barcode->paint(painter, r, it.fontFamily);
        } else if (it.barcode) {
          // Visible in preview and on paper: a refused barcode must not pass for a blank label.
          QFont f(it.fontFamily);
          f.setPointSizeF(7 * 25.4 / 72.0 * dy * 72.0 / dpi);
          f.setStyleStrategy(QFont::PreferNoShaping);
          painter.setFont(f);
          painter.setPen(pen(Qt::red, 0.2, Qt::DashLine));
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(r);
          painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                           QStringLiteral("条码错误：%1").arg(it.barcode->error()));
        }
        break;
      }
    }
  }
  painter.restore();
}
