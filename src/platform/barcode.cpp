/*
 * Turns a type name and data into a zint symbol, copies its vector drawing into plain lists and
 * paints those at any scale. The name is folded and looked up in a table, then encode fills the
 * size, the shapes and the state that paint reads. A failed encode leaves no shapes and ok_ false,
 * so paint and toImage yield nothing. Because the zint symbol is freed when encode returns,
 * painting depends only on the copies.
 */
#include "platform/barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct TypeName {
  const char* name;
  int symbology;
};

// Names as templates write them, already folded (lower case, no '-', '_' or blanks).
const TypeName kTypes[] = {
    {"code128", BARCODE_CODE128},
    {"code128b", BARCODE_CODE128B},
    {"gs1128", BARCODE_GS1_128},
    {"ean128", BARCODE_GS1_128},
    {"ean13", BARCODE_EANX},
    {"ean8", BARCODE_EANX},
    {"ean", BARCODE_EANX},
    {"upca", BARCODE_UPCA},
    {"upce", BARCODE_UPCE},
    {"code39", BARCODE_CODE39},
    {"code39ext", BARCODE_EXCODE39},
    {"code93", BARCODE_CODE93},
    {"codabar", BARCODE_CODABAR},
    {"itf14", BARCODE_ITF14},
    {"itf", BARCODE_C25INTER},
    {"interleaved2of5", BARCODE_C25INTER},
    {"qr", BARCODE_QRCODE},
    {"qrcode", BARCODE_QRCODE},
    {"microqr", BARCODE_MICROQR},
    {"pdf417", BARCODE_PDF417},
    {"micropdf417", BARCODE_MICROPDF417},
    {"datamatrix", BARCODE_DATAMATRIX},
    {"aztec", BARCODE_AZTEC},
    {"maxicode", BARCODE_MAXICODE},
    {"hanxin", BARCODE_HANXIN},
    {"databar", BARCODE_DBAR_OMN},
    {"gs1databar", BARCODE_DBAR_OMN},
    {"databarstacked", BARCODE_DBAR_OMNSTK},
    {"gs1databarstacked", BARCODE_DBAR_OMNSTK},
    {"databarlimited", BARCODE_DBAR_LTD},
    {"gs1databarlimited", BARCODE_DBAR_LTD},
    {"databarexpanded", BARCODE_DBAR_EXP},
    {"gs1databarexpanded", BARCODE_DBAR_EXP},
};

// Brings a name to the form used in kTypes: "GS1-128" becomes "gs1128". An entry holding capitals,
// '-', '_' or blanks could not be matched.
QString foldName(const QString& name) {
  QString out;
  for (QChar c : name) {
    if (c == u'-' || c == u'_' || c.isSpace()) continue;
    out += c.toLower();
  }
  return out;
}

// These types get GS1_MODE, in which zint parses the bracketed element strings; the others take
// the data as plain Unicode text.
bool isGs1Symbology(int s) {
  return s == BARCODE_GS1_128 || s == BARCODE_DBAR_EXP || s == BARCODE_DBAR_EXPSTK;
}

// ZBarcode_Delete also frees the vector lists hanging from the symbol, so nothing may keep
// pointers into them.
struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

int TBarcode::symbologyByName(const QString& name) {
  const QString folded = foldName(name);
  for (const TypeName& t : kTypes)
    if (folded == QLatin1String(t.name)) return t.symbology;
  // Zero serves as "unknown", which the encode by name turns into an error before zint is called.
  return 0;
}

// One spelling for each type, without the aliases. A name added here must fold to an entry of
// kTypes, as "databar-stacked" does to "databarstacked".
QStringList TBarcode::typeNames() {
  return {"code128", "code128b", "gs1-128",  "ean13",  "ean8",        "upca",
          "upce",    "code39",   "code39ext", "code93", "codabar",     "itf14",
          "itf",     "qr",       "microqr",  "pdf417", "micropdf417", "datamatrix",
          "aztec",   "maxicode", "hanxin",   "databar", "databar-stacked",
          "databar-limited", "databar-expanded"};
}

bool TBarcode::encode(const QString& typeName, const QString& data, const TBarcodeOptions& options) {
  const int s = symbologyByName(typeName);
  if (s == 0) {
    *this = TBarcode();
    // Set after the reset, so the object reports the refused data while no drawing of an earlier
    // symbol remains.
    data_ = data;
    code_ = ZINT_ERROR_INVALID_OPTION;
    message_ = QStringLiteral("未知的条码类型：%1").arg(typeName);
    return false;
  }
  return encode(s, data, options);
}

bool TBarcode::encode(int symbology, const QString& data, const TBarcodeOptions& options) {
  *this = TBarcode();
  // The object has just been reset, so a failure below cannot leave shapes of the previous symbol
  // behind.
  symbology_ = symbology;
  data_ = data;
  color_ = options.color;

  std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
  if (!sym) {
    code_ = ZINT_ERROR_MEMORY;
    message_ = QStringLiteral("条码生成失败：内存不足");
    return false;
  }
  sym->symbology = symbology;
  sym->input_mode = isGs1Symbology(symbology) ? GS1_MODE : UNICODE_MODE;
  sym->show_hrt = options.showText ? 1 : 0;
  sym->option_1 = options.option1;
  sym->option_2 = options.option2;
  sym->option_3 = options.option3;
  // Zero or a negative height leaves zint's own default in place.
  if (options.height > 0) sym->height = float(options.height);

  // The data is handed to zint as bytes: it is encoded, never interpreted by us.
  const QByteArray bytes = data.toUtf8();
  code_ = ZBarcode_Encode_and_Buffer_Vector(
      sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
  message_ = QString::fromUtf8(sym->errtxt);
  // Codes below ZINT_ERROR are warnings: the symbol is kept and message_ is then returned by
  // warning() instead of error().
  if (code_ >= ZINT_ERROR || !sym->vector) {
    ok_ = false;
    if (message_.isEmpty()) message_ = QStringLiteral("条码生成失败（%1）").arg(code_);
    return false;
  }
  ok_ = true;

  const zint_vector* v = sym->vector;
  size_ = QSizeF(v->width, v->height);
  // Stretching one axis would spoil matrix and stacked symbols, so a fixed ratio or more than one
  // row locks the proportions; a single row of bars may stretch.
  keepAspect_ = (ZBarcode_Cap(symbology, ZINT_CAP_FIXED_RATIO) & ZINT_CAP_FIXED_RATIO) || sym->rows > 1;
  // From here the lists are copied by value in zint's order, which paint keeps, so that later
  // shapes cover earlier ones.
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
    bars_.push_back({QRectF(r->x, r->y, r->width, r->height), r->colour == 8 /* white */});
  for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next)
    hexagons_.push_back({QPointF(h->x, h->y), h->diameter, h->rotation});
  for (const zint_vector_circle* c = v->circles; c; c = c->next)
    rings_.push_back({QPointF(c->x, c->y), c->diameter, c->width, c->colour != 0});
  for (const zint_vector_string* s = v->strings; s; s = s->next)
    labels_.push_back({QPointF(s->x, s->y), s->fsize, s->width, s->halign,
                       QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length)});
  return true;
}

void TBarcode::paint(QPainter& painter, const QRectF& target, const QString& textFamily) const {
  if (!ok_ || size_.width() <= 0 || size_.height() <= 0 || target.isEmpty()) return;

  double sx = target.width() / size_.width();
  double sy = target.height() / size_.height();
  QPointF origin = target.topLeft();
  // The smaller scale wins and the symbol is centred. A 100 by 50 symbol in a 400 by 100 target
  // has scales 4 and 2, so it is drawn 200 by 100, starting 100 from the left.
  if (keepAspect_) {
    const double s = std::min(sx, sy);
    origin += QPointF((target.width() - size_.width() * s) / 2, (target.height() - size_.height() * s) / 2);
    sx = sy = s;
  }
  auto map = [&](double x, double y) { return QPointF(origin.x() + x * sx, origin.y() + y * sy); };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  const QColor background = Qt::white;

  for (const Bar& b : bars_) {
    painter.setBrush(b.background ? background : color_);
    // Both corners are mapped instead of scaling a width, so bars that touch in the symbol share
    // the same edge on the device.
    painter.drawRect(QRectF(map(b.r.left(), b.r.top()), map(b.r.right(), b.r.bottom())));
  }

  if (!hexagons_.empty()) {
    painter.setBrush(color_);
    QPainterPath path;
    for (const Hexagon& h : hexagons_) {
      const double r = h.diameter / 2;
      // Half the distance between opposite flat sides: a diameter of 2 gives r = 1 and q of about
      // 0.866.
      const double q = r * 0.8660254037844386;  // r·√3/2
      QPolygonF poly;
      if (h.rotation == 90 || h.rotation == 270)  // flat top
        poly << QPointF(-r, 0) << QPointF(-r / 2, -q) << QPointF(r / 2, -q) << QPointF(r, 0)
             << QPointF(r / 2, q) << QPointF(-r / 2, q);
      else  // pointed top
        poly << QPointF(0, -r) << QPointF(q, -r / 2) << QPointF(q, r / 2) << QPointF(0, r)
             << QPointF(-q, r / 2) << QPointF(-q, -r / 2);
      // The corners are offsets from the centre in symbol units, so the centre is added before
      // mapping and both get the same scale.
      for (QPointF& p : poly) p = map(h.centre.x() + p.x(), h.centre.y() + p.y());
      path.addPolygon(poly);
      path.closeSubpath();
    }
    painter.drawPath(path);
  }

  for (const Ring& c : rings_) {
    const QColor col = c.background ? background : color_;
    const QPointF centre = map(c.centre.x(), c.centre.y());
    const double rx = c.diameter / 2 * sx, ry = c.diameter / 2 * sy;
    // A width above 0 means an outline centred on the circle's edge; otherwise the disc is filled,
    // and a background disc clears what lies under it.
    if (c.width > 0) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(col, c.width * std::min(sx, sy)));
    } else {
      painter.setPen(Qt::NoPen);
      painter.setBrush(col);
    }
    painter.drawEllipse(centre, rx, ry);
  }

  if (!labels_.empty()) {
    // Text is drawn with the pen, which was switched off for the bars and may have been changed by
    // the rings.
    painter.setPen(color_);
    const double fontScale = std::min(sx, sy);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    for (const Label& l : labels_) {
      QFont font(textFamily.isEmpty() ? QStringLiteral("sans-serif") : textFamily);
      const double px = l.fontSize * fontScale;
      // A font size of zero or less is not valid in Qt, so such a label is skipped.
      if (px <= 0) continue;
      // Qt converts points back to pixels with the device's resolution, so this cancels out: 20
      // pixels are 15 points at 96 dpi and 2.4 at 600.
      font.setPointSizeF(px * 72.0 / dpi);
      font.setStyleStrategy(QFont::PreferNoShaping);  // keeps the digits searchable in PDFs
      painter.setFont(font);
      // Measured for the painter's device, so the width used for alignment matches the text as
      // drawn there.
      const QFontMetricsF fm(font, painter.device());
      const double w = fm.horizontalAdvance(l.text);
      const QPointF base = map(l.pos.x(), l.pos.y());
      double x = base.x();
      // Other values of halign start at x. With x at 100 and a text 40 wide, 0 starts at 80, 1 at
      // 100 and 2 at 60.
      if (l.halign == 0) x -= w / 2;       // centred on x
      else if (l.halign == 2) x -= w;      // ends at x
      // The mapped y is the text's baseline, as drawText expects for a point.
      painter.drawText(QPointF(x, base.y()), l.text);
    }
  }
  painter.restore();
}

QImage TBarcode::toImage(double pixelsPerModule) const {
  if (!ok_ || pixelsPerModule <= 0) return {};
  // Rounded up so that no edge is cut off: 33.5 units at 3 pixels each are 100.5 and take 101
  // pixels.
  const QSize px(int(std::ceil(size_.width() * pixelsPerModule)),
                 int(std::ceil(size_.height() * pixelsPerModule)));
  if (px.isEmpty()) return {};
  QImage img(px, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  paint(p, QRectF(QPointF(0, 0), QSizeF(px)));
  // Painting ends before the image is returned, as p would otherwise still be active on it.
  p.end();
  return img;
}
