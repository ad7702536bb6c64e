#pragma once
// The print preview: the laid-out pages of a report, one at a time, with page navigation,
// zoom, printing on a chosen printer and export to PDF. Printer and file choices go through
// the dialog service, so tests can script them.
#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class TReport;

class TReportPreview : public QDialog {
public:
  explicit TReportPreview(TReport& report, QWidget* parent = nullptr);

  int pageCount() const;
  int currentPage() const { return page_; }  // 0-based
  void showPage(int index);                   // clamped to the pages there are
  void nextPage() { showPage(page_ + 1); }
  void previousPage() { showPage(page_ - 1); }
  void firstPage() { showPage(0); }
  void lastPage() { showPage(pageCount() - 1); }

  // Zoom as a factor of the real size on screen (1.0 = 100 %); fitting modes follow the window.
  enum class Fit { None, Width, Page };
  void setZoom(double factor);
  void setFit(Fit fit);
  double zoom() const { return zoom_; }
  Fit fit() const { return fit_; }

  // The window's first size for a page of pageMm at dotsPerMm screen pixels per mm on a screen
  // whose free area is `available`: wide enough for the page at real size where the screen
  // allows, never wider or taller than the free area (window frame included).
  static QSize initialSize(const QSizeF& pageMm, double dotsPerMm, const QRect& available);

  // "第 n / m 页", as the navigation bar shows it.
  QString pageText() const;
  // The image of the page on display (for tests and the status).
  QImage shownImage() const { return shown_; }

  // Toolbar actions (also bound to the buttons).
  void printPages();   // asks for a printer, prints every page
  void exportPdfFile(); // asks for a file name, writes the PDF

protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TReport& report_;
  int page_ = 0;
  double zoom_ = 1.0;
  Fit fit_ = Fit::Width;
  QImage shown_;
  QScrollArea* scroll_ = nullptr;
  QLabel* pageView_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QToolButton* btnFirst_ = nullptr;
  QToolButton* btnPrev_ = nullptr;
  QToolButton* btnNext_ = nullptr;
  QToolButton* btnLast_ = nullptr;

  double effectiveZoom() const;
  void refresh();
};
