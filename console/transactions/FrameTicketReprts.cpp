/*
 * Describes the ticket report form as data: its controls, its starting date range and the packet
 * it sends. The first reaction, called with no changed control, fills both dates, and the build
 * step joins them with the report code into the parameters of "#o", followed by the cashier and
 * cash desk texts.
 */
#include "FrameTicketReprts.h"

#include "DateTimeSelector.h"

using namespace console;

namespace {

} // namespace

// Index 3 gives 23, while -1 or 5 falls back to 20.
QByteArray TicketReportCode(int Index)
{
    return QByteArray::number(Index >= 0 && Index <= 4 ? 20 + Index : 20);
}

const FrameSpec TTicketReprtsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTicketReprtsFrame";
    s.Title = QStringLiteral("Raporty biletowe");
    s.Flags = 2;
    s.Form = {
        Combo("ReportType", "Rodzaj raportu",
              {"Okresowy raport dopłat", "Miesięczny raport dopłat", "Dobowy raport dopłat",
               "Raport ulg i grup ulg", "Raport zmian ulg i grup ulg"}),
        DateLine("FromDate", "Od daty", dtDate),
        DateLine("ToDate", "Do daty", dtDate),
        Edit("Cashier", "Kasjer"),
        Edit("CashDesk", "Numer kasy"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            const QDate today = QDate::currentDate();
            S["FromDate"].Date = EncodeDateTime(today.addYears(-1), QTime());
            S["ToDate"].Date = EncodeDateTime(today, QTime());
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // Each date ends in its own semicolon, so the code can follow directly:
        // 24;05;01;25;05;01;20.
        return TPackets{TPacketWriter(C)
                            .Raw(SelectedMomentText(S, "FromDate", QStringLiteral("yy;MM;dd;")) +
                                 SelectedMomentText(S, "ToDate", QStringLiteral("yy;MM;dd;")) +
                                 TicketReportCode(S.Index("ReportType")))
                            .Command("#o")
                            .Text(S.Text("Cashier"))
                            .Text(S.Text("CashDesk"))
                            .Packet()};
    };
    return s;
}();
