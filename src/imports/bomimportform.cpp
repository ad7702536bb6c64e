// "产品配料导入": the two-step dialogs that read bills of materials from a workbook.
#include "imports/bomimportform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "imports/importforms.h"
#include "imports/importkit.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

// Both panels are built once and switched by index, 0 for choosing the workbook and 1 for the
// checked rows. The next button starts disabled and is enabled by btnOpenClick once the staging
// has gone through.
TBomImportDialog::TBomImportDialog(bool manyProducts, QWidget* owner) : QDialog(owner), many_(manyProducts) {
  setWindowTitle(QStringLiteral("产品配料导入"));
  auto* v = new QVBoxLayout(this);
  panels = new QStackedWidget(this);
  auto* step1 = new QGroupBox(QStringLiteral("第一步：准备导入数据"), panels);
  auto* s1 = new QVBoxLayout(step1);
  s1->addWidget(new QLabel(QStringLiteral("操作说明："), step1));
  // The lambda takes manyProducts by value, because it can be called after the constructor has
  // returned and its parameter is gone.
  s1->addLayout(TemplateLinkRow(step1, QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和"),
                                BomImportTemplate(manyProducts), [manyProducts] { return BomImportHeaders(manyProducts); },
                                QStringLiteral("中的数据格式一致。")));
  for (const char* t : {"2、点击“打开文件”按钮，浏览打开整理好的Excel数据文件，点击“下一步”按钮，进入下个操作步骤的面板。",
                        "3、在该面板上，每行数据第一列的符号，将标示出哪些数据记录可以导入，哪些是有问题的。",
                        "4、点击“导入”按钮导入正确的数据记录，导入操作完成。",
                        "5、数据以“配料编号”列为准，“配料名称”可以为空。"})
    s1->addWidget(new QLabel(QString::fromUtf8(t), step1));
  s1->addStretch();
  auto* r1 = new QHBoxLayout;
  r1->addStretch();
  auto* open = new QPushButton(QStringLiteral("打开文件(F2)"), step1);
  btnNext = new QPushButton(QStringLiteral("下一步(&N)"), step1);
  btnNext->setEnabled(false);
  auto* cancel1 = new QPushButton(QStringLiteral("取消(Esc)"), step1);
  for (QPushButton* b : {open, btnNext, cancel1}) r1->addWidget(b);
  s1->addLayout(r1);
  panels->addWidget(step1);

  auto* step2 = new QGroupBox(QStringLiteral("选择要导入的配料"), panels);
  auto* s2 = new QVBoxLayout(step2);
  grid = new TDataGrid(step2);
  // The sign is not a field of the staging query; btnNextClick puts it in front of each row.
  grid->addColumn(QStringLiteral("sign"), QStringLiteral(" "), 30);
  if (manyProducts) {
    grid->addColumn(QStringLiteral("g_sn"), QStringLiteral("产品编号"), 90);
    grid->addColumn(QStringLiteral("g_name2"), QStringLiteral("产品名称"), 130);
  }
  grid->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 90);
  grid->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 130);
  grid->addColumn(QStringLiteral("pl_sl"), QStringLiteral("配料数量"), 70);
  grid->addColumn(QStringLiteral("ck_name"), QStringLiteral("配料仓库"), 90);
  grid->addColumn(QStringLiteral("pl_msg"), QStringLiteral("提示信息"), 150);
  // The colour follows pl_dzl, which is in the grid's data though no column shows it. Dropping it
  // from the field list in btnNextClick would break the colouring.
  grid->cellTextColor = [this](int row, const QString& f, const QVariant&) {
    if (f != QLatin1String("sign")) return QColor();
    return grid->value(row, QStringLiteral("pl_dzl")).toInt() == 0 ? QColor(0, 128, 0) : QColor(Qt::red);
  };
  s2->addWidget(grid);
  s2->addLayout(ImportSignLegend(step2));
  auto* r2 = new QHBoxLayout;
  r2->addStretch();
  auto* prev = new QPushButton(QStringLiteral("上一步(&P)"), step2);
  auto* imp = new QPushButton(QStringLiteral("导入(F5)"), step2);
  auto* cancel2 = new QPushButton(QStringLiteral("取消(Esc)"), step2);
  for (QPushButton* b : {prev, imp, cancel2}) r2->addWidget(b);
  s2->addLayout(r2);
  panels->addWidget(step2);
  v->addWidget(panels);

  connect(open, &QPushButton::clicked, this, [this] { btnOpenClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(prev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(imp, &QPushButton::clicked, this, [this] { btnImportClick(); });
  // Cancelling leaves the staged rows in the table; the next StageBomRows under the same operator
  // and key deletes them.
  for (QPushButton* b : {cancel1, cancel2}) connect(b, &QPushButton::clicked, this, [this] { reject(); });
  resize(860, 480);
  ApplyFormFont(this);
}

// Cancelling the file choice or failing to open the file returns before count is touched, so a
// workbook staged earlier stays as it was.
void TBomImportDialog::btnOpenClick() {
  const QString path = ChooseOpenFile(QStringLiteral("打开"), kImportFileFilter);
  if (path.isEmpty()) return;
  ExcelRows sheet;
  try {
    sheet = OpenImportSheet(path);
  } catch (const AppError& e) {
    return ShowInfo(e.message());
  }
  // Reset before the staging, so that a failed check leaves read at 0 and btnImportClick answers
  // that there is no data.
  count = {};
  // An empty product is what switches StageBomRows to the many-product columns.
  if (!SaveShowingErrors([&] { count = StageBomRows(sheet, many_ ? QString() : product); })) return;
  btnNext->setEnabled(true);
}

// The rows come back from the staging table rather than from the workbook, so the grid shows what
// ImportStagedBom will work on, with the refused rows among them.
void TBomImportDialog::btnNextClick() {
  panels->setCurrentIndex(1);
  QString sql;
  QVariantList params;
  BomStagedSql(many_, &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  const QStringList fields = {QStringLiteral("pl_dzl"), QStringLiteral("g_sn"),  QStringLiteral("g_name2"),
                              QStringLiteral("pl_gsn"), QStringLiteral("g_name"), QStringLiteral("pl_sl"),
                              QStringLiteral("ck_name"), QStringLiteral("pl_msg")};
  std::vector<QVariantList> rows;
  for (; !q.eof(); q.next()) {
    // The values must stand in the order of the names passed to setData: the sign first, then the
    // fields in list order.
    QVariantList r{q.num(QStringLiteral("pl_dzl")) == 0 ? QStringLiteral("●") : QStringLiteral("✖")};
    for (const QString& f : fields) r << q.field(f);
    rows.push_back(r);
  }
  QStringList all = {QStringLiteral("sign")};
  all << fields;
  grid->setData(all, std::move(rows));
}

void TBomImportDialog::btnPrevClick() {
  // The staged rows stay in the table; it is the cleared count that stops btnImportClick.
  panels->setCurrentIndex(0);
  btnNext->setEnabled(false);
  count = {};  // a workbook has to be opened again before importing
}

void TBomImportDialog::btnImportClick() {
  if (count.read == 0) return ShowInfo(kImportNoData);
  // If the import is refused, the dialog stays open with count unchanged, so the operator can try
  // again or go back.
  if (!SaveShowingErrors([&] { ImportStagedBom(many_ ? QString() : product); })) return;
  // The figures are those of the staging: 10 rows read with 2 refused are reported as 8 imported.
  // This holds because the import takes every row marked 0 or none.
  ShowInfo(ImportSummary(count.read, count.imported(), count.failed));
  count = {};
  accept();
}

void TBomImportDialog::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2: return btnOpenClick();
    case Qt::Key_F5: return btnImportClick();
    // Escape goes on to QDialog, whose own handling rejects the dialog, as the cancel buttons do.
    default: QDialog::keyPressEvent(e);
  }
}

// The picked product is read once, here, so a later pick in the session does not change an open
// dialog.
TF_Cppl_Import::TF_Cppl_Import(QWidget* owner) : TBomImportDialog(false, owner) {
  product = Session().PickedGoodsSn;
}

// The names are the keys by which forms are opened, so they must match what the openers ask for.
// TF_Cppl_Import2 leaves product empty, as its rows name their own.
void RegisterBomImportForms() {
  RegisterForm(QStringLiteral("TF_Cppl_Import"), [](QWidget* o) -> QDialog* { return new TF_Cppl_Import(o); });
  RegisterForm(QStringLiteral("TF_Cppl_Import2"), [](QWidget* o) -> QDialog* { return new TF_Cppl_Import2(o); });
}
