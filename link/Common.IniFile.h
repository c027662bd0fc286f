#pragma once

#include "Common.Exception.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>

// A write to the file failed (folder missing, no permission, disk full).
HALVOR_DECLARE_EXCEPTION(EIniFileException, Exception);

extern QString rstrIniFileWriteError;

// An INI file handled the way the Windows profile routines handle one, so files written here and by the
// Windows programs travel both ways unchanged:
// * sections and keys match case-insensitively, the first match wins;
// * a write replaces the value where it stands, a new key goes to the end of its section, a new section to
// the
//   end of the file; every other line (comments, blank lines, sections nobody reads) stays byte for byte;
// * a read trims blanks and tabs (nothing else) and strips one pair of matching quotes;
// * Booleans are written "1"/"0", any non-zero integer reads true; numbers use "." as decimal separator;
// * lines written end in CR LF; a new file is Windows-1250 without BOM, a UTF-8 or UTF-16LE BOM is honoured
//   on read and kept on write.
// Every write goes to disk at once, atomically; between BeginUpdate and EndUpdate the writes are collected
// and saved once. The parsed file is kept in memory and read again whenever the file on disk changed, so
// several objects (or programs) on one file never undo each other's keys.
class TIniFile {
public:
    explicit TIniFile(const QString &fileName);
    virtual ~TIniFile();

    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    // A text that is not an integer (decimal, or hexadecimal after "0x" or "$") gives the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    qint64 ReadInt64(const QString &section, const QString &key, qint64 def) const;
    void WriteInt64(const QString &section, const QString &key, qint64 value);
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    double ReadFloat(const QString &section, const QString &key, double def) const;
    void WriteFloat(const QString &section, const QString &key, double value);

    // True when the section holds at least one key (an empty header alone does not count).
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Key names of the section in file order, each once, spelt as in the file.
    QStringList ReadSection(const QString &section) const;
    // Section names in file order, each once, spelt as in the file.
    QStringList ReadSections() const;
    // "key=value" for every key of the section, values read as ReadString reads them.
    QStringList ReadSectionValues(const QString &section) const;
    // Removes every section of that name with all its lines.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    // Writes between BeginUpdate and the matching EndUpdate are saved together by the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Drops every write of the open batch: the file on disk stays as it was and is read again.
    void CancelUpdate();

    // While a scope lives in a thread, every object of that thread looks at its file on disk once and then
    // trusts what it read, until an object of this program saves an INI file (then each looks once more).
    // For one piece of work that reads many keys in a row (a page refresh): the first read still sees an
    // edit made by hand before the work began, and one made while it runs is seen by the next read after it.
    class TCurrentScope {
    public:
        TCurrentScope();
        ~TCurrentScope();
        TCurrentScope(const TCurrentScope &) = delete;
        TCurrentScope &operator=(const TCurrentScope &) = delete;
        // The generation this thread's scope is in, 0 outside one: what other settings of the program
        // (its folders) looked up in a generation holds for that generation too.
        static quint64 Current();
    };

    // The lines the writers looked at to place new keys, over all objects so far (tests count it: a key
    // appended to the section written last looks at none).
    static qint64 LinesVisited();

    enum class TEncoding { Windows1250, Utf8Bom, Utf16LEBom };
    // The encoding the file is written in (that of the file on disk, Windows-1250 for a new one).
    TEncoding Encoding() const;
    // Writes the file in Encoding from now on: every line again from its text, a character the encoding
    // lacks as "?". A write like any other (saved at once, or with the batch it belongs to).
    void SetEncoding(TEncoding Encoding);

private:
    struct TLine {
        enum TKind { Other, Header, Key };
        explicit TLine(QString text, QByteArray raw = QByteArray(), bool eol = true);
        QString Text;     // decoded, without line end
        QByteArray Raw;   // bytes as read, with line end; null for a new or changed line
        bool Eol;         // false only for a last line read without line end
        TKind Kind;       // comments, blank lines and lines without a key name are Other
        qsizetype Equals; // position of "=" in a key line
        QString Name;     // section or key name, trimmed and case-folded
    };
    struct TStamp {
        bool Exists = false;
        qint64 Size = -1;
        qint64 ModifiedNs = 0;
        qint64 ChangedNs = 0;
        quint64 Inode = 0;
        quint64 Device = 0;
        bool operator==(const TStamp &) const = default;
    };
    struct TOperation {
        enum Kind { Write, DeleteKey, EraseSection, Encode } Op;
        QString Section, Key, Value;
    };

    // What one object of a thread read from a file inside the scope generation Generation: another object
    // on the same file in that generation takes it instead of reading the file again.
    struct TScopeCopy {
        QString FileName;
        quint64 Generation = 0;
        QList<TLine> Lines;
        TEncoding Encoding = TEncoding::Windows1250;
        TStamp Stamp;
        bool ReadFailed = false;
    };
    static TScopeCopy &ScopeCopyOf(const QString &FileName);

    TStamp CurrentStamp() const;
    void Refresh() const;
    void Load() const;
    void Save();
    void Apply(const TOperation &operation) const;
    void Perform(TOperation operation);

    // Index of the first header of the section, or -1.
    qsizetype FindSection(const QString &section) const;
    // Index of the first line of the key inside the section that starts at header, or -1.
    qsizetype FindKey(qsizetype header, const QString &key) const;
    // Index one past the last line belonging to the section that starts at header.
    qsizetype SectionEnd(qsizetype header) const;
    bool ValueOf(const QString &section, const QString &key, QString &value) const;
    void BuildIndex() const;
    // Brings the index up to date after one line was appended to the list; Header: the header of its
    // section when the caller knows it (else it is looked for).
    void Appended(qsizetype Header = -1) const;

    QString FFileName;
    // The parsed file is a cache of the disk content, refreshed from const readers.
    mutable QList<TLine> FLines;
    mutable TEncoding FEncoding = TEncoding::Windows1250;
    mutable TStamp FStamp;
    mutable bool FLoaded = false;
    mutable quint64 FCurrentIn = 0;   // the scope generation in which the file was last looked at
    mutable bool FDirty = false;      // the lines differ from the file on disk
    mutable bool FReadFailed = false; // the file exists but could not be read
    mutable bool FFromCopy = false;   // the lines came from another object's read (TScopeCopy)
    // Case-folded section name -> its first header; folded section and key joined by "\n" -> the key's line
    // in that first section. Rebuilt after any change of the line list.
    mutable QHash<QString, qsizetype> FSectionIndex;
    mutable QHash<QString, qsizetype> FKeyIndex;
    mutable bool FIndexed = false;
    // The section written last when it runs to the end of the file: its header and where its next key goes
    // (after its last key, which is the file's last line), so that a file written key by key costs O(1) a
    // key. Valid while the index is (every other change of the line list drops both).
    mutable qsizetype FTailHeader = -1, FTailNext = -1;
    int FUpdateCount = 0;
    // Writes of the running batch, replayed over the disk content when another writer changed it meanwhile.
    QList<TOperation> FPending;
};

// Value in the form a read gives back unchanged: in one pair of quotes when the read would trim its outer
// blanks or strip its outer quotes (a password or network name may hold either), else as it is. The Windows
// profile routines read it back the same way.
QString IniQuoted(const QString &Value);
