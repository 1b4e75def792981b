#pragma once
/// The command-line preview window.

#include "encoder/encodersettings.h"

#include <QWidget>

namespace crvn {

class TFormCmdLine : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCmdLine(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// Shows the command lines for a file with these settings; an empty name shows the settings alone.
    void ShowCommandLine(const EncoderSettings& es, const QString& fileName);
};

class TFileList;

/// The "Save BAT file..." command: asks for a name and writes the batch file (.bat) or shell script (.sh)
/// of the checked files.
void SaveBatFile(QWidget* parent, TFileList& list, const EncoderSettings& es);

} // namespace crvn
