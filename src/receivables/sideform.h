#pragma once
// What the customer/supplier twin windows of receivables share: the side they serve ("kh"
// customers, "ghs" suppliers), the session's picked partner of that side, activation each time
// the window is shown by its opener, and the window keys around the partner picker panel.
#include "receivables/regsform.h"

#include <QDialog>
#include <functional>
#include <QString>

class QHBoxLayout;
class QKeyEvent;
class QVBoxLayout;
class QShowEvent;
class QTabWidget;
class TPartnerPanel;

struct TSideNames {
  const char* objectKh;
  const char* objectGhs;
  const char* captionKh;
  const char* captionGhs;
};

class TSideForm : public QDialog {
public:
  // withTabs: the window's pages live in `tabs`, which fills the window.
  TSideForm(const QString& side, const TSideNames& names, bool withTabs, QWidget* parent);

  virtual void FormActivate() = 0;
  QTabWidget* tabs = nullptr;

protected:
  // A new last tab page: its column, and the tool bar at the column's top.
  struct TSidePage {
    QWidget* page;
    QVBoxLayout* column;
    QHBoxLayout* bar;
  };
  TSidePage addPage(const QString& title);
  // The filter row of a page (MakeFilterRow): picking a partner makes it the picked partner
  // of the side and searches the page.
  TFilterRow addFilterRow(QVBoxLayout* column, const std::function<void()>& search, bool monthPresets = false);
  bool customer() const;
  QString& pickedSn() const;
  QString partnerWord() const;  // "客户" / "供货商"
  // The picker panel of the page shown and the search that F2 runs there.
  virtual TPartnerPanel* shownPanel() const = 0;
  virtual void searchShown() = 0;
  // While the panel is shown: Esc hides it, F5 picks; with `panelTakesAllKeys` no other key
  // acts. Otherwise F2 searches the page shown and Esc closes the window.
  bool panelTakesAllKeys = false;

  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  QString side_;
};
