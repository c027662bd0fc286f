/*
 * Builds one line of a ticket receipt in three forms of the command: "@L", "@L3" and "@L4". React
 * passes each change to a small handler that enables the fields the chosen command uses. The
 * rich-text editor's content is kept in the state's Texts, apart from the form. Build hands it to
 * TicketLinePacket, which writes parameters and fields in the order the chosen command expects.
 */
#include "FrameTicketLine.h"

#include "DateTimeSelector.h"

using namespace console;

namespace {

const QString ConcessionValueCaption = QStringLiteral("Ulga kwotowa");

// Today moved by AddDays, with a null time because the fields are dates only.
double Day(int AddDays)
{
    return EncodeDateTime(QDate::currentDate().addDays(AddDays), QTime());
}

// The discount value follows the discount kind: none disables it, a kind names it.
void DiscountTypeChange(TFrameState &S)
{
    const int kind = S.Index("DiscountType");
    S.Enable({"DiscountLabel", "Discount"}, kind > 0);
    S["DiscountLabel"].Caption = kind > 0 ? S["DiscountType"].Items.value(kind) : QString();
}

// The charge can be typed only while its check box is on.
void ChargeCheckBoxClick(TFrameState &S)
{
    S.Enable("Charge", S.On("ChargeCheckBox"));
}

// Follows the concession kind, which is used by "@L4". While that drop-down is disabled, all its
// dependent fields are switched off and the label is emptied. With "Brak" the two names stay
// editable but the value does not.
void ConcessionTypeChange(TFrameState &S)
{
    const QStringList named{"ConcessionName", "ConcessionGroupName"};
    if (!S.Enabled("ConcessionType")) {
        S.Enable({"ConcessionValueLabel", "ConcessionValue"}, false);
        S.Enable(named, false);
        S["ConcessionValueLabel"].Caption.clear();
        return;
    }
    const int kind = S.Index("ConcessionType");
    S.Enable({"ConcessionValueLabel", "ConcessionValue"}, kind > 0);
    S.Enable(named, true);
    S["ConcessionValueLabel"].Caption = kind > 0 ? S["ConcessionType"].Items.value(kind) : QString();
}

// Sets the fields for the chosen command: 0 is "@L", 1 is "@L3" and 2 is "@L4". The extended
// commands add discount, charge, refund and storno; "@L4" replaces the concession index with a
// concession kind, value, names and rounding.
void CommandTypeChange(TFrameState &S)
{
    const int c = S.Index("CommandType");
    const bool extended = c >= 1, l4 = c == 2;
    S.Enable({"DiscountType", "ChargeCheckBox", "ConcessionRefund", "StornoFlag"}, extended);
    S.Enable("ConcessionIndex", !l4);
    // Must come before ConcessionTypeChange, which checks whether this drop-down is enabled.
    S.Enable({"ConcessionType", "Rounding"}, l4);
    if (extended)
        DiscountTypeChange(S);
    else
        S.Enable({"DiscountLabel", "Discount"}, false);
    ChargeCheckBoxClick(S);
    if (l4) {
        ConcessionTypeChange(S);
    } else {
        S.Enable({"ConcessionValueLabel", "ConcessionValue", "ConcessionName", "ConcessionGroupName"}, false);
        // Restores the form's original label, which the "@L4" handler may have emptied or replaced
        // with the name of a kind.
        S["ConcessionValueLabel"].Caption = ConcessionValueCaption;
    }
}

} // namespace

// Gives the selected day as text: 5 March 2030 becomes "05.03.2030".
QByteArray TicketDate(const TFrameState &State, const QString &Name)
{
    return SelectedMomentText(State, Name, QStringLiteral("dd.MM.yyyy"));
}

const FrameSpec TTicketLineFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTicketLineFrame";
    s.Title = QStringLiteral("Pozycja paragonu biletowego");
    s.Flags = 2;
    s.Columns = 3;
    s.Form = {
        Combo("CommandType", "Rozkaz", {"Standardowy", "Rozszerzony @L3", "Rozszerzony @L4"}),
        Combo("TicketType", "Typ biletu",
              {"Zwykły", "Okresowy", "Dobowy", "Tygodniowy", "Weekendowy", "Miesięczny", "Kwartalny",
               "Sieciowy", "Wieloprzejazdowy", "Strefowy"}),
        Combo("TicketKind", "Rodzaj biletu",
              {"Jednoczęściowy (tylko część krajowa)", "Transgraniczny, część krajowa",
               "Transgraniczny, część zagraniczna"}),
        Edit("Name", "Nazwa", "Bilet"),
        Edit("Quantity", "Ilość", "2"),
        Edit("Price", "Cena", "24.30"),
        Edit("Amount", "Wartość", "48.60"),
        Edit("TaxRate", "PTU", "A"),
        CheckBox("StornoFlag", "STORNO"),
        InColumn(Combo("DiscountType", "Rodzaj rabatu",
                       {"Brak", "Rabat zł", "Rabat %", "Dopłata zł", "Dopłata %"}),
                 1),
        InColumn(Label("DiscountLabel", ""), 1),
        InColumn(Edit("Discount", "", "0"), 1),
        InColumn(CheckBox("ChargeCheckBox", "Opłata"), 1),
        InColumn(Edit("Charge", "", "0.00"), 1),
        InColumn(Edit("ConcessionIndex", "Indeks ulgi", "0"), 1),
        InColumn(Combo("ConcessionType", "Typ ulgi", {"Brak (bilet normalny)", "Ulga %", "Ulga zł"}), 1),
        InColumn(Label("ConcessionValueLabel", "Ulga kwotowa"), 1),
        InColumn(Edit("ConcessionValue", "", "0"), 1),
        InColumn(CheckBox("ConcessionRefund", "Refundacja ulgi"), 1),
        InColumn(Combo("Rounding", "Zaokrąglenie",
                       {"Brak zaokrąglenia", "Do 5 groszy", "Do 10 groszy", "Do 20 groszy", "Do 50 groszy",
                        "Do 100 groszy", "W dół do 5 groszy", "W dół do 10 groszy"}),
                 1),
        InColumn(Edit("ConcessionName", "Nazwa ulgi", "Ulga dla syna"), 1),
        InColumn(Edit("ConcessionGroupName", "Nazwa grupy ulg", "Ulgi dla rodziny"), 1),
        InColumn(DateLine("ValidFrom", "Ważny od", dtDate), 2),
        InColumn(DateLine("ValidTo", "Ważny do", dtDate), 2),
        InColumn(Edit("Passenger", "Pasażer", "Jan Kowalski"), 2),
        InColumn(Edit("FromBusStop", "Od przystanku", "Dworzec PKP"), 2),
        InColumn(Edit("ToBusStop", "Do przystanku", "Rynek"), 2),
        InColumn(Edit("AwayCourse", "Kurs wyjazdu", "1624"), 2),
        InColumn(Edit("ReturnCourse", "Kurs powrotu", "2723"), 2),
        InColumn(Label("AdditionalInformationsLabel", "Dodatkowe informacje"), 2),
    };
    // The key must match the text name passed to the editor base class in the constructor, since
    // Build looks the text up by it.
    s.Texts = {{"AdditionalInformations", QByteArray()}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // A run without a field name sets the validity from today to tomorrow; later changes leave
        // the dates alone.
        if (Changed.isEmpty()) {
            S["ValidFrom"].Date = Day(0);
            S["ValidTo"].Date = Day(1);
        }
        // The command handler calls the others itself, so one call is enough to set every
        // dependent field at the start.
        if (Changed.isEmpty() || Changed == QLatin1String("CommandType"))
            CommandTypeChange(S);
        else if (Changed == QLatin1String("DiscountType"))
            DiscountTypeChange(S);
        else if (Changed == QLatin1String("ChargeCheckBox") || Changed == QLatin1String("ConcessionRefund") ||
                 Changed == QLatin1String("StornoFlag"))
            ChargeCheckBoxClick(S);
        else if (Changed == QLatin1String("ConcessionType") || Changed == QLatin1String("Rounding"))
            ConcessionTypeChange(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TicketLinePacket(S, S.Texts.value("AdditionalInformations"), C)};
    };
    return s;
}();

// Writes the packet in the order of the command. With the sample values, "@L" gets parameters 1
// and 0, then the name, quantity 2, price 24.30, amount 48.60, rate A and concession index 0,
// followed by the dates, the journey and the additional text.
QByteArray TicketLinePacket(const TFrameState &S, const QByteArray &AdditionalInformations,
                            const TBuildContext &C)
{
    const int command = S.Index("CommandType");
    TPacketWriter w(C);
    // Ticket types are sent from 1, so "Zwykły" is 1 and "Strefowy" is 10, while ticket kinds are
    // sent from 0.
    w.Param(S.Index("TicketType") + 1).Param(S.Index("TicketKind"));
    // These parameters belong to the extended commands. The refund flag is inverted: a ticked box
    // sends 0 and an empty one 1.
    if (command >= 1)
        w.Param(S.Index("DiscountType"))
            .Param(S.Checked("ChargeCheckBox") ? "1" : "0")
            .Param(S.Checked("ConcessionRefund") ? "0" : "1")
            .Param(S.Checked("StornoFlag") ? "1" : "0");
    if (command == 2)
        w.Param(S.Index("ConcessionType"));
    w.Command(command == 0   ? "@L"
              : command == 1 ? "@L3"
                             : "@L4")
        .Text(S.Text("Name"))
        .RawNum(S.Text("Quantity"))
        .Num(S.Text("Price"))
        .Num(S.Text("Amount"))
        .RawNum(S.Text("TaxRate"));
    // The middle fields differ in order as well as number: "@L3" puts the concession index between
    // discount and charge, while "@L4" has no index and continues with rounding, value and the two
    // names.
    if (command == 0) {
        w.RawNum(S.Text("ConcessionIndex"));
    } else if (command == 1) {
        w.RawNum(S.Text("Discount")).RawNum(S.Text("ConcessionIndex")).RawNum(S.Text("Charge"));
    } else {
        w.RawNum(S.Text("Discount"))
            .RawNum(S.Text("Charge"))
            .RawNum(QByteArray::number(S.Index("Rounding")))
            .RawNum(S.Text("ConcessionValue"))
            .Text(S.Text("ConcessionName"))
            .Text(S.Text("ConcessionGroupName"));
    }
    w.RawText(TicketDate(S, "ValidFrom")).RawText(TicketDate(S, "ValidTo"));
    // Each stop is followed by its course, departure first; the form lists both stops before both
    // courses, so its order cannot be used here.
    for (const char *name : {"Passenger", "FromBusStop", "AwayCourse", "ToBusStop", "ReturnCourse"})
        w.Text(S.Text(QLatin1String(name)));
    w.Text(AdditionalInformations);
    return w.Packet();
}

// Ties the editor to the label in the third column and to the text that Build reads.
TTicketLineFrame::TTicketLineFrame(QWidget *Parent)
    : TSpecSendFrameWithEditor(TTicketLineFrameSpec, QStringLiteral("AdditionalInformationsLabel"),
                               QStringLiteral("AdditionalInformations"), Parent)
{
}
