/*
 * Turns the printed header between three forms: the in-memory lines of typed fields, the
 * programming packet and the framed text of an answer or header file. DecodeHeaderAnswer fills a
 * TPrintoutHeader from framed text, and BuildHeaderPacket writes one out. Both gather, on the way,
 * the kind digits of the fields whose encoded text is not blank. ValidatePrintoutHeader needs
 * those digits for its presence rules, so one of the two has to run before it. The lines own their
 * fields and pass each change on to a bound viewer, while HeaderFileLine wraps a finished packet
 * for storage.
 */
#include "PrintoutHeader.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameBasic.h"
#include "FrameDescription.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace console {

// The texts below are looked up through TranslateText where an error is raised. Those with "%d"
// are filled by FormatInts from left to right, so a translation has to keep the number and order
// of the marks.
QString rstrTaxPayerNameNotPresent = u"Brak nazwy podatnika"_s;
QString rstrPostalCodeNotPresent = u"Brak kodu pocztowego"_s;
QString rstrCityNotPresent = u"Brak nazwy miejscowości"_s;
QString rstrTooManyPostalCodeFields = u"Kod pocztowy może wystąpić tylko raz"_s;
QString rstrTooManyBuildingFields = u"Numer budynku może wystąpić tylko raz"_s;
QString rstrTooManyFlatFields = u"Numer lokalu może wystąpić tylko raz"_s;
QString rstrTaxPayerNameTooLong = u"Zbyt długa nazwa podatnika (maksymalna długość to %d znaków)"_s;
QString rstrPostalCodeTooLong = u"Zbyt długi kod pocztowy (maksymalna długość to %d znaków)"_s;
QString rstrCityTooLong = u"Zbyt długa nazwa miejscowości (maksymalna długość to %d znaków)"_s;
QString rstrBuildingTooLong = u"Zbyt długi numer budynku (maksymalna długość to %d znaków)"_s;
QString rstrFlatTooLong = u"Zbyt długi numer lokalu (maksymalna długość to %d znaków)"_s;
QString rstrPostOfficeTooLong = u"Zbyt długa nazwa poczty (maksymalna długość to %d znaków)"_s;
QString rstrStreetTooLong = u"Zbyt długa nazwa ulicy (maksymalna długość to %d znaków)"_s;
QString rstrAdditionalTooLong = u"Zbyt długa dodatkowa informacja (maksymalna długość to %d znaków)"_s;
QString rstrHeaderLineTooLong = u"Linia %d jest zbyt długa (długość: %d, maksymalnie: %d)"_s;
QString rstrInvalidHeaderRead = u"Nieprawidłowy nagłówek odczytany z urządzenia."_s;

// A pointer dynamic_cast gives null on a mismatch instead of throwing, so the casts can be tried
// in a row. Reading errors such as ENoDataRead or EConvertError give false. A new validation error
// has to be added to this chain to be recognised.
bool IsPrintoutHeaderError(const std::exception &E)
{
    return dynamic_cast<const ETaxPayerNameNotPresent *>(&E) ||
           dynamic_cast<const EPostalCodeNotPresent *>(&E) || dynamic_cast<const ECityNotPresent *>(&E) ||
           dynamic_cast<const ETooManyPostalCodeFields *>(&E) ||
           dynamic_cast<const ETooManyBuildingFields *>(&E) || dynamic_cast<const ETooManyFlatFields *>(&E) ||
           dynamic_cast<const ETaxPayerNameTooLong *>(&E) || dynamic_cast<const EPostalCodeTooLong *>(&E) ||
           dynamic_cast<const ECityTooLong *>(&E) || dynamic_cast<const EBuildingTooLong *>(&E) ||
           dynamic_cast<const EFlatTooLong *>(&E) || dynamic_cast<const EPostOfficeTooLong *>(&E) ||
           dynamic_cast<const EStreetTooLong *>(&E) || dynamic_cast<const EAdditionalTooLong *>(&E) ||
           dynamic_cast<const ELineTooLong *>(&E);
}

// The captions stand in kind order, because the kind is the index. Kind 0 and kinds outside the
// table both give an empty text.
QString HeaderFieldKindCaption(int Kind)
{
    static const QString captions[HeaderFieldKinds] = {
        QString(),
        u"Nazwa podatnika"_s,
        u"Kod pocztowy"_s,
        u"Miejscowość"_s,
        u"Numer budynku"_s,
        u"Numer lokalu"_s,
        u"Nazwa urzędu pocztowego"_s,
        u"Nazwa ulicy"_s,
        u"Inna informacja"_s,
    };
    return Kind >= 0 && Kind < HeaderFieldKinds ? captions[Kind] : QString();
}

namespace {

// A kind outside the table gets the limit of kind 0, 2147483647, which in practice means no cut.
int MaxLengthOfKind(int Kind)
{
    return Kind >= 0 && Kind < HeaderFieldKinds ? HeaderFieldMaxLength[Kind] : HeaderFieldMaxLength[0];
}

QString FormatInts(const QString &Format, std::initializer_list<int> Values)
{
    QString result = TranslateText(Format);
    for (int v : Values)
        result.replace(result.indexOf("%d"_L1), 2, QString::number(v));
    return result;
}

} // namespace

// ---- fields and lines ----

void TPrintoutHeaderLineField::SetText(const QByteArray &Text)
{
    // The limit is that of the current kind, so SetKind has to come before SetText. A 7-byte text
    // set on kind 2 keeps its first 6 bytes. The constructor and SetKind do not cut.
    FText = Text.left(MaxLengthOfKind(FKind));
}

TPrintoutHeaderLineField *TPrintoutHeaderLine::AddField(int Kind, const QByteArray &Text)
{
    FFields.push_back(std::make_unique<TPrintoutHeaderLineField>(Kind, Text));
    // The line keeps ownership. Fields live on the heap, so the pointer stays valid while the
    // vector grows and ends with RemoveField or Reset.
    return FFields.back().get();
}

void TPrintoutHeaderLine::RemoveField(TPrintoutHeaderLineField *Field)
{
    // The search compares addresses, not contents: two fields with the same kind and text stay
    // distinct, and a field of another line gives -1.
    const int at = IndexOf(Field);
    if (at >= 0)
        FFields.erase(FFields.begin() + at);
}

int TPrintoutHeaderLine::IndexOf(const TPrintoutHeaderLineField *Field) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (FFields[i].get() == Field)
            return i;
    return -1;
}

void TPrintoutHeaderLine::Reset()
{
    // The viewer drops its editors first, while the fields they edit still exist; clearing the
    // fields first would leave editors on freed objects.
    SetEditMode(false);
    FFields.clear();
    SetAlignment(0);
    SetAttributes(0);
}

void TPrintoutHeaderLine::SetViewer(IPrintoutHeaderLineViewer *Viewer)
{
    // The line holds a plain pointer and does not free the viewer, so a viewer has to be unbound
    // before it goes. The pointer is set before BindLine, so the viewer already finds itself
    // through Viewer().
    FViewer = Viewer;
    if (FViewer)
        FViewer->BindLine(this);
}

void TPrintoutHeaderLine::Redraw()
{
    if (FViewer)
        FViewer->Redraw();
}

void TPrintoutHeaderLine::SetAlignment(int Value)
{
    FAlignment = Value;
    Redraw();
}

void TPrintoutHeaderLine::SetAttributes(int Value)
{
    FAttributes = Value;
    Redraw();
}

void TPrintoutHeaderLine::SetCharsPerLine(int Value)
{
    FCharsPerLine = Value;
    Redraw();
}

void TPrintoutHeaderLine::SetLargeFont(bool Value)
{
    FLargeFont = Value;
    Redraw();
}

void TPrintoutHeaderLine::SetEditMode(bool Value)
{
    // The flag changes before the viewer is called, so a viewer that asks EditMode() while it
    // rebuilds sees the new state. Without a viewer the flag is all that changes.
    FEditMode = Value;
    if (!FViewer)
        return;
    if (Value)
        FViewer->RebuildEditors();
    else
        FViewer->ClearEditors();
}

// The separating blanks count towards the line's length: "A", an empty field and "B" give "A", two
// blanks and "B", 4 bytes.
QByteArray TPrintoutHeaderLine::GetText() const
{
    QByteArray text;
    for (int i = 0; i < FieldCount(); ++i) {
        if (i > 0)
            text += ' ';
        text += FFields[i]->Text();
    }
    return text;
}

void TPrintoutHeader::Reset()
{
    for (TPrintoutHeaderLine &line : FLines)
        line.Reset();
}

// ---- validation ----

int HeaderFontClass(const TPrintoutHeaderLine &Line)
{
    // The large font wins over the width, so a large line of 64 characters is class 2, not 1.
    // Widths other than 64 and 44 share class 4.
    if (Line.LargeFont())
        return 2;
    if (Line.CharsPerLine() == 64)
        return 1;
    if (Line.CharsPerLine() == 44)
        return 3;
    return 4;
}

// Picks the column of HeaderLineMaxLength. Even columns are the plain combinations and the odd one
// after each is its inverse. Bold, double height and inverse (2 + 4 + 16 = 22) give 8 + 1 = 9. A
// combination without a column uses column 0, with or without inverse.
int HeaderAttributeCombination(int Attributes)
{
    // Bold, double height, double width and inverse as the four low bits of a key; the rest (quadruple
    // sizes, bold with double width) has no column of its own.
    if (Attributes & (haQuadrupleHeight | haQuadrupleWidth))
        return 0;
    const bool bold = Attributes & haBold, high = Attributes & haDoubleHeight,
               wide = Attributes & haDoubleWidth, inverse = Attributes & haInverse;
    int column = -1;
    if (!bold && !high && !wide)
        column = 0;
    else if (bold && !high && !wide)
        column = 2;
    else if (!bold && high && !wide)
        column = 4;
    else if (!bold && !high && wide)
        column = 6;
    else if (bold && high && !wide)
        column = 8;
    else if (!bold && high && wide)
        column = 10;
    if (column < 0)
        return 0;
    return column + (inverse ? 1 : 0);
}

int HeaderLineLimit(const TPrintoutHeaderLine &Line)
{
    // Classes count from 1 and rows from 0, hence the - 1. A small 64-character line with inverse
    // alone reads row 0, column 1: 63 bytes.
    return HeaderLineMaxLength[HeaderFontClass(Line) - 1][HeaderAttributeCombination(Line.Attributes())];
}

bool ValidatePrintoutHeader(const TPrintoutHeader &Header, const QByteArray &PresentKinds)
{
    // Presence is judged by the encoded texts, so a taxpayer name of blanks counts as missing
    // although its field exists. Searching for one character works because each kind is a single
    // digit.
    if (!PresentKinds.contains('1'))
        throw ETaxPayerNameNotPresent(TranslateText(rstrTaxPayerNameNotPresent));
    if (!PresentKinds.contains('2'))
        throw EPostalCodeNotPresent(TranslateText(rstrPostalCodeNotPresent));
    if (!PresentKinds.contains('3'))
        throw ECityNotPresent(TranslateText(rstrCityNotPresent));

    // Unlike the presence rules, the counts include empty fields: two postal code fields fail even
    // if one has no text.
    std::array<int, HeaderFieldKinds> counts{};
    std::array<qint64, HeaderFieldKinds> lengths{};
    for (int l = 0; l < HeaderLineCount; ++l) {
        const TPrintoutHeaderLine &line = Header.Lines(l);
        for (int f = 0; f < line.FieldCount(); ++f) {
            const TPrintoutHeaderLineField *field = line.Fields(f);
            const int kind = field->Kind();
            // The constructor and SetKind accept any number, so the kind is checked before it
            // indexes the array.
            if (kind < 0 || kind >= HeaderFieldKinds)
                continue;
            ++counts[kind];
        }
    }
    if (counts[2] > 1)
        throw ETooManyPostalCodeFields(TranslateText(rstrTooManyPostalCodeFields));
    if (counts[4] > 1)
        throw ETooManyBuildingFields(TranslateText(rstrTooManyBuildingFields));
    if (counts[5] > 1)
        throw ETooManyFlatFields(TranslateText(rstrTooManyFlatFields));

    // The parts of one kind are added up over all lines, with one blank between them, since a long
    // name may be spread over several fields. Parts of 200 and 56 bytes make 200 + 1 + 56 = 257,
    // one over the 256 of kind 1. Kind 0 has no rule and is left out.
    for (int kind = 1; kind <= 8; ++kind) {
        qint64 length = 0;
        for (int l = 0; l < HeaderLineCount; ++l) {
            const TPrintoutHeaderLine &line = Header.Lines(l);
            for (int f = 0; f < line.FieldCount(); ++f)
                if (line.Fields(f)->Kind() == kind)
                    length += line.Fields(f)->Text().size() + (length > 0 ? 1 : 0);
        }
        lengths[kind] = length;
        const int max = HeaderFieldMaxLength[kind];
        if (length <= max)
            continue;
        // This switch and the one that throws have to stay in step, or an error type would carry
        // the text of another kind.
        const QString message = FormatInts(
            [kind] {
                switch (kind) {
                case 1:
                    return rstrTaxPayerNameTooLong;
                case 2:
                    return rstrPostalCodeTooLong;
                case 3:
                    return rstrCityTooLong;
                case 4:
                    return rstrBuildingTooLong;
                case 5:
                    return rstrFlatTooLong;
                case 6:
                    return rstrPostOfficeTooLong;
                case 7:
                    return rstrStreetTooLong;
                default:
                    return rstrAdditionalTooLong;
                }
            }(),
            {max});
        switch (kind) {
        case 1:
            throw ETaxPayerNameTooLong(message);
        case 2:
            throw EPostalCodeTooLong(message);
        case 3:
            throw ECityTooLong(message);
        case 4:
            throw EBuildingTooLong(message);
        case 5:
            throw EFlatTooLong(message);
        case 6:
            throw EPostOfficeTooLong(message);
        case 7:
            throw EStreetTooLong(message);
        default:
            throw EAdditionalTooLong(message);
        }
    }

    // The whole line is measured last, with its joining blanks and against its own font and
    // attributes, so fields that pass one by one can still fail together. The message counts lines
    // from 1.
    for (int l = 0; l < HeaderLineCount; ++l) {
        const TPrintoutHeaderLine &line = Header.Lines(l);
        const int length = static_cast<int>(line.GetText().size());
        const int limit = HeaderLineLimit(line);
        if (length > limit)
            throw ELineTooLong(FormatInts(rstrHeaderLineTooLong, {l + 1, length, limit}));
    }
    return true;
}

// ---- the packet ----

namespace {

// Trimming removes all leading and trailing white space, so a text of blanks or tabs counts as
// blank.
bool NotBlank(const QByteArray &Encoded)
{
    return !Encoded.trimmed().isEmpty();
}

QByteArray Encoded(const THeaderEncode &Encode, const QByteArray &Text)
{
    // Calling an empty std::function would throw, so without an encoder the text goes through
    // unchanged.
    return Encode ? Encode(Text) : Text;
}

} // namespace

THeaderPacket BuildHeaderPacket(const TPrintoutHeader &Header, bool TenLines, const THeaderEncode &Encode)
{
    const int visible = TenLines ? 10 : 8;
    int count = 0;
    for (int l = 0; l < visible; ++l)
        if (Header.Lines(l).FieldCount() > 0)
            count = l + 1;
    THeaderPacket result;
    QByteArray &p = result.Packet;
    p = QByteArray::number(count);
    for (int l = 0; l < count; ++l)
        p += ';' + QByteArray::number(Header.Lines(l).FieldCount());
    p += TenLines ? "!a" : "#a";
    for (int l = 0; l < count; ++l) {
        const TPrintoutHeaderLine &line = Header.Lines(l);
        // The attribute bits start at bit 1 in memory and at bit 0 in the packet: bold and
        // inverse, 2 + 16 = 18, are sent as 9.
        p += QByteArray::number(line.Alignment()) + '/' +
             QByteArray::number((line.Attributes() >> 1) & 0x3f) + '/';
        // All kinds of a line come before all its texts, the order in which DecodeHeaderAnswer
        // reads them. Kinds 2 and 3 give "2/3/", then two texts, each ended by a CR.
        for (int f = 0; f < line.FieldCount(); ++f)
            p += QByteArray::number(line.Fields(f)->Kind()) + '/';
        for (int f = 0; f < line.FieldCount(); ++f) {
            const QByteArray text = Encoded(Encode, line.Fields(f)->Text());
            p += text + '\r';
            if (NotBlank(text))
                result.PresentKinds += QByteArray::number(line.Fields(f)->Kind());
        }
    }
    return result;
}

namespace {

// Blanks around the number are accepted; an empty text or one with other characters, such as "3x",
// raises the conversion error.
int HeaderNumber(const QByteArray &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError("'" + FromBytes(Text) + "' is not a valid integer value");
    return value;
}

} // namespace

THeaderDecoding DecodeHeaderAnswer(const QByteArray &Answer, bool WindowsTexts, const THeaderEncode &Encode,
                                   TPrintoutHeader &Header,
                                   const std::function<QString(const QByteArray &)> &ShownAnswer)
{
    // The old contents go before the answer is checked, so after an error the header is empty or
    // partly filled. A caller that wants to keep the old header has to decode into another object.
    Header.Reset();
    if (Answer.isEmpty())
        throw ENoDataRead(TranslateText(rstrNoDataRead));
    if (!IsFramed(Answer))
        throw EInvalidPacketFrame(
            FormatMessage(TranslateText(rstrInvalidPacketFrame),
                          {ShownAnswer ? ShownAnswer(Answer) : QString::fromLatin1(StrToPrintable(Answer))}));
    QByteArray body = Answer;
    RemoveFrame(body);

    THeaderDecoding result;
    // The command stands among the counts, before the first "/": a field text may hold "#a" too.
    const QByteArray counts = body.left(body.indexOf('/'));
    const QByteArray command = counts.contains("!a") ? "!a" : "#a";
    // An empty header may come as "0" and the command without a ";" behind the count.
    const qsizetype semicolon = body.indexOf(';'), commandAt = body.indexOf(command);
    // For "0#a" the command itself has to end the count. A ";" inside a later text does not
    // mislead this test, because the command then stands before it.
    const bool bare = semicolon < 0 || (commandAt >= 0 && commandAt < semicolon);
    const int count = HeaderNumber(ExtractToken(body, bare ? command : QByteArray(";")));
    // A device's answer names at most ten lines, and every field has its CR-ended text: anything else would
    // index past the header or make fields without bound.
    if (count < 0 || count > HeaderLineCount)
        throw Exception(TranslateText(rstrInvalidHeaderRead));
    // The number of lines decides here, not the command: eight lines or fewer give false even
    // after "!a".
    result.TenLines = count >= 9;
    std::array<int, HeaderLineCount> fields{};
    // These calls go on in the text given to the first ExtractToken, so no other text may be
    // started in between. The last count ends at the command: in "2;1;3#a" the 1 ends at ";" and
    // the 3 at "#a".
    for (int l = 0; l < count; ++l)
        fields[l] = HeaderNumber(ExtractToken(l + 1 < count ? ";" : command));
    // With no line counts the loop has not passed the command, as in "0;#a", so it is skipped
    // here.
    if (count == 0 && !bare)
        ExtractToken(command);
    // Each field needs a CR-ended text, so the number of CRs bounds the fields before any are
    // created. Negative counts are refused one by one, as they could hide a large count in the
    // sum, and the 64-bit total cannot overflow with ten lines.
    const qsizetype texts = body.count('\r');
    qint64 total = 0;
    for (int l = 0; l < count; ++l) {
        if (fields[l] < 0)
            throw Exception(TranslateText(rstrInvalidHeaderRead));
        total += fields[l];
    }
    if (total > texts)
        throw Exception(TranslateText(rstrInvalidHeaderRead));

    for (int l = 0; l < count; ++l) {
        TPrintoutHeaderLine &line = Header.Lines(l);
        const QByteArray alignment = ExtractToken("/");
        // Any text other than "1" or "2" gives alignment 0, without an error.
        line.SetAlignment(alignment == "1" ? 1 : alignment == "2" ? 2 : 0);
        line.SetAttributes((HeaderNumber(ExtractToken("/")) & 0x3f) << 1);
        // The kinds arrive before the texts, so the fields are created empty first and then filled
        // in two passes.
        for (int f = 0; f < fields[l]; ++f)
            line.AddField(8, {});
        for (int f = 0; f < fields[l]; ++f) {
            // A kind outside 0 to 8 is no field of a header: it would pass the presence rules and go back.
            const int kind = HeaderNumber(ExtractToken("/"));
            if (kind < 0 || kind >= HeaderFieldKinds)
                throw Exception(TranslateText(rstrInvalidHeaderRead));
            line.Fields(f)->SetKind(kind);
        }
        for (int f = 0; f < fields[l]; ++f) {
            QByteArray text = ExtractToken("\r");
            if (!WindowsTexts)
                text = RecodeText(text, rcMazovia, rcWindows1250);
            TPrintoutHeaderLineField *field = line.Fields(f);
            // The kind is known by now, so the text is cut to that kind's limit. The blank test
            // below takes the cut and encoded text, as BuildHeaderPacket does, and the digits
            // therefore suit ValidatePrintoutHeader.
            field->SetText(text);
            if (NotBlank(Encoded(Encode, field->Text())))
                result.PresentKinds += QByteArray::number(field->Kind());
        }
    }
    return result;
}

QByteArray HeaderFileLine(const QByteArray &Packet)
{
    // "<" starts a tag in the file: a "<" of the header's texts is written as a tag of its own, so a text
    // that looks like a tag ("A<CR>B", "<#$41>") reads back as it was typed.
    const QByteArrayList pieces = ("\x1bP" + Packet + PacketChecksumHex(Packet) + "\x1b\\").split('<');
    // The pieces are split before escaping because the tags for control bytes contain "<"
    // themselves and would otherwise be escaped again. "A<B" becomes "A<#$3C>B". The checksum is
    // taken over the packet before any tag is put in.
    QByteArray line;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            line += "<#$3C>";
        line += EscapeControlChars(pieces[i]);
    }
    return line;
}

} // namespace console
