#include "platform/datatext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Qt's own widgets (objectName "qt_…") keep the formats they chose.
bool OwnWidget(const QObject* o) { return !o->objectName().startsWith(QLatin1String("qt_")); }

class PlainDataTextGuard : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Polish) {
      auto* l = qobject_cast<QLabel*>(watched);
      if (l && l->textFormat() == Qt::AutoText && OwnWidget(l)) l->setTextFormat(Qt::PlainText);
      return false;
    }
    if (e->type() == QEvent::ToolTip && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      const QString tip = w->toolTip();
      if (tip.isEmpty() || !OwnWidget(w)) return false;
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), PlainToolTipText(tip), w, {},
                         w->toolTipDuration());
      return true;
    }
    return false;
  }
};

}  // namespace

void InstallPlainDataText(QCoreApplication* app) {
  static PlainDataTextGuard* guard = nullptr;
  if (!app || guard) return;
  guard = new PlainDataTextGuard(app);
  app->installEventFilter(guard);
}

QLabel* RichLabel(const QString& html, QWidget* parent) {
  auto* l = new QLabel(html, parent);
  l->setTextFormat(Qt::RichText);
  return l;
}

QString PlainToolTipText(const QString& text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); }
