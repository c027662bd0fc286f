/*
 * Places the creator's pages on the main window's tabs and joins them by callbacks: a choice on
 * one page calls a handler here, which writes mode, category, picture, progress event and file
 * name into the next page and switches the tab. The window asks back through callbacks set in the
 * constructor, which read the taxpayer, the category and the unsaved state from the creators at
 * the moment of the call. Those callbacks hold a pointer to this object, so the destructor takes
 * them out of the window again. The frames belong to their tabs, and the pointers kept here do not
 * own them.
 */
#include "Creator.Pages.h"

#include "Common.h"
#include "Form.Main.h"
#include "Frame.Creator.HeaderDataFrame.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// Both constants are searched for in an upper-cased device name, so they have to stay in capitals
// to match.
const QString Curlew = QStringLiteral("CURLEW");
const QString Dunlin = QStringLiteral("DUNLIN");

// Returns the page under its own type, so the caller can keep a typed pointer. The tab must not
// have a layout yet, because Qt accepts only one per widget. Adding the page to that layout makes
// it a child of the tab, which then deletes it.
template <class Page> Page *PlacePage(QWidget *Tab, Page *PageWidget)
{
    // The pages come after the window applied its theme: they take the one of the tab they stand on.
    if (auto *panel = qobject_cast<TQLMPanel *>(Tab))
        ChangeTheme(PageWidget, panel->Theme());
    auto *layout = new QVBoxLayout(Tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageWidget);
    return PageWidget;
}

// The demo data file of the training mode for a paper width, in the demo folder.
QString TrainingDemoFileName(int PaperWidth)
{
    // Any width other than 80 counts as 57: a width of 80 ends the name in _80_kreator.txt, a
    // width of 57 or 0 in _57_kreator.txt.
    return GetTrainingDataFolder(true) + QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_") +
           QString::number(PaperWidth == 80 ? 80 : 57) + QStringLiteral("_kreator.txt");
}

// The header-data step of a creator, when the step is a real one.
TFiscalizationHeaderDataFrame *HeaderData(const TCreatorHostFrame *Creator, int Index)
{
    // The cast gives null when another class of step stands at the index, so the two readers below
    // test the result and return an empty text.
    return qobject_cast<TFiscalizationHeaderDataFrame *>(Creator->FindFrame(Index));
}

// The taxpayer's name and NIP that start a creator data file's name, from the creator's header-data step.
QString TaxPayerName(const TCreatorHostFrame *Creator, int Index)
{
    const TFiscalizationHeaderDataFrame *step = HeaderData(Creator, Index);
    return step ? step->EditTaxPayerName->text() : QString();
}

// The file-name callbacks call this each time a name is wanted, so the name follows the NIP as it
// stands in the edit at that moment.
QString TaxPayerNIP(const TCreatorHostFrame *Creator, int Index)
{
    const TFiscalizationHeaderDataFrame *step = HeaderData(Creator, Index);
    return step ? step->NIP->text() : QString();
}

// The match ignores case and accepts the word anywhere in the name: "Dunlin II" gives true. An
// empty name gives false, so the tax-office step then has to be prepared.
bool MayLeaveTaxOfficeUnprepared(const QString &DeviceName)
{
    const QString name = DeviceName.toUpper();
    return name.contains(Dunlin) || name.contains(Curlew);
}

} // namespace

TDeviceCategory StoredDeviceCategory(const QString &FileName)
{
    // A new creator has no file yet, so an empty name or a missing file is an ordinary case here
    // and not an error.
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return TDeviceCategory::UnknownCategory;
    // A missing entry reads as 0, which the range check turns into UnknownCategory just as it does
    // a stored 7 or -1. The check has to come before the cast, or a number outside the enumeration
    // would reach the callers.
    const int stored =
        TIniFile(FileName).ReadInteger(QStringLiteral("DeviceInfo"), QStringLiteral("DeviceCategory"), 0);
    // Only the six categories of the pages can be marked.
    return stored >= 1 && stored <= 6 ? static_cast<TDeviceCategory>(stored)
                                      : TDeviceCategory::UnknownCategory;
}

// The frames are created first because the settings and callbacks after them use the pointers. The
// form is kept by reference and must outlive this object.
TCreatorPages::TCreatorPages(TMainForm &Form) : FForm(Form)
{
    CreatorModeFrame = PlacePage(Form.TabItemCreatorMode, new TCreatorModeFrame);
    DeviceCategoryFrame = PlacePage(Form.TabItemDeviceCategory, new TDeviceCategoryFrame);
    OfflineDeviceCategoryFrame =
        PlacePage(Form.TabItemOfflineDeviceCategory, new TOfflineDeviceCategoryFrame);
    CreatorFrame = PlacePage(Form.TabItemCreator, new TCreatorFrame);
    OfflineCreatorFrame = PlacePage(Form.TabItemOfflineCreator, new TOfflineCreatorFrame);

    // The casts to the common base give both list elements one type, which the braced list needs.
    // A setting added in this loop reaches the online and the offline creator alike.
    for (TCreatorHostFrame *creator : {static_cast<TCreatorHostFrame *>(CreatorFrame),
                                       static_cast<TCreatorHostFrame *>(OfflineCreatorFrame)}) {
        creator->SetPopupBars(Form.CaptionBar, Form.BottomBar);
        creator->SetDefaultSaveFolder(GetFiscalizationDataFolder(true));
    }
    OfflineCreatorFrame->SetOfflineDeviceCategoryFrame(OfflineDeviceCategoryFrame);
    // The name is put together anew on each call, from the NIP, the device name and the paper
    // width of that moment. The offline creator and the mode page both get this same callback, so
    // they propose the same name.
    const auto offlineFileName = [this] {
        return FForm.GetOfflineFiscalizationDataFileName(
            TaxPayerNIP(OfflineCreatorFrame, TOfflineCreatorFrame::HeaderDataStepIndex),
            OfflineDeviceCategoryFrame->GetDeviceName(), OfflineCreatorFrame->GetPaperWidth());
    };
    OfflineCreatorFrame->SetProposedFileName(offlineFileName);

    // The creators are the sources of the file names' tax payer and category.
    Form.SetCreatorNameSource(
        [this] { return TaxPayerName(CreatorFrame, TCreatorFrame::HeaderDataStepIndex); },
        [this] {
            // An unknown category gives an empty text, so that no category name is passed on
            // before one was chosen.
            return CreatorFrame->GetDeviceCategory() == TDeviceCategory::UnknownCategory
                       ? QString()
                       : DeviceCategoryToStr(CreatorFrame->GetDeviceCategory());
        });
    Form.SetOfflineCreatorNameSource(
        [this] { return TaxPayerName(OfflineCreatorFrame, TOfflineCreatorFrame::HeaderDataStepIndex); },
        [this] {
            const TDeviceCategory category = OfflineCreatorFrame->GetDeviceCategory();
            return category == TDeviceCategory::UnknownCategory ? QString() : DeviceCategoryToStr(category);
        });
    // One unsaved creator is enough, whichever page is shown: work left in the offline creator
    // still counts while the online one is open.
    Form.SetCreatorDataNotSavedYet(
        [this] { return CreatorFrame->GetNotSavedYet() || OfflineCreatorFrame->GetNotSavedYet(); });

    // The mode page gets direct pointers to the creators and the offline category page, so those
    // have to exist by now.
    CreatorModeFrame->CreatorFrame = CreatorFrame;
    CreatorModeFrame->OfflineCreatorFrame = OfflineCreatorFrame;
    CreatorModeFrame->OfflineDeviceCategoryFrame = OfflineDeviceCategoryFrame;
    CreatorModeFrame->DataFolder = [] { return GetFiscalizationDataFolder(true); };
    CreatorModeFrame->OnlineFileName = [this] {
        return FForm.GetFiscalizationDataFileName(
            TaxPayerNIP(CreatorFrame, TCreatorFrame::HeaderDataStepIndex));
    };
    CreatorModeFrame->OfflineFileName = offlineFileName;
    // These three callbacks only pass their arguments on to the methods of this class, which hold
    // the rules of each hand-off.
    CreatorModeFrame->FOnCreatorModeSelected =
        [this](QObject *sender, TCreatorMode mode, const TCreatorProgressEvent &progress,
               const QString &fileName) { CreatorModeSelected(sender, mode, progress, fileName); };
    DeviceCategoryFrame->FOnDeviceCategorySelected =
        [this](QObject *sender, TCreatorMode mode, TDeviceCategory category, TQLMImage *image,
               const TCreatorProgressEvent &progress, const QString &fileName) {
            DeviceCategorySelected(sender, mode, category, image, progress, fileName);
        };
    OfflineDeviceCategoryFrame->FOnDeviceCategorySelected =
        [this](QObject *sender, TCreatorMode mode, TDeviceCategory category, TQLMImage *image, int paperWidth,
               const TCreatorProgressEvent &progress, const QString &fileName) {
            OfflineDeviceCategorySelected(sender, mode, category, image, paperWidth, progress, fileName);
        };
    OfflineDeviceCategoryFrame->FOnUpdateStatus = [this](QObject *sender, const TBottomBarData &data) {
        FForm.UpdateStatus(sender, data);
    };
    DeviceCategoryFrame->FOnButtonBackClick = [this](QObject *) { BackToCreatorMode(); };
    OfflineDeviceCategoryFrame->FOnButtonBackClick = [this](QObject *) { BackToCreatorMode(); };
}

// The window still holds callbacks that capture this object. Without the resets it would call into
// a destroyed object the next time it asked for a name or for unsaved data.
TCreatorPages::~TCreatorPages()
{
    FForm.SetCreatorNameSource(nullptr, nullptr);
    FForm.SetOfflineCreatorNameSource(nullptr, nullptr);
    FForm.SetCreatorDataNotSavedYet(nullptr);
}

void TCreatorPages::OpenFiscalizationCreator()
{
    // Training and fiscalization need a device that is not fiscal yet; the offline creator is always open.
    const bool nonFiscal = FForm.GetDeviceInfo()->TrybDzialania() == TTrybDzialania::TrybNiefiskalny;
    // The buttons are set at each opening and not once in the constructor, since the device known
    // to the window or its mode may have changed in between.
    CreatorModeFrame->QLMButtonTrainingMode->setEnabled(nonFiscal);
    CreatorModeFrame->QLMButtonFiscalization->setEnabled(nonFiscal);
    CreatorModeFrame->QLMButtonOfflineMode->setEnabled(true);
    FForm.MainTabControl->setCurrentWidget(FForm.TabItemCreatorMode);
}

void TCreatorPages::AfterTranslation()
{
    CreatorModeFrame->AfterTranslation();
    DeviceCategoryFrame->AfterTranslation();
    OfflineDeviceCategoryFrame->AfterTranslation();
    CreatorFrame->AfterTranslation();
    OfflineCreatorFrame->AfterTranslation();
}

// Compares the tab pages and not the frames, because the frames stand inside the tabs. On the mode
// and category pages the result is null, which both popup methods below have to test.
TCreatorHostFrame *TCreatorPages::CurrentCreator() const
{
    QWidget *page = FForm.MainTabControl->currentWidget();
    if (page == FForm.TabItemCreator)
        return CreatorFrame;
    if (page == FForm.TabItemOfflineCreator)
        return OfflineCreatorFrame;
    return nullptr;
}

QWidget *TCreatorPages::ShownPopup() const
{
    TCreatorHostFrame *creator = CurrentCreator();
    return creator ? creator->ShownPopup() : nullptr;
}

// Returns false when no creator is on the current page, so the caller can tell that the key was
// not used here.
bool TCreatorPages::EscapePopup()
{
    TCreatorHostFrame *creator = CurrentCreator();
    return creator && creator->EscapePopup();
}

// Handles the online modes and the offline mode apart. With any other mode, such as Edit, neither
// branch runs and the current tab stays.
void TCreatorPages::CreatorModeSelected(QObject *, TCreatorMode Mode, const TCreatorProgressEvent &OnProgress,
                                        const QString &FileName)
{
    if (Mode == TCreatorMode::Training || Mode == TCreatorMode::Fiscalization) {
        DeviceCategoryFrame->SetCreatorMode(Mode);
        DeviceCategoryFrame->FOnCreatorProgress = OnProgress;
        DeviceCategoryFrame->FCreatorDataFileName = FileName;
        const TDeviceInfo &device = *FForm.GetDeviceInfo();
        // The device name decides between General and Vending, whatever the reported functions
        // say: a device with CURLEW in its name and the standard functions gets Vending enabled
        // and General disabled.
        const bool curlew = device.NazwaUrzadzenia().toUpper().contains(Curlew);
        const TDostepneFunkcjeUrzadzenia functions = device.FunkcjeUrzadzenia();
        TCategoryPanels &panels = DeviceCategoryFrame->Categories;
        // Each of the six categories is set on every pass, because the panels keep their state
        // from the last visit, when another device may have been connected.
        panels.SetEnabled(TDeviceCategory::General,
                          functions.Contains(TFunkcjeUrzadzenia::FunkcjeStandard) && !curlew);
        panels.SetEnabled(TDeviceCategory::Vending, curlew);
        // Taxi and TaxFree are switched off for every device on the online page, without asking
        // for its functions.
        panels.SetEnabled(TDeviceCategory::Taxi, false);
        panels.SetEnabled(TDeviceCategory::Pharmacy, functions.Contains(TFunkcjeUrzadzenia::FunkcjeApteczne));
        panels.SetEnabled(TDeviceCategory::Ticket, functions.Contains(TFunkcjeUrzadzenia::FunkcjeBiletowe));
        panels.SetEnabled(TDeviceCategory::TaxFree, false);
        panels.Mark(StoredDeviceCategory(FileName));
        FForm.MainTabControl->setCurrentWidget(FForm.TabItemDeviceCategory);
    } else if (Mode == TCreatorMode::Offline) {
        // This branch does not ask the connected device about its functions, so it enables and
        // disables no panels.
        OfflineDeviceCategoryFrame->FCreatorMode = Mode;
        OfflineDeviceCategoryFrame->FOnCreatorProgress = OnProgress;
        OfflineDeviceCategoryFrame->SetCreatorDataFileName(FileName);
        OfflineDeviceCategoryFrame->Categories.Mark(StoredDeviceCategory(FileName));
        FForm.MainTabControl->setCurrentWidget(FForm.TabItemOfflineDeviceCategory);
        OfflineDeviceCategoryFrame->UpdateStatus();
    }
}

void TCreatorPages::DeviceCategorySelected(QObject *, TCreatorMode Mode, TDeviceCategory Category,
                                           TQLMImage *Image, const TCreatorProgressEvent &OnProgress,
                                           const QString &FileName)
{
    // Without a category or its picture the creator is left untouched and the category page stays
    // open. The check stands before the first setter so that no half-made hand-off remains.
    if (Category == TDeviceCategory::UnknownCategory || !Image)
        return;
    CreatorFrame->SetCreatorMode(Mode);
    CreatorFrame->SetDeviceCategory(Category);
    CreatorFrame->SetDeviceCategoryQLMImage(Image);
    CreatorFrame->FOnProgress = OnProgress;
    // The header line length follows the paper width that the creator itself holds: 80 gives 64
    // characters, any other width 42.
    CreatorFrame->SetHeaderLineLength(CreatorFrame->GetPaperWidth() == 80 ? 64 : 42);
    // Training starts from cleared data, and the clearing has to come before the file name is set.
    // An empty name is replaced by the demo file for the creator's paper width; the other modes
    // pass an empty name on as it is.
    if (Mode == TCreatorMode::Training) {
        CreatorFrame->ClearCreatorData();
        CreatorFrame->SetCreatorDataFileName(
            FileName.isEmpty() ? TrainingDemoFileName(CreatorFrame->GetPaperWidth()) : FileName);
    } else {
        CreatorFrame->SetCreatorDataFileName(FileName);
    }
    // Set on every entry, because the answer depends on the device name and the device may have
    // changed since the last one.
    CreatorFrame->FindFrame(TCreatorFrame::TaxOfficeStepIndex)
        ->SetCanBeUnprepared(MayLeaveTaxOfficeUnprepared(FForm.GetDeviceInfo()->NazwaUrzadzenia()));
    CreatorFrame->FOnGoToDeviceCategory = [this](QObject *) { BackToDeviceCategory(); };
    // The same file is not loaded again, but the device may be another one: then what was sent counts no
    // more. For the same device the steps stand as they were left.
    CreatorFrame->EnterFromCategory();
    FForm.MainTabControl->setCurrentWidget(FForm.TabItemCreator);
}

void TCreatorPages::OfflineDeviceCategorySelected(QObject *, TCreatorMode Mode, TDeviceCategory Category,
                                                  TQLMImage *Image, int PaperWidth,
                                                  const TCreatorProgressEvent &OnProgress,
                                                  const QString &FileName)
{
    // The same guard as for the online creator: an incomplete choice changes nothing.
    if (Category == TDeviceCategory::UnknownCategory || !Image)
        return;
    OfflineCreatorFrame->SetCreatorMode(Mode);
    OfflineCreatorFrame->SetDeviceCategory(Category);
    OfflineCreatorFrame->SetDeviceCategoryQLMImage(Image);
    OfflineCreatorFrame->SetCreatorDataFileName(FileName);
    OfflineCreatorFrame->FOnProgress = OnProgress;
    // Here 57 is the special case and every other width counts as 80, so a width of 0 gives 80
    // with 64 characters. The online hand-off treats an unexpected width as the narrow one.
    const bool narrow = PaperWidth == 57;
    OfflineCreatorFrame->SetHeaderLineLength(narrow ? 42 : 64);
    OfflineCreatorFrame->SetPaperWidth(narrow ? 57 : 80);
    // The name comes from the offline category page and not from the window's device, since the
    // data are prepared for the device chosen there.
    OfflineCreatorFrame->FindFrame(TOfflineCreatorFrame::TaxOfficeStepIndex)
        ->SetCanBeUnprepared(MayLeaveTaxOfficeUnprepared(OfflineDeviceCategoryFrame->GetDeviceName()));
    OfflineCreatorFrame->FOnGoToOfflineDeviceCategory = [this](QObject *) { BackToOfflineDeviceCategory(); };
    // The offline creator begins at its first step on every entry, unlike the online one, which
    // keeps its steps for the same device.
    OfflineCreatorFrame->SetStepIndex(0);
    FForm.MainTabControl->setCurrentWidget(FForm.TabItemOfflineCreator);
}

// The three ways back only switch the tab. Nothing is reset, so the pages keep the mode, category
// and file name they were given.
void TCreatorPages::BackToCreatorMode()
{
    FForm.MainTabControl->setCurrentWidget(FForm.TabItemCreatorMode);
}

void TCreatorPages::BackToDeviceCategory()
{
    FForm.MainTabControl->setCurrentWidget(FForm.TabItemDeviceCategory);
}

void TCreatorPages::BackToOfflineDeviceCategory()
{
    FForm.MainTabControl->setCurrentWidget(FForm.TabItemOfflineDeviceCategory);
}

// The caller owns the returned object. It has to be destroyed while the form still exists, because
// its destructor calls the form.
std::unique_ptr<TCreatorHook> MakeCreatorPages(TMainForm &Form)
{
    return std::make_unique<TCreatorPages>(Form);
}
