#pragma once
// The extra-unit dialog "辅助单位设置" and the extra-barcode dialog "一品多码设置". Logic in
// extraunitlogic.h.
#include "masterdata/extraunitlogic.h"
#include "masterdata/goodsfields.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class TCurrencyEdit;

class TF_Spxxgl_Dw : public QDialog {
public:
  // caller: the opener's current values (base unit and prices) for the factor's price proposal.
  TF_Spxxgl_Dw(const ExtraRowContext& ctx, const GoodsInput& caller, QWidget* parent = nullptr);
  void FormActivate();
  void factorChange();
  void btnSaveClick();

  QComboBox* ComDw = nullptr;
  TCurrencyEdit* g_zhxs = nullptr;
  QLineEdit* g_sptm = nullptr;
  TCurrencyEdit* prices[8] = {};  // g_jj, g_sj, g_sj1..g_sj5, g_lsj
  QLabel* labels[8] = {};

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  ExtraRowContext ctx_;
  GoodsInput caller_;
};

class TF_Spxxgl_Tm : public QDialog {
public:
  TF_Spxxgl_Tm(const ExtraRowContext& ctx, QWidget* parent = nullptr);
  void btnSaveClick();
  QLineEdit* g_sptm = nullptr;
  QLineEdit* g_tmbz = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  ExtraRowContext ctx_;
};
