// The fiscal memory reader: its packets by version, start and format, and the record decoders as one table
// of answers and the lines they add.
#include "../programming/ProgrammingTestSupport.h"
#include "Common.Conversions.h"
#include "DateTimeSelector.h"
#include "FrameFiscalMemory.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

// The lines in UTF-8 as a test writes them.
QList<QByteArray> FiscalMemoryLines(const QStringList &Utf8)
{
    QList<QByteArray> out;
    for (const QString &line : Utf8)
        out.append(ToBytes(line));
    return out;
}

// Whether Part occurs in Lines in this order (other lines may stand between).
bool FiscalMemoryInOrder(const QList<QByteArray> &Lines, const QList<QByteArray> &Part, QString &Missing)
{
    // The position moves forward and is shared by all of Part, so one line cannot serve twice:
    // Part a, a needs two lines a, and Part b, a fails on Lines a, b. An empty Part is found in
    // any Lines.
    qsizetype at = 0;
    for (const QByteArray &line : Part) {
        while (at < Lines.size() && Lines[at] != line)
            ++at;
        if (at == Lines.size()) {
            // The line named is the first one not found after the previous match; it may still
            // stand earlier in Lines. Missing is left alone on success.
            Missing = FromBytes(line);
            return false;
        }
        ++at;
    }
    return true;
}

// Date and time of writing, as six fields after the record's head; the decoders show them as
// 24-05-06 07:08:09. The closing semicolon lets a body follow directly.
const QByteArray FiscalMemoryHeaderFields = "24;05;06;07;08;09;";

// The body of the electronic-copy daily report of a type, each field a distinct text.
QByteArray FiscalMemoryECopyBody(int Type)
{
    // Type 32 has the shorter body. In the others W, F and CW are present whatever flags the head
    // carries, so a decoder has to step over them even when it does not show them.
    const bool pharmacy = Type != 32;
    QByteArray b = "1;2;3;4;5/6/7;8;9;10;";
    if (pharmacy)
        b += "W;";
    b += "11/";
    if (pharmacy)
        b += "F/";
    // Seven fields per group, one for each rate from A to G; a text such as R1 or T7 tells in a
    // failed check which field a decoder took. They fill places 12 to 25, so the plain numbers go
    // on at 26, and the next two groups fill 28 to 41.
    for (const char *group : {"R", "T"})
        for (int i = 1; i <= 7; ++i)
            b += group + QByteArray::number(i) + "/";
    b += "26/27/";
    for (const char *group : {"I", "J"})
        for (int i = 1; i <= 7; ++i)
            b += group + QByteArray::number(i) + "/";
    b += "42/43/44;45;46/47/";
    for (int i = 1; i <= 7; ++i)
        b += "S" + QByteArray::number(i) + "/";
    b += "PLN\r";
    if (pharmacy)
        b += "CW;HASH\r";
    // Start and end of sale, at 8 and at 20 hours, without leading zeros; the decoder adds none
    // and shows 24-1-1 8:0:0. Type 39 then goes on with five ticket fields.
    if (Type == 37 || Type == 39)
        b += "24;1;1;8;0;0;24;1;1;20;0;0;";
    if (Type == 39)
        b += "N1/N2/N3/N4/N5/";
    return b;
}

TEST(FiscalMemoryDecoder, EachAnswerAddsItsLines)
{
    const QByteArray h = FiscalMemoryHeaderFields;
    const QByteArray rates = "A1/A2/A3/A4/A5/A6/A7/B1/B2/B3/B4/B5/B6/B7/";
    struct Case {
        const char *Name;
        QByteArray Answer;
        QStringList Lines;  // in this order
        // Matched as a prefix: "Ilość wycen" does not cover "Ilość anulowanych wycen", which is
        // listed apart, and "a" in the type 11 case checks that the fields before the rates are
        // skipped.
        QStringList Absent; // lines that start so must not be there
        // A header is three lines: number, kind, date. Type 20 then adds fields 1 to 10, field 11,
        // fourteen sums and the invoice count: 3 + 10 + 1 + 14 + 1 = 29, or 30 with the pharmacy
        // flag. The sum written out for type 32 comes to 58.
        int Count;          // every line of the answer, -1: not checked
        // An ordinary record raises the counter from 0 to 1, with or without a decoder; a
        // hexadecimal one sets it to the number it carries, such as 17.
        int Counter;
        // rsEnd comes from type 25 and from a hexadecimal record of kind 0, and the latter still
        // adds its size and data lines.
        int ReadState;
    };
    // In the head, the type is followed by the pharmacy flag and then the ticket flag, and a flag
    // counts when it is exactly 1: 34;2;1 shows no pharmacy line. In type 20 the pharmacy field is
    // in the body only along with the flag; in 34 and 39 it is there either way, and the flag
    // decides whether it is shown. Codes without a name differ by field: reason 7 is shown as the
    // number, reset kind 136 drops its line, and record kind 9 gets a text with its Id.
    const Case cases[] = {
        {"type 12 as the device sends it",
         "12#X23;01;15;10;30;00;1;5;",
         {"--- Rekord nr 1 ---", "Rodzaj rekordu: Dane zerowania pamięci RAM",
          "Data i czas zapisu: 23-01-15 10:30:00", "Przyczyna zerowania: 1", "Numer zerowania: 5"},
         {},
         5,
         1,
         rsContinue},
        {"type 20 without the pharmacy flag",
         "20#X" + h + "1;2;3;4;5/6/7;8;9;10;11/" + rates + "26/",
         {"Numer ostatniego wydruku: 10", "Wartość anulowanych paragonów: 11",
          "Wartość sprzedaży na paragony w stawce A: A1", "Wartość sprzedaży na faktury w stawce G: B7",
          "Ilość faktur: 26"},
         {"Ilość wycen"},
         29,
         1,
         rsContinue},
        {"type 20 with the pharmacy flag",
         "20;1#X" + h + "1;2;3;4;5/6/7;8;9;10;P;11/" + rates + "26/",
         {"Numer ostatniego wydruku: 10", "Ilość wycen: P", "Wartość anulowanych paragonów: 11",
          "Ilość faktur: 26"},
         {},
         30,
         1,
         rsContinue},
        {"type 15 with reason 7",
         "15#X" + h + "24/05/06/07/08/7;X;",
         {"Rodzaj rekordu: Dane interwencji serwisowej", "Data i czas: 24-05-06 07:08", "Przyczyna: 7",
          "Atrybuty: X"},
         {},
         6,
         1,
         rsContinue},
        {"type 15 with a reason that is no number",
         "15#X" + h + "24/05/06/07/08/x;;",
         {"Przyczyna: x"},
         {},
         6,
         1,
         rsContinue},
        {"type 15 with a known reason",
         "15#X" + h + "24/05/06/07/08/255;;",
         {"Przyczyna: Zerowanie"},
         {},
         6,
         1,
         rsContinue},
        {"type 13: the header alone",
         "13#X" + h,
         {"--- Rekord nr 1 ---", "Rodzaj rekordu: Dane rozpoczęcia sprzedaży po zerowaniu pamięci RAM",
          "Data i czas zapisu: 24-05-06 07:08:09"},
         {},
         3,
         1,
         rsContinue},
        {"type 11: the rates alone",
         "11#X" + h + "a;b;c;d/1/2/3/4/5/6/7/",
         {"Wartość stawki A: 1", "Wartość stawki G: 7"},
         {"a"},
         10,
         1,
         rsContinue},
        {"type 30: currency and date",
         "30#X" + h + "1;2;3;EUR\r24/01/02/03/04/4.5/",
         {"Nazwa waluty: EUR", "Data i czas: 24-01-02 03:04", "Kurs wymiany: 4.5"},
         {},
         6,
         1,
         rsContinue},
        {"type 34 without the flag takes the pharmacy fields unseen",
         "34#X" + h + FiscalMemoryECopyBody(34),
         {"Numer ostatniego wydruku: 10", "Wartość anulowanych paragonów: 11",
          "Wartość sprzedaży na paragony w stawce A: R1",
          "Wartość podatku ze sprzedaży na paragony narastająco w stawce G: T7",
          "Sumaryczna wartość sprzedaży na faktury: 46", "Wartość stawki G: S7", "Nazwa waluty: PLN",
          "Skrót kryptograficzny: HASH"},
         {"Ilość wycen", "Opłata", "Ilość anulowanych wycen"},
         -1,
         1,
         rsContinue},
        {"type 34 with the flag shows them",
         "34;1#X" + h + FiscalMemoryECopyBody(34),
         {"Ilość wycen: W", "Wartość anulowanych paragonów: 11", "Opłata: F", "Nazwa waluty: PLN",
          "Ilość anulowanych wycen: CW", "Skrót kryptograficzny: HASH"},
         {},
         -1,
         1,
         rsContinue},
        {"type 34, a second head item that is not exactly 1",
         "34;2;1#X" + h + FiscalMemoryECopyBody(34),
         {"Skrót kryptograficzny: HASH"},
         {"Ilość wycen"},
         -1,
         1,
         rsContinue},
        {"type 39 with the ticket flag only",
         "39;0;1#X" + h + FiscalMemoryECopyBody(39),
         {"Wartość podatku ze sprzedaży narastająco w stawce A: T1",
          "Sumaryczna wartość sprzedaży narastająco: 27", "Skrót kryptograficzny: HASH",
          "Data i czas rozpoczęcia sprzedaży: 24-1-1 8:0:0",
          "Data i czas zakończenia sprzedaży: 24-1-1 20:0:0", "Ilość biletów normalnych: N1",
          "Ilość biletów ulgowych z dopłatami: N2", "Ilość biletów ulgowych bez dopłat: N3",
          "Ilość biletów zagranicznych: N4", "Sprzedaż niepodlegająca PTU: N5"},
         {"Ilość wycen", "Opłata", "Ilość anulowanych wycen", "Wartość podatku ze sprzedaży na paragony"},
         -1,
         1,
         rsContinue},
        {"type 39 with the pharmacy flag only",
         "39;1#X" + h + FiscalMemoryECopyBody(39),
         {"Ilość wycen: W", "Opłata: F", "Ilość anulowanych wycen: CW"},
         {"Ilość biletów"},
         -1,
         1,
         rsContinue},
        {"type 32 ends at the currency",
         "32#X" + h + FiscalMemoryECopyBody(32),
         {"Wartość anulowanych paragonów: 11", "Nazwa waluty: PLN"},
         {"Skrót", "Ilość wycen"},
         3 + 10 + 1 + 7 + 7 + 2 + 14 + 6 + 7 + 1,
         1,
         rsContinue},
        {"type 33: card number and date",
         "33#X" + h + "1;2;3;K7/24/01/02/03/04/",
         {"Numer karty: K7", "Data i czas: 24-01-02 03:04"},
         {},
         5,
         1,
         rsContinue},
        {"type 38: the card's printouts and reports",
         "38#X" + h + "1;2;3;K7/24/01/02/03/04/ETY\rHASH\r" + "1/2/3/4/5/6/" + "7/8/9/10/11/12/" + "P1/P2/" +
             "1/2/3/4/5/6/" + "7/8/9/10/11/12/" + "R1/R2/",
         {"Etykieta karty: ETY", "Skrót kryptograficzny: HASH", "Data i czas pierwszego wydruku: 1-2-3 4:5:6",
          "Data i czas ostatniego wydruku: 7-8-9 10:11:12", "Numer pierwszego wydruku: P1",
          "Numer ostatniego raportu dobowego: R2"},
         {},
         15,
         1,
         rsContinue},
        {"type 36 with an unknown reset kind and an empty sales field",
         "36#X" + h + "1;2;136;;",
         {"Przyczyna zerowania: 1", "Numer zerowania: 2", "Sprzedaż po zerowaniu: Tak"},
         {"Rodzaj zerowania"},
         6,
         1,
         rsContinue},
        {"type 36 with a known reset kind",
         "36#X" + h + "1;2;65535;0;",
         {"Rodzaj zerowania: Zerowanie wszystkich danych", "Sprzedaż po zerowaniu: Nie"},
         {},
         7,
         1,
         rsContinue},
        {"a hexadecimal record",
         "40#X17/1/120/0A0B\r",
         {"--- Rekord nr 17 ---", "Rodzaj rekordu: Heksadecymalny", "Rodzaj rekordu: Raport dobowy",
          "Całkowity rozmiar danych: 120", "Dane: 0A0B"},
         {},
         5,
         17,
         rsContinue},
        {"a hexadecimal kind without a name",
         "40#X3/9/1/00\r",
         {"Rodzaj rekordu: Nieznany typ rekordu (Id = 9)"},
         {},
         5,
         3,
         rsContinue},
        {"the hexadecimal end still shows its size and data",
         "40#X18/0/4/BEEF\r",
         {"Rodzaj rekordu: Koniec odczytu", "Całkowity rozmiar danych: 4", "Dane: BEEF"},
         {},
         5,
         18,
         rsEnd},
        {"the end record",
         "25#X" + h,
         {"Rodzaj rekordu: Koniec rekordów w pamięci fiskalnej"},
         {},
         3,
         1,
         rsEnd},
        {"a type without a decoder is silent", "14#X" + h + "1;2;", {}, {}, 0, 1, rsContinue},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TReadFiscalMemoryFrameSpec);
        const QByteArray answer = progtest::Framed(c.Answer);
        TReadFiscalMemoryFrameSpec.Parse(s, answer);
        const QList<QByteArray> &lines = s["Data"].Lines;
        QString missing;
        EXPECT_TRUE(FiscalMemoryInOrder(lines, FiscalMemoryLines(c.Lines), missing))
            << c.Name << ": " << missing.toStdString();
        for (const QString &absent : c.Absent)
            for (const QByteArray &line : lines)
                EXPECT_FALSE(line.startsWith(ToBytes(absent)))
                    << c.Name << ": " << FromBytes(line).toStdString();
        if (c.Count >= 0)
            EXPECT_EQ(lines.size(), c.Count) << c.Name;
        EXPECT_EQ(s.Ints.value("RecordCounter"), c.Counter) << c.Name;
        EXPECT_EQ(s.Ints.value(ReadStateField), c.ReadState) << c.Name;
    }
}

TEST(FiscalMemoryDecoder, ShortRecordsUnknownTypesAndBadHeads)
{
    // One state serves the first three answers, so the counter runs on between them, even when the
    // lines are cleared.
    TFrameState s = InitialState(TReadFiscalMemoryFrameSpec);
    // A record without a decoder is counted: the next one is numbered 2.
    TReadFiscalMemoryFrameSpec.Parse(s, progtest::Framed("14#X" + FiscalMemoryHeaderFields));
    TReadFiscalMemoryFrameSpec.Parse(s, progtest::Framed("13#X" + FiscalMemoryHeaderFields));
    EXPECT_EQ(s["Data"].Lines.value(0), "--- Rekord nr 2 ---");

    // A short record shows the rest of its text once, then empty values: the check digits are no value.
    s["Data"].Lines.clear();
    // The last field and its separator are missing. The decoder finds no semicolon after 1, takes
    // the rest, and has nothing left for the next value, which stays empty; the digits added by
    // the framing must not end up in it.
    const QByteArray shortRecord = "12#X23;01;15;10;30;00;1";
    TReadFiscalMemoryFrameSpec.Parse(s, progtest::Framed(shortRecord));
    // mid(3) skips the number, kind and date lines and compares all that is left, so a surplus
    // line would fail too.
    EXPECT_EQ(s["Data"].Lines.mid(3), (QList<QByteArray>{"Przyczyna zerowania: 1", "Numer zerowania: "}));

    // An error answer without "#X", or a hexadecimal number that is no integer, ends the run.
    for (const QByteArray &bad :
         {QByteArray("1#E5"), QByteArray("40#Xx/1/1/00\r"), QByteArray("40#X1/z/1/00\r")}) {
        // Each answer gets a fresh state. In the second one the record number is x, in the third
        // the kind is z, and neither converts to an integer.
        TFrameState e = InitialState(TReadFiscalMemoryFrameSpec);
        EXPECT_THROW(TReadFiscalMemoryFrameSpec.Parse(e, progtest::Framed(bad)), EConvertError)
            << bad.constData();
    }
    EXPECT_EQ(fiscalmemory::HexKindName(41), "Nieznany typ rekordu (Id = 41)");
    EXPECT_EQ(fiscalmemory::HexKindName(-1), "Nieznany typ rekordu (Id = -1)");
}

TEST(FiscalMemoryDecoder, RecordTextTakesTheDigitsOffAndChecksThem)
{
    const QByteArray text = "12#X23;01;15;10;30;00;1;5;";
    // The digits are computed from the text alone, without the frame's opening and closing bytes,
    // so they hold for whatever text stands above.
    const QByteArray digits = ChecksumHex(text);
    // Bytes outside the frame are dropped. With a changed byte the text still comes back and the
    // flag alone tells. An empty frame, or none, comes back whole and unmatched. In the third case
    // the literal is split after \x03, because A and B are hexadecimal digits and would be read
    // into the escape.
    const struct {
        const char *Name;
        QByteArray Answer;
        QByteArray Text;
        bool Matches;
    } cases[] = {
        {"framed", "\x1bP" + text + digits + "\x1b\\", text, true},
        {"digits in lower case", "\x1bP" + text + digits.toLower() + "\x1b\\", text, true},
        {"bytes before and after the frame",
         "xx\x1bP" + text + digits +
             "\x1b\\\x03"
             "AB\x04",
         text, true},
        {"a changed byte", "\x1bP" + QByteArray(text).replace("1;5", "1;6") + digits + "\x1b\\",
         QByteArray(text).replace("1;5", "1;6"), false},
        {"no digits", "\x1bP\x1b\\", "\x1bP\x1b\\", false},
        {"no frame", text, text, false},
    };
    for (const auto &c : cases) {
        const fiscalmemory::TRecordText r = fiscalmemory::RecordText(c.Answer);
        EXPECT_EQ(r.Text, c.Text) << c.Name;
        EXPECT_EQ(r.ChecksumMatches, c.Matches) << c.Name;
    }
}

// Build gives the packet that starts a reading and BuildRequest the one that asks for a record.
// The start depends on version and range type, the request on version and format.
TEST(FiscalMemoryPackets, VersionsStartsAndFormats)
{
    struct Case {
        int Version;
        bool Hex;
        int RangeType;
        // Used by range type 1 alone and sent as typed: an empty edit gives 26#s/ and ab gives
        // 26#sab/.
        QByteArray Number;
        QByteArray Start;
        QByteArray Request;
    };
    // Version 0 starts with 25 by date and 26 by number, version 1 with 52 and 62, version 6 with
    // 54 and 64. The hexadecimal format asks with 40 in versions 0 and 1, but version 6 asks with
    // 28 in both formats. In the date starts the first number is the code, and the six after it
    // are the selector's initial moment, midnight of 1 January 2016.
    const Case cases[] = {
        {0, false, 0, "0", "25;16;01;01;00;00;00#s", "27#s"},
        {0, false, 1, "0", "26#s0/", "27#s"},
        {0, false, 1, "", "26#s/", "27#s"},
        {0, false, 1, "ab", "26#sab/", "27#s"},
        {0, true, 0, "0", "25;16;01;01;00;00;00#s", "40#s"},
        {1, false, 0, "0", "52;16;01;01;00;00;00#s", "37#s"},
        {1, true, 1, "7", "62#s7/", "40#s"},
        {2, false, 1, "0", "63#s0/", "27#s"},
        {5, false, 0, "0", "56;16;01;01;00;00;00#s", "27#s"},
        {6, false, 0, "0", "54;16;01;01;00;00;00#s", "28#s"},
        {6, true, 1, "3", "64#s3/", "28#s"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TReadFiscalMemoryFrameSpec);
        // Version and range go through Choose, so that the frame reacts and shows or hides the
        // inputs checked below; the format and the number are written straight into the state and
        // read when the packets are built.
        progtest::Choose(TReadFiscalMemoryFrameSpec, s, "Version", c.Version);
        progtest::Choose(TReadFiscalMemoryFrameSpec, s, "RangeType", c.RangeType);
        s["HexadecimalFormat"].Checked = c.Hex;
        s["FromNumber"].Text = c.Number;
        EXPECT_EQ(TReadFiscalMemoryFrameSpec.Build(s, {}), TPackets{c.Start})
            << c.Version << " " << c.RangeType;
        EXPECT_EQ(TReadFiscalMemoryFrameSpec.BuildRequest(s, {}), TPackets{c.Request})
            << c.Version << " " << c.Hex;
        EXPECT_EQ(s["FromNumber"].Visible, c.RangeType == 1);
        EXPECT_EQ(s["FromDateAndTime"].Visible, c.RangeType == 0);
    }
    // A chosen moment goes out as two-digit fields.
    TFrameState s = InitialState(TReadFiscalMemoryFrameSpec);
    // Each field is padded to two digits and the year loses its century, so this moment becomes
    // 23;11;05;07;08;09. Version and range are left as the frame opens, which gives code 25.
    s["FromDateAndTime"].Date = EncodeDateTime(QDate(2023, 11, 5), QTime(7, 8, 9));
    EXPECT_EQ(TReadFiscalMemoryFrameSpec.Build(s, {}), TPackets{"25;23;11;05;07;08;09#s"});
    EXPECT_EQ(TReadFiscalMemoryFrameSpec.Flags, 1);
}

} // namespace
