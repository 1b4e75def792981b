#pragma once
/// A conversion started from the main window: drives the batch, the status cells, the progress window and
/// the errors window, and tells the main window when to lock and unlock itself.

#include "encoder/encodersettings.h"

#include <QObject>

class QWidget;

namespace crvn {

class TFileList;

/// What the conversion needs from the main window.
class TConversionHost
{
public:
    virtual ~TConversionHost() = default;
    virtual QWidget* HostWindow() = 0;
    virtual TFileList& FileList() = 0;
    /// The settings as the controls hold them now (encoder settings and job options).
    virtual EncoderSettings CurrentSettings() = 0;
    /// DisableAll (true) / EnableAll (false), with a control-state pass after unlocking.
    virtual void LockWindow(bool locked) = 0;
    /// The after-conversion action "close the program".
    virtual void CloseApplication() = 0;
};

class TConversion : public QObject
{
    Q_OBJECT
public:
    explicit TConversion(TConversionHost& host, QObject* parent = nullptr);
    ~TConversion() override;

    /// The Convert action. Returns at once; the batch runs without blocking the window.
    void Start();
    bool IsRunning() const;
    /// Stops FFmpeg and ends the batch (the current file is marked "Aborted"); returns when it has ended.
    void Abort();

signals:
    void Finished();

private:
    TConversionHost& m_host;
};

} // namespace crvn
