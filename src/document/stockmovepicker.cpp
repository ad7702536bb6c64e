/*
 * Offers the open lines of approved source documents, collects the chosen ones in the operator's
 * staging rows and turns them into document lines when the picker is confirmed. The constructor
 * fits the general goods picker by filling in its callbacks: loading, searching, picking, editing
 * a staged row and transferring. Picks pass through selectRows or autoSelect, which refuse a
 * source line already taken before staging it. Staged rows live in the database, so the transfer
 * reads them there and not from the grid. A whole source document can be taken instead, which
 * bypasses the staging.
 */
#include "document/stockmovepicker.h"
#include "ledger/postingutil.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docpending.h"
#include "document/linegate.h"
#include "document/partnerpanel.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

namespace {
const QString kAlreadyAdded = QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
// The text form of a day that the staging rows keep; editStagedRow parses the same pattern back.
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
}  // namespace

// The base class is built before the members, so ctx.warehouse is read before ctx is moved from.
// The body and its lambdas have to use ctx_, as the parameter is empty by then.
TStockMovePicker::TStockMovePicker(const TStockMoveSide& side, Context ctx, QWidget* owner)
    : TGoodsPicker(QStringLiteral("增加商品(") + side.caption + QStringLiteral(")"), ctx.warehouse, nullptr, owner),
      side_(side),
      ctx_(std::move(ctx)) {
  // Any side that doesn't send goods out gets the stock-in name and wording.
  const bool issue = side.direction < 0;
  setObjectName(issue ? QStringLiteral("TF_Spck_Add") : QStringLiteral("TF_Cgrk_Add"));
  resize(1000, 640);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  DropUnsafeTyping(tkey);
  connect(tkey, &QLineEdit::textEdited, this, [this] { btnSearchClick(); });  // again on the cleaned text
  // The kit's pick button is this picker's "加入所选商品".
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("选择")) btnSele = b;
  // The loop above finds the button by its old caption, so the caption may change only after it.
  btnSele->setText(QStringLiteral("加入所选商品(F8)"));
  options->addWidget(new QLabel(QStringLiteral("双击列表可以直接选择商品，可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"), this), 1);
  btnZdrk = MakeButton(issue ? QStringLiteral("整单出库") : QStringLiteral("整单入库"), this);
  options->addWidget(btnZdrk);
  connect(btnZdrk, &QPushButton::clicked, this, [this] { btnZdrkClick(); });

  const char* srcNo = issue ? "销售单号" : "单据号";
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 170},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 90},
                               {"src_qty", issue ? "销售数量" : "进货数量", 80, ColumnKind::Qty, false, true},
                               {"done_qty", issue ? "出库数量" : "入库数量", 80, ColumnKind::Qty, false, true},
                               {"dsl", issue ? "待出库数量" : "待入库数量", 80, ColumnKind::Qty},
                               {"src_no", srcNo, 130}});
  gridGoods->setMultiSelect(true);
  SetupGridColumns(gridStaged, {{"g_sn", "商品编号", 90},
                                {"g_name", "商品名称", 170},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 60},
                                {"ts_sl", "数量", 80, ColumnKind::Qty, true, true},
                                {"src_no", srcNo, 130}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_sn"));

  classes = AddPickerClassPage(this, [this] { reloadGoods(); });
  loadGoods = [this] {
    // With a class page but no class chosen the list stays empty and no query runs.
    if (classes.classPage() && !classes.classChosen()) {
      gridGoods->clearData();
      return;
    }
    // The values follow the order the statement binds: warehouse, partner, then the class. The
    // same classPage() test adds the class value and its condition, so their numbers agree.
    QVariantList p{ctx_.warehouse, ctx_.partner};
    if (classes.classPage()) p << classes.classSn();
    TQuery q;
    OpenQuery(q, PickableSourceLinesSql(side_, false, classes.classPage()), p);
    FillGrid(gridGoods, std::move(q));
  };
  // One of the five fields containing the text is enough, whatever the case; an empty text matches
  // every row.
  goodsMatch = [this](int row, const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"g_name", "g_jm", "g_sn", "gg_name", "g_sptm"})
      if (gridGoods->value(row, QString::fromLatin1(f)).toString().contains(t, Qt::CaseInsensitive)) return true;
    return false;
  };
  loadStaged = [this] {
    TQuery q;
    OpenQuery(q, StagedStockMoveSql(), {Session().CurOperatorName});
    FillGrid(gridStaged, std::move(q), -1);
    // The button depends on the number of staged rows, so it is set after the grid is filled.
    setZdrk();
  };
  onPickRows = [this](const std::vector<int>& rows) { selectRows(rows); };
  onEditStaged = [this](qint64 id) { editStagedRow(id); };
  // The callback brings just the staged row's id, so the source line (id3) and the delivery day
  // are read back from the table. Text that is no number is checked as 0, and a quantity has to be
  // above 0.
  onStagedEdit = [this](qint64 id, const QString&, const QVariant& value) {
    TQuery row;
    OpenQuery(row, QStringLiteral("select id3, t_jhrq from tzb_tempspxf2 where ") + posting::OwnWorkRowById(), {id});
    const qint64 link = row.field(QStringLiteral("id3")).toLongLong();
    bool ok = false;
    const double qty = value.toString().toDouble(&ok);
    const TStockMoveLineCheck c = CheckStockMoveQty(side_, link, ok ? qty : 0, ctx_.warehouse);
    if (!c.refusal.isEmpty()) {
      ShowInfo(c.refusal);
      return;
    }
    if (ctx_.stockAllowed && !ctx_.stockAllowed(link, qty)) return;
    // The day goes back as it was read, since this edit changes the quantity alone.
    ChangeStagedStockMoveLine(side_, id, qty, row.text(QStringLiteral("t_jhrq")));
  };
  // The number is checked (and the draft moved off a taken one) in the transaction that writes.
  onTransfer = [this](const QList<TStagedGoods>&) {
    int written = 0;
    try {
      Transaction tx;
      written = TransferStockMoveStaging(side_, TLineScope::Of(ctx_.pending, ctx_.number()), ctx_.owner);
      tx.commit();
    } catch (const WriteRefusal& e) {
      // A refused row leaves the block before commit: no line is written and the rows stay staged
      // for correction.
      ShowInfo(e.message());
      return;
    }
    // A negative count means the number no longer belongs to this pending document or draft; the
    // staging is kept then too.
    if (written < 0) ShowInfo(ctx_.pending ? PendingGoneText() : LineGateRefusedText());
  };
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("当前单据还未保存，是否保存？");

  // A double click adds the row directly when the settings say so, else as the button does.
  gridGoods->onDoubleClick = [this](int row) {
    warned_ = false;
    if (IsTrueText(Session().DoubleClickPicks)) {
      if (autoSelect(row)) reloadStaged();
    } else {
      btnSeleClick();
    }
  };
  gridGoods->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("加入选中商品(&Z)"), this, [this] { btnSeleClick(); });
  };
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
  placeSelectionBeside(457);
}

// Several rows are staged at once with their whole rest, while a single row goes through the line
// editor, where quantity and day can be changed.
void TStockMovePicker::selectRows(const std::vector<int>& rows) {
  warned_ = false;
  if (gridGoods->shownRows().empty() || rows.empty()) return;
  // Tested before the first row is staged, so 301 rows stage nothing and 300 go through.
  if (rows.size() > 300) {
    ShowInfo(QStringLiteral("批量添加不能超过300行！"));
    return;
  }
  if (rows.size() > 1) {
    for (int r : rows) {
      gridGoods->setCurrentRow(r);
      // Rows staged before the stop remain: if the third of five is short of stock and not
      // continued, the first two are kept.
      if (!autoSelect(r)) return;
    }
    return;
  }
  const int r = rows.front();
  const qint64 link = gridGoods->value(r, QStringLiteral("id2")).toLongLong();
  const QString number = ctx_.number ? ctx_.number() : QString();
  if (StockMoveLineTaken(side_, number, link)) {
    ShowInfo(kAlreadyAdded);
    return;
  }
  // The editor starts from the open rest. The callback holds copies of the source line and number,
  // so it stages the line checked above even if the current row changes.
  ctx_.editLine(link, gridGoods->value(r, QStringLiteral("dsl")).toDouble(), QDate::currentDate(),
                [this, link, number](double qty, const QString& day) {
                  if (ctx_.stockAllowed && !ctx_.stockAllowed(link, qty)) return;
                  StageStockMoveLine(side_, number, link, qty, day);
                });
  tkey->setFocus();
}

void TStockMovePicker::btnSeleClick() { pickCurrent(); }

// Stages a row's whole rest without the editor. False means the picker was closed; a line already
// taken returns true, so a batch goes on with the next row.
bool TStockMovePicker::autoSelect(int row) {
  const qint64 link = gridGoods->value(row, QStringLiteral("id2")).toLongLong();
  const double qty = gridGoods->value(row, QStringLiteral("dsl")).toDouble();
  const QString number = ctx_.number ? ctx_.number() : QString();
  if (StockMoveLineTaken(side_, number, link)) {
    // Shown once per user action: three taken rows in one batch give one message.
    if (!warned_) ShowInfo(kAlreadyAdded);
    warned_ = true;
    return true;
  }
  // With a rest of 10 and a stock of 6, the setting AllowZeroStockOut leads to a question, and yes
  // stages all 10. Without the setting the row is refused outright. Arriving goods skip the stock
  // check.
  if (side_.direction < 0 && CheckStockMoveQty(side_, link, qty, ctx_.warehouse).stockShort) {
    // Not enough stock for the whole rest: the picker closes (asking about what is staged).
    const bool go = IsTrueText(Session().AllowZeroStockOut) &&
                    AskYesNo(QStringLiteral("出库数量大于库存数量，继续出库吗？"));
    if (!go) {
      if (!IsTrueText(Session().AllowZeroStockOut)) ShowInfo(QStringLiteral("出库数量不能大于库存数量！"));
      reject();
      return false;
    }
  }
  StageStockMoveLine(side_, number, link, qty, Today());
  return true;
}

void TStockMovePicker::btnZdrkClick() {
  const int r = gridGoods->currentRow();
  if (r < 0 || gridGoods->shownRows().empty() || !ctx_.takeWhole) return;
  // Read before accept() closes the picker, because takeWhole runs after that.
  const QString source = gridGoods->value(r, QStringLiteral("src_no")).toString();
  accept();
  ctx_.takeWhole(source);
}

void TStockMovePicker::setZdrk() { btnZdrk->setVisible(ctx_.offerWhole && gridStaged->rowCount() == 0); }

// The source line, quantity and day come from the current row but the change goes to id, so id has
// to be the current row's.
void TStockMovePicker::editStagedRow(qint64 id) {
  const int r = gridStaged->currentRow();
  if (r < 0) return;
  const qint64 link = gridStaged->value(r, QStringLiteral("id2")).toLongLong();
  const QDate day = QDate::fromString(gridStaged->value(r, QStringLiteral("t_jhrq")).toString(), QStringLiteral("yyyy-MM-dd"));
  ctx_.editLine(link, gridStaged->value(r, QStringLiteral("ts_sl")).toDouble(), day,
                [this, link, id](double qty, const QString& d) {
                  if (ctx_.stockAllowed && !ctx_.stockAllowed(link, qty)) return;
                  ChangeStagedStockMoveLine(side_, id, qty, d);
                });
}

void TStockMovePicker::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F8) {
    btnSeleClick();
    return;
  }
  TGoodsPicker::keyPressEvent(e);
}
