// The main window's commands: what each action of the command table does.

#include "ui/formmain.h"

#include "batch/batch.h"
#include "core/appparams.h"
#include "core/version.h"
#include "encoder/ffanalysis.h"
#include "filelist/fileanalyser.h"
#include "filelist/filelistfile.h"
#include "lang/appstrings.h"
#include "ui/formabout.h"
#include "ui/formcheckupdate.h"
#include "ui/formcmdline.h"
#include "ui/formerrors.h"
#include "ui/formfileinfo.h"
#include "ui/formoptions.h"
#include "ui/formprogress.h"
#include "ui/formtoolsinfo.h"
#include "ui/mainactions.h"
#include "ui/panelfilegrid.h"
#include "ui/paneloutput.h"
#include "ui/panelsettings.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include <exception>

namespace crvn {

namespace {

/// "text|patterns|text|patterns" as the file dialogs of the string tables give it, in the toolkit's form.
QString DialogFilter(const QString& pairs)
{
    // Splits on '|' and pairs each text with the patterns after it; ';' between patterns becomes a
    // space, and pairs are joined with ";;". For example, "Video|*.avi;*.mkv|All|*.*" gives "Video
    // (*.avi *.mkv);;All (*.*)". A trailing text with no patterns after it is dropped, because the
    // loop needs both i and i + 1.
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString FileListFilter(const QString& caption)
{
    // The caption gets the single pattern "*.lst", so "Lists" becomes "Lists (*.lst)".
    return DialogFilter(caption + QStringLiteral("|*.lst"));
}

/// Runs a file operation of the list; a failure (unreadable or unwritable file) becomes a message.
template <class F> void Reported(QWidget* parent, F&& operation)
{
    try {
        operation();
    } catch (const std::exception& e) {
        // Only std::exception and its subclasses are caught here; the message text is read as
        // local 8-bit, and the caller carries on after the warning.
        Ask::Message(parent, QMessageBox::Warning, QString::fromLocal8Bit(e.what()));
    }
}

void OpenUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}

/// The file manager shows the file selected; without the freedesktop interface, the folder opens.
void ShowInFileManager(const QString& file, const QString& dir)
{
    if (!file.isEmpty()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id, which is left empty here.
        call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
        // The call blocks for at most 3000 ms. An error reply or a timeout is not a ReplyMessage,
        // so the code falls through to opening the folder.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    // Also reached when the file is empty, which is what ExploreDirectory passes when the file
    // itself is gone.
    QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

} // namespace

void TFormMain::ConnectActions()
{
    // Looks up each command by its object name in m_actions and ties its triggered signal to a
    // handler whose lifetime is bound to this window.
    const auto on = [this](const char* name, auto fn) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this, fn);
    };
    on("actConvert", [this] {
        // A typed value the command-line builder would refuse is reported before any file is touched.
        if (m_settings->ValidateForConversion())
            m_conversion->Start();
    });
    on("actSaveBat", [this] { SaveBatFile(this, m_list, CurrentSettings(), m_dialogDir); });
    on("actShowCmdLine", [this] { ShowHideCmdLine(); });
    on("actShowOptions", [this] { ToggleWindow(m_formOptions); });
    on("actStayOnTop", [this] { ToggleStayOnTop(); });
    on("actMinimizeToTray", [this] { MinimizeToTray(); });
    on("actShowHideMainWindow", [this] { ShowHideMainWindow(); });
    on("actExit", [this] { close(); });
    // Escape closes the window only while no conversion runs; during a conversion it does nothing.
    on("actEsc", [this] {
        if (!IsConverting())
            close();
    });
    on("actShowProgressWindow", [this] {
        m_formProgress->show();
        m_formProgress->raise();
    });
    on("actShowHideFileInfo", [this] { ShowHideFileInfo(); });
    on("actShowHideFormErrors", [this] { ToggleWindow(m_formErrors); });
    on("actAddFiles", [this] { AddFilesDialog(); });
    on("actAddFolder", [this] { AddFolderDialog(); });
    on("actRemoveChecked", [this] { m_list.RemoveChecked(); });
    on("actClearFileList", [this] {
        m_analyser->Cancel();
        m_list.ClearFileList();
    });
    on("actCheckAll", [this] { m_list.CheckAll(); });
    on("actUncheckAll", [this] { m_list.UncheckAll(); });
    on("actInvertSelection", [this] { m_list.InvertChecks(); });
    on("actCheckSelected", [this] { m_list.CheckSelected(m_grid->SelectedRows()); });
    on("actUncheckSelected", [this] { m_list.UncheckSelected(m_grid->SelectedRows()); });
    on("actLoadFileList", [this] { LoadFileListDialog(); });
    on("actSaveFileList", [this] { SaveFileListDialog(); });
    on("actExploreDirectory", [this] { ExploreDirectory(); });
    on("actLoadProfile", [this] { m_settings->LoadProfileDialog(); });
    on("actSaveProfile", [this] { m_settings->SaveProfileDialog(); });
    on("actLoadSelectedProfile", [this] { m_settings->LoadSelectedProfile(); });
    on("actSetDefaultEncoderSettings", [this] { m_settings->SetDefaultEncoderSettings(); });
    on("actToolsInfo", [this] { m_formToolsInfo->ShowToolsReport(); });
    on("actHelp", [] { OpenUrl(HelpUrl()); });
    on("actGoToHomePage", [] { OpenUrl(HomePageUrl()); });
    on("actGoToDonation", [] { OpenUrl(DonationPageUrl()); });
    on("actGoToFacebook", [] { OpenUrl(FacebookUrl()); });
    on("actGoToTwitter", [] { OpenUrl(TwitterUrl()); });
    on("actCheckUpdate", [this] { m_formCheckUpdate->OpenAndCheck(); });
    on("actAbout", [this] {
        m_formAbout->show();
        m_formAbout->raise();
    });
    on("actBrowseOutDir", [this] { m_output->BrowseOutDir(); });
    on("actExploreOutDir", [this] { m_output->ExploreOutDir(); });
}

void TFormMain::ToggleWindow(QWidget* w)
{
    if (w->isVisible()) {
        w->hide();
    } else {
        w->show();
        w->raise();
    }
}

bool TFormMain::CheckFFmpeg()
{
    // A non-empty path from LocateFFmpeg means the encoder was found. Otherwise a warning built
    // from the archive and application names is shown and false is returned, so callers can skip
    // work that needs the encoder.
    if (!LocateFFmpeg(AppParams).isEmpty())
        return true;
    Ask::Message(this, QMessageBox::Warning,
                 ExpandLangText(AppStrings.Main.FFmpegNotExists, QString::fromLatin1(AppArchiveName),
                                QString::fromLatin1(AppName)));
    return false;
}

void TFormMain::OnRowSelected(int row)
{
    // An invalid row, such as -1 when nothing is selected, leaves the track list and both helper
    // windows as they were.
    if (!m_list.IsValidRowIndex(row))
        return;
    const QString file = m_list.GetNgFullFileName(row);
    // The track list fills in when the analysis is done; a newer selection makes this one void.
    TAppParams tools = AppParams;
    // The encoder path is looked up here and captured by value together with the file name, so the
    // job needs nothing from the window to run.
    const QString ffmpeg = LocateFFmpeg(tools);
    m_trackJob.Request([file, ffmpeg] { return GetVideoFileInfo(file, ffmpeg); },
                       [this](const TJobResult<TVideoFileInfo>& r) {
                           // A failed analysis leaves the audio track list unchanged.
                           if (!r.Failed())
                               m_settings->SetAudioTrackItems(AudioTrackItems(r.Value));
                       });
    // The command line is rebuilt only while its window is open; a hidden window is not opened by
    // a selection.
    if (m_formCmdLine->isVisible()) {
        m_formCmdLine->ShowCommandLine(CurrentSettings(), file);
        m_formCmdLine->raise();
    }
    // File info is refreshed when either the info window or the command-line window is open.
    if (m_formFileInfo->isVisible() || m_formCmdLine->isVisible())
        m_formFileInfo->ShowFile(file);
}

void TFormMain::ShowHideFileInfo()
{
    ToggleWindow(m_formFileInfo);
    // When the list has rows but none is current, the first row is selected so the info window has
    // a file to show.
    if (m_list.rowCount() > 0 && m_grid->CurrentRow() < 0)
        m_grid->SelectRow(0);
    const int row = m_grid->CurrentRow();
    // Because of short-circuiting, CheckFFmpeg runs, and may warn, only when the window has just
    // been shown and a valid row exists.
    if (m_formFileInfo->isVisible() && m_list.IsValidRowIndex(row) && CheckFFmpeg())
        m_formFileInfo->ShowFile(m_list.GetNgFullFileName(row));
}

void TFormMain::ShowHideCmdLine()
{
    // The toggle shows or hides the window. Showing it goes through ShowCommandLine with the
    // current settings and the current row's file.
    if (m_formCmdLine->isVisible())
        m_formCmdLine->hide();
    else
        m_formCmdLine->ShowCommandLine(CurrentSettings(), m_list.GetNgFullFileName(m_grid->CurrentRow()));
}

void TFormMain::ReportNotAdded()
{
    // An empty list means every item was added, so no message is shown.
    if (m_notAdded.isEmpty())
        return;
    constexpr qsizetype MaxShown = 20;
    // At most 20 names are listed and the rest are counted: 25 names give the first 20 lines plus
    // "... (5)".
    QStringList lines = m_notAdded.mid(0, MaxShown);
    if (m_notAdded.size() > MaxShown)
        lines << QStringLiteral("... (%1)").arg(m_notAdded.size() - MaxShown);
    // Cleared before the message, so the next add operation starts a new report.
    m_notAdded.clear();
    Ask::Message(this, QMessageBox::Warning, lines.join(QLatin1Char('\n')));
}

void TFormMain::UpdateInitialFolders(const QString& dir)
{
    // An empty path, such as a cancelled dialog, keeps the last start folder.
    if (!dir.isEmpty())
        m_dialogDir = dir;
}

void TFormMain::AddFilesDialog()
{
    const QStringList files =
        Ask::OpenFileNames(this, QString(), m_dialogDir,
                           DialogFilter(AddFilesDialogFilter(AppStrings.Main.dlgOpen_Filter1,
                                                             AppStrings.Main.dlgOpen_Filter2)));
    if (files.isEmpty())
        return;
    // The folder of the first chosen file becomes the start folder of the next dialog.
    UpdateInitialFolders(QFileInfo(files.first()).absolutePath());
    for (const QString& f : files)
        m_list.AddToList(f);
    // The footer is recalculated once after all files are added, not for each file.
    m_list.CalcFooter();
    InitControls();
}

void TFormMain::AddFolderDialog()
{
    const QString dir = Ask::ExistingDirectory(this, QString(), m_dialogDir);
    if (dir.isEmpty())
        return;
    UpdateInitialFolders(dir);
    m_list.AddFolder(dir);
    ReportNotAdded();
    InitControls();
}

void TFormMain::AddDroppedPaths(const QStringList& paths)
{
    // An unreadable ".lst" file is reported; the other items still go on the list.
    Reported(this, [&] { m_list.AddDroppedItems(paths); });
    // Runs even after a failure, so the items that were skipped before the failure are still
    // reported.
    ReportNotAdded();
    InitControls();
}

void TFormMain::LoadFileListDialog()
{
    const QString file =
        Ask::OpenFileName(this, QString(), m_dialogDir, FileListFilter(AppStrings.Main.dlgOpenFileList_Filter));
    if (file.isEmpty())
        return;
    UpdateInitialFolders(QFileInfo(file).absolutePath());
    // A load failure shows a warning; the lines after it still run and report what was not added.
    Reported(this, [&] { m_list.LoadFileList(file); });
    ReportNotAdded();
    InitControls();
}

void TFormMain::SaveFileListDialog()
{
    QString file =
        Ask::SaveFileName(this, QString(), m_dialogDir, FileListFilter(AppStrings.Main.dlgSaveFileList_Filter));
    if (file.isEmpty())
        return;
    // The extension is added only when none was typed: "list" becomes "list.lst", while "list.txt"
    // is kept as it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".lst");
    Reported(this, [&] { m_list.SaveFileList(file); });
}

void TFormMain::ExploreDirectory()
{
    const int row = m_grid->CurrentRow();
    if (!m_list.IsValidRowIndex(row))
        return;
    const QString dir = m_list.GetNgDirectory(row);
    // The folder is checked first; a missing folder gives a warning and nothing is opened.
    if (!QFileInfo(dir).isDir()) {
        Ask::Message(this, QMessageBox::Warning,
                     QStringLiteral("Directory \"") + dir + QStringLiteral("\" does not exists!"));
        return;
    }
    const QString file = m_list.GetNgFullFileName(row);
    // When the file is gone but its folder is there, an empty name makes ShowInFileManager open
    // just the folder.
    ShowInFileManager(QFileInfo(file).isFile() ? file : QString(), dir);
}

void TFormMain::ToggleStayOnTop()
{
    // The flag is flipped first, and both the window hint and the menu check are then set from it,
    // so the two stay in step.
    m_stayOnTop = !m_stayOnTop;
    SetStayOnTop(this, m_stayOnTop);
    m_actions.value(QStringLiteral("actStayOnTop"))->setChecked(m_stayOnTop);
}

void TFormMain::MinimizeToTray()
{
    // Without a tray the window could not come back: it is minimised instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    // The tray icon is shown before the window hides, so there is always a way back.
    m_ti->show();
    hide();
    InitControls();
}

void TFormMain::ShowHideMainWindow()
{
    if (isVisible()) {
        // Without a tray, hiding would leave no way to restore the windows, so the window is
        // minimised instead.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            showMinimized();
            return;
        }
        // Hides the options, main, progress, about and tools windows; the other windows keep their
        // state.
        for (QWidget* w : {static_cast<QWidget*>(m_formOptions), static_cast<QWidget*>(this),
                           static_cast<QWidget*>(m_formProgress), static_cast<QWidget*>(m_formAbout),
                           static_cast<QWidget*>(m_formToolsInfo)})
            w->hide();
        m_ti->show();
    } else {
        showNormal();
        raise();
        activateWindow();
        m_ti->hide();
        // The progress window comes back only while a conversion is running.
        if (IsConverting())
            m_formProgress->show();
    }
    InitControls();
}

void TFormMain::ClearLogs()
{
    // Clears the logs in the folder given by AppParams.LogDir.
    TBatchDriver::ClearLogs(AppParams.LogDir);
}

} // namespace crvn
