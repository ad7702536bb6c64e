#pragma once
// "商品售价选择": the six selling prices of the goods item a sales line editor edits. Choosing
// one (its button or a double click on it) hands that price to the editor and closes; Esc
// and "退出(Esc)" close without a choice.
#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class TCurrencyEdit;

class TF_Price : public QDialog {
public:
  // choose receives the chosen price unchanged; rounding is the editor's business.
  TF_Price(const QString& goodsSn, const QString& goodsName, std::function<void(double)> choose,
           QWidget* owner = nullptr);

  void FormActivate();
  void btnSpsjClick(int level);  // also what a double click on the level's price does

  QLabel* gsn;
  QLabel* gname;
  std::array<TCurrencyEdit*, 6> tspsj{};
  std::array<QPushButton*, 6> btnSpsj{};
  QPushButton* btnCancel;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  std::function<void(double)> choose_;
  QList<double> prices_;
};

// What a line editor's price button does: shows the picker for the goods and returns whether
// a price was chosen (then handed to choose).
bool PickSalePriceLevel(QWidget* owner, const QString& goodsSn, const QString& goodsName,
                        const std::function<void(double)>& choose);
