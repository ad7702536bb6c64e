#pragma once
// "单品分析": one goods item's sales this year, month and day with its shares, cost, profit and
// margin, and its sold quantity per day or month as a line. A thin dialog over spxstjfxlogic.h.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDataGrid;
class TDateEdit;
class TChartView;

class TF_Spxstj_Fx : public QDialog {
public:
  explicit TF_Spxstj_Fx(QWidget* owner = nullptr);

  void FormActivate();  // builds the table of PickedGoodsSn
  void initFxValue();
  void btnSearch1Click();  // day chart
  void btnSearch2Click();  // month chart
  void cxPageChange();
  void rRfxClick();
  void rYfxClick();

  QLabel* spmc;
  QPushButton* btn_Exit;
  QTabWidget* cxPage;
  TDataGrid* cxGrid1;
  QRadioButton* rYfx;
  QRadioButton* rRfx;
  QWidget* RzPanel_Fx1;
  QWidget* RzPanel_Fx2;
  TDateEdit* tdate11;
  TDateEdit* tdate12;
  QSpinBox* nian1;
  QSpinBox* yue1;
  QSpinBox* nian2;
  QSpinBox* yue2;
  QPushButton* btnSearch1;
  QPushButton* btnSearch2;
  TChartView* DBChart_Tjh;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void drawLine(const QString& title, const std::vector<std::pair<QString, double>>& points);
};
