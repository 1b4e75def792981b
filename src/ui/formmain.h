#pragma once
/// The main window.

#include <QMainWindow>

namespace crvn {

class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
};

} // namespace crvn
