/*
 * Builds the requests for reading the electronic copy and for printing documents from it, each by
 * a range of dates or of numbers. The first frame sends one "@EP" request at a time, so going on
 * or asking for a repeat is left to the user through the Action list. The second frame sends "@ER"
 * and reads nothing back. In both, React sets the default dates on the call that names no control
 * and disables the kind of range not in use, and the packet takes its fields from the other kind
 * alone.
 */
#include "FrameECopy.h"

#include "DateTimeSelector.h"
#include "SeqUtils.h"

using namespace console;

namespace {

// A selector's day in the given form.
QByteArray ECopyDay(const TFrameState &S, const QString &Name, const QString &Format)
{
    return SelectedMomentText(S, Name, Format);
}

double ECopyToday(int DaysBack, int YearsBack = 0)
{
    // The day is worked out at the call, not at start-up. Years come off before days; addYears
    // turns 29 February into 28 February when the target year has no such day.
    return EncodeDateTime(QDate::currentDate().addYears(-YearsBack).addDays(-DaysBack), QTime());
}

// Indexed by the position in the Documents list, so both must keep the same order: the fifth item,
// Faktury, is sent as 13.
const QByteArray DocumentCodes[] = {"99", "1", "2", "3", "13"};

} // namespace

const FrameSpec TECopyFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TECopyFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Kopia elektroniczna");
    s.Flags = 1;
    s.Form = {
        Combo("Action", {},
              {QStringLiteral("Rozpocznij odbieranie danych"), QStringLiteral("Kontynuuj odbieranie danych"),
               QStringLiteral("Wymuś retransmisję danych")},
              0),
        CheckBox("UseBigPackets", QStringLiteral("Duże pakiety danych")),
        RadioButton("UseDates", QStringLiteral("Od daty"), QStringLiteral("Range"), true),
        DateLine("Date1", {}, dtDate),
        DateLine("Date2", QStringLiteral("Do daty"), dtDate),
        RadioButton("UseNumbers", QStringLiteral("Od numeru"), QStringLiteral("Range")),
        Edit("Number1", {}, QStringLiteral("1")),
        Edit("Number2", QStringLiteral("Do numeru"), QStringLiteral("1")),
        Memo("Data", {})};
    s.Stretch = QStringLiteral("Data");
    s.React = [](TFrameState &S, const QString &Changed) {
        // The default range runs from this day last year to today.
        if (Changed.isEmpty()) {
            S["Date1"].Date = ECopyToday(0, 1);
            S["Date2"].Date = ECopyToday(0);
        }
        // "Od daty" and "Od numeru" are one exclusive pair of radio buttons; the state keeps them so too.
        if (Changed == QLatin1String("UseDates"))
            S["UseNumbers"].Checked = !S.Checked("UseDates");
        if (Changed == QLatin1String("UseNumbers"))
            S["UseDates"].Checked = !S.Checked("UseNumbers");
        // Read after the two buttons were made opposite, so the enabled fields match the corrected
        // pair.
        const bool dates = S.Checked("UseDates");
        S.Enable({"Date1", "Date2"}, dates);
        S.Enable({"Number1", "Number2"}, !dates);
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Big packets, the second action and numbers 5 to 9 give "1@EP1/2/", CR, "5", CR, "9", CR,
        // "1/". The field after the action tells the kind of range: 1 for dates, 2 for numbers.
        QByteArray packet = QByteArray(S.Checked("UseBigPackets") ? "1" : "0") + "@EP" +
                            QByteArray::number(S.Index("Action")) + '/';
        if (S.Checked("UseDates"))
            packet += "1/\r" + ECopyDay(S, "Date1", QStringLiteral("ddMMyyyy")) + '\r' +
                      ECopyDay(S, "Date2", QStringLiteral("ddMMyyyy")) + '\r';
        else
            packet += "2/\r" + S.Text("Number1") + '\r' + S.Text("Number2") + '\r';
        return TPackets{packet + "1/"};
    };
    // The answer, frame included, as it came; the frame does not interpret it.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // Each answer replaces the one shown before; portions are not gathered here.
        S["Data"].Lines = {EscapeControlChars(Answer)};
    };
    return s;
}();

const FrameSpec TECopyPrintoutsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TECopyPrintoutsFrame";
    s.Title = QStringLiteral("Wydruki z kopii elektronicznej");
    s.Flags = 1;
    s.Form = {Combo("Documents", QStringLiteral("Rodzaje dokumentów"),
                    {QStringLiteral("Dowolne"), QStringLiteral("Paragony"), QStringLiteral("Raporty dobowe"),
                     QStringLiteral("Wydruki niefiskalne"), QStringLiteral("Faktury")},
                    0),
              Combo("Source", QStringLiteral("Źródło danych"),
                    {QStringLiteral("Kopia elektroniczna"), QStringLiteral("Pamięć podręczna")}, 0),
              Combo("Range", QStringLiteral("Rodzaj zakresu"),
                    {QStringLiteral("Według dat"), QStringLiteral("Według numerów")}, 0),
              DateLine("Date1", QStringLiteral("Od"), dtDate),
              DateLine("Date2", QStringLiteral("Do"), dtDate),
              Edit("Number1", QStringLiteral("Od"), QStringLiteral("1")),
              Edit("Number2", QStringLiteral("Do"), QStringLiteral("1"))};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            // The default range is yesterday and today.
            S["Date1"].Date = ECopyToday(1);
            S["Date2"].Date = ECopyToday(0);
        }
        const bool dates = S.Index("Range") == 0;
        // Both pairs carry the captions Od and Do, so only the pair in use is shown.
        for (const char *name : {"Date1", "Date2"}) {
            S[name].Visible = dates;
            S[name].Enabled = dates;
        }
        for (const char *name : {"Number1", "Number2"}) {
            S[name].Visible = !dates;
            S[name].Enabled = !dates;
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int document = S.Index("Documents");
        // With nothing selected the position is -1; the test keeps it from indexing the array and
        // sends -1 as the code.
        const QByteArray code = document >= 0 && document < 5 ? DocumentCodes[document] : QByteArray("-1");
        // Invoices from the cache, numbers 3 to 8, give "@ER2/13/1/", CR, "3", CR, "8", CR. The
        // range is sent as its position plus one, the source as its plain position.
        QByteArray packet = "@ER" + QByteArray::number(S.Index("Range") + 1) + '/' + code + '/' +
                            QByteArray::number(S.Index("Source")) + "/\r";
        // The days are written with dashes here, while "@EP" takes them without.
        if (S.Index("Range") == 0)
            packet += ECopyDay(S, "Date1", QStringLiteral("dd-MM-yyyy")) + '\r' +
                      ECopyDay(S, "Date2", QStringLiteral("dd-MM-yyyy")) + '\r';
        else
            packet += S.Text("Number1") + '\r' + S.Text("Number2") + '\r';
        return TPackets{packet};
    };
    return s;
}();
