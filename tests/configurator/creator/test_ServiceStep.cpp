// The creator's service step in a main window whose settings page holds the service data: the getters with
// and without saved data, the required fields, the saved-data box and what unchecks it, the creator data
// file's keys, and the online creator's rule for the box on entering the step.
#include "../shell/test_MainFormFixture.h"

#include "Data.Utils.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.h"
#include "HttpTestServer.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// What the five getters return.
struct Got {
    QString Name, NIP, Forename, Surname, Identifier;
    // Compares all five strings, so a single EXPECT_EQ on a Got checks the whole answer of the
    // step at once.
    bool operator==(const Got &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Got. A
// failed comparison then prints readable text such as "SERWIS
// KAS|5213000012|Jan|Kowalski|ID-Kowalski" instead of raw bytes.
void PrintTo(const Got &g, std::ostream *os)
{
    *os << g.Name.toStdString() << "|" << g.NIP.toStdString() << "|" << g.Forename.toStdString() << "|"
        << g.Surname.toStdString() << "|" << g.Identifier.toStdString();
}

// The step is built without being handed the settings, while the tests change those settings
// through Service(). That makes the order in SetUp matter: the form first, then its service data,
// then the step.
class ServiceStep : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MakeForm();
        // Starts from cleared service data, so the saved side holds just the three values below
        // plus the servicemen a test adds itself.
        Service().Reset();
        Service().SetTaxPayerId(QStringLiteral("5213000012"));
        Service().SetName(QStringLiteral("SERWIS KAS"));
        Service().SetPhoneNumber(QStringLiteral("221234567"));
        Step = std::make_unique<TFiscalizationServiceFrame>();
    }
    void TearDown() override
    {
        // The step goes before the base teardown, the reverse of SetUp, so it does not outlive
        // what the base class takes down.
        Step.reset();
        MainFormTest::TearDown();
    }
    // A reference into the form's settings page, valid while Form exists. Changes made through it
    // are changes to the live data, which is how the tests imitate a user editing the settings.
    TService &Service() { return Form->SettingsFrame->Service(); }
    void AddServicemen(const QStringList &Surnames)
    {
        // Entries are appended in the given order, so positions match the combo box later on.
        // "Kowalski" becomes Jan, Kowalski, ID-Kowalski.
        for (const QString &surname : Surnames)
            Service().Servicemen().Add(QStringLiteral("Jan"), surname, QStringLiteral("ID-") + surname);
    }
    // Every required field and the optional ones typed.
    void TypeAll()
    {
        Step->NIP->setText(QStringLiteral("1234563218"));
        // The values pair with ServiceRows by position: 0 is the name, 3 the street, 4 the city
        // and 7 the phone number. A new row needs a value here and a higher loop bound.
        const char *values[] = {"ORBA SERWIS", "Warszawa", "00-001", "Prosta",
                                "Warszawa",    "1",        "2",      "225550000"};
        for (int i = 0; i < 8; ++i)
            Step->ServiceRows[i]->SetValueText(QString::fromUtf8(values[i]));
        Step->ServicemanForename->setText(QStringLiteral("Anna"));
        Step->ServicemanSurname->setText(QStringLiteral("Nowak"));
        Step->ServicemanIdentifier->setText(QStringLiteral("A-7"));
        // Evaluates the step again once everything is typed, so the prepared state read by a test
        // belongs to the full set of fields.
        Step->CheckData();
    }
    // The order has to follow the members of Got. They are all strings, so two swapped getters
    // would still compile.
    Got Getters() const
    {
        return {Step->GetServiceName(), Step->GetServiceNIP(), Step->GetServicemanForename(),
                Step->GetServicemanSurname(), Step->GetServicemanIdentifier()};
    }

    std::unique_ptr<TFiscalizationServiceFrame> Step;
};

// Typed and saved data differ in each of the five fields, so a getter that reads the wrong source
// shows up in the comparison.
TEST_F(ServiceStep, GettersFollowTheBoxAtTheTimeOfTheCall)
{
    AddServicemen({QStringLiteral("Kowalski"), QStringLiteral("Wiśniewski")});
    TypeAll();
    const Got typed{"ORBA SERWIS", "1234563218", "Anna", "Nowak", "A-7"};
    EXPECT_EQ(Getters(), typed);

    // Ticking fills the list from the settings and chooses its first entry: Kowalski is returned
    // below although no index was set.
    Step->QLMCheckBoxSetSavedData->setChecked(true);
    EXPECT_EQ(Step->ComboBoxServicemen->count(), 2);
    EXPECT_EQ(Step->ComboBoxServicemen->itemText(1), QStringLiteral("Jan   Wiśniewski   ID-Wiśniewski"));
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(Getters(), (Got{"SERWIS KAS", "5213000012", "Jan", "Kowalski", "ID-Kowalski"}));
    Step->ComboBoxServicemen->setCurrentIndex(1);
    EXPECT_EQ(Getters().Surname, QStringLiteral("Wiśniewski"));
    // No entry chosen: the serviceman is empty, the company stays.
    Step->ComboBoxServicemen->setCurrentIndex(-1);
    EXPECT_EQ(Getters(), (Got{"SERWIS KAS", "5213000012", "", "", ""}));
    EXPECT_FALSE(Step->GetIsPrepared());

    // The saved data emptied the typed serviceman; unticking shows what is typed now.
    Step->QLMCheckBoxSetSavedData->setChecked(false);
    EXPECT_EQ(Getters(), (Got{"ORBA SERWIS", "1234563218", "", "", ""}));
    // Unticking also empties the stored labels and the list, so no saved value stays behind in the
    // widgets.
    EXPECT_TRUE(Step->StoredServiceName->text().isEmpty());
    EXPECT_EQ(Step->ComboBoxServicemen->count(), 0);
}

// After Delete(0) the settings hold Borowski and Cieślak, while the combo box index is still 1.
// Looking that index up in the live settings would give Cieślak, so the getters must answer from
// what was taken over when the box was ticked.
TEST_F(ServiceStep, TheServicemanChosenStaysWhenTheSettingsChangeMeanwhile)
{
    AddServicemen({QStringLiteral("Adamski"), QStringLiteral("Borowski"), QStringLiteral("Cieślak")});
    Step->QLMCheckBoxSetSavedData->setChecked(true);
    Step->ComboBoxServicemen->setCurrentIndex(1);
    // The settings page deletes the first serviceman: the list there now starts with the chosen one.
    Service().Servicemen().Delete(0);
    EXPECT_EQ(Step->GetServicemanSurname(), QStringLiteral("Borowski"));
    EXPECT_EQ(Step->GetServicemanIdentifier(), QStringLiteral("ID-Borowski"));
    // With the settings list empty there is nothing left to look up, and the chosen serviceman is
    // still returned.
    Service().Servicemen().Clear();
    EXPECT_EQ(Step->GetServicemanForename(), QStringLiteral("Jan"));
}

TEST_F(ServiceStep, OnlyNIPNameCityPostalCodeAndTheServicemanAreRequired)
{
    // The first case expects a prepared step and serves as the baseline. Each later case names one
    // widget to empty, by its object name.
    const struct {
        const char *Field;
        bool Prepared;
    } cases[] = {
        {"", true},
        {"ServicePhoneNumber", true},
        {"ServiceStreet", true},
        {"ServiceFlat", true},
        {"ServicePostOffice", true},
        {"ServiceBuilding", true},
        {"ServicePostalCode", false},
        {"ServiceCity", false},
        {"ServiceName", false},
        {"NIP", false},
        {"ServicemanSurname", false},
        {"ServicemanIdentifier", false},
    };
    for (const auto &c : cases) {
        // Fills everything again, because the previous case left its own field empty.
        TypeAll();
        const QString field = QLatin1String(c.Field);
        // Address rows are TQLMParameter widgets, while the NIP and the serviceman's fields are
        // plain line edits, so the name is tried as a row first and as an edit second.
        if (auto *row = Step->findChild<TQLMParameter *>(field))
            row->SetValueText(QString());
        else if (auto *edit = Step->findChild<QLineEdit *>(field))
            edit->clear();
        Step->CheckData();
        // The field name is streamed into the message because a failed EXPECT lets the loop go on,
        // and the line number alone would not tell the cases apart.
        EXPECT_EQ(Step->GetIsPrepared(), c.Prepared) << c.Field;
        EXPECT_EQ(Step->GetIsCompleted(), c.Prepared) << c.Field;
    }
}

TEST_F(ServiceStep, SavedDataFogTheGroupsAndTypingAServicemanUnchecksThem)
{
    // No serviceman in the settings: saved data leave the step unprepared.
    Step->QLMCheckBoxSetSavedData->setChecked(true);
    EXPECT_FALSE(Step->GetIsPrepared());
    // The box has to be unticked first: setting a ticked box to ticked again is no change, and the
    // serviceman added next would not be picked up.
    Step->QLMCheckBoxSetSavedData->setChecked(false);

    AddServicemen({QStringLiteral("Kowalski")});
    Step->QLMCheckBoxSetSavedData->setChecked(true);
    EXPECT_TRUE(Step->GetIsPrepared());
    EXPECT_TRUE(Step->GetIsCompleted());
    // The step is never shown in this test, so isVisible() would be false for all its widgets.
    // isHidden() reads the panel's own state instead.
    EXPECT_FALSE(Step->QLMServicePanelFog->isHidden());
    // isEnabledTo() takes the parents between the edit and the step into account, so a disabled
    // group counts as well as a disabled edit.
    EXPECT_FALSE(Step->NIP->isEnabledTo(Step.get()));
    // setText() emits textChanged but not textEdited, so the reaction that unticks the box must
    // not depend on real keystrokes.
    Step->ServicemanSurname->setText(QStringLiteral("Nowak"));
    EXPECT_FALSE(Step->QLMCheckBoxSetSavedData->isChecked());
    EXPECT_TRUE(Step->QLMServicemanPanelFog->isHidden());
    EXPECT_TRUE(Step->NIP->isEnabledTo(Step.get()));
    EXPECT_TRUE(Step->StoredServiceNIP->text().isEmpty());
    EXPECT_TRUE(Step->IsModified());
}

// ServiceEdits and ServiceEditRectangles share one index, and index 4 is the city. Text moves when
// the mode is switched: from row to edit on entering, and back to the row on leaving.
TEST_F(ServiceStep, EditModeCopiesTheRowsIntoTheEditsAndBack)
{
    Step->ServiceCity->SetValueText(QStringLiteral("Kraków"));
    Step->EditMode->setChecked(true);
    EXPECT_EQ(Step->ServiceEdits[4]->text(), QStringLiteral("Kraków"));
    EXPECT_TRUE(Step->ServiceEditRectangles[4]->isVisibleTo(Step.get()));
    Step->ServiceEdits[4]->setText(QStringLiteral("Gdańsk"));
    Step->EditMode->setChecked(false);
    EXPECT_EQ(Step->ServiceCity->GetValueText(), QStringLiteral("Gdańsk"));
    EXPECT_FALSE(Step->ServiceEditRectangles[4]->isVisibleTo(Step.get()));
}

TEST_F(ServiceStep, WritesItsKeysInOrderAndLoadsWithSavedDataUnchecked)
{
    AddServicemen({QStringLiteral("Kowalski")});
    TypeAll();
    // Ticked after TypeAll on purpose: this empties the typed serviceman but leaves the company
    // rows, which is why the loaded step below has a name and a phone number yet is not prepared.
    Step->QLMCheckBoxSetSavedData->setChecked(true);
    const QString file = Dir.filePath(QStringLiteral("serwis_kreator.txt"));
    {
        // The inner scope ends the ini object before the file is opened again as plain text.
        TIniFile ini(file);
        Step->SaveData(ini, QStringLiteral("ServiceFrame"));
    }
    EXPECT_FALSE(Step->IsModified());
    QStringList keys;
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Keeps the part before the first '=' of each line. Section headers and blank lines have no
    // '=' and drop out.
    for (const QByteArray &line : text.readAll().split('\n'))
        if (line.contains('='))
            keys << QString::fromLatin1(line.left(line.indexOf('=')));
    // The list fixes the order as well as the names of the keys. The single serviceman accounts
    // for the one ComboBoxServicemenItem0 entry.
    const QStringList expected = {"NIP",
                                  "ServicemanForename",
                                  "ServicemanSurname",
                                  "ServicemanIdentifier",
                                  "StoredServiceName",
                                  "ServiceName",
                                  "EditServiceName",
                                  "ServicePostOffice",
                                  "EditServicePostOffice",
                                  "ServicePostalCode",
                                  "EditServicePostalCode",
                                  "ServiceStreet",
                                  "EditServiceStreet",
                                  "ServiceCity",
                                  "EditServiceCity",
                                  "ServiceBuilding",
                                  "EditServiceBuilding",
                                  "QLMCheckBoxSetSavedData",
                                  "EditMode",
                                  "ServiceFlat",
                                  "EditServiceFlat",
                                  "ServicePhoneNumber",
                                  "EditServicePhoneNumber",
                                  "StoredServiceNIP",
                                  "ComboBoxServicemenItemsCount",
                                  "ComboBoxServicemenItem0",
                                  "ComboBoxServicemenItemIndex"};
    EXPECT_EQ(keys, expected);

    // A second frame with no history, so what it shows after loading came from the file.
    TFiscalizationServiceFrame loaded;
    TIniFile ini(file);
    loaded.LoadData(ini, QStringLiteral("ServiceFrame"));
    // The box was ticked when the file was written. Loading leaves it unticked and the stored data
    // empty, so the getters return the typed values.
    EXPECT_FALSE(loaded.QLMCheckBoxSetSavedData->isChecked());
    EXPECT_TRUE(loaded.StoredServiceName->text().isEmpty());
    EXPECT_EQ(loaded.ComboBoxServicemen->count(), 0);
    EXPECT_EQ(loaded.GetServiceName(), QStringLiteral("ORBA SERWIS"));
    EXPECT_EQ(loaded.ServicePhoneNumber->GetValueText(), QStringLiteral("225550000"));
    // The serviceman was emptied by the saved data: the step waits for one.
    EXPECT_FALSE(loaded.GetIsPrepared());
    EXPECT_FALSE(loaded.IsModified());
}

TEST_F(ServiceStep, EnteringTheStepTicksSavedDataOnlyWithServicemenAndNoneTyped)
{
    TCreatorFrame creator;
    auto *step =
        qobject_cast<TFiscalizationServiceFrame *>(creator.FindFrame(TCreatorFrame::ServiceStepIndex));
    // qobject_cast gives null if the step at this index is of another type, and the assertion
    // stops the test before the pointer is used.
    ASSERT_NE(step, nullptr);
    creator.SetStepIndex(TCreatorFrame::ServiceStepIndex);
    EXPECT_FALSE(step->QLMCheckBoxSetSavedData->isChecked());
    AddServicemen({QStringLiteral("Kowalski")});
    // Leaves for another step and comes back, because the rule for the box is applied on entering
    // the step.
    creator.SetStepIndex(6);
    creator.SetStepIndex(TCreatorFrame::ServiceStepIndex);
    EXPECT_TRUE(step->QLMCheckBoxSetSavedData->isChecked());
    EXPECT_EQ(step->GetServicemanSurname(), QStringLiteral("Kowalski"));
    step->QLMCheckBoxSetSavedData->setChecked(false);
    // One typed field of the serviceman, here just the identifier, is enough to keep the box
    // unticked on the next entry.
    step->ServicemanIdentifier->setText(QStringLiteral("X"));
    creator.SetStepIndex(6);
    creator.SetStepIndex(TCreatorFrame::ServiceStepIndex);
    EXPECT_FALSE(step->QLMCheckBoxSetSavedData->isChecked());
}

// The company register on a loopback HTTPS server.
class ServiceStepOnline : public ServiceStep {
protected:
    void SetUp() override
    {
        // The online settings are shared by the process, so they are copied before being changed
        // and written back in TearDown.
        Saved = OnlineSettings();
        Server.TrustInThisProcess();
        OnlineSettings().CompanyRegistryURL = Server.BaseUrl();
        OnlineSettings().TransferTimeout = 5000;
        // Reports each host as reachable, so the outcome does not depend on the network of the
        // machine running the tests.
        SetReachabilityTest([](const QString &, quint16) { return true; });
        // Comes last so that the form and the step are built with the test server's address
        // already in place.
        ServiceStep::SetUp();
    }
    void TearDown() override
    {
        ServiceStep::TearDown();
        SetReachabilityTest(nullptr);
        OnlineSettings() = Saved;
    }
    TOnlineSettings Saved;
    THttpTestServer Server;
};

TEST_F(ServiceStepOnline, TheHiddenShortcutImportsTheTestCompanyIntoTheRows)
{
    // The postal code arrives as "80100" without a dash, and the row is expected to show "80-100".
    Server.SetJson("/company",
                   R"({"data":{"name":"Serwis","city":"Gdańsk","postalCode":"80100","street":"Długa"}})");
    Step->EditMode->setChecked(true);
    // A release without all three keys does nothing.
    QTest::mouseRelease(Step->NIP, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(Step->NIP->text().isEmpty());
    // With Shift, Ctrl and Alt held, the release puts a fixed NIP into the edit and runs the
    // import for it.
    QTest::mouseRelease(Step->NIP, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Step->NIP->text(), QStringLiteral("1234563218"));
    EXPECT_EQ(Step->GetServiceName(), QStringLiteral("Serwis"));
    EXPECT_EQ(Step->ServicePostalCode->GetValueText(), QStringLiteral("80-100"));
    // In edit mode the edits show the imported values.
    EXPECT_EQ(Step->ServiceEdits[3]->text(), QStringLiteral("Długa"));
    EXPECT_TRUE(Step->IsModified());

    // A register that fails raises; the step is checked all the same.
    Step->ServicemanForename->setText(QStringLiteral("Jan"));
    Step->ServicemanSurname->setText(QStringLiteral("Nowak"));
    Step->ServicemanIdentifier->setText(QStringLiteral("A1"));
    Server.SetJson("/company", "{}", 500);
    // The handler is called directly instead of through a click, because Qt does not support
    // exceptions passing through its event delivery.
    EXPECT_THROW(Step->QLMButtonImportFromGUSClick(), EServerNotAvailable);
    // Name, city and postal code from the first import are still there and the serviceman is
    // typed, so the failed import leaves a prepared step.
    EXPECT_TRUE(Step->GetIsPrepared());
}

} // namespace
