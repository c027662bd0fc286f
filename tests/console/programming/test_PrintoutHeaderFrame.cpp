// The structured printout header frame: the send refused by validation (also for hidden lines), the tool
// bar's attributes, header files, the example's two stored forms, the header check of the fiscalization,
// and on the device emulator a header sent and read back, and the detection the operations window asks for.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.IniFile.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FrameFiscalization.h"
#include "FramePrintingDeviceDetector.h"
#include "FramePrintoutHeader.h"
#include "FramePrintoutHeaderLineViewer.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"
#include "ProgrammingTestSupport.h"
#include "SeqUtils.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace console;

namespace {

QByteArray PhfBytes(const char *Utf8)
{
    return ToBytes(QString::fromUtf8(Utf8));
}

// A valid header with Polish letters in lines 1 and 3.
void PhfFillValid(TPrintoutHeader &Header)
{
    Header.Reset();
    Header.Lines(0).AddField(1, PhfBytes("Jarzębina Sp. z o.o."));
    Header.Lines(0).SetAlignment(1);
    Header.Lines(0).SetAttributes(haBold);
    Header.Lines(2).AddField(2, "31-019");
    Header.Lines(2).AddField(3, PhfBytes("Kraków"));
}

// Catches std::exception rather than the program's own class, so errors of other kinds become text
// as well. The message is read as UTF-8, and an empty result means that nothing was thrown.
QString PhfError(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(PrintoutHeaderFrame, SendIsValidatedOverAllTenLines)
{
    // Stands in for the real message boxes and records the requests. It is declared before the
    // frame, so it is still there while the frame is being destroyed.
    TScriptedMessageBoxes boxes;
    TPrintoutHeaderFrame frame;
    // No link: the base step refuses before anything else.
    EXPECT_THROW(
        {
            TPackets p;
            frame.BuildSendPackets(p);
        },
        ECommunicationObjectNotAssigned);

    PhfFillValid(frame.Header);
    frame.Header.Lines(8).AddField(8, QByteArray(65, 'x'));
    const THeaderPacket built = BuildHeaderPacket(frame.Header, frame.TenLines(), {});
    EXPECT_EQ(built.Packet.left(8), "3;1;0;2#") << "line 9 is not sent in the 8-line mode";
    EXPECT_EQ(PhfError([&] { ValidatePrintoutHeader(frame.Header, built.PresentKinds); }),
              "Linia 9 jest zbyt długa (długość: 65, maksymalnie: 64)");
    frame.Header.Lines(8).Fields(0)->SetText("x");
    frame.Header.Lines(8).Fields(0)->SetKind(1);
    frame.Header.Lines(0).Fields(0)->SetKind(8);
    EXPECT_EQ(PhfError([&] {
                  ValidatePrintoutHeader(frame.Header,
                                         BuildHeaderPacket(frame.Header, false, {}).PresentKinds);
              }),
              "Brak nazwy podatnika")
        << "a name in hidden line 9 is not present";
    // The second entry of the list is the 10-line mode. The frame is never shown, hence
    // isVisibleTo, which tells whether the viewer would be visible if its parent were.
    frame.PossibleLinesCount->setCurrentIndex(1);
    EXPECT_TRUE(frame.Viewers[8]->isVisibleTo(&frame));
    EXPECT_TRUE(frame.TenLines());
}

TEST(PrintoutHeaderFrame, ToolBarSetsTheOpenLineOnly)
{
    TScriptedMessageBoxes boxes;
    TPrintoutHeaderFrame frame;
    PhfFillValid(frame.Header);
    frame.Viewers[2]->EditLine->click();
    EXPECT_TRUE(frame.Header.Lines(2).EditMode());
    frame.Viewers[0]->EditLine->click();
    EXPECT_FALSE(frame.Header.Lines(2).EditMode()) << "one line open at a time";
    EXPECT_TRUE(frame.Bold->isChecked()) << "the tool bar shows line 1's attributes";
    EXPECT_TRUE(frame.CenterAlign->isChecked());

    frame.DoubleWidth->click();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(boxes.Requests()[0].Caption, "UWAGA!");
    EXPECT_EQ(boxes.Requests()[0].Text,
              QString::fromUtf8("Nie można użyć czcionki nagłówkowej o podwójnej szerokości"));
    EXPECT_FALSE(frame.DoubleWidth->isChecked());
    frame.Inverse->click();
    // Bold and inverse together also prove that the refused double width left no trace in the
    // line.
    EXPECT_EQ(frame.Header.Lines(0).Attributes(), haBold | haInverse);
    frame.RightAlign->click();
    EXPECT_EQ(frame.Header.Lines(0).Alignment(), 2);
    EXPECT_EQ(frame.Header.Lines(2).Alignment(), 0) << "closed lines keep theirs";
    EXPECT_EQ(frame.Header.Lines(2).Attributes(), 0);
}

TEST(PrintoutHeaderFrame, FilesRoundTripAndABadHeaderWritesNothing)
{
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser chooser;
    QTemporaryDir dir;
    const QString path = dir.filePath("naglowek.txt");
    TIniFile ini(dir.filePath("QX210Dg.Ini"));
    TQX210 link(&ini, {}, nullptr);
    // Character set 2 is Mazovia, so the texts are recoded on the way to the file and back.
    link.SetCharacterSet(2);
    TPrintoutHeaderFrame frame;
    frame.SetCommunicationObject(&link);

    // A name alone passes the first rule and fails at the postal code, so the save stops before it
    // asks for a file name.
    frame.Header.Lines(0).AddField(1, "tylko nazwa");
    // This answer is not used up by the refused save. It waits for the second click on Save, which
    // finds it without a new one being scripted.
    chooser.Answer(path);
    frame.Save->click();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, "Brak kodu pocztowego");
    EXPECT_TRUE(chooser.Requests().isEmpty()) << "no dialog for a header that fails";
    EXPECT_FALSE(QFile::exists(path));

    PhfFillValid(frame.Header);
    frame.Save->click();
    ASSERT_EQ(chooser.Requests().size(), 1);
    EXPECT_EQ(chooser.Requests()[0].Title, "Zapisz");
    EXPECT_EQ(chooser.Requests()[0].DefaultExt, "txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    // Three lines with 1, 0 and 2 fields. The first line then has alignment 1 (centred),
    // attributes 1 (bold) and kind 1 (the name).
    EXPECT_TRUE(stored.startsWith("<ESC>P3;1;0;2#a1/1/1/")) << stored.constData();
    EXPECT_TRUE(stored.endsWith("<ESC>\\\r\n")) << stored.constData();
    // The CRs that end the texts are stored as <CR> tags, so the whole header fits in one line of
    // the file and the reader can stop at the first line break.
    EXPECT_EQ(stored.count('\n'), 1);

    // Empties the header before opening, so that the comparison below can't pass on what was left
    // from saving.
    frame.ClearClick();
    EXPECT_EQ(frame.Header.Lines(0).FieldCount(), 0);
    chooser.Answer(path);
    frame.Open->click();
    // Still the single box from the refused save: neither saving nor opening added one.
    EXPECT_EQ(boxes.Requests().size(), 1) << boxes.Requests().last().Text.toStdString();
    TPrintoutHeader expected;
    PhfFillValid(expected);
    for (int i = 0; i < HeaderLineCount; ++i)
        EXPECT_EQ(frame.Header.Lines(i).GetText(), expected.Lines(i).GetText()) << "line " << i;
    EXPECT_EQ(frame.Header.Lines(0).Attributes(), haBold);
}

TEST(PrintoutHeaderFrame, AHugeFileWithAMarkOpensItsFirstLineOnly)
{
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser chooser;
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("QX210Dg.Ini"));
    TQX210 link(&ini, {}, nullptr);
    link.SetCharacterSet(2);
    TPrintoutHeaderFrame frame;
    frame.SetCommunicationObject(&link);
    PhfFillValid(frame.Header);
    const QString saved = dir.filePath("naglowek.txt");
    frame.SaveToFile(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray line = file.readAll();
    file.close();

    // The mark of a UTF-8 editor, the header line, then 200 MB (a sparse file: no disk is used).
    const QString huge = dir.filePath("huge.txt");
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The three bytes of the mark come before the <ESC> tag, and the loader has to skip them for
    // the frame of the packet to be recognised.
    big.write("\xEF\xBB\xBF" + line);
    // Growing the file fills it with zero bytes after the header's line break. Loading must not
    // read that far, or the test would need the whole 200 MB in memory.
    ASSERT_TRUE(big.resize(200LL * 1024 * 1024));
    big.close();
    frame.ClearClick();
    frame.LoadFromFile(huge);
    TPrintoutHeader expected;
    PhfFillValid(expected);
    for (int i = 0; i < HeaderLineCount; ++i)
        EXPECT_EQ(frame.Header.Lines(i).GetText(), expected.Lines(i).GetText()) << "line " << i;

    // A first line longer than any header is refused with the file's name, and the header stays.
    const QString noLines = dir.filePath("nolines.txt");
    QFile endless(noLines);
    ASSERT_TRUE(endless.open(QIODevice::WriteOnly));
    // Zero bytes throughout and no line break at all, so a reader that looked for the end of the
    // line without a bound would go through the whole file.
    ASSERT_TRUE(endless.resize(200LL * 1024 * 1024));
    endless.close();
    EXPECT_TRUE(PhfError([&] { frame.LoadFromFile(noLines); }).contains(noLines));
    // The header loaded from the previous file is still there: the refusal comes before anything
    // is cleared, in contrast to a decoding error, which leaves the header empty.
    EXPECT_EQ(frame.Header.Lines(0).GetText(), expected.Lines(0).GetText());
}

TEST(PrintoutHeaderFrame, HeaderFilesRoundTripUnderEveryCharacterSet)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    // The set is written anew in each round because the rounds share one settings file in the same
    // directory.
    for (const int set : {0, 1, 2, 3}) {
        SCOPED_TRACE(set);
        TIniFile ini(dir.filePath("QX210Dg.Ini"));
        TQX210 link(&ini, {}, nullptr);
        link.SetCharacterSet(set);
        TPrintoutHeaderFrame frame;
        frame.SetCommunicationObject(&link);
        PhfFillValid(frame.Header);
        // Texts that look like the file's tags are texts.
        frame.Header.Lines(1).AddField(7, "A<CR>B");
        // 41 is the hexadecimal code of "A", so a tag taken literally from this text would come
        // back as that letter and change the line.
        frame.Header.Lines(3).AddField(7, PhfBytes("<#$41> żółć <ESC>"));
        const QString first = dir.filePath("first.txt");
        const QString second = dir.filePath("second.txt");
        frame.SaveToFile(first);
        // A second frame takes part so that the texts can come from nowhere but the file.
        TPrintoutHeaderFrame opened;
        opened.SetCommunicationObject(&link);
        opened.LoadFromFile(first);
        for (int i = 0; i < HeaderLineCount; ++i)
            EXPECT_EQ(opened.Header.Lines(i).GetText(), frame.Header.Lines(i).GetText()) << "line " << i;
        // Saving what was read must give the same bytes. This catches a text that looks right on
        // reading but is stored in another form the next time.
        opened.SaveToFile(second);
        QFile a(first), b(second);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        EXPECT_EQ(bytes, b.readAll());
        // The opening "<" of a text is written as its own code, 3C, and the rest stays as it is.
        // When read back, "<#$3C>" becomes "<" again and "CR>" is ordinary text.
        EXPECT_TRUE(bytes.contains("A<#$3C>CR>B")) << bytes.constData();
    }
}

// Ink in a viewer's drawing.
bool PhfDrawn(const TPrintoutHeaderLineViewerFrame *Viewer)
{
    // One pixel darker than the middle grey is enough. A picture without any pixels counts as not
    // drawn.
    const QImage &p = Viewer->Picture();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qGray(p.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(PrintoutHeaderFrame, DecodedLinesAreDrawn)
{
    TScriptedMessageBoxes boxes;
    TPrintoutHeaderFrame frame;
    // Starts in the 10-line mode, so that the answer has to switch it back. From the default mode
    // the check below would prove nothing.
    frame.PossibleLinesCount->setCurrentIndex(1);
    frame.ProcessAnswer(UnescapeControlChars(PrintoutHeaderExample(true)));
    EXPECT_FALSE(frame.TenLines()) << "a 5-line answer selects the 8-line mode";
    EXPECT_FALSE(frame.Viewers[8]->isVisibleTo(&frame));
    EXPECT_TRUE(PhfDrawn(frame.Viewers[0]));
    EXPECT_TRUE(PhfDrawn(frame.Viewers[4]));
    // The example fills five lines, so the sixth viewer is the first that must stay blank.
    EXPECT_FALSE(PhfDrawn(frame.Viewers[5]));
    auto *clear = frame.findChild<QPushButton *>("Clear");
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_FALSE(PhfDrawn(frame.Viewers[0]));
}

TEST(PrintoutHeaderFrame, ExampleFormsDecodeAlike)
{
    // The flag passed to the example and the one passed to the decoder go together: Windows texts
    // are taken as they are, Mazovia ones are recoded. Mixing them would give different letters in
    // the two headers.
    TPrintoutHeader windows, mazovia;
    const THeaderDecoding w =
        DecodeHeaderAnswer(UnescapeControlChars(PrintoutHeaderExample(true)), true, {}, windows);
    const THeaderDecoding m =
        DecodeHeaderAnswer(UnescapeControlChars(PrintoutHeaderExample(false)), false, {}, mazovia);
    EXPECT_NE(PrintoutHeaderExample(true), PrintoutHeaderExample(false));
    EXPECT_TRUE(PrintoutHeaderExample(false).contains("<#$")) << "Mazovia letters as tags";
    EXPECT_EQ(w.PresentKinds, m.PresentKinds);
    // Field counts of the ten lines in the example. The zeros matter too, since they show that
    // decoding adds nothing below the fifth line.
    const int counts[] = {2, 1, 1, 3, 2, 0, 0, 0, 0, 0};
    for (int i = 0; i < HeaderLineCount; ++i) {
        EXPECT_EQ(windows.Lines(i).GetText(), mazovia.Lines(i).GetText()) << i;
        EXPECT_EQ(windows.Lines(i).FieldCount(), counts[i]) << i;
        EXPECT_EQ(windows.Lines(i).Attributes(), i == 1 ? haBold : 0) << i;
    }
    EXPECT_TRUE(windows.Lines(4).GetText().contains(PhfBytes("Kraków")));
    EXPECT_TRUE(ValidatePrintoutHeader(windows, w.PresentKinds));
    // A narrower paper lowers the limit of each line, so the example could pass at 64 and fail at
    // 42. Anyone who edits its texts has to keep them within the narrowest width.
    for (int width : {64, 44, 42}) {
        for (int i = 0; i < HeaderLineCount; ++i)
            windows.Lines(i).SetCharsPerLine(width);
        EXPECT_TRUE(ValidatePrintoutHeader(windows, w.PresentKinds)) << "the example fits " << width;
    }
}

TEST(PrintoutHeaderFrame, TheWindowHandsItToTheFiscalization)
{
    TScriptedMessageBoxes boxes;
    TOperationsCatalogue catalogue;
    // Each tree entry is a depth and a caption that begins with its tag in brackets. The tag links
    // it to a page below: 4 and 145 have one, and the folder with -1 has none.
    catalogue.Tree = {{0, QStringLiteral("[-1]Programowanie")},
                      {1, QStringLiteral("[4]NIP/Fiskalizacja")},
                      {1, QStringLiteral("[145]Programowanie nagłówka (urządzenia online)")}};
    catalogue.Pages = {
        {4, QStringLiteral("Fiscalization"), [](QWidget *Parent) { return new TFiscalizationFrame(Parent); }},
        {145, QStringLiteral("PrintoutHeader"),
         [](QWidget *Parent) { return new TPrintoutHeaderFrame(Parent); }}};
    TOperationsDlg dlg(catalogue, nullptr);
    auto *fiscalization = dynamic_cast<TFiscalizationFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(4)));
    auto *header = dynamic_cast<TPrintoutHeaderFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(145)));
    ASSERT_TRUE(fiscalization && header);
    // Nothing in the test connects the two frames, so the link must have been made by the window.
    // The cast compares both sides as pointers to the interface, which may differ in address from
    // the frame itself.
    EXPECT_EQ(fiscalization->HeaderFrame, static_cast<IHeaderCheck *>(header));
}

// ---- on the emulator ----

class PrintoutHeaderOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests need not check the
        // connection again.
        ASSERT_TRUE(On.Connected);
        Emu.setStrict(false); // "#v" goes without check digits
        Frame.SetCommunicationObject(On.Link.get());
    }
    // The caller chooses the character set before this call, and the texts must then come back
    // letter for letter. A failed ASSERT in here leaves this method only, and the test body goes
    // on.
    void SendAndReadBack()
    {
        PhfFillValid(Frame.Header);
        Frame.Header.Lines(6).AddField(8, PhfBytes("Zażółć gęślą jaźń"));
        // In the 10-line mode the last used line is the seventh, so seven counts go out and the
        // three empty lines after it are dropped.
        Frame.PossibleLinesCount->setCurrentIndex(1);
        Frame.ButtonSend->click();
        // Sending takes more than one request, so the test waits for two and then for silence
        // before it looks at the emulator's state.
        ASSERT_TRUE(Emu.waitForRequests(2));
        Emu.waitForIdle();
        EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
        EXPECT_EQ(Emu.state().headerFieldCounts, (QList<int>{1, 0, 2, 0, 0, 0, 1}))
            << "seven lines sent with \"!a\"";
        Frame.ClearClick();
        Frame.ButtonRead->click();
        EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
        // The mode was set to ten lines for sending, so reading has to change it back: seven lines
        // fit in the shorter mode.
        EXPECT_FALSE(Frame.TenLines()) << "seven lines come back as an 8-line header";
        TPrintoutHeader expected;
        PhfFillValid(expected);
        expected.Lines(6).AddField(8, PhfBytes("Zażółć gęślą jaźń"));
        for (int i = 0; i < HeaderLineCount; ++i) {
            EXPECT_EQ(Frame.Header.Lines(i).GetText(), expected.Lines(i).GetText()) << i;
            EXPECT_EQ(Frame.Header.Lines(i).Attributes(), expected.Lines(i).Attributes()) << i;
        }
    }
    // The order of the members matters. They are destroyed from the last to the first: the frame
    // goes before the link it uses, and the link before the emulator it talks to.
    TScriptedMessageBoxes Boxes;
    // Port 0 lets the system pick a free one, so runs side by side do not collide. Both channels
    // are opened, and the test parameter decides which one the link takes.
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    TPrintoutHeaderFrame Frame;
};

TEST_P(PrintoutHeaderOnEmulator, MazoviaTextsComeBackAsTheyWent)
{
    On.Link->SetCharacterSet(2);
    SendAndReadBack();
    // Looks at the bytes kept by the device, because a round trip alone would also succeed if the
    // texts were never recoded at all.
    const QByteArray kept = Emu.state().headerLines.value(6);
    EXPECT_TRUE(kept.contains(qx210::EncodeText(PhfBytes("Zażółć"), 2))) << "Mazovia bytes on the device";
}

TEST_P(PrintoutHeaderOnEmulator, WindowsTextsOfTheDeviceAreTakenAsTheyAre)
{
    On.Link->SetCharacterSet(0);
    // Set directly in place of a detection. With this flag the answer's texts are not taken for
    // Mazovia, which matches character set 0 on the sending side.
    Frame.PrintingDeviceDetectorFrame->WindowsTexts = true;
    SendAndReadBack();
}

TEST_P(PrintoutHeaderOnEmulator, CheckHeaderRewrapsOnlyHeaderErrors)
{
    Emu.withState([](EmulatorState &S) {
        // Kinds 1 and 3 are there but 2 is not, so the answer decodes well and then fails the
        // validation at the postal code.
        S.headerLines = {"1/0/1/3/Firma\rKraków\r"};
        S.headerFieldCounts = {2};
    });
    // The validation's own message goes into the brackets with a small first letter: "Brak kodu
    // pocztowego" becomes "(brak kodu pocztowego)".
    EXPECT_EQ(PhfError([&] { Frame.CheckHeader(); }),
              QString::fromUtf8("Nieprawidłowy nagłówek wydruku (brak kodu pocztowego)"));
    EXPECT_EQ(Frame.Header.Lines(0).FieldCount(), 2) << "the decoded lines stay";
    Emu.withState([](EmulatorState &S) {
        S.headerLines = {"1/0/1/2/3/Firma\r00-950\rW\r"};
        S.headerFieldCounts = {3};
    });
    EXPECT_EQ(PhfError([&] { Frame.CheckHeader(); }), "");

    // Without a link the failure has nothing to do with the header, so its message must come
    // through without the header's wording. Otherwise the user would look for a mistake in the
    // texts.
    TPrintoutHeaderFrame unlinked;
    const QString linkError = PhfError([&] { unlinked.CheckHeader(); });
    EXPECT_FALSE(linkError.isEmpty());
    EXPECT_FALSE(linkError.startsWith(QString::fromUtf8("Nieprawidłowy nagłówek")))
        << linkError.toStdString();
}

TEST_P(PrintoutHeaderOnEmulator, ATenLineHeaderHoldingTheCommandTextAndAKindOutsideTheTable)
{
    // A 10-line header ("!a") whose text holds "#a" reads back, and the fiscalization's check passes.
    Emu.withState([](EmulatorState &S) {
        // The packet of a 10-line header is marked "!a", and this text holds the other mark. A
        // decoder that looked for "#a" anywhere in the answer would split it in the middle of the
        // name.
        S.headerLines = {"1/0/1/2/3/Firma #a\r00-950\rW\r"};
        S.headerFieldCounts = {3};
        // Nine lines without fields bring the total to ten, which makes the answer a 10-line
        // header.
        for (int i = 1; i < HeaderLineCount; ++i) {
            S.headerLines.append("0/0/");
            S.headerFieldCounts.append(0);
        }
    });
    EXPECT_EQ(PhfError([&] { Frame.CheckHeader(); }), "");
    EXPECT_TRUE(Frame.TenLines());
    EXPECT_EQ(Frame.Header.Lines(0).GetText(), "Firma #a 00-950 W");

    // A field kind the header does not know is the header's read error, also when "Odbierz" reads it.
    Emu.withState([](EmulatorState &S) {
        // Kind 9 stands where a name, postal code or city could be. The count of fields agrees
        // with the texts, so the kind is the one thing wrong with this answer.
        S.headerLines = {"1/0/1/2/9/Firma\r00-950\rW\r"};
        S.headerFieldCounts = {3};
    });
    // An error of reading keeps its own text here and is not wrapped like the missing postal code
    // above.
    EXPECT_EQ(PhfError([&] { Frame.CheckHeader(); }), rstrInvalidHeaderRead);
    EXPECT_EQ(PhfError([&] { Frame.ButtonRead->click(); }), "") << "the click shows it in a box";
    ASSERT_FALSE(Boxes.Requests().isEmpty());
    EXPECT_TRUE(Boxes.Requests().last().Text.contains(rstrInvalidHeaderRead))
        << Boxes.Requests().last().Text.toStdString();
}

TEST_P(PrintoutHeaderOnEmulator, TheWindowDetectsOncePerDeviceAndTheLinesFollow)
{
    Emu.withState([](EmulatorState &S) {
        S.deviceName = "EIDER ONLINE";
        S.deviceVersion = "1";
        // The second value, 44, is the number of characters per line that the header's lines must
        // take over.
        S.values.insert("deviceinfo 3$i", "1.13\r44\r80\r");
    });
    TOperationsCatalogue catalogue;
    catalogue.Tree = {{0, QStringLiteral("[-1]Programowanie")},
                      {1, QStringLiteral("[1]Ustawienie zegara")},
                      {1, QStringLiteral("[145]Programowanie nagłówka (urządzenia online)")}};
    // The clock page has no frame. It is there to be selected in between, so that the header page
    // can be entered a second time.
    catalogue.Pages = {{1, QStringLiteral("SetDateAndTime"), [](QWidget *) { return nullptr; }},
                       {145, QStringLiteral("PrintoutHeader"),
                        [](QWidget *Parent) { return new TPrintoutHeaderFrame(Parent); }}};
    TOperationsDlg dlg(catalogue, On.Link.get());
    auto *page = dynamic_cast<TPrintoutHeaderFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(145)));
    ASSERT_NE(page, nullptr);
    QTreeWidgetItem *folder = dlg.Tree->topLevelItem(0);
    // Each round leaves the header page and enters it again, because the detection is asked for on
    // entry. One round could not tell "once per device" from "once per entry".
    for (int round = 0; round < 2; ++round) {
        dlg.Tree->setCurrentItem(folder->child(0));
        dlg.Tree->setCurrentItem(folder->child(1));
    }
    Emu.waitForIdle();
    int asked = 0, lineInfo = 0;
    for (const auto &entry : Emu.transcript()) {
        // A comparison adds 1 when it holds and 0 when it does not, so these are counts of the
        // matching requests.
        asked += entry.request.key() == "#v";
        lineInfo += entry.request.key() == "3$i";
    }
    // The second entry still asks for the name, which is how a changed device would be noticed,
    // but skips the longer query for the line data.
    EXPECT_EQ(asked, 2) << "the detection, then the name alone on the second entry";
    EXPECT_EQ(lineInfo, 1) << "detected once";
    EXPECT_TRUE(page->IsPrintingDeviceDetected());
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
    // All ten lines are checked, the two hidden ones as well, since they get their limits from the
    // same width once the 10-line mode is chosen.
    for (int i = 0; i < HeaderLineCount; ++i) {
        EXPECT_EQ(page->Header.Lines(i).CharsPerLine(), 44) << i;
        EXPECT_TRUE(page->Header.Lines(i).LargeFont()) << i;
    }
    // The width of the drawing follows the detected values: 572 is 44 times 13.
    EXPECT_EQ(LineGeometry(page->Header.Lines(0)).ImageWidth, 572);
}

// Runs each test of the fixture twice, over TCP for true and over the pseudo-terminal for false.
// The generator gives the runs readable names in place of numbers.
INSTANTIATE_TEST_SUITE_P(Channels, PrintoutHeaderOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace

// The example's information window: its caption with the leading blank, a border that does not resize and
// its place in the middle of the screen, whatever the parent.
TEST(PrintoutHeaderFrame, InformationWindowIsAFixedCentredDialog)
{
    QWidget parent;
    // A small parent in the corner, so that a window placed over its parent would be far from the
    // middle of the screen.
    parent.setGeometry(10, 10, 200, 100);
    TRTFInfoForm form(&parent);
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Informacja"));
    // Equal minimum and maximum sizes are what keep the window from being resized, whatever the
    // window manager makes of the hint below.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    ASSERT_NE(form.RTF, nullptr);
    EXPECT_TRUE(form.RTF->isReadOnly());
    EXPECT_TRUE(form.RTF->toPlainText().contains(QStringLiteral("(nazwa podatnika)")));
    // Shown before it is measured, because the place and the frame of a window are settled only
    // when it appears.
    form.show();
    const QRect screen = form.screen()->availableGeometry();
    // The distance is the sum of the horizontal and the vertical offset. Eight pixels leave room
    // for rounding and for the window's frame, yet a window placed over the parent would miss by
    // far more.
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 8)
        << "the window stands where the parent is, not in the middle of the screen";
}
