/*
 * Builds a button's menu of preset periods; choosing one fills both date fields, then runs the
 * search.
 */
#include "document/datemenu.h"

#include "document/docquery.h"
#include "platform/widgets.h"

#include <QAbstractButton>
#include <QDate>
#include <QMenu>

QMenu* AttachDateMenu(QAbstractButton* button, TDateEdit* from, TDateEdit* to, std::function<void()> search) {
  auto* menu = new QMenu(button);
  const QStringList items = QueryDateMenuItems();
  for (int i = 0; i < items.size(); ++i) {
    // The index alone ties caption to period, so QueryDateMenuItems and QueryDateMenuRange must
    // keep the same order.
    menu->addAction(items[i], button, [from, to, i, search] {
      const QPair<QDate, QDate> r = QueryDateMenuRange(i, QDate::currentDate());
      from->setDate(r.first);
      to->setDate(r.second);
      if (search) search();
    });
  }
  QObject::connect(button, &QAbstractButton::clicked, menu,
                   [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
  return menu;
}
