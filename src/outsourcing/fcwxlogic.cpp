#include "outsourcing/fcwxlogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/postingutil.h"

namespace {
// A quantity of a record (sent or taken back): a real figure above 0 at the quantity decimals.
QString fcwxQtyRefusal(double qty, const QString& caption) {
  return posting::LineFiguresRefusal(qty, caption, {}, QStringLiteral("数量必须大于0！"));
}

// A record's date: yyyy-MM-dd (a record under any other text shows in neither tab).
QString fcwxDateRefusal(const QString& date, const QString& caption) {
  if (date.size() == 10 && QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid()) return {};
  return caption + QStringLiteral("不是有效的日期！");
}

// What a record names and carries, as the dialog asks for it: a customer and (when adding)
// goods that exist, read inside the write (another workstation may have deleted them; a caller
// without the dialog may name none that was entered), its date and a note its column holds.
QString fcwxRecordRefusal(const TRepairInput& in, bool withGoods) {
  if (const QString r = fcwxQtyRefusal(in.qty, QStringLiteral("返厂数量")); !r.isEmpty()) return r;
  if (in.customer.isEmpty() ||
      QueryValue(QStringLiteral("select 1 from tzb_khxx where kh_sn=? limit 1"), {in.customer}).isNull())
    return QStringLiteral("请选择客户！");
  if (withGoods && (in.goods.isEmpty() ||
                    QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {in.goods}).isNull()))
    return QStringLiteral("请选择商品！");
  if (const QString r = fcwxDateRefusal(in.date, QStringLiteral("返厂日期")); !r.isEmpty()) return r;
  return TooLongRefusal(QStringLiteral("备注"), SanitizeText(in.note.trimmed()), 200);
}
}

TQueryStatement RepairRecordsStatement(int status, const QDate& from, const QDate& to, const QString& customerText) {
  TQueryStatement st;
  st.sql = QStringLiteral(
      "select f.id, f.wx_rq, f.wx_backrq, f.kh_sn, f.g_sn, f.wx_sl, f.wx_zt, f.wx_note, f.a_name, g.g_name, g.dw_name, "
      "g.gg_name, g.color_name, k.kh_name from tzb_fcwxd f left join tzb_goods g on g.id=(select min(g2.id) from "
      "tzb_goods g2 where g2.g_sn=f.g_sn) left join tzb_khxx k on k.id=(select min(k2.id) from tzb_khxx k2 where "
      "k2.kh_sn=f.kh_sn) where f.wx_zt=? and f.wx_rq>=? and f.wx_rq<=?");
  st.params = {status, from.toString(QStringLiteral("yyyy-MM-dd")),
               DayEndText(to)};
  const QString text = SanitizeText(customerText.trimmed());
  if (!text.isEmpty()) {
    st.sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("f.kh_sn"), QStringLiteral("k.kh_name"),
                                                      QStringLiteral("k.kh_jm")});
    for (int i = 0; i < 3; ++i) st.params << LikeContains(text);
  }
  st.sql += QStringLiteral(" order by f.id desc");
  return st;
}

namespace {
// Every write of the repairs window asks its right of the account as it stands now, inside the
// write.
void RefuseRepairRight() { RefuseWithoutMenuRight(QStringLiteral("rcgl"), 12, QStringLiteral("维修管理！")); }
}  // namespace

QString AddRepairRecord(const TRepairInput& typed) {
  TRepairInput in = typed;
  in.qty = posting::KeptQty(typed.qty);
  Transaction tx;
  RefuseRepairRight();
  if (const QString r = fcwxRecordRefusal(in, true); !r.isEmpty()) return r;
  ExecSql(QStringLiteral("insert into tzb_fcwxd (g_sn, wx_rq, kh_sn, wx_sl, wx_note, a_name, wx_zt, wx_backrq) "
                         "values (?,?,?,?,?,?,0,'')"),
          {in.goods, in.date, in.customer, in.qty, SanitizeText(in.note.trimmed()), Session().CurOperatorName});
  tx.commit();
  return {};
}

QString ChangeRepairRecord(qint64 id, const TRepairInput& typed) {
  TRepairInput in = typed;
  in.qty = posting::KeptQty(typed.qty);
  Transaction tx;
  RefuseRepairRight();
  if (const QString r = fcwxRecordRefusal(in, false); !r.isEmpty()) return r;
  // Only a record still at the factory, as the delete: one taken back (by another workstation
  // meanwhile) keeps what was taken back.
  if (ExecSql(QStringLiteral("update tzb_fcwxd set kh_sn=?, wx_sl=?, wx_note=?, wx_rq=? where id=? and wx_zt=0"),
              {in.customer, in.qty, SanitizeText(in.note.trimmed()), in.date, id}) == 0)
    return QStringLiteral("该记录不存在或已取回！");
  tx.commit();
  return {};
}

QString TakeBackRepairRecord(qint64 id, double typedQty, const QString& date) {
  const double qty = posting::KeptQty(typedQty);
  if (const QString r = fcwxQtyRefusal(qty, QStringLiteral("取回数量")); !r.isEmpty()) return r;
  if (const QString r = fcwxDateRefusal(date, QStringLiteral("取回日期")); !r.isEmpty()) return r;
  Transaction tx;
  RefuseRepairRight();
  TQuery r;
  OpenQuery(r, QStringLiteral("select wx_sl, wx_zt from tzb_fcwxd where id=?"), {id});
  if (r.eof() || r.num(QStringLiteral("wx_zt")) != 0) return QStringLiteral("该记录不存在或已取回！");
  const double has = r.num(QStringLiteral("wx_sl"));
  // A record must not go negative: taking back more than was sent is a typing error.
  if (qty > has + 1e-9) return QStringLiteral("取回数量不能大于返厂数量！");
  if (qAbs(qty - has) > 1e-9) {
    ExecSql(QStringLiteral("update tzb_fcwxd set wx_sl=coalesce(wx_sl,0)-? where id=?"), {qty, id});
    ExecSql(QStringLiteral("insert into tzb_fcwxd (wx_rq, kh_sn, g_sn, wx_sl, wx_zt, wx_backrq, wx_note, a_name) "
                           "select wx_rq, kh_sn, g_sn, ?, 1, ?, wx_note, ? from tzb_fcwxd where id=?"),
            {qty, date, Session().CurOperatorName, id});
  } else {
    ExecSql(QStringLiteral("update tzb_fcwxd set wx_zt=1, wx_backrq=? where id=?"), {date, id});
  }
  tx.commit();
  return {};
}

void WithdrawRepairRecord(qint64 id) {
  Transaction tx;
  RefuseRepairRight();
  ExecSql(QStringLiteral("update tzb_fcwxd set wx_zt=0 where id=? and wx_zt=1"), {id});
  tx.commit();
}

void DeleteRepairRecord(qint64 id) {
  Transaction tx;
  RefuseRepairRight();
  ExecSql(QStringLiteral("delete from tzb_fcwxd where id=? and wx_zt=0"), {id});
  tx.commit();
}
