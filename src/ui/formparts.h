#pragma once
/// Pieces the secondary windows share: the header panel with its caption bar, centring on the owner, the
/// Esc and close actions, Qt's form of the program's "description|pattern" dialog filters, and colours.

#include "core/types.h"

#include <QColor>
#include <QFrame>
#include <QString>

class QAction;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace crvn {

/// A panel with a caption bar across its top; its controls go into Body().
class THeaderPanel : public QFrame
{
    Q_OBJECT
public:
    explicit THeaderPanel(const QString& objectName, QWidget* parent = nullptr);
    void SetCaption(const QString& caption);
    QString Caption() const;
    QVBoxLayout* Body() const { return m_body; }

private:
    QLabel* m_caption;
    QVBoxLayout* m_body;
};

/// Moves a window so that it is centred on its owner's window (or the screen when it has none).
void CenterOnOwner(QWidget* window);

/// An action named `objectName` on `window`, with a window-wide shortcut, that closes the window.
QAction* AddCloseAction(QWidget* window, const QString& objectName, const QKeySequence& key);

/// "Text files (*.TXT)" and "*.txt" as a Qt dialog filter: "Text files (*.TXT) (*.txt)".
QString DialogFilter(const QString& description, const QString& pattern);

/// A tool tip that shows `text` as it is: a text that would be taken for markup (a file name or a tag of the
/// file) is escaped.
QString PlainToolTip(const QString& text);

/// A $00BBGGRR colour as a QColor.
inline QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}
inline TColor FromQColor(const QColor& c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

} // namespace crvn
