/*
 * Takes scan-to-pay payments through a payment gateway and asks for the state of earlier ones.
 * RunPay and RunQuery check their input first, then hand a signed request to Exchange, which posts
 * it as XML over HTTPS, judges the reply and stores a row where the outcome calls for one. Nothing
 * is sent when a check refuses. A reply counts only if its signature matches the merchant key, and
 * a success only if it also names the expected trade and amount. Amounts come in as yuan and
 * travel as text in fen.
 */
#include "sales/paygw.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/session.h"
#include "shell/secrets.h"

namespace {

const QString kPayService = QStringLiteral("unified.trade.micropay");
const QString kQueryService = QStringLiteral("unified.trade.query");

bool PlainCode(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]+$"));
  return re.match(s).hasMatch();
}

// A state missing from the table gives an empty text, so the message built in ParseReply then
// shows only the amount.
QString TradeStateText(const QString& state) {
  static const QMap<QString, QString> texts{
      {QStringLiteral("SUCCESS"), QStringLiteral("SUCCESS—支付成功")},
      {QStringLiteral("REFUND"), QStringLiteral("REFUND—转入退款")},
      {QStringLiteral("NOTPAY"), QStringLiteral("NOTPAY—未支付")},
      {QStringLiteral("CLOSED"), QStringLiteral("CLOSED—已关闭")},
      {QStringLiteral("REVOKED"), QStringLiteral("REVOKED—已冲正")},
      {QStringLiteral("USERPAYING"), QStringLiteral("USERPAYING—用户支付中")},
      {QStringLiteral("PAYERROR"), QStringLiteral("PAYERROR—支付失败(其他原因，如银行返回失败)")},
  };
  return texts.value(state);
}

// Root's direct children by name; false when the text is not a well-formed XML document.
bool ReadReplyFields(const QByteArray& reply, QMap<QString, QString>* fields) {
  QXmlStreamReader xml(reply);
  if (!xml.readNextStartElement()) return false;
  while (xml.readNextStartElement()) {
    const QString name = xml.name().toString();
    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    if (xml.hasError()) return false;
    fields->insert(name, text);
  }
  if (xml.hasError()) return false;
  // Nothing but white space and comments may follow the root.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) return false;
  }
  return !xml.hasError();
}

// State shared between PostToGateway and the two libcurl callbacks during one transfer. It lives
// on the caller's stack, so it must outlast curl_easy_perform.
struct Transfer {
  QByteArray body;
  qint64 readTimeoutMs = 0;
  QElapsedTimer idle;  // since the connection stood or the last byte moved
  curl_off_t seenDown = -1, seenUp = -1;
  bool connected = false;
  bool readTimedOut = false;
  CURL* curl = nullptr;
};

// libcurl hands the reply over in pieces. Returning any count other than the one received would
// make it abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* user) {
  static_cast<Transfer*>(user)->body.append(data, qsizetype(size * n));
  return size * n;
}

// libcurl has one time-out for the whole transfer; the read time-out is the time without
// a byte moving once the TLS connection stands.
int Progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->connected) {
    // The TLS handshake time stays 0 until the handshake is done. Until then this callback lets
    // the transfer run, and the connect time-out is what limits it.
    curl_off_t appconnect = 0;
    curl_easy_getinfo(t->curl, CURLINFO_APPCONNECT_TIME_T, &appconnect);
    if (appconnect <= 0) return 0;
    t->connected = true;
    t->idle.start();
  }
  // The counters start at -1, so the first call after connecting always counts as movement and
  // restarts the clock. From then on only a change in either direction does.
  if (dlnow != t->seenDown || ulnow != t->seenUp) {
    t->seenDown = dlnow;
    t->seenUp = ulnow;
    t->idle.restart();
    return 0;
  }
  if (t->idle.elapsed() > t->readTimeoutMs) {
    t->readTimedOut = true;
    // A non-zero return makes libcurl abort. readTimedOut lets PostToGateway tell this abort from
    // other errors and give its own message.
    return 1;
  }
  return 0;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString Field(const QMap<QString, QString>& f, const char* name) { return f.value(QLatin1String(name)); }

}  // namespace

TPayContext SessionPayContext(const QString& openerKind) {
  const TSessionState& s = Session();
  TPayContext c;
  c.host = s.PayGatewayHost.trimmed();
  c.merchantId = s.PayMerchantId.trimmed();
  c.merchantKey = PayMerchantKey();
  // An empty key has two causes: none was ever stored, or one is stored but could not be read. The
  // database is asked only when the key is empty, and CheckMerchantContext picks its message by
  // this flag.
  c.merchantKeyUnreadable =
      c.merchantKey.isEmpty() &&
      !QueryScalar(QStringLiteral("select coalesce(cs_key,'') from tzb_xtcs order by id limit 1")).trimmed().isEmpty();
  c.companyShort = s.CompanyShortName;
  c.localIp = s.LocalIp;
  c.operatorName = s.CurOperatorName;
  c.openerKind = openerKind;
  return c;
}

// Orders the parameters by the UTF-8 bytes of their names, leaves out "sign" itself, appends the
// merchant key as the last "key=" part and returns the MD5 in upper-case hex. Both directions use
// it, requests for signing and replies for checking, so a change here affects both.
QString SignParams(const TParamList& params, const QString& merchantKey) {
  QList<QPair<QString, QString>> pairs = params.pairs();
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
  TParamList sorted;
  for (const auto& p : pairs)
    if (p.first != QLatin1String("sign")) sorted.set(p.first, p.second);
  QString joined = JoinParams(sorted);
  joined += (joined.isEmpty() ? QString() : QStringLiteral("&")) + QStringLiteral("key=") + merchantKey;
  return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Md5).toHex()).toUpper();
}

// Fifteen significant digits hide the binary rounding of the product: 0.29 * 100 is
// 28.999999999999996 as a double and comes out as "29". Very large values would be written with an
// exponent, which the second conversion replaces by plain digits.
QString FenText(double yuan) {
  const double fen = yuan * 100.0;
  QString s = QString::number(fen, 'g', 15);
  if (s.contains(u'e')) s = QString::number(fen, 'f', 0);
  return s;
}

TParamList BuildPayRequest(const TPayContext& ctx, const QString& authCode, const QString& docNo, double yuan,
                           const QString& nonce) {
  TParamList p;
  p.set(QStringLiteral("auth_code"), authCode.trimmed());
  p.set(QStringLiteral("mch_id"), ctx.merchantId);
  p.set(QStringLiteral("nonce_str"), nonce);
  p.set(QStringLiteral("body"), ctx.companyShort);
  p.set(QStringLiteral("out_trade_no"), docNo);
  p.set(QStringLiteral("total_fee"), FenText(yuan));
  p.set(QStringLiteral("service"), kPayService);
  p.set(QStringLiteral("mch_create_ip"), ctx.localIp);
  // The signature covers the parameters set so far, so it must come last; one added after it would
  // travel unsigned.
  p.set(QStringLiteral("sign"), SignParams(p, ctx.merchantKey));
  return p;
}

TParamList BuildQueryRequest(const TPayContext& ctx, const QString& docNo, const QString& nonce) {
  TParamList p;
  p.set(QStringLiteral("mch_id"), ctx.merchantId);
  p.set(QStringLiteral("nonce_str"), nonce);
  p.set(QStringLiteral("out_trade_no"), docNo);
  p.set(QStringLiteral("service"), kQueryService);
  p.set(QStringLiteral("sign"), SignParams(p, ctx.merchantKey));
  return p;
}

// The XML is preceded by the three bytes of the UTF-8 byte order mark.
QByteArray RequestBody(const TParamList& request) {
  return QByteArray("\xEF\xBB\xBF") + ParamsToXml(request).toUtf8();
}

QString CheckGatewayHost(const QString& host) {
  if (host.trimmed().isEmpty()) return QStringLiteral("请先在系统设置中填写支付网关地址！");
  static const QRegularExpression re(
      QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}[A-Za-z0-9])?)*"
                     "(?::[0-9]{1,5})?$"));
  if (!re.match(host.trimmed()).hasMatch())
    return QStringLiteral("支付网关地址不正确：只能填写主机名，可带端口号（例如 pay.example.com:443）。");
  return {};
}

QString CheckQueryInput(const QString& docNo) {
  if (!PlainCode(docNo.trimmed())) return QStringLiteral("销售单号只能由字母和数字组成！");
  return {};
}

// The empty code is tested before the pattern so that it gets its own message; the amount must be
// positive. The document number follows the same rule as in a query.
QString CheckPayInput(const QString& authCode, const QString& docNo, double yuan) {
  const QString code = authCode.trimmed();
  if (code.isEmpty()) return QStringLiteral("授权码不能为空！");
  if (const QString r = FigureRefusal(yuan, QStringLiteral("付款金额"), FigureSign::Positive); !r.isEmpty()) return r;
  if (!PlainCode(code)) return QStringLiteral("授权码只能由字母和数字组成！");
  return CheckQueryInput(docNo);
}

QString CheckMerchantContext(const TPayContext& ctx) {
  if (ctx.merchantKey.isEmpty())
    return ctx.merchantKeyUnreadable
               ? QStringLiteral("商户密钥无法读取（密钥文件已更换），请在系统设置中重新填写商户密钥！未发送付款请求。")
               : QStringLiteral("没有设置商户密钥，请先在系统设置中填写！未发送付款请求。");
  if (ctx.merchantId.isEmpty()) return QStringLiteral("没有设置商户号，请先在系统设置中填写！");
  if (!PlainCode(ctx.merchantId)) return QStringLiteral("商户号只能由字母和数字组成！");
  // "&" and "=" separate the parts of the signed text and "]]>" ends an XML CDATA section, so a
  // company name holding one of them could be read as something other than a plain value.
  const auto unsafe = [](const QString& v) {
    return v.contains(QLatin1String("]]>")) || v.contains(u'&') || v.contains(u'=');
  };
  if (unsafe(ctx.companyShort))
    return QStringLiteral("公司简称不能含有“&”、“=”或“]]>”，请在系统设置中修改后再付款！");
  static const QRegularExpression ip(QStringLiteral("^[0-9A-Fa-f.:]*$"));
  if (!ip.match(ctx.localIp).hasMatch()) return QStringLiteral("本机IP地址不正确，不能发送付款请求！");
  return {};
}

// Sends one POST and returns either the reply or an error text. The host is checked here too, so a
// direct caller cannot skip it. The handle and the header list are released before the result is
// judged, which covers success and failure alike.
TPostResult PostToGateway(const TPayContext& ctx, const QByteArray& body) {
  TPostResult r;
  if (const QString bad = CheckGatewayHost(ctx.host); !bad.isEmpty()) {
    r.error = bad;
    return r;
  }
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = QStringLiteral("无法初始化网络连接。");
    return r;
  }
  const QByteArray url = "https://" + ctx.host.trimmed().toLatin1() + "/pay/gateway";
  const QByteArray ca = ctx.caFile.toLocal8Bit();
  char err[CURL_ERROR_SIZE] = {0};
  Transfer t;
  t.readTimeoutMs = ctx.readTimeoutMs;
  t.curl = curl;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=UTF-8");
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl keeps this pointer and does not copy the data, so `body` has to stay alive until the
  // transfer ends.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ctx.connectTimeoutMs));
  // An HTTP status of 400 or above then ends as an error, so an error page never reaches
  // ParseReply as a reply.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // libcurl calls Progress only with this option at 0; without it the read time-out would not
  // work.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, err);
  // CURLOPT_NOSIGNAL stays off: libcurl then ignores SIGPIPE while it runs, so a gateway
  // that drops the connection mid-request cannot end the program.
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) {
    r.ok = true;
    r.reply = t.body;
  } else if (t.readTimedOut) {
    r.error = QStringLiteral("读取支付网关应答超时（%1 毫秒内没有收到数据）").arg(ctx.readTimeoutMs);
  } else {
    r.error = QString::fromUtf8(err[0] ? err : curl_easy_strerror(rc));
  }
  return r;
}

// Signs the received fields again without "sign" and compares. A reply with no signature is
// refused, and the comparison is case-sensitive against the upper-case hex of SignParams.
bool VerifyReplySign(const QMap<QString, QString>& fields, const QString& merchantKey) {
  TParamList p;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    if (it.key() != QLatin1String("sign")) p.set(it.key(), it.value());
  const QString sign = fields.value(QStringLiteral("sign"));
  return !sign.isEmpty() && SignParams(p, merchantKey) == sign;
}

// Judges a reply in steps: readable XML, status "0" with a valid signature, then result_code. A
// success without a trade_state is a completed payment and asks for a Success row. One with a
// trade_state only reports, so it sets a message and stores nothing; SUCCESS also ends the
// waiting. Any other result_code shows the gateway's err_msg, and need_query "Y" asks for a
// Waiting row and a later query.
TReplyOutcome ParseReply(const QByteArray& reply, const QString& mode, const QString& merchantKey,
                         const TReplyExpect& expect) {
  TReplyOutcome o;
  const QString failed = mode == QLatin1String("fkcx") ? QStringLiteral("查询失败") : QStringLiteral("支付失败");
  if (reply.trimmed().isEmpty() || !ReadReplyFields(reply, &o.fields)) {
    o.fields.clear();
    o.message = failed;
    return o;
  }
  const auto& f = o.fields;
  if (Field(f, "status") != QLatin1String("0") || !VerifyReplySign(f, merchantKey)) {
    o.message = failed;
    return o;
  }
  if (Field(f, "result_code") == QLatin1String("0")) {
    const QString state = Field(f, "trade_state");
    // A properly signed reply may still be about another trade (one of the merchant's other
    // payments, replayed): its state says nothing about this one, and its success counts only
    // with this trade's number and amount.
    const bool success = state.isEmpty() || state == QLatin1String("SUCCESS");
    // The amount is compared as text in fen, so 12.5 yuan expects exactly "1250". For states such
    // as NOTPAY only the trade number has to match.
    if (Field(f, "out_trade_no") != expect.tradeNo || (success && Field(f, "total_fee") != expect.fen)) {
      o.message = failed + QStringLiteral("（应答的单号或金额与本次付款不符）");
      return o;
    }
    if (!state.isEmpty()) {
      o.message = TradeStateText(state) + QStringLiteral(" 付款金额：") + Field(f, "total_fee") + QStringLiteral(" 分");
      o.endsWaiting = state == QLatin1String("SUCCESS");
    } else {
      o.message = QStringLiteral("支付成功");
      o.row = TReplyRow::Success;
    }
    return o;
  }
  o.message = Field(f, "err_msg");
  if (Field(f, "need_query") == QLatin1String("Y")) {
    o.row = TReplyRow::Waiting;
    o.asksQuery = true;
  }
  return o;
}

// Writes one row to tzb_wxfk for a Success or Waiting outcome and nothing for None. total_fee is
// stored in fen, so 12.5 yuan becomes 1250. A waiting row has no service or err_code and carries a
// fixed text that a query is needed.
void StorePayReply(const TPayContext& ctx, const TReplyOutcome& o, const QString& authCode, const QString& docNo,
                   double yuan) {
  if (o.row == TReplyRow::None) return;
  const auto& f = o.fields;
  const bool success = o.row == TReplyRow::Success;
  const QString number = success ? Field(f, "out_trade_no") : docNo;
  const QVariant none;  // columns a waiting row leaves unwritten
  Transaction tx;
  ExecSql(QStringLiteral("insert into tzb_wxfk (gl_djh,out_trade_no,auth_code,total_fee,mch_create_ip,service,"
                         "err_code,err_msg,trade_type,transaction_id,out_transaction_id,mch_id,wx_flag,wx_time,"
                         "time_end,a_name) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          {number, number, authCode.trimmed(), FenText(yuan).toDouble(), ctx.localIp,
           success ? QVariant(Field(f, "service")) : none, success ? QVariant(Field(f, "err_code")) : none,
           success ? Field(f, "err_msg") : QStringLiteral("需要查询"), Field(f, "trade_type"), Field(f, "transaction_id"),
           Field(f, "out_transaction_id"), ctx.merchantId, ctx.openerKind,
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), Field(f, "time_end"),
           ctx.operatorName});
  tx.commit();
}

namespace {
// The expected amount goes through the same FenText as the request, so both texts agree for the
// same yuan value. When the transfer fails there is no outcome and no row is stored, only the
// error text; whether the gateway took the payment stays unknown at that point.
TPayExchange Exchange(const TPayContext& ctx, const TParamList& request, const QString& mode,
                      const QString& authCode, const QString& docNo, double yuan) {
  TPayExchange x;
  const TPostResult post = PostToGateway(ctx, RequestBody(request));
  if (!post.ok) {
    x.transportError = QStringLiteral("错误提示: ") + post.error;
    return x;
  }
  x.rawReply = post.reply;
  x.outcome = ParseReply(post.reply, mode, ctx.merchantKey, {docNo, FenText(yuan)});
  StorePayReply(ctx, x.outcome, authCode, docNo, yuan);
  return x;
}
}  // namespace

// The first check that fails supplies the refusal and ends the call before anything is sent. The
// trimmed document number serves the request, the comparison with the reply and the stored row, so
// all three agree.
TPayExchange RunPay(const TPayContext& ctx, const QString& authCode, const QString& docNo, double yuan) {
  TPayExchange x;
  x.refusal = CheckPayInput(authCode, docNo, yuan);
  if (x.refusal.isEmpty()) x.refusal = CheckMerchantContext(ctx);
  if (x.refusal.isEmpty()) x.refusal = CheckGatewayHost(ctx.host);
  if (!x.refusal.isEmpty()) return x;
  return Exchange(ctx, BuildPayRequest(ctx, authCode, docNo.trimmed(), yuan), QStringLiteral("fk"), authCode,
                  docNo.trimmed(), yuan);
}

// The query request itself carries neither amount nor authorization code. yuan is needed to
// compare a reported success, and both go into the row if the outcome calls for one.
TPayExchange RunQuery(const TPayContext& ctx, const QString& docNo, const QString& authCode, double yuan) {
  TPayExchange x;
  x.refusal = CheckQueryInput(docNo);
  if (x.refusal.isEmpty()) x.refusal = CheckMerchantContext(ctx);
  if (x.refusal.isEmpty()) x.refusal = CheckGatewayHost(ctx.host);
  if (!x.refusal.isEmpty()) return x;
  return Exchange(ctx, BuildQueryRequest(ctx, docNo.trimmed()), QStringLiteral("fkcx"), authCode, docNo.trimmed(),
                  yuan);
}
