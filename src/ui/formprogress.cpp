#include "ui/formprogress.h"

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "ui/uiutil.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace crvn {

namespace {

QColor ToQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The status texts give a background as the font's "bgcolor", which the label's rich text reads as a style.
QString LabelHtml(QString html)
{
    html.replace(QLatin1String(" bgcolor=\""), QLatin1String(" style=\"background-color:"), Qt::CaseInsensitive);
    return html;
}

// The progress bar with its filled part in three levels of colour, each a vertical gradient. Drawn here: a
// style sheet per level would restyle the bar at each change and send every repaint (several a second)
// through the style-sheet machinery.
class TLevelBar : public QProgressBar
{
public:
    explicit TLevelBar(QWidget* parent) : QProgressBar(parent) { setProperty("level", m_level); }
    void SetLevel(int level)
    {
        level = std::clamp(level, 0, 2);
        if (level == m_level)
            return;
        m_level = level;
        setProperty("level", level);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const QColor tops[] = {QColor(186, 211, 202), QColor(157, 191, 179), QColor(120, 169, 152)};
        static const QColor bottoms[] = {QColor(171, 201, 190), QColor(140, 181, 167), QColor(108, 162, 143)};
        QPainter painter(this);
        const QRect area = rect();
        painter.fillRect(area, QColor(247, 247, 247));
        painter.setPen(bottoms[2]);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        const QRect inner = area.adjusted(1, 1, -1, -1);
        const qint64 range = qint64(maximum()) - minimum();
        const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, range);
        if (range > 0 && done > 0) {
            QLinearGradient fill(inner.topLeft(), inner.bottomLeft());
            fill.setColorAt(0, tops[m_level]);
            fill.setColorAt(1, bottoms[m_level]);
            painter.fillRect(QRect(inner.left(), inner.top(), int(inner.width() * done / range), inner.height()),
                             fill);
        }
        if (isTextVisible() && value() >= minimum()) {
            painter.setPen(Qt::black); // on the bar's own light colours, whatever the palette
            painter.drawText(inner, Qt::AlignCenter, text());
        }
    }

private:
    int m_level = 0;
};

// A one-line label whose size does not depend on its text: the status and batch lines change several times a
// second, and a label sized by its text would have the window lay itself out again (and measure every rich
// text) for each of them. It fills its own background, so that a new text does not repaint the window beneath
// it too. The status line's markup is drawn here rather than by the label's rich-text machinery, which would
// paint it twice for every change.
class TLineLabel : public QLabel
{
public:
    TLineLabel(QWidget* parent, bool markup) : QLabel(parent), m_markup(markup)
    {
        setAutoFillBackground(true);
        setTextFormat(Qt::PlainText);
    }
    QSize sizeHint() const override { return QSize(fontMetrics().averageCharWidth() * 40, LineHeight()); }
    QSize minimumSizeHint() const override { return QSize(1, LineHeight()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_markup) {
            QLabel::paintEvent(event);
            return;
        }
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(font());
        doc.setHtml(text());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        QPainter painter(this);
        painter.setClipRect(area);
        painter.translate(area.left(), area.top() + (area.height() - doc.size().height()) / 2);
        doc.documentLayout()->draw(&painter, context);
    }

private:
    int LineHeight() const
    {
        const QMargins m = contentsMargins();
        return fontMetrics().height() + m.top() + m.bottom() + 2 * margin();
    }

    bool m_markup;
};

template <class T> T* Named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

void RaiseWindow(QWidget* w)
{
    // The offscreen platform of the tests has no stacking order.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
}

TFormProgress::TFormProgress(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setMinimumSize(ProgressMinWidth, ProgressMinHeight);
    resize(TProgressSettings{}.Width, TProgressSettings{}.Height);
    BuildUi();
    PrepareControls();
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshIntervalMs);
    connect(&m_refresh, &QTimer::timeout, this, &TFormProgress::ApplyPending);
    SetLang();    SubscribeLangChange(TLangWindow::Progress, this, [this] { SetLang(); });
}

void TFormProgress::BuildUi()
{
    m_lblEncoderOutput = Named(new QLabel(this), "lblEncoderOutput");
    m_chHideEncoderOutput = Named(new QCheckBox(this), "chHideEncoderOutput");
    m_chCloseAfterConversion = Named(new QCheckBox(this), "chCloseAfterConversion");
    m_chCloseAfterConversion->setChecked(true);
    m_me = Named(new QPlainTextEdit(this), "me");
    m_me->setReadOnly(true);
    m_me->setUndoRedoEnabled(false);
    m_me->setFrameShape(QFrame::NoFrame);
    m_me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap (the pane has no horizontal scroll bar); the text's width also stays the pane's, so a
    // progress line redrawn in place repaints that line only, not the whole pane.
    m_me->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_me->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_me->setMaximumBlockCount(MaxPaneLines);
    // The pane's text layout asks for the whole pane to be repainted on nearly every change, also when FFmpeg's
    // progress line (the last line) is redrawn in place, twice a second: that repaint was most of what the
    // window cost while converting. Its requests come here instead: the last line and below for such a redraw,
    // the whole pane for anything else.
    QAbstractTextDocumentLayout* layout = m_me->document()->documentLayout();
    QObject::disconnect(layout, &QAbstractTextDocumentLayout::update, nullptr, nullptr);
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { RepaintPane(); });
    // Colours through the palette, not a style sheet: the pane's inside then paints itself whole, and a redraw
    // of its last line does not repaint the window beneath it.
    QPalette colours = m_me->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(53, 53, 53));
        colours.setColor(group, QPalette::Text, QColor(218, 215, 205));
    }
    m_me->setPalette(colours);
    m_me->viewport()->setAutoFillBackground(true);

    m_lblInputFileDesc = Named(new QLabel(this), "lblInputFileDesc");
    m_lblInputFile = Named(new QLabel(this), "lblInputFile");
    m_lblOutputFileDesc = Named(new QLabel(this), "lblOutputFileDesc");
    m_lblOutputFile = Named(new QLabel(this), "lblOutputFile");
    m_lblStatusDesc = Named(new QLabel(this), "lblStatusDesc");
    m_lblStatus = Named(new TLineLabel(this, true), "lblStatus");
    m_lblProgress = Named(new QLabel(this), "lblProgress");
    m_pbFile = Named(new TLevelBar(this), "pbFile");
    m_pbFile->setRange(0, 100);
    m_pbFile->setAutoFillBackground(true);
    m_lblBatch = Named(new TLineLabel(this, false), "lblBatch");
    // The file names can be selected and copied; the lines that change while converting are plain labels (a
    // selectable one carries a text editor's machinery and repaints twice per change).
    for (QLabel* l : {m_lblInputFile, m_lblOutputFile})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* l : {m_lblInputFile, m_lblOutputFile, m_lblStatus, m_lblBatch})
        l->setMinimumWidth(1); // a long path must not widen the window
    m_lblInputFile->setTextFormat(Qt::PlainText);
    m_lblOutputFile->setTextFormat(Qt::RichText);

    m_actAbort = Named(new QAction(this), "actAbort");
    m_actPause = Named(new QAction(this), "actPause");
    addAction(m_actAbort);
    addAction(m_actPause);
    m_btnAbort = Named(new QPushButton(this), "btnAbort");
    m_btnPause = Named(new QPushButton(this), "btnPause");
    m_btnAbort->setDefault(true);
    connect(m_btnAbort, &QPushButton::clicked, m_actAbort, &QAction::trigger);
    connect(m_btnPause, &QPushButton::clicked, m_actPause, &QAction::trigger);
    connect(m_actAbort, &QAction::changed, this, [this] { m_btnAbort->setText(m_actAbort->text()); });
    connect(m_actPause, &QAction::changed, this, [this] {
        m_btnPause->setText(m_actPause->text());
        m_btnPause->setEnabled(m_actPause->isEnabled());
    });
    connect(m_actAbort, &QAction::triggered, this, [this] {
        if (m_converting)
            emit AbortRequested();
        else
            close();
    });
    connect(m_actPause, &QAction::triggered, this, [this] {
        if (m_converting)
            emit PauseRequested(!m_paused);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(m_lblEncoderOutput);
    top->addStretch(1);
    top->addWidget(m_chHideEncoderOutput);
    top->addWidget(m_chCloseAfterConversion);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_lblInputFileDesc, 0, 0);
    grid->addWidget(m_lblInputFile, 0, 1);
    grid->addWidget(m_lblOutputFileDesc, 1, 0);
    grid->addWidget(m_lblOutputFile, 1, 1);
    grid->addWidget(m_lblStatusDesc, 2, 0);
    grid->addWidget(m_lblStatus, 2, 1);
    grid->addWidget(m_lblProgress, 3, 0);
    grid->addWidget(m_pbFile, 3, 1);
    grid->addWidget(m_lblBatch, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnPause);
    buttons->addWidget(m_btnAbort);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_me, 1);
    main->addLayout(grid);
    main->addLayout(buttons);
}

void TFormProgress::PrepareControls()
{
    m_me->clear();
    m_me->setFont(MonospaceFont());
    m_paneCount = 0;
    m_pbFile->setValue(0);
    SetBarLevel(0);
    m_lblOutputFile->clear();
    m_lblStatus->clear();
    m_lblInputFile->clear();
    m_batchPending = false;
    m_lblBatch->clear();
}

void TFormProgress::SetLang()
{
    const TProgressModuleStrings& tx = AppStrings.Progress;
    if (windowTitle().isEmpty() || !m_converting)
        setWindowTitle(tx.Caption);
    m_lblEncoderOutput->setText(tx.lblEncoderOutput);
    m_chHideEncoderOutput->setText(tx.chHideEncoderOutput);
    m_chCloseAfterConversion->setText(tx.chCloseAfterConversion);
    m_lblInputFileDesc->setText(tx.lblInputFile);
    m_lblOutputFileDesc->setText(tx.lblOutputFile);
    m_lblStatusDesc->setText(tx.lblStatus);
    m_lblProgress->setText(tx.lblProgress);
    m_actAbort->setText(m_converting ? tx.btnAbort : AppStrings.Main.Close);
    SetPaused(m_paused);
}

void TFormProgress::LoadSettings()
{
    TProgressSettings s = Settings();
    TSettingsBinding b;
    b.Progress = &s;
    LoadProgressSettings(b);
    m_chHideEncoderOutput->setChecked(s.chHideEncoderOutput);
    m_chCloseAfterConversion->setChecked(s.chCloseAfterConversion);
    resize(std::max(s.Width, ProgressMinWidth), std::max(s.Height, ProgressMinHeight));
}

TProgressSettings TFormProgress::Settings() const
{
    TProgressSettings s;
    s.chHideEncoderOutput = m_chHideEncoderOutput->isChecked();
    s.chCloseAfterConversion = m_chCloseAfterConversion->isChecked();
    s.Left = x();
    s.Top = y();
    s.Width = width();
    s.Height = height();
    return s;
}

void TFormProgress::SetConverting(bool converting)
{
    m_converting = converting;
    if (!converting)
        m_paused = false;
    SetPaused(m_paused);
}

void TFormProgress::SetPaused(bool paused)
{
    m_paused = paused && m_converting;
    // Not in the string tables: the window's own addition.
    m_actPause->setText(m_paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_actPause->setEnabled(m_converting);
    m_batch.Paused = m_paused;
    if (m_converting && m_batch.FilesTotal > 0)
        SetBatchProgress(m_batch);
}

bool TFormProgress::HideEncoderOutput() const
{
    return m_chHideEncoderOutput->isChecked();
}

bool TFormProgress::CloseAfterConversion() const
{
    return m_chCloseAfterConversion->isChecked();
}

void TFormProgress::ShowForBatch(bool audioOnly, QWidget* over)
{
    Flush();
    m_lblProgress->setVisible(!audioOnly);
    m_pbFile->setVisible(!audioOnly);
    m_batch = {};
    m_batchPending = false;
    m_lblBatch->clear();
    if (!isVisible() && over) {
        const QRect area = over->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    RaiseWindow(this);
}

void TFormProgress::SetAbortCaption(const QString& caption)
{
    m_actAbort->setText(caption);
}

void TFormProgress::SetProgress(int percent)
{
    Flush();
    SetBarValue(std::clamp(percent, 0, 100));
    SetBarLevel(percent);
}

// The bar repaints itself at once on a new value, a paint of its own besides the window's refresh; with its
// updates held it joins the refresh's one paint instead.
void TFormProgress::SetBarValue(int percent)
{
    if (m_pbFile->value() == percent)
        return;
    m_pbFile->setUpdatesEnabled(false);
    m_pbFile->setValue(percent);
    m_pbFile->setUpdatesEnabled(true);
}

void TFormProgress::SetBarLevel(int percent)
{
    static_cast<TLevelBar*>(m_pbFile)->SetLevel(percent >= 90 ? 2 : percent >= 70 ? 1 : 0);
}

void TFormProgress::SetInputFile(const QString& path)
{
    Flush();
    m_lblInputFile->setText(path);
}

void TFormProgress::SetOutputFileHtml(const QString& html)
{
    Flush();
    m_lblOutputFile->setText(LabelHtml(html));
}

void TFormProgress::SetStatusHtml(const QString& html, TStatusColor color)
{
    Flush();
    QPalette p = m_lblStatus->palette();
    p.setColor(QPalette::WindowText, color == TStatusColor::OK      ? ToQColor(AppParams.ColorOK)
                                     : color == TStatusColor::Error ? ToQColor(AppParams.ColorError)
                                                                    : palette().color(QPalette::WindowText));
    m_lblStatus->setPalette(p);
    m_lblStatus->setText(LabelHtml(html));
}

void TFormProgress::SetEncoderOutput(const QStringList& lines, bool scrollToBottom)
{
    Flush();
    const qsizetype from = std::max<qsizetype>(0, lines.size() - MaxPaneLines);
    ResetPane(TPaneUpdate{lines.size(), lines.value(0), from, lines.mid(from)});
    if (scrollToBottom)
        ScrollMemoToBottom();
}

void TFormProgress::ShowProgressView(const TProgressView& view)
{
    if (!view.Changed)
        return;
    const QStringList& lines = view.OutputLines;
    m_view = view;
    m_view.OutputLines = QStringList();
    m_pane.Size = lines.size();
    m_pane.First = lines.value(0);
    const bool mayContinue = m_paneCount > 0 && lines.size() >= m_paneCount && m_pane.First == m_paneFirst;
    m_pane.Offset =
        mayContinue ? std::max<qsizetype>(0, m_paneCount - 2) : std::max<qsizetype>(0, lines.size() - MaxPaneLines);
    m_pane.Tail = lines.mid(m_pane.Offset);
    m_pending = true;
    if (!m_refresh.isActive())
        m_refresh.start();
}

void TFormProgress::SetBatchProgress(const TBatchProgress& p)
{
    m_batch = p;
    if (p.FilesTotal <= 0) {
        m_batchPending = false;
        m_lblBatch->clear();
        return;
    }
    // Not in the string tables: the window's own addition.
    QString text = QStringLiteral("File %1 of %2   %3% of the batch").arg(p.FileNo).arg(p.FilesTotal).arg(p.Percent);
    if (p.RemainingMs >= 0)
        text += QStringLiteral("   %1 left").arg(RemainingTimeText(p.RemainingMs));
    if (p.Paused)
        text += QStringLiteral("   (paused)");
    if (text == (m_batchPending ? m_pendingBatchText : m_lblBatch->text()))
        return;
    m_pendingBatchText = text;
    m_batchPending = true;
    if (!m_refresh.isActive())
        m_refresh.start();
}

void TFormProgress::ResetCaption()
{
    Flush();
    setWindowTitle(AppStrings.Progress.Caption);
}

void TFormProgress::CloseAfterBatch(QWidget* mainWindow)
{
    Flush();
    if (!m_chCloseAfterConversion->isChecked())
        return;
    if (mainWindow && mainWindow->isMinimized()) {
        mainWindow->showNormal();
        hide();
        mainWindow->showMinimized();
    } else {
        hide();
    }
}

void TFormProgress::Flush()
{
    m_refresh.stop();
    ApplyPending();
}

void TFormProgress::ApplyPending()
{
    if (m_batchPending) {
        m_batchPending = false;
        m_lblBatch->setText(m_pendingBatchText);
    }
    if (!m_pending)
        return;
    m_pending = false;
    ++m_refreshes;
    if (m_view.SetBar) {
        SetBarValue(m_view.Percent);
        SetBarLevel(m_view.Percent);
    }
    m_lblStatus->setText(LabelHtml(m_view.StatusHtml));
    if (!m_view.Caption.isEmpty())
        setWindowTitle(m_view.Caption);
    UpdatePane(m_pane, m_view.ScrollToBottom);
    m_pane = {};
}

void TFormProgress::ResetPane(const TPaneUpdate& u)
{
    ++m_paneResets;
    const qsizetype from = std::max<qsizetype>(0, u.Size - MaxPaneLines - u.Offset);
    m_me->setPlainText(u.Tail.mid(from).join(QLatin1Char('\n')));
    m_paneCount = u.Size;
    m_paneFirst = u.First;
    m_paneLast = u.Tail.isEmpty() ? QString() : u.Tail.last();
    m_panePrev = u.Tail.size() > 1 ? u.Tail.at(u.Tail.size() - 2) : QString();
}

// Lines above the last one never change during a run (the runner only redraws the last line), so the pane
// takes the new lines and, where it was redrawn, a new last line.
void TFormProgress::UpdatePane(const TPaneUpdate& u, bool scrollToBottom)
{
    const qsizetype n = m_paneCount;
    const auto at = [&u](qsizetype i) { return u.Tail.at(i - u.Offset); };
    const bool continues = n > 0 && u.Size >= n && u.Size - n < MaxPaneLines && u.First == m_paneFirst &&
                           u.Offset <= std::max<qsizetype>(0, n - 2) && u.Offset + u.Tail.size() == u.Size &&
                           (n < 2 || at(n - 2) == m_panePrev);
    if (!continues) {
        ResetPane(u);
    } else if (u.Size > n || at(n - 1) != m_paneLast) {
        QTextCursor c(m_me->document());
        c.beginEditBlock();
        c.movePosition(QTextCursor::End);
        if (at(n - 1) != m_paneLast) {
            c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            c.insertText(at(n - 1));
        }
        if (u.Size > n)
            c.insertText(QLatin1Char('\n') + u.Tail.mid(n - u.Offset).join(QLatin1Char('\n')));
        m_lastLineOnly = u.Size == n;
        c.endEditBlock();
        m_lastLineOnly = false;
        m_paneCount = u.Size;
        m_paneLast = u.Tail.last();
        m_panePrev = u.Size > 1 ? at(u.Size - 2) : QString();
    }
    if (scrollToBottom)
        ScrollMemoToBottom();
}

void TFormProgress::RepaintPane()
{
    QWidget* view = m_me->viewport();
    if (!m_lastLineOnly) {
        view->update();
        return;
    }
    QTextCursor c(m_me->document());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock);
    // From the line's top down: a line that now wraps to fewer rows leaves rows below it to clear.
    const int top = std::max(0, m_me->cursorRect(c).top());
    view->update(QRect(0, top, view->width(), view->height() - top));
}

void TFormProgress::ScrollMemoToBottom()
{
    QScrollBar* bar = m_me->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TFormProgress::closeEvent(QCloseEvent* event)
{
    if (m_converting)
        emit AbortRequested();
    event->accept();
}

} // namespace crvn
