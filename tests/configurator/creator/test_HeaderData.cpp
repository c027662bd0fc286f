// The header data step: the NIP guard, the header lines built from the fields, the eleventh line, and a
// header read from a header command file that the next button keeps.

#include "test_HeaderSteps.h"

#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "Frame.OfflineCreator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One case: the input of the step and the header lines it must give. Fill() copies the input into
// the widgets, and the tests compare the expected list with Described().
struct Fields {
    const char *name;
    // Goes into QLMCheckBoxFiscalPrinterInCompany. When it is true the place list stays empty,
    // because typing a place field would uncheck the box again.
    bool sameAddress;
    // Taxpayer: name, street, building, flat, postal code, city, post office; then the memo.
    QStringList taxPayer;
    // Each line of the memo becomes a header line of its own, so eight short rows take eight of
    // the ten lines.
    QString memo;
    // Installation place: the same seven.
    QStringList place;
    // One entry per header line: the text, a bar, then one digit for the kind of each word. "ul.
    // Polna 5 / 3|77485" has five words: two of the street (7), the building (4), the slash as
    // other text (8) and the flat (5).
    QStringList expected;
};

// Drives the header data step through its widgets, as a user would, and reads the result back from
// the header lines shared with the text and contents steps.
class HeaderData : public HeaderSteps {
protected:
    // The order matters: the box is set before the place fields, since unchecking it empties the
    // place and would wipe values typed earlier.
    void Fill(const Fields &f)
    {
        // Same order as Fields::taxPayer, because the loop below pairs the two by index.
        QLineEdit *const taxPayer[] = {Data->EditTaxPayerName,       Data->EditTaxPayerStreet,
                                       Data->EditTaxPayerBuilding,   Data->EditTaxPayerFlat,
                                       Data->EditTaxPayerPostalCode, Data->EditTaxPayerCity,
                                       Data->EditTaxPayerPostOffice};
        QLineEdit *const place[] = {Data->EditInstallationPlaceName,       Data->EditInstallationPlaceStreet,
                                    Data->EditInstallationPlaceBuilding,   Data->EditInstallationPlaceFlat,
                                    Data->EditInstallationPlacePostalCode, Data->EditInstallationPlaceCity,
                                    Data->EditInstallationPlacePostOffice};
        // A list may be shorter than seven; the fields past its end keep what they held, so a
        // caller that needs them empty clears the step first. A list longer than seven would index
        // past the array.
        for (int i = 0; i < f.taxPayer.size(); ++i)
            taxPayer[i]->setText(f.taxPayer[i]);
        Data->MemoTaxPayerAdditionalInfo->setPlainText(f.memo);
        Data->QLMCheckBoxFiscalPrinterInCompany->setChecked(f.sameAddress);
        for (int i = 0; i < f.place.size(); ++i)
            place[i]->setText(f.place[i]);
        // The next button stays disabled until the NIP has ten digits, so each filled step gets a
        // complete one.
        Data->NIP->setText(QStringLiteral("1234563218"));
    }
};

// Index 4 is the postal code, which the refusal test replaces in a copy. The empty flat at index 3
// leaves no slash in the street line.
const QStringList OrbaTaxPayer = {"ORBA S.A.", "ul. Polna", "5", "", "00-001", "Warszawa", "Warszawa 1"};

} // namespace

TEST_F(HeaderData, BuildsTheLinesFromTheFields)
{
    // Only one address carries the address kinds. With a full installation address the taxpayer's
    // "00-001 Warszawa" drops to 88 and the place's "30-002 Kraków" takes 23; with just a place
    // name the taxpayer's address keeps its kinds.
    const Fields cases[] = {
        {"same address: name, address and memo lines only, the post office nowhere",
         true,
         OrbaTaxPayer,
         "tel. 22 123",
         {},
         {"ORBA S.A.|11", "ul. Polna 5|774", "00-001 Warszawa|23", "tel. 22 123|888"}},
        {"an installation address: the taxpayer's untyped, the place's typed, its name untyped",
         false,
         OrbaTaxPayer,
         "tel. 22 123",
         {"Sklep nr 2", "Leśna", "7", "", "30-002", "Kraków", ""},
         {"ORBA S.A.|11", "ul. Polna 5|888", "00-001 Warszawa|88", "tel. 22 123|888", "Sklep nr 2|888",
          "Leśna 7|74", "30-002 Kraków|23"}},
        {"no installation address: the place's name is a second name",
         false,
         OrbaTaxPayer,
         "",
         {"Sklep nr 2"},
         {"ORBA S.A.|11", "ul. Polna 5|774", "00-001 Warszawa|23", "Sklep nr 2|111"}},
        {"a flat: street, building, slash and flat on one line",
         true,
         {"ORBA S.A.", "ul. Polna", "5", "3", "00-001", "Warszawa"},
         "",
         {},
         {"ORBA S.A.|11", "ul. Polna 5 / 3|77485", "00-001 Warszawa|23"}},
        {"empty groups leave no line",
         true,
         {"ORBA S.A.", "", "", "", "00-001", "Warszawa"},
         "",
         {},
         {"ORBA S.A.|11", "00-001 Warszawa|23"}},
    };
    for (const Fields &c : cases) {
        SCOPED_TRACE(c.name);
        // Needed between cases: the flat case gives only six values, so the post office of the
        // case before would otherwise remain.
        Data->ClearData();
        Fill(c);
        // Building replaces the earlier header. The second case leaves seven lines and the third
        // expects four, so leftovers would show up in Described().
        Data->BuildHeaderLines();
        EXPECT_EQ(Described(), c.expected);
        for (int i = 0; i < Lines().Count(); ++i)
            EXPECT_EQ(Line(i).GetAlignment(), TTextAlign::Center);
    }
}

TEST_F(HeaderData, AnEleventhLineIsRefusedAndTheTenBuiltStay)
{
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex);
    // Name, street and city lines plus eight memo rows make eleven, one more than the header
    // holds.
    Fields f{"", true, OrbaTaxPayer, "1\n2\n3\n4\n5\n6\n7\n8", {}, {}};
    Fill(f);
    try {
        Data->QLMButtonNextClick();
        FAIL() << "no error for the eleventh line";
    } catch (const EHeaderLinesExceeded &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dane nie mieszczą się w dziesięciu liniach nagłówka."));
    }
    const QStringList lines = Described();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), QStringLiteral("ORBA S.A.|11"));
    // Three address lines and memo rows 1 to 7 fill the ten; row 8 is the one that raised the
    // error.
    EXPECT_EQ(lines.last(), QStringLiteral("7|8"));
    EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex);
}

// A postal code is refused where it is typed: DALEJ stays on the step with the header's own message, and
// the step goes on once the code has the form NN-NNN.
TEST_F(HeaderData, DALEJRefusesAPostalCodeNotOfTheFormNNNNN)
{
    // In turn: no dash, one digit before the dash, letters in the right shape, and four digits
    // after the dash.
    for (const char *bad : {"90001", "9-0001", "ab-cde", "90-0011"}) {
        SCOPED_TRACE(bad);
        Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex);
        QStringList taxPayer = OrbaTaxPayer;
        taxPayer[4] = QString::fromLatin1(bad);
        Fill({"", true, taxPayer, "", {}, {}});
        try {
            Data->QLMButtonNextClick();
            ADD_FAILURE() << "the postal code was taken";
        } catch (const EInvalidPostalCode &e) {
            EXPECT_EQ(e.Message(), rstrInvalidPostalCode);
        }
        EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex);
    }
    // The same data with a good code passes, which shows that the code alone held the step back.
    Fill({"", true, OrbaTaxPayer, "", {}, {}});
    EXPECT_NO_THROW(Data->QLMButtonNextClick());
    EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex + 1);
}

TEST_F(HeaderData, TakesOnlyTenDigitsForTheNIPAndCopiesItToTheTextStep)
{
    // The letter is dropped, which leaves nine digits: one short, so the step is not prepared and
    // its buttons stay off.
    QTest::keyClicks(Data->NIP, QStringLiteral("12345a6789"));
    EXPECT_EQ(Data->NIP->text(), QStringLiteral("123456789"));
    EXPECT_FALSE(Data->GetIsPrepared());
    EXPECT_FALSE(Data->QLMButtonNext->isEnabled());
    EXPECT_FALSE(Data->QLMButtonSend->isEnabled());
    // The 0 becomes the tenth digit and the 1 is refused, as the field is full.
    QTest::keyClicks(Data->NIP, QStringLiteral("01"));
    EXPECT_EQ(Data->NIP->text(), QStringLiteral("1234567890"));
    EXPECT_TRUE(Data->GetIsPrepared());
    EXPECT_TRUE(Data->GetIsCompleted());
    EXPECT_TRUE(Data->QLMButtonNext->isEnabled());
    EXPECT_EQ(Text->NIP->text(), QStringLiteral("1234567890"));
}

TEST_F(HeaderData, TypingAnInstallationFieldUnchecksTheBoxAndKeepsTheOthers)
{
    Fill({"", true, OrbaTaxPayer, "", {}, {}});
    EXPECT_EQ(Data->EditInstallationPlaceCity->text(), QStringLiteral("Warszawa"));
    // Unlike unchecking by hand, this clears the box without emptying the place, so a user can
    // change one field of the copied address.
    Data->EditInstallationPlaceFlat->setText(QStringLiteral("12"));
    EXPECT_FALSE(Data->QLMCheckBoxFiscalPrinterInCompany->isChecked());
    EXPECT_EQ(Data->EditInstallationPlaceCity->text(), QStringLiteral("Warszawa"));
    // Unchecking by hand empties the place.
    Data->QLMCheckBoxFiscalPrinterInCompany->setChecked(true);
    // The box had to be checked again first: Qt signals a toggle only when the state changes, and
    // the box was already unchecked here.
    Data->QLMCheckBoxFiscalPrinterInCompany->setChecked(false);
    EXPECT_TRUE(Data->EditInstallationPlaceCity->text().isEmpty());
}

TEST_F(HeaderData, AHeaderFromAFileFillsTheFieldsAndNextKeepsItsLinesUntilAFieldChanges)
{
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex);
    using T = TInformationType;
    SetLines({{{"ORBA S.A.", T::Name}},
              {{"ul. Polna", T::Street}, {"5", T::Building}},
              {{"00-001", T::PostalCode}, {"Warszawa", T::City}},
              {{"tel.", T::Other}, {"22 123", T::Unknown}}});
    // Bold cannot come from the fields, so it later tells kept lines from rebuilt ones.
    Line(0).SetBold(true);
    Line(3).SetAlignment(TTextAlign::Leading);
    const QStringList header = Described();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("naglowek.txt"));
    // The export refuses a header without a postal code, so the third line has to carry one.
    Contents->ExportToFile(file);
    // Both the lines and the fields are emptied, so whatever appears after the import must come
    // from the file.
    Lines().Reset();
    Data->ClearData();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export ends its single line with CR LF, which trimmed() removes. The text here is plain
    // ASCII, so reading it as Latin-1 loses nothing.
    Data->ImportHeaderFromStrings({QString::fromLatin1(f.readAll()).trimmed()});
    EXPECT_EQ(Described(), header);
    EXPECT_EQ(Data->EditTaxPayerName->text(), QStringLiteral("ORBA S.A."));
    EXPECT_EQ(Data->EditTaxPayerBuilding->text(), QStringLiteral("5"));
    // The typed "tel." and the untyped "22 123" stood on one line and return to the memo as one
    // row.
    EXPECT_EQ(Data->MemoTaxPayerAdditionalInfo->toPlainText(), QStringLiteral("tel. 22 123"));
    EXPECT_TRUE(Data->QLMCheckBoxFiscalPrinterInCompany->isChecked());
    EXPECT_EQ(Data->EditInstallationPlacePostalCode->text(), QStringLiteral("00-001"));
    // Filling the fields from the file does not count as an edit; otherwise next would rebuild the
    // lines and lose their formatting.
    EXPECT_FALSE(Data->FieldsChanged());

    // The header holds no NIP, so it is typed here. Setting it must not mark the header fields as
    // changed.
    Data->NIP->setText(QStringLiteral("1234563218"));
    Data->QLMButtonNextClick();
    EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex + 1);
    EXPECT_EQ(Described(), header);
    EXPECT_TRUE(Line(0).GetBold());

    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex);
    // One edited field is enough for next to rebuild the whole header, and the bold of the first
    // line goes with it.
    Data->EditTaxPayerCity->setText(QStringLiteral("Kraków"));
    Data->QLMButtonNextClick();
    EXPECT_EQ(Line(2).GetText(), QStringLiteral("00-001 Kraków"));
    EXPECT_FALSE(Line(0).GetBold());
}

TEST_F(HeaderData, AnEmptyHeaderFileChangesNothing)
{
    Fill({"", true, OrbaTaxPayer, "", {}, {}});
    Data->BuildHeaderLines();
    const QStringList before = Described();
    Data->ImportHeaderFromStrings({});
    EXPECT_EQ(Described(), before);
    EXPECT_EQ(Data->EditTaxPayerName->text(), QStringLiteral("ORBA S.A."));
}

// Each cast returns its own step, throws EInvalidCast for another one and passes null through.
// Casting to a base type first leaves the decision to the run-time check.
TEST_F(HeaderData, TheChecksCastOnlyTheirOwnStep)
{
    EXPECT_THROW(HeaderDataFrame(Creator->FindFrame(0)), EInvalidCast);
    EXPECT_THROW(HeaderTextFrame(static_cast<QObject *>(Data)), EInvalidCast);
    EXPECT_THROW(HeaderContentsFrame(static_cast<THeaderStep *>(Text)), EInvalidCast);
    EXPECT_EQ(HeaderDataFrame(static_cast<QObject *>(nullptr)), nullptr);
}

// Q_INIT_RESOURCE must be used outside any namespace, hence a plain static function. Qt needs the
// call when resources come from a static library, where the linker could drop them.
static void InitDemoResources()
{
    Q_INIT_RESOURCE(ShellDemo);
}

TEST_F(HeaderData, TheDemoFilesFillTheHeaderSteps)
{
    InitDemoResources();
    for (const char *resource : {":/DEMO_57_DATA", ":/DEMO_80_DATA"}) {
        SCOPED_TRACE(resource);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("demo_kreator.txt"));
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(resource), file));
        // Both demos expect the same values, so without clearing, the second pass could succeed on
        // data left by the first.
        Creator->ClearCreatorData();
        Creator->SetCreatorMode(TCreatorMode::Training);
        Creator->LoadCreatorDataFromFile(file);
        EXPECT_TRUE(Data->GetIsCompleted());
        EXPECT_EQ(Data->EditInstallationPlaceName->text(), QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
        EXPECT_EQ(Text->NIP->text(), QStringLiteral("1234563218"));
        EXPECT_EQ(Described(),
                  (QStringList{"ORBA SPÓŁKA AKCYJNA|111", "ul. Przykładowa 1|774", "00-001 Warszawa|23"}));
        EXPECT_TRUE(Line(0).GetBold());
        EXPECT_TRUE(Text->GetIsCompleted());
        EXPECT_TRUE(Contents->GetIsPrepared());
        // Loading sets many fields, yet must not leave the creator marked as having unsaved
        // changes.
        EXPECT_FALSE(Creator->GetNotSavedYet());
    }
}

// Uses its own offline creator instead of the fixture and reaches the three steps through the
// header lines alone.
TEST(HeaderLinesOfTheCreators, BindTheirThreeHeaderSteps)
{
    TOfflineCreatorFrame offline;
    THeaderLines *lines = offline.HeaderLines();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->Count(), 10);
    EXPECT_EQ(HeaderDataFrame(lines->DataFrame()),
              offline.FindFrame(TOfflineCreatorFrame::HeaderDataStepIndex));
    EXPECT_EQ(HeaderTextFrame(lines->TextFrame())->Line[0]->objectName(), QStringLiteral("Line01"));
    offline.SetHeaderLineLength(42);
    EXPECT_EQ(lines->LineLength(), 42);
    // Offline, nothing reaches a device: no test printout, no read.
    offline.SetCreatorMode(TCreatorMode::Offline);
    auto *text = HeaderTextFrame(lines->TextFrame());
    // isHidden() rather than isVisible(): the creator is never shown, so no child would be visible
    // anyway, while isHidden() is true only for a child hidden explicitly.
    EXPECT_TRUE(text->QLMButtonSend->isHidden());
    EXPECT_TRUE(text->QLMButtonReadFromDevice->isHidden());
    EXPECT_TRUE(HeaderDataFrame(lines->DataFrame())->QLMButtonReadHeaderFromFiscalPrinter->isHidden());
    // Their sends check the header and take no link (none is there to take).
    ASSERT_EQ(GetLinkProvider(), nullptr);
    lines->Items(0)->AddField(QStringLiteral("ORBA"), TInformationType::Name);
    lines->Items(1)->AddField(QStringLiteral("00-001"), TInformationType::PostalCode);
    lines->Items(1)->AddField(QStringLiteral("Warszawa"), TInformationType::City);
    lines->Update();
    auto *contents = HeaderContentsFrame(lines->ContentsFrame());
    EXPECT_NO_THROW(text->SendData());
    EXPECT_NO_THROW(contents->SendData());
    EXPECT_TRUE(text->GetIsCompleted());
    EXPECT_TRUE(contents->GetIsCompleted());
    // One character over the line length of 42 set above, so the length check must refuse the send
    // even offline.
    lines->Items(2)->SetText(QString(43, QLatin1Char('x')));
    EXPECT_THROW(text->SendData(), ELineTooLong);
}
