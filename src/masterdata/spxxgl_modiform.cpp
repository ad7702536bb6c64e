#include "masterdata/spxxgl_modiform.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/extraunitform.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/pictureform.h"
#include "masterdata/pictures.h"
#include "masterdata/spxxgl_modilogic.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

TF_Spxxgl_Modi::TF_Spxxgl_Modi(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("修改商品"));
  ui.entry = false;
  BuildGoodsFields(this, ui);
  connect(ui.btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(ui.btnExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(ui.btnClass, &QPushButton::clicked, this, [this] {
    ui.RzPanel_Class->move(ui.gc_name->mapTo(this, QPoint(0, ui.gc_name->height())));
    ui.RzPanel_Class->raise();
    ui.RzPanel_Class->show();
  });
  connect(ui.btnOK, &QPushButton::clicked, this, [this] { takeClass(); });
  connect(ui.btnQuit, &QPushButton::clicked, this, [this] { ui.RzPanel_Class->hide(); });
  connect(ui.btnOperate, &QPushButton::clicked, this,
          [this] { ui.DBTreeView->popupMenu(ui.btnOperate->mapToGlobal(QPoint(0, ui.btnOperate->height()))); });
  ui.DBTreeView->onActivated = [this] { takeClass(); };
  connect(ui.comTcbl, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ApplyCommissionType(ui, ui.comTcbl->currentIndex()); });
  connect(ui.ComDw, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (ui.ComDw->itemText(i) == kNewUnitItem) openLookup(0);
  });
  connect(ui.comHjxx, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (ui.comHjxx->itemText(i) == kNewShelfItem) openLookup(3);
  });
  connect(ui.btnColor, &QPushButton::clicked, this, [this] { openLookup(1); });
  connect(ui.btnGgxh, &QPushButton::clicked, this, [this] { openLookup(2); });
  connect(ui.btnHj, &QPushButton::clicked, this, [this] { openLookup(3); });
  connect(ui.btnDwAdd, &QPushButton::clicked, this, [this] { btnDwAddClick(false); });
  connect(ui.btnDwModi, &QPushButton::clicked, this, [this] { btnDwAddClick(true); });
  connect(ui.btnDwDele, &QPushButton::clicked, this, [this] { btnDwDeleClick(); });
  connect(ui.btnTmAdd, &QPushButton::clicked, this, [this] { btnTmAddClick(false); });
  connect(ui.btnTmModi, &QPushButton::clicked, this, [this] { btnTmAddClick(true); });
  connect(ui.btnTmDele, &QPushButton::clicked, this, [this] { btnTmDeleClick(); });
  ui.cxGridDwView->onDoubleClick = [this](int) { btnDwAddClick(true); };
  ui.cxGridTmView->onDoubleClick = [this](int) { btnTmAddClick(true); };
  ui.PopUpPic->addAction(QStringLiteral("拍照(&X)"), this, [this] { picTakeClick(); });
  ui.PopUpPic->addAction(QStringLiteral("浏览(&Y)"), this, [this] { picBrowseClick(); });
  ui.PopUpPic->addAction(QStringLiteral("清除(&Z)"), this, [this] { picClearClick(); });
  ui.btnUpload->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ui.btnUpload, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ui.PopUpPic->popup(ui.btnUpload->mapToGlobal(p)); });
  connect(ui.btnUpload, &QPushButton::clicked, this, [this] {
    if (ui.g_sn->text().trimmed().isEmpty()) return ShowInfo(QStringLiteral("请选择商品类别！"));
    picTakeClick();
  });
  FormActivate();
}

void TF_Spxxgl_Modi::FormActivate() {
  ApplyFormFont(this);
  Session().PickerCaller = QStringLiteral("spxxgl_modi");
  ui.tabs->setCurrentIndex(0);
  ui.RzPanel_Class->hide();
  FillGoodsLists(ui);
  ui.DBTreeView->reload();
  ui.DBTreeView->selectNth(1);
  const GoodsEditRecord rec = LoadGoodsForEdit(Session().EditMode);
  goodsId = rec.id;
  loadedSn = rec.in.sn;
  ShowGoodsFields(ui, rec.in);
  ui.chkTclb->setChecked(false);
  ui.tpic->clear();
  const QString pic = GoodsPictureFile(loadedSn);
  ShowPicture(ui, !pic.isEmpty() && QFile::exists(pic) ? pic : QString());
  ShowExtraRows(ui, false, loadedSn);
  ui.g_sn->setEnabled(!GoodsCodeLocked(loadedSn));
  ApplyGoodsFieldRules(ui);
}

void TF_Spxxgl_Modi::takeClass() {
  if (ui.DBTreeView->currentKey() == 0 || ui.DBTreeView->isRootSelected()) return;
  ui.gc_name->setText(ui.DBTreeView->currentName());
  ui.classSn = ui.DBTreeView->currentSn();
  ui.classKey = ui.DBTreeView->currentKey();
  ui.RzPanel_Class->hide();
}

void TF_Spxxgl_Modi::openLookup(int kind) {
  OpenLookupList(this, ui, kind, QStringLiteral("spxxgl_modi"));
  Session().PickerCaller = QStringLiteral("spxxgl_modi");
}

void TF_Spxxgl_Modi::btnSaveClick() {
  if (goodsId == 0) return;
  if (!SaveEditedGoods(goodsId, loadedSn, ReadGoodsFields(ui), ui.chkTclb->isChecked())) return;
  accept();
}

ExtraRowContext TF_Spxxgl_Modi::context(bool modify, const TDataGrid* grid) const {
  ExtraRowContext c;
  c.mode = modify ? StageMode::Modi2 : StageMode::Add2;
  c.rowId = modify ? FocusedRowId(grid) : 0;
  c.goodsSn = loadedSn;
  c.baseUnit = ui.ComDw->currentText();
  c.mainBarcode = ui.g_sptm->text().trimmed();
  return c;
}

void TF_Spxxgl_Modi::btnDwAddClick(bool modify) {
  if (modify && ui.cxGridDwView->rowCount() == 0) return;
  Session().EditMode = modify ? QStringLiteral("spxxgl_modi2") : QStringLiteral("spxxgl_add2");
  TF_Spxxgl_Dw dlg(context(modify, ui.cxGridDwView), ReadGoodsFields(ui), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  Session().PickerCaller = QStringLiteral("spxxgl_modi");
  ShowExtraRows(ui, false, loadedSn);
}

void TF_Spxxgl_Modi::btnDwDeleClick() {
  const qint64 id = FocusedRowId(ui.cxGridDwView);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除该辅助单位吗！"))) return;
  DeleteExtraUnit(id, loadedSn);
  ShowExtraRows(ui, false, loadedSn);
}

void TF_Spxxgl_Modi::btnTmAddClick(bool modify) {
  if (modify && ui.cxGridTmView->rowCount() == 0) return;
  Session().EditMode = modify ? QStringLiteral("spxxgl_modi2") : QStringLiteral("spxxgl_add2");
  TF_Spxxgl_Tm dlg(context(modify, ui.cxGridTmView), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  ShowExtraRows(ui, false, loadedSn);
}

void TF_Spxxgl_Modi::btnTmDeleClick() {
  const qint64 id = FocusedRowId(ui.cxGridTmView);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除该条码吗！"))) return;
  ExecSql(QStringLiteral("delete from tzb_goodstm where id = ?"), {id});
  ShowExtraRows(ui, false, loadedSn);
}

void TF_Spxxgl_Modi::picTakeClick() {
  const QString sn = ui.g_sn->text().trimmed();
  if (GoodsPictureFile(sn).isEmpty()) return ShowInfo(UnsafePictureCodeMessage());
  Session().DialogArgument = sn;
  TF_Spxxgl_Pic dlg(this);
  RunModal(&dlg);
  ShowPicture(ui, Session().AuxDialogMode);
  Session().DialogArgument.clear();
  Session().AuxDialogMode.clear();
}

void TF_Spxxgl_Modi::picBrowseClick() {
  const QString f = ChooseOpenFile(QStringLiteral("选择图片"), QStringLiteral("(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"));
  if (f.isEmpty()) return;
  ui.tpic->setText(f);
  ShowPicture(ui, f);
}

void TF_Spxxgl_Modi::picClearClick() {
  const QString pic = GoodsPictureFile(ui.g_sn->text().trimmed());
  if (!pic.isEmpty() && QFile::exists(pic)) {
    if (!AskYesNo(QStringLiteral("您确定要删除当前会员的照片吗？"))) return;
    QFile::remove(pic);
  }
  ui.tpic->clear();
  ShowPicture(ui, {});
}

void TF_Spxxgl_Modi::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  if (e->key() == Qt::Key_Escape) return reject();
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return focusNextChild(), void();
  QDialog::keyPressEvent(e);
}
