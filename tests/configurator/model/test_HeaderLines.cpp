/*
 * Exercises a receipt header of ten lines, where each line holds a text, an alignment, font
 * attributes and a list of words with their kinds. Text and words are separate data: setting the
 * text leaves the words alone until they are refreshed, and both are saved and loaded on their
 * own. Builders supply a valid header and a numbered one, and a textual description of each line
 * lets whole headers be compared before and after an edit, an import or a round trip through an
 * INI file. Validation looks at the kinds of the words first and at the line lengths last, and
 * reports the first broken rule as an exception.
 */
#include "Common.IniFile.h"
#include "Common.h"
#include "FiscalPrinter.TextHeader.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using T = TInformationType;

namespace {

// One line as text: its text, alignment, attribute sum and words with their kinds, e.g.
// "Firma ABC|C|1|1:Firma 1:ABC".
QString Describe(const THeaderLine &line)
{
    // Indexed by the enum value, so the letters must keep the order of TTextAlign: 0 is C, 1 is L,
    // 2 is R.
    const char align[] = {'C', 'L', 'R'};
    QString s = line.GetText() + QLatin1Char('|') +
                QLatin1Char(align[static_cast<int>(line.GetAlignment())]) + QLatin1Char('|') +
                QString::number(line.GetAttributes()) + QLatin1Char('|');
    // Taken from the word list and not from the text, so a line whose words lag behind its text
    // can be recognised.
    QStringList words;
    for (int i = 0; i < line.Words().Count(); ++i)
        words << QString::number(static_cast<int>(line.Words()[i]->InformationType())) + QLatin1Char(':') +
                     line.Words()[i]->Text();
    return s + words.join(QLatin1Char(' '));
}

// Comparing the lists covers order, number and content of the lines in one step.
QStringList DescribeAll(const THeaderLines &lines)
{
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i)
        out << Describe(*lines[i]);
    return out;
}

// A header that passes every check: name, street and building, postal code and city.
std::unique_ptr<THeaderLines> ValidHeader(int lineLength = 42)
{
    auto h = THeaderLines::CreateUnbound(lineLength);
    h->Items(0)->AddField(QStringLiteral("Firma Handlowa"), T::Name);
    h->Items(1)->AddField(QStringLiteral("ul. Długa"), T::Street);
    h->Items(1)->AddField(QStringLiteral("5"), T::Building);
    h->Items(1)->AddField(QStringLiteral("7"), T::Flat);
    h->Items(2)->AddField(QStringLiteral("00-950"), T::PostalCode);
    h->Items(2)->AddField(QStringLiteral("Warszawa"), T::City);
    return h;
}

// Ten lines "L1 w1" .. "L10 w10" with an attribute per line so a moved line can be told by all its parts.
std::unique_ptr<THeaderLines> NumberedHeader()
{
    auto h = THeaderLines::CreateUnbound(42);
    for (int i = 0; i < 10; ++i) {
        THeaderLine *l = h->Items(i);
        l->AddField(QStringLiteral("L%1").arg(i + 1), T::Name);
        // Kinds run from 0 to 8 and then start again, so the tenth line has kind 0 again.
        // Alignment repeats every three lines, double height every two and inverse every four.
        l->AddField(QStringLiteral("w%1").arg(i + 1), InformationTypeOf(i % 9));
        l->SetAlignment(static_cast<TTextAlign>(i % 3));
        l->SetDoubleHeight(i % 2 == 1);
        l->SetInverse(i % 4 == 3);
    }
    return h;
}

// Wraps the call for the throw assertions. The header is held by reference and must outlive the
// returned function.
std::function<void()> Validating(const THeaderLines &h, bool ignore = false)
{
    return [&h, ignore] { h.Validate(ignore); };
}

// Turns the outcome of a validation into text: the message of the exception, or an empty string
// when the header is accepted.
QString FailureOf(const THeaderLines &h, bool ignore = false)
{
    try {
        h.Validate(ignore);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(HeaderLineFields, RunsOfOneKindFormFields)
{
    auto h = THeaderLines::CreateUnbound(42, 1);
    THeaderLine &line = *h->Items(0);
    // The double blank and the line break both separate words, so the text comes out with single
    // blanks and the call adds three words of one kind.
    line.AddField(QStringLiteral("Jan  Kowalski\r\nsp.j."), T::Name);
    line.AddField(QStringLiteral("i"), T::Unknown);
    line.AddField(QStringLiteral("Syn"), T::Name);
    line.AddField(QStringLiteral("Nowak"), T::Name);

    EXPECT_EQ(line.GetText(), QStringLiteral("Jan Kowalski sp.j. i Syn Nowak"));
    // Fields are runs of neighbouring words of one kind, not calls of AddField: "Syn" and "Nowak"
    // were added separately yet form one field, while the untyped "i" cuts the name in two.
    const std::vector<THeaderLineField> expected = {
        {QStringLiteral("Jan Kowalski sp.j."), T::Name},
        {QStringLiteral("i"), T::Unknown},
        {QStringLiteral("Syn Nowak"), T::Name},
    };
    EXPECT_EQ(line.GetFields(), expected);
    EXPECT_EQ(line.GetFieldsCount(), 3);
    EXPECT_EQ(line.GetFieldsCount(T::Name), 2);
    EXPECT_EQ(line.GetFieldsCount(T::City), 0);
    // 18 + 9 + one blank between the two name fields.
    EXPECT_EQ(line.GetFieldsLength(T::Name), 28);
    EXPECT_EQ(line.GetFieldsLength(T::City), 0);
    EXPECT_EQ(line.GetAsString(T::Name), QStringLiteral("Jan Kowalski sp.j. Syn Nowak"));

    // Over lines the non-empty lengths are joined by one blank each.
    h = ValidHeader();
    h->Items(4)->AddField(QStringLiteral("Oddział"), T::Name);
    EXPECT_EQ(h->GetFieldsCount(T::Name), 2);
    // Two fields on different lines count like two on one line: 14 for the first, one blank, 7 for
    // the second. This equals the length of the joined string below.
    EXPECT_EQ(h->GetFieldsLength(T::Name), 14 + 1 + 7);
    EXPECT_EQ(h->GetAsString(T::Name), QStringLiteral("Firma Handlowa Oddział"));
    // A kind that isn't there gives 0, with no blanks counted for the lines without it.
    EXPECT_EQ(h->GetFieldsLength(T::Other), 0);
}

TEST(HeaderLineFields, WordsFollowTheTextOnlyWhenItChanged)
{
    auto h = ValidHeader();
    THeaderLine &line = *h->Items(2);
    // SetText alone doesn't touch the words. The refresh splits the new text and compares it with
    // the words held; different spacing gives the same list, so the kinds survive.
    line.SetText(QStringLiteral("  00-950 Warszawa "));
    line.RefreshWords(); // the same words: kinds kept
    EXPECT_EQ(Describe(line), QStringLiteral("  00-950 Warszawa |C|0|2:00-950 3:Warszawa"));

    // One added word replaces the whole list, and even the unchanged words fall back to kind 0.
    line.SetText(QStringLiteral("00-950 Warszawa Wola"));
    line.RefreshWords();
    EXPECT_EQ(Describe(line), QStringLiteral("00-950 Warszawa Wola|C|0|0:00-950 0:Warszawa 0:Wola"));

    EXPECT_EQ(THeaderLine::GetWords(QStringLiteral(" a\r\nb  c\n")), (QStringList{"a", "b", "c"}));
}

TEST(HeaderLineAttributes, BoldClearsDoubleWidthAndResetClearsAll)
{
    auto h = THeaderLines::CreateUnbound(42, 1);
    THeaderLine &line = *h->Items(0);
    line.SetDoubleWidth(true);
    // The rule works in one direction: switching bold on clears double width, but switching double
    // width on leaves bold alone. Code that wants both must set bold first.
    line.SetBold(true);
    EXPECT_FALSE(line.GetDoubleWidth());
    line.SetDoubleWidth(true); // set after bold, both stay
    line.SetInverse(true);
    line.SetDoubleHeight(true);
    // The four attributes are separate bits, and 15 is their sum when all are set.
    EXPECT_EQ(line.GetAttributes(), 15);
    line.SetBold(false);
    EXPECT_TRUE(line.GetDoubleWidth());

    line.AddField(QStringLiteral("x"), T::Other);
    line.SetAlignment(TTextAlign::Trailing);
    // Reset takes away text, words, alignment and attributes together.
    line.Reset();
    EXPECT_EQ(Describe(line), QStringLiteral("|C|0|"));
}

TEST(HeaderLineNumbers, ActiveMarkOnlyOnTheLabel)
{
    TPlainHeaderLineControls numbered(QStringLiteral("3"));
    THeaderLines h(42, 0, 0);
    // Controls are optional for a line: this one gets a number label, the next has none.
    THeaderLine *line = h.AddLine(&numbered);
    THeaderLine *plain = h.AddLine();

    // Activation doesn't look whether the line is active already: a second call adds a second
    // mark, giving "3 > >". Deactivating removes both marks and the bold face.
    h.ActivateLine(line);
    h.ActivateLine(line);
    EXPECT_EQ(numbered.NumberText(), QStringLiteral("3 > >"));
    EXPECT_TRUE(numbered.NumberBold());
    h.ActivateLine(plain); // no label: nothing happens
    h.DeactivateAllLines();
    EXPECT_EQ(numbered.NumberText(), QStringLiteral("3"));
    EXPECT_FALSE(numbered.NumberBold());
    EXPECT_EQ(h.GetByEdit(&numbered), line);
    // A null edit finds nothing, even though the header has a line that was added without
    // controls.
    EXPECT_EQ(h.GetByEdit(nullptr), nullptr);
}

TEST(HeaderLinesSteps, TextStepLendsItsTenLinesAndEveryStepIsRedrawn)
{
    // Stands in for a wizard page. It records the header it is given, logs each redraw under its
    // name and owns ten sets of controls, one for each line.
    struct Step : THeaderTextStep {
        Step(QStringList &log, const char *name) : log(log), name(name) {}
        void SetLines(THeaderLines *Lines) override { lines = Lines; }
        void UpdateView() override { log << name; }
        THeaderLineControls *LineControls(int Index) override { return &controls[Index]; }
        // A reference, so that the three steps write into one log and their order can be compared.
        QStringList &log;
        QString name;
        THeaderLines *lines = nullptr;
        TPlainHeaderLineControls controls[10];
    };
    QStringList log;
    // Declared before the header, which works with pointers to them; they are therefore destroyed
    // after it.
    Step data(log, "data"), text(log, "text"), contents(log, "contents");
    THeaderLines h(64, 300, 20, &data, &text, &contents);
    EXPECT_EQ(data.lines, &h);
    EXPECT_EQ(text.lines, &h);
    EXPECT_EQ(contents.lines, &h);
    ASSERT_EQ(h.Count(), 10);
    EXPECT_EQ(h.LineLength(), 64);

    h.Items(6)->SetText(QStringLiteral("siódma"));
    EXPECT_EQ(text.controls[6].Text(), QStringLiteral("siódma"));
    // The text lives in the control and has no second copy in the line, so typed input is seen
    // without any notification.
    text.controls[6].SetText(QStringLiteral("wpisana")); // typed into the edit: the model reads the edit
    EXPECT_EQ(h.Items(6)->GetText(), QStringLiteral("wpisana"));
    EXPECT_EQ(h.GetByEdit(&text.controls[6]), h.Items(6));

    // Forgets redraws logged so far, leaving those caused by Update.
    log.clear();
    h.Update();
    EXPECT_EQ(log, (QStringList{"data", "text", "contents"}));
}

TEST(HeaderLinesEditing, InsertDeleteClearShiftWholeLines)
{
    auto original = NumberedHeader();
    const QStringList before = DescribeAll(*original);
    const QString empty = QStringLiteral("|C|0|");

    auto h = NumberedHeader();
    // The new line takes the index of the given one. Lines from there on move down, and since the
    // number of lines stays at ten, the last one drops out.
    h->InsertLine(h->Items(2));
    QStringList expected = before;
    expected.insert(2, empty);
    expected.removeLast(); // the former line 10 is lost
    EXPECT_EQ(DescribeAll(*h), expected);

    h = NumberedHeader();
    // The reverse of inserting: the lines below move up and an empty one fills the end.
    h->DeleteLine(h->Items(2));
    expected = before;
    expected.removeAt(2);
    expected.append(empty);
    EXPECT_EQ(DescribeAll(*h), expected);

    h = NumberedHeader();
    // Nothing follows the last line, so deleting it only empties it.
    h->DeleteLine(h->Items(9));
    expected = before;
    expected[9] = empty;
    EXPECT_EQ(DescribeAll(*h), expected);

    h = NumberedHeader();
    // Clearing shifts nothing; the neighbours keep their places.
    h->ClearLine(h->Items(4));
    expected = before;
    expected[4] = empty;
    EXPECT_EQ(DescribeAll(*h), expected);
}

TEST(HeaderLinesEditing, MovesExchangeNeighboursAndStopAtTheEnds)
{
    const QStringList before = DescribeAll(*NumberedHeader());
    auto h = NumberedHeader();

    // The line objects stay where they are and exchange their contents. The returned pointer is
    // the object that now holds the moved content, which a caller needs in order to follow it.
    THeaderLine *moved = h->MoveLineUp(h->Items(4));
    EXPECT_EQ(moved, h->Items(3));
    QStringList expected = before;
    expected.swapItemsAt(3, 4);
    EXPECT_EQ(DescribeAll(*h), expected);

    // Moving the returned line back restores the first state, so nothing is lost in the exchange.
    moved = h->MoveLineDown(moved);
    EXPECT_EQ(moved, h->Items(4));
    EXPECT_EQ(DescribeAll(*h), before);

    // At either end the same line is returned and the contents stay as they were.
    EXPECT_EQ(h->MoveLineUp(h->Items(0)), h->Items(0));
    EXPECT_EQ(h->MoveLineDown(h->Items(9)), h->Items(9));
    EXPECT_EQ(DescribeAll(*h), before);

    // The exchanged words belong to the line that holds them now.
    EXPECT_EQ(h->MoveLineUp(h->Items(1))->Words()[0]->Words()->Line(), h->Items(0));
    // Tested on both lines, because the exchange has to renew the back reference on each side.
    EXPECT_EQ(h->Items(1)->Words()[0]->Words()->Line(), h->Items(1));
}

TEST(HeaderLinesState, PreparedAndCompleted)
{
    auto h = THeaderLines::CreateUnbound(42);
    EXPECT_FALSE(h->GetPrepared());
    EXPECT_FALSE(h->GetCompleted());
    // Text in any line is enough to count as prepared, even in the last one and without a single
    // typed word.
    h->Items(9)->SetText(QStringLiteral("x"));
    EXPECT_TRUE(h->GetPrepared());

    h = ValidHeader();
    EXPECT_TRUE(h->GetCompleted());
    // Only the kind changes, not the text. Completed depends on the kinds of the words, while
    // prepared doesn't.
    h->Items(2)->Words()[0]->SetInformationType(T::Other); // the postal code loses its kind
    EXPECT_FALSE(h->GetCompleted());
    EXPECT_TRUE(h->GetPrepared());
}

TEST(HeaderLinesValidation, EachRuleWithItsMessage)
{
    // Each case breaks a valid header in one way and names the message it must cause; rows with an
    // empty message must pass. The postal code rows show that signs and letters aren't taken for
    // digits and that the hyphen is required.
    struct Case {
        const char *name;
        std::function<void(THeaderLines &)> change;
        const char *message; // empty: valid
    } cases[] = {
        {"valid", [](THeaderLines &) {}, ""},
        {"no name", [](THeaderLines &h) { h.Items(0)->Reset(); }, "Brak nazwy podatnika"},
        {"no postal code", [](THeaderLines &h) { h.Items(2)->Words()[0]->SetInformationType(T::Unknown); },
         "Brak kodu pocztowego"},
        {"no city", [](THeaderLines &h) { h.Items(2)->Words()[1]->SetInformationType(T::Other); },
         "Brak nazwy miejscowości"},
        {"postal code over two lines",
         [](THeaderLines &h) {
             // Both parts together look like a code, but a run ends with its line, so this counts
             // as two postal code fields.
             h.Items(2)->Reset();
             h.Items(2)->AddField(QStringLiteral("00-"), T::PostalCode);
             h.Items(3)->AddField(QStringLiteral("950"), T::PostalCode);
             h.Items(3)->AddField(QStringLiteral("Warszawa"), T::City);
         },
         "Kod pocztowy może wystąpić tylko raz"},
        {"two building fields",
         [](THeaderLines &h) { h.Items(4)->AddField(QStringLiteral("6"), T::Building); },
         "Numer budynku może wystąpić tylko raz"},
        {"building split by another kind",
         [](THeaderLines &h) {
             // Building words separated by other kinds form two fields even within one line.
             h.Items(1)->AddField(QStringLiteral("a"), T::Unknown);
             h.Items(1)->AddField(QStringLiteral("b"), T::Building);
         },
         "Numer budynku może wystąpić tylko raz"},
        {"two flat fields", [](THeaderLines &h) { h.Items(4)->AddField(QStringLiteral("8"), T::Flat); },
         "Numer lokalu może wystąpić tylko raz"},
        {"name on two lines is allowed",
         [](THeaderLines &h) { h.Items(4)->AddField(QStringLiteral("Oddział"), T::Name); }, ""},
        {"postal code 12345",
         [](THeaderLines &h) { h.Items(2)->Words()[0]->SetText(QStringLiteral("12345")); },
         "Nieprawidłowy kod pocztowy (powinien mieć format NN-NNN)"},
        {"postal code 12-34",
         [](THeaderLines &h) { h.Items(2)->Words()[0]->SetText(QStringLiteral("12-34")); },
         "Nieprawidłowy kod pocztowy (powinien mieć format NN-NNN)"},
        {"postal code AB-CDE",
         [](THeaderLines &h) { h.Items(2)->Words()[0]->SetText(QStringLiteral("AB-CDE")); },
         "Nieprawidłowy kod pocztowy (powinien mieć format NN-NNN)"},
        {"postal code +1-234",
         [](THeaderLines &h) { h.Items(2)->Words()[0]->SetText(QStringLiteral("+1-234")); },
         "Nieprawidłowy kod pocztowy (powinien mieć format NN-NNN)"},
        {"postal code as the words 12 and 345",
         [](THeaderLines &h) {
             // Six characters with the blank, so the length is in order; the last word, 345, fails
             // the format.
             h.Items(2)->Reset();
             h.Items(2)->AddField(QStringLiteral("12 345"), T::PostalCode);
             h.Items(2)->AddField(QStringLiteral("Warszawa"), T::City);
         },
         "Nieprawidłowy kod pocztowy (powinien mieć format NN-NNN)"},
        {"two codes in one run: only the last word is checked, the length is not",
         [](THeaderLines &h) {
             // The last word, 67-890, has the right format, so it is the length that fails: 2 + 1
             // + 6 = 9 characters against 6.
             h.Items(2)->Reset();
             h.Items(2)->AddField(QStringLiteral("ab 67-890"), T::PostalCode);
             h.Items(2)->AddField(QStringLiteral("Warszawa"), T::City);
         },
         "Zbyt długi kod pocztowy (maksymalna długość to 6 znaków)"},
        {"name of 256 characters over four lines",
         [](THeaderLines &h) {
             // Exactly at the limit: 3 x 63 + 64 = 253 characters and 3 joining blanks make 256.
             h.Items(0)->Reset();
             h.Items(0)->AddField(QString(63, 'n'), T::Name);
             for (int i : {4, 5})
                 h.Items(i)->AddField(QString(63, 'm'), T::Name);
             h.Items(6)->AddField(QString(64, 'o'), T::Name);
         },
         ""},
        {"name of 257 characters over five lines",
         [](THeaderLines &h) {
             // One over the limit: 4 x 63 + 1 = 253 characters and 4 joining blanks make 257.
             h.Items(0)->Reset();
             for (int i : {0, 4, 5, 6})
                 h.Items(i)->AddField(QString(63, 'n'), T::Name);
             h.Items(7)->AddField(QStringLiteral("x"), T::Name);
         },
         "Zbyt długa nazwa podatnika (maksymalna długość to 256 znaków)"},
        {"city of 71 characters", [](THeaderLines &h) { h.Items(5)->AddField(QString(70, 'c'), T::City); },
         "Zbyt długa nazwa miejscowości (maksymalna długość to 70 znaków)"},
        {"building of 16 characters",
         [](THeaderLines &h) { h.Items(1)->Words()[2]->SetText(QString(16, '1')); },
         "Zbyt długi numer budynku (maksymalna długość to 15 znaków)"},
        {"flat of 16 characters", [](THeaderLines &h) { h.Items(1)->Words()[3]->SetText(QString(16, '2')); },
         "Zbyt długi numer lokalu (maksymalna długość to 15 znaków)"},
        {"post office of 71 characters",
         [](THeaderLines &h) {
             // 35 + 1 + 35 = 71: neither line is too long by itself, the blank between them
             // counts.
             h.Items(5)->AddField(QString(35, 'p'), T::PostOffice);
             h.Items(6)->AddField(QString(35, 'q'), T::PostOffice);
         },
         "Zbyt długa nazwa poczty (maksymalna długość to 70 znaków)"},
        {"street of 71 characters",
         [](THeaderLines &h) { h.Items(5)->AddField(QString(61, 's'), T::Street); },
         "Zbyt długa nazwa ulicy (maksymalna długość to 70 znaków)"},
        {"kinds are checked before line lengths",
         [](THeaderLines &h) {
             // Two rules are broken at once, a missing name and a line of 80 characters; the
             // missing name must win.
             h.Items(0)->Reset();
             h.Items(5)->SetText(QString(80, 'x'));
         },
         "Brak nazwy podatnika"},
    };
    for (const Case &c : cases) {
        // A width of 64 lets the long names above reach the field limits without breaking the line
        // limit first.
        auto h = ValidHeader(64);
        c.change(*h);
        EXPECT_EQ(FailureOf(*h), QString::fromUtf8(c.message)) << c.name;
    }

    // The right class too, for a few.
    auto h = ValidHeader();
    h->Items(0)->Reset();
    EXPECT_THROW(Validating(*h)(), ETaxPayerNameNotPresent);
    // With the flag set, the missing name is passed over; line lengths are still checked, as the
    // next test shows.
    EXPECT_NO_THROW(Validating(*h, true)());
    h = ValidHeader();
    h->Items(1)->Words()[2]->SetText(QString(16, '1'));
    EXPECT_THROW(Validating(*h)(), EBuildingTooLong);
}

TEST(HeaderLinesValidation, LineLengthByPrinterAndFont)
{
    // Each row gives a printer width, a font combination and the longest text accepted for them.
    // With 42 columns the limit runs from 42 for plain text down to 11 when double width, double
    // height and inverse are combined.
    struct Case {
        int lineLength;
        bool bold, doubleWidth, doubleHeight, inverse;
        int max;
    } cases[] = {
        {42, false, false, false, false, 42}, {42, false, true, true, true, 11},
        {42, true, true, false, false, 20},   {42, false, true, false, false, 19},
        {42, true, false, false, true, 18},   {42, true, false, true, true, 17},
        {42, false, false, true, true, 41},   {57, false, false, false, false, 42},
        {64, false, false, true, false, 62},  {64, false, false, true, true, 63},
        {64, true, false, true, false, 29},   {64, false, true, true, false, 29},
        {44, false, false, false, true, 43},  {44, false, true, false, true, 19},
        {44, true, false, true, true, 18},
    };
    for (const Case &c : cases) {
        const QString where = QStringLiteral("%1 %2%3%4%5 max %6")
                                  .arg(c.lineLength)
                                  .arg(c.bold)
                                  .arg(c.doubleWidth)
                                  .arg(c.doubleHeight)
                                  .arg(c.inverse)
                                  .arg(c.max);
        auto h = THeaderLines::CreateUnbound(c.lineLength);
        THeaderLine *line = h->Items(6);
        // Bold has to come before double width: the other way round it would clear it, and the
        // rows that combine them would test bold alone.
        line->SetBold(c.bold);
        line->SetDoubleWidth(c.doubleWidth);
        line->SetDoubleHeight(c.doubleHeight);
        line->SetInverse(c.inverse);
        // A letter that needs two bytes in UTF-8, so a limit counted in bytes would fail already
        // at this length.
        line->SetText(QString(c.max, QChar(0x0105)));
        EXPECT_EQ(FailureOf(*h, true), QString()) << where.toStdString();
        // The character that goes over the limit is a blank at the end, so trailing blanks count
        // and aren't trimmed.
        line->SetText(line->GetText() + QLatin1Char(' '));
        // Both numbers appear in the message: the actual length, one more than allowed, and the
        // limit itself.
        const QString expected =
            QStringLiteral("Linia 7 jest zbyt długa (długość: %1, maksymalnie: %2).\r\n\r\n"
                           "Aby podzielić tekst i przenieść go do nowej linii, umieść\r\n"
                           "kursor w miejscu podziału i naciśnij Enter.\r\n\r\n"
                           "Aby połączyć tekst dwóch linii w jedną, umieść kursor\r\n"
                           "na końcu pierwszej linii i naciśnij Delete lub na początku\r\n"
                           "drugiej linii i naciśnij Backspace.")
                .arg(c.max + 1)
                .arg(c.max);
        EXPECT_EQ(FailureOf(*h, true), expected) << where.toStdString();
        EXPECT_THROW(Validating(*h, true)(), ELineTooLong);
    }
}

TEST(HeaderLinesImport, StringsFillTheLinesCentredWithUntypedWords)
{
    // Starts from filled lines with mixed alignments and attributes, so anything the import fails
    // to reset shows up.
    auto h = NumberedHeader();
    QStringList strings;
    // Two more strings than there are lines; the last two are dropped without an error.
    for (int i = 1; i <= 12; ++i)
        strings << QStringLiteral("wiersz %1").arg(i);
    h->ImportFromStrings(strings);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Describe(*h->Items(i)), QStringLiteral("wiersz %1|C|0|0:wiersz 0:%1").arg(i + 1));

    // A shorter list empties the remaining lines instead of leaving their old content.
    h->ImportFromStrings({QStringLiteral("jeden")});
    EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("jeden|C|0|0:jeden"));
    EXPECT_EQ(Describe(*h->Items(1)), QStringLiteral("|C|0|"));
}

TEST(HeaderLinesImport, TextFileAndClipboard)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("naglowek.txt"));
    testsupport::writeFile(file, QByteArray("\xEF\xBB\xBFZażółć gęślą\r\n\r\njaźń\n"));
    auto h = NumberedHeader();
    h->ImportFromTextFile(file);
    EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("Zażółć gęślą|C|0|0:Zażółć 0:gęślą"));
    EXPECT_EQ(Describe(*h->Items(1)), QStringLiteral("|C|0|"));
    EXPECT_EQ(Describe(*h->Items(2)), QStringLiteral("jaźń|C|0|0:jaźń"));
    EXPECT_EQ(Describe(*h->Items(3)), QStringLiteral("|C|0|"));

    // A file that can't be opened raises an error before the header is changed: the first line
    // still has the text imported earlier.
    EXPECT_THROW(h->ImportFromTextFile(dir.filePath(QStringLiteral("brak.txt"))), EFOpenError);
    EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("Zażółć gęślą|C|0|0:Zażółć 0:gęślą"));

    QGuiApplication::clipboard()->setText(QStringLiteral("Pierwsza\nDruga linia"));
    h->ImportFromClipboard();
    EXPECT_EQ(Describe(*h->Items(1)), QStringLiteral("Druga linia|C|0|0:Druga 0:linia"));
    // An empty clipboard differs from an empty text: the header isn't cleared, and the first line
    // keeps its imported words.
    QGuiApplication::clipboard()->clear();
    h->ImportFromClipboard(); // no text: nothing happens
    EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("Pierwsza|C|0|0:Pierwsza"));
}

TEST(HeaderLinesImport, SequenceFileIsRecognised)
{
    // The file has to consist of a single sequence, from its opening to its terminator. A line
    // break after it is tolerated, but further text, a second sequence, a missing end or another
    // command letter makes it an ordinary text.
    struct Case {
        const char *content;
        bool sequence;
    } cases[] = {
        {"<ESC>P1;1#a1/0/1/x<CR>3F<ESC>\\", true},
        {"<ESC>P9;0;0;0;0;0;0;0;0;1!a1/0/1/x<CR>3F<ESC>\\\r\n", true},
        {"<ESC>P1;1#a1/0/1/x<CR>3F<ESC>\\\r\n<ESC>P1;1#a1/0/1/x<CR>3F<ESC>\\", false},
        {"<ESC>P1;1#a1/0/1/x<CR>3F<ESC>\\\r\nmore", false},
        {"<ESC>P1;1#b1/0/1/x<CR>3F<ESC>\\", false},
        {"<ESC>P1;1#a1/0/1/x<CR>3F", false},
        {"P1;1#a1/0/1/x<CR>3F<ESC>\\", false},
        {"Firma Handlowa", false},
        {"", false},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plik.txt"));
    for (const Case &c : cases) {
        testsupport::writeFile(file, QByteArray(c.content));
        EXPECT_EQ(THeaderLines::IsSequenceFile(file), c.sequence) << c.content;
    }
    // A missing file is an error and not a "no", so callers have to expect an exception.
    EXPECT_THROW(THeaderLines::IsSequenceFile(dir.filePath(QStringLiteral("brak.txt"))), EFOpenError);
}

TEST(HeaderLinesIni, SavedHeaderLoadsBackWithItsKeys)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("dane.ini"));
    auto saved = NumberedHeader();
    // Differs on purpose from the words L1 and w1, so the keys below can show that text and words
    // are stored independently.
    saved->Items(0)->SetText(QStringLiteral("Łódź, tekst inny niż słowa"));
    saved->Items(5)->SetBold(true);
    saved->Items(5)->SetDoubleWidth(true); // bold and double width together
    {
        // The inner scope ends the writing object before the file is opened again, so the second
        // one reads what was really stored.
        TIniFile ini(fileName);
        saved->SaveToIniFile(ini, QStringLiteral("Header"));
    }
    TIniFile ini(fileName);
    const QString s = QStringLiteral("Header");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine0Text", ""), QStringLiteral("Łódź, tekst inny niż słowa"));
    EXPECT_EQ(ini.ReadString(s, "HeaderLine1Alignment", ""), "1");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine5Bold", ""), "1");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine5DoubleWidth", ""), "1");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine5Inverse", ""), "0");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine3DoubleHeight", ""), "1");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine0WordCount", ""), "2");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine0Word0Text", ""), "L1");
    EXPECT_EQ(ini.ReadString(s, "HeaderLine0Word0Type", ""), "1");
    // Index 7 gives the second word the kind 7 mod 9 = 7.
    EXPECT_EQ(ini.ReadString(s, "HeaderLine7Word1Type", ""), "7");
    // Seven keys for each line (text, alignment, four attributes and word count) make 70. Two
    // words in each of ten lines with a text and a type add 40, so the section holds 110.
    EXPECT_EQ(ini.ReadSection(s).size(), 10 * 7 + 2 * 10 * 2);

    auto loaded = THeaderLines::CreateUnbound(42);
    loaded->LoadFromIniFile(ini, s);
    EXPECT_EQ(DescribeAll(*loaded), DescribeAll(*saved));
}

TEST(HeaderLinesIni, AFalseWordCountReadsNoMoreWordsThanTheSectionHoldsKeys)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("falszywy.ini"));
    // The count claims two thousand million words, while the section holds three keys.
    testsupport::writeFile(fileName, "[S]\r\nPWordCount=2000000000\r\nPWord0Text=a\r\nPWord0Type=3\r\n");
    THeaderLineWords words;
    words.LoadFromIniFile(TIniFile(fileName), QStringLiteral("S"), QStringLiteral("P"));
    // The number of keys caps the loop at three rounds, so a damaged count can't fill the memory.
    // Only the first word has keys of its own.
    ASSERT_EQ(words.Count(), 3);
    EXPECT_EQ(words[0]->Text(), QStringLiteral("a"));
    EXPECT_EQ(words[0]->InformationType(), TInformationType(3));
}

TEST(HeaderLinesIni, MissingWordKeysLeaveNoWordsAndBadKindsBecomeUnknown)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("stary.ini"));
    testsupport::writeFile(fileName,
                           "[Header]\r\nHeaderLine0Text=Stary tekst\r\nHeaderLine0Bold=1\r\n"
                           "HeaderLine1WordCount=2\r\nHeaderLine1Word0Text=a\r\nHeaderLine1Word0Type=9\r\n"
                           "HeaderLine1Word1Text=b\r\nHeaderLine1Word1Type=3\r\n");
    auto h = NumberedHeader();
    // Emptied first, because a missing text key leaves the old text standing and "L2 w2" would
    // remain.
    h->Items(1)->SetText(QString());
    TIniFile ini(fileName);
    h->LoadFromIniFile(ini, QStringLiteral("Header"));
    // Values not in the file keep what the line had; the words come from the file alone.
    EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("Stary tekst|C|1|"));
    // Alignment L and double height, value 2, come from the numbered header. The kind 9 became 0,
    // and the valid 3 was kept.
    EXPECT_EQ(Describe(*h->Items(1)), QStringLiteral("|L|2|0:a 3:b"));
    // The file doesn't mention this line at all: it keeps its text and alignment, but its words
    // are gone.
    EXPECT_EQ(Describe(*h->Items(2)), QStringLiteral("L3 w3|R|0|"));
}
