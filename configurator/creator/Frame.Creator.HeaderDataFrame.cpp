/*
 * Collects the taxpayer's NIP, name and address and the place where the printer is installed, and
 * turns them into header lines. The fields are filled by typing, from GUS, from an exported header
 * file or from the device. Edits raise FFieldsChanged, and the next button rebuilds the shared
 * FLines from the fields when that flag is up; a header read from a file or the device fills
 * FLines through the reader and leaves the flag down. FLines has to be assigned before a header is
 * read, imported or built. IsLoading, InInstallationPlaceUpdating and
 * InCheckBoxFiscalPrinterInCompanyChange keep the change handlers from answering changes made by
 * the code itself.
 */
#include "Frame.Creator.HeaderDataFrame.h"

#include "Common.Conversions.h"
#include "Common.h"
#include "Creator.Controls.h"
#include "Creator.FileDialog.h"
#include "Data.Utils.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "Frame.Creator.HeaderTextFrame.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <algorithm>

// clang-format off
QString rstrInvalidCast = QStringLiteral("Nieprawidłowe rzutowanie typu kroku kreatora.");
// The text names ten lines in words, while BuildHeaderLines tests FLines->Count(); the two have to
// agree.
QString rstrHeaderLinesExceeded = QStringLiteral("Dane nie mieszczą się w dziesięciu liniach nagłówka.");
QString rstrOpenHeaderDialogTitle = QStringLiteral("Z jakiego pliku odczytać dane nagłówka?");
QString rstrOpenHeaderDialogFilter = QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*");
QString rstrHeaderDataTitle = QStringLiteral("Podaj NIP podatnika i nazwę firmy, następnie wprowadź wymagane dane miejsca instalacji drukarki fiskalnej");
QString rstrHeaderDataNIPPrompt = QStringLiteral("NIP podatnika");
QString rstrHeaderDataImportFromGUS = QStringLiteral("IMPORTUJ DANE Z GUS");
QString rstrHeaderDataNameOnly = QStringLiteral("Tylko nazwa podatnika");
QString rstrHeaderDataFullData = QStringLiteral("Pełne dane podatnika");
QString rstrHeaderDataNamePrompt = QStringLiteral("Nazwa");
QString rstrHeaderDataStreetPrompt = QStringLiteral("Ulica");
QString rstrHeaderDataBuildingPrompt = QStringLiteral("Nr");
QString rstrHeaderDataFlatPrompt = QStringLiteral("Nr lok.");
QString rstrHeaderDataPostalCodePrompt = QStringLiteral("Kod pocztowy");
QString rstrHeaderDataCityPrompt = QStringLiteral("Miasto");
QString rstrHeaderDataPostOfficePrompt = QStringLiteral("Poczta");
QString rstrHeaderDataAdditionalInfoPrompt = QStringLiteral("Dane dodatkowe");
// Both group captions end in a colon, which the constructor strips before it puts them into the
// accessible names of the edits.
QString rstrHeaderDataTaxPayerGroup = QStringLiteral("DANE PODATNIKA:");
QString rstrHeaderDataInstallationGroup = QStringLiteral("MIEJSCE INSTALACJI DRUKARKI FISKALNEJ:");
QString rstrHeaderDataSameAddress = QStringLiteral("Miejsce instalacji zgodne z adresem podatnika");
QString rstrHeaderDataImportFromFile = QStringLiteral("ODCZYTAJ DANE NAGŁÓWKA Z PLIKU");
QString rstrHeaderDataReadFromDevice = QStringLiteral("ODCZYTAJ NAGŁÓWEK Z DRUKARKI");
// clang-format on

namespace {

// The NIPs of two known companies behind the hidden shortcut on the NIP edit.
const QString RightButtonNIP = QStringLiteral("7351946284");
const QString OtherButtonNIP = QStringLiteral("1234563218");

// Override cursors form a stack in Qt, so each set needs its restore. Tying the pair to a scope
// restores the cursor also when the work inside throws.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

bool AnyText(const QList<QLineEdit *> &Edits)
{
    return std::any_of(Edits.begin(), Edits.end(), [](const QLineEdit *e) { return !e->text().isEmpty(); });
}

} // namespace

TFiscalizationHeaderDataFrame *HeaderDataFrame(QObject *Frame)
{
    return CheckedStepCast<TFiscalizationHeaderDataFrame>(Frame);
}

TFiscalizationHeaderDataFrame *HeaderDataFrame(THeaderStep *Frame)
{
    return CheckedStepCast<TFiscalizationHeaderDataFrame>(Frame);
}

// ---- Shared pieces of the header steps ----

THeaderLinkScope::THeaderLinkScope()
{
    // When there is no provider the constructor throws before anything is entered. The destructor
    // of a half-built object does not run, so LeaveCommunication is not called without its
    // EnterCommunication.
    TLinkProvider *provider = GetLinkProvider();
    if (!provider)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    FCommunication = provider->EnterCommunication();
}

THeaderLinkScope::~THeaderLinkScope()
{
    // The provider is asked for anew rather than remembered, so one that has gone in the meantime
    // is skipped here.
    if (TLinkProvider *provider = GetLinkProvider())
        provider->LeaveCommunication();
}

// Keeps the address of the text, not a copy, so that Apply reads whatever the string holds by
// then. The string therefore has to outlive this object, as the global captions do, and so do the
// controls the setter captures, for as long as Apply may be called.
void TStepCaptions::Add(std::function<void(const QString &)> Setter, const QString *Text)
{
    // The setter runs before it is moved into the list; after the move the parameter may be empty
    // and calling it could throw. Running it at once also gives a control created without text its
    // first caption.
    Setter(*Text);
    FItems.append({std::move(Setter), Text});
}

void TStepCaptions::Apply() const
{
    for (const auto &[setter, text] : FItems)
        setter(*text);
}

// The edit is a child of its background frame and the frame a child of Parent, so Qt deletes both
// with the parent. Geometry is applied to the frame; a caller that wants to move or mark the edit
// later takes the frame through Background, which may be null.
QLineEdit *HeaderStepEdit(QWidget *Parent, const QString &Name, const QRect &Geometry,
                          TQLMEditBackground **Background)
{
    auto *frame = new TQLMEditBackground(Parent);
    frame->setObjectName(Name + QStringLiteral("Background"));
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(Name);
    frame->SetEdit(edit);
    edit->setFont(QLMMonoFont(12, true));
    frame->setGeometry(Geometry);
    if (Background)
        *Background = frame;
    return edit;
}

// ---- The step ----

TFiscalizationHeaderDataFrame::TFiscalizationHeaderDataFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    setObjectName(QStringLiteral("FiscalizationHeaderDataFrame"));
    FCaptions.Add([this](const QString &t) { StepTitle->SetText(t); }, &rstrHeaderDataTitle);
    StepTitle->setWordWrap(true);
    StepTitle->setFont(QLMFont(11, true));
    StepTitle->setGeometry(100, 36, 480, 28);

    // An edit is heard by its prompt, after its group's caption where two groups have the same edits.
    auto edit = [this](const QString &name, const QRect &geometry, const QString *prompt,
                       TQLMEditBackground **background = nullptr, const QString *group = nullptr) {
        TQLMEditBackground *frame = nullptr;
        QLineEdit *e = HeaderStepEdit(StepBackground, name, geometry, &frame);
        // The setter outlives the constructor inside FCaptions, so it captures the frame, the edit
        // and the group pointer by value; a reference to these locals would dangle.
        FCaptions.Add(
            [frame, e, group](const QString &t) {
                frame->SetTextPrompt(t);
                // With a group "DANE PODATNIKA:" and the prompt "Nazwa" the name becomes "DANE
                // PODATNIKA: Nazwa": the colon is removed, the rest trimmed, and ": " put between.
                // The group is read when the setter runs, so a translated group caption is picked
                // up as well.
                e->setAccessibleName(group ? QString(*group).remove(QLatin1Char(':')).trimmed() +
                                                 QStringLiteral(": ") + t
                                           : t);
            },
            prompt);
        if (background)
            *background = frame;
        return e;
    };

    NIP = edit(QStringLiteral("NIP"), {20, 90, 160, 30}, &rstrHeaderDataNIPPrompt, &NIPBackground);
    NIP->setMaxLength(10);
    // The pattern accepts zero to ten digits, so a number can be typed digit by digit and letters
    // are refused. That it is complete is judged elsewhere: by the minimum length set on the
    // background and by CheckData.
    NIP->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), NIP));
    NIPBackground->SetEditTextMinLength(10);
    NIPBackground->SetMarkIfEditIsNotValid(true);
    // Both the edit and the frame around it are watched, so a click on the border counts for the
    // shortcut in NIPMouseUp too.
    NIP->installEventFilter(this);
    NIPBackground->installEventFilter(this);

    QLMButtonImportFromGUS = CreatorButton(StepBackground, QStringLiteral("QLMButtonImportFromGUS"), {}, 190);
    QLMButtonImportFromGUS->move(190, 90);
    FCaptions.Add([this](const QString &t) { QLMButtonImportFromGUS->SetText(t); },
                  &rstrHeaderDataImportFromGUS);
    QLMRadioButtonTaxPayerNameOnly = new TQLMRadioButton(StepBackground);
    QLMRadioButtonTaxPayerNameOnly->setObjectName(QStringLiteral("QLMRadioButtonTaxPayerNameOnly"));
    QLMRadioButtonTaxPayerNameOnly->setGeometry(392, 86, 196, 22);
    FCaptions.Add([this](const QString &t) { QLMRadioButtonTaxPayerNameOnly->SetText(t); },
                  &rstrHeaderDataNameOnly);
    QLMRadioButtonTaxPayerFullData = new TQLMRadioButton(StepBackground);
    QLMRadioButtonTaxPayerFullData->setObjectName(QStringLiteral("QLMRadioButtonTaxPayerFullData"));
    QLMRadioButtonTaxPayerFullData->setGeometry(392, 108, 196, 22);
    FCaptions.Add([this](const QString &t) { QLMRadioButtonTaxPayerFullData->SetText(t); },
                  &rstrHeaderDataFullData);
    QLMRadioButtonTaxPayerFullData->setChecked(true);

    // Two columns of the same seven edits: the taxpayer on the left, the installation place on the right.
    auto column = [&](int x, const QString &prefix, const QString *group, QList<QLineEdit **> edits) {
        // Each row spans 270 pixels with gaps of 4. For x = 20 the street covers 20 to 170, the
        // building 174 to 230 and the flat 234 to 290; the postal code ends at 116 and the city
        // starts at 120.
        const QRect geometries[] = {{x, 150, 270, 28},      {x, 182, 150, 28}, {x + 154, 182, 56, 28},
                                    {x + 214, 182, 56, 28}, {x, 214, 96, 28},  {x + 100, 214, 170, 28},
                                    {x, 246, 270, 28}};
        const QString names[] = {QStringLiteral("Name"),       QStringLiteral("Street"),
                                 QStringLiteral("Building"),   QStringLiteral("Flat"),
                                 QStringLiteral("PostalCode"), QStringLiteral("City"),
                                 QStringLiteral("PostOffice")};
        const QString *prompts[] = {&rstrHeaderDataNamePrompt,       &rstrHeaderDataStreetPrompt,
                                    &rstrHeaderDataBuildingPrompt,   &rstrHeaderDataFlatPrompt,
                                    &rstrHeaderDataPostalCodePrompt, &rstrHeaderDataCityPrompt,
                                    &rstrHeaderDataPostOfficePrompt};
        for (int i = 0; i < 7; ++i)
            *edits[i] = edit(prefix + names[i], geometries[i], prompts[i], nullptr, group);
    };
    TaxPayerLabel = CreatorLabel(StepBackground, QStringLiteral("TaxPayerLabel"), {}, 10, true);
    TaxPayerLabel->setGeometry(20, 128, 270, 20);
    FCaptions.Add([this](const QString &t) { TaxPayerLabel->SetText(t); }, &rstrHeaderDataTaxPayerGroup);
    column(20, QStringLiteral("EditTaxPayer"), &rstrHeaderDataTaxPayerGroup,
           {&EditTaxPayerName, &EditTaxPayerStreet, &EditTaxPayerBuilding, &EditTaxPayerFlat,
            &EditTaxPayerPostalCode, &EditTaxPayerCity, &EditTaxPayerPostOffice});
    MemoTaxPayerAdditionalInfoBackground = new TQLMMemoBackground(StepBackground);
    MemoTaxPayerAdditionalInfoBackground->setObjectName(
        QStringLiteral("MemoTaxPayerAdditionalInfoBackground"));
    MemoTaxPayerAdditionalInfo = new QPlainTextEdit(MemoTaxPayerAdditionalInfoBackground);
    MemoTaxPayerAdditionalInfo->setObjectName(QStringLiteral("MemoTaxPayerAdditionalInfo"));
    MemoTaxPayerAdditionalInfoBackground->SetMemo(MemoTaxPayerAdditionalInfo);
    MemoTaxPayerAdditionalInfo->setFont(QLMMonoFont(12, true));
    MemoTaxPayerAdditionalInfoBackground->setGeometry(20, 278, 270, 58);
    FCaptions.Add([this](const QString &t) { MemoTaxPayerAdditionalInfoBackground->SetTextPrompt(t); },
                  &rstrHeaderDataAdditionalInfoPrompt);

    InstallationPlaceLabel =
        CreatorLabel(StepBackground, QStringLiteral("InstallationPlaceLabel"), {}, 10, true);
    InstallationPlaceLabel->setGeometry(310, 128, 280, 20);
    FCaptions.Add([this](const QString &t) { InstallationPlaceLabel->SetText(t); },
                  &rstrHeaderDataInstallationGroup);
    column(310, QStringLiteral("EditInstallationPlace"), &rstrHeaderDataInstallationGroup,
           {&EditInstallationPlaceName, &EditInstallationPlaceStreet, &EditInstallationPlaceBuilding,
            &EditInstallationPlaceFlat, &EditInstallationPlacePostalCode, &EditInstallationPlaceCity,
            &EditInstallationPlacePostOffice});
    QLMCheckBoxFiscalPrinterInCompany = new TQLMCheckBox(StepBackground);
    QLMCheckBoxFiscalPrinterInCompany->setObjectName(QStringLiteral("QLMCheckBoxFiscalPrinterInCompany"));
    QLMCheckBoxFiscalPrinterInCompany->setGeometry(310, 284, 280, 24);
    FCaptions.Add([this](const QString &t) { QLMCheckBoxFiscalPrinterInCompany->SetText(t); },
                  &rstrHeaderDataSameAddress);

    QLMButtonImportHeaderFromFile =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonImportHeaderFromFile"), {}, 270);
    QLMButtonImportHeaderFromFile->move(20, 350);
    FCaptions.Add([this](const QString &t) { QLMButtonImportHeaderFromFile->SetText(t); },
                  &rstrHeaderDataImportFromFile);
    QLMButtonReadHeaderFromFiscalPrinter =
        CreatorButton(StepBackground, QStringLiteral("QLMButtonReadHeaderFromFiscalPrinter"), {}, 270);
    QLMButtonReadHeaderFromFiscalPrinter->move(310, 350);
    FCaptions.Add([this](const QString &t) { QLMButtonReadHeaderFromFiscalPrinter->SetText(t); },
                  &rstrHeaderDataReadFromDevice);

    // The handlers are connected after all controls exist and have their first state, so nothing
    // set above reaches them. NIPChangeTracking, for one, calls CheckData, which touches the
    // buttons.
    connect(NIP, &QLineEdit::textChanged, this, [this] { NIPChangeTracking(); });
    // The lists read the member pointers, so both columns have to be built before this loop.
    for (QLineEdit *e : TaxPayerEdits() + InstallationPlaceEdits())
        connect(e, &QLineEdit::textChanged, this, [this, e] { TextsChangeTracking(e); });
    connect(MemoTaxPayerAdditionalInfo, &QPlainTextEdit::textChanged, this,
            [this] { TextsChangeTracking(MemoTaxPayerAdditionalInfo); });
    connect(QLMCheckBoxFiscalPrinterInCompany, &QCheckBox::toggled, this,
            [this] { QLMCheckBoxFiscalPrinterInCompanyChange(); });
    connect(QLMButtonImportFromGUS, &QAbstractButton::clicked, this,
            [this] { QLMButtonImportFromGUSClick(); });
    connect(QLMButtonImportHeaderFromFile, &QAbstractButton::clicked, this,
            [this] { QLMButtonImportHeaderFromFileClick(); });
    connect(QLMButtonReadHeaderFromFiscalPrinter, &QAbstractButton::clicked, this,
            [this] { QLMButtonReadHeaderFromFiscalPrinterClick(); });
    // The step's own next action replaces the base one.
    disconnect(QLMButtonNext, &QAbstractButton::clicked, this, nullptr);
    // Has to come after the disconnect, which drops every clicked connection from this button to
    // this frame and would take this one with it.
    connect(QLMButtonNext, &QAbstractButton::clicked, this, [this] { QLMButtonNextClick(); });

    // No change signal has been handled yet, so the state for an empty NIP is set here: neither
    // prepared nor completed, with next and send disabled.
    CheckData();
}

// The order is relied on: QLMCheckBoxFiscalPrinterInCompanyChange copies by index into
// InstallationPlaceEdits, and mid(1) stands for everything but the name. A change here needs the
// same change there.
QList<QLineEdit *> TFiscalizationHeaderDataFrame::TaxPayerEdits() const
{
    return {EditTaxPayerName,       EditTaxPayerStreet, EditTaxPayerBuilding,  EditTaxPayerFlat,
            EditTaxPayerPostalCode, EditTaxPayerCity,   EditTaxPayerPostOffice};
}

QList<QLineEdit *> TFiscalizationHeaderDataFrame::InstallationPlaceEdits() const
{
    return {EditInstallationPlaceName,      EditInstallationPlaceStreet,     EditInstallationPlaceBuilding,
            EditInstallationPlaceFlat,      EditInstallationPlacePostalCode, EditInstallationPlaceCity,
            EditInstallationPlacePostOffice};
}

// The base gets the new mode first, because the line after it reads the stored FCreatorMode and
// not Value. Offline hides the button that reads the header from the device.
void TFiscalizationHeaderDataFrame::SetCreatorMode(TCreatorMode Value)
{
    TFiscalizationStepBasicFrame::SetCreatorMode(Value);
    QLMButtonReadHeaderFromFiscalPrinter->setVisible(FCreatorMode != TCreatorMode::Offline);
}

void TFiscalizationHeaderDataFrame::AfterTranslation()
{
    FCaptions.Apply();
}

// The two flags have different lives: FFieldsChanged asks the next button for new lines and falls
// once they are built, while FModified marks the step's data as changed and is not touched by
// BuildHeaderLines.
void TFiscalizationHeaderDataFrame::FieldsEdited()
{
    FFieldsChanged = true;
    FModified = true;
}

void TFiscalizationHeaderDataFrame::NIPChangeTracking()
{
    // The header text step shows the same NIP, so it is kept in step at each change, also while
    // loading or clearing. Before the lines or that step are assigned there is nothing to update.
    if (FLines && FLines->TextFrame())
        if (TFiscalizationHeaderTextFrame *text = HeaderTextFrame(FLines->TextFrame())) {
            text->NIP->setText(NIP->text());
            text->NIP->update();
        }
    // FFieldsChanged is left alone on purpose of the data: BuildHeaderLines puts no NIP into the
    // lines, so a new NIP must not cause them to be rebuilt over changes made in the text step.
    if (!IsLoading)
        FModified = true;
    CheckData();
}

void TFiscalizationHeaderDataFrame::NIPMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers)
{
    // Shift, Ctrl and Alt must be held together: Shift with Ctrl alone gives a masked value
    // unequal to all and returns. Further modifiers are masked out and do not matter.
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if ((Modifiers & all) != all)
        return;
    // Setting the text fires textChanged, so NIPChangeTracking has run before the import reads the
    // edit.
    NIP->setText(Button == Qt::RightButton ? RightButtonNIP : OtherButtonNIP);
    QLMButtonImportFromGUSClick();
}

bool TFiscalizationHeaderDataFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == NIP || Watched == NIPBackground) && Event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        NIPMouseUp(mouse->button(), mouse->modifiers());
    }
    // The event goes on to the base whether or not the shortcut matched, so ordinary clicks still
    // place the cursor in the edit.
    return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
}

void TFiscalizationHeaderDataFrame::QLMButtonImportFromGUSClick()
{
    TCompany company;
    {
        // The wait cursor covers the query alone. If the query throws, the cursor is restored and
        // the fields keep their old texts, since they are filled after this block.
        TBusyCursor busy;
        company.ImportDataFromGUS(NIP->text(), true);
    }
    EditTaxPayerName->setText(company.FName);
    if (QLMRadioButtonTaxPayerNameOnly->isChecked()) {
        // With the name only, the other six taxpayer fields are emptied, so no address of a
        // previously imported company stays beside the new name.
        for (QLineEdit *e : TaxPayerEdits().mid(1))
            e->clear();
    } else {
        EditTaxPayerStreet->setText(company.FStreet);
        EditTaxPayerBuilding->setText(company.FBuilding);
        EditTaxPayerFlat->setText(company.FFlat);
        EditTaxPayerPostalCode->setText(company.FPostalCode);
        EditTaxPayerCity->setText(company.FCity);
        EditTaxPayerPostOffice->setText(company.FPostOffice);
    }
    MemoTaxPayerAdditionalInfo->clear();
    // Called directly because the box itself did not toggle: when it is ticked, the installation
    // place has to take over the taxpayer data just imported.
    QLMCheckBoxFiscalPrinterInCompanyChange();
}

void TFiscalizationHeaderDataFrame::TextsChangeTracking(QObject *Sender)
{
    if (IsLoading)
        return;
    // Typing into an installation field means the place no longer equals the taxpayer's address,
    // so the box is unticked. Texts that the box's own handler writes are exempt, or ticking the
    // box would untick it at the first copied field.
    if (InstallationPlaceEdits().contains(Sender) && !InCheckBoxFiscalPrinterInCompanyChange &&
        QLMCheckBoxFiscalPrinterInCompany->isChecked()) {
        // The flag makes the toggle handler return at once. Without it, changing the city by hand
        // would untick the box, and the handler would then empty all seven fields, the city just
        // typed included.
        InInstallationPlaceUpdating = true;
        QLMCheckBoxFiscalPrinterInCompany->setChecked(false);
        InInstallationPlaceUpdating = false;
    }
    FieldsEdited();
}

void TFiscalizationHeaderDataFrame::QLMCheckBoxFiscalPrinterInCompanyChange()
{
    if (IsLoading || InInstallationPlaceUpdating)
        return;
    InCheckBoxFiscalPrinterInCompanyChange = true;
    const QList<QLineEdit *> from = TaxPayerEdits();
    const QList<QLineEdit *> to = InstallationPlaceEdits();
    const bool same = QLMCheckBoxFiscalPrinterInCompany->isChecked();
    // Ticked copies the taxpayer's fields by position, unticked empties the place. This happens
    // when the box toggles or an import calls it; later typing in the taxpayer's fields is not
    // copied, and BuildHeaderLines does not read the place while the box is ticked.
    for (int i = 0; i < to.size(); ++i)
        to[i]->setText(same ? from[i]->text() : QString());
    InCheckBoxFiscalPrinterInCompanyChange = false;
    FieldsEdited();
}

void TFiscalizationHeaderDataFrame::QLMButtonReadHeaderFromFiscalPrinterClick()
{
    // Checked before the link is entered, so a missing model costs no communication with the
    // device.
    if (!FLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // Declared before the reader, so the reader is destroyed first and communication is left last,
    // also when a failed Execute raises the exception below.
    THeaderLinkScope link;
    TFiscalPrinterHeaderReader reader(link.Communication(), FLines);
    if (!reader.Execute())
        throw ECanNotReadHeaderLinesFromDevice(rstrCanNotReadHeaderLinesFromDevice);
    FillFieldsFromHeader(reader);
}

void TFiscalizationHeaderDataFrame::QLMButtonImportHeaderFromFileClick()
{
    TCreatorFileDialog dialog;
    dialog.Title = rstrOpenHeaderDialogTitle;
    dialog.Filter = rstrOpenHeaderDialogFilter;
    dialog.DefaultSuffix = QStringLiteral("txt");
    const QString fileName = ChooseCreatorFile(dialog);
    // An empty name means that no file was chosen; nothing changes.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QString(rstrFileOpenError).replace(QStringLiteral("%s"), fileName));
    QString text = QString::fromUtf8(file.readAll());
    // The file is opened without text translation, so Windows line ends are reduced by hand.
    // "a\r\nb\r\n" becomes "a\nb\n" and splits into "a", "b" and an empty string, which is then
    // removed. An empty file ends as an empty list, which ImportHeaderFromStrings ignores.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ImportHeaderFromStrings(lines);
}

void TFiscalizationHeaderDataFrame::ImportHeaderFromStrings(const QStringList &Lines)
{
    if (Lines.isEmpty())
        return;
    if (!FLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    // The first line holds the whole header request in printable form, as the export writes it;
    // further lines are not read.
    const QString packet = TConverter::PrintableToStr(Lines.first());
    QByteArray bytes;
    bytes.reserve(packet.size());
    // Each character stands for one byte, so its low eight bits are taken. Encoding the string as
    // UTF-8 would break the packet: the character 0xB9 would become the two bytes C2 B9.
    for (QChar c : packet)
        bytes += char(c.unicode() & 0xFF);
    // With the bytes supplied there is no communication object, and Execute is not called; the
    // fields are taken from the reader as they are.
    TFiscalPrinterHeaderReader reader(nullptr, FLines, bytes);
    FillFieldsFromHeader(reader);
}

void TFiscalizationHeaderDataFrame::FillFieldsFromHeader(const TFiscalPrinterHeaderReader &Reader)
{
    QLMRadioButtonTaxPayerNameOnly->setChecked(false);
    QLMRadioButtonTaxPayerFullData->setChecked(true);
    // Unticked first so that ticking it further down is a real change: setChecked with the same
    // value emits no toggled signal, and the installation place would not receive the new data.
    QLMCheckBoxFiscalPrinterInCompany->setChecked(false);
    // While the flag is up, the call of the box's handler at the end of ResponseToFields does
    // nothing. The copy to the installation place is made once, when the box is ticked with all
    // the taxpayer fields in place.
    InInstallationPlaceUpdating = true;
    ResponseToFields(Reader);
    InInstallationPlaceUpdating = false;
    QLMCheckBoxFiscalPrinterInCompany->setChecked(true);
    // The lines just read stay: the next button builds none from these fields.
    FFieldsChanged = false;
    FModified = true;
    if (FLines && FLines->TextFrame())
        HeaderTextFrame(FLines->TextFrame())->ResetUndoBuffer();
}

// Fills the taxpayer's side alone. Setting the texts runs TextsChangeTracking and raises
// FFieldsChanged, which is why FillFieldsFromHeader lowers that flag afterwards.
void TFiscalizationHeaderDataFrame::ResponseToFields(const TFiscalPrinterHeaderReader &Reader)
{
    const THeaderFields &f = Reader.HeaderFields();
    auto field = [&f](TInformationType t) { return f[static_cast<int>(t)]; };
    using T = TInformationType;
    EditTaxPayerName->setText(field(T::Name));
    EditTaxPayerStreet->setText(field(T::Street));
    EditTaxPayerBuilding->setText(field(T::Building));
    EditTaxPayerFlat->setText(field(T::Flat));
    EditTaxPayerPostalCode->setText(field(T::PostalCode));
    EditTaxPayerCity->setText(field(T::City));
    EditTaxPayerPostOffice->setText(field(T::PostOffice));
    // Words without a known kind are kept rather than lost: they join the additional information
    // after the other data, or stand there alone when there is no other data.
    const QString other = field(T::Other);
    MemoTaxPayerAdditionalInfo->setPlainText(other.isEmpty() ? field(T::Unknown)
                                                             : other + QLatin1Char(' ') + field(T::Unknown));
    QLMCheckBoxFiscalPrinterInCompanyChange();
}

// Replaces the whole contents of FLines. Lines are filled from the top without gaps in this order:
// taxpayer name, street line, postal code and city, memo lines, then the separate installation
// place if there is one.
void TFiscalizationHeaderDataFrame::BuildHeaderLines()
{
    if (!FLines)
        throw EHeaderLinesObjectNotAssigned(rstrHeaderLinesObjectNotAssigned);
    using T = TInformationType;
    struct TField {
        QString Text;
        TInformationType Type;
    };
    FLines->Reset();
    int index = 0;
    // Writes one group of fields as one centred line. A group of blank fields uses no line, so
    // index moves on for written lines only, and a blank field inside a group is left out of its
    // line.
    auto addFields = [&](const QList<TField> &fields, bool asOther) {
        const bool any = std::any_of(fields.begin(), fields.end(),
                                     [](const TField &f) { return !f.Text.trimmed().isEmpty(); });
        if (!any)
            return;
        // Tested after the blank check, so an empty group never raises it. With ten lines, a full
        // taxpayer address takes three and a full separate place three more, which leaves room for
        // four memo lines that are not blank.
        if (index >= FLines->Count())
            throw EHeaderLinesExceeded(rstrHeaderLinesExceeded);
        THeaderLine *line = FLines->Items(index);
        line->Reset();
        for (const TField &f : fields)
            if (!f.Text.trimmed().isEmpty())
                line->AddField(f.Text, asOther ? T::Other : f.Type);
        line->SetAlignment(TTextAlign::Center);
        ++index;
    };
    auto addAddress = [&](QLineEdit *street, QLineEdit *building, QLineEdit *flat, QLineEdit *postalCode,
                          QLineEdit *city, bool asOther) {
        // The slash is a field of its own between building and flat: building 5 and flat 3 give
        // the fields "5", "/" and "3", so the two numbers keep their own kinds. Without a flat no
        // slash is added.
        if (flat->text().isEmpty())
            addFields({{street->text(), T::Street}, {building->text(), T::Building}}, asOther);
        else
            addFields({{street->text(), T::Street},
                       {building->text(), T::Building},
                       {QStringLiteral("/"), T::Other},
                       {flat->text(), T::Flat}},
                      asOther);
        addFields({{postalCode->text(), T::PostalCode}, {city->text(), T::City}}, asOther);
    };

    const bool separatePlace = !QLMCheckBoxFiscalPrinterInCompany->isChecked();
    // When the separate place has anything beyond its name, its address carries the kinds such as
    // Street and City, and the taxpayer's address goes in as Other, so that each kind marks one
    // address. The taxpayer's name keeps the kind Name, and the place's name becomes Other.
    const bool skipInformationType = separatePlace && AnyText(InstallationPlaceEdits().mid(1));
    try {
        addFields({{EditTaxPayerName->text(), T::Name}}, false);
        addAddress(EditTaxPayerStreet, EditTaxPayerBuilding, EditTaxPayerFlat, EditTaxPayerPostalCode,
                   EditTaxPayerCity, skipInformationType);
        const QString memo = MemoTaxPayerAdditionalInfo->toPlainText();
        if (!memo.isEmpty())
            for (const QString &line : memo.split(QLatin1Char('\n')))
                addFields({{line, T::Other}}, skipInformationType);
        if (separatePlace) {
            addFields({{EditInstallationPlaceName->text(), T::Name}}, skipInformationType);
            addAddress(EditInstallationPlaceStreet, EditInstallationPlaceBuilding, EditInstallationPlaceFlat,
                       EditInstallationPlacePostalCode, EditInstallationPlaceCity, false);
        }
    } catch (const EHeaderLinesExceeded &) {
        // The lines that did fit are shown before the exception goes on. FFieldsChanged stays up,
        // so the next click builds again from the corrected fields.
        FLines->Update();
        throw;
    }
    FLines->Update();
    if (FLines->TextFrame())
        HeaderTextFrame(FLines->TextFrame())->ResetUndoBuffer();
    FFieldsChanged = false;
}

void TFiscalizationHeaderDataFrame::QLMButtonNextClick()
{
    // A postal code is checked here, where it is typed, by the header's own rule (NN-NNN); the header
    // checks it again where it is sent (a data file with a bad code still loads).
    // (With the same address ticked the installation place's own fields are not used.)
    for (QLineEdit *code : {EditTaxPayerPostalCode, EditInstallationPlacePostalCode}) {
        if (code == EditInstallationPlacePostalCode && QLMCheckBoxFiscalPrinterInCompany->isChecked())
            continue;
        const QString t = code->text().trimmed();
        const auto digits = [](const QString &Part) {
            // Compared with '0' to '9' directly, since QChar::isDigit also accepts digits of other
            // scripts. "00-950" passes: six characters, a hyphen at index 2, "00" before it and
            // "950" after it.
            return std::all_of(Part.begin(), Part.end(),
                               [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        };
        if (!t.isEmpty() &&
            !(t.size() == 6 && t[2] == QLatin1Char('-') && digits(t.left(2)) && digits(t.right(3)))) {
            // The focus moves to the field at fault before the exception leaves the method;
            // neither the lines nor the current step have changed by then.
            code->setFocus(Qt::OtherFocusReason);
            throw EInvalidPostalCode(rstrInvalidPostalCode);
        }
    }
    // Lines are rebuilt for edited fields only. Going back to this step and on again without an
    // edit thus keeps what the text step has changed in the lines.
    if (FFieldsChanged)
        BuildHeaderLines();
    NextStep();
}

// The length of the NIP decides both states; the name and address fields have no say in them. The
// buttons are refreshed last because they read these states.
void TFiscalizationHeaderDataFrame::CheckData()
{
    SetIsPrepared(NIP->text().size() == 10);
    SetIsCompleted(GetIsPrepared());
    UpdateControls();
}

void TFiscalizationHeaderDataFrame::UpdateControls()
{
    QLMButtonBack->setVisible(FCreatorMode != TCreatorMode::Edit);
    QLMButtonBack->setEnabled(true);
    QLMButtonSend->setEnabled(GetIsPrepared());
    QLMButtonNext->setEnabled(GetIsPrepared() && GetIsCompleted());
}

void TFiscalizationHeaderDataFrame::ClearData()
{
    // Keeps the handlers from raising FFieldsChanged and from copying or emptying the place while
    // the controls are cleared one by one. NIPChangeTracking still runs and clears the NIP in the
    // text step.
    IsLoading = true;
    NIP->clear();
    QLMRadioButtonTaxPayerFullData->setChecked(true);
    for (QLineEdit *e : TaxPayerEdits())
        e->clear();
    MemoTaxPayerAdditionalInfo->clear();
    QLMCheckBoxFiscalPrinterInCompany->setChecked(false);
    for (QLineEdit *e : InstallationPlaceEdits())
        e->clear();
    IsLoading = false;
    TFiscalizationStepBasicFrame::ClearData();
    // Empty fields must not count as an edit, or the next button would replace the lines with an
    // empty header.
    FFieldsChanged = false;
}

void TFiscalizationHeaderDataFrame::StoreControls(TIniFile &IniFile, const QString &Section, bool Save)
{
    // One list of the keys in their order for both directions.
    auto edit = [&](QLineEdit *e) { Save ? SaveEdit(IniFile, Section, e) : LoadEdit(IniFile, Section, e); };
    auto radio = [&](TQLMRadioButton *r) {
        Save ? SaveRadioButton(IniFile, Section, r) : LoadRadioButton(IniFile, Section, r);
    };
    edit(NIP);
    radio(QLMRadioButtonTaxPayerNameOnly);
    radio(QLMRadioButtonTaxPayerFullData);
    for (QLineEdit *e : TaxPayerEdits())
        edit(e);
    Save ? SaveMemo(IniFile, Section, MemoTaxPayerAdditionalInfo)
         : LoadMemo(IniFile, Section, MemoTaxPayerAdditionalInfo);
    // When loading, the box comes before the installation fields. IsLoading keeps its handler from
    // writing to them, so they get the saved texts and not copies of the taxpayer's.
    Save ? SaveCheckBox(IniFile, Section, QLMCheckBoxFiscalPrinterInCompany)
         : LoadCheckBox(IniFile, Section, QLMCheckBoxFiscalPrinterInCompany);
    for (QLineEdit *e : InstallationPlaceEdits())
        edit(e);
}

void TFiscalizationHeaderDataFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
    // As saved, the fields stand for the lines saved with the header text step.
    FFieldsChanged = false;
    StoreControls(IniFile, Section, true);
}

void TFiscalizationHeaderDataFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    IsLoading = true;
    try {
        StoreControls(IniFile, Section, false);
    } catch (...) {
        // Lowered on failure too: with IsLoading left up, the change handlers would ignore later
        // typing and the next button would build no lines from it.
        IsLoading = false;
        throw;
    }
    IsLoading = false;
    FModified = false;
    FFieldsChanged = false;
    // Needed although loading the NIP normally triggers it: an edit that already holds the same
    // text emits no textChanged, and the states would not be set from the loaded data.
    CheckData();
}
