#include "platform/report.h"

#include "platform/apperror.h"
#include "platform/barcode.h"
#include "platform/modal.h"
#include "platform/numfmt.h"
#include "platform/reportpreview.h"
#include "platform/reporttemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

using namespace report_detail;

// ───────────────────────────── TReport ─────────────────────────────

TReport::TReport() = default;
TReport::~TReport() = default;

QString TReport::defaultFontFamily() {
  static const QString family = [] {
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(cjk)) return cjk;
    return QFont().defaultFamily();
  }();
  return family;
}

void TReport::load(const QString& path) {
  QFile f(path);
  if (!f.exists()) throw AppError(QStringLiteral("报表模板不存在：%1").arg(QDir::toNativeSeparators(path)));
  if (!f.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("报表模板无法读取：%1").arg(QDir::toNativeSeparators(path)));
  const QString xml = QString::fromUtf8(f.readAll());
  loadFromString(xml, QFileInfo(path).fileName());
  fileName_ = QFileInfo(path).absoluteFilePath();
}

void TReport::loadFromString(const QString& xml, const QString& sourceName) {
  try {
    tpl_ = ParseTemplate(xml, defaultFontFamily());
  } catch (const TemplateError& e) {
    throw AppError(QStringLiteral("报表模板格式错误（%1 第%2行）：%3").arg(sourceName).arg(e.line).arg(e.message));
  }
  fileName_.clear();
  imageCache_.clear();
  applyTemplateVariables();
  dirty_ = true;
}

QString TReport::reportName() const { return tpl_ ? tpl_->name : QString(); }

void TReport::applyTemplateVariables() {
  vars_.clear();
  if (!tpl_) return;
  for (const auto& [n, v] : tpl_->variables) vars_.insert(n.toLower(), {n, v});
}

void TReport::setVariable(const QString& name, const QString& value) {
  vars_.insert(name.toLower(), {name, value});
  dirty_ = true;
}

QString TReport::variable(const QString& name) const { return vars_.value(name.toLower()).value; }
bool TReport::hasVariable(const QString& name) const { return vars_.contains(name.toLower()); }

QStringList TReport::variableNames() const {
  QStringList out;
  for (const Var& v : vars_) out << v.name;
  out.sort(Qt::CaseInsensitive);
  return out;
}

void TReport::clearVariables() {
  vars_.clear();
  dirty_ = true;
}

void TReport::setDataset(const QString& name, const QStringList& columns, std::vector<QVariantList> rows) {
  Dataset d;
  d.name = name;
  d.columns = columns;
  for (int i = 0; i < columns.size(); ++i) d.index.insert(columns[i].toLower(), i);
  d.rows = std::move(rows);
  datasets_.insert(name.toLower(), std::move(d));
  dirty_ = true;
}

void TReport::clearDatasets() {
  datasets_.clear();
  dirty_ = true;
}

bool TReport::hasDataset(const QString& name) const { return datasets_.contains(name.toLower()); }

QString TReport::programDir() const {
  if (!programDir_.isEmpty()) return programDir_;
  if (!fileName_.isEmpty()) {
    QDir d = QFileInfo(fileName_).absoluteDir();
    if (d.cdUp()) return d.absolutePath();
  }
  return QCoreApplication::applicationDirPath();
}

const std::vector<TPreparedPage>& TReport::pages() {
  if (dirty_) prepare();
  return pages_;
}

void TReport::preview(QWidget* parent) {
  pages();
  TReportPreview dlg(*this, parent);
  RunModal(&dlg);
}

