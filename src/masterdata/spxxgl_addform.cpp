#include "masterdata/spxxgl_addform.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/numbering.h"
#include "forms/formhost.h"
#include "masterdata/extraunitform.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/pictureform.h"
#include "masterdata/pictures.h"
#include "masterdata/spxxgl_addlogic.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

TF_Spxxgl_Add::TF_Spxxgl_Add(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("增加商品"));
  ui.entry = true;
  BuildGoodsFields(this, ui);
  connect(ui.btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(ui.btnExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(ui.btnClass, &QPushButton::clicked, this, [this] { btnClassClick(); });
  ui.gc_name->installEventFilter(this);
  ui.g_kc->installEventFilter(this);
  connect(ui.btnOK, &QPushButton::clicked, this, [this] { takeClass(); });
  connect(ui.btnQuit, &QPushButton::clicked, this, [this] { ui.RzPanel_Class->hide(); });
  connect(ui.btnOperate, &QPushButton::clicked, this,
          [this] { ui.DBTreeView->popupMenu(ui.btnOperate->mapToGlobal(QPoint(0, ui.btnOperate->height()))); });
  ui.DBTreeView->onActivated = [this] { takeClass(); };
  connect(ui.btnClosePanel, &QPushButton::clicked, this, [this] { ui.RzPanel_Ck->hide(); });
  connect(ui.comTcbl, qOverload<int>(&QComboBox::activated), this, [this](int) { comTcblChange(); });
  connect(ui.ComDw, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (ui.ComDw->itemText(i) == kNewUnitItem) OpenLookupList(this, ui, 0, QStringLiteral("spxxgl_add"));
    Session().PickerCaller = QStringLiteral("spxxgl_add");
  });
  connect(ui.btnColor, &QPushButton::clicked, this, [this] { OpenLookupList(this, ui, 1, QStringLiteral("spxxgl_add")); Session().PickerCaller = QStringLiteral("spxxgl_add"); });
  connect(ui.btnGgxh, &QPushButton::clicked, this, [this] { OpenLookupList(this, ui, 2, QStringLiteral("spxxgl_add")); Session().PickerCaller = QStringLiteral("spxxgl_add"); });
  connect(ui.btnHj, &QPushButton::clicked, this, [this] { OpenLookupList(this, ui, 3, QStringLiteral("spxxgl_add")); Session().PickerCaller = QStringLiteral("spxxgl_add"); });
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
  connect(ui.btnUpload, &QPushButton::clicked, this, [this] { btnUploadClick(); });
  connect(ui.comLx, qOverload<int>(&QComboBox::activated), this, [](int) {});
}

void TF_Spxxgl_Add::FormActivate() {
  activationStopped = false;
  const TSessionState& s = Session();
  ApplyFormFont(this);
  ui.g_kc->setVisible(s.DocFormKind != QLatin1String("cgjh"));
  ui.lKc->setVisible(!ui.g_kc->isHidden());
  Session().PickedGoodsSn.clear();
  ui.tabs->setCurrentIndex(0);
  ui.RzPanel_Class->hide();
  Session().PickerCaller = QStringLiteral("spxxgl_add");
  ui.DBTreeView->reload();
  if (ui.DBTreeView->nodeCount() == 0) {
    ShowInfo(QStringLiteral("请添加商品类别！"));
    activationStopped = true;
    return;
  }
  FillGoodsLists(ui);
  FillWarehouseCombo(ui.comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(), QString(),
                     QStringLiteral("id"), QStringLiteral("ck_sn"));
  if (ui.comCk->count() == 0) {
    ShowInfo(QStringLiteral("请添加仓库信息！"));
    activationStopped = true;
    return;
  }
  ui.comCk->setCurrentName(DefaultWarehouseName());
  ui.comHjxx->setCurrentIndex(0);
  ui.DBTreeView->selectNth(ui.DBTreeView->nodeCount() >= 2 ? 1 : 0);
  ui.gc_name->clear();
  ui.classSn.clear();
  ui.classKey = 0;
  clearFields(false);
  ClearGoodsStaging();
  refreshStaging();
  ApplyGoodsFieldRules(ui);

  // A copy from the goods list.
  bool isNumber = false;
  const qint64 copyId = s.CallerModule.toLongLong(&isNumber);
  if (s.DocFormKind == QLatin1String("spxxgl") && isNumber) {
    GoodsInput in;
    if (LoadGoodsCopy(copyId, &in)) {
      ShowGoodsFields(ui, in);
      ui.DBTreeView->selectKey(in.classKey);
    }
  }
}

void TF_Spxxgl_Add::clearFields(bool afterSave) {
  for (QLineEdit* e : {ui.g_sn, ui.g_name, ui.g_sptm, ui.g_sccs, ui.g_bz, ui.tpic}) e->clear();
  if (!afterSave) {
    ui.gc_name->clear();
    ui.comColor->setCurrentText(QString());
  }
  ui.comGgxh->setCurrentText(QString());
  for (TCurrencyEdit* c : {ui.g_jj, ui.g_sj, ui.g_lsj, ui.g_rgf, ui.g_kc, ui.g_sjN[0], ui.g_sjN[1], ui.g_sjN[2],
                           ui.g_sjN[3], ui.g_sjN[4]})
    c->setValue(0);
  ui.g_zdkc->setText(QStringLiteral("0"));
  ui.chkZp->setChecked(false);
  ui.chkGdcbj->setChecked(false);
  ui.comTcbl->setCurrentIndex(0);
  ApplyCommissionType(ui, 0);
  pendingCameraPicture = false;
  ShowPicture(ui, {});
}

void TF_Spxxgl_Add::refreshStaging() { ShowExtraRows(ui, true, {}); }

void TF_Spxxgl_Add::btnClassClick() {
  if (LoadGoodsClasses().empty()) return ShowInfo(QStringLiteral("请添加商品类别！"));
  if (ui.DBTreeView->nodeCount() == 0) return;
  ui.RzPanel_Class->move(ui.gc_name->mapTo(this, QPoint(0, ui.gc_name->height())));
  ui.RzPanel_Class->raise();
  ui.RzPanel_Class->show();
}

void TF_Spxxgl_Add::takeClass() {
  if (ui.DBTreeView->currentKey() == 0 || ui.DBTreeView->isRootSelected()) return;
  ui.gc_name->setText(ui.DBTreeView->currentName());
  ui.classSn = ui.DBTreeView->currentSn();
  ui.classKey = ui.DBTreeView->currentKey();
  if (AutoGoodsSnOn()) ui.g_sn->setText(NextGoodsSn(QString::number(ui.classKey)));
  ui.RzPanel_Class->hide();
}

void TF_Spxxgl_Add::comTcblChange() { ApplyCommissionType(ui, ui.comTcbl->currentIndex()); }

void TF_Spxxgl_Add::showWarehousePanel() {
  ui.RzPanel_Ck->move(ui.g_kc->mapTo(ui.cxTab1, QPoint(0, ui.g_kc->height())));
  ui.RzPanel_Ck->raise();
  ui.RzPanel_Ck->show();
}

bool TF_Spxxgl_Add::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    if (o == ui.gc_name) btnClassClick();
    else if (o == ui.g_kc) showWarehousePanel();
  }
  return QDialog::eventFilter(o, e);
}

void TF_Spxxgl_Add::btnSaveClick() {
  GoodsInput in = ReadGoodsFields(ui);
  in.pendingCameraPicture = pendingCameraPicture;
  const GoodsSaveResult r = SaveNewGoods(in);
  if (!r.saved) {
    if (r.focus == QLatin1String("g_jj")) ui.g_jj->setFocus();
    return;
  }
  const QString kind = Session().DocFormKind;
  if (HandBackNewGoods(kind, r.goodsSn, !ui.g_kc->isHidden() ? ui.g_kc->editText() : QString())) {
    accept();
    return;
  }
  if (kind == QLatin1String("spxxgl")) {
    ui.RzPanel_Ck->hide();
    clearFields(true);
    ClearGoodsStaging();
    refreshStaging();
    takeClass();  // same class, next proposed code
  }
}

void TF_Spxxgl_Add::btnDwAddClick(bool modify) {
  if (modify && ui.cxGridDwView->rowCount() == 0) return;
  ExtraRowContext c;
  c.mode = modify ? StageMode::Modi : StageMode::Add;
  c.rowId = modify ? FocusedRowId(ui.cxGridDwView) : 0;
  c.baseUnit = ui.ComDw->currentText();
  Session().EditMode = modify ? QStringLiteral("spxxgl_modi") : QStringLiteral("spxxgl_add");
  TF_Spxxgl_Dw dlg(c, ReadGoodsFields(ui), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  Session().PickerCaller = QStringLiteral("spxxgl_add");
  refreshStaging();
}

void TF_Spxxgl_Add::btnDwDeleClick() {
  const qint64 id = FocusedRowId(ui.cxGridDwView);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除该辅助单位吗！"))) return;
  ExecSql(QStringLiteral("delete from tzb_goodsdwtmp where id = ?"), {id});
  refreshStaging();
}

void TF_Spxxgl_Add::btnTmAddClick(bool modify) {
  if (modify && ui.cxGridTmView->rowCount() == 0) return;
  ExtraRowContext c;
  c.mode = modify ? StageMode::Modi : StageMode::Add;
  c.rowId = modify ? FocusedRowId(ui.cxGridTmView) : 0;
  Session().EditMode = modify ? QStringLiteral("spxxgl_modi") : QStringLiteral("spxxgl_add");
  TF_Spxxgl_Tm dlg(c, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  refreshStaging();
}

void TF_Spxxgl_Add::btnTmDeleClick() {
  const qint64 id = FocusedRowId(ui.cxGridTmView);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除该条码吗！"))) return;
  ExecSql(QStringLiteral("delete from tzb_goodstmp where id = ?"), {id});
  refreshStaging();
}

void TF_Spxxgl_Add::picTakeClick() {
  Session().DialogArgument = QStringLiteral("tzb");
  TF_Spxxgl_Pic dlg(this);
  RunModal(&dlg);
  const QString path = Session().AuxDialogMode;
  if (!path.isEmpty()) {
    ShowPicture(ui, path);
    pendingCameraPicture = true;
  } else {
    ShowPicture(ui, {});
  }
  Session().DialogArgument.clear();
  Session().AuxDialogMode.clear();
}

void TF_Spxxgl_Add::picBrowseClick() {
  const QString f = ChooseOpenFile(QStringLiteral("选择图片"), QStringLiteral("(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"));
  if (f.isEmpty()) return;
  ui.tpic->setText(f);
  ShowPicture(ui, f);
  pendingCameraPicture = false;
}

void TF_Spxxgl_Add::picClearClick() {
  const QString camera = PictureFilePath(QStringLiteral("tzb.jpg"));
  if (pendingCameraPicture && QFile::exists(camera)) {
    if (!AskYesNo(QStringLiteral("您确定要删除当前会员的照片吗？"))) return;
    QFile::remove(camera);
    pendingCameraPicture = false;
  }
  ui.tpic->clear();
  ShowPicture(ui, {});
}

void TF_Spxxgl_Add::btnUploadClick() {
  const QString sn = ui.g_sn->text().trimmed();
  if (sn.isEmpty()) return ShowInfo(QStringLiteral("请选择商品类别！"));
  if (GoodsPictureFile(sn).isEmpty()) return ShowInfo(UnsafePictureCodeMessage());
  Session().DialogArgument = sn;
  TF_Spxxgl_Pic dlg(this);
  RunModal(&dlg);
  ShowPicture(ui, Session().AuxDialogMode);
  Session().DialogArgument.clear();
  Session().AuxDialogMode.clear();
}

void TF_Spxxgl_Add::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  if (e->key() == Qt::Key_Escape) return reject();
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return focusNextChild(), void();
  QDialog::keyPressEvent(e);
}

void TF_Spxxgl_Add::done(int r) {
  Session().CallerModule.clear();
  ui.RzPanel_Class->hide();
  QDialog::done(r);
}

int RunGoodsEntry(QWidget* owner) {
  TF_Spxxgl_Add dlg(owner);
  dlg.FormActivate();
  if (dlg.activationStopped) return QDialog::Rejected;
  return RunModal(&dlg);
}
