#pragma once
// A fresh database with the administrator logged in, and a quick way to enter goods through
// the entry dialog's save.
#include "base/sessionfixture.h"
#include "masterdata/goodsfields.h"
#include "masterdata/spxxgl_addlogic.h"
#include "platform/dialogs.h"

class GoodsDbTest : public SessionDbTest {
protected:
  // Input for a goods item of the default class "默认类别".
  static GoodsInput Input(const QString& sn, const QString& name) {
    GoodsInput in;
    in.className = QStringLiteral("默认类别");
    in.classSn = QStringLiteral("1000");
    in.classKey = 2;
    in.sn = sn;
    in.name = name;
    in.lx = QStringLiteral("成品");
    in.dw = QStringLiteral("个");
    in.warehouseSn = QStringLiteral("100001");
    return in;
  }
  // Saves without questions; the test fails when the save refuses.
  static QString AddGoods(const GoodsInput& in) {
    DialogScript script;
    const GoodsSaveResult r = SaveNewGoods(in);
    EXPECT_TRUE(r.saved) << script.lastText().toStdString();
    return r.goodsSn;
  }
  static QString AddGoods(const QString& sn, const QString& name) { return AddGoods(Input(sn, name)); }
};
