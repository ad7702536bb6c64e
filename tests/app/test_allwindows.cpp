// Every window the two programs register, and their two main windows, on the screen this test
// runs on (QW_SCREEN, 1024×768 or 1366×768): each opens within the screen with room for its
// title bar without scrolling its content, no label, column caption, grid figure or button
// shows less than its text, and a grid wider than its room scrolls. With QW_RENDER_DIR set,
// every window (and each of its tabs) is saved there as a picture.
#include "app/backoffice/registerforms.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "common/gridfigures.h"
#include "common/testdb.h"
#include "finance/register.h"
#include "forms/formhost.h"
#include "imports/importforms.h"
#include "imports/bomimportform.h"
#include "receivables/wxcxform.h"
#include "masterdata/goodsforms_register.h"
#include "masterdata/partnerforms_register.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "pos/posmainform.h"
#include "pos/posthimport.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgpd.h"
#include "receivables/receivables.h"
#include "sales/spxs.h"
#include "shell/backup.h"
#include "shell/helpforms.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "platform/report.h"
#include "platform/reportpreview.h"
#include "shell/settingsform.h"
#include "shell/startup.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QFont>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

// A title bar and a window frame, which the desktop adds around every window.
constexpr int kTitleBar = 32;
constexpr int kFrame = 8;

void RegisterEverything() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBackOfficeForms();
  RegisterAdministrationForms();
  RegisterSettingsForms();
  RegisterPrintForms();
  RegisterPeripheryForms();
  RegisterPosListForms();
}

QString ScreenName() {
  const QSize s = QApplication::primaryScreen()->size();
  return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

void Render(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("QW_RENDER_DIR");
  if (dir.isEmpty()) return;
  const QString sub = QDir(dir).filePath(ScreenName());
  QDir().mkpath(sub);
  w->grab().save(QDir(sub).filePath(name + QStringLiteral(".png")));
}

// The part of a widget that its ancestors leave on screen, in window coordinates. What lies in
// a scrolled area counts as shown: it scrolls into view.
QRect ShownRect(const QWidget* w) {
  const QWidget* win = w->window();
  QRect r(w->mapTo(win, QPoint(0, 0)), w->size());
  for (const QWidget* a = w->parentWidget(); a && a != win; a = a->parentWidget()) {
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget()); area && area->viewport() == a) return r;
    r &= QRect(a->mapTo(win, QPoint(0, 0)), a->size());
  }
  return r & QRect(QPoint(0, 0), win->size());  // what lies beyond the window's own edge is not shown
}

QString NameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString Describe(const QWidget* w, const QString& text) { return NameOf(w) + QStringLiteral(" “") + text + QStringLiteral("”"); }

QString PlainText(QString t) {
  t.remove(u'&');
  return t;
}

// What of the window's shown labels, captions and buttons is cut.
QStringList CutTexts(QWidget* window) {
  QStringList cut;
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().trimmed().isEmpty() || l->wordWrap()) continue;
    const QSize need = l->minimumSizeHint();
    const QRect shown = ShownRect(l);
    if (shown.width() + 1 < need.width() || shown.height() + 2 < need.height())
      cut << Describe(l, l->text()) + QStringLiteral(" %1×%2 of %3×%4")
                                          .arg(shown.width()).arg(shown.height()).arg(need.width()).arg(need.height());
  }
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    const QString text = PlainText(b->text());
    if (!b->isVisible() || text.trimmed().isEmpty()) continue;
    if (qobject_cast<QToolButton*>(b) && static_cast<QToolButton*>(b)->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
    int need = b->fontMetrics().horizontalAdvance(text);
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) need = b->sizeHint().width() - 2;
    const QRect shown = ShownRect(b);
    if (shown.width() < need) cut << Describe(b, text) + QStringLiteral(" %1 of %2").arg(shown.width()).arg(need);
    // A button cut off at the bottom (or pushed out of its window) cannot be read or clicked whole.
    else if (shown.height() < b->height())
      cut << Describe(b, text) + QStringLiteral(" %1 high of %2").arg(shown.height()).arg(b->height());
  }
  // A search or entry box squeezed to a sliver: what is typed into it cannot be read.
  for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
    if (!e->isVisible() || e->isReadOnly() || qobject_cast<QComboBox*>(e->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
      continue;
    const int need = e->fontMetrics().horizontalAdvance(QStringLiteral("00000000"));
    if (const QRect shown = ShownRect(e); shown.width() < need)
      cut << Describe(e, e->placeholderText()) + QStringLiteral(" box %1 wide of %2").arg(shown.width()).arg(need);
  }
  for (QTableView* t : window->findChildren<QTableView*>()) {
    if (!t->isVisible()) continue;
    QHeaderView* h = t->horizontalHeader();
    if (!h->isVisible() || !t->model()) continue;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const QString text = t->model()->headerData(i, Qt::Horizontal).toString();
      const int need = h->fontMetrics().horizontalAdvance(text) + 2 * margin;
      if (h->sectionSize(i) < need)
        cut << Describe(t, text) + QStringLiteral(" column %1 of %2").arg(h->sectionSize(i)).arg(need);
    }
  }
  // A figure drawn elided ("¥1,680…") reads as another amount.
  // (The grid has no meta-object of its own: findChildren<TDataGrid*> would match any widget.)
  for (QWidget* w : window->findChildren<QWidget*>())
    if (auto* g = dynamic_cast<TDataGrid*>(w); g && g->isVisible()) {
      for (const QString& c : CutGridFigures(g)) cut << c;
      // Columns wider than the grid together scroll: the last ones must be reachable.
      QTableView* t = g->view();
      if (t->horizontalHeader()->length() > t->viewport()->width() && !t->horizontalScrollBar()->isVisible())
        cut << NameOf(g) + QStringLiteral(" columns end at %1 of %2 without a scroll bar")
                               .arg(t->horizontalHeader()->length()).arg(t->viewport()->width());
    }
  return cut;
}

bool InLayout(const QLayout* lay, const QWidget* w) {
  for (int i = 0; i < lay->count(); ++i) {
    QLayoutItem* item = lay->itemAt(i);
    if (item->widget() == w || (item->layout() && InLayout(item->layout(), w))) return true;
  }
  return false;
}

// Shown widgets that their parent's layout does not place and that lie over a sibling it does
// place: a panel or icon put there by hand covers what the layout shows.
QStringList Covering(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QWidget* parent = w->parentWidget();
    if (w->isWindow() || !w->isVisible() || !parent || !parent->layout() || InLayout(parent->layout(), w)) continue;
    for (QObject* o : parent->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == w || !sibling->isVisible() || !InLayout(parent->layout(), sibling)) continue;
      if (w->geometry().intersects(sibling->geometry()))
        out << NameOf(w) + QStringLiteral(" lies over ") + NameOf(sibling);
    }
  }
  return out;
}

// Whether the window opens within the screen with room for its frame.
QString OffScreen(QWidget* w) {
  const QRect avail = w->screen()->availableGeometry();
  QStringList out;
  if (!avail.contains(w->frameGeometry()))
    out << QStringLiteral("opens at %1,%2 %3×%4")
               .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
               .arg(w->frameGeometry().width()).arg(w->frameGeometry().height());
  const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
  if (least.width() + kFrame > avail.width() || least.height() + kTitleBar > avail.height())
    out << QStringLiteral("needs at least %1×%2 without its title bar").arg(least.width()).arg(least.height());
  return out.join(QStringLiteral("; "));
}

// The window as shown, then each page of each of its tabs.
QStringList Inspect(QWidget* w, const QString& name) {
  QStringList problems;
  const QString where = OffScreen(w);
  if (!where.isEmpty()) problems << name + QStringLiteral(": ") + where;
  // A window that scrolls shows the shop owner only part of itself.
  if (w->property("qw_scrollable").toBool())
    problems << name + QStringLiteral(": needs more room than the screen and scrolls");
  for (const QString& c : CutTexts(w) + Covering(w)) problems << name + QStringLiteral(": ") + c;
  Render(w, name);
  for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    const int was = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i == was || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      const QString page = name + QStringLiteral("/") + tabs->tabText(i);
      for (const QString& c : CutTexts(w) + Covering(w)) problems << page + QStringLiteral(": ") + c;
      Render(w, QString(page).replace(u'/', u'_'));
    }
    tabs->setCurrentIndex(was);
  }
  return problems;
}

// Opens each registered window as the programs do (RunModal, which the test's runner takes);
// questions are answered No and choices cancelled. `current` names the window being opened.
void OpenEveryRegisteredWindow(const QStringList& names, QString& current) {
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    current = name;
    DialogScript script;
    for (int i = 0; i < 40; ++i) {
      script.answer(MsgResult::No);
      script.choose(QString());
    }
    try {
      std::unique_ptr<QDialog> w(CreateRegisteredForm(name, nullptr));
      if (w) RunModal(w.get());  // a factory may decline without its caller's context
    } catch (const std::exception& e) {
      ADD_FAILURE() << name.toStdString() << " failed to open: " << e.what();
    }
  }
}

class AllWindows : public ::testing::Test {
protected:
  AllWindows() {
    TSessionState& s = Session();
    s.clear();
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurOperatorName = QStringLiteral("admin");
    s.CurRoleSn = QStringLiteral("100001");
    s.MoneyDecimals = 2;
    s.QtyDecimals = 2;
    s.CanSeeCostPrice = s.CanSeeSalePrice = true;  // the administrator sees every amount column
    UseCommandIconTheme();
    RegisterEverything();
  }
  ~AllWindows() override {
    Session().clear();
    ResetApplicationTerminated();  // a login left unanswered ends the program
  }
  TestDb db;
};

TEST_F(AllWindows, EveryRegisteredWindowFitsAndShowsItsTextsWhole) {
  const QStringList names = RegisteredFormNames();
  ASSERT_GT(names.size(), 80);
  // The windows open as the programs open them (RunModal), shown without a loop of their own;
  // questions are answered No, choices cancelled, and a window a window opens is closed at once.
  QStringList problems;
  QString current;
  int depth = 0;
  ScopedModalRunner runner([&](QDialog* d) {
    if (depth > 0) return int(QDialog::Rejected);
    ++depth;
    d->show();
    QApplication::processEvents();
    // A window that closed itself for want of its caller's context has nothing to show.
    if (d->isVisible()) problems << Inspect(d, current);
    d->hide();
    --depth;
    return int(QDialog::Rejected);
  });
  OpenEveryRegisteredWindow(names, current);
  EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems on " << ScreenName().toStdString() << ":\n"
                                  << problems.join(QLatin1Char('\n')).toStdString();
}

// The dialogs a window opens in its turn: the goods picker its entry tab's "添加商品" (or
// "商品添加", "新增商品") opens. Each opens within the screen with its buttons and texts whole.
TEST_F(AllWindows, EveryPickerAndDialogAWindowOpensFitsAndShowsItsTextsWhole) {
  // Goods in stock, a customer and a supplier, so that the pickers have rows to show.
  ExecSql(QStringLiteral("insert into tzb_goods (g_sn, g_name, dw_name, g_sj, g_jj) values ('A001', '实木餐桌', '张', 980, 600)"));
  ExecSql(QStringLiteral("insert into tzb_kcsp (g_sn, ck_sn, kc_sl, kc_zsl, kc_cbj) select 'A001', ck_sn, 5, 5, 600 from tzb_ckxx"));
  QStringList problems, opened;
  QString current;
  int depth = 0;
  ScopedModalRunner runner([&](QDialog* d) {
    if (depth > 1) return int(QDialog::Rejected);
    ++depth;
    d->show();
    QApplication::processEvents();
    if (d->isVisible()) {
      if (depth == 1) {
        // The window itself is inspected by the test above; here it opens its goods picker.
        static const QRegularExpression addGoods(QStringLiteral("^(商品添加|添加商品|新增商品|增加商品)"));
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
          if (b->isVisible() && b->isEnabled() && addGoods.match(PlainText(b->text())).hasMatch()) {
            b->click();
            QApplication::processEvents();
            break;
          }
      } else {
        const QString name = current + QStringLiteral(" > ") + (d->windowTitle().isEmpty() ? NameOf(d) : d->windowTitle());
        opened << name;
        problems << Inspect(d, name);
      }
    }
    d->hide();
    --depth;
    return int(QDialog::Rejected);
  });
  OpenEveryRegisteredWindow(RegisteredFormNames(), current);
  for (const char* picker : {"增加商品(商品销售)", "增加商品(销售退货)"})
    EXPECT_TRUE(opened.filter(QString::fromUtf8(picker)).size() > 0) << picker << " was not reached";
  EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems on " << ScreenName().toStdString() << ":\n"
                                  << problems.join(QLatin1Char('\n')).toStdString();
  std::cerr << opened.size() << " dialogs inspected:\n" << opened.join(QLatin1Char('\n')).toStdString() << "\n";
}

// The stock summary in both its views (明细表 and 汇总表): the window fits the screen, the view
// switch reads whole on its line and no column caption is cut.
TEST_F(AllWindows, StockSummaryFitsInBothItsViews) {
  // A Chinese desktop draws every text in its CJK font, Latin figures too.
  const QFont was = QApplication::font();
  QFont cjk(QStringLiteral("Noto Sans CJK SC"), was.pointSize());
  QApplication::setFont(cjk);
  struct Restore {
    QFont font;
    ~Restore() { QApplication::setFont(font); }
  } restore{was};
  QStringList problems;
  ScopedModalRunner runner([&](QDialog* d) {
    d->show();
    QApplication::processEvents();
    problems << Inspect(d, QStringLiteral("TF_Tzbtj"));
    auto* summary = d->findChild<QRadioButton*>(QStringLiteral("rHzb"));
    auto* detail = d->findChild<QRadioButton*>(QStringLiteral("rMxb"));
    if (!summary || !detail) {
      problems << QStringLiteral("no view switch");
      return int(QDialog::Rejected);
    }
    summary->click();
    QApplication::processEvents();
    problems << Inspect(d, QStringLiteral("TF_Tzbtj_汇总表"));
    // Both choices stand side by side on one line, each at least as wide as its text asks.
    for (QRadioButton* r : {detail, summary})
      if (r->width() < r->sizeHint().width() || r->height() > r->sizeHint().height() + 4)
        problems << Describe(r, r->text()) + QStringLiteral(" %1×%2 of %3×%4")
                                                 .arg(r->width()).arg(r->height())
                                                 .arg(r->sizeHint().width()).arg(r->sizeHint().height());
    if (detail->mapTo(d, QPoint(0, 0)).y() != summary->mapTo(d, QPoint(0, 0)).y())
      problems << QStringLiteral("the view switch stands on two lines");
    const QSize least = d->minimumSizeHint();
    if (least.width() > 1024 - kFrame || least.height() > 768 - kTitleBar)
      problems << QStringLiteral("needs at least %1×%2").arg(least.width()).arg(least.height());
    d->hide();
    return int(QDialog::Rejected);
  });
  std::unique_ptr<QDialog> w(CreateRegisteredForm(QStringLiteral("TF_Tzbtj"), nullptr));
  ASSERT_TRUE(w);
  RunModal(w.get());
  EXPECT_TRUE(problems.isEmpty()) << ScreenName().toStdString() << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AllWindows, MainWindowsFitTheScreenAndTheirButtonsShowWhole) {
  // The login the first showing runs is left at once.
  ScopedModalRunner runner([](QDialog*) { return int(QDialog::Rejected); });
  TF_MainForm main;
  ShowFittingScreen(&main);
  QApplication::processEvents();
  QStringList problems = Inspect(&main, QStringLiteral("TF_MainForm"));
  // Each page: its buttons lie wholly inside or wholly outside the page's dashed frame.
  for (int page = 1; page <= 9; ++page) {
    main.showPage(page);
    QApplication::processEvents();
    QWidget* panel = main.pagePanel(page);
    auto* frame = panel->findChild<QLabel*>(main.centrePicture(page));
    ASSERT_NE(frame, nullptr) << page;
    const QRect f = frame->geometry();
    // The page's name, written at the top of the frame.
    const int nameWidth = frame->fontMetrics().horizontalAdvance(frame->text());
    const QRect name(f.center().x() - nameWidth / 2, f.top() + frame->contentsMargins().top() + 2, nameWidth,
                     frame->fontMetrics().height());
    for (QToolButton* b : frame->parentWidget()->findChildren<QToolButton*>()) {
      if (!b->isVisible()) continue;
      const QRect r = b->geometry();
      if (r.intersects(f) && !f.adjusted(2, 2, -2, -2).contains(r))
        problems << QStringLiteral("page %1: “%2” lies across the page's frame").arg(page).arg(b->text());
      if (r.intersects(name))
        problems << QStringLiteral("page %1: “%2” covers the page's name").arg(page).arg(b->text());
    }
    for (const QString& c : CutTexts(&main)) problems << QStringLiteral("page %1: ").arg(page) + c;
    Render(&main, QStringLiteral("TF_MainForm_page%1").arg(page));
  }
  // The top bar's white captions stay readable under the pointer: the button's ground darkens.
  QToolButton* help = main.button(QStringLiteral("btn_Help"));
  ASSERT_NE(help, nullptr);
  help->setAttribute(Qt::WA_UnderMouse, true);
  const QImage hovered = help->parentWidget()->grab(help->geometry()).toImage();
  help->setAttribute(Qt::WA_UnderMouse, false);
  // Beside the icon, below the button's top edge: the ground the caption is drawn on.
  EXPECT_LT(qGray(hovered.pixel(6, hovered.height() / 2)), 110) << "the hovered help button's ground is light";
  if (const QString dir = qEnvironmentVariable("QW_RENDER_DIR"); !dir.isEmpty())
    hovered.save(QDir(dir).filePath(QStringLiteral("help_hovered.png")));
  main.hide();

  TF_PosMainForm till;
  ShowFittingScreen(&till);
  QApplication::processEvents();
  problems << Inspect(&till, QStringLiteral("TF_PosMainForm"));

  // Prices and discounts changeable at the till: 折扣 and 折后单价 show as well, and every
  // column up to the line amount still lies within the line list.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_posdj='1'"));
  {
    DialogScript said;
    ASSERT_TRUE(till.FormActivate());
  }
  QApplication::processEvents();
  problems << Inspect(&till, QStringLiteral("TF_PosMainForm_prices"));
  QTableView* lines = till.cxGrid2->view();
  const QHeaderView* head = lines->horizontalHeader();
  QStringList shown;
  for (int c = 0; c < head->count(); ++c) {
    if (head->isSectionHidden(c)) continue;
    const QString caption = lines->model()->headerData(c, Qt::Horizontal).toString();
    shown << caption;
    const int right = head->sectionViewportPosition(c) + head->sectionSize(c);
    if (right > lines->viewport()->width())
      problems << QStringLiteral("TF_PosMainForm: column “%1” ends at %2 of %3")
                      .arg(caption).arg(right).arg(lines->viewport()->width());
  }
  for (const char* c : {"折扣", "折后单价", "金额"}) EXPECT_TRUE(shown.contains(QString::fromUtf8(c))) << c;
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// While a tall window is open over it (系统设置, 报表设计, 条码打印, 数据结算), the main window keeps
// its top bar and page buttons: they stay shown, and what the main window last painted (its
// own image, not a fresh rendering) still holds them.
TEST_F(AllWindows, MainWindowKeepsItsButtonsWhileATallWindowIsOpen) {
  ScopedModalRunner login([](QDialog*) { return int(QDialog::Rejected); });
  TF_MainForm main;
  ShowFittingScreen(&main);
  // Until the window has taken its maximized size.
  for (QRect was; was != main.geometry();) {
    was = main.geometry();
    QApplication::processEvents();
  }
  main.showPage(6);
  QApplication::processEvents();
  QScreen* screen = main.screen();
  const QImage before = screen->grabWindow(main.winId()).toImage();
  ASSERT_FALSE(before.isNull());
  const QList<QToolButton*> buttons = main.findChildren<QToolButton*>();
  for (const char* form : {"TF_Xtcs", "TF_Bbsj", "TF_Tmdy", "TF_Nzjs"}) {
    SCOPED_TRACE(form);
    std::unique_ptr<QDialog> d(CreateRegisteredForm(QString::fromLatin1(form), &main));
    ASSERT_TRUE(d);
    KeepWindowOnScreen(d.get());
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible());
    for (QToolButton* b : buttons)
      if (b->isVisibleTo(&main) != b->isVisible()) ADD_FAILURE() << b->text().toStdString() << " was hidden";
    const QImage during = screen->grabWindow(main.winId()).toImage();
    EXPECT_EQ(during, before) << "the main window repainted without its buttons";
    d->hide();
  }
}

// Two windows that are not in the registry: the login and the print preview of a sale slip.
TEST_F(AllWindows, LoginAndPrintPreviewFitAndShowTheirTextsWhole) {
  QStringList problems;
  ScopedModalRunner runner([&](QDialog* d) {
    d->show();
    QApplication::processEvents();
    problems << Inspect(d, d->objectName().isEmpty() ? QStringLiteral("TReportPreview") : d->objectName());
    d->hide();
    return int(QDialog::Rejected);
  });
  TF_Login login;
  RunModal(&login);

  TReport slip;
  slip.load(QDir(QString::fromUtf8(QW_SOURCE_DIR)).filePath(QStringLiteral("report/spxs.qrt")));
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"comName", "杭州测试商贸有限公司"}, {"khName", "华联超市"}, {"jhDate", "2026-12-16"}, {"ckName", "一号仓库"},
           {"uName", "张三"}, {"khqk", "0"}, {"ljqkje", "300"}, {"yf", "伍佰元整"}, {"xxyf", "500"}, {"xxsf", "200"},
           {"Kmmc", "现金"}, {"aName", "admin"}, {"khTele", "0571-1234"}})
    slip.setVariable(QString::fromLatin1(name), QString::fromUtf8(value));
  slip.setDataset(QStringLiteral("frxDBDataset1"),
                  {QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("gg_name"),
                   QStringLiteral("dw_name"), QStringLiteral("ls_sl"), QStringLiteral("sj"), QStringLiteral("ls_je")},
                  {{QStringLiteral("XS2612160001"), QStringLiteral("A001"), QStringLiteral("苹果"), QStringLiteral("500g"),
                    QStringLiteral("箱"), 2, 150, 300},
                   {QStringLiteral("XS2612160001"), QStringLiteral("B002"), QStringLiteral("香蕉"), QStringLiteral("500g"),
                    QStringLiteral("箱"), 1, 200, 200}});
  TReportPreview preview(slip);
  RunModal(&preview);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

