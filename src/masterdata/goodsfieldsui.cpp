/*
 * Builds the controls shared by the goods entry and edit dialogs, moves values between them and a
 * GoodsInput, and runs the extra-unit, barcode and picture actions. BuildGoodsFields must come
 * first, with ui.entry already set, since the other functions use the controls it creates and some
 * exist in one variant only. Extra rows of a goods item being entered are shown from work tables
 * under the code '-1'; the edit dialog shows the stored rows of its goods code. Session fields
 * carry arguments to the modal dialogs and are set just before they open.
 */
#include "masterdata/goodsfieldsui.h"
#include "ledger/postingutil.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/extraunitform.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/pictureform.h"
#include "masterdata/pictures.h"
#include "masterdata/lookuplistform.h"
#include "masterdata/lookuplistlogic.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* Label(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The field takes all spare width and the button keeps its own. Both become children of the new
// box, so hiding the field alone leaves the button standing, and each has to be hidden by itself.
QWidget* WithButton(QWidget* field, QPushButton* button, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  h->addWidget(field, 1);
  h->addWidget(button);
  return w;
}

QPushButton* SmallButton(const QString& text, QWidget* parent) {
  QPushButton* b = MakeButton(text, parent);
  // The width follows the text in the button's own font: a text 12 pixels wide gives a button of
  // 30.
  b->setFixedWidth(b->fontMetrics().horizontalAdvance(text) + 18);
  return b;
}

// Index i belongs to g_sjN[i], which holds the grade price sj(i+1).
const char* kGrade[5] = {"一级批发价：", "二级批发价：", "三级批发价：", "四级批发价：", "五级批发价："};

TDataGrid* ExtraGrid(QWidget* parent, bool units) {
  auto* g = new TDataGrid(parent);
  if (units) {
    TGridColumn& c = g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位名称"), 80);
    // The footer's caption stands under the first column and the count under the second, so the
    // two read as one phrase. The barcode grid below has both in a single column.
    c.summary().setPrefix(QStringLiteral("记录数:"));
    g->addColumn(QStringLiteral("g_zhxs"), QStringLiteral("转换系数"), 70).summary().setKind(SummaryKind::Count);
    g->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 110);
    g->addColumn(QStringLiteral("g_jj"), QStringLiteral("预设进价"), 70);
    g->addColumn(QStringLiteral("g_sj"), QStringLiteral("预设售价"), 70);
    g->addColumn(QStringLiteral("g_lsj"), QStringLiteral("零售价"), 70);
    const char* grade[5] = {"一级价格", "二级价格", "三级价格", "四级价格", "五级价格"};
    for (int i = 0; i < 5; ++i)
      g->addColumn(QStringLiteral("g_sj%1").arg(i + 1), QString::fromUtf8(grade[i]), 70);
    // Hidden, but needed: FocusedRowId reads it to tell which row to change or delete.
    g->addColumn(QStringLiteral("id"), QStringLiteral("id"), 40).setVisible(false);
  } else {
    g->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 160).summary().setKind(SummaryKind::Count);
    g->column(0).summary().setPrefix(QStringLiteral("记录数:"));
    g->addColumn(QStringLiteral("g_tmbz"), QStringLiteral("条码备注"), 160);
    g->addColumn(QStringLiteral("id"), QStringLiteral("id"), 40).setVisible(false);
  }
  g->setFooterVisible(true);
  return g;
}

}  // namespace

// The controls are created first and placed afterwards, so the layout can be rearranged without
// touching their settings. Qt parents own everything made here; ui only keeps plain pointers,
// which are valid as long as the dialog lives.
void BuildGoodsFields(QDialog* dlg, GoodsFieldsUi& ui) {
  auto* outer = new QVBoxLayout(dlg);
  ui.tabs = new QTabWidget(dlg);
  outer->addWidget(ui.tabs);
  ui.cxTab1 = new QWidget;
  ui.cxTab2 = new QWidget;
  ui.tabs->addTab(ui.cxTab1, QStringLiteral("商品基本信息"));
  ui.tabs->addTab(ui.cxTab2, QStringLiteral("辅助单位/一品多码"));

  QWidget* p = ui.cxTab1;
  auto* grid = new QGridLayout(p);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(5);

  ui.gc_name = new QLineEdit(p);
  ui.gc_name->setReadOnly(true);
  ui.gc_name->setToolTip(QStringLiteral("请点击红色按钮,选择商品分类!"));
  ui.btnClass = SmallButton(QStringLiteral("…"), p);
  ui.btnClass->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #c0392b; }"));
  ui.g_sn = new QLineEdit(p);
  // This limit and those of the name, barcode, maker and remarks fields equal the lengths
  // CheckGoodsInput tests. Change both together, or the user can type a text that the save then
  // refuses.
  ui.g_sn->setMaxLength(32);
  ui.g_name = new QLineEdit(p);
  ui.g_name->setMaxLength(128);
  ui.chkAlert = new QCheckBox(QStringLiteral("重名提醒"), p);
  ui.comLx = new QComboBox(p);
  ui.comLx->addItems({QStringLiteral("原材料"), QStringLiteral("半成品"), QStringLiteral("成品"), QStringLiteral("其他")});
  ui.comGgxh = new QComboBox(p);
  ui.comGgxh->setEditable(true);
  ui.btnGgxh = SmallButton(QStringLiteral("…"), p);
  ui.g_sptm = new QLineEdit(p);
  ui.g_sptm->setMaxLength(64);
  ui.comColor = new QComboBox(p);
  ui.comColor->setEditable(true);
  ui.btnColor = SmallButton(QStringLiteral("…"), p);
  ui.ComDw = new QComboBox(p);
  ui.comHjxx = new QComboBox(p);
  ui.comHjxx->setEditable(true);
  ui.btnHj = SmallButton(QStringLiteral("…"), p);
  ui.g_jj = new TCurrencyEdit(p);
  ui.g_zdkc = new QLineEdit(p);
  ui.g_zdkc->setMaxLength(6);
  // The validator restrains typing only; a text set by ShowGoodsFields passes it unseen, and
  // CheckGoodsInput tests the figure again.
  ui.g_zdkc->setValidator(new QIntValidator(0, 999999, ui.g_zdkc));
  ui.comTcbl = new QComboBox(p);
  // The index itself is what ReadGoodsFields returns as tclb and what ApplyCommissionType branches
  // on, so the order of the items must not change.
  ui.comTcbl->addItems({QStringLiteral("不提成"), QStringLiteral("按件数提成"), QStringLiteral("按比例提成"),
                        QStringLiteral("按毛利提成")});
  ui.tTcbl = new TCurrencyEdit(p);
  ui.tTcbl->setDecimalPlaces(4);
  ui.lTctxt = Label(QStringLiteral("提成金额："), p);
  ui.lTcbl = new QLabel(p);
  ui.chkZp = new QCheckBox(QStringLiteral("该商品可作为赠品"), p);
  ui.g_rgf = new TCurrencyEdit(p);
  ui.g_sccs = new QLineEdit(p);
  ui.g_sccs->setMaxLength(60);
  ui.chkGdcbj = new QCheckBox(QStringLiteral("预设进价作为销售成本价"), p);
  ui.g_bz = new QLineEdit(p);
  ui.g_bz->setMaxLength(200);
  ui.tpic = new QLineEdit(p);
  ui.tpic->setReadOnly(true);
  ui.btnUpload = SmallButton(QStringLiteral("操作"), p);
  ui.PopUpPic = new QMenu(dlg);
  ui.Image_Pic = new QLabel(p);
  ui.Image_Pic->setFixedSize(150, 120);
  ui.Image_Pic->setFrameShape(QFrame::Box);
  ui.Image_Pic->setAlignment(Qt::AlignCenter);
  ui.g_sj = new TCurrencyEdit(p);
  for (int i = 0; i < 5; ++i) {
    ui.g_sjN[i] = new TCurrencyEdit(p);
    ui.lSjN[i] = Label(QString::fromUtf8(kGrade[i]), p);
  }
  ui.g_lsj = new TCurrencyEdit(p);

  int r = 0;
  // Puts up to two label and field pairs on the grid row r, in columns 0 and 1 and columns 2 and
  // 3, then moves r on. A null leaves its cell empty. Code that places widgets by hand has to
  // advance r itself, as the remarks row does.
  auto row = [&](QLabel* l1, QWidget* f1, QLabel* l2, QWidget* f2) {
    if (l1) grid->addWidget(l1, r, 0);
    if (f1) grid->addWidget(f1, r, 1);
    if (l2) grid->addWidget(l2, r, 2);
    if (f2) grid->addWidget(f2, r, 3);
    ++r;
  };
  auto* nameBox = new QWidget(p);
  auto* nh = new QHBoxLayout(nameBox);
  nh->setContentsMargins(0, 0, 0, 0);
  nh->addWidget(ui.g_name, 1);
  nh->addWidget(ui.chkAlert);
  row(Label(QStringLiteral("所属类别："), p), WithButton(ui.gc_name, ui.btnClass, p), Label(QStringLiteral("商品编号："), p),
      ui.g_sn);
  row(Label(QStringLiteral("商品名称："), p), nameBox, Label(QStringLiteral("商品类型："), p), ui.comLx);
  row(Label(QStringLiteral("规格型号："), p), WithButton(ui.comGgxh, ui.btnGgxh, p), Label(QStringLiteral("商品条码："), p),
      ui.g_sptm);
  ui.lHj = Label(QStringLiteral("所在库位："), p);
  row(Label(QStringLiteral("颜        色："), p), WithButton(ui.comColor, ui.btnColor, p),
      Label(QStringLiteral("单        位："), p), ui.ComDw);
  ui.lJj = Label(QStringLiteral("预设进价："), p);
  auto* hjBox = WithButton(ui.comHjxx, ui.btnHj, p);
  row(ui.lHj, hjBox, ui.lJj, ui.g_jj);
  auto* tcBox = new QWidget(p);
  auto* th = new QHBoxLayout(tcBox);
  th->setContentsMargins(0, 0, 0, 0);
  th->addWidget(ui.tTcbl, 1);
  th->addWidget(ui.lTcbl);
  row(Label(QStringLiteral("库存下限："), p), ui.g_zdkc, Label(QStringLiteral("提成比例："), p), ui.comTcbl);
  auto* flags = new QWidget(p);
  auto* fh = new QHBoxLayout(flags);
  fh->setContentsMargins(0, 0, 0, 0);
  fh->addWidget(ui.chkZp);
  // Only the edit dialog has this box, so ApplyGoodsFieldRules tests the pointer before using it.
  if (!ui.entry) {
    ui.chkTclb = new QCheckBox(QStringLiteral("当前类别采用相同提成"), p);
    fh->addWidget(ui.chkTclb);
  }
  fh->addStretch();
  row(ui.lTctxt, tcBox, nullptr, flags);
  ui.lRgf = Label(QStringLiteral("人工费："), p);
  // Opening stock can be given only for a new item. In the edit dialog g_kc is not created, which
  // is why the later functions test it, and the labour cost moves to the left pair of columns.
  if (ui.entry) {
    ui.g_kc = new TCurrencyEdit(p);
    ui.lKc = Label(QStringLiteral("期初库存："), p);
    row(ui.lKc, ui.g_kc, ui.lRgf, ui.g_rgf);
  } else {
    row(ui.lRgf, ui.g_rgf, nullptr, nullptr);
  }
  row(Label(QStringLiteral("生产厂商："), p), ui.g_sccs, nullptr, ui.chkGdcbj);
  grid->addWidget(Label(QStringLiteral("备        注："), p), r, 0);
  // Spans columns 1 to 3, which the row helper cannot do.
  grid->addWidget(ui.g_bz, r, 1, 1, 3);
  ++r;
  ui.lSj = Label(QStringLiteral("预设售价："), p);
  ui.lLsj = Label(QStringLiteral("零  售  价："), p);
  row(ui.lSj, ui.g_sj, ui.lSjN[0], ui.g_sjN[0]);
  row(ui.lSjN[1], ui.g_sjN[1], ui.lSjN[2], ui.g_sjN[2]);
  row(ui.lSjN[3], ui.g_sjN[3], ui.lSjN[4], ui.g_sjN[4]);
  ui.lGradeHint = new QLabel(QStringLiteral("不同级别的客户对应不同的批发价格。\n零级别的客户使用预设售价。"), p);
  ui.lGradeHint->setStyleSheet(QStringLiteral("color: #0050a0;"));
  ui.lRetailHint = new QLabel(QStringLiteral("零售价不参与任何业务，可以打印。"), p);
  ui.lRetailHint->setStyleSheet(QStringLiteral("color: #0050a0;"));
  row(ui.lLsj, ui.g_lsj, nullptr, ui.lRetailHint);
  grid->addWidget(ui.lGradeHint, r, 1, 1, 3);
  ++r;
  auto* picBox = new QWidget(p);
  auto* ph = new QHBoxLayout(picBox);
  ph->setContentsMargins(0, 0, 0, 0);
  ph->addWidget(ui.tpic, 1);
  ph->addWidget(ui.btnUpload);
  grid->addWidget(Label(QStringLiteral("商品图片："), p), r, 0, Qt::AlignTop | Qt::AlignRight);
  grid->addWidget(picBox, r, 1, Qt::AlignTop);
  grid->addWidget(ui.Image_Pic, r, 3, Qt::AlignLeft | Qt::AlignTop);
  ++r;
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // The empty row below the last one takes the spare height, so the fields stay together at the
  // top when the dialog grows.
  grid->setRowStretch(r, 1);

  // Opening warehouse panel (entry), floating over the page.
  if (ui.entry) {
    ui.RzPanel_Ck = new QFrame(p);
    ui.RzPanel_Ck->setFrameShape(QFrame::Box);
    ui.RzPanel_Ck->setAutoFillBackground(true);
    auto* ch = new QHBoxLayout(ui.RzPanel_Ck);
    ch->addWidget(new QLabel(QStringLiteral("期初仓库："), ui.RzPanel_Ck));
    ui.comCk = new TKeyedComboBox(ui.RzPanel_Ck);
    ui.comCk->setMinimumWidth(160);
    ch->addWidget(ui.comCk);
    ui.btnClosePanel = SmallButton(QStringLiteral("X"), ui.RzPanel_Ck);
    ch->addWidget(ui.btnClosePanel);
    // The panel is in no layout, so nothing else would give it a size.
    ui.RzPanel_Ck->adjustSize();
    ui.RzPanel_Ck->hide();
  }

  // Class panel, floating over the page.
  ui.RzPanel_Class = new QFrame(dlg);
  ui.RzPanel_Class->setFrameShape(QFrame::Box);
  ui.RzPanel_Class->setAutoFillBackground(true);
  // The class tree lives in a panel owned by the dialog, not by the first page, and starts hidden.
  // It is built even so, because the wiring and the caller use DBTreeView before the panel is ever
  // shown.
  auto* cv = new QVBoxLayout(ui.RzPanel_Class);
  // The entry dialog's classes are written under its own right (a purchase receipt opens it
  // too); the edit dialog is the goods list's.
  ui.DBTreeView = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, ui.entry ? GoodsDialogRight() : GoodsListRight(),
                                      ui.RzPanel_Class);
  cv->addWidget(ui.DBTreeView);
  auto* cb = new QHBoxLayout;
  ui.btnOperate = MakeButton(QStringLiteral("操作"), ui.RzPanel_Class);
  ui.btnOK = MakeButton(QStringLiteral("确认"), ui.RzPanel_Class);
  ui.btnQuit = MakeButton(QStringLiteral("退出"), ui.RzPanel_Class);
  cb->addWidget(ui.btnOperate);
  cb->addWidget(ui.btnOK);
  cb->addWidget(ui.btnQuit);
  cv->addLayout(cb);
  ui.RzPanel_Class->resize(280, 360);
  ui.RzPanel_Class->hide();

  // Page two.
  auto* v2 = new QVBoxLayout(ui.cxTab2);
  // Builds one titled block of buttons, hint and grid and hands the new widgets back through the
  // pointers given. The stretch of 3 against 2 gives the unit grid more of the page's height than
  // the barcode grid.
  auto group = [&](const QString& title, const QString& hint, QPushButton** add, QPushButton** modi, QPushButton** del,
                   TDataGrid** g, bool units) {
    auto* box = new QGroupBox(title, ui.cxTab2);
    auto* bv = new QVBoxLayout(box);
    auto* bh = new QHBoxLayout;
    *add = MakeButton(QStringLiteral("增加"), box);
    *modi = MakeButton(QStringLiteral("修改"), box);
    *del = MakeButton(QStringLiteral("删除"), box);
    bh->addWidget(*add);
    bh->addWidget(*modi);
    bh->addWidget(*del);
    auto* hl = new QLabel(hint, box);
    hl->setStyleSheet(QStringLiteral("color: #c0392b;"));
    bh->addWidget(hl);
    bh->addStretch();
    bv->addLayout(bh);
    *g = ExtraGrid(box, units);
    bv->addWidget(*g);
    v2->addWidget(box, units ? 3 : 2);
  };
  group(QStringLiteral("辅助单位设置"), QStringLiteral("单位和条码不能重复，否则保存时将自动删除。"), &ui.btnDwAdd, &ui.btnDwModi,
        &ui.btnDwDele, &ui.cxGridDwView, true);
  group(QStringLiteral("一品多码设置"), QStringLiteral("条码不能重复，否则保存时将自动删除。"), &ui.btnTmAdd, &ui.btnTmModi,
        &ui.btnTmDele, &ui.cxGridTmView, false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ui.btnSave = MakeButton(QStringLiteral("保存(F5)"), dlg);
  ui.btnExit = MakeButton(QStringLiteral("退出(Esc)"), dlg);
  buttons->addWidget(ui.btnSave);
  buttons->addWidget(ui.btnExit);
  outer->addLayout(buttons);
  dlg->resize(820, 600);
}

// Refills the four lists from the lookup tables. clear() drops what the boxes show, so this must
// run before ShowGoodsFields, or be followed by setting the values again.
void FillGoodsLists(GoodsFieldsUi& ui) {
  auto fill = [](QComboBox* box, LookupKind k, const QString& first) {
    box->clear();
    if (!first.isEmpty()) box->addItem(first);
    for (const LookupRow& r : LookupRows(k)) box->addItem(r.name);
  };
  fill(ui.comGgxh, LookupKind::Spec, {});
  fill(ui.comColor, LookupKind::Colour, {});
  fill(ui.ComDw, LookupKind::Unit, kNewUnitItem);
  // Without this the first entry, the one that opens the unit list, would stand as chosen. With no
  // selection the text is empty and CheckGoodsInput asks for a unit.
  ui.ComDw->setCurrentIndex(-1);
  // In the edit dialog the shelf list starts with the entry that opens the list dialog. It can be
  // left standing as the current text, so ReadGoodsFields reads it as no shelf.
  fill(ui.comHjxx, LookupKind::Shelf, ui.entry ? QString() : kNewShelfItem);
}

// Fits the commission amount to its type: 0 switches it off and hides the unit, 1 is an amount in
// yuan for each piece, and any other type is a percentage. Whoever loads a stored amount has to
// set it after this call, since clearValue puts it to 0.
void ApplyCommissionType(GoodsFieldsUi& ui, int type, bool clearValue) {
  if (clearValue) ui.tTcbl->setValue(0);
  // The type box is disabled for users without the commission right, and the amount must follow
  // it, or a change of type would open the field to them.
  ui.tTcbl->setEnabled(type != 0 && ui.comTcbl->isEnabled());
  ui.lTcbl->setVisible(type != 0);
  if (type == 0) ui.lTctxt->setText(QStringLiteral("提成金额："));
  else if (type == 1) {
    ui.lTcbl->setText(QStringLiteral("元"));
    ui.lTctxt->setText(QStringLiteral("每件提成："));
  } else {
    ui.lTcbl->setText(QStringLiteral("%"));
    ui.lTctxt->setText(QStringLiteral("提成比例："));
  }
}

// Shows, enables and formats the controls by the session's settings and the user's rights. A
// hidden price field keeps its value and is still read by ReadGoodsFields, so a stored price the
// user may not see goes through an edit unchanged instead of turning into 0.
void ApplyGoodsFieldRules(GoodsFieldsUi& ui) {
  const TSessionState& s = Session();
  ui.tabs->setTabVisible(1, IsTrueText(s.ExtraUnitsEnabled));
  const bool retail = IsTrueText(s.RetailPriceEnabled);
  const bool grade = IsTrueText(s.GradePricesEnabled);
  ui.lLsj->setVisible(retail);
  ui.g_lsj->setVisible(retail);
  ui.lRetailHint->setVisible(retail);
  for (int i = 0; i < 5; ++i) {
    ui.lSjN[i]->setVisible(grade);
    ui.g_sjN[i]->setVisible(grade);
  }
  ui.lGradeHint->setVisible(grade);
  const bool tc = HasRight(QStringLiteral("qtcz"), 19);
  ui.comTcbl->setEnabled(tc);
  // The same rule as in ApplyCommissionType, repeated because the right is only applied to the
  // type box on the line above.
  ui.tTcbl->setEnabled(tc && ui.comTcbl->currentIndex() != 0);
  if (ui.chkTclb) ui.chkTclb->setEnabled(tc);
  const bool labour = IsTrueText(s.LabourCostEnabled);
  ui.lRgf->setVisible(labour);
  ui.g_rgf->setVisible(labour);
  ui.lJj->setVisible(s.CanSeeCostPrice);
  ui.g_jj->setVisible(s.CanSeeCostPrice);
  ui.lSj->setVisible(s.CanSeeSalePrice);
  ui.g_sj->setVisible(s.CanSeeSalePrice);
  // The option ties the purchase price to the sales cost, so it appears only to a user who may see
  // both prices.
  ui.chkGdcbj->setVisible(s.CanSeeCostPrice && s.CanSeeSalePrice);
  const bool shelf = IsTrueText(s.ShelfInfoEnabled);
  ui.lHj->setVisible(shelf);
  ui.comHjxx->setVisible(shelf);
  ui.btnHj->setVisible(shelf);
  // The commission amount is left out on purpose of this list: it has its own four decimals and
  // can be a percentage.
  for (TCurrencyEdit* e : {ui.g_jj, ui.g_sj, ui.g_lsj, ui.g_rgf, ui.g_sjN[0], ui.g_sjN[1], ui.g_sjN[2], ui.g_sjN[3],
                           ui.g_sjN[4]})
    FormatMoneyEdit(*e);
  if (ui.g_kc) FormatQtyEdit(*ui.g_kc);
  for (const char* f : {"g_jj", "g_sj", "g_lsj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
    if (TGridColumn* c = ui.cxGridDwView->columnByField(QString::fromLatin1(f))) FormatMoneyColumn(*c);
  // Used without a null test, so ExtraGrid must go on creating g_lsj and g_sj1 to g_sj5 under
  // these names.
  ui.cxGridDwView->columnByField(QStringLiteral("g_lsj"))->setVisible(retail);
  for (int i = 1; i <= 5; ++i) ui.cxGridDwView->columnByField(QStringLiteral("g_sj%1").arg(i))->setVisible(grade);
}

// Gathers the fields as they stand, without trimming or checking; that is left to CheckGoodsInput.
// pendingCameraPicture is not set here, so a caller that needs it sets it on the result.
GoodsInput ReadGoodsFields(const GoodsFieldsUi& ui) {
  GoodsInput in;
  in.className = ui.gc_name->text();
  in.classSn = ui.classSn;
  in.classKey = ui.classKey;
  in.sn = ui.g_sn->text();
  in.name = ui.g_name->text();
  in.nameAlert = ui.chkAlert->isChecked();
  in.lx = ui.comLx->currentText();
  in.gg = ui.comGgxh->currentText();
  in.color = ui.comColor->currentText();
  in.dw = ui.ComDw->currentText();
  in.hj = ui.comHjxx->currentText() == kNewShelfItem ? QString() : ui.comHjxx->currentText();
  in.sptm = ui.g_sptm->text();
  in.sccs = ui.g_sccs->text();
  in.bz = ui.g_bz->text();
  in.iszp = ui.chkZp->isChecked();
  in.gdcbj = ui.chkGdcbj->isChecked();
  in.tclb = ui.comTcbl->currentIndex();
  // Fifteen significant digits keep the binary tail of a double out of the text:
  // 0.30000000000000004 becomes "0.3". An empty field counts as "0".
  auto num = [](const TCurrencyEdit* e) { return e->isEmpty() ? QStringLiteral("0") : QString::number(e->value(), 'g', 15); };
  in.zdkc = ui.g_zdkc->text();
  in.jj = num(ui.g_jj);
  in.sj = num(ui.g_sj);
  QString* grade[5] = {&in.sj1, &in.sj2, &in.sj3, &in.sj4, &in.sj5};
  for (int i = 0; i < 5; ++i) *grade[i] = num(ui.g_sjN[i]);
  in.lsj = num(ui.g_lsj);
  in.rgf = num(ui.g_rgf);
  in.tc = num(ui.tTcbl);
  // isHidden() is true only for a field that was hidden itself. isVisible() would also be false
  // while the other page is in front, and the opening stock would be lost as 0.
  in.kc = ui.g_kc && !ui.g_kc->isHidden() ? num(ui.g_kc) : QStringLiteral("0");
  in.warehouseSn = ui.comCk ? ui.comCk->currentKey() : QString();
  in.picturePath = ui.tpic->text();
  return in;
}

// The reverse of ReadGoodsFields, except that the name alert, the opening stock with its warehouse
// and the picture are not set here. The lists must be filled already, as the type and the unit are
// looked up in them.
void ShowGoodsFields(GoodsFieldsUi& ui, const GoodsInput& in) {
  ui.gc_name->setText(in.className);
  ui.classSn = in.classSn;
  ui.classKey = in.classKey;
  ui.g_sn->setText(in.sn);
  ui.g_name->setText(in.name);
  // A type that is not in the list falls back to the first entry, and an empty one leaves the box
  // as it is.
  if (!in.lx.isEmpty()) ui.comLx->setCurrentIndex(qMax(0, ui.comLx->findText(in.lx)));
  ui.comGgxh->setCurrentText(in.gg);
  ui.comColor->setCurrentText(in.color);
  // A stored unit that has left the unit list is still the goods' unit.
  if (!in.dw.isEmpty() && ui.ComDw->findText(in.dw) < 0) ui.ComDw->addItem(in.dw);
  // A goods item without a unit gives index -1, so no unit is shown as chosen.
  ui.ComDw->setCurrentIndex(ui.ComDw->findText(in.dw));
  ui.comHjxx->setCurrentText(in.hj);
  ui.g_sptm->setText(in.sptm);
  ui.g_sccs->setText(in.sccs);
  ui.g_bz->setText(in.bz);
  ui.chkZp->setChecked(in.iszp);
  ui.chkGdcbj->setChecked(in.gdcbj);
  ui.g_zdkc->setText(in.zdkc.isEmpty() ? QStringLiteral("0") : in.zdkc);
  auto set = [](TCurrencyEdit* e, const QString& t) { e->setValue(t.toDouble()); };
  set(ui.g_jj, in.jj);
  set(ui.g_sj, in.sj);
  const QString* grade[5] = {&in.sj1, &in.sj2, &in.sj3, &in.sj4, &in.sj5};
  for (int i = 0; i < 5; ++i) set(ui.g_sjN[i], *grade[i]);
  set(ui.g_lsj, in.lsj);
  set(ui.g_rgf, in.rgf);
  ui.comTcbl->setCurrentIndex(in.tclb);
  // Setting the index by code does not raise activated, so the labels and the enabled state have
  // to be set by hand. The amount comes after it, so that a clearing here cannot wipe it.
  ApplyCommissionType(ui, in.tclb);
  set(ui.tTcbl, in.tc);
}

void ShowPicture(GoodsFieldsUi& ui, const QString& path) {
  QPixmap pm;
  if (!path.isEmpty()) {
    QImageReader reader(path);
    // The format is taken from the file's content, so a PNG saved with a .jpg ending still shows.
    reader.setDecideFormatFromContent(true);
    pm = QPixmap::fromImage(reader.read());
  }
  // An empty path, a missing file and an unreadable picture all end here and clear the box.
  // Otherwise the picture is fitted whole into the box: 300 by 120 pixels become 150 by 60.
  if (pm.isNull()) ui.Image_Pic->clear();
  else ui.Image_Pic->setPixmap(pm.scaled(ui.Image_Pic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Reloads both grids. The staged rows are narrowed to the current operator and the work key from
// qw_wkey(), so entries under way elsewhere do not appear; goodsSn is used only when staged is
// false.
void ShowExtraRows(GoodsFieldsUi& ui, bool staged, const QString& goodsSn) {
  TQuery q;
  if (staged) {
    OpenQuery(q, QStringLiteral("select * from tzb_goodsdwtmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' order by id"),
              {Session().CurOperatorName});
    ui.cxGridDwView->setData(q.columns(), q.rows());
    OpenQuery(q, QStringLiteral("select * from tzb_goodstmp where a_name = ? and coalesce(w_key,'')=qw_wkey() and g_sn = '-1' order by id"),
              {Session().CurOperatorName});
    ui.cxGridTmView->setData(q.columns(), q.rows());
  } else {
    OpenQuery(q, QStringLiteral("select * from tzb_goodsdw where g_sn = ? order by id"), {goodsSn});
    ui.cxGridDwView->setData(q.columns(), q.rows());
    OpenQuery(q, QStringLiteral("select * from tzb_goodstm where g_sn = ? order by id"), {goodsSn});
    ui.cxGridTmView->setData(q.columns(), q.rows());
  }
}

// Returns the id of the current row, or of the first shown row when none is current, so a button
// works without a click in the grid first. 0 means the grid shows no row, and the delete handlers
// stop on it.
qint64 FocusedRowId(const TDataGrid* grid) {
  const int r = grid->currentRow();
  if (r < 0) return grid->shownRows().empty() ? 0 : grid->value(grid->shownRows().front(), QStringLiteral("id")).toLongLong();
  return grid->value(r, QStringLiteral("id")).toLongLong();
}

void OpenLookupList(QWidget* owner, GoodsFieldsUi& ui, int kind, const QString& callerTag) {
  // kind is both the index here and the value cast to LookupKind, so this order has to match that
  // enum: 0 unit, 1 colour, 2 specification, 3 shelf. It must lie between 0 and 3.
  QComboBox* target[4] = {ui.ComDw, ui.comColor, ui.comGgxh, ui.comHjxx};
  Session().PickerCaller = callerTag;
  TF_LookupList dlg(LookupKind(kind), target[kind], owner);
  RunModal(&dlg);
  Session().PickerCaller.clear();
}

// The handlers hold ui by reference, so it must live as long as the dialog's connections and the
// grids' callbacks. The actions are copied and may be a temporary of the caller.
void WireGoodsDialog(QDialog* dlg, GoodsFieldsUi& ui, const GoodsDialogActions& a) {
  QObject::connect(ui.btnSave, &QPushButton::clicked, dlg, a.save);
  QObject::connect(ui.btnExit, &QPushButton::clicked, dlg, [dlg] { dlg->reject(); });
  QObject::connect(ui.btnClass, &QPushButton::clicked, dlg, a.showClassPanel);
  QObject::connect(ui.btnOK, &QPushButton::clicked, dlg, a.takeClass);
  QObject::connect(ui.btnQuit, &QPushButton::clicked, dlg, [&ui] { ui.RzPanel_Class->hide(); });
  QObject::connect(ui.btnOperate, &QPushButton::clicked, dlg,
                   [&ui] { ui.DBTreeView->popupMenu(ui.btnOperate->mapToGlobal(QPoint(0, ui.btnOperate->height()))); });
  ui.DBTreeView->onActivated = a.takeClass;
  // activated is raised by the user's choice only, so loading a goods item with setCurrentIndex
  // does not run this and reset its commission amount.
  QObject::connect(ui.comTcbl, qOverload<int>(&QComboBox::activated), dlg,
                   [&ui](int) { ApplyCommissionType(ui, ui.comTcbl->currentIndex()); });
  // The first entry is no unit but a command: choosing it opens the unit list. Until a real unit
  // is taken CheckGoodsInput refuses that text.
  QObject::connect(ui.ComDw, qOverload<int>(&QComboBox::activated), dlg, [&ui, a](int i) {
    if (ui.ComDw->itemText(i) == kNewUnitItem) a.lookup(0);
  });
  QObject::connect(ui.comHjxx, qOverload<int>(&QComboBox::activated), dlg, [&ui, a](int i) {
    if (ui.comHjxx->itemText(i) == kNewShelfItem) a.lookup(3);
  });
  QObject::connect(ui.btnColor, &QPushButton::clicked, dlg, [a] { a.lookup(1); });
  QObject::connect(ui.btnGgxh, &QPushButton::clicked, dlg, [a] { a.lookup(2); });
  QObject::connect(ui.btnHj, &QPushButton::clicked, dlg, [a] { a.lookup(3); });
  // A function, not a text: it is called at each click, so the handlers work with the goods code
  // as it is then and not as it was at wiring time.
  const auto sn = a.goodsSn;
  QObject::connect(ui.btnDwAdd, &QPushButton::clicked, dlg, [dlg, &ui, sn] { ExtraUnitClick(dlg, ui, false, sn()); });
  QObject::connect(ui.btnDwModi, &QPushButton::clicked, dlg, [dlg, &ui, sn] { ExtraUnitClick(dlg, ui, true, sn()); });
  QObject::connect(ui.btnDwDele, &QPushButton::clicked, dlg, [&ui, sn] { ExtraUnitDeleteClick(ui, sn()); });
  QObject::connect(ui.btnTmAdd, &QPushButton::clicked, dlg, [dlg, &ui, sn] { ExtraBarcodeClick(dlg, ui, false, sn()); });
  QObject::connect(ui.btnTmModi, &QPushButton::clicked, dlg, [dlg, &ui, sn] { ExtraBarcodeClick(dlg, ui, true, sn()); });
  QObject::connect(ui.btnTmDele, &QPushButton::clicked, dlg, [&ui, sn] { ExtraBarcodeDeleteClick(ui, sn()); });
  // The row passed in is not used; the edit goes by the grid's current row through FocusedRowId.
  ui.cxGridDwView->onDoubleClick = [dlg, &ui, sn](int) { ExtraUnitClick(dlg, ui, true, sn()); };
  ui.cxGridTmView->onDoubleClick = [dlg, &ui, sn](int) { ExtraBarcodeClick(dlg, ui, true, sn()); };
  ui.PopUpPic->addAction(QStringLiteral("拍照(&X)"), dlg, a.picTake);
  ui.PopUpPic->addAction(QStringLiteral("浏览(&Y)"), dlg, a.picBrowse);
  ui.PopUpPic->addAction(QStringLiteral("清除(&Z)"), dlg, a.picClear);
  ui.btnUpload->setContextMenuPolicy(Qt::CustomContextMenu);
  // The right button opens the picture menu at the mouse, while a normal click runs the caller's
  // upload action.
  QObject::connect(ui.btnUpload, &QWidget::customContextMenuRequested, dlg,
                   [&ui](const QPoint& p) { ui.PopUpPic->popup(ui.btnUpload->mapToGlobal(p)); });
  QObject::connect(ui.btnUpload, &QPushButton::clicked, dlg, a.upload);
}

// Returns true when the key has been dealt with, and the caller must then not pass it on: QDialog
// would answer Enter by pressing its default button, and a scanned barcode could end the dialog.
bool HandleDialogKeys(QDialog* dlg, QKeyEvent* e, const std::function<void()>& save) {
  if (e->key() == Qt::Key_F5) return save(), true;
  if (e->key() == Qt::Key_Escape) return dlg->reject(), true;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter moves on like Tab (barcode scanners end with Enter).
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Sent to the dialog itself, whose normal handling of Tab moves the focus to the next field.
    QCoreApplication::sendEvent(dlg, &tab);
    return true;
  }
  return false;
}

bool BrowsePicture(GoodsFieldsUi& ui) {
  const QString f = ChooseOpenFile(QStringLiteral("选择图片"), QStringLiteral("(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"));
  // A cancelled choice leaves the old path and picture in place.
  if (f.isEmpty()) return false;
  ui.tpic->setText(f);
  ShowPicture(ui, f);
  return true;
}

namespace {
// Gathers what the extra-unit and barcode dialogs need. Unit and main barcode come from the
// controls, so values not yet saved count. The row id is 0 for a new row, and the modes ending in
// 2 stand for the edit dialog.
ExtraRowContext ExtraContext(const GoodsFieldsUi& ui, bool modify, const TDataGrid* grid, const QString& goodsSn) {
  ExtraRowContext c;
  c.mode = ui.entry ? (modify ? StageMode::Modi : StageMode::Add) : (modify ? StageMode::Modi2 : StageMode::Add2);
  c.rowId = modify ? FocusedRowId(grid) : 0;
  c.goodsSn = goodsSn;
  c.baseUnit = ui.ComDw->currentText();
  c.mainBarcode = ui.g_sptm->text().trimmed();
  return c;
}
// Gives "spxxgl_add" or "spxxgl_modi" for the entry dialog and the same with a 2 at the end for
// the edit dialog, so changing a row there yields "spxxgl_modi2".
QString EditModeOf(const GoodsFieldsUi& ui, bool modify) {
  return QStringLiteral("spxxgl_%1%2").arg(modify ? QStringLiteral("modi") : QStringLiteral("add"),
                                           ui.entry ? QString() : QStringLiteral("2"));
}
}  // namespace

void ExtraUnitClick(QDialog* owner, GoodsFieldsUi& ui, bool modify, const QString& goodsSn) {
  // A double click or the modify button on an empty grid has no row to work on.
  if (modify && ui.cxGridDwView->rowCount() == 0) return;
  // Set before the dialog is constructed, so that its constructor can already read it, and cleared
  // once it has closed.
  Session().EditMode = EditModeOf(ui, modify);
  TF_Spxxgl_Dw dlg(ExtraContext(ui, modify, ui.cxGridDwView, goodsSn), ReadGoodsFields(ui), owner);
  RunModal(&dlg);
  Session().EditMode.clear();
  Session().PickerCaller = ui.entry ? QStringLiteral("spxxgl_add") : QStringLiteral("spxxgl_modi");
  // The grids hold copies of the rows, so they are read again however the dialog ended.
  ShowExtraRows(ui, ui.entry, goodsSn);
}

void ExtraUnitDeleteClick(GoodsFieldsUi& ui, const QString& goodsSn) {
  const qint64 id = FocusedRowId(ui.cxGridDwView);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除该辅助单位吗！"))) return;
  // The entry dialog removes a row of its work table, held to the operator's own rows by the added
  // condition. In the edit dialog the row goes by DeleteExtraUnit, which also gets the goods code.
  if (ui.entry) ExecSql(QStringLiteral("delete from tzb_goodsdwtmp where ") + posting::OwnWorkRowById(), {id});
  else DeleteExtraUnit(id, goodsSn);
  ShowExtraRows(ui, ui.entry, goodsSn);
}

void ExtraBarcodeClick(QDialog* owner, GoodsFieldsUi& ui, bool modify, const QString& goodsSn) {
  // The same course as ExtraUnitClick, for the barcode grid; this dialog takes no copy of the
  // goods fields.
  if (modify && ui.cxGridTmView->rowCount() == 0) return;
  Session().EditMode = EditModeOf(ui, modify);
  TF_Spxxgl_Tm dlg(ExtraContext(ui, modify, ui.cxGridTmView, goodsSn), owner);
  RunModal(&dlg);
  Session().EditMode.clear();
  ShowExtraRows(ui, ui.entry, goodsSn);
}

void ExtraBarcodeDeleteClick(GoodsFieldsUi& ui, const QString& goodsSn) {
  const qint64 id = FocusedRowId(ui.cxGridTmView);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除该条码吗！"))) return;
  // Both statements take the row id as their one parameter. In the edit dialog the row leaves the
  // stored table itself, not a work copy, so there is no staged state to drop later.
  ExecSql(ui.entry ? QStringLiteral("delete from tzb_goodstmp where ") + posting::OwnWorkRowById()
                   : QStringLiteral("delete from tzb_goodstm where id = ?"),
          {id});
  ShowExtraRows(ui, ui.entry, goodsSn);
}

void TakeGoodsPhoto(QDialog* owner, GoodsFieldsUi& ui) {
  const QString sn = ui.g_sn->text().trimmed();
  if (sn.isEmpty()) return ShowInfo(QStringLiteral("请选择商品类别！"));
  // An empty file name means that this code cannot name a picture, so the camera dialog is not
  // opened for it.
  if (GoodsPictureFile(sn).isEmpty()) return ShowInfo(UnsafePictureCodeMessage());
  // The goods code goes to the camera dialog through DialogArgument, and the path to show comes
  // back in AuxDialogMode. The path must be read before both are cleared, and an empty one clears
  // the picture box. The path field tpic is not touched.
  Session().DialogArgument = sn;
  TF_Spxxgl_Pic dlg(owner);
  RunModal(&dlg);
  ShowPicture(ui, Session().AuxDialogMode);
  Session().DialogArgument.clear();
  Session().AuxDialogMode.clear();
}
