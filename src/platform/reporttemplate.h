#pragma once
// Inside the report engine: the parsed form of a .qrt template (see report.h for the
// format) and the parser of its content expressions. Only the engine's own files use it.
#include "platform/barcode.h"
#include "platform/report.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace report_detail {

struct Expr {
  enum class Op { Number, String, Name, Field, Call, Neg, Add, Sub, Mul, Div };
  Op op = Op::Number;
  double number = 0;
  QString text;     // String: the literal; Name: the name; Call: function name (upper case)
  QString dataset;  // Field
  QString field;    // Field
  std::vector<std::shared_ptr<Expr>> args;
};

struct Segment {
  QString literal;                // when expr is null
  std::shared_ptr<Expr> expr;
  QString format;                 // inline "|format", empty = the object's format
};

struct TextTemplate {
  std::vector<Segment> segments;
  bool empty() const { return segments.empty(); }
};

enum class BandType { Title, PageHeader, Header, Data, Footer, Summary, PageFooter, GroupHeader, GroupFooter };

struct Object {
  TPreparedItem::Kind kind = TPreparedItem::Kind::Text;
  QRectF rect;
  QLineF line;
  TextTemplate content;  // text, barcode data, image file
  QString format;
  QString fontFamily;
  double fontSize = 0;   // 0 = the report's
  bool bold = false, italic = false, underline = false, wrap = true, keepAspect = true;
  bool grow = false;     // text: grows downwards until its whole text shows
  bool collapse = false; // text: takes no room when its text is empty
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

struct Band {
  BandType type = BandType::Title;
  double height = 0;
  QString dataset;
  int columns = 1;
  double columnWidth = 0;
  bool firstPage = true;
  bool grows = false;        // some object of the band grows with its text
  bool collapses = false;    // some text of the band takes no room when empty
  TextTemplate condition;    // group header: rows with the same value form one group
  QString master;            // data band: the dataset of the data band it is a detail of
  QString key, masterKey;    // detail rows: key field equal to the master row's masterKey field
  std::vector<Object> objects;
};

// One data band with the bands that belong to it.
struct DataList {
  const Band* data = nullptr;
  const Band* header = nullptr;
  const Band* footer = nullptr;
  std::vector<const Band*> groupHeaders;  // outermost group first
  std::vector<const Band*> groupFooters;  // parallel to groupHeaders; null = none
  int master = -1;                        // index of the master list, -1 = a list of its own
  std::vector<int> details;               // lists printed after each of this list's rows
};

struct Template {
  QString name;
  QSizeF page{210, 297};
  // height="auto": roll paper (till receipts). One page, as long as its content.
  bool rollPaper = false;
  QMarginsF margins{10, 10, 10, 10};
  QString fontFamily;
  double fontSize = 10;
  std::vector<std::pair<QString, QString>> variables;
  std::vector<std::unique_ptr<Band>> bands;  // in file order
  const Band* title = nullptr;
  const Band* pageHeader = nullptr;
  const Band* summary = nullptr;
  const Band* pageFooter = nullptr;
  std::vector<DataList> lists;  // in file order; details follow their masters
};

class TemplateError {
public:
  TemplateError(qint64 l, QString m) : line(l), message(std::move(m)) {}
  qint64 line;
  QString message;
};

// Throws TemplateError with the line and a Chinese message.
std::unique_ptr<Template> ParseTemplate(const QString& xml, const QString& defaultFont);

// The datasets that an expression reads fields of.
void CollectDatasets(const Expr& e, QStringList& out);

}  // namespace report_detail
