#pragma once
// Barcodes for labels and documents, encoded by zint and kept as a small vector
// drawing (bars, hexagons, rings and the human-readable text), so that one symbol
// paints sharply at any resolution: screen preview, PDF and printer alike.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

struct TBarcodeOptions {
  bool showText = true;  // human-readable text under 1D codes
  int option1 = -1;      // zint's symbology options (error correction level, size, mode…); -1 = default
  int option2 = 0;
  int option3 = 0;
  double height = 0;     // bar height in modules for 1D codes; 0 = zint's default
  QColor color = Qt::black;
};

class TBarcode {
public:
  // The symbology of a type name as templates write it: "code128", "ean13", "ean8",
  // "upca", "upce", "code39", "code93", "codabar", "itf14", "itf", "gs1-128", "qr",
  // "microqr", "pdf417", "micropdf417", "datamatrix", "aztec", "maxicode", "hanxin",
  // "databar", "databar-stacked", "databar-limited", "databar-expanded" (case, '-', '_'
  // and blanks ignored). 0 when the name is unknown.
  static int symbologyByName(const QString& name);
  static QStringList typeNames();

  // Encodes data (UTF-8 text; GS1 element strings "[01]…" for the GS1 types). True when zint
  // made a symbol (warnings count as success and are kept in warning()).
  bool encode(int symbology, const QString& data, const TBarcodeOptions& options = {});
  bool encode(const QString& typeName, const QString& data, const TBarcodeOptions& options = {});

  bool ok() const { return ok_; }
  int errorCode() const { return code_; }   // zint's return value (0 = fine, < 5 = warning)
  QString error() const { return ok_ ? QString() : message_; }
  QString warning() const { return ok_ ? message_ : QString(); }
  int symbology() const { return symbology_; }
  QString data() const { return data_; }
  // Matrix and stacked symbols keep their aspect ratio; 1D bars stretch to the box.
  bool keepsAspect() const { return keepAspect_; }
  // Size of the drawing in zint's units (one module = 1 at scale 1).
  QSizeF size() const { return size_; }

  // Paints the symbol into target (device coordinates of the painter). textFamily is the
  // font of the human-readable text. Paints nothing when the symbol is not ok().
  void paint(QPainter& painter, const QRectF& target, const QString& textFamily = {}) const;
  // The symbol as an image, pixelsPerModule pixels for each module, white background.
  QImage toImage(double pixelsPerModule = 4) const;

private:
  struct Bar { QRectF r; bool background; };
  struct Hexagon { QPointF centre; double diameter; int rotation; };
  struct Ring { QPointF centre; double diameter; double width; bool background; };
  struct Label { QPointF pos; double fontSize; double width; int halign; QString text; };

  bool ok_ = false;
  int code_ = 0;
  int symbology_ = 0;
  QString data_;
  QString message_;
  bool keepAspect_ = false;
  QSizeF size_;
  QColor color_ = Qt::black;
  std::vector<Bar> bars_;
  std::vector<Hexagon> hexagons_;
  std::vector<Ring> rings_;
  std::vector<Label> labels_;
};
