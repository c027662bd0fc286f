/*
 * Lists the shell library's translatable message variables for the registry that Translation.cpp
 * keeps. Registry() there calls this function once, after the link and model libraries have added
 * theirs, and keeps the filled list for the life of the process. On a language switch
 * TTranslator::TranslateGlobalUnitStrings goes through that list and overwrites the text behind
 * each entry's Variable pointer. The entries therefore have to refer to the variables themselves,
 * which is why the headers of the units that declare them are included here.
 */
#include "Shell.Messages.h"

#include "AutoUpdate.h"
#include "Data.Utils.h"
#include "Form.Main.Busy.h"
#include "Form.Main.Dialog.h"
#include "Form.Main.h"
#include "Frame.Main.h"
#include "Frame.MoreDeviceInfo.h"
#include "Frame.Parameters.h"
#include "Frame.RS232Params.h"
#include "Frame.Settings.h"
#include "Frame.TCPIPParams.h"
#include "QLM.Controls.CaptionBar.h"

// Every message variable of the units of the shell library (configurator/shell), in the order of their files.
void RegisterShellMessages(TMessageVariables &Messages)
{
    // Appending at the end keeps what other libraries have already put into Messages. Nothing here
    // looks for duplicates, so a second call on the same list would add the whole block again. A
    // message variable missing from the registry is not visited on a language switch and keeps the
    // text it had, so a new rstr variable in one of these units needs its own entry, placed in the
    // group of its unit. The order of the entries decides the order in which the variables are
    // translated, but not the result, since each text is looked up on its own.
    Messages.insert(Messages.end(), {
                                        // AutoUpdate
                                        HALVOR_MESSAGE(rstrWouldYouLikeToReinstallApplication),
                                        HALVOR_MESSAGE(rstrNewApplicationVersionFound),
                                        HALVOR_MESSAGE(rstrWouldYouLikeToUpdatePortableApplication),
                                        HALVOR_MESSAGE(rstrContinueWithoutUpdate),
                                        HALVOR_MESSAGE(rstrReplaceApplication),
                                        HALVOR_MESSAGE(rstrReinstallApplication),
                                        HALVOR_MESSAGE(rstrNoUpdateAvailable),
                                        HALVOR_MESSAGE(rstrDownloadingSetupFiles),
                                        HALVOR_MESSAGE(rstrUpdateNotVerified),
                                        HALVOR_MESSAGE(rstrUpdaterFailed),
                                        // Data.Utils
                                        HALVOR_MESSAGE(rstrServerNotAvailable),
                                        HALVOR_MESSAGE(rstrPrinterUpdatesServer),
                                        HALVOR_MESSAGE(rstrGUSServer),
                                        HALVOR_MESSAGE(rstrExtranetServer),
                                        HALVOR_MESSAGE(rstrNTPServer),
                                        // Form.Main.Busy
                                        HALVOR_MESSAGE(rstrOperationInProgress),
                                        // Form.Main.Dialog
                                        HALVOR_MESSAGE(rstrInformation),
                                        HALVOR_MESSAGE(rstrWarning),
                                        HALVOR_MESSAGE(rstrError),
                                        HALVOR_MESSAGE(rstrQuestion),
                                        HALVOR_MESSAGE(rstrDialogButtonYesCaption),
                                        HALVOR_MESSAGE(rstrDialogButtonNoCaption),
                                        HALVOR_MESSAGE(rstrDialogButtonOKCaption),
                                        HALVOR_MESSAGE(rstrDialogButtonCancelCaption),
                                        HALVOR_MESSAGE(rstrInterruptedByUser),
                                        HALVOR_MESSAGE(rstrDialogRevealCaption),
                                        HALVOR_MESSAGE(rstrDialogConcealCaption),
                                        HALVOR_MESSAGE(rstrDialogIconInformation),
                                        HALVOR_MESSAGE(rstrDialogIconWarning),
                                        HALVOR_MESSAGE(rstrDialogIconError),
                                        HALVOR_MESSAGE(rstrDialogIconQuestion),
                                        // Form.Main
                                        HALVOR_MESSAGE(rstrAlreadyRunning),
                                        HALVOR_MESSAGE(rstrCurrentFiscalPrinterState),
                                        HALVOR_MESSAGE(rstrNotConnected),
                                        HALVOR_MESSAGE(rstrReconnectDevice),
                                        HALVOR_MESSAGE(rstrReallyQuit),
                                        HALVOR_MESSAGE(rstrParametersNotSavedYet),
                                        HALVOR_MESSAGE(rstrCreatorDataNotSavedYet),
                                        HALVOR_MESSAGE(rstrVersionLabelText),
                                        HALVOR_MESSAGE(rstrReleaseDateLabelText),
                                        HALVOR_MESSAGE(rstrCRC32LabelText),
                                        HALVOR_MESSAGE(rstrActive),
                                        HALVOR_MESSAGE(rstrInactive),
                                        HALVOR_MESSAGE(rstrUnknownException),
                                        HALVOR_MESSAGE(rstrPagesName),
                                        HALVOR_MESSAGE(rstrBottomBarName),
                                        // QLM.Controls.CaptionBar
                                        HALVOR_MESSAGE(rstrSysButtonMinimize),
                                        HALVOR_MESSAGE(rstrSysButtonMaximize),
                                        HALVOR_MESSAGE(rstrSysButtonRestore),
                                        HALVOR_MESSAGE(rstrSysButtonClose),
                                        HALVOR_MESSAGE(rstrSysButtonReturnToMainForm),
                                        HALVOR_MESSAGE(rstrWordmark),
                                        // Frame.Main
                                        HALVOR_MESSAGE(rstrCanNotCreateLog),
                                        HALVOR_MESSAGE(rstrTrainingMode),
                                        HALVOR_MESSAGE(rstrNonFiscalMode),
                                        HALVOR_MESSAGE(rstrFiscalMode),
                                        HALVOR_MESSAGE(rstrReadOnlyMode),
                                        HALVOR_MESSAGE(rstrStandardDevice),
                                        HALVOR_MESSAGE(rstrTaxiDevice),
                                        HALVOR_MESSAGE(rstrPharmacyDevice),
                                        HALVOR_MESSAGE(rstrTicketDevice),
                                        HALVOR_MESSAGE(rstrRestaurantDevice),
                                        HALVOR_MESSAGE(rstrVendingDevice),
                                        HALVOR_MESSAGE(rstrTaxFreeDevice),
                                        HALVOR_MESSAGE(rstrUnknownMode),
                                        HALVOR_MESSAGE(rstrUnknownDevice),
                                        HALVOR_MESSAGE(rstrNotAvailable),
                                        HALVOR_MESSAGE(rstrGraphicHeaderPopupCaption),
                                        HALVOR_MESSAGE(rstrGraphicFooterPopupCaption),
                                        HALVOR_MESSAGE(rstrGraphicLogoReading),
                                        HALVOR_MESSAGE(rstrGraphicFooterReading),
                                        HALVOR_MESSAGE(rstrGraphicFooterNotDefined),
                                        HALVOR_MESSAGE(rstrDeviceChannel),
                                        HALVOR_MESSAGE(rstrDay),
                                        HALVOR_MESSAGE(rstrDays),
                                        HALVOR_MESSAGE(rstrPrinterIsOffline),
                                        HALVOR_MESSAGE(rstrEReceiptsSettings),
                                        HALVOR_MESSAGE(rstrDeviceUpdateNotAvailable),
                                        HALVOR_MESSAGE(rstrDeviceUpdateInstalled),
                                        HALVOR_MESSAGE(rstrDeviceUpdateAvailable),
                                        HALVOR_MESSAGE(rstrContactService),
                                        HALVOR_MESSAGE(rstrDeviceUpdateShared),
                                        HALVOR_MESSAGE(rstrThisIsTestDevice),
                                        HALVOR_MESSAGE(rstrThisIsTestDeviceOnly),
                                        HALVOR_MESSAGE(rstrRefreshingDataCaption),
                                        HALVOR_MESSAGE(rstrRefreshingData),
                                        HALVOR_MESSAGE(rstrServicemanIDCanNotBeEmpty),
                                        // Frame.MoreDeviceInfo
                                        HALVOR_MESSAGE(rstrChannelInactive),
                                        HALVOR_MESSAGE(rstrDevicePort),
                                        HALVOR_MESSAGE(rstrSwitchedOff),
                                        HALVOR_MESSAGE(rstrSwitchedOn),
                                        HALVOR_MESSAGE(rstrAutomaticDailyReportHour),
                                        // Frame.Settings
                                        HALVOR_MESSAGE(rstrReallyDeleteServiceman),
                                        HALVOR_MESSAGE(rstrServicemanAsString),
                                        // Frame.Parameters
                                        HALVOR_MESSAGE(rstrParametersList),
                                        HALVOR_MESSAGE(rstrLoadPrinterSettingsTitle),
                                        HALVOR_MESSAGE(rstrSavePrinterParametersTitle),
                                        HALVOR_MESSAGE(rstrDataFileSelected),
                                        HALVOR_MESSAGE(rstrEnterWiFiName),
                                        HALVOR_MESSAGE(rstrEnterOrSelectWiFiName),
                                        HALVOR_MESSAGE(rstrDeviceAndVersionDiffers),
                                        HALVOR_MESSAGE(rstrUndefinedDeviceName),
                                        HALVOR_MESSAGE(rstrUndefinedDeviceVersion),
                                        HALVOR_MESSAGE(rstrParametersHasSent),
                                        HALVOR_MESSAGE(rstrParameterValueOutOfRange),
                                        HALVOR_MESSAGE(rstrDeviceCanBeDisconnected),
                                        HALVOR_MESSAGE(rstrPrinterParametersFilesFilter),
                                        // Frame.RS232Params
                                        HALVOR_MESSAGE(rstrSerialPortAccessDenied),
                                        // Frame.TCPIPParams
                                        HALVOR_MESSAGE(rstrSearchingNetworkDevices),
                                        HALVOR_MESSAGE(rstrNoQuelmarDevicesInSubnetFound),
                                    });
}
