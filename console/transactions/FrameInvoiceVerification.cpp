/*
 * Turns a form of invoice data into an ordered list of packets. React fills in the current moment
 * on its initial call with an empty name, and Build hands the state to InvoiceVerificationPackets,
 * which needs no frame.
 */
#include "FrameInvoiceVerification.h"

#include "DateTimeSelector.h"

#include <QDateTime>

using namespace console;

const FrameSpec TInvoiceVerificationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TInvoiceVerificationFrame";
    s.Title = QStringLiteral("Sprawdzanie faktury");
    s.Flags = 1;
    s.CheckAfterPackets = true;
    s.Form = {
        DateLine("DateAndTime", "Data i czas", dtDateTime),
        Edit("Code", "Kod"),
        Edit("UniqueId", "Numer unikatowy"),
        Edit("InvoiceNumber", "Numer faktury"),
        Edit("PTUAmount", "Wartość PTU"),
        Edit("SaleAmount", "Wartość brutto"),
        Grid("InvoiceItems", 2, 255, 0, 1, {"Nazwa", "PTU"}),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            const QDateTime now = QDateTime::currentDateTime();
            S["DateAndTime"].Date = EncodeDateTime(now.date(), now.time());
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) { return InvoiceVerificationPackets(S, C); };
    return s;
}();

TPackets InvoiceVerificationPackets(const TFrameState &S, const TBuildContext &C)
{
    // The leading parameter tells the stages apart: 0 starts, 1 carries an item, 2 closes. Two
    // named rows therefore give four packets, and an empty grid still gives the first and the
    // last.
    TPackets packets{QByteArray("0$j")};
    // Column 0 holds the name and column 1 the PTU; row 0 is passed over.
    const TControlState &grid = S["InvoiceItems"];
    // Rows after the first empty name are not sent.
    for (int row = 1; row < grid.RowCount() && !grid.Cell(0, row).isEmpty(); ++row)
        packets.append(
            TPacketWriter(C).Param("1").Param(grid.Cell(1, row)).Command("$j").RawText(grid.Cell(0, row)));
    // 5 March 2024, 14:07 becomes 24;03;05;14;07.
    const QByteArray moment = SelectedMomentText(S, "DateAndTime", QStringLiteral("yy;MM;dd;HH;mm"));
    packets.append(TPacketWriter(C)
                       .Param("2")
                       .Param(moment)
                       .Command("$j")
                       .RawText(S.Text("Code"))
                       .RawText(S.Text("UniqueId"))
                       .RawText(S.Text("InvoiceNumber"))
                       .Num(S.Text("PTUAmount"))
                       .Num(S.Text("SaleAmount")));
    return packets;
}
