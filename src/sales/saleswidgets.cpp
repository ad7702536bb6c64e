#include "sales/saleswidgets.h"

#include "document/partnerpanel.h"
#include "document/docquery.h"

#include <QDate>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/xlsxexport.h"
#include "forms/formhost.h"
#include "print/printdoc.h"
#include "platform/widgets.h"
#include "base/sqlname.h"

TCustomerPanel MakeCustomerPanel(QWidget* parent, const QString& name, const QList<TColumnSpec>& extraColumns, int minHeight,
                                 std::function<void()> take) {
  TCustomerPanel p;
  p.frame = new QFrame(parent);
  p.frame->setObjectName(name);
  p.frame->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(p.frame);
  p.top = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), p.frame);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), p.frame);
  p.top->addWidget(ok);
  p.top->addWidget(exit);
  v->addLayout(p.top);
  p.grid = new TDataGrid(p.frame);
  QList<TColumnSpec> all = {{"kh_sn", "编号", 70},
                            {"kh_name", "客户名称", 160},
                            {"kh_lxr", "联系人", 70},
                            {"kh_tele", "联系电话", 100},
                            {"kh_address", "联系地址", 180}};
  SetupGridColumns(p.grid, all << extraColumns);
  ShowRowCountFooter(p.grid, QStringLiteral("kh_sn"));
  v->addWidget(p.grid);
  p.frame->setMinimumHeight(minHeight);
  p.frame->hide();
  QObject::connect(ok, &QPushButton::clicked, p.frame, take);
  QObject::connect(exit, &QPushButton::clicked, p.frame, &QWidget::hide);
  p.grid->onDoubleClick = [take](int) { take(); };
  return p;
}


void FillOperatorWarehouses(QComboBox* box, const QString& allCaption) {
  const TSessionState& s = Session();
  if (s.BindOperatorToWarehouse != QLatin1String("1") || s.CurRoleSn == QLatin1String("100001"))
    FillLookupCombo(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), allCaption, QStringLiteral("id"),
                    QStringLiteral("ck_sn"));
  else
    FillLookupComboWhere(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                         QStringLiteral("where ") + WarehouseOperatorCond(), QStringLiteral("id"),
                         QStringLiteral("ck_sn"), {s.CurOperatorSn});
}

QHBoxLayout* ButtonsAtRight(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* b : buttons) row->addWidget(b);
  return row;
}

void FilterCustomerGrid(TDataGrid* grid, QString text) {
  if (text == QStringLiteral("全部客户") || text == QStringLiteral("当前客户")) text.clear();
  if (grid->rowCount() == 0 || text.isEmpty()) FillGrid(grid, Q_Khxx());
  if (text.isEmpty()) {
    grid->setFilter({});
    return;
  }
  grid->setFilter([grid, text](int r) {
    for (const char* f : {"kh_name", "kh_jm", "kh_sn", "kh_tele", "kh_lxr", "kh_address"})
      if (grid->value(r, QString::fromLatin1(f)).toString().contains(text, Qt::CaseInsensitive)) return true;
    return false;
  });
}

TDocTitleRow MakeDocTitleRow(QWidget* parent, const QString& title) {
  TDocTitleRow r;
  r.layout = new QHBoxLayout;
  r.title = new QLabel(title, parent);
  QFont f = r.title->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  r.title->setFont(f);
  r.layout->addWidget(r.title);
  r.layout->addStretch(1);
  r.layout->addWidget(new QLabel(QStringLiteral("单号："), parent));
  r.number = new QLabel(parent);
  r.number->setObjectName(QStringLiteral("gldjh"));
  r.number->setMinimumWidth(130);
  r.layout->addWidget(r.number);
  return r;
}

TCustomerField MakeCustomerField(QWidget* parent) {
  TCustomerField c;
  c.edit = new QLineEdit(parent);
  c.edit->setMaxLength(32);
  c.edit->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
  DropUnsafeTyping(c.edit);
  c.button = MakeButton(QStringLiteral("…"), parent);
  c.button->setFixedWidth(28);
  c.layout = new QHBoxLayout;
  c.layout->setSpacing(2);
  c.layout->addWidget(c.edit, 1);
  c.layout->addWidget(c.button);
  return c;
}

bool TakeCustomerFromList(TDataGrid* list, QLineEdit* field, QWidget* panel, QComboBox* clerks) {
  const int r = list->currentRow();
  if (r < 0) return false;
  field->setText(list->value(r, QStringLiteral("kh_name")).toString());
  Session().PickedCustomerSn = list->value(r, QStringLiteral("kh_sn")).toString();
  panel->hide();
  if (Session().BindClerkToCustomer == QLatin1String("1"))
    FillCustomerClerkCombo(clerks, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  return true;
}

void ExportGrid(const TDataGrid* grid, const QString& filter) {
  const QString path = ChooseSaveFile(QStringLiteral("导出"), filter);
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

namespace {
QString ListedNumber(const TDataGrid* list) { return list->currentValue(QStringLiteral("gl_djh")).toString(); }
}  // namespace

void PreviewListedDoc(const TDataGrid* list, const QString& templateName, const QString& kind, const QString& lineKind,
                      QWidget* owner) {
  const QString no = ListedNumber(list);
  if (no.isEmpty()) return;
  try {
    PreviewStoredDoc(templateName, no, kind, lineKind, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void PrintListedDocs(const TDataGrid* list, const QString& templateName, const QString& kind, const QString& lineKind) {
  QStringList numbers;
  for (int r : list->shownRows()) numbers << list->value(r, QStringLiteral("gl_djh")).toString();
  try {
    PrintStoredDocList(templateName, numbers, kind, lineKind);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void ChangeListedDocHeader(const TDataGrid* list, QWidget* owner) {
  const QString no = ListedNumber(list);
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  // The change dialog edits the header of the number handed over here.
  Session().PassedDocNo = no;
  RunRegisteredForm(QStringLiteral("TF_ModiDateXs"), owner);
  Session().PassedDocNo.clear();
}

bool EditListedCustomer(const TDataGrid* list, QWidget* owner) {
  const int r = list->currentRow();
  if (r < 0) return false;
  TSessionState& s = Session();
  const QString waiting = s.DialogArgument;
  s.DialogArgument = list->value(r, QStringLiteral("kh_sn")).toString();
  RunRegisteredForm(QStringLiteral("TF_Khgl_Modi"), owner);
  Session().DialogArgument = waiting;
  return true;
}

QStringList PresetPeriodItems() { return QueryDateMenuItems(); }

void PresetPeriod(int item, const QDate& today, const QDate& allFrom, QDate* from, QDate* to) {
  const QPair<QDate, QDate> r = QueryDateMenuRange(item, today);
  *from = item == 7 ? allFrom : r.first;
  *to = r.second;
}
