// The font half of the session state: the only part that touches widgets.
#include <QFont>
#include <QWidget>

#include "base/datamodule.h"
#include "base/session.h"

void ApplyFontSize(QWidget* form) {
  TSessionState& s = Session();
  if (s.FontSize == 0) {
    try {
      QString text = QueryScalar(QStringLiteral("select cs_cs031 from tzb_xtcs order by id limit 1"));
      if (text.isEmpty()) text = QStringLiteral("0");
      bool ok = false;
      const int v = text.trimmed().toInt(&ok);
      s.FontSize = ok ? v + 8 : 8;
    } catch (...) {
      s.FontSize = 8;
    }
  }
  if (!form || s.FontSize <= 0) return;
  QFont f = form->font();
  f.setPointSize(s.FontSize);
  form->setFont(f);
}
