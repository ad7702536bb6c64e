/*
 * Builds the queries behind the reminder window's pages and loads, saves and deletes single
 * reminders. Each search assembles its SQL from fixed text, a key filter and optional conditions,
 * and leaves the opened result in the caller's query. Placeholders are bound by position, so the
 * parameter list must grow in the same order as the question marks in the finished text. A
 * reminder's schedule is kept as text in tx_sj: ReminderTimeText writes it, while LoadReminder and
 * SearchDueReminders read it back, so the three must agree on its form.
 */
#include "shell/reminders.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/textutil.h"
#include "shell/keyfilter.h"
#include "base/sqlname.h"

namespace {

// These names carry the alias g, so a query using them must join tzb_goods under that alias.
const QStringList kGoodsKeyCols{QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")};
// Stock differences below this count as none (stored quantities are rounded doubles).
constexpr double kTiny = 1e-9;

QString Key(const QString& text) { return SanitizeText(text.trimmed()); }

// "and <warehouse column>=?" unless all warehouses are meant.
QString WarehouseSql(const QString& column, const QString& warehouseSn, QVariantList& params) {
  // Both the empty text and "-1" stand for all warehouses. Otherwise a parameter is appended, so
  // the caller must add the returned condition after the placeholders already bound.
  if (warehouseSn.isEmpty() || warehouseSn == QLatin1String("-1")) return {};
  params << warehouseSn;
  return QStringLiteral(" and ") + column + QStringLiteral("=?");
}

}  // namespace

bool RemindersStartBoxTicked() {
  // The stored sense is reversed against the start-up check: "1" is a ticked box, while
  // StartRemindersWanted looks for "0". An empty table reads as not ticked.
  return QueryScalar(QStringLiteral("select t_sjtx from tzb_txdisp order by id limit 1")) == QLatin1String("1");
}

void StoreRemindersStartBox(bool ticked) {
  // Without a where clause this sets every row, so the box here and the "any row" test of
  // StartRemindersWanted agree. With no row in the table nothing is stored.
  ExecSql(QStringLiteral("update tzb_txdisp set t_sjtx=?"), {ticked ? QStringLiteral("1") : QStringLiteral("0")});
}

TLookupItems ReminderWarehouseItems() {
  return OperatorWarehouseItems(QStringLiteral("所有仓库"));
}

// Rule 1 is due when its date lies in the range, and rule 2 is listed whatever the range. Rules 3
// and 4 look for today's weekday digit or two-digit day inside tx_sj: on Wednesday the 5th,
// "每周1,3" matches "3" and "每月05日" matches "05". A long enough range lists all weekly or monthly
// reminders, whatever day today is.
void SearchDueReminders(TQuery& q, const QDate& from, const QDate& to, const QString& key, const QDate& today) {
  QVariantList p;
  const QString keySql = KeyFilterSql({QStringLiteral("t.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"),
                                       QStringLiteral("t.tx_note")},
                                      Key(key), p);
  // Counts the steps between the dates, not the days covered: the 1st to the 8th gives 7, which
  // passes the weekly test (> 6) but not the monthly one (> 30).
  const qint64 span = from.daysTo(to);
  // The order follows the question marks: the key filter's values come first, then the range, the
  // weekday, the day of the month and the two range flags.
  p << from.toString(kDay) << DayEndText(to) << QString::number(today.dayOfWeek())
    << today.toString(QStringLiteral("dd")) << int(span > 6) << int(span > 30);
  OpenQuery(q,
            QStringLiteral(
                "select t.id, t.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, t.tx_sj, "
                "case when t.tx_dx='-1' then '全体人员' else (select a.a_name from tzb_admin a where a.a_sn=t.tx_dx) end "
                "as dx_name, t.tx_note, t.tx_fs, t.tx_dx from tzb_tx t left join tzb_goods g on g.g_sn=t.g_sn where ") +
                keySql +
                QStringLiteral(
                    // A reminder whose target operator no longer exists is left out.
                    " and (t.tx_dx='-1' or exists (select 1 from tzb_admin a where a.a_sn=t.tx_dx))"
                    " and ((t.tx_fs=1 and t.tx_sj>=? and t.tx_sj<=?) or t.tx_fs=2 "
                    "or (t.tx_fs=3 and instr(t.tx_sj,?)>0) or (t.tx_fs=4 and instr(t.tx_sj,?)>0) "
                    "or (t.tx_fs=3 and ?=1) or (t.tx_fs=4 and ?=1)) order by t.tx_tjsj, t.id"),
            p);
}

void SearchStockAlarms(TQuery& q, const QString& warehouseSn, const QString& key) {
  QVariantList p;
  const QString keySql = KeyFilterSql(kGoodsKeyCols, Key(key), p);
  const QString goods = QStringLiteral(" and g.g_sn<>'00000000' and ifnull(g.g_jy,0)=0 and ") + keySql;
  // Over all warehouses the total kept on the goods row is compared; for one warehouse it is that
  // warehouse's stock row, against the same minimum g_zdkc. Goods without a stock row in the
  // chosen warehouse are not listed there. The 1e-9 margin absorbs rounding: a stock of
  // 4.9999999999 against a minimum of 5 raises no alarm.
  if (warehouseSn.isEmpty() || warehouseSn == QLatin1String("-1")) {
    OpenQuery(q,
              QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, ifnull(g.g_kc,0) as kcsl, "
                             "g.g_zdkc from tzb_goods g where ifnull(g.g_kc,0)<ifnull(g.g_zdkc,0)-1e-9") +
                  goods + QStringLiteral(" order by g.g_kc, g.g_sn"),
              p);
    return;
  }
  // The warehouse placeholder stands before the key filter in this query, so its value has to go
  // to the front of the list already filled.
  p.prepend(warehouseSn);
  OpenQuery(q,
            QStringLiteral("select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, ifnull(k.kc_sl,0) as kcsl, "
                           "g.g_zdkc from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn where k.ck_sn=? "
                           "and ifnull(k.kc_sl,0)<ifnull(g.g_zdkc,0)-1e-9") +
                goods + QStringLiteral(" order by k.kc_sl, g.g_sn"),
            p);
}

void SearchMaterialShortfalls(TQuery& q, const QString& warehouseSn, const QString& key) {
  // What the planned material rows of sales lines still to be issued need, per material and
  // warehouse, against the stock there (none when the warehouse has no stock row).
  QVariantList p;
  // The sales lines are tested with exists instead of a join, so a planned row is summed once even
  // when several open lines match it.
  const QString need = QStringLiteral(
      "select p.pl_gsn as m_sn, p.ck_sn as m_ck, sum(ifnull(p.pl_zsl,0)) as plsl from tzb_planpl p "
      "where exists (select 1 from tzb_lsxssp s where s.gl_djh=p.gl_djh and s.g_sn=p.g_sn "
      "and ifnull(s.ls_sl,0)>ifnull(s.ls_cksl,0) and ifnull(s.ls_dhbz,0)=0) group by p.pl_gsn, p.ck_sn");
  // A material needing 10 with 4 in stock is listed with bcsl 6. The stock is joined from the
  // left, so without a stock row it counts as 0 and the whole need is short.
  QString sql = QStringLiteral(
                    "select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, c.ck_name, ifnull(k.kc_sl,0) as kc_sl, "
                    "n.plsl, n.plsl-ifnull(k.kc_sl,0) as bcsl from (") +
                need +
                QStringLiteral(") n join tzb_goods g on g.g_sn=n.m_sn left join tzb_ckxx c on c.ck_sn=n.m_ck "
                               "left join tzb_kcsp k on k.g_sn=n.m_sn and k.ck_sn=n.m_ck "
                               "where g.g_lx='原材料' and ifnull(k.kc_sl,0)<n.plsl-1e-9 and ") +
                KeyFilterSql(kGoodsKeyCols, Key(key), p);
  sql += WarehouseSql(QStringLiteral("n.m_ck"), warehouseSn, p);
  OpenQuery(q, sql + QStringLiteral(" order by g.g_sn, n.m_ck"), p);
}

void SearchOpenReceipts(TQuery& q, const QString& warehouseSn, const QString& key) {
  QVariantList p;
  // A line is open while the ordered quantity exceeds jh_rksl and jh_qxsl together: 10 ordered
  // with 4 and 6 is left out, with 4 and 5 it is listed.
  QString sql = QStringLiteral(
                    "select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, s.jh_sl, ifnull(s.jh_rksl,0) as jh_rksl, "
                    "ifnull(s.jh_sl,0)-ifnull(s.jh_rksl,0) as wdsl, c.ck_name, s.t_scrq, h.j_jhrq, h.j_sn "
                    "from tzb_jhsp s join tzb_jhd h on h.j_sn=s.j_sn join tzb_goods g on g.g_sn=s.g_sn "
                    "left join tzb_ckxx c on c.ck_sn=h.ck_sn "
                    "where ifnull(s.jh_sl,0)>ifnull(s.jh_rksl,0)+ifnull(s.jh_qxsl,0)+1e-9 and ") +
                KeyFilterSql(kGoodsKeyCols, Key(key), p);
  sql += WarehouseSql(QStringLiteral("h.ck_sn"), warehouseSn, p);
  OpenQuery(q, sql + QStringLiteral(" order by g.g_sn, s.id"), p);
}

void SearchDebtors(TQuery& q, const QString& customerSn) {
  QVariantList p;
  // Only the newest ledger row of each customer is used, and its k_ljje is the balance shown; on
  // equal dates the higher id wins. The balance is tested by its absolute value, so negative ones
  // are listed too, and customers with kh_forbid set are left out.
  QString sql = QStringLiteral(
      "select c.kh_sn, c.kh_name, y.gl_djh, y.k_rq, y.k_ljje, y.k_fkfs, u.u_name, y.k_djtxt, y.k_note "
      "from tzb_ysyfk y join tzb_khxx c on c.kh_sn=y.k_ghskh join tzb_user u on u.u_sn=y.u_sn "
      "where y.k_type='kh' and y.id=(select y2.id from tzb_ysyfk y2 where y2.k_type='kh' and y2.k_ghskh=y.k_ghskh "
      "order by y2.k_rq desc, y2.id desc limit 1) and abs(ifnull(y.k_ljje,0))>1e-9 and ifnull(c.kh_forbid,0)=0");
  // A restricted operator sees the customers assigned to "-1" and those of his own warehouses. His
  // number must be bound before the customer's, since this condition comes first in the text.
  if (PartiesRestrictedToWarehouse()) {
    sql += QStringLiteral(
        " and (c.ck_sn='-1' or c.ck_sn in (select ck_sn from tzb_ckxx where ") + WarehouseOperatorCond() +
           QStringLiteral("))");
    p << Session().CurOperatorSn;
  }
  if (!customerSn.isEmpty()) {
    sql += QStringLiteral(" and c.kh_sn=?");
    p << customerSn;
  }
  OpenQuery(q, sql + QStringLiteral(" order by c.kh_sn, y.k_rq, y.id"), p);
}

// Later tests override earlier ones, so the order of the lines is the priority: material,
// purchase, goods, then stock. With stock 3, goods 1 and purchase 2 the purchase page opens when
// production is on, otherwise the goods page. Without hits it is the goods page.
ReminderPage OpeningPage(const TReminderHits& h) {
  ReminderPage page = ReminderPage::Goods;
  if (h.stock > 0) page = ReminderPage::Stock;
  if (h.goods > 0) page = ReminderPage::Goods;
  if (h.production && h.purchase > 0) page = ReminderPage::Purchase;
  if (h.production && h.material > 0) page = ReminderPage::Material;
  return page;
}

QStringList ReminderRuleNames() {
  return {QStringLiteral("提醒一次"), QStringLiteral("每日提醒"), QStringLiteral("每周提醒"), QStringLiteral("每月提醒")};
}

QString ReminderTimeText(const TReminder& r) {
  switch (r.rule) {
    case 1: return r.date.toString(kDay);
    case 2: return QStringLiteral("程序启动时");
    case 3: {
      QList<int> days = r.weekdays;
      // std::unique removes only neighbouring duplicates, so the days must be sorted first: 3, 1,
      // 3 becomes "每周1,3". Numbers outside 1 to 7 are dropped, and with none left the text is
      // empty.
      std::sort(days.begin(), days.end());
      days.erase(std::unique(days.begin(), days.end()), days.end());
      QStringList parts;
      for (int d : days)
        if (d >= 1 && d <= 7) parts << QString::number(d);
      return parts.isEmpty() ? QString() : QStringLiteral("每周") + parts.join(QLatin1Char(','));
    }
    // The day is clamped to 1 to 31 and padded to two digits, so 5 gives "每月05日". The padding is
    // needed both by the search, which looks for a two-digit day, and by LoadReminder, which cuts
    // out two characters.
    default: return QStringLiteral("每月%1日").arg(std::clamp(r.monthDay, 1, 31), 2, 10, QLatin1Char('0'));
  }
}

// An unknown id returns a default TReminder; otherwise only the schedule field belonging to the
// rule is filled from tx_sj.
TReminder LoadReminder(qint64 id) {
  TReminder r;
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select t.*, g.g_name from tzb_tx t left join tzb_goods g on g.g_sn=t.g_sn where t.id=?"),
            {id});
  if (q.isEmpty()) return r;
  r.id = id;
  r.goodsSn = q.text(QStringLiteral("g_sn"));
  r.goodsName = q.text(QStringLiteral("g_name"));
  // Values outside 1 to 4 are pulled to the nearest rule, so a stored 0 loads as rule 1.
  r.rule = std::clamp(q.integer(QStringLiteral("tx_fs")), 1, 4);
  r.target = q.text(QStringLiteral("tx_dx"));
  r.note = q.text(QStringLiteral("tx_note"));
  const QString when = q.text(QStringLiteral("tx_sj"));
  if (r.rule == 1) r.date = QDate::fromString(when.left(10), kDay);
  if (r.rule == 3)
    for (int d = 1; d <= 7; ++d)
      if (when.contains(QString::number(d))) r.weekdays << d;
  // Skips the two characters "每月" and reads the next two: "每月05日" gives 5.
  if (r.rule == 4) r.monthDay = when.mid(2, 2).toInt();
  return r;
}

// Returns the message to show, or an empty text once the row is written. An id of 0 inserts and
// puts the new id into r, so saving the same object again updates that row. The trimmed and
// sanitised note goes to the database only; r.note keeps what was typed.
QString SaveReminder(TReminder& r, const QDate& today) {
  if (r.goodsSn.trimmed().isEmpty()) return QStringLiteral("提醒商品必须填写！");
  if (r.note.trimmed().isEmpty()) return QStringLiteral("提醒内容必须填写！");
  const QString note = SanitizeName(r.note.trimmed());
  const QString target = r.target.isEmpty() ? QStringLiteral("-1") : r.target;
  const QString who = Session().CurOperatorName;
  if (r.id == 0) {
    ExecSql(QStringLiteral("insert into tzb_tx (g_sn, tx_dx, tx_fs, a_name, tx_note, tx_lb, tx_tjsj, tx_sj) "
                           "values (?, ?, ?, ?, ?, 0, ?, ?)"),
            {r.goodsSn.trimmed(), target, r.rule, who, note, today.toString(kDay), ReminderTimeText(r)});
    r.id = LastInsertId().toLongLong();
  } else {
    // The update leaves tx_tjsj alone, so an edited reminder keeps its place in the order of
    // SearchDueReminders, while a_name changes to the operator who saved last.
    ExecSql(QStringLiteral("update tzb_tx set g_sn=?, tx_dx=?, tx_fs=?, a_name=?, tx_note=?, tx_sj=? where id=?"),
            {r.goodsSn.trimmed(), target, r.rule, who, note, ReminderTimeText(r), r.id});
  }
  return {};
}

void DeleteReminder(qint64 id) { ExecSql(QStringLiteral("delete from tzb_tx where id=?"), {id}); }
