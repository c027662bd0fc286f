// The header wizard: words taken up to a width, values laid out as centred fields over the lines (a value
// going on where its predecessor ended, words beyond ten lines dropped), its remembered values with '"'
// stored as the byte 0x94, and the file's folder.
#include "../ui/ModalAnswers.h"
#include "Common.IniFile.h"
#include "FrameDescription.h"
#include "PrintoutHeaderWizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Flattens a header into strings that are easy to compare: each field becomes its kind, a colon,
// its text and a bar, as in "7:ul. Klonowa|4:12|".
QStringList PhwLines(const TPrintoutHeader &Header)
{
    QStringList lines;
    for (int i = 0; i < HeaderLineCount; ++i) {
        const TPrintoutHeaderLine &line = Header.Lines(i);
        QString text;
        for (int f = 0; f < line.FieldCount(); ++f)
            text += QString::number(line.Fields(f)->Kind()) + ":" + FromBytes(line.Fields(f)->Text()) + "|";
        lines << text;
    }
    // Only empty lines at the end are dropped; one between filled lines stays as an empty string,
    // so a gap in the layout would fail the comparison.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(PrintoutHeaderWizardLayout, TakeWords)
{
    struct Case {
        QList<QByteArray> Words;
        int Width;
        QByteArray Taken;
        QList<QByteArray> Left;
    };
    // Width 5 takes "ab cd", since the joining blank counts, and leaves "ef"; at width 4 the
    // second word no longer fits. A first word longer than the width is split, "abcdefg" into
    // "abc" and "defg", with the rest put back at the front. An empty word vanishes without
    // leaving a blank.
    const Case cases[] = {
        {{"ab", "cd", "ef"}, 5, "ab cd", {"ef"}},
        {{"ab", "cd"}, 4, "ab", {"cd"}},
        {{"abcdefg", "h"}, 3, "abc", {"defg", "h"}},
        {{"", "ab"}, 5, "ab", {}},
        {{}, 5, "", {}},
    };
    for (const Case &c : cases) {
        // TakeWords removes what it took from the list it is given, so it works on a copy of the
        // constant case.
        QList<QByteArray> words = c.Words;
        EXPECT_EQ(TakeWords(words, c.Width), c.Taken) << c.Words.join(' ').constData();
        EXPECT_EQ(words, c.Left) << c.Words.join(' ').constData();
    }
}

TEST(PrintoutHeaderWizardLayout, PlacedHeaders)
{
    // The expected strings show the kind each value is stored under: name 1, postal code 2, city
    // 3, building 4, flat 5, street 7, additional text 8. The "/" before a flat is a field of kind
    // 8 too.
    TWizardValues defaults{"Jarzębina", "ul. Klonowa", "12", "", "00-950", "Warszawa", ""};
    struct Case {
        const char *What;
        TWizardValues Values;
        int Width;
        QStringList Lines;
    };
    TWizardValues noStreet = defaults;
    noStreet.Street = "";
    TWizardValues flat = defaults;
    flat.Flat = "3";
    flat.Additional = "NIP 123";
    TWizardValues longName = defaults;
    longName.TaxPayerName = "Przedsiębiorstwo Handlowo Usługowe";
    TWizardValues longWord = defaults;
    longWord.TaxPayerName = QByteArray(70, 'a');
    TWizardValues tooMany = defaults;
    tooMany.Additional = QByteArray("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11");
    // In the long name at width 20, "Przedsiębiorstwo" (16) and "Handlowo" (8) would need 25 with
    // the blank, so the name breaks there; the other two words take 17. In the last case, at width
    // 5, the name fills two lines, the street with the building three, and the postal code with
    // the city three. Two of the ten remain, which hold w1 to w4.
    const Case cases[] = {
        {"defaults", defaults, 64, {"1:Jarzębina|", "7:ul. Klonowa|4:12|", "2:00-950|3:Warszawa|"}},
        {"no street: the building starts line 2",
         noStreet,
         64,
         {"1:Jarzębina|", "4:12|", "2:00-950|3:Warszawa|"}},
        {"flat and additional text",
         flat,
         64,
         {"1:Jarzębina|", "7:ul. Klonowa|4:12|8:/|5:3|", "2:00-950|3:Warszawa|", "8:NIP 123|"}},
        {"a long name wraps into name fields",
         longName,
         20,
         {"1:Przedsiębiorstwo|", "1:Handlowo Usługowe|", "7:ul. Klonowa|4:12|", "2:00-950|3:Warszawa|"}},
        {"a word longer than the line",
         longWord,
         64,
         {"1:" + QString(64, 'a') + "|", "1:aaaaaa|", "7:ul. Klonowa|4:12|", "2:00-950|3:Warszawa|"}},
        {"beyond ten lines words drop",
         tooMany,
         5,
         {"1:Jarzę|", "1:bina|", "7:ul.|", "7:Klono|", "7:wa|4:12|", "2:00-95|", "2:0|3:Warsz|", "3:awa|",
          "8:w1 w2|", "8:w3 w4|"}},
    };
    for (const Case &c : cases) {
        TPrintoutHeader header;
        // Leftover text in the last line: it must be gone afterwards, as no expected result
        // contains it.
        header.Lines(9).AddField(8, "stare");
        // PlaceWizardHeader takes no width, so it has to come from the lines and must be set
        // before the call.
        for (int i = 0; i < HeaderLineCount; ++i)
            header.Lines(i).SetCharsPerLine(c.Width);
        TWizardValues v = c.Values;
        // The literals are UTF-8, where "ę" takes two bytes. ToBytes makes it one, so that widths
        // count characters: "Jarzę" fills exactly five positions.
        for (QByteArray *b :
             {&v.TaxPayerName, &v.Street, &v.Building, &v.Flat, &v.PostalCode, &v.City, &v.Additional})
            *b = ToBytes(QString::fromUtf8(*b));
        PlaceWizardHeader(header, v);
        EXPECT_EQ(PhwLines(header), c.Lines) << c.What;
        for (int i = 0; i < c.Lines.size(); ++i) {
            EXPECT_EQ(header.Lines(i).Alignment(), 1) << c.What << i;
            EXPECT_EQ(header.Lines(i).Attributes(), 0) << c.What << i;
        }
    }
}

TEST(PrintoutHeaderWizardForm, RemembersValuesWithQuotesAsByte94)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("HalvorPL.ini");
    {
        // The form lives only in this block, so what is read below can come only from the file.
        TPrintoutHeaderWizardForm form;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Kreator nagłówka dla urządzeń online"));
        form.TaxPayerName->setText("Sklep \"Pod Dębem\"");
        form.Flat->setText("7");
        form.SaveValues(ini);
    }
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("[PrintoutHeaderWizard]"));
    // The literal is split after \xea because a hex escape takes in every hex digit that follows,
    // and the "b" and "e" of "bem" are such digits.
    EXPECT_TRUE(stored.contains("TaxPayerName=Sklep \x94Pod D\xea"
                                "bem\x94"))
        << stored.constData();
    EXPECT_FALSE(stored.contains('"'));

    TPrintoutHeaderWizardForm again;
    again.Additional->setText("kept when missing");
    // With the key deleted, loading has nothing for this field and must leave the text already in
    // it, rather than empty it.
    TIniFile(ini).DeleteKey("PrintoutHeaderWizard", "Additional");
    again.LoadValues(ini);
    EXPECT_EQ(again.TaxPayerName->text(), QString::fromUtf8("Sklep \"Pod Dębem\""));
    EXPECT_EQ(again.Flat->text(), "7");
    EXPECT_EQ(again.Additional->text(), "kept when missing");
    again.ClearClick();
    EXPECT_TRUE(again.Values().TaxPayerName.isEmpty());
    EXPECT_TRUE(again.Values().City.isEmpty());
}

// Runs the dialog twice, with a path that cannot be written and with one that can. Both runs must
// return true with the typed values; they differ only in notRemembered.
TEST(PrintoutHeaderWizardForm, OKHandsTheValuesBackEvenWhenTheyCannotBeRemembered)
{
    QTemporaryDir dir;
    // The INI file's name is taken by a folder: the values cannot be written.
    const QString ini = dir.filePath("HalvorPL.ini");
    ASSERT_TRUE(QDir().mkpath(ini));
    for (const bool writable : {false, true}) {
        const QString file = writable ? dir.filePath("other.ini") : ini;
        // The answer is registered before the wizard starts, because RunPrintoutHeaderWizard
        // returns only after the form has been closed.
        OnModal("PrintoutHeaderWizardForm", {[](QWidget *W) {
                    W->findChild<QLineEdit *>("TaxPayerName")->setText("Piekarnia");
                    Click(W, "OK");
                }});
        TWizardValues values;
        // Starts non-empty, so the run that can write passes only if the wizard clears it.
        QString notRemembered = "old";
        ASSERT_TRUE(RunPrintoutHeaderWizard(values, nullptr, file, notRemembered));
        EXPECT_EQ(values.TaxPayerName, "Piekarnia") << writable;
        EXPECT_EQ(notRemembered.isEmpty(), writable) << notRemembered.toStdString();
        if (!writable)
            EXPECT_TRUE(notRemembered.contains(ini)) << notRemembered.toStdString();
        // The folder must still be a folder after the failed write, and the other file must really
        // have been created.
        EXPECT_EQ(QFileInfo(file).isFile(), writable);
    }
}

TEST(PrintoutHeaderWizardForm, FileBesideTheProgramOrTheUsers)
{
    QTemporaryDir dir;
    EXPECT_EQ(PrintoutHeaderWizardIniFile(dir.path()), dir.filePath("HalvorPL.ini"));
    // For a folder that does not exist, the path moves elsewhere but keeps the same file name.
    const QString missing = dir.filePath("no-such-folder");
    EXPECT_FALSE(PrintoutHeaderWizardIniFile(missing).startsWith(missing));
    EXPECT_TRUE(PrintoutHeaderWizardIniFile(missing).endsWith("/HalvorPL.ini"));
    // A read-only program folder (root writes everywhere: then the folder counts as writable).
    const QString program = dir.filePath("program");
    ASSERT_TRUE(QDir().mkdir(program));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The expectation is read from the system instead of being fixed at false, since removing the
    // write permission does not bind every user.
    const bool writable = QFileInfo(program).isWritable();
    const QString chosen = PrintoutHeaderWizardIniFile(program);
    // The permission is given back only after the path was chosen, and before the temporary folder
    // is cleaned up.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(chosen.startsWith(program), writable);
}

} // namespace
