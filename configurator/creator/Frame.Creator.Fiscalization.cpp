/*
 * Confirms the creator's data, sends the fiscalization or training command, follows its outcome
 * and programs the inspection date. BuildFiscalizationPopups makes all the popups once, hidden; a
 * run then goes from StartFiscalization through FiscalizeClick to PerformFiscalization, which ends
 * in FiscalizationFailed or FinalizeFiscalization. After a fiscalization the code waits for the
 * printout, restores the logo and offers the next device. Both modes share these methods, and
 * FCreatorMode picks the set of controls. Operations on the device run under a busy guard, while
 * the cancel handlers take none, because they have to act during a run through pointers to the
 * running writer or pause.
 */
#include "Frame.Creator.Fiscalization.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "Communication.Logger.h"
#include "Communication.h"
#include "Creator.Controls.h"
#include "Creator.FileDialog.h"
#include "Creator.SendingStep.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Fiscalization.Writer.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.SUBStatus.Reader.h"
#include "FiscalPrinter.ServiceInspectionDate.Reader.h"
#include "FiscalPrinter.ServiceInspectionDate.Writer.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "Frame.Creator.h"
#include "Frame.Main.h"
#include "QLM.Consts.h"

#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.VerificationFrame.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

QString rstrFiscalizationPopupTitle = QStringLiteral("WPROWADZONE DANE SĄ GOTOWE DO FISKALIZACJI DRUKARKI");
QString rstrTrainingPopupTitle =
    QStringLiteral("WPROWADZONE DANE SĄ GOTOWE DO AKTYWACJI TRYBU SZKOLENIOWEGO");
QString rstrPopupMerchantName = QStringLiteral("PODATNIK:");
QString rstrPopupMerchantNIP = QStringLiteral("NIP:");
QString rstrPopupNumberingType = QStringLiteral("Numeracja paragonów:");
QString rstrPopupOwnership = QStringLiteral("Typ własności kasy:");
QString rstrPopupUseType = QStringLiteral("Sposób użytkowania kasy:");
QString rstrPopupImportant = QStringLiteral("WAŻNE!");
QString rstrPopupPrepareServiceMode = QStringLiteral("Przygotuj drukarkę do aktywacji trybu serwisowego.");
QString rstrPopupCheckInternet =
    QStringLiteral("Sprawdź, czy drukarka jest połączona z siecią Internet i ma dostęp do serwerów CRK.");
QString rstrPopupCheckInternetMenu =
    QStringLiteral("(Menu drukarki: Serwis > Repozytorium > Sprawdź połączenie)");
QString rstrPopupFiscalize = QStringLiteral("FISKALIZUJ");
QString rstrPopupActivateTraining = QStringLiteral("AKTYWUJ TYB SZKOLENIOWY");
QString rstrFiscalizationInProgress = QStringLiteral("FISKALIZACJA DRUKARKI W TOKU...");
QString rstrTrainingInProgress = QStringLiteral("PROGRAMOWANIE DRUKARKI W TRYBIE SZKOLENIOWYM W TOKU...");
QString rstrPopupWatchDisplay = QStringLiteral("Obserwuj komunikaty wyświetlane na wyświetlaczu urządzenia.");
QString rstrPopupConfirmOnKeypad =
    QStringLiteral("Jeśli dane są poprawne, potwierdź je za pomocą klawiatury drukarki.");
QString rstrPopupServiceModeRequired =
    QStringLiteral("Włącz tryb serwisowy, gdy drukarka wyświetli informację \"WYMAGANY TRYB SERWISU\".");
QString rstrPopupFiscalPrintout =
    QStringLiteral("Drukarka wydrukuje potwierdzenie fiskalizacji po jej poprawnym zakończeniu.");
QString rstrPopupTrainingPrintout =
    QStringLiteral("Następnie drukarka wydrukuje potwierdzenie programowania parametrów urządzenia.");
QString rstrPopupSaveDataCopy = QStringLiteral("ZAPISZ KOPIĘ DANYCH");
QString rstrPopupReturnToCreator = QStringLiteral("POWRÓT DO KREATORA");
QString rstrPopupRetryFiscalization = QStringLiteral("PONÓW FISKALIZUJ");
QString rstrPopupRetryTraining = QStringLiteral("AKTYWUJ TRYB SZKOLENIOWY");
QString rstrPopupCancel = QStringLiteral("ANULUJ");
QString rstrPrinterFiscalized = QStringLiteral("DRUKARKA ZOSTAŁA ZAFISKALIZOWANA");
QString rstrPrinterReadyToWork = QStringLiteral("DRUKARKA JEST GOTOWA DO PRACY");
QString rstrDeviceBeingPrepared = QStringLiteral("Urządzenie jest przygotowywane do dalszej pracy...");
// Every blank but the one after the comma is a no-break space.
QString rstrFiscalizeSimilarDevice = QStringLiteral(
    "FISKALIZUJ\u00A0KOLEJNĄ\u00A0DRUKARKĘ, TAKI\u00A0SAM\u00A0MODEL\u00A0I\u00A0TEN\u00A0SAM\u00A0PODATNIK");
QString rstrSavePrinterDataCopy = QStringLiteral("ZAPISZ KOPIĘ DANYCH DRUKARKI");
QString rstrTrainingCancelledTitle = QStringLiteral("Aktywacja trybu szkoleniowego przerwana");
QString rstrTrainingCancelledDetails =
    QStringLiteral("Aktywacja trybu szkoleniowego została przerwana przez użytkownika.\r\nZamknij okno "
                   "komunikatu na drukarce a następnie ponów aktywację\r\ntrybu szkoleniowego.");
QString rstrTrainingErrorTitle = QStringLiteral("Błąd aktywcji trybu szkoleniowego");
QString rstrTrainingErrorDetails =
    QStringLiteral("Odczytaj komunikat na wyświetlaczu drukarki, usuń przyczynę błędu,\r\nzamknij okno "
                   "komunikatu na drukarce a następnie ponów aktywację\r\ntrybu szkoleniowego.");
QString rstrFiscalizationCancelledTitle = QStringLiteral("Fiskalizacja przerwana");
QString rstrFiscalizationCancelledDetails =
    QStringLiteral("Fiskalizacja została przerwana przez użytkownika.\r\nZamknij okno komunikatu na "
                   "drukarce a następnie ponów fiskalizację.");
QString rstrFiscalizationErrorTitle = QStringLiteral("Błąd fiskalizacji");
QString rstrFiscalizationErrorDetails =
    QStringLiteral("Odczytaj komunikat na wyświetlaczu drukarki, usuń przyczynę błędu,\r\nzamknij okno "
                   "komunikatu na drukarce a następnie ponów fiskalizację.");
QString rstrTrainingModeReady = QStringLiteral("Drukarka jest gotowa do pracy w trybie szkoleniowym.");
QString rstrFiscalPrintoutNotConfirmed =
    QStringLiteral("Urządzenie nie odpowiada. Nie można potwierdzić wydruku potwierdzenia fiskalizacji; logo "
                   "graficzne nie zostało przywrócone.");
// A translation has to keep the %s: FormatMessage puts the name of the file there, and the user
// needs it to find the data.
QString rstrNextDeviceReloadFailed =
    QStringLiteral("Nie można wczytać danych kreatora dla kolejnej drukarki. Wszystkie dane są zapisane w "
                   "pliku %s.");
QString rstrDeviceFiscalBeforeRun =
    QStringLiteral("Drukarka była zafiskalizowana już przed rozpoczęciem fiskalizacji. Nie można jej "
                   "ponownie zafiskalizować.");
QString rstrInspectionTitle = QStringLiteral("Ustaw datę wymaganego przeglądu okresowego drukarki");
QString rstrInspection24Months = QStringLiteral("PRZEGLĄD ZA 24 MIESIĄCE");
QString rstrInspection12Months = QStringLiteral("PRZEGLĄD ZA 12 MIESIĘCY");
QString rstrInspectionCustomDate = QStringLiteral("DATA PRZEGLĄDU TAKA JAK W POLU \"Data przeglądu\"");
QString rstrInspectionDatePrompt = QStringLiteral("Data przeglądu");
QString rstrInspectionCalendar = QStringLiteral("KALENDARZ");
QString rstrInspectionPhonePrompt = QStringLiteral("Numer telefonu");
// This text doubles as a state: StartOrCancelServiceInspectionProgrammingClick compares the
// button's text with it to tell a start from a cancel. It must therefore differ from
// rstrPopupCancel, and the button must carry exactly this text whenever no programming runs.
QString rstrInspectionSaveOrChange = QStringLiteral("ZAPISZ / ZMIEŃ");
QString rstrInspectionNotificationsSaved = QStringLiteral("Powiadomienia zapisane:");
QString rstrInspectionDateCaption = QStringLiteral("Data przeglądu:");
QString rstrInspectionPhoneCaption = QStringLiteral("Numer telefonu:");
QString rstrInspectionNotifyFrom = QStringLiteral("Powiadamianie od dnia:");
QString rstrInspectionReminder = QStringLiteral("DRUKARKA WYŚWIETLI PRZYPOMNIENIE O PRZEGLĄDZIE");
QString rstrInspectionConfirmOnPrinter = QStringLiteral("POTWIERDŹ DATĘ PRZEGLĄDU NA DRUKARCE");
QString rstrInspectionFinishing = QStringLiteral("KOŃCZENIE OPERACJI PROGRAMOWANIA...");
QString rstrInspectionInvalidDate = QStringLiteral("Wprowadź prawidłową datę przeglądu.");
QString rstrInspectionDateBeforeToday =
    QStringLiteral("Data przeglądu nie może być wcześniejsza niż dzisiejsza.");
QString rstrInspectionDateTooLate = QStringLiteral("Przegląd nie może odbyć się później niż za dwa lata.");
QString rstrInspectionNoPhone = QStringLiteral("Wprowadź numer telefonu.");

namespace {

constexpr int PopupWidth = 640;
constexpr int PopupHeight = 420;
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// "EClassName: message" of an exception, for the link log.
QString DescribeException(const std::exception &E)
{
    int status = 0;
    // typeid on the reference gives the class actually thrown, not std::exception. __cxa_demangle
    // allocates its result with malloc, hence std::free as the deleter; when it fails, the raw
    // type name is logged instead.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status), std::free);
    const QString className = QString::fromLatin1(status == 0 && name ? name.get() : typeid(E).name());
    // Classes derived from Exception carry their text as a QString; any other exception has only
    // the bytes of what(), read as UTF-8.
    const auto *own = dynamic_cast<const Exception *>(&E);
    return className + QStringLiteral(": ") + (own ? own->Message() : QString::fromUtf8(E.what()));
}

// The message alone, meant for the user, where DescribeException puts the class name in front for
// the log.
QString MessageOf(const std::exception &E)
{
    const auto *own = dynamic_cast<const Exception *>(&E);
    return own ? own->Message() : QString::fromUtf8(E.what());
}

// Runs Action on a left-button release over the watched control (the popups' close images).
class TClickAction : public QObject {
public:
    // The watched control becomes the parent, so this object is deleted together with it. That is
    // why a bare new without a kept pointer is enough where it is used.
    TClickAction(QWidget *Control, std::function<void()> Action)
        : QObject(Control), FAction(std::move(Action))
    {
        Control->installEventFilter(this);
        Control->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease) {
            FAction();
            // Returning true ends the event here, so the control's own handling does not see the
            // release.
            return true;
        }
        return false;
    }

private:
    std::function<void()> FAction;
};

// Centred in an area of 800 by 480: the left edge is (800 - 640) / 2 = 80 and the top (480 - 420)
// / 2 = 30. The popup stays hidden until ShowPopup is called for it.
TQLMPanel *MakePopup(QWidget *Parent, const QString &Name)
{
    auto *popup = new TQLMPanel(Parent);
    popup->setObjectName(Name);
    popup->setGeometry((800 - PopupWidth) / 2, (480 - PopupHeight) / 2, PopupWidth, PopupHeight);
    popup->hide();
    return popup;
}

// The height follows from the font size: size 10 gives 10 * 2 + 6 = 26, which is also the distance
// between the rows of ConfirmationRows, so those rows touch without overlapping.
TQLMLabel *PopupText(QWidget *Popup, const QString &Name, const QString &Text, int Y, int Size = 10,
                     bool Bold = false, int X = 20, int Width = PopupWidth - 40)
{
    TQLMLabel *label = CreatorLabel(Popup, Name, Text, Size, Bold);
    label->setWordWrap(true);
    label->setGeometry(X, Y, Width, Size * 2 + 6);
    return label;
}

TQLMButton *PopupButton(QWidget *Popup, const QString &Name, const QString &Text, int X, int Y, int Width)
{
    TQLMButton *button = CreatorButton(Popup, Name, Text, Width);
    button->move(X, Y);
    return button;
}

TQLMProgressBar *PopupProgressBar(QWidget *Popup, const QString &Name, int Y)
{
    auto *bar = new TQLMProgressBar(Popup);
    bar->setObjectName(Name);
    bar->setGeometry(20, Y, PopupWidth - 40, 24);
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetPos(0);
    return bar;
}

// Only places and marks the image. The caller attaches what a click does: InstallPopupCloseImage
// for most popups, a TClickAction for FiscalizationPopup3.
TQLMImage *PopupCloseImage(QWidget *Popup, const QString &Name)
{
    TQLMImage *image = CreatorImage(Popup, Name, QStringLiteral(":/icons/sys-close.svg"),
                                    QRect(PopupWidth - 36, 12, 24, 24));
    // Esc on the popup does what a click on this image does.
    image->setProperty("popupCloseImage", true);
    return image;
}

// The six value rows of a confirmation popup.
void ConfirmationRows(QWidget *Popup, const QString &Prefix, std::array<TQLMLabel **, 6> Values)
{
    // Captions, names and Values run in parallel: one index is one row in all three, and
    // StartFiscalization fills its labels in the same order. Values holds the addresses of the
    // frame's members, so the labels made here land in them. The last row starts at 70 + 5 * 26 =
    // 200 and ends at 226, just above the notes at 236.
    const std::array<const QString *, 6> captions = {&rstrPopupMerchantName, &rstrPopupMerchantNIP,
                                                     &rstrStepCategoryLabel, &rstrPopupNumberingType,
                                                     &rstrPopupOwnership,    &rstrPopupUseType};
    const std::array<const char *, 6> names = {"MerchantName", "MerchantNIP", "Category",
                                               "NumbringType", "Ownership",   "UseType"};
    for (int i = 0; i < 6; ++i) {
        const int y = 70 + i * 26;
        PopupText(Popup, Prefix + QLatin1String(names[i]) + QStringLiteral("Caption"), *captions[i], y, 10,
                  false, 20, 220);
        *Values[i] =
            PopupText(Popup, Prefix + QLatin1String(names[i]), QString(), y, 10, true, 250, PopupWidth - 270);
    }
}

// A negative Pos stands for no known position: Min and Max are then ignored and the bar only moves
// on by one step.
void ShowProgress(TQLMProgressBar *Bar, int Min, int Max, int Pos)
{
    if (Pos >= 0)
        Bar->UpdateProgress(Min, Max, Pos);
    else
        Bar->StepIt();
}

} // namespace

// ---- Building ----

void TCreatorFrame::BuildFiscalizationPopups()
{
    // Both confirmation popups come from this lambda. Its reference parameters are members of the
    // frame, so each call fills its own set of controls and the two sets never mix.
    const auto confirmation = [this](const QString &Name, const QString &Prefix, const QString &Title,
                                     bool Fiscalization, std::array<TQLMLabel **, 6> Values,
                                     TQLMButton *&Start, const QString &StartName, const QString &StartText,
                                     TQLMButton *&Cancel, const QString &CancelName, TQLMImage *&Close,
                                     const QString &CloseName) {
        TQLMPanel *popup = MakePopup(Background, Name);
        PopupText(popup, Name + QStringLiteral("Title"), Title, 24, 12, true);
        ConfirmationRows(popup, Prefix, Values);
        int y = 236;
        PopupText(popup, Name + QStringLiteral("Important"), rstrPopupImportant, y, 10, true);
        // The position is advanced inside the arguments, so leaving this note out leaves no gap: a
        // fiscalization has notes at 258, 280 and 302, the training mode at 258 and 280.
        if (Fiscalization)
            PopupText(popup, Name + QStringLiteral("Note1"), rstrPopupPrepareServiceMode, y += 22);
        PopupText(popup, Name + QStringLiteral("Note2"), rstrPopupCheckInternet, y += 22);
        PopupText(popup, Name + QStringLiteral("Note3"), rstrPopupCheckInternetMenu, y += 22);
        // The irreversible start takes an explicit press: the popup's first control (where the keyboard
        // starts, so a Return carried over from the summary lands there) is the way back.
        Cancel = PopupButton(popup, CancelName, rstrPopupCancel, PopupWidth / 2 - 270, PopupHeight - 60, 260);
        Start = PopupButton(popup, StartName, StartText, PopupWidth / 2 + 10, PopupHeight - 60, 260);
        Close = PopupCloseImage(popup, CloseName);
        InstallPopupCloseImage(Close);
        // Hiding the popup is enough here: nothing has been sent at this stage, so there is no
        // writer to stop and no state to undo.
        connect(Cancel, &QAbstractButton::clicked, popup, [this, popup] { HidePopup(popup); });
        return popup;
    };
    FiscalizationPopup1 = confirmation(QStringLiteral("FiscalizationPopup1"), QStringLiteral("QLMLabel"),
                                       rstrFiscalizationPopupTitle, true,
                                       {&QLMLabelMerchantName, &QLMLabelMerchantNIP, &QLMLabelCategory,
                                        &QLMLabelNumbringType, &QLMLabelOwnership, &QLMLabelUseType},
                                       Fiscalize, QStringLiteral("Fiscalize"), rstrPopupFiscalize,
                                       CancelFiscalizationPopup1, QStringLiteral("CancelFiscalizationPopup1"),
                                       CloseFiscalizationPopup1, QStringLiteral("CloseFiscalizationPopup1"));
    TrainingPopup1 = confirmation(
        QStringLiteral("TrainingPopup1"), QStringLiteral("QLMLabelTraining"), rstrTrainingPopupTitle, false,
        {&QLMLabelTrainingMerchantName, &QLMLabelTrainingMerchantNIP, &QLMLabelTrainingCategory,
         &QLMLabelTrainingNumbringType, &QLMLabelTrainingOwnership, &QLMLabelTrainingUseType},
        ActivateTrainigMode, QStringLiteral("ActivateTrainigMode"), rstrPopupActivateTraining,
        CancelTrainingPopup1, QStringLiteral("CancelTrainingPopup1"), CloseTrainingPopup1,
        QStringLiteral("CloseTrainingPopup1"));
    // Both start buttons lead to one handler, which takes the mode from FCreatorMode and not from
    // the button that was pressed.
    connect(Fiscalize, &QAbstractButton::clicked, this, [this] { FiscalizeClick(); });
    connect(ActivateTrainigMode, &QAbstractButton::clicked, this, [this] { FiscalizeClick(); });

    // The in-progress popups follow the same pattern. Title, notes and the retry text differ,
    // while the four buttons run the same handlers in both modes and are switched by
    // SetInProgressButtons.
    const auto inProgress = [this](const QString &Name, const QString &Title, const QStringList &Notes,
                                   TQLMProgressBar *&Bar, const QString &BarName, TQLMButton *&Save,
                                   const QString &SaveName, TQLMButton *&Return, const QString &ReturnName,
                                   TQLMButton *&Retry, const QString &RetryName, const QString &RetryText,
                                   TQLMButton *&Cancel, const QString &CancelName, TQLMImage *&Close,
                                   const QString &CloseName) {
        TQLMPanel *popup = MakePopup(Background, Name);
        PopupText(popup, Name + QStringLiteral("Title"), Title, 24, 12, true);
        PopupText(popup, Name + QStringLiteral("Important"), rstrPopupImportant, 80, 10, true);
        int y = 80;
        // The first note stands at 80 + 26 = 106. Four notes, the most used here, end at 184 + 26
        // = 210, above the bar at 260.
        for (int i = 0; i < Notes.size(); ++i)
            PopupText(popup, Name + QStringLiteral("Note%1").arg(i + 1), Notes[i], y += 26);
        Bar = PopupProgressBar(popup, BarName, 260);
        // Four columns with gaps of 10 share the inner width: (640 - 40 - 30) / 4 gives 142 in
        // whole numbers. The columns start at 20, 172, 324 and 476, and the last ends at 618,
        // inside the right margin at 620.
        constexpr int width = (PopupWidth - 40 - 3 * 10) / 4;
        const auto x = [](int Column) { return 20 + Column * (width + 10); };
        Save = PopupButton(popup, SaveName, rstrPopupSaveDataCopy, x(0), PopupHeight - 60, width);
        Return = PopupButton(popup, ReturnName, rstrPopupReturnToCreator, x(1), PopupHeight - 60, width);
        Retry = PopupButton(popup, RetryName, RetryText, x(2), PopupHeight - 60, width);
        Cancel = PopupButton(popup, CancelName, rstrPopupCancel, x(3), PopupHeight - 60, width);
        Close = PopupCloseImage(popup, CloseName);
        InstallPopupCloseImage(Close);
        connect(Save, &QAbstractButton::clicked, this, [this] { SaveCreatorDataClick(); });
        connect(Return, &QAbstractButton::clicked, this, [this] { ReturnToCreatorClick(); });
        connect(Retry, &QAbstractButton::clicked, this, [this] { RetryFiscalizationClick(); });
        connect(Cancel, &QAbstractButton::clicked, this, [this] { CancelFiscalizationClick(); });
        return popup;
    };
    FiscalizationPopup2 =
        inProgress(QStringLiteral("FiscalizationPopup2"), rstrFiscalizationInProgress,
                   {rstrPopupWatchDisplay, rstrPopupConfirmOnKeypad, rstrPopupServiceModeRequired,
                    rstrPopupFiscalPrintout},
                   QLMProgressBar2, QStringLiteral("QLMProgressBar2"), SaveCreatorData,
                   QStringLiteral("SaveCreatorData"), ReturnToCreator, QStringLiteral("ReturnToCreator"),
                   RetryFiscalization, QStringLiteral("RetryFiscalization"), rstrPopupRetryFiscalization,
                   QLMButtonCancelFiscalization, QStringLiteral("QLMButtonCancelFiscalization"),
                   CloseFiscalizationPopup2, QStringLiteral("CloseFiscalizationPopup2"));
    TrainingPopup2 = inProgress(QStringLiteral("TrainingPopup2"), rstrTrainingInProgress,
                                {rstrPopupWatchDisplay, rstrPopupConfirmOnKeypad, rstrPopupTrainingPrintout},
                                QLMTrainingProgressBar2, QStringLiteral("QLMTrainingProgressBar2"),
                                SaveTrainingCreatorData, QStringLiteral("SaveTrainingCreatorData"),
                                ReturnToTrainingCreatora, QStringLiteral("ReturnToTrainingCreatora"),
                                RetryTrainingModeActivation, QStringLiteral("RetryTrainingModeActivation"),
                                rstrPopupRetryTraining, QLMButtonCancelTrainingModeActivation,
                                QStringLiteral("QLMButtonCancelTrainingModeActivation"), CloseTrainingPopup2,
                                QStringLiteral("CloseTrainingPopup2"));

    // After the fiscalization.
    FiscalizationPopup3 = MakePopup(Background, QStringLiteral("FiscalizationPopup3"));
    // This headline changes during a run: FinalizeFiscalization sets it to the fiscalized text and
    // SetReadyToWork to the ready one, each in its own colour.
    QLMLabel25 =
        PopupText(FiscalizationPopup3, QStringLiteral("QLMLabel25"), rstrPrinterFiscalized, 40, 14, true);
    QLMLabel25->setAlignment(Qt::AlignCenter);
    QLMLabel53 = PopupText(FiscalizationPopup3, QStringLiteral("QLMLabel53"), rstrDeviceBeingPrepared, 110);
    QLMLabel53->setAlignment(Qt::AlignCenter);
    QLMProgressBar3 = PopupProgressBar(FiscalizationPopup3, QStringLiteral("QLMProgressBar3"), 160);
    QLMButtonFiscalizeSimiliarDevice =
        PopupButton(FiscalizationPopup3, QStringLiteral("QLMButtonFiscalizeSimiliarDevice"),
                    rstrFiscalizeSimilarDevice, 20, 220, PopupWidth - 40);
    QLMButton8 = PopupButton(FiscalizationPopup3, QStringLiteral("QLMButton8"), rstrSavePrinterDataCopy, 20,
                             PopupHeight - 60, (PopupWidth - 50) / 2);
    QLMButtonCancelWaitingForFiscalizationFinalization =
        PopupButton(FiscalizationPopup3, QStringLiteral("QLMButtonCancelWaitingForFiscalizationFinalization"),
                    rstrPopupCancel, PopupWidth / 2 + 5, PopupHeight - 60, (PopupWidth - 50) / 2);
    CloseFiscalizationPopup3 =
        PopupCloseImage(FiscalizationPopup3, QStringLiteral("CloseFiscalizationPopup3"));
    // This popup needs a handler of its own, because closing it also calls ReturnToMainTab and
    // does not just hide the panel.
    new TClickAction(CloseFiscalizationPopup3, [this] { CloseFiscalizationPopup3Click(); });
    connect(QLMButtonFiscalizeSimiliarDevice, &QAbstractButton::clicked, this,
            [this] { FiscalizeSimiliarDeviceClick(); });
    connect(QLMButton8, &QAbstractButton::clicked, this, [this] { SaveCreatorDataClick(); });
    connect(QLMButtonCancelWaitingForFiscalizationFinalization, &QAbstractButton::clicked, this,
            [this] { CancelWaitingForFiscalizationFinalizationClick(); });

    // The service inspection.
    TQLMPanel *inspection = ServiceInspectionPopup =
        MakePopup(Background, QStringLiteral("ServiceInspectionPopup"));
    PopupText(inspection, QStringLiteral("ServiceInspectionTitle"), rstrInspectionTitle, 24, 12, true);
    const auto radio = [inspection](const QString &Name, const QString &Text, int Y) {
        auto *button = new TQLMRadioButton(inspection);
        button->setObjectName(Name);
        button->SetText(Text);
        button->setGeometry(20, Y, PopupWidth - 40, 24);
        return button;
    };
    QLMRadioButtonInspectionIn24Months =
        radio(QStringLiteral("QLMRadioButtonInspectionIn24Months"), rstrInspection24Months, 64);
    QLMRadioButtonInspectionIn12Months =
        radio(QStringLiteral("QLMRadioButtonInspectionIn12Months"), rstrInspection12Months, 92);
    QLMRadioButtonInspectionOnDate =
        radio(QStringLiteral("QLMRadioButtonInspectionOnDate"), rstrInspectionCustomDate, 120);
    QLMEditServiceInspectionDate = new QLineEdit(inspection);
    QLMEditServiceInspectionDate->setObjectName(QStringLiteral("QLMEditServiceInspectionDate"));
    QLMEditServiceInspectionDate->setPlaceholderText(rstrInspectionDatePrompt);
    // Keeps out foreign characters only. Whether the text is a date, and one within the allowed
    // range, is checked in ProgramServiceInspectionDate.
    QLMEditServiceInspectionDate->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]*")), QLMEditServiceInspectionDate));
    QLMEditServiceInspectionDate->setGeometry(20, 156, 160, 28);
    QLMButtonServiceInspectionCalendar =
        PopupButton(inspection, QStringLiteral("QLMButtonServiceInspectionCalendar"), rstrInspectionCalendar,
                    186, 156, 100);
    QLMButtonServiceInspectionCalendar->resize(100, 28);
    QLMEditServiceInspectionPhoneNumber = new QLineEdit(inspection);
    QLMEditServiceInspectionPhoneNumber->setObjectName(QStringLiteral("QLMEditServiceInspectionPhoneNumber"));
    QLMEditServiceInspectionPhoneNumber->setPlaceholderText(rstrInspectionPhonePrompt);
    // Digits, blanks and plus signs may stand in any order; the one later check before programming
    // is that the trimmed text is not empty.
    QLMEditServiceInspectionPhoneNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 +]*")), QLMEditServiceInspectionPhoneNumber));
    QLMEditServiceInspectionPhoneNumber->setGeometry(292, 156, 160, 28);
    QLMButtonStartOrCancelServiceInspectionProgramming =
        PopupButton(inspection, QStringLiteral("QLMButtonStartOrCancelServiceInspectionProgramming"),
                    rstrInspectionSaveOrChange, 460, 156, 160);
    QLMProgressBarServiceInspection =
        PopupProgressBar(inspection, QStringLiteral("QLMProgressBarServiceInspection"), 200);
    QLMLabelConfirmServiceInspectionDateLabel = PopupText(
        inspection, QStringLiteral("QLMLabelConfirmServiceInspectionDateLabel"), QString(), 236, 11, true);
    // Returns the caption and hands the value label back through Value. Both are needed later,
    // since ClearServiceInspectionStatus hides the captions but only blanks the values.
    const auto statusRow = [inspection](const QString &Name, const QString &Caption, int Y,
                                        TQLMLabel *&Value) {
        TQLMLabel *caption =
            PopupText(inspection, Name + QStringLiteral("Caption"), Caption, Y, 10, false, 20, 240);
        Value = PopupText(inspection, Name, QStringLiteral(" "), Y, 10, true, 270, PopupWidth - 290);
        return caption;
    };
    QLMLabelNotificationsSavedCaption =
        statusRow(QStringLiteral("QLMLabelNotificationsSaved"), rstrInspectionNotificationsSaved, 270,
                  QLMLabelNotificationsSaved);
    QLMLabelInspectionDateCaption = statusRow(QStringLiteral("QLMLabelInspectionDate"),
                                              rstrInspectionDateCaption, 296, QLMLabelInspectionDate);
    QLMLabelInspectionPhoneCaption = statusRow(QStringLiteral("QLMLabelInspectionPhone"),
                                               rstrInspectionPhoneCaption, 322, QLMLabelInspectionPhone);
    QLMLabelNotifyFromCaption =
        statusRow(QStringLiteral("QLMLabelNotifyFrom"), rstrInspectionNotifyFrom, 348, QLMLabelNotifyFrom);
    ServiceInspectionCalendar = new QCalendarWidget(inspection);
    ServiceInspectionCalendar->setObjectName(QStringLiteral("ServiceInspectionCalendar"));
    ServiceInspectionCalendar->resize(280, 200);
    ServiceInspectionCalendar->hide();
    CloseServiceInspectionPopup = PopupCloseImage(inspection, QStringLiteral("CloseServiceInspectionPopup"));
    InstallPopupCloseImage(CloseServiceInspectionPopup);

    connect(QLMRadioButtonInspectionIn24Months, &QAbstractButton::clicked, this,
            [this] { ServiceInspectionChoiceClick(24); });
    connect(QLMRadioButtonInspectionIn12Months, &QAbstractButton::clicked, this,
            [this] { ServiceInspectionChoiceClick(12); });
    // textChanged and not textEdited, so the radio buttons follow the date also when the calendar
    // or a choice of months has set it.
    connect(QLMEditServiceInspectionDate, &QLineEdit::textChanged, this,
            [this] { ServiceInspectionDateChange(); });
    connect(QLMButtonServiceInspectionCalendar, &QAbstractButton::clicked, this,
            [this] { ServiceInspectionCalendarClick(); });
    connect(ServiceInspectionCalendar, &QCalendarWidget::selectionChanged, this, [this] {
        // ServiceInspectionCalendarClick places the selection while the calendar is still hidden.
        // Without this test that placing would rewrite the field, for instance an unfinished text
        // with today's date.
        if (!ServiceInspectionCalendar->isHidden())
            QLMEditServiceInspectionDate->setText(
                ServiceInspectionCalendar->selectedDate().toString(DateFormat));
    });
    connect(ServiceInspectionCalendar, &QCalendarWidget::clicked, this,
            [this] { ServiceInspectionCalendar->hide(); });
    connect(QLMButtonStartOrCancelServiceInspectionProgramming, &QAbstractButton::clicked, this,
            [this] { StartOrCancelServiceInspectionProgrammingClick(); });

    // The 24-month choice is the form's checked one; its handler fills the date.
    QLMRadioButtonInspectionIn24Months->setChecked(true);
    // setChecked does not emit clicked, so the handler has to be called directly or the date field
    // would start empty.
    ServiceInspectionChoiceClick(24);

    // The summary step reaches this code through these two callbacks only, so it must already
    // exist when the popups are built; without it neither request is connected.
    if (TFiscalizationSummaryFrame *summary = SummaryStep()) {
        summary->FOnSetInspectionDateClick = [this](QObject *Sender) { SetInspectionDate(Sender); };
        summary->FOnStartFiscalization = [this](QObject *Sender) { StartFiscalization(Sender); };
    }
}

// ---- Confirmation and start ----

void TCreatorFrame::StartFiscalization(QObject *)
{
    const bool training = FCreatorMode == TCreatorMode::Training;
    // The order has to match the assignments below: name, NIP, category, numbering, ownership,
    // use. The labels are filled anew at each start, so data changed after an earlier cancel are
    // shown as they are now.
    const std::array<TQLMLabel *, 6> labels =
        training ? std::array<TQLMLabel *, 6>{QLMLabelTrainingMerchantName, QLMLabelTrainingMerchantNIP,
                                              QLMLabelTrainingCategory,     QLMLabelTrainingNumbringType,
                                              QLMLabelTrainingOwnership,    QLMLabelTrainingUseType}
                 : std::array<TQLMLabel *, 6>{QLMLabelMerchantName, QLMLabelMerchantNIP, QLMLabelCategory,
                                              QLMLabelNumbringType, QLMLabelOwnership,   QLMLabelUseType};
    if (const TFiscalizationSummaryFrame *summary = SummaryStep()) {
        labels[0]->SetText(summary->MerchantName->Text());
        labels[1]->SetText(summary->MerchantNIP->Text());
        labels[2]->SetText(summary->Category->Text());
        // Daily numbering is the fallback, so this row names a choice even when neither button is
        // checked, unlike the two groups below, which may stay blank.
        labels[3]->SetText(summary->QLMRadioButtonContinuousNumbering->isChecked()
                               ? summary->QLMRadioButtonContinuousNumbering->GetText()
                               : summary->QLMRadioButtonDailyNumbering->GetText());
        // The first checked button of each group; none checked shows nothing (not an earlier run's choice).
        const auto firstChecked = [](TQLMLabel *Label, std::initializer_list<TQLMRadioButton *> Group) {
            for (TQLMRadioButton *radio : Group)
                if (radio->isChecked()) {
                    Label->SetText(radio->GetText());
                    return;
                }
            Label->SetText(QString());
        };
        firstChecked(labels[4], {summary->QLMRadioButtonOwn, summary->QLMRadioButtonLeaseholded,
                                 summary->QLMRadioButtonLeased, summary->QLMRadioButtonRented,
                                 summary->QLMRadioButtonOther});
        firstChecked(labels[5],
                     {summary->QLMRadioButtonInstalledDevice, summary->QLMRadioButtonReservedDevice,
                      summary->QLMRadioButtonMobileDevice, summary->QLMRadioButtonOtherDevice});
    }
    ShowPopup(training ? TrainingPopup1 : FiscalizationPopup1);
}

// Null when the frame at that index is absent or of another class, so the callers test the result
// before using it.
TFiscalizationSummaryFrame *TCreatorFrame::SummaryStep() const
{
    return qobject_cast<TFiscalizationSummaryFrame *>(FindFrame(SummaryStepIndex));
}

// Turns the confirmation into a run: it refreshes the device's status, swaps the confirmation for
// the in-progress popup and starts. The data are not passed on from here; PerformFiscalization
// gathers them itself, also for a retry.
void TCreatorFrame::FiscalizeClick()
{
    TBusyGuard busy;
    if (!busy)
        return;
    // Without a main form or its frame there is no status to refresh, and the run goes on all the
    // same.
    if (MainForm && MainForm->MainFrame)
        MainForm->MainFrame->ReadSUBStatus(nullptr, false, true);
    const bool training = FCreatorMode == TCreatorMode::Training;
    HidePopup(training ? TrainingPopup1 : FiscalizationPopup1);
    ShowPopup(InProgressPopup());
    // The run keeps this handler on the stack, so waiting events are handled first and the new
    // popup can be painted before the first command goes out.
    TBusyGuard::ProcessEvents();
    PerformFiscalization();
}

// The popup is picked from the mode at each call, so the mode must stay the same between showing
// and hiding it, or the wrong one would be hidden. InProgressBar depends on it in the same way.
TQLMPanel *TCreatorFrame::InProgressPopup() const
{
    return FCreatorMode == TCreatorMode::Training ? TrainingPopup2 : FiscalizationPopup2;
}

TQLMProgressBar *TCreatorFrame::InProgressBar() const
{
    return FCreatorMode == TCreatorMode::Training ? QLMTrainingProgressBar2 : QLMProgressBar2;
}

// Cancel is the opposite of the other three: during a run it alone is enabled, afterwards only
// save, return and retry are. The buttons of the other mode are left untouched.
void TCreatorFrame::SetInProgressButtons(bool Running)
{
    const bool training = FCreatorMode == TCreatorMode::Training;
    (training ? SaveTrainingCreatorData : SaveCreatorData)->setEnabled(!Running);
    (training ? ReturnToTrainingCreatora : ReturnToCreator)->setEnabled(!Running);
    (training ? RetryTrainingModeActivation : RetryFiscalization)->setEnabled(!Running);
    (training ? QLMButtonCancelTrainingModeActivation : QLMButtonCancelFiscalization)->setEnabled(Running);
}

// Gathers the command's data from the summary, verification and service steps and from the device
// information. A step that is not found is no error: its fields keep the values with which
// TFiscalizationData starts.
TFiscalizationData TCreatorFrame::GetFiscalizationData()
{
    // The verification step copies the tax office (and the NIP) when it is entered; after a jump past it
    // that copy would be stale, so it takes the other steps' data over now.
    StepEntered(VerificationStepIndex);
    TFiscalizationData data;
    data.CreatorMode = FCreatorMode;
    data.DeviceCategory = FDeviceCategory;
    if (const TFiscalizationSummaryFrame *summary = SummaryStep()) {
        data.FirstFiscalization = summary->GetFirstFiscalization();
        data.FileNumber = summary->GetFileNumber();
        data.NumberingType = summary->GetNumberingType();
        data.UseType = summary->GetUseType();
        data.OwnershipType = summary->GetOwnershipType();
    }
    if (const auto *verification =
            qobject_cast<TFiscalizationVerificationFrame *>(FindFrame(VerificationStepIndex))) {
        data.NIP = verification->NIP->text();
        data.SelectedTaxOffice = verification->SelectedTaxOffice->Text();
    }
    if (const auto *service = qobject_cast<TFiscalizationServiceFrame *>(FindFrame(ServiceStepIndex))) {
        data.ServiceName = service->GetServiceName();
        data.ServiceNIP = service->GetServiceNIP();
        data.ServicemanForename = service->GetServicemanForename();
        data.ServicemanSurname = service->GetServicemanSurname();
        data.ServicemanIdentifier = service->GetServicemanIdentifier();
    }
    if (MainForm)
        data.DeviceName = MainForm->GetDeviceInfo()->NazwaUrzadzenia();
    return data;
}

// Raises when the device does not answer instead of returning false. A silent device taken for a
// non-fiscal one would put a wrong value into FFiscalBeforeRun, on which the decision about a
// retry rests.
bool TCreatorFrame::DeviceIsFiscal()
{
    TCommunicationGuard link(RequiredLinkConfigString());
    TFiscalPrinterDataReader reader(link.Communication());
    TRequestScope scope(link.Communication(), 500);
    // ReadENQStatus fills all four flags at once; only the first is used here.
    bool fiscal = false, lastCommandOK = false, receiptOpen = false, lastReceiptOK = false;
    if (!reader.ReadENQStatus(fiscal, lastCommandOK, receiptOpen, lastReceiptOK))
        throw ENoENQAnswer(rstrNoENQAnswer);
    return fiscal;
}

void TCreatorFrame::PerformFiscalization()
{
    // The callers already hold a guard, and this one nests inside it. Only a call started by
    // another handler during a run is refused.
    TBusyGuard busy;
    if (!busy)
        return;
    TQLMImage *close =
        FCreatorMode == TCreatorMode::Training ? CloseTrainingPopup2 : CloseFiscalizationPopup2;
    // The popup must not be closed by its image while the command runs, as the cancel button would
    // go with it. The image comes back after the try block, on success and failure alike.
    close->hide();
    SetInProgressButtons(true);
    bool done = false;
    bool cancelled = false;
    // Set once the command may have reached the device; a failure before shows its own message.
    bool reached = false;
    QString failure;
    try {
        // Every attempt asks the device first: a device that is fiscal now is done only when it was not
        // fiscal before the run's first command (a retry after the command went through), and a failure when
        // it was (another taxpayer's device must never be reported fiscalized, nor get this one's logo).
        const bool fiscalization = FCreatorMode == TCreatorMode::Fiscalization;
        // In training mode the device is not asked: fiscal stays false and the command is sent at
        // each attempt.
        const bool fiscal = fiscalization && DeviceIsFiscal();
        // A first attempt on a non-fiscal device stores false and sends. If the answer is then
        // lost, the retry finds FFiscalizationSent set and leaves the stored false alone, so a
        // device that is fiscal by now counts as done without a second command. A device that was
        // fiscal at the first attempt stores true and is refused, on each retry too.
        if (fiscalization && !FFiscalizationSent)
            FFiscalBeforeRun = fiscal;
        if (fiscal && FFiscalBeforeRun) {
            failure = rstrDeviceFiscalBeforeRun;
        } else if (fiscal) {
            done = true;
        } else {
            const TFiscalizationData data = GetFiscalizationData();
            TCommunicationGuard link(RequiredLinkConfigString());
            TFiscalPrinterFiscalizationWriter writer(link.Communication(), data);
            writer.SetSilenceLimit(FFiscalizationSilenceLimit);
            // The packet's refusals come here, before anything is sent.
            writer.GetRequests();
            // CancelFiscalizationClick reaches the running writer through this pointer. The writer
            // is a local, so the guard below clears the pointer on each way out before the writer
            // is destroyed, and saves its cancelled state, which is needed after the block.
            FFiscalizationWriter = &writer;
            const auto forget = qScopeGuard([&] {
                cancelled = writer.Cancelled();
                FFiscalizationWriter = nullptr;
            });
            // Both flags are set before Execute, because a raise from it does not tell whether the
            // command arrived. reached belongs to this attempt and chooses the message;
            // FFiscalizationSent outlives the call and guides the next attempt.
            reached = true;
            FFiscalizationSent = true;
            done =
                writer.Execute([this](int Min, int Max, int Pos) { TransferDataProgress2(Min, Max, Pos); });
        }
    } catch (const std::exception &e) {
        // The technical text goes to the log. Once the command may have gone out, failure stays
        // empty, and FiscalizationFailed then points the user to the device's display.
        Log(DescribeException(e));
        done = false;
        if (!reached)
            failure = MessageOf(e);
    }
    close->show();
    if (!done) {
        FiscalizationFailed(cancelled, failure);
        return;
    }
    // A finished run clears the flag, so the first attempt on the next device records that
    // device's own state in FFiscalBeforeRun.
    FFiscalizationSent = false;
    // Only now is the step done: the device became fiscal (or its training mode was activated).
    if (TFiscalizationSummaryFrame *summary = SummaryStep())
        summary->SetFiscalizationDone(true);
    // Stands outside the try block: an error while waiting for the printout or restoring the logo
    // must not turn a done fiscalization into a failed one and offer a retry.
    FinalizeFiscalization();
}

// Leaves the in-progress popup open with an empty bar and with save, return and retry enabled,
// then shows the error over it. Mode and Cancelled choose one of four texts. BeforeSending is
// empty as soon as the command may have reached the device.
void TCreatorFrame::FiscalizationFailed(bool Cancelled, const QString &BeforeSending)
{
    InProgressBar()->UpdateProgress(0, 100, 0);
    SetInProgressButtons(false);
    const bool training = FCreatorMode == TCreatorMode::Training;
    QString title, details;
    if (training) {
        title = Cancelled ? rstrTrainingCancelledTitle : rstrTrainingErrorTitle;
        details = Cancelled ? rstrTrainingCancelledDetails : rstrTrainingErrorDetails;
    } else {
        title = Cancelled ? rstrFiscalizationCancelledTitle : rstrFiscalizationErrorTitle;
        details = Cancelled ? rstrFiscalizationCancelledDetails : rstrFiscalizationErrorDetails;
    }
    // Nothing reached the device: the display has nothing to tell, the failure's own message does.
    if (!Cancelled && !BeforeSending.isEmpty())
        details = BeforeSending;
    ShowError(title, details, false);
}

void TCreatorFrame::CancelFiscalizationClick()
{
    // PerformFiscalization is still on the stack here, so this press only asks the writer to stop.
    // The buttons and the message follow once Execute has ended. A busy guard in this handler
    // would refuse the press.
    if (FFiscalizationWriter) {
        FFiscalizationWriter->SetCancelled(true);
        return;
    }
    // With no writer to stop, the popup is just put to rest: an empty bar, and save, return and
    // retry enabled, as after a failure but without a message.
    InProgressBar()->UpdateProgress(0, 100, 0);
    SetInProgressButtons(false);
}

// Takes the same way as FiscalizeClick without the confirmation. FFiscalizationSent and
// FFiscalBeforeRun are deliberately not touched here, since they let PerformFiscalization tell a
// command that went through from a device that was fiscal before.
void TCreatorFrame::RetryFiscalizationClick()
{
    TBusyGuard busy;
    if (!busy)
        return;
    if (MainForm && MainForm->MainFrame)
        MainForm->MainFrame->ReadSUBStatus(nullptr, false, true);
    ShowPopup(InProgressPopup());
    PerformFiscalization();
}

// Only hides the popup; the entered data and the record of a command already sent are not changed
// here.
void TCreatorFrame::ReturnToCreatorClick()
{
    HidePopup(InProgressPopup());
}

void TCreatorFrame::SaveCreatorDataClick()
{
    // The online creator's file name, with the NIP of its header-data step.
    const auto *headerData = qobject_cast<TFiscalizationHeaderDataFrame *>(FindFrame(HeaderDataStepIndex));
    const QString nip = headerData ? headerData->NIP->text() : QString();
    const QString fileName = ChooseCreatorSaveFile(
        GetDefaultSaveFolder(), MainForm ? MainForm->GetFiscalizationDataFileName(nip) : QString());
    // An empty name means that no file was chosen, and nothing is saved.
    if (!fileName.isEmpty())
        SaveStepsToFile(fileName);
}

// The three progress handlers differ only in their bar: this one moves the bar of the current
// mode's popup, the next one the bar of the logo restore, the last one that of the inspection
// date.
void TCreatorFrame::TransferDataProgress2(int Min, int Max, int Pos)
{
    ShowProgress(InProgressBar(), Min, Max, Pos);
}

void TCreatorFrame::TransferDataProgress3(int Min, int Max, int Pos)
{
    ShowProgress(QLMProgressBar3, Min, Max, Pos);
}

void TCreatorFrame::ServiceInspectionProgrammingProgress(int Min, int Max, int Pos)
{
    ShowProgress(QLMProgressBarServiceInspection, Min, Max, Pos);
}

// ---- After the fiscalization ----

void TCreatorFrame::FinalizeFiscalization()
{
    // The training mode ends here with a message: there is no fiscal printout to wait for, no logo
    // is restored and no next device is offered.
    if (FCreatorMode == TCreatorMode::Training) {
        HidePopup(TrainingPopup2);
        ShowInfo(rstrTrainingModeReady, QString(), false);
        return;
    }
    HidePopup(FiscalizationPopup2);
    // The popup is reused, and an earlier device's run left it in its ready state, so each control
    // that SetReadyToWork changes is set back before it is shown.
    QLMButtonCancelWaitingForFiscalizationFinalization->setEnabled(true);
    QLMButtonFiscalizeSimiliarDevice->setEnabled(false);
    QLMButton8->setEnabled(false);
    QLMLabel53->show();
    QLMLabel25->SetText(rstrPrinterFiscalized);
    QLMLabel25->SetTextColor(QLMLogoBackgroundColor);
    // The bar of an earlier device's run stood full: this run starts with nothing done.
    QLMProgressBar3->UpdateProgress(0, 1, 0);
    ShowPopup(FiscalizationPopup3);
    {
        // Closing the popup now would take "ANULUJ" away from a wait that goes on inside the busy guard.
        CloseFiscalizationPopup3->hide();
        // A guard is needed because both calls below can raise. The image then comes back too, but
        // the lines after the block are skipped, so the device is not shown as ready; the cancel
        // button is still enabled and leads to SetReadyToWork.
        const auto showClose = qScopeGuard([this] { CloseFiscalizationPopup3->show(); });
        WaitForFiscalPrintout();
        // A cancelled wait returns like a finished one, so the logo is restored in both cases;
        // only a raise from the wait skips it.
        RestoreGraphicLogo();
    }
    // Done: the bar stands full under "DRUKARKA JEST GOTOWA DO PRACY" (the wait left it running to and fro,
    // the logo restore empty).
    QLMProgressBar3->UpdateProgress(0, 1, 1);
    SetReadyToWork();
}

// The popup's end state, reached at the end of FinalizeFiscalization or at once from the cancel
// button. After a cancel it runs twice, which changes nothing, as it only sets fixed states.
void TCreatorFrame::SetReadyToWork()
{
    QLMButtonCancelWaitingForFiscalizationFinalization->setEnabled(false);
    QLMButtonFiscalizeSimiliarDevice->setEnabled(true);
    QLMButton8->setEnabled(true);
    QLMLabel53->hide();
    QLMLabel25->SetText(rstrPrinterReadyToWork);
    QLMLabel25->SetTextColor(QLMGreenOrGreenTextColor);
}

// Runs inside the run's busy guard, like the logo restore after it.
void TCreatorFrame::WaitForFiscalPrintout()
{
    // Cleared first, or a cancel left over from an earlier run would end this wait at once.
    FCancelWaitingForNewPrintout = false;
    int printout = -1;
    TCommunicationGuard link(RequiredLinkConfigString());
    // Input left over from the fiscalization is dropped, so that it cannot be taken for the answer
    // to the first status read.
    link->ClearReadBuffer();
    TFiscalPrinterSUBStatusReader reader(link.Communication());
    reader.SetTimeout(FPrintoutReadInterval);
    // Counts from the last good read and not from the start. A device that keeps answering may
    // take as long as it needs for its printout: only silence has a limit, the whole wait has
    // none.
    QElapsedTimer sinceGoodRead;
    sinceGoodRead.start();
    while (!FCancelWaitingForNewPrintout) {
        QElapsedTimer round;
        round.start();
        bool good = false;
        try {
            if (reader.Execute()) {
                good = true;
                sinceGoodRead.restart();
                const TSUBStatus &status = reader.SUBStatus();
                Log(status.ToString(QStringLiteral(", ")));
                // The first good read only sets the starting number, which is why printout begins
                // at -1. If 41 is read first, another 41 goes on waiting and 42 ends the wait.
                if (printout < 0)
                    printout = status.LastPrintoutNumber;
                else if (status.LastPrintoutNumber > printout)
                    return;
            }
        } catch (const std::exception &e) {
            // A read that raises is logged and counts as a failed one, so a short loss of the link
            // does not end the wait; the silence limit below does.
            Log(DescribeException(e));
        }
        if (!good && sinceGoodRead.elapsed() >= FPrintoutSilenceLimit)
            throw EFiscalPrintoutNotConfirmed(rstrFiscalPrintoutNotConfirmed);
        // After a good read the pause is the read interval; a failed read (a lost link fails at once) is
        // made as long as one, so the device is never polled (and the log filled) faster.
        const qint64 pause = good ? FPrintoutReadInterval : FPrintoutReadInterval - round.elapsed();
        // With an interval of 1000, a read that failed after 300 is followed by a pause of 700,
        // and one that used up the whole interval by none. A cancel that came during the read
        // skips the pause too.
        if (pause > 0 && !FCancelWaitingForNewPrintout) {
            // The pause runs an event loop of its own, so the window stays alive and the cancel
            // button can be pressed in the meantime.
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            QPointer<QEventLoop> guard(&loop);
            // Lets the cancel handler end the pause early. The loop is local to this round, so the
            // guard takes the pointer back as the block is left.
            FPrintoutPause = &loop;
            const auto forget = qScopeGuard([this] { FPrintoutPause = nullptr; });
            timer.start(int(pause));
            // What runs in here counts as started by another handler (the busy guard refuses it).
            TBusyGuard::TDispatchScope scope;
            loop.exec();
        }
        // How long the device will need is not known, so the bar only moves and shows no position.
        QLMProgressBar3->StepIt();
    }
}

// The flag ends the loop of WaitForFiscalPrintout and quit ends a pause that is running; without
// quit the wait would last until the timer fires. A status read already under way finishes first.
// The popup shows its ready state at once, before the wait has returned.
void TCreatorFrame::CancelWaitingForFiscalizationFinalizationClick()
{
    SetReadyToWork();
    FCancelWaitingForNewPrintout = true;
    if (FPrintoutPause)
        FPrintoutPause->quit();
}

void TCreatorFrame::RestoreGraphicLogo()
{
    const QImage *bitmap = nullptr;
    if (const auto *logo = qobject_cast<TFiscalizationGraphicLogoFrame *>(FindFrame(GraphicLogoStepIndex)))
        bitmap = logo->GetDeviceBitmap();
    // No logo step, or a step without a bitmap, means that there is nothing to restore and is no
    // error.
    if (!bitmap)
        return;
    TCommunicationGuard link(RequiredLinkConfigString());
    TFiscalPrinterGraphicWriter writer(link.Communication(), bitmap, 0);
    QLMProgressBar3->show();
    QLMProgressBar3->UpdateProgress(0, 1, 0);
    // The bar is emptied on each way out, also when the writer raises; after a success
    // FinalizeFiscalization fills it.
    const auto reset = qScopeGuard([this] { QLMProgressBar3->UpdateProgress(0, 1, 0); });
    if (!writer.Execute([this](int Min, int Max, int Pos) { TransferDataProgress3(Min, Max, Pos); }))
        throw ECanNotWriteGraphicToDevice(rstrCanNotWriteGraphicToDevice);
}

void TCreatorFrame::FiscalizeSimiliarDeviceClick()
{
    // The data wait in a whole file of the creator data folder until they are loaded again, so a crash in
    // between loses nothing.
    QTemporaryFile temporary(GetFiscalizationDataFolder(true) + QStringLiteral("kolejna_XXXXXX_kreator.txt"));
    // The object serves to create a file with a unique name, but the file must outlive it when the
    // reload fails. Deleting is therefore left to removeFiles.
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw EIniFileException(
            QString(rstrIniFileWriteError).replace(QStringLiteral("%s"), temporary.fileTemplate()));
    // The name exists only after open, when the XXXXXX of the template has been replaced. The file
    // is then closed, so that saving and loading can open it by its name.
    const QString fileName = temporary.fileName();
    temporary.close();
    const QFileInfo info(fileName);
    // Removes the data file and a picture of the same base name beside it: for
    // kolejna_ab12cd_kreator.txt also kolejna_ab12cd_kreator.png. If there is no picture, remove
    // just returns false.
    const auto removeFiles = [&] {
        QFile::remove(fileName);
        QFile::remove(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png"));
    };
    try {
        SaveCreatorDataToFile(fileName);
    } catch (...) {
        // The creator still holds its data; the file holds nothing of use.
        removeFiles();
        throw;
    }
    // Must not come before the save has returned without a raise: from here until the load has
    // ended, the creator itself no longer holds the data.
    ClearCreatorData();
    try {
        LoadCreatorDataFromFile(fileName);
    } catch (const std::exception &e) {
        // The file is kept: it is the one place that still holds the data, and the message names it.
        Log(DescribeException(e));
        throw ENextDeviceReloadFailed(FormatMessage(rstrNextDeviceReloadFailed, {fileName}));
    }
    // Reached only after a successful load. The popup is hidden last, so it stays open when an
    // earlier step raises.
    ResetCreatorControls();
    removeFiles();
    HidePopup(FiscalizationPopup3);
}

void TCreatorFrame::CloseFiscalizationPopup3Click()
{
    HidePopup(FiscalizationPopup3);
    if (MainForm)
        MainForm->ReturnToMainTab(this);
}

// ---- The service inspection ----

void TCreatorFrame::SetInspectionDate(QObject *)
{
    // The phone number comes from the service step: the stored one when its box is checked,
    // otherwise the one entered there. Without that step the field keeps its text.
    if (const auto *service = qobject_cast<TFiscalizationServiceFrame *>(FindFrame(ServiceStepIndex)))
        QLMEditServiceInspectionPhoneNumber->setText(service->QLMCheckBoxSetSavedData->isChecked()
                                                         ? service->StoredServicePhoneNumber->text()
                                                         : service->ServicePhoneNumber->GetValueText());
    QLMLabelConfirmServiceInspectionDateLabel->show();
    ShowPopup(ServiceInspectionPopup);
    ClearServiceInspectionStatus();
}

// The changed text runs ServiceInspectionDateChange, which checks the matching radio button.
// addMonths keeps to the end of a shorter month: 29.02.2024 plus 12 months gives 28.02.2025.
void TCreatorFrame::ServiceInspectionChoiceClick(int Months)
{
    QLMEditServiceInspectionDate->setText(QDate::currentDate().addMonths(Months).toString(DateFormat));
}

void TCreatorFrame::ServiceInspectionDateChange()
{
    const QDate date = GetDate(QLMEditServiceInspectionDate->text(), QDate());
    // While a date is still being typed the choice stays as it was, so the radio buttons do not
    // jump at each key.
    if (!date.isValid())
        return;
    const QDate today = QDate::currentDate();
    // On 15.03.2024 the date 15.03.2026 checks the 24 months, 15.03.2025 the 12 months, and any
    // other valid date the free choice. setChecked does not emit clicked, so
    // ServiceInspectionChoiceClick does not run in turn and overwrite the typed text.
    if (date == today.addMonths(24))
        QLMRadioButtonInspectionIn24Months->setChecked(true);
    else if (date == today.addMonths(12))
        QLMRadioButtonInspectionIn12Months->setChecked(true);
    else
        QLMRadioButtonInspectionOnDate->setChecked(true);
}

void TCreatorFrame::ServiceInspectionCalendarClick()
{
    if (!ServiceInspectionCalendar->isHidden()) {
        ServiceInspectionCalendar->hide();
        return;
    }
    const QDate date = GetDate(QLMEditServiceInspectionDate->text(), QDate::currentDate());
    // The date has to be set before show: the selectionChanged handler ignores a hidden calendar,
    // so the text in the field stays as typed.
    ServiceInspectionCalendar->setSelectedDate(date);
    const QRect edit = QLMEditServiceInspectionDate->geometry();
    // The calendar overlaps the edit by one pixel: the edit stands at 156 and is 28 high, so the
    // calendar starts at 156 + 28 - 1 = 183.
    ServiceInspectionCalendar->move(edit.left(), edit.top() + edit.height() - 1);
    ServiceInspectionCalendar->show();
    ServiceInspectionCalendar->raise();
}

// One button starts and cancels, and its text tells which is meant. There is no busy guard here,
// because the cancel press arrives while ProgramServiceInspectionDate is still running and would
// be refused; the start takes its guard in that method.
void TCreatorFrame::StartOrCancelServiceInspectionProgrammingClick()
{
    if (QLMButtonStartOrCancelServiceInspectionProgramming->Text() == rstrInspectionSaveOrChange) {
        ProgramServiceInspectionDate();
        return;
    }
    // The text changes back at once, though the writer may need a moment to stop. A further press
    // in that time counts as a start and is turned away by the busy guard.
    QLMButtonStartOrCancelServiceInspectionProgramming->SetText(rstrInspectionSaveOrChange);
    if (FServiceInspectionDateWriter)
        FServiceInspectionDateWriter->SetCancelled(true);
}

void TCreatorFrame::ClearServiceInspectionStatus()
{
    QLMLabelConfirmServiceInspectionDateLabel->hide();
    // An earlier confirmed run left the label green, so its warning colour is set again before the
    // next prompt uses it.
    QLMLabelConfirmServiceInspectionDateLabel->SetColorType(QLMOrangeOrRed);
    for (TQLMLabel *caption : {QLMLabelNotificationsSavedCaption, QLMLabelInspectionDateCaption,
                               QLMLabelInspectionPhoneCaption, QLMLabelNotifyFromCaption})
        caption->hide();
    for (TQLMLabel *value :
         {QLMLabelNotificationsSaved, QLMLabelInspectionDate, QLMLabelInspectionPhone, QLMLabelNotifyFrom})
        value->SetText(QStringLiteral(" "));
}

// Confirmed means that the device gave back the same date and phone number. Otherwise the answer
// is no and both values are left blank, although they are passed in, so that nothing unproved is
// shown as programmed.
void TCreatorFrame::ShowServiceInspectionStatus(bool Confirmed, const QDate &Date, const QString &Phone)
{
    for (TQLMLabel *caption : {QLMLabelNotificationsSavedCaption, QLMLabelInspectionDateCaption,
                               QLMLabelInspectionPhoneCaption, QLMLabelNotifyFromCaption})
        caption->show();
    if (Confirmed) {
        QLMLabelConfirmServiceInspectionDateLabel->SetText(rstrInspectionReminder);
        QLMLabelConfirmServiceInspectionDateLabel->SetColorType(QLMGreenOrGreen);
        QLMLabelConfirmServiceInspectionDateLabel->show();
        QLMLabelNotificationsSaved->SetText(rstrYES);
        QLMLabelInspectionDate->SetText(Date.toString(DateFormat));
        QLMLabelInspectionPhone->SetText(Phone);
        // The reminder starts a week ahead: an inspection on 05.03.2025 gives 26.02.2025.
        QLMLabelNotifyFrom->SetText(Date.addDays(-7).toString(DateFormat));
        return;
    }
    QLMLabelConfirmServiceInspectionDateLabel->hide();
    QLMLabelNotificationsSaved->SetText(rstrNO);
    for (TQLMLabel *value : {QLMLabelInspectionDate, QLMLabelInspectionPhone, QLMLabelNotifyFrom})
        value->SetText(QStringLiteral(" "));
}

// Checks the input, writes it to the device and reads it back; the status shown rests on the
// read-back and not on the writer's success alone. The checks come before the link is taken, so a
// wrong input costs no exchange with the device.
void TCreatorFrame::ProgramServiceInspectionDate()
{
    TBusyGuard busy;
    if (!busy)
        return;
    ClearServiceInspectionStatus();
    const QDate date = GetDate(QLMEditServiceInspectionDate->text(), QDate());
    const QString phone = QLMEditServiceInspectionPhoneNumber->text().trimmed();
    const QDate today = QDate::currentDate();
    if (!date.isValid()) {
        ShowWarning(rstrInspectionInvalidDate, QString(), false);
        return;
    }
    if (date < today) {
        ShowWarning(rstrInspectionDateBeforeToday, QString(), false);
        return;
    }
    // Both ends of the range are allowed. On 15.03.2024 today's date and 15.03.2026 pass, while
    // 16.03.2026 is refused.
    if (date > today.addMonths(24)) {
        ShowWarning(rstrInspectionDateTooLate, QString(), false);
        return;
    }
    if (phone.isEmpty()) {
        ShowWarning(rstrInspectionNoPhone, QString(), false);
        return;
    }
    QLMLabelConfirmServiceInspectionDateLabel->SetText(rstrInspectionConfirmOnPrinter);
    QLMLabelConfirmServiceInspectionDateLabel->show();
    // From here on a press of this button means cancel. The popup's close image goes away at the
    // same time, so the popup cannot be closed by it while the writer runs.
    QLMButtonStartOrCancelServiceInspectionProgramming->SetText(rstrPopupCancel);
    CloseServiceInspectionPopup->hide();
    // Runs last, after the link is given back, also when the writer raises.
    const auto restore = qScopeGuard([this] {
        FServiceInspectionDateWriter = nullptr;
        QLMButtonStartOrCancelServiceInspectionProgramming->SetText(rstrInspectionSaveOrChange);
        CloseServiceInspectionPopup->show();
    });
    TCommunicationGuard link(RequiredLinkConfigString());
    // Only the day matters, so the time is midnight, and the comparison after the read-back looks
    // at the date alone.
    TFiscalPrinterServiceInspectionDateWriter writer(link.Communication(), QDateTime(date, QTime(0, 0)),
                                                     phone);
    // Gives the cancel press a way to the running writer; before this line such a press only
    // changes the button's text.
    FServiceInspectionDateWriter = &writer;
    if (!writer.Execute(
            [this](int Min, int Max, int Pos) { ServiceInspectionProgrammingProgress(Min, Max, Pos); })) {
        QLMProgressBarServiceInspection->UpdateProgress(0, 1, 0);
        ShowServiceInspectionStatus(false, date, phone);
        return;
    }
    QLMProgressBarServiceInspection->UpdateProgress(0, 1, 0);
    QLMLabelConfirmServiceInspectionDateLabel->SetText(rstrInspectionFinishing);
    // Lets the new text be painted before the read-back occupies the thread.
    TBusyGuard::ProcessEvents();
    bool confirmed = false;
    ReplaceCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { RestoreCursor(); });
    try {
        // Drops what the write may have left in the link, so that it is not taken for the answer
        // to the read that follows.
        link->RemoveAllWaitingData();
        TFiscalPrinterServiceInspectionDateReader reader(link.Communication());
        // The date and the number must both match what was sent. The number is compared character
        // by character with the trimmed text, so "12 34" read back as "1234" counts as
        // unconfirmed.
        confirmed = reader.Execute() && reader.ServiceInspectionDate().date() == date &&
                    reader.ServicePhoneNumber() == phone;
    } catch (const std::exception &e) {
        // An unread date is an unconfirmed one.
        Log(DescribeException(e));
    }
    ShowServiceInspectionStatus(confirmed, date, phone);
}
