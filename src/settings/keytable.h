#pragma once
/// One table of INI keys per file format: each key with its section, type, direction, default and the two
/// functions that take its value from a record and put a read value back (with the key's corrections).
/// Shared by the settings file and the encoder profiles.

#include "core/inifile.h"
#include "core/notifier.h"

#include <QString>

namespace crvn::keytable {

enum class Kind { Bool, Int, Str };

enum Flags : unsigned {
    ReadWrite = 0,
    ReadOnly = 1,  ///< a user edits it by hand; the program never writes it
    WriteOnly = 2, ///< written for information; never applied
};

/// A key's value: Int for Booleans and integers, Str for texts.
struct Value
{
    int Int = 0;
    QString Str;
};
inline Value B(bool v)
{
    return {v ? 1 : 0, {}};
}
inline Value I(int v)
{
    return {v, {}};
}
inline Value S(const QString& v)
{
    return {0, v};
}

template <class T> struct KeyDef
{
    const char* Section;
    const char* Name;
    Kind Type;
    unsigned Flags;
    const char* FixedDefault;      ///< nullptr: the record's current value is the default
    Value (*Get)(const T&);        ///< the value written, and the default unless Default says otherwise
    void (*Put)(T&, const Value&); ///< applies a read value
    Value (*Default)(const T&) = nullptr;
};

template <class T> Value DefaultOf(const KeyDef<T>& k, const T& target)
{
    if (k.FixedDefault)
        return k.Type == Kind::Str ? S(QString::fromLatin1(k.FixedDefault))
                                   : I(QString::fromLatin1(k.FixedDefault).toInt());
    return k.Default ? k.Default(target) : k.Get(target);
}

/// Reads one key (missing or unreadable: its default) and puts it into the record.
template <class T> void ReadKey(const IniFile& ini, const KeyDef<T>& k, T& target)
{
    const Value def = DefaultOf(k, target);
    const QString section = QString::fromLatin1(k.Section);
    const QString name = QString::fromLatin1(k.Name);
    switch (k.Type) {
    case Kind::Bool:
        k.Put(target, B(ini.ReadBool(section, name, def.Int != 0)));
        break;
    case Kind::Int:
        k.Put(target, I(ini.ReadInteger(section, name, def.Int)));
        break;
    case Kind::Str:
        k.Put(target, S(ini.ReadString(section, name, def.Str)));
        break;
    }
}

template <class T> void WriteKey(IniFile& ini, const KeyDef<T>& k, const T& target)
{
    const Value v = k.Get(target);
    const QString section = QString::fromLatin1(k.Section);
    const QString name = QString::fromLatin1(k.Name);
    switch (k.Type) {
    case Kind::Bool:
        ini.WriteBool(section, name, v.Int != 0);
        break;
    case Kind::Int:
        ini.WriteInteger(section, name, v.Int);
        break;
    case Kind::Str:
        ini.WriteString(section, name, v.Str);
        break;
    }
}

/// Tells the user which values a save left out because they hold a line break (nothing when none was).
inline void ReportRefusedKeys(const IniFile& ini)
{
    if (ini.RefusedKeys().isEmpty())
        return;
    NotifyUser(MessageKind::Warning,
               QStringLiteral("\"%1\": these values hold a line break and were not saved; the file keeps their "
                              "earlier values: %2")
                   .arg(ini.fileName(), ini.RefusedKeys().join(QStringLiteral(", "))));
}

} // namespace crvn::keytable
