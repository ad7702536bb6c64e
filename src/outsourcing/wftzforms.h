#pragma once
// The outsourcing material adjustment window (TF_Wftz): the kit's document window with the
// adjustment's description (entry tab with processor, warehouse and handler; pending tab with
// the adjustments and their lines), the picker of the processor's open order materials
// (TF_Wftz_Add) and the signed quantity dialog (TF_Wftz_Sele). Their writes are wftzlogic's.
#include <QDialog>
#include <QString>

#include "document/docwindow.h"
#include "outsourcing/wfwindow.h"
#include "outsourcing/wftzlogic.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TPartnerSearchPanel;

// "物料调整": the signed quantity of one staged, draft or pending line, or of a listed order
// material line to stage.
class TF_Wftz_Sele : public QDialog {
public:
  TF_Wftz_Sele(WftzLineMode mode, qint64 id, const QString& material, double qty, QWidget* owner = nullptr);
  bool btnOKClick();
  TCurrencyEdit* tsl;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  WftzLineMode mode_;
  qint64 id_;
};

// "调整商品添加": the processor's open order material lines in a date range, staged with their
// quantities; OK writes them into the draft or the pending adjustment.
class TF_Wftz_Add : public QDialog {
public:
  TF_Wftz_Add(const QString& number, const QString& date, const QString& supplier, const QString& supplierName,
              const QString& pendingNumber = {}, QWidget* owner = nullptr);
  void search();
  void btnSeleClick();  // "加入所选商品(F8)"
  void quickAdd();      // a double click with DoubleClickPicks on: one unit staged at once
  void btnModiClick();  // "修改(F9)"
  void btnDelClick();   // "删除(Del)"
  bool btnOKClick();    // "确定(F5)"
  const QString& number() const { return number_; }
  TDateEdit *date1, *date2;
  QToolButton* btnMenu;  // the date presets; each runs the search
  QLineEdit* tkey;
  TDataGrid *cxGrid1, *cxGrid2;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void reloadStaged();
  QString number_, date_, supplier_, pendingNumber_;
};

class TF_Wftz : public TOutsourcingDocWindow {
public:
  explicit TF_Wftz(QWidget* owner = nullptr);
  void btnAddOldClick();  // "调整商品添加(F2)"
  void btnAddClick();     // "新增材料"
  void btnTab2ModiClick();  // "修改材料"
  void btnChaKanClick();
  void btn_PrinClick();

protected:
  const TDocSpec& docSpec() const override { return OutsourcingAdjustmentSpec(); }
  TSaveResult saveDocument() override;
  double dueOf(const QString&) const override { return 0; }
  void fillLists() override;
  void modifyLine() override;
  void prepareDraftPrint(TReport& report) override;
};

void RegisterOutsourcingAdjustmentForms();
