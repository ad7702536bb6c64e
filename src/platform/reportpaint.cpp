#include "platform/report.h"

#include "platform/apperror.h"
#include "platform/barcode.h"
#include "platform/dialogs.h"
#include "platform/printqueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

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
    if (at + 5 >= pdf.size() || pdf[at + 5] != '>') return;
    bool ok = false;
    const ushort u = ushort(pdf.mid(at + 1, 4).toUInt(&ok, 16));
    if (!ok || !map.contains(u)) return;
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
          if ((kind[2] == 'r' && inArray) || (kind[2] == 'c' && tokenOfLine == 2)) patchToken(i);
        }
      }
      from = e;
    }
  }
  if (changed && f.open(QIODevice::WriteOnly)) f.write(pdf);
}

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
  writer.setPageLayout(LayoutFor(ps.empty() ? QSizeF(210, 297) : ps.front().size));
  QPainter painter;
  if (!painter.begin(&writer))
    throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
  const double dpmm = writer.resolution() / 25.4;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (i > 0) writer.newPage();
    RenderPreparedPage(painter, ps[i], dpmm, dpmm);
  }
  painter.end();
  if (!QFileInfo::exists(path))
    throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
  RepairPdfTextLayer(path);
}

QStringList TReport::exportPng(const QString& pathOrDir, int dpi) {
  const int n = pageCount();
  QStringList files;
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

void TReport::print(QPrinter& printer, bool keepPaper) {
  const auto& ps = pages();
  if (ps.empty()) return;
  printer.setFullPage(true);
  if (!keepPaper) printer.setPageLayout(LayoutFor(ps.front().size));
  if (!reportName().isEmpty()) printer.setDocName(reportName());

  // The pages in the chosen range and order, then the copies the printer does not make itself.
  std::vector<size_t> order;
  const QPageRanges ranges = printer.pageRanges();
  const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
  for (size_t i = 0; i < ps.size(); ++i)
    if (!ranged || ranges.contains(int(i) + 1)) order.push_back(i);
  if (order.empty())
    throw AppError(QStringLiteral("所选的页码范围内没有可打印的页（共%1页）。").arg(ps.size()));
  if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(order.begin(), order.end());
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  std::vector<size_t> sheets;
  if (printer.collateCopies() || copies == 1) {
    for (int c = 0; c < copies; ++c) sheets.insert(sheets.end(), order.begin(), order.end());
  } else {
    for (size_t i : order) sheets.insert(sheets.end(), size_t(copies), i);
  }

  QPainter painter;
  if (!painter.begin(&printer)) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
      throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(printer.outputFileName())));
    throw AppError(QStringLiteral("无法开始打印，请检查打印机。"));
  }
  const double dpmmX = printer.logicalDpiX() / 25.4, dpmmY = printer.logicalDpiY() / 25.4;
  const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  for (size_t n = 0; n < sheets.size(); ++n) {
    if (n > 0) printer.newPage();
    const TPreparedPage& page = ps[sheets[n]];
    double scale = 1.0;
    if (keepPaper && page.size.width() > 0 && page.size.height() > 0)
      scale = std::min({1.0, paper.width() / page.size.width(), paper.height() / page.size.height()});
    RenderPreparedPage(painter, page, dpmmX * scale, dpmmY * scale);
  }
  painter.end();
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    if (!QFileInfo::exists(printer.outputFileName()))
      throw AppError(QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(printer.outputFileName())));
    RepairPdfTextLayer(printer.outputFileName());
  }
}

void TReport::print(const TPrinterChoice& choice) {
  if (choice.isEmpty()) return printTo();
  if (choice.toFile()) return print(*choice.printer(), choice.paperChosen());
  // The dialog's range, order, copies and paper, rendered into the job's document.
  const QPrinter& chosen = *choice.printer();
  QPrinter job(QPrinter::HighResolution);
  job.setPrintRange(chosen.printRange());
  job.setPageRanges(chosen.pageRanges());
  job.setPageOrder(chosen.pageOrder());
  job.setCopyCount(chosen.copyCount());
  job.setCollateCopies(chosen.collateCopies());
  if (choice.paperChosen()) job.setPageLayout(chosen.pageLayout());
  printToQueue(job, choice.target(), choice.paperChosen());
}

void TReport::printTo(const QString& printerName) {
  QString queue = printerName.trimmed();
  if (queue.isEmpty()) queue = DefaultPrintQueue();
  if (queue.isEmpty()) queue = QPrinterInfo::defaultPrinterName();
  if (queue.isEmpty()) throw AppError(QStringLiteral("系统中没有默认打印机。"));
  QPrinter job(QPrinter::HighResolution);
  printToQueue(job, queue, false);
}

void TReport::bindToQueue(const QString& queue, int copies) {
  boundToQueue_ = true;
  boundQueue_ = queue;
  boundCopies_ = std::max(1, copies);
}

void TReport::printToBoundQueue() {
  for (int i = 0; i < boundCopies_; ++i) printTo(boundQueue_);
}

// Qt renders the pages into a PDF; the print system gets it as one job, and its answer is
// told: a refusal or failure as an error, a paused queue as a note that the job waits.
void TReport::printToQueue(QPrinter& job, const QString& queue, bool keepPaper) {
  if (pages().empty()) return;
  QTemporaryDir dir;
  if (!dir.isValid()) throw AppError(QStringLiteral("无法开始打印：临时文件夹不可用。"));
  const QString path = dir.filePath(QStringLiteral("job.pdf"));
  job.setOutputFormat(QPrinter::PdfFormat);
  job.setOutputFileName(path);
  print(job, keepPaper);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("无法开始打印，请检查打印机。"));
  // The queue is asked for the paper the pages were laid on (the report's, or the dialog's):
  // left to its default it would print an A4 landscape list on Letter, turned.
  const QPageLayout laid = job.pageLayout();
  const QSizeF sheet = laid.pageSize().size(QPageSize::Millimeter);
  TPrintJobPaper paper;
  paper.widthMm = sheet.width();
  paper.heightMm = sheet.height();
  paper.landscape = laid.orientation() == QPageLayout::Landscape;
  const TPrintJobResult r = SubmitPrintJob(queue, f.readAll(), kPrintFormatPdf, reportName(), 3000, paper);
  if (r.failed()) throw AppError(r.message);
  if (r.outcome == TPrintJobResult::Outcome::Waiting) ShowInfo(r.message);
}

// ───────────────────────────── renderer ─────────────────────────────

void RenderPreparedPage(QPainter& painter, const TPreparedPage& page, double dx, double dy, QPointF origin) {
  auto mapRect = [&](const QRectF& r) {
    return QRectF(origin.x() + r.x() * dx, origin.y() + r.y() * dy, r.width() * dx, r.height() * dy);
  };
  auto mapPoint = [&](const QPointF& p) { return QPointF(origin.x() + p.x() * dx, origin.y() + p.y() * dy); };
  // Pen widths in mm; never thinner than one device pixel so that thin rules stay visible.
  auto pen = [&](const QColor& c, double mm, int style) {
    QPen p(c, std::max(mm * dx, 1.0), Qt::PenStyle(style));
    p.setCapStyle(Qt::SquareCap);
    return p;
  };
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const TPreparedItem& it : page.items) {
    switch (it.kind) {
      case TPreparedItem::Kind::Text: {
        const QRectF r = mapRect(it.rect);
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
          painter.setClipRect(r, Qt::IntersectClip);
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
          QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
          r = QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
        }
        painter.drawImage(r, it.image);
        break;
      }
      case TPreparedItem::Kind::Barcode: {
        const QRectF r = mapRect(it.rect);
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
