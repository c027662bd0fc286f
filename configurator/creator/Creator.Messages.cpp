#include "Creator.Messages.h"

#include "Creator.FileDialog.h"
#include "Frame.Creator.BasicFrame.h"
#include "Frame.Creator.DateAndTimeFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "Frame.Creator.h"
#include "Frame.CreatorMode.h"
#include "Frame.DeviceCategory.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"

// Every message variable of the units of the creator library (configurator/creator).
void RegisterCreatorMessages(TMessageVariables &Messages)
{
    Messages.insert(Messages.end(), {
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
