#pragma once

// The structured printout header of online devices: ten lines, each a list of typed fields (taxpayer name,
// postal code, city, ...) with its alignment and print attributes; the length limits of fields and lines;
// the header's validation; and the programming packet ("#a" / "!a", the same layout as the answer to "^h"
// and as header files) built from a header and decoded into one. Texts are Windows-1250 bytes, lengths
// count bytes.

#include "Common.Exception.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace console {

// The validation errors of a header; each carries only its message. The configurator's model declares
// namesakes globally, these are the console's.
HALVOR_DECLARE_EXCEPTION(ETaxPayerNameNotPresent, Exception);
HALVOR_DECLARE_EXCEPTION(EPostalCodeNotPresent, Exception);
HALVOR_DECLARE_EXCEPTION(ECityNotPresent, Exception);
HALVOR_DECLARE_EXCEPTION(ETooManyPostalCodeFields, Exception);
HALVOR_DECLARE_EXCEPTION(ETooManyBuildingFields, Exception);
HALVOR_DECLARE_EXCEPTION(ETooManyFlatFields, Exception);
HALVOR_DECLARE_EXCEPTION(ETaxPayerNameTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EPostalCodeTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(ECityTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EBuildingTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EFlatTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EPostOfficeTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EStreetTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EAdditionalTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(ELineTooLong, Exception);

// Whether E is one of the fifteen validation errors above.
bool IsPrintoutHeaderError(const std::exception &E);

extern QString rstrTaxPayerNameNotPresent;
extern QString rstrPostalCodeNotPresent;
extern QString rstrCityNotPresent;
extern QString rstrTooManyPostalCodeFields;
extern QString rstrTooManyBuildingFields;
extern QString rstrTooManyFlatFields;
extern QString rstrTaxPayerNameTooLong;
extern QString rstrPostalCodeTooLong;
extern QString rstrCityTooLong;
extern QString rstrBuildingTooLong;
extern QString rstrFlatTooLong;
extern QString rstrPostOfficeTooLong;
extern QString rstrStreetTooLong;
extern QString rstrAdditionalTooLong;
extern QString rstrHeaderLineTooLong;
extern QString rstrInvalidHeaderRead;

// Field kinds 0 (none) to 8; the captions of 1 to 8 are the field editor's kind list.
inline constexpr int HeaderFieldKinds = 9;
inline constexpr std::array<int, HeaderFieldKinds> HeaderFieldMaxLength{2147483647, 256, 6,  70,        15,
                                                                        15,         70,  70, 2147483647};
QString HeaderFieldKindCaption(int Kind);

// Line attribute bits (bit 0 is not part of a line's state).
inline constexpr int haBold = 1 << 1;
inline constexpr int haDoubleHeight = 1 << 2;
inline constexpr int haDoubleWidth = 1 << 3;
inline constexpr int haInverse = 1 << 4;
inline constexpr int haQuadrupleHeight = 1 << 5;
inline constexpr int haQuadrupleWidth = 1 << 6;

// The longest text of a line by font class (rows 1 to 4) and attribute combination (columns 0 to 11). The
// odd 62 of row 1 column 4 and 11 of row 4 column 11 are the devices' own.
inline constexpr int HeaderLineMaxLength[4][12] = {
    {64, 63, 30, 29, 62, 63, 30, 29, 29, 28, 29, 28},
    {44, 43, 20, 19, 43, 43, 20, 19, 19, 18, 19, 18},
    {44, 43, 20, 19, 43, 43, 20, 19, 19, 18, 19, 18},
    {42, 41, 20, 18, 41, 41, 19, 18, 18, 17, 18, 11},
};

inline constexpr int HeaderLineCount = 10;
// A line offers "Dodaj pole" only below this many fields.
inline constexpr int HeaderMaxFieldsPerLine = 7;

class TPrintoutHeaderLineField {
public:
    TPrintoutHeaderLineField(int Kind, const QByteArray &Text) : FKind(Kind), FText(Text) {}

    int Kind() const { return FKind; }
    const QByteArray &Text() const { return FText; }
    // The text is not shortened.
    void SetKind(int Kind) { FKind = Kind; }
    // Cut to the kind's maximum length.
    void SetText(const QByteArray &Text);

private:
    int FKind;
    QByteArray FText;
};

class TPrintoutHeaderLine;

// What a line asks of the viewer bound to it.
class IPrintoutHeaderLineViewer {
public:
    virtual ~IPrintoutHeaderLineViewer() = default;
    virtual void BindLine(TPrintoutHeaderLine *Line) = 0;
    virtual void Redraw() = 0;
    virtual void RebuildEditors() = 0;
    virtual void ClearEditors() = 0;
};

class TPrintoutHeaderLine {
public:
    TPrintoutHeaderLine() = default;
    TPrintoutHeaderLine(const TPrintoutHeaderLine &) = delete;
    TPrintoutHeaderLine &operator=(const TPrintoutHeaderLine &) = delete;

    int Alignment() const { return FAlignment; }
    int Attributes() const { return FAttributes; }
    int CharsPerLine() const { return FCharsPerLine; }
    bool LargeFont() const { return FLargeFont; }
    bool EditMode() const { return FEditMode; }
    IPrintoutHeaderLineViewer *Viewer() const { return FViewer; }

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TPrintoutHeaderLineField *Fields(int Index) const { return FFields.at(Index).get(); }
    TPrintoutHeaderLineField *AddField(int Kind, const QByteArray &Text);
    // Removes and frees the field; a field of another line does nothing.
    void RemoveField(TPrintoutHeaderLineField *Field);
    int IndexOf(const TPrintoutHeaderLineField *Field) const;

    // Edit mode off, no fields, left, no attributes; width and font stay.
    void Reset();
    // Binds the line and the viewer to each other (null unbinds).
    void SetViewer(IPrintoutHeaderLineViewer *Viewer);
    // These redraw a bound viewer.
    void SetAlignment(int Value);
    void SetAttributes(int Value);
    void SetCharsPerLine(int Value);
    void SetLargeFont(bool Value);
    // A bound viewer builds its field editors (true) or removes them (false).
    void SetEditMode(bool Value);
    // The field texts joined by one blank each (an empty field still gives its blank).
    QByteArray GetText() const;

private:
    void Redraw();
    std::vector<std::unique_ptr<TPrintoutHeaderLineField>> FFields;
    int FAlignment = 0;
    int FAttributes = 0;
    int FCharsPerLine = 64;
    bool FLargeFont = false;
    bool FEditMode = false;
    IPrintoutHeaderLineViewer *FViewer = nullptr;
};

class TPrintoutHeader {
public:
    TPrintoutHeader() = default;
    TPrintoutHeader(const TPrintoutHeader &) = delete;
    TPrintoutHeader &operator=(const TPrintoutHeader &) = delete;

    TPrintoutHeaderLine &Lines(int Index) { return FLines.at(Index); }
    const TPrintoutHeaderLine &Lines(int Index) const { return FLines.at(Index); }
    void Reset();

private:
    std::array<TPrintoutHeaderLine, HeaderLineCount> FLines;
};

// The font class (1 to 4) and the attribute combination (0 to 11) of a line, and its limit.
int HeaderFontClass(const TPrintoutHeaderLine &Line);
int HeaderAttributeCombination(int Attributes);
int HeaderLineLimit(const TPrintoutHeaderLine &Line);

// The validation: true, or the first failing rule's exception. PresentKinds holds the kind digit of every
// field whose encoded text is not blank. Counts and lengths take all ten lines.
bool ValidatePrintoutHeader(const TPrintoutHeader &Header, const QByteArray &PresentKinds);

using THeaderEncode = std::function<QByteArray(const QByteArray &)>;

struct THeaderPacket {
    QByteArray Packet;
    QByteArray PresentKinds;
};
// The packet of the header's first 8 or 10 lines (up to the last one with fields), unvalidated.
THeaderPacket BuildHeaderPacket(const TPrintoutHeader &Header, bool TenLines, const THeaderEncode &Encode);

struct THeaderDecoding {
    bool TenLines = false;
    QByteArray PresentKinds;
};
// Resets the header and fills it from a framed header text (an answer to "^h", a header file's line); the
// checksum is not verified, and the command ("#a" or "!a") is the one among the counts before the first "/".
// Texts are recoded from Mazovia unless WindowsTexts. Raises ENoDataRead for an empty answer,
// EInvalidPacketFrame (ShownAnswer gives its printable form) for an unframed one, rstrInvalidHeaderRead for a
// line count above ten, more fields than the answer holds texts or a field kind outside 0 to 8, and
// EConvertError for a count that is no number. Not validated.
THeaderDecoding DecodeHeaderAnswer(const QByteArray &Answer, bool WindowsTexts, const THeaderEncode &Encode,
                                   TPrintoutHeader &Header,
                                   const std::function<QString(const QByteArray &)> &ShownAnswer = {});

// The header file's one line: ESC "P" packet checksum ESC "\" with the control bytes as tags.
QByteArray HeaderFileLine(const QByteArray &Packet);

} // namespace console
