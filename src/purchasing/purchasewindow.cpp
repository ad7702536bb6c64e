#include "purchasing/purchasewindow.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/cgjhadd.h"
#include "purchasing/purchasedoc.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QString SupplierFilterText(const QString& fieldText) {
  const QString t = SanitizeText(fieldText.trimmed());
  if (t == QStringLiteral("全部供货商") || t == QStringLiteral("当前供货商")) return {};
  return t;
}

namespace {
TPartnerPanelOptions SupplierFilterOptions() {
  TPartnerPanelOptions o;
  o.objectName = QStringLiteral("RzPanel_Ghs2");
  o.searchField = false;
  o.allCaption = QStringLiteral("查询全部供货商");
  o.columns = {{"ghs_sn", "编号", 70},
               {"ghs_name", "供货商名称", 180},
               {"ghs_lxr", "联系人", 70},
               {"ghs_tele", "联系电话", 100},
               {"ghs_address", "联系地址", 220}};
  o.rowCountFooter = false;
  o.fill = [](TDataGrid* grid, const QString& text) {
    TQuery q;
    OpenQuery(q, PurchaseSupplierSearchSql(), {SupplierFilterText(text)});
    FillGrid(grid, std::move(q));
  };
  o.enterAlwaysUsed = true;
  return o;
}
}  // namespace

TSupplierFilterPanel::TSupplierFilterPanel(QWidget* parent)
    : TPartnerSearchPanel(Kind::Supplier, parent, SupplierFilterOptions()) {
  onPicked = [this](const QString& sn, const QString& name) { choose(name, sn); };
  onAll = [this] { choose(QStringLiteral("全部供货商"), QString()); };
}

void TSupplierFilterPanel::attach(QLineEdit* field, QAbstractButton* button, std::function<void()> search,
                                  std::function<void(const QString&)> picked) {
  bindings_ << Binding{field, std::move(search), std::move(picked)};
  connect(field, &QLineEdit::textEdited, this, [this, field](const QString& t) { open(field, t); });
  if (button) connect(button, &QAbstractButton::clicked, this, [this, field] { open(field, QString()); });
}

void TSupplierFilterPanel::open(QLineEdit* field, const QString& filterText) {
  active_ = -1;
  for (int i = 0; i < bindings_.size(); ++i)
    if (bindings_.at(i).field == field) active_ = i;
  chkAll->setChecked(false);
  showFiltered(filterText);
  raise();
}

void TSupplierFilterPanel::choose(const QString& name, const QString& sn) {
  hide();
  if (active_ < 0) return;
  const Binding& b = bindings_.at(active_);
  b.field->setText(name);
  if (b.picked) b.picked(sn);
  if (b.search) b.search();
}

QString RunPendingHeaderChange(QWidget* owner, const QString& kind, const QString& number, const TDocSpec& spec,
                               const QString& entryNumber, const QString& entryDate) {
  TSessionState& s = Session();
  if (number.isEmpty() || !s.CanChangeDocDate) return entryNumber;
  s.ModiDateKind = kind;
  s.PassedDocNo = number;
  RunRegisteredForm(QStringLiteral("TF_ModiDateJh"), owner);
  s.ModiDateKind.clear();
  s.PassedDocNo.clear();
  return RedrawEntryNumber(spec, entryNumber, entryDate);
}

void PrintShownList(const QString& templateName, const TDataGrid* grid, QWidget* owner, const QString& date1,
                    const QString& date2) {
  if (!grid || grid->rowCount() == 0) return;
  try {
    TReport report;
    PrepareListReport(report, templateName, *grid);
    if (!date1.isEmpty()) report.setVariable(QStringLiteral("date1"), date1);
    if (!date2.isEmpty()) report.setVariable(QStringLiteral("date2"), date2);
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void AttachEntryLinesMenu(TDataGrid* grid, QObject* context, TEntryLinesMenu m) {
  grid->onContextMenu = [context, m](QMenu& menu, int row) {
    const bool entry = m.allowed();
    menu.addAction(QStringLiteral("新增商品(&V)"), context, m.add)->setEnabled(entry);
    menu.addAction(QStringLiteral("修改商品(&W)"), context, m.modi)->setEnabled(entry && row >= 0);
    menu.addAction(QStringLiteral("删除商品(&X)"), context, m.del)->setEnabled(entry && row >= 0);
    QMenu* prin = menu.addMenu(QStringLiteral("打印单据(&Y)"));
    prin->addAction(QStringLiteral("预览单据(&Z)"), context, m.preview);
    prin->setEnabled(row >= 0 && !IsTrueText(Session().NoPrintBeforeSave));
    if (!m.barcode) return;
    menu.addSeparator();
    TBarcodePanel* panel = m.barcode;
    menu.addAction(panel->isVisible() ? QStringLiteral("隐藏条码输入面板(&Z)") : QStringLiteral("显示条码输入面板(&Z)"),
                   context, [panel] { panel->setVisible(!panel->isVisible()); })
        ->setEnabled(entry);
  };
  grid->onDeleteKey = [m](int row) {
    if (row >= 0) m.del();
    return true;
  };
}

TPendingTab BuildPendingTab(QTabWidget* pages, QObject* context, const TPendingCommands& c) {
  TPendingTab t;
  t.page = new QWidget;
  pages->addTab(t.page, c.caption);
  auto* v = new QVBoxLayout(t.page);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  t.supplier = new QLineEdit(t.page);
  FilterKeyEdit(t.supplier);
  t.supplierButton = new QPushButton(QStringLiteral("..."), t.page);
  t.supplierButton->setMaximumWidth(30);
  t.key = new QLineEdit(t.page);
  FilterKeyEdit(t.key);
  top->addWidget(new QLabel(QStringLiteral("供货商名称："), t.page));
  top->addWidget(t.supplier);
  top->addWidget(t.supplierButton);
  top->addWidget(new QLabel(QStringLiteral("查找："), t.page));
  top->addWidget(t.key, 1);
  const auto button = [&](QHBoxLayout* row, QPushButton*& b, const QString& caption, const std::function<void()>& run) {
    if (!run) return;
    b = new QPushButton(caption, t.page);
    b->setAutoDefault(false);
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, context, run);
  };
  if (c.dateOrder) {
    t.order = new QComboBox(t.page);
    t.order->addItems({QStringLiteral("顺序"), QStringLiteral("倒序")});
    top->addWidget(new QLabel(QStringLiteral("日期排列："), t.page));
    top->addWidget(t.order);
    if (c.search) QObject::connect(t.order, &QComboBox::currentIndexChanged, context, c.search);
  }
  button(top, t.search, QStringLiteral("查询(F2)"), c.search);
  button(top, t.view, QStringLiteral("查看单据"), c.view);
  button(top, t.approveOne, c.approveCaption, c.approveOne);
  button(top, t.approveAll, QStringLiteral("审核全部"), c.approveAll);
  button(top, t.deleteDoc, QStringLiteral("删除单据"), c.deleteDoc);
  button(top, t.changeDate, c.dateCaption, c.changeDate);
  button(top, t.printAll, QStringLiteral("连续打印"), c.printAll);
  button(top, t.print, QStringLiteral("打印"), c.print);
  button(top, t.exportList, QStringLiteral("导出"), c.exportList);
  t.panel = new TSupplierFilterPanel(t.page);
  t.panel->attach(t.supplier, t.supplierButton, c.search);
  v->addWidget(t.panel);
  t.list = new TDataGrid(t.page);
  v->addWidget(t.list, 1);
  t.linesPanel = new QWidget(t.page);
  auto* lv = new QVBoxLayout(t.linesPanel);
  lv->setContentsMargins(0, 0, 0, 0);
  auto* lineRow = new QHBoxLayout;
  lv->addLayout(lineRow);
  button(lineRow, t.addLine, QStringLiteral("新增商品"), c.addLine);
  button(lineRow, t.modiLine, QStringLiteral("修改商品"), c.modiLine);
  button(lineRow, t.delLine, QStringLiteral("删除商品"), c.delLine);
  if (c.supplierLabel) {
    lineRow->addSpacing(16);
    lineRow->addWidget(new QLabel(QStringLiteral("供货商："), t.linesPanel));
    t.lineSupplier = new QLabel(t.linesPanel);
    t.lineSupplier->setObjectName(QStringLiteral("lblGhsName"));
    lineRow->addWidget(t.lineSupplier);
  }
  lineRow->addStretch(1);
  t.lines = new TDataGrid(t.linesPanel);
  lv->addWidget(t.lines, 1);
  v->addWidget(t.linesPanel, 1);
  if (c.view) t.list->onDoubleClick = [run = c.view](int) { run(); };
  if (c.modiLine) t.lines->onDoubleClick = [run = c.modiLine](int) { run(); };
  t.list->onContextMenu = [context, c](QMenu& menu, int row) {
    if (row < 0) return;
    if (c.mayApprove && c.mayApprove()) menu.addAction(c.approveMenuCaption, context, c.approveOne);
    menu.addAction(QStringLiteral("查看单据(&X)"), context, c.view);
    if (!c.mayDelete || c.mayDelete()) menu.addAction(QStringLiteral("删除单据(&Y)"), context, c.deleteDoc);
    if (Session().CanChangeDocDate) menu.addAction(QStringLiteral("更改日期(&Z)"), context, c.changeDate);
    menu.addAction(QStringLiteral("导出Excel表(&E)"), context, c.exportList);
  };
  if (!c.linesEnabled) return t;
  t.lines->onContextMenu = [context, c](QMenu& menu, int row) {
    const bool on = c.linesEnabled();
    if (c.addLine) menu.addAction(QStringLiteral("增加商品(&X)"), context, c.addLine)->setEnabled(on);
    menu.addAction(QStringLiteral("修改商品(&Y)"), context, c.modiLine)->setEnabled(on && row >= 0);
    menu.addAction(QStringLiteral("删除商品 (&Z)"), context, c.delLine)
        ->setEnabled(on && row >= 0 && (!c.mayDeleteLine || c.mayDeleteLine()));
  };
  return t;
}

void RunPendingPicker(QWidget* owner, PurchaseKind kind, const TDataGrid* list, const QString& number,
                      const QString& dateField, const QString& pickingKind, const QString& afterKind) {
  if (number.isEmpty() || !CheckPendingLineRight(PurchaseKindSpec(kind))) return;
  TSessionState& s = Session();
  s.DocFormKind = pickingKind;
  RunPurchasePicker(owner, {number, true, list->currentValue(dateField).toString().left(10),
                            list->currentValue(QStringLiteral("ck_sn")).toString(),
                            list->currentValue(QStringLiteral("ghs_sn")).toString(), kind});
  s.DocFormKind = afterKind;
}

int PendingLinesHeight(int windowHeight) { return windowHeight <= 650 ? 245 : (windowHeight - 260) / 2; }

void PlacePendingLines(const TPendingTab& tab, int windowHeight) {
  if (!tab.linesPanel) return;
  const int h = PendingLinesHeight(windowHeight);
  tab.linesPanel->setFixedHeight(h);
  tab.lines->setFixedHeight(h - 36);
}

void ShowPurchaseDue(TCurrencyEdit* due, TCurrencyEdit* paid, double value) {
  due->setValue(value);
  if (Session().PurchasePaidDefault == QLatin1String("0")) paid->setValue(value);
}

QString ResetPurchaseHeader(const TPurchaseHeaderWidgets& w, bool keepDate) {
  const auto pick = [](QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
  };
  pick(w.supplier, DefaultSupplierName());
  Session().PickSupplierSn =
      w.supplier->currentIndex() >= 0 ? ComboItemKey(w.supplier, w.supplier->currentIndex()) : QString();
  pick(w.warehouse, DefaultWarehouseName());
  if (w.account->count() > 0) w.account->setCurrentIndex(0);
  w.note->clear();
  w.paid->setValue(0);
  if (!keepDate) {
    w.date->blockSignals(true);
    w.date->setDate(QDate::currentDate());
    w.date->blockSignals(false);
  }
  return w.date->dateText();
}
