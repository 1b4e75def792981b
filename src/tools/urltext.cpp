#include "tools/urltext.h"

#include "core/textcodec.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace crvn {

namespace {

// The system's proxy settings, except for the loopback host, which no proxy can reach on our behalf.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// Length of a UTF-8 sequence cut short at the end of `bytes`, 0 when the last sequence is complete.
qsizetype CutUtf8Tail(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(n - back));
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead byte
        const int need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

// A byte-order mark is no part of the "ANSI" text: it stays a character of the first line.
QString Utf8KeepingBom(const QByteArray& bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(bytes);
}

} // namespace

QString UrlBytesToText(const QByteArray& bytes)
{
    QByteArray b = bytes.left(UrlTextMaxBytes);
    const qsizetype zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    if (IsValidUtf8(b))
        return Utf8KeepingBom(b);
    const QByteArray whole = b.left(b.size() - CutUtf8Tail(b));
    if (whole.size() < b.size() && IsValidUtf8(whole))
        return Utf8KeepingBom(whole);
    return DecodeAnsi(b);
}

TUrlTextDownload::TUrlTextDownload(QObject* parent)
    : QObject(parent), m_nam(new QNetworkAccessManager(this)), m_timer(new QTimer(this))
{
    m_nam->setProxyFactory(new SystemProxyFactory); // the manager takes ownership
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TUrlTextDownload::OnTimeout);
}

TUrlTextDownload::~TUrlTextDownload()
{
    Abort();
}

void TUrlTextDownload::Start(const QUrl& url, int timeoutMs)
{
    Abort();
    m_bytes.clear();
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UrlTextUserAgent));
    req.setRawHeader("Accept", "*/*");
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_nam->get(req);
    connect(m_reply, &QNetworkReply::readyRead, this, &TUrlTextDownload::OnReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TUrlTextDownload::OnFinished);
    m_timer->start(timeoutMs);
}

void TUrlTextDownload::Abort()
{
    m_timer->stop();
    if (!m_reply)
        return;
    QNetworkReply* r = m_reply;
    m_reply = nullptr;
    r->disconnect(this);
    r->abort();
    r->deleteLater();
}

void TUrlTextDownload::OnReadyRead()
{
    if (!m_reply)
        return;
    const qint64 want = UrlTextMaxBytes - m_bytes.size();
    if (want > 0)
        m_bytes += m_reply->read(want);
    if (m_bytes.size() >= UrlTextMaxBytes)
        Finish(false); // the rest of the resource is never looked at
}

void TUrlTextDownload::OnFinished()
{
    if (!m_reply)
        return;
    OnReadyRead();
    if (!m_reply)
        return;
    // Transport errors (codes below 200) mean no complete answer; an HTTP error status still has a body.
    const QNetworkReply::NetworkError err = m_reply->error();
    const QString scheme = m_reply->url().scheme();
    const bool isHttp = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool answered =
        isHttp ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() : err == QNetworkReply::NoError;
    const bool transportFailure = err != QNetworkReply::NoError && int(err) < 200;
    Finish(!answered || transportFailure);
}

void TUrlTextDownload::OnTimeout()
{
    Finish(true);
}

void TUrlTextDownload::Finish(bool failed)
{
    const QString text = failed ? QString() : UrlBytesToText(m_bytes);
    Abort();
    m_bytes.clear();
    emit finished(text);
}

void DownloadUrlText(const QUrl& url, QObject* context, std::function<void(const QString&)> done, int timeoutMs)
{
    auto* d = new TUrlTextDownload(context);
    QObject::connect(d, &TUrlTextDownload::finished, d, [d, done = std::move(done)](const QString& text) {
        d->deleteLater();
        if (done)
            done(text);
    });
    d->Start(url, timeoutMs);
}

} // namespace crvn
