// The structured printout header: its validation (rules, their order, the line limits by font class and
// attribute combination), the packet built from a header and the answer decoded into one, and header files.
#include "FrameBasic.h"
#include "PrintoutHeader.h"
#include "ProgrammingTestSupport.h"
#include "SeqUtils.h"
#include "StdUtils.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

// Goes through QString because the literals are UTF-8 in the source, while the header holds one
// byte per letter in Windows-1250. That keeps byte counts equal to character counts, which the
// length limits rely on.
QByteArray PhBytes(const char *Utf8)
{
    return ToBytes(QString::fromUtf8(Utf8));
}

// The header of the tests: line index, then (kind, text) pairs.
struct PhLine {
    // Counted from 0, whereas the validation messages count from 1: index 4 is reported as "Linia
    // 5".
    int Index;
    std::vector<std::pair<int, QByteArray>> Fields;
    int Attributes = 0;
};

// Starts from Reset, so one header can be filled again and again within a test. Lines that are not
// listed stay empty, and alignments return to 0, so a test that needs an alignment sets it after
// this call.
void PhFill(TPrintoutHeader &Header, const std::vector<PhLine> &Lines)
{
    Header.Reset();
    for (const PhLine &l : Lines) {
        for (const auto &[kind, text] : l.Fields)
            Header.Lines(l.Index).AddField(kind, text);
        Header.Lines(l.Index).SetAttributes(l.Attributes);
    }
}

// What the validation says: "" when it passes.
QString PhValidation(const TPrintoutHeader &Header, const QByteArray &PresentKinds)
{
    // The validator reports a broken rule by throwing and returns true otherwise. The inner
    // expectation therefore catches a plain false return, which would otherwise look like a pass.
    try {
        EXPECT_TRUE(ValidatePrintoutHeader(Header, PresentKinds));
        return {};
    } catch (const Exception &e) {
        return e.Message();
    }
}

const std::vector<PhLine> PhValid{{0, {{1, "Firma"}}}, {1, {{2, "00-950"}, {3, "Warszawa"}}}};

TEST(PrintoutHeaderValidation, RulesInOrder)
{
    // Exactly the longest name allowed, so one more character, such as a joining blank, would
    // break the limit.
    const QByteArray name256(256, 'n');
    struct Case {
        const char *What;
        std::vector<PhLine> Lines;
        // Given by hand instead of being taken from a built packet, so a case can reuse PhValid
        // and still claim that a kind is missing: "13" means that kind 2 was not found.
        QByteArray Present;
        const char *Message;
    };
    // The cases pin the order of the rules: missing kinds, then repeated ones, then joined
    // lengths, then line widths. The street of 71 breaks both its own limit of 70 and the line
    // limit of 64, and the street is what gets reported. Names are joined with a blank, so 200 + 1
    // + 56 = 257 is too long, while an empty first name adds none and the 256 characters get as
    // far as the line check.
    const Case cases[] = {
        {"valid", PhValid, "123", ""},
        {"a name of blanks is not present",
         {{0, {{1, "   "}}}, {1, {{2, "1"}, {3, "c"}}}},
         "23",
         "Brak nazwy podatnika"},
        {"no postal code", PhValid, "13", "Brak kodu pocztowego"},
        {"no city", PhValid, "12", "Brak nazwy miejscowości"},
        {"two postal codes, one empty",
         {{0, {{1, "F"}, {2, ""}}}, {1, {{2, "00-950"}, {3, "W"}}}},
         "123",
         "Kod pocztowy może wystąpić tylko raz"},
        {"two buildings",
         {{0, {{1, "F"}, {4, "1"}, {4, "2"}}}, {1, {{2, "00-950"}, {3, "W"}}}},
         "123",
         "Numer budynku może wystąpić tylko raz"},
        {"two flats",
         {{0, {{1, "F"}, {5, "1"}, {5, "2"}}}, {1, {{2, "00-950"}, {3, "W"}}}},
         "123",
         "Numer lokalu może wystąpić tylko raz"},
        {"no postal code reported before two buildings",
         {{0, {{1, "F"}, {4, "1"}, {4, "2"}}}, {1, {{3, "W"}}}},
         "13",
         "Brak kodu pocztowego"},
        {"names of 200 and 56 make 257",
         {{0, {{1, QByteArray(200, 'a')}}}, {1, {{1, QByteArray(56, 'b')}}}, {2, {{2, "1"}, {3, "c"}}}},
         "1123",
         "Zbyt długa nazwa podatnika (maksymalna długość to 256 znaków)"},
        {"an empty name, then one of 256, adds no blank",
         {{0, {{1, ""}}}, {1, {{1, name256}}}, {2, {{2, "1"}, {3, "c"}}}},
         "123",
         "Linia 2 jest zbyt długa (długość: 256, maksymalnie: 64)"},
        {"a street of 71",
         {{0, {{1, "F"}}}, {1, {{2, "1"}, {3, "c"}}}, {2, {{7, QByteArray(71, 's')}}}},
         "123",
         "Zbyt długa nazwa ulicy (maksymalna długość to 70 znaków)"},
        {"a plain line of 65",
         {{0, {{1, "F"}}}, {1, {{2, "1"}, {3, "c"}}}, {4, {{8, QByteArray(65, 'x')}}}},
         "123",
         "Linia 5 jest zbyt długa (długość: 65, maksymalnie: 64)"},
        {"a bold line of 31",
         {{0, {{1, "F"}}}, {1, {{2, "1"}, {3, "c"}}}, {3, {{8, QByteArray(31, 'x')}}, haBold}},
         "123",
         "Linia 4 jest zbyt długa (długość: 31, maksymalnie: 30)"},
        {"a line beyond the mode counts (line 10)",
         {{0, {{1, "F"}}}, {1, {{2, "1"}, {3, "c"}}}, {9, {{8, QByteArray(65, 'x')}}}},
         "123",
         "Linia 10 jest zbyt długa (długość: 65, maksymalnie: 64)"},
    };
    // A new header for each case keeps the default width and font, for which a plain line holds 64
    // characters and a bold one 30.
    for (const Case &c : cases) {
        TPrintoutHeader header;
        PhFill(header, c.Lines);
        EXPECT_EQ(PhValidation(header, c.Present), QString::fromUtf8(c.Message)) << c.What;
    }
}

TEST(PrintoutHeaderValidation, LineLimitsByFontClassAndAttributes)
{
    struct Case {
        int Chars;
        bool Large;
        int Attributes;
        int Limit;
    };
    // The limits come from a table and can't be computed from the width: at 64 characters bold
    // gives 30, not 32, and adding inverse to double height raises 62 to 63. A change to one entry
    // says nothing about its neighbours.
    const Case cases[] = {
        {64, false, 0, 64},
        {64, false, haBold, 30},
        {64, false, haDoubleHeight, 62},
        {64, false, haDoubleHeight | haInverse, 63},
        {42, false, haDoubleHeight | haDoubleWidth | haInverse, 11},
        {44, false, haBold | haDoubleHeight | haInverse, 18},
        {44, true, haDoubleWidth, 20},
        {48, false, haInverse, 41},
        // Combinations without a column of their own take column 0.
        {64, false, haBold | haDoubleWidth, 64},
        {42, false, haQuadrupleHeight | haBold, 42},
        {64, false, haQuadrupleWidth, 64},
    };
    for (const Case &c : cases) {
        // The line has no fields, since the limit depends on width, font class and attributes and
        // not on the text.
        TPrintoutHeaderLine line;
        line.SetCharsPerLine(c.Chars);
        line.SetLargeFont(c.Large);
        line.SetAttributes(c.Attributes);
        EXPECT_EQ(HeaderLineLimit(line), c.Limit) << c.Chars << " " << c.Large << " " << c.Attributes;
    }
}

TEST(PrintoutHeaderModel, FieldsLinesAndViewerCalls)
{
    // Kind 2 holds six characters. The constructor keeps all seven, and the cut comes with
    // SetText, so code that creates a field directly has to mind the length itself.
    TPrintoutHeaderLineField postal(2, "1234567");
    EXPECT_EQ(postal.Text(), "1234567") << "stored unchanged at creation";
    postal.SetText("7654321");
    EXPECT_EQ(postal.Text(), "765432");
    postal.SetKind(8);
    EXPECT_EQ(postal.Text(), "765432") << "a kind change does not cut";

    // Logs the calls in order, so the test can check their sequence as well as their number.
    // BindLine is kept apart in Bound and does not show up in Calls. The spy is declared before
    // the header and so outlives the line that points to it.
    struct Spy : IPrintoutHeaderLineViewer {
        TPrintoutHeaderLine *Bound = nullptr;
        QStringList Calls;
        void BindLine(TPrintoutHeaderLine *Line) override { Bound = Line; }
        void Redraw() override { Calls << "Redraw"; }
        void RebuildEditors() override { Calls << "Rebuild"; }
        void ClearEditors() override { Calls << "Clear"; }
    } spy;
    TPrintoutHeader header;
    TPrintoutHeaderLine &line = header.Lines(3);
    line.SetViewer(&spy);
    EXPECT_EQ(spy.Bound, &line);
    line.AddField(1, "a");
    line.AddField(8, "");
    line.AddField(3, "c");
    // Fields are joined with one blank each, empty ones included: "a", "" and "c" give two blanks
    // in a row.
    EXPECT_EQ(line.GetText(), "a  c") << "the empty field keeps its blank";
    line.SetCharsPerLine(44);
    line.SetLargeFont(true);
    line.SetEditMode(true);
    line.SetAlignment(2);
    // Drops the calls made by the setters above, so that the list compared below comes from Reset
    // alone.
    spy.Calls.clear();
    header.Reset();
    EXPECT_EQ(spy.Calls, (QStringList{"Clear", "Redraw", "Redraw"}));
    EXPECT_EQ(line.FieldCount(), 0);
    EXPECT_EQ(line.Alignment(), 0);
    EXPECT_FALSE(line.EditMode());
    // Reset empties what belongs to the header text but keeps what describes the paper and the
    // screen: width, font class and viewer. Clearing these too would lose the detected device's
    // settings each time a header is read or refilled.
    EXPECT_EQ(line.CharsPerLine(), 44) << "the width stays";
    EXPECT_TRUE(line.LargeFont());
    EXPECT_EQ(line.Viewer(), &spy);
}

// ---- packets ----

TEST(PrintoutHeaderPacket, LayoutCountsAndPresentKinds)
{
    TPrintoutHeader header;
    PhFill(header, {{0, {{1, "a"}}}, {2, {{8, "  "}}}});
    header.Lines(0).SetAlignment(1);
    header.Lines(0).SetAttributes(haBold);
    THeaderPacket p = BuildHeaderPacket(header, false, {});
    EXPECT_EQ(p.Packet, "3;1;0;1#a1/1/1/a\r0/0/0/0/8/  \r");
    EXPECT_EQ(p.PresentKinds, "1") << "blank texts are not present";

    // Hidden lines 9 and 10 are not sent in the 8-line mode; the 10-line mode sends what it has.
    PhFill(header, {{0, {{1, "F"}}}, {1, {{2, "00-950"}, {3, "W"}}}, {8, {{8, "x"}}}});
    EXPECT_EQ(BuildHeaderPacket(header, false, {}).Packet, "2;1;2#a0/0/1/F\r0/0/2/3/00-950\rW\r");
    EXPECT_EQ(BuildHeaderPacket(header, false, {}).PresentKinds, "123");
    EXPECT_TRUE(BuildHeaderPacket(header, true, {}).Packet.startsWith("9;1;2;0;0;0;0;0;0;1!a"));
    EXPECT_EQ(BuildHeaderPacket(header, true, {}).PresentKinds, "1238");
    PhFill(header, {{4, {{8, "x"}}}});
    // The "!a" mark follows the chosen mode and not the number of lines: five lines are sent with
    // it too.
    EXPECT_TRUE(BuildHeaderPacket(header, true, {}).Packet.startsWith("5;0;0;0;0;1!a"));

    // Quadruple sizes go out as bits 4 and 5; texts are encoded.
    PhFill(header, {{0, {{1, PhBytes("Łódź")}}, haQuadrupleHeight | haQuadrupleWidth | haInverse}});
    p = BuildHeaderPacket(header, false, [](const QByteArray &T) { return T.toUpper() + "!"; });
    // In the packet 56 is 8 + 16 + 32: inverse and the two quadruple sizes. The "!" before the CR
    // shows that the encoder gets each text without its terminator.
    EXPECT_EQ(p.Packet, "1;1#a0/56/1/" + PhBytes("Łódź").toUpper() + "!\r");
    const TPrintoutHeader empty;
    EXPECT_EQ(BuildHeaderPacket(empty, false, {}).Packet, "0#a");
}

TEST(PrintoutHeaderPacket, DecodesWhatWasBuilt)
{
    TPrintoutHeader sent;
    PhFill(sent, {{0, {{1, PhBytes("Jarzębina")}, {8, "ul. Polna 1"}}, haBold | haDoubleHeight},
                  {2, {{2, "00-950"}, {3, PhBytes("Łódź")}}},
                  {9, {{8, "dziesiąta"}}}});
    sent.Lines(2).SetAlignment(2);
    const THeaderPacket built = BuildHeaderPacket(sent, true, {});

    TPrintoutHeader read;
    // An old field in a line that the sent header leaves empty. It has to be gone after decoding,
    // or the comparison of field counts fails for index 5.
    read.Lines(5).AddField(8, "stare");
    const THeaderDecoding d = DecodeHeaderAnswer(progtest::Framed(built.Packet), true, {}, read);
    EXPECT_TRUE(d.TenLines);
    EXPECT_EQ(d.PresentKinds, built.PresentKinds);
    for (int i = 0; i < HeaderLineCount; ++i) {
        EXPECT_EQ(read.Lines(i).GetText(), sent.Lines(i).GetText()) << i;
        EXPECT_EQ(read.Lines(i).Attributes(), sent.Lines(i).Attributes()) << i;
        EXPECT_EQ(read.Lines(i).Alignment(), sent.Lines(i).Alignment()) << i;
        EXPECT_EQ(read.Lines(i).FieldCount(), sent.Lines(i).FieldCount()) << i;
    }

    // Mazovia texts become Windows-1250 unless the device takes Windows texts; a wrong checksum decodes.
    const QByteArray mazovia = RecodeText(PhBytes("Łódź"), rcWindows1250, rcMazovia);
    // Without a real difference between the two encodings the checks below would pass even if
    // nothing were recoded.
    ASSERT_NE(mazovia, PhBytes("Łódź"));
    const QByteArray answer = "\x1bP1;1#a0/0/3/" + mazovia + "\rZZ\x1b\\";
    DecodeHeaderAnswer(answer, false, {}, read);
    EXPECT_EQ(read.Lines(0).GetText(), PhBytes("Łódź"));
    DecodeHeaderAnswer(answer, true, {}, read);
    EXPECT_EQ(read.Lines(0).GetText(), mazovia);
    // Seven empty lines take two zeros each, the eighth has its own two and then kind 1. Eight
    // lines still count as the short mode.
    EXPECT_FALSE(
        DecodeHeaderAnswer(progtest::Framed("8;0;0;0;0;0;0;0;1#a0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/1/x\r"),
                           false, {}, read)
            .TenLines);
    EXPECT_EQ(read.Lines(7).GetText(), "x");
    // Both spellings of an empty header are accepted, with and without the separator after the
    // zero.
    EXPECT_EQ(DecodeHeaderAnswer(progtest::Framed("0;#a"), false, {}, read).PresentKinds, "");
    EXPECT_EQ(DecodeHeaderAnswer(progtest::Framed("0#a"), false, {}, read).PresentKinds, "");
    // A postal-code text is cut to its kind's length; attributes' bits move up by one.
    DecodeHeaderAnswer(progtest::Framed("1;1#a1/63/2/123456789\r"), false, {}, read);
    EXPECT_EQ(read.Lines(0).GetText(), "123456");
    EXPECT_EQ(read.Lines(0).Attributes(), 126);
}

TEST(PrintoutHeaderPacket, BadAnswersRaiseAndMakeNothing)
{
    struct Case {
        const char *What;
        QByteArray Answer;
        const char *Message;
    };
    const Case cases[] = {
        {"empty", "", "Odczyt danych z urządzenia nie powiódł się."},
        {"unframed", "1;1#a0/0/1/x\r", "Odebrany pakiet 1;1#a0/0/1/x<CR> ma nieprawidłową ramkę."},
        {"eleven lines", progtest::Framed("11;0;0;0;0;0;0;0;0;0;0;1!a"),
         "Nieprawidłowy nagłówek odczytany z urządzenia."},
        {"more fields than texts", progtest::Framed("1;99999#a0/0/"),
         "Nieprawidłowy nagłówek odczytany z urządzenia."},
        {"a negative count", progtest::Framed("1;-1#a0/0/"),
         "Nieprawidłowy nagłówek odczytany z urządzenia."},
        {"a count that is no number", progtest::Framed("1;x#a0/0/"), "'x' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        TPrintoutHeader header;
        // The old field shows that the header is emptied even when the answer is rejected at once,
        // as with the empty and the unframed one. A caller can't count on its former content after
        // an error.
        header.Lines(0).AddField(1, "stare");
        try {
            DecodeHeaderAnswer(c.Answer, false, {}, header);
            // Reached only when the call did not throw. It marks the case as failed and lets the
            // loop go on to the next one.
            ADD_FAILURE() << c.What << ": no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.What;
        }
        for (int i = 0; i < HeaderLineCount; ++i)
            EXPECT_EQ(header.Lines(i).FieldCount(), 0) << c.What << " line " << i;
    }
}

TEST(PrintoutHeaderPacket, FileLineIsThePrintableFramedPacket)
{
    const QByteArray packet = "1;1#a0/0/1/" + PhBytes("Łąka") + "\r";
    // The checksum is computed over the bare packet, without the frame around it, and stands
    // between the last CR and the closing ESC. Control characters are written as tags, and undoing
    // the tags gives back the very bytes a device would send.
    const QByteArray line = HeaderFileLine(packet);
    EXPECT_TRUE(line.startsWith("<ESC>P1;1#a0/0/1/")) << line.constData();
    EXPECT_TRUE(line.endsWith("<CR>" + PacketChecksumHex(packet) + "<ESC>\\")) << line.constData();
    EXPECT_EQ(UnescapeControlChars(line), "\x1bP" + packet + PacketChecksumHex(packet) + "\x1b\\");
}

} // namespace
