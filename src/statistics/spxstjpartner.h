#pragma once
// The supplier tab "按供货商统计" and the customer tab "按客户统计" of the goods sales statistics
// window, thin over spxstjpartnerlogic.h and the statistics kit. The window hands each tab
// its shared pieces: the class panel, the document view, and the zone and type of the last
// "高级查询", which both tabs obey until either tab is entered again.
#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <functional>

#include "base/datamodule.h"
#include "statistics/spxstjpartnerlogic.h"
#include "statistics/statwidgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDataGrid;
class TChartView;

// The zone and partner type chosen in the last "高级查询" (suppliers: the type's name,
// customers: its key); empty for any.
struct TSpxsPartnerConds {
  QString zone;
  QString type;
};

// What the window lends its partner tabs.
struct TSpxsTabHost {
  TStatClassPanel* classes = nullptr;
  std::function<void(QLineEdit*)> showClasses;  // opens the class panel under the box
  std::function<void(const QString&)> viewDoc;  // the document view of a number
  TSpxsPartnerConds* conds = nullptr;
};

// The supplier or customer picker under a partner box: "查询全部供货商" / "查询全部客户",
// "确定(F5)", "退出(Esc)" and the partner list. Picking ("确定", F5 or a double click) hides
// the panel and calls onPicked; ticking the check box hides it and calls onAll.
class TSpxsPartnerPicker : public QFrame {
public:
  TSpxsPartnerPicker(QWidget* parent, bool suppliers);
  void reload();                            // the shared partner list, ascending
  void filterBy(const QString& typed);      // name or pinyin code contains the trimmed text
  void popUp(QWidget* under);               // shown below the box
  QString currentSn() const;                // "" without a current row
  QString currentName() const;
  void pick();
  const QString allText;  // "全部供货商" / "全部客户"

  QCheckBox* chkAll;
  QPushButton* btnOk;
  QPushButton* btnExit;
  TDataGrid* grid;
  std::function<void()> onPicked;
  std::function<void()> onAll;

private:
  QString field(const char* suffix) const;
  const bool suppliers_;
};

// "高级查询": zone and supplier or customer type. "确定(F5)" and "退出(Esc)" both close it, and
// the window takes what the boxes show either way.
class TSpxsGjcxDialog : public QDialog {
public:
  void FormActivate();
  // The zone chosen; "" for "所有地区".
  QString zone() const;
  // The type chosen: suppliers its name, customers its key; "" for "所有类型".
  QString type() const;

  QComboBox* comDq;
  QComboBox* comLx;
  QPushButton* btnOk;
  QPushButton* btnExit;

protected:
  TSpxsGjcxDialog(QWidget* owner, bool suppliers);
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  const bool suppliers_;
};

class TF_Spxstj_Ghs : public TSpxsGjcxDialog {
public:
  explicit TF_Spxstj_Ghs(QWidget* owner = nullptr) : TSpxsGjcxDialog(owner, true) {}
};

class TF_Spxstj_Kh : public TSpxsGjcxDialog {
public:
  explicit TF_Spxstj_Kh(QWidget* owner = nullptr) : TSpxsGjcxDialog(owner, false) {}
};

// What the two partner tabs share: dates, class box, partner box with its picker, "查询(F2)"
// and "高级查询".
class TSpxsPartnerTab : public QWidget {
public:
  // Entering the tab: partner, zone and type cleared, the current month, every class, every
  // partner, then one query.
  void enter();
  virtual void search() = 0;
  void gjcxClick();      // "高级查询"
  void searchClick();    // the small button: the whole picker list
  void partnerKeyUp();   // a key in the partner box: the picker filtered by the text
  TSpxsPartnerPicker* picker() const { return picker_; }
  // The conditions of the tab's query; the picked partner is read from the picker as the
  // query runs (reset when the box reads "all").
  TSpxsPartnerFilter filter() const;
  void setupGrids();  // rights and formats; at every showing of the window

  TStatPeriodBar* period;
  QLineEdit* tpartner;  // tghs / tkh
  QLineEdit* tsplb;     // tsplb2 / tsplb3
  QPushButton* btnPartner;
  QPushButton* btnSearch;
  QPushButton* btnGjcx;
  QPushButton* btnPrin;
  QPushButton* btnExport;
  QPushButton* btnExit;

protected:
  TSpxsPartnerTab(QWidget* parent, const TSpxsTabHost& host, bool suppliers);
  // Builds the selection bar into the layout.
  void buildSelectionBar(QBoxLayout* into, const char* partnerCaption);
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void setupOwnGrids() = 0;
  virtual void clearOwnState() {}
  // Reads the picked partner as the query starts.
  void takePartner();

  TSpxsTabHost host_;
  TSpxsPartnerPicker* picker_;
  TStatQuiet quiet_;
  const bool suppliers_;
};

// "按供货商统计".
class TSpxsSupplierTab : public TSpxsPartnerTab {
public:
  TSpxsSupplierTab(QWidget* parent, const TSpxsTabHost& host);
  void search() override;  // btnSearch2Click
  void setDjList();        // the current supplier's lines
  void btn_ChaKan2Click();
  void btn_Prin2Click();
  void btnExport22Click();

  QLabel* ghsname;
  TDataGrid* cxGrid21;
  TDataGrid* cxGrid22;
  QWidget* lowerPanel;
  QPushButton* btn_ChaKan2;
  QPushButton* btnExport22;
  TQuery Q_Sptj5;
  TQuery Q_Sptj6;

protected:
  void setupOwnGrids() override;
};

// "按客户统计".
class TSpxsCustomerTab : public TSpxsPartnerTab {
public:
  TSpxsCustomerTab(QWidget* parent, const TSpxsTabHost& host);
  void search() override;  // btnSearch3Click
  void setSubList();       // the current customer's lower panel
  void setKhChartValue();
  void setView(bool byClass);  // "按商品分类统计" or "按客户统计"; outside the activation it queries
  void setViewQuietly(bool byClass);
  void showSub(int page);      // 0 "明细表", 1 "汇总表", 2 "图表"
  bool byClass() const;
  void btn_ChaKan3Click();
  void btn_Fx3Click();
  void btn_Prin3Click();
  TDataGrid* shownGrid() const;  // cxGrid31 or cxGrid41

  QRadioButton* rDjb3;
  QRadioButton* rHzb3;
  QRadioButton* rMxb;
  QRadioButton* rHzb;
  QRadioButton* rTjt;
  QLabel* khxssp;
  QStackedWidget* views;
  QStackedWidget* subViews;
  QWidget* lowerPanel;
  TDataGrid* cxGrid31;
  TDataGrid* cxGrid32;
  TDataGrid* cxGrid33;
  TDataGrid* cxGrid41;
  QComboBox* comNr;
  TChartView* DBChart61;
  QPushButton* btn_ChaKan3;
  QPushButton* btn_Fx3;
  TQuery Q_Sptj4;
  TQuery Q_Sptj7;
  TQuery Q_Sptj8;
  TQuery Q_GoodsPrice;

protected:
  void setupOwnGrids() override;
  void clearOwnState() override;
};
