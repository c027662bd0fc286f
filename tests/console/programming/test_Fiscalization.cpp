// The fiscalization frame: the packet of each protocol version and the checks that stop it (at their
// control, on the general page, nothing sent), the "Ł" patch, the tax-office choice, code typing and filter,
// the NIP read, the settings and the one packet on the emulator over TCP and the pty.
#include "../transactions/TxTestSupport.h"
#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "FormQRCode.h"
#include "FrameFiscalization.h"
#include "FrameRTFEditor.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

const FrameSpec &Spec = TFiscalizationFrameSpec;

// Setting the index alone does not enable or show the controls that belong to a version, so the
// reaction is run as well. The spaces around the NIP show that the packets carry it trimmed.
TFrameState Version(int V)
{
    TFrameState s = InitialState(Spec);
    s["ProtocolVersion"].Index = V;
    Spec.React(s, "ProtocolVersion");
    s["NIP1"].Text = " 1234567890 ";
    return s;
}

// Fills every field the online versions 3 and 4 ask for, so a test can blank one and see its check
// alone. The byte A3 is Ł in the code page of the controls, and the spaces around the file number
// are there to show that it is sent untrimmed.
TFrameState Online(int V)
{
    TFrameState s = Version(V);
    s["DeviceCategory"].Index = 2;
    s["UseType"].Index = 1;
    s["OwnershipType"].Index = 3;
    s["NumberingType"].Index = 1;
    s["TaxOfficeCode"].Text = "1472";
    s.Texts["TaxOfficeRTF"] = "US";
    s.Texts["ServicePointRTF"] = "Serwis";
    s["ServicemanIdentifierNumber"].Text = "JX\xa3/1";
    s["FileNumber"].Text = " EW1 ";
    return s;
}

// Gives the message of the input error, or an empty string when the packets could be built.
// Control and Page are written only on an error, so after a success they still hold what an
// earlier call left; other exceptions pass through to the test.
QString InputErrorOf(const TFrameState &State, QString *Control = nullptr, QString *Page = nullptr)
{
    try {
        BuildPackets(Spec, State, txtest::PlainContext());
    } catch (const EFrameInputError &e) {
        if (Control)
            *Control = e.Control();
        if (Page)
            *Page = e.Page();
        return e.Message();
    }
    return {};
}

// Lets a test reach the header failure without an editor; its text has to appear, quoted, in the
// message to the user.
class FailingHeader : public IHeaderCheck {
public:
    void CheckHeader() override { throw Exception("brak linii"); }
};

TEST(Fiscalization, Enabling)
{
    const TFrameState s = InitialState(Spec);
    // Index 3 is an online version, which is why a fresh frame has the category enabled and the
    // tax-office page visible. Category and office start without a choice, so the user has to make
    // one.
    EXPECT_EQ(s.Index("ProtocolVersion"), 3);
    EXPECT_EQ(s.Index("DeviceCategory"), -1);
    EXPECT_EQ(s["TaxOfficeName"].Items.size(), 400);
    EXPECT_EQ(s.Index("TaxOfficeName"), -1);
    EXPECT_TRUE(s.Enabled("DeviceCategory"));
    EXPECT_FALSE(s.Enabled("FileNumber"));
    EXPECT_TRUE(s["TaxOfficeTabSheet"].Visible);
    const TFrameState v1 = Version(1);
    EXPECT_TRUE(v1.Enabled("NIP2"));
    EXPECT_FALSE(v1.Enabled("CRN") || v1.Enabled("DeviceCategory"));
    // In an offline version the serviceman page is both disabled and hidden.
    EXPECT_FALSE(v1["ServicemanTabSheet"].Enabled || v1["ServicemanTabSheet"].Visible);
    EXPECT_TRUE(Version(2).Enabled("PricePrecision"));
    EXPECT_TRUE(Version(4).Enabled("FileNumber"));
}

TEST(Fiscalization, Packets)
{
    // The packets must come out byte for byte the same under both locales, so no separator or date
    // style of the system may get into them.
    for (const char *locale : {"pl_PL", "en_US"}) {
        SCOPED_TRACE(locale);
        txtest::LocaleScope scope(locale);
        const TBuildContext mazovia = txtest::MazoviaContext();
        TFrameState v0 = Version(0);
        v0["Mode"].Index = 1;
        EXPECT_EQ(BuildPackets(Spec, v0, mazovia), TPackets{"1$n1234567890/"});
        TFrameState v1 = Version(1);
        // The second NIP field is converted to the device's Mazovia code page, while NIP1 in
        // version 2 below only loses its outer spaces and keeps its bytes.
        v1["NIP2"].Text = txtest::Meadow;
        EXPECT_EQ(BuildPackets(Spec, v1, mazovia), TPackets{"0$n1234567890/" + txtest::MeadowMazovia + "/"});
        TFrameState v2 = Version(2);
        v2["NIP1"].Text = txtest::Meadow + " ";
        EXPECT_EQ(BuildPackets(Spec, v2, mazovia), TPackets{"0$n" + txtest::Meadow + "/123456789/2/"})
            << "NIP unencoded, the price precision as its index";

        // Version 3: eight CR-ended fields, the seventh empty; the identifier encoded unless patched.
        TFrameState v3 = Online(3);
        const TPackets p3 = BuildPackets(Spec, v3, mazovia);
        ASSERT_EQ(p3.size(), 1u);
        const QList<QByteArray> fields = p3[0].mid(p3[0].indexOf("@f") + 2).split('\r');
        // Eight fields each ended by a CR split into nine parts, the last being what follows the
        // final CR. Counted from 0, part 5 is the identifier, 6 the file number and 7 the
        // service's tax number.
        ASSERT_EQ(fields.size(), 9);
        // The prefix is the mode and the four choices from Online: 0, then category 2, use 1,
        // ownership 3 and numbering 1, joined by semicolons before @f.
        EXPECT_TRUE(p3[0].startsWith("0;2;1;3;1@f1234567890\r1472\rUS\rSerwis\rJan Kowalski\r"));
        EXPECT_EQ(fields[5], "JX\x9c/1") << "Ł in Mazovia";
        EXPECT_TRUE(fields[6].isEmpty());
        EXPECT_EQ(fields[7], "123-456-78-90");
        v3["ApplyIdentifierPatch"].Checked = true;
        // The patch puts the UTF-8 bytes C5 81 in place of A3, and these are not converted to
        // Mazovia afterwards. Splitting the whole packet gives the same positions, as the prefix
        // stays attached to part 0.
        EXPECT_EQ(BuildPackets(Spec, v3, mazovia)[0].split('\r')[5], "JX\xc5\x81/1");

        // Version 4: always patched, the file number (encoded, not trimmed) seventh.
        TFrameState v4 = Online(4);
        const QList<QByteArray> f4 = BuildPackets(Spec, v4, mazovia)[0].split('\r');
        EXPECT_EQ(f4[5], "JX\xc5\x81/1");
        EXPECT_EQ(f4[6], " EW1 ");
    }
}

TEST(Fiscalization, ChecksBeforeTheOnlinePacket)
{
    QString control, page;
    // A plain version 3 state lacks several choices; the category is the one reported. The error
    // names the control and its page so that the frame can lead the user there.
    TFrameState v3 = Version(3);
    EXPECT_EQ(InputErrorOf(v3, &control, &page),
              QString::fromUtf8("Przed fiskalizacją należy dokonać wyboru w polu \"Kategoria kasy\"."));
    EXPECT_EQ(control, "DeviceCategory");
    EXPECT_EQ(page, "GeneralTabSheet");
    TFrameState v4 = Online(4);
    // Only this field is spoiled, and spaces alone count as empty although a filled field is sent
    // with its spaces.
    v4["FileNumber"].Text = "  ";
    EXPECT_EQ(InputErrorOf(v4, &control, &page),
              QString::fromUtf8("Przed fiskalizacją należy wprowdzić dane w polu \"Numer ewidencyjny\"."));
    EXPECT_EQ(control, "FileNumber");

    FailingHeader header;
    for (int version : {3, 4}) {
        TFrameState s = Online(version);
        try {
            // The header check is passed in by hand here. Its exception is wrapped in a plain one
            // with the advice to program the header, not in an input error, since no control of
            // this page could put it right.
            FiscalizationPackets(s, txtest::PlainContext(), &header);
            ADD_FAILURE() << "no error";
        } catch (const EFrameInputError &) {
            ADD_FAILURE() << "the header comes first";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QString::fromUtf8("Przed fiskalizacją należy zaprogramować prawidłowy "
                                        "nagłówek.\r\nSprawdzenia nagłówka zakończyło się błędem:"
                                        "\r\n\"brak linii\"."));
        }
    }
    TFrameState v0 = Version(0);
    EXPECT_NO_THROW(FiscalizationPackets(v0, txtest::PlainContext(), &header)) << "no header check offline";
}

TEST(Fiscalization, TaxOffice)
{
    TFrameState s = InitialState(Spec);
    s["TaxOfficeCode"].Text = "1472";
    // The reaction looks the code up, selects the office whose item ends in the code in brackets
    // and writes its name into the text that will be sent.
    Spec.React(s, "TaxOfficeCode");
    ASSERT_GE(s.Index("TaxOfficeName"), 0);
    EXPECT_TRUE(s["TaxOfficeName"].Items[s.Index("TaxOfficeName")].endsWith("[1472]"));
    EXPECT_EQ(s.Texts["TaxOfficeRTF"],
              ToBytes(QString::fromUtf8("Drugi Mazowiecki Urząd Skarbowy w Warszawie")));

    s["TaxOfficeCode"].Text = "9999";
    Spec.React(s, "TaxOfficeCode");
    EXPECT_TRUE(s["TaxOfficeName"].Items[s.Index("TaxOfficeName")].endsWith("[1472]"))
        << "no match: no change";

    // The search narrows the list to the offices found, selects the first and copies its code, so
    // list, code and text stay in step.
    s["TaxOfficeCity"].Text = ToBytes(QString::fromUtf8("Legnica"));
    Spec.React(s, "ButtonSearech");
    ASSERT_FALSE(s["TaxOfficeName"].Items.isEmpty());
    EXPECT_EQ(s.Index("TaxOfficeName"), 0);
    const QString first = s["TaxOfficeName"].Items[0];
    // An item ends in four digits and a bracket, so the code starts five characters from the end:
    // in an item of 30 characters it is the four from position 25.
    EXPECT_EQ(s.Text("TaxOfficeCode"), ToBytes(first.mid(first.size() - 5, 4)));

    // A search that finds nothing also clears the old code and text; otherwise the previous office
    // could still go into the packet.
    s["TaxOfficeCity"].Text = "Atlantyda";
    Spec.React(s, "ButtonSearech");
    EXPECT_TRUE(s["TaxOfficeName"].Items.isEmpty());
    EXPECT_EQ(s.Index("TaxOfficeName"), -1);
    EXPECT_TRUE(s.Text("TaxOfficeCode").isEmpty());
    EXPECT_TRUE(s.Texts["TaxOfficeRTF"].isEmpty());
}

TEST(Fiscalization, NIPFromTheInfoAnswer)
{
    // The NIP is the fifth of the parts separated by CR, the first being the one with $IA.
    EXPECT_EQ(NIPFromInfoAnswer("\x1bP1$IA\rB\rC\rD\r5260250274\rF\r1A\x1b\\"), "5260250274");
    EXPECT_EQ(PatchIdentifier("\xa3\xa3x"), "\xc5\x81\xc5\x81x");
}

class FiscalizationOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu;
};

TEST_P(FiscalizationOnEmulator, OnePacketAndTheChecks)
{
    TFiscalizationFrame frame;
    frame.resize(800, 600);
    frame.show();
    TLinkOnEmulator on(emu, GetParam());
    ASSERT_TRUE(on.Connected);
    on.Link->SetCharacterSet(0);
    frame.SetCommunicationObject(on.Link.get());

    // No category: the general page, the category focused, the message, nothing sent.
    frame.Pages()->setCurrentIndex(2);
    try {
        frame.Execute();
        ADD_FAILURE() << "sent without a category";
    } catch (const EFrameInputError &e) {
        EXPECT_TRUE(e.Message().contains("Kategoria kasy"));
    }
    EXPECT_EQ(frame.Pages()->currentIndex(), 0);
    EXPECT_EQ(frame.focusWidget(), frame.Control("DeviceCategory"));
    emu.waitForIdle();
    EXPECT_TRUE(emu.transcript().isEmpty());

    // The NIP read.
    frame.findChild<QPushButton *>("ButtonReadNIP1")->click();
    EXPECT_EQ(frame.State().Text("NIP1"), "5260250274");
    // The NIP read left its own request in the transcript, and the check after Execute expects
    // exactly one key.
    emu.clearTranscript();

    TFrameState s = frame.State();
    s["DeviceCategory"].Index = 0;
    s["TaxOfficeCode"].Text = "0202";
    frame.SetState(s);
    // The reaction to the code is run explicitly after SetState, because it is what puts the
    // office's name into the editor read below.
    frame.React("TaxOfficeCode");
    // The LF belongs to the text: fields end at a CR, so a text of several lines stays one field
    // in the packet.
    frame.ServicePointRTFEditor->SetRTFText("Serwis\nul. Polna 2");
    EXPECT_EQ(frame.TaxOfficeRTFEditor->GetRTFText(),
              ToBytes(QString::fromUtf8("Urząd Skarbowy w Bolesławcu")));
    frame.Execute();
    ASSERT_TRUE(emu.waitForRequests(1));
    emu.waitForIdle();
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"0;0;0;0;0@f"}) << "one packet, no status query after it";
    const QByteArray packet = emu.state().values.value("fiscalization.packet");
    EXPECT_TRUE(packet.contains("\r0202\r" + ToBytes(QString::fromUtf8("Urząd Skarbowy w Bolesławcu")) +
                                "\rSerwis\nul. Polna 2\r"))
        << packet.toStdString();
    EXPECT_TRUE(boxes.Requests().isEmpty());
    // The link is declared after the frame and is destroyed first, so the frame has to let go of
    // it here.
    frame.SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, FiscalizationOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

TEST(Fiscalization, SettingsAndQRCode)
{
    QTemporaryDir dir;
    // The settings file goes to the temporary folder, away from the user's own. The function
    // refers to the local dir, so it has to be taken out again before the test returns.
    SetCommonDocumentsFolderSource([&dir] { return dir.path() + "/"; });
    {
        TFiscalizationFrame frame;
        // The d is written as 64 because a plain d after F3 would be read as a further hex digit
        // of the same escape.
        frame.ServicePointRTFEditor->SetRTFText("\x1b|Serwis \xa3\xf3\x64\xbf");
        frame.ServicePointRTFEditor->PrinterType->setCurrentIndex(4);
        TFrameState s = frame.State();
        s["ServicemanSurname"].Text = "Nowak";
        s["ServicemanIdentifierDate"].Date = txtest::Day(2021, 6, 7);
        frame.SetState(s);
        frame.SaveSettings();
    }
    const TIniFile ini(GetSettingsFileName());
    // The text is stored as two hex digits for each byte, so ESC and the Polish letters survive
    // the ini file: 1B 7C is ESC and the bar, A3 F3 64 BF the last four characters.
    EXPECT_EQ(ini.ReadString("FiscalizationFrame", "ServicemanRTFText", ""), "1B7C53657277697320A3F364BF");
    EXPECT_EQ(ini.ReadInteger("FiscalizationFrame", "ServicemanRTFPrinterType", -1), 4);
    TFiscalizationFrame loaded;
    loaded.LoadSettings();
    EXPECT_EQ(loaded.ServicePointRTFEditor->GetRTFText(), "\x1b|Serwis \xa3\xf3\x64\xbf");
    EXPECT_EQ(loaded.ServicePointRTFEditor->PrinterType->currentIndex(), 4);
    EXPECT_EQ(loaded.State().Text("ServicemanSurname"), "Nowak");
    EXPECT_EQ(loaded.State()["ServicemanIdentifierDate"].Date, txtest::Day(2021, 6, 7));
    SetCommonDocumentsFolderSource(nullptr);

    // The QR code dialog takes the service data and gives it back on OK.
    TQRCodeForm::OnShow = [](TQRCodeForm &Form) {
        EXPECT_EQ(Form.ServicemanSurname->text(), "Nowak");
        // The name is one string in the code but two fields in the frame, so Ewa Lis is split at
        // the space. The date is day first: 01-02-2023 is 1 February.
        Form.QRCodeJSON->setText("{\"QRCodeData\":{\"Text\":\"Inny serwis\",\"ServiceManName\":\"Ewa Lis\","
                                 "\"ServiceManIDNumber\":\"AB/2\",\"ServiceManIDDateOfIssue\":\"01-02-2023\","
                                 "\"ServiceTaxPayerID\":\"526-025-02-74\"}}");
        // Queued, so the dialog is accepted from its event loop after this hook has returned and
        // not while it is still being shown.
        QMetaObject::invokeMethod(&Form, &QDialog::accept, Qt::QueuedConnection);
    };
    loaded.findChild<QPushButton *>("ButtonQRCode")->click();
    // The hook is static and would act on dialogs opened by later tests if it stayed set.
    TQRCodeForm::OnShow = nullptr;
    const TFrameState after = loaded.State();
    EXPECT_EQ(after.Text("ServicemanName"), "Ewa");
    EXPECT_EQ(after.Text("ServicemanSurname"), "Lis");
    EXPECT_EQ(after.Text("ServicemanIdentifierNumber"), "AB/2");
    EXPECT_EQ(after.Text("ServicePointTaxPayerID"), "526-025-02-74");
    EXPECT_EQ(after["ServicemanIdentifierDate"].Date, txtest::Day(2023, 2, 1));
    EXPECT_EQ(loaded.ServicePointRTFEditor->GetRTFText(), "Inny serwis");
}

} // namespace
