#pragma once
/// SIGTERM, SIGINT and SIGHUP turned into a signal on the window thread (through a pipe the handler writes
/// to), so the program can close as its window's close button does.

#include <QObject>

class QSocketNotifier;

namespace crvn {

class TQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit TQuitSignals(QObject* parent = nullptr);
    ~TQuitSignals() override;

signals:
    void Received(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace crvn
