#include "outsourcing/wfwindow.h"

#include <QLineEdit>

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

void TOutsourcingDocWindow::buildProcessorPanel() {
  ghsPanel = new TPartnerSearchPanel(TPartnerSearchPanel::Kind::Supplier, this);
  ghsPanel->hide();
  ghsPanel->onPicked = [this](const QString& sn, const QString& name) {
    Session().PickSupplierSn = sn;
    tghs->setText(name);
  };
  // Typing filters the panel; the processor stays the one picked until another is picked.
  connect(tghs, &QLineEdit::textEdited, this, [this](const QString& text) {
    btnSeleGhsClick();
    ghsPanel->showFiltered(text);
  });
}

void TOutsourcingDocWindow::btnSeleGhsClick() {
  ghsPanel->resize(qMin(width() - 40, 620), 320);
  ghsPanel->move(20, 90);
  ghsPanel->showAll();
  ghsPanel->raise();
}

bool TOutsourcingDocWindow::kindKey(int key) { return ghsPanel && ghsPanel->isVisible() && ghsPanel->handleKey(key); }

void TOutsourcingDocWindow::startDocument() {
  Session().PickSupplierSn = DefaultSupplierSn();
  tghs->setText(DefaultSupplierName());
  if (ghsPanel) ghsPanel->hide();
}

void TOutsourcingDocWindow::fillHandlers() {
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where coalesce(u_jy,0)=0 and coalesce(u_cg,0)<>0 and coalesce(u_name,'')<>''"),
                       QStringLiteral("id"), QStringLiteral("u_sn"));
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
}

void TOutsourcingDocWindow::redateSelected(const QString& dateField, const QString& noteField, const TRedate& redate) {
  const QString no = pending->selectedNumber();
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
  redrawEntryNumber();
}
