// The goods editor "修改商品", created for each edit.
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

// The fields are built first, then the buttons are wired through GoodsDialogActions, and
// FormActivate runs last because it fills widgets that BuildGoodsFields has created. The caller
// must therefore set EditMode in the session before constructing the dialog. Photo taking and
// upload share one handler.
TF_Spxxgl_Modi::TF_Spxxgl_Modi(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("修改商品"));
  ui.entry = false;
  BuildGoodsFields(this, ui);
  GoodsDialogActions a;
  a.save = [this] { btnSaveClick(); };
  a.showClassPanel = [this] {
    // mapTo turns the point just below the class name field into dialog coordinates, so the panel
    // opens right beneath it.
    ui.RzPanel_Class->move(ui.gc_name->mapTo(this, QPoint(0, ui.gc_name->height())));
    ui.RzPanel_Class->raise();
    ui.RzPanel_Class->show();
  };
  a.takeClass = [this] { takeClass(); };
  a.goodsSn = [this] { return loadedSn; };
  a.picTake = [this] { picTakeClick(); };
  a.picBrowse = [this] { picBrowseClick(); };
  a.picClear = [this] { picClearClick(); };
  a.upload = [this] { picTakeClick(); };
  a.lookup = [this](int kind) { openLookup(kind); };
  WireGoodsDialog(this, ui, a);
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
  // A code that matches no row leaves goodsId at 0, and btnSaveClick then does nothing. loadedSn
  // keeps the code as it was read, so that the save can tell a changed code from an unchanged one.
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
  // The root is not a class, so taking it changes nothing and the panel stays open.
  if (ui.DBTreeView->currentKey() == 0 || ui.DBTreeView->isRootSelected()) return;
  ui.gc_name->setText(ui.DBTreeView->currentName());
  ui.classSn = ui.DBTreeView->currentSn();
  ui.classKey = ui.DBTreeView->currentKey();
  ui.RzPanel_Class->hide();
}

void TF_Spxxgl_Modi::openLookup(int kind) {
  OpenLookupList(this, ui, kind, QStringLiteral("spxxgl_modi"));
  // Set again once the list returns, so the session names this editor whatever ran in between.
  Session().PickerCaller = QStringLiteral("spxxgl_modi");
}

void TF_Spxxgl_Modi::btnSaveClick() {
  if (goodsId == 0) return;
  // A refusal or a No returns false, which keeps the dialog open with everything the operator
  // typed.
  if (!SaveEditedGoods(goodsId, loadedSn, ReadGoodsFields(ui), ui.chkTclb->isChecked())) return;
  accept();
}

void TF_Spxxgl_Modi::picTakeClick() { TakeGoodsPhoto(this, ui); }

void TF_Spxxgl_Modi::picBrowseClick() { BrowsePicture(ui); }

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
  if (!HandleDialogKeys(this, e, [this] { btnSaveClick(); })) QDialog::keyPressEvent(e);
}
