#pragma once
/// The about window: name, version, bitness, release date, the home and donation links, and the tools the
/// program expects.

#include <QWidget>

class QAction;
class QFrame;
class QLabel;

namespace crvn {

/// The donation page and the product's home page on the maker's site.
QString DonationPageUrl();
QString HomePageUrl();

class TFormAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    /// Copies the current texts of the string tables into the window and centres the labels again.
    void SetLang();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* AddLabel(const char* name, int pixelSize, bool bold);
    QFrame* AddSeparator();
    void FitSize();

    QFrame* m_pnMain = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblBits = nullptr;
    QLabel* m_lblDate = nullptr;
    QLabel* m_lblFreeware = nullptr;
    QLabel* m_lblDonation = nullptr;
    QLabel* m_lblProducer = nullptr;
    QLabel* m_lblWWW = nullptr;
    QLabel* m_lblFFmpegVersionInfo1 = nullptr;
    QLabel* m_lblFFmpegVersionInfo2 = nullptr;
    QLabel* m_lblWwwFFmpeg = nullptr;
    QLabel* m_lblMediaInfoVersionInfo = nullptr;
    QLabel* m_lblWwwMediaInfo = nullptr;
    QAction* m_actClose = nullptr;
    QAction* m_actEsc = nullptr;
    bool m_centred = false;
};

} // namespace crvn
