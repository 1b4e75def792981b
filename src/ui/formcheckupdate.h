#pragma once
/// The update-check window.

#include <QWidget>

namespace crvn {

class TFormCheckUpdate : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCheckUpdate(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
};

} // namespace crvn
