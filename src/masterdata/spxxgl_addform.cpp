// The goods entry dialog "增加商品", created for each opener.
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

// Builds the fields and wires the actions, but loads no data. FormActivate must run before the
// dialog is shown, which RunGoodsEntry takes care of.
TF_Spxxgl_Add::TF_Spxxgl_Add(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("增加商品"));
  ui.entry = true;
  BuildGoodsFields(this, ui);
  GoodsDialogActions a;
  a.save = [this] { btnSaveClick(); };
  a.showClassPanel = [this] { btnClassClick(); };
  a.takeClass = [this] { takeClass(); };
  // A new item has no stored code yet, so the shared dialog code gets an empty one.
  a.goodsSn = [] { return QString(); };
  a.picTake = [this] { picTakeClick(); };
  a.picBrowse = [this] { picBrowseClick(); };
  a.picClear = [this] { picClearClick(); };
  a.upload = [this] { btnUploadClick(); };
  a.lookup = [this](int kind) {
    OpenLookupList(this, ui, kind, QStringLiteral("spxxgl_add"));
    Session().PickerCaller = QStringLiteral("spxxgl_add");
  };
  WireGoodsDialog(this, ui, a);
  // Every class deleted from the panel's own menu: nothing is left to file goods under.
  ui.DBTreeView->onEmptyClick = [this] {
    ShowInfo(QStringLiteral("请添加商品类别！"));
    reject();
  };
  // These edits open a panel on a mouse press, which eventFilter catches for both.
  ui.gc_name->installEventFilter(this);
  ui.g_kc->installEventFilter(this);
  connect(ui.btnClosePanel, &QPushButton::clicked, this, [this] { ui.RzPanel_Ck->hide(); });
}

// Prepares the dialog in a fixed order: class tree, lists and warehouses, empty fields, cleared
// staging, then a possible copy. With no class or no warehouse it sets activationStopped and
// returns early, and the caller must check that flag before showing the dialog.
void TF_Spxxgl_Add::FormActivate() {
  activationStopped = false;
  const TSessionState& s = Session();
  ApplyFormFont(this);
  ui.g_kc->setVisible(s.DocFormKind != QLatin1String("cgjh"));
  // isHidden() tells whether the field itself was hidden; isVisible() would be false here simply
  // because the dialog is not on screen yet.
  ui.lKc->setVisible(!ui.g_kc->isHidden());
  // Cleared first, so a cancelled entry does not leave an earlier code for the opener to pick up.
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
  // With two or more nodes the second is selected, with a single node that one. This only moves
  // the selection; the goods has no class until takeClass runs.
  ui.DBTreeView->selectNth(ui.DBTreeView->nodeCount() >= 2 ? 1 : 0);
  ui.gc_name->clear();
  ui.classSn.clear();
  ui.classKey = 0;
  clearFields(false);
  // Staged units and barcodes left by an abandoned entry go before the lists are shown, or they
  // would be saved with this item.
  ClearGoodsStaging();
  refreshStaging();
  ApplyGoodsFieldRules(ui);

  // A copy from the goods list.
  bool isNumber = false;
  // CallerModule doubles as the id of the goods to copy: "15" copies item 15, while empty or other
  // text is not a number and starts a blank entry.
  const qint64 copyId = s.CallerModule.toLongLong(&isNumber);
  if (s.DocFormKind == QLatin1String("spxxgl") && isNumber) {
    GoodsInput in;
    if (LoadGoodsCopy(copyId, &in)) {
      // Comes last because clearFields above would wipe the copied values.
      ShowGoodsFields(ui, in);
      ui.DBTreeView->selectKey(in.classKey);
    }
  }
}

// Resets the inputs to a blank item. After a save the class and the colour stay, so a run of
// similar goods can be entered quickly.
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
  // Called directly because setCurrentIndex(0) sends no change signal when the index is already 0.
  ApplyCommissionType(ui, 0);
  pendingCameraPicture = false;
  ShowPicture(ui, {});
}

void TF_Spxxgl_Add::refreshStaging() { ShowExtraRows(ui, true, {}); }

void TF_Spxxgl_Add::btnClassClick() {
  if (LoadGoodsClasses().empty()) return ShowInfo(QStringLiteral("请添加商品类别！"));
  if (ui.DBTreeView->nodeCount() == 0) return;
  // mapTo turns the edit's lower left corner into dialog coordinates, so the panel opens right
  // below it; raise() puts it above its siblings.
  ui.RzPanel_Class->move(ui.gc_name->mapTo(this, QPoint(0, ui.gc_name->height())));
  ui.RzPanel_Class->raise();
  ui.RzPanel_Class->show();
}

// Takes the tree's selected class into the fields; the root or no selection changes nothing. With
// automatic codes on, the next code of the class replaces whatever stands in the code field.
void TF_Spxxgl_Add::takeClass() {
  if (ui.DBTreeView->currentKey() == 0 || ui.DBTreeView->isRootSelected()) return;
  ui.gc_name->setText(ui.DBTreeView->currentName());
  ui.classSn = ui.DBTreeView->currentSn();
  ui.classKey = ui.DBTreeView->currentKey();
  if (AutoGoodsSnOn()) ui.g_sn->setText(NextGoodsSn(QString::number(ui.classKey)));
  ui.RzPanel_Class->hide();
}

void TF_Spxxgl_Add::showWarehousePanel() {
  // The position is relative to cxTab1 here, not to the dialog as for the class panel.
  ui.RzPanel_Ck->move(ui.g_kc->mapTo(ui.cxTab1, QPoint(0, ui.g_kc->height())));
  ui.RzPanel_Ck->raise();
  ui.RzPanel_Ck->show();
}

bool TF_Spxxgl_Add::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) {
    if (o == ui.gc_name) btnClassClick();
    else if (o == ui.g_kc) showWarehousePanel();
  }
  // The press is passed on, so the edit still gets the focus and the cursor.
  return QDialog::eventFilter(o, e);
}

void TF_Spxxgl_Add::btnSaveClick() {
  GoodsInput in = ReadGoodsFields(ui);
  // The flag is kept in the dialog and not in the fields, so ReadGoodsFields is followed by this
  // step.
  in.pendingCameraPicture = pendingCameraPicture;
  const GoodsSaveResult r = SaveNewGoods(in);
  if (!r.saved) {
    if (r.focus == QLatin1String("g_jj")) ui.g_jj->setFocus();
    return;
  }
  const QString kind = Session().DocFormKind;
  // A document opener gets the code and the quantity through the session and the dialog closes. A
  // hidden stock field counts as empty text, which is handed back as "0".
  if (HandBackNewGoods(kind, r.goodsSn, !ui.g_kc->isHidden() ? ui.g_kc->editText() : QString())) {
    accept();
    return;
  }
  // Opened from the goods list, the dialog stays open for the next item.
  if (kind == QLatin1String("spxxgl")) {
    ui.RzPanel_Ck->hide();
    clearFields(true);
    ClearGoodsStaging();
    refreshStaging();
    takeClass();  // same class, next proposed code
  }
}

void TF_Spxxgl_Add::picTakeClick() {
  // The new goods may have no code yet, so the shot is stored as "tzb.jpg" and SaveNewGoods later
  // copies it to the final name. This must precede the next line, as the camera dialog reads the
  // argument while it is constructed.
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
  // Both session values are shared with other dialogs, so they are emptied once the result has
  // been taken.
  Session().DialogArgument.clear();
  Session().AuxDialogMode.clear();
}

void TF_Spxxgl_Add::picBrowseClick() {
  // SaveNewGoods stores a pending shot after the browsed file, so the flag must drop or the shot
  // would overwrite the file just chosen. A cancelled browse keeps the shot.
  if (BrowsePicture(ui)) pendingCameraPicture = false;
}

void TF_Spxxgl_Add::picClearClick() {
  const QString camera = PictureFilePath(QStringLiteral("tzb.jpg"));
  if (pendingCameraPicture && QFile::exists(camera)) {
    // Answering no leaves the file, the flag and the shown picture as they are.
    if (!AskYesNo(QStringLiteral("您确定要删除当前会员的照片吗？"))) return;
    QFile::remove(camera);
    pendingCameraPicture = false;
  }
  ui.tpic->clear();
  ShowPicture(ui, {});
}

void TF_Spxxgl_Add::btnUploadClick() { TakeGoodsPhoto(this, ui); }

void TF_Spxxgl_Add::keyPressEvent(QKeyEvent* e) {
  if (!HandleDialogKeys(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}

void TF_Spxxgl_Add::done(int r) {
  // accept() and reject() both end here, so the copy id is dropped either way and the next opening
  // does not repeat the copy.
  Session().CallerModule.clear();
  ui.RzPanel_Class->hide();
  QDialog::done(r);
}

int RunGoodsEntry(QWidget* owner) {
  TF_Spxxgl_Add dlg(owner);
  dlg.FormActivate();
  // Activation has already told the user why, so the caller just sees a cancelled dialog.
  if (dlg.activationStopped) return QDialog::Rejected;
  return RunModal(&dlg);
}
