/*
 * Builds the output options strip: two combo boxes for what happens to an existing output and
 * after the conversion, a keep-dates check box, and a group box with the rbOutDirIsInDir and
 * rbOutDir radio buttons, a folder edit and Browse and Explore buttons. WriteToControls and
 * ReadFromControls copy the job options between an EncoderSettings record and these controls.
 * SetLang refills the combo items in the current language and keeps each selection by index.
 * Browse and Explore both start from the typed folder when it exists on disk, otherwise from the
 * program's folder. Toggling rbOutDir emits SettingsChanged so the owner can re-derive its control
 * states.
 */
#include "ui/paneloutput.h"

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUrl>

namespace crvn {

namespace {

// Sets the object name from a Latin-1 literal and returns the same widget, so a member can be
// created, named and assigned in one expression.
template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void SetItems(QComboBox* cb, const QStringList& items)
{
    // Blocks the combo's signals so clearing and refilling emit no index changes to its listeners.
    const QSignalBlocker block(cb);
    const int index = cb->currentIndex();
    cb->clear();
    cb->addItems(items);
    // Keeps the old selection by index, clamped into the new list: the -1 of a combo not yet
    // filled becomes 0, and with three items an old index of 5 becomes 2.
    cb->setCurrentIndex(std::clamp(index, 0, int(items.size()) - 1));
}

} // namespace

TPanelOutput::TPanelOutput(QAction* actBrowseOutDir, QAction* actExploreOutDir, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnMid"));
    setFixedHeight(82);
    m_lblIfOutputExists = Named(new QLabel(this), "lblIfOutputExists");
    m_cbOutputExists = Named(new QComboBox(this), "cbOutputExists");
    m_lblAfterConversion = Named(new QLabel(this), "lblAfterConversion");
    m_cbAfterConversion = Named(new QComboBox(this), "cbAfterConversion");
    m_chKeepDates = Named(new QCheckBox(this), "chKeepDates");
    m_gbOutputDir = Named(new QGroupBox(this), "gbOutputDir");
    m_rbOutDirIsInDir = Named(new QRadioButton(m_gbOutputDir), "rbOutDirIsInDir");
    m_rbOutDir = Named(new QRadioButton(m_gbOutputDir), "rbOutDir");
    m_edOutDir = Named(new QLineEdit(m_gbOutputDir), "edOutDir");
    m_btnBrowseOutDir = Named(new QToolButton(m_gbOutputDir), "btnBrowseOutDir");
    // The buttons only show and trigger the actions the main window passed in, so their text, icon
    // and enabled state follow those actions.
    m_btnBrowseOutDir->setDefaultAction(actBrowseOutDir);
    m_btnExplore = Named(new QToolButton(m_gbOutputDir), "btnExplore");
    m_btnExplore->setDefaultAction(actExploreOutDir);
    m_btnExplore->hide();
    // This is the choice before WriteToControls runs; the two radio buttons share the group box,
    // so checking one unchecks the other.
    m_rbOutDirIsInDir->setChecked(true);
    m_cbOutputExists->setMinimumWidth(140);
    m_cbAfterConversion->setMinimumWidth(140);

    auto* left = new QGridLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setVerticalSpacing(4);
    left->addWidget(m_lblIfOutputExists, 0, 0);
    left->addWidget(m_cbOutputExists, 0, 1);
    left->addWidget(m_lblAfterConversion, 1, 0);
    left->addWidget(m_cbAfterConversion, 1, 1);
    left->addWidget(m_chKeepDates, 2, 0, 1, 2);

    auto* dir = new QGridLayout(m_gbOutputDir);
    dir->setContentsMargins(6, 2, 6, 4);
    dir->setVerticalSpacing(2);
    dir->addWidget(m_rbOutDirIsInDir, 0, 0, 1, 4);
    dir->addWidget(m_rbOutDir, 1, 0);
    dir->addWidget(m_edOutDir, 1, 1);
    dir->addWidget(m_btnBrowseOutDir, 1, 2);
    dir->addWidget(m_btnExplore, 1, 3);
    // Only the folder edit stretches; the radio button and the two tool buttons keep their natural
    // width.
    dir->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addLayout(left);
    row->addSpacing(12);
    // Stretch factor 1 gives all spare width to the folder group, while the left grid keeps its
    // minimum.
    row->addWidget(m_gbOutputDir, 1);

    // Only rbOutDir is connected: toggled fires on both check and uncheck, so every switch between
    // the two radio buttons reaches SettingsChanged.
    connect(m_rbOutDir, &QRadioButton::toggled, this, &TPanelOutput::SettingsChanged);
    // SetLang adds the combo items, so it must run before any index can be selected.
    SetLang();
}

void TPanelOutput::WriteToControls(const EncoderSettings& es)
{
    // A stored index outside the lists falls back to the first item.
    const auto index = [](int i, int count) { return i >= 0 && i < count ? i : 0; };
    // With the three items SetLang adds, a stored 3 or -1 selects item 0, a stored 2 the last
    // item.
    m_cbOutputExists->setCurrentIndex(index(es.cbOutputExists, m_cbOutputExists->count()));
    m_cbAfterConversion->setCurrentIndex(index(es.cbAfterConversion, m_cbAfterConversion->count()));
    m_chKeepDates->setChecked(es.chKeepDates);
    m_edOutDir->setText(es.edOutDir);
    // Either flag value checks exactly one of the two radio buttons.
    m_rbOutDirIsInDir->setChecked(es.rbOutDirIsInDir);
    m_rbOutDir->setChecked(!es.rbOutDirIsInDir);
}

void TPanelOutput::ReadFromControls(EncoderSettings& es) const
{
    // currentIndex is -1 only for an empty combo; max stores 0 then, so the record never gets a
    // negative index.
    es.cbOutputExists = std::max(0, m_cbOutputExists->currentIndex());
    es.cbAfterConversion = std::max(0, m_cbAfterConversion->currentIndex());
    es.chKeepDates = m_chKeepDates->isChecked();
    es.edOutDir = m_edOutDir->text();
    // Only the first radio button is stored; the second is written back as its negation.
    es.rbOutDirIsInDir = m_rbOutDirIsInDir->isChecked();
}

void TPanelOutput::SetLang()
{
    const TMainModuleStrings& m = AppStrings.Main;
    m_lblIfOutputExists->setText(m.lblIfOutputExists);
    m_lblAfterConversion->setText(m.lblAfterConversion);
    // The item order is the stored index order: values 0, 1 and 2 of cbOutputExists select these
    // three entries in turn.
    SetItems(m_cbOutputExists, {m.cbOutputExists_Rename, m.cbOutputExists_Overwrite, m.cbOutputExists_Skip});
    SetItems(m_cbAfterConversion, {m.cbAfterConversion_DoNothing, m.cbAfterConversion_CloseApplication,
                                   m.cbAfterConversion_CloseWindows});
    m_chKeepDates->setText(m.chKeepDates);
    m_chKeepDates->setToolTip(m.KeepDates);
    m_gbOutputDir->setTitle(m.gbOutputDir);
    m_rbOutDirIsInDir->setText(m.rbOutDirIsInDir);
}

void TPanelOutput::SetOutDirEnabled(bool enabled)
{
    // Only the edit is switched; the radio buttons and the Browse action keep their state.
    m_edOutDir->setEnabled(enabled);
}

QString TPanelOutput::ExistingOutDirOrAppDir() const
{
    const QString dir = m_edOutDir->text();
    // An empty text or a path that is not an existing folder falls back to the program's folder.
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : AppDir();
}

void TPanelOutput::BrowseOutDir()
{
    // An empty result leaves the typed folder as it was.
    const QString chosen = Ask::ExistingDirectory(window(), QString(), ExistingOutDirOrAppDir());
    if (!chosen.isEmpty())
        m_edOutDir->setText(chosen);
}

void TPanelOutput::ExploreOutDir()
{
    // The result of openUrl is not checked, so a failure to open the folder shows nothing.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ExistingOutDirOrAppDir()));
}

} // namespace crvn
