// The options window: every control bound to the grid, AppParams and the default codec at once; the language
// list; the desktop shortcut.

#include "core/appparams.h"
#include "core/desktopshortcut.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"
#include "lang/langswitch.h"
#include "ui/formoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;

// Tests the options window against a grid layout held in this object rather than in a main window,
// so each test can see exactly what the window wrote back and how many times it wrote.
class TestUiOptions : public QObject
{
    Q_OBJECT

    TGridLayout m_grid;
    // Counts the calls of the setter passed to SetGridAccess. Tests use it to show that filling or
    // re-reading the controls writes nothing, and that one click writes exactly once.
    int m_applied = 0;

    std::unique_ptr<TFormOptions> MakeWindow()
    {
        auto w = std::make_unique<TFormOptions>();
        // The getter returns m_grid by value each time the window asks, so the window always sees
        // the current grid. The setter replaces the whole grid and counts the write.
        w->SetGridAccess([this] { return m_grid; },
                         [this](const TGridLayout& g) {
                             m_grid = g;
                             ++m_applied;
                         });
        return w;
    }

private slots:
    // Runs before every test function. It resets AppParams, the English texts and the language
    // list, so a language switched in one test cannot carry over into the next.
    void init()
    {
        InitAppParams(AppParams);
        AppStrings.SetEN();
        // With LanguageIni empty, the language combo finds no listed file and stays on index 0,
        // which languageListSwitchesAtOnce relies on.
        AppParams.LanguageIni.clear();
        PrepareLangIniList();
        // A default-built grid has all five boolean options set to true. gridCheckBoxesApplyAtOnce
        // starts from that state and expects every option to be true again at its end.
        m_grid = TGridLayout{};
        m_applied = 0;
    }

    // Other tests find controls only by object name, so a renamed control would break them. This
    // test pins each name, a few English texts and the spin-box ranges: font size 6 to 20, row
    // height 12 to 50.
    void controlsCarryTheirNamesAndTexts()
    {
        auto w = MakeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Options"));
        for (const char* name : {"gbLanguage", "cbLanguage", "pnFileList", "lblFileListFontName", "cbFileListFont",
                                 "lblFileListFontSize", "edFileListFontSize", "lblFileListRowHeight",
                                 "edFileListRowHeight", "chFileListGridLines", "chFileListFooter",
                                 "chFileListRowIndicator", "chFileListAllowRowMoving", "chFileListAllowColumnMoving",
                                 "chFileListIconClickOpen", "lblFileListAnalysis", "cbFileListFileAnalysis",
                                 "lblDefaultVideoCodec", "cbDefaultVideoCodec", "btnCreateShortcutOnDesktop", "pnBottom",
                                 "btnOK", "actEsc", "actClose"})
            QVERIFY2(w->findChild<QObject*>(QString::fromLatin1(name)), name);
        QCOMPARE(w->findChild<QPushButton*>("btnOK")->text(), QStringLiteral("Close"));
        QCOMPARE(w->findChild<QCheckBox*>("chFileListFooter")->text(), QStringLiteral("Show table footer"));
        const auto* analysis = w->findChild<QComboBox*>("cbFileListFileAnalysis");
        QCOMPARE(analysis->count(), 3);
        QCOMPARE(analysis->itemText(0), QStringLiteral("Full"));
        QCOMPARE(analysis->itemText(2), QStringLiteral("None"));
        QCOMPARE(w->findChild<QSpinBox*>("edFileListFontSize")->minimum(), 6);
        QCOMPARE(w->findChild<QSpinBox*>("edFileListFontSize")->maximum(), 20);
        QCOMPARE(w->findChild<QSpinBox*>("edFileListRowHeight")->minimum(), 12);
        QCOMPARE(w->findChild<QSpinBox*>("edFileListRowHeight")->maximum(), 50);
        QCOMPARE(w->minimumSize(), w->maximumSize()); // fixed size
        QCOMPARE(m_applied, 0);                       // filling the controls writes nothing back
    }

    // The grid is read when the window is built and read again each time it is shown, so a change
    // made while the window is hidden must appear once it shows.
    void showsTheGridAsItIsOnEveryActivation()
    {
        m_grid.RowHeight = 31;
        m_grid.GridLines = false;
        m_grid.AllowColumnMoving = false;
        // Sets the font name and size on the grid together. The size is checked below through the
        // font-size spin box.
        SetListFont(m_grid, QStringLiteral("DejaVu Sans"), 15);
        auto w = MakeWindow();
        QCOMPARE(w->findChild<QSpinBox*>("edFileListRowHeight")->value(), 31);
        QCOMPARE(w->findChild<QSpinBox*>("edFileListFontSize")->value(), 15);
        QVERIFY(!w->findChild<QCheckBox*>("chFileListGridLines")->isChecked());
        QVERIFY(!w->findChild<QCheckBox*>("chFileListAllowColumnMoving")->isChecked());
        // Footer was not touched above, so it keeps its default and its box must be checked.
        QVERIFY(w->findChild<QCheckBox*>("chFileListFooter")->isChecked());

        // Changed elsewhere while hidden: showing the window reads it again.
        m_grid.RowHeight = 40;
        m_grid.Footer = false;
        // Showing the window reads the grid again. m_applied must still be 0 afterwards, so that
        // re-filling the controls does not echo a write back to the grid.
        w->show();
        QCOMPARE(w->findChild<QSpinBox*>("edFileListRowHeight")->value(), 40);
        QVERIFY(!w->findChild<QCheckBox*>("chFileListFooter")->isChecked());
        QCOMPARE(m_applied, 0);
    }

    // The option column is an index into the member-pointer array in the test, so the row order
    // here must follow that array's order.
    void gridCheckBoxesApplyAtOnce_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("option");
        QTest::newRow("grid lines") << "chFileListGridLines" << 0;
        QTest::newRow("footer") << "chFileListFooter" << 1;
        QTest::newRow("row indicator") << "chFileListRowIndicator" << 2;
        QTest::newRow("row moving") << "chFileListAllowRowMoving" << 3;
        QTest::newRow("column moving") << "chFileListAllowColumnMoving" << 4;
    }

    void gridCheckBoxesApplyAtOnce()
    {
        QFETCH(QString, box);
        QFETCH(int, option);
        // Pointers to the five boolean members. `m_grid.*options[i]` reads that member of whatever
        // grid is current after the window has written it back.
        bool TGridLayout::*const options[] = {&TGridLayout::GridLines, &TGridLayout::Footer,
                                              &TGridLayout::RowIndicator, &TGridLayout::AllowRowMoving,
                                              &TGridLayout::AllowColumnMoving};
        auto w = MakeWindow();
        auto* check = w->findChild<QCheckBox*>(box);
        QVERIFY(check->isChecked());
        // A click toggles the box and writes at once: one click gives one write, with this flag
        // now false.
        check->click();
        QCOMPARE(m_applied, 1);
        QVERIFY(!(m_grid.*options[option]));
        // The second click sets the flag back to true. The loop then checks all five flags, so a
        // click that also flipped a neighbouring option would fail here.
        check->click();
        QVERIFY(m_grid.*options[option]);
        // The other options are untouched.
        for (int i = 0; i < int(std::size(options)); ++i)
            QVERIFY(m_grid.*options[i]);
    }

    // Changing the font size also sets the header height. The test pins size 14 to header 34 and
    // size 13 to header 22. Changing the font family afterwards keeps the size 13 already written.
    void fontSizeSetsHeaderHeightAndRowHeightApplies()
    {
        auto w = MakeWindow();
        auto* size = w->findChild<QSpinBox*>("edFileListFontSize");
        size->setValue(14);
        QCOMPARE(m_grid.Font.Size, 14);
        QCOMPARE(m_grid.HeaderHeight, 34);
        size->setValue(13);
        QCOMPARE(m_grid.HeaderHeight, 22);
        w->findChild<QSpinBox*>("edFileListRowHeight")->setValue(27);
        QCOMPARE(m_grid.RowHeight, 27);
        w->findChild<QFontComboBox*>("cbFileListFont")->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
        QCOMPARE(m_grid.Font.Name, QFont(QStringLiteral("DejaVu Serif")).family());
        QCOMPARE(m_grid.Font.Size, 13);
    }

    // These controls write straight into AppParams and DefaultVideoCodecIndex, not through the
    // grid setter. InitControls then fills the controls back from that state.
    void appParamsAndDefaultCodec()
    {
        auto w = MakeWindow();
        auto* analysis = w->findChild<QComboBox*>("cbFileListFileAnalysis");
        // Analysis combo index i maps to expected[i]: 0 is Full, 1 is Quick, 2 is None.
        const TFileAnalysis expected[] = {faFull, faQuick, faNone};
        for (int i = 0; i < 3; ++i) {
            analysis->setCurrentIndex(i);
            QCOMPARE(AppParams.FileAnalysis, expected[i]);
        }
        auto* codec = w->findChild<QComboBox*>("cbDefaultVideoCodec");
        // The codec combo's order is not the order of DefaultVideoCodecIndex: combo entry 1 stores
        // index 0, and combo entry 0 stores index 2.
        codec->setCurrentIndex(1);
        QCOMPARE(DefaultVideoCodecIndex, 0); // Xvid
        codec->setCurrentIndex(0);
        QCOMPARE(DefaultVideoCodecIndex, 2); // H.264
        w->findChild<QCheckBox*>("chFileListIconClickOpen")->setChecked(true);
        QVERIFY(AppParams.OpenFileAfterIconClick);

        // And back into the controls from the state.
        AppParams.FileAnalysis = faQuick;
        DefaultVideoCodecIndex = 0;
        // Refills the controls without showing the window. faQuick gives combo index 1, and codec
        // index 0 gives combo entry 1, the reverse of the mapping above.
        w->InitControls();
        QCOMPARE(analysis->currentIndex(), 1);
        QCOMPARE(codec->currentIndex(), 1);
    }

    // Picking a language in the combo switches the whole program at once, and the options window
    // re-texts its own caption and items from AppStrings.
    void languageListSwitchesAtOnce()
    {
        QVERIFY(LangIniList.Count() >= 4);
        auto w = MakeWindow();
        auto* box = w->findChild<QComboBox*>("cbLanguage");
        QCOMPARE(box->count(), LangIniList.Count());
        QVERIFY(box->findText(QStringLiteral("Deutsch")) >= 0);
        QCOMPARE(box->currentIndex(), 0); // LanguageIni names no listed file

        const int german = box->findText(QStringLiteral("Deutsch"));
        box->setCurrentIndex(german);
        // QComboBox::activated is emitted only for a user's choice, not by setCurrentIndex, so the
        // test emits it itself to act as the user's pick.
        emit box->activated(german);
        QCOMPARE(AppParams.LanguageIni, QStringLiteral("German.ini"));
        QVERIFY(w->windowTitle() != QStringLiteral("Options"));
        QCOMPARE(w->windowTitle(), AppStrings.Options.Caption);
        QCOMPARE(w->findChild<QComboBox*>("cbFileListFileAnalysis")->itemText(0), AppStrings.Options.FileAnalysis_Full);

        // SetLanguage with an empty name followed by NotifyLangChanged returns to English. This
        // leaves the shared strings English for the tests that follow.
        SetLanguage(QString());
        NotifyLangChanged();
        QCOMPARE(w->windowTitle(), QStringLiteral("Options"));
    }

    // Each entry is picked while the window is shown. After every switch the window must still
    // have equal minimum and maximum sizes and be exactly that size.
    void switchWhileShownRefitsTheFixedSize()
    {
        // The user switches in this very window: the fixed size follows the new texts, so no window manager
        // gets a maximum below the minimum (and keeps the old, too narrow size).
        auto w = MakeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* box = w->findChild<QComboBox*>("cbLanguage");
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            emit box->activated(i);
            // Lets the queued layout and resize events run, so the sizes checked next are the ones
            // that follow the new texts.
            QCoreApplication::processEvents();
            const QString lang = box->itemText(i);
            QVERIFY2(w->minimumSize() == w->maximumSize(), qPrintable(lang));
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(lang));
            QVERIFY2(w->size() == w->minimumSize(), qPrintable(lang));
        }
        // Back to English, so the last language in the list does not stay active after this test.
        SetLanguage(QString());
        NotifyLangChanged();
    }

    // With no language folder, the list holds only the built-in English entry, and activating it
    // changes nothing.
    void noLanguageFolderKeepsEnglishEntry()
    {
        QTemporaryDir dir;
        // A path inside the temporary folder that is never created, so the list finds no language
        // files.
        AppParams.LangDir = dir.filePath("nothere");
        PrepareLangIniList();
        auto w = MakeWindow();
        auto* box = w->findChild<QComboBox*>("cbLanguage");
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->itemText(0), QStringLiteral("English"));
        emit box->activated(0); // finds no item: nothing happens
        QCOMPARE(AppParams.LanguageIni, QString());
    }

    // Clicking the button writes a desktop entry that starts the running test program, and a
    // second click leaves an existing entry untouched.
    void desktopShortcutWrittenOnce()
    {
        QTemporaryDir dir;
        const QString desktop = dir.filePath("Desktop");
        auto w = MakeWindow();
        // Points the window at a folder inside the temporary directory that does not exist yet, so
        // nothing is written to the real desktop. The click has to create the folder before it can
        // write the file.
        w->SetDesktopDir(desktop);
        w->findChild<QPushButton*>("btnCreateShortcutOnDesktop")->click();
        const QString file = desktop + "/Corvana.desktop";
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        f.close();
        const QString exe = QCoreApplication::applicationFilePath();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        QVERIFY(text.contains("\nName=Corvana\n"));
        QVERIFY(text.contains("\nComment=Corvana 1.5  [64-bit]\n"));
        QVERIFY(text.contains("\nExec=\"" + exe + "\"\n"));
        QVERIFY(text.contains("\nPath=" + QFileInfo(exe).absolutePath() + "\n"));
        QVERIFY(text.contains("\nIcon="));
        // The entry must be executable by its owner.
        QVERIFY(QFileInfo(file).permissions() & QFile::ExeOwner);

        // An existing entry is left alone, even one that points elsewhere.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
        f.close();
        w->findChild<QPushButton*>("btnCreateShortcutOnDesktop")->click();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("mine"));
    }

    // Each row gives a program path and the exact Exec line it must become. The expected strings
    // are C++ literals, so every backslash in them is doubled once more.
    void shortcutExecLineQuotesHostilePaths_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("exec");
        QTest::newRow("blank") << "/opt/my apps/corvana" << "Exec=\"/opt/my apps/corvana\"";
        // In the written line, each of the quote, dollar and backquote gets two backslashes in
        // front of it; the literal here shows four for each.
        QTest::newRow("quote and dollar") << "/opt/a\"$b`c/corvana" << "Exec=\"/opt/a\\\\\"\\\\$b\\\\`c/corvana\"";
        // One backslash in the path becomes four in the written line, written as eight in the
        // literal.
        QTest::newRow("backslash") << "/opt/a\\b/corvana" << "Exec=\"/opt/a\\\\\\\\b/corvana\"";
        // A percent sign in the path is written twice.
        QTest::newRow("percent") << "/opt/100%/corvana" << "Exec=\"/opt/100%%/corvana\"";
    }

    void shortcutExecLineQuotesHostilePaths()
    {
        QFETCH(QString, exe);
        QFETCH(QString, exec);
        // The whole entry text is split into lines, so the expected Exec line has to match one
        // line exactly rather than a part of one.
        const QStringList lines = DesktopShortcutText(exe, "corvana").split('\n');
        QVERIFY2(lines.contains(exec), qPrintable(lines.join('\n')));
        // A newline in the path would start a new line of its own inside the entry, so such a path
        // must give no text at all.
        QVERIFY(DesktopShortcutText("/opt/a\nExec=evil/corvana", "corvana").isEmpty());
    }

    void escAndF12Close_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("F12") << int(Qt::Key_F12);
    }

    // Both keys must hide the window. QTRY_VERIFY keeps checking while events run, because closing
    // happens through the event loop.
    void escAndF12Close()
    {
        QFETCH(int, key);
        auto w = MakeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::keyClick(w.get(), Qt::Key(key));
        QTRY_VERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestUiOptions)
#include "test_ui_options.moc"
