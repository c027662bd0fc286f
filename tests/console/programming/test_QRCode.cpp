// The service QR code: the payload and its reading as plain functions, the drawing (quiet zone, module size
// by the picture's width), and the dialog: a scanned payload fills it, the picture is saved as a bitmap.
#include "Common.Conversions.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FormQRCode.h"
#include "FrameRTFEditor.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Turns a UTF-8 literal into the single-byte text the service data hold. The fixed payload below
// depends on it: "ł" reaches QRCodePayload as the one byte B3, not as its two UTF-8 bytes.
QByteArray W(const char *Utf8)
{
    return TConverter::StrToAnsi(QString::fromUtf8(Utf8));
}

TServiceData Sample()
{
    // The escape characters, the line feed and the Polish letters make the round trip pass through
    // the tag escaping. A hex escape takes in all hex digits that follow it, so the text after
    // "\x1b" must not begin with a digit or a letter from a to f.
    TServiceData d;
    d.RTFText = W("\x1b+Serwis Żuraw\n\x1b|ul. Długa 1");
    d.Forename = W("Łucja");
    d.Surname = "Kowalska";
    d.IdentifierNumber = W("JXŁ/975");
    d.IdentifierDate = EncodeDateTime(QDate(2024, 3, 5), QTime(0, 0));
    d.TaxPayerID = "123-456-78-90";
    return d;
}

// Compares field by field, so a field added to TServiceData goes unchecked in the round trips
// until it is added here as well. The dates are compared exactly, which works because the tests
// use whole days at midnight.
bool Same(const TServiceData &A, const TServiceData &B)
{
    return A.RTFText == B.RTFText && A.Forename == B.Forename && A.Surname == B.Surname &&
           A.IdentifierNumber == B.IdentifierNumber && A.IdentifierDate == B.IdentifierDate &&
           A.TaxPayerID == B.TaxPayerID;
}

TEST(QRCodePayload, FixedPayloadAndRoundTrip)
{
    TServiceData d;
    d.RTFText = W("Serwis\nul. Długa 1");
    d.Forename = "Jan";
    d.Surname = "Kowalski";
    d.IdentifierNumber = "JXQ/975";
    d.IdentifierDate = EncodeDateTime(QDate(2024, 3, 5), QTime(0, 0));
    d.TaxPayerID = "123-456-78-90";
    // The exact text pins down the format: the line feed becomes "<LF>", "ł" becomes "<#$B3>", the
    // two names are joined by a blank, and 5 March 2024 is written day first as "05-03-2024".
    EXPECT_EQ(QRCodePayload(d),
              "{\"QRCodeData\":{\"Text\":\"Serwis<LF>ul. D<#$B3>uga 1\",\"ServiceManName\":\"Jan Kowalski\","
              "\"ServiceManIDNumber\":\"JXQ/975\",\"ServiceManIDDateOfIssue\":\"05-03-2024\","
              "\"ServiceTaxPayerID\":\"123-456-78-90\"}}");

    const TServiceData sample = Sample();
    const QByteArray payload = QRCodePayload(sample);
    // The cast matters where char is signed: the byte B3 would then count as -77 and pass as
    // smaller than 0x80.
    for (const char c : payload)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "7-bit text";
    TServiceData parsed;
    ASSERT_TRUE(ParseQRCodePayload(payload, parsed));
    EXPECT_TRUE(Same(parsed, sample)) << parsed.RTFText.toStdString();
    EXPECT_EQ(QRCodePayload(parsed), payload);
}

TEST(QRCodePayload, Reading)
{
    // The target starts filled, so the checks can tell a payload that was turned down, which
    // leaves the old values, from one that was read, which replaces them all, even those whose
    // keys it lacks.
    TServiceData d = Sample();
    EXPECT_FALSE(ParseQRCodePayload("{\"Other\":{\"Text\":\"x\"}}", d));
    EXPECT_TRUE(Same(d, Sample())) << "no prefix: untouched";

    ASSERT_TRUE(ParseQRCodePayload("{\"QRCodeData\":{\"ServiceManName\":\"Jan\",\"ServiceManIDDateOfIssue\":"
                                   "\"31-02-2024\"}}",
                                   d));
    EXPECT_EQ(d.Forename, "Jan");
    EXPECT_TRUE(d.Surname.isEmpty()) << "no blank: the surname emptied";
    EXPECT_EQ(d.IdentifierDate, 0) << "an impossible date gives 30 December 1899";
    EXPECT_TRUE(d.RTFText.isEmpty() && d.TaxPayerID.isEmpty()) << "missing keys give empty values";

    TServiceData empty;
    const QByteArray payload = QRCodePayload(empty);
    EXPECT_TRUE(payload.contains("\"ServiceManIDDateOfIssue\":\"\"")) << "an unset date gives an empty value";
    EXPECT_FALSE(RenderQRCode(payload, nullptr).isNull()) << "all fields empty still draws";
}

TEST(QRCodeDrawing, ModuleSizeAndQuietZone)
{
    // With 33 modules, a width of 240 has room for 7 pixels a module but gives 3, the upper limit;
    // 80 gives 2 and 40 gives 1 by whole division, and 20, where the division gives 0, is raised
    // to 1.
    EXPECT_EQ(QRModuleSize(240, 33), 3);
    EXPECT_EQ(QRModuleSize(80, 33), 2);
    EXPECT_EQ(QRModuleSize(40, 33), 1);
    EXPECT_EQ(QRModuleSize(20, 33), 1) << "never 0, which would draw nothing";

    const QByteArray payload = QRCodePayload(Sample());
    int modules = 0;
    for (int factor : {3, 2, 1}) {
        // The number of modules depends on the payload, so the callback notes it for the checks
        // below. A width of exactly factor times Modules makes QRModuleSize return the factor
        // itself. The number includes the quiet zone, as the picture is no wider than that
        // product.
        const QImage image = RenderQRCode(payload, [&](int Modules) {
            modules = Modules;
            return QRModuleSize(factor * Modules, Modules);
        });
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_Mono);
        EXPECT_EQ(image.width(), factor * modules);
        EXPECT_EQ(image.height(), image.width());
        // The quiet zone of four modules is light; the finder pattern starts dark right after it.
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelIndex(x, 4 * factor - 1), 1) << factor;
        EXPECT_EQ(image.pixelIndex(4 * factor, 4 * factor), 0);
    }
    // An empty payload gives a null picture, whereas a payload built from empty fields still has
    // its JSON frame and is drawn.
    EXPECT_TRUE(RenderQRCode({}, nullptr).isNull());
}

TEST(QRCodeForm, ScannedPayloadFillsRedrawsAndEmpties)
{
    TQRCodeForm form;
    form.show();
    form.Generate();
    const QImage before = form.Picture();
    EXPECT_FALSE(before.isNull());
    const TServiceData sample = Sample();
    // Setting the text is enough to start the reading, and it is finished when setText returns,
    // since the checks follow without running an event loop. Latin-1 loses nothing here because
    // the payload is 7-bit.
    form.QRCodeJSON->setText(QString::fromLatin1(QRCodePayload(sample)));
    EXPECT_TRUE(form.QRCodeJSON->text().isEmpty()) << "emptied for the next scan";
    EXPECT_TRUE(Same(form.Data(), sample));
    EXPECT_NE(form.Picture(), before) << "redrawn";
    // The line feed in the sample's text must arrive as a paragraph break: two lines, two blocks.
    EXPECT_EQ(form.RTFEditor->RTF->document()->blockCount(), 2);

    TScriptedFileChooser files;
    QTemporaryDir dir;
    // The answer has to be in place before the click, because the form asks for the file name
    // while the click is being handled.
    files.Answer(dir.filePath("kod.bmp"));
    form.SaveQRCodeBitmap->click();
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].DefaultExt, "bmp");
    QImage saved(dir.filePath("kod.bmp"));
    EXPECT_EQ(saved.size(), form.Picture().size());
}

TEST(QRCodeForm, ExecuteHandsTheValuesBackOnOK)
{
    // The printer type is handed over by name, and the dialog has to find it again as index 3 of
    // its list.
    QString type = TRTFEditorFrame::PrinterTypeNames()[3];
    QByteArray rtf = "Serwis", forename = "Jan", surname = "Nowak", id = "JXQ/1", nip = "123-456-78-90";
    double date = EncodeDateTime(QDate(2020, 1, 2), QTime(0, 0));
    TQRCodeForm::OnShow = [](TQRCodeForm &Form) {
        EXPECT_EQ(Form.RTFEditor->PrinterType->currentIndex(), 3);
        EXPECT_TRUE(Form.QRCodeJSON->text().isEmpty());
        Form.ServicemanSurname->setText("Kowal");
        // The call is queued, so the hook returns first and the dialog is closed from its own
        // event loop, which Execute is waiting in.
        QMetaObject::invokeMethod(&Form, &QDialog::accept, Qt::QueuedConnection);
    };
    EXPECT_TRUE(TQRCodeForm::Execute(type, rtf, forename, surname, id, date, nip));
    EXPECT_EQ(surname, "Kowal");
    EXPECT_EQ(rtf, "Serwis");
    EXPECT_EQ(type, TRTFEditorFrame::PrinterTypeNames()[3]);
    TQRCodeForm::OnShow = [](TQRCodeForm &Form) {
        Form.ServicemanSurname->setText("Inny");
        QMetaObject::invokeMethod(&Form, &QDialog::reject, Qt::QueuedConnection);
    };
    // The arguments are passed by reference and still hold the results of the first run, so the
    // typed "Inny" would show up in surname if a cancelled dialog wrote anything back.
    EXPECT_FALSE(TQRCodeForm::Execute(type, rtf, forename, surname, id, date, nip));
    EXPECT_EQ(surname, "Kowal") << "cancelled: unchanged";
    TQRCodeForm::OnShow = nullptr;
}

// "Drukuj...": the printer is set up as A4 portrait, tractor feed, one-sided, titled "Wydruk kodu QR"; the
// code comes out on one page at the typed size; a size that is no positive number, or a cancelled dialog,
// prints nothing.
TEST(QRCodeForm, PrintsOnePageAtTheTypedSize)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("qr.pdf"));
    QString size = QStringLiteral("40");
    int dialogs = 0;
    // The hook reads size by reference, so each later click is answered with whatever value the
    // test has put there last.
    TQRCodeForm::AskPrintSize = [&size](QWidget *, QString &Size) {
        Size = size;
        return true;
    };
    TQRCodeForm::ConfirmPrint = [&](QPrinter &Printer, QWidget *) {
        ++dialogs;
        EXPECT_EQ(Printer.pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(Printer.pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_EQ(Printer.duplex(), QPrinter::DuplexNone);
        EXPECT_EQ(Printer.docName(), QStringLiteral("Wydruk kodu QR"));
        // The output is sent to a file only now, after the settings made by the form have been
        // checked and before anything is drawn.
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(pdf);
        return true;
    };
    TQRCodeForm form;
    form.Generate();
    const QImage picture = form.Picture();
    ASSERT_FALSE(picture.isNull());

    for (const char *bad : {"0", "-5", "abc"}) {
        size = QLatin1String(bad);
        form.PrintButton->click();
    }
    EXPECT_EQ(dialogs, 0) << "no print dialog for a size that is no positive number";
    EXPECT_FALSE(QFile::exists(pdf));

    size = QStringLiteral("40");
    form.PrintButton->click();
    // Both hooks are static and refer to locals of this test, so they are emptied before the
    // checks below, which may leave the test early.
    TQRCodeForm::AskPrintSize = {};
    TQRCodeForm::ConfirmPrint = {};
    ASSERT_EQ(dialogs, 1);
    ASSERT_TRUE(QFile::exists(pdf));

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed; the page is not rendered";
    QProcess render;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    render.start(pdftoppm,
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("-2.png"))) << "one page";
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    // The black modules span the picture's dark share of 40 mm: at 254 dpi, 10 pixels a millimetre.
    const auto darkWidth = [](const QImage &Image) {
        int left = Image.width(), right = -1;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (qGray(Image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    // The typed 40 mm are 400 pixels and cover the quiet zone too. If, say, 33 of 41 modules were
    // dark, 400 * 33 / 41 gives about 322 pixels. The tolerance of 6 pixels is 0.6 mm.
    const double expected = 400.0 * darkWidth(picture) / picture.width();
    EXPECT_NEAR(darkWidth(page), expected, 6.0);
}

} // namespace
