#pragma once
/// The output options under the file list (`pnMid`): what happens to existing outputs, after the conversion,
/// the file dates, and the output folder with Browse and Explore.

#include "encoder/encodersettings.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace crvn {

class TPanelOutput : public QWidget
{
    Q_OBJECT
public:
    /// The two actions belong to the main window's command table; the panel's buttons run them.
    TPanelOutput(QAction* actBrowseOutDir, QAction* actExploreOutDir, QWidget* parent = nullptr);

    /// The job options of the record into the controls and back.
    void WriteToControls(const EncoderSettings& es);
    void ReadFromControls(EncoderSettings& es) const;
    void SetLang();
    void SetOutDirEnabled(bool enabled);

    /// Browse...: a folder picker starting at the typed folder (else the program's folder).
    void BrowseOutDir();
    /// Explore...: the typed folder (else the program's folder) in the file manager.
    void ExploreOutDir();

signals:
    /// An output-folder radio button changed: the control states depend on it.
    void SettingsChanged();

private:
    QString ExistingOutDirOrAppDir() const;

    QLabel* m_lblIfOutputExists;
    QComboBox* m_cbOutputExists;
    QLabel* m_lblAfterConversion;
    QComboBox* m_cbAfterConversion;
    QCheckBox* m_chKeepDates;
    QGroupBox* m_gbOutputDir;
    QRadioButton* m_rbOutDirIsInDir;
    QRadioButton* m_rbOutDir;
    QLineEdit* m_edOutDir;
    QToolButton* m_btnBrowseOutDir;
    QToolButton* m_btnExplore;
};

} // namespace crvn
