// Encoder output as the progress display sees it: the first byte chooses the display state, the rest is FFmpeg's
// output fed line by line as the runner emits it. After every line the cached computation (each line examined
// once) must give what the full one gives, and filtering the filtered output again must change nothing.

#include "encoder/conev.h"
#include "fuzzsupport.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    TConevInput st;
    st.HideEncoderOutput = data[0] & 1;
    st.AudioOnly = data[0] & 2;
    st.TwoPass = data[0] & 4;
    st.PassNo = data[0] & 8 ? 2 : 1;
    st.ExpectedFrames = data[0] & 16 ? 0 : 50;
    st.FileNo = st.FilesTotal = 1;
    const QString text = fuzz::Text(fuzz::Bytes(data + 1, size - 1));

    // The runner's moves: a line break appends, text after a CR redraws the last line.
    QStringList output;
    TConevCache cache;
    QString cur;
    bool redraw = false;
    int steps = 0;
    const auto emitLine = [&] {
        if (redraw && !output.isEmpty())
            output.last() = cur;
        else
            output << cur;
        cur.clear();
        QStringList full = output;
        const TProgressView a = conev(output, st, ConevTexts(), &cache);
        const TProgressView b = conev(full, st);
        fuzz::Require(output == full && a.Changed == b.Changed && a.Percent == b.Percent &&
                      a.StatusHtml == b.StatusHtml && a.OutputLines == b.OutputLines);
        ++steps;
    };
    for (const QChar c : text) {
        if (steps >= 300) // the full computation costs each step the whole output
            break;
        if (c == QLatin1Char('\n')) {
            emitLine();
            redraw = false;
        } else if (c == QLatin1Char('\r')) {
            emitLine();
            redraw = true;
        } else {
            cur += c;
        }
    }
    emitLine();

    QStringList once = ConsoleLines(text);
    FilterEncoderOutput(once);
    QStringList twice = once;
    FilterEncoderOutput(twice);
    fuzz::Require(once == twice);
    ParseProgress(once);
    return 0;
}
