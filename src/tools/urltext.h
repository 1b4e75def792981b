#pragma once
/// Fetching a small text from the web: the update check's download of the published version file.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace crvn {

/// The user agent the download presents.
inline constexpr const char* UrlTextUserAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)";
/// At most this many bytes of the resource are read.
inline constexpr int UrlTextMaxBytes = 1024;
/// A download that has not ended after this long fails, so a dead network never hangs the window.
inline constexpr int UrlTextTimeoutMs = 15000;

/// The text of downloaded bytes: the first UrlTextMaxBytes bytes up to the first zero byte, decoded in the
/// program's "ANSI" code page (UTF-8 when valid, else Windows-1252). A UTF-8 sequence cut by the byte limit
/// is dropped rather than turning the whole text into Windows-1252. A byte-order mark is kept as a character.
QString UrlBytesToText(const QByteArray& bytes);

/// One asynchronous download. The server's status code is not examined: an error page's body is returned
/// like any other text. No answer (refused, unknown host, broken transfer, time-out) gives an empty text.
class TUrlTextDownload : public QObject
{
    Q_OBJECT
public:
    explicit TUrlTextDownload(QObject* parent = nullptr);
    ~TUrlTextDownload() override;

    /// Starts a download; one still running is dropped first without a signal.
    void Start(const QUrl& url, int timeoutMs = UrlTextTimeoutMs);
    /// Drops a running download without a signal.
    void Abort();
    bool IsRunning() const { return m_reply != nullptr; }

signals:
    /// Emitted once per started download, with the text (empty on any failure).
    void finished(const QString& text);

private:
    void OnReadyRead();
    void OnFinished();
    void OnTimeout();
    void Finish(bool failed);

    QNetworkAccessManager* m_nam = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_timer = nullptr;
    QByteArray m_bytes;
};

/// Starts a download owned by `context`; `done` runs once with the text (empty on any failure), unless
/// `context` is destroyed first, which cancels the download.
void DownloadUrlText(const QUrl& url, QObject* context, std::function<void(const QString&)> done,
                     int timeoutMs = UrlTextTimeoutMs);

} // namespace crvn
