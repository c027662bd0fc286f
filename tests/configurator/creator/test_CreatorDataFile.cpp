// The creator data file: section order, what each save writes, a save that fails or is killed half-way,
// and the dialogs' filters.

#include "Common.Exception.h"
#include "Common.IniFile.h"
#include "Common.h"
#include "Creator.FileDialog.h"
#include "Frame.Creator.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"
#include "TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A step that stores one text, and the logo picture when it has one; it can be told to fail while saving.
class TRecordingStep : public TFiscalizationStepBasicFrame {
public:
    using TFiscalizationStepBasicFrame::TFiscalizationStepBasicFrame;
    QString Value;
    QString PictureFile;
    QByteArray Picture;
    // Raises after the base class has saved and before Value is written, so the save breaks off in
    // the middle of this step.
    bool Fail = false;
    bool FailLoad = false;
    void ClearData() override
    {
        TFiscalizationStepBasicFrame::ClearData();
        Value.clear();
    }
    void SaveData(TIniFile &IniFile, const QString &Section) override
    {
        TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
        if (Fail)
            throw Exception(QStringLiteral("step failed"));
        IniFile.WriteString(Section, QStringLiteral("Value"), Value);
        // The picture is handed to the batch of this file rather than written here, so a later
        // step that fails leaves the old picture in place.
        if (!PictureFile.isEmpty())
            TCreatorSaveBatch::Of(IniFile)->AddFile(PictureFile, Picture);
    }
    void LoadData(TIniFile &IniFile, const QString &Section) override
    {
        TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
        if (FailLoad)
            throw Exception(QStringLiteral("step failed"));
        Value = IniFile.ReadString(Section, QStringLiteral("Value"), {});
    }
};

// Ignores the step number and the row: each step becomes a recording step, which is what makes the
// cast in Step valid.
TFiscalizationStepBasicFrame *MakeRecordingStep(int, const TCreatorStepRow &, QWidget *Parent)
{
    return new TRecordingStep(Parent);
}

// Holds an online creator built from recording steps and a folder for its files. Online is
// declared after Dir, so it is destroyed before the folder is removed.
struct CreatorFile : ::testing::Test {
    QTemporaryDir Dir;
    std::unique_ptr<TCreatorFrame> Online;
    void SetUp() override
    {
        TCreatorFrame::SetStepFactory(MakeRecordingStep);
        TOfflineCreatorFrame::SetStepFactory(MakeRecordingStep);
        Online = std::make_unique<TCreatorFrame>();
    }
    void TearDown() override
    {
        // The factories are static and outlive the test, so they are taken back, or later tests
        // would get recording steps.
        TCreatorFrame::SetStepFactory(nullptr);
        TOfflineCreatorFrame::SetStepFactory(nullptr);
    }
    TRecordingStep *Step(TCreatorHostFrame *Creator, int i)
    {
        return static_cast<TRecordingStep *>(Creator->FindFrame(i));
    }
    QString Path(const char *name) const { return Dir.filePath(QLatin1String(name)); }
};

TEST_F(CreatorFile, SectionsInTheTablesOrder)
{
    Online->SetDeviceCategory(TDeviceCategory::Pharmacy);
    Online->SaveCreatorDataToFile(Path("online.txt"));
    TIniFile online(Path("online.txt"));
    // The category section comes first, then the ten steps in order. Their places give the numbers
    // used with Step, counted from 0: GraphicLogoFrame is 5, ServiceFrame 7 and VerificationFrame
    // 8.
    EXPECT_EQ(online.ReadSections(),
              QStringList({"DeviceInfo", "DateAndTimeFrame", "TaxRatesFrame", "HeaderDataFrame",
                           "HeaderTextFrame", "HeaderContentsFrame", "GraphicLogoFrame", "TaxOfficeFrame",
                           "ServiceFrame", "VerificationFrame", "SummaryFrame"}));
    EXPECT_EQ(online.ReadInteger(QStringLiteral("DeviceInfo"), QStringLiteral("DeviceCategory"), -1), 4);

    TOfflineDeviceCategoryFrame page;
    TOfflineCreatorFrame offline;
    offline.SetOfflineDeviceCategoryFrame(&page);
    page.ComboBoxDevice->setCurrentIndex(3);
    offline.SaveCreatorDataToFile(Path("offline.txt"));
    TIniFile file(Path("offline.txt"));
    const QStringList sections = file.ReadSections();
    EXPECT_EQ(sections.mid(0, 3), QStringList({"DeviceInfo", "DeviceCategory", "TaxRatesFrame"}));
    EXPECT_EQ(sections.size(), 11);
    EXPECT_EQ(
        file.ReadInteger(QStringLiteral("DeviceCategory"), QStringLiteral("ComboBoxDeviceItemIndex"), -1), 3);
    // Loading brings the model back.
    page.Reset();
    offline.LoadCreatorDataFromFile(Path("offline.txt"));
    EXPECT_EQ(page.GetDeviceName(), QStringLiteral("VIREO Online"));
}

TEST_F(CreatorFile, APopupSaveCarriesNoCategoryAndAnOverwriteKeepsOldKeys)
{
    // The save adds to what the file holds: the step does not write Old, and the key has to
    // survive beside the new Value.
    testsupport::writeFile(Path("a.txt"), "[ServiceFrame]\r\nOld=1\r\n");
    Step(Online.get(), 7)->Value = QStringLiteral("new");
    Online->SaveStepsToFile(Path("a.txt"));
    TIniFile file(Path("a.txt"));
    EXPECT_FALSE(file.SectionExists(QStringLiteral("DeviceInfo")));
    EXPECT_EQ(file.ReadString(QStringLiteral("ServiceFrame"), QStringLiteral("Old"), {}),
              QStringLiteral("1"));
    EXPECT_EQ(file.ReadString(QStringLiteral("ServiceFrame"), QStringLiteral("Value"), {}),
              QStringLiteral("new"));
}

TEST_F(CreatorFile, NotSavedYetFollowsEditsSavesAndLoads)
{
    Step(Online.get(), 4)->SetModified();
    EXPECT_TRUE(Online->GetNotSavedYet());
    Online->SaveCreatorDataToFile(Path("a.txt"));
    EXPECT_FALSE(Online->GetNotSavedYet());
    Step(Online.get(), 4)->SetModified();
    // Taking a file name loads that file, which replaces the edits, so nothing is left to save.
    Online->SetCreatorDataFileName(Path("a.txt"));
    EXPECT_FALSE(Online->GetNotSavedYet());
    // A failed save keeps the edit marked.
    Step(Online.get(), 2)->SetModified();
    // The edit is in step 2 and the failure in step 5, so the mark may go only once the whole save
    // is through.
    Step(Online.get(), 5)->Fail = true;
    EXPECT_THROW(Online->SaveCreatorDataToFile(Path("a.txt")), Exception);
    EXPECT_TRUE(Online->GetNotSavedYet());
}

TEST_F(CreatorFile, AStepFailingMidSaveLeavesTheOldFileAndPictureUntouched)
{
    const QByteArray oldData = "[DeviceInfo]\r\nDeviceCategory=1\r\n[GraphicLogoFrame]\r\nValue=old\r\n";
    testsupport::writeFile(Path("a_kreator.txt"), oldData);
    testsupport::writeFile(Path("a_kreator.png"), "old picture");
    TRecordingStep *logo = Step(Online.get(), 5);
    logo->Value = QStringLiteral("new");
    logo->PictureFile = Path("a_kreator.png");
    logo->Picture = "new picture";
    // Step 8 saves after the logo step 5, so the new picture is already in the batch when the
    // error comes. Neither file may be replaced before all steps are through.
    Step(Online.get(), 8)->Fail = true;
    EXPECT_THROW(Online->SaveCreatorDataToFile(Path("a_kreator.txt")), Exception);
    EXPECT_EQ(testsupport::readFile(Path("a_kreator.txt")), oldData);
    EXPECT_EQ(testsupport::readFile(Path("a_kreator.png")), QByteArray("old picture"));
    // Counts hidden files too, so a temporary file left behind would make it more than the text
    // and the picture.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    Step(Online.get(), 8)->Fail = false;
    Online->SaveCreatorDataToFile(Path("a_kreator.txt"));
    EXPECT_EQ(testsupport::readFile(Path("a_kreator.png")), QByteArray("new picture"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CreatorFile, APictureThatCannotTakeItsNameFailsTheSave)
{
    TRecordingStep *logo = Step(Online.get(), 5);
    logo->PictureFile = Path("d_kreator.png");
    logo->Picture = "new picture";
    logo->SetModified();
    // A folder stands where the picture goes: the rename cannot replace it.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("d_kreator.png/x")));
    // The text file is already in place when the picture's rename fails, which is why
    // d_kreator.txt exists below although the save raises and the edits stay marked.
    EXPECT_THROW(Online->SaveCreatorDataToFile(Path("d_kreator.txt")), EIniFileException);
    EXPECT_TRUE(Online->GetNotSavedYet()) << "a failed save keeps the edits marked";
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"d_kreator.txt"})
        << "no temporary picture left";
}

// A step whose load raises: no step keeps data of either file beside the other's, and the name is not
// taken, so the same file chosen again is loaded again.
TEST_F(CreatorFile, ALoadThatRaisesClearsTheCreatorAndForgetsTheName)
{
    // The file gets new 0, new 1 and so on, while the steps then hold old texts. Step 5 raises
    // after the steps before it have loaded, so without the clearing new 0 to 4 would stand beside
    // old 6 to 9.
    for (int i = 0; i < Online->StepCount(); ++i)
        Step(Online.get(), i)->Value = QStringLiteral("new %1").arg(i);
    Online->SaveCreatorDataToFile(Path("n_kreator.txt"));
    for (int i = 0; i < Online->StepCount(); ++i)
        Step(Online.get(), i)->Value = QStringLiteral("old %1").arg(i);
    Step(Online.get(), 5)->FailLoad = true;
    EXPECT_THROW(Online->SetCreatorDataFileName(Path("n_kreator.txt")), Exception);
    for (int i = 0; i < Online->StepCount(); ++i)
        EXPECT_EQ(Step(Online.get(), i)->Value, QString()) << "step " << i;
    EXPECT_EQ(Online->GetCreatorDataFileName(), QString());

    Step(Online.get(), 5)->FailLoad = false;
    Online->SetCreatorDataFileName(Path("n_kreator.txt"));
    for (int i = 0; i < Online->StepCount(); ++i)
        EXPECT_EQ(Step(Online.get(), i)->Value, QStringLiteral("new %1").arg(i)) << "step " << i;
    EXPECT_EQ(Online->GetCreatorDataFileName(), Path("n_kreator.txt"));
}

// The next device's temporary file goes with a save that fails; the creator keeps its data.
TEST_F(CreatorFile, TheNextDeviceLeavesNoFileWhenItsSaveFails)
{
    // The data folder follows the program file name, so the name is pointed into the test's folder
    // before GetFiscalizationDataFolder is asked.
    SetProgramFileName(Dir.filePath(QStringLiteral("Halvor2")));
    // The program name is global, and the guard resets it also when an exception ends the test
    // early.
    const auto forget = qScopeGuard([] { SetProgramFileName(QString()); });
    const QString folder = GetFiscalizationDataFolder(true);
    Step(Online.get(), 7)->Value = QStringLiteral("service");
    Step(Online.get(), 8)->Fail = true;
    EXPECT_THROW(Online->FiscalizeSimiliarDeviceClick(), Exception);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(Step(Online.get(), 7)->Value, QStringLiteral("service"));
}

// A child process saves two different states in turn and is killed at a random moment: what is left is
// always one whole state, file and picture.
TEST_F(CreatorFile, ASaveKilledAtRandomLeavesAWholeFileAndPicture)
{
    TRecordingStep *logo = Step(Online.get(), 5);
    logo->PictureFile = Path("k_kreator.png");
    // The two states differ in letter and length, 3000 against 7000 bytes here, and Value has 10
    // against 410 letters, so a cut or mixed file equals neither.
    const QByteArray pictures[2] = {QByteArray(3000, 'a'), QByteArray(7000, 'b')};
    QByteArray files[2];
    for (int state = 0; state < 2; ++state) {
        logo->Value = QString(state * 400 + 10, QLatin1Char('v'));
        logo->Picture = pictures[state];
        QFile::remove(Path("k_kreator.txt"));
        Online->SaveCreatorDataToFile(Path("k_kreator.txt"));
        files[state] = testsupport::readFile(Path("k_kreator.txt"));
    }
    for (int round = 0; round < 12; ++round) {
        // The child works on its own copy of the creator, so its changes to logo never reach the
        // parent; what the two share is the files on disk.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Has no exit: the loop runs until the signal, so the child does not return into the
            // test runner.
            for (int i = 0;; ++i) {
                logo->Value = QString((i % 2) * 400 + 10, QLatin1Char('v'));
                logo->Picture = pictures[i % 2];
                Online->SaveCreatorDataToFile(Path("k_kreator.txt"));
            }
        }
        // Waits about 1 to 21 milliseconds, so the kill can fall at a different point of a save
        // each round.
        usleep(1000 + QRandomGenerator::global()->bounded(20000));
        // SIGKILL cannot be caught, so no destructor or clean-up runs in the child. The waitpid
        // below makes sure it is gone before the files are read.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray file = testsupport::readFile(Path("k_kreator.txt"));
        EXPECT_TRUE(file == files[0] || file == files[1])
            << "round " << round << ": " << file.size() << " bytes";
        const QByteArray picture = testsupport::readFile(Path("k_kreator.png"));
        EXPECT_TRUE(picture == pictures[0] || picture == pictures[1]) << "round " << round;
    }
}

TEST(CreatorDialogs, FiltersInQtsForm)
{
    const struct {
        const char *Filter;
        const char *Qt;
    } cases[] = {
        {"Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*",
         "Pliki tekstowe (*.txt);;Wszystkie pliki (*.*)"},
        {"Pliki graficzne|*.png;*.jpg;*.gif;*.bmp", "Pliki graficzne (*.png *.jpg *.gif *.bmp)"},
        {"Obrazy (*.png;*.bmp)|*.png;*.bmp", "Obrazy (*.png *.bmp)"},
        {"Jeden|*.a", "Jeden (*.a)"},
    };
    // Names and masks alternate between the bars. Semicolons in a mask become spaces, and a name
    // that already ends in its mask does not get it twice, while a bare name such as Jeden has it
    // added.
    for (const auto &c : cases)
        EXPECT_EQ(QtFileDialogFilter(QString::fromUtf8(c.Filter)), QString::fromUtf8(c.Qt)) << c.Filter;
}

TEST(CreatorDialogs, SaveAndLoadAskTheChooser)
{
    QList<TCreatorFileDialog> asked;
    // Records the request and answers with an empty name, as a cancelled dialog would, so no
    // window opens.
    SetCreatorFileChooser([&](const TCreatorFileDialog &d) {
        asked << d;
        return QString();
    });
    EXPECT_TRUE(ChooseCreatorSaveFile(QStringLiteral("/f"), QStringLiteral("n_kreator.txt")).isEmpty());
    ChooseCreatorLoadFile(QStringLiteral("/g"));
    // Removed before the ASSERT, which can end the test: the chooser holds a reference to the
    // local list and must not outlive it.
    SetCreatorFileChooser(nullptr);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].Save);
    EXPECT_EQ(asked[0].Title, QStringLiteral("Do jakiego pliku zapisać dane kreatora?"));
    EXPECT_EQ(asked[0].DefaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(asked[0].FileName, QStringLiteral("n_kreator.txt"));
    EXPECT_FALSE(asked[1].Save);
    EXPECT_EQ(asked[1].InitialFolder, QStringLiteral("/g"));
    EXPECT_EQ(asked[1].Title, QStringLiteral("Z jakiego pliku wczytać dane kreatora?"));
}

} // namespace
