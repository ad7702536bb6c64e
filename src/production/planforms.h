#pragma once
// The plan window (TF_Plan): the kit's document window with the plan's description (entry tab,
// pending plans with the materials of the focused product) and the two query tabs; the product
// dialog (TF_Plan_Add) and the product-line dialog (TF_Plan_Sele). Their writes are planlogic's.
#include <QDialog>
#include <QString>

#include "document/docwindow.h"
#include "production/planquery.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TDeptSearchPanel;

// What the product-line dialog changes.
enum class PlanLineMode { StageAdd, StageModify, EntryLine, PendingLine };
struct TPlanLineDialogInput {
  PlanLineMode mode = PlanLineMode::StageAdd;
  QString product;
  qint64 id = 0;      // the staged row or the plan line
  QString number;     // the plan of a line
  double qty = 1;
  QString note;
};

class TF_Plan_Sele : public QDialog {
public:
  TF_Plan_Sele(const TPlanLineDialogInput& in, QWidget* owner = nullptr);
  void btnOKClick();
  TCurrencyEdit* tsl;
  QLineEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TPlanLineDialogInput in_;
};
bool RunPlanLineDialog(const TPlanLineDialogInput& in, QWidget* owner);

class TF_Plan_Add : public QDialog {
public:
  // pendingPlan: products for the pending plan number, else for the plan being entered.
  TF_Plan_Add(const QString& number, const QString& date, bool pendingPlan, QWidget* owner = nullptr);
  void reloadCandidates();
  void showCandidateBom();
  void btnAddClick();    // "加入所选商品"
  void btnModiClick();   // "修改(F9)"
  void btnDelClick();    // "删除(Del)"
  void btnOKClick();     // "确定(F5)"
  void reject() override;
  QString number() const { return number_; }

  QLineEdit* tkey;
  QRadioButton *rAll, *rCp, *rBcp;
  QTabBar* tabs;
  QTreeWidget* classTree;
  TDataGrid *gridCandidates, *gridBom, *gridStaged;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void reloadStaged();
  QString number_, date_;
  bool pending_;
  bool closing_ = false;
};

class TF_Plan : public TDocWindow {
public:
  explicit TF_Plan(QWidget* owner = nullptr);

  // Entry tab.
  void btnAddOldClick();      // "产品添加(F2)"
  void btnDeptClick(int tab); // the department panel for a tab (0 entry, 2 and 3 the queries)
  // Pending tab.
  void btnViewClick();
  void btnDeleteDocClick();
  void btnApproveClick();
  void btnRedateClick();
  void btnAddProductClick();
  void btnModiProductClick();
  void btnDelProductClick();
  // Plan query tab.
  void planSearch();
  void planLines();
  void planView();
  void planCancelApproval();
  // Material query tab.
  void materialSearch();

  TDateEdit *dateCg = nullptr, *tJhrq = nullptr;
  QLineEdit *tddh = nullptr, *tBmmc = nullptr;
  TDeptSearchPanel* deptPanel = nullptr;
  // Plan query.
  TDateEdit *planFrom = nullptr, *planTo = nullptr;
  QLineEdit *planKey = nullptr, *planDept = nullptr;
  QRadioButton *planSummary = nullptr, *planDocs = nullptr;
  QCheckBox *chkDelivered = nullptr, *chkByDelivery = nullptr;
  TDataGrid *planList = nullptr, *planMaterials = nullptr;
  QLabel* planMaterialsCaption = nullptr;
  // Material query.
  TDateEdit *matFrom = nullptr, *matTo = nullptr;
  QComboBox* matBy = nullptr;
  QLineEdit *matKey = nullptr, *matDept = nullptr;
  QRadioButton *matSummary = nullptr, *matDetail = nullptr;
  QCheckBox* chkShort = nullptr;
  TDataGrid *matList = nullptr, *matDetailList = nullptr;

protected:
  const TDocSpec& docSpec() const override;
  TSaveResult saveDocument() override;
  double dueOf(const QString&) const override { return 0; }
  void fillLists() override;
  void startDocument() override;
  void prepareDraftPrint(TReport& report) override;
  void modifyLine() override;
  bool kindKey(int key) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  QWidget* buildPlanQuery();
  QWidget* buildMaterialQuery();
  TPlanQueryFilter planFilter() const;
  TMaterialQueryFilter materialFilter() const;
  QString pendingProduct() const;
  QString deptSn_;             // the entry tab's department
  QString queryDeptSn_;        // the department filter of both query tabs
  int deptTab_ = 0;
};

void RegisterPlanForms();
