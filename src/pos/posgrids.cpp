/*
 * Links a grid of receipts to a grid of lines: the number in the current head row becomes the
 * single parameter of the caller's query, whose result fills the lines, and without a number the
 * lines are cleared.
 */
#include "pos/posgrids.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "platform/datagrid.h"

#include <QLabel>
#include <QTableView>
#include <tuple>

QString SelectedPosNumber(const TDataGrid* heads) {
  const int r = heads->currentRow();
  if (heads->rowCount() == 0 || r < 0) return {};
  return heads->value(r, QStringLiteral("gl_djh")).toString();
}

void ShowSelectedPosLines(const TDataGrid* heads, TDataGrid* lines, QLabel* title, const QString& linesSql,
                          const QString& emptyTitle) {
  const QString n = SelectedPosNumber(heads);
  if (n.isEmpty()) {
    title->setText(emptyTitle);
    lines->clearData();
    return;
  }
  title->setText(QStringLiteral("单据 ") + n + QStringLiteral(" 的详细信息"));
  TQuery q;
  OpenQuery(q, linesSql, {n});
  ShowQueryInGrid(lines, std::move(q));
}

void AddPosLineColumns(TDataGrid* lines) {
  // Only the first entry names std::tuple; the braced rest take its type. The order matters to the
  // summaries below, which reach quantity and amount as columns 5 and 6.
  for (auto [f, c, w] : {std::tuple{"g_sn", "商品编号", 110}, {"g_name", "商品名称", 220}, {"pos_dj", "单价", 80},
                         {"pos_dzl", "折扣", 60}, {"dhdj", "折后单价", 90}, {"pos_sl", "数量", 80}, {"pos_zje", "金额", 100}})
    lines->addColumn(QString::fromUtf8(f), QString::fromUtf8(c), w);
  lines->column(0).summary().setKind(SummaryKind::Count);
  lines->column(0).summary().setPrefix(QStringLiteral("记录数："));
  lines->column(5).summary().setKind(SummaryKind::Sum);
  lines->column(6).summary().setKind(SummaryKind::Sum);
  lines->setFooterVisible(true);
  lines->view()->setFocusPolicy(Qt::NoFocus);
}
