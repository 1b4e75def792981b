#pragma once
/// Encoder output parsing: noise filtering, the progress figures, and what the progress window shows.

#include "encoder/conevtexts.h"
#include "encoder/stopper.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace crvn {

/// The batch state the progress display depends on; filled by the batch driver.
struct TConevInput
{
    int FileNo = 0;     ///< 1-based number of the current checked file
    int FilesTotal = 0; ///< number of checked files
    int PassNo = 1;     ///< 1 or 2 during a two-pass file
    bool TwoPass = false;
    bool AudioOnly = false;
    std::uint32_t ExpectedFrames = 0; ///< Frames of the source's first video stream; 0 when unknown
    bool HideEncoderOutput = false;   ///< chHideEncoderOutput
    bool ScrollToBottom = false;      ///< ScrollProgressToBottom of AppParams
};

/// The figures read from FFmpeg's progress line, as texts (empty when not found).
struct TProgressFigures
{
    QString Frames;    ///< the frame count, an integer
    QString Fps;       ///< frames per second
    QString Speed;     ///< e.g. "3.68x"
    QString SpeedHtml; ///< the speed box of the status line, or empty
    QString SizeHtml;  ///< "<b>2.00 MB</b>", a non-numeric size as plain text, or empty
};

/// What the progress window shows after one output line.
struct TProgressView
{
    bool Changed = false; ///< false: this line changes nothing on screen
    int Percent = -1;     ///< 0..100, -1 without a frame count or an expected frame count
    bool SetBar = false;  ///< the bar takes Percent (only when it is above 0)
    QString StatusHtml;   ///< the status line (bold and font tags)
    QString AppTitle;     ///< the application title, empty to keep the current one
    QString Caption;      ///< the progress window's caption, empty to keep the current one
    /// The output pane's lines (a shared copy: cheap to pass, so a long output costs the display only
    /// what it chooses to redraw).
    QStringList OutputLines;
    bool ScrollToBottom = false;
    TProgressFigures Figures;

    QString OutputText() const { return OutputLines.join(QLatin1Char('\n')); }
};

/// Which progress figures a group of lines holds; a line nearer the top wins.
struct TProgressScan
{
    TProgressFigures Figures;
    bool HasFrames = false;
    bool HasFps = false;
    bool HasSpeed = false;
    bool HasSize = false;
    bool HasHeaders = false;  ///< "global headers:" seen (FFmpeg's closing summary)
    bool HasOverhead = false; ///< "muxing overhead:" seen

    /// Takes every value that `upper`, lines above these, holds.
    void Overlay(const TProgressScan& upper);
};

/// What conev learned about the lines above the last one, which the runner no longer changes. Passing the
/// same cache to every call of a run makes a call cost the new lines only instead of the whole output; a
/// list that was emptied or changed otherwise is noticed and examined afresh.
struct TConevCache
{
    qsizetype Done = 0; ///< lines [0, Done) are examined (and filtered when the output is shown)
    QString FirstDone;
    QString LastDone;
    bool Filtered = false;
    TProgressScan Top; ///< what lines [0, Done) hold
};

/// Removes FFmpeg's noise lines (banner, build details, known harmless messages) and empty lines,
/// and frees a progress line that ran into the banner. Lines above `from` are left as they are.
void FilterEncoderOutput(QStringList& EncoderOutput, qsizetype from = 0);

/// Reads the progress figures from the lines; every line is examined and a line nearer the top wins.
TProgressFigures ParseProgress(const QStringList& EncoderOutput);

/// The line handler's computation: filters the output (when it is shown), reads the progress line and
/// builds the bar value, status line, titles and output lines. With a cache, only new lines are examined.
TProgressView conev(QStringList& EncoderOutput, const TConevInput& state, const TConevTexts& texts = ConevTexts(),
                    TConevCache* cache = nullptr);

/// The progress window's line handler bound to the runner. For every output line: let pending events run,
/// run the stop timer and a pending forced stop, compute the view and hand it to the display. While FFmpeg
/// is silent: events, timer and forced stop. Install() makes it the runner's line sink and idle handler
/// until it is destroyed.
class TProgressFeed
{
public:
    using Display = std::function<void(const TProgressView&)>;

    TProgressFeed(QStringList& encoderOutput, const TConevInput& state, TStopControl& stop, Display display,
                  TConevTexts texts = ConevTexts());
    ~TProgressFeed();
    TProgressFeed(const TProgressFeed&) = delete;
    TProgressFeed& operator=(const TProgressFeed&) = delete;

    void Install();
    void OnLine(std::uint32_t pID, const QString& OutputLine);
    void OnIdle();

private:
    QStringList& m_output;
    const TConevInput& m_state;
    TStopControl& m_stop;
    Display m_display;
    TConevTexts m_texts;
    TConevCache m_cache;
    bool m_installed = false;
};

} // namespace crvn
