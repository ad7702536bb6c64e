#pragma once
// The management windows TF_Yskgl "应收款管理" and TF_Yfkgl "应付款管理": the partner ledger as
// 单据表, 汇总表 and 明细表, the recalculation dialog, viewing and settling one document.
#include "receivables/sideform.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDataGrid;
class TDateEdit;
class TPartnerPanel;

class TMgmtForm : public TSideForm {
public:
  explicit TMgmtForm(const QString& side, QWidget* parent = nullptr);

  void FormActivate() override;
  void btnSearchClick();
  void btnChaKanClick();
  void btnCxjsClick();
  void btnFukuanClick();
  void btnPrinClick();
  void btnExportClick();
  TDataGrid* currentGrid() const;

  QPushButton *btnChaKan, *btnCxjs, *btnFukuan, *btnExport, *btnPrin, *btnExit;
  QComboBox* comUser;
  QCheckBox *chkZero, *chkAll;
  TDateEdit *tdate11, *tdate12;
  QLineEdit *tName, *tkey;
  QRadioButton *rDjb, *rHzb, *rMxb;
  TPartnerPanel* panel;
  QStackedWidget* views;
  TDataGrid *gridDjb, *gridHzb, *gridMxb;

protected:
  TPartnerPanel* shownPanel() const override { return panel; }
  void searchShown() override { btnSearchClick(); }
};

// What a recalculation dialog shows and runs: its names, the explanation in its group, the
// question before it runs and the run itself (false with the refusal to show).
struct TRecalcSpec {
  QString objectName, title, groupTitle, explanation, partnerLine, fromLine, question;
  std::function<bool(QString* error)> run;
};

// The recalculation dialog: asks, recomputes and says so. True when it recalculated.
class TRecalcDialog : public QDialog {
public:
  TRecalcDialog(const QString& side, const QString& partnerText, bool partnerFiltered, const QString& partnerSn,
                const QDate& from, QWidget* parent = nullptr);
  TRecalcDialog(const TRecalcSpec& spec, QWidget* parent = nullptr);
  void btnSaveClick();
  bool done() const { return done_; }

  QPushButton *btnSave, *btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TRecalcSpec spec_;
  bool done_ = false;
};

// "<partner word>名称：" with the typed name or "所有<partner word>", and "开始计算日期：".
void SetRecalcPartnerLines(TRecalcSpec& spec, const QString& side, const QString& partnerText, const QDate& from);

void RegisterManagementForms();
