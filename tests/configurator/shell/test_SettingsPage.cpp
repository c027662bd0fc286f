// The settings page in the main window: servicemen, the service data and its edit mode, the online imports
// against a loopback HTTPS server with their hidden shortcuts, and the language, theme and update choices.
#include "test_MainFormFixture.h"

#include "Common.IniFile.h"
#include "Data.Utils.h"
#include "Frame.Settings.h"
#include "HttpTestServer.h"

#include <QFile>
#include <QUrlQuery>

class SettingsPage : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Saved = OnlineSettings();
        Server.TrustInThisProcess();
        OnlineSettings().CompanyRegistryURL = Server.BaseUrl();
        OnlineSettings().WebAPIURL = Server.BaseUrl();
        OnlineSettings().TransferTimeout = 5000;
        SetReachabilityTest([](const QString &, quint16) { return true; });
        MakeForm();
        Page = Form->SettingsFrame;
        ASSERT_NE(Page, nullptr);
    }
    void TearDown() override
    {
        SetReachabilityTest(nullptr);
        OnlineSettings() = Saved;
        MainFormTest::TearDown();
    }

    void Type(const QString &Forename, const QString &Surname, const QString &Identifier)
    {
        Page->ServicemanForename->setText(Forename);
        Page->ServicemanSurname->setText(Surname);
        Page->ServicemanIdentifier->setText(Identifier);
    }
    QString IniKey(const QString &Section, const QString &Key) const
    {
        TIniFile ini(Dir.filePath(QStringLiteral("Halvor2.ini")));
        return ini.ReadString(Section, Key, QString());
    }
    QByteArray IniBytes() const
    {
        QFile file(Dir.filePath(QStringLiteral("Halvor2.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void ServeDealer()
    {
        Server.SetJson("/DownloadInternalAPIServlet", R"({"NazwaDealera":"Serwis","MiastoDealera":"Gdańsk",
            "NIPDealera":"5260250274","KodPocztowyDealera":"80100","NieAktywny":"NIE",
            "dane":{"listaSerwisantow":[{"Aktywny":"T","NrPlomby":"A1","ImieSerwisanta":"Jan",
            "NazwiskoSerwisanta":"Nowak"}]}})");
    }
    void ReleaseWithAllModifiers(QWidget *Widget)
    {
        QTest::mouseRelease(Widget, Qt::LeftButton,
                            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    }

    TOnlineSettings Saved;
    THttpTestServer Server;
    TSettingsFrame *Page = nullptr;
};

TEST_F(SettingsPage, ServicemenAreAddedChangedAndDeletedAndEachChangeIsOnDisk)
{
    TServicemen &servicemen = Page->Service().Servicemen();
    EXPECT_FALSE(Page->AddServiceman->isEnabled());
    Type("Jan", "Nowak", "A1");
    EXPECT_TRUE(Page->AddServiceman->isEnabled());
    Page->AddServiceman->click();
    ASSERT_EQ(servicemen.Count(), 1);
    // The exact entry exists: both buttons off; another letter case is another serviceman.
    EXPECT_FALSE(Page->AddServiceman->isEnabled());
    EXPECT_FALSE(Page->ReplaceServiceman->isEnabled());
    Page->ServicemanForename->setText("jan");
    EXPECT_TRUE(Page->AddServiceman->isEnabled());
    EXPECT_TRUE(Page->ReplaceServiceman->isEnabled());
    // Written at once, as a killed program would leave it.
    EXPECT_EQ(IniKey("Servicemen", "Count"), "1");
    EXPECT_EQ(IniKey("Serviceman_0", "Surname"), "Nowak");

    Type("Ewa", "Kowalska", "B2");
    Page->AddServiceman->click();
    Page->ServicemenGrid->setCurrentCell(0, 1);
    EXPECT_EQ(Page->ServicemanForename->text(), "Jan");
    Page->ServicemanIdentifier->setText("A9");
    Page->ReplaceServiceman->click();
    EXPECT_EQ(servicemen[0].Identifier(), "A9");
    EXPECT_EQ(IniKey("Serviceman_0", "Identifier"), "A9");

    // "ZMIEŃ" with no row selected only refills the grid.
    Page->ServicemenGrid->setCurrentCell(-1, -1);
    Type("X", "Y", "Z");
    Page->ReplaceServiceman->click();
    EXPECT_EQ(servicemen.Count(), 2);
    EXPECT_EQ(servicemen[0].Forename(), "Jan");
    EXPECT_EQ(servicemen[1].Forename(), "Ewa");

    // The delete icon asks with the serviceman's data; yes deletes.
    Page->ServicemenGrid->setCurrentCell(1, 4);
    Page->DeleteServicemanClick(1);
    ASSERT_TRUE(Form->QLMPanelDialog->isVisible());
    EXPECT_EQ(Form->QLMPanelDialog->QLMLabelDialogText->text(), rstrReallyDeleteServiceman);
    EXPECT_TRUE(Form->QLMPanelDialog->QLMLabelDialogDetails->text().contains("Kowalska"));
    Form->QLMPanelDialog->QLMButtonDialogYesClick();
    EXPECT_EQ(servicemen.Count(), 1);
    EXPECT_EQ(IniKey("Servicemen", "Count"), "1");
}

TEST_F(SettingsPage, ImportsFillTheRowsAndTheExtranetAppendsItsServicemenEveryTime)
{
    Server.SetJson("/company", R"({"data":{"name":"Sklep","city":"Wieś","postalCode":"12345"}})");
    // An import while editing shows in the rows; unticking writes the older edit texts back over them.
    Page->ServiceEditMode->setChecked(true);
    Page->ServiceEdits[0]->setText("Stara nazwa");
    Page->ServiceCompanyNIP->setText("526025027");
    Page->ImportFromGUS->click();
    EXPECT_EQ(Page->Service().GetName(), "Sklep");
    EXPECT_EQ(Page->Service().GetPostalCode(), "12-345");
    Page->ServiceEditMode->setChecked(false);
    EXPECT_EQ(Page->Service().GetName(), "Stara nazwa");
    EXPECT_EQ(IniKey("Service", "Name"), "Stara nazwa");
    // A tax id of nine digits is kept as typed, its frame marked.
    Page->ServiceCompanyNIP->editingFinished();
    EXPECT_EQ(IniKey("Service", "TaxPayerId"), "526025027");
    EXPECT_TRUE(Page->NIPBackground->IsMarked());

    ServeDealer();
    Page->ServiceCompanyExtranetId->setText("SAP1");
    Page->ServiceCompanyExtranetKey->setText("KEY");
    Page->ImportFromExtranet->click();
    Page->ImportFromExtranet->click();
    EXPECT_EQ(Page->Service().GetTaxPayerId(), "5260250274");
    EXPECT_FALSE(Page->NIPBackground->IsMarked());
    ASSERT_EQ(Page->Service().Servicemen().Count(), 2);
    EXPECT_EQ(Page->Service().Servicemen()[1].Identifier(), "A1");
    EXPECT_EQ(Page->ServicemenGrid->rowCount(), 2);
}

TEST_F(SettingsPage, HiddenShortcutsUseTheTestValuesAndDoNothingWithoutThem)
{
    Server.SetJson("/company", R"({"data":{"name":"Test"}})");
    ReleaseWithAllModifiers(Page->ServiceCompanyNIP);
    EXPECT_EQ(Page->ServiceCompanyNIP->text(), TSettingsFrame::TestTaxPayerId());
    const auto requests = Server.RequestsFor("/company");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(requests[0].Query)).queryItemValue("nip"), "1234563218");
    EXPECT_EQ(Page->Service().GetName(), "Test");

    // Without the two settings the extranet shortcut does nothing.
    ServeDealer();
    ReleaseWithAllModifiers(Page->ServiceCompanyExtranetId);
    EXPECT_TRUE(Server.RequestsFor("/DownloadInternalAPIServlet").isEmpty());
    EXPECT_TRUE(Page->ServiceCompanyExtranetId->text().isEmpty());
    {
        TIniFile ini(Dir.filePath(QStringLiteral("Halvor2.ini")));
        ini.WriteString("Settings", "TestDealerId", "DEALER7");
        ini.WriteString("Settings", "TestDealerKey", "K");
    }
    ReleaseWithAllModifiers(Page->ServiceCompanyExtranetKey);
    EXPECT_EQ(Page->ServiceCompanyExtranetId->text(), "DEALER7");
    EXPECT_EQ(Server.RequestsFor("/DownloadInternalAPIServlet").size(), 1);
    // The key field is masked until revealed.
    EXPECT_EQ(Page->ServiceCompanyExtranetKey->echoMode(), QLineEdit::Password);
    Page->RevealExtranetKey->click();
    EXPECT_EQ(Page->ServiceCompanyExtranetKey->echoMode(), QLineEdit::Normal);
}

TEST_F(SettingsPage, LanguageThemeAndUpdateChoices)
{
    // The window set the choices from the settings.
    EXPECT_TRUE(Page->PLKSelected->isChecked());
    EXPECT_FALSE(Page->QLMCheckBoxCheckUpdates->isChecked());
    // The language in effect writes nothing.
    const QByteArray before = IniBytes();
    Page->PLKSelected->click();
    EXPECT_EQ(IniBytes(), before);
    EXPECT_TRUE(Page->QLMLabelChangeLanguageInfo->isHidden());

    Page->DarkTheme->click();
    EXPECT_EQ(ApplicationSettings->Theme(), QLMDark);
    EXPECT_EQ(IniKey("Settings", "Theme"), QString::number(int(QLMDark)));
    // A theme applied from elsewhere is mirrored into the buttons without a save of its own.
    ChangeTheme(Form.get(), QLMBright);
    EXPECT_TRUE(Page->BrightTheme->isChecked());
    EXPECT_EQ(ApplicationSettings->Theme(), QLMDark);

    Page->QLMCheckBoxCheckUpdates->click();
    EXPECT_TRUE(ApplicationSettings->CheckUpdates());
    EXPECT_EQ(IniKey("Settings", "CheckUpdates"), "1");
}
