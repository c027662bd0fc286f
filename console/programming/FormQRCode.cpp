/*
 * Turns service data into a JSON-shaped text and a monochrome symbol, reads such a text back, and
 * wraps both in a modal dialog. Generating runs from the edits through QRCodePayload and
 * RenderQRCode into FPicture, which Save and Print use, so they write nothing until a picture
 * exists. Reading runs from QRCodeJSON through ParseQRCodePayload into the edits, by button or
 * once the text holds "}}". That edit is both source and target, so Generate blocks its signals
 * while filling it. Execute draws a first picture and copies the values out only on OK.
 */
#include "FormQRCode.h"

#include "Common.Exception.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FrameBasic.h"
#include "FrameDescription.h"
#include "FrameRTFEditor.h"
#include "ImageProcessing.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <cmath>
#include <memory>
#include <qrencode.h>

using namespace console;
using namespace Qt::StringLiterals;

QString rstrQRCodeSaveTitle = u"Do jakiego pliku zapisać wygenerowany kod QR?"_s;
QString rstrQRCodePrintSizeCaption = u"Drukowanie kodu QR"_s;
QString rstrQRCodePrintSizePrompt = u"Podaj rozmiar kodu [mm]"_s;

std::function<void(TQRCodeForm &)> TQRCodeForm::OnShow;

// Hands back the text as typed, with 30 offered as the default; Print does the conversion to a
// number and the range check.
std::function<bool(QWidget *, QString &)> TQRCodeForm::AskPrintSize = [](QWidget *Parent, QString &Size) {
    bool ok = false;
    Size = QInputDialog::getText(Parent, TranslateText(rstrQRCodePrintSizeCaption),
                                 TranslateText(rstrQRCodePrintSizePrompt), QLineEdit::Normal, u"30"_s, &ok);
    return ok;
};

std::function<bool(QPrinter &, QWidget *)> TQRCodeForm::ConfirmPrint = [](QPrinter &Printer,
                                                                          QWidget *Parent) {
    QPrintDialog dialog(&Printer, Parent);
    return dialog.exec() == QDialog::Accepted;
};

namespace console {

namespace {

// Written by QRCodePayload and searched for by ParseQRCodePayload, so both directions change with
// it.
const QByteArray Prefix = "{\"QRCodeData\":{";

} // namespace

QByteArray QRCodePayload(const TServiceData &D)
{
    QByteArray date;
    QDate day;
    QTime time;
    // The date text stays empty unless the date is set and also decodes, but its key is written in
    // either case.
    if (D.IdentifierDate != EmptyDateTime && DecodeDateTime(D.IdentifierDate, day, time))
        date = day.toString(u"dd-MM-yyyy"_s).toLatin1();
    return Prefix + "\"Text\":\"" + EscapeControlChars(D.RTFText) + "\",\"ServiceManName\":\"" +
           EscapeControlChars(D.Forename) + ' ' + EscapeControlChars(D.Surname) +
           "\",\"ServiceManIDNumber\":\"" + EscapeControlChars(D.IdentifierNumber) +
           "\",\"ServiceManIDDateOfIssue\":\"" + date + "\",\"ServiceTaxPayerID\":\"" +
           EscapeControlChars(D.TaxPayerID) + "\"}}";
}

bool ParseQRCodePayload(const QByteArray &Payload, TServiceData &D)
{
    // The prefix may stand anywhere in the text; what comes before it is ignored.
    const qsizetype at = Payload.indexOf(Prefix);
    if (at < 0)
        return false;
    QByteArray body = Payload.mid(at + Prefix.size());
    // Drops the closing "}}" so that the last value ends at its own quote. The two characters are
    // removed unchecked, so the payload has to end there.
    body.chop(2);
    // These two replacements put every key and every value on a line of its own, quotes kept:
    // "Text":"A","ServiceManName":"Jan Kowalski" becomes the four lines "Text", "A",
    // "ServiceManName" and "Jan Kowalski". An empty value remains as a line of two quotes.
    body.replace("\":\"", "\"\r\n\"");
    body.replace("\",\"", "\"\r\n\"");
    const QList<QByteArray> lines = body.split('\n');
    QList<QByteArray> trimmed;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        trimmed << line;
    }
    // Finds the first line equal to the quoted key and takes the line after it as the value. One
    // quote is removed at each end before unescaping, so a line of two quotes gives an empty
    // value. The loop stops one line early because a key on the last line has no value.
    auto value = [&](const char *Key) {
        const QByteArray quoted = '"' + QByteArray(Key) + '"';
        for (qsizetype i = 0; i + 1 < trimmed.size(); ++i)
            if (trimmed[i] == quoted) {
                QByteArray v = trimmed[i + 1];
                if (v.startsWith('"'))
                    v.remove(0, 1);
                if (v.endsWith('"'))
                    v.chop(1);
                return UnescapeControlChars(v);
            }
        return QByteArray();
    };
    D.RTFText = value("Text");
    const QByteArray name = value("ServiceManName");
    // Undoes the joining in QRCodePayload at the first blank: "Jan Kowalski Nowak" gives "Jan" and
    // "Kowalski Nowak". Without a blank the whole text is the forename.
    const qsizetype blank = name.indexOf(' ');
    D.Forename = blank < 0 ? name : name.left(blank);
    D.Surname = blank < 0 ? QByteArray() : name.mid(blank + 1);
    D.IdentifierNumber = value("ServiceManIDNumber");
    D.TaxPayerID = value("ServiceTaxPayerID");
    // "05-03-2024" splits into day, month and year and becomes QDate(2024, 3, 5). A part that is
    // no number converts to 0, which makes the date invalid.
    const QList<QByteArray> parts = value("ServiceManIDDateOfIssue").split('-');
    QDate date;
    if (parts.size() >= 3)
        date = QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    D.IdentifierDate = date.isValid() ? EncodeDateTime(date, QTime(0, 0)) : 0;
    return true;
}

// With 240 pixels, 77 modules give 240 / 77 = 3 and 81 modules give 2. A module count of zero or
// less returns 1 without dividing.
int QRModuleSize(int Width, int Modules)
{
    // At least one pixel: a picture narrower than the code would otherwise draw nothing.
    return Modules > 0 ? std::max(1, std::min(3, Width / Modules)) : 1;
}

QImage RenderQRCode(const QByteArray &Payload, const std::function<int(int Modules)> &ModuleSize)
{
    if (Payload.isEmpty())
        return {};
    // Version 0 lets the library choose the symbol size, and the last argument keeps upper and
    // lower case apart. The payload is passed as a C string, so it ends at its first zero byte.
    // The smart pointer releases the symbol on every return.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(Payload.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    constexpr int quiet = 4;
    // The quiet zone lies on both sides: a symbol 21 modules wide counts as 29.
    const int modules = code->width + 2 * quiet;
    // The size can be asked for only now, because the symbol's width is known only after encoding.
    const int size = ModuleSize ? std::max(1, ModuleSize(modules)) : 1;
    QImage image(modules * size, modules * size, QImage::Format_Mono);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    // Index 0 is black, so the picture starts all black and the loop paints only the light modules
    // and the quiet zone white.
    image.fill(0);
    for (int row = 0; row < modules; ++row)
        for (int col = 0; col < modules; ++col) {
            const int r = row - quiet, c = col - quiet;
            // In the quiet zone r or c is negative or beyond the symbol; this test has to come
            // before the read of data, or the index would be wrong.
            const bool inside = r >= 0 && c >= 0 && r < code->width && c < code->width;
            // Only the lowest bit of each byte tells dark from light; the other bits describe the
            // kind of module.
            if (inside && (code->data[r * code->width + c] & 1))
                continue;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    image.setPixel(col * size + x, row * size + y, 1);
        }
    return image;
}

} // namespace console

// ---- the dialog ----

TQRCodeForm::TQRCodeForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"QRCodeForm"_s);
    setWindowTitle(u"Kod QR"_s);
    // The code with its buttons and the payload on the left, the data on the right: the dialog fits an
    // 800x600 screen.
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    columns->addLayout(left);
    layout->addLayout(columns, 1);

    auto *codePanel = new QWidget(this);
    codePanel->setObjectName(u"QRCodePanel"_s);
    auto *codeLayout = new QHBoxLayout(codePanel);
    QRCodeImage = new QLabel(codePanel);
    QRCodeImage->setObjectName(u"QRCodeImage"_s);
    // Generate passes this width to QRModuleSize, so changing it also changes the module size of
    // the picture that is saved and printed.
    QRCodeImage->setFixedSize(240, 240);
    QRCodeImage->setAlignment(Qt::AlignCenter);
    QRCodeImage->setAccessibleName(u"Kod QR"_s);
    codeLayout->addWidget(QRCodeImage);
    auto *codeButtons = new QVBoxLayout;
    auto button = [&](const QString &Name, const QString &Caption) {
        auto *b = new QPushButton(Caption, codePanel);
        b->setObjectName(Name);
        codeButtons->addWidget(b);
        return b;
    };
    GenerateButton = button(u"Generate"_s, u"Generuj"_s);
    SaveQRCodeBitmap = button(u"SaveQRCodeBitmap"_s, u"Zapisz..."_s);
    PrintButton = button(u"Print"_s, u"Drukuj..."_s);
    codeButtons->addStretch(1);
    codeLayout->addLayout(codeButtons);
    left->addWidget(codePanel);

    auto *jsonPanel = new QWidget(this);
    jsonPanel->setObjectName(u"JSONPanel"_s);
    TFormBuilder json(jsonPanel, new QVBoxLayout(jsonPanel));
    QRCodeJSON = json.Edit(u"QRCodeJSON"_s, u"Dane do wygenerowania kodu QR / odczytane z kodu QR"_s);
    ParseButton = json.Button(u"Parse"_s, u"Analizuj"_s);
    left->addWidget(jsonPanel);
    left->addStretch(1);

    auto *dataPanel = new QWidget(this);
    dataPanel->setObjectName(u"DataPanel"_s);
    auto *dataLayout = new QVBoxLayout(dataPanel);
    TFormBuilder data(dataPanel, dataLayout);
    ServicePointTaxPayerID = data.Edit(u"ServicePointTaxPayerID"_s, u"NIP serwisu"_s, u"123-456-78-90"_s);
    ServicemanName = data.Edit(u"ServicemanName"_s, u"Imię i nazwisko serwisanta"_s, u"Jan"_s);
    ServicemanSurname = data.Edit(u"ServicemanSurname"_s, {}, u"Kowalski"_s);
    ServicemanIdentifierNumber =
        data.Edit(u"ServicemanIdentifierNumber"_s, u"Nr i data identyfikatora"_s, u"JXQ\\975"_s);
    ServicemanIdentifierDate =
        data.DateSelector(u"ServicemanIdentifierDate"_s, u"Data identyfikatora"_s, dtDate);
    auto *editorLabel = data.Label(u"RTFEditorLabel"_s, u"Nazwa i adres firmy serwisującej"_s);
    RTFEditor = new TRTFEditorFrame(dataPanel);
    RTFEditor->setObjectName(u"RTFEditor"_s);
    editorLabel->setBuddy(RTFEditor->RTF);
    dataLayout->addWidget(RTFEditor, 1);
    columns->addWidget(dataPanel, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->setObjectName(u"BottomPanel"_s);
    QPushButton *ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"OKButton"_s);
    QPushButton *cancel = buttons->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"CancelButton"_s);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(GenerateButton, &QPushButton::clicked, this, [this] { Generate(); });
    connect(ParseButton, &QPushButton::clicked, this, [this] { Parse(); });
    connect(SaveQRCodeBitmap, &QPushButton::clicked, this, [this] { Save(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });
    // textChanged also fires when the program sets the text, unlike textEdited, so code that fills
    // this edit has to allow for JSONChanged.
    connect(QRCodeJSON, &QLineEdit::textChanged, this, [this] { JSONChanged(); });
    connect(ServicemanIdentifierNumber, &QLineEdit::textChanged, this, [this] {
        CheckEditChars(ServicemanIdentifierNumber, false, u"ABCDEFGHIJKLŁMNOPQRSTUVWXYZ0123456789-/"_s,
                       ErrorColor, true, true);
    });
    connect(ServicePointTaxPayerID, &QLineEdit::textChanged, this,
            [this] { CheckNIPEdit(ServicePointTaxPayerID, ErrorColor, true); });
    QSize size(760, 480);
    // On a free 800 x 600 screen the limit is 760 x 570, so the full 760 x 480 is used; a smaller
    // screen shrinks the dialog.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
}

TServiceData TQRCodeForm::Data() const
{
    TServiceData d;
    d.RTFText = RTFEditor->GetRTFText();
    d.Forename = ToBytes(ServicemanName->text());
    d.Surname = ToBytes(ServicemanSurname->text());
    d.IdentifierNumber = ToBytes(ServicemanIdentifierNumber->text());
    d.IdentifierDate = ServicemanIdentifierDate->DateTime();
    d.TaxPayerID = ToBytes(ServicePointTaxPayerID->text());
    return d;
}

void TQRCodeForm::SetData(const TServiceData &D)
{
    RTFEditor->SetRTFText(D.RTFText);
    // These two edits have check handlers on textChanged; the blockers keep the checks from
    // running while the values are filled in, until the function returns.
    const QSignalBlocker nip(ServicePointTaxPayerID), id(ServicemanIdentifierNumber);
    ServicemanName->setText(FromBytes(D.Forename));
    ServicemanSurname->setText(FromBytes(D.Surname));
    ServicemanIdentifierNumber->setText(FromBytes(D.IdentifierNumber));
    ServicemanIdentifierDate->SetDateTime(D.IdentifierDate);
    ServicePointTaxPayerID->setText(FromBytes(D.TaxPayerID));
}

void TQRCodeForm::Generate()
{
    {
        // Without the blocker the finished payload, which ends in "}}", would set off JSONChanged,
        // and that would parse it and clear the edit.
        const QSignalBlocker block(QRCodeJSON);
        QRCodeJSON->setText(QString::fromLatin1(QRCodePayload(Data())));
    }
    if (!QRCodeJSON->text().isEmpty()) {
        const int width = QRCodeImage->width();
        FPicture = RenderQRCode(QRCodeJSON->text().toLatin1(),
                                [width](int Modules) { return QRModuleSize(width, Modules); });
        QRCodeImage->setPixmap(QPixmap::fromImage(FPicture));
    }
    // Focus goes back to the payload edit so that the next scan is typed there.
    QRCodeJSON->setFocus();
}

void TQRCodeForm::Parse()
{
    // A text without the prefix leaves the edits as they are, because SetData runs only after a
    // successful parse.
    TServiceData d = Data();
    if (ParseQRCodePayload(ToBytes(QRCodeJSON->text()), d))
        SetData(d);
    QRCodeJSON->setFocus();
}

void TQRCodeForm::JSONChanged()
{
    // A scanner types the payload into the edit: once it is whole, the dialog takes it and is ready for the
    // next one.
    if (FScanning || !QRCodeJSON->text().contains(u"}}"_s))
        return;
    // While this is set, further changes of the edit return at the top of the handler.
    FScanning = true;
    Parse();
    // The picture is rebuilt from the edits, not from the scanned text. A text with "}}" but
    // without the prefix therefore draws the current data again and is cleared as well.
    Generate();
    QRCodeJSON->clear();
    FScanning = false;
}

void TQRCodeForm::Save()
{
    const QString file = ChooseFile(
        {TFileDialogKind::Save, TranslateText(rstrQRCodeSaveTitle), u"Bitmaps (*.bmp)"_s, u"bmp"_s, {}});
    // With no file name or no picture nothing is written and no error is raised; only a failed
    // write throws, and then the focus is not moved.
    if (!file.isEmpty() && !FPicture.isNull() && !SaveBitmapToFile(FPicture, file))
        throw Exception(QStringLiteral("Nie można zapisać pliku %1.").arg(file));
    QRCodeJSON->setFocus();
}

void TQRCodeForm::Print()
{
    if (FPicture.isNull())
        return;
    QString text;
    if (!AskPrintSize(this, text))
        return;
    bool ok = false;
    // Whole millimetres only: " 30 " is accepted after trimming, while "30.5" does not convert and
    // ends the print without a message.
    const int millimetres = text.trimmed().toInt(&ok);
    if (!ok || millimetres <= 0)
        return;
    // The printer of this print only: A4 in the transverse sense of paper 55, the tractor feed, portrait,
    // one-sided; the system's defaults stay as they are.
    QPrinter printer(QPrinter::HighResolution);
    // Set before ConfirmPrint, so the print dialog starts from these values and the user can still
    // change them there.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPaperSource(QPrinter::Tractor);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(u"Wydruk kodu QR"_s);
    if (!ConfirmPrint(printer, this))
        return;
    QPainter painter(&printer);
    // Printer dots per picture pixel, worked out after the dialog because the resolution belongs
    // to the printer chosen there. For 30 mm, a picture 231 pixels wide and 600 dpi it is about
    // 3.068, so the code prints 709 dots wide. The size asked for includes the quiet zone.
    const double scale = (millimetres / double(FPicture.width())) / (25.4 / printer.logicalDpiX());
    painter.drawImage(
        QRect(0, 0, int(std::lround(FPicture.width() * scale)), int(std::lround(FPicture.height() * scale))),
        FPicture);
}

bool TQRCodeForm::Execute(QString &PrinterType, QByteArray &RTFText, QByteArray &Forename,
                          QByteArray &Surname, QByteArray &IdentifierNumber, double &IdentifierDate,
                          QByteArray &TaxPayerID, QWidget *Parent)
{
    TQRCodeForm form(Parent);
    // A type that is not in the list gives index -1, which leaves the box without a selection.
    form.RTFEditor->PrinterType->setCurrentIndex(form.RTFEditor->PrinterType->findText(PrinterType));
    TServiceData d;
    d.RTFText = RTFText;
    d.Forename = Forename;
    d.Surname = Surname;
    d.IdentifierNumber = IdentifierNumber;
    d.IdentifierDate = IdentifierDate;
    d.TaxPayerID = TaxPayerID;
    form.SetData(d);
    form.Generate();
    // Empties the edit for a scan; the picture just drawn stays, since an empty text does nothing
    // in JSONChanged.
    form.QRCodeJSON->clear();
    form.QRCodeJSON->setFocus();
    if (OnShow)
        OnShow(form);
    // The reference parameters are written only below this point, so a cancelled dialog leaves the
    // caller's values unchanged.
    if (form.exec() != QDialog::Accepted)
        return false;
    const TServiceData out = form.Data();
    PrinterType = form.RTFEditor->PrinterType->currentText();
    RTFText = out.RTFText;
    Forename = out.Forename;
    Surname = out.Surname;
    IdentifierNumber = out.IdentifierNumber;
    IdentifierDate = out.IdentifierDate;
    TaxPayerID = out.TaxPayerID;
    return true;
}
