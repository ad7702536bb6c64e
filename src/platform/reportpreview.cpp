/*
 * Shows the laid-out pages of a report one at a time in a dialog and passes printing and PDF
 * export on to that report. Page, zoom and fit changes store the new value and then call
 * refresh(), which rebuilds the label, buttons, zoom box and page image from page_, zoom_ and
 * fit_. In the fitting modes the show and resize events call it too, since the factor then depends
 * on the window. The report is held by reference and must outlive the dialog. An AppError from
 * printing or exporting is caught here and shown as a message.
 */
#include "platform/reportpreview.h"

#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// One entry of the zoom box. The factor is read only when fit is None.
struct ZoomChoice {
  const char* text;
  double factor;  // 0 = a fitting mode
  TReportPreview::Fit fit;
};
// An entry's place here is also its index in the zoom box: the constructor fills the box in this
// order, and the activated handler and refresh() convert between the two by index alone.
const ZoomChoice kZooms[] = {
    {"页宽", 0, TReportPreview::Fit::Width}, {"整页", 0, TReportPreview::Fit::Page},
    {"50%", 0.5, TReportPreview::Fit::None}, {"75%", 0.75, TReportPreview::Fit::None},
    {"100%", 1.0, TReportPreview::Fit::None}, {"125%", 1.25, TReportPreview::Fit::None},
    {"150%", 1.5, TReportPreview::Fit::None}, {"200%", 2.0, TReportPreview::Fit::None},
};
}  // namespace

TReportPreview::TReportPreview(TReport& report, QWidget* parent) : QDialog(parent), report_(report) {
  setWindowTitle(report.reportName().isEmpty() ? QStringLiteral("打印预览")
                                               : QStringLiteral("打印预览 - %1").arg(report.reportName()));
  {
    // The parent's screen is preferred so that the window is sized for the monitor it opens on.
    // With no screen at all the dialog keeps its default size.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QSizeF page = report.pages().empty() ? QSizeF(210, 297) : report.pages().front().size;
    if (screen) resize(initialSize(page, logicalDpiX() / 25.4, screen->availableGeometry()));
  }

  auto* bar = new QHBoxLayout;
  auto button = [&](const QString& text, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  auto* btnPrint = button(QStringLiteral("打印"), QStyle::SP_DialogSaveButton);
  auto* btnPdf = button(QStringLiteral("导出PDF"), QStyle::SP_DriveFDIcon);
  bar->addSpacing(12);
  btnFirst_ = button(QStringLiteral("首页"), QStyle::SP_MediaSkipBackward);
  btnPrev_ = button(QStringLiteral("上一页"), QStyle::SP_MediaSeekBackward);
  pageLabel_ = new QLabel(this);
  pageLabel_->setMinimumWidth(90);
  pageLabel_->setAlignment(Qt::AlignCenter);
  bar->addWidget(pageLabel_);
  btnNext_ = button(QStringLiteral("下一页"), QStyle::SP_MediaSeekForward);
  btnLast_ = button(QStringLiteral("末页"), QStyle::SP_MediaSkipForward);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(QStringLiteral("显示比例："), this));
  zoomBox_ = new QComboBox(this);
  for (const ZoomChoice& z : kZooms) zoomBox_->addItem(QString::fromUtf8(z.text));
  bar->addWidget(zoomBox_);
  bar->addStretch(1);
  auto* btnClose = button(QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  pageView_ = new QLabel;
  pageView_->setAlignment(Qt::AlignCenter);
  pageView_->setContentsMargins(12, 12, 12, 12);
  scroll_->setWidget(pageView_);
  // The label keeps the size that adjustSize() gives it in refresh(), so a page larger than the
  // view gets scroll bars instead of being squeezed.
  scroll_->setWidgetResizable(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);

  connect(btnPrint, &QToolButton::clicked, this, [this] { printPages(); });
  connect(btnPdf, &QToolButton::clicked, this, [this] { exportPdfFile(); });
  connect(btnFirst_, &QToolButton::clicked, this, [this] { firstPage(); });
  connect(btnPrev_, &QToolButton::clicked, this, [this] { previousPage(); });
  connect(btnNext_, &QToolButton::clicked, this, [this] { nextPage(); });
  connect(btnLast_, &QToolButton::clicked, this, [this] { lastPage(); });
  connect(btnClose, &QToolButton::clicked, this, [this] { reject(); });
  // activated comes only from a choice by the user, so the setCurrentIndex() in refresh() does not
  // lead back here.
  connect(zoomBox_, &QComboBox::activated, this, [this](int i) {
    if (i < 0 || i >= int(std::size(kZooms))) return;
    if (kZooms[i].fit != Fit::None) setFit(kZooms[i].fit);
    else setZoom(kZooms[i].factor);
  });

  // Must stay last: refresh() uses the label, buttons, zoom box and scroll area created above.
  refresh();
}

int TReportPreview::pageCount() const { return int(report_.pages().size()); }

void TReportPreview::showPage(int index) {
  // The inner max keeps the upper bound at 0 for a report without pages, where lastPage() passes
  // -1. Going past either end stays on the first or last page.
  page_ = std::clamp(index, 0, std::max(0, pageCount() - 1));
  refresh();
}

void TReportPreview::setZoom(double factor) {
  zoom_ = std::clamp(factor, 0.1, 8.0);
  fit_ = Fit::None;
  refresh();
}

void TReportPreview::setFit(Fit fit) {
  // zoom_ is left alone, so zoom() still returns the last fixed factor while a fitting mode is on.
  fit_ = fit;
  refresh();
}

QString TReportPreview::pageText() const {
  return QStringLiteral("第 %1 / %2 页").arg(pageCount() ? page_ + 1 : 0).arg(pageCount());
}

QSize TReportPreview::initialSize(const QSizeF& pageMm, double dotsPerMm, const QRect& available) {
  // Room for the title bar and frame that the window system adds around the client area.
  constexpr int kFrameW = 16, kFrameH = 48;
  // The toolbar, the page's margins in the view and a vertical scroll bar.
  constexpr int kChromeW = 60, kChromeH = 70;
  // The floors of 320 and 240 keep each upper bound from falling below the lower bound used in the
  // clamps, which std::clamp requires.
  const int maxW = std::max(320, available.width() - kFrameW);
  const int maxH = std::max(240, available.height() - kFrameH);
  const int pageW = int(std::ceil(pageMm.width() * dotsPerMm)) + kChromeW;
  const int pageH = int(std::ceil(pageMm.height() * dotsPerMm)) + kChromeH;
  // A4 at 96 dpi (3.78 dots per mm) needs 794 + 60 = 854 by 1123 + 70 = 1193. With 1920 x 1040
  // free the limits are 1904 and 992, so the window opens at 854 x 992.
  return {std::clamp(std::max(pageW, 760), 320, maxW), std::clamp(pageH, 240, maxH)};
}

double TReportPreview::effectiveZoom() const {
  // Without pages there is no size to fit, and page_ would index an empty list.
  if (fit_ == Fit::None || pageCount() == 0) return zoom_;
  const QSizeF mm = report_.pages()[size_t(page_)].size;
  const double dpmm = logicalDpiX() / 25.4;
  // The room inside the scroll area, from its own size: its viewport keeps its old size until
  // the area has been laid out, which made the first page a thumbnail. The page's margins in
  // the view (12 px a side) and a vertical scroll bar are left out.
  const int frame = 2 * scroll_->frameWidth();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
  const QSize room = scroll_->size() - QSize(frame + bar + 24 + 2, frame + 24 + 2);
  const double zw = room.width() / (mm.width() * dpmm);
  const double zh = room.height() / (mm.height() * dpmm);
  // With zw 1.2 and zh 0.7, Width gives 1.2 and lets the page scroll down, while Page gives 0.7 so
  // that both sides fit. The floor also covers a tiny window whose room is negative: pageImage()
  // returns a null image for a dpi of 0 or less.
  return std::max(0.1, fit_ == Fit::Width ? zw : std::min(zw, zh));
}

void TReportPreview::refresh() {
  const int n = pageCount();
  pageLabel_->setText(pageText());
  btnFirst_->setEnabled(page_ > 0);
  btnPrev_->setEnabled(page_ > 0);
  btnNext_->setEnabled(page_ + 1 < n);
  btnLast_->setEnabled(page_ + 1 < n);
  for (int i = 0; i < int(std::size(kZooms)); ++i) {
    // A fitting mode is matched by mode alone, as both such entries have factor 0. Fixed factors
    // are compared with a small tolerance because they are doubles.
    const bool match = fit_ != Fit::None ? kZooms[i].fit == fit_
                                         : kZooms[i].fit == Fit::None && std::abs(kZooms[i].factor - zoom_) < 1e-6;
    if (match) zoomBox_->setCurrentIndex(i);
  }
  if (n == 0) {
    shown_ = QImage();
    pageView_->setText(QStringLiteral("没有可显示的页面"));
    pageView_->adjustSize();
    return;
  }
  const qreal ratio = devicePixelRatioF();
  // Rendered in device pixels and then marked with the same ratio, so the page stays sharp without
  // growing: 96 dpi at zoom 1.5 and ratio 2 renders at 288 dpi and takes the room of 144.
  const double dpi = logicalDpiX() * effectiveZoom() * ratio;
  shown_ = report_.pageImage(page_, dpi);
  QPixmap pm = QPixmap::fromImage(shown_);
  pm.setDevicePixelRatio(ratio);
  pageView_->setPixmap(pm);
  pageView_->adjustSize();
}

void TReportPreview::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // A fixed zoom does not depend on the window size, so the page is not rendered again.
  if (fit_ != Fit::None) refresh();
}

void TReportPreview::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The constructor rendered before the layout had given the scroll area its real size, so the fit
  // is worked out again here.
  if (fit_ != Fit::None) refresh();
}

void TReportPreview::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: previousPage(); return;
    case Qt::Key_Home:
      // Home and End without Ctrl go on to QDialog, as does any key not handled here.
      if (e->modifiers() & Qt::ControlModifier) { firstPage(); return; }
      break;
    case Qt::Key_End:
      if (e->modifiers() & Qt::ControlModifier) { lastPage(); return; }
      break;
    case Qt::Key_P:
      if (e->modifiers() & Qt::ControlModifier) { printPages(); return; }
      break;
    default:
      break;
  }
  QDialog::keyPressEvent(e);
}

void TReportPreview::printPages() {
  // A bound report already has its queue and number of copies, so no printer is asked for.
  if (report_.boundToQueue()) {
    try {
      report_.printToBoundQueue();
    } catch (const AppError& e) {
      ShowMessage(e.message(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
    }
    return;
  }
  const TPrinterChoice printer = ChoosePrinter(QStringLiteral("打印"), pageCount(), report_.reportName());
  // This return must stay: TReport::print() takes an empty choice as an order to print on the
  // default queue.
  if (printer.isEmpty()) return;
  try {
    report_.print(printer);
  } catch (const AppError& e) {
    ShowMessage(e.message(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
}

void TReportPreview::exportPdfFile() {
  QString path = ChooseSaveFile(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"));
  if (path.isEmpty()) return;
  // Added only when missing, in either case: "list" becomes "list.pdf", while "list.PDF" stays as
  // it is.
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
  try {
    report_.exportPdf(path);
  } catch (const AppError& e) {
    ShowMessage(e.message(), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
}
