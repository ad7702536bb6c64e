// Our template editor in place of a report designer.
#include "print/reportdesign.h"

#include "base/session.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "print/catalogue.h"
#include "print/printdoc.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Sample rows for the print data set: every field the template names, three rows, each
// value a short text or number so that the bands can be judged.
void SampleData(TReport& report, const QString& xml) {
  // Matches a field reference with or without quotes round the name and in either case, and
  // captures the name alone: [frxDBDataset1."g_name"] gives g_name.
  static const QRegularExpression field(QStringLiteral("frxDBDataset1\\.\"?([A-Za-z_][A-Za-z0-9_]*)\"?"),
                                        QRegularExpression::CaseInsensitiveOption);
  QStringList columns;
  for (auto it = field.globalMatch(xml); it.hasNext();) {
    const QString f = it.next().captured(1);
    // A field named twice, even in different case, becomes one column under the spelling met
    // first. The order of columns is also the order of values in each row below.
    if (!columns.contains(f, Qt::CaseInsensitive)) columns << f;
  }
  // Codes, names and notes as text; quantities, prices and amounts as numbers.
  static const QRegularExpression numericName(QStringLiteral(
      "(_sl|_dj|_je|_zje|_sj|_jj|_cb|_zcb|^sj|^dj|^sl|^zje|zhdj|cysl|_lsj|_taxdj|_yfje|_sfje|_dzl)$"));
  std::vector<QVariantList> rows;
  for (int r = 1; r <= 3; ++r) {
    QVariantList row;
    for (const QString& c : columns) {
      const QString lc = c.toLower();
      const bool numeric = numericName.match(lc).hasMatch();
      // Barcode fields get thirteen digits, 6901234567891 in the first row, because a column name
      // would be no barcode number. The test comes first, so these two fields never reach the
      // numeric or text branch.
      if (lc == QLatin1String("tm_code") || lc == QLatin1String("g_sptm"))
        row << QStringLiteral("690123456789%1").arg(r);
      else if (numeric)
        row << QVariant(r * 10.5);
      else
        row << QStringLiteral("%1%2").arg(c).arg(r);
    }
    rows.push_back(row);
  }
  report.setDataset(kPrintDataset, columns, std::move(rows));
}
}  // namespace

// Fills both %1 marks, the report's name and the heading, with the same title. It is escaped first
// because it lands in an attribute and in element text, where a raw & or quote would break the
// XML. The widths fit the page: A4 is 210 wide, less 10 on either side leaves 190, which the
// columns share as 15 + 175.
QString TF_ReportDesign::skeleton(const QString& title) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<report name=\"%1\" page=\"A4\" orientation=\"portrait\" margins=\"10,10,10,10\" size=\"10\">\n"
             "  <variables>\n"
             "    <var name=\"comName\"></var>\n"
             "  </variables>\n"
             "  <band type=\"title\" height=\"16\">\n"
             "    <text x=\"0\" y=\"0\" w=\"190\" h=\"10\" size=\"16\" bold=\"true\" align=\"center\">[comName]%1</text>\n"
             "  </band>\n"
             "  <band type=\"header\" height=\"7\">\n"
             "    <text x=\"0\" y=\"0\" w=\"15\" h=\"7\" frame=\"all\" align=\"center\">序号</text>\n"
             "    <text x=\"15\" y=\"0\" w=\"175\" h=\"7\" frame=\"all\">内容</text>\n"
             "  </band>\n"
             "  <band type=\"data\" dataset=\"frxDBDataset1\" height=\"7\">\n"
             "    <text x=\"0\" y=\"0\" w=\"15\" h=\"7\" frame=\"all\" align=\"center\">[Line#]</text>\n"
             "    <text x=\"15\" y=\"0\" w=\"175\" h=\"7\" frame=\"all\">[frxDBDataset1.\"g_name\"]</text>\n"
             "  </band>\n"
             "  <band type=\"pagefooter\" height=\"8\">\n"
             "    <text x=\"0\" y=\"1\" w=\"190\" h=\"7\" size=\"9\" align=\"center\">第[Page#]页 共[TotalPages#]页</text>\n"
             "  </band>\n"
             "</report>\n")
      .arg(title.toHtmlEscaped());
}

TF_ReportDesign::TF_ReportDesign(const QString& templateName, const TMenuRight& openedUnder, QWidget* owner)
    : QDialog(owner), templateName_(templateName), openedUnder_(openedUnder) {
  setObjectName(QStringLiteral("F_ReportDesign"));
  // path_ serves reading, the window title and the preview; saving goes by templateName_ instead,
  // so both must name the same template.
  path_ = ReportTemplatePath(templateName);
  setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(path_).fileName());
  resize(1200, 760);

  editor = new QPlainTextEdit(this);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  previewView = new QLabel(this);
  previewView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  previewView->setBackgroundRole(QPalette::Dark);
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(previewView);
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Dark);
  lblStatus = new QLabel(this);
  lblStatus->setWordWrap(true);
  lblPage = new QLabel(this);
  btnSave = new QPushButton(QStringLiteral("保存(F5)"), this);
  btnPrev = new QPushButton(QStringLiteral("上一页"), this);
  btnNext = new QPushButton(QStringLiteral("下一页"), this);
  btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
  // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
  for (QPushButton* b : {btnSave, btnPrev, btnNext, btnExit}) b->setAutoDefault(false);

  auto* split = new QSplitter(this);
  split->addWidget(editor);
  auto* right = new QWidget(split);
  auto* rightLay = new QVBoxLayout(right);
  rightLay->setContentsMargins(0, 0, 0, 0);
  rightLay->addWidget(scroll_, 1);
  auto* nav = new QHBoxLayout;
  nav->addWidget(btnPrev);
  nav->addWidget(lblPage);
  nav->addWidget(btnNext);
  nav->addStretch();
  rightLay->addLayout(nav);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblStatus, 1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnExit);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(QDir::toNativeSeparators(path_), this));
  lay->addWidget(split, 1);
  lay->addLayout(buttons);

  QFile f(path_);
  if (f.open(QIODevice::ReadOnly)) {
    saved_ = QString::fromUtf8(f.readAll());
    editor->setPlainText(saved_);
  } else {
    // A template that does not exist yet: start from the skeleton, unsaved.
    saved_.clear();
    // saved_ is empty here while the editor is not, so modified() is true at once and leaving asks
    // whether to keep the skeleton.
    editor->setPlainText(skeleton(QFileInfo(path_).completeBaseName()));
  }

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  // Each change restarts the single-shot timer, so the layout runs once, 400 ms after the last
  // keystroke, and not for every character. The signal is connected after the text was loaded,
  // which is why the constructor ends with its own refreshPreview().
  timer_->setInterval(400);
  connect(timer_, &QTimer::timeout, this, [this] { refreshPreview(); });
  connect(editor, &QPlainTextEdit::textChanged, this, [this] { timer_->start(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  ApplyFontSize(this);
  refreshPreview();
}

// Compares whole texts instead of tracking edits, so a change that is typed back counts as no
// change.
bool TF_ReportDesign::modified() const { return editor->toPlainText() != saved_; }

// Builds a new report from the editor's text, not from the file, on every call. When the text
// fails to load, page_, pageCount_ and the picture keep their last good state and only lblStatus
// changes.
bool TF_ReportDesign::refreshPreview() {
  const QString xml = editor->toPlainText();
  try {
    TReport report;
    report.loadFromString(xml, QFileInfo(path_).fileName());
    // The program directory is the parent of the folder that holds the template.
    report.setProgramDir(QFileInfo(path_).absoluteDir().absoluteFilePath(QStringLiteral("..")));
    for (const QString& name : report.variableNames())
      if (report.variable(name).isEmpty()) report.setVariable(name, QLatin1Char('[') + name + QLatin1Char(']'));
    SampleData(report, xml);
    pageCount_ = report.pageCount();
    // Editing can shorten the report below the page on view: with page_ 4 and two pages left,
    // page_ becomes 1, the last index. With no pages the upper bound is held at 0.
    page_ = qBound(0, page_, qMax(0, pageCount_ - 1));
    previewView->setPixmap(pageCount_ > 0 ? QPixmap::fromImage(report.pageImage(page_, 72)) : QPixmap());
    lblPage->setText(QStringLiteral("第 %1 / %2 页").arg(pageCount_ ? page_ + 1 : 0).arg(pageCount_));
    // Warnings are shown but still count as success, so save() asks nothing about them.
    const QStringList w = report.warnings();
    lblStatus->setText(w.isEmpty() ? QString() : w.join(QStringLiteral("；")));
    return true;
  } catch (const AppError& e) {
    lblStatus->setText(e.message());
    return false;
  }
}

// Takes a zero-based index and needs no range check, since refreshPreview() brings page_ back into
// range. No laid-out pages are kept, so each page turn lays out the whole text again.
void TF_ReportDesign::showPreviewPage(int index) {
  page_ = index;
  refreshPreview();
}

void TF_ReportDesign::btnPrevClick() {
  if (page_ > 0) showPreviewPage(page_ - 1);
}

void TF_ReportDesign::btnNextClick() {
  if (page_ + 1 < pageCount_) showPreviewPage(page_ + 1);
}

bool TF_ReportDesign::save() {
  // Lays the text out now instead of relying on the last timer run, which may lag behind the
  // typing; it also puts the message that the question quotes into lblStatus.
  if (!refreshPreview() &&
      !AskYesNo(QStringLiteral("模板有错误：\r\n%1\r\n\r\n仍然保存吗？").arg(lblStatus->text())))
    return false;
  const QString text = editor->toPlainText();
  try {
    SaveReportTemplate(templateName_, text, openedUnder_);
  } catch (const AppError& e) {
    ShowInfo(e.message());
    return false;
  }
  // Set only after the write went through: a refused or failed save leaves modified() true, and
  // the text is asked about again on leaving.
  saved_ = text;
  return true;
}

void TF_ReportDesign::btnSaveClick() {
  if (save()) ShowInfo(QStringLiteral("报表模板已保存。"));
}

// True means the window may close. Yes passes on the result of save(), so a failed save keeps the
// window and its text; No drops the changes.
bool TF_ReportDesign::confirmLeave() {
  if (!modified()) return true;
  const MsgResult r = AskYesNoCancel(QStringLiteral("报表模板已修改，是否保存？"));
  if (r == MsgResult::Cancel) return false;
  if (r == MsgResult::Yes) return save();
  return true;
}

void TF_ReportDesign::btnExitClick() {
  if (!confirmLeave()) return;
  // The question has been answered, so a close event that follows from reject() must not ask it
  // again.
  leaving_ = true;
  reject();
}

// Reached when the window itself is closed, for instance by its title bar; ignoring the event
// keeps it open.
void TF_ReportDesign::closeEvent(QCloseEvent* e) {
  if (!leaving_ && !confirmLeave()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// Escape is taken here because QDialog would answer it with reject(), past the question about
// unsaved text.
void TF_ReportDesign::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) btnSaveClick();
  else if (e->key() == Qt::Key_Escape) btnExitClick();
  else QDialog::keyPressEvent(e);
}
