#pragma once

// The service QR code: the service's name and address, the serviceman's name, identifier and its date of
// issue and the service's NIP carried in and out of a QR code. The payload and its reading are plain
// functions; TQRCodeForm is the modal dialog of the fiscalization frame's "Kod QR..." button.

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDateTimeSelector;
class TRTFEditorFrame;

namespace console {

struct TServiceData {
    QByteArray RTFText; // the service's name and address in the editor's line form
    QByteArray Forename, Surname, IdentifierNumber, TaxPayerID;
    double IdentifierDate = -1; // -1: not set
};

// {"QRCodeData":{"Text":"..","ServiceManName":"..","ServiceManIDNumber":"..","ServiceManIDDateOfIssue":"..",
// "ServiceTaxPayerID":".."}}: each value in the printable form of EscapeControlChars (7-bit ASCII), the date
// "dd-MM-yyyy" (empty when not set).
QByteArray QRCodePayload(const TServiceData &Data);
// The fields of a payload; false (Data untouched) without the "{"QRCodeData":{" prefix. A missing key gives
// an empty value; a date that is no valid "dd-MM-yyyy" gives day 0 (30 December 1899).
bool ParseQRCodePayload(const QByteArray &Payload, TServiceData &Data);

// The module size for a code of Modules modules (quiet zone included) in a picture Width pixels wide: the
// smaller of 3 and Width div Modules, at least 1.
int QRModuleSize(int Width, int Modules);
// The code of Payload (level L, 8-bit mode) with a quiet zone of 4 modules, each module Size x Size pixels
// of a monochrome picture; a null picture for an empty payload or one the encoder refuses. ModuleSize, when
// set, is given the symbol's module count first and returns the size to draw with.
QImage RenderQRCode(const QByteArray &Payload, const std::function<int(int Modules)> &ModuleSize);

} // namespace console

extern QString rstrQRCodeSaveTitle;
extern QString rstrQRCodePrintSizeCaption;
extern QString rstrQRCodePrintSizePrompt;

class QPrinter;

class TQRCodeForm : public QDialog {
    Q_OBJECT
public:
    explicit TQRCodeForm(QWidget *Parent = nullptr);

    QLabel *QRCodeImage;
    QPushButton *SaveQRCodeBitmap, *GenerateButton, *PrintButton, *ParseButton;
    QLineEdit *QRCodeJSON;
    QLineEdit *ServicePointTaxPayerID, *ServicemanName, *ServicemanSurname, *ServicemanIdentifierNumber;
    TDateTimeSelector *ServicemanIdentifierDate;
    TRTFEditorFrame *RTFEditor;

    console::TServiceData Data() const;
    void SetData(const console::TServiceData &Data);
    void Generate();
    void Parse();
    void Save();
    void Print();
    const QImage &Picture() const { return FPicture; }

    // Fills the dialog, shows it modally and on OK hands the values back (true); otherwise they stay.
    static bool Execute(QString &PrinterType, QByteArray &RTFText, QByteArray &Forename, QByteArray &Surname,
                        QByteArray &IdentifierNumber, double &IdentifierDate, QByteArray &TaxPayerID,
                        QWidget *Parent = nullptr);
    // The dialog Execute shows, before it is shown (tests and the real-display check drive it).
    static std::function<void(TQRCodeForm &)> OnShow;
    // The print's two questions, which tests replace: the code's size in millimetres as typed (false:
    // cancelled), and the print dialog for the printer as it was set up (false: cancelled).
    static std::function<bool(QWidget *Parent, QString &Size)> AskPrintSize;
    static std::function<bool(QPrinter &Printer, QWidget *Parent)> ConfirmPrint;

private:
    void JSONChanged();
    QImage FPicture;
    bool FScanning = false;
};
