// A creator data file through the real steps: a filled creator saved, cleared, loaded and saved again
// writes the same bytes; the shipped demo files hold every key a save writes and load in the training mode
// with their logo.
#include "../shell/test_MainFormFixture.h"

#include "Common.IniFile.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "Frame.Creator.h"
#include "TaxRateFrame.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// Each test builds its own TCreatorFrame, fills it from the demo file of one paper width and
// writes its saves into the fixture's Dir, where they are read back and compared. The helpers
// below find the demo file, the picture that lies beside a data file, and a step under its real
// type.
class CreatorDataRoundTrip : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Runs after the base set-up and before the test body, because both tests start by loading
        // a demo from the training folder.
        PrepareTrainingModeFiles();
    }
    static QString DemoFile(int PaperWidth)
    {
        // The name is joined straight onto the folder, so the folder string has to end in a
        // separator. Width 57 gives a name ending in "_57_kreator.txt".
        return GetTrainingDataFolder(false) +
               QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_%1_kreator.txt")
                   .arg(PaperWidth);
    }
    static QString PictureOf(const QString &FileName)
    {
        // Cuts the last four characters, so the name must end in a dot and three letters:
        // "pelny_kreator.txt" becomes "pelny_kreator.png".
        return FileName.left(FileName.size() - 4) + QStringLiteral(".png");
    }
    template <class Step> static Step *StepOf(TCreatorHostFrame &Creator, int Index)
    {
        // The cast gives null when the step at this index has another type. The check records a
        // failure but does not stop the test; a caller that has to stop asserts on the pointer
        // itself.
        auto *step = qobject_cast<Step *>(Creator.FindFrame(Index));
        EXPECT_NE(step, nullptr) << "step " << Index;
        return step;
    }
};

TEST_F(CreatorDataRoundTrip, AFilledCreatorSavedClearedLoadedAndSavedAgainWritesTheSameBytes)
{
    TCreatorFrame creator;
    creator.SetCreatorMode(TCreatorMode::Training);
    creator.LoadCreatorDataFromFile(DemoFile(57));
    // Choices the demo leaves at their defaults, so that every kind of key carries a changed value.
    auto *summary = StepOf<TFiscalizationSummaryFrame>(creator, TCreatorFrame::SummaryStepIndex);
    ASSERT_NE(summary, nullptr);
    summary->QLMRadioButtonNextFiscalization->setChecked(true);
    summary->QLMEditFileNumber->setText(QStringLiteral("12/345"));
    summary->QLMRadioButtonDailyNumbering->setChecked(true);
    summary->QLMRadioButtonMobileDevice->setChecked(true);
    summary->QLMRadioButtonLeased->setChecked(true);
    // Items counts from 0, so this is the fourth line, the one read back below as Line[3].
    THeaderLine *line = creator.HeaderLines()->Items(3);
    line->SetText(QStringLiteral("Sklep nr 5"));
    line->AddField(QStringLiteral("Sklep nr 5"), TInformationType::Other);
    line->SetInverse(true);
    line->SetAlignment(TTextAlign::Trailing);
    creator.HeaderLines()->Update();

    const QString file = Dir.filePath(QStringLiteral("pelny_kreator.txt"));
    creator.SaveCreatorDataToFile(file);
    const QByteArray first = testsupport::readFile(file);
    const QByteArray firstPicture = testsupport::readFile(PictureOf(file));
    // Two empty results would also compare equal at the end, so the test stops here if the save
    // wrote no picture.
    ASSERT_FALSE(firstPicture.isEmpty());
    EXPECT_FALSE(creator.GetNotSavedYet());

    creator.ClearCreatorData();
    // These pointers are taken after the clear and used again after the load, so the test relies
    // on the steps staying the same objects while their contents change.
    auto *office = StepOf<TFiscalizationTaxOfficeFrame>(creator, TCreatorFrame::TaxOfficeStepIndex);
    auto *logo = StepOf<TFiscalizationGraphicLogoFrame>(creator, 5);
    auto *headerText = StepOf<TFiscalizationHeaderTextFrame>(creator, 3);
    ASSERT_TRUE(office && logo && headerText);
    EXPECT_TRUE(office->SelectedTaxOffice->Text().isEmpty());
    EXPECT_EQ(logo->GetDeviceBitmap(), nullptr);
    EXPECT_TRUE(headerText->Line[0]->text().isEmpty());
    // A save of the cleared creator differs: the clear really emptied the steps.
    const QString cleared = Dir.filePath(QStringLiteral("pusty_kreator.txt"));
    // The cleared state goes to a second file, because the first one is still needed for the load
    // below.
    creator.SaveCreatorDataToFile(cleared);
    EXPECT_NE(testsupport::readFile(cleared), first);

    creator.LoadCreatorDataFromFile(file);
    EXPECT_EQ(headerText->Line[3]->text(), QStringLiteral("Sklep nr 5"));
    EXPECT_NE(logo->GetDeviceBitmap(), nullptr);
    // Writes to the first file's name again; the earlier bytes of the data and of the picture are
    // held in memory for the two comparisons.
    creator.SaveCreatorDataToFile(file);
    const QByteArray second = testsupport::readFile(file);
    EXPECT_EQ(second, first) << first.toStdString() << "\n----\n" << second.toStdString();
    EXPECT_EQ(testsupport::readFile(PictureOf(file)), firstPicture);
}

TEST_F(CreatorDataRoundTrip, EachDemoFileHoldsEveryKeyASaveWritesAndLoadsWithItsLogo)
{
    for (const int width : {57, 80}) {
        SCOPED_TRACE(width);
        TCreatorFrame creator;
        creator.SetCreatorMode(TCreatorMode::Training);
        // Setting the name also loads the file, as the checks below show, so no separate load call
        // is needed.
        creator.SetCreatorDataFileName(DemoFile(width));

        auto *logo = StepOf<TFiscalizationGraphicLogoFrame>(creator, 5);
        ASSERT_NE(logo, nullptr);
        ASSERT_NE(logo->GetDeviceBitmap(), nullptr);
        EXPECT_FALSE(logo->GetDeviceBitmap()->isNull());
        // The demo logo has to fit the width the step allows, for 57 as well as for 80.
        EXPECT_LE(logo->GetDeviceBitmap()->width(), logo->MaxBitmapWidth());
        auto *rates = StepOf<TFiscalizationTaxRatesFrame>(creator, 1);
        EXPECT_EQ(rates->Editors()[0]->GetTaxRateText(), QStringLiteral("23%"));
        auto *headerText = StepOf<TFiscalizationHeaderTextFrame>(creator, 3);
        EXPECT_EQ(headerText->Line[0]->text(), QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
        EXPECT_EQ(headerText->NIP->text(), QStringLiteral("1234563218"));
        EXPECT_EQ(creator.HeaderLines()->GetAsString(TInformationType::Name),
                  QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
        EXPECT_FALSE(StepOf<TFiscalizationTaxOfficeFrame>(creator, 6)->SelectedTaxOffice->Text().isEmpty());
        EXPECT_EQ(StepOf<TFiscalizationServiceFrame>(creator, 7)->GetServicemanSurname(),
                  QStringLiteral("Kowalski"));

        // Every key the steps write is in the demo file, so a training run shows what the file says and not
        // a control's default.
        const QString saved = Dir.filePath(QStringLiteral("demo%1_kreator.txt").arg(width));
        creator.SaveCreatorDataToFile(saved);
        const TIniFile demo(DemoFile(width));
        // The comparison goes one way: a key that is saved but absent from the demo is reported,
        // while a key found in the demo alone passes. Key names are compared without regard to
        // case.
        const TIniFile written(saved);
        QStringList missing;
        for (const QString &section : written.ReadSections()) {
            if (section == QStringLiteral("DeviceInfo"))
                continue; // the category comes from the category page, not from the demo
            for (const QString &key : written.ReadSection(section))
                if (!demo.ReadSection(section).contains(key, Qt::CaseInsensitive))
                    missing << section + QLatin1Char('/') + key;
        }
        // Missing keys are gathered as "section/key" over the whole file, so one failure lists
        // them together instead of stopping at the first.
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
