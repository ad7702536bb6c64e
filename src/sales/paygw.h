#pragma once
// The scan-to-pay protocol of the payment gateway: the pay and query requests, their MD5
// signature, the HTTPS post, the reading and checking of the reply and the rows kept of it
// in tzb_wxfk. No widgets: the dialog TF_Wxfk drives it.
//
// Requests and replies stay in memory; no document number ever becomes part of a path.
#include <QByteArray>
#include <QMap>
#include <QString>

#include "base/payrequest.h"

// What a request is built from: the merchant settings and where the rows come from.
struct TPayContext {
  QString host;          // gateway host name, optionally with ":port"
  QString merchantId;    // PayMerchantId
  QString merchantKey;   // the key in the clear; only ever part of a signature
  bool merchantKeyUnreadable = false;  // a key is stored but no longer decrypts
  QString companyShort;  // body of the pay request
  QString localIp;
  QString operatorName;
  QString openerKind;  // wx_flag: "spxs" from the sales window
  // Transport. An empty CA file trusts the system's certificate store.
  QString caFile;
  int connectTimeoutMs = 90000;
  int readTimeoutMs = 90000;
};

// The context of the logged-in session (settings, company, operator); the key in the clear.
TPayContext SessionPayContext(const QString& openerKind);

// MD5 over name=value pairs sorted by name (as bytes) with key=<merchant key> appended,
// as 32 upper-case hex digits.
QString SignParams(const TParamList& params, const QString& merchantKey);

// The pay request (service unified.trade.micropay) and the query request, signed; the amount
// in yuan is sent in fen.
TParamList BuildPayRequest(const TPayContext& ctx, const QString& authCode, const QString& docNo, double yuan,
                           const QString& nonce = MakeNonceStr());
TParamList BuildQueryRequest(const TPayContext& ctx, const QString& docNo, const QString& nonce = MakeNonceStr());
// The body that is posted: the UTF-8 byte-order mark, then the XML form of the request.
QByteArray RequestBody(const TParamList& request);
// Fen as plain decimal text (12.34 yuan -> "1234").
QString FenText(double yuan);

// Refusals before anything is sent ("" when the values may be sent). Codes and numbers are
// limited to letters and digits so that nothing can close a CDATA section.
QString CheckPayInput(const QString& authCode, const QString& docNo, double yuan);
QString CheckQueryInput(const QString& docNo);
QString CheckGatewayHost(const QString& host);
// The merchant settings and the values of the context that go into a request: a usable key
// (set and still decrypting), a merchant id of letters and digits, and no value that could
// close a CDATA section ("]]>") or change the signed text ("&", "="). "" when they may be sent.
QString CheckMerchantContext(const TPayContext& ctx);

struct TPostResult {
  bool ok = false;
  QByteArray reply;
  QString error;  // the transport's own message when !ok
};
// Posts the body to https://<host>/pay/gateway (text/xml; charset UTF-8), verifying the
// certificate chain and host name, with separate connect and read time-outs.
TPostResult PostToGateway(const TPayContext& ctx, const QByteArray& body);

enum class TReplyRow { None, Success, Waiting };
struct TReplyOutcome {
  QString message;
  TReplyRow row = TReplyRow::None;
  bool asksQuery = false;     // the dialog shows its query button and starts waiting
  bool endsWaiting = false;   // trade_state SUCCESS
  QMap<QString, QString> fields;
};
// What a reply must be about: the document number of the request and the amount in fen.
struct TReplyExpect {
  QString tradeNo;
  QString fen;
};
// Reads a reply in mode "fk" (pay) or "fkcx" (query). A reply that is empty, not XML or
// fails its signature check counts as a failed one; so does a reply for another trade, and a
// success whose amount is not the one asked for (a signed reply of another, smaller payment
// never counts as this one).
TReplyOutcome ParseReply(const QByteArray& reply, const QString& mode, const QString& merchantKey,
                         const TReplyExpect& expect);
bool VerifyReplySign(const QMap<QString, QString>& fields, const QString& merchantKey);

// Appends the row a reply asks for (none for most replies).
void StorePayReply(const TPayContext& ctx, const TReplyOutcome& outcome, const QString& authCode,
                   const QString& docNo, double yuan);

// One pay or query, from the refusal checks to the row: what the dialog shows.
struct TPayExchange {
  QString refusal;         // refused before sending (nothing sent)
  QString transportError;  // "错误提示: " + the transport's text (nothing parsed)
  QByteArray rawReply;
  TReplyOutcome outcome;
};
TPayExchange RunPay(const TPayContext& ctx, const QString& authCode, const QString& docNo, double yuan);
// A query's rows carry the code and amount that stand in the dialog.
TPayExchange RunQuery(const TPayContext& ctx, const QString& docNo, const QString& authCode, double yuan);
