#pragma once
// The Excel import dialogs: new goods ("导入商品信息"), prices, shelves and extra units of
// existing goods, customers and suppliers. The work is in goodsimport.h and partnerimport.h.
#include <QDialog>

#include "imports/goodsimport.h"
#include "imports/partnerimport.h"

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TDataGrid;
class TGoodsClassTree;

// The instruction line with the link to the template workbook (written when it is missing):
// before, the link "软件提供的Excel模板", after.
QHBoxLayout* TemplateLinkRow(QWidget* parent, const QString& before, const QString& fileName,
                             const std::function<QStringList()>& headers, const QString& after);

// What the signs in the first column of a staged import's rows mean: correct, importable with
// a problem, not importable, the "提示信息" column telling more.
QHBoxLayout* ImportSignLegend(QWidget* parent);

// The column binding of a header-bound import: "打开文件", the grid of the workbook's columns
// with their tick and field, kept per operator in the binding table.
class TImportBindingPage : public QWidget {
public:
  TImportBindingPage(const QString& table, QWidget* parent);
  void clear();        // empties the binding (entering the page afresh)
  void btnOpenClick();
  void reload();
  bool opened() const { return opened_; }
  const ExcelRows& sheet() const { return sheet_; }
  // Toggles the tick of the grid row; binds the row to the catalogue caption.
  void toggleTick(int row);
  void setField(int row, const QString& caption);
  std::function<void()> onOpened;

  QGroupBox* group;
  TDataGrid* cxGridView;
  QPushButton* btnOpen;

private:
  QString table_;
  ExcelRows sheet_;
  bool opened_ = false;
};

class TF_Spxxgl_Import : public QDialog {
public:
  explicit TF_Spxxgl_Import(QWidget* owner = nullptr);
  void btnStartClick();
  void btnNext2Click();
  void btnNext3Click();
  void btnImportClick();
  void chkAllClick();
  void classSelected();
  TGoodsImportOptions options() const;
  void showRows();

  QStackedWidget* panels;
  TGoodsClassTree* DBTreeView;
  QLabel* leibie;
  QPushButton* btnNext2;
  TImportBindingPage* binding;
  QPushButton* btnNext3;
  QCheckBox* chkAutoBH;
  QGroupBox* rowsGroup;
  TDataGrid* cxGrid4View;
  QCheckBox *chkAll, *chkRepeat, *chkSptm;
  QComboBox* comCk;
  QPushButton* btnImport;
  TImportCount lastCount;

private:
  QString classSn_;
  int classKey_ = 1;
};

// The positional imports that change existing goods (prices, shelves, extra units).
class TGoodsRowImport : public QDialog {
public:
  enum class Kind { Prices, Shelves, Units };
  TGoodsRowImport(Kind kind, QWidget* owner);
  void btnNextClick();
  void btnPrevClick();
  void btnOpenClick();    // extra units: reads and checks the workbook
  void btnImportClick();  // prices and shelves: open and import; extra units: import
  void showResults();
  Kind kind() const { return kind_; }

  QStackedWidget* panels;
  QPushButton* btnNext3;
  QPushButton* btnImport;
  QComboBox* comDj = nullptr;
  TDataGrid* cxGrid4View;
  TImportCount lastCount;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  Kind kind_;
  bool read_ = false;
};

class TF_Spxxgl_ImportDj : public TGoodsRowImport {
public:
  explicit TF_Spxxgl_ImportDj(QWidget* owner = nullptr) : TGoodsRowImport(Kind::Prices, owner) {}
};
class TF_Spxxgl_ImportKw : public TGoodsRowImport {
public:
  explicit TF_Spxxgl_ImportKw(QWidget* owner = nullptr) : TGoodsRowImport(Kind::Shelves, owner) {}
};
class TF_Spxxgl_ImportFzdw : public TGoodsRowImport {
public:
  explicit TF_Spxxgl_ImportFzdw(QWidget* owner = nullptr) : TGoodsRowImport(Kind::Units, owner) {}
};

// Customers or suppliers bound by header.
class TPartnerImport : public QDialog {
public:
  TPartnerImport(PartnerSide side, QWidget* owner);
  void btnNext3Click();
  void btnPrev4Click();
  void btnImportClick();
  void chkAllClick();
  void showRows();

  QStackedWidget* panels;
  TImportBindingPage* binding;
  QPushButton* btnNext3;
  QGroupBox* rowsGroup;
  TDataGrid* cxGrid4View;
  QCheckBox* chkAll;
  QPushButton* btnImport;
  TImportCount lastCount;

private:
  PartnerSide side_;
};

class TF_Khgl_Import : public TPartnerImport {
public:
  explicit TF_Khgl_Import(QWidget* owner = nullptr) : TPartnerImport(PartnerSide::Customer, owner) {}
};
class TF_Ghsgl_Import : public TPartnerImport {
public:
  explicit TF_Ghsgl_Import(QWidget* owner = nullptr) : TPartnerImport(PartnerSide::Supplier, owner) {}
};

// Registers the import dialogs with the form registry.
void RegisterImportForms();
