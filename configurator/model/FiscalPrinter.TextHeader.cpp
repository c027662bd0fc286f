/*
 * Holds the receipt header as lines of text cut into typed words, checks it against field and
 * length limits, and moves it to and from INI sections, text files and the clipboard. Text enters
 * a line by an edit or an import, ExtractWords cuts it into words of kind Unknown, and
 * SetInformationType gives them their kinds; AddField goes the other way and builds the text from
 * words. The field methods read the words while the line length check reads the text, so
 * RefreshWords has to follow a text edit to bring the two together. Line objects keep their place
 * and their controls: moving, inserting and deleting lines only shifts contents between them. Not
 * every setter lays the line out, so the editing methods of the model end with Update.
 */
#include "FiscalPrinter.TextHeader.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "FiscalPrinter.ErrorList.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

// clang-format off
QString rstrHeaderLinesObjectNotAssigned = QStringLiteral("Obiekt przechowujący tekstowy nagłówek wydruku nie został przypisany.");
QString rstrTaxPayerNameNotPresent = QStringLiteral("Brak nazwy podatnika");
QString rstrPostalCodeNotPresent = QStringLiteral("Brak kodu pocztowego");
QString rstrCityNotPresent = QStringLiteral("Brak nazwy miejscowości");
QString rstrTooManyPostalCodeFields = QStringLiteral("Kod pocztowy może wystąpić tylko raz");
QString rstrTooManyBuildingFields = QStringLiteral("Numer budynku może wystąpić tylko raz");
QString rstrTooManyFlatFields = QStringLiteral("Numer lokalu może wystąpić tylko raz");
// The form named here is the one THeaderLine::FieldIsValid tests; the two have to change together.
QString rstrInvalidPostalCode = QStringLiteral("Nieprawidłowy kod pocztowy (powinien mieć format NN-NNN)");
// Validate fills %d, here and in the length messages below, with the kind's limit from
// MAX_FIELD_LENGTH, for the name 256.
QString rstrTaxPayerNameTooLong = QStringLiteral("Zbyt długa nazwa podatnika (maksymalna długość to %d znaków)");
QString rstrPostalCodeTooLong = QStringLiteral("Zbyt długi kod pocztowy (maksymalna długość to %d znaków)");
QString rstrCityTooLong = QStringLiteral("Zbyt długa nazwa miejscowości (maksymalna długość to %d znaków)");
QString rstrBuildingTooLong = QStringLiteral("Zbyt długi numer budynku (maksymalna długość to %d znaków)");
QString rstrFlatTooLong = QStringLiteral("Zbyt długi numer lokalu (maksymalna długość to %d znaków)");
QString rstrPostOfficeTooLong = QStringLiteral("Zbyt długa nazwa poczty (maksymalna długość to %d znaków)");
QString rstrStreetTooLong = QStringLiteral("Zbyt długa nazwa ulicy (maksymalna długość to %d znaków)");
QString rstrOtherTooLong = QStringLiteral("Zbyt długa dodatkowa informacja (maksymalna długość to %d znaków)");
// The three %d are filled in this order by Validate: line number counted from 1, actual length,
// permitted length. A translation that reorders them needs the argument list there changed too.
QString rstrLineTooLong = QStringLiteral(
    "Linia %d jest zbyt długa (długość: %d, maksymalnie: %d).\r\n\r\n"
    "Aby podzielić tekst i przenieść go do nowej linii, umieść\r\n"
    "kursor w miejscu podziału i naciśnij Enter.\r\n\r\n"
    "Aby połączyć tekst dwóch linii w jedną, umieść kursor\r\n"
    "na końcu pierwszej linii i naciśnij Delete lub na początku\r\n"
    "drugiej linii i naciśnij Backspace.");
// clang-format on

namespace {

// The lines of a text as a string list holds them: CR LF, LF and CR end a line; a break at the very end does
// not start another line.
QStringList SplitLines(const QString &Text)
{
    QString t = Text;
    // CR LF has to be reduced first; if lone CRs were replaced before it, each CR LF would count
    // as two breaks. "a\r\nb\rc\n" gives a, b, c, and an empty text gives an empty list.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ReadWholeFile(const QString &FileName)
{
    QFile file(FileName);
    // QString::replace works in place, so the shared message is copied before the file name is put
    // into it.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QString(rstrFileOpenError).replace(QStringLiteral("%s"), FileName));
    return QString::fromUtf8(file.readAll());
}

bool AllDigits(const QString &Text)
{
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts. The empty
    // test is needed because all_of is true for an empty text.
    return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString LineKey(int LineIndex, const char *Suffix)
{
    // LineKey(3, "Bold") gives "HeaderLine3Bold". With an empty suffix the result is the prefix
    // for the word keys, such as "HeaderLine3Word0Text". Line indexes in keys start at 0.
    return QStringLiteral("HeaderLine%1").arg(LineIndex) + QLatin1String(Suffix);
}

} // namespace

TInformationType InformationTypeOf(int Ordinal)
{
    // The range is tested before the cast because the enum is stored in one byte: 257 would
    // otherwise wrap to 1 and pass for Name. The kind also serves as an index into
    // MAX_FIELD_LENGTH.
    if (Ordinal < 0 || Ordinal >= INFORMATION_TYPE_COUNT)
        return TInformationType::Unknown;
    return static_cast<TInformationType>(Ordinal);
}

// ---- THeaderLineWord ----

THeaderLineWord::THeaderLineWord(THeaderLineWords *AWords, const QString &AText,
                                 TInformationType AInformationType)
    : FWords(AWords), FText(AText), FInformationType(AInformationType)
{
}

std::unique_ptr<THeaderLineWord> THeaderLineWord::CreateFromIniFile(THeaderLineWords *AWords,
                                                                    const TIniFile &IniFile,
                                                                    const QString &Section,
                                                                    const QString &IdentPrefix)
{
    // The word knows its list but is not in it yet; the caller hands it to THeaderLineWords::Add.
    // Missing keys leave the text empty and the kind Unknown.
    auto word = std::make_unique<THeaderLineWord>(AWords, QString(), TInformationType::Unknown);
    word->LoadFromIniFile(IniFile, Section, IdentPrefix);
    return word;
}

void THeaderLineWord::SetInformationType(TInformationType Value)
{
    FInformationType = Value;
    // A word may stand outside a list, and a list may have no line; then there is nobody to
    // notify. Controls() needs no test, since the THeaderLine constructor always provides some.
    if (FWords && FWords->Line())
        FWords->Line()->Controls()->WordTypeChanged(*this);
}

void THeaderLineWord::SaveToIniFile(TIniFile &IniFile, const QString &Section,
                                    const QString &IdentPrefix) const
{
    IniFile.WriteString(Section, IdentPrefix + QStringLiteral("Text"), FText);
    IniFile.WriteInteger(Section, IdentPrefix + QStringLiteral("Type"), static_cast<int>(FInformationType));
}

void THeaderLineWord::LoadFromIniFile(const TIniFile &IniFile, const QString &Section,
                                      const QString &IdentPrefix)
{
    // The fields are set directly, so no WordTypeChanged is sent while loading; the later Update
    // of the model has to bring the view up to date.
    FText = IniFile.ReadString(Section, IdentPrefix + QStringLiteral("Text"), FText);
    FInformationType = InformationTypeOf(IniFile.ReadInteger(Section, IdentPrefix + QStringLiteral("Type"),
                                                             static_cast<int>(FInformationType)));
}

// ---- THeaderLineWords ----

THeaderLineWord *THeaderLineWords::Add(const QString &Text, TInformationType InformationType)
{
    FItems.push_back(std::make_unique<THeaderLineWord>(this, Text, InformationType));
    return FItems.back().get();
}

void THeaderLineWords::Add(std::unique_ptr<THeaderLineWord> Word)
{
    // Takes ownership but leaves the word's list pointer as it is, so the word must have been
    // created for this list, as LoadFromIniFile does. The same holds for Insert.
    FItems.push_back(std::move(Word));
}

void THeaderLineWords::Insert(int Index, std::unique_ptr<THeaderLineWord> Word)
{
    // An index outside the list is pulled to its nearest end: with four words, -1 inserts at the
    // front and 99 appends.
    FItems.insert(FItems.begin() + std::clamp(Index, 0, Count()), std::move(Word));
}

void THeaderLineWords::Assign(const THeaderLineWords &Source)
{
    // Without this test, assigning a list to itself would clear the source before it is copied.
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto &w : Source.FItems)
        Add(w->Text(), w->InformationType());
}

void THeaderLineWords::Swap(THeaderLineWords &Other)
{
    // Only the owning pointers change place; the word objects stay where they are in memory, so
    // pointers to them remain valid. Each list keeps its own line.
    std::swap(FItems, Other.FItems);
    // The words belong to the list that now holds them.
    for (auto &w : FItems)
        w->FWords = this;
    for (auto &w : Other.FItems)
        w->FWords = &Other;
}

QString THeaderLineWords::GetText() const
{
    QStringList texts;
    texts.reserve(Count());
    for (const auto &w : FItems)
        texts << w->Text();
    return texts.join(QLatin1Char(' '));
}

void THeaderLineWords::SaveToIniFile(TIniFile &IniFile, const QString &Section,
                                     const QString &IdentPrefix) const
{
    // Word keys left in the section by an earlier, longer save are not removed here. The count
    // written first keeps the loader from reading them.
    IniFile.WriteInteger(Section, IdentPrefix + QStringLiteral("WordCount"), Count());
    for (int j = 0; j < Count(); ++j)
        FItems[j]->SaveToIniFile(IniFile, Section, IdentPrefix + QStringLiteral("Word") + QString::number(j));
}

void THeaderLineWords::LoadFromIniFile(const TIniFile &IniFile, const QString &Section,
                                       const QString &IdentPrefix)
{
    FItems.clear();
    // Each word has keys of its own in the section: a count above the section's keys is false, and is not
    // followed into millions of empty words.
    const int count = std::min(IniFile.ReadInteger(Section, IdentPrefix + QStringLiteral("WordCount"), 0),
                               int(IniFile.ReadSection(Section).size()));
    // A missing, zero or negative count leaves the list empty.
    for (int j = 0; j < count; ++j)
        Add(THeaderLineWord::CreateFromIniFile(this, IniFile, Section,
                                               IdentPrefix + QStringLiteral("Word") + QString::number(j)));
}

// ---- THeaderLine ----

THeaderLine::THeaderLine(THeaderLines *ALines, THeaderLineControls *AControls)
    : FLines(ALines), FWords(this), FControls(AControls)
{
    if (!FControls) {
        // From here on FControls is never null, which is why the other methods use it without a
        // test. FOwnControls stays empty when the controls belong to a view.
        FOwnControls = std::make_unique<TPlainHeaderLineControls>();
        FControls = FOwnControls.get();
    }
}

void THeaderLine::SetBold(bool Value)
{
    // The flag is cleared before Layout runs, so the view never lays out a bold line with its old
    // double width. Switching bold off leaves the double width alone.
    if (Value)
        FDoubleWidth = false;
    FControls->SetBold(Value);
    Update();
}

void THeaderLine::SetDoubleWidth(bool Value)
{
    // Unlike SetBold, this does not clear the other attribute. A line can therefore be both bold
    // and double width, but only when the double width is set after bold.
    FDoubleWidth = Value;
    Update();
}

void THeaderLine::SetDoubleHeight(bool Value)
{
    FDoubleHeight = Value;
    Update();
}

void THeaderLine::SetInverse(bool Value)
{
    FControls->SetInverse(Value);
    Update();
}

int THeaderLine::GetAttributes() const
{
    // Bold with inverse gives 1 + 8 = 9, double height with double width 2 + 4 = 6.
    return (GetBold() ? 1 : 0) | (GetDoubleHeight() ? 2 : 0) | (GetDoubleWidth() ? 4 : 0) |
           (GetInverse() ? 8 : 0);
}

void THeaderLine::Update()
{
    FControls->Layout(*this);
}

void THeaderLine::Reset()
{
    SetText(QString());
    SetAlignment(TTextAlign::Center);
    SetBold(false);
    SetDoubleWidth(false);
    SetDoubleHeight(false);
    SetInverse(false);
    // The words go last and nothing lays the line out after that, so a caller showing the line has
    // to follow with Update, as the methods of THeaderLines do.
    FWords.Clear();
}

void THeaderLine::Assign(const THeaderLine &Source)
{
    if (&Source == this)
        return;
    SetText(Source.GetText());
    SetAlignment(Source.GetAlignment());
    // Bold has to be copied before double width, because SetBold(true) clears the double width. In
    // the other order a source with both would arrive without its double width.
    SetBold(Source.GetBold());
    SetDoubleWidth(Source.GetDoubleWidth());
    SetDoubleHeight(Source.GetDoubleHeight());
    SetInverse(Source.GetInverse());
    FWords.Assign(Source.FWords);
}

void THeaderLine::Replace(THeaderLine &Line)
{
    if (&Line == this)
        return;
    // This line's values are saved first, since the setters below overwrite them in the controls.
    // Both halves set bold before double width for the same reason as Assign.
    const QString text = GetText();
    const TTextAlign alignment = GetAlignment();
    const bool bold = GetBold();
    const bool doubleWidth = GetDoubleWidth();
    const bool doubleHeight = GetDoubleHeight();
    const bool inverse = GetInverse();

    SetText(Line.GetText());
    SetAlignment(Line.GetAlignment());
    SetBold(Line.GetBold());
    SetDoubleWidth(Line.GetDoubleWidth());
    SetDoubleHeight(Line.GetDoubleHeight());
    SetInverse(Line.GetInverse());

    Line.SetText(text);
    Line.SetAlignment(alignment);
    Line.SetBold(bold);
    Line.SetDoubleWidth(doubleWidth);
    Line.SetDoubleHeight(doubleHeight);
    Line.SetInverse(inverse);

    // The words are exchanged rather than copied, so each word keeps its identity and its kind and
    // only changes its owner.
    FWords.Swap(Line.FWords);
}

void THeaderLine::Activate()
{
    if (!FControls->HasNumber())
        return;
    // An earlier mark is not looked for: two calls turn "3" into "3 > >", and a single Deactivate
    // brings back "3".
    FControls->SetNumberText(FControls->NumberText() + QStringLiteral(" >"));
    FControls->SetNumberBold(true);
}

void THeaderLine::Deactivate()
{
    if (!FControls->HasNumber())
        return;
    FControls->SetNumberText(FControls->NumberText().remove(QStringLiteral(" >")));
    FControls->SetNumberBold(false);
}

std::vector<THeaderLineField> THeaderLine::GetFields() const
{
    std::vector<THeaderLineField> fields;
    for (int i = 0; i < FWords.Count(); ++i) {
        const THeaderLineWord *w = FWords[i];
        // Only neighbouring words are merged. Words of the kinds Street, Street, Building, Street
        // give three fields, so Street counts twice although the line has three street words.
        if (!fields.empty() && fields.back().InformationType == w->InformationType())
            fields.back().Text += QLatin1Char(' ') + w->Text();
        else
            fields.push_back({w->Text(), w->InformationType()});
    }
    return fields;
}

int THeaderLine::GetFieldsCount() const
{
    return static_cast<int>(GetFields().size());
}

int THeaderLine::GetFieldsCount(TInformationType FieldType) const
{
    const auto fields = GetFields();
    return static_cast<int>(
        std::count_if(fields.begin(), fields.end(),
                      [FieldType](const THeaderLineField &f) { return f.InformationType == FieldType; }));
}

int THeaderLine::GetFieldsLength(TInformationType FieldType) const
{
    int length = 0;
    int count = 0;
    for (const THeaderLineField &f : GetFields())
        if (f.InformationType == FieldType) {
            // Each field after the first adds one for the blank between them: "ALFA BETA" and a
            // separate "GAMA" of the same kind give 9 + 1 + 4 = 14.
            length += static_cast<int>(f.Text.size()) + (count > 0 ? 1 : 0);
            ++count;
        }
    return length;
}

QStringList THeaderLine::GetWords(const QString &Text)
{
    QStringList words;
    QString current;
    for (QChar c : Text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Empty pieces are dropped, so runs of blanks and blanks at either end yield no words.
            // A tab is not a separator and stays inside its word.
            if (!current.isEmpty())
                words << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

void THeaderLine::AddField(const QString &FieldText, TInformationType FieldType)
{
    for (const QString &piece : GetWords(FieldText))
        FWords.Add(piece, FieldType);
    // The text is replaced, not extended: anything typed that has not become a word is lost.
    // Afterwards text and words agree, so RefreshWords keeps the kinds just given.
    SetText(FWords.GetText());
}

void THeaderLine::ExtractWords()
{
    // The kinds given to the old words are lost, as are any pointers to those words; RefreshWords
    // avoids this while the text is unchanged.
    FWords.Clear();
    for (const QString &piece : GetWords(GetText()))
        FWords.Add(piece, TInformationType::Unknown);
}

void THeaderLine::RefreshWords()
{
    // Trimming covers only the ends. A double blank inside the text counts as a difference,
    // because the words are joined by single blanks, and the words are then rebuilt without their
    // kinds.
    if (FWords.GetText().trimmed() != GetText().trimmed())
        ExtractWords();
}

bool THeaderLine::ContainsInformationType(TInformationType InformationType) const
{
    for (int i = 0; i < FWords.Count(); ++i)
        if (FWords[i]->InformationType() == InformationType)
            return true;
    return false;
}

bool THeaderLine::FieldIsValid(TInformationType InformationType) const
{
    bool valid = true;
    for (int i = 0; i < FWords.Count(); ++i) {
        const THeaderLineWord *w = FWords[i];
        if (w->InformationType() != InformationType)
            continue;
        if (InformationType == TInformationType::PostalCode) {
            const QString &t = w->Text();
            // "00-950" passes: six characters, a hyphen at index 2, digits "00" and "950". The
            // size is tested first so that t[2] exists.
            valid =
                t.size() == 6 && t[2] == QLatin1Char('-') && AllDigits(t.left(2)) && AllDigits(t.right(3));
        } else {
            valid = true;
        }
    }
    return valid;
}

QString THeaderLine::GetAsString(TInformationType InformationType) const
{
    QStringList texts;
    for (int i = 0; i < FWords.Count(); ++i)
        if (FWords[i]->InformationType() == InformationType)
            texts << FWords[i]->Text();
    return texts.join(QLatin1Char(' '));
}

void THeaderLine::SaveToIniFile(TIniFile &IniFile, const QString &Section, int LineIndex) const
{
    IniFile.WriteString(Section, LineKey(LineIndex, "Text"), GetText());
    IniFile.WriteInteger(Section, LineKey(LineIndex, "Alignment"), static_cast<int>(GetAlignment()));
    IniFile.WriteBool(Section, LineKey(LineIndex, "Bold"), GetBold());
    IniFile.WriteBool(Section, LineKey(LineIndex, "DoubleWidth"), GetDoubleWidth());
    IniFile.WriteBool(Section, LineKey(LineIndex, "DoubleHeight"), GetDoubleHeight());
    IniFile.WriteBool(Section, LineKey(LineIndex, "Inverse"), GetInverse());
    FWords.SaveToIniFile(IniFile, Section, LineKey(LineIndex, ""));
}

void THeaderLine::LoadFromIniFile(const TIniFile &IniFile, const QString &Section, int LineIndex)
{
    SetText(IniFile.ReadString(Section, LineKey(LineIndex, "Text"), GetText()));
    const int alignment =
        IniFile.ReadInteger(Section, LineKey(LineIndex, "Alignment"), static_cast<int>(GetAlignment()));
    // A number outside the enum is ignored and the line keeps its present alignment.
    if (alignment >= 0 && alignment <= static_cast<int>(TTextAlign::Trailing))
        SetAlignment(static_cast<TTextAlign>(alignment));
    // Bold is loaded before double width, since SetBold(true) would clear a double width already
    // read. It also means that a bold line without a DoubleWidth key ends up without double width.
    SetBold(IniFile.ReadBool(Section, LineKey(LineIndex, "Bold"), GetBold()));
    SetDoubleWidth(IniFile.ReadBool(Section, LineKey(LineIndex, "DoubleWidth"), GetDoubleWidth()));
    SetDoubleHeight(IniFile.ReadBool(Section, LineKey(LineIndex, "DoubleHeight"), GetDoubleHeight()));
    SetInverse(IniFile.ReadBool(Section, LineKey(LineIndex, "Inverse"), GetInverse()));
    FWords.LoadFromIniFile(IniFile, Section, LineKey(LineIndex, ""));
}

// ---- THeaderLines ----

THeaderLines::THeaderLines(int ALineLength, float ALineWidth, float ALineHeight, THeaderStep *ADataFrame,
                           THeaderTextStep *ATextFrame, THeaderStep *AContentsFrame)
    : FDataFrame(ADataFrame), FTextFrame(ATextFrame), FContentsFrame(AContentsFrame)
{
    // The steps get the model before its lines exist and before its sizes are set below. SetLines
    // can keep the pointer, but has nothing to read from the model yet.
    if (FDataFrame)
        FDataFrame->SetLines(this);
    if (FContentsFrame)
        FContentsFrame->SetLines(this);
    if (FTextFrame) {
        FTextFrame->SetLines(this);
        for (int i = 0; i < 10; ++i)
            AddLine(FTextFrame->LineControls(i));
    }
    FLineLength = ALineLength;
    FLineWidth = ALineWidth;
    FLineHeight = ALineHeight;
}

std::unique_ptr<THeaderLines> THeaderLines::CreateUnbound(int ALineLength, int Count)
{
    // With no steps bound, Update of such a model reaches only the plain controls of its lines.
    auto lines = std::make_unique<THeaderLines>(ALineLength, 0.0f, 0.0f);
    for (int i = 0; i < Count; ++i)
        lines->AddLine();
    return lines;
}

int THeaderLines::IndexOf(const THeaderLine *Line) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == Line)
            return i;
    // The result for a null pointer or a line of another model as well; the methods that take a
    // line rely on it to leave the contents alone in that case.
    return -1;
}

THeaderLine *THeaderLines::AddLine(THeaderLineControls *AControls)
{
    // The list holds pointers, so lines returned earlier stay valid when it grows.
    FItems.push_back(std::make_unique<THeaderLine>(this, AControls));
    return FItems.back().get();
}

THeaderLine *THeaderLines::GetByEdit(const THeaderLineControls *AEdit) const
{
    if (!AEdit)
        return nullptr;
    for (const auto &line : FItems)
        if (line->Controls() == AEdit)
            return line.get();
    return nullptr;
}

THeaderLine *THeaderLines::GetNext(const THeaderLine *Line) const
{
    const int i = IndexOf(Line);
    // The test for i >= 0 matters: for an unknown line i is -1, and i + 1 would pick the first
    // line.
    return i >= 0 && i + 1 < Count() ? Items(i + 1) : nullptr;
}

THeaderLine *THeaderLines::GetPrior(const THeaderLine *Line) const
{
    const int i = IndexOf(Line);
    return i > 0 ? Items(i - 1) : nullptr;
}

void THeaderLines::Update()
{
    // The lines are laid out before the steps refresh, so UpdateView finds them in their new
    // state.
    for (const auto &line : FItems)
        line->Update();
    // The cast gives all three entries the same pointer type, which the braced list needs.
    for (THeaderStep *step : {FDataFrame, static_cast<THeaderStep *>(FTextFrame), FContentsFrame})
        if (step)
            step->UpdateView();
}

void THeaderLines::Reset()
{
    for (const auto &line : FItems)
        line->Reset();
    Update();
}

void THeaderLines::Validate(bool IgnoreInformationType) const
{
    using T = TInformationType;
    // The rules in this block read the words, the line check further down reads the text. A text
    // edited since the last RefreshWords would be judged by its old words here.
    if (!IgnoreInformationType) {
        // Missing fields are reported before surplus ones, and the form of the postal code before
        // any length. Name, City and Street may be spread over several fields; PostalCode,
        // Building and Flat may not.
        if (GetFieldsCount(T::Name) == 0)
            throw ETaxPayerNameNotPresent(rstrTaxPayerNameNotPresent);
        if (GetFieldsCount(T::PostalCode) == 0)
            throw EPostalCodeNotPresent(rstrPostalCodeNotPresent);
        if (GetFieldsCount(T::City) == 0)
            throw ECityNotPresent(rstrCityNotPresent);
        // Fields are counted line by line, so a postal code split over two lines counts as two
        // even when its words follow each other directly.
        if (GetFieldsCount(T::PostalCode) > 1)
            throw ETooManyPostalCodeFields(rstrTooManyPostalCodeFields);
        if (GetFieldsCount(T::Building) > 1)
            throw ETooManyBuildingFields(rstrTooManyBuildingFields);
        if (GetFieldsCount(T::Flat) > 1)
            throw ETooManyFlatFields(rstrTooManyFlatFields);
        // Only the last postal code word is tested, but a valid last word with another before it
        // makes the field at least 7 long, and the limit of 6 below then rejects it.
        if (!FieldIsValid(T::PostalCode))
            throw EInvalidPostalCode(rstrInvalidPostalCode);

        // The limit applies to the whole header: names of 200 and 60 characters on two lines make
        // 200 + 1 + 60 = 261, above 256. Each call passes its own throwing function so that every
        // kind raises its own exception type.
        auto check = [this](T type, const QString &message, auto raise) {
            const int max = MAX_FIELD_LENGTH[static_cast<int>(type)];
            if (GetFieldsLength(type) > max)
                raise(FormatMessage(message, {QString::number(max)}));
        };
        check(T::Name, rstrTaxPayerNameTooLong, [](const QString &m) { throw ETaxPayerNameTooLong(m); });
        check(T::PostalCode, rstrPostalCodeTooLong, [](const QString &m) { throw EPostalCodeTooLong(m); });
        check(T::City, rstrCityTooLong, [](const QString &m) { throw ECityTooLong(m); });
        check(T::Building, rstrBuildingTooLong, [](const QString &m) { throw EBuildingTooLong(m); });
        check(T::Flat, rstrFlatTooLong, [](const QString &m) { throw EFlatTooLong(m); });
        check(T::PostOffice, rstrPostOfficeTooLong, [](const QString &m) { throw EPostOfficeTooLong(m); });
        check(T::Street, rstrStreetTooLong, [](const QString &m) { throw EStreetTooLong(m); });
        check(T::Other, rstrOtherTooLong, [](const QString &m) { throw EOtherTooLong(m); });
    }

    // Any length other than 64 and 44 falls back to the limits for 42 characters.
    const THeaderDeviceType device = FLineLength == 64   ? EIDERO_80_64
                                     : FLineLength == 44 ? EIDERO_80_44
                                                         : OTHERS_42;
    for (int i = 0; i < Count(); ++i) {
        const THeaderLine *line = Items(i);
        const bool high = line->GetDoubleHeight();
        THeaderFontType font;
        // Bold is tested before double width, so a line that has both is measured as bold.
        if (line->GetInverse()) {
            if (line->GetBold())
                font = high ? INVERSED_HIGHER_BOLD : INVERSED_BOLD;
            else if (line->GetDoubleWidth())
                font = high ? INVERSED_WIDER_HIGHER : INVERSED_WIDER;
            else
                font = high ? INVERSED_HIGHER : INVERSED;
        } else {
            if (line->GetBold())
                font = high ? HIGHER_BOLD : BOLD;
            else if (line->GetDoubleWidth())
                font = high ? WIDER_HIGHER : WIDER;
            else
                font = high ? HIGHER : STANDARD;
        }
        // With line length 42, bold and double height select HIGHER_BOLD and permit 18 characters;
        // with line length 64 the same line may have 29.
        const int max = MAX_LENGTH[device][font];
        const qsizetype length = line->GetText().size();
        if (length > max)
            throw ELineTooLong(FormatMessage(
                rstrLineTooLong, {QString::number(i + 1), QString::number(length), QString::number(max)}));
    }
}

bool THeaderLines::FieldIsValid(TInformationType FieldType) const
{
    // The first line that has the kind decides; later lines are not looked at. Without such a line
    // the answer is false, whereas THeaderLine::FieldIsValid is true for a line lacking the kind.
    for (const auto &line : FItems)
        if (line->ContainsInformationType(FieldType))
            return line->FieldIsValid(FieldType);
    return false;
}

bool THeaderLines::IsSequenceFile(const QString &FileName)
{
    // One line break at the end of the file is allowed, since SplitLines drops it; a second one
    // makes two lines and the answer false.
    const QStringList lines = SplitLines(ReadWholeFile(FileName));
    if (lines.size() != 1)
        return false;
    const QString &line = lines.first();
    // "<ESC>" is matched as five written characters, not as the control byte.
    return line.startsWith(QStringLiteral("<ESC>P")) && line.endsWith(QStringLiteral("<ESC>\\")) &&
           (line.contains(QStringLiteral("#a")) || line.contains(QStringLiteral("!a")));
}

void THeaderLines::ImportFromStrings(const QStringList &Strings)
{
    // Clears every line first, so lines beyond the end of Strings stay empty and no old attributes
    // survive. Strings beyond the number of lines are dropped: of twelve, a header of ten lines
    // takes the first ten.
    Reset();
    const int n = std::min(Count(), static_cast<int>(Strings.size()));
    for (int i = 0; i < n; ++i) {
        Items(i)->SetText(Strings[i]);
        Items(i)->SetAlignment(TTextAlign::Center);
    }
    // Runs after all texts are set; every word starts as Unknown, so an imported header has no
    // fields of a known kind until its words are typed. Text that is too long is accepted here and
    // found by Validate.
    ExtractWords();
    Update();
}

void THeaderLines::ImportFromClipboard()
{
    // The clipboard belongs to QGuiApplication; in a program without a GUI, or before the
    // application object exists, the header is left as it is.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return;
    ImportFromStrings(SplitLines(data->text()));
}

void THeaderLines::ImportFromTextFile(const QString &FileName)
{
    // The file is read before anything is cleared, so a read error leaves the header unchanged.
    QString text = ReadWholeFile(FileName);
    // A byte order mark left at the front would become part of the first line's text and count
    // towards its length.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    ImportFromStrings(SplitLines(text));
}

THeaderLine *THeaderLines::MoveLineUp(THeaderLine *Line)
{
    THeaderLine *target = Line;
    if (THeaderLine *prior = GetPrior(Line)) {
        // The contents are exchanged while both line objects stay in place. The returned line is
        // the one now holding the moved contents, so a caller can follow them; for the first line,
        // or one not in the list, it is Line itself.
        prior->Replace(*Line);
        target = prior;
    }
    Update();
    return target;
}

THeaderLine *THeaderLines::MoveLineDown(THeaderLine *Line)
{
    THeaderLine *target = Line;
    if (THeaderLine *next = GetNext(Line)) {
        next->Replace(*Line);
        target = next;
    }
    Update();
    return target;
}

void THeaderLines::InsertLine(THeaderLine *Line)
{
    const int at = IndexOf(Line);
    if (at >= 0) {
        // Copies from the bottom up, so each line is read before it is overwritten. Inserting at B
        // in A, B, C, D gives A, empty, B, C; from the top down, B would be repeated in all lines
        // below.
        for (int i = Count() - 1; i > at; --i)
            Items(i)->Assign(*Items(i - 1));
        Line->Reset();
    }
    Update();
}

void THeaderLines::DeleteLine(THeaderLine *Line)
{
    const int at = IndexOf(Line);
    if (at >= 0) {
        // Copies from the top down, the opposite of InsertLine: deleting B from A, B, C, D gives
        // A, C, D and an emptied last line. The number of lines does not change.
        for (int i = at; i < Count() - 1; ++i)
            Items(i)->Assign(*Items(i + 1));
        Items(Count() - 1)->Reset();
    }
    Update();
}

void THeaderLines::ClearLine(THeaderLine *Line)
{
    if (IndexOf(Line) >= 0)
        Line->Reset();
    Update();
}

void THeaderLines::DeactivateAllLines()
{
    for (const auto &line : FItems)
        line->Deactivate();
}

int THeaderLines::GetFieldsCount(TInformationType FieldType) const
{
    int count = 0;
    for (const auto &line : FItems)
        count += line->GetFieldsCount(FieldType);
    return count;
}

int THeaderLines::GetFieldsLength(TInformationType FieldType) const
{
    int length = 0;
    int count = 0;
    for (const auto &line : FItems) {
        const int l = line->GetFieldsLength(FieldType);
        // Lines without this kind are skipped so that they add no joining blank.
        if (l == 0)
            continue;
        length += l + (count > 0 ? 1 : 0);
        ++count;
    }
    return length;
}

void THeaderLines::ExtractWords()
{
    for (const auto &line : FItems)
        line->ExtractWords();
}

void THeaderLines::RefreshWords()
{
    for (const auto &line : FItems)
        line->RefreshWords();
}

bool THeaderLines::ContainsInformationType(TInformationType InformationType) const
{
    return std::any_of(FItems.begin(), FItems.end(), [InformationType](const auto &line) {
        return line->ContainsInformationType(InformationType);
    });
}

QString THeaderLines::GetAsString(TInformationType InformationType) const
{
    QStringList texts;
    for (const auto &line : FItems)
        if (line->ContainsInformationType(InformationType))
            texts << line->GetAsString(InformationType);
    return texts.join(QLatin1Char(' '));
}

bool THeaderLines::GetPrepared() const
{
    // A text made only of blanks also counts, as it is not trimmed.
    return std::any_of(FItems.begin(), FItems.end(),
                       [](const auto &line) { return !line->GetText().isEmpty(); });
}

bool THeaderLines::GetCompleted() const
{
    // Tests only that the kinds occur among the words; their number, form and length are left to
    // Validate.
    return ContainsInformationType(TInformationType::Name) &&
           ContainsInformationType(TInformationType::City) &&
           ContainsInformationType(TInformationType::PostalCode);
}

void THeaderLines::SaveToIniFile(TIniFile &IniFile, const QString &Section) const
{
    IniFile.BeginUpdate();
    // EndUpdate has to match BeginUpdate also when a write throws; the exception is passed on
    // afterwards.
    try {
        for (int i = 0; i < Count(); ++i)
            Items(i)->SaveToIniFile(IniFile, Section, i);
    } catch (...) {
        IniFile.EndUpdate();
        throw;
    }
    IniFile.EndUpdate();
}

void THeaderLines::LoadFromIniFile(const TIniFile &IniFile, const QString &Section)
{
    // The number of lines is not stored: the model's own lines decide how many are read, and lines
    // without keys keep their values but lose their words.
    for (int i = 0; i < Count(); ++i)
        Items(i)->LoadFromIniFile(IniFile, Section, i);
}
