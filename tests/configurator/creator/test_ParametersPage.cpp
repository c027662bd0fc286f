// The parameters page in the advanced-options page of the main window, against the device emulator over
// 127.0.0.1: categories and filters, editing through the dialog panel, read, send and parameter files.
#include "../shell/test_MainFormFixture.h"

#include "Common.IniFile.h"
#include "Communication.Config.Utils.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "Frame.AdvancedSettings.h"
#include "Frame.Parameters.h"
#include "Frame.Settings.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QTableWidget>

// Exercises the parameters page inside a real main form, with a device emulator at the other end
// of a TCP link. Page buttons and filters decide which parameters the grid shows, and the tests
// check that the caption, the marks on the buttons and the packets sent agree with that choice.
// Editing and notices go through the main form's dialog panel, so the tests answer it there and
// close it before they look at the next one. A test that needs a read fills the emulator first and
// then opens the page for a named device, because opening the page starts the read.
class ParametersPage : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The page builder has to be registered before MakeForm, so that the form comes up with
        // the page whose frame is looked up below.
        InstallAdvancedSettingsPage();
        MakeForm();
        Host = Form->TabItemAdvancedSettings->findChild<TAdvancedSettingsFrame *>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null Host or Page.
        ASSERT_NE(Host, nullptr);
        Page = Host->ParametersFrame;
        UseDeviceOverTCP(Emulator.tcpPort());
    }
    void TearDown() override
    {
        // The Wi-Fi list provider is static and would outlive the test that set it.
        TParametersFrame::SetWiFiListProvider(nullptr);
        MainFormTest::TearDown();
        TMainForm::SetAdvancedSettingsPageBuilder(nullptr);
    }

    // The emulator reports the given parameters, each with its table default or "1".
    void DeviceHas(const QList<int> &Indexes)
    {
        Emulator.withState([&](EmulatorState &s) {
            // The old entries go first, so the device reports exactly the numbers given.
            s.parameters.clear();
            for (int index : Indexes)
                s.parameters[index] = "1";
        });
    }
    static QList<int> AllNumbers()
    {
        QList<int> all;
        for (const TOption &option : Options())
            all << option.OptionIndex;
        return all;
    }
    // Opens the page as its button does, for a known device.
    void OpenForKnownDevice()
    {
        // The page reads from the device only when its name and version are known;
        // AnUnknownDeviceReadsNothing shows the same click without them.
        Form->GetDeviceInfo()->SetNazwaUrzadzenia(QStringLiteral("QLM-EMU"));
        Form->GetDeviceInfo()->SetWersjaProgramu(QStringLiteral("1.00"));
        Host->QLMButtonParameters->click();
    }
    // Gives the numbers in the order of the grid, after filtering, so it tests both what is shown
    // and how it is sorted.
    QList<int> Rows() const
    {
        QList<int> rows;
        for (int r = 0; r < Page->ParametersGrid->rowCount(); ++r)
            rows << Page->ParametersGrid->item(r, COL_NUMBER)->text().toInt();
        return rows;
    }
    // Gives -1 for a parameter that is not shown. A row number holds just until the next filter,
    // so the tests ask for it anew each time.
    int RowOf(int Index) const { return Rows().indexOf(Index); }
    QString Caption() const { return Page->QLMPanelParameters->CaptionText(); }
    // The pressed category is told apart by the dark theme of its button.
    bool Marked(int Category) const { return Page->CategoryButtons[Category]->Theme() == QLMDark; }
    TDialogPanel &Dialog() { return *Form->QLMPanelDialog; }
    // A text as the panel shows it: its line breaks become the lines the panel wraps itself.
    static QString Shown(const QString &Text)
    {
        // Line breaks in the constant and those added by the panel both become single blanks, so
        // "a\r\nb" and "a\nb" compare as the same "a b".
        return QString(Text).replace(QStringLiteral("\r\n"), " ").simplified();
    }
    static QString Shown(const QLabel *Label) { return Shown(Label->text()); }
    // The parameter packets the device received ("N^c" with number CR value CR entries).
    QList<QByteArray> WrittenPackets() const
    {
        // The packets may still be on their way when a click returns, so the emulator has to be
        // idle before they are counted.
        Emulator.waitForIdle();
        QList<QByteArray> packets;
        for (const EmulatorTranscriptEntry &e : Emulator.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command == "^c" &&
                !e.request.params.contains(';'))
                packets << e.request.data;
        return packets;
    }

    DeviceEmulator Emulator;
    // Host and Page point to frames inside the form; the fixture does not own them.
    TAdvancedSettingsFrame *Host = nullptr;
    TParametersFrame *Page = nullptr;
};

TEST_F(ParametersPage, CategoriesHoldTheirParametersInButtonOrder)
{
    EXPECT_EQ(Page->TotalParametersCount(), 355);
    EXPECT_EQ(Caption(), QStringLiteral("Lista odfiltrowanych parametrów (355 z 355):"));
    // Indexed by category number; entry 0 is a filler, since the categories start at 1. The counts
    // add up to 363, more than the 355 parameters, because a parameter may belong to several
    // categories.
    const int expected[] = {0, 20, 6, 43, 16, 89, 13, 60, 20, 19, 15, 20, 42};
    for (int c = 1; c < PARAMETERS_CATEGORY_COUNT; ++c) {
        Page->CategoryButtons[c]->click();
        EXPECT_EQ(Page->ParametersGrid->rowCount(), expected[c]) << "category " << c;
        EXPECT_TRUE(Marked(c)) << "category " << c;
        // Together with the check above this proves that one button at a time is marked.
        for (int other = 1; other < PARAMETERS_CATEGORY_COUNT; ++other) {
            if (other != c) {
                EXPECT_FALSE(Marked(other));
            }
        }
    }
    // 218 is in four categories; 333 has no table row and shows in none.
    for (int c : {4, 5, 6, 7}) {
        Page->CategoryButtons[c]->click();
        EXPECT_GE(RowOf(218), 0) << "category " << c;
        EXPECT_LT(RowOf(333), 0);
    }
}

TEST_F(ParametersPage, ASecondPressShowsAllAndTextFiltersSearchTheWholeList)
{
    const int gsm = int(TParametersCategory::GSMCommunication);
    Page->CategoryButtons[gsm]->click();
    // The second press on the same button takes the filter away again.
    Page->CategoryButtons[gsm]->click();
    EXPECT_EQ(Page->ParametersGrid->rowCount(), 355);
    EXPECT_EQ(Page->ParametersCategory(), TParametersCategory::All);
    for (int c = 1; c < PARAMETERS_CATEGORY_COUNT; ++c)
        EXPECT_FALSE(Marked(c));

    const int lan = int(TParametersCategory::TCPIPCommunication);
    Page->CategoryButtons[lan]->click();
    // The text is typed while the category is still pressed, to show which of the two filters
    // wins.
    QTest::keyClicks(Page->EditParameterNumber, QStringLiteral("6"));
    // The expected count comes from the option table itself. The filter looks for the digits
    // anywhere in the number, so 6, 16 and 60 all match.
    int withSix = 0;
    for (int number : AllNumbers())
        withSix += QString::number(number).contains(QLatin1Char('6'));
    EXPECT_EQ(Page->ParametersGrid->rowCount(), withSix);
    EXPECT_GE(RowOf(6), 0); // a parameter of no communication category
    // The button stays marked although the text filter searches beyond its category.
    EXPECT_TRUE(Marked(lan));

    QTest::keyClicks(Page->EditTextInParameterName, QStringLiteral("x"));
    // The two text filters exclude each other: typing a name empties the number field.
    EXPECT_TRUE(Page->EditParameterNumber->text().isEmpty());
    Page->QLMButtonResetFilters->click();
    EXPECT_EQ(Page->ParametersGrid->rowCount(), 355);
    EXPECT_FALSE(Marked(lan));
}

TEST_F(ParametersPage, AReadFillsTheListAndTheCaptionCountsWhatTheDeviceReported)
{
    // Every parameter of " WYŚWIETLACZ I ALERTY" and others up to 300.
    QList<int> numbers = INDEXES_OF(TParametersCategory::DisplayAndAlerts);
    // Stops at 300 of the 355, so a caption that counted the table and not the device's answer
    // would be caught.
    for (int number : AllNumbers())
        if (numbers.size() < 300 && !numbers.contains(number))
            numbers << number;
    // Has to come before the page is opened, because opening it reads at once.
    DeviceHas(numbers);
    OpenForKnownDevice();
    EXPECT_EQ(Host->MainTabControl->currentWidget(), Host->ParametersTab);
    EXPECT_FALSE(Page->NotReadYet());
    EXPECT_EQ(Page->ParametersGrid->rowCount(), 300);
    Page->CategoryButtons[int(TParametersCategory::DisplayAndAlerts)]->click();
    // All 20 parameters of this category are among the 300 reported, so the first number is the
    // full category and the second what the device gave.
    EXPECT_EQ(Caption(), QStringLiteral("Lista odfiltrowanych parametrów (20 z 300):"));

    // The closing question names the unsaved read; an export clears it.
    Form->TryToClose();
    EXPECT_TRUE(Dialog().QLMLabelDialogDetails->text().contains(rstrParametersNotSavedYet));
    Form->CloseDialog();
    // Saving to a file is what clears the unsaved state, so the second closing question no longer
    // names the parameters.
    Page->SaveFile(Dir.filePath(QStringLiteral("p.cfg")));
    Form->TryToClose();
    EXPECT_FALSE(Dialog().QLMLabelDialogDetails->text().contains(rstrParametersNotSavedYet));
    Form->CloseDialog();

    // Back to the area tab; the advanced-options button opens the area tab too.
    Page->QLMButtonBack->click();
    EXPECT_EQ(Host->MainTabControl->currentWidget(), Host->AreaTab);
    // The tab is changed directly, so that the advanced-options button has something to switch
    // back from.
    Host->MainTabControl->setCurrentWidget(Host->ParametersTab);
    Form->QLMButtonAdvancedSettingsClick();
    EXPECT_EQ(Host->MainTabControl->currentWidget(), Host->AreaTab);
}

TEST_F(ParametersPage, AnUnknownDeviceReadsNothing)
{
    // The device does have parameters to offer, so an empty result can only come from the missing
    // name and version.
    DeviceHas(AllNumbers());
    Host->QLMButtonParameters->click();
    EXPECT_TRUE(Page->NotReadYet());
    EXPECT_TRUE(WrittenPackets().isEmpty());
    Emulator.waitForIdle();
    // Stricter than the check before: not one request of any kind reached the device.
    EXPECT_TRUE(Emulator.transcript().isEmpty());
}

TEST_F(ParametersPage, SendGoesWithTheShownParametersAndTellsOfCommunicationChanges)
{
    DeviceHas(AllNumbers());
    OpenForKnownDevice();
    // The filter leaves 64, 164 and 264, and the send must take these three and nothing else.
    QTest::keyClicks(Page->EditParameterNumber, QStringLiteral("64"));
    EXPECT_EQ(Rows(), (QList<int>{64, 164, 264}));
    // Drops the packets of the opening read, so that what follows belongs to the send.
    Emulator.clearTranscript();
    Page->QLMButtonSendClick();
    const QList<QByteArray> packets = WrittenPackets();
    ASSERT_EQ(packets.size(), 1);
    // The 3 in front of "^c" is the number of entries in the packet.
    EXPECT_TRUE(packets.first().startsWith("3^c64\r"));
    EXPECT_LT(packets.first().indexOf("\r164\r"), packets.first().indexOf("\r264\r"));
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->text(), rstrParametersHasSent);
    EXPECT_EQ(Shown(Dialog().QLMLabelDialogDetails), Shown(rstrDeviceCanBeDisconnected));
    // Closed so that the visibility check after the next send speaks for that send alone.
    Form->CloseDialog();

    // Diagnostics cut no link: no notice.
    Page->CategoryButtons[int(TParametersCategory::Diagnostics)]->click();
    Page->QLMButtonSendClick();
    // The transcript was not cleared in between: one packet from the first send and one from this.
    EXPECT_EQ(WrittenPackets().size(), 2);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(ParametersPage, ARefusedSendRaisesTheDeviceErrorAndALostLinkShowsHowToGoOn)
{
    DeviceHas(AllNumbers());
    OpenForKnownDevice();
    Page->CategoryButtons[int(TParametersCategory::TCPIPCommunication)]->click();
    // One refusal with an error code: the device answered, so the page passes the error on as an
    // exception and opens no dialog.
    Emulator.addFault(EmulatorFault::deviceError("^c", 4, 1));
    EXPECT_THROW(Page->QLMButtonSendClick(), EFiscalPrinterError);
    EXPECT_FALSE(Dialog().isVisible());

    Emulator.clearFaults();
    // Here the link breaks and no error code arrives. The page must not throw but explain in the
    // dialog that the connection can be lost.
    Emulator.addFault(EmulatorFault::dropMidAnswer("*", 0));
    Page->QLMButtonSendClick();
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Shown(Dialog().QLMLabelDialogDetails), Shown(rstrDeviceCanBeDisconnected));
    // The result of the send is unknown, so the dialog must not claim that the parameters were
    // sent.
    EXPECT_NE(Dialog().QLMLabelDialogText->text(), rstrParametersHasSent);
}

TEST_F(ParametersPage, EditorsByKind)
{
    // A choice whose value is no integer opens with no line; OK without a line keeps the value.
    TFiscalPrinterParam *paper = Page->Parameters().GetByIndex(64);
    // The value is set directly in the page's own list, so the editor opens on text that matches
    // none of its choices.
    paper->SetValue(QStringLiteral("x"));
    Page->EditRow(RowOf(64));
    // A current row of -1 means that nothing is selected.
    EXPECT_EQ(Dialog().QLMPanelDialogList->currentRow(), -1);
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(paper->Value(), QStringLiteral("x"));
    Page->EditRow(RowOf(64));
    Dialog().QLMPanelDialogList->setCurrentRow(1);
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(paper->Value(), QStringLiteral("1"));
    // The grid shows the parameter's readable text and not the raw value "1".
    EXPECT_EQ(Page->ParametersGrid->item(RowOf(64), COL_VALUE)->text(), paper->ToString());

    // Checked lines become the bit mask.
    TFiscalPrinterParam *checked = Page->Parameters().GetByIndex(141);
    checked->SetValue(QStringLiteral("0"));
    Page->EditRow(RowOf(141));
    Dialog().QLMPanelDialogList->item(0)->setCheckState(Qt::Checked);
    Dialog().QLMPanelDialogList->item(2)->setCheckState(Qt::Checked);
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(checked->Value(), QStringLiteral("5"));

    // The SSID editor offers the networks in range, or a plain entry without any.
    TParametersFrame::SetWiFiListProvider([](QStringList &list) { list = {"Alpha", "Beta"}; });
    Page->EditRow(RowOf(151));
    EXPECT_EQ(Dialog().QLMPanelDialogList->count(), 2);
    EXPECT_EQ(Dialog().QLMLabelDialogText->text(), rstrEnterOrSelectWiFiName);
    Dialog().QLMPanelDialogList->setCurrentRow(1);
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(Page->Parameters().GetByIndex(151)->Value(), QStringLiteral("Beta"));
    TParametersFrame::SetWiFiListProvider([](QStringList &list) { list.clear(); });
    Page->EditRow(RowOf(151));
    // isHidden tells whether the widget itself was hidden, which separates this case from one
    // where a parent is not visible.
    EXPECT_TRUE(Dialog().QLMPanelDialogListBackground->isHidden());
    Dialog().QLMPanelDialogEdit->setText(QStringLiteral("Gamma"));
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(Page->Parameters().GetByIndex(151)->Value(), QStringLiteral("Gamma"));
}

TEST_F(ParametersPage, APasswordIsMaskedInTheGridAndTheEntryUntilRevealed)
{
    Page->Parameters().GetByIndex(152)->SetValue(QStringLiteral("tajne123"));
    // Fills the grid again, so that the value set directly in the list appears there.
    Page->QLMButtonResetFiltersClick();
    EXPECT_EQ(Page->ParametersGrid->item(RowOf(152), COL_VALUE)->text(), MaskedParameterText("tajne123"));
    // A second check that does not rely on the masking function: the readable part must not be in
    // the cell.
    EXPECT_FALSE(Page->ParametersGrid->item(RowOf(152), COL_VALUE)->text().contains("tajne"));
    Page->EditRow(RowOf(152));
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(Dialog().QLMButtonDialogReveal->isVisible());
    Dialog().QLMButtonDialogReveal->click();
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->echoMode(), QLineEdit::Normal);
    Dialog().QLMPanelDialogEdit->setText(QStringLiteral("nowe456"));
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(Page->Parameters().GetByIndex(152)->Value(), QStringLiteral("nowe456"));
    // Another entry is in the clear and has no reveal button.
    Page->EditRow(RowOf(0));
    EXPECT_EQ(Dialog().QLMPanelDialogEdit->echoMode(), QLineEdit::Normal);
    // Parameter 0 follows directly after the password, so a reveal button left over from the
    // previous entry would be noticed.
    EXPECT_FALSE(Dialog().QLMButtonDialogReveal->isVisible());
    Form->CloseDialog();

    // The file keeps the value; it loads back equal.
    const QString file = Dir.filePath(QStringLiteral("secret.cfg"));
    Page->SaveFile(file);
    // Emptied first, so the value checked below can only come from the file.
    Page->Parameters().GetByIndex(152)->SetValue(QString());
    Page->LoadFile(file);
    EXPECT_EQ(Page->Parameters().GetByIndex(152)->Value(), QStringLiteral("nowe456"));
}

TEST_F(ParametersPage, AFileOfAnotherDeviceAsksFirst)
{
    // The page starts with the texts of an unknown device, which differ from the name and version
    // in the file.
    Page->Parameters().SetDeviceName(DEVICE_INFO_DEFAULT_STRING);
    Page->Parameters().SetDeviceVersion(DEVICE_INFO_DEFAULT_STRING);
    Page->Parameters().GetByIndex(0)->SetValue(QStringLiteral("7"));
    const QString file = Dir.filePath(QStringLiteral("other.cfg"));
    {
        TFiscalPrinterParams other = TFiscalPrinterParams::CreateAll();
        other.SetDeviceName(QStringLiteral("QLM-A"));
        other.SetDeviceVersion(QStringLiteral("2.00"));
        other.GetByIndex(0)->SetValue(QStringLiteral("9"));
        // Lives in this inner block, so the object is destroyed before LoadFile reads the same
        // path.
        TIniFile ini(file);
        other.SaveToIniFile(ini);
    }
    Page->LoadFile(file);
    ASSERT_TRUE(Dialog().isVisible());
    // The file's name and version come first in the message, then the page's two default texts,
    // which read together as "<nieznana drukarka>".
    EXPECT_EQ(Dialog().QLMLabelDialogText->text(),
              FormatMessage(rstrDeviceAndVersionDiffers, {"QLM-A", "2.00", "<nieznana", "drukarka>"}));
    // The value stays as it was until the question is answered with yes.
    EXPECT_EQ(Page->Parameters().GetByIndex(0)->Value(), QStringLiteral("7"));
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(Page->Parameters().GetByIndex(0)->Value(), QStringLiteral("9"));
    EXPECT_FALSE(Page->QLMLabelDataFileSelected->isHidden());
    EXPECT_TRUE(Page->QLMLabelDataFileSelected->text().contains(file));

    // The same device in other letter case and with blanks loads without the question.
    Page->Parameters().SetDeviceName(QStringLiteral("  qlm-a "));
    // Changed again so that the second load has a visible effect. Only the name was set anew
    // above; the version is still the one left by the first load.
    Page->Parameters().GetByIndex(0)->SetValue(QStringLiteral("1"));
    Page->LoadFile(file);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Page->Parameters().GetByIndex(0)->Value(), QStringLiteral("9"));
}

// Pictures of both pages in both themes for a person to look at; the grids' header takes the theme's blue.
TEST_F(ParametersPage, BothPagesInBothThemesArePictured)
{
    Page->Parameters().GetByIndex(152)->SetValue(QStringLiteral("tajne123"));
    Host->QLMButtonParameters->click();
    // Two entries give the grid on the settings page some rows to picture; UpdateGrid then brings
    // them into view.
    Form->SettingsFrame->Service().Servicemen().Add("Jan", "Nowak", "A1");
    Form->SettingsFrame->Service().Servicemen().Add("Ewa", "Kowalska", "B2");
    Form->SettingsFrame->Service().Servicemen().UpdateGrid();
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        ChangeTheme(Form.get(), theme);
        const char *themeName = theme == QLMBright ? "bright" : "dark";
        const QRgb header = theme == QLMBright ? QLMBlue : QLMNavy;
        // This button opens the area tab, so the parameters button has to be clicked after it in
        // each round.
        Form->QLMButtonAdvancedSettingsClick();
        Host->QLMButtonParameters->click();
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        QImage shot = Form->grab().toImage();
        shot.save(testsupport::outputDir("pages") + QStringLiteral("/parameters-%1.png").arg(themeName));
        QHeaderView *h = Page->ParametersGrid->horizontalHeader();
        // Samples one pixel in the middle of the header, near its top edge. The mask removes the
        // alpha byte, so just red, green and blue are compared.
        EXPECT_EQ(h->grab().toImage().pixel(h->width() / 2, 3) & 0xFFFFFF, header & 0xFFFFFF) << themeName;
        Form->QLMButtonApplicationSettingsClick();
        QApplication::processEvents();
        shot = Form->grab().toImage();
        shot.save(testsupport::outputDir("pages") + QStringLiteral("/settings-%1.png").arg(themeName));
        // The same check for the second page, to show that both grids follow the change of theme.
        h = Form->SettingsFrame->ServicemenGrid->horizontalHeader();
        EXPECT_EQ(h->grab().toImage().pixel(h->width() / 2, 3) & 0xFFFFFF, header & 0xFFFFFF) << themeName;
    }
}
