#pragma once
/// A read-only window that shows a long text in the monospace font (FFmpeg's long help, the audio bit-rate
/// table when its file cannot be written), and the one-time run of "ffmpeg -h long" behind it.

#include <QHash>
#include <QObject>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QProcess;

namespace crvn {

class TFormTextView : public QWidget
{
    Q_OBJECT
public:
    explicit TFormTextView(QWidget* parent = nullptr);
    /// Shows the text (replacing the previous one) and raises the window.
    void ShowText(const QString& title, const QString& text);
    QString Text() const;

private:
    QPlainTextEdit* m_text;
};

/// Runs "ffmpeg -h long" once per FFmpeg path, without blocking the window thread, and keeps its output.
class TFFmpegHelp : public QObject
{
    Q_OBJECT
public:
    explicit TFFmpegHelp(QObject* parent = nullptr);
    ~TFFmpegHelp() override;
    /// Emits Ready at once when the text is known, else when FFmpeg has answered. A request while FFmpeg still
    /// runs for the same path is merged into that run.
    void Request(const QString& ffmpegPath);
    bool Running() const { return m_process != nullptr; }
    /// An FFmpeg that has not answered after this time is ended and the request answered with a message.
    void SetTimeout(int ms) { m_timeoutMs = ms; }

signals:
    void Ready(const QString& text);

private:
    QHash<QString, QString> m_cache;
    QProcess* m_process = nullptr;
    QString m_path;
    int m_timeoutMs = 30000;
    bool m_timedOut = false;
};

} // namespace crvn
