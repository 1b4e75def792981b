#pragma once
/// The tools information window.

#include <QWidget>

namespace crvn {

class TFormToolsInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormToolsInfo(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
};

} // namespace crvn
