// Executable header inspection: PE images built here byte by byte, their version resources, and the ELF
// headers of the real tools.

#include "core/appparams.h"
#include "tools/elffile.h"
#include "tools/pefile.h"
#include "tools/peversion.h"

#include "peimage.h"
#include "testsupport.h"

#include <QFile>
#include <QLocalServer>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <system_error>

using namespace crvn;
using namespace crvn::test;

class TestPeFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headers_data();
    void headers();
    void notPe_data();
    void notPe();
    void resetBetweenFiles();
    void unreadableFileThrows();
    void machineNames_data();
    void machineNames();

    void versionResource_data();
    void versionResource();
    void noVersionResource();

    void elfRealTools();
    void elfTruncated_data();
    void elfTruncated();
    void elfDynamicBeyondTheFile();

private:
    // Writes bytes to a file named name inside m_dir and returns its full path. Rows that reuse
    // the same name overwrite the previous row's file, so each check sees only the bytes of its
    // own row.
    QString Write(const QString& name, const QByteArray& bytes);
    // Every file the tests write lives here. initTestCase stops the run if the directory could not
    // be created, because every Write would otherwise go to an unusable path.
    QTemporaryDir m_dir;
};

void TestPeFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestPeFile::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    WriteBytes(path, bytes);
    return path;
}

void TestPeFile::headers_data()
{
    // characteristics 0x0002 alone gives "Executable" and 0x2000 gives "Library". When both bits
    // are set, the library bit wins (0x2022 vs 0x0022). With neither bit set, the first part of
    // InfoStr stays empty.
    QTest::addColumn<int>("machine");
    QTest::addColumn<int>("characteristics");
    QTest::addColumn<int>("magic");
    QTest::addColumn<int>("optionalBytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("info");

    QTest::newRow("64-bit executable") << 0x8664 << 0x0022 << 0x20B << 240 << true << 64
                                       << "Executable / Win PE32+ / AMD64";
    QTest::newRow("32-bit library") << 0x014C << 0x2102 << 0x10B << 224 << true << 32
                                    << "Library / Win PE32 / Intel 386";
    QTest::newRow("library bit wins over executable bit")
        << 0x8664 << 0x2022 << 0x20B << 240 << true << 64 << "Library / Win PE32+ / AMD64";
    // An unknown magic still counts as valid at 240 bytes, the PE32+ size, but not at 224, the
    // PE32 size. Bits stays 0, and the "Win PE32..." part is left out of InfoStr.
    QTest::newRow("unknown magic, 240 bytes") << 0x8664 << 0x0002 << 0x0107 << 240 << true << 0 << "Executable / AMD64";
    QTest::newRow("unknown magic, only 224 bytes") << 0x8664 << 0x0002 << 0x0107 << 224 << false << 0 << "";
    QTest::newRow("neither bit") << 0x8664 << 0x0020 << 0x20B << 240 << true << 64 << " / Win PE32+ / AMD64";
    // With no type bit and no known magic, the only part left is the machine, yet InfoStr is
    // expected to be empty.
    QTest::newRow("neither bit, unknown magic") << 0x8664 << 0x0000 << 0x0000 << 240 << true << 0 << "";
    // 0x1234 is 4660 in decimal, the number shown inside the UNKNOWN name.
    QTest::newRow("unknown machine") << 0x1234 << 0x0002 << 0x10B << 224 << true << 32
                                     << "Executable / Win PE32 / UNKNOWN (4660)";
    // Each cut-short row is one byte under the size its magic needs: 223 < 224 for PE32 and 239 <
    // 240 for PE32+. The bits stay at 32 or 64 because the magic itself was still read.
    QTest::newRow("PE32 optional header cut short") << 0x014C << 0x0002 << 0x10B << 223 << false << 32 << "";
    QTest::newRow("PE32+ optional header cut short") << 0x8664 << 0x0002 << 0x20B << 239 << false << 64 << "";
    QTest::newRow("no optional header") << 0x8664 << 0x0002 << 0x20B << 0 << false << 32 << "";
}

void TestPeFile::headers()
{
    QFETCH(int, machine);
    QFETCH(int, characteristics);
    QFETCH(int, magic);
    QFETCH(int, optionalBytes);
    QFETCH(bool, valid);
    QFETCH(int, bits);
    QFETCH(QString, info);

    PeImageLayout layout;
    layout.machine = std::uint16_t(machine);
    layout.characteristics = std::uint16_t(characteristics);
    layout.magic = std::uint16_t(magic);
    layout.optionalHeaderBytes = optionalBytes;
    const QString path = Write(QStringLiteral("image.bin"), BuildPeImage(layout));

    // The same answers whether the file is loaded whole or read in place.
    for (const int maxMemory : {104857600, 0}) {
        TPeFile pe;
        // Confirms the default before overriding it. If the default changed, the first loop pass
        // would no longer cover the whole-file path.
        QCOMPARE(pe.MaxMemoryStreamSize, 104857600);
        pe.MaxMemoryStreamSize = maxMemory;
        pe.FileName = path;
        pe.GetFileInfo();
        QCOMPARE(pe.IsValidPeFile, valid);
        QCOMPARE(int(pe.Bits), bits);
        QCOMPARE(pe.InfoStr, info);
        // The signature sits at 0x80, the file header follows its 4 bytes at 0x84, and the
        // optional header follows the 20-byte file header at 0x98. The first two offsets are found
        // even when the image is invalid.
        QCOMPARE(pe.Offset_PeSignature, 0x80);
        QCOMPARE(pe.Offset_FileHeader, 0x84);
        QCOMPARE(pe.FileSize, QFileInfo(path).size());
        if (valid) {
            QCOMPARE(pe.Offset_PeHeader, 0x98);
            QCOMPARE(pe.PeSignature, TPeFile::PeSignatureValue);
            QCOMPARE(int(pe.FileHeader.Machine), machine);
            QCOMPARE(pe.OptionalHeaderMagicStr, magic == 0x10B   ? QStringLiteral("PE32")
                                                : magic == 0x20B ? QStringLiteral("PE32+")
                                                                 : QString());
            // Only the optional-header struct that matches the bit width is filled, so the magic
            // is read from the one chosen by bits.
            QCOMPARE(int(bits == 32 ? pe.OptionalHeader32.Magic : pe.OptionalHeader64.Magic), magic);
        }
    }
}

void TestPeFile::notPe_data()
{
    QTest::addColumn<QByteArray>("bytes");

    PeImageLayout good;
    QByteArray image = BuildPeImage(good);
    QTest::newRow("empty") << QByteArray();
    // One byte short of the 64-byte DOS header, which holds the offset to the PE signature at byte
    // 60.
    QTest::newRow("63 bytes") << image.left(63);
    // The whole DOS header is present, but the offset it stores, 0x80, points past the 64 bytes
    // kept.
    QTest::newRow("64 bytes, offset 0x80 past the end") << image.left(64);
    QTest::newRow("text file")
        << QByteArray("This is only text, long enough to fill a DOS header and more.\r\n").repeated(4);
    QByteArray past = image;
    PutU32(past, 60, 100000);
    QTest::newRow("offset past the end") << past;
    QByteArray negative = image;
    // Read as a signed 32-bit value, 0xFFFFFFF0 is -16, so the offset must be rejected rather than
    // used to seek backwards.
    PutU32(negative, 60, 0xFFFFFFF0u);
    QTest::newRow("negative offset") << negative;
    QByteArray signature = image;
    // Byte 0x83 is the last of the four signature bytes at 0x80, so only the final byte differs
    // from a valid signature.
    signature[0x83] = 1;
    QTest::newRow("signature PE\\0\\1") << signature;
    // 0x84 + 19 leaves the 20-byte file header one byte short.
    QTest::newRow("file header cut short") << image.left(0x84 + 19);
}

void TestPeFile::notPe()
{
    QFETCH(QByteArray, bytes);
    const QString path = Write(QStringLiteral("notpe.bin"), bytes);
    for (const int maxMemory : {104857600, 0}) {
        TPeFile pe;
        pe.MaxMemoryStreamSize = maxMemory;
        pe.FileName = path;
        pe.GetFileInfo();
        QVERIFY(!pe.IsValidPeFile);
        QCOMPARE(pe.InfoStr, QString());
        // Version lookup must also fail cleanly on a file GetFileInfo rejected.
        QVERIFY(!ReadPeVersionStrings(pe));
    }
}

void TestPeFile::resetBetweenFiles()
{
    TPeFile pe;
    // The same object is reused, so every field checked below must be reset by the next
    // GetFileInfo, not left over from this valid image.
    pe.FileName = Write(QStringLiteral("good.exe"), BuildPeImage({}));
    pe.GetFileInfo();
    QVERIFY(pe.IsValidPeFile);

    pe.FileName = m_dir.filePath(QStringLiteral("missing.exe"));
    pe.GetFileInfo(); // a missing file is no error
    QVERIFY(!pe.IsValidPeFile);
    QCOMPARE(int(pe.Bits), 0);
    QCOMPARE(pe.InfoStr, QString());
    // After a reset, offsets go back to -1 and sizes and header fields go back to 0.
    QCOMPARE(pe.Offset_PeSignature, -1);
    QCOMPARE(pe.Offset_PeHeader, -1);
    QCOMPARE(pe.FileHeader.Machine, std::uint16_t(0));
    QCOMPARE(pe.OptionalHeader64.Magic, std::uint16_t(0));
    QCOMPARE(pe.FileSize, 0);

    pe.FileName.clear();
    pe.GetFileInfo();
    QVERIFY(!pe.IsValidPeFile);
}

void TestPeFile::unreadableFileThrows()
{
    // A socket exists as a file but cannot be opened for reading, whoever runs the test.
    QLocalServer server;
    // Restricts the socket to the current user. Reading still fails because a socket cannot be
    // opened as a file.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = m_dir.filePath(QStringLiteral("socket.exe"));
    QVERIFY(server.listen(path));
    TPeFile pe;
    pe.FileName = path;
    // Unlike a missing file, an existing file that cannot be opened is reported by throwing, for
    // PE and ELF alike.
    QVERIFY_THROWS_EXCEPTION(std::system_error, pe.GetFileInfo());
    TElfFile elf;
    elf.FileName = path;
    QVERIFY_THROWS_EXCEPTION(std::system_error, elf.GetFileInfo());
}

void TestPeFile::machineNames_data()
{
    QTest::addColumn<int>("machine");
    QTest::addColumn<QString>("name");
    // Zero is named "Unknown", while values missing from the table are named "UNKNOWN" with their
    // decimal value (0xAA64 = 43620, 0xFFFF = 65535).
    QTest::newRow("0") << 0x0000 << "Unknown (0)";
    QTest::newRow("i386") << 0x014C << "Intel 386";
    QTest::newRow("R4000") << 0x0166 << "MIPS little-endian R4000";
    QTest::newRow("PowerPC FP") << 0x01F1 << "IBM PowerPC with floating point support";
    QTest::newRow("Itanium") << 0x0200 << "Intel Itanium 64";
    QTest::newRow("EFI") << 0x0EBC << "EFI byte code";
    QTest::newRow("AMD64") << 0x8664 << "AMD64";
    QTest::newRow("M32R") << 0x9041 << "Mitsubishi M32R little-endian";
    QTest::newRow("CEE") << 0xC0EE << "CEE";
    QTest::newRow("ARM64 is not in the table") << 0xAA64 << "UNKNOWN (43620)";
    QTest::newRow("largest") << 0xFFFF << "UNKNOWN (65535)";
}

void TestPeFile::machineNames()
{
    QFETCH(int, machine);
    QFETCH(QString, name);
    QCOMPARE(PeMachineName(std::uint16_t(machine)), name);
}

void TestPeFile::versionResource_data()
{
    QTest::addColumn<QList<VersionTable>>("tables");
    QTest::addColumn<TranslationList>("translations");
    QTest::addColumn<int>("magic");
    QTest::addColumn<QStringList>("expected"); // product version, file version, description

    const VersionTable english{QStringLiteral("040904b0"),
                               {{"CompanyName", "Example"},
                                {"FileDescription", "FFmpeg encoder"},
                                {"FileVersion", "4.0.1.23"},
                                {"ProductVersion", "N-90708-g8daca7697b"}}};
    const VersionTable german{QStringLiteral("040704B0"),
                              {{"ProductVersion", "2.0"}, {"FileVersion", "2.0.0.1"}, {"FileDescription", "Kodierer"}}};
    // A translation {language, code page} selects the table whose key is the two numbers as 8 hex
    // digits: {0x409, 0x4B0} matches "040904b0".
    QTest::newRow("one table, PE32+") << QList<VersionTable>{english} << TranslationList{{0x409, 0x4B0}} << 0x20B
                                      << QStringList{"N-90708-g8daca7697b", "4.0.1.23", "FFmpeg encoder"};
    QTest::newRow("one table, PE32") << QList<VersionTable>{english} << TranslationList{{0x409, 0x4B0}} << 0x10B
                                     << QStringList{"N-90708-g8daca7697b", "4.0.1.23", "FFmpeg encoder"};
    // The German table's key is upper-case "040704B0" and still matches {0x407, 0x4B0}. The first
    // entry of the translation list decides, even though the English table comes first.
    QTest::newRow("first listed translation, not first table")
        << QList<VersionTable>{english, german} << TranslationList{{0x407, 0x4B0}, {0x409, 0x4B0}} << 0x20B
        << QStringList{"2.0", "2.0.0.1", "Kodierer"};
    // ProductVersion is present but empty and FileDescription is absent; both come back as empty
    // strings.
    QTest::newRow("missing string is empty")
        << QList<VersionTable>{{QStringLiteral("040904b0"), {{"FileVersion", "1.2"}, {"ProductVersion", ""}}}}
        << TranslationList{{0x409, 0x4B0}} << 0x20B << QStringList{"", "1.2", ""};
    // A translation with no matching table still yields a result, with all three strings empty,
    // rather than no result.
    QTest::newRow("listed translation without a table")
        << QList<VersionTable>{english} << TranslationList{{0x40C, 0x4E4}} << 0x20B << QStringList{"", "", ""};
    // Without a translation list, the first table in the file is used, here the German one.
    QTest::newRow("no translation list: the first table") << QList<VersionTable>{german, english} << TranslationList{}
                                                          << 0x20B << QStringList{"2.0", "2.0.0.1", "Kodierer"};
}

void TestPeFile::versionResource()
{
    QFETCH(QList<VersionTable>, tables);
    QFETCH(TranslationList, translations);
    QFETCH(int, magic);
    QFETCH(QStringList, expected);

    PeImageLayout layout;
    layout.magic = std::uint16_t(magic);
    // The optional header size must match the magic (224 for PE32, 240 for PE32+), or the image
    // would be rejected before its resources are read.
    layout.optionalHeaderBytes = magic == 0x10B ? 224 : 240;
    layout.resources = ResourceSectionWithVersion(VersionInfo(tables, translations));
    TPeFile pe;
    pe.FileName = Write(QStringLiteral("versioned.exe"), BuildPeImage(layout));
    pe.GetFileInfo();
    QVERIFY(pe.IsValidPeFile);
    const auto ver = ReadPeVersionStrings(pe);
    QVERIFY(ver);
    QCOMPARE((QStringList{ver->ProductVersion, ver->FileVersion, ver->FileDescription}), expected);
}

void TestPeFile::noVersionResource()
{
    // No resource directory at all.
    TPeFile pe;
    pe.FileName = Write(QStringLiteral("plain.exe"), BuildPeImage({}));
    pe.GetFileInfo();
    QVERIFY(pe.IsValidPeFile);
    QVERIFY(!ReadPeVersionStrings(pe));

    // Resource data that is not a VS_VERSIONINFO, and a directory pointing outside the file.
    QByteArray bogus = VersionInfo({}, {});
    // The key of a VS_VERSIONINFO block starts at byte 6, after three 16-bit fields. Writing "W"
    // and a zero byte there changes its first UTF-16 character, so the block is no longer
    // recognised.
    bogus.replace(6, 2, "W\0", 2); // key now starts with "W"
    PeImageLayout layout;
    layout.resources = ResourceSectionWithVersion(bogus);
    pe.FileName = Write(QStringLiteral("bogus.exe"), BuildPeImage(layout));
    pe.GetFileInfo();
    QVERIFY(pe.IsValidPeFile);
    QVERIFY(!ReadPeVersionStrings(pe));

    QByteArray broken = BuildPeImage(layout);
    // The data entry now points at an RVA no section covers. Lookup must fail without reading
    // anything, while the headers stay valid.
    PutU32(broken, 0x400 + 0x48, 0x7FFFFFF0); // data entry RVA in no section
    pe.FileName = Write(QStringLiteral("broken.exe"), broken);
    pe.GetFileInfo();
    QVERIFY(pe.IsValidPeFile);
    QVERIFY(!ReadPeVersionStrings(pe));

    QByteArray cut = BuildPeImage(layout);
    // Truncating to 0x400 + 0x60 (1120 bytes) leaves the headers whole but cuts off the version
    // data itself.
    cut.truncate(0x400 + 0x60); // the version data is cut off
    pe.FileName = Write(QStringLiteral("cut.exe"), cut);
    pe.GetFileInfo();
    QVERIFY(pe.IsValidPeFile);
    QVERIFY(!ReadPeVersionStrings(pe));
}

static QString ExpectedMachine()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    // Converts Qt's architecture names to the machine names InfoStr uses. Any other architecture
    // is compared by its Qt name unchanged.
    return arch == QLatin1String("x86_64")  ? QStringLiteral("AMD64")
           : arch == QLatin1String("arm64") ? QStringLiteral("ARM64")
                                            : arch;
}

void TestPeFile::elfRealTools()
{
    // Whatever InitAppParams fills in, the library path comes from LocateMediaInfoDll. The test
    // only requires that the located file exists and parses as a 64-bit ELF library.
    TAppParams ap; // no tools folder here: the system's library is found
    InitAppParams(ap);
    const QString library = LocateMediaInfoDll(ap);
    struct Case
    {
        QString path;
        QString info;
    };
    const Case cases[] = {
        {FFmpegPath(), QStringLiteral("Executable / ELF64 / ") + ExpectedMachine()},
        {library, QStringLiteral("Library / ELF64 / ") + ExpectedMachine()},
    };
    for (const Case& c : cases) {
        // The path is printed on failure, so a missing tool is reported by name instead of as a
        // parse failure.
        QVERIFY2(QFileInfo::exists(c.path), qPrintable(c.path));
        TElfFile elf;
        elf.FileName = c.path;
        elf.GetFileInfo();
        QVERIFY(elf.IsValidElfFile);
        QCOMPARE(int(elf.Bits), 64);
        QCOMPARE(elf.InfoStr, c.info);

        // An ELF file is no PE image.
        TPeFile pe;
        pe.FileName = c.path;
        pe.GetFileInfo();
        QVERIFY(!pe.IsValidPeFile);
    }

    // A PE image is no ELF file.
    TElfFile elf;
    elf.FileName = Write(QStringLiteral("win.exe"), BuildPeImage({}));
    elf.GetFileInfo();
    QVERIFY(!elf.IsValidElfFile);
    QCOMPARE(elf.InfoStr, QString());
}

void TestPeFile::elfTruncated_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("valid");
    // 4 bytes keep only the ELF magic. 63 is one short of the 64-byte ELF64 header. 100 keeps the
    // header plus 36 bytes of the 56-byte first program header.
    QTest::newRow("magic only") << 4 << false;
    QTest::newRow("header cut") << 63 << false;
    QTest::newRow("header, program headers cut") << 100 << false;
    // 4096 bytes keep the program headers but not the dynamic section, and the file still counts
    // as valid.
    QTest::newRow("program headers, no dynamic section") << 4096 << true;
}

void TestPeFile::elfTruncated()
{
    QFETCH(int, keep);
    QFETCH(bool, valid);
    QFile src(FFmpegPath());
    QVERIFY(src.open(QIODevice::ReadOnly));
    TElfFile elf;
    // Only the first keep bytes of the real program are copied, so the result depends on where
    // that program's headers lie.
    elf.FileName = Write(QStringLiteral("ffmpeg-cut"), src.read(keep));
    elf.GetFileInfo();
    QCOMPARE(elf.IsValidElfFile, valid);
    // Without its dynamic section a position-independent program is still told by its interpreter.
    QCOMPARE(elf.InfoStr, valid ? QStringLiteral("Executable / ELF64 / ") + ExpectedMachine() : QString());
    QCOMPARE(int(elf.Bits), valid ? 64 : 0);
}

void TestPeFile::elfDynamicBeyondTheFile()
{
    // 120 bytes: an ELF64 header and one PT_DYNAMIC program header whose offset lies near the 64-bit limit.
    QByteArray b(120, '\0');
    // Stores v as n little-endian bytes starting at index at.
    const auto put = [&b](int at, quint64 v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b.replace(0, 4,
              "\x7F"
              "ELF");
    b[4] = 2; // 64 bits
    b[5] = 1; // little-endian
    // Byte 6 (EI_VERSION) and e_version below are both set to 1.
    b[6] = 1;
    put(16, 3, 2);  // e_type: shared object
    put(18, 62, 2); // e_machine: AMD64
    put(20, 1, 4);
    put(32, 64, 8); // e_phoff
    put(52, 64, 2); // e_ehsize
    put(54, 56, 2); // e_phentsize
    put(56, 1, 2);  // e_phnum
    put(64, 2, 4);  // p_type: PT_DYNAMIC
    // p_offset 0x7FFFFFFFFFFFFFF0 plus p_filesz 16 equals 2^63, one past the largest signed 64-bit
    // value. Adding offset and size must not wrap into a small or negative position inside this
    // 120-byte file.
    put(64 + 8, 0x7FFFFFFFFFFFFFF0ULL, 8);
    put(64 + 32, 16, 8); // p_filesz
    TElfFile elf;
    elf.FileName = Write(QStringLiteral("far-dynamic"), b);
    elf.GetFileInfo();
    QVERIFY(elf.IsValidElfFile);
    // The dynamic section is never read, so with no program interpreter present the shared object
    // is reported as a library.
    QCOMPARE(elf.InfoStr, QStringLiteral("Library / ELF64 / AMD64"));
}

QTEST_GUILESS_MAIN(TestPeFile)
#include "test_pefile.moc"
