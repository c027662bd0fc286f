/*
 * Builds the packet that opens an invoice and keeps the form's data in ini files. The packet is
 * made by a free function working on a frame state, and the frame description's Build merely calls
 * it. The frame class adds what a description cannot express: restarting the item numbering of two
 * other frames and handling the Save and Load buttons. Both file operations share one section name
 * and one key list, so what is written can be read back.
 */
#include "FrameInvoiceOpen.h"

#include "Common.IniFile.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FrameRTFEditor.h"

using namespace console;

QString rstrInvoiceOpenSaveFailed = QStringLiteral("Zapis danych rozpoczęcia faktury nie powiódł się...");
QString rstrInvoiceOpenLoadFailed = QStringLiteral("Odczyt danych rozpoczęcia faktury nie powiódł się...");

namespace {

const QString Section = QStringLiteral("InvoiceOpen");
const QString FileFilter = QStringLiteral("Pliki danych rozpoczęcia faktury (*.ibg);;Wszystkie pliki (*.*)");

} // namespace

const FrameSpec TInvoiceOpenFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TInvoiceOpenFrame";
    s.Title = QStringLiteral("Początek faktury");
    s.Columns = 2;
    s.Form = {
        Combo("InvoiceType", "Typ faktury",
              {"Faktura VAT (offline)", "Faktura VAT (online)", "Apteczna faktura VAT (offline)",
               "Apteczna faktura VAT (online)"}),
        Edit("Number", "Numer"),
        Memo("AdditionalLines", "Linie danych adresowych nabywcy"),
        CheckBox("AddMargin", "Margines"),
        CheckBox("AddPlaceForSigns", "Miejsce na podpisy"),
        Edit("AdditionalCopyCount", "Ilość dodatkowych kopii", "1"),
        Edit("Buyer", "Nabywca"),
        InColumn(Edit("NIP", "NIP"), 1),
        InColumn(CheckBox("UsePaymentDate", "Termin płatności"), 1),
        InColumn(DateLine("PaymentDate", "Data płatności", dtDate), 1),
        InColumn(Edit("PaymentType", "Forma płatności"), 1),
        InColumn(Edit("Customer", "Odbiorca"), 1),
        InColumn(Edit("Seller", "Wystawiajacy"), 1),
        InColumn(Combo("Description", "Opis", {"Brak", "Oryginal", "Oryginal i kopia"}), 1),
        InColumn(Edit("SystemNumber", "Nr systemowy"), 1),
        InColumn(Combo("FormType", "Typ formatki",
                       {"0. Wydruk na SLIPIE - długi", "1. Wydruk na SLIPIE - krótki",
                        "2. Wydruk na rolce kasowej", "3. Wydruk na rolce kasowej - skrócony"}),
                 1),
        InColumn(CheckBox("PLInNIP", "NIP sprzedawcy ma być poprzedzony literami PL"), 1),
        InColumn(Button("Save", "Zapisz...", "Zapisz dane rozpoczęcia faktury do pliku..."), 1),
        InColumn(Button("Load", "Odczytaj...", "Odczytaj dane rozpoczęcia faktury z pliku..."), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The constructor's payment date: two weeks from today.
        if (Changed.isEmpty())
            S["PaymentDate"].Date = EncodeDateTime(QDate::currentDate().addDays(14), QTime());
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) { return TPackets{InvoiceOpenPacket(S, C)}; };
    return s;
}();

QByteArray InvoiceOpenPacket(TFrameState &S, const TBuildContext &C)
{
    // This is a reference into the frame's state, so an empty memo really receives three blank
    // lines there, not just in the packet.
    QList<QByteArray> &lines = S["AdditionalLines"].Lines;
    if (lines.isEmpty())
        lines = {QByteArray(), QByteArray(), QByteArray()};
    // At most eight lines are sent. The same n is announced as a parameter and bounds the loop
    // below, so ten typed lines give a count of 8 and the first eight lines.
    const int n = std::min<int>(int(lines.size()), 8);
    const int type = S.Index("InvoiceType");
    TPacketWriter w(C);
    // The combo index carries two choices. Even entries are offline and send 1 here, odd ones send
    // 0; entries from 2 up are the pharmacy kinds and send 2 two parameters later, the others 1.
    // Index 3, pharmacy online, thus gives 0 and 2. The place for signatures is inverted as well:
    // checked sends 0.
    w.Param(type == 0 || type == 2 ? "1" : "0")
        .Param(n)
        .Param(type >= 2 ? "2" : "1")
        .Param(S.Index("Description"))
        .Param(S.Checked("AddMargin") ? "1" : "0")
        .Param(S.Index("FormType"))
        .Param(S.Text("AdditionalCopyCount"))
        .Param("0")
        .Param("0")
        .Param(S.Checked("AddPlaceForSigns") ? "0" : "1")
        .Param(S.Checked("PLInNIP") ? "1" : "0")
        .Command("$h")
        .Text(S.Text("Number"));
    for (int i = 0; i < n; ++i)
        w.Text(lines[i]);
    w.Text(S.Text("NIP"));
    // Without a payment date the field is passed empty rather than skipped, because the fields
    // after it are told apart only by position.
    w.RawText(S.Checked("UsePaymentDate") ? SelectedMomentText(S, "PaymentDate", QStringLiteral("dd-MM-yyyy"))
                                          : QByteArray());
    // Buyer closes the packet, although the form shows it in the first column.
    for (const char *name : {"PaymentType", "Customer", "Seller", "SystemNumber", "Buyer"})
        w.Text(S.Text(QLatin1String(name)));
    return w.Packet();
}

// These are the form's control names and serve both saving and loading. A control added to the
// form is not stored until it is listed here, and a renamed one no longer matches the key in files
// already written. The two buttons hold no data and are left out.
const QStringList &InvoiceOpenFileKeys()
{
    static const QStringList keys{"AdditionalLines",
                                  "InvoiceType",
                                  "Number",
                                  "AddMargin",
                                  "AddPlaceForSigns",
                                  "AdditionalCopyCount",
                                  "Buyer",
                                  "NIP",
                                  "PaymentType",
                                  "Customer",
                                  "Seller",
                                  "Description",
                                  "SystemNumber",
                                  "FormType",
                                  "PLInNIP",
                                  "PaymentDate",
                                  "UsePaymentDate"};
    return keys;
}

TInvoiceOpenFrame::TInvoiceOpenFrame(QWidget *Parent) : TSpecSendFrame(TInvoiceOpenFrameSpec, Parent) {}

// The numbering restarts as soon as the packet is built, without waiting for the device's reply. A
// frame pointer that is null, or a frame without line numbering, makes the dynamic_cast return
// null and is passed over.
void TInvoiceOpenFrame::BuildPackets(TPackets &Packets)
{
    TSpecSendFrame::BuildPackets(Packets);
    // The next item lines of either line frame are numbered from 1.
    for (TBasicFrame *frame : {FReceiptLines, FPharmacyLines})
        if (auto *numbered = dynamic_cast<ILineNumbered *>(frame))
            numbered->SetLineNumber(1);
}

// Only the pointers are stored here, and BuildPackets uses them later. Frames destroyed earlier
// must first be replaced, for instance by null.
void TInvoiceOpenFrame::SetLineFrames(TBasicFrame *ReceiptLines, TBasicFrame *PharmacyLines)
{
    FReceiptLines = ReceiptLines;
    FPharmacyLines = PharmacyLines;
}

bool TInvoiceOpenFrame::SaveToFile(const QString &FileName)
{
    // The section is not erased: keys of other programs stay.
    return WithIniFile(FileName, rstrInvoiceOpenSaveFailed, [this](TIniFile &Ini) {
        WriteControlsToIni(Ini, Section, *this, InvoiceOpenFileKeys());
    });
}

// Uses the same section and keys as SaveToFile; the message passed along is the one for a failed
// read.
bool TInvoiceOpenFrame::LoadFromFile(const QString &FileName)
{
    return WithIniFile(FileName, rstrInvoiceOpenLoadFailed, [this](TIniFile &Ini) {
        ReadControlsFromIni(Ini, Section, *this, InvoiceOpenFileKeys());
    });
}

// The names compared are those given to the form's buttons. An empty file name means that no file
// was chosen, so nothing happens. Other buttons must reach the base class, or their handling there
// would be lost.
void TInvoiceOpenFrame::ButtonClicked(const QString &Name)
{
    if (Name == QLatin1String("Save")) {
        const QString file = ChooseFile({TFileDialogKind::Save,
                                         QStringLiteral("Do jakiego pliku zapisać dane rozpoczęcia faktury?"),
                                         FileFilter, QStringLiteral("ibg"), QString()});
        if (!file.isEmpty())
            SaveToFile(file);
    } else if (Name == QLatin1String("Load")) {
        const QString file = ChooseFile({TFileDialogKind::Open,
                                         QStringLiteral("Z jakiego pliku odczytać dane rozpoczęcia faktury?"),
                                         FileFilter, QStringLiteral("ibg"), QString()});
        if (!file.isEmpty())
            LoadFromFile(file);
    } else {
        TSpecSendFrame::ButtonClicked(Name);
    }
}
