/*
 * Programs the tax number or fiscalizes the device, with a packet whose form depends on the chosen
 * protocol version. The description's React keeps the fields, pages and tax office list in step,
 * while the frame adds two RTF editors, a NIP read, a QR code dialog and saved settings. The
 * editors hold their text outside the form state, so BuildPackets copies it into a state copy
 * before calling FiscalizationPackets. In the other direction, SyncTaxOfficeEditor carries a
 * chosen office's name from the state into its editor.
 */
#include "FrameFiscalization.h"

#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "ConsoleTaxOffices.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FormQRCode.h"
#include "FrameBasic.Settings.h"
#include "FrameRTFEditor.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace console;
using namespace Qt::StringLiterals;

// The %s in these texts is filled in by Format, after translation, so a translated text must keep
// it.
QString rstrFiscalizationHeaderFailed =
    u"Przed fiskalizacją należy zaprogramować prawidłowy nagłówek.\r\nSprawdzenia nagłówka zakończyło się "
    "błędem:\r\n\"%s\"."_s;
QString rstrFiscalizationChooseField = u"Przed fiskalizacją należy dokonać wyboru w polu \"%s\"."_s;
QString rstrFiscalizationFillField = u"Przed fiskalizacją należy wprowdzić dane w polu \"%s\"."_s;
// The characters CheckEditChars is given for the serviceman's identifier.
QString rstrIdentifierAllowedChars = u"ABCDEFGHIJKLŁMNOPQRSTUVWXYZ0123456789-/"_s;

namespace {

const QString General = u"GeneralTabSheet"_s;
const QString TaxOfficePage = u"TaxOfficeTabSheet"_s;
const QString ServicemanPage = u"ServicemanTabSheet"_s;

QString Format(const QString &Template, const QString &Value)
{
    // Works on a copy, since replace changes the string it is called on and the template is
    // shared.
    QString text = Template;
    return text.replace(u"%s"_s, Value);
}

// Choosing an office: its name into the tax office's editor (the own text "TaxOfficeRTF"), its code into
// the code edit.
void ChooseOffice(TFrameState &S)
{
    const TControlState &list = S["TaxOfficeName"];
    // With nothing chosen, the name and the code stay as they are; clearing them is left to the
    // caller.
    if (list.Index < 0 || list.Index >= list.Items.size())
        return;
    const QByteArray entry = ToBytes(list.Items[list.Index]);
    // Only the state changes here. The editor follows in AfterReact, which runs
    // SyncTaxOfficeEditor.
    S.Texts["TaxOfficeRTF"] = TaxOfficeEntryName(entry);
    S["TaxOfficeCode"].Text = TaxOfficeEntryCode(entry);
}

QStringList Entries(const TTaxOffice &Filter)
{
    QByteArrayList list;
    // The entries arrive as bytes and are converted for the combo; ChooseOffice converts the
    // chosen one back before splitting it into name and code.
    GetTaxOffices(list, Filter);
    QStringList items;
    for (const QByteArray &entry : list)
        items << FromBytes(entry);
    return items;
}

} // namespace

namespace console {

// Replaces the single byte A3, which is "Ł" in Windows-1250, with C5 81, its UTF-8 form. Other
// bytes pass unchanged, so the result grows by one byte for each "Ł".
QByteArray PatchIdentifier(const QByteArray &Identifier)
{
    QByteArray out;
    for (const char c : Identifier)
        out += c == '\xa3' ? QByteArray("\xc5\x81") : QByteArray(1, c);
    return out;
}

QByteArray NIPFromInfoAnswer(const QByteArray &Answer)
{
    NextToken(Answer, "1$I");
    QByteArray field;
    // Each pass overwrites the field, so after five passes the fifth one is left: from
    // "a\rb\rc\rd\re\r" the result is "e".
    for (int i = 0; i < 5; ++i)
        field = NextToken("\r");
    return field;
}

// Versions 0 to 2 return from the switch with a short "$n" packet. The online versions 3 and 4 go
// on to the checks and the long "@f" packet, as does a missing choice (-1). Header may be null,
// which skips the header check.
TPackets FiscalizationPackets(TFrameState &S, const TBuildContext &C, IHeaderCheck *Header)
{
    const int version = S.Index("ProtocolVersion");
    // No choice counts as item 0, the training mode, so an unset option does not ask for
    // fiscalization.
    const QByteArray mode = QByteArray::number(std::max(0, S.Index("Mode")));
    const QByteArray nip = S.Text("NIP1").trimmed();
    TPacketWriter w(C);
    switch (version) {
    case 0:
        // With mode 1 this gives "1$n", the encoded NIP and a slash; version 1 appends the second
        // NIP in the same way.
        return {w.Raw(mode + "$n").Raw(C.E(nip) + '/').Packet()};
    case 1:
        return {w.Raw(mode + "$n").Raw(C.E(nip) + '/').Raw(C.E(S.Text("NIP2").trimmed()) + '/').Packet()};
    case 2:
        return {w.Raw(mode + "$n")
                    .RawNum(nip)
                    .RawNum(S.Text("CRN"))
                    .RawNum(QByteArray::number(std::max(0, S.Index("PricePrecision"))))
                    .Packet()};
    default:
        break;
    }
    // The header is checked before the form's own fields, so its error is reported first.
    if (Header) {
        try {
            Header->CheckHeader();
        } catch (const Exception &e) {
            // The error is raised again as a plain Exception with the header's message inside. It
            // is not an EFrameInputError, so BuildPackets does not treat it as a mistake in one
            // field.
            throw Exception(Format(TranslateText(rstrFiscalizationHeaderFailed), e.Message()));
        }
    }
    // The category has no default, so the user has to choose it. The error carries the control's
    // name and page along with the message, for ShowInputError.
    if (S.Index("DeviceCategory") < 0)
        throw EFrameInputError(
            Format(TranslateText(rstrFiscalizationChooseField), S["DeviceCategory"].Caption),
            u"DeviceCategory"_s, General);
    // A number made up of spaces alone counts as missing. Version 3 does not use this field and is
    // not stopped by it.
    if (version == 4 && S.Text("FileNumber").trimmed().isEmpty())
        throw EFrameInputError(Format(TranslateText(rstrFiscalizationFillField), S["FileNumber"].Caption),
                               u"FileNumber"_s, General);
    // Version 4 patches the identifier whatever the check box says; for version 3 the box decides.
    const bool patched = version == 4 || S.Checked("ApplyIdentifierPatch");
    const QByteArray identifier = S.Text("ServicemanIdentifierNumber");
    // The order of these calls is the order of the fields in the packet. Mode 1, category 2 and
    // first items elsewhere give the parameters 1, 2, 0, 0, 0 before "@f". The category needs no
    // std::max, as a missing one was refused above.
    w.Param(mode)
        .Param(S.Index("DeviceCategory"))
        .Param(std::max(0, S.Index("UseType")))
        .Param(std::max(0, S.Index("OwnershipType")))
        .Param(std::max(0, S.Index("NumberingType")))
        .Command("@f")
        .Text(nip)
        .Text(S.Text("TaxOfficeCode"))
        .Text(S.Texts.value("TaxOfficeRTF"))
        .Text(S.Texts.value("ServicePointRTF"))
        .Text(S.Text("ServicemanName") + ' ' + S.Text("ServicemanSurname"));
    if (patched)
        w.RawText(PatchIdentifier(identifier));
    else
        w.Text(identifier);
    // Version 3 sends an empty field in place of the file number, which keeps the service's tax
    // number in its position.
    w.Text(version == 4 ? S.Text("FileNumber") : QByteArray()).Text(S.Text("ServicePointTaxPayerID"));
    return {w.Packet()};
}

} // namespace console

const FrameSpec TFiscalizationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TFiscalizationFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Programowanie NIP / Fiskalizacja"_s;
    s.Form = {
        Page(General, u"Podstawowe dane"_s),
        Combo(u"ProtocolVersion"_s, u"Wersja protokołu"_s,
              {u"Polski"_s, u"Macedoński"_s, u"Kosowski"_s, u"Polski - online - pierwsza fiskalizacja"_s,
               u"Polski - online - po wymianie pamięci fiskalnej"_s},
              3),
        Edit(u"NIP1"_s, u"NIP"_s, u"123-456-78-90"_s),
        Button(u"ButtonReadNIP1"_s, u"Odbierz"_s),
        Edit(u"NIP2"_s, u"NIP (drugi)"_s, u"123-456-78-90"_s),
        Edit(u"CRN"_s, u"Numer firmowy"_s, u"123456789"_s, 9),
        Combo(u"PricePrecision"_s, u"Precyzja cen"_s, {u"0. 1"_s, u"1. 0.1"_s, u"2. 0.01"_s, u"3. 0.001"_s},
              2),
        Radio(u"Mode"_s, u" Opcje "_s,
              {u"Wpis do RAM - tryb szkoleniowy"_s, u"Wpis do EPROM - fiskalizacja"_s}, 0),
        Combo(u"DeviceCategory"_s, u"Kategoria kasy"_s,
              {u"Ogólna"_s, u"Taksówkowa"_s, u"Apteczna"_s, u"Biletowa"_s, u"Do gastronomii"_s,
               u"Do automatów"_s, u"Wolnocłowa"_s},
              -1),
        Edit(u"FileNumber"_s, u"Numer ewidencyjny"_s, {}, 20),
        Combo(u"NumberingType"_s, u"Numeracja paragonów"_s, {u"Globalna"_s, u"Dobowa"_s}, 0),
        Combo(u"UseType"_s, u"Sposób użytkowania kasy"_s,
              {u"Stała"_s, u"Rezerwowa"_s, u"Mobilna"_s, u"Wirtualna"_s, u"Inny"_s}, 0),
        Combo(u"OwnershipType"_s, u"Typ własności kasy"_s,
              {u"Własna"_s, u"Dzierżawiona"_s, u"Leasing"_s, u"Wynajem"_s, u"Inny"_s}, 0),
        Page(TaxOfficePage, u"Urząd skarbowy"_s),
        Edit(u"TaxOfficeCode"_s, u"Kod (4 cyfry)"_s, {}, 4),
        Edit(u"TaxOfficeCity"_s, u"Miasto"_s),
        Edit(u"TaxOfficePostalCode"_s, u"Kod pocztowy"_s),
        Edit(u"TaxOfficeText"_s, u"Nazwa urzędu"_s),
        Button(u"ButtonSearech"_s, u"Filtruj"_s),
        Combo(u"TaxOfficeName"_s, u"Lista urzędów"_s, {}, -1),
        Label(u"TaxOfficeRTFEditorLabel"_s, u"Nazwa urzędu skarbowego"_s),
        Page(ServicemanPage, u"Punkt serwisowy i serwisant"_s),
        Edit(u"ServicemanName"_s, u"Imię i nazwisko serwisanta"_s, u"Jan"_s),
        Edit(u"ServicemanSurname"_s, {}, u"Kowalski"_s),
        Edit(u"ServicemanIdentifierNumber"_s, u"Nr i data identyfikatora"_s, u"JXQ/975"_s),
        DateLine(u"ServicemanIdentifierDate"_s, u"Data identyfikatora"_s, dtDate),
        Edit(u"ServicePointTaxPayerID"_s, u"NIP serwisu"_s, u"123-456-78-90"_s),
        Button(u"ButtonQRCode"_s, u"Kod QR..."_s),
        CheckBox(u"ApplyIdentifierPatch"_s, u"Popraw \"Ł\" w identyfikatorze (dla starszych urządzeń)"_s),
        Label(u"ServicePointRTFEditorLabel"_s, u"Nazwa serwisu"_s),
        EndPages(),
    };
    // These two texts belong to no control. They carry the editors' contents, and
    // FiscalizationPackets reads them by these keys.
    s.Texts = {{"TaxOfficeRTF", {}}, {"ServicePointRTF", {}}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            S.Refill(u"TaxOfficeName"_s, Entries(TTaxOffice{}));
            // After the list is filled no office is selected, so the form does not open with one
            // the user did not pick.
            S["TaxOfficeName"].Index = -1;
            S["TaxOfficeName"].Text.clear();
        }
        // A separate if and not an else, because the opening of the form must also run this part
        // to set up the fields for the default version.
        if (Changed.isEmpty() || Changed == u"ProtocolVersion") {
            const int v = S.Index("ProtocolVersion");
            const bool online = v == 3 || v == 4;
            S.Enable(u"NIP2"_s, v == 1);
            S.Enable({u"CRN"_s, u"PricePrecision"_s}, v == 2);
            S.Enable({u"DeviceCategory"_s, u"NumberingType"_s, u"UseType"_s, u"OwnershipType"_s}, online);
            S.Enable(u"FileNumber"_s, v == 4);
            for (const QString &page : {TaxOfficePage, ServicemanPage}) {
                S[page].Enabled = online;
                S[page].Visible = online;
            }
            // Returns to the first page, since the page in front may be one of the two that have
            // just been hidden.
            S["Pages"].Index = 0;
        } else if (Changed == u"TaxOfficeName") {
            ChooseOffice(S);
        } else if (Changed == u"TaxOfficeCode") {
            const QByteArray code = S.Text("TaxOfficeCode");
            // Until four characters are there, the list and the name stay as they were. A complete
            // code that matches no entry leaves them alone too.
            if (code.size() != 4)
                return;
            // The brackets tie the search to the code part of an entry: "1234" is looked up as
            // "[1234]", so the same digits elsewhere in the text do not match.
            const QString wanted = u"["_s + FromBytes(code) + u"]"_s;
            const QStringList &items = S["TaxOfficeName"].Items;
            for (int i = 0; i < items.size(); ++i)
                if (items[i].contains(wanted)) {
                    S["TaxOfficeName"].Index = i;
                    S["TaxOfficeName"].Text = ToBytes(items[i]);
                    // Called directly, because changing the index in the state does not by itself
                    // copy the name and code.
                    ChooseOffice(S);
                    break;
                }
        } else if (Changed == u"ButtonSearech") {
            TTaxOffice filter;
            filter.NazwaUrzedu = FromBytes(S.Text("TaxOfficeText"));
            filter.Miasto = FromBytes(S.Text("TaxOfficeCity"));
            filter.Kod = FromBytes(S.Text("TaxOfficePostalCode"));
            TControlState &list = S["TaxOfficeName"];
            list.Items = Entries(filter);
            // The first hit is selected at once. With no hit the name and code are cleared as
            // well, so an office chosen before the filter cannot stay behind and be sent.
            if (!list.Items.isEmpty()) {
                list.Index = 0;
                list.Text = ToBytes(list.Items[0]);
                ChooseOffice(S);
            } else {
                list.Index = -1;
                list.Text.clear();
                S.Texts["TaxOfficeRTF"].clear();
                S["TaxOfficeCode"].Text.clear();
            }
        }
    };
    // The description alone has no header frame to ask, so it passes null. The frame's own
    // BuildPackets passes HeaderFrame.
    s.Build = [](TFrameState &S, const TBuildContext &C) { return FiscalizationPackets(S, C, nullptr); };
    return s;
}();

// ---- the frame ----

TFiscalizationFrame::TFiscalizationFrame(QWidget *Parent) : TSpecSendFrame(TFiscalizationFrameSpec, Parent)
{
    // The labels in the form mark the places of the two editors, so their names must match the
    // ones in the description.
    TaxOfficeRTFEditor = EmbedRTFEditor(*this, u"TaxOfficeRTFEditorLabel"_s, u"TaxOfficeRTFEditor"_s);
    ServicePointRTFEditor =
        EmbedRTFEditor(*this, u"ServicePointRTFEditorLabel"_s, u"ServicePointRTFEditor"_s);
    // The colours follow every change, after the frame description's handlers.
    auto recolour = [this] { Recolour(); };
    connect(qobject_cast<QComboBox *>(Control(u"ProtocolVersion"_s)), &QComboBox::currentIndexChanged, this,
            recolour);
    connect(qobject_cast<QComboBox *>(Control(u"DeviceCategory"_s)), &QComboBox::currentIndexChanged, this,
            recolour);
    connect(qobject_cast<QLineEdit *>(Control(u"FileNumber"_s)), &QLineEdit::textChanged, this, recolour);
    for (const char *nip : {"NIP1", "ServicePointTaxPayerID"}) {
        auto *edit = qobject_cast<QLineEdit *>(Control(QLatin1String(nip)));
        // textEdited reports typing by the user and not text set by the program, so a loaded or
        // received NIP does not run this check.
        connect(edit, &QLineEdit::textEdited, this, [edit] { CheckNIPEdit(edit, ErrorColor, true); });
    }
    auto *identifier = qobject_cast<QLineEdit *>(Control(u"ServicemanIdentifierNumber"_s));
    connect(identifier, &QLineEdit::textChanged, this, [identifier] {
        CheckEditChars(identifier, false, rstrIdentifierAllowedChars, ErrorColor, true, true);
    });
    if (QTabWidget *pages = Pages())
        connect(pages, &QTabWidget::currentChanged, this, [this] {
            // Both editors adjust their size on a page change, as one on a hidden page has not
            // been laid out for display until then.
            TaxOfficeRTFEditor->FrameResize();
            ServicePointRTFEditor->FrameResize();
        });
    // Sets the colours for the starting values, for which no change signal has reached the
    // connections made above.
    Recolour();
}

void TFiscalizationFrame::Recolour()
{
    const int version = State().Index("ProtocolVersion");
    auto *category = qobject_cast<QComboBox *>(Control(u"DeviceCategory"_s));
    // Fields that the chosen version disables are skipped, so they are not marked as wrong. This
    // needs React to have run first, as it does the enabling.
    if (category->isEnabled())
        MarkComboSelection(category, false, ErrorColor);
    auto *file = qobject_cast<QLineEdit *>(Control(u"FileNumber"_s));
    if (file->isEnabled())
        CheckEditChars(file, version < 4, QString(), ErrorColor, false, false);
}

void TFiscalizationFrame::SyncTaxOfficeEditor()
{
    const QByteArray text = State().Texts.value("TaxOfficeRTF");
    // Compared with the text last put into the editor, not with what it holds now. Choosing the
    // same office again therefore keeps changes typed there by hand.
    if (text == FShownOffice)
        return;
    FShownOffice = text;
    TaxOfficeRTFEditor->SetRTFText(text);
}

void TFiscalizationFrame::ButtonClicked(const QString &Name)
{
    if (Name == u"ButtonReadNIP1") {
        ReadNIP();
        return;
    }
    if (Name == u"ButtonQRCode") {
        ShowQRCode();
        return;
    }
    // The filter button has no case here and goes to the base class, which leaves it to the
    // description's React.
    TSpecSendFrame::ButtonClicked(Name);
}

void TFiscalizationFrame::AfterReact(const QString &Changed)
{
    // These are the three controls whose React branches can change the office name; other changes
    // leave the editor alone.
    if (Changed == u"TaxOfficeName" || Changed == u"TaxOfficeCode" || Changed == u"ButtonSearech")
        SyncTaxOfficeEditor();
}

void TFiscalizationFrame::BuildPackets(TPackets &Packets)
{
    // Calls TSendFrame and passes over TSpecSendFrame, so the description's own Build, which knows
    // neither the editors nor the header frame, is not used for the packet.
    TSendFrame::BuildPackets(Packets);
    TFrameState s = State();
    // The editors' current text replaces the stored one in this copy, so edits made by hand are
    // sent while the form's own state stays unchanged.
    s.Texts["TaxOfficeRTF"] = TaxOfficeRTFEditor->GetRTFText();
    s.Texts["ServicePointRTF"] = ServicePointRTFEditor->GetRTFText();
    TPackets built;
    try {
        built = FiscalizationPackets(s, Context(), HeaderFrame);
    } catch (const EFrameInputError &e) {
        ShowInputError(e);
        // Thrown on after it has been shown, so that the caller stops and nothing is sent.
        throw;
    }
    for (const QByteArray &packet : built)
        AddPacket(Packets, packet);
}

void TFiscalizationFrame::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendFrame::SetCommunicationObject(Link);
    // The editors are frames of their own and need the link passed on.
    TaxOfficeRTFEditor->SetCommunicationObject(Link);
    ServicePointRTFEditor->SetCommunicationObject(Link);
    if (QTabWidget *pages = Pages())
        pages->setCurrentIndex(0);
}

void TFiscalizationFrame::ReadNIP()
{
    Run([this] {
        // A refused request leaves the NIP field as it is.
        if (!CommunicationObject->Send("1$i", 3, 0))
            return;
        QByteArray answer = "\\";
        CommunicationObject->Read(answer, 1024, 0, true);
        // The state is taken after the read and written back whole, so NIP1 is the one value that
        // changes.
        TFrameState s = State();
        s["NIP1"].Text = NIPFromInfoAnswer(answer);
        SetState(s);
    });
}

void TFiscalizationFrame::ShowQRCode()
{
    TFrameState s = State();
    // The dialog works on these local copies and returns its results in them, so leaving it
    // without confirmation changes nothing in the frame.
    QString printerType = ServicePointRTFEditor->PrinterType->currentText();
    QByteArray rtf = ServicePointRTFEditor->GetRTFText();
    QByteArray forename = s.Text("ServicemanName"), surname = s.Text("ServicemanSurname");
    QByteArray identifier = s.Text("ServicemanIdentifierNumber"), nip = s.Text("ServicePointTaxPayerID");
    double date = s["ServicemanIdentifierDate"].Date;
    if (!TQRCodeForm::Execute(printerType, rtf, forename, surname, identifier, date, nip, this))
        return;
    ServicePointRTFEditor->PrinterType->setCurrentIndex(
        ServicePointRTFEditor->PrinterType->findText(printerType));
    ServicePointRTFEditor->RTFChange();
    // The text goes in last, after the printer type and RTFChange, so the editor ends up with the
    // text the dialog returned.
    ServicePointRTFEditor->SetRTFText(rtf);
    // The state is read again because the editor was changed in between, and the returned values
    // are then set in one step.
    s = State();
    s["ServicemanName"].Text = forename;
    s["ServicemanSurname"].Text = surname;
    s["ServicemanIdentifierNumber"].Text = identifier;
    s["ServicemanIdentifierDate"].Date = date;
    s["ServicePointTaxPayerID"].Text = nip;
    SetState(s);
}

void TFiscalizationFrame::SaveSettings()
{
    const QString section = QLatin1String(FiscalizationSection);
    const TFrameState s = State();
    TIniFile ini(GetSettingsFileName());
    // The writes up to EndUpdate are grouped into one update of the file.
    ini.BeginUpdate();
    ini.WriteInteger(section, u"ServicemanRTFPrinterType"_s,
                     ServicePointRTFEditor->PrinterType->currentIndex());
    // RTF text may hold line breaks, which would split a value in an INI file, so it is stored as
    // hexadecimal digits: "A1" becomes 4131.
    ini.WriteString(section, u"ServicemanRTFText"_s,
                    QString::fromLatin1(StrToHex(ServicePointRTFEditor->GetRTFText())));
    for (const char *key :
         {"ServicemanName", "ServicemanSurname", "ServicePointTaxPayerID", "ServicemanIdentifierNumber"})
        ini.WriteString(section, QLatin1String(key), FromBytes(s.Text(QLatin1String(key))));
    ini.WriteString(section, u"ServicemanIdentifierDate"_s,
                    DateTimeToIniText(s["ServicemanIdentifierDate"].Date));
    ini.EndUpdate();
}

void TFiscalizationFrame::LoadSettings()
{
    const QString section = QLatin1String(FiscalizationSection);
    const TIniFile ini(GetSettingsFileName());
    QComboBox *type = ServicePointRTFEditor->PrinterType;
    const int index = ini.ReadInteger(section, u"ServicemanRTFPrinterType"_s, type->currentIndex());
    // An index saved for a different list of printer types may not exist here; the current type
    // then stays.
    if (index >= 0 && index < type->count())
        type->setCurrentIndex(index);
    // The default is the editor's present text in the same hexadecimal form, so a missing entry
    // puts back what is already there.
    const QString hex = ini.ReadString(section, u"ServicemanRTFText"_s,
                                       QString::fromLatin1(StrToHex(ServicePointRTFEditor->GetRTFText())));
    try {
        ServicePointRTFEditor->SetRTFText(HexToStr(hex.toLatin1()));
    } catch (const Exception &) {
        // A value that is no hexadecimal text leaves the editor as it is.
    }
    TFrameState s = State();
    for (const char *key :
         {"ServicemanName", "ServicemanSurname", "ServicePointTaxPayerID", "ServicemanIdentifierNumber"})
        s[QLatin1String(key)].Text =
            ToBytes(ini.ReadString(section, QLatin1String(key), FromBytes(s.Text(QLatin1String(key)))));
    double date = 0;
    // A text that cannot be read as a date leaves the date in the form unchanged.
    if (IniTextToDateTime(ini.ReadString(section, u"ServicemanIdentifierDate"_s, QString()), date))
        s["ServicemanIdentifierDate"].Date = date;
    // The loaded values go to the controls together, after the last one has been read.
    SetState(s);
}
