// The dialogs that read document lines from a workbook into the document being entered.
#include "imports/lineimportform.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "imports/importforms.h"
#include "imports/importkit.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/dialogs.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjh.h"
#include "sales/spdd.h"
#include "sales/spxs.h"

namespace {

// Tries the window as one concrete class W and fills t from its controls. The classes passed in
// target() need only members of the same names here, not a shared interface. A null owner or
// another class gives false and leaves t untouched, so calls can be chained with ||.
template <class W>
bool ReadWindow(QWidget* owner, TLineImportTarget* t) {
  auto* w = dynamic_cast<W*>(owner);
  if (!w) return false;
  t->number = w->shownNumber();
  // A combo box without a selection has index -1, which is no valid item to ask a key for; the
  // warehouse then stays empty.
  t->warehouse = w->comCk->currentIndex() >= 0 ? ComboItemKey(w->comCk, w->comCk->currentIndex()) : QString();
  t->date = w->dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
  return true;
}

}  // namespace

TLineImportDialog::TLineImportDialog(LineImportKind kind, QWidget* owner) : QDialog(owner), kind_(kind), owner_(owner) {
  const bool sales = kind == LineImportKind::Sales || kind == LineImportKind::SalesOrder;
  setWindowTitle(kind == LineImportKind::Sales         ? QStringLiteral("销售单数据导入")
                 : kind == LineImportKind::SalesOrder  ? QStringLiteral("销售订单数据导入")
                 : kind == LineImportKind::Stocktaking ? QStringLiteral("盘点数据导入")
                 : kind == LineImportKind::Requisition ? QStringLiteral("部门领用单数据导入")
                                                       : QStringLiteral("采购单据导入"));
  auto* v = new QVBoxLayout(this);
  panels = new QStackedWidget(this);
  auto* step1 = new QGroupBox(QStringLiteral("第一步：准备导入数据"), panels);
  auto* s1 = new QVBoxLayout(step1);
  s1->addWidget(new QLabel(QStringLiteral("操作说明："), step1));
  s1->addLayout(TemplateLinkRow(step1, QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和"),
                                LineImportTemplate(kind), [kind] { return LineImportHeaders(kind); },
                                QStringLiteral("中的数据格式一致。")));
  for (const char* t : {"否则，会导致导入操作失败。",
                        "2、点击“打开文件”按钮，浏览打开整理好的Excel数据文件，点击“下一步”按钮，进入下个",
                        "操作步骤的面板。",
                        "3、在该面板上，每行数据第一列的符号，将标示出哪些数据记录可以导入，哪些是有问题的。",
                        "此时，用户可以点击“上一步”按钮，返回本面板重新编辑数据文件，或者点击“导入”按钮",
                        "导入正确的数据记录。", "4、导入操作完成。点击“完成”按钮，结束当前导入操作。"})
    s1->addWidget(new QLabel(QString::fromUtf8(t), step1));
  s1->addStretch();
  auto* r1 = new QHBoxLayout;
  r1->addStretch();
  auto* open = new QPushButton(QStringLiteral("打开文件(F2)"), step1);
  connect(open, &QPushButton::clicked, this, [this] { btnOpenClick(); });
  btnNext3 = new QPushButton(QStringLiteral("下一步(&N)"), step1);
  connect(btnNext3, &QPushButton::clicked, this, [this] { btnNext3Click(); });
  // Next is enabled by btnOpenClick once a workbook has been staged.
  btnNext3->setEnabled(false);
  auto* exit3 = new QPushButton(QStringLiteral("取消(Esc)"), step1);
  connect(exit3, &QPushButton::clicked, this, [this] { reject(); });
  r1->addWidget(open);
  r1->addWidget(btnNext3);
  r1->addWidget(exit3);
  s1->addLayout(r1);
  panels->addWidget(step1);

  auto* step2 = new QGroupBox(sales ? QStringLiteral("选择要导入的商品") : QStringLiteral("选择要导入的 商品"), panels);
  auto* s2 = new QVBoxLayout(step2);
  cxGrid4View = new TDataGrid(step2);
  cxGrid4View->addColumn(QStringLiteral("sign"), QStringLiteral(" "), 30);
  cxGrid4View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
  cxGrid4View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
  cxGrid4View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
  cxGrid4View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
  cxGrid4View->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 70);
  cxGrid4View->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 60);
  cxGrid4View->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 160);
  // Only the sign column is coloured. The row's mark value decides: "0" is green, "1" amber,
  // anything else red, matching the ●, ▲ and ✖ that btnNext3Click puts in the cell.
  cxGrid4View->cellTextColor = [this](int row, const QString& f, const QVariant&) {
    if (f != QLatin1String("sign")) return QColor();
    const QString m = cxGrid4View->value(row, QStringLiteral("mark")).toString();
    return m == QLatin1String("0") ? QColor(0, 128, 0) : m == QLatin1String("1") ? QColor(200, 120, 0) : QColor(Qt::red);
  };
  s2->addWidget(cxGrid4View);
  s2->addLayout(ImportSignLegend(step2));
  auto* r2 = new QHBoxLayout;
  r2->addStretch();
  for (auto [text, fn] : std::initializer_list<std::pair<const char*, void (TLineImportDialog::*)()>>{
           {"上一步(&P)", &TLineImportDialog::btnPrev4Click}, {"导入(F5)", &TLineImportDialog::btnImportClick}}) {
    auto* b = new QPushButton(QString::fromUtf8(text), step2);
    // The init-capture fn = fn makes an ordinary variable of the structured binding, which C++
    // before C++20 does not allow to be captured by name.
    connect(b, &QPushButton::clicked, this, [this, fn = fn] { (this->*fn)(); });
    r2->addWidget(b);
  }
  auto* exit4 = new QPushButton(QStringLiteral("取消(Esc)"), step2);
  connect(exit4, &QPushButton::clicked, this, [this] { reject(); });
  r2->addWidget(exit4);
  s2->addLayout(r2);
  panels->addWidget(step2);
  v->addWidget(panels);
  panels->setCurrentIndex(0);
  // Staging is emptied here as well as in the destructor, because the destructor swallows a failed
  // clean-up and could leave lines behind for the next dialog.
  ClearImportLines();
  resize(780, 460);
  ApplyFormFont(this);
}

// An exception leaving a destructor would end the program, so a failure to empty the staging is
// dropped.
TLineImportDialog::~TLineImportDialog() {
  try {
    ClearImportLines();
  } catch (...) {
  }
}

// Finds the document in a fixed order: the targetOf callback, then the TLineImportHost interface
// of the owner, then the four window classes known here. The first source that applies decides, so
// a callback overrides even an owner that is a host.
TLineImportTarget TLineImportDialog::target() const {
  if (targetOf) return targetOf();
  if (auto* host = dynamic_cast<TLineImportHost*>(owner_)) return host->lineImportTarget();
  TLineImportTarget t;
  // The body is empty on purpose: the calls fill t as a side effect, and || stops at the first
  // class that matches.
  if (ReadWindow<TF_Spxs>(owner_, &t) || ReadWindow<TF_Spdd>(owner_, &t) || ReadWindow<TF_Cgjh>(owner_, &t) ||
      ReadWindow<TF_Cgd>(owner_, &t)) {
  }
  // For the known windows the customer comes from the session, not from the window's controls; a
  // callback or host supplies its complete target itself.
  t.customer = Session().PickedCustomerSn;
  return t;
}

// Sees the keys that the focused child did not take. Esc has no case of its own: it reaches
// QDialog, which rejects the dialog as the cancel buttons do.
void TLineImportDialog::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2: return btnOpenClick();
    case Qt::Key_F5: return btnImportClick();
    case Qt::Key_N: return btnNext3Click();
    case Qt::Key_P: return btnPrev4Click();
    default: QDialog::keyPressEvent(e);
  }
}

void TLineImportDialog::btnOpenClick() {
  ClearImportLines();
  const QString path = ChooseOpenFile(QStringLiteral("打开"), kImportFileFilter);
  if (path.isEmpty()) return;
  // Zeroed before the file is opened, so that after a failed open or staging btnImportClick finds
  // read == 0 and answers that there is no data.
  count = {};
  ExcelRows sheet;
  try {
    // Opening reports an unreadable workbook, but the rows are read later, while StageImportLines
    // goes through them. Errors in the rows therefore come up in the guarded call below.
    sheet = OpenImportSheet(path);
  } catch (const AppError& e) {
    return ShowInfo(e.message());
  }
  // When staging throws, the assignment does not happen and count keeps its zeros.
  if (!SaveShowingErrors([&] { count = StageImportLines(kind_, sheet, target()); })) return;
  btnNext3->setEnabled(true);
}

// Shows the second panel and fills its grid from the staged lines, not from the sheet, so the
// operator sees what staging made of each row.
void TLineImportDialog::btnNext3Click() {
  panels->setCurrentIndex(1);
  QString sql;
  QVariantList params;
  ImportLinesSql(&sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  // mark has no grid column; it travels with the row so that cellTextColor can look it up.
  const QStringList fields = {QStringLiteral("mark"),    QStringLiteral("g_sn"),  QStringLiteral("g_name"),
                              QStringLiteral("dw_name"), QStringLiteral("gg_name"), QStringLiteral("ts_dj"),
                              QStringLiteral("ts_sl"),   QStringLiteral("ts_note")};
  std::vector<QVariantList> rows;
  for (; !q.eof(); q.next()) {
    QVariantList r;
    const QString m = q.text(QStringLiteral("mark"));
    // The sign is added in front of the queried fields. A row with mark "1" starts with "▲", "1"
    // and then its goods number.
    r << (m == QLatin1String("0") ? QStringLiteral("●") : m == QLatin1String("1") ? QStringLiteral("▲") : QStringLiteral("✖"));
    for (const QString& f : fields) r << q.field(f);
    rows.push_back(r);
  }
  // The names must stand in the order of the values above: sign first, then fields, nine in all.
  QStringList all = {QStringLiteral("sign")};
  all << fields;
  cxGrid4View->setData(all, std::move(rows));
}

// Returns to the first panel and disables Next until a workbook is staged again. The four kinds
// named below drop their staged lines and count at once; the others keep both until a file is
// opened or the dialog closes.
void TLineImportDialog::btnPrev4Click() {
  panels->setCurrentIndex(0);
  btnNext3->setEnabled(false);
  if (kind_ == LineImportKind::PurchaseReceipt || kind_ == LineImportKind::PurchaseOrder ||
      kind_ == LineImportKind::Requisition || kind_ == LineImportKind::ProductionReceipt) {
    ClearImportLines();
    count = {};
  }
}

void TLineImportDialog::btnImportClick() {
  if (count.read == 0) return ShowInfo(kImportNoData);
  // target() is asked again, so the lines go to the document as the window shows it now, not as it
  // stood when the file was staged.
  const TLineImportTarget t = target();
  if (t.number.isEmpty()) return ShowInfo(QStringLiteral("没有可以导入的单据！"));
  // Preset to the draft's number; either branch below can replace it with the number the lines
  // really got.
  importedNumber = t.number;
  // On failure the dialog stays open with count and staged lines as they are, so the import can be
  // tried again.
  if (!SaveShowingErrors([&] {
        if (importLines) importedNumber = importLines();
        else ImportStagedLines(kind_, t, &importedNumber);
      }))
    return;
  ShowInfo(ImportSummary(count.read, count.imported(), count.failed));
  count = {};
  // The host is told only after the write has succeeded, when importedNumber is final.
  if (auto* host = dynamic_cast<TLineImportHost*>(owner_)) host->linesImported(importedNumber);
  accept();
}

// The strings are the keys by which other windows open these dialogs through the form registry, so
// they must match the callers' spelling.
void RegisterLineImportForms() {
  RegisterForm(QStringLiteral("TF_Spxs_Import"), [](QWidget* o) -> QDialog* { return new TF_Spxs_Import(o); });
  RegisterForm(QStringLiteral("TF_Spdd_Import"), [](QWidget* o) -> QDialog* { return new TF_Spdd_Import(o); });
  RegisterForm(QStringLiteral("TF_Cgjh_Import"), [](QWidget* o) -> QDialog* { return new TF_Cgjh_Import(o); });
  RegisterForm(QStringLiteral("TF_Cgd_Import"), [](QWidget* o) -> QDialog* { return new TF_Cgd_Import(o); });
  RegisterForm(QStringLiteral("TF_Bmly_Import"), [](QWidget* o) -> QDialog* { return new TF_Bmly_Import(o); });
  RegisterForm(QStringLiteral("TF_Scrk_Import"), [](QWidget* o) -> QDialog* { return new TF_Scrk_Import(o); });
}
