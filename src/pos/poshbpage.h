#pragma once
// The page "历次交班记录" of the handover window: earlier handovers of a date range and an
// operator, the receipt of the selected one printed again ("查看单据") and the list exported.
#include <QWidget>

class QComboBox;
class QPushButton;
class TDataGrid;
class TDateEdit;

class TPosHandoverHistory : public QWidget {
public:
  explicit TPosHandoverHistory(QWidget* parent = nullptr);
  // The dates to this month so far, the operators the current operator may look at.
  void FormActivate();
  void btnSearch1Click();
  // Prints the receipt of the selected handover again; its id (0 without handovers).
  qint64 btnChaKanClick();
  void btnExportClick();

  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QComboBox* comAdmin;
  QPushButton* btnSearch1;
  QPushButton* btn_ChaKan;
  QPushButton* btn_Export;
  QPushButton* btn_Exit;
  TDataGrid* cxGrid1;
};
