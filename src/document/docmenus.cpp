#include "document/docmenus.h"

#include "document/docquery.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"

#include <QMenu>
#include <QToolButton>

QToolButton* MakeDateMenuButton(QWidget* parent, TDateEdit* from, TDateEdit* to, std::function<void()> search,
                                TDateMenuRange rangeOf) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("▼"));
  button->setToolTip(QStringLiteral("快速选择查询日期"));
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  if (!rangeOf) rangeOf = QueryDateMenuRange;
  const QStringList items = QueryDateMenuItems();
  for (int i = 0; i < items.size(); ++i)
    menu->addAction(items.at(i), button, [from, to, i, search, rangeOf] {
      const QPair<QDate, QDate> r = rangeOf(i, QDate::currentDate());
      from->setDate(r.first);
      to->setDate(r.second);
      if (search) search();
    });
  button->setMenu(menu);
  return button;
}

QString ExportShownList(const TDataGrid* grid) {
  if (!grid || grid->rowCount() == 0) return {};
  const QString path = ChooseSaveFile(QStringLiteral("导出"), QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
  if (path.isEmpty()) return {};
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return {};
  }
  return path;
}
