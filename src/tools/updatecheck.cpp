/*
 * Reads the published version file and runs one update check as a small state machine. CheckNow
 * resets the shown state, marks the result Checking and starts the download. The download's
 * finished signal reaches OnDownloaded, which chooses one of five outcomes and calls End. End
 * re-enables Check now and emits changed, then finished. ClearStatus aborts a running download,
 * which drops its answer, and returns everything to neutral.
 */
#include "tools/updatecheck.h"

#include "core/inifile.h"
#include "core/textcodec.h"
#include "core/version.h"
#include "lang/appstrings.h"
#include "tools/urltext.h"

namespace crvn {

namespace {
const QString kSection = QStringLiteral("VersionInfo");
} // namespace

TVersionFileInfo ParseVersionFile(const QString& text)
{
    const IniFile ini = IniFile::FromText(text);
    TVersionFileInfo info;
    info.HasSection = ini.SectionExists(kSection);
    info.LastVersion = ini.ReadString(kSection, QStringLiteral("LastVersion"));
    info.ReleaseDate = ini.ReadString(kSection, QStringLiteral("ReleaseDate"));
    return info;
}

int CompareVersionText(const QString& a, const QString& b)
{
    // No part is read as a number; the result is zero only for identical text.
    return a.compare(b, Qt::CaseSensitive);
}

QString VersionFileUrl(const QString& site)
{
    return site + QStringLiteral("/products/corvana/ver.ini");
}

QString ProductPageUrl(const QString& site)
{
    return site + QStringLiteral("/products/corvana/");
}

TUpdateCheck::TUpdateCheck(QString versionFileUrl, TStatusColors neutral, QObject* parent)
    : QObject(parent), StatusNone(neutral), StatusNoUpdates(neutral), TimeoutMs(UrlTextTimeoutMs),
      m_url(std::move(versionFileUrl)), m_download(new TUrlTextDownload(this)), m_colors(neutral)
{
    connect(m_download, &TUrlTextDownload::finished, this, &TUpdateCheck::OnDownloaded);
}

TUpdateCheck::~TUpdateCheck() = default;

void TUpdateCheck::Show(const QString& text)
{
    m_pane = SplitLines(text);
}

void TUpdateCheck::Append(const QString& text)
{
    // A blank line is appended explicitly so that an empty text still adds a line.
    if (text.isEmpty())
        m_pane.append(QString());
    else
        m_pane += SplitLines(text);
}

void TUpdateCheck::ClearStatus()
{
    m_download->Abort();
    m_colors = StatusNone;
    m_pane.clear();
    m_downloadVisible = false;
    m_checkNowEnabled = true;
    m_result = TUpdateResult::None;
    emit changed();
}

bool TUpdateCheck::CheckNow()
{
    // While a download runs, nothing is reset and the running check continues.
    if (m_download->IsRunning())
        return false;
    m_pane.clear();
    m_colors = StatusNone;
    m_checkNowEnabled = false;
    m_downloadVisible = false;
    m_latestVersion.clear();
    m_result = TUpdateResult::Checking;
    Show(ExpandLangText(AppStrings.CheckUpdate.CheckingUpdates));
    emit changed();
    m_download->Start(QUrl(m_url), TimeoutMs);
    return true;
}

void TUpdateCheck::OnDownloaded(const QString& text)
{
    const auto& s = AppStrings.CheckUpdate;
    // An empty text is how the download reports a failure or a timeout. An empty body looks the
    // same.
    if (text.isEmpty()) {
        Show(ExpandLangText(s.ConnectionFailed));
        m_colors = StatusFailed;
        End(TUpdateResult::ConnectionFailed);
        return;
    }
    // The raw answer goes below the checking message. Every outcome except InstalledIsNewer
    // replaces it with Show.
    Append(text);
    const TVersionFileInfo info = ParseVersionFile(text);
    if (!info.HasSection || info.LastVersion.isEmpty()) {
        Show(ExpandLangText(s.CannotCheck));
        m_colors = StatusFailed;
        End(TUpdateResult::CannotCheck);
        return;
    }
    m_latestVersion = info.LastVersion;
    const QString own = QString::fromLatin1(AppVersion);
    const int cmp = CompareVersionText(info.LastVersion, own);
    if (cmp == 0) {
        m_colors = StatusNoUpdates;
        Show(ExpandLangText(s.NoUpdates));
        End(TUpdateResult::NoUpdates);
    } else if (cmp > 0) {
        m_colors = StatusUpdateAvailable;
        Show(ExpandLangText(s.UpdatesAvailable));
        Append(QString());
        Append(QStringLiteral("LatestVersion=") + info.LastVersion);
        Append(QStringLiteral("ReleaseDate=") + info.ReleaseDate);
        m_downloadVisible = true;
        End(TUpdateResult::UpdateAvailable);
    } else {
        // The pane keeps the checking message and the downloaded text; one line says why nothing is offered.
        Append(QStringLiteral("Your version (%1) is newer than the published version.").arg(own));
        // The colours stay StatusNone, as set in CheckNow, and no download button is shown.
        End(TUpdateResult::InstalledIsNewer);
    }
}

void TUpdateCheck::End(TUpdateResult result)
{
    m_result = result;
    m_checkNowEnabled = true;
    // changed comes before finished, so a handler of finished already sees the final pane, colours
    // and result.
    emit changed();
    emit finished(result);
}

} // namespace crvn
