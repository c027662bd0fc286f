/*
 * Defines report frames as data: a FrameSpec lists the controls, React keeps them consistent with
 * each other, and Build turns their state into one packet of bytes. React gets an empty name to
 * set up the start state and a control's name after a change, so the start values and the
 * visibility rules share one lambda. Build reads the same TFrameState, mostly by item index, which
 * makes the order of the items in the lists part of the protocol. The two frame classes at the end
 * only add widget behaviour that a spec does not express.
 */
#include "FrameEventReports.h"

#include "ConsoleControls.h"
#include "DateTimeSelector.h"

#include <QComboBox>
#include <QLabel>

namespace console {

namespace eventreports {

// The length counts as well as the order: EventsReportTypeChange tells this list from the event
// kinds by item count alone, so the two must not become equally long (now 5 and 15).
const QStringList &EventsReportRecordKinds()
{
    static const QStringList kinds{"Paragony", "Faktury", "Raporty dobowe", "Zmiany stawek",
                                   QStringLiteral("Rozliczenie ulg")};
    return kinds;
}

// The index is sent to the device in decimal, so a name put in the middle would shift the code of
// each one after it. Item 0 is the choice made when this list is loaded.
const QStringList &EventsReportEventKinds()
{
    static const QStringList kinds{QStringLiteral("Wszystkie zdarzenia"),
                                   QStringLiteral("Stawki VAT"),
                                   QStringLiteral("Zmiana waluty"),
                                   QStringLiteral("Fiskalizacja"),
                                   QStringLiteral("Zamknięcie trybu fiskalnego"),
                                   QStringLiteral("Zmiana daty/czasu"),
                                   QStringLiteral("Adres repozytorium"),
                                   QStringLiteral("Adres źródła aktualizacji aplikacji"),
                                   QStringLiteral("Klucz publiczny kasy"),
                                   QStringLiteral("Zmiana aplikacji"),
                                   QStringLiteral("Adres punktu sprzedaży"),
                                   QStringLiteral("Awaria zasilania"),
                                   QStringLiteral("Blokada sprzedaży"),
                                   QStringLiteral("Błąd aktualizacji aplikacji"),
                                   QStringLiteral("Błąd licznika wydruków")};
    return kinds;
}

// An index outside 0 to 2 gives an empty code instead of a read past the table.
QByteArray EventsReportCode(int Range, int Kind)
{
    // Rows are ranges and columns are report kinds: dates (1) with kind 2 give "15". The row for
    // date-times repeats "17" because the kind makes no difference there.
    static const char *const codes[3][3] = {{"4", "5", "16"}, {"6", "7", "15"}, {"17", "17", "17"}};
    if (Range < 0 || Range > 2 || Kind < 0 || Kind > 2)
        return {};
    return codes[Range][Kind];
}

// Kinds 0 and 1 allow several marks and kind 2 a single one, hence a bit mask for the first and a
// plain index for the second. Records 0 and 2 checked give 1 + 4 = 5, sent as "05/"; all five give
// "1F/" and none gives "00/".
QByteArray EventsReportFilter(int Range, int Kind, const QList<bool> &Checks)
{
    if (Kind == 0 || Kind == 1) {
        unsigned mask = 0;
        // Bounded by both lengths, so marks left from the longer event list could not set bits
        // above the five record kinds.
        for (qsizetype i = 0; i < Checks.size() && i < EventsReportRecordKinds().size(); ++i)
            if (Checks[i])
                mask |= 1u << i;
        // rightJustified pads to two digits but does not cut, so a mask above FF would keep its
        // third digit.
        return QByteArray::number(mask, 16).toUpper().rightJustified(2, '0') + '/';
    }
    if (Range == 2)
        return {};
    // Index 0 is a real choice and gives "0/", which differs from no mark at all, where indexOf
    // returns -1 and the field is left out.
    const qsizetype first = Checks.indexOf(true);
    return first < 0 ? QByteArray() : QByteArray::number(first) + '/';
}

// Not the identity: kinds 1 and 2 (invoices and reports in the PrintoutType list) swap places as
// groups 2 and 1, and the kinds from 3 on share group 3.
int LastDocumentGroup(int Kind)
{
    switch (Kind) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 3;
    }
}

} // namespace eventreports

using namespace eventreports;

namespace {

// The selector's date and time as the device's plain fields: the selected moment is bound to no time zone,
// so a time that the local clock skips (the spring-forward hour) is sent as set.
QByteArray EventReportsFormat(const TFrameState &S, const char *Name, const char *Format)
{
    return SelectedMomentText(S, QLatin1String(Name), QLatin1String(Format));
}

// Midnight at the start of the day, in the numeric form that the date controls' Date holds.
double EventReportsDay(const QDate &Day)
{
    return EncodeDateTime(Day, QTime(0, 0));
}

// Shows and enables the controls of one choice and hides and disables the others.
void EventReportsShowOnly(TFrameState &S, const QList<QStringList> &Groups, int Shown)
{
    // Groups are numbered by position, so a Shown of -1 matches none and hides them all; the
    // protected memory frame relies on this.
    for (int g = 0; g < Groups.size(); ++g)
        for (const QString &name : Groups[g]) {
            S[name].Visible = g == Shown;
            S.Enable(name, g == Shown);
        }
}

// One character per item, for example "010" for three items with the second checked. React stores
// this as its picture of the list before the next click.
QByteArray EventReportsMarks(const QList<bool> &Checks)
{
    QByteArray marks;
    for (bool on : Checks)
        marks += on ? '1' : '0';
    return marks;
}

// TEventsReportFrame.ReportTypeChange: the event kinds (item 0 checked) for kind 2, the record kinds (none
// checked) for kinds 0 and 1, each loaded only when the list does not hold it already.
void EventsReportTypeChange(TFrameState &S)
{
    TControlState &options = S["Options"];
    const QStringList &items =
        S.Index("ReportType") == 2 ? EventsReportEventKinds() : EventsReportRecordKinds();
    // Equal length stands for the same list. A switch between kinds 0 and 1 therefore keeps the
    // user's marks, while a switch to or from kind 2 starts afresh.
    if (options.Items.size() == items.size())
        return;
    options.Items = items;
    // Checks runs parallel to Items, so it is rebuilt at the new length together with them; old
    // marks would refer to other names.
    options.Checks = QList<bool>(items.size(), false);
    if (S.Index("ReportType") == 2)
        options.Checks[0] = true;
}

// Must stay above the specs: their lambdas run during static initialisation, which follows the
// order of definition within one source file. The positions matter too, as the events kind uses
// just the first two and React takes a length of 4 for the full list.
const QStringList PrintoutRangeItems{"Wszystkie", "Z zakresu dat", QStringLiteral("Z zakresu numerów"),
                                     "Ostatni dokument"};

} // namespace

// The three pairs of bounds share one place on the page, and React shows the pair of the chosen
// range. Options starts with the record kinds, which suits report kinds 0 and 1.
const FrameSpec TEventsReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEventsReportFrame";
    s.Title = QStringLiteral("Raport zdarzeń");
    s.Form = {
        Combo("RangeType", QStringLiteral("Zakres raportu według"),
              {QStringLiteral("Numerów"), "Dat", "Czasu"}),
        Edit("FromNumber", "Od", "0"),
        Edit("ToNumber", "Do", "1000000"),
        DateLine("FromDate", "Od", dtDate),
        DateLine("ToDate", "Do", dtDate),
        DateLine("FromDateTime", "Od", dtDateTime),
        DateLine("ToDateTime", "Do", dtDateTime),
        Combo("ReportType", "Rodzaj raportu",
              {QStringLiteral("Szczegółowy raport zapisów do pamięci fiskalnej dla kas online"),
               QStringLiteral("Podsumowanie raportu zapisów do pamięci fiskalnej dla kas online"),
               QStringLiteral("Raport zdarzeń dla kas mających postać oprogramowania")}),
        CheckList("Options", QStringLiteral("Raportowane zdarzenia"), EventsReportRecordKinds()),
    };
    // The marks after the last change, to tell which event kind a click checked.
    s.Texts = {{"OptionsMarks", {}}};
    // The order of the steps matters: the range may force the report kind, the kind decides what
    // Options holds, and the marks are recorded last, when the list has its final content.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            // The clock is read once, so both end bounds name the same day even when midnight
            // passes in between.
            const QDateTime now = QDateTime::currentDateTime();
            const double designFrom = EventReportsDay(QDate(2016, 1, 1));
            S["FromDate"].Date = designFrom;
            S["FromDateTime"].Date = designFrom;
            S["ToDate"].Date = EventReportsDay(now.date());
            S["ToDateTime"].Date = EncodeDateTime(now.date(), now.time());
        }
        if (Changed.isEmpty() || Changed == "RangeType") {
            const int range = S.Index("RangeType");
            EventReportsShowOnly(
                S, {{"FromNumber", "ToNumber"}, {"FromDate", "ToDate"}, {"FromDateTime", "ToDateTime"}},
                range);
            // Date-times go with kind 2 alone. The event list is loaded right here because this
            // call carries the name "RangeType", so the "ReportType" branch below does not run for
            // it.
            if (range == 2) {
                S["ReportType"].Index = 2;
                S.Refill("ReportType", S["ReportType"].Items);
                EventsReportTypeChange(S);
            }
            // Leaving date-times unlocks the kind but does not restore an earlier one: it stays at
            // 2 until the user picks another.
            S.Enable("ReportType", range != 2);
            // Over date-times the packet has no filter field, so the list has nothing to
            // contribute and is hidden.
            S["Options"].Visible = range != 2;
        }
        if (Changed == "ReportType")
            EventsReportTypeChange(S);
        if (Changed == "Options" && S.Index("ReportType") == 2) {
            // One event kind at a time: the one a click checked clears the others; a mark cleared stays
            // cleared, so no kind at all may be chosen.
            QList<bool> &checks = S["Options"].Checks;
            // The marks as they stood before this click. With item 0 checked before and item 3
            // clicked, both are now on; the loop passes 0, whose old mark was '1', stops at 3 and
            // leaves 3 alone checked.
            const QByteArray before = S.Texts.value("OptionsMarks");
            // An item beyond the recorded marks counts as not checked before, which also keeps the
            // index inside the text.
            for (qsizetype i = 0; i < checks.size(); ++i)
                if (checks[i] && (i >= before.size() || before[i] != '1')) {
                    checks = QList<bool>(checks.size(), false);
                    checks[i] = true;
                    break;
                }
        }
        // Kinds 0 and 1: the click itself toggled the record kind's mark, once.
        S.Texts["OptionsMarks"] = EventReportsMarks(S["Options"].Checks);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int range = S.Index("RangeType");
        // The kind follows the range here as well, so the packet stays consistent whatever index
        // the report box holds.
        const int kind = range == 2 ? 2 : S.Index("ReportType");
        // With the start values and no record kind checked, the whole packet is
        // "4$o0/1000000/00/".
        QByteArray packet = EventsReportCode(range, kind) + "$o";
        // Numbers end with "/", while dates and date-times end with a carriage return.
        switch (range) {
        case 0:
            packet += S.Text("FromNumber") + '/' + S.Text("ToNumber") + '/';
            break;
        case 1:
            packet += EventReportsFormat(S, "FromDate", "yyyy-MM-dd") + '\r' +
                      EventReportsFormat(S, "ToDate", "yyyy-MM-dd") + '\r';
            break;
        default:
            packet += EventReportsFormat(S, "FromDateTime", "yyyy-MM-dd HH:mm:ss") + '\r' +
                      EventReportsFormat(S, "ToDateTime", "yyyy-MM-dd HH:mm:ss") + '\r';
            break;
        }
        // The filter is always the last field. It can be empty, and then the packet ends with the
        // second bound.
        return TPackets{packet + EventsReportFilter(range, kind, S["Options"].Checks)};
    };
    return s;
}();

// The two choices are complete packets with no parameters, so the index just selects one of two
// constants.
const FrameSpec TDescriptorsReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDescriptorsReportFrame";
    s.Title = QStringLiteral("Raport deskryptorów");
    s.Flags = 1;
    s.Form = {
        Combo("Protocol", "", {QStringLiteral("Protokół QUELMAR"), QStringLiteral("Protokół QUELMAR ZGODNY")},
              1),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TPackets{S.Index("Protocol") == 0 ? QByteArray("1@d") : QByteArray("#j")};
    };
    return s;
}();

// The index of PrintoutType is sent as the document kind, so its items must keep their order. Kind
// 4, the events, also shortens the list of ranges.
const FrameSpec TPrintoutsFromProtectedMemoryFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintoutsFromProtectedMemoryFrame";
    s.Title = QStringLiteral("Wydruki z pamięci chronionej");
    s.Flags = 1;
    s.Form = {
        Combo("PrintoutType", "",
              {QStringLiteral("Drukowane mają być paragony"), QStringLiteral("Drukowane mają być faktury"),
               QStringLiteral("Drukowane mają być raporty"),
               QStringLiteral("Drukowane mają być wydruki niefiskalne"),
               QStringLiteral("Drukowane mają być zdarzenia"),
               QStringLiteral("Drukowane mają być paragony anulowane"),
               QStringLiteral("Drukowane mają być faktury anulowane"),
               QStringLiteral("Drukowane mają być dowolne dokumenty"),
               QStringLiteral("Drukowane mają być paragony z NIP-em nabywcy")}),
        Combo("RangeType", "", PrintoutRangeItems, 1),
        DateLine("FromDate", "Od", dtDateTime),
        DateLine("ToDate", "Do", dtDateTime),
        Edit("FromNumber", "Od", "0"),
        Edit("ToNumber", "Do", "10000"),
        Combo("PrintingMode", "",
              {QStringLiteral("Drukowanie standardowe (wydruki rozformatowane)"),
               QStringLiteral("Drukowanie za pośrednictwem wydruków niefiskalnych")}),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            const QDateTime now = QDateTime::currentDateTime();
            S["FromDate"].Date = EncodeDateTime(now.date(), now.time());
            S["ToDate"].Date = EncodeDateTime(now.date(), now.time());
        }
        TControlState &range = S["RangeType"];
        // The first call counts as a range change, otherwise both pairs of bounds would stay as
        // the form made them until the user touched the range.
        bool rangeChanged = Changed.isEmpty() || Changed == "RangeType";
        if (Changed == "PrintoutType") {
            // Events are printed all or by dates only.
            const bool events = S.Index("PrintoutType") == 4;
            // True when the list does not fit the kind: events with four ranges, or another kind
            // with two. Moving between two kinds other than events leaves list and index alone.
            if (events == (range.Items.size() == 4)) {
                const int was = range.Index;
                // Number ranges and the last document (2 and 3) do not exist in the short list, so
                // they fall back to dates. Going back to four items, 0 and 1 keep their meaning.
                range.Index = was == 0 ? 0 : 1;
                S.Refill("RangeType", events ? PrintoutRangeItems.mid(0, 2) : PrintoutRangeItems);
                // The fallback may have turned numbers into dates, so the bounds must be shown
                // anew although the user did not touch the range box.
                rangeChanged = true;
            }
        }
        if (rangeChanged) {
            const bool four = range.Items.size() == 4;
            const int r = range.Index;
            // Each pair is a list of one group, shown as group 0 or hidden with -1. All printouts
            // (0) and the last document (3) leave both pairs hidden.
            EventReportsShowOnly(S, {{"FromDate", "ToDate"}}, r == 1 ? 0 : -1);
            EventReportsShowOnly(S, {{"FromNumber", "ToNumber"}}, four && r == 2 ? 0 : -1);
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const QByteArray mode = QByteArray::number(S.Index("PrintingMode"));
        const int kind = S.Index("PrintoutType");
        const int range = S.Index("RangeType");
        // The last document has a command of its own without bounds: mode 0 with invoices gives
        // "0@PML2/". It must be handled before the clamp below, which would turn 3 into a range of
        // numbers.
        if (range == 3)
            return TPackets{mode + "@PML" + QByteArray::number(LastDocumentGroup(kind)) + '/'};
        // The device's range codes differ from the list's order: all is 2, dates are 0 and numbers
        // are 1.
        static const char *const rangeCodes[] = {"2/", "0/", "1/"};
        // The clamp keeps the index inside the three codes. Receipts by number with the default
        // bounds and mode 0 give "0@PR1/0/", then "0" and "10000", each ended by a carriage
        // return.
        QByteArray packet =
            mode + "@PR" + rangeCodes[std::clamp(range, 0, 2)] + QByteArray::number(kind) + '/';
        // Two bounds follow in each range, as zeros when everything is printed. Of a date bound
        // only the day is used, sent as 00:00:00; UTC has no clock changes, so that midnight
        // exists on every day.
        if (range == 1)
            for (const char *name : {"FromDate", "ToDate"})
                packet += SelectedMoment(S, QLatin1String(name))
                              .date()
                              .startOfDay(Qt::UTC)
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              .toLatin1() +
                          '\r';
        else if (range == 2)
            packet += S.Text("FromNumber") + '\r' + S.Text("ToNumber") + '\r';
        else
            packet += "0\r0\r";
        return TPackets{packet};
    };
    return s;
}();

// The index of a document type is its bit in the mask, so new types belong at the end of the list.
// The three ranges each have their own pair of fields, which lets a value survive a switch of
// range and back.
const FrameSpec TPrintProtectedMemoryDocumentFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintProtectedMemoryDocumentFrame";
    s.Title = QStringLiteral("Wydruk danych dokumentu z pamięci chronionej");
    s.Form = {
        CheckList("DocumentType", "Typ dokumentu",
                  {"Raport fiskalny", "Paragon", "Paragon anulowany", "Faktura", "Faktura anulowana",
                   "Raport dobowy", "Wydruk niefiskalny", "Zdarzenie", "Informacja", "Kopia wydruku",
                   "Metadane"}),
        Button("SelectAll", "Wszystkie"),
        Beside(Button("SelectNone", QStringLiteral("Żadne"))),
        Combo(
            "RangeType", QStringLiteral("Typ zakresu wydruków"),
            {"Według dat ", QStringLiteral("Według numerów wydruku"), QStringLiteral("Według numerów JPK")}),
        DateLine("FromDateAndTime", "Od", dtDateTime),
        DateLine("ToDateAndTime", "Do", dtDateTime),
        Edit("FromNumber", "Od", "0"),
        Edit("ToNumber", "Do", "10000"),
        Edit("FromJPK", "Od", "0"),
        Edit("ToJPK", "Do", "10000"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            const QDate today = QDate::currentDate();
            // From midnight today to midnight tomorrow, which spans the whole current day.
            S["FromDateAndTime"].Date = EventReportsDay(today);
            S["ToDateAndTime"].Date = EventReportsDay(today.addDays(1));
        }
        // A button reports itself by name just as a changed control does, so the two buttons need
        // no handler of their own.
        if (Changed == "SelectAll" || Changed == "SelectNone") {
            QList<bool> &checks = S["DocumentType"].Checks;
            // The new list takes its length from the old one, so that there is still one mark per
            // document type.
            checks = QList<bool>(checks.size(), Changed == "SelectAll");
        }
        if (Changed.isEmpty() || Changed == "RangeType")
            EventReportsShowOnly(
                S, {{"FromDateAndTime", "ToDateAndTime"}, {"FromNumber", "ToNumber"}, {"FromJPK", "ToJPK"}},
                S.Index("RangeType"));
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int range = S.Index("RangeType");
        unsigned mask = 0;
        const QList<bool> &checks = S["DocumentType"].Checks;
        // Unlike the events report, this mask is sent in decimal: items 1 and 3 give 2 + 8 = 10,
        // and all eleven give 2047.
        for (qsizetype i = 0; i < checks.size(); ++i)
            if (checks[i])
                mask |= 1u << i;
        QByteArray from, to;
        // This command takes the day first and no seconds, unlike the year-first dates of the
        // reports above.
        if (range == 0) {
            from = EventReportsFormat(S, "FromDateAndTime", "dd-MM-yyyy HH:mm");
            to = EventReportsFormat(S, "ToDateAndTime", "dd-MM-yyyy HH:mm");
        } else {
            from = S.Text(range == 1 ? "FromNumber" : "FromJPK");
            to = S.Text(range == 1 ? "ToNumber" : "ToJPK");
        }
        // The device counts ranges from 1, the list from 0. All types by printout number with the
        // default bounds start with "@PMR2/2047/0".
        return TPackets{"@PMR" + QByteArray::number(range + 1) + '/' + QByteArray::number(mask) + '/' + from +
                        '\r' + to + '\r'};
    };
    return s;
}();

// The index of Mode is the number sent, so the order of its three items is fixed.
const FrameSpec TPrintoutStorageFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintoutStorageFrame";
    s.Title = QStringLiteral("Zapis danych wydruku");
    s.Flags = 4;
    s.Form = {
        Combo("Mode", "",
              {QStringLiteral("Wyłącz zapis danych wydruku"), QStringLiteral("Włącz zapis danych wydruku"),
               QStringLiteral("Zaczekaj na zakończenie drukowania")}),
        // Nothing fills it: the packet carries whatever it holds.
        ReadOnlyEdit("PrintoutFile", QStringLiteral("Nazwa pliku przechowującego zapisany wydruk")),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int mode = S.Index("Mode");
        // Switching the storage on is the one mode with a second field, the file name ended by a
        // carriage return. The others are just "@SPRN0/" and "@SPRN2/".
        if (mode == 1)
            return TPackets{"@SPRN1/" + S.Text("PrintoutFile") + '\r'};
        return TPackets{"@SPRN" + QByteArray::number(mode) + '/'};
    };
    return s;
}();

// Has no form and reads no state: sending it always gives the same packet.
const FrameSpec TVerifyDailyReportsChainFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TVerifyDailyReportsChainFrame";
    s.Title = QStringLiteral("Weryfikacja ciągłości łańcucha raportów dobowych");
    s.Flags = 4;
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"@RUN252/"}; };
    return s;
}();

// Also a constant packet without controls; the frame class below exists for the layout of the
// title.
const FrameSpec TTestAllNonFiscalPrintoutsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTestAllNonFiscalPrintoutsFrame";
    s.Title = QStringLiteral("Testowe drukowanie wszystkich wydruków niefiskalnych");
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"^d0/0/"}; };
    return s;
}();

TEventsReportFrame::TEventsReportFrame(QWidget *Parent) : TSpecSendFrame(TEventsReportFrameSpec, Parent)
{
    // A click on the box toggles the mark by itself; a click on the text toggles it here, so that each
    // click on an item toggles it once.
    auto *options = qobject_cast<TCheckListBox *>(Control(QStringLiteral("Options")));
    // The report kinds' box need not be as wide as its longest item (its list still is).
    auto *kind = qobject_cast<QComboBox *>(Control(QStringLiteral("ReportType")));
    kind->setMinimumContentsLength(20);
    // With this policy the width comes from the 20 characters set above, and the length of the
    // items no longer counts.
    kind->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The press comes before the list toggles a box, which happens on release, so this is the
    // state before the click.
    connect(options, &QListWidget::itemPressed, this, [this](QListWidgetItem *Item) {
        FPressedItem = Item;
        FPressedState = Item->checkState();
    });
    connect(options, &QListWidget::itemClicked, this, [this](QListWidgetItem *Item) {
        // An unchanged state means the click missed the box, so the mark is toggled here; a
        // changed one means the list has done it. A release over another item than the pressed one
        // toggles nothing.
        if (Item == FPressedItem && Item->checkState() == FPressedState)
            Item->setCheckState(FPressedState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // Forgets the press, so that no later click is compared with an old item.
        FPressedItem = nullptr;
    });
}

TTestAllNonFiscalPrintoutsFrame::TTestAllNonFiscalPrintoutsFrame(QWidget *Parent)
    : TSpecSendFrame(TTestAllNonFiscalPrintoutsFrameSpec, Parent)
{
    Title->setWordWrap(true);
    // The present height becomes the lower limit and the upper limit is lifted, so the label can
    // grow by the lines that wrapping adds.
    Title->setMinimumHeight(Title->height());
    Title->setMaximumHeight(QWIDGETSIZE_MAX);
}

} // namespace console
