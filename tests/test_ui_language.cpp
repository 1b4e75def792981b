// Switching the language at run time re-texts every window: after a switch no visible caption, menu item,
// column header, button or item still shows an English text that the language file translates, and switching
// back to English restores every text.

#include "core/appparams.h"
#include "core/inifile.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"
#include "lang/langswitch.h"
#include "ui/formabout.h"
#include "ui/formcheckupdate.h"
#include "ui/formcmdline.h"
#include "ui/formfileinfo.h"
#include "ui/formmain.h"
#include "ui/formoptions.h"
#include "ui/formtoolsinfo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;

namespace {

QString Plain(QString s)
{
    s.remove(u'&');
    return s.trimmed();
}

// Every text a user can read in the application's windows, with where it was found.
QMultiMap<QString, QString> VisibleTexts()
{
    QMultiMap<QString, QString> texts;
    const auto add = [&texts](const QString& text, const QObject* where, const char* what) {
        const QString p = Plain(text);
        if (!p.isEmpty())
            texts.insert(p, QString("%1 %2 (%3)").arg(where->metaObject()->className(), where->objectName(), what));
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(top))
            continue; // menus are reached through their actions
        add(top->windowTitle(), top, "caption");
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets << top;
        for (QWidget* w : widgets) {
            if (auto* l = qobject_cast<QLabel*>(w))
                add(l->text(), l, "label");
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                add(b->text(), b, "button");
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                add(g->title(), g, "group");
            else if (auto* c = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < c->count(); ++i)
                    add(c->itemText(i), c, "item");
            } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < t->count(); ++i)
                    add(t->tabText(i), t, "tab");
            } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
                for (int c = 0; c < v->model()->columnCount(); ++c)
                    add(v->model()->headerData(c, Qt::Horizontal).toString(), v, "column");
            }
            for (QAction* a : w->actions()) {
                add(a->text(), a, "action");
                if (a->menu())
                    add(a->menu()->title(), a->menu(), "menu");
            }
        }
        for (QAction* a : top->findChildren<QAction*>())
            add(a->text(), a, "action");
    }
    return texts;
}

// The English texts that the file translates into something else, and that no other key of the file uses
// as its translation (a word such as "Audio" may stay the same in one place and change in another).
QSet<QString> TranslatedEnglish(const QString& langFile)
{
    const IniFile ini(langFile);
    QSet<QString> translations;
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.Keys(section))
            translations << Plain(ini.ReadString(section, key));
    QSet<QString> english;
    for (const TLangTextInfo& t : LangTexts()) {
        if (t.Key.isEmpty() || !ini.ValueExists(t.Section, t.Key))
            continue;
        const QString en = Plain(t.English);
        if (en.size() < 2 || translations.contains(en))
            continue;
        english << en << Plain(QString(t.English).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    return english;
}

} // namespace

class TestUiLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFormMain> m_main;
    std::vector<std::unique_ptr<QWidget>> m_windows;

    // The secondary windows the main window does not make itself.
    template <typename T> void Ensure(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(name))
                return;
        m_windows.push_back(std::make_unique<T>());
    }

private slots:
    void initTestCase()
    {
        InitAppParams(AppParams);
        AppStrings.SetEN();
        PrepareLangIniList();
        QVERIFY(LangIniList.Count() >= 4);
        m_main = std::make_unique<TFormMain>();
        m_main->show();
        Ensure<TFormAbout>("FormAbout");
        Ensure<TFormOptions>("FormOptions");
        Ensure<TFormFileInfo>("FormFileInfo");
        Ensure<TFormCmdLine>("FormCmdLine");
        Ensure<TFormToolsInfo>("FormToolsInfo");
        Ensure<TFormCheckUpdate>("FormCheckUpdate");
    }

    void everyWindowFollowsTheSwitch_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f : {"German.ini", "French.ini", "Spanish.ini", "Polish.ini"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void everyWindowFollowsTheSwitch()
    {
        QFETCH(QString, file);
        const auto english = VisibleTexts();
        const auto* item = LangIniList.GetItemByShortFileName(file);
        QVERIFY(item);
        QVERIFY(SwitchLanguage(item->LangName_Native));
        QCOMPARE(AppParams.LanguageIni, file);

        const QSet<QString> untranslated = TranslatedEnglish(item->FileName);
        QStringList left;
        const auto shown = VisibleTexts();
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (untranslated.contains(it.key()))
                left << it.value() + ": " + it.key();
        QVERIFY2(left.isEmpty(), qPrintable("\n" + left.join('\n')));

        // Back to English: every text as it was.
        SetLanguage(QString());
        NotifyLangChanged();
        const auto back = VisibleTexts();
        QStringList changed;
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (!back.contains(it.key(), it.value()))
                changed << it.value() + ": " + it.key();
        QVERIFY2(changed.isEmpty(), qPrintable("\n" + changed.join('\n')));
    }
};

QTEST_MAIN(TestUiLanguage)
#include "test_ui_language.moc"
