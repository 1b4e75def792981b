#pragma once
/// The options window.

#include <QWidget>

namespace crvn {

class TFormOptions : public QWidget
{
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
};

} // namespace crvn
