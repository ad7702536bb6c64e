// "固定资产管理" and its dialogs.
#include "finance/assetforms.h"
#include "platform/datatext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/progdir.h"
#include "base/session.h"
#include "finance/financewidgets.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "masterdata/partnerwidgets.h"
#include "masterdata/pictures.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

namespace {

// The chosen text itself goes into the card's state, and index 0, 在用, is what a new card starts
// with.
const QStringList kStates = {QStringLiteral("在用"), QStringLiteral("借出"), QStringLiteral("报废")};

// Refills the list and moves the selection to its first entry, or to none when the list is empty.
// The earlier choice is not restored, so callers that must keep it save the text first and put it
// back with SelectText, as the fillLists methods do. A non-empty first is placed ahead of the
// items, which the filter boxes use for their entry meaning no restriction.
void FillBox(QComboBox* box, const QStringList& items, const QString& first = {}) {
  const QString keep = box->currentText();
  box->clear();
  if (!first.isEmpty()) box->addItem(first);
  box->addItems(items);
  box->setCurrentIndex(box->count() ? 0 : -1);
  Q_UNUSED(keep);
}

// An editable box accepts values that are not in the parameter list, so a name can be typed in
// without being registered. The edit has to be created by setEditable before lineEdit() is used,
// because a fixed box has none and returns null.
QComboBox* ParamBox(QWidget* owner) {
  auto* b = new QComboBox(owner);
  b->setEditable(true);
  b->lineEdit()->setMaxLength(32);
  return b;
}

// Starts at 0, so a field left untouched already holds a number when the form is read.
TCurrencyEdit* NumberEdit(QWidget* owner, int decimals, int maxLength) {
  auto* e = new TCurrencyEdit(owner);
  e->setDecimalPlaces(decimals);
  e->setMaxLength(maxLength);
  e->setValue(0);
  return e;
}

// Reads the text as it stands in the edit, so a number still being typed already counts in
// recompute. Empty or unreadable text gives 0 and raises no error.
double Typed(const TCurrencyEdit* e) { return e->editText().toDouble(); }

// Captioned fields in rows of two pairs.
class FieldGrid {
public:
  // The layout is created without a parent. The object itself lives on the stack of a dialog
  // constructor, which must hand layout() to the dialog's own layout, and that then takes over
  // ownership.
  explicit FieldGrid(QWidget* owner) : owner_(owner), g_(new QGridLayout) {}
  // A pair takes the grid columns col_ * 3 for the caption and col_ * 3 + 1 for the field, so the
  // left pair sits in 0 and 1 and the right pair in 3 and 4. A wide field spans columns 1 to 4,
  // and extra shares the cell with the field.
  void add(const QString& caption, QWidget* w, QWidget* extra = nullptr, bool wide = false) {
    // A wide field needs a free row. If the left pair is already taken, the row is closed first,
    // or the field would be laid over its neighbour.
    if (wide && col_) next();
    g_->addWidget(new QLabel(caption, owner_), row_, col_ * 3);
    if (extra) {
      auto* h = new QHBoxLayout;
      h->addWidget(w, 1);
      h->addWidget(extra);
      g_->addLayout(h, row_, col_ * 3 + 1, 1, wide ? 4 : 1);
    } else {
      g_->addWidget(w, row_, col_ * 3 + 1, 1, wide ? 4 : 1);
    }
    // After a wide field the row ends at once, and otherwise after the second pair. Three narrow
    // fields in a row therefore land at row 0 left, row 0 right and row 1 left.
    if (wide || ++col_ == 2) next();
  }
  // Also called from outside to leave the right half of a row empty, as the lending form does to
  // bring its two quantities side by side.
  void next() {
    col_ = 0;
    ++row_;
  }
  QGridLayout* layout() const { return g_; }

private:
  QWidget* owner_;
  QGridLayout* g_;
  int row_ = 0, col_ = 0;
};

// Push buttons in a QDialog are auto-default, so without switching this off Enter in a field could
// press the dots button and open a list.
QPushButton* DotsButton(QWidget* owner, const std::function<void()>& click) {
  auto* b = new QPushButton(QStringLiteral("..."), owner);
  b->setFixedWidth(28);
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, owner, click);
  return b;
}

// Opens the parameter list of a kind, then lets the caller refill its lists.
void EditParams(QWidget* owner, int kind, const QString& caller, const std::function<void()>& refill) {
  // The kind and the calling form stand in the session while the list is open and are cleared
  // after it, so that a later dialog does not find old values there. The dialog itself gets the
  // kind through its constructor.
  Session().DialogReturnCode = QString::number(kind);
  Session().PickerCaller = caller;
  TAssetListDialog d(kind, owner);
  RunModal(&d);
  Session().DialogReturnCode.clear();
  Session().PickerCaller.clear();
  // Runs however the list was closed, because that dialog writes additions, renames and deletions
  // at once and has no save step that could be cancelled.
  refill();
}

// A text missing from the list, such as a keeper whose parameter was deleted, is still shown in an
// editable box and so survives the next save. A fixed box can't show it and is left without a
// selection. The match is exact and case-sensitive.
void SelectText(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  if (i >= 0)
    box->setCurrentIndex(i);
  else if (box->isEditable())
    box->setEditText(text);
  else
    box->setCurrentIndex(-1);
}

// The stretch pushes the two buttons to the right. Dialogs using this bar also install an F5Filter
// with the same save function, so that key and button do the same.
void SaveBar(QVBoxLayout* v, QDialog* d, const QString& save, const std::function<void()>& onSave) {
  auto* b = new QHBoxLayout;
  b->addStretch();
  AddBarButton(b, d, save, onSave);
  AddBarButton(b, d, QStringLiteral("退出(Esc)"), [d] { d->reject(); });
  v->addLayout(b);
}

// F5 saves on the dialogs of this window.
class F5Filter : public QObject {
public:
  // The dialog is the parent and deletes the filter, which is why callers create it with new and
  // keep no pointer. Key presses that a focused field ignores travel up to the dialog and are seen
  // here.
  F5Filter(QDialog* d, std::function<void()> save) : QObject(d), save_(std::move(save)) { d->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
      save_();
      // Returning true ends the handling of the key, while other events pass on to the dialog
      // unchanged.
      return true;
    }
    return false;
  }

private:
  std::function<void()> save_;
};

// Builds a list from pairs of field name and UTF-8 caption. Fields named in qty or money get the
// matching format and a sum in the footer, and the rest stay plain text. The column order is the
// order of cols, and some callers address columns by that position.
TDataGrid* ListGrid(QWidget* owner, const QList<QPair<const char*, const char*>>& cols, const QStringList& qty,
                    const QStringList& money) {
  auto* g = new TDataGrid(owner);
  bool first = true;
  for (const auto& c : cols) {
    // Short values get 58 pixels and other columns 72, while the first column has 100 because its
    // footer carries the record count.
    static const QStringList narrow = {"zc_synx", "zc_ns", "zc_ys", "zc_czlv", "zc_zt", "zc_dw", "jy_sl", "bf_sl"};
    const int width = first ? 100 : narrow.contains(QLatin1String(c.first)) ? 58 : 72;
    TGridColumn& col = g->addColumn(QLatin1String(c.first), QString::fromUtf8(c.second), width);
    if (first) {
      col.summary().setKind(SummaryKind::Count);
      col.summary().setPrefix(QStringLiteral("记录数："));
      first = false;
    }
    // Quantity is tested first, so a field named in both lists would be formatted as a quantity.
    if (qty.contains(QLatin1String(c.first))) {
      FormatQtyColumn(col);
      col.summary().setKind(SummaryKind::Sum);
      FormatQtySummary(col.summary());
    } else if (money.contains(QLatin1String(c.first))) {
      FormatMoneyColumn(col);
      col.summary().setKind(SummaryKind::Sum);
      FormatMoneySummary(col.summary());
    }
  }
  g->setAutoColumnWidth(false);
  g->setFooterVisible(true);
  return g;
}

}  // namespace

// ============================================================ categories and parameters

TAssetListDialog::TAssetListDialog(int kind, QWidget* owner) : QDialog(owner), kind_(kind) {
  // Serves two tables: kind 0 edits the asset categories, and a kind from 1 to 5 edits one type of
  // parameter, which can then be switched in the box above the list.
  setWindowTitle(kind == 0 ? QStringLiteral("固定资产类别") : QStringLiteral("固定资产参数管理"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  AddBarButton(bar, this, QStringLiteral("导出"), [this] {
    if (grid->rowCount()) ExportListGrid(*grid);
  });
  AddBarButton(bar, this, QStringLiteral("退出"), [this] { reject(); });
  bar->addStretch();
  v->addLayout(bar);
  if (kind != 0) {
    auto* row = new QHBoxLayout;
    comCs = AddLabeledCombo(row, this, QStringLiteral("参数类型："));
    // The order is fixed: row number plus one is the kind stored in gs_flag, so 使用人 in row 2
    // stands for kind 3. Inserting an entry in the middle would show parameters under the wrong
    // type.
    comCs->addItems({QStringLiteral("使用部门"), QStringLiteral("保管人"), QStringLiteral("使用人"), QStringLiteral("计量单位"),
                     QStringLiteral("审核人")});
    // Selected before the signal is connected, because the handler calls reload and the grid does
    // not exist yet at this point.
    comCs->setCurrentIndex(std::clamp(kind, 1, 5) - 1);
    connect(comCs, &QComboBox::currentIndexChanged, this, [this](int i) {
      kind_ = i + 1;
      reload();
    });
    row->addStretch();
    v->addLayout(row);
  }
  grid = new TDataGrid(this);
  const QString sn = kind == 0 ? QStringLiteral("lb_sn") : QStringLiteral("gs_sn");
  const QString name = kind == 0 ? QStringLiteral("lb_name") : QStringLiteral("gs_name");
  TGridColumn& c = grid->addColumn(sn, kind == 0 ? QStringLiteral("类别编号") : QStringLiteral("参数编号"), 100);
  // The number is fixed after creation, and the name is the one column that can be edited in the
  // grid.
  c.setReadOnly(true);
  c.summary().setKind(SummaryKind::Count);
  c.summary().setPrefix(QStringLiteral("记录数："));
  grid->addColumn(name, kind == 0 ? QStringLiteral("类别名称") : QStringLiteral("参数名称"), 200).setMaxLength(32);
  grid->setFooterVisible(true);
  // There is no save button: a changed name is written as soon as the cell is edited, found by the
  // id of its row. kind_ is read at that moment, since the box may have switched to another type
  // after the dialog was opened.
  grid->onCellEdited = [this, name](int row, const QString& field, const QVariant& value) {
    if (field != name) return;
    const qint64 id = grid->value(row, QStringLiteral("id")).toLongLong();
    if (kind_ == 0)
      RenameAssetCategory(id, value.toString());
    else
      RenameAssetParam(id, value.toString());
  };
  v->addWidget(grid);
  resize(420, 420);
  ApplyFormFont(this);
  reload();
}

// Ordering by id keeps new entries at the end of the list, which btnAddClick counts on.
void TAssetListDialog::reload() {
  if (kind_ == 0)
    ShowStatement(grid, QStringLiteral("select id,lb_sn,lb_name from tzb_gdzclb order by id"), {});
  else
    ShowStatement(grid, QStringLiteral("select id,gs_sn,gs_name from tzb_gdzccs where gs_flag=? order by id"),
                  {QString::number(kind_)});
}

void TAssetListDialog::btnAddClick() {
  if (kind_ == 0)
    AddAssetCategory();
  else
    AddAssetParam(kind_);
  reload();
  // The new entry is expected in the last row, because reload sorts by id. Focus goes there so
  // that its name can be typed in directly.
  grid->setCurrentRow(grid->rowCount() - 1);
}

void TAssetListDialog::btnDeleClick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  const qint64 id = grid->value(row, QStringLiteral("id")).toLongLong();
  // The refusal text is worked out before the question is asked, and the deletion itself is passed
  // as a function for ConfirmDelete to run. The list is read again only when it reports that the
  // deletion was done.
  const bool done =
      kind_ == 0 ? ConfirmDelete(AssetCategoryDeleteRefusal(id), QStringLiteral("您确定要删除当前选中的类别吗！"),
                                 [id] { DeleteAssetCategory(id); })
                 : ConfirmDelete(AssetParamDeleteRefusal(id), QStringLiteral("您确定要删除当前选中的参数吗！"),
                                 [id] { DeleteAssetParam(id); });
  if (done) reload();
}

// ============================================================ asset card

TF_Gdzc_Sele::TF_Gdzc_Sele(qint64 id, QWidget* owner) : QDialog(owner), id_(id) {
  // One form for both uses: with id_ 0 the constructor stops after setting the defaults, and
  // otherwise it goes on to load the stored card. Fields come first, then the signals and lists,
  // and the values last, because selecting a value needs a filled list.
  setWindowTitle(QStringLiteral("资产登记"));
  FieldGrid f(this);
  auto edit = [this](int len) {
    auto* e = new QLineEdit(this);
    e->setMaxLength(len);
    return e;
  };
  zc_bh = edit(32);
  f.add(QStringLiteral("资产编号："), zc_bh);
  zc_mc = edit(64);
  f.add(QStringLiteral("资产名称："), zc_mc);
  zc_ggxh = edit(32);
  f.add(QStringLiteral("资产型号："), zc_ggxh);
  comDw = ParamBox(this);
  f.add(QStringLiteral("计量单位："), comDw, DotsButton(this, [this] { EditParams(this, kAssetUnit, "gdzc_sele", [this] { fillLists(); }); }));
  tgzrq = new TDateEdit(this);
  tgzrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  f.add(QStringLiteral("购置日期："), tgzrq);
  comXz = new QComboBox(this);
  comXz->addItems(kStates);
  f.add(QStringLiteral("现状："), comXz);
  comLb = new QComboBox(this);
  f.add(QStringLiteral("资产类别："), comLb, DotsButton(this, [this] {
          TAssetListDialog d(0, this);
          RunModal(&d);
          FillBox(comLb, AssetCategoryNames());
        }));
  zc_dj = NumberEdit(this, 2, 9);
  f.add(QStringLiteral("单价："), zc_dj);
  zc_sl = NumberEdit(this, 2, 7);
  f.add(QStringLiteral("资产数量："), zc_sl);
  zc_je = NumberEdit(this, 2, 12);
  // Not editable, since recompute derives it from the other fields. The salvage value below is
  // handled the same way.
  zc_je->setEnabled(false);
  f.add(QStringLiteral("资产原值："), zc_je);
  comDept = ParamBox(this);
  f.add(QStringLiteral("使用部门："), comDept, DotsButton(this, [this] { EditParams(this, kAssetDept, "gdzc_sele", [this] { fillLists(); }); }));
  comBgr = ParamBox(this);
  f.add(QStringLiteral("保管人："), comBgr, DotsButton(this, [this] { EditParams(this, kAssetKeeper, "gdzc_sele", [this] { fillLists(); }); }));
  comSyr = ParamBox(this);
  f.add(QStringLiteral("使用人："), comSyr, DotsButton(this, [this] { EditParams(this, kAssetUser, "gdzc_sele", [this] { fillLists(); }); }));
  comZjfs = new QComboBox(this);
  // The position in this list is what the card stores as its method, so the names have to keep
  // their order.
  comZjfs->addItems(AssetMethodNames());
  f.add(QStringLiteral("折旧方式："), comZjfs);
  zc_sccs = edit(64);
  f.add(QStringLiteral("生产厂家："), zc_sccs);
  zc_czlv = NumberEdit(this, 2, 9);
  f.add(QStringLiteral("残值率(%)："), zc_czlv);
  zc_czje = NumberEdit(this, 2, 12);
  zc_czje->setEnabled(false);
  f.add(QStringLiteral("资产残值："), zc_czje);
  // Whole years without decimals, which is why card() can turn the value into an int without
  // losing anything.
  zc_synx = NumberEdit(this, 0, 3);
  f.add(QStringLiteral("使用年限："), zc_synx);
  zc_cfdd = edit(64);
  f.add(QStringLiteral("存放地点："), zc_cfdd);
  zc_tm = edit(32);
  f.add(QStringLiteral("资产条码："), zc_tm);
  zc_ms = edit(200);
  f.add(QStringLiteral("资产描述："), zc_ms, nullptr, true);
  zc_bz = edit(200);
  f.add(QStringLiteral("备注："), zc_bz, nullptr, true);
  zc_note = edit(200);
  f.add(QStringLiteral("附加说明："), zc_note, nullptr, true);
  tpath = new QLineEdit(this);
  // A path gets in here through the file chooser and not by typing. A filled field tells
  // btnSaveClick that a new attachment has to be copied.
  tpath->setReadOnly(true);
  fjname = new QLabel(this);
  // File names come from users, so plain text keeps a name that looks like markup from being
  // rendered as such.
  fjname->setTextFormat(Qt::PlainText);
  // The stored attachment opens with a click, through the attachment rule.
  OnLabelClicked(fjname, [this] {
    // storedFj_ is read when the label is clicked, not when the handler is built, so the value
    // loaded further down is the one used.
    if (const QString p = AssetAttachmentPath(storedFj_); !p.isEmpty()) OpenAttachment(p);
  });
  chkDeleFj = new QCheckBox(QStringLiteral("删除附件"), this);
  auto* fjBox = new QWidget(this);
  auto* fh = new QHBoxLayout(fjBox);
  fh->setContentsMargins(0, 0, 0, 0);
  fh->addWidget(tpath, 1);
  fh->addWidget(DotsButton(this, [this] {
    const QString p = ChooseOpenFile(QStringLiteral("文档附件"), QStringLiteral("(*.*)|*.*"));
    if (!p.isEmpty()) tpath->setText(p);
  }));
  fh->addWidget(fjname);
  fh->addWidget(chkDeleFj);
  f.add(QStringLiteral("文档附件："), fjBox, nullptr, true);
  tpic = new QLineEdit(this);
  tpic->setReadOnly(true);
  chkDelePic = new QCheckBox(QStringLiteral("删除图片"), this);
  Image_Pic = new QLabel(this);
  Image_Pic->setFixedSize(96, 72);
  Image_Pic->setScaledContents(true);
  auto* picBox = new QWidget(this);
  auto* ph = new QHBoxLayout(picBox);
  ph->setContentsMargins(0, 0, 0, 0);
  ph->addWidget(tpic, 1);
  auto* btnSelePic = new QPushButton(QStringLiteral("选择"), this);
  btnSelePic->setAutoDefault(false);
  // The preview shows the chosen picture at once, but the file is copied in btnSaveClick, so
  // leaving the dialog changes nothing on disk.
  connect(btnSelePic, &QPushButton::clicked, this, [this] {
    const QString p = ChooseOpenFile(QStringLiteral("资产图片"), QStringLiteral("(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"));
    if (p.isEmpty()) return;
    tpic->setText(p);
    Image_Pic->setPixmap(QPixmap(p));
  });
  ph->addWidget(btnSelePic);
  ph->addWidget(chkDelePic);
  ph->addWidget(Image_Pic);
  f.add(QStringLiteral("资产图片："), picBox, nullptr, true);

  auto* v = new QVBoxLayout(this);
  v->addLayout(f.layout());
  auto* hint = new QLabel(QStringLiteral("资产编号一旦输入就不能修改，请保证输入准确。"), this);
  hint->setStyleSheet(QStringLiteral("color: red"));
  v->addWidget(hint);
  SaveBar(v, this, QStringLiteral("保存(F5)"), [this] { btnSaveClick(); });
  new F5Filter(this, [this] { btnSaveClick(); });
  // recompute writes to zc_je and zc_czje, which are not in this list, so its own changes don't
  // call it again.
  for (TCurrencyEdit* e : {zc_dj, zc_sl, zc_czlv, zc_synx}) connect(e, &QLineEdit::textChanged, this, [this] { recompute(); });

  ApplyFormFont(this);
  fillLists();
  // The delete boxes and the attachment name stay hidden unless a stored file turns up below. A
  // hidden box is unticked, so btnSaveClick takes it as nothing to delete.
  chkDeleFj->setVisible(false);
  chkDelePic->setVisible(false);
  fjname->setVisible(false);
  if (!id_) {
    // card() copies its stored values from loaded_, so a new card has to start from an empty one.
    loaded_ = {};
    comXz->setCurrentIndex(0);
    comZjfs->setCurrentIndex(0);
    tgzrq->setDate(QDate::currentDate());
    // Suggested values for a new card: one piece, a salvage rate of 5 percent and a life of 5
    // years.
    zc_sl->setValue(1);
    zc_czlv->setValue(5);
    zc_synx->setValue(5);
    recompute();
    return;
  }
  const TAssetCard c = StoredAssetCard(id_);
  loaded_ = c;
  // The serial names the card's picture file. zc_fj holds the stored name of the attachment, while
  // zc_fjname, read further down, is the name shown to the user.
  serial_ = QueryScalar(QStringLiteral("select zc_sn from tzb_gdzc where id=?"), {id_});
  storedFj_ = QueryScalar(QStringLiteral("select coalesce(zc_fj,'') from tzb_gdzc where id=?"), {id_});
  zc_bh->setText(c.number);
  // The number can't change once stored. Record dialogs look the card up by this number, so a new
  // one would cut the card off from them.
  zc_bh->setEnabled(false);
  zc_mc->setText(c.name);
  zc_ggxh->setText(c.model);
  // A purchase date that is missing or not valid is shown as today.
  tgzrq->setDate(c.purchased.isValid() ? c.purchased : QDate::currentDate());
  zc_cfdd->setText(c.location);
  zc_sccs->setText(c.maker);
  // Through SelectText these editable boxes also show values that have since been removed from the
  // parameter lists.
  SelectText(comBgr, c.keeper);
  SelectText(comSyr, c.user);
  SelectText(comDw, c.unit);
  SelectText(comDept, c.dept);
  SelectText(comLb, c.category);
  SelectText(comXz, c.state);
  comZjfs->setCurrentIndex(c.method);
  zc_ms->setText(c.description);
  zc_bz->setText(c.remark);
  zc_note->setText(c.note);
  zc_tm->setText(c.barcode);
  zc_sl->setValue(c.quantity);
  zc_dj->setValue(c.price);
  zc_czlv->setValue(c.salvageRate);
  zc_synx->setValue(c.life);
  // The signals already ran recompute while the fields were being filled one by one; this last
  // call gives the amounts for the complete card.
  recompute();
  const QString fj = QueryScalar(QStringLiteral("select coalesce(zc_fjname,'') from tzb_gdzc where id=?"), {id_});
  fjname->setText(fj);
  fjname->setVisible(!fj.isEmpty());
  chkDeleFj->setVisible(!fj.isEmpty());
  const QString pic = AssetPicturePath(serial_);
  // The database is not asked about the picture: it counts as present when its file exists, and
  // only then can it be ticked for deletion.
  if (!pic.isEmpty() && QFile::exists(pic)) {
    Image_Pic->setPixmap(QPixmap(pic));
    chkDelePic->setVisible(true);
  }
}

void TF_Gdzc_Sele::fillLists() {
  // Categories are loaded once. Filling them again would move the choice back to the first entry,
  // and the button beside the box has its own refill.
  if (!comLb->count()) FillBox(comLb, AssetCategoryNames());
  // The texts are saved before FillBox moves the boxes to their first entries. On the first call
  // they are empty, so the boxes start on the first parameter; after a parameter list was edited,
  // the user's choice or typed text comes back.
  const QString d = comDept->currentText(), b = comBgr->currentText(), s = comSyr->currentText(), u = comDw->currentText();
  FillBox(comDept, AssetParamValues(kAssetDept));
  FillBox(comBgr, AssetParamValues(kAssetKeeper));
  FillBox(comSyr, AssetParamValues(kAssetUser));
  FillBox(comDw, AssetParamValues(kAssetUnit));
  if (!d.isEmpty()) SelectText(comDept, d);
  if (!b.isEmpty()) SelectText(comBgr, b);
  if (!s.isEmpty()) SelectText(comSyr, s);
  if (!u.isEmpty()) SelectText(comDw, u);
}

void TF_Gdzc_Sele::recompute() {
  // Uses the same card that btnSaveClick will store, so the amounts on screen follow the same
  // rules as the saved ones.
  const TAssetCard c = card();
  zc_je->setValue(c.cost());
  zc_czje->setValue(c.salvage());
}

// Collects the form into a card without changing anything, for both the live amounts and the save.
// Numbers are read through Typed, so an empty field counts as 0.
TAssetCard TF_Gdzc_Sele::card() const {
  TAssetCard c;
  c.number = zc_bh->text();
  c.name = zc_mc->text();
  c.model = zc_ggxh->text();
  c.category = comLb->currentText();
  c.unit = comDw->currentText();
  c.dept = comDept->currentText();
  c.keeper = comBgr->currentText();
  c.user = comSyr->currentText();
  c.location = zc_cfdd->text();
  c.maker = zc_sccs->text();
  c.state = comXz->currentText();
  c.description = zc_ms->text();
  c.remark = zc_bz->text();
  c.note = zc_note->text();
  c.barcode = zc_tm->text();
  c.quantity = Typed(zc_sl);
  c.price = Typed(zc_dj);
  c.salvageRate = Typed(zc_czlv);
  c.life = int(Typed(zc_synx));
  // With nothing selected the index is -1, which becomes 0, the first method.
  c.method = std::max(comZjfs->currentIndex(), 0);
  c.purchased = tgzrq->date();
  // These values have no field on the form. They are carried over from the loaded card so that
  // checking and saving can compare the input with what was stored; for a new card they are the
  // defaults.
  c.stored = loaded_.stored;
  c.otherUnits = loaded_.otherUnits;
  c.storedValue = loaded_.storedValue;
  c.storedPrice = loaded_.storedPrice;
  c.storedQuantity = loaded_.storedQuantity;
  return c;
}

void TF_Gdzc_Sele::btnSaveClick() {
  const TAssetCard c = card();
  // Refusals come before anything is copied, so a refused save leaves no stray file.
  if (const QString r = CheckAssetCard(c, id_); !r.isEmpty()) return ShowInfo(r);
  TAssetAttachment att;
  // The delete box wins: when it is ticked, a newly chosen file is ignored and not copied.
  const bool dropFj = chkDeleFj->isChecked();
  if (!dropFj && !tpath->text().trimmed().isEmpty()) {
    QString error;
    // The file is copied before the card is written, because the card has to record the stored
    // name. If the copy fails, the reason is shown and the card stays unsaved.
    att.stored = StoreAssetAttachment(tpath->text(), QDateTime::currentDateTime(), &error);
    if (att.stored.isEmpty()) return ShowInfo(error);
    // The user's own file name is kept for display, without its folder and cut to 128 characters.
    att.chosenName = QFileInfo(tpath->text().trimmed()).fileName().left(128);
  }
  const bool ok = SaveShowingErrors([&] {
    if (id_) {
      // The third argument is true when the attachment has to change: either the delete box is
      // ticked and att is empty, or a new file was copied. In other cases it is false and the
      // stored attachment is left as it is.
      ModifyAssetCard(id_, c, dropFj || !att.stored.isEmpty(), att);
    } else {
      id_ = AddAssetCard(c, att);
      // A new card gets its serial when it is added, so it is read back here; the picture below
      // can't be named without it.
      serial_ = QueryScalar(QStringLiteral("select zc_sn from tzb_gdzc where id=?"), {id_});
    }
  });
  if (!ok) {
    // The card was not written, so the copy made above belongs to nothing and is removed again.
    // The dialog stays open with its input.
    if (!att.stored.isEmpty()) QFile::remove(AssetAttachmentPath(att.stored));
    return;
  }
  // The old file goes after the database has accepted the change. Removed earlier, a failed save
  // would leave the card pointing to a file that is gone.
  if (dropFj && !storedFj_.isEmpty()) {
    if (const QString p = AssetAttachmentPath(storedFj_); !p.isEmpty()) QFile::remove(p);
  }
  const QString pic = AssetPicturePath(serial_);
  // Pictures come last because their file name depends on serial_, which a new card has only by
  // now. As with the attachment, the delete box wins over a newly chosen file.
  if (chkDelePic->isChecked()) {
    if (!pic.isEmpty()) QFile::remove(pic);
  } else if (!tpic->text().trimmed().isEmpty() && !pic.isEmpty()) {
    // A failed picture copy is reported, but the dialog still closes, since the card itself is
    // already stored.
    SaveShowingErrors([&] { SavePic(tpic->text().trimmed(), AssetPictureName(serial_)); });
  }
  accept();
}

// ============================================================ one text

TAssetTextDialog::TAssetTextDialog(const QString& mode, QWidget* owner) : QDialog(owner), mode_(mode) {
  // The mode picks the wording and the length: copy asks for a new asset number, cfdd for a
  // location, and other values for a keeper.
  const bool copy = mode == QLatin1String("copy"), place = mode == QLatin1String("cfdd");
  setWindowTitle(copy ? QStringLiteral("新的资产编号") : place ? QStringLiteral("存放地点设置") : QStringLiteral("保管责任人设置"));
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(copy ? QStringLiteral("新的资产编号：") : place ? QStringLiteral("存放地点名称：") : QStringLiteral("新责任人姓名："), this));
  tname = new QLineEdit(this);
  // The limits match the fields of the asset card: 32 characters for number and keeper, 64 for the
  // location.
  tname->setMaxLength(copy ? 32 : place ? 64 : 32);
  FilterKeyEdit(tname);
  row->addWidget(tname);
  v->addLayout(row);
  SaveBar(v, this, QStringLiteral("保存(F5)"), [this] { btnSaveClick(); });
  new F5Filter(this, [this] { btnSaveClick(); });
  ApplyFormFont(this);
}

void TAssetTextDialog::btnSaveClick() {
  const QString t = tname->text().trimmed();
  if (t.isEmpty()) {
    ShowInfo(mode_ == QLatin1String("copy")   ? QStringLiteral("资产编号必须填写！")
             : mode_ == QLatin1String("cfdd") ? QStringLiteral("存放地点名称必须填写")
                                              : QStringLiteral("新责任人姓名必须填写"));
    return;
  }
  // onSave lets the caller do its work while the dialog is open. If it returns false, the dialog
  // stays with the typed text so that it can be corrected. Callers that set no onSave read value
  // after the dialog was accepted.
  if (onSave && !onSave(t)) return;
  value = t;
  accept();
}

// ============================================================ records

TAssetRecordDialog::TAssetRecordDialog(int kind, const QString& assetNumber, qint64 recordId, QWidget* owner)
    : QDialog(owner), kind_(kind), number_(assetNumber), recordId_(recordId) {
  // Kind 2 is a change, 3 a lending and 4 a disposal. A recordId_ of 0 adds a record to the asset
  // with number_, and any other value edits that record.
  setWindowTitle(kind == 2 ? QStringLiteral("固定资产变更记录")
                 : kind == 3 ? QStringLiteral("固定资产借用记录")
                             : QStringLiteral("固定资产报废记录"));
  auto* v = new QVBoxLayout(this);
  // The card as it stands.
  auto* panel = new QGroupBox(kind == 2 ? QStringLiteral("变更前信息：") : QStringLiteral("资产信息："), this);
  auto* pg = new QGridLayout(panel);
  TQuery card;
  // The card is found by its number, taking the lowest id if there are several. When there is
  // none, the panel shows its captions with empty values.
  OpenQuery(card, QStringLiteral("select * from tzb_gdzc where zc_bh=? order by id limit 1"), {number_});
  const struct {
    const char* caption;
    const char* field;
  } shown[] = {{"资产编号：", "zc_bh"},  {"资产名称：", "zc_mc"}, {"资产类别：", "zc_lx"}, {"生产厂家：", "zc_sccs"},
               {"保管人：", "zc_bgr"},   {"使用人：", "zc_syr"}, {"资产现状：", "zc_zt"}, {"资产数量：", "zc_zsl"},
               {"资产原值：", "zc_je"},  {"购置日期：", "zc_rq"}, {"资产残值：", "zc_czje"}, {"折旧方式：", "zc_zjtxt"},
               {"存放地点：", "zc_cfdd"}, {"保管部门：", "zc_bm"}};
  int i = 0;
  for (const auto& s : shown) {
    QString text = card.eof() ? QString() : card.text(QLatin1String(s.field));
    // The quantity and the two amounts are formatted as in the lists, and the other fields are
    // shown as stored.
    if (!card.eof() && (QLatin1String(s.field) == QLatin1String("zc_zsl")))
      text = QtyText(card.num(QLatin1String(s.field)));
    else if (!card.eof() && (QLatin1String(s.field) == QLatin1String("zc_je") || QLatin1String(s.field) == QLatin1String("zc_czje")))
      text = MoneyText(card.num(QLatin1String(s.field)));
    // Two pairs per row: entry 5 goes to row 5 / 2 = 2 with its caption in column 2 and its value
    // in column 3.
    pg->addWidget(new QLabel(QString::fromUtf8(s.caption), panel), i / 2, (i % 2) * 2);
    pg->addWidget(new QLabel(text, panel), i / 2, (i % 2) * 2 + 1);
    ++i;
  }
  v->addWidget(panel);

  FieldGrid f(this);
  trq = new TDateEdit(this);
  trq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  trq->setDate(QDate::currentDate());
  const QString caller = kind == 2 ? QStringLiteral("gdzcbg_sele") : QStringLiteral("gdzcjy_sele");
  // Creates a parameter box, stores it in the given member and adds it with its dots button. The
  // kind and the caller are captured by value, because the click comes long after this constructor
  // has ended.
  auto param = [&](QComboBox** box, int k, const QString& caption) {
    *box = ParamBox(this);
    f.add(caption, *box, DotsButton(this, [this, k, caller] { EditParams(this, k, caller, [this] { fillLists(); }); }));
  };
  // Quantity, date and memo are shared by the three kinds and are created before the branches,
  // which then place them under their own captions.
  tsl = NumberEdit(this, 2, 7);
  tsl->setValue(1);
  memo = new QPlainTextEdit(this);
  memo->setFixedHeight(60);
  if (kind == 2) {
    f.add(QStringLiteral("变更日期："), trq);
    comXz = new QComboBox(this);
    comXz->addItems(kStates);
    comXz->setEnabled(false);
    f.add(QStringLiteral("现状："), comXz);
    param(&comDept, kAssetDept, QStringLiteral("保管部门："));
    // The same members carry different roles: comSyr is the applicant of a change and the borrower
    // of a lending, and comShr approves in both.
    param(&comBgr, kAssetKeeper, QStringLiteral("保管人："));
    param(&comSyr, kAssetUser, QStringLiteral("申请人："));
    param(&comShr, kAssetApprover, QStringLiteral("审核人："));
    f.add(QStringLiteral("资产数量："), tsl);
    bg_hje = NumberEdit(this, 2, 9);
    f.add(QStringLiteral("资产原值："), bg_hje);
    bg_hcfdd = new QLineEdit(this);
    bg_hcfdd->setMaxLength(32);
    f.add(QStringLiteral("存放地点："), bg_hcfdd, nullptr, true);
    f.add(QStringLiteral("变更原因："), memo, nullptr, true);
    bg_qtxx = new QPlainTextEdit(this);
    bg_qtxx->setFixedHeight(48);
    f.add(QStringLiteral("其他信息："), bg_qtxx, nullptr, true);
    bg_note = new QPlainTextEdit(this);
    bg_note->setFixedHeight(48);
    f.add(QStringLiteral("备注："), bg_note, nullptr, true);
  } else if (kind == 3) {
    f.add(QStringLiteral("借用日期："), trq);
    tnghrq = new TDateEdit(this);
    tnghrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Ten days from today is suggested as the return date.
    tnghrq->setDate(QDate::currentDate().addDays(10));
    f.add(QStringLiteral("拟还日期："), tnghrq);
    param(&comDept, kAssetDept, QStringLiteral("借用部门："));
    param(&comSyr, kAssetUser, QStringLiteral("借用人："));
    param(&comShr, kAssetApprover, QStringLiteral("批准人："));
    f.next();
    f.add(QStringLiteral("借用数量："), tsl);
    tsl2 = NumberEdit(this, 2, 12);
    // Shows how many pieces are available and can't be edited. It is filled at the end of the
    // constructor, when the record is known.
    tsl2->setEnabled(false);
    f.add(QStringLiteral("当前可借数量："), tsl2);
    f.add(QStringLiteral("备注："), memo, nullptr, true);
  } else {
    f.add(QStringLiteral("减少日期："), trq);
    comXz = new QComboBox(this);
    comXz->addItems({QStringLiteral("报废"), QStringLiteral("出售")});
    f.add(QStringLiteral("减少方式："), comXz);
    f.add(QStringLiteral("减少数量："), tsl);
    tsl2 = NumberEdit(this, 2, 12);
    tsl2->setEnabled(false);
    f.add(QStringLiteral("当前可操作数量："), tsl2);
    f.add(QStringLiteral("减少原因："), memo, nullptr, true);
  }
  v->addLayout(f.layout());
  SaveBar(v, this, QStringLiteral("保存(F5)"), [this] { btnSaveClick(); });
  new F5Filter(this, [this] { btnSaveClick(); });
  ApplyFormFont(this);
  // The lists have to be filled before the record's values are selected, so that SelectText can
  // find them there.
  fillLists();

  if (kind == 2 && recordId_) {
    // The second argument would return the asset number, which is already known here as number_.
    const TAssetChange c = StoredAssetChange(recordId_, nullptr);
    if (c.date.isValid()) trq->setDate(c.date);
    SelectText(comDept, c.dept);
    SelectText(comBgr, c.keeper);
    SelectText(comSyr, c.applicant);
    SelectText(comShr, c.approver);
    tsl->setValue(c.quantity);
    bg_hje->setValue(c.value);
    bg_hcfdd->setText(c.location);
    memo->setPlainText(c.reason);
    bg_qtxx->setPlainText(c.other);
    bg_note->setPlainText(c.note);
  } else if (kind == 3) {
    if (recordId_) {
      const TAssetLending l = StoredAssetLending(recordId_, nullptr);
      if (l.date.isValid()) trq->setDate(l.date);
      tnghrq->setDate(l.plannedReturn.isValid() ? l.plannedReturn : QDate::currentDate());
      SelectText(comDept, l.dept);
      SelectText(comSyr, l.borrower);
      SelectText(comShr, l.approver);
      tsl->setValue(l.quantity);
      memo->setPlainText(l.note);
    }
    // The record's own id goes along, 0 for a new lending, so that the calculation can tell an
    // edited record from a new one.
    tsl2->setValue(LendableQuantity(number_, recordId_));
  } else if (kind == 4) {
    if (recordId_) {
      const TAssetDisposal d = StoredAssetDisposal(recordId_, nullptr);
      if (d.date.isValid()) trq->setDate(d.date);
      // If the stored way is not in the list, findText gives -1 and the first entry, 报废, is shown.
      comXz->setCurrentIndex(std::max(comXz->findText(d.way), 0));
      tsl->setValue(d.quantity);
      memo->setPlainText(d.reason);
    }
    tsl2->setValue(DisposableQuantity(number_, recordId_));
  }
}

void TAssetRecordDialog::fillLists() {
  // Which boxes exist depends on the kind: a lending has no keeper and a disposal has none of the
  // four. Missing ones are null and are skipped.
  const std::pair<QComboBox*, int> boxes[] = {{comDept, kAssetDept}, {comBgr, kAssetKeeper}, {comSyr, kAssetUser}, {comShr, kAssetApprover}};
  for (const auto& [box, k] : boxes) {
    if (!box) continue;
    // FillBox would move the box to its first entry, so the current text is put back after the
    // refill, even when it is no longer in the list.
    const QString keep = box->currentText();
    FillBox(box, AssetParamValues(k));
    if (!keep.isEmpty()) SelectText(box, keep);
  }
}

void TAssetRecordDialog::btnSaveClick() {
  auto text = [](QComboBox* b) { return b ? b->currentText() : QString(); };
  // Reading the form and writing the record both happen inside this call. If the write is refused,
  // the error is shown, ok is false and the dialog stays open with the input.
  const bool ok = SaveShowingErrors([&] {
    if (kind_ == 2) {
      TAssetChange c;
      c.date = trq->date();
      c.reason = memo->toPlainText();
      c.dept = text(comDept);
      c.keeper = text(comBgr);
      c.applicant = text(comSyr);
      c.approver = text(comShr);
      c.location = bg_hcfdd->text();
      c.other = bg_qtxx->toPlainText();
      c.note = bg_note->toPlainText();
      c.quantity = Typed(tsl);
      c.value = Typed(bg_hje);
      if (recordId_)
        ModifyAssetChange(recordId_, c);
      else
        AddAssetChange(number_, c);
    } else if (kind_ == 3) {
      TAssetLending l;
      l.date = trq->date();
      l.plannedReturn = tnghrq->date();
      l.dept = text(comDept);
      // comSyr holds the borrower here, while in a change it holds the applicant.
      l.borrower = text(comSyr);
      l.approver = text(comShr);
      l.note = memo->toPlainText();
      l.quantity = Typed(tsl);
      if (recordId_)
        ModifyAssetLending(recordId_, l);
      else
        AddAssetLending(number_, l);
    } else {
      TAssetDisposal d;
      d.date = trq->date();
      d.way = comXz->currentText();
      d.reason = memo->toPlainText();
      d.quantity = Typed(tsl);
      if (recordId_)
        ModifyAssetDisposal(recordId_, d);
      else
        AddAssetDisposal(number_, d);
    }
  });
  if (ok) accept();
}

TF_Gdzcgh::TF_Gdzcgh(qint64 recordId, QWidget* owner) : QDialog(owner), recordId_(recordId) {
  setWindowTitle(QStringLiteral("资产归还"));
  QString number;
  // Called for the asset number it puts into number; the lending it returns isn't needed.
  StoredAssetLending(recordId, &number);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("资产编号："), this), 0, 0);
  g->addWidget(new QLabel(number, this), 0, 1);
  g->addWidget(new QLabel(QStringLiteral("资产名称："), this), 1, 0);
  g->addWidget(new QLabel(QueryScalar(QStringLiteral("select zc_mc from tzb_gdzc where zc_bh=? order by id limit 1"), {number}), this), 1, 1);
  g->addWidget(new QLabel(QStringLiteral("归还备注："), this), 2, 0);
  jy_bz = new QPlainTextEdit(this);
  jy_bz->setFixedHeight(60);
  g->addWidget(jy_bz, 2, 1);
  v->addLayout(g);
  SaveBar(v, this, QStringLiteral("确定(F5)"), [this] { btnOKClick(); });
  new F5Filter(this, [this] { btnOKClick(); });
  ApplyFormFont(this);
}

void TF_Gdzcgh::btnOKClick() {
  // The return is booked with today's date, since the form has no date field. The dialog closes
  // only if that succeeds.
  if (SaveShowingErrors([&] { ReturnAssetLending(recordId_, jy_bz->toPlainText(), QDate::currentDate()); })) accept();
}

// ============================================================ import

TF_Gdzc_Import::TF_Gdzc_Import(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("采购单据导入"));
  auto* v = new QVBoxLayout(this);
  // Page 0 holds the instructions and page 1 the rows read from the workbook. btnOpenClick moves
  // from one to the other.
  panels = new QStackedWidget(this);
  auto* step = new QGroupBox(QStringLiteral("第一步：准备导入数据"), panels);
  auto* sv = new QVBoxLayout(step);
  auto* urlExcel = RichLabel(QStringLiteral("<a href=\"t\" style=\"color:blue\">软件提供的Excel模板</a>"), step);
  connect(urlExcel, &QLabel::linkActivated, this, [] {
    QString path;
    // The template is opened only after it was made available without an error; otherwise the
    // message is all the user gets.
    if (SaveShowingErrors([&] { path = EnsureAssetTemplate(); })) OpenWithShell(path);
  });
  sv->addWidget(new QLabel(QStringLiteral("操作说明："), step));
  auto* l1 = new QHBoxLayout;
  l1->addWidget(new QLabel(QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和"), step));
  l1->addWidget(urlExcel);
  l1->addWidget(new QLabel(QStringLiteral("中的数据格式一致。"), step));
  l1->addStretch();
  sv->addLayout(l1);
  for (const char* t : {"否则，会导致导入操作失败。", "2、软件提供的Excel模板数据顺序不能改变。",
                        "3、点击“导入文件”按钮，浏览打开整理好的Excel数据文件，会显示数据列表。",
                        "4、导入操作完成。点击“导入”按钮，结束当前导入操作。", "5、折旧方式必须是：",
                        "年限平均法、双倍余额递减法、年数总和法 三种之一。"})
    sv->addWidget(new QLabel(QString::fromUtf8(t), step));
  sv->addStretch();
  auto* sb = new QHBoxLayout;
  sb->addStretch();
  AddBarButton(sb, this, QStringLiteral("打开并导入(F2)"), [this] { btnOpenClick(); });
  AddBarButton(sb, this, QStringLiteral("取消(Esc)"), [this] { reject(); });
  sv->addLayout(sb);
  panels->addWidget(step);
  auto* list = new QGroupBox(QStringLiteral("选择要导入的 商品"), panels);
  auto* lv = new QVBoxLayout(list);
  // In this list zc_fj carries a hint about the row and not an attachment, so the column is made
  // wider to fit the text.
  cxGrid4View = ListGrid(list, {{"zc_bh", "编号"}, {"zc_mc", "名称"}, {"zc_ggxh", "资产型号"}, {"zc_fj", "提示信息"}}, {}, {});
  cxGrid4View->column(3).setWidth(200);
  lv->addWidget(cxGrid4View);
  auto* lb = new QHBoxLayout;
  lb->addStretch();
  AddBarButton(lb, this, QStringLiteral("导入(F5)"), [this] { btnImportClick(); });
  AddBarButton(lb, this, QStringLiteral("取消(Esc)"), [this] { reject(); });
  lv->addLayout(lb);
  panels->addWidget(list);
  v->addWidget(panels);
  resize(640, 420);
  ApplyFormFont(this);
}

void TF_Gdzc_Import::keyPressEvent(QKeyEvent* e) {
  // Both keys work on either page: F2 on the second page reads another workbook, and F5 on the
  // first is answered by the check for empty data in btnImportClick.
  if (e->key() == Qt::Key_F2) return btnOpenClick();
  if (e->key() == Qt::Key_F5) return btnImportClick();
  QDialog::keyPressEvent(e);
}

void TF_Gdzc_Import::btnOpenClick() {
  const QString path = ChooseOpenFile(QStringLiteral("打开"), QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
  if (!path.isEmpty()) {
    try {
      // The rows go to a staging area first, and nothing reaches the asset register until
      // btnImportClick. The returned counts are kept for the check and the summary there.
      count = StageAssetWorkbook(path);
    } catch (const AppError&) {
      // An AppError from the reading gets this one message whatever its cause, and the page does
      // not change.
      ShowInfo(QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
      return;
    }
    panels->setCurrentIndex(1);
  }
  // Staged rows are listed for the current operator.
  ShowStatement(cxGrid4View, AssetStagingSql(), {Session().CurOperatorName});
}

void TF_Gdzc_Import::btnImportClick() {
  // count.read is 0 until a workbook with rows has been staged, so this covers an empty template
  // as well as an import without a file.
  if (count.read == 0) return ShowInfo(QStringLiteral("模板中没有数据，不能进行导入操作！"));
  // On an error the dialog stays open and count is kept, so the import can be tried again without
  // reading the file once more.
  if (!SaveShowingErrors([] { ImportStagedAssets(); })) return;
  ShowInfo(AssetImportSummary(count));
  // Cleared after the summary has been built from it, so a finished import can't be repeated with
  // the old counts.
  count = {};
  accept();
}

// ============================================================ the window

TF_Gdzc::TF_Gdzc(QWidget* owner) : QDialog(owner) {
  // Five tabs share one numbering: 0 register, 1 changes, 2 lendings, 3 disposals, 4 depreciation.
  // grids_ and search use the tab index, while the record functions use a kind that is one higher,
  // so lendings are tab 2 and kind 3.
  setWindowTitle(QStringLiteral("固定资产管理"));
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  v->addWidget(cxPage);
  // The order in which pages are added fixes the tab numbers that the rest of the window relies
  // on.
  auto page = [this](const QString& caption) {
    auto* w = new QWidget(cxPage);
    cxPage->addTab(w, caption);
    return new QVBoxLayout(w);
  };
  auto exit = [this](QHBoxLayout* bar) {
    AddBarButton(bar, this, QStringLiteral("导出"), [this] { btnExportClick(); });
    AddBarButton(bar, this, QStringLiteral("退出"), [this] { reject(); });
    bar->addStretch();
  };
  // key points to the member to fill, so one helper serves several tabs. Enter in the field and
  // the button both search the tab given here.
  auto keyLine = [this](QHBoxLayout* row, const QString& caption, QLineEdit** key, int tab) {
    row->addWidget(new QLabel(caption, this));
    *key = new QLineEdit(this);
    (*key)->setMaxLength(100);
    FilterKeyEdit(*key);
    connect(*key, &QLineEdit::returnPressed, this, [this, tab] { search(tab); });
    row->addWidget(*key, 1);
    AddBarButton(row, this, QStringLiteral("查询(F2)"), [this, tab] { search(tab); });
  };
  // The card filters of the register and depreciation tabs.
  auto cardFilters = [this, keyLine](QVBoxLayout* layout, QComboBox** dept, QComboBox** lb, QLineEdit** key, int tab) {
    auto* row = new QHBoxLayout;
    *dept = AddLabeledCombo(row, this, QStringLiteral("使用部门："));
    *lb = AddLabeledCombo(row, this, QStringLiteral("资产类别："));
    keyLine(row, QStringLiteral("资产信息："), key, tab);
    layout->addLayout(row);
  };
  const QStringList cardQty = {"zc_zsl", "zc_sl", "zc_jcsl", "zc_bfsl"};

  // 1 register
  QVBoxLayout* p = page(QStringLiteral("资产台账"));
  auto* bar = new QHBoxLayout;
  AddBarButton(bar, this, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(bar, this, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(bar, this, QStringLiteral("删除"), [this] { btnDeleClick(); });
  AddBarButton(bar, this, QStringLiteral("打印卡片"), [this] { btnChaKanClick(0); });
  AddBarButton(bar, this, QStringLiteral("变更"), [this] { btnRecordClick(2); });
  AddBarButton(bar, this, QStringLiteral("借用"), [this] { btnRecordClick(3); });
  AddBarButton(bar, this, QStringLiteral("报废"), [this] { btnRecordClick(4); });
  AddBarButton(bar, this, QStringLiteral("导入"), [this] { btnImportClick(); });
  exit(bar);
  p->addLayout(bar);
  cardFilters(p, &comDept, &comLb, &tkey, 0);
  grids_[0] = ListGrid(this,
                       {{"zc_bh", "资产编号"}, {"zc_mc", "资产名称"}, {"zc_lx", "资产类型"}, {"zc_ggxh", "资产型号"},
                        {"zc_ms", "资产描述"}, {"zc_sccs", "生产厂家"}, {"zc_cfdd", "存放地点"}, {"zc_bm", "保管部门"},
                        {"zc_bgr", "保管责任人"}, {"zc_syr", "使用人"}, {"zc_zt", "现状"}, {"zc_dw", "单位"},
                        {"zc_zsl", "资产总数"}, {"zc_sl", "可用数量"}, {"zc_jcsl", "借出数量"}, {"zc_bfsl", "报废数量"},
                        {"zc_dj", "单价"}, {"zc_je", "资产原值"}, {"zc_czlv", "资产残值率"}, {"zc_czje", "资产残值"},
                        {"zc_zjtxt", "折旧方式"}, {"zc_synx", "使用年限"}, {"zc_rq", "购置日期"}, {"zc_tm", "资产条码"},
                        {"zc_bz", "备注"}, {"zc_note", "附加说明"}, {"zc_fjname", "附件文件"}, {"zc_syrq", "使用日期"}},
                       cardQty, {"zc_je", "zc_czje"});
  // Column 16 is the unit price. It is formatted as money but is not in the money list above,
  // because that would add a footer sum, and a sum of unit prices means nothing. The position
  // changes if a column is inserted before it.
  FormatMoneyColumn(grids_[0]->column(16));
  grids_[0]->column(27).setVisible(false);
  // Several rows can be marked for the batch commands in the menu; the other commands work on the
  // focused row.
  grids_[0]->setMultiSelect(true);
  grids_[0]->setLayoutName(QStringLiteral("gdzc"), ProgramPath(QStringLiteral("Layout")));
  grids_[0]->onDoubleClick = [this](int) { btnModiClick(); };
  p->addWidget(grids_[0]);
  auto* menu = new QMenu(this);
  auto item = [menu](const char* text, const std::function<void()>& f) { menu->addAction(QString::fromUtf8(text), f); };
  item("增加(&M)", [this] { btnAddClick(); });
  item("复制(&N)", [this] { btnCopyClick(); });
  item("修改(&P)", [this] { btnModiClick(); });
  item("删除(&Q)", [this] { btnDeleClick(); });
  menu->addSeparator();
  item("查看附件(&R)", [this] { btnAttachmentClick(); });
  item("查看图片(&S)", [this] { btnPictureClick(); });
  menu->addSeparator();
  item("变更(&T)", [this] { btnRecordClick(2); });
  item("借用(&U)", [this] { btnRecordClick(3); });
  item("报废(&V)", [this] { btnRecordClick(4); });
  menu->addSeparator();
  item("打印卡片(&W)", [this] { btnChaKanClick(0); });
  item("批量打印资产卡片(&X)", [this] { btnBatchPrintClick(); });
  // The mode text goes both to the dialog, for its wording, and to the function that writes the
  // change, so the two have to agree on it.
  item("批量修改保管人(&Y)", [this] { batchChange(QStringLiteral("bgr")); });
  item("批量修改存放地点(&Z)", [this] { batchChange(QStringLiteral("cfdd")); });
  AttachGridMenu(grids_[0], menu);

  // 2-4 records
  const char* captions[3] = {"资产变更记录", "资产借出记录", "固定资产报废记录"};
  // Addresses of the members, so that the loop can create the date and key fields of the three
  // record tabs. They are indexed by kind minus 2.
  TDateEdit** dates[3][2] = {{&tdate21, &tdate22}, {&tdate31, &tdate32}, {&tdate41, &tdate42}};
  QLineEdit** keys[3] = {&tkey2, &tkey3, &tkey4};
  // k is the record kind. For k = 3 the captions come from index 1, and the grid and the tab have
  // index 2.
  for (int k = 2; k <= 4; ++k) {
    QVBoxLayout* rp = page(QString::fromUtf8(captions[k - 2]));
    auto* rb = new QHBoxLayout;
    AddBarButton(rb, this, QStringLiteral("修改"), [this, k] { btnModiRecordClick(k); });
    AddBarButton(rb, this, QStringLiteral("删除"), [this, k] { btnDeleRecordClick(k); });
    if (k == 3) AddBarButton(rb, this, QStringLiteral("归还"), [this] { btnBackClick(); });
    // Disposals get no such button, as btnChaKanClick has no printout for their tab.
    if (k != 4) AddBarButton(rb, this, QStringLiteral("查看单据"), [this, k] { btnChaKanClick(k - 1); });
    exit(rb);
    rp->addLayout(rb);
    auto* rr = new QHBoxLayout;
    AddDateRange(rr, this, dates[k - 2][0], dates[k - 2][1], [this](int i) { setDatePreset(i); });
    keyLine(rr, k == 2 ? QStringLiteral("资产编号/名称/单号/部门/原因：") : QStringLiteral("资产信息："), keys[k - 2], k - 1);
    rp->addLayout(rr);
    if (k == 2)
      grids_[1] = ListGrid(this,
                           {{"gl_djh", "变更单号"}, {"zc_bh", "资产编号"}, {"zc_mc", "资产名称"}, {"bg_yy", "变更原因"},
                            {"bg_rq", "变更日期"}, {"bg_qzt", "使用情况变更前"}, {"bg_hzt", "使用情况变更后"},
                            {"bg_qbgr", "保管人员变更前"}, {"bg_hbgr", "保管人员变更后"}, {"bg_qbm", "保管部门变更前"},
                            {"bg_hbm", "保管部门变更后"}, {"bg_qsl", "数量变更前"}, {"bg_hsl", "数量变更后"},
                            {"bg_qje", "资产原值变更前"}, {"bg_hje", "资产原值变更后"}, {"bg_qcfdd", "存放地点变更前"},
                            {"bg_hcfdd", "存放地点变更后"}, {"bg_qtxx", "其他变更信息"}, {"bg_note", "备注"},
                            {"bg_hsyr", "申请人"}, {"bg_shr", "审核人"}},
                           {}, {});
    else if (k == 3)
      grids_[2] = ListGrid(this,
                           {{"gl_djh", "借用单号"}, {"zc_bh", "资产编号"}, {"zc_mc", "资产名称"}, {"jy_cbm", "借出部门"},
                            {"jy_cbgr", "借出人"}, {"jy_bm", "借用部门"}, {"jy_syr", "借用人"}, {"jy_rq", "借用日期"},
                            {"jy_nghrq", "拟还日期"}, {"jy_sl", "数量"}, {"jy_shr", "批准人"}, {"jy_note", "备注"},
                            {"jy_ghtxt", "状态"}, {"jy_ghrq", "归还日期"}, {"jy_bz", "归还备注"}},
                           {"jy_sl"}, {});
    else
      grids_[3] = ListGrid(this,
                           {{"gl_djh", "报废单号"}, {"zc_bh", "资产编号"}, {"zc_mc", "资产名称"}, {"bf_rq", "减少日期"},
                            {"bf_fs", "减少方式"}, {"bf_sl", "减少数量"}, {"bf_yy", "原因"}, {"a_name", "操作员"}},
                           {"bf_sl"}, {});
    // Formatted here and not through ListGrid, which would also add footer sums; adding up
    // quantities from before or after different changes gives no useful figure.
    if (k == 2)
      for (const char* f : {"bg_qsl", "bg_hsl"}) FormatQtyColumn(*grids_[1]->columnByField(QLatin1String(f)));
    if (k == 2)
      for (const char* f : {"bg_qje", "bg_hje"}) FormatMoneyColumn(*grids_[1]->columnByField(QLatin1String(f)));
    grids_[k - 1]->onDoubleClick = [this, k](int) { btnModiRecordClick(k); };
    rp->addWidget(grids_[k - 1]);
  }

  // 5 depreciation
  QVBoxLayout* dp = page(QStringLiteral("固定资产折旧"));
  auto* db = new QHBoxLayout;
  AddBarButton(db, this, QStringLiteral("计算折旧"), [this] { btnGenClick(); });
  AddBarButton(db, this, QStringLiteral("打印卡片"), [this] { btnChaKanClick(4); });
  exit(db);
  dp->addLayout(db);
  cardFilters(dp, &comDept4, &comLb5, &tkey5, 4);
  grids_[4] = ListGrid(this,
                       {{"zc_bh", "资产编号"}, {"zc_mc", "资产名称"}, {"zc_lx", "资产类型"}, {"zc_ggxh", "资产型号"},
                        {"zc_bm", "保管部门"}, {"zc_bgr", "保管责任人"}, {"zc_syr", "使用人"}, {"zc_synx", "使用年限"},
                        {"zc_je", "资产原值"}, {"zc_czje", "资产残值"}, {"zc_czlv", "资产残值率"}, {"zc_rq", "购置日期"},
                        {"zc_ns", "使用年数"}, {"zc_ys", "使用月数"}, {"zc_zjtxt", "折旧方式"}, {"zc_byjz", "本月净值"},
                        {"zc_ljzj", "累计折旧"}, {"zc_byzj", "本月折旧"}, {"zc_sl", "数量"}},
                       {"zc_sl"}, {"zc_je", "zc_czje", "zc_byjz", "zc_ljzj", "zc_byzj"});
  grids_[4]->columnByField(QStringLiteral("zc_sl"))->setVisible(false);
  for (const char* f : {"zc_czlv"}) grids_[4]->columnByField(QLatin1String(f))->setDisplayFormat(QStringLiteral("0.00"));
  grids_[0]->columnByField(QStringLiteral("zc_czlv"))->setDisplayFormat(QStringLiteral("0.00"));
  dp->addWidget(grids_[4]);

  // The other tabs are read when they are opened. The register is left out: FormActivate and the
  // commands that change it run its search themselves, so coming back to it keeps the rows and the
  // focus.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int tab) {
    if (tab > 0) search(tab);
  });
  resize(1340, 660);
}

void TF_Gdzc::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored. The filters and lists must not be reset then.
  if (!e->spontaneous()) FormActivate();
}

void TF_Gdzc::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return search(0);
  QDialog::keyPressEvent(e);
}

void TF_Gdzc::FormActivate() {
  ApplyFormFont(this);
  const QSignalBlocker block(cxPage);
  cxPage->setCurrentIndex(0);
  // The record tabs start with the current month: opened on 17 March, they cover 1 March to 17
  // March.
  const QDate today = QDate::currentDate(), first(today.year(), today.month(), 1);
  for (TDateEdit* d : {tdate21, tdate31, tdate41}) d->setDate(first);
  for (TDateEdit* d : {tdate22, tdate32, tdate42}) d->setDate(today);
  for (QLineEdit* k : {tkey, tkey2, tkey3, tkey4}) k->clear();
  // The entry for all departments or categories stands first and is therefore selected, and search
  // passes its text on like any other choice.
  for (QComboBox* b : {comDept, comDept4}) FillBox(b, AssetParamValues(kAssetDept), kAllAssetDepts);
  for (QComboBox* b : {comLb, comLb5}) FillBox(b, AssetCategoryNames(), kAllAssetCategories);
  grids_[0]->loadLayout();
  // Comes last, because the search reads the filters set above.
  search(0);
}

// Tabs 0 and 4 use the same register query with their own filter fields, and tabs 1 to 3 use the
// record query with dates and key. The statement and its parameters then fill the grid with the
// same index.
void TF_Gdzc::search(int tab) {
  QString sql;
  QVariantList params;
  if (tab == 0 || tab == 4) {
    TAssetFilter f;
    f.category = (tab == 0 ? comLb : comLb5)->currentText();
    f.dept = (tab == 0 ? comDept : comDept4)->currentText();
    f.key = (tab == 0 ? tkey : tkey5)->text();
    AssetRegisterSql(f, &sql, &params);
  } else {
    TDateEdit* from = tab == 1 ? tdate21 : tab == 2 ? tdate31 : tdate41;
    TDateEdit* to = tab == 1 ? tdate22 : tab == 2 ? tdate32 : tdate42;
    QLineEdit* key = tab == 1 ? tkey2 : tab == 2 ? tkey3 : tkey4;
    // Turns the tab into the record kind, so tab 1 asks for kind 2, the changes.
    AssetRecordsSql(tab + 1, from->date(), to->date(), key->text(), &sql, &params);
  }
  ShowStatement(grids_[tab], sql, params);
}

void TF_Gdzc::setDatePreset(int item) {
  const int tab = cxPage->currentIndex();
  // Tabs 0 and 4 have no date range, so there is nothing to set there.
  if (tab < 1 || tab > 3) return;
  TDateEdit* from = tab == 1 ? tdate21 : tab == 2 ? tdate31 : tdate41;
  TDateEdit* to = tab == 1 ? tdate22 : tab == 2 ? tdate32 : tdate42;
  ApplyDatePreset(item, from, to);
  search(tab);
}

qint64 TF_Gdzc::focusedId(int tab) const {
  const int row = grids_[tab]->currentRow();
  // Returns 0 when no row is focused, which callers treat as nothing chosen. The id is not among
  // the shown columns but comes with the row's data.
  return row < 0 ? 0 : grids_[tab]->value(row, QStringLiteral("id")).toLongLong();
}

void TF_Gdzc::btnAddClick() {
  // The mode stands in the session only while the dialog runs and is cleared right after it,
  // whether the card was saved or not.
  Session().EditMode = QStringLiteral("add");
  TF_Gdzc_Sele d(0, this);
  const int r = RunModal(&d);
  Session().EditMode.clear();
  if (r == QDialog::Accepted) search(0);
}

void TF_Gdzc::btnModiClick() {
  const qint64 id = focusedId(0);
  if (!id) return;
  Session().EditMode = QStringLiteral("modi");
  TF_Gdzc_Sele d(id, this);
  const int r = RunModal(&d);
  Session().EditMode.clear();
  if (r == QDialog::Accepted) search(0);
}

void TF_Gdzc::btnDeleClick() {
  const qint64 id = focusedId(0);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除当前固定资产信息吗！"))) return;
  DeleteAssetCard(id);
  search(0);
}

void TF_Gdzc::btnCopyClick() {
  const qint64 id = focusedId(0);
  if (!id) return;
  TAssetTextDialog d(QStringLiteral("copy"), this);
  QString serial;
  // The copy is made while the number dialog is still open, so a refused number can be corrected
  // there. serial receives the serial of the new card.
  d.onSave = [&](const QString& number) { return SaveShowingErrors([&] { serial = CopyAssetCard(id, number); }); };
  if (RunModal(&d) != QDialog::Accepted || serial.isEmpty()) return;
  search(0);
  // The copy is found by its serial. If the current filter hides it, no row matches and the focus
  // is not moved.
  for (int r = 0; r < grids_[0]->rowCount(); ++r)
    if (grids_[0]->value(r, QStringLiteral("zc_sn")).toString() == serial) grids_[0]->setCurrentRow(r);
}

// Adds a record for the focused asset, so the asset's number comes from the register row and the
// record id is 0.
void TF_Gdzc::btnRecordClick(int kind) {
  const int row = grids_[0]->currentRow();
  if (row < 0) return;
  Session().EditMode = QStringLiteral("add");
  TAssetRecordDialog d(kind, grids_[0]->value(row, QStringLiteral("zc_bh")).toString(), 0, this);
  const int r = RunModal(&d);
  Session().EditMode.clear();
  if (r != QDialog::Accepted) return;
  // The register is read again too, because a record can change the quantities and the state shown
  // there.
  search(0);
  // Switching to the record tab triggers its search through currentChanged. When that tab is
  // already open, no signal comes and the search has to be called here.
  if (cxPage->currentIndex() == kind - 1)
    search(kind - 1);
  else
    cxPage->setCurrentIndex(kind - 1);
}

void TF_Gdzc::btnModiRecordClick(int kind) {
  const int row = grids_[kind - 1]->currentRow();
  if (row < 0) return;
  Session().EditMode = QStringLiteral("modi");
  // The asset number comes from the record's own row, which lists it beside the document number.
  TAssetRecordDialog d(kind, grids_[kind - 1]->value(row, QStringLiteral("zc_bh")).toString(), focusedId(kind - 1), this);
  const int r = RunModal(&d);
  Session().EditMode.clear();
  if (r == QDialog::Accepted) search(kind - 1);
}

void TF_Gdzc::btnDeleRecordClick(int kind) {
  const qint64 id = focusedId(kind - 1);
  if (!id) return;
  const QString question = kind == 2   ? QStringLiteral("您确定要删除当前资产变更信息吗！")
                           : kind == 3 ? QStringLiteral("您确定要删除当前资产借用信息吗！")
                                       : QStringLiteral("您确定要删除当前资产报废信息吗！");
  if (!AskYesNo(question)) return;
  if (kind == 2)
    DeleteAssetChange(id);
  else if (kind == 3)
    DeleteAssetLending(id);
  else
    DeleteAssetDisposal(id);
  search(kind - 1);
}

void TF_Gdzc::btnBackClick() {
  const qint64 id = focusedId(2);
  if (!id) return;
  // Asked from the database and not from the list, which may be older than the last return. A
  // lending without a flag counts as not returned.
  if (QueryScalar(QStringLiteral("select coalesce(jy_gh,'0') from tzb_gdzcjy where id=?"), {id}) == QLatin1String("1"))
    return ShowInfo(QStringLiteral("该资产已经归还！"));
  TF_Gdzcgh d(id, this);
  if (RunModal(&d) != QDialog::Accepted) return;
  search(2);
  // A fresh search loses the focus, so the returned lending is looked up by its id and focused
  // again.
  for (int r = 0; r < grids_[2]->rowCount(); ++r)
    if (grids_[2]->value(r, QStringLiteral("id")).toLongLong() == id) grids_[2]->setCurrentRow(r);
}

void TF_Gdzc::btnImportClick() {
  TF_Gdzc_Import d(this);
  RunModal(&d);
  search(0);
}

void TF_Gdzc::btnGenClick() {
  if (!AskYesNo(QStringLiteral("您确定要重新计算折旧信息吗？"))) return;
  const TDepreciationRun run = RunDepreciation(QDateTime::currentDateTime());
  QString text = QStringLiteral("计算结束！");
  // Assets without a valid purchase date are left out of the calculation and named in the message,
  // so that the user can correct them and run it again.
  if (!run.skipped.isEmpty())
    text += QStringLiteral("\r\n\r\n以下资产的购置日期不是有效日期，未计算折旧：") + run.skipped.join(QStringLiteral("、"));
  ShowMessage(text, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  search(4);
}

void TF_Gdzc::btnExportClick() {
  // The export takes the list of the open tab, since grids_ follows the tab order, and does
  // nothing when it is empty.
  TDataGrid* g = grids_[cxPage->currentIndex()];
  if (g->rowCount()) ExportListGrid(*g);
}

void TF_Gdzc::btnAttachmentClick() {
  const int row = grids_[0]->currentRow();
  if (row < 0) return;
  const QString path = AssetAttachmentPath(grids_[0]->value(row, QStringLiteral("zc_fj")).toString());
  if (path.isEmpty()) return ShowInfo(QStringLiteral("该资产没有附件！"));
  OpenAttachment(path);
}

void TF_Gdzc::btnPictureClick() {
  const int row = grids_[0]->currentRow();
  if (row < 0) return;
  // The picture name is handed to the registered form through the session, and it is cleared again
  // once the form has closed.
  Session().DialogArgument = AssetPictureName(grids_[0]->value(row, QStringLiteral("zc_sn")).toString());
  RunRegisteredForm(QStringLiteral("TF_Spxxgl_Pic2"), this);
  Session().DialogArgument.clear();
}

void TF_Gdzc::batchChange(const QString& mode) {
  // The marked rows are read before the dialog opens, so with nothing marked the user is not asked
  // for a name.
  const std::vector<int> rows = grids_[0]->selectedRows();
  if (rows.empty()) return;
  TAssetTextDialog d(mode, this);
  if (RunModal(&d) != QDialog::Accepted) return;
  QList<qint64> ids;
  // Row numbers are turned into ids before the search below, which may put other assets into those
  // rows.
  for (int r : rows) ids << grids_[0]->value(r, QStringLiteral("id")).toLongLong();
  SetAssetsKeeperOrLocation(ids, mode, d.value);
  search(0);
  // Returns to the last marked row if the list is still long enough. With row 7 marked and only 6
  // rows left, the focus is removed.
  grids_[0]->setCurrentRow(rows.back() < grids_[0]->rowCount() ? rows.back() : -1);
}

namespace {

// The grid is never shown; it just carries the rows of the statement to the print template. A
// failed printout ends in a message and not in an exception for the caller.
void PrintRows(QWidget* parent, const QString& templateName, const QString& sql, const QVariantList& params) {
  TDataGrid rows;
  ShowStatement(&rows, sql, params);
  try {
    PrintListGrid(templateName, rows, parent);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

}  // namespace

void TF_Gdzc::btnChaKanClick(int tab) {
  const int row = grids_[tab]->currentRow();
  if (row < 0) return;
  QString sql;
  QVariantList params;
  // The register and the depreciation tab both print the asset card of the focused row, found by
  // its id.
  if (tab == 0 || tab == 4) {
    AssetCardPrintSql({focusedId(tab)}, &sql, &params);
    PrintRows(this, QStringLiteral("gdzc"), sql, params);
  } else if (tab == 1 || tab == 2) {
    // Changes and lendings are printed by their document number gl_djh, with the kind again one
    // above the tab. For the disposals tab neither branch applies and nothing is printed.
    AssetRecordPrintSql(tab + 1, grids_[tab]->value(row, QStringLiteral("gl_djh")).toString(), &sql, &params);
    PrintRows(this, tab == 1 ? QStringLiteral("gdzcbg") : QStringLiteral("gdzcjy"), sql, params);
  }
}

void TF_Gdzc::btnBatchPrintClick() {
  QList<qint64> ids;
  for (int r : grids_[0]->selectedRows()) ids << grids_[0]->value(r, QStringLiteral("id")).toLongLong();
  if (ids.isEmpty()) return;
  QString sql;
  QVariantList params;
  // The marked assets go into one statement, so they come out as a single print job and not one
  // per card.
  AssetCardPrintSql(ids, &sql, &params);
  PrintRows(this, QStringLiteral("gdzc"), sql, params);
}

void RegisterAssetForms() {
  // The forms are opened by these names, and each call creates a new dialog under the given owner.
  RegisterForm(QStringLiteral("TF_Gdzc"), [](QWidget* o) -> QDialog* { return new TF_Gdzc(o); });
  RegisterForm(QStringLiteral("TF_Gdzc_Lb"), [](QWidget* o) -> QDialog* { return new TAssetListDialog(0, o); });
  RegisterForm(QStringLiteral("TF_Gdzc_Cs"), [](QWidget* o) -> QDialog* {
    bool ok = false;
    // The parameter list takes its kind from the same session field that EditParams fills. The
    // text 3 opens the list of users, while an empty text, a word or a number outside 1 to 5 opens
    // kind 1, the departments.
    const int kind = Session().DialogReturnCode.toInt(&ok);
    return new TAssetListDialog(ok && kind >= 1 && kind <= 5 ? kind : 1, o);
  });
  RegisterForm(QStringLiteral("TF_Gdzc_Import"), [](QWidget* o) -> QDialog* { return new TF_Gdzc_Import(o); });
}
