#pragma once
/// The update check without its window: download the published version file, compare its version with ours
/// and decide what the status pane, its colours, the latest-version label and the download button show.

#include "core/types.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace crvn {

class TUrlTextDownload;

/// Colours of the status pane.
struct TStatusColors
{
    TColor Background = 0;
    TColor Font = 0;
    bool operator==(const TStatusColors&) const = default;
};

/// Neutral colours for when the window layer passes none (button face and window text of a light theme).
inline constexpr TStatusColors DefaultNeutralColors{RGBColor(240, 240, 240), RGBColor(0, 0, 0)};
inline constexpr TStatusColors FailedColors{RGBColor(250, 218, 218), RGBColor(79, 11, 11)};
inline constexpr TStatusColors UpdateAvailableColors{RGBColor(230, 240, 227), RGBColor(29, 47, 26)};

/// How the last check ended.
enum class TUpdateResult {
    None,             ///< no check since the status was cleared
    Checking,         ///< a check is running
    ConnectionFailed, ///< nothing came back
    CannotCheck,      ///< an answer without section "VersionInfo" or without "LastVersion"
    NoUpdates,        ///< the published version is ours
    UpdateAvailable,  ///< the published version compares greater than ours
    InstalledIsNewer, ///< the published version compares lower than ours
};

/// What the version file says. Only section "VersionInfo" is read.
struct TVersionFileInfo
{
    bool HasSection = false;
    QString LastVersion;
    QString ReleaseDate;
};

/// Parses the downloaded text with the INI rules (trimmed lines, ";" comments, names without regard to case).
TVersionFileInfo ParseVersionFile(const QString& text);

/// Ordinal comparison code unit by code unit, a text that extends the other being greater: "1.10" < "1.5".
/// Negative, zero or positive.
int CompareVersionText(const QString& a, const QString& b);

/// The published version file and the product page on a site ("https://host" without a trailing slash).
QString VersionFileUrl(const QString& site);
QString ProductPageUrl(const QString& site);

/// The update check's states. The window shows PaneText in its status pane with Colors, LatestVersion in
/// lblLatestVersion, shows the download button when DownloadVisible and enables Check now when
/// CheckNowEnabled; it re-reads them on every `changed`.
class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    /// `versionFileUrl` is the address of the version file; `neutral` the window's button-face and text colours.
    explicit TUpdateCheck(QString versionFileUrl, TStatusColors neutral = DefaultNeutralColors,
                          QObject* parent = nullptr);
    ~TUpdateCheck() override;

    TStatusColors StatusNone;
    TStatusColors StatusFailed = FailedColors;
    TStatusColors StatusNoUpdates;
    TStatusColors StatusUpdateAvailable = UpdateAvailableColors;
    /// How long a download may take before it counts as failed.
    int TimeoutMs;

    /// Neutral colours, empty pane, download button hidden. A running check is dropped and Check now enabled.
    void ClearStatus();
    /// Starts a check; false (and nothing happens) while one is running.
    bool CheckNow();

    QStringList PaneLines() const { return m_pane; }
    /// The pane's lines joined by "\n".
    QString PaneText() const { return m_pane.join(QLatin1Char('\n')); }
    TStatusColors Colors() const { return m_colors; }
    QString LatestVersion() const { return m_latestVersion; }
    bool DownloadVisible() const { return m_downloadVisible; }
    bool CheckNowEnabled() const { return m_checkNowEnabled; }
    TUpdateResult Result() const { return m_result; }
    const QString& Url() const { return m_url; }

signals:
    /// Any of the shown values changed.
    void changed();
    /// A check has ended (every path, errors included).
    void finished(crvn::TUpdateResult result);

private:
    void OnDownloaded(const QString& text);
    void Show(const QString& text);
    void Append(const QString& text);
    void End(TUpdateResult result);

    QString m_url;
    TUrlTextDownload* m_download;
    QStringList m_pane;
    TStatusColors m_colors;
    QString m_latestVersion;
    bool m_downloadVisible = false;
    bool m_checkNowEnabled = true;
    TUpdateResult m_result = TUpdateResult::None;
};

} // namespace crvn
