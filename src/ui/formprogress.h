#pragma once
/// The progress window of a conversion.

#include <QWidget>

namespace crvn {

class TFormProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window.
    void SetLang();
};

} // namespace crvn
