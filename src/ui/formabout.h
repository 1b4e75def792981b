#pragma once
/// The about window.

#include <QWidget>

namespace crvn {

class TFormAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
};

} // namespace crvn
