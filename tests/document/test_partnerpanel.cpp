// The partner list panel in the shapes its callers configure: a list refilled by the caller
// on each filter, the "all partners" check box, the caller's own commands and the keys.
#include "document/partnerpanel.h"
#include "platform/datagrid.h"

#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QStringList kFields = {QStringLiteral("ghs_sn"), QStringLiteral("ghs_name")};
const std::vector<QVariantList> kRows = {{QStringLiteral("S1"), QStringLiteral("甲厂")},
                                         {QStringLiteral("S2"), QStringLiteral("乙厂")},
                                         {QStringLiteral("S3"), QStringLiteral("甲乙商行")}};

// A supplier panel whose list the caller fills: the rows whose name holds the text.
struct RefilledPanel {
  QWidget window;
  QStringList asked;
  TPartnerSearchPanel* panel;
  QStringList picked;
  int all = 0;

  explicit RefilledPanel(bool searchField = false) {
    TPartnerPanelOptions o;
    o.searchField = searchField;
    o.allCaption = QStringLiteral("查询全部供货商");
    o.fill = [this](TDataGrid* grid, const QString& text) {
      asked << text;
      std::vector<QVariantList> rows;
      for (const QVariantList& r : kRows)
        if (r.at(1).toString().contains(text)) rows.push_back(r);
      grid->setData(kFields, std::move(rows));
      if (grid->rowCount() > 0) grid->setCurrentRow(0);
    };
    panel = new TPartnerSearchPanel(TPartnerSearchPanel::Kind::Supplier, &window, std::move(o));
    panel->onPicked = [this](const QString& sn, const QString& name) { picked << sn + '/' + name; };
    panel->onAll = [this] { ++all; };
    window.show();
  }
};

TEST(PartnerPanel, CallerFilledListIsRefilledOnEachFilterAndPicked) {
  RefilledPanel f;
  EXPECT_EQ(f.panel->tkey, nullptr);
  f.panel->showFiltered(QStringLiteral("乙"));
  EXPECT_TRUE(f.panel->isVisible());
  EXPECT_EQ(f.panel->grid->rowCount(), 2);
  f.panel->showAll();
  EXPECT_EQ(f.panel->grid->rowCount(), 3);
  EXPECT_EQ(f.asked, (QStringList{QStringLiteral("乙"), QString()}));

  f.panel->grid->setCurrentRow(1);
  f.panel->btnOK->click();
  EXPECT_EQ(f.picked, QStringList{QStringLiteral("S2/乙厂")});
  EXPECT_TRUE(f.panel->isHidden());
}

// The panel drops over the form's fields: its button strip hides what lies under it.
TEST(PartnerPanel, StripAboveTheListHidesTheFormBehind) {
  RefilledPanel f(true);
  auto* behind = new QWidget(&f.window);
  behind->setAutoFillBackground(true);
  QPalette red = behind->palette();
  red.setColor(QPalette::Window, Qt::red);
  behind->setPalette(red);
  f.window.resize(700, 400);
  behind->setGeometry(0, 0, 700, 400);
  behind->lower();
  behind->show();
  f.panel->showAll();
  f.panel->setGeometry(20, 20, 600, 300);
  f.panel->raise();
  const QImage shot = f.window.grab().toImage();
  // Between the search field and the buttons' row and the list: the panel's own ground.
  const QPoint strip(20 + f.panel->width() / 2, 20 + f.panel->grid->y() - 3);
  EXPECT_NE(shot.pixelColor(strip), QColor(Qt::red));
}

TEST(PartnerPanel, AllBoxTicksHidesAndRunsTheCallerOnlyWhenTicked) {
  RefilledPanel f;
  f.panel->showAll();
  ASSERT_NE(f.panel->chkAll, nullptr);
  f.panel->chkAll->click();  // ticking
  EXPECT_EQ(f.all, 1);
  EXPECT_TRUE(f.panel->chkAll->isChecked());
  EXPECT_TRUE(f.panel->isHidden());
  f.panel->show();
  f.panel->chkAll->click();  // unticking chooses nothing
  EXPECT_EQ(f.all, 1);
  EXPECT_TRUE(f.picked.isEmpty());
}

TEST(PartnerPanel, KeysActOnlyWhileThePanelShows) {
  RefilledPanel f;
  EXPECT_FALSE(f.panel->handleKey(Qt::Key_F5));
  EXPECT_FALSE(f.panel->handleKey(Qt::Key_Escape));
  f.panel->showFiltered(QStringLiteral("甲厂"));
  EXPECT_FALSE(f.panel->handleKey(Qt::Key_F2));
  EXPECT_TRUE(f.panel->handleKey(Qt::Key_F5));
  EXPECT_EQ(f.picked, QStringList{QStringLiteral("S1/甲厂")});
  f.panel->showAll();
  EXPECT_TRUE(f.panel->handleKey(Qt::Key_Escape));
  EXPECT_TRUE(f.panel->isHidden());
  EXPECT_EQ(f.picked.size(), 1);
}

TEST(PartnerPanel, NothingIsPickedFromAnEmptyList) {
  RefilledPanel f;
  f.panel->showFiltered(QStringLiteral("无此厂"));
  EXPECT_FALSE(f.panel->pick());
  EXPECT_TRUE(f.picked.isEmpty());
  EXPECT_TRUE(f.panel->isVisible());
}

TEST(PartnerPanel, CallerCommandsSitBetweenTheSearchFieldAndTheButtons) {
  RefilledPanel f(true);
  auto* extra = new QPushButton(QStringLiteral("修改(F9)"));
  f.panel->addCommand(extra);
  EXPECT_EQ(extra->parentWidget(), f.panel);
  auto* top = f.panel->findChild<QHBoxLayout*>();
  ASSERT_NE(top, nullptr);
  const int at = top->indexOf(extra);
  EXPECT_GT(at, top->indexOf(f.panel->tkey));
  EXPECT_LT(at, top->indexOf(f.panel->btnOK));
  // The search field filters trimmed text.
  f.panel->tkey->setText(QStringLiteral(" 乙 "));
  Q_EMIT f.panel->tkey->textEdited(f.panel->tkey->text());
  EXPECT_EQ(f.asked.last(), QStringLiteral("乙"));
}

}  // namespace
