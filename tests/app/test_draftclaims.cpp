// One login on two desks: every window the back office registers that shows a document number
// holds it against the other desk's program while it is open, and gives it up when it closes;
// no window shows a number it does not hold, and every kind with drafts is shown by one.
#include "app/backoffice/registerforms.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "base/numbering.h"
#include "finance/register.h"
#include "forms/formhost.h"
#include "imports/importforms.h"
#include "masterdata/goodsforms_register.h"
#include "masterdata/partnerforms_register.h"
#include "platform/dialogs.h"
#include "platform/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

void RegisterAllForms() {
  RegisterBackOfficeForms();
}

// The document numbers a window shows (two letters, the day, a five-digit counter).
QStringList ShownNumbers(QWidget* w) {
  static const QRegularExpression number(QStringLiteral("^[A-Z]{2}\\d{11}$"));
  QStringList out;
  for (QLineEdit* e : w->findChildren<QLineEdit*>())
    if (number.match(e->text().trimmed()).hasMatch()) out << e->text().trimmed();
  for (QLabel* l : w->findChildren<QLabel*>()) {
    const QString t = l->text().section(QStringLiteral("："), -1).trimmed();
    if (number.match(t).hasMatch()) out << t;
  }
  out.removeDuplicates();
  return out;
}

}  // namespace

TEST(DraftClaimsOfEveryWindow, AWindowsNumberIsHeldAgainstTheOtherDeskWhileItIsOpen) {
  TestDb db;
  TSessionState& s = Session();
  s.clear();
  s.CurOperatorSn = QStringLiteral("100001");
  s.CurOperatorName = QStringLiteral("admin");
  s.CurRoleSn = QStringLiteral("100001");
  s.MoneyDecimals = 2;
  s.QtyDecimals = 2;
  RegisterAllForms();
  TF_DataModule* mine = F_DataModule;
  TF_DataModule otherDesk(QStringLiteral("tzb.db"), QStringLiteral("otherdesk"));
  const auto atOtherDesk = [&](const std::function<bool()>& f) {
    F_DataModule = &otherDesk;
    const bool r = f();
    F_DataModule = mine;
    return r;
  };

  QMap<QString, QStringList> unheld, keptAfterClose;  // window → numbers
  QSet<QString> heldKinds;
  QString current;
  int depth = 0;
  QStringList shownHere;
  ScopedModalRunner runner([&](QDialog* d) {
    if (depth > 0) return int(QDialog::Rejected);
    ++depth;
    d->show();
    QApplication::processEvents();
    const auto look = [&] {
      QApplication::processEvents();
      for (const QString& n : ShownNumbers(d)) {
        shownHere << n;
        if (atOtherDesk([&] { return DraftNumberClaimedElsewhere(n); })) heldKinds << n.left(2);
        else unheld[current] << n;
      }
    };
    look();
    // A window of several kinds shows the others on its other tabs or for another choice of
    // its kind box.
    const auto switchKinds = [&] {
      // A choice may rebuild part of the window: what went is passed over.
      for (QPointer<QComboBox> c : d->findChildren<QComboBox*>())
        if (c && c->isVisible() && c->count() == 2)
          for (int i = c->count() - 1; c && i >= 0; --i) {
            c->setCurrentIndex(i);
            look();
          }
    };
    switchKinds();
    for (QPointer<QTabWidget> t : d->findChildren<QTabWidget*>())
      for (int i = 0; t && i < t->count(); ++i) {
        t->setCurrentIndex(i);
        look();
        switchKinds();
      }
    d->hide();
    --depth;
    return int(QDialog::Rejected);
  });
  for (const QString& name : RegisteredFormNames()) {
    SCOPED_TRACE(name.toStdString());
    current = name;
    shownHere.clear();
    DialogScript script;
    for (int i = 0; i < 40; ++i) {
      script.answer(MsgResult::No);
      script.choose(QString());
    }
    try {
      std::unique_ptr<QDialog> w(CreateRegisteredForm(name, nullptr));
      if (w) RunModal(w.get());
    } catch (const std::exception& e) {
      ADD_FAILURE() << name.toStdString() << " failed to open: " << e.what();
    }
    QApplication::processEvents();
    // Closed, its number is given up: the draft under it comes back at either desk.
    for (const QString& n : shownHere)
      if (atOtherDesk([&] { return DraftNumberClaimedElsewhere(n); })) keptAfterClose[name] << n;
  }
  QStringList faults;
  for (auto it = unheld.cbegin(); it != unheld.cend(); ++it)
    faults << it.key() + QStringLiteral(" shows unheld ") + QStringList(QSet<QString>(it.value().begin(), it.value().end()).values()).join(u',');
  for (auto it = keptAfterClose.cbegin(); it != keptAfterClose.cend(); ++it)
    faults << it.key() + QStringLiteral(" still holds after closing ") + QStringList(QSet<QString>(it.value().begin(), it.value().end()).values()).join(u',');
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
  // The draft kinds of the back office: each is held by its window.
  for (const char* kind : {"CJ", "CT", "CD", "XS", "XT", "XH", "XD", "JH", "DB", "PD", "CF", "KB", "BS", "BY", "RK",
                           "CK", "LY", "LT", "SC", "ST", "JR", "JG", "PL", "WF", "WS", "WT"})
    EXPECT_TRUE(heldKinds.contains(QString::fromLatin1(kind))) << kind << " was shown by no window, or not held";
  s.clear();
}
