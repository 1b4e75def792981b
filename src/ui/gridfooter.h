#pragma once
/// The file list's footer: one total per column, drawn under its column and kept aligned with it while
/// columns are resized, moved, hidden or scrolled.

#include <QWidget>

#include <functional>

class QTableView;

namespace crvn {

class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    /// `text` gives the footer text of a logical column.
    TGridFooter(QTableView* view, std::function<QString(int column)> text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void SetFooterColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_view;
    std::function<QString(int)> m_text;
    QColor m_color;
};

} // namespace crvn
