// What the outsourcing document windows (order, receipt, adjustment) share.
#include "outsourcing/wfwindow.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docflow.h"
#include "document/docpending.h"
#include "document/partnerpanel.h"
#include "forms/pickers.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

void TOutsourcingDocWindow::buildProcessorPanel() {
  ghsPanel = new TPartnerSearchPanel(TPartnerSearchPanel::Kind::Supplier, this);
  // A child widget left unhidden would appear together with its window; the explicit hide keeps it
  // closed until it is asked for.
  ghsPanel->hide();
  ghsPanel->onPicked = [this](const QString& sn, const QString& name) {
    Session().PickSupplierSn = sn;
    // setText does not emit textEdited, so filling in the picked name here cannot reopen the panel
    // through the connection below.
    tghs->setText(name);
  };
  // Typing filters the panel; the processor stays the one picked until another is picked.
  connect(tghs, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The panel is opened before it is filtered because btnSeleGhsClick calls showAll itself; in
    // the other order the full list would come last.
    btnSeleGhsClick();
    ghsPanel->showFiltered(text);
  });
}

void TOutsourcingDocWindow::btnSeleGhsClick() {
  // The width leaves 20 pixels on either side up to a cap: a window 500 wide gets a panel of 460,
  // one 1000 wide gets 620.
  ghsPanel->resize(qMin(width() - 40, 620), 320);
  ghsPanel->move(20, 90);
  ghsPanel->showAll();
  ghsPanel->raise();
}

// Keys go to the panel only while it is open; the null check covers windows where
// buildProcessorPanel has not run.
bool TOutsourcingDocWindow::kindKey(int key) { return ghsPanel && ghsPanel->isVisible() && ghsPanel->handleKey(key); }

void TOutsourcingDocWindow::startDocument() {
  // The session's number and the visible name are set as a pair, since typing in tghs later
  // changes only the text.
  Session().PickSupplierSn = DefaultSupplierSn();
  tghs->setText(DefaultSupplierName());
  if (ghsPanel) ghsPanel->hide();
}

void TOutsourcingDocWindow::fillHandlers() {
  // A null u_jy counts as 0 and passes, a null u_cg counts as 0 and is left out, as are users
  // without a name.
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where coalesce(u_jy,0)=0 and coalesce(u_cg,0)<>0 and coalesce(u_name,'')<>''"),
                       QStringLiteral("id"), QStringLiteral("u_sn"));
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
}

void TOutsourcingDocWindow::redateSelected(const QString& dateField, const QString& noteField, const TRedate& redate) {
  // The number is read before the dialog runs, so redate still gets the old one when gldjh has
  // been edited.
  const QString no = pending->selectedNumber();
  // ModiDateKind carries the dialog's answer: it is emptied first so that an earlier value cannot
  // pass for consent, and still empty afterwards means nothing is written.
  Session().ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(no, pending->list->currentValue(dateField).toString(), pending->list->currentValue(noteField).toString());
  RunModal(&dlg);
  if (Session().ModiDateKind.isEmpty()) return;
  try {
    redate(no, dlg.gldjh->text(), dlg.dateCg->dateText(), dlg.tnote->text());
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  // Reached after a failed redate too, because the catch above ends the exception here.
  redrawEntryNumber();
}

int AddGoodsFacts(QDialog* dlg, QGridLayout* f, const TQuery& g, const QString& word, bool twoAcross) {
  const QList<QPair<QString, QString>> shown = {{word + QStringLiteral("编号："), g.text(QStringLiteral("g_sn"))},
                                                {word + QStringLiteral("名称："), g.text(QStringLiteral("g_name"))},
                                                {"规格型号：", g.text(QStringLiteral("gg_name"))},
                                                {"单位：", g.text(QStringLiteral("dw_name"))},
                                                {"生产厂商：", g.text(QStringLiteral("g_sccs"))},
                                                {"颜色：", g.text(QStringLiteral("color_name"))},
                                                {"库存数量：", QtyText(g.num(QStringLiteral("g_kc")))},
                                                {"商品备注：", g.text(QStringLiteral("g_bz"))}};
  const int across = twoAcross ? 2 : 1;
  // Each fact takes a caption and a text column. With two across, fact 3 lands in row 1, columns 2
  // and 3.
  for (int i = 0; i < shown.size(); ++i) {
    f->addWidget(new QLabel(shown[i].first, dlg), i / across, (i % across) * 2);
    auto* l = new QLabel(shown[i].second, dlg);
    // QLabel guesses the format by default, so goods data that looks like markup would be rendered
    // instead of shown as typed.
    l->setTextFormat(Qt::PlainText);
    f->addWidget(l, i / across, (i % across) * 2 + 1);
  }
  // Rounds up so that a half-filled last row counts: 8 facts give 8 rows singly and (8 + 1) / 2 =
  // 4 in pairs.
  return int(shown.size() + across - 1) / across;
}

TCurrencyEdit* AddMaterialQtyRows(QDialog* dlg, QGridLayout* f, const TQuery& g, const QString& word,
                                  const QString& qtyCaption) {
  const int rows = AddGoodsFacts(dlg, f, g, word);
  auto* qty = new TCurrencyEdit(dlg);
  FormatQtyEdit(*qty);
  f->addWidget(new QLabel(qtyCaption, dlg), rows, 0);
  // The facts fill rows 0 to rows - 1, so the returned count is the first free row.
  f->addWidget(qty, rows, 1);
  return qty;
}

void AddOkExitRow(QDialog* dlg, QVBoxLayout* v, const std::function<void()>& ok) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* okButton = MakeButton(QStringLiteral("确定(F5)"), dlg);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), dlg);
  row->addWidget(okButton);
  row->addWidget(exit);
  v->addLayout(row);
  // The button does not close the dialog itself; ok has to, for instance through
  // AcceptUnlessRefused.
  QObject::connect(okButton, &QPushButton::clicked, dlg, ok);
  QObject::connect(exit, &QPushButton::clicked, dlg, &QDialog::reject);
}

// Fits the saves that return their refusal as text and "" when written, such as SetAdjustmentLine;
// false tells the caller that the dialog is still open.
bool AcceptUnlessRefused(QDialog* dlg, const QString& refusal) {
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  dlg->accept();
  return true;
}
