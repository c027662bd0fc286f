#pragma once

// The receipt header: ten lines of text, each with an alignment and four print attributes, each cut into
// typed words (taxpayer name, postal code, city, ...). The creator's header steps edit one model together,
// the header reader and writer fill it from the device and turn it into the device's header command, the main
// page shows a second one in its preview.
//
// A line keeps its text, alignment, bold and inverse flags in the controls it is bound to
// (THeaderLineControls) and reads them back from there, so what the model returns is always what the controls
// show. A line created without controls gets plain ones that only hold the values.

#include "Common.Exception.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TIniFile;

// Kind of a header word; the ordinal is also the field kind number of the device's header command.
enum class TInformationType : uint8_t {
    Unknown,
    Name,
    PostalCode,
    City,
    Building,
    Flat,
    PostOffice,
    Street,
    Other
};
constexpr int INFORMATION_TYPE_COUNT = 9;

// The kind with that ordinal; any number outside 0..8 gives Unknown.
TInformationType InformationTypeOf(int Ordinal);

// Per kind, a text (the reader collects there the text of all fields of that kind).
using THeaderFields = std::array<QString, INFORMATION_TYPE_COUNT>;

// A maximal run of consecutive words of one line that have the same kind; their texts joined by single
// blanks.
struct THeaderLineField {
    QString Text;
    TInformationType InformationType = TInformationType::Unknown;
    bool operator==(const THeaderLineField &) const = default;
};

// Horizontal alignment of a line, ordinals as stored in INI files.
enum class TTextAlign : uint8_t { Center, Leading, Trailing };

// Maximum length of all fields of one kind together, by kind.
inline constexpr std::array<int, INFORMATION_TYPE_COUNT> MAX_FIELD_LENGTH{2147483647, 256, 6,  70,        15,
                                                                          15,         70,  70, 2147483647};

// Maximum characters of one line by printer kind and font.
enum THeaderDeviceType { EIDERO_80_64, EIDERO_80_44, EIDERO_57_44, OTHERS_42 };
enum THeaderFontType {
    STANDARD,
    INVERSED,
    BOLD,
    INVERSED_BOLD,
    HIGHER,
    INVERSED_HIGHER,
    WIDER,
    INVERSED_WIDER,
    HIGHER_BOLD,
    INVERSED_HIGHER_BOLD,
    WIDER_HIGHER,
    INVERSED_WIDER_HIGHER
};
inline constexpr int MAX_LENGTH[4][12] = {
    {64, 63, 30, 29, 62, 63, 30, 29, 29, 28, 29, 28},
    {44, 43, 20, 19, 43, 43, 20, 19, 19, 18, 19, 18},
    {44, 43, 20, 19, 43, 43, 20, 19, 19, 18, 19, 18},
    {42, 41, 20, 18, 41, 41, 19, 18, 18, 17, 18, 11},
};

HALVOR_DECLARE_EXCEPTION(EHeaderLinesObjectNotAssigned, Exception);
HALVOR_DECLARE_EXCEPTION(ETaxPayerNameNotPresent, Exception);
HALVOR_DECLARE_EXCEPTION(EPostalCodeNotPresent, Exception);
HALVOR_DECLARE_EXCEPTION(ECityNotPresent, Exception);
HALVOR_DECLARE_EXCEPTION(ETooManyPostalCodeFields, Exception);
HALVOR_DECLARE_EXCEPTION(ETooManyBuildingFields, Exception);
HALVOR_DECLARE_EXCEPTION(ETooManyFlatFields, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidPostalCode, Exception);
HALVOR_DECLARE_EXCEPTION(ETaxPayerNameTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EPostalCodeTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(ECityTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EBuildingTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EFlatTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EPostOfficeTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EStreetTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(EOtherTooLong, Exception);
HALVOR_DECLARE_EXCEPTION(ELineTooLong, Exception);

extern QString rstrHeaderLinesObjectNotAssigned;
extern QString rstrTaxPayerNameNotPresent;
extern QString rstrPostalCodeNotPresent;
extern QString rstrCityNotPresent;
extern QString rstrTooManyPostalCodeFields;
extern QString rstrTooManyBuildingFields;
extern QString rstrTooManyFlatFields;
extern QString rstrInvalidPostalCode;
extern QString rstrTaxPayerNameTooLong;
extern QString rstrPostalCodeTooLong;
extern QString rstrCityTooLong;
extern QString rstrBuildingTooLong;
extern QString rstrFlatTooLong;
extern QString rstrPostOfficeTooLong;
extern QString rstrStreetTooLong;
extern QString rstrOtherTooLong;
extern QString rstrLineTooLong;

class THeaderLine;
class THeaderLines;
class THeaderLineWord;
class THeaderLineWords;

// What a line is bound to: its edit (text, alignment, bold font), its background (inverse: opaque black with
// a white font) and, optionally, its number label. The visual side (scales, sizes, word boxes) hooks in
// through Layout and WordTypeChanged.
class THeaderLineControls {
public:
    virtual ~THeaderLineControls() = default;

    virtual QString Text() const = 0;
    virtual void SetText(const QString &Value) = 0;
    virtual TTextAlign Alignment() const = 0;
    virtual void SetAlignment(TTextAlign Value) = 0;
    virtual bool Bold() const = 0;
    virtual void SetBold(bool Value) = 0;
    virtual bool Inverse() const = 0;
    virtual void SetInverse(bool Value) = 0;

    // The number label ("1" to "10"): text and bold style; HasNumber false when the line has none.
    virtual bool HasNumber() const = 0;
    virtual QString NumberText() const = 0;
    virtual void SetNumberText(const QString &Value) = 0;
    virtual bool NumberBold() const = 0;
    virtual void SetNumberBold(bool Value) = 0;

    // The line's attributes or words changed: lay the line out again.
    virtual void Layout(const THeaderLine &Line) { (void)Line; }
    // A word of the line changed its kind: recolour its box and refit the boxes of its line.
    virtual void WordTypeChanged(const THeaderLineWord &Word) { (void)Word; }
};

// Controls that only hold the values (a line not shown anywhere, or a test).
class TPlainHeaderLineControls : public THeaderLineControls {
public:
    TPlainHeaderLineControls() = default;
    // With a number label showing Number.
    explicit TPlainHeaderLineControls(const QString &Number) : FHasNumber(true), FNumberText(Number) {}

    QString Text() const override { return FText; }
    void SetText(const QString &Value) override { FText = Value; }
    TTextAlign Alignment() const override { return FAlignment; }
    void SetAlignment(TTextAlign Value) override { FAlignment = Value; }
    bool Bold() const override { return FBold; }
    void SetBold(bool Value) override { FBold = Value; }
    bool Inverse() const override { return FInverse; }
    void SetInverse(bool Value) override { FInverse = Value; }
    bool HasNumber() const override { return FHasNumber; }
    QString NumberText() const override { return FNumberText; }
    void SetNumberText(const QString &Value) override { FNumberText = Value; }
    bool NumberBold() const override { return FNumberBold; }
    void SetNumberBold(bool Value) override { FNumberBold = Value; }

private:
    QString FText;
    TTextAlign FAlignment = TTextAlign::Center;
    bool FBold = false;
    bool FInverse = false;
    bool FHasNumber = false;
    QString FNumberText;
    bool FNumberBold = false;
};

// One creator step that shows the model (header data, header text, header contents).
class THeaderStep {
public:
    virtual ~THeaderStep() = default;
    // The step's FLines: the model it shows (not owned by the step).
    virtual void SetLines(THeaderLines *Lines) = 0;
    virtual void UpdateView() = 0;
};

// The header text step: it also holds the controls of the ten lines.
class THeaderTextStep : public THeaderStep {
public:
    // Controls of line Index (0 to 9): edit LineNN, background LineNNBackground, label LineNNNumber.
    virtual THeaderLineControls *LineControls(int Index) = 0;
};

// One typed word of a line.
class THeaderLineWord {
public:
    THeaderLineWord(THeaderLineWords *AWords, const QString &AText, TInformationType AInformationType);
    // A word of kind Unknown with empty text, then LoadFromIniFile.
    static std::unique_ptr<THeaderLineWord> CreateFromIniFile(THeaderLineWords *AWords,
                                                              const TIniFile &IniFile, const QString &Section,
                                                              const QString &IdentPrefix);

    const QString &Text() const { return FText; }
    void SetText(const QString &Value) { FText = Value; }
    TInformationType InformationType() const { return FInformationType; }
    void SetInformationType(TInformationType Value);
    THeaderLineWords *Words() const { return FWords; }

    // Keys IdentPrefix + "Text" (string) and IdentPrefix + "Type" (the kind's ordinal).
    void SaveToIniFile(TIniFile &IniFile, const QString &Section, const QString &IdentPrefix) const;
    // Reads both keys back, the current values serving as defaults; a kind outside 0..8 becomes Unknown.
    void LoadFromIniFile(const TIniFile &IniFile, const QString &Section, const QString &IdentPrefix);

private:
    friend class THeaderLineWords;

    THeaderLineWords *FWords;
    QString FText;
    TInformationType FInformationType;
};

// The owning list of a line's words.
class THeaderLineWords {
public:
    explicit THeaderLineWords(THeaderLine *ALine = nullptr) : FLine(ALine) {}
    THeaderLineWords(const THeaderLineWords &) = delete;
    THeaderLineWords &operator=(const THeaderLineWords &) = delete;

    THeaderLine *Line() const { return FLine; }
    int Count() const { return static_cast<int>(FItems.size()); }
    THeaderLineWord *Items(int Index) const { return FItems.at(Index).get(); }
    THeaderLineWord *operator[](int Index) const { return Items(Index); }

    // Appends a new word of this list and returns it.
    THeaderLineWord *Add(const QString &Text, TInformationType InformationType);
    void Add(std::unique_ptr<THeaderLineWord> Word);
    void Insert(int Index, std::unique_ptr<THeaderLineWord> Word);
    void Clear() { FItems.clear(); }

    // Empties the list and appends a copy of each word of Source.
    void Assign(const THeaderLineWords &Source);
    void Swap(THeaderLineWords &Other);
    // Texts of all words joined by single blanks.
    QString GetText() const;

    // IdentPrefix + "WordCount", then each word j under IdentPrefix + "Word" + j.
    void SaveToIniFile(TIniFile &IniFile, const QString &Section, const QString &IdentPrefix) const;
    void LoadFromIniFile(const TIniFile &IniFile, const QString &Section, const QString &IdentPrefix);

private:
    THeaderLine *FLine;
    std::vector<std::unique_ptr<THeaderLineWord>> FItems;
};

// One header line.
class THeaderLine {
public:
    // Bound to AControls (not owned); without controls the line holds its values in plain controls of its
    // own.
    explicit THeaderLine(THeaderLines *ALines, THeaderLineControls *AControls = nullptr);
    THeaderLine(const THeaderLine &) = delete;
    THeaderLine &operator=(const THeaderLine &) = delete;

    THeaderLines *Lines() const { return FLines; }
    THeaderLineWords &Words() { return FWords; }
    const THeaderLineWords &Words() const { return FWords; }
    THeaderLineControls *Controls() const { return FControls; }

    QString GetText() const { return FControls->Text(); }
    void SetText(const QString &Value) { FControls->SetText(Value); }
    TTextAlign GetAlignment() const { return FControls->Alignment(); }
    void SetAlignment(TTextAlign Value) { FControls->SetAlignment(Value); }
    bool GetBold() const { return FControls->Bold(); }
    // Bold also clears double width.
    void SetBold(bool Value);
    bool GetDoubleWidth() const { return FDoubleWidth; }
    void SetDoubleWidth(bool Value);
    bool GetDoubleHeight() const { return FDoubleHeight; }
    void SetDoubleHeight(bool Value);
    bool GetInverse() const { return FControls->Inverse(); }
    void SetInverse(bool Value);
    // The device's attribute sum: 1 bold, 2 double height, 4 double width, 8 inverse.
    int GetAttributes() const;

    // Lays the line out in its controls.
    void Update();
    // Empty text, centred, no attributes, no words.
    void Reset();
    // Copies text, alignment, the attributes (bold, double width, double height, inverse) and the words.
    void Assign(const THeaderLine &Source);
    // Exchanges all of these with Line.
    void Replace(THeaderLine &Line);

    // " >" appended to the number label, which turns bold; Deactivate removes every " >" and makes it
    // regular.
    void Activate();
    void Deactivate();

    int GetFieldsCount() const;
    int GetFieldsCount(TInformationType FieldType) const;
    std::vector<THeaderLineField> GetFields() const;
    // Total length of the fields of that kind, as if joined by single blanks.
    int GetFieldsLength(TInformationType FieldType) const;

    // Appends one word of FieldType per piece of FieldText (split at blanks and line breaks), then sets the
    // line's text to the words' joined text.
    void AddField(const QString &FieldText, TInformationType FieldType);
    static QStringList GetWords(const QString &Text);
    // Rebuilds the words from the text, all of kind Unknown.
    void ExtractWords();
    // ExtractWords only when the words' joined text and the line's text differ (both trimmed).
    void RefreshWords();

    bool ContainsInformationType(TInformationType InformationType) const;
    // For PostalCode: the last postal-code word has the form NN-NNN; every other kind is valid.
    bool FieldIsValid(TInformationType InformationType) const;
    QString GetAsString(TInformationType InformationType) const;

    void SaveToIniFile(TIniFile &IniFile, const QString &Section, int LineIndex) const;
    void LoadFromIniFile(const TIniFile &IniFile, const QString &Section, int LineIndex);

private:
    THeaderLines *FLines;
    THeaderLineWords FWords;
    std::unique_ptr<THeaderLineControls> FOwnControls;
    THeaderLineControls *FControls;
    bool FDoubleWidth = false;
    bool FDoubleHeight = false;
};

// The header: an owning list of lines.
class THeaderLines {
public:
    // A given data or contents step gets this model; a given text step gets it too and the model creates its
    // ten lines over the step's controls. Without a text step the caller appends its own lines.
    THeaderLines(int ALineLength, float ALineWidth, float ALineHeight, THeaderStep *ADataFrame = nullptr,
                 THeaderTextStep *ATextFrame = nullptr, THeaderStep *AContentsFrame = nullptr);
    THeaderLines(const THeaderLines &) = delete;
    THeaderLines &operator=(const THeaderLines &) = delete;
    // A model of Count unbound lines (the lines of a header read without any view).
    static std::unique_ptr<THeaderLines> CreateUnbound(int ALineLength, int Count = 10);

    int LineLength() const { return FLineLength; }
    void SetLineLength(int Value) { FLineLength = Value; }
    float LineWidth() const { return FLineWidth; }
    float LineHeight() const { return FLineHeight; }
    THeaderStep *DataFrame() const { return FDataFrame; }
    THeaderTextStep *TextFrame() const { return FTextFrame; }
    THeaderStep *ContentsFrame() const { return FContentsFrame; }

    int Count() const { return static_cast<int>(FItems.size()); }
    THeaderLine *Items(int Index) const { return FItems.at(Index).get(); }
    THeaderLine *operator[](int Index) const { return Items(Index); }
    int IndexOf(const THeaderLine *Line) const;
    // Appends a line bound to AControls (or unbound) and returns it.
    THeaderLine *AddLine(THeaderLineControls *AControls = nullptr);

    // The line bound to those controls, or none.
    THeaderLine *GetByEdit(const THeaderLineControls *AEdit) const;
    THeaderLine *GetNext(const THeaderLine *Line) const;
    THeaderLine *GetPrior(const THeaderLine *Line) const;

    // Update of every line, then UpdateView of the bound data, text and contents steps.
    void Update();
    // Reset of every line, then Update.
    void Reset();

    // Raises the first rule the header breaks; with IgnoreInformationType only the line lengths are checked.
    void Validate(bool IgnoreInformationType) const;
    bool FieldIsValid(TInformationType FieldType) const;

    // A header command file: exactly one line that begins with "<ESC>P", ends with "<ESC>\" and holds "#a" or
    // "!a". A file that cannot be read raises EFOpenError.
    static bool IsSequenceFile(const QString &FileName);
    void ImportFromStrings(const QStringList &Strings);
    void ImportFromClipboard();
    // Reads the file as UTF-8 text; a file that cannot be read raises EFOpenError.
    void ImportFromTextFile(const QString &FileName);

    THeaderLine *MoveLineUp(THeaderLine *Line);
    THeaderLine *MoveLineDown(THeaderLine *Line);
    // Lines from Line on move one down (the last one's contents are lost); Line is emptied.
    void InsertLine(THeaderLine *Line);
    // Lines after Line move one up; the last line is emptied.
    void DeleteLine(THeaderLine *Line);
    void ClearLine(THeaderLine *Line);

    void ActivateLine(THeaderLine *Line) { Line->Activate(); }
    void DeactivateLine(THeaderLine *Line) { Line->Deactivate(); }
    void DeactivateAllLines();

    int GetFieldsCount(TInformationType FieldType) const;
    int GetFieldsLength(TInformationType FieldType) const;
    void ExtractWords();
    void RefreshWords();
    bool ContainsInformationType(TInformationType InformationType) const;
    QString GetAsString(TInformationType InformationType) const;

    // At least one line has text.
    bool GetPrepared() const;
    // The header has a Name, a City and a PostalCode word.
    bool GetCompleted() const;

    void SaveToIniFile(TIniFile &IniFile, const QString &Section) const;
    // Does not call Update; the caller does.
    void LoadFromIniFile(const TIniFile &IniFile, const QString &Section);

private:
    int FLineLength;
    float FLineWidth;
    float FLineHeight;
    THeaderStep *FDataFrame;
    THeaderTextStep *FTextFrame;
    THeaderStep *FContentsFrame;
    std::vector<std::unique_ptr<THeaderLine>> FItems;
};
