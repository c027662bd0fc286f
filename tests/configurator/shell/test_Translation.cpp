// The translator: the dictionary parser, the lookup in both directions, the switch of the whole program
// over the main window, what it must leave alone, and where the dictionary lives.

#include "Common.Conversions.h"
#include "Common.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.h"
#include "Frame.Settings.h"
#include "QLM.Controls.Frames.h"
#include "TestSupport.h"
#include "Translation.h"
#include "test_MainFormFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Replaces the whole content, so a shorter dictionary leaves no tail of the previous one. A failed
// ASSERT here ends this helper and marks the test as failed, but the caller goes on.
void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A dictionary file of the given lines, Windows-1250 and CR LF, each line ended.
QByteArray DictionaryBytes(const QStringList &lines)
{
    QByteArray bytes;
    // The last line gets its CR LF too, and an empty string becomes an empty line, which is what
    // closes a group of the dictionary.
    for (const QString &line : lines)
        bytes += TConverter::StrToAnsi(line) + "\r\n";
    return bytes;
}

// ---- Parser ----

class DictionaryParser : public ::testing::Test {
protected:
    // Each call uses a new name, starting with dict1.txt. That matters because a translator does
    // not read a name again once it has loaded it.
    QString Write(const QByteArray &bytes)
    {
        const QString name = Dir.filePath(QStringLiteral("dict%1.txt").arg(++Files));
        WriteBytes(name, bytes);
        return name;
    }

    // The message of the failure the file raises, or an empty text.
    QString Failure(const QByteArray &bytes)
    {
        TTranslator t;
        const QString name = Write(bytes);
        try {
            t.SetDictionary(name);
        } catch (const EInvalidDictionaryLine &e) {
            // The exception must leave the translator as if nothing had been loaded: no pairs from
            // the lines before the fault, and no name that would block another try.
            EXPECT_TRUE(t.PLK().isEmpty()) << "pairs before the faulty line are kept";
            EXPECT_TRUE(t.Dictionary().isEmpty()) << "the name of a failed load is kept";
            return e.Message();
        }
        // An empty text stands for a load without failure, so a case that wrongly loads does not
        // match its expected message.
        return QString();
    }

    QTemporaryDir Dir;
    int Files = 0;
};

// Each group is a PLK line, an ENU line and an empty one. The text runs from the first quote after
// the prefix to the last quote of the line, so inner quotes and blanks at either end are kept, and
// the prefix may be in small letters.
TEST_F(DictionaryParser, CutsTextsReplacesEscapesAndKeepsBlanks)
{
    TTranslator t;
    t.SetDictionary(Write(DictionaryBytes({
        QStringLiteral("PLK: \"Linia<CRLF>druga\""),
        QStringLiteral("ENU: \"Line<CRLF>second\""),
        QString(),
        QStringLiteral("PLK: \"NR<NBSP>UNIKATOWY\""),
        QStringLiteral("ENU: \"UNIQUE<NBSP>NUMBER\""),
        QString(),
        QStringLiteral("PLK: \"      GRUPA \""),
        QStringLiteral("ENU: \"      GROUP \""),
        QString(),
        QStringLiteral("plk: \"mała\""),
        QStringLiteral("enu: \"small\""),
        QString(),
        QStringLiteral("PLK: \"\"cytat\" w środku\""),
        QStringLiteral("ENU: \"\"quote\" inside\""),
        QString(),
    })));
    const QStringList plk = {QStringLiteral("Linia\r\ndruga"), QStringLiteral("NR\u00A0UNIKATOWY"),
                             QStringLiteral("      GRUPA "), QStringLiteral("mała"),
                             QStringLiteral("\"cytat\" w środku")};
    const QStringList enu = {QStringLiteral("Line\r\nsecond"), QStringLiteral("UNIQUE\u00A0NUMBER"),
                             QStringLiteral("      GROUP "), QStringLiteral("small"),
                             QStringLiteral("\"quote\" inside")};
    // The two lists run in parallel: entry i of one is the translation of entry i of the other.
    EXPECT_EQ(t.PLK(), plk);
    EXPECT_EQ(t.ENU(), enu);

    // A form text written with the no-break space matches the "<NBSP>" pair.
    t.SetLanguage(English);
    EXPECT_EQ(t.Translated(QStringLiteral("NR\u00A0UNIKATOWY")), QStringLiteral("UNIQUE\u00A0NUMBER"));
    // An ordinary space is not the no-break space, so no pair matches and the text comes back
    // unchanged.
    EXPECT_EQ(t.Translated(QStringLiteral("NR UNIKATOWY")), QStringLiteral("NR UNIKATOWY"));
}

TEST_F(DictionaryParser, ReportsTheZeroBasedIndexOfAFaultyLine)
{
    const QString pair1 = QStringLiteral("PLK: \"TAK\"");
    const QString pair2 = QStringLiteral("ENU: \"YES\"");
    struct Case {
        const char *What;
        QStringList Lines;
        int Index;
    } cases[] = {
        {"second line without its prefix", {pair1, QStringLiteral("EN: \"YES\""), QString()}, 1},
        {"second line without its closing quote", {pair1, QStringLiteral("ENU: \"YES"), QString()}, 1},
        {"first line of the second group",
         {pair1, pair2, QString(), QStringLiteral("\"NIE\""), pair2, QString()},
         3},
        {"a third line holding a blank", {pair1, pair2, QStringLiteral(" ")}, 2},
        {"a quote alone", {QStringLiteral("PLK: \""), pair2, QString()}, 0},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = DictionaryBytes(c.Lines);
        // The message contains the file name, which Failure picks only when it writes the file.
        // Write raises the counter before using it, so the name has to be worked out here, before
        // the call.
        const QString name = Dir.filePath(QStringLiteral("dict%1.txt").arg(Files + 1));
        EXPECT_EQ(Failure(bytes),
                  QStringLiteral("Błędna linia słownika %1. Indeks linii = %2").arg(name).arg(c.Index))
            << c.What;
    }
}

// A pair is taken over when its third line is reached. The five lines here make one full group and
// two lines of another; the second pair is dropped without an error, and the CR LF that ends the
// last line does not count as an empty line.
TEST_F(DictionaryParser, LosesALastGroupWithoutItsEmptyThirdLine)
{
    TTranslator t;
    t.SetDictionary(
        Write(DictionaryBytes({QStringLiteral("PLK: \"TAK\""), QStringLiteral("ENU: \"YES\""), QString(),
                               QStringLiteral("PLK: \"NIE\""), QStringLiteral("ENU: \"NO\"")})));
    EXPECT_EQ(t.PLK(), QStringList{QStringLiteral("TAK")});
    EXPECT_EQ(t.ENU(), QStringList{QStringLiteral("YES")});
}

TEST_F(DictionaryParser, HonoursAByteOrderMark)
{
    const QString text = QStringLiteral("PLK: \"Źródło\"\r\nENU: \"Source\"\r\n\r\n");
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    // Writes each UTF-16 unit low byte first for one text and high byte first for the other. Ź is
    // U+0179, so it becomes 79 01 and 01 79.
    for (QChar c : text) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    // The last case carries no mark, which shows that Windows-1250 is the encoding used when none
    // is given.
    const struct {
        const char *What;
        QByteArray Bytes;
    } cases[] = {
        {"UTF-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16LE", utf16le},
        {"UTF-16BE", utf16be},
        {"Windows-1250", TConverter::StrToAnsi(text)},
    };
    for (const auto &c : cases) {
        TTranslator t;
        t.SetDictionary(Write(c.Bytes));
        EXPECT_EQ(t.PLK(), QStringList{QStringLiteral("Źródło")}) << c.What;
        EXPECT_EQ(t.ENU(), QStringList{QStringLiteral("Source")}) << c.What;
    }
}

TEST_F(DictionaryParser, ReadsAFileOnceAndAFailedOneAgain)
{
    TTranslator t;
    const QString name =
        Write(DictionaryBytes({QStringLiteral("PLK: \"TAK\""), QStringLiteral("ENU: \"YES\""), QString()}));
    t.SetDictionary(name);
    // The file now holds another pair under the same name; TAK staying in the list shows that the
    // second call did not read it.
    WriteBytes(name,
               DictionaryBytes({QStringLiteral("PLK: \"NIE\""), QStringLiteral("ENU: \"NO\""), QString()}));
    t.SetDictionary(name);
    EXPECT_EQ(t.PLK(), QStringList{QStringLiteral("TAK")}) << "the same name is not read again";

    WriteBytes(name,
               DictionaryBytes({QStringLiteral("PLK: \"NIE\""), QStringLiteral("ENX: \"NO\""), QString()}));
    const QString other =
        Write(DictionaryBytes({QStringLiteral("PLK: \"NIE\""), QStringLiteral("ENX: \"NO\""), QString()}));
    // The failed load also drops the pair loaded earlier from the first file, so the list is empty
    // afterwards and not left with TAK.
    EXPECT_THROW(t.SetDictionary(other), EInvalidDictionaryLine);
    EXPECT_TRUE(t.PLK().isEmpty());
    EXPECT_THROW(t.SetDictionary(other), EInvalidDictionaryLine) << "a failed load is read again";
    // Repairing the file under its old name is enough, because a name is remembered only after a
    // load that succeeded.
    WriteBytes(other,
               DictionaryBytes({QStringLiteral("PLK: \"NIE\""), QStringLiteral("ENU: \"NO\""), QString()}));
    t.SetDictionary(other);
    EXPECT_EQ(t.ENU(), QStringList{QStringLiteral("NO")});
}

// A missing file is first written from the dictionary the program carries and then loaded, hence
// the more than 1000 pairs.
TEST_F(DictionaryParser, WritesTheProgramsDictionaryWhereMissingAndKeepsAnEditedOne)
{
    TTranslator t;
    const QString name = Dir.filePath(QStringLiteral("DICT.TXT"));
    t.SetDictionary(name);
    EXPECT_TRUE(QFile::exists(name));
    EXPECT_GT(t.PLK().size(), 1000);

    WriteBytes(name,
               DictionaryBytes({QStringLiteral("PLK: \"TAK\""), QStringLiteral("ENU: \"AYE\""), QString()}));
    // A new translator is needed, since the first one remembers the name and would not read the
    // edited file. AYE in place of YES shows that the file on disk wins.
    TTranslator again;
    again.SetDictionary(name);
    EXPECT_EQ(again.ENU(), QStringList{QStringLiteral("AYE")});
}

// ---- Lookup ----

TEST(Translated, MapsIntoTheCurrentLanguageWithTheFirstHit)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("d.txt"));
    // Zamknij occurs twice with different translations and Close twice with different originals,
    // so both directions have a choice to make.
    WriteBytes(name, DictionaryBytes({
                         QStringLiteral("PLK: \"Zamknij\""),
                         QStringLiteral("ENU: \"Close\""),
                         QString(),
                         QStringLiteral("PLK: \"Zamknięcie\""),
                         QStringLiteral("ENU: \"Close\""),
                         QString(),
                         QStringLiteral("PLK: \"Zamknij\""),
                         QStringLiteral("ENU: \"Shut\""),
                         QString(),
                     }));
    TTranslator t;
    t.SetDictionary(name);
    t.SetLanguage(English);
    // Pairs 0 and 2 both match, and the first gives Close, not Shut.
    EXPECT_EQ(t.Translated(QStringLiteral("Zamknij")), QStringLiteral("Close"));
    EXPECT_EQ(t.Translated(QStringLiteral("Zamknięcie")), QStringLiteral("Close"));
    EXPECT_EQ(t.Translated(QStringLiteral("zamknij")), QStringLiteral("zamknij")) << "letter case counts";
    EXPECT_EQ(t.Translated(QStringLiteral("Close")), QStringLiteral("Close")) << "an English text stays";
    t.SetLanguage(Polish);
    // Close matches pairs 0 and 1, and the first gives Zamknij. A text that began as Zamknięcie
    // would therefore not come back by lookup alone.
    EXPECT_EQ(t.Translated(QStringLiteral("Close")), QStringLiteral("Zamknij"));
    EXPECT_EQ(t.Translated(QStringLiteral("Shut")), QStringLiteral("Zamknij"));
    EXPECT_EQ(t.Translated(QStringLiteral("Zamknij")), QStringLiteral("Zamknij"));
}

// ---- The program's switch ----

// A main window over temporary folders, with controls a page would hold: program texts and user data.
class LanguageSwitch : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Moves the shared documents folder into the temporary one, so the test does not touch the
        // folder of the person running it.
        SetPublicDocumentsFolder(Dir.filePath(QStringLiteral("docs")));
        // The language is state of the whole process, so a test that left it in English would make
        // every comparison here meaningless.
        ASSERT_EQ(GetLanguage(), Polish);
    }

    void TearDown() override
    {
        // The language goes back before the base class tears down its part, so the texts are
        // restored while the fixture is still complete. The folder is reset after that.
        if (GetLanguage() != Polish)
            SetLanguage(Polish);
        SetPublicDocumentsFolder(QString());
        MainFormTest::TearDown();
    }

    // Every registered message's text and every control text, to compare before and after a round trip.
    QStringList Snapshot() const
    {
        QStringList texts;
        // Copies the text each variable holds now; keeping the pointers instead would make two
        // snapshots always look equal.
        for (const TMessageVariable &message : RegisteredMessages())
            texts << *message.Variable;
        return texts + ControlTexts(Form.get());
    }
};

TEST_F(LanguageSwitch, RoundTripLeavesEveryTextAsItWas)
{
    MakeForm();
    // One label shows a program text that the dictionary knows, the other a number that it does
    // not. Both exist before the first snapshot, so the round trip covers them too.
    auto *yes = new QLabel(rstrYES, Form.get());
    auto *serial = new QLabel(QStringLiteral("ABC1234567"), Form.get());
    const QStringList before = Snapshot();

    SetLanguage(English);
    EXPECT_EQ(GetLanguage(), English);
    EXPECT_EQ(rstrYES, QStringLiteral("YES"));
    EXPECT_EQ(yes->text(), QStringLiteral("YES"));
    EXPECT_EQ(serial->text(), QStringLiteral("ABC1234567"));
    EXPECT_EQ(rstrStdError0008, QStringLiteral("Sales must be zero"));
    EXPECT_EQ(rstrParameterName0064.isEmpty(), false);
    // The original is looked up by the variable's address, because its current text has already
    // been replaced by the English one.
    EXPECT_NE(rstrParameterName0064, PolishOriginalOf(&rstrParameterName0064));
    // The names and help texts of parameters 360 to 363 stay Polish.
    EXPECT_EQ(rstrParameterName0360, PolishOriginalOf(&rstrParameterName0360));
    EXPECT_EQ(rstrParameterInfo0360, PolishOriginalOf(&rstrParameterInfo0360));
    // The about box is rebuilt from the translated messages.
    auto *version = Form->findChild<QLabel *>(QStringLiteral("VersionLabel"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->text().startsWith(QStringLiteral("Version: "))) << version->text().toStdString();
    const QStringList english = Snapshot();
    // Guards the last check: a switch that did nothing would also leave the texts equal after the
    // round trip.
    EXPECT_NE(english, before);
    // For a person to look at: the main window in English.
    EXPECT_TRUE(Form->grab().toImage().save(testsupport::outputDir("screens") + "/main-window-english.png"));

    SetLanguage(Polish);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(LanguageSwitch, LeavesUserDataAloneAndTranslatesProgramValues)
{
    MakeForm();
    auto *page = new QWidget(Form.get());
    // Both rows are of the same type and show the same value, TAK. What tells them apart is that
    // this one is later tied to the service.
    auto *nameRow = new TQLMParameter(page);
    nameRow->SetLabelText(QStringLiteral("Nazwa:"));
    nameRow->SetValueText(rstrYES);
    auto *infoRow = new TQLMParameter(page);
    infoRow->SetLabelText(rstrVersionLabelText);
    infoRow->SetValueText(rstrYES);
    auto *frame = new TQLMEditBackground(page);
    auto *edit = new QLineEdit(frame);
    frame->SetEdit(edit);
    // The prompt and the content belong to one control, yet the prompt is a program text and must
    // change while the content must not.
    frame->SetTextPrompt(rstrNO);
    edit->setText(rstrYES);

    TService service;
    // From here on the row counts as user data, and the language switch has to pass over its
    // value.
    service.SetNameParameter(nameRow);
    service.SetTaxPayerIdEdit(edit);
    const QString ini = Dir.filePath(QStringLiteral("service.ini"));
    // The file does not exist yet; loading it tells the service where the later Save writes. It
    // comes before the names are set, so that it cannot replace them.
    service.LoadFromFile(ini);
    // A user's name that happens to equal a dictionary entry is the hardest case: a plain lookup
    // would turn it into YES.
    service.SetName(QStringLiteral("TAK"));
    service.SetTaxPayerId(QStringLiteral("TAK"));

    SetLanguage(English);
    EXPECT_EQ(nameRow->GetValueText(), QStringLiteral("TAK")) << "a service row holds user data";
    EXPECT_EQ(edit->text(), QStringLiteral("TAK")) << "an edit's content is the user's";
    EXPECT_EQ(infoRow->GetValueText(), QStringLiteral("YES")) << "a program value is translated";
    // The placeholder has to survive the translation, since the label is a pattern to be filled in
    // later.
    EXPECT_EQ(infoRow->GetLabelText(), QStringLiteral("Version: %s"));
    EXPECT_EQ(frame->TextPrompt(), QStringLiteral("NO"));

    // Saves while English is active. YES in the file would mean that a switch of language had
    // altered what the user entered.
    service.Save();
    const TIniFile file(ini);
    EXPECT_EQ(file.ReadString(QStringLiteral("Service"), QStringLiteral("Name"), QString()),
              QStringLiteral("TAK"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Service"), QStringLiteral("TaxPayerId"), QString()),
              QStringLiteral("TAK"));

    SetLanguage(Polish);
    EXPECT_EQ(nameRow->GetValueText(), QStringLiteral("TAK"));
    EXPECT_EQ(infoRow->GetValueText(), QStringLiteral("TAK"));
}

// ---- Where the dictionary lives ----

// An installed program in a folder it cannot write, started from another working folder.
class DictionaryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        const QString programs = Root.filePath(QStringLiteral("programs"));
        ProgramFolder = programs + QStringLiteral("/halvor");
        ASSERT_TRUE(QDir().mkpath(ProgramFolder));
        ASSERT_TRUE(QDir().mkpath(Root.filePath(QStringLiteral("work"))));
        SetProgramFileName(ProgramFolder + QStringLiteral("/Halvor2"));
        SetPublicDocumentsFolder(Root.filePath(QStringLiteral("docs")));
        // Taking away the right to write makes the program count as installed and not portable. It
        // happens after mkpath, which still needs that right for the folders above.
        QFile::setPermissions(ProgramFolder, QFile::ReadOwner | QFile::ExeOwner);
        OldCurrent = QDir::currentPath();
        // The working folder differs from the program's, so a dictionary written under a relative
        // name would turn up there and be noticed.
        QDir::setCurrent(Root.filePath(QStringLiteral("work")));
        // The INI name is asked for only after the program name, the documents folder and the
        // permissions are in place.
        Settings = std::make_unique<TApplicationSettings>(GetAppIniFileName());
        // The global pointer does not own the object; Settings does, which is why TearDown clears
        // the pointer before it resets the owner.
        ApplicationSettings = Settings.get();
        ASSERT_EQ(GetLanguage(), Polish);
    }

    void TearDown() override
    {
        // Switched back while the settings object still exists, before the pointer to it is
        // cleared.
        if (GetLanguage() != Polish)
            SetLanguage(Polish);
        ApplicationSettings = nullptr;
        Settings.reset();
        QDir::setCurrent(OldCurrent);
        // The right to write is given back so that the temporary folder can be removed with
        // whatever the program folder holds.
        QFile::setPermissions(ProgramFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetProgramFileName(QString());
        SetPublicDocumentsFolder(QString());
        // Collects an error that a test left waiting; it is kept outside the fixture and would
        // otherwise be handed to the next test.
        TakeStartupDictionaryError();
    }

    QString Storage() const { return GetStorageFolder(false); }

    void WriteMalformed()
    {
        // The storage folder may not exist yet, and opening a file for writing does not create it.
        QDir().mkpath(Storage());
        // The x stands where the empty third line belongs, so the fault is at index 2, the number
        // the tests expect in the message.
        WriteBytes(Storage() + QStringLiteral("DICT.TXT"),
                   DictionaryBytes({QStringLiteral("PLK: \"TAK\""), QStringLiteral("ENU: \"YES\""),
                                    QStringLiteral("x")}));
    }

    QTemporaryDir Root;
    QString ProgramFolder;
    QString OldCurrent;
    std::unique_ptr<TApplicationSettings> Settings;
};

TEST_F(DictionaryFolder, IsWrittenToAndReadFromTheStorageFolder)
{
    ASSERT_FALSE(IsPortableApplication());
    // No dictionary exists at this point, so the load has to write one first; the checks below
    // show where it went.
    LoadStartupDictionary();
    EXPECT_TRUE(TakeStartupDictionaryError().isEmpty());
    EXPECT_TRUE(QFile::exists(Storage() + QStringLiteral("DICT.TXT")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("DICT.TXT"))) << "nothing in the working folder";
    EXPECT_FALSE(QFile::exists(ProgramFolder + QStringLiteral("/DICT.TXT")));

    // Changes the language in effect and the setting together, as the last check confirms.
    SetApplicationLanguage(English);
    EXPECT_EQ(GetLanguage(), English);
    EXPECT_EQ(rstrYES, QStringLiteral("YES"));
    EXPECT_EQ(Settings->Language(), English);
}

TEST_F(DictionaryFolder, AMalformedOneIsReportedAndTheProgramStaysPolish)
{
    WriteMalformed();
    const QString expected =
        QStringLiteral("Błędna linia słownika %1. Indeks linii = 2").arg(Storage() + "DICT.TXT");
    // The fault does not surface here; the message is held until ApplyStartupLanguage asks for it.
    LoadStartupDictionary();
    QStringList reports;
    // Makes the start-up try to switch to English, so the same bad file fails a second time and
    // the two failures must give one report.
    Settings->SetLanguage(English);
    ApplyStartupLanguage([&reports](const QString &message) { reports << message; });
    EXPECT_EQ(reports, QStringList{expected}) << "the start-up load and the switch are reported once";
    EXPECT_EQ(GetLanguage(), Polish);
    EXPECT_EQ(rstrYES, QStringLiteral("TAK"));
    EXPECT_EQ(Settings->Language(), Polish) << "the settings show the language in effect";

    // Two attempts show that a failed load is not remembered as done: the file is read again, and
    // the second call throws just like the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            SetApplicationLanguage(English);
            // Reached only when the call above does not throw.
            ADD_FAILURE() << "no failure on attempt " << attempt;
        } catch (const EInvalidDictionaryLine &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        EXPECT_EQ(GetLanguage(), Polish);
        // The default of -1 tells a missing key from a stored 0, so Polish must really be written
        // in the file after the failed switch.
        EXPECT_EQ(TIniFile(GetAppIniFileName())
                      .ReadInteger(QStringLiteral("Settings"), QStringLiteral("Language"), -1),
                  0);
    }
}

TEST_F(DictionaryFolder, AStartUpInPolishReportsAMalformedDictionaryToo)
{
    WriteMalformed();
    LoadStartupDictionary();
    QStringList reports;
    // The settings still say Polish, so no switch brings the fault to light; the one report comes
    // from the load at start-up.
    ApplyStartupLanguage([&reports](const QString &message) { reports << message; });
    EXPECT_EQ(reports.size(), 1);
    // The first call took the stored message, so the second finds nothing to report and the count
    // stays at 1.
    ApplyStartupLanguage([&reports](const QString &message) { reports << message; });
    EXPECT_EQ(reports.size(), 1) << "handed out once";
}

} // namespace
