// The creator's summary step: what entering it resets, the registration number's edit, the mode layouts,
// completion only after the start (with the silent status read against the emulator), the creator data
// file's keys, and the offline creator's save through the start button. Also pictures of the logo, service
// and summary steps in both themes for a person to look at.
#include "../shell/test_MainFormFixture.h"

#include "Creator.FileDialog.h"
#include "DeviceEmulator.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.h"
#include "Frame.OfflineCreator.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Has to equal the section name the creators use for this step, since the offline test reads a
// file written by the creator through it.
const QString Section = QStringLiteral("SummaryFrame");

// For tests that need no main window. QTemporaryDir removes the folder with its files after each
// test, so the file names may repeat between tests.
class SummaryStep : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes to an
    // invalid folder.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    // Builds a path without creating anything, so it also serves for files that a test expects the
    // creator to write.
    QString File(const char *Name) const { return Dir.filePath(QLatin1String(Name)); }
    QTemporaryDir Dir;
};

TEST_F(SummaryStep, EnteringTheStepShowsTheTaxpayerAndResetsTheFiscalizationType)
{
    TCreatorFrame creator;
    auto *summary =
        qobject_cast<TFiscalizationSummaryFrame *>(creator.FindFrame(TCreatorFrame::SummaryStepIndex));
    ASSERT_NE(summary, nullptr);
    // The header-text step's NIP edit (the step itself comes with the header steps).
    auto *nip = new QLineEdit(creator.FindFrame(3));
    // The summary takes the taxpayer's number from this edit on entry, so the parent step and the
    // name both matter. The parent also deletes the edit.
    nip->setObjectName(QStringLiteral("NIP"));
    nip->setText(QStringLiteral("1234563218"));
    // Supplies the merchant's name directly, so the test can do without the main window.
    summary->FMerchantNameSource = [] { return QStringLiteral("ORBA S.A."); };
    {
        TIniFile ini(File("a_kreator.txt"));
        // Both buttons of each pair are written, because a radio key missing from the file leaves
        // that button as it was.
        ini.WriteBool(Section, "QLMRadioButtonFirstFiscalization", false);
        ini.WriteBool(Section, "QLMRadioButtonNextFiscalization", true);
        ini.WriteString(Section, "QLMEditFileNumber", "12/345");
        ini.WriteBool(Section, "QLMRadioButtonDailyNumbering", true);
        ini.WriteBool(Section, "QLMRadioButtonContinuousNumbering", false);
    }
    TIniFile ini(File("a_kreator.txt"));
    // Loading before entering the step gives the reset something to undo: the repeated
    // fiscalization and the number 12/345 are checked first.
    summary->LoadData(ini, Section);
    EXPECT_TRUE(summary->QLMRadioButtonNextFiscalization->isChecked());
    EXPECT_EQ(summary->GetFileNumber(), QStringLiteral("12/345"));

    // Entry returns to the first fiscalization, empties and disables the number, and fills the two
    // merchant labels.
    creator.SetStepIndex(TCreatorFrame::SummaryStepIndex);
    EXPECT_TRUE(summary->QLMRadioButtonFirstFiscalization->isChecked());
    EXPECT_FALSE(summary->QLMRadioButtonNextFiscalization->isChecked());
    EXPECT_TRUE(summary->GetFileNumber().isEmpty());
    EXPECT_FALSE(summary->QLMEditFileNumberBackground->isEnabled());
    EXPECT_EQ(summary->MerchantNIP->Text(), QStringLiteral("1234563218"));
    EXPECT_EQ(summary->MerchantName->Text(), QStringLiteral("ORBA S.A."));
    // The other choices are what the file said.
    EXPECT_EQ(summary->GetNumberingType(), TFiscalizationNumberingType::DailyNumbering);

    // A summary not placed in a creator leaves its labels alone.
    TFiscalizationSummaryFrame alone;
    alone.MerchantNIP->SetText(QStringLiteral("kept"));
    // This summary has no creator above it to take data from, so the transfer has to leave the
    // labels as they are instead of emptying them.
    alone.TransferData();
    EXPECT_EQ(alone.MerchantNIP->Text(), QStringLiteral("kept"));
}

TEST_F(SummaryStep, ARepeatedFiscalizationEnablesTheNumberAndGoingBackKeepsIt)
{
    TFiscalizationSummaryFrame step;
    EXPECT_FALSE(step.QLMEditFileNumberBackground->isEnabled());
    // click() takes the same path as a user's press, including the exclusive choice within the
    // group and the handler that enables the number.
    step.QLMRadioButtonNextFiscalization->click();
    EXPECT_FALSE(step.QLMRadioButtonFirstFiscalization->isChecked());
    EXPECT_TRUE(step.QLMEditFileNumberBackground->isEnabled());
    EXPECT_TRUE(step.IsModified());
    step.QLMEditFileNumber->setText(QStringLiteral("7/2024"));
    // Going back disables the number but does not erase it, unlike entering the step, which
    // empties it.
    step.QLMRadioButtonFirstFiscalization->click();
    EXPECT_FALSE(step.QLMEditFileNumberBackground->isEnabled());
    EXPECT_EQ(step.GetFileNumber(), QStringLiteral("7/2024"));
    EXPECT_TRUE(step.GetFirstFiscalization());
    // A click on the checked button keeps the group's one choice.
    step.QLMRadioButtonFirstFiscalization->click();
    EXPECT_TRUE(step.QLMRadioButtonFirstFiscalization->isChecked());
}

// The cases list what depends on the mode: the caption of the start button and whether the
// inspection date button is offered beside it.
TEST_F(SummaryStep, EachModeHasItsStartButtonAndOfflineItStandsAloneInTheMiddle)
{
    const struct {
        TCreatorMode Mode;
        const char *Caption;
        bool Inspection;
    } cases[] = {
        {TCreatorMode::Training, "AKTYWUJ TRYB\nSZKOLENIOWY", true},
        {TCreatorMode::Fiscalization, "FISKALIZUJ", true},
        {TCreatorMode::Offline, "ZAPISZ DANE", false},
    };
    for (const auto &c : cases) {
        // A new step for each mode, so no layout or caption is carried over from the previous
        // case.
        TFiscalizationSummaryFrame step;
        step.resize(800, 560);
        step.SetCreatorMode(c.Mode);
        step.show();
        // Qt normally lays widgets out later, from the event loop. Activating the layout now makes
        // the positions below final.
        step.QLMPanel1->layout()->activate();
        EXPECT_EQ(step.QLMLabelStartFiscalization->Text(), QString::fromUtf8(c.Caption));
        // isVisibleTo() asks about the button relative to the step, so the answer does not depend
        // on the state of the step's window.
        EXPECT_EQ(step.QLMButtonSetInspectionDate->isVisibleTo(&step), c.Inspection);
        EXPECT_FALSE(step.QLMImage1->SVGText().isEmpty());
        if (!c.Inspection) {
            // Half of the free width lies on each side. With a panel 801 wide and a button 200
            // wide the division gives 300 where the exact middle is 300.5, hence the tolerance of
            // one pixel.
            const int expected = (step.QLMPanel1->width() - step.QLMButtonStartFiscalization->width()) / 2;
            EXPECT_NEAR(step.QLMButtonStartFiscalization->x(), expected, 1);
        }
    }
}

TEST_F(SummaryStep, MissingRadioKeysKeepTheChoicesAndASaveLoadsBackEqual)
{
    TFiscalizationSummaryFrame step;
    // The use and ownership choices made here differ from the ones ClearData sets, so a load that
    // fell back to defaults would be noticed.
    step.QLMRadioButtonDailyNumbering->click();
    step.QLMRadioButtonMobileDevice->click();
    step.QLMRadioButtonLeased->click();
    {
        // The file holds a single key of the section and no radio key at all, so the choices made
        // above must survive the load.
        TIniFile ini(File("b_kreator.txt"));
        ini.WriteString(Section, "MerchantName", "ORBA");
    }
    TIniFile partial(File("b_kreator.txt"));
    step.LoadData(partial, Section);
    EXPECT_EQ(step.MerchantName->Text(), QStringLiteral("ORBA"));
    EXPECT_EQ(step.GetNumberingType(), TFiscalizationNumberingType::DailyNumbering);
    EXPECT_EQ(step.GetUseType(), TFiscalizationUseType::MobileDevice);
    EXPECT_EQ(step.GetOwnershipType(), TFiscalizationOwnershipType::Leased);

    step.QLMRadioButtonNextFiscalization->click();
    step.QLMEditFileNumber->setText(QStringLiteral("1/1"));
    TIniFile ini(File("c_kreator.txt"));
    step.SaveData(ini, Section);
    EXPECT_FALSE(step.IsModified());
    // Loaded into a new frame, so equal values show that they went through the ini data and were
    // not left over.
    TFiscalizationSummaryFrame loaded;
    loaded.LoadData(ini, Section);
    EXPECT_FALSE(loaded.GetFirstFiscalization());
    EXPECT_EQ(loaded.GetFileNumber(), QStringLiteral("1/1"));
    EXPECT_EQ(loaded.GetUseType(), TFiscalizationUseType::MobileDevice);
    EXPECT_EQ(loaded.GetOwnershipType(), TFiscalizationOwnershipType::Leased);
    EXPECT_EQ(loaded.MerchantName->Text(), QStringLiteral("ORBA"));

    // A group left without a choice in the file has none.
    for (const char *key : {"QLMRadioButtonInstalledDevice", "QLMRadioButtonReservedDevice",
                            "QLMRadioButtonMobileDevice", "QLMRadioButtonOtherDevice"})
        ini.WriteBool(Section, QLatin1String(key), false);
    // The frame still has the mobile device chosen, so the load has to untick a button in an
    // exclusive group without ticking another one.
    loaded.LoadData(ini, Section);
    EXPECT_EQ(loaded.GetUseType(), TFiscalizationUseType::NoChoice);
    // Clearing checks the defaults again.
    loaded.ClearData();
    EXPECT_EQ(loaded.GetUseType(), TFiscalizationUseType::InstalledDevice);
    EXPECT_EQ(loaded.GetOwnershipType(), TFiscalizationOwnershipType::Own);
    EXPECT_TRUE(loaded.GetFirstFiscalization());
}

TEST_F(SummaryStep, OfflineTheStartButtonSavesTheFileAndTicksTheStep)
{
    TOfflineCreatorFrame creator;
    creator.SetCreatorMode(TCreatorMode::Offline);
    auto *summary =
        qobject_cast<TFiscalizationSummaryFrame *>(creator.FindFrame(TOfflineCreatorFrame::SummaryStepIndex));
    ASSERT_NE(summary, nullptr);
    creator.SetStepIndex(TOfflineCreatorFrame::SummaryStepIndex);
    QString chosen;
    // The chooser captures the variable by reference, so assigning a path to it later changes what
    // the next dialog returns without installing a new chooser.
    SetCreatorFileChooser([&](const TCreatorFileDialog &) { return chosen; });
    // A cancelled dialog changes nothing.
    summary->QLMButtonStartFiscalization->click();
    EXPECT_FALSE(summary->GetIsCompleted());
    chosen = File("offline_kreator.txt");
    summary->QLMButtonStartFiscalization->click();
    // Removed before the test ends, because the chooser refers to a local variable that would no
    // longer exist for later tests.
    SetCreatorFileChooser(nullptr);
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_TRUE(summary->GetIsCompleted());
    // The default is false, so a key missing from the file fails the check just as a wrong value
    // would.
    EXPECT_TRUE(TIniFile(chosen).ReadBool(Section, "QLMRadioButtonFirstFiscalization", false));
}

TEST_F(SummaryStep, TheLogoServiceAndSummaryStepsSurviveASaveClearLoadSaveByteForByte)
{
    TCreatorFrame creator;
    auto *logo = qobject_cast<TFiscalizationGraphicLogoFrame *>(creator.FindFrame(5));
    auto *service = qobject_cast<TFiscalizationServiceFrame *>(creator.FindFrame(7));
    auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(creator.FindFrame(9));
    // The three steps are looked up by position, so a changed step order gives a null cast and
    // stops the test here.
    ASSERT_TRUE(logo && service && summary);
    logo->SetCreatorMode(TCreatorMode::Offline);
    QImage picture(300, 120, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the picture is handed to the step.
    QPainter(&picture).fillRect(20, 20, 200, 60, Qt::black);
    logo->SetBitmap(picture);
    logo->SetContrast(30);
    service->NIP->setText(QStringLiteral("5213000012"));
    // Letters outside ASCII check that text keeps its encoding on the way to the file and back.
    service->ServiceName->SetValueText(QStringLiteral("SERWIS ŁÓDŹ"));
    service->ServicemanSurname->setText(QStringLiteral("Żak"));
    summary->QLMRadioButtonRented->click();
    summary->MerchantName->SetText(QStringLiteral("ORBA"));

    const QString file = File("pelny_kreator.txt");
    creator.SaveCreatorDataToFile(file);
    // The bytes are kept in memory because the second save overwrites the same file.
    const QByteArray first = testsupport::readFile(file);
    // The logo is stored beside the data file under the same base name with the extension png.
    const QByteArray firstPicture = testsupport::readFile(File("pelny_kreator.png"));
    EXPECT_FALSE(creator.GetNotSavedYet());
    // Clearing first means that what appears after the load can only come from the files.
    creator.ClearCreatorData();
    EXPECT_EQ(logo->GetDeviceBitmap(), nullptr);
    EXPECT_TRUE(service->NIP->text().isEmpty());
    // Setting the file name also loads the file, and the creator does not count that as an unsaved
    // change.
    creator.SetCreatorDataFileName(file);
    EXPECT_EQ(summary->GetOwnershipType(), TFiscalizationOwnershipType::Rented);
    EXPECT_FALSE(creator.GetNotSavedYet());
    creator.SaveCreatorDataToFile(file);
    EXPECT_EQ(testsupport::readFile(file), first);
    EXPECT_EQ(testsupport::readFile(File("pelny_kreator.png")), firstPicture);
}

// ---- The start, on a main window with a device ----

class SummaryOnDevice : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MakeForm();
        // The device is pointed at the emulator's port after the form exists and before a step is
        // created.
        UseDeviceOverTCP(Emulator.tcpPort());
    }
    // A member is constructed before SetUp and destroyed after TearDown, so the emulator is
    // listening for the whole life of the form.
    DeviceEmulator Emulator{linktest::tcpOnly()};
};

// The start reads the status and asks for the confirmation; the step is done only once the run made the
// device fiscal, never by the start alone (a confirmation closed by Esc sends nothing).
TEST_F(SummaryOnDevice, IsCompletedOnlyWhenTheRunIsDoneNotByTheStartWhichReadsTheStatusFirst)
{
    TFiscalizationSummaryFrame step;
    step.SetCreatorMode(TCreatorMode::Fiscalization);
    int completedEvents = 0;
    step.SetOnIsCompletedChange([&](QObject *) { ++completedEvents; });
    step.CheckData();
    // With its default choices the step is ready to start, but being prepared does not make it
    // completed in this mode.
    EXPECT_TRUE(step.GetIsPrepared());
    EXPECT_FALSE(step.GetIsCompleted());
    // Without a start handler the button does nothing.
    step.QLMButtonStartFiscalization->click();
    EXPECT_FALSE(step.GetIsCompleted());

    QList<QByteArray> before;
    QObject *sender = nullptr;
    // The handler takes its snapshot at the moment it is called, so finding SUB in it proves that
    // the status was read before the start was passed on. Waiting for the emulator to go idle
    // first lets requests under way be recorded.
    step.FOnStartFiscalization = [&](QObject *s) {
        sender = s;
        Emulator.waitForIdle();
        before = Emulator.requestKeys();
    };
    // The earlier check may already have raised the event, so the count starts again from here.
    completedEvents = 0;
    step.QLMButtonStartFiscalization->click();
    // The handler receives the button that was clicked, not the step.
    EXPECT_EQ(sender, step.QLMButtonStartFiscalization);
    EXPECT_FALSE(step.GetIsCompleted()) << "the start alone counts as done";
    EXPECT_TRUE(before.contains("SUB"));
    step.SetFiscalizationDone(true);
    EXPECT_TRUE(step.GetIsCompleted());
    // At least one event is required. The exact number is left open, since several calls may
    // report the change.
    EXPECT_GE(completedEvents, 1);
    // The run's end stays: clearing and checking again finds the step completed.
    step.ClearData();
    // CheckData works the state out again, so this shows that ClearData left the finished run
    // recorded. Uncomplete below is what takes it back.
    step.CheckData();
    EXPECT_TRUE(step.GetIsCompleted());
    // Another device's run starts undone.
    step.Uncomplete();
    step.CheckData();
    EXPECT_FALSE(step.GetIsCompleted());

    // A device that does not answer the status read does not stop the start.
    Emulator.addFault(EmulatorFault::silence("SUB"));
    // Reset so that the pointer left by the previous start cannot satisfy the check.
    sender = nullptr;
    step.QLMButtonStartFiscalization->click();
    EXPECT_EQ(sender, step.QLMButtonStartFiscalization);
}

// ---- Pictures ----

class StepScreens : public MainFormTest {};

// The pictures are saved for viewing and not compared with stored ones. What the test checks by
// itself is that saving works and that the logo appears in the preview.
TEST_F(StepScreens, LogoServiceAndSummaryInBothThemes)
{
    const QString folder = testsupport::outputDir("screens");
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        // A new creator for each theme, so neither data nor colours are carried from the bright
        // pass into the dark one.
        TCreatorFrame creator;
        creator.resize(1024, 640);
        creator.SetCreatorMode(TCreatorMode::Fiscalization);
        creator.SetDeviceCategory(TDeviceCategory::General);
        creator.SetTheme(theme);
        creator.show();
        const QString suffix = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");

        auto *logo = qobject_cast<TFiscalizationGraphicLogoFrame *>(creator.FindFrame(5));
        ASSERT_NE(logo, nullptr);
        logo->SetCreatorMode(TCreatorMode::Offline);
        QImage picture(600, 200, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 60, QFont::Bold));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("ORBA"));
        // The painter has to finish before the picture is used. It is a named object and would
        // otherwise stay active on the image until the end of the loop body.
        painter.end();
        logo->SetBitmap(picture);
        logo->SetCreatorMode(TCreatorMode::Fiscalization);
        creator.SetStepIndex(5);
        const QImage logoShot = creator.grab().toImage();
        EXPECT_TRUE(logoShot.save(folder + "/step-logo-" + suffix + ".png"));
        // The preview shows the dithered logo: black pixels inside it.
        const QRect shown = logo->Image->BitmapRect().translated(logo->Image->mapTo(&creator, QPoint()));
        bool black = false;
        // Scans along the middle row, which crosses the lettering, and stops at the first nearly
        // black pixel. Grey runs from 0 to 255, so the limit of 30 leaves out the white
        // background.
        for (int x = shown.left(); x < shown.right() && !black; ++x)
            black = qGray(logoShot.pixel(x, shown.center().y())) < 30;
        EXPECT_TRUE(black);

        auto *service = qobject_cast<TFiscalizationServiceFrame *>(creator.FindFrame(7));
        ASSERT_NE(service, nullptr);
        service->NIP->setText(QStringLiteral("5213000012"));
        service->ServiceName->SetValueText(QStringLiteral("SERWIS KAS FISKALNYCH"));
        service->ServiceCity->SetValueText(QStringLiteral("Warszawa"));
        service->ServicePostalCode->SetValueText(QStringLiteral("00-950"));
        service->ServicemanForename->setText(QStringLiteral("Jan"));
        creator.SetStepIndex(7);
        EXPECT_TRUE(creator.grab().save(folder + "/step-service-" + suffix + ".png"));

        auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(creator.FindFrame(9));
        ASSERT_NE(summary, nullptr);
        creator.SetStepIndex(9);
        // Set after entering the step, because entry fills these labels itself and would replace
        // texts written earlier.
        summary->MerchantName->SetText(QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
        summary->MerchantNIP->SetText(QStringLiteral("1234563218"));
        EXPECT_TRUE(creator.grab().save(folder + "/step-summary-" + suffix + ".png"));
    }
}

} // namespace
