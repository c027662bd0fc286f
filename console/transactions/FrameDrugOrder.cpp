/*
 * Collects the data of a compounded-drug order and sends it as one "*k" packet. React starts both
 * dates at today and ties the receipt number field to its box. Build puts dates, flag and copy
 * count before the command and the texts after it.
 */
#include "FrameDrugOrder.h"

#include "DateTimeSelector.h"
#include "FramePharmacy.Shared.h"

#include <QDate>

using namespace console;

const FrameSpec TDrugOrderFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDrugOrderFrame";
    s.Title = QStringLiteral("Zamówienie na lek recepturowy");
    s.Flags = 1;
    s.Form = {
        DateLine("AcceptanceDate", "Przyjęcie", dtDate),
        DateLine("ReleaseDate", "Odbiór", dtDate),
        Edit("OrderNumber", "Nr zamówienia", "123/42"),
        CheckBox("SkipReceiptNumber", "Paragon nr", true),
        Edit("ReceiptNumber", "", "151900"),
        Edit("Salesman", "Osoba obsługująca", "Anna Nowak"),
        Edit("Patient", "Pacjent", "Jan Kowalski"),
        Edit("Doctor", "Lekarz", "Piotr Wiśniewski"),
        Edit("CopyCount", "Ilość kopii", "1"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            const double today = EncodeDateTime(QDate::currentDate(), QTime(0, 0));
            for (const char *date : {"AcceptanceDate", "ReleaseDate"})
                S[date].Date = today;
        }
        // Despite its name, the box enables the receipt number when checked.
        S.Enable("ReceiptNumber", S.Checked("SkipReceiptNumber"));
    };
    // The receipt line is printed whatever the box says; the box only sets the omission flag.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // Each date pattern ends with a semicolon, so the dates and the parameters after them run
        // on as one list: 5 March 2024 is written as 24;03;05;.
        w.Raw(frames::DateParams(S, "AcceptanceDate", QStringLiteral("yy;MM;dd;")) +
              frames::DateParams(S, "ReleaseDate", QStringLiteral("yy;MM;dd;")))
            .Param(frames::Flag(S, "SkipReceiptNumber", false))
            .Param(S.Text("CopyCount"))
            .Command("*k");
        for (const char *text : {"OrderNumber", "Salesman", "Patient", "Doctor"})
            w.Text(S.Text(text));
        // Caption and number form a single field, so it is encoded and closed with a slash here;
        // the sample number gives "Paragon nr 151900/".
        w.Raw(C.E("Paragon nr " + S.Text("ReceiptNumber")) + "/");
        return TPackets{w.Packet()};
    };
    return s;
}();
