/*
 * Keeps an INI file as a list of lines, each with its decoded text and the bytes it came from, so
 * that lines nobody changes go back to disk byte for byte. Each access first passes through
 * Refresh, which compares the file's stamp and reads the file again when it differs. Changes
 * travel as operations through Perform to Apply, then are saved at once or, between BeginUpdate
 * and EndUpdate, collected in FPending and replayed after a new read. Objects of one thread inside
 * a TCurrentScope share one read of a file. Lookups use an index of line numbers that must be
 * dropped or extended whenever lines move.
 */
#include "Common.IniFile.h"

#include "Common.Conversions.h"
#include "Common.SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Save puts the file name in place of %s.
QString rstrIniFileWriteError = QStringLiteral("Nie można zapisać pliku %s.");

namespace {

// A character the code page lacks becomes "?" once per character: each surrogate pair is first cut to its
// high half, which the code page lacks as well.
QByteArray EncodeCp1250(QString text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isHighSurrogate(); }))
        return TConverter::StrToAnsi(text);
    // Compacts in place: out cannot overtake i, so no unread character is overwritten. "a", a
    // surrogate pair and "b" are four units and become three, which encode as "a?b".
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++out) {
        text[out] = text[i];
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    text.truncate(out);
    return TConverter::StrToAnsi(text);
}

// These marks choose the encoding in Load and are put back by Save; a file that starts with
// neither counts as Windows-1250.
constexpr char BomUtf8[] = "\xEF\xBB\xBF";
constexpr char BomUtf16LE[] = "\xFF\xFE";

QString Decode(TIniFile::TEncoding encoding, const char *data, qsizetype size)
{
    switch (encoding) {
    case TIniFile::TEncoding::Utf8Bom:
        return QString::fromUtf8(data, size);
    case TIniFile::TEncoding::Utf16LEBom: {
        // Halving the size drops an odd last byte. The bytes 41 01 give 0x41 | 0x01 << 8 = U+0141.
        QString result(size / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < size / 2; ++i) {
            const auto lo = static_cast<unsigned char>(data[2 * i]);
            const auto hi = static_cast<unsigned char>(data[2 * i + 1]);
            result[i] = QChar(char16_t(lo | (hi << 8)));
        }
        return result;
    }
    case TIniFile::TEncoding::Windows1250:
        break;
    }
    // fromRawData copies nothing, so the array is good only while data lives; here it lasts just
    // for this call.
    return TConverter::AnsiToStr(QByteArray::fromRawData(data, size));
}

// Writes no byte order mark, because it is called line by line; Save adds the mark once.
QByteArray Encode(TIniFile::TEncoding encoding, const QString &text)
{
    switch (encoding) {
    case TIniFile::TEncoding::Utf8Bom:
        return text.toUtf8();
    case TIniFile::TEncoding::Utf16LEBom: {
        QByteArray result(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            result[2 * i] = static_cast<char>(u & 0xFF);
            result[2 * i + 1] = static_cast<char>(u >> 8);
        }
        return result;
    }
    case TIniFile::TEncoding::Windows1250:
        break;
    }
    return EncodeCp1250(text);
}

// Only blank and tab count; other white space belongs to the name or value.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The result is a view into the caller's text and must not outlive it.
QStringView TrimBlanks(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// The form in which names are compared: " Port " and "PORT" both give "port". Stored and requested
// names must both pass through here or lookups miss.
QString Folded(QStringView name)
{
    return TrimBlanks(name).toString().toCaseFolded();
}

// The name of a key or header line as the file spells it.
template <class Line> QString KeyText(const Line &line)
{
    return TrimBlanks(QStringView(line.Text).left(line.Equals)).toString();
}

// Needs a header line, whose "]" is known to exist. "[ Main ] ; x" gives "Main"; what follows the
// first "]" is ignored.
template <class Line> QString SectionText(const Line &line)
{
    const QStringView s = TrimBlanks(line.Text);
    return TrimBlanks(s.mid(1, s.indexOf(u']') - 1)).toString();
}

// The line feed cannot occur in a stored name, since Load splits lines there and Perform blanks it
// out; so section "a" with key "bc" stays distinct from section "ab" with key "c".
QString IndexKey(const QString &foldedSection, const QString &foldedKey)
{
    return foldedSection + QLatin1Char('\n') + foldedKey;
}

// Blanks go first, then one pair of equal quotes, so blanks inside the quotes survive. A lone
// quote character is shorter than two and stays.
QString ValueText(const QString &line, qsizetype equals)
{
    QStringView v = TrimBlanks(QStringView(line).mid(equals + 1));
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

} // namespace

// Adds quotes just where ValueText would otherwise strip something: blanks at the ends, or a pair
// of quotes that is part of the value. WriteString does not call this, so a caller with such a
// value has to.
QString IniQuoted(const QString &Value)
{
    const QStringView v(Value);
    const bool quoted = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    if (!quoted && TrimBlanks(v).size() == v.size())
        return Value;
    return QLatin1Char('"') + Value + QLatin1Char('"');
}

namespace {

// A line break inside a name or value would split the line and plant foreign keys in the file.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// hexLimit sets the width of hexadecimal texts: "$FFFFFFFF" is -1 under the 32-bit limit and
// 4294967295 under the 64-bit one. It does not limit decimal texts; ReadInteger checks their range
// itself. After false, value is not to be used.
bool ParseInt64(const QString &text, qint64 &value, quint64 hexLimit)
{
    QStringView s(text);
    if (s.startsWith(u'$') || s.startsWith(u"0x", Qt::CaseInsensitive)) {
        s = s.mid(s.startsWith(u'$') ? 1 : 2);
        if (s.isEmpty())
            return false;
        // Qt's own conversion skips blanks around a number, so the digits are checked here first;
        // "$ 1F" is refused.
        for (QChar c : s)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return false;
        bool ok = false;
        const quint64 u = s.toULongLong(&ok, 16);
        if (!ok || u > hexLimit)
            return false;
        // Like the Windows programs, hexadecimal texts wrap into the signed range.
        value = hexLimit == 0xFFFFFFFFu ? qint64(qint32(quint32(u))) : qint64(u);
        return true;
    }
    // One sign is allowed, but a sign alone or an empty text is no number.
    qsizetype i = (s.startsWith(u'+') || s.startsWith(u'-')) ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9')
            return false;
    bool ok = false;
    // Digits alone do not prove the number fits: ok is false beyond 64 bits.
    value = s.toLongLong(&ok, 10);
    return ok;
}

} // namespace

// Sorts a line into header, key or other. A "[" without "]" makes the line Other even if it holds
// "=", and so do blank lines and those starting with ";".
TIniFile::TLine::TLine(QString text, QByteArray raw, bool eol)
    : Text(std::move(text)), Raw(std::move(raw)), Eol(eol), Kind(Other), Equals(-1)
{
    const QStringView s = TrimBlanks(Text);
    if (s.startsWith(u'[')) {
        const qsizetype close = s.indexOf(u']');
        if (close >= 0) {
            Kind = Header;
            Name = Folded(s.mid(1, close - 1));
        }
        return;
    }
    if (s.isEmpty() || s.startsWith(u';'))
        return;
    // The first "=" divides the line, so a value may contain more of them. Equals counts in the
    // untrimmed Text: for " Port = 5" it is 6, and Name is "port".
    const qsizetype pos = Text.indexOf(u'=');
    if (pos < 0 || TrimBlanks(QStringView(Text).left(pos)).isEmpty())
        return;
    Kind = Key;
    Equals = pos;
    Name = Folded(QStringView(Text).left(pos));
}

// Does not touch the file; the first access reads it through Refresh.
TIniFile::TIniFile(const QString &fileName) : FFileName(fileName) {}

TIniFile::~TIniFile()
{
    // A batch left open (an exception between BeginUpdate and EndUpdate) still reaches the file.
    if (FUpdateCount > 0 && !FPending.isEmpty()) {
        // Save can raise, and an exception leaving a destructor would end the program.
        try {
            FUpdateCount = 0;
            // FPending is still filled here, so a file changed meanwhile is read anew and the
            // batch replayed on it before saving.
            Refresh();
            if (FDirty)
                Save();
        } catch (...) {
        }
    }
}

// Describes the state of the file without opening it. A file that cannot be found leaves the stamp
// at its initial values.
TIniFile::TStamp TIniFile::CurrentStamp() const
{
    TStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(FFileName).constData(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Size = st.st_size;
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // Inode and device are recorded because a file renamed into place can have the size and time
    // of the one it replaces.
    stamp.Inode = st.st_ino;
    stamp.Device = st.st_dev;
#else
    const QFileInfo info(FFileName);
    if (!info.exists())
        return stamp;
    stamp.Exists = true;
    stamp.Size = info.size();
    // Milliseconds are scaled to nanoseconds, the unit of the other branch.
    stamp.ModifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

namespace {

// Moves on with every scope begun and every file saved: what an object looked at in an earlier generation
// is looked at again.
std::atomic<quint64> ScopeGeneration{1};
// Nesting is counted per thread, while the generation above is common to all threads.
thread_local int ScopeDepth = 0;

} // namespace

// Only the outermost scope of a thread starts a generation; nested ones go on using what has been
// read.
TIniFile::TCurrentScope::TCurrentScope()
{
    if (ScopeDepth++ == 0)
        ++ScopeGeneration;
}

TIniFile::TCurrentScope::~TCurrentScope()
{
    --ScopeDepth;
}

// The generation starts at 1 and goes up, so 0 clearly means "outside a scope".
quint64 TIniFile::TCurrentScope::Current()
{
    return ScopeDepth > 0 ? ScopeGeneration.load() : 0;
}

// The reference points into storage of the calling thread, so no lock is needed, but it holds good
// only until the slot is given to another file name.
TIniFile::TScopeCopy &TIniFile::ScopeCopyOf(const QString &FileName)
{
    // A page's work reads the program's INI file and one or two others; the oldest copy makes room.
    thread_local std::array<TScopeCopy, 4> copies;
    thread_local std::size_t next = 0;
    for (TScopeCopy &copy : copies)
        if (copy.FileName == FileName)
            return copy;
    // Slots are filled in turn: the fifth distinct name takes slot 0 again. The reset keeps lines
    // of the previous file from passing for this one's.
    TScopeCopy &copy = copies[next++ % copies.size()];
    copy = TScopeCopy();
    copy.FileName = FileName;
    return copy;
}

// Brings FLines up to date before they are used. It is const because the read methods call it too.
void TIniFile::Refresh() const
{
    const quint64 generation = ScopeGeneration.load();
    // Within one generation a loaded object does not even ask for the stamp.
    if (FLoaded && ScopeDepth > 0 && FCurrentIn == generation)
        return;
    // Outside a scope 0 is stored, so the next scope makes this object look at the file again.
    FCurrentIn = ScopeDepth > 0 ? generation : 0;
    if (FLoaded && CurrentStamp() == FStamp)
        return;
    // Inside a scope an object made after another one of this thread looked at the file takes what that
    // one read: the file is looked at once per generation, as for an object that lives through the scope.
    TScopeCopy *copy = ScopeDepth > 0 && !FLoaded ? &ScopeCopyOf(FFileName) : nullptr;
    if (copy && copy->Generation == generation) {
        FLines = copy->Lines;
        // The index is not shared; BuildIndex makes it when a lookup needs it.
        FIndexed = false;
        FEncoding = copy->Encoding;
        FStamp = copy->Stamp;
        FReadFailed = copy->ReadFailed;
        FLoaded = true;
        FDirty = false;
        // Makes Perform compare with the disk before this object's first change.
        FFromCopy = true;
    } else {
        Load();
        if (copy) {
            // The copy is taken before the pending operations are applied, so other objects get
            // what the file holds and not this object's unsaved batch.
            copy->Generation = generation;
            copy->Lines = FLines;
            copy->Encoding = FEncoding;
            copy->Stamp = FStamp;
            copy->ReadFailed = FReadFailed;
        }
    }
    // The new lines lack the open batch. Replaying it restores its changes and sets FDirty again
    // where they alter something.
    for (const TOperation &operation : FPending)
        Apply(operation);
}

// Everything is reset first, because the early returns below must leave an empty but loaded file.
void TIniFile::Load() const
{
    FFromCopy = false;
    FLines.clear();
    FIndexed = false;
    FEncoding = TEncoding::Windows1250;
    FLoaded = true;
    FDirty = false;
    FReadFailed = false;

    QByteArray data;
    // The stamp is taken before and after reading so that a file replaced meanwhile is read again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A missing file is no read failure: it reads as empty, and a later Save may create it.
        FStamp = CurrentStamp();
        data.clear();
        if (!FStamp.Exists)
            return;
        QFile file(FFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file reads as defaults, but is never overwritten with what little we know.
            FReadFailed = true;
            return;
        }
        data = file.readAll();
        file.close();
        // If the file changes during all five attempts, the last data are used with the stamp
        // taken before them, so a later comparison sees the difference and reads again.
        if (CurrentStamp() == FStamp)
            break;
    }

    qsizetype pos = 0;
    if (data.startsWith(BomUtf8)) {
        FEncoding = TEncoding::Utf8Bom;
        pos = 3;
    } else if (data.startsWith(BomUtf16LE)) {
        FEncoding = TEncoding::Utf16LEBom;
        pos = 2;
    }
    const bool wide = FEncoding == TEncoding::Utf16LEBom;
    const qsizetype unit = wide ? 2 : 1;

    while (pos < data.size()) {
        qsizetype end = pos;
        bool eol = false;
        // In UTF-16 the scan moves by two bytes and wants a zero high byte, so U+010A, stored as
        // 0A 01, does not end a line.
        while (end + unit <= data.size()) {
            const bool lf = data[end] == '\n' && (!wide || data[end + 1] == '\0');
            end += unit;
            if (lf) {
                eol = true;
                break;
            }
        }
        // An odd byte left at the end of a UTF-16 file stays in Raw.
        if (!eol)
            end = data.size();
        // The line end is cut from Text but kept in Raw: for "a", CR, LF the end is 3 and textEnd
        // goes from 2 to 1. A line feed alone ends a line as well.
        qsizetype textEnd = eol ? end - unit : end;
        if (eol && textEnd - unit >= pos && data[textEnd - unit] == '\r' &&
            (!wide || data[textEnd - 1] == '\0'))
            textEnd -= unit;
        FLines.append(
            TLine(Decode(FEncoding, data.constData() + pos, textEnd - pos), data.mid(pos, end - pos), eol));
        pos = end;
    }
}

// Builds the whole file in memory. On failure it raises EIniFileException and drops the unsaved
// changes.
void TIniFile::Save()
{
    QByteArray data;
    if (FEncoding == TEncoding::Utf8Bom)
        data.append(BomUtf8);
    else if (FEncoding == TEncoding::Utf16LEBom)
        data.append(BomUtf16LE);
    const QByteArray crlf = Encode(FEncoding, QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const TLine &line = FLines[i];
        // A null Raw marks a line that is new, changed or to be re-encoded; it is written from
        // Text and gets CR LF.
        if (line.Raw.isNull()) {
            data.append(Encode(FEncoding, line.Text));
            data.append(crlf);
        } else if (!line.Eol && i + 1 < FLines.size()) {
            // A UTF-16 file cut after an odd byte: that byte is no character (the read ignores it), and the
            // lines written after it would be shifted by one byte, so it goes.
            const bool stray = FEncoding == TEncoding::Utf16LEBom && line.Raw.size() % 2 != 0;
            data.append(stray ? line.Raw.chopped(1) : line.Raw);
            // This line ended the file without a line end and now has a successor; without the
            // break "a=1" and "b=2" would join to "a=1b=2".
            data.append(crlf);
        } else {
            data.append(line.Raw);
        }
    }

    // FReadFailed is tested first, so an unreadable file is not even handed to SaveWholeFile.
    if (FReadFailed || !SaveWholeFile(FFileName, data)) {
        // Forget what did not reach the disk; the next access reads the file as it is.
        FLoaded = false;
        FPending.clear();
        FDirty = false;
        QString message = rstrIniFileWriteError;
        throw EIniFileException(message.replace(QStringLiteral("%s"), FFileName));
    }
    // Taking the stamp of the file just written keeps the next Refresh from treating this save as
    // a foreign change.
    FStamp = CurrentStamp();
    FDirty = false;
    ++ScopeGeneration; // the other objects on this file look at it again
}

namespace {
// Counts the lines passed by the linear scans in SectionEnd and Appended, for all objects and
// threads together; building the index is not counted.
std::atomic<qint64> Visited{0};
} // namespace

qint64 TIniFile::LinesVisited()
{
    return Visited.load();
}

// Maps each folded section name to its first header and each key to its first line there. With [A]
// x=1, x=2 and a later [A] y=3, x is found as 1 and y is not found. Keys above the first header
// are left out.
void TIniFile::BuildIndex() const
{
    if (FIndexed)
        return;
    // The tail positions are line numbers and go stale together with the index.
    FTailHeader = FTailNext = -1;
    FSectionIndex.clear();
    FKeyIndex.clear();
    bool first = false; // inside the first section of its name
    QString section;
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const TLine &line = FLines[i];
        if (line.Kind == TLine::Header) {
            first = !FSectionIndex.contains(line.Name);
            if (first)
                FSectionIndex.insert(line.Name, i);
            section = line.Name;
        } else if (line.Kind == TLine::Key && first) {
            const QString key = IndexKey(section, line.Name);
            if (!FKeyIndex.contains(key))
                FKeyIndex.insert(key, i);
        }
    }
    FIndexed = true;
}

// Extends the index by the line just appended, which must be the last one, instead of rebuilding
// it. A negative Header means the line's section is not known and is searched upwards.
void TIniFile::Appended(qsizetype Header) const
{
    if (!FIndexed)
        return;
    const qsizetype i = FLines.size() - 1;
    const TLine &line = FLines[i];
    if (line.Kind == TLine::Header) {
        if (!FSectionIndex.contains(line.Name))
            FSectionIndex.insert(line.Name, i);
        return;
    }
    if (line.Kind != TLine::Key)
        return;
    // The key belongs to the nearest header above; it is indexed only when that header is the first of its
    // name.
    qsizetype header = Header;
    if (header < 0) {
        header = i - 1;
        for (; header >= 0 && FLines[header].Kind != TLine::Header; --header)
            ++Visited;
    }
    if (header < 0 || FSectionIndex.value(FLines[header].Name) != header)
        return;
    const QString key = IndexKey(FLines[header].Name, line.Name);
    if (!FKeyIndex.contains(key))
        FKeyIndex.insert(key, i);
}

qsizetype TIniFile::FindSection(const QString &section) const
{
    BuildIndex();
    return FSectionIndex.value(Folded(section), -1);
}

// Gives the line number of the next header, or the number of lines when there is none.
qsizetype TIniFile::SectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < FLines.size() && FLines[i].Kind != TLine::Header)
        ++i;
    // Only the lines between count: header 2 and end 6 make 3.
    Visited += i - header - 1;
    return i;
}

// header must be valid, as FindSection returns it when not negative; the key is sought by that
// header's name.
qsizetype TIniFile::FindKey(qsizetype header, const QString &key) const
{
    BuildIndex();
    return FKeyIndex.value(IndexKey(FLines[header].Name, Folded(key)), -1);
}

// Leaves value alone when it returns false. A key with nothing after "=" is found, so ReadString
// gives an empty text for it and not the default.
bool TIniFile::ValueOf(const QString &section, const QString &key, QString &value) const
{
    Refresh();
    const qsizetype header = FindSection(section);
    if (header < 0)
        return false;
    const qsizetype line = FindKey(header, key);
    if (line < 0)
        return false;
    value = ValueText(FLines[line].Text, FLines[line].Equals);
    return true;
}

// Changes the lines in memory and sets FDirty only when something differs; saving is left to the
// callers. Whatever shifts existing lines must also clear FIndexed.
void TIniFile::Apply(const TOperation &operation) const
{
    switch (operation.Op) {
    case TOperation::Write: {
        const qsizetype header = FindSection(operation.Section);
        if (header < 0) {
            FLines.append(TLine(QLatin1Char('[') + operation.Section + QLatin1Char(']')));
            Appended();
            FLines.append(TLine(operation.Key + QLatin1Char('=') + operation.Value));
            Appended(FLines.size() - 2);
            if (FIndexed) {
                // Remembers the section that ends the file, so that its next key can be appended
                // without a scan.
                FTailHeader = FLines.size() - 2;
                FTailNext = FLines.size();
            }
            FDirty = true;
            return;
        }
        const qsizetype line = FindKey(header, operation.Key);
        if (line >= 0) {
            TLine &target = FLines[line];
            // Everything up to "=" stays as it stands, only the value is replaced.
            const QString text = target.Text.left(target.Equals + 1) + operation.Value;
            // Writing 7 over " Port = 5" gives " Port =7". If the text comes out the same, the
            // line keeps its bytes and no save follows.
            if (text == target.Text)
                return;
            target.Text = text;
            // Without this Save would write the old bytes instead of the new text.
            target.Raw = QByteArray();
            target.Eol = true;
            FDirty = true;
            return;
        }
        // A new key follows the last key of its section (comments and blank lines after it stay below).
        qsizetype at = header + 1;
        if (FIndexed && FTailHeader == header && FTailNext == FLines.size()) {
            at = FTailNext; // the section written last, still ending the file with its last key
        } else {
            // With the header at 4, keys at 5 and 6 and a comment at 7, at becomes 7 and the
            // comment moves to 8. A section without keys takes the new one right below its header.
            const qsizetype end = SectionEnd(header);
            for (qsizetype i = header + 1; i < end; ++i)
                if (FLines[i].Kind == TLine::Key)
                    at = i + 1;
        }
        FLines.insert(at, TLine(operation.Key + QLatin1Char('=') + operation.Value));
        if (at + 1 == FLines.size()) {
            Appended(header); // the usual case of a file written key by key: no line moves
            if (FIndexed) {
                FTailHeader = header;
                FTailNext = FLines.size();
            }
        } else {
            // The lines below have moved, so their indexed numbers are wrong.
            FIndexed = false;
        }
        FDirty = true;
        return;
    }
    case TOperation::DeleteKey: {
        const qsizetype header = FindSection(operation.Section);
        if (header < 0)
            return;
        // Every line of the key in the section goes, so that no later duplicate comes to light.
        const QString key = Folded(operation.Key);
        const qsizetype end = SectionEnd(header);
        // Goes upwards, so a removal shifts only lines already examined.
        for (qsizetype i = end - 1; i > header; --i) {
            if (FLines[i].Kind == TLine::Key && FLines[i].Name == key) {
                FLines.removeAt(i);
                FIndexed = false;
                FDirty = true;
            }
        }
        return;
    }
    case TOperation::EraseSection: {
        const QString section = Folded(operation.Section);
        // Every section of this name goes, from the last to the first, so the numbers still to be
        // visited hold. Header 3 with the next header at 7 removes four lines, comments included.
        for (qsizetype i = FLines.size() - 1; i >= 0; --i) {
            if (FLines[i].Kind == TLine::Header && FLines[i].Name == section) {
                FLines.remove(i, SectionEnd(i) - i);
                FIndexed = false;
                FDirty = true;
            }
        }
        return;
    }
    case TOperation::Encode: {
        // SetEncoding passes the encoding as a number in Value, so that it can wait in a batch
        // like other operations.
        const TEncoding encoding = TEncoding(operation.Value.toInt());
        if (encoding == FEncoding)
            return;
        FEncoding = encoding;
        // Every line is written again from its text in the new encoding.
        for (TLine &line : FLines)
            line.Raw = QByteArray();
        FDirty = true;
        return;
    }
    }
}

// The common path of all changes. Texts are cleaned before anything else, so a replay from
// FPending uses the same ones.
void TIniFile::Perform(TOperation operation)
{
    operation.Section = OneLine(operation.Section);
    operation.Key = OneLine(operation.Key);
    operation.Value = OneLine(operation.Value);
    Refresh();
    // An object that would write over lines another object read looks at the disk itself first, as it did
    // without the shared read: an edit by hand since then is kept.
    if (std::exchange(FFromCopy, false) && CurrentStamp() != FStamp) {
        // Load discards the effect of the open batch along with the old lines, so the batch is
        // applied again before the new operation.
        Load();
        for (const TOperation &pending : FPending)
            Apply(pending);
    }
    // Applied at once even within a batch, so reads before EndUpdate see the change. It joins
    // FPending only afterwards, or the Refresh above could apply it twice.
    Apply(operation);
    if (FUpdateCount > 0) {
        FPending.append(std::move(operation));
        return;
    }
    if (FDirty)
        Save();
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString value;
    return ValueOf(section, key, value) ? value : def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Perform({TOperation::Write, section, key, value});
}

// "$FFFFFFFF" gives -1, but the decimal 4294967295 is out of range and gives def, as does a text
// that is no number.
int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString text;
    qint64 value = 0;
    if (!ValueOf(section, key, text) || !ParseInt64(text, value, 0xFFFFFFFFu) ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def;
    return int(value);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

// Hexadecimal texts may use all 64 bits here: sixteen F digits give -1.
qint64 TIniFile::ReadInt64(const QString &section, const QString &key, qint64 def) const
{
    QString text;
    qint64 value = 0;
    if (!ValueOf(section, key, text) || !ParseInt64(text, value, std::numeric_limits<quint64>::max()))
        return def;
    return value;
}

void TIniFile::WriteInt64(const QString &section, const QString &key, qint64 value)
{
    WriteString(section, key, QString::number(value));
}

// Any number but 0 is true. A word such as "true" is not a number and gives def.
bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    QString text;
    if (!ValueOf(section, key, text))
        return def;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : def;
}

// Fifteen significant digits keep 0.1 as "0.1", though some doubles would need 17 to come back
// exactly.
void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, QString::number(value, 'g', 15));
}

// A header without any key below it counts as no section.
bool TIniFile::SectionExists(const QString &section) const
{
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    QString value;
    return ValueOf(section, key, value);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    Refresh();
    QStringList keys;
    const qsizetype header = FindSection(section);
    if (header < 0)
        return keys;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const TLine &line = FLines[i];
        // Each key once, at its first line, spelt as there.
        if (line.Kind == TLine::Key && FKeyIndex.value(IndexKey(FLines[header].Name, line.Name)) == i)
            keys.append(KeyText(line));
    }
    return keys;
}

// A repeated name is listed once, in the place and spelling of its first header.
QStringList TIniFile::ReadSections() const
{
    Refresh();
    BuildIndex();
    QStringList sections;
    for (qsizetype i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == TLine::Header && FSectionIndex.value(FLines[i].Name) == i)
            sections.append(SectionText(FLines[i]));
    return sections;
}

// Values come without their outer quotes. Each one is a separate read, so a key that vanishes
// meanwhile gives an empty value.
QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList values;
    for (const QString &key : ReadSection(section))
        values.append(key + QLatin1Char('=') + ReadString(section, key, QString()));
    return values;
}

void TIniFile::EraseSection(const QString &section)
{
    Perform({TOperation::EraseSection, section, {}, {}});
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Perform({TOperation::DeleteKey, section, key, {}});
}

// Calls may nest; only the outermost one starts with an empty batch.
void TIniFile::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        FPending.clear();
}

void TIniFile::EndUpdate()
{
    // Only the EndUpdate that closes the outermost level saves; one without a BeginUpdate does
    // nothing.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (FPending.isEmpty())
        return;
    // Must come before the clearing: if the file has changed, Refresh reads it again and needs
    // FPending to put the batch back.
    Refresh();
    FPending.clear();
    if (FDirty)
        Save();
}

// Ends all nesting levels at once, so EndUpdate calls still to come do nothing. The operations are
// already in FLines, so FLoaded is cleared to make the next access fetch the lines afresh.
void TIniFile::CancelUpdate()
{
    FUpdateCount = 0;
    FPending.clear();
    FLoaded = false;
    FDirty = false;
}

TIniFile::TEncoding TIniFile::Encoding() const
{
    Refresh();
    return FEncoding;
}

void TIniFile::SetEncoding(TEncoding Encoding)
{
    Perform({TOperation::Encode, QString(), QString(), QString::number(int(Encoding))});
}
