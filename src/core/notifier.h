#pragma once
/// How the core tells the user something without showing a window itself.
/// The window layer installs a notifier that shows a message box titled "Corvana";
/// the command-line program installs one that writes a line to standard error.

#include <QString>

namespace crvn {

enum class MessageKind { Information, Warning, Error };

class Notifier
{
public:
    virtual ~Notifier() = default;
    virtual void Notify(MessageKind kind, const QString& text) = 0;
};

/// The notifier in force; never null (the default writes to standard error).
Notifier& CurrentNotifier();
/// Installs a notifier (nullptr restores the default). The caller keeps ownership.
void SetNotifier(Notifier* notifier);

/// Shorthand for CurrentNotifier().Notify(kind, text).
void NotifyUser(MessageKind kind, const QString& text);

} // namespace crvn
