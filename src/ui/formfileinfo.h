#pragma once
/// The file information window.

#include <QWidget>

namespace crvn {

class TFormFileInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormFileInfo(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
    /// Shows the report of a file (analysed off the window thread); an empty name clears the window.
    void ShowFile(const QString& fileName);
};

} // namespace crvn
