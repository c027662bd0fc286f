/*
 * Describes the form as a FrameSpec and turns its state into a single packet, with a frame class
 * that adds storage in ini files. React and Build work on a TFrameState, and InvoiceOptionsPacket
 * reads the same state without needing a frame. The index of "Protocol" steers both sides: it
 * enables controls in React and adds a parameter and two texts to the packet. WriteKeys and
 * ReadKeys hold the shared storage order, with the embedded editor between two key lists; the
 * public save and load methods differ in section name and in whether the protocol's enabling is
 * applied.
 */
#include "FrameInvoiceOptions.h"

#include "Common.IniFile.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FrameRTFEditor.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFormLayout>
#include <QTabWidget>

using namespace console;

QString rstrInvoiceOptionsSaveFailed = QStringLiteral("Zapis opcji faktury nie powiódł się...");
QString rstrInvoiceOptionsLoadFailed = QStringLiteral("Odczyt opcji faktury nie powiódł się...");

namespace {

// Used by SaveToFile and LoadFromFile; SaveToIni and LoadFromIni take the section from
// objectName() instead.
const QString FileSection = QStringLiteral("InvoiceOptions");
const QString FileFilter = QStringLiteral("Pliki opcji faktury (*.iop);;Wszystkie pliki (*.*)");

// The keys before the editor's own and after them, in the files' order.
const QStringList KeysBeforeEditor{"Protocol",
                                   "IdentifierType",
                                   "AdditionalCopyCount",
                                   "BuyerOptions",
                                   "PurchaserLabelOptions",
                                   "SellerOptions",
                                   "PaymentForm",
                                   "Customer",
                                   "Seller",
                                   "Paid",
                                   "SystemNumber",
                                   "PrintingOptions"};
// "Buyer" is a control of the 2017 protocol, yet it is stored under either protocol, as these
// lists do not depend on it.
const QStringList KeysAfterEditor{"Buyer", "SaleDate", "PaymentDate", "PaymentDateAndForm"};

// The offset counts calendar days, so months roll over: Today(14) on 20 January gives 3 February.
// The default QTime is a null time, so no time of day is passed on.
double Today(int AddDays)
{
    return EncodeDateTime(QDate::currentDate().addDays(AddDays), QTime());
}

// The printing flags of items From..To of the check list, item From the lowest bit.
int Flags(const TControlState &List, int From, int To)
{
    // With From 6 and To 13, checked items 6 and 9 set bits 0 and 3, which gives 1 + 8 = 9.
    int flags = 0;
    // The size test lets a list shorter than To pass; the missing items count as unchecked.
    for (int i = From; i <= To && i < List.Checks.size(); ++i)
        if (List.Checks[i])
            flags |= 1 << (i - From);
    return flags;
}

} // namespace

// The control names below are also the keys used in React, InvoiceOptionsPacket, ResetControls and
// the two key lists, so a renamed control has to be changed in all of them. Stored files carry the
// names too.
const FrameSpec TInvoiceOptionsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TInvoiceOptionsFrame";
    s.Title = QStringLiteral("Opcje faktury");
    s.Form = {
        Combo("Protocol", "Wersja protokołu", {"Standardowa", "2017"}, 1),
        Page("GeneralPage", "Opcje ogólne"),
        Edit("Buyer", "Nabywca", "Hurtownia Nabywca Sp. z o.o."),
        Combo("IdentifierType", "Typ identyfikatora kupującego", {"NIP", "REGON", "PESEL"}),
        Edit("AdditionalCopyCount", "Ilość dodatkowych egzemplarzy", "1"),
        Combo("BuyerOptions", "Drukowane dane kupującego:",
              {"Tylko blok informacyjny", "Nazwa kupującego oraz blok informacyjny",
               "Brak informacji o kupującym"},
              1),
        Combo("PurchaserLabelOptions", "",
              {"Wydruk etykiety „Nabywca”", "Wydruk etykiety „Odbiorca” (zamiast „Nabywca”)"}),
        Combo("SellerOptions", "Drukowane dane sprzedającego",
              {"Tylko blok informacyjny", "Nazwa sprzedającego oraz blok informacyjny",
               "Brak informacji o sprzedającym"},
              1),
        DateLine("SaleDate", "Data sprzedaży", dtDate),
        CheckBox("PaymentDateAndForm", "Termin i forma płatności", true),
        DateLine("PaymentDate", "Data płatności", dtDate),
        Edit("PaymentForm", "Forma płatności", "Przelew"),
        Edit("Customer", "Obiorca", "Jan Kowalski"),
        Edit("Seller", "Wystawiający", "Anna Nowak"),
        Edit("Paid", "Zapłacono"),
        Edit("SystemNumber", "Nr systemowy", "1500/100/900"),
        Page("PrintingPage", "Opcje wydruku"),
        CheckList("PrintingOptions", "",
                  {"Pomiń opis słowny kwoty do zapłaty,", "Pomiń blok kwot brutto w rozliczeniu podatku,",
                   "Pogrubiona etykieta „Nabywca”,", "Pogrubiona etykieta „Sprzedawca”,",
                   "Pogrubiony nr NIP nabywcy,", "Pogrubiony nr NIP sprzedawcy",
                   "Drukuj etykietę „opis/symbol” w nagłówku faktury przed pozycjami faktury",
                   "Drukuj numer pozycji w pozycji faktury,",
                   "Etykieta „Suma” przed blokiem rozliczenia podatków,",
                   "Drukuj ilości groszy w postaci słownej,",
                   "Nie drukuj daty sprzedaży, jeżeli jest taka sama jak data wystawienia faktury",
                   "Nie drukuj danych sprzedawcy w nagłówku", "Nie drukuj opisów do pozycji",
                   "Włączona obsługa płatności",
                   "Nie drukuj danych odbiorcy (nie obejmuje pola z nr nip (regon, pesel)",
                   "Drukuj napis „Zapłacono gotówką”", "Pomiń etykietę „Sprzedawca”",
                   "Pomiń etykietę „ORYGINAŁ” ", "Etykieta \"FAKTURA VAT\""}),
        Page("AdditionalInfoPage", "Dodatkowe informacje"),
        Label("AdditionalInfoPlace", ""),
        EndPages(),
        Button("Load", "Odczytaj...", "Odczytaj opcje faktury z pliku..."),
        Button("Save", "Zapisz...", "Zapisz opcje faktury do pliku..."),
    };
    // The editor's text lives under this name, which the frame's constructor passes to its base
    // and Build looks up again.
    s.Texts = {{"AdditionalInfoFrame", QByteArray()}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            // The constructor's dates: sale today, payment in two weeks.
            S["SaleDate"].Date = Today(0);
            S["PaymentDate"].Date = Today(14);
        }
        // Index 1 is the "2017" entry of the combo.
        if (Changed == QLatin1String("Protocol")) {
            const bool p = S.Index("Protocol") == 1;
            // These two controls stay visible under both protocols and are merely disabled under
            // the standard one, while the additional information page below disappears as a whole.
            for (const char *name : {"PurchaserLabelOptions", "Buyer"}) {
                S[QLatin1String(name)].Visible = true;
                S.Enable(QLatin1String(name), p);
            }
            S["AdditionalInfoPage"].Visible = p;
            S["AdditionalInfoPage"].Enabled = p;
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{InvoiceOptionsPacket(S, S.Texts.value("AdditionalInfoFrame"), C)};
    };
    return s;
}();

// Parameters come before the command and texts after it, and the order of the calls is the order
// of the packet's fields. Both 2017 additions stand at the end of their group, so the fields in
// front of them keep the same positions under either protocol.
QByteArray InvoiceOptionsPacket(const TFrameState &S, const QByteArray &AdditionalInfo,
                                const TBuildContext &C)
{
    const bool p2017 = S.Index("Protocol") == 1;
    const TControlState &list = S["PrintingOptions"];
    TPacketWriter w(C);
    // "Paid" is used twice: here as a 0 or 1 flag telling whether the text is filled in, and after
    // the command as the text itself. The sale date is one text with semicolons inside, for
    // example 24;03;05 for 5 March 2024. The 19 printing options are split into groups of 6, 8 and
    // 5 items, each starting again at bit 0; items 14 and 18 checked give 1 + 16 = 17 in the last
    // group. Inserting an option in the middle of the check list would shift the meaning of the
    // bits after it.
    w.Param(S.Text("AdditionalCopyCount"))
        .Param(S.Index("BuyerOptions"))
        .Param(S.Index("SellerOptions"))
        .Param(S.Text("Paid").isEmpty() ? "0" : "1")
        .Param(SelectedMomentText(S, "SaleDate", QStringLiteral("yy;MM;dd")))
        .Param(Flags(list, 0, 5))
        .Param(Flags(list, 6, 13))
        .Param(S.Index("IdentifierType"))
        .Param(Flags(list, 14, 18));
    if (p2017)
        w.Param(S.Index("PurchaserLabelOptions"));
    w.Command("@c");
    // An unchecked box passes an empty text instead of skipping the call, so the payment date
    // keeps its turn before the other texts.
    w.RawText(S.Checked("PaymentDateAndForm")
                  ? SelectedMomentText(S, "PaymentDate", QStringLiteral("yyyy-MM-dd"))
                  : QByteArray());
    for (const char *name : {"PaymentForm", "Customer", "Seller", "Paid", "SystemNumber"})
        w.Text(S.Text(QLatin1String(name)));
    if (p2017)
        w.Text(AdditionalInfo).Text(S.Text("Buyer"));
    return w.Packet();
}

// The base builds the controls and the editor first, so Editor() can be stored in the public
// pointer here; the pointer is a second name for the base's editor.
TInvoiceOptionsFrame::TInvoiceOptionsFrame(QWidget *Parent)
    : TSpecSendFrameWithEditor(TInvoiceOptionsFrameSpec, QStringLiteral("AdditionalInfoPlace"),
                               QStringLiteral("AdditionalInfoFrame"), Parent),
      AdditionalInfoFrame(Editor())
{
    // The file buttons stand in a row below the pages.
    auto *row = new QHBoxLayout;
    // The spec put both buttons into a form layout, so they have to be taken out before they can
    // join the new row. The order of the names is the order on screen.
    for (const char *name : {"Load", "Save"}) {
        QWidget *button = Control(QLatin1String(name));
        for (QFormLayout *form : findChildren<QFormLayout *>())
            if (form->indexOf(button) >= 0) {
                // takeRow removes the row without deleting its widgets and leaves the two layout
                // items to the caller. Deleting the items frees just the wrappers; the button
                // itself lives on and is added to the row below.
                const QFormLayout::TakeRowResult taken = form->takeRow(button);
                delete taken.labelItem;
                delete taken.fieldItem;
                // The button can sit in one form only, and its row is gone now, so the search
                // ends.
                break;
            }
        row->addWidget(button);
    }
    row->addStretch(1);
    // Inserting at the index after the pages places the row directly below them.
    Content->insertLayout(Content->indexOf(Pages()) + 1, row);
}

// The base handles the link first; then the form returns to its first page.
void TInvoiceOptionsFrame::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendFrameWithEditor::SetCommunicationObject(Link);
    Pages()->setCurrentIndex(0);
}

// Section applies to the two control lists; the editor is given the file alone. ReadKeys goes
// through the same sequence, so a new key belongs in one of the shared lists.
void TInvoiceOptionsFrame::WriteKeys(TIniFile &Ini, const QString &Section)
{
    WriteControlsToIni(Ini, Section, *this, KeysBeforeEditor);
    AdditionalInfoFrame->SaveToIni(Ini);
    WriteControlsToIni(Ini, Section, *this, KeysAfterEditor);
}

void TInvoiceOptionsFrame::ReadKeys(TIniFile &Ini, const QString &Section, bool ApplyProtocol)
{
    // The protocol is read ahead of the rest so that React sees the loaded index when it sets the
    // enabling.
    ReadControlsFromIni(Ini, Section, *this, {KeysBeforeEditor.front()});
    if (ApplyProtocol)
        React(QStringLiteral("Protocol"));
    // mid(1) leaves out "Protocol", which has been read above.
    ReadControlsFromIni(Ini, Section, *this, KeysBeforeEditor.mid(1));
    AdditionalInfoFrame->LoadFromIni(Ini);
    ReadControlsFromIni(Ini, Section, *this, KeysAfterEditor);
}

void TInvoiceOptionsFrame::SaveToIni(TIniFile &Ini)
{
    // Without this, keys from an earlier save that are no longer written would stay in the
    // section.
    Ini.EraseSection(objectName());
    WriteKeys(Ini, objectName());
}

void TInvoiceOptionsFrame::LoadFromIni(TIniFile &Ini)
{
    ReadKeys(Ini, objectName(), false);
}

// Changes a copy of the state and applies it with one SetState. The result is a blank form, not
// the spec's initial one: the protocol goes to index 0 instead of 1, the copy count becomes empty
// instead of "1", and both dates are set to now.
void TInvoiceOptionsFrame::ResetControls()
{
    TFrameState s = State();
    for (const char *name :
         {"Protocol", "IdentifierType", "BuyerOptions", "PurchaserLabelOptions", "SellerOptions"})
        s[QLatin1String(name)].Index = 0;
    for (const char *name :
         {"AdditionalCopyCount", "PaymentForm", "Customer", "Seller", "Paid", "SystemNumber", "Buyer"})
        s[QLatin1String(name)].Text.clear();
    // The loop runs by reference and clears the checks in place, so the list keeps its length.
    for (bool &check : s["PrintingOptions"].Checks)
        check = false;
    const QDateTime now = QDateTime::currentDateTime();
    s["SaleDate"].Date = s["PaymentDate"].Date = EncodeDateTime(now.date(), now.time());
    s["PaymentDateAndForm"].Checked = false;
    SetState(s);
    // The editor is a frame of its own and is reset separately from the control state.
    AdditionalInfoFrame->ResetControls();
}

bool TInvoiceOptionsFrame::SaveToFile(const QString &FileName)
{
    return WithIniFile(FileName, rstrInvoiceOptionsSaveFailed,
                       [this](TIniFile &Ini) { WriteKeys(Ini, FileSection); });
}

bool TInvoiceOptionsFrame::LoadFromFile(const QString &FileName)
{
    return WithIniFile(FileName, rstrInvoiceOptionsLoadFailed,
                       [this](TIniFile &Ini) { ReadKeys(Ini, FileSection, true); });
}

// A cancelled dialog gives an empty name and nothing happens. Names other than the two file
// buttons go on to the base.
void TInvoiceOptionsFrame::ButtonClicked(const QString &Name)
{
    if (Name == QLatin1String("Save")) {
        const QString file =
            ChooseFile({TFileDialogKind::Save, QStringLiteral("Do jakiego pliku zapisać opcje faktury?"),
                        FileFilter, QStringLiteral("iop"), QString()});
        if (!file.isEmpty())
            SaveToFile(file);
    } else if (Name == QLatin1String("Load")) {
        const QString file =
            ChooseFile({TFileDialogKind::Open, QStringLiteral("Z jakiego pliku odczytać opcje faktury?"),
                        FileFilter, QStringLiteral("iop"), QString()});
        if (!file.isEmpty())
            LoadFromFile(file);
    } else {
        TSpecSendFrameWithEditor::ButtonClicked(Name);
    }
}
