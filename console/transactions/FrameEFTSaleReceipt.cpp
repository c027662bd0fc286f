/*
 * Builds the form and packet shared by the card printouts for sale and refund. The caller supplies
 * what differs: class name, title, command and two sample values. The builder works from its
 * arguments alone, so another file can call it during static initialization whichever file is
 * initialized first.
 */
#include "FrameEFTSaleReceipt.h"

using namespace console;

FrameSpec EFTReceiptFrameSpec(const char *FrameClass, const QString &Title, const QByteArray &Command,
                              const QString &Customer, const QString &Amount)
{
    FrameSpec s;
    s.FrameClass = FrameClass;
    s.Title = Title;
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {
        Edit("CashDesk", "Numer kasy", "09"),
        Edit("Cashier", "Numer kasjera", "8"),
        Edit("Receipt", "Numer paragonu", "123"),
        Edit("Customer", "Kontrahent", Customer),
        Edit("TID", "TID", "TID00417"),
        Edit("CardName", "Nazwa karty", "VISA"),
        InColumn(Edit("CardNumber", "Numer karty", "************1234"), 1),
        InColumn(Edit("Year", "Rok", "21"), 1),
        InColumn(Edit("Month", "Miesiąc", "12"), 1),
        InColumn(Edit("AuthorizationCode", "Kod autoryzacji", "418057"), 1),
        InColumn(Edit("Amount", "Kwota zł", Amount), 1),
        Radio("PrintingMode", " Sposób drukowania ",
              {"Oryginał i kopia z oczekiwaniem na wciśnięcie klawisza",
               "Oryginał i kopia bez oczekiwania na wciśnięcie klawisza", "Bez kopii"}),
        CheckBox("PrintInformations", "Linia zawierająca numer kasy / numer kasjera jest drukowana"),
    };
    // Command is captured by copy because the lambda outlives this call, and the callers pass
    // temporaries made from literals.
    s.Build = [Command](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // The first flag is inverted: a checked box sends 0, meaning the cash desk and cashier
        // line is printed.
        w.Param(S.Checked("PrintInformations") ? "0" : "1").Param(S.Index("PrintingMode")).Command(Command);
        // The month goes before the year, although the form shows the year first.
        for (const char *name : {"CashDesk", "Cashier", "Receipt", "Customer", "TID", "CardName",
                                 "CardNumber", "Month", "Year", "AuthorizationCode"})
            w.Text(S.Text(QLatin1String(name)));
        w.Num(S.Text("Amount"));
        return TPackets{w.Packet()};
    };
    return s;
}

const FrameSpec TEFTSaleReceiptFrameSpec = EFTReceiptFrameSpec(
    "TEFTSaleReceiptFrame", QStringLiteral("Pokwitowanie sprzedaży"), "#g", QStringLiteral("234"), "55.30");
