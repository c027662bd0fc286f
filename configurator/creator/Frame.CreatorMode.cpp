/*
 * Builds a page with one row each for the training, offline and fiscalization creators and routes
 * its buttons to the creator frames. The constructor lays out the rows, and Rows() pairs each mode
 * with its widgets so that the other methods can loop over them. Choosing a mode hands the handler
 * a progress callback and the chosen file's name. Progress reported through that callback moves
 * the row's bar, and UpdateControls then reads the bars to open or close Save and Clear.
 */
#include "Frame.CreatorMode.h"

#include "Common.Exception.h"
#include "Creator.Controls.h"
#include "Creator.FileDialog.h"
#include "Frame.Creator.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"

#include <cmath>

QString rstrTrainingModeDescription =
    QStringLiteral("Skonfiguruj drukarkę do celów prezentacji i szkolenia.");
QString rstrOfflineModeDescription =
    QStringLiteral("Przygotuj projekt kreatora fiskalizacji, który nie wymaga podłaczonej drukarki");
QString rstrFiscalizationModeDescription =
    QStringLiteral("Fiskalizuj drukarkę poprzez programowanie danych podatnika i rejestrację w CRK.");
QString rstrSaveCreatorData = QStringLiteral("ZAPISZ DANE KREATORA");
QString rstrClearCreatorData = QStringLiteral("WYCZYŚĆ DANE KREATORA");
QString rstrCreatorProgress = QStringLiteral("Postęp konfiguracji");
// Filled by plain text replacement, not by printf: with 50 the %d becomes 50 and the doubled
// percent sign a single one. A translated text must keep %d, or the number is lost.
QString rstrCreatorProgressPercent = QStringLiteral("Postęp konfiguracji: %d%%");
QString rstrLoadCreatorDataHint =
    QStringLiteral("Zmodyfikuj wcześniej przygotowany plik lub przejdź bezpośrednio do fiskalizacji");
QString rstrLoadCreatorData = QStringLiteral("WCZYTAJ DANE KREATORA Z PLIKU");
QString rstrCreatorDataFileSelected =
    QStringLiteral("Teraz wybierz kreatora, do którego zostaną wczytane dane z pliku \r\n\"%s\"");
QString rstrIntegerOverflow = QStringLiteral("Przepełnienie zakresu liczby całkowitej.");

// Scales the distance from Min to Pos: 0, 8, 3 gives 300 / 8 = 37.5 and returns 38, while 0, 8, 1
// gives 12.5 and returns 12. Pos is not clamped, so one beyond Max gives more than 100 and one
// below Min a negative number.
int CreatorProgressPercent(int Min, int Max, int Pos)
{
    // A bar without a range would divide by zero: it shows no progress.
    if (Max <= Min)
        return 0;
    int product = 0;
    int span = 0;
    // Signed overflow is undefined in C++, so both steps are checked. The product is the tighter
    // limit: a span of 21474836 still fits, 21474837 does not.
    if (__builtin_sub_overflow(Pos, Min, &span) || __builtin_mul_overflow(span, 100, &product))
        throw Exception(rstrIntegerOverflow);
    return int(std::nearbyint(double(product) / (double(Max) - double(Min))));
}

namespace {

constexpr int RowTop = 60;
constexpr int RowHeight = 105;
constexpr int ModeButtonWidth = 200;
constexpr int SmallButtonWidth = 158;

} // namespace

// The rows and the file label must exist before the closing loop: ShowCreatorProgress calls
// UpdateControls, which reads all three bars and the label.
TCreatorModeFrame::TCreatorModeFrame(QWidget *parent) : QWidget(parent)
{
    Background = CreatorPageBackground(this, QStringLiteral("CreatorModeFrame"));
    TitleLabel =
        CreatorLabel(Background, QStringLiteral("TitleLabel"), rstrCreatorModeFiscalization, 18, true);
    TitleLabel->setGeometry(20, 16, 600, 32);

    // Creates one row and writes its widgets into the members passed by reference. The tops are
    // 60, 165 and 270 for i = 0, 1 and 2.
    auto row = [this](int i, const QString &prefix, const QString &buttonName, const QString &caption,
                      const QString &description, TQLMButton *&button, TQLMLabel *&label, TQLMImage *&image,
                      TQLMProgressBar *&bar, TQLMButton *&save, TQLMButton *&clear, const QString &saveName,
                      const QString &clearName) {
        const int top = RowTop + i * RowHeight;
        image = CreatorImage(Background, prefix + QStringLiteral("Image"),
                             QStringLiteral(":/creator/%1.svg").arg(prefix), QRect(20, top, 64, 64));
        button = CreatorButton(Background, buttonName, caption, ModeButtonWidth);
        button->move(100, top);
        label = CreatorLabel(Background, prefix + QStringLiteral("Description"), description, 10);
        label->setWordWrap(true);
        label->setGeometry(100, top + 36, 340, 40);
        bar = new TQLMProgressBar(Background);
        bar->setObjectName(QStringLiteral("QLMProgressBar") + (prefix == QLatin1String("Fiscalization")
                                                                   ? prefix
                                                                   : prefix + QStringLiteral("Mode")));
        bar->setGeometry(460, top, 320, 40);
        bar->SetMinText(QStringLiteral("0%"));
        bar->SetMaxText(QStringLiteral("100%"));
        bar->SetPosText(rstrCreatorProgress);
        save = CreatorButton(Background, saveName, rstrSaveCreatorData, SmallButtonWidth);
        save->move(460, top + 60);
        clear = CreatorButton(Background, clearName, rstrClearCreatorData, SmallButtonWidth);
        clear->move(622, top + 60);
        // The lambdas copy the pointers, since the reference parameters are gone once the row is
        // built. Each widget must therefore be assigned before its connect.
        connect(button, &QAbstractButton::clicked, this, [this, button] { CreatorModeSelected(button); });
        connect(save, &QAbstractButton::clicked, this, [this, save] { SaveCreatorClick(save); });
        connect(clear, &QAbstractButton::clicked, this, [this, clear] { ClearCreatorClick(clear); });
    };
    row(0, QStringLiteral("TrainingMode"), QStringLiteral("QLMButtonTrainingMode"), rstrCreatorModeTraining,
        rstrTrainingModeDescription, QLMButtonTrainingMode, TrainingModeDescription, TrainingModeImage,
        QLMProgressBarTrainingMode, QLMButtonSaveTrainingCreator, QLMButtonClearTrainingCreator,
        QStringLiteral("QLMButtonSaveTrainingCreator"), QStringLiteral("QLMButtonClearTrainingCreator"));
    row(1, QStringLiteral("OfflineMode"), QStringLiteral("QLMButtonOfflineMode"), rstrCreatorModeOffline,
        rstrOfflineModeDescription, QLMButtonOfflineMode, OfflineModeDescription, OfflineModeImage,
        QLMProgressBarOfflineMode, QLMButtonSaveOfflineCreator, QLMButtonClearOfflineCreator,
        QStringLiteral("QLMButtonSaveOfflineCreator"), QStringLiteral("QLMButtonClearOfflineCreator"));
    row(2, QStringLiteral("Fiscalization"), QStringLiteral("QLMButtonFiscalization"),
        rstrCreatorModeFiscalization, rstrFiscalizationModeDescription, QLMButtonFiscalization,
        FiscalizationDescription, FiscalizationImage, QLMProgressBarFiscalization,
        QLMButtonSaveFiscalizationCreator, QLMButtonClearFiscalizationCreator,
        QStringLiteral("QLMButtonSaveFiscalizationCreator"),
        QStringLiteral("QLMButtonClearFiscalizationCreator"));

    const int bottom = RowTop + 3 * RowHeight;
    LoadHintLabel = CreatorLabel(Background, QStringLiteral("LoadHintLabel"), rstrLoadCreatorDataHint, 10);
    LoadHintLabel->setGeometry(20, bottom, 760, 20);
    QLMButtonLoadCreatorFromFile =
        CreatorButton(Background, QStringLiteral("QLMButtonLoadCreatorFromFile"), rstrLoadCreatorData, 300);
    QLMButtonLoadCreatorFromFile->move(20, bottom + 26);
    connect(QLMButtonLoadCreatorFromFile, &QAbstractButton::clicked, this,
            [this] { QLMButtonLoadCreatorFromFileClick(); });
    QLMLabelDataFileSelected = CreatorLabel(Background, QStringLiteral("QLMLabelDataFileSelected"), {}, 10);
    QLMLabelDataFileSelected->setWordWrap(true);
    QLMLabelDataFileSelected->setGeometry(340, bottom + 20, 440, 44);
    QLMLabelDataFileSelected->hide();

    for (const TRow &r : Rows())
        ShowCreatorProgress(this, r.Mode, 0, 1, 0);
}

// Copies the current widget pointers into a fresh list, so it may be used only after the
// constructor has built all three rows. A mode without an entry here gets no progress, and its
// button reports UnknownMode.
QList<TCreatorModeFrame::TRow> TCreatorModeFrame::Rows() const
{
    return {{TCreatorMode::Training, QLMButtonTrainingMode, QLMProgressBarTrainingMode,
             QLMButtonSaveTrainingCreator, QLMButtonClearTrainingCreator},
            {TCreatorMode::Offline, QLMButtonOfflineMode, QLMProgressBarOfflineMode,
             QLMButtonSaveOfflineCreator, QLMButtonClearOfflineCreator},
            {TCreatorMode::Fiscalization, QLMButtonFiscalization, QLMProgressBarFiscalization,
             QLMButtonSaveFiscalizationCreator, QLMButtonClearFiscalizationCreator}};
}

// Finds the mode by comparing Sender with the mode buttons; another sender is reported as
// UnknownMode. The file name is passed on but not cleared, so the file stays chosen for the next
// selection too.
void TCreatorModeFrame::CreatorModeSelected(QObject *Sender)
{
    if (!FOnCreatorModeSelected)
        return;
    TCreatorMode mode = TCreatorMode::UnknownMode;
    for (const TRow &r : Rows())
        if (Sender == r.ModeButton)
            mode = r.Mode;
    // The callback holds this frame by its bare pointer, so it must not be called after the frame
    // is destroyed.
    FOnCreatorModeSelected(
        this, mode,
        [this](QObject *sender, TCreatorMode m, int min, int max, int pos) {
            ShowCreatorProgress(sender, m, min, max, pos);
        },
        FSelectedDataFileName);
}

// Sender is ignored: Mode alone picks the row, and a mode without a row changes nothing. The bar
// is updated first because UpdateControls reads the position from it.
void TCreatorModeFrame::ShowCreatorProgress(QObject *, TCreatorMode Mode, int Min, int Max, int Pos)
{
    for (const TRow &r : Rows()) {
        if (r.Mode != Mode)
            continue;
        r.Bar->UpdateProgress(Min, Max, Pos);
        r.Bar->SetPosText(
            QString(rstrCreatorProgressPercent)
                .replace(QStringLiteral("%d"), QString::number(CreatorProgressPercent(Min, Max, Pos)))
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
        UpdateControls();
    }
}

// A row's Save and Clear open once its bar stands above its minimum. With no progress anywhere but
// a file chosen, all three Clear buttons open; with progress in one row its Clear is enough, since
// ClearCreatorClick drops the file whichever button is used. isHidden is asked because isVisible
// would also be false while the page itself is not shown.
void TCreatorModeFrame::UpdateControls()
{
    bool anyClear = false;
    for (const TRow &r : Rows()) {
        const bool progress = r.Bar->Pos() > r.Bar->Min();
        r.Save->setEnabled(progress);
        r.Clear->setEnabled(progress);
        anyClear = anyClear || progress;
    }
    // A chosen file can always be dropped.
    if (!anyClear && !QLMLabelDataFileSelected->isHidden())
        for (const TRow &r : Rows())
            r.Clear->setEnabled(true);
}

// Name and label are dropped together, because UpdateControls takes a hidden label to mean that no
// file is chosen.
void TCreatorModeFrame::ForgetSelectedFile()
{
    FSelectedDataFileName.clear();
    QLMLabelDataFileSelected->SetText({});
    QLMLabelDataFileSelected->hide();
}

// Keeps only the name; the file is not opened here. An empty name from the dialog drops the
// earlier choice as well.
void TCreatorModeFrame::QLMButtonLoadCreatorFromFileClick()
{
    const QString fileName = ChooseCreatorLoadFile(DataFolder ? DataFolder() : QString());
    if (fileName.isEmpty()) {
        ForgetSelectedFile();
        return;
    }
    FSelectedDataFileName = fileName;
    QLMLabelDataFileSelected->SetText(
        QString(rstrCreatorDataFileSelected).replace(QStringLiteral("%s"), fileName));
    QLMLabelDataFileSelected->show();
    UpdateControls();
}

// Training and fiscalization share CreatorFrame, so every sender but the offline button saves that
// one. Without a frame the dialog is not opened, and an empty file name saves nothing.
void TCreatorModeFrame::SaveCreatorClick(QObject *Sender)
{
    const bool offline = Sender == QLMButtonSaveOfflineCreator;
    TCreatorHostFrame *creator = offline ? static_cast<TCreatorHostFrame *>(OfflineCreatorFrame)
                                         : static_cast<TCreatorHostFrame *>(CreatorFrame);
    if (!creator)
        return;
    const std::function<QString()> &proposed = offline ? OfflineFileName : OnlineFileName;
    const QString fileName =
        ChooseCreatorSaveFile(DataFolder ? DataFolder() : QString(), proposed ? proposed() : QString());
    if (!fileName.isEmpty())
        creator->SaveCreatorDataToFile(fileName);
}

// The chosen file goes first, whichever button was pressed. The offline row also resets the
// category page, which holds the model choice; the other two rows clear the same CreatorFrame.
void TCreatorModeFrame::ClearCreatorClick(QObject *Sender)
{
    ForgetSelectedFile();
    if (Sender == QLMButtonClearOfflineCreator) {
        if (OfflineDeviceCategoryFrame)
            OfflineDeviceCategoryFrame->Reset();
        if (OfflineCreatorFrame)
            OfflineCreatorFrame->ClearCreatorData();
    } else if (CreatorFrame) {
        CreatorFrame->ClearCreatorData();
    }
    UpdateControls();
}

// Sends each bar its own values again, which rebuilds the text without moving the position. The
// file label is rebuilt from the stored name, as its old text already has the name merged in.
void TCreatorModeFrame::AfterTranslation()
{
    for (const TRow &r : Rows())
        ShowCreatorProgress(this, r.Mode, r.Bar->Min(), r.Bar->Max(), r.Bar->Pos());
    if (!FSelectedDataFileName.isEmpty())
        QLMLabelDataFileSelected->SetText(
            QString(rstrCreatorDataFileSelected).replace(QStringLiteral("%s"), FSelectedDataFileName));
}
