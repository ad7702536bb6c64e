// The scan-to-pay protocol: request helpers, golden requests, reply outcomes, the HTTPS
// transport against a gateway on 127.0.0.1, the rows kept, and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <cmath>
#include <limits>

#include "base/progdir.h"
#include "base/session.h"
#include "common/testdb.h"
#include "platform/widgets.h"
#include "sales/fakegateway.h"
#include "sales/paygw.h"
#include "sales/wxfk.h"
#include "shell/secrets.h"

namespace {

// Ctx() hands this key to the code under test and Reply() signs with it by default, so canned
// replies verify unless a test passes another key. The literal signatures in the byte-exact tests
// were made with it; changing it means replacing them too.
const QString kKey = QStringLiteral("TESTKEY0123456789abcdefghijklmnop");
// 32 characters, the length MakeNonceStr is held to. Passing a fixed nonce is what makes a
// signature repeatable enough to compare with a literal.
const QString kNonce = QStringLiteral("0123456789abcdefghijklmnopqrstuv");

// Returns a fresh value on each call, so a test can blank or spoil one field without touching the
// others. The host here is a placeholder: tests that go over the wire overwrite it with the fake
// gateway's address.
TPayContext Ctx() {
  TPayContext c;
  c.host = QStringLiteral("pay.example.com");
  c.merchantId = QStringLiteral("1000000001");
  c.merchantKey = kKey;
  c.companyShort = QStringLiteral("测试商店");
  c.localIp = QStringLiteral("192.168.1.10");
  c.operatorName = QStringLiteral("张三");
  c.openerKind = QStringLiteral("spxs");
  return c;
}

// Goes through set(), so the list's own rules apply: a pair with an empty value is dropped and a
// repeated name replaces the earlier one. Order of the pairs is kept. The UTF-8 conversion matters
// for the Chinese messages.
TParamList Params(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  TParamList p;
  for (const auto& [n, v] : pairs) p.set(QString::fromUtf8(n), QString::fromUtf8(v));
  return p;
}

// Builds the expected element independently of ParamsToXml. Both arguments go into one arg() call,
// which substitutes in a single pass, so a "%1" inside the value would stay as it is.
QString Cdata(const char* name, const QString& value) {
  return QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(QLatin1String(name), value);
}

// A reply as the gateway writes it, signed with the key unless told otherwise.
QByteArray Reply(std::initializer_list<std::pair<const char*, const char*>> fields, const QString& key = kKey,
                 std::function<void(TParamList&)> tamper = {}) {
  // The signature is computed before "sign" is added, so it covers the other fields but not
  // itself.
  TParamList p = Params(fields);
  p.set(QStringLiteral("sign"), SignParams(p, key));
  // Runs after signing on purpose: a field changed here no longer fits the signature, which is how
  // the bad-signature cases are made. An empty function tests false and is skipped.
  if (tamper) tamper(p);
  return ParamsToXml(p).toUtf8();
}

}  // namespace

TEST(PayRequest, ParamListJoinAndXmlForms) {
  EXPECT_EQ(JoinParams(Params({{"a", "1"}, {"b", "2"}})), "a=1&b=2");
  EXPECT_EQ(JoinParams(Params({{"a", "1"}})), "a=1");
  EXPECT_EQ(JoinParams(TParamList()), "");
  // The blank after <xml> is part of the expected bytes; the golden requests below contain it as
  // well.
  EXPECT_EQ(ParamsToXml(Params({{"a", "1"}})), "<xml> <a><![CDATA[1]]></a></xml>");
  // Inside CDATA the characters < and & stand unescaped, so the value must come through exactly as
  // given.
  EXPECT_EQ(ParamsToXml(Params({{"a", "x<y&z"}})), "<xml> <a><![CDATA[x<y&z]]></a></xml>");

  // Setting a name again replaces in place; an empty value removes the pair.
  TParamList p = Params({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  p.set(QStringLiteral("a"), QStringLiteral("9"));
  p.set(QStringLiteral("b"), QString());
  p.set(QStringLiteral("d"), QString());
  // "a" keeps its first place with the new value 9, "b" is gone, and "d" was never added because
  // its value was empty.
  EXPECT_EQ(JoinParams(p), "a=9&c=3");
}

TEST(PayRequest, NonceAndTempFile) {
  const QString a = MakeNonceStr(), b = MakeNonceStr();
  EXPECT_EQ(a.size(), 32);
  EXPECT_NE(a, b);
  // isLetter() also accepts letters of other scripts, so the extra limit below 128 keeps the
  // letters to ASCII.
  for (QChar c : a + b) EXPECT_TRUE(c.isDigit() || (c.isLetter() && c.unicode() < 128)) << int(c.unicode());

  TempProgramDir dir;
  // The longer text is saved first. If the second save failed to truncate the file, the tail of
  // this one would still be there and the comparison below would fail.
  SaveUtf8TempFile(QStringLiteral("r.xml"), QStringLiteral("旧的内容比较长"));
  SaveUtf8TempFile(QStringLiteral("r.xml"), QStringLiteral("<xml> 新</xml>"));
  QFile f(dir.file(QStringLiteral("tmp/r.xml")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file begins with the UTF-8 byte order mark, the same three bytes RequestBody puts before a
  // request.
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("<xml> 新</xml>").toUtf8());
  // A name that is not a plain file name writes nothing anywhere.
  SaveUtf8TempFile(QStringLiteral("../escape.xml"), QStringLiteral("x"));
  // Files are saved under tmp, so "../escape.xml" would resolve to the program directory itself;
  // that is where the test looks for it.
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("escape.xml"))));
}

TEST(PayGateway, PayRequestIsByteExact) {
  // The scanned code is passed with blanks around it, while the expected auth_code below has none:
  // the builder has to trim it before signing. The amount goes in as yuan, 12.34, and comes out as
  // 1234 fen.
  const TParamList req = BuildPayRequest(Ctx(), QStringLiteral("  134512345678901234 "), QStringLiteral("XS25010510001"),
                                         12.34, kNonce);
  // Written as a literal instead of being computed with SignParams, so an error in the signing
  // code cannot appear on both sides of the comparison. A change to any signed value, the key or
  // the text encoding gives another signature.
  const QString sign = QStringLiteral("F0FFBB313C6E17ABC6D6057CAE6DC579");
  EXPECT_EQ(req.value(QStringLiteral("sign")), sign);
  // The whole body is compared, so element order counts as well: auth_code comes first and sign
  // last.
  const QString xml = QStringLiteral("<xml> ") + Cdata("auth_code", QStringLiteral("134512345678901234")) +
                      Cdata("mch_id", QStringLiteral("1000000001")) + Cdata("nonce_str", kNonce) +
                      Cdata("body", QStringLiteral("测试商店")) + Cdata("out_trade_no", QStringLiteral("XS25010510001")) +
                      Cdata("total_fee", QStringLiteral("1234")) +
                      Cdata("service", QStringLiteral("unified.trade.micropay")) +
                      Cdata("mch_create_ip", QStringLiteral("192.168.1.10")) + Cdata("sign", sign) +
                      QStringLiteral("</xml>");
  EXPECT_EQ(RequestBody(req), QByteArray("\xEF\xBB\xBF") + xml.toUtf8());
  // The merchant key goes into the signature only. It is a shared secret and must not appear in
  // the text sent out.
  EXPECT_FALSE(RequestBody(req).contains(kKey.toUtf8()));

  // No company short name: no body element, no body pair in the signature.
  TPayContext c = Ctx();
  c.companyShort.clear();
  // The signature expected here differs from the one above although only the body pair is gone,
  // which shows that the pair was part of the signed text.
  const TParamList bare = BuildPayRequest(c, QStringLiteral("134512345678901234"), QStringLiteral("XS25010510001"),
                                          12.34, kNonce);
  EXPECT_FALSE(RequestBody(bare).contains("<body>"));
  EXPECT_EQ(bare.value(QStringLiteral("sign")), "2279B7ED0F2A6FABE1D7D71242EE4264");

  // Every request gets its own nonce and so its own signature.
  EXPECT_NE(BuildPayRequest(Ctx(), QStringLiteral("1"), QStringLiteral("XS1"), 1).value(QStringLiteral("sign")),
            BuildPayRequest(Ctx(), QStringLiteral("1"), QStringLiteral("XS1"), 1).value(QStringLiteral("sign")));
}

TEST(PayGateway, QueryRequestIsByteExact) {
  const QString nonce = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
  // A query names the payment by its document number alone. It carries no auth_code, no total_fee
  // and no body, unlike the pay request.
  const TParamList req = BuildQueryRequest(Ctx(), QStringLiteral("XS25010510001"), nonce);
  const QString xml = QStringLiteral("<xml> ") + Cdata("mch_id", QStringLiteral("1000000001")) +
                      Cdata("nonce_str", nonce) + Cdata("out_trade_no", QStringLiteral("XS25010510001")) +
                      Cdata("service", QStringLiteral("unified.trade.query")) +
                      Cdata("sign", QStringLiteral("5EBE4F60FA407AD2DE873E8FA69604D2")) + QStringLiteral("</xml>");
  EXPECT_EQ(RequestBody(req), QByteArray("\xEF\xBB\xBF") + xml.toUtf8());
}

TEST(PayGateway, FenTextAndInputRefusals) {
  // Yuan become whole fen without a decimal point: 12.34 gives 1234 and 0.1 gives 10, although 0.1
  // has no exact binary form. The last amount gives 9999999999, which is more than a 32-bit
  // integer holds.
  EXPECT_EQ(FenText(12.34), "1234");
  EXPECT_EQ(FenText(0.1), "10");
  EXPECT_EQ(FenText(99999999.99), "9999999999");

  // An empty refusal means the input is accepted. A code of blanks counts as empty, while blanks
  // around a real code are tolerated. Infinity passes a plain "greater than 0" test, so it needs
  // the separate validity message, and so does 1e300, which is finite but far too large to express
  // in fen.
  struct Case {
    const char* code;
    const char* doc;
    double yuan;
    const char* refusal;
  } cases[] = {
      {"   ", "XS1", 10, "授权码不能为空！"},
      {"1345", "XS1", 0, "付款金额必须大于0！"},
      {"1345", "XS1", -1, "付款金额必须大于0！"},
      {"1345", "XS1", std::numeric_limits<double>::infinity(), "付款金额不是有效的数值！"},
      {"1345", "XS1", 1e300, "付款金额不是有效的数值！"},
      {"1345", "XS1", std::nan(""), "付款金额不是有效的数值！"},
      {"13]]><x>", "XS1", 10, "授权码只能由字母和数字组成！"},
      {"1345", "../../etc", 10, "销售单号只能由字母和数字组成！"},
      {"1345", "", 10, "销售单号只能由字母和数字组成！"},
      {" 1345 ", "XS25010510001", 10, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPayInput(QString::fromUtf8(c.code), QString::fromUtf8(c.doc), c.yuan), QString::fromUtf8(c.refusal))
        << c.code << " " << c.doc;
  // A missing address gets its own text telling the user where to fill it in; the malformed ones
  // below only have to be refused with something.
  EXPECT_EQ(CheckGatewayHost(QStringLiteral("")), "请先在系统设置中填写支付网关地址！");
  EXPECT_TRUE(CheckGatewayHost(QStringLiteral("pay.example.com:8443")).isEmpty());
  // The setting holds a host with an optional port. A scheme, a path or a blank makes it invalid,
  // and so does a port such as 99999999, beyond the limit of 65535.
  for (const char* bad : {"https://pay.example.com", "pay.example.com/x", "a b", "host:99999999"})
    EXPECT_FALSE(CheckGatewayHost(QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST(PayGateway, ReplyOutcomes) {
  // One row is a raw reply plus everything ParseReply should derive from it. asksQuery means the
  // payment is undecided and must be queried; endsWaiting means a query has settled it.
  struct Case {
    const char* name;
    QByteArray reply;
    const char* mode;
    QString message;
    TReplyRow row;
    bool asksQuery, endsWaiting;
  };
  // The leading blank belongs to the message. An unknown trade_state has no text of its own, so
  // its message is this string alone, blank included.
  const QString amount = QStringLiteral(" 付款金额：1234 分");
  // "fk" is a payment and "fkcx" a query; the mode picks the wording of a failure. The signature
  // is judged before the contents: the tampered reply has no trade number either, yet gives the
  // bare failure text, not the mismatch one. The "needs query" reply has no number or amount and
  // is still accepted, so the match is required for result_code 0 but not there.
  const std::vector<Case> cases = {
      {"paid", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"total_fee", "1234"}, {"message", "extra"}}),
       "fk", "支付成功", TReplyRow::Success, false, false},
      {"query success", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"trade_state", "SUCCESS"},
                               {"total_fee", "1234"}}),
       "fkcx", "SUCCESS—支付成功" + amount, TReplyRow::None, false, true},
      {"user paying", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"trade_state", "USERPAYING"},
                             {"total_fee", "1234"}}),
       "fkcx", "USERPAYING—用户支付中" + amount, TReplyRow::None, false, false},
      {"pay error", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"trade_state", "PAYERROR"},
                           {"total_fee", "1234"}}),
       "fkcx", "PAYERROR—支付失败(其他原因，如银行返回失败)" + amount, TReplyRow::None, false, false},
      {"unknown state", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"trade_state", "ODD"},
                               {"total_fee", "1234"}}),
       "fkcx", amount, TReplyRow::None, false, false},
      // Signed by the gateway, but about another payment: never this one's success.
      {"another trade", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS2"}, {"total_fee", "1234"}}), "fk",
       "支付失败（应答的单号或金额与本次付款不符）", TReplyRow::None, false, false},
      {"one fen", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"}, {"total_fee", "1"}}), "fk",
       "支付失败（应答的单号或金额与本次付款不符）", TReplyRow::None, false, false},
      {"no trade number", Reply({{"status", "0"}, {"result_code", "0"}, {"total_fee", "1234"}}), "fk",
       "支付失败（应答的单号或金额与本次付款不符）", TReplyRow::None, false, false},
      {"query success of less", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"},
                                       {"trade_state", "SUCCESS"}, {"total_fee", "1"}}),
       "fkcx", "查询失败（应答的单号或金额与本次付款不符）", TReplyRow::None, false, false},
      {"query of another trade", Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS2"},
                                        {"trade_state", "USERPAYING"}, {"total_fee", "1234"}}),
       "fkcx", "查询失败（应答的单号或金额与本次付款不符）", TReplyRow::None, false, false},
      {"needs query", Reply({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_msg", "需要用户输入支付密码"}}),
       "fk", "需要用户输入支付密码", TReplyRow::Waiting, true, false},
      {"refused", Reply({{"status", "0"}, {"result_code", "1"}, {"need_query", "N"}, {"err_msg", "余额不足"}}), "fk",
       "余额不足", TReplyRow::None, false, false},
      {"status 1", Reply({{"status", "1"}, {"result_code", "0"}}), "fk", "支付失败", TReplyRow::None, false, false},
      {"status 1 query", Reply({{"status", "1"}}), "fkcx", "查询失败", TReplyRow::None, false, false},
      {"tampered amount",
       Reply({{"status", "0"}, {"result_code", "0"}, {"total_fee", "1234"}}, kKey,
             [](TParamList& p) { p.set(QStringLiteral("total_fee"), QStringLiteral("1")); }),
       "fk", "支付失败", TReplyRow::None, false, false},
      {"other key", Reply({{"status", "0"}, {"result_code", "0"}}, QStringLiteral("WRONG")), "fk", "支付失败",
       TReplyRow::None, false, false},
      {"unsigned", ParamsToXml(Params({{"status", "0"}, {"result_code", "0"}})).toUtf8(), "fk", "支付失败",
       TReplyRow::None, false, false},
      {"empty", QByteArray(), "fk", "支付失败", TReplyRow::None, false, false},
      {"not xml", QByteArray("<html><body>502 Bad Gateway"), "fkcx", "查询失败", TReplyRow::None, false, false},
      {"with bom", QByteArray("\xEF\xBB\xBF") + Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS1"},
                                                       {"total_fee", "1234"}}),
       "fk", "支付成功", TReplyRow::Success, false, false},
  };
  for (const Case& c : cases) {
    // The last argument is the payment being asked about, document XS1 and 1234 fen. A correctly
    // signed reply counts as success only if both values agree with it.
    const TReplyOutcome o = ParseReply(c.reply, QString::fromLatin1(c.mode), kKey, {QStringLiteral("XS1"), QStringLiteral("1234")});
    EXPECT_EQ(o.message, c.message) << c.name;
    EXPECT_EQ(o.row, c.row) << c.name;
    EXPECT_EQ(o.asksQuery, c.asksQuery) << c.name;
    EXPECT_EQ(o.endsWaiting, c.endsWaiting) << c.name;
  }
}

// ------------------------------------------------------------------ over the wire

namespace {

// Gives each test its own database, local HTTPS gateway and context. The usual course is answer(),
// then RunPay or RunQuery with ctx, then checks on gateway.requests() and on the newest row.
struct WireFixture : ::testing::Test {
  TestDb db;
  FakeGateway gateway;
  TPayContext ctx = Ctx();

  // The address and the CA file come from the running gateway, so they replace the placeholder
  // from Ctx(). Without the CA file the client would not trust the gateway's certificate.
  void SetUp() override {
    ctx.host = gateway.host();
    ctx.caFile = gateway.caFile();
    ctx.connectTimeoutMs = 5000;
    ctx.readTimeoutMs = 5000;
  }
  // Captures by value, because the handler runs later, when a request arrives, and the arguments
  // of this call are gone by then. Calling it again changes the reply for the requests that
  // follow.
  void answer(QByteArray body, int status = 200, int delayMs = 0) {
    gateway.setHandler([=](const QByteArray&) { return FakeReply{status, body, delayMs}; });
  }
  // Reads one column of the newest row. The column name is pasted into the SQL text, as a
  // placeholder cannot stand for an identifier, so pass plain literals here.
  QString row(const char* column) {
    return QueryScalar(QStringLiteral("select %1 from tzb_wxfk order by id desc limit 1").arg(QLatin1String(column)));
  }
};

}  // namespace

TEST_F(WireFixture, PaidReplyWritesTheSuccessRow) {
  // The document number and 1234 fen repeat what RunPay is given below (12.34 yuan). Without that
  // match the reply would be refused and no row written.
  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510001"}, {"total_fee", "1234"},
                {"service", "pay.weixin.micropay"},
                {"trade_type", "pay.weixin.micropay"}, {"transaction_id", "T1"}, {"out_transaction_id", "W1"},
                {"time_end", "20250105101500"}}));
  const TPayExchange x = RunPay(ctx, QStringLiteral(" 134512345678901234 "), QStringLiteral("XS25010510001"), 12.34);
  EXPECT_TRUE(x.transportError.isEmpty()) << x.transportError.toStdString();
  EXPECT_EQ(x.outcome.message, "支付成功");
  // ASSERT, not EXPECT: the next lines index element 0, which must exist.
  ASSERT_EQ(gateway.requests().size(), 1);
  EXPECT_TRUE(gateway.requests()[0].startsWith("\xEF\xBB\xBF<xml> <auth_code><![CDATA[134512345678901234]]>"));
  EXPECT_TRUE(gateway.headers()[0].startsWith("POST /pay/gateway HTTP/1.1"));
  EXPECT_TRUE(gateway.headers()[0].toLower().contains("content-type: text/xml; charset=utf-8"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 1);
  EXPECT_EQ(row("gl_djh"), "XS25010510001");
  EXPECT_EQ(row("auth_code"), "134512345678901234");
  // The table keeps the amount in fen as the gateway reports it, not in yuan.
  EXPECT_EQ(row("total_fee").toDouble(), 1234);
  // This is the service named in the reply. The request itself asked for unified.trade.micropay.
  EXPECT_EQ(row("service"), "pay.weixin.micropay");
  EXPECT_EQ(row("transaction_id"), "T1");
  // The reply carries no mch_id, so this value comes from the context; wx_flag and a_name likewise
  // come from openerKind and operatorName.
  EXPECT_EQ(row("mch_id"), "1000000001");
  EXPECT_EQ(row("wx_flag"), "spxs");
  EXPECT_EQ(row("a_name"), "张三");
  EXPECT_EQ(row("time_end"), "20250105101500");
  // Nothing of the exchange is left on disk.
  EXPECT_FALSE(QDir(ProgramPath(QStringLiteral("tmp"))).exists() &&
               !QDir(ProgramPath(QStringLiteral("tmp"))).isEmpty());
}

TEST_F(WireFixture, WaitingPaymentThenQueries) {
  answer(Reply({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_msg", "用户支付中"},
                {"trade_type", "pay.alipay.micropay"}}));
  // need_query "Y" leaves the payment open: the reply asks for a query, and a waiting row is
  // written at once so that the attempt is on record.
  const TPayExchange pay = RunPay(ctx, QStringLiteral("280000000001"), QStringLiteral("XS25010510002"), 50);
  EXPECT_EQ(pay.outcome.message, "用户支付中");
  EXPECT_TRUE(pay.outcome.asksQuery);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 1);
  // The row holds a fixed marker instead of the gateway's own err_msg, which goes only into the
  // message for the user.
  EXPECT_EQ(row("err_msg"), "需要查询");
  EXPECT_EQ(row("gl_djh"), "XS25010510002");
  // The reply had no service field, so the column stays empty and is not filled from the request.
  EXPECT_EQ(row("service"), "");

  // 5000 fen is the 50 yuan passed to RunQuery. The query reply is matched against number and
  // amount just like a payment reply.
  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510002"}, {"trade_state", "USERPAYING"},
                {"total_fee", "5000"}}));
  TPayExchange q = RunQuery(ctx, QStringLiteral("XS25010510002"), QStringLiteral("280000000001"), 50);
  EXPECT_EQ(q.outcome.message, "USERPAYING—用户支付中 付款金额：5000 分");
  // The customer is still typing the password, so the waiting state must go on.
  EXPECT_FALSE(q.outcome.endsWaiting);
  ASSERT_EQ(gateway.requests().size(), 2);
  EXPECT_TRUE(gateway.requests()[1].contains("<service><![CDATA[unified.trade.query]]></service>"));
  // RunQuery is given the scanned code too, but it must not go out in the request.
  EXPECT_FALSE(gateway.requests()[1].contains("auth_code"));

  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510002"}, {"trade_state", "SUCCESS"},
                {"total_fee", "5000"}}));
  q = RunQuery(ctx, QStringLiteral("XS25010510002"), QStringLiteral("280000000001"), 50);
  EXPECT_TRUE(q.outcome.endsWaiting);
  // The waiting row stays as it was; a later SUCCESS writes nothing.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 1);
  EXPECT_EQ(row("err_msg"), "需要查询");
}

TEST_F(WireFixture, FailedRepliesWriteNothing) {
  // A case fails either in the transport or in the reply's contents, never in both. A reply that
  // arrived but cannot be accepted sets message; a failed transport leaves message empty and sets
  // transportError.
  struct Case {
    const char* name;
    QByteArray body;
    int status;
    QString message;        // outcome message ("" when the transport failed)
    const char* transport;  // part of the transport error ("" when none)
  } cases[] = {
      {"bad signature",
       Reply({{"status", "0"}, {"result_code", "0"}, {"total_fee", "1234"}}, kKey,
             [](TParamList& p) { p.set(QStringLiteral("total_fee"), QStringLiteral("1")); }),
       200, QStringLiteral("支付失败"), ""},
      {"not xml", QByteArray("Service Unavailable"), 200, QStringLiteral("支付失败"), ""},
      {"empty", QByteArray(), 200, QStringLiteral("支付失败"), ""},
      {"http 500", QByteArray("<xml></xml>"), 500, QString(), "500"},
  };
  for (const Case& c : cases) {
    answer(c.body, c.status);
    const TPayExchange x = RunPay(ctx, QStringLiteral("1345"), QStringLiteral("XS1"), 1);
    EXPECT_EQ(x.outcome.message, c.message) << c.name;
    // True when the expected text is not empty: an empty C string starts with the terminating
    // zero.
    if (*c.transport) {
      EXPECT_TRUE(x.transportError.startsWith(QStringLiteral("错误提示: "))) << c.name;
      EXPECT_TRUE(x.transportError.contains(QLatin1String(c.transport))) << x.transportError.toStdString();
    } else {
      EXPECT_TRUE(x.transportError.isEmpty()) << c.name << x.transportError.toStdString();
    }
  }
  // Checked once after all the cases, so a row written by any of them would show up here.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 0);
}

// A reply signed with the merchant's key for another document and 1 fen is no payment of
// 12.34 yuan: nothing is written and the waiting state is not ended.
TEST_F(WireFixture, SignedReplyForAnotherTradeIsRefused) {
  // The signature is valid, so the refusal can rest only on the contents: the document number ends
  // in 99 instead of 01, and 1 fen stands against 1234.
  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510099"}, {"total_fee", "1"},
                {"transaction_id", "T9"}}));
  const TPayExchange x = RunPay(ctx, QStringLiteral("134512345678901234"), QStringLiteral("XS25010510001"), 12.34);
  EXPECT_EQ(x.outcome.message, QStringLiteral("支付失败（应答的单号或金额与本次付款不符）"));
  EXPECT_EQ(x.outcome.row, TReplyRow::None);
  // Here the amount is right and only the document number differs, which alone must be enough to
  // keep endsWaiting false.
  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510099"}, {"trade_state", "SUCCESS"},
                {"total_fee", "1234"}}));
  const TPayExchange q = RunQuery(ctx, QStringLiteral("XS25010510001"), QStringLiteral("134512345678901234"), 12.34);
  EXPECT_FALSE(q.outcome.endsWaiting);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 0);
}

// Nothing leaves without a usable merchant key and values that can neither leave their CDATA
// section nor change the signed text.
TEST_F(WireFixture, UnsafeOrMissingMerchantValuesSendNothing) {
  struct Case {
    const char* name;
    std::function<void(TPayContext&)> edit;
    QString refusal;
  };
  // The two key cases differ only in merchantKeyUnreadable, so the user learns whether the key was
  // never entered or must be entered again. In the company name, "]]>" would close the CDATA
  // section and let a second total_fee element follow, while "&total_fee=1" would read as one more
  // pair in the joined text that gets signed.
  const std::vector<Case> cases = {
      {"no key", [](TPayContext& c) { c.merchantKey.clear(); },
       QStringLiteral("没有设置商户密钥，请先在系统设置中填写！未发送付款请求。")},
      {"key no longer decrypts", [](TPayContext& c) { c.merchantKey.clear(); c.merchantKeyUnreadable = true; },
       QStringLiteral("商户密钥无法读取（密钥文件已更换），请在系统设置中重新填写商户密钥！未发送付款请求。")},
      {"merchant id with markup", [](TPayContext& c) { c.merchantId = QStringLiteral("100]]><x>"); },
       QStringLiteral("商户号只能由字母和数字组成！")},
      {"cdata end in the company name", [](TPayContext& c) { c.companyShort = QStringLiteral("店]]><total_fee>1"); },
       QStringLiteral("公司简称不能含有“&”、“=”或“]]>”，请在系统设置中修改后再付款！")},
      {"pair in the company name", [](TPayContext& c) { c.companyShort = QStringLiteral("店&total_fee=1"); },
       QStringLiteral("公司简称不能含有“&”、“=”或“]]>”，请在系统设置中修改后再付款！")},
      {"address with markup", [](TPayContext& c) { c.localIp = QStringLiteral("1.2.3.4]]>"); },
       QStringLiteral("本机IP地址不正确，不能发送付款请求！")},
  };
  for (const Case& c : cases) {
    // Each case edits a copy, so one spoiled value does not carry over into the next case.
    TPayContext bad = ctx;
    c.edit(bad);
    // These come back as refusal, a third kind of result besides transportError and outcome.
    // Payment and query must give the same text.
    EXPECT_EQ(RunPay(bad, QStringLiteral("1345"), QStringLiteral("XS1"), 1).refusal, c.refusal) << c.name;
    EXPECT_EQ(RunQuery(bad, QStringLiteral("XS1"), QStringLiteral("1345"), 1).refusal, c.refusal) << c.name;
  }
  // Covers all twelve calls, six cases with a payment and a query each: the values are checked
  // before anything is sent.
  EXPECT_TRUE(gateway.requests().isEmpty());
}

TEST(PayGateway, SessionContextTellsAKeyThatNoLongerDecrypts) {
  TestDb db;
  // The settings table stores the key protected, not as plain text. The same purpose constant has
  // to be used here as in the code that reads it back.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_key=?"), {ProtectSecret(QStringLiteral("KEY-1"), kPayKeySecretPurpose)});
  TPayContext c = SessionPayContext(QStringLiteral("spxs"));
  EXPECT_EQ(c.merchantKey, QStringLiteral("KEY-1"));
  EXPECT_FALSE(c.merchantKeyUnreadable);
  // The stored value stays in the table, but the key file it was protected with is gone.
  QFile::remove(SecretKeyPath());
  ProtectSecret(QStringLiteral("x"), QStringLiteral("other"));  // a new key file, as on another machine
  c = SessionPayContext(QStringLiteral("spxs"));
  // An unreadable key is reported as empty plus a flag, so code that looks at merchantKey alone
  // still finds nothing to sign with.
  EXPECT_TRUE(c.merchantKey.isEmpty());
  EXPECT_TRUE(c.merchantKeyUnreadable);
  // With nothing stored there is nothing to decrypt. That is a missing key, not an unreadable one,
  // so the flag must stay false.
  ExecSql(QStringLiteral("update tzb_xtcs set cs_key=''"));
  EXPECT_FALSE(SessionPayContext(QStringLiteral("spxs")).merchantKeyUnreadable);
}

TEST_F(WireFixture, SlowReplyRunsIntoTheReadTimeOut) {
  // The reply is held back for 2500 ms, well past this 300 ms limit but below the 5000 ms allowed
  // for connecting, so it is the read limit that expires.
  ctx.readTimeoutMs = 300;
  answer(Reply({{"status", "0"}, {"result_code", "0"}}), 200, 2500);
  const TPayExchange x = RunPay(ctx, QStringLiteral("1345"), QStringLiteral("XS1"), 1);
  EXPECT_TRUE(x.transportError.startsWith(QStringLiteral("错误提示: 读取支付网关应答超时"))) << x.transportError.toStdString();
  // After a time-out the outcome of the payment is unknown, so no row may claim success.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 0);
}

TEST(PayGatewayTls, CertificateForAnotherNameOrUntrustedIsRefused) {
  TestDb db;
  // Its certificate is issued for another name. Since its own CA file is trusted below, the name
  // is the one thing left that can make the connection fail.
  FakeGateway other(QStringLiteral("gateway.example.net"));
  other.setHandler([](const QByteArray&) { return FakeReply{200, Reply({{"status", "0"}, {"result_code", "0"}})}; });
  TPayContext ctx = Ctx();
  ctx.host = other.host();
  ctx.caFile = other.caFile();
  TPayExchange x = RunPay(ctx, QStringLiteral("1345"), QStringLiteral("XS1"), 1);
  EXPECT_TRUE(x.transportError.startsWith(QStringLiteral("错误提示: "))) << x.transportError.toStdString();
  // The refusal has to come during the TLS handshake, before the request with the customer's
  // payment code is sent.
  EXPECT_TRUE(other.requests().isEmpty());

  FakeGateway right;  // named localhost, but its authority is not trusted
  ctx.host = right.host();
  // The reverse of the first half: the name fits now, but the trusted authority is the other
  // gateway's.
  ctx.caFile = other.caFile();
  x = RunPay(ctx, QStringLiteral("1345"), QStringLiteral("XS1"), 1);
  EXPECT_FALSE(x.transportError.isEmpty());
  EXPECT_TRUE(right.requests().isEmpty());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 0);
}

// ------------------------------------------------------------------ the dialog

namespace {

// Adds the session values the dialog reads when it opens and the scripted message boxes, whose
// last text the tests compare. The waiting flag and the session outlive a dialog, so both are
// reset before and after each test.
struct WxfkFixture : WireFixture {
  DialogScript script;
  void SetUp() override {
    // Must come first: it puts the gateway's address and CA file into ctx, which open() later
    // hands to the dialog.
    WireFixture::SetUp();
    SetPayWaitingForQuery(false);
    TSessionState& s = Session();
    s.MoneyDecimals = 2;
    s.PassedDocNo = QStringLiteral("XS25010510001");
    // This field carries the amount in both directions: the dialog opens with 100.00 and writes
    // the amount paid back here when it closes.
    s.AuxDialogMode = QStringLiteral("100.00");
    s.ModiDateKind = QStringLiteral("spxs");
  }
  void TearDown() override {
    TSessionState& s = Session();
    s.PassedDocNo.clear();
    s.AuxDialogMode.clear();
    s.ModiDateKind.clear();
    SetPayWaitingForQuery(false);
  }
  // The dialog gets a function, not a context, so it sees ctx as it stands when the function is
  // called. The fixture is captured by pointer and has to outlive the dialog; the caller owns the
  // dialog.
  std::unique_ptr<TF_Wxfk> open() {
    auto f = std::make_unique<TF_Wxfk>(nullptr, [this] { return ctx; });
    f->show();
    return f;
  }
};

}  // namespace

TEST_F(WxfkFixture, OpensWithTheHandedValuesAndHandsBackTheAmount) {
  auto f = open();
  EXPECT_EQ(f->tddh->text(), "XS25010510001");
  EXPECT_DOUBLE_EQ(f->tzje->value(), 100);
  EXPECT_TRUE(f->tsqm->text().isEmpty());
  EXPECT_TRUE(f->btnFkcx->isHidden());

  // F6 does nothing while the query button is hidden.
  f->handleKey(Qt::Key_F6);
  EXPECT_TRUE(gateway.requests().isEmpty());

  // Refusals leave everything as it was.
  f->handleKey(Qt::Key_F5);
  // The amount is still the valid 100 here, so the empty code is the only reason to refuse.
  EXPECT_EQ(script.lastText(), "授权码不能为空！");
  f->tsqm->setText(QStringLiteral("134512345678901234"));
  f->tzje->setValue(0);
  f->btnFkClick();
  EXPECT_EQ(script.lastText(), "付款金额必须大于0！");
  EXPECT_TRUE(gateway.requests().isEmpty());

  // 8000 fen is the 80 yuan set on the next line; the original 100 would not match this reply.
  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510001"}, {"total_fee", "8000"}}));
  f->tzje->setValue(80);
  f->handleKey(Qt::Key_F5);
  EXPECT_EQ(script.lastText(), "支付成功");
  // The request has no status element, so finding one shows that the gateway's reply is displayed.
  EXPECT_TRUE(f->rfk->toPlainText().contains(QStringLiteral("<status>")));
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  // Lets pending layout and paint events run, so the picture shows the finished state.
  QCoreApplication::processEvents();
  ASSERT_TRUE(f->grab().save(dir + "/wxfk.png"));
  f->handleKey(Qt::Key_Escape);
  // The amount actually paid, 80, replaces the 100.00 handed in, written with two decimals.
  EXPECT_EQ(Session().AuxDialogMode, "80.00");
}

TEST_F(WxfkFixture, WaitingPaymentKeepsTheAmountUntilQuerySucceeds) {
  auto f = open();
  f->tsqm->setText(QStringLiteral("280000000001"));
  f->tzje->setValue(60);
  answer(Reply({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_msg", "等待用户输入密码"}}));
  f->btnFkClick();
  EXPECT_EQ(script.lastText(), "等待用户输入密码");
  // The query button appears only now, after a reply that asks for a query.
  EXPECT_FALSE(f->btnFkcx->isHidden());
  EXPECT_TRUE(PayWaitingForQuery());
  f->btnCancelClick();
  EXPECT_EQ(Session().AuxDialogMode, "100.00");  // nothing handed back while waiting

  // The flag outlives the dialog: a new one still waits until a query reports SUCCESS.
  auto g = open();
  // The new dialog starts with the button hidden although the flag is still set, so F6 would do
  // nothing yet. The payment has to be submitted again before it can be queried.
  EXPECT_TRUE(g->btnFkcx->isHidden());
  EXPECT_TRUE(PayWaitingForQuery());
  g->tsqm->setText(QStringLiteral("280000000001"));
  g->tzje->setValue(60);
  answer(Reply({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_msg", "等待用户输入密码"}}));
  g->btnFkClick();
  // 6000 fen matches the 60 yuan entered above. A SUCCESS over another amount would be refused and
  // leave the flag set.
  answer(Reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25010510001"}, {"trade_state", "SUCCESS"},
                {"total_fee", "6000"}}));
  g->handleKey(Qt::Key_F6);
  EXPECT_EQ(script.lastText(), "SUCCESS—支付成功 付款金额：6000 分");
  // Only after the flag is cleared does closing hand back the amount: the first dialog left 100.00
  // in place, this one writes 60.00.
  EXPECT_FALSE(PayWaitingForQuery());
  g->handleKey(Qt::Key_Escape);
  EXPECT_EQ(Session().AuxDialogMode, "60.00");
}

TEST_F(WxfkFixture, TransportFailureShowsTheTransportsText) {
  // Set before open(), so the dialog works with this address from the start.
  ctx.host = QStringLiteral("127.0.0.1:1");  // nothing listens there
  auto f = open();
  f->tsqm->setText(QStringLiteral("1345"));
  f->btnFkClick();
  // The dialog shows the transport's own text with its prefix instead of a generic payment
  // failure, so the user can tell a connection problem from a refused payment.
  EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("错误提示: "))) << script.lastText().toStdString();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_wxfk")), 0);
}
