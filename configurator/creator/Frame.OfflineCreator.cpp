/*
 * Adapts the online creator's step list for work without a device and ends it with a step that
 * saves the data to a file. The step factory is set through a static method and must be in place
 * before a frame is constructed, because the constructor hands it to the host. The category page,
 * once set, adds its own section to the saved and loaded data.
 */
#include "Frame.OfflineCreator.h"

#include "Creator.FileDialog.h"
#include "Creator.Steps.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.h"
#include "Frame.OfflineDeviceCategory.h"

#include <QDir>

QString rstrStepSaveData = QStringLiteral("  ZAPIS DANYCH");

namespace {

// A function-local static is created on first use, so SetStepFactory may run at any point of the
// program's start.
TCreatorStepFactory &Factory()
{
    static TCreatorStepFactory factory;
    return factory;
}

} // namespace

// Dropping the first online row moves every other step down by one, and the index constants of
// this class count in the shortened list. mid returns a copy, so renaming the last row leaves the
// online list alone. The online list must have at least two rows, or last() has nothing to return.
QList<TCreatorStepRow> TOfflineCreatorFrame::StepRows()
{
    QList<TCreatorStepRow> rows = TCreatorFrame::StepRows().mid(1);
    TCreatorStepRow &last = rows.last();
    last.TabName = QStringLiteral("SaveDataTab");
    last.ButtonName = QStringLiteral("SaveDataStep");
    last.Caption = &rstrStepSaveData;
    return rows;
}

void TOfflineCreatorFrame::SetStepFactory(TCreatorStepFactory StepFactory)
{
    Factory() = std::move(StepFactory);
}

TOfflineCreatorFrame::TOfflineCreatorFrame(QWidget *parent) : TCreatorHostFrame(StepRows(), Factory(), parent)
{
    setObjectName(QStringLiteral("OfflineCreatorFrame"));
    PopupFog->setObjectName(QStringLiteral("PopupsBackgroundFog"));
    BindHeaderLines(HeaderDataStepIndex);
    BindReviewSteps(*this, TaxRatesStepIndex);
    // If the summary step holds a frame of another type, the cast gives null and no save handler
    // is attached.
    if (auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(FindFrame(SummaryStepIndex)))
        summary->FOnSaveDataClick = [this](QObject *) { SaveDataClick(); };
    ResetCreatorControls();
}

void TOfflineCreatorFrame::SetOfflineDeviceCategoryFrame(TOfflineDeviceCategoryFrame *Frame)
{
    FOfflineDeviceCategoryFrame = Frame;
}

// The QPointer turns null when the page is destroyed; the section is then left out. The page's
// SetCreatorDataFileName reads the same section name, so the two must stay equal.
void TOfflineCreatorFrame::SaveOwnSections(TIniFile &IniFile)
{
    if (FOfflineDeviceCategoryFrame)
        FOfflineDeviceCategoryFrame->SaveData(IniFile, QStringLiteral("DeviceCategory"));
}

void TOfflineCreatorFrame::LoadOwnSections(TIniFile &IniFile)
{
    if (FOfflineDeviceCategoryFrame)
        FOfflineDeviceCategoryFrame->LoadData(IniFile, QStringLiteral("DeviceCategory"));
}

// An empty file name leaves the step as it was. Completion is set after the save, so an exception
// from the save does not leave the step marked as done.
void TOfflineCreatorFrame::SaveDataClick()
{
    const QString fileName = ChooseCreatorSaveFile(GetDefaultSaveFolder(), ProposedFileName());
    if (fileName.isEmpty())
        return;
    SaveCreatorDataToFile(fileName);
    FSteps.last()->SetIsCompleted(true);
}

void TOfflineCreatorFrame::StepEntered(int Index)
{
    StepEnteredInHost(FindFrame(Index));
}
