// Invariant: bounded time and memory for any input. A rich-text file of any bytes reads as paragraphs whose
// texts hold no control character, no more characters in all than the file has bytes and a bold flag for
// each; a transmission log or a memo section of any bytes, whatever count it claims, reads no more items or
// lines than the file has lines; a header file of any bytes followed by any length of more bytes is read
// from its first line only, no allocation larger than a header line's bound, and gives a header or the
// reader's own error.
#include "AllocationWatch.h"
#include "Common.IniFile.h"
#include "ConsoleFuzzSupport.h"
#include "FrameBasic.Settings.h"
#include "FramePrintoutHeader.h"
#include "FrameRTFEditor.h"
#include "FrameTransmissionLog.h"
#include "FuzzSupport.h"
#include "MessageBoxes.h"

#include <QPlainTextEdit>

namespace {

void CheckRichText(const QByteArray &Bytes)
{
    halvor::fuzz::TAllocationWatch watch;
    QList<TRTFParagraph> paragraphs;
    if (!ReadRTF(Bytes, paragraphs))
        return;
    qsizetype characters = 0;
    for (const TRTFParagraph &p : paragraphs) {
        FUZZ_CHECK(p.Bold.size() == p.Text.size());
        for (const QChar c : p.Text)
            FUZZ_CHECK(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F) &&
                       !c.isSurrogate());
        characters += p.Text.size();
    }
    FUZZ_CHECK(characters <= Bytes.size());
    FUZZ_CHECK(paragraphs.size() <= Bytes.size() / 4 + 1); // "\par" or "\line" ends one
    FUZZ_CHECK(watch.LargestAllocation() <= 64 * size_t(Bytes.size()) + 65536);
}

// One section (no "[" of the input starts another: a file of several asks which one to read) whose count
// is the input's.
QByteArray Section(const QByteArray &CountKey, quint32 Count, QByteArray Rest)
{
    Rest.replace('[', '(');
    return "[S]\r\n" + CountKey + "=" + QByteArray::number(Count) + "\r\n" + Rest;
}

void CheckCounts(halvor::fuzz::TInput &In)
{
    const quint32 count =
        quint32(In.Byte()) << 24 | quint32(In.Byte()) << 16 | quint32(In.Byte()) << 8 | In.Byte();
    const QByteArray rest = In.Chunk(4096);
    const QByteArray log = Section("Count", count & 0x7FFFFFFF, rest);
    const qsizetype lines = log.count('\n') + log.count('\r') + 1;
    console::TLog read;
    try {
        if (read.LoadFromFile(halvor::fuzz::WrittenFile(log, QStringLiteral(".log"))))
            FUZZ_CHECK(read.Count() <= lines);
    } catch (const Exception &) {
        // Bad hex digits: the reader's own error.
    }

    const QByteArray memo = Section("Memo_Lines", count & 0x7FFFFFFF, rest);
    const TIniFile ini(halvor::fuzz::WrittenFile(memo, QStringLiteral(".ini")));
    QPlainTextEdit edit;
    edit.setObjectName(QStringLiteral("Memo"));
    ReadMemoFromIni(ini, QStringLiteral("S"), &edit);
    FUZZ_CHECK(edit.document()->blockCount() <= lines);
}

void CheckHeaderFile(halvor::fuzz::TInput &In)
{
    // Up to 16 MB more after the input's bytes, as a sparse file: no disk is used.
    const qint64 tail = qint64(In.Below(17)) << 20;
    const QByteArray head = In.Rest();
    const QString name = halvor::fuzz::WrittenFile(head, QStringLiteral(".txt"));
    if (tail > 0) {
        QFile file(name);
        if (file.open(QIODevice::ReadWrite))
            file.resize(head.size() + tail);
    }
    static TPrintoutHeaderFrame *Frame = new TPrintoutHeaderFrame;
    halvor::fuzz::TAllocationWatch watch;
    try {
        Frame->LoadFromFile(name);
    } catch (const Exception &) {
        // The reader's own error: no header, a line too long, a bad packet.
    }
    FUZZ_CHECK(watch.LargestAllocation() <=
               64 * (64 * 1024 + size_t(std::min<qint64>(head.size(), 64 * 1024))));
    QFile::remove(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::EnsureApplication();
    static console::TScriptedMessageBoxes Boxes;
    halvor::fuzz::TInput In(Data, Size);
    switch (In.Below(3)) {
    case 0:
        CheckRichText(In.Rest());
        break;
    case 1:
        CheckCounts(In);
        break;
    default:
        CheckHeaderFile(In);
        break;
    }
    return 0;
}
