/*
 * Reads a report template from XML and turns it into a Template of bands, objects and parsed
 * expressions. TemplateParser goes through the XML once, front to back, checking attributes and
 * values as it meets them. Text that may hold bracketed expressions goes through ParseText, which
 * cuts it into segments and has ExprParser build a tree for each expression. Once all bands are
 * read, resolveLists() ties headers, footers, groups and detail lists to their data bands. The
 * first problem ends the parse with a TemplateError that carries a line number.
 */
#include "platform/reporttemplate.h"

#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace report_detail {
namespace {

// ───────────────────────────── expressions ─────────────────────────────

class ExprError {
public:
  // Has no position in the file: TemplateParser::text() catches it and adds the line.
  explicit ExprError(QString m) : message(std::move(m)) {}
  QString message;
};

// Letters of any script count, so a Chinese field name needs no quotes. A name with spaces or dots
// does.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

class ExprParser {
public:
  // Keeps a reference to the string, which must outlive the parser.
  explicit ExprParser(const QString& s) : s_(s) {}

  // Recursive descent with one method per level: sum, product, unary, primary. Each level calls
  // the tighter one for its operands, so 1+2*3 becomes Add(1, Mul(2, 3)).
  std::shared_ptr<Expr> parse() {
    auto e = parseSum();
    skipSpace();
    // Whatever no rule could use is an error. In "a b" the name a is parsed and the leftover b is
    // reported.
    if (pos_ < s_.size()) throw ExprError(QStringLiteral("多余的内容“%1”").arg(s_.mid(pos_)));
    return e;
  }

private:
  const QString& s_;
  qsizetype pos_ = 0;

  void skipSpace() {
    while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
  }
  // Leading blanks are skipped even when the character does not match, which is what allows spaces
  // around operators and brackets.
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
    // The loop makes the operators group from the left: 10-4-3 becomes Sub(Sub(10, 4), 3), which
    // is 3. Recursion on the right side would give 9.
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
    // The sign binds tighter than * and /, so -a*b is Mul(Neg(a), b). Signs may repeat, and a plus
    // leaves no node in the tree.
    if (take(u'-')) {
      auto e = std::make_shared<Expr>();
      e->op = Expr::Op::Neg;
      e->args = {parseUnary()};
      return e;
    }
    if (take(u'+')) return parseUnary();
    return parsePrimary();
  }
  QString quoted(QChar q) {  // at the opening quote; a doubled quote stands for one
    ++pos_;
    QString out;
    for (;;) {
      if (pos_ >= s_.size()) throw ExprError(QStringLiteral("缺少结束引号 %1").arg(q));
      // Looks one character ahead to tell a doubled quote from the closing one: 'it''s' yields
      // it's.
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
  // Reads a quoted or a plain name. A digit may come first here, which matters only after a dot:
  // at the start of a term, parsePrimary() has already taken digits as a number.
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
      // Brackets get no node of their own, as the shape of the tree already holds the grouping.
      return inner;
    }
    if (c == u'\'') {
      e->op = Expr::Op::String;
      e->text = quoted(u'\'');
      return e;
    }
    if (c.isDigit() || c == u'.') {
      // Takes the whole run of digits and dots before converting, so 1.2.3 is refused as one bad
      // number rather than read as 1.2 with a rest.
      const qsizetype start = pos_;
      while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) ++pos_;
      bool ok = false;
      e->op = Expr::Op::Number;
      e->number = s_.mid(start, pos_ - start).toDouble(&ok);
      if (!ok) throw ExprError(QStringLiteral("数字“%1”有误").arg(s_.mid(start, pos_ - start)));
      return e;
    }
    if (c != u'"' && !isNameChar(c)) throw ExprError(QStringLiteral("无法识别的字符“%1”").arg(c));
    // Noted before name() consumes the quote. A quoted name is never a function, so a field called
    // "Sum" can still be reached.
    const bool quotedName = c == u'"';
    const QString n = name();
    if (!quotedName && take(u'(')) {
      // Function names are accepted in any case and stored in capitals, so later code has one
      // spelling to compare with.
      const QString fn = n.toUpper();
      if (fn != u"SUM" && fn != u"COUNT" && fn != u"AVG" && fn != u"MIN" && fn != u"MAX")
        throw ExprError(QStringLiteral("未知的函数 %1").arg(n));
      e->op = Expr::Op::Call;
      e->text = fn;
      // At most one argument is read, so a comma ends in the missing bracket error. Only COUNT may
      // have none, as in COUNT().
      if (!take(u')')) {
        e->args.push_back(parseSum());
        if (!take(u')')) throw ExprError(QStringLiteral("函数 %1 缺少“)”").arg(n));
      }
      if (e->args.empty() && fn != u"COUNT")
        throw ExprError(QStringLiteral("函数 %1 需要一个参数").arg(n));
      return e;
    }
    // A plain name stops at a dot, so a.b arrives here in two parts, while a dot inside a quoted
    // name stays part of that name.
    if (take(u'.')) {
      e->op = Expr::Op::Field;
      e->dataset = n;
      e->field = name();
      return e;
    }
    // A bare name is stored as written. What it refers to is not decided here.
    e->op = Expr::Op::Name;
    e->text = n;
    return e;
  }
};

// Splits content text into literal pieces and bracketed expressions.
TextTemplate ParseText(const QString& s) {
  // For example "Total [SUM(x)|0.00] pcs" gives three segments: the literal "Total ", the
  // expression SUM(x) with format 0.00, and the literal " pcs".
  TextTemplate t;
  QString literal;
  auto flush = [&] {
    // Empty pieces are dropped, so text that starts with an expression has no empty segment before
    // it.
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
    // A doubled bracket stands for one literal bracket, and a closing bracket outside an
    // expression is plain text: "[[a]" prints as [a].
    if (i + 1 < s.size() && s[i + 1] == u'[') {
      literal += u'[';
      i += 2;
      continue;
    }
    // Find the closing bracket outside quotes, and the format bar outside quotes.
    qsizetype j = i + 1, bar = -1;
    // Null while outside quotes. A doubled quote closes and at once reopens, so this scan agrees
    // with ExprParser::quoted() on where a string ends.
    QChar quote;
    for (; j < s.size(); ++j) {
      const QChar d = s[j];
      if (!quote.isNull()) {
        if (d == quote) quote = QChar();
        continue;
      }
      // Brackets and bars inside quotes are skipped above. Only the first bar splits off the
      // format, so in [x|a|b] the format is a|b.
      if (d == u'\'' || d == u'"') quote = d;
      else if (d == u'|' && bar < 0) bar = j;
      else if (d == u']') break;
    }
    if (j >= s.size()) throw ExprError(QStringLiteral("“[”没有对应的“]”：%1").arg(s.mid(i)));
    // The expression is trimmed but the format is not: "[ a | 0.0 ]" gives the expression a and a
    // format that keeps both of its spaces.
    const QString body = s.mid(i + 1, (bar >= 0 ? bar : j) - i - 1).trimmed();
    if (body.isEmpty()) throw ExprError(QStringLiteral("空的表达式“[]”"));
    // The text before the bracket must be stored first to keep the segments in reading order.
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

}  // namespace

// Adds the dataset of each dataset.field reference in the tree. Names are compared without case
// and the first spelling is kept. The list is only added to, so one list can gather from several
// expressions. Bare names add nothing.
void CollectDatasets(const Expr& e, QStringList& out) {
  if (e.op == Expr::Op::Field && !out.contains(e.dataset, Qt::CaseInsensitive)) out << e.dataset;
  for (const auto& a : e.args) CollectDatasets(*a, out);
}

namespace {
// ───────────────────────────── template file ─────────────────────────────

// The XML reader's complaint in the editor's language. Untranslated, its texts are English: the
// common ones get our own wording, anything else a general one (the line is named with it).
QString XmlErrorText(const QXmlStreamReader& x) {
  switch (x.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
      return QStringLiteral("XML 格式错误：文件不完整，缺少结束标记");
    case QXmlStreamReader::UnexpectedElementError:
      return QStringLiteral("XML 格式错误：此处不能有子元素");
    // This one code covers many different mistakes, so the text of the message has to tell them
    // apart below.
    case QXmlStreamReader::NotWellFormedError:
      break;
    default:
      return QStringLiteral("XML 格式错误");
  }
  const QString e = x.errorString();
  // With Qt's Chinese texts loaded (as the programs do) the reader already speaks Chinese.
  for (const QChar ch : e)
    if (ch.unicode() > 0x7f) return QStringLiteral("XML 格式错误：") + e;
  struct Known {
    const char* english;
    const char* chinese;
  };
  // The first match wins and the search ignores case, so order matters: "Start tag expected" and
  // "Unexpected '" both contain "expected" and must come before the broad last entry.
  static const Known known[] = {
      {"tag mismatch", "开始标记与结束标记不一致"},
      {"Extra content at end of document", "文档结束后还有内容"},
      {"Invalid XML character", "含有 XML 不允许的字符"},
      {"incorrectly encoded", "文件编码不正确（应为 UTF-8）"},
      {"Attribute", "属性重复或写法有误"},
      {"Entity", "未定义的实体（文字中的“&”应写作“&amp;”）"},
      {"character reference", "无效的字符引用"},
      {"Start tag expected", "缺少开始标记"},
      {"XML declaration", "XML 声明有误或不在文件开头"},
      {"processing instruction", "处理指令有误"},
      {"']]>'", "文字中不能有“]]>”"},
      {"Unexpected '", "此处有多余的字符（文字中的“<”应写作“&lt;”）"},
      {"Expected", "标记或属性的写法有误（属性值需用引号括起，文字中的“&”应写作“&amp;”）"},
  };
  for (const Known& k : known)
    if (e.contains(QLatin1String(k.english), Qt::CaseInsensitive))
      return QStringLiteral("XML 格式错误：%1").arg(QString::fromUtf8(k.chinese));
  return QStringLiteral("XML 格式错误");
}

class TemplateParser {
public:
  // Good for one parse, as the reader only moves forward. Each read method starts with the reader
  // on its element's start tag and must leave it on the matching end tag.
  TemplateParser(const QString& xml, QString defaultFont) : xml_(xml), defaultFont_(std::move(defaultFont)) {}

  std::unique_ptr<Template> parse() {
    auto t = std::make_unique<Template>();
    // Set first, because readReport() replaces it only when the template names a font.
    t->fontFamily = defaultFont_;
    if (!nextElement()) fail(QStringLiteral("没有 <report> 元素"));
    if (x_.name() != u"report") fail(QStringLiteral("根元素应为 <report>"));
    readReport(*t);
    // Reads on to the end of the document so that damage after the root element is reported too.
    while (!x_.atEnd()) {
      x_.readNext();
      if (x_.isStartElement()) fail(QStringLiteral("</report> 之后还有内容"));
    }
    if (x_.hasError()) failXml();
    // Has to wait until all bands are read, since a header belongs to a data band further down.
    resolveLists(*t);
    return t;
  }

  qint64 line() const { return x_.lineNumber(); }

private:
  const QString& xml_;
  QString defaultFont_;
  // Built from xml_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  QXmlStreamReader x_{xml_};
  std::vector<qint64> lines_;  // the line of each band, parallel to Template::bands

  // Being noreturn, it can end a function that returns a value, as in flag() and penStyle(). The
  // line is where the reader stands at that moment.
  [[noreturn]] void fail(const QString& m) { throw TemplateError(x_.lineNumber(), m); }
  [[noreturn]] void failXml() { fail(XmlErrorText(x_)); }

  bool nextElement() {
    while (!x_.atEnd()) {
      x_.readNext();
      if (x_.isStartElement()) return true;
    }
    if (x_.hasError()) failXml();
    return false;
  }

  // An unknown attribute is an error, so a misspelt name is reported instead of quietly leaving
  // the default in force. Names must match in case.
  void checkAttributes(const QStringList& allowed) {
    for (const auto& a : x_.attributes())
      if (!allowed.contains(a.name().toString()))
        fail(QStringLiteral("<%1> 没有属性 %2").arg(x_.name().toString(), a.name().toString()));
  }
  // The default stands in only for an absent attribute. One that is present but empty gives an
  // empty string, which num() and integer() then refuse.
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
  // The default is returned unchecked, so callers can pass an invalid colour to mean none, as they
  // do for fill.
  QColor color(const char* n, const QColor& def) {
    if (!has(n)) return def;
    const QColor c = QColor::fromString(attr(n).trimmed());
    if (!c.isValid()) fail(QStringLiteral("属性 %1 不是颜色：%2").arg(QLatin1String(n), attr(n)));
    return c;
  }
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
    // Width and height in mm, upright. The width and height attributes below can replace either
    // side of a named size.
    static const QHash<QString, QSizeF> sizes = {{"a3", {297, 420}}, {"a4", {210, 297}}, {"a5", {148, 210}},
                                                 {"a6", {105, 148}}, {"b5", {176, 250}}, {"letter", {215.9, 279.4}}};
    if (sizes.contains(page.toLower())) {
      t.page = sizes.value(page.toLower());
    } else {
      // Any other page value is read as width x height in mm: 80x200 is 80 wide and 200 high. Both
      // parts must be numbers.
      const QStringList wh = page.toLower().split(u'x');
      bool ok1 = false, ok2 = false;
      if (wh.size() == 2) t.page = QSizeF(wh[0].trimmed().toDouble(&ok1), wh[1].trimmed().toDouble(&ok2));
      if (!ok1 || !ok2) fail(QStringLiteral("无法识别的纸张：%1").arg(page));
    }
    // With page A4, width 80 and height auto, the page becomes 80 mm by 100000 mm.
    t.rollPaper = attr("height").trimmed().compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
    // Roll paper is laid out on one page long enough for any receipt, then cut to its content.
    t.page = QSizeF(num("width", t.page.width()), t.rollPaper ? 100000.0 : num("height", t.page.height()));
    const QString orient = attr("orientation", QStringLiteral("portrait")).trimmed().toLower();
    if (orient == u"landscape") {
      // Turning the page would make that huge height its width.
      if (t.rollPaper) fail(QStringLiteral("height=\"auto\" 只用于纵向的卷纸"));
      // Swapped only when upright, so a template that already gives 297 by 210 keeps its size.
      if (t.page.height() > t.page.width()) t.page.transpose();
    } else if (orient != u"portrait") {
      fail(QStringLiteral("orientation 应为 portrait 或 landscape"));
    }
    // Checked once all sources have been merged, as a zero or negative size can come from page,
    // width or height.
    if (t.page.width() <= 0 || t.page.height() <= 0) fail(QStringLiteral("纸张尺寸应大于 0"));
    if (has("margins")) {
      const QStringList m = attr("margins").split(u',');
      std::vector<double> v;
      for (const QString& s : m) {
        bool ok = false;
        v.push_back(s.trimmed().toDouble(&ok));
        if (!ok || v.back() < 0) fail(QStringLiteral("margins 有误：%1").arg(attr("margins")));
      }
      // One number serves all four sides. Four are left, top, right, bottom, so 10,15,10,20 has 15
      // at the top and 20 at the bottom.
      if (v.size() == 1) t.margins = QMarginsF(v[0], v[0], v[0], v[0]);
      else if (v.size() == 4) t.margins = QMarginsF(v[0], v[1], v[2], v[3]);
      else fail(QStringLiteral("margins 应为一个或四个数字"));
    }
    if (has("font") && !attr("font").trimmed().isEmpty()) t.fontFamily = attr("font").trimmed();
    t.fontSize = num("size", 10);
    if (t.fontSize <= 0) fail(QStringLiteral("size 应大于 0"));

    // Variables and bands may come in any order, but the order of the bands matters to
    // resolveLists().
    while (nextChild()) {
      if (x_.name() == u"variables") readVariables(t);
      else if (x_.name() == u"band") readBand(t);
      else fail(QStringLiteral("<report> 中不能有 <%1>").arg(x_.name().toString()));
    }
  }

  // The next child element of the current element; false at its end.
  bool nextChild() {
    // The first end tag met is taken for the parent's, so a caller must read each child to its own
    // end tag before calling again. A child left half read would end the parent's loop early.
    while (!x_.atEnd()) {
      x_.readNext();
      if (x_.isStartElement()) return true;
      if (x_.isEndElement()) return false;
      if (x_.isCharacters() && !x_.isWhitespace())
        fail(QStringLiteral("此处不能有文字：%1").arg(x_.text().toString().trimmed()));
    }
    if (x_.hasError()) failXml();
    return false;
  }

  void readVariables(Template& t) {
    checkAttributes({});
    while (nextChild()) {
      if (x_.name() != u"var") fail(QStringLiteral("<variables> 中只能有 <var>"));
      checkAttributes({"name"});
      const QString n = attr("name").trimmed();
      if (n.isEmpty()) fail(QStringLiteral("<var> 缺少 name"));
      // The name has to be taken before this call, which moves the reader to the end tag where no
      // attributes are left. The value keeps its blanks, and a repeated name adds another entry.
      t.variables.emplace_back(n, x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
      if (x_.hasError()) failXml();
    }
  }

  void readBand(Template& t) {
    checkAttributes({"type", "height", "dataset", "columns", "columnwidth", "firstpage", "condition", "master",
                     "key", "masterkey"});
    static const QHash<QString, BandType> types = {
        {"title", BandType::Title},   {"pageheader", BandType::PageHeader}, {"header", BandType::Header},
        {"data", BandType::Data},     {"footer", BandType::Footer},         {"summary", BandType::Summary},
        {"pagefooter", BandType::PageFooter}, {"groupheader", BandType::GroupHeader},
        {"groupfooter", BandType::GroupFooter}};
    const QString ty = attr("type").trimmed().toLower();
    if (!types.contains(ty)) fail(QStringLiteral("无法识别的带类型：%1").arg(attr("type")));
    auto b = std::make_unique<Band>();
    b->type = types.value(ty);
    // Points at the template's slot for the four band types allowed once, and is null for the
    // types that may repeat. The slot is filled only after the band's objects have been read.
    const Band** single = b->type == BandType::Title        ? &t.title
                          : b->type == BandType::PageHeader ? &t.pageHeader
                          : b->type == BandType::Summary    ? &t.summary
                          : b->type == BandType::PageFooter ? &t.pageFooter
                                                            : nullptr;
    if (single && *single) fail(QStringLiteral("带 %1 重复（每种带只能有一个）").arg(ty));
    // The default of -1 makes a missing height fail the same check as a zero or negative one.
    b->height = num("height", -1);
    if (b->height <= 0) fail(QStringLiteral("带 %1 需要大于 0 的 height").arg(ty));
    b->dataset = attr("dataset").trimmed();
    if (b->type == BandType::Data && b->dataset.isEmpty()) fail(QStringLiteral("数据带需要 dataset"));
    b->columns = integer("columns", 1);
    if (b->columns < 1) fail(QStringLiteral("columns 应至少为 1"));
    b->columnWidth = num("columnwidth", 0);
    b->firstPage = flag("firstpage", true);
    if (b->type == BandType::GroupHeader) {
      // The condition is ordinary content text, so a field in it needs brackets. Text without any
      // would be the same for every row.
      b->condition = text(attr("condition"));
      if (b->condition.empty()) fail(QStringLiteral("组头带需要 condition（分组依据的表达式）"));
    } else if (has("condition")) {
      fail(QStringLiteral("只有组头带才有 condition"));
    }
    b->master = attr("master").trimmed();
    b->key = attr("key").trimmed();
    b->masterKey = attr("masterkey").trimmed();
    if ((!b->master.isEmpty() || !b->key.isEmpty() || !b->masterKey.isEmpty()) && b->type != BandType::Data)
      fail(QStringLiteral("只有数据带才有 master、key 和 masterkey"));
    if (!b->master.isEmpty() && b->key.isEmpty()) fail(QStringLiteral("明细数据带需要 key（与主数据关联的字段）"));
    if (b->master.isEmpty() && !b->key.isEmpty()) fail(QStringLiteral("有 key 的数据带需要 master"));
    // Without masterkey the key field is taken to have the same name in both datasets.
    if (b->masterKey.isEmpty()) b->masterKey = b->key;
    // Saved now because reading the objects moves the reader on. The errors below and those in
    // resolveLists() should name the band's own line.
    const qint64 line = x_.lineNumber();
    while (nextChild()) b->objects.push_back(readObject());
    for (const Object& o : b->objects) {
      // One growing or collapsing object is enough to mark the whole band.
      b->grows = b->grows || o.grow;
      b->collapses = b->collapses || o.collapse;
    }
    if (b->grows && (b->type == BandType::PageHeader || b->type == BandType::PageFooter))
      throw TemplateError(line, QStringLiteral("页眉带和页脚带的高度固定，其中的文字不能 grow"));
    if (b->collapses && (b->type == BandType::PageHeader || b->type == BandType::PageFooter))
      throw TemplateError(line, QStringLiteral("页眉带和页脚带的高度固定，其中的文字不能 collapse"));
    // A plain pointer to a band that t.bands owns. It stays valid when the vector grows, because
    // only the unique_ptr moves and not the Band.
    if (single) *single = b.get();
    // Added together with the band, so that both lists share their indices.
    lines_.push_back(line);
    t.bands.push_back(std::move(b));
  }

  // Which data band each header, footer and group band belongs to: a header or group header
  // to the next data band, a footer or group footer to the one before it (with one data band,
  // to that band wherever they stand). Group footers pair with group headers innermost first.
  void resolveLists(Template& t) {
    // Parallel to t.lists: entry k is the place in the file of the data band of list k.
    std::vector<int> dataAt;  // band index of each data band
    for (int i = 0; i < int(t.bands.size()); ++i)
      if (t.bands[size_t(i)]->type == BandType::Data) dataAt.push_back(i);
    for (int i : dataAt) {
      DataList l;
      l.data = t.bands[size_t(i)].get();
      t.lists.push_back(std::move(l));
    }
    // Group footers are only gathered at first, since pairing them needs the full number of group
    // headers of their list.
    std::vector<std::vector<const Band*>> footers(t.lists.size());
    // With data bands at 2 and 5, band 4 gets list 0 from this lookup and list 1 from listAfter.
    // Without a match the result is -1, unless there is just one data band.
    auto listBefore = [&](int band) {
      int li = -1;
      for (int k = 0; k < int(dataAt.size()); ++k)
        if (dataAt[size_t(k)] < band) li = k;
      return dataAt.size() == 1 ? 0 : li;
    };
    auto listAfter = [&](int band) {
      for (int k = 0; k < int(dataAt.size()); ++k)
        if (dataAt[size_t(k)] > band) return k;
      return dataAt.size() == 1 ? 0 : -1;
    };
    for (int i = 0; i < int(t.bands.size()); ++i) {
      const Band* b = t.bands[size_t(i)].get();
      const qint64 line = lines_[size_t(i)];
      // A band may name its data band by dataset; else its place in the file decides.
      int named = -1;
      if (b->type != BandType::Data && !b->dataset.isEmpty()) {
        // The search does not stop at a match, so when several data bands share the dataset the
        // last one is taken.
        for (int k = 0; k < int(t.lists.size()); ++k)
          if (t.lists[size_t(k)].data->dataset.compare(b->dataset, Qt::CaseInsensitive) == 0) named = k;
        if (named < 0) throw TemplateError(line, QStringLiteral("没有数据集为 %1 的数据带").arg(b->dataset));
      }
      switch (b->type) {
        case BandType::Header:
        case BandType::GroupHeader: {
          const int li = named >= 0 ? named : listAfter(i);
          if (li < 0) throw TemplateError(line, QStringLiteral("表头带或组头带后面没有数据带"));
          DataList& l = t.lists[size_t(li)];
          if (b->type == BandType::GroupHeader) {
            l.groupHeaders.push_back(b);
          } else {
            if (l.header) throw TemplateError(line, QStringLiteral("数据带 %1 的表头带重复").arg(l.data->dataset));
            l.header = b;
          }
          break;
        }
        case BandType::Footer:
        case BandType::GroupFooter: {
          int li = named >= 0 ? named : listBefore(i);
          if (li < 0) throw TemplateError(line, QStringLiteral("表尾带或组尾带前面没有数据带"));
          // A second footer after a detail list closes its master list (details end first).
          if (named < 0 && b->type == BandType::Footer)
            while (t.lists[size_t(li)].footer && !t.lists[size_t(li)].data->master.isEmpty()) {
              // Say list 1 (items) has list 0 (orders) as master and two footers follow it: the
              // first closes items, and the second finds that place taken and moves up to orders.
              // Each step goes to a lower index, so the loop ends.
              int m = -1;
              for (int k = 0; k < li; ++k)
                if (t.lists[size_t(k)].data->dataset.compare(t.lists[size_t(li)].data->master, Qt::CaseInsensitive) == 0) m = k;
              if (m < 0) break;
              li = m;
            }
          DataList& l = t.lists[size_t(li)];
          if (b->type == BandType::GroupFooter) {
            footers[size_t(li)].push_back(b);
          } else {
            if (l.footer) throw TemplateError(line, QStringLiteral("数据带 %1 的表尾带重复").arg(l.data->dataset));
            l.footer = b;
          }
          break;
        }
        default:
          break;
      }
    }
    for (size_t li = 0; li < t.lists.size(); ++li) {
      DataList& l = t.lists[li];
      const qint64 line = lines_[size_t(dataAt[li])];
      if (footers[li].size() > l.groupHeaders.size())
        throw TemplateError(line, QStringLiteral("数据带 %1 的组尾带多于组头带").arg(l.data->dataset));
      // One slot for each group header. A null slot means that group has no footer.
      l.groupFooters.assign(l.groupHeaders.size(), nullptr);
      // Footers fill the slots from the back: with headers region, city and two footers, the first
      // goes to slot 1 (city) and the second to slot 0 (region). A single footer belongs to city
      // and leaves region without one.
      for (size_t k = 0; k < footers[li].size(); ++k) l.groupFooters[l.groupHeaders.size() - 1 - k] = footers[li][k];
      if (!l.groupHeaders.empty() && l.data->columns > 1)
        throw TemplateError(line, QStringLiteral("多栏数据带不能分组"));
      if (l.data->master.isEmpty()) continue;
      int master = -1;
      // Only earlier lists are searched, so a list can be neither its own master nor part of a
      // circle.
      for (int k = 0; k < int(li); ++k)
        if (t.lists[size_t(k)].data->dataset.compare(l.data->master, Qt::CaseInsensitive) == 0) master = k;
      if (master < 0)
        throw TemplateError(line, QStringLiteral("明细数据带的主数据带 %1 不在它前面").arg(l.data->master));
      if (l.data->columns > 1 || t.lists[size_t(master)].data->columns > 1)
        throw TemplateError(line, QStringLiteral("多栏数据带不能有主从关系"));
      // The two lists are linked both ways by index into t.lists.
      l.master = master;
      t.lists[size_t(master)].details.push_back(int(li));
    }
  }

  // Position defaults to 0, but width and height have no usable default: the -1 makes a missing
  // one fail the check below.
  QRectF box() {
    const QRectF r(num("x", 0), num("y", 0), num("w", -1), num("h", -1));
    if (r.width() <= 0 || r.height() <= 0) fail(QStringLiteral("<%1> 需要大于 0 的 w 和 h").arg(x_.name().toString()));
    return r;
  }

  // Sides add up as bits: "left,bottom" gives two lines and an empty value gives 0. "none" adds
  // nothing and does not cancel the other sides in the list.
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

  // Also called just to move on: for lines, rectangles and images the result is not used, but the
  // reader must reach the end tag that nextChild() counts on. A child element inside is an error.
  QString elementText() {
    const QString s = x_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (x_.hasError()) failXml();
    return s;
  }

  // In each branch the attributes must be read before elementText(), because they are gone once
  // the reader leaves the start tag.
  Object readObject() {
    Object o;
    const QString kind = x_.name().toString();
    if (kind == u"text") {
      checkAttributes({"x", "y", "w", "h", "align", "valign", "font", "size", "bold", "italic", "underline",
                       "color", "fill", "frame", "framewidth", "wrap", "padding", "format", "grow", "collapse"});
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
      // The two alignments use separate bits, so one number carries both.
      o.align = h | vv;
      o.fontFamily = attr("font").trimmed();
      o.fontSize = num("size", 0);
      if (o.fontSize < 0) fail(QStringLiteral("size 不能为负"));
      o.bold = flag("bold", false);
      o.italic = flag("italic", false);
      o.underline = flag("underline", false);
      o.color = color("color", Qt::black);
      o.fill = color("fill", QColor());
      o.frameSides = frame(attr("frame"));
      o.penWidth = num("framewidth", 0.2);
      o.grow = flag("grow", false);
      o.collapse = flag("collapse", false);
      // Growing text always wraps, even with wrap="false", since its height comes from the number
      // of lines.
      o.wrap = flag("wrap", true) || o.grow;
      o.padding = num("padding", 0.5);
      o.format = attr("format");
      // Not trimmed, unlike barcode content, so blanks and line breaks in the element are kept.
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
      // The file name may hold expressions, for a different picture per row. A literal opening
      // bracket in a path has to be doubled.
      o.content = text(attr("file"));
      o.keepAspect = flag("keepaspect", true);
      elementText();
    } else if (kind == u"barcode") {
      checkAttributes({"x", "y", "w", "h", "type", "text", "color", "option1", "option2", "option3", "height"});
      o.kind = TPreparedItem::Kind::Barcode;
      o.rect = box();
      o.barcodeType = attr("type").trimmed();
      // Looked up while loading, so an unknown type stops here with its line and not later during
      // layout. A result of 0 means there is no such type.
      o.symbology = TBarcode::symbologyByName(o.barcodeType);
      if (o.symbology == 0) fail(QStringLiteral("未知的条码类型：%1").arg(o.barcodeType));
      // The text attribute only switches the readable caption on or off. The content to encode
      // comes from the element body.
      o.barcodeOptions.showText = flag("text", true);
      o.barcodeOptions.color = color("color", Qt::black);
      o.barcodeOptions.option1 = integer("option1", -1);
      o.barcodeOptions.option2 = integer("option2", 0);
      o.barcodeOptions.option3 = integer("option3", 0);
      o.barcodeOptions.height = num("height", 0);
      // Trimmed because the line breaks and indentation around the content would otherwise be
      // encoded as part of it.
      o.content = text(elementText().trimmed());
    } else {
      fail(QStringLiteral("带中不能有 <%1>").arg(kind));
    }
    return o;
  }
};

}  // namespace

// Returns a complete template or throws TemplateError. The title, list and group pointers in the
// result refer to bands that it owns, so they must not be used after it is gone.
std::unique_ptr<Template> ParseTemplate(const QString& xml, const QString& defaultFont) {
  return TemplateParser(xml, defaultFont).parse();
}

}  // namespace report_detail
