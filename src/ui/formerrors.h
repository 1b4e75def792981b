#pragma once
/// The errors window.

#include <QWidget>

namespace crvn {

class TFormErrors : public QWidget
{
    Q_OBJECT
public:
    explicit TFormErrors(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
};

} // namespace crvn
