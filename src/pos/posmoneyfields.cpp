/*
 * Runs ReadPosMoney over a dialog's fields in list order and stops at the first refusal, leaving
 * later fields unread.
 */
#include "pos/posmoneyfields.h"

#include "ledger/posmoney.h"

#include <QLineEdit>

QString ReadPosMoneyFields(std::initializer_list<TPosMoneyField> fields) {
  for (const TPosMoneyField& f : fields) {
    const QString refusal = ReadPosMoney(f.edit->text(), QString::fromUtf8(f.caption), f.value);
    if (!refusal.isEmpty()) {
      f.edit->setFocus();
      f.edit->selectAll();
      return refusal;
    }
  }
  return {};
}
