/*
 * Turns the encoder's console output into what the progress window shows: the noise rules and
 * FilterEncoderOutput strip useless lines, ScanLines reads the frame, fps, speed and size figures,
 * and conev combines them with the batch state into a TProgressView. conev keeps a TConevCache so
 * that each call examines only lines below the last one it has already settled, and merges their
 * figures under the cached ones with TProgressScan::Overlay. TProgressFeed binds conev to the
 * default console runner: Install registers it as the line sink and idle handler, each new line
 * calls conev on the shared output list, and the destructor unregisters both handlers.
 */
#include "encoder/conev.h"

#include "core/eventpump.h"
#include "core/textutil.h"
#include "core/version.h"
#include "encoder/conrun.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

namespace crvn {

namespace {

// Starts compares case-insensitively; Contains and Both compare case-sensitively.
enum class Match { Starts, Contains, Both };

struct TNoiseRule
{
    Match Kind;
    std::string_view Text;
    std::string_view Other; ///< the second text of a Both rule
};

// Lines FFmpeg prints that tell the user nothing. Starts: case-insensitive start; Contains: case-sensitive
// search; Both: the line holds both texts.
constexpr TNoiseRule NoiseRules[] = {
    {Match::Starts, "FFmpeg version", {}},
    {Match::Starts, "  configuration:", {}},
    {Match::Starts, "  built with gcc", {}},
    {Match::Starts, "  libavutil ", {}},
    {Match::Starts, "  libavcodec ", {}},
    {Match::Starts, "  libavresample ", {}},
    {Match::Starts, "  libavformat ", {}},
    {Match::Starts, "  libavdevice ", {}},
    {Match::Starts, "  libswscale", {}},
    {Match::Starts, "  libpostproc", {}},
    {Match::Starts, "  built on ", {}},
    {Match::Starts, "  libavcore ", {}},
    {Match::Starts, "  libavfilter ", {}},
    {Match::Starts, "  libswresample ", {}},
    {Match::Starts, "Unable to parse option value", {}},
    {Match::Starts, "Multiple frames in a packet from stream", {}},
    {Match::Starts, "[mpeg4 @ 01478BD0]", {}},
    {Match::Starts, "-async is forwarded", {}},
    {Match::Starts, "Press [q] to stop", {}},
    {Match::Starts, "Past duration", {}},
    {Match::Contains, "Note: libopencore_amrnb supports dtx", {}},
    {Match::Contains, "The requested thread algorithm is not supported with this thread library.", {}},
    {Match::Contains, "Buffering several frames is not supported. Please consume all available", {}},
    {Match::Contains, "Warning, extension is not", {}},
    {Match::Contains, "ff asf skip", {}},
    {Match::Contains, "ff asf bad header", {}},
    {Match::Contains, "freeing incomplete packet size", {}},
    {Match::Contains, "Last message repeated", {}},
    {Match::Contains, "Invalid and inefficient vfw-avi packed B frames detected", {}},
    {Match::Contains, "Invalid data found when processing input", {}},
    {Match::Contains, "Header missing", {}},
    {Match::Contains, "start time is not set in estimate_timings_from_pts", {}},
    {Match::Contains, "Consider increasing the value for the", {}},
    {Match::Contains, "Application provided invalid, non monotonically increasing", {}},
    {Match::Contains, "Non-monotonous DTS in output stream", {}},
    {Match::Contains, "Queue input is backward in time", {}},
    {Match::Contains, "Not yet implemented in FFmpeg, patches welcome", {}},
    {Match::Contains, "Update your FFmpeg version to the newest one from Git", {}},
    {Match::Contains, "Using AVStream.codec to pass codec parameters to muxers is deprecated", {}},
    {Match::Contains, "video_delay is larger in decoder than demuxer 1 > 0.", {}},
    {Match::Contains, "If you want to help, upload a sample", {}},
    {Match::Contains, "pts has no value", {}},
    {Match::Both, "h263 @", "warning, clipping"},
    {Match::Both, "vcd", "buffer underflow"},
    {Match::Both, "mpeg4", "Error at MB:"},
    {Match::Both, "mpeg4", "concealing"},
    {Match::Both, "mpeg @", "Invalid timestamps"},
    {Match::Both, "mpegts", "hdmv_pgs_subtitle"},
    {Match::Both, "amrnb", "Corrupt bitstream"},
    {Match::Both, "warning", "dct coefficients to"},
    {Match::Both, "overread", "enddists:"},
    {Match::Both, "Invalid pixel aspect ratio", "reducing"},
};
// Adding or removing a rule must update this count, or the build fails.
static_assert(std::size(NoiseRules) == 52);

// Wraps the view without copying, which holds because every rule text is a literal that lives as
// long as the program.
QLatin1String L1(std::string_view s)
{
    return QLatin1String(s.data(), static_cast<qsizetype>(s.size()));
}

// A line is noise as soon as any one rule matches, e.g. "[mpeg4 @ x] Error at MB: 12" matches the
// Both rule whose texts are "mpeg4" and "Error at MB:".
bool IsNoise(const QString& line)
{
    return std::any_of(std::begin(NoiseRules), std::end(NoiseRules), [&](const TNoiseRule& r) {
        switch (r.Kind) {
        case Match::Starts:
            return line.startsWith(L1(r.Text), Qt::CaseInsensitive);
        case Match::Contains:
            return line.contains(L1(r.Text));
        case Match::Both:
            return line.contains(L1(r.Text)) && line.contains(L1(r.Other));
        }
        // Reached only by a Kind outside the three values.
        return false;
    });
}

// An empty string counts as blank, because all_of is true on an empty range.
bool IsBlank(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

// The text up to the first blank (values such as "speed=35x elapsed=0:00:01" are followed by more fields).
QString FirstWord(const QString& trimmed)
{
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    return blank < 0 ? trimmed : trimmed.left(blank);
}

QString After(const QString& line, qsizetype pos)
{
    return line.mid(pos).trimmed();
}

// On failure toLongLong gives 0, so `value` is written either way and only the result tells
// success.
bool IsInteger(const QString& s, qint64* value = nullptr)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (value)
        *value = v;
    return ok;
}

// Kilobytes as FFmpeg writes them: "2048kB" (up to 5.x) or "2048KiB" (7.x), in any letter case.
QString SizeText(const QString& value)
{
    static const QLatin1String units[] = {QLatin1String("kib"), QLatin1String("kb")};
    for (const QLatin1String& unit : units) {
        if (!value.endsWith(unit, Qt::CaseInsensitive))
            continue;
        // Cuts the unit off, e.g. "2048kB" leaves "2048", which becomes 2048 * 1024 = 2097152
        // bytes.
        const QString number = value.left(value.size() - unit.size());
        qint64 kb = 0;
        if (IsInteger(number, &kb)) {
            constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1024; // bytes beyond the 64-bit range
            return QStringLiteral("<b>") + GetFileSizeStr(std::clamp(kb, -limit, limit) * 1024) +
                   QStringLiteral("</b>");
        }
        // A unit with a non-integer number before it comes back as escaped plain text; a bare "kB"
        // gives an empty string, which ScanLines treats as no size.
        return number.toHtmlEscaped();
    }
    // An empty result means the text carries no recognised unit.
    return {};
}

const QString Separator = QStringLiteral("    ::    ");

struct TPassColours
{
    const char* Background;
    const char* Text;
};
// Entry 0 serves pass 1 and any PassNo other than 2; entry 1 serves pass 2.
constexpr TPassColours PassColours[] = {{"#D63D16", "#FAD3C9"}, {"#2462C8", "#D5EBFD"}};

QString StatusLine(const TConevInput& st, const TProgressFigures& fig, const TConevTexts& tx)
{
    const QString n = QString::number(st.FileNo);
    const QString m = QString::number(st.FilesTotal);
    // An audio-only file shows only the file counter, as plain text with no speed, frame or size
    // figures.
    if (st.AudioOnly)
        return tx.ConvertingFile + QLatin1Char(' ') + n + QStringLiteral(" / ") + m;
    QString s =
        tx.ConvertingFile + QStringLiteral(" <b>") + n + QStringLiteral("</b> / <b>") + m + QStringLiteral("</b>");
    const QString fps = fig.Fps.toHtmlEscaped();
    if (st.TwoPass) {
        const TPassColours& c = PassColours[st.PassNo == 2 ? 1 : 0];
        s += QStringLiteral("  <font bgcolor=\"%1\" color=\"%2\"><b>  ")
                 .arg(QLatin1String(c.Background), QLatin1String(c.Text)) +
             tx.Conversion_Pass + QLatin1Char(' ') + QString::number(st.PassNo) + QStringLiteral("  </b></font> ") +
             Separator + tx.Conversion_Speed + QLatin1Char(' ') + fig.SpeedHtml + QStringLiteral(" (") + fps +
             QLatin1Char(' ') + tx.Conversion_FramesPerSecond + QLatin1Char(')');
    } else {
        s += Separator + tx.Conversion_Speed + QLatin1Char(' ') + fig.SpeedHtml + QStringLiteral(" ( ") + fps +
             QLatin1Char(' ') + tx.Conversion_FramesPerSecond + QStringLiteral(" )");
    }
    // Frames and the size may be empty when no progress line has supplied them yet.
    return s + Separator + tx.Conversion_Frame + QLatin1Char(' ') + fig.Frames + QStringLiteral(" / ~") +
           QString::number(st.ExpectedFrames) + Separator + fig.SizeHtml;
}

// FFmpeg's own progress line: "frame=", or "size=" / "Lsize=" without video, at the very start. Metadata that
// FFmpeg echoes (a title holding "size=9999kB") is indented under its key, so it never starts a line.
bool IsProgressLine(const QString& line)
{
    static const QLatin1String keys[] = {QLatin1String("frame="), QLatin1String("size="), QLatin1String("Lsize=")};
    return std::any_of(std::begin(keys), std::end(keys),
                       [&](QLatin1String k) { return line.startsWith(k, Qt::CaseInsensitive); });
}

// Scans lines [begin, end) from the bottom up, so that a line nearer the top overwrites what a lower one gave.
void ScanLines(const QStringList& lines, qsizetype begin, qsizetype end, TProgressScan& scan)
{
    static const QLatin1String sizeKey("size="), speedKey("speed="), frameKey("frame="), fpsKey("fps=");
    static const QLatin1String headers("global headers:"), overhead("muxing overhead:");
    TProgressFigures& fig = scan.Figures;
    // Blank, non-progress lines still count towards the closing-summary flags below.
    for (qsizetype i = end - 1; i >= begin; --i) {
        const QString& line = lines.at(i);
        scan.HasHeaders = scan.HasHeaders || line.contains(headers);
        scan.HasOverhead = scan.HasOverhead || line.contains(overhead);
        if (!IsProgressLine(line))
            continue;
        // "Lsize=" contains "size=", so the final size line is read by the same search.
        if (const qsizetype k = line.indexOf(sizeKey); k >= 0) {
            const QString size = SizeText(FirstWord(After(line, k + sizeKey.size())));
            if (!size.isEmpty()) {
                fig.SizeHtml = size;
                scan.HasSize = true;
            }
        }
        if (const qsizetype k = line.indexOf(speedKey); k >= 0) {
            fig.Speed = FirstWord(After(line, k + speedKey.size()));
            fig.SpeedHtml = QStringLiteral(" <b><FONT bgcolor=\"#496954\" color=\"#E0EBE0\">  ") +
                            fig.Speed.toHtmlEscaped() + QStringLiteral("  </FONT></b> ");
            scan.HasSpeed = true;
        }
        // E.g. "frame=  120 fps= 30 q=28.0" gives frames "120" and fps "30"; fps is taken even
        // when the frame count is not an integer.
        if (line.startsWith(frameKey, Qt::CaseInsensitive)) {
            const QString rest = line.mid(frameKey.size());
            if (const qsizetype k = rest.indexOf(fpsKey); k >= 0) {
                const QString frames = rest.left(k).trimmed();
                if (IsInteger(frames)) {
                    fig.Frames = frames;
                    scan.HasFrames = true;
                }
                fig.Fps = FirstWord(After(rest, k + fpsKey.size()));
                scan.HasFps = true;
            }
        }
    }
}

} // namespace

void TProgressScan::Overlay(const TProgressScan& upper)
{
    // Only figures that `upper` actually found are taken, so an empty scan above leaves these
    // values untouched.
    if (upper.HasFrames) {
        Figures.Frames = upper.Figures.Frames;
        HasFrames = true;
    }
    if (upper.HasFps) {
        Figures.Fps = upper.Figures.Fps;
        HasFps = true;
    }
    if (upper.HasSpeed) {
        Figures.Speed = upper.Figures.Speed;
        Figures.SpeedHtml = upper.Figures.SpeedHtml;
        HasSpeed = true;
    }
    if (upper.HasSize) {
        Figures.SizeHtml = upper.Figures.SizeHtml;
        HasSize = true;
    }
    // The summary flags accumulate rather than being overwritten.
    HasHeaders = HasHeaders || upper.HasHeaders;
    HasOverhead = HasOverhead || upper.HasOverhead;
}

void FilterEncoderOutput(QStringList& EncoderOutput, qsizetype from)
{
    static const QLatin1String bannerJoin("ffmpeg.org)frame=");
    // Walking backwards lets removeAt drop a line without shifting indices still to be visited; a
    // negative `from` is treated as 0.
    for (qsizetype i = EncoderOutput.size() - 1; i >= std::max<qsizetype>(from, 0); --i) {
        if (IsBlank(EncoderOutput.at(i))) {
            EncoderOutput.removeAt(i);
            continue;
        }
        // From the last join on, so that filtering a filtered line again changes nothing: the cached view
        // filters each line once, the full one every time.
        const qsizetype join = EncoderOutput.at(i).lastIndexOf(bannerJoin);
        if (join >= 0)
            EncoderOutput[i] = EncoderOutput.at(i).mid(join + bannerJoin.size() - 6); // from "frame=" on
        if (IsNoise(EncoderOutput.at(i)))
            EncoderOutput.removeAt(i);
    }
}

// Scans the whole list without a cache; the topmost line holding a figure supplies it.
TProgressFigures ParseProgress(const QStringList& EncoderOutput)
{
    TProgressScan scan;
    ScanLines(EncoderOutput, 0, EncoderOutput.size(), scan);
    return scan.Figures;
}

TProgressView conev(QStringList& EncoderOutput, const TConevInput& state, const TConevTexts& texts, TConevCache* cache)
{
    TConevCache scratch;
    // Without a cache the scratch copy starts empty, so every line is examined on each call.
    TConevCache& c = cache ? *cache : scratch;
    const bool filter = !state.HideEncoderOutput;
    // The cache is dropped when the list shrank below Done, when the filter mode changed, or when
    // the first or last settled line no longer matches what was recorded.
    if (c.Done > EncoderOutput.size() || c.Filtered != filter ||
        (c.Done > 0 && (EncoderOutput.first() != c.FirstDone || EncoderOutput.at(c.Done - 1) != c.LastDone))) {
        c = {};
        c.Filtered = filter;
    }

    TProgressView view;
    // Filtering starts at Done, so settled lines are not filtered again; it only removes lines at
    // or below Done, which keeps Done within the list.
    if (filter)
        FilterEncoderOutput(EncoderOutput, c.Done);
    // This message can come in floods; the line that brings it changes nothing on screen.
    if (!EncoderOutput.isEmpty() &&
        EncoderOutput.last().startsWith(QLatin1String("Multiple frames in a packet from stream"), Qt::CaseInsensitive))
        return view;

    TProgressScan scan;
    ScanLines(EncoderOutput, c.Done, EncoderOutput.size(), scan);
    // Figures from the settled lines above take precedence over the newer lines below them.
    scan.Overlay(c.Top);
    // Every line but the last is final: the runner only ever redraws the last one.
    if (const qsizetype done = EncoderOutput.size() - 1; done > c.Done) {
        TProgressScan top;
        ScanLines(EncoderOutput, c.Done, done, top);
        top.Overlay(c.Top);
        c.Top = top;
        c.Done = done;
        c.FirstDone = EncoderOutput.first();
        c.LastDone = EncoderOutput.at(done - 1);
    }

    view.Changed = true;
    view.Figures = scan.Figures;
    qint64 frames = 0;
    // E.g. 250 frames of 1000 expected gives 25; a count above the estimate is clamped to 100, and
    // an unknown estimate (0) leaves Percent at -1.
    if (scan.HasFrames && IsInteger(scan.Figures.Frames, &frames) && frames > 0 && state.ExpectedFrames != 0) {
        const qint64 p = Round(static_cast<double>(frames) * 100.0 / state.ExpectedFrames);
        view.Percent = static_cast<int>(std::clamp<qint64>(p, 0, 100));
    }
    view.SetBar = view.Percent > 0;
    view.StatusHtml = StatusLine(state, view.Figures, texts);
    if (view.Percent > 0) {
        view.AppTitle = QString::number(view.Percent) + QStringLiteral("% ") + QLatin1String(AppFullName);
        view.Caption = texts.lblProgress + QLatin1Char(' ') + QString::number(view.Percent) + QLatin1Char('%');
    }

    if (filter) {
        view.OutputLines = EncoderOutput;
        view.ScrollToBottom = state.ScrollToBottom;
    } else if (view.Percent == 100 || (scan.HasHeaders && scan.HasOverhead)) {
        view.OutputLines = EncoderOutput;
    } else {
        view.OutputLines = QStringList{texts.PleaseWait};
    }
    return view;
}

// Holds references to the output list, the state and the stop control, so all three must outlive
// the feed.
TProgressFeed::TProgressFeed(QStringList& encoderOutput, const TConevInput& state, TStopControl& stop, Display display,
                             TConevTexts texts)
    : m_output(encoderOutput), m_state(state), m_stop(stop), m_display(std::move(display)), m_texts(std::move(texts))
{
}

TProgressFeed::~TProgressFeed()
{
    // Clears the handlers only when this feed set them, leaving handlers that others installed
    // alone.
    if (m_installed) {
        SetConsoleLineSink({});
        SetConsoleIdleHandler({});
    }
}

void TProgressFeed::Install()
{
    // The callbacks capture `this`, which is why the destructor must clear them before the object
    // goes away.
    SetConsoleLineSink([this](std::uint32_t pID, const QString& line) { OnLine(pID, line); });
    SetConsoleIdleHandler([this] { OnIdle(); });
    m_installed = true;
}

void TProgressFeed::OnLine(std::uint32_t, const QString&)
{
    // The runner has already applied the line to m_output before calling the sink, so conev reads
    // the updated list; the line text and process id themselves are not used.
    OnIdle();
    const TProgressView view = conev(m_output, m_state, m_texts, &m_cache);
    if (m_display && view.Changed)
        m_display(view);
}

void TProgressFeed::OnIdle()
{
    // Pending events run before the stop control is polled and a forced stop is applied.
    ProcessPendingEvents();
    m_stop.Poll();
    m_stop.ForceStop();
}

} // namespace crvn
