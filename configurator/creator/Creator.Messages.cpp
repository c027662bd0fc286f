/*
 * Appends the message variables of the creator library to a list that the caller owns. The
 * function only gathers them: the texts are defined in the units themselves, and the headers
 * included here are what make the variables visible. The entries stand in groups, each under the
 * name of the unit that its variables belong to. A new message in one of these units needs its own
 * entry, since nothing here finds variables by itself.
 */
#include "Creator.Messages.h"

#include "Console.Launch.h"
#include "Creator.FileDialog.h"
#include "Frame.AdvancedSettings.h"
#include "Frame.Creator.BasicFrame.h"
#include "Frame.Creator.DateAndTimeFrame.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderContentsFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "Frame.Creator.VerificationFrame.h"
#include "Frame.Creator.h"
#include "Frame.CreatorMode.h"
#include "Frame.DeviceCategory.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"

// Every message variable of the units of the creator library (configurator/creator).
void RegisterCreatorMessages(TMessageVariables &Messages)
{
    // Inserting at the end keeps the entries already in Messages, and their order, so other
    // registrations can fill the same list before or after this one. Nothing checks for
    // duplicates: a second call with the same list would append the whole set again. Renaming or
    // removing a variable breaks the build here, but a variable that was never listed gives no
    // error, so add the entry together with the variable. rstrCanNotWriteHeaderToDevice is written
    // with its namespace HeaderContents, as it can't be found by its bare name from this function.
    Messages.insert(Messages.end(), {
                                        // Console.Launch
                                        HALVOR_MESSAGE(rstrCanNotStartConsole),
                                        // Frame.AdvancedSettings
                                        HALVOR_MESSAGE(rstrAdvancedEditTitle),
                                        HALVOR_MESSAGE(rstrAdvancedEditDescription),
                                        HALVOR_MESSAGE(rstrAdvancedSettingsTitle),
                                        HALVOR_MESSAGE(rstrAdvancedSettingsDescription),
                                        HALVOR_MESSAGE(rstrAdvancedParametersTitle),
                                        HALVOR_MESSAGE(rstrAdvancedParametersDescription),
                                        HALVOR_MESSAGE(rstrAdvancedEnter),
                                        HALVOR_MESSAGE(rstrAdvancedPCLabel),
                                        HALVOR_MESSAGE(rstrAdvancedPCStatusLabel),
                                        // Creator.FileDialog
                                        HALVOR_MESSAGE(rstrSaveCreatorDataTitle),
                                        HALVOR_MESSAGE(rstrLoadCreatorDataTitle),
                                        HALVOR_MESSAGE(rstrCreatorDataFilter),
                                        // Frame.Creator.BasicFrame
                                        HALVOR_MESSAGE(rstrCreatorModeUnknown),
                                        HALVOR_MESSAGE(rstrCreatorModeEdit),
                                        HALVOR_MESSAGE(rstrCreatorModeTraining),
                                        HALVOR_MESSAGE(rstrCreatorModeOffline),
                                        HALVOR_MESSAGE(rstrCreatorModeFiscalization),
                                        HALVOR_MESSAGE(rstrDeviceCategoryUnknown),
                                        HALVOR_MESSAGE(rstrDeviceCategoryGeneral),
                                        HALVOR_MESSAGE(rstrDeviceCategoryVending),
                                        HALVOR_MESSAGE(rstrDeviceCategoryTaxi),
                                        HALVOR_MESSAGE(rstrDeviceCategoryPharmacy),
                                        HALVOR_MESSAGE(rstrDeviceCategoryTicket),
                                        HALVOR_MESSAGE(rstrDeviceCategoryTaxFree),
                                        HALVOR_MESSAGE(rstrDeviceCategoryOther),
                                        HALVOR_MESSAGE(rstrDeviceCategoryGastro),
                                        HALVOR_MESSAGE(rstrStepCategoryLabel),
                                        HALVOR_MESSAGE(rstrStepBack),
                                        HALVOR_MESSAGE(rstrStepSend),
                                        HALVOR_MESSAGE(rstrStepNext),
                                        // Frame.Creator
                                        HALVOR_MESSAGE(rstrStepDateAndTime),
                                        HALVOR_MESSAGE(rstrStepTaxRates),
                                        HALVOR_MESSAGE(rstrStepHeaderData),
                                        HALVOR_MESSAGE(rstrStepHeaderText),
                                        HALVOR_MESSAGE(rstrStepHeaderContents),
                                        HALVOR_MESSAGE(rstrStepGraphicLogo),
                                        HALVOR_MESSAGE(rstrStepTaxOffice),
                                        HALVOR_MESSAGE(rstrStepService),
                                        HALVOR_MESSAGE(rstrStepVerification),
                                        HALVOR_MESSAGE(rstrStepFiscalization),
                                        HALVOR_MESSAGE(rstrStepTraining),
                                        // Frame.Creator.GraphicLogoFrame
                                        HALVOR_MESSAGE(rstrGraphicLogoTitle),
                                        HALVOR_MESSAGE(rstrGraphicSending),
                                        HALVOR_MESSAGE(rstrGraphicReading),
                                        HALVOR_MESSAGE(rstrAcceptableGraphicSize),
                                        HALVOR_MESSAGE(rstrAutoAdjustmentInfo),
                                        HALVOR_MESSAGE(rstrGraphicImportTitle),
                                        HALVOR_MESSAGE(rstrGraphicImportFilter),
                                        HALVOR_MESSAGE(rstrGraphicExportTitle),
                                        HALVOR_MESSAGE(rstrGraphicExportFilter),
                                        HALVOR_MESSAGE(rstrCanNotLoadGraphicFile),
                                        HALVOR_MESSAGE(rstrCanNotSaveGraphicFile),
                                        // Frame.Creator.ServiceFrame
                                        HALVOR_MESSAGE(rstrServiceTitle),
                                        // Frame.Creator.SummaryFrame
                                        HALVOR_MESSAGE(rstrSummaryTitle),
                                        HALVOR_MESSAGE(rstrStartTraining),
                                        HALVOR_MESSAGE(rstrStartSaveData),
                                        HALVOR_MESSAGE(rstrStartFiscalization),
                                        // Frame.Creator.HeaderContentsFrame
                                        HALVOR_MESSAGE(HeaderContents::rstrCanNotWriteHeaderToDevice),
                                        HALVOR_MESSAGE(rstrSaveHeaderDialogTitle),
                                        HALVOR_MESSAGE(rstrSaveHeaderDialogFilter),
                                        HALVOR_MESSAGE(rstrHeaderContentsTitle),
                                        HALVOR_MESSAGE(rstrHeaderContentsRequired),
                                        HALVOR_MESSAGE(rstrHeaderContentsOptional),
                                        HALVOR_MESSAGE(rstrHeaderContentsExportToFile),
                                        HALVOR_MESSAGE(rstrHeaderTileName),
                                        HALVOR_MESSAGE(rstrHeaderTileCity),
                                        HALVOR_MESSAGE(rstrHeaderTilePostalCode),
                                        HALVOR_MESSAGE(rstrHeaderTileStreet),
                                        HALVOR_MESSAGE(rstrHeaderTilePostOffice),
                                        HALVOR_MESSAGE(rstrHeaderTileBuilding),
                                        HALVOR_MESSAGE(rstrHeaderTileFlat),
                                        HALVOR_MESSAGE(rstrHeaderTileOther),
                                        // Frame.Creator.HeaderDataFrame
                                        HALVOR_MESSAGE(rstrInvalidCast),
                                        HALVOR_MESSAGE(rstrHeaderLinesExceeded),
                                        HALVOR_MESSAGE(rstrOpenHeaderDialogTitle),
                                        HALVOR_MESSAGE(rstrOpenHeaderDialogFilter),
                                        HALVOR_MESSAGE(rstrHeaderDataTitle),
                                        HALVOR_MESSAGE(rstrHeaderDataNIPPrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataImportFromGUS),
                                        HALVOR_MESSAGE(rstrHeaderDataNameOnly),
                                        HALVOR_MESSAGE(rstrHeaderDataFullData),
                                        HALVOR_MESSAGE(rstrHeaderDataNamePrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataStreetPrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataBuildingPrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataFlatPrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataPostalCodePrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataCityPrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataPostOfficePrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataAdditionalInfoPrompt),
                                        HALVOR_MESSAGE(rstrHeaderDataTaxPayerGroup),
                                        HALVOR_MESSAGE(rstrHeaderDataInstallationGroup),
                                        HALVOR_MESSAGE(rstrHeaderDataSameAddress),
                                        HALVOR_MESSAGE(rstrHeaderDataImportFromFile),
                                        HALVOR_MESSAGE(rstrHeaderDataReadFromDevice),
                                        // Frame.Creator.HeaderTextFrame
                                        HALVOR_MESSAGE(rstrImportHeaderDialogTitle),
                                        HALVOR_MESSAGE(rstrImportHeaderDialogFilter),
                                        HALVOR_MESSAGE(rstrHeaderSequenceNotAcceptedHere),
                                        HALVOR_MESSAGE(rstrHeaderTextTitle),
                                        HALVOR_MESSAGE(rstrHeaderTextTestPrintout),
                                        HALVOR_MESSAGE(rstrHeaderTextNIPLabel),
                                        HALVOR_MESSAGE(rstrHeaderTextClear),
                                        HALVOR_MESSAGE(rstrHeaderTextReadFromDevice),
                                        HALVOR_MESSAGE(rstrHeaderTextImportFromFile),
                                        HALVOR_MESSAGE(rstrHeaderTextRestore),
                                        // Frame.Creator.DateAndTimeFrame
                                        HALVOR_MESSAGE(rstrCanNotReadDateTimeFromDevice),
                                        HALVOR_MESSAGE(rstrCanNotWriteDateTimeFromDevice),
                                        // Frame.Creator.TaxRatesFrame
                                        HALVOR_MESSAGE(rstrNewTaxRateCaption),
                                        HALVOR_MESSAGE(rstrNewTaxRatePrompt),
                                        HALVOR_MESSAGE(rstrInvalidTaxRate),
                                        // Frame.Creator.TaxOfficeFrame
                                        HALVOR_MESSAGE(rstrTaxOfficesList),
                                        HALVOR_MESSAGE(rstrTaxOfficeCodeColumn),
                                        HALVOR_MESSAGE(rstrTaxOfficeNameColumn),
                                        // Frame.CreatorMode
                                        HALVOR_MESSAGE(rstrTrainingModeDescription),
                                        HALVOR_MESSAGE(rstrOfflineModeDescription),
                                        HALVOR_MESSAGE(rstrFiscalizationModeDescription),
                                        HALVOR_MESSAGE(rstrSaveCreatorData),
                                        HALVOR_MESSAGE(rstrClearCreatorData),
                                        HALVOR_MESSAGE(rstrCreatorProgress),
                                        HALVOR_MESSAGE(rstrCreatorProgressPercent),
                                        HALVOR_MESSAGE(rstrLoadCreatorDataHint),
                                        HALVOR_MESSAGE(rstrLoadCreatorData),
                                        HALVOR_MESSAGE(rstrCreatorDataFileSelected),
                                        HALVOR_MESSAGE(rstrIntegerOverflow),
                                        // Frame.DeviceCategory
                                        HALVOR_MESSAGE(rstrCategoryGeneralDescription),
                                        HALVOR_MESSAGE(rstrCategoryVendingDescription),
                                        HALVOR_MESSAGE(rstrCategoryTaxiDescription),
                                        HALVOR_MESSAGE(rstrCategoryPharmacyDescription),
                                        HALVOR_MESSAGE(rstrCategoryTicketDescription),
                                        HALVOR_MESSAGE(rstrCategoryTaxFreeDescription),
                                        HALVOR_MESSAGE(rstrCategoryStart),
                                        HALVOR_MESSAGE(rstrCategoryFiscalize),
                                        // Frame.Creator.VerificationFrame
                                        HALVOR_MESSAGE(rstrPTU),
                                        HALVOR_MESSAGE(rstrVerificationTitle),
                                        HALVOR_MESSAGE(rstrVerificationGraphicLogo),
                                        HALVOR_MESSAGE(rstrVerificationTextHeader),
                                        HALVOR_MESSAGE(rstrVerificationNIP),
                                        HALVOR_MESSAGE(rstrVerificationTaxRates),
                                        HALVOR_MESSAGE(rstrVerificationTaxOffice),
                                        HALVOR_MESSAGE(rstrVerificationService),
                                        HALVOR_MESSAGE(rstrVerificationServiceman),
                                        // Frame.OfflineCreator
                                        HALVOR_MESSAGE(rstrStepSaveData),
                                        // Frame.OfflineDeviceCategory
                                        HALVOR_MESSAGE(rstrOfflineCategoryHead),
                                        HALVOR_MESSAGE(rstrOfflineCategoryTitle),
                                        HALVOR_MESSAGE(rstrChooseDevice),
                                        HALVOR_MESSAGE(rstrPaperWidthAndFont),
                                        HALVOR_MESSAGE(rstrRegularFont),
                                        HALVOR_MESSAGE(rstrBiggerFont),
                                        HALVOR_MESSAGE(rstrPrintoutParameters),
                                        HALVOR_MESSAGE(rstrPaperWidthStatus),
                                        HALVOR_MESSAGE(rstrRegularFontStatus),
                                        HALVOR_MESSAGE(rstrBiggerFontStatus),
                                    });
}
