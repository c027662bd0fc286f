// Invariant: an operations file or a sequence list file of any bytes gives its records (or false,
// EConvertError for a page number, EXmlError for a list that is no XML, the list then unchanged) and never
// allocates past what the file holds; what was read, saved and read again is the same list, saved again the
// same bytes.
#include "Common.Conversions.h"
#include "ConsoleFuzzSupport.h"
#include "FuzzSupport.h"
#include "SeqUtils.Sequences.h"
#include "SeqUtils.Steps.h"

namespace {

bool Same(const TSequence &A, const TSequence &B)
{
    if (A.SequenceName != B.SequenceName || A.Interval != B.Interval || A.Sequence != B.Sequence ||
        A.PageNumber != B.PageNumber || A.Controls.size() != B.Controls.size())
        return false;
    for (size_t i = 0; i < A.Controls.size(); ++i)
        if (A.Controls[i].Name != B.Controls[i].Name ||
            A.Controls[i].ComponentText != B.Controls[i].ComponentText ||
            A.Controls[i].PropertyText != B.Controls[i].PropertyText)
            return false;
    return true;
}

bool Same(const TSeq &A, const TSeq &B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (A[i].Data != B[i].Data || A[i].Kind != B[i].Kind || A[i].Repeat != B[i].Repeat)
            return false;
    return true;
}

void OperationsFile(const QByteArray &Bytes)
{
    const QString file = halvor::fuzz::WrittenFile(Bytes, QStringLiteral(".opr"));
    TSequences read{TSequence("stale", 1, "x")};
    try {
        (void)LoadSequences(read, file);
    } catch (const EConvertError &) {
        // A page number that is no integer: the records before it stay.
    }
    QFile::remove(file);
    for (const TSequence &s : read)
        FUZZ_CHECK(s.SequenceName != QLatin1String("stale"));

    const QString saved = halvor::fuzz::FreshFile(QStringLiteral(".opr"));
    FUZZ_CHECK(SaveSequences(read, saved));
    TSequences again;
    FUZZ_CHECK(LoadSequences(again, saved));
    FUZZ_CHECK(again.size() == read.size());
    for (size_t i = 0; i < read.size(); ++i)
        FUZZ_CHECK(Same(again[i], read[i]));
    const QString resaved = halvor::fuzz::FreshFile(QStringLiteral(".opr"));
    FUZZ_CHECK(SaveSequences(again, resaved));
    FUZZ_CHECK(halvor::fuzz::ReadFile(resaved) == halvor::fuzz::ReadFile(saved));
    QFile::remove(saved);
    QFile::remove(resaved);
}

void SequenceListFile(const QByteArray &Bytes)
{
    const QString file = halvor::fuzz::WrittenFile(Bytes, QStringLiteral(".lpr"));
    const TSeq before{{QStringLiteral("keep"), TStrObject::Message, false}};
    TSeq read = before;
    bool loaded = true;
    try {
        LoadFromFile(read, file);
    } catch (const EXmlError &) {
        loaded = false;
        FUZZ_CHECK(Same(read, before));
    }
    // Appending keeps the present steps before the same steps of the file.
    TSeq appended = before;
    try {
        AppendFromFile(appended, file);
        FUZZ_CHECK(loaded);
        TSeq expected = before;
        expected.insert(expected.end(), read.begin(), read.end());
        FUZZ_CHECK(Same(appended, expected));
    } catch (const EXmlError &) {
        FUZZ_CHECK(!loaded && Same(appended, before));
    }
    QFile::remove(file);
    for (const TStrObject &step : read)
        FUZZ_CHECK(step.Kind > 0);

    const QString saved = halvor::fuzz::FreshFile(QStringLiteral(".lpr"));
    SaveToFile(read, saved);
    TSeq again;
    LoadFromFile(again, saved);
    FUZZ_CHECK(Same(again, read));
    const QString resaved = halvor::fuzz::FreshFile(QStringLiteral(".lpr"));
    SaveToFile(again, resaved);
    FUZZ_CHECK(halvor::fuzz::ReadFile(resaved) == halvor::fuzz::ReadFile(saved));
    QFile::remove(saved);
    QFile::remove(resaved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    if (In.Bool())
        OperationsFile(In.Rest());
    else
        SequenceListFile(In.Rest());
    return 0;
}
