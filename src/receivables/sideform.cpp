// What the customer/supplier twin windows of receivables share.
#include "receivables/sideform.h"

#include "base/session.h"
#include "receivables/regsform.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Any side other than "kh" is built as the supplier twin, because customer() tests for that one
// value. Without tabs the constructor stops before making a layout, so `tabs` stays null and
// addPage must not be called.
TSideForm::TSideForm(const QString& side, const TSideNames& names, bool withTabs, QWidget* parent)
    : QDialog(parent), side_(side) {
  const bool c = customer();
  setObjectName(QString::fromLatin1(c ? names.objectKh : names.objectGhs));
  setWindowTitle(QString::fromUtf8(c ? names.captionKh : names.captionGhs));
  if (!withTabs) return;
  auto* top = new QVBoxLayout(this);
  tabs = new QTabWidget(this);
  top->addWidget(tabs);
}

TSideForm::TSidePage TSideForm::addPage(const QString& title) {
  auto* page = new QWidget(tabs);
  auto* column = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  column->addLayout(bar);
  tabs->addTab(page, title);
  return {page, column, bar};
}

// The picked partner is stored before search() runs, so a search that reads pickedSn() already
// sees the new one. `search` is captured by value because the row's callback outlives this call.
TFilterRow TSideForm::addFilterRow(QVBoxLayout* column, const std::function<void()>& search, bool monthPresets) {
  return MakeFilterRow(this, column, side_, partnerWord(), [this, search](const QString& sn) {
    pickedSn() = sn;
    search();
  }, search, monthPresets);
}

bool TSideForm::customer() const { return side_ == QLatin1String("kh"); }

// Hands out a reference into the session itself, so an assignment through it changes the pick for
// whatever else reads that session field.
QString& TSideForm::pickedSn() const {
  TSessionState& s = Session();
  return customer() ? s.PickedCustomerSn : s.PickSupplierSn;
}

QString TSideForm::partnerWord() const { return customer() ? QStringLiteral("客户") : QStringLiteral("供货商"); }

void TSideForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the opener's show resets the window; a focus coming back from a dialog does not.
  if (!e->spontaneous()) FormActivate();
}

// Without panelTakesAllKeys the keys the panel does not use fall through, so F2 still searches
// behind an open panel.
void TSideForm::keyPressEvent(QKeyEvent* e) {
  TPartnerPanel* panel = shownPanel();
  if (panel && panel->isVisible()) {
    if (e->key() == Qt::Key_Escape) return panel->hide();
    if (e->key() == Qt::Key_F5) return panel->pick();
    if (panelTakesAllKeys) return;
  }
  if (e->key() == Qt::Key_F2) return searchShown();
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}
