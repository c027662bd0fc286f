/*
 * Sends a complete sale of one item, payment included, and reads back the number of the printed
 * receipt. BuildRequest empties ReceiptNumber and packs the form into one ">f" packet; Parse later
 * cuts the number out of the raw answer and stores it in the same field. Price, quantity and
 * amount are sent as separate fields.
 */
#include "FrameSingleLineReceipt.h"

namespace console {

const FrameSpec TSingleLineReceiptFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSingleLineReceiptFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Paragon jednopozycyjny");
    s.Flags = 1;
    // Framed without check digits; the answer's frame and check digits are not verified.
    s.ProtocolFlags = 2;
    s.AnswerCheck = TAnswerCheck::None;
    s.ReadCaption = QStringLiteral("Wyślij dane i odbierz numer paragonu");
    // The sample values agree with each other: 2.73 kg at 17.99 is 49.1127, rounded to 49.11. The
    // amount is not recalculated when the quantity or price is edited.
    s.Form = {
        Combo(QStringLiteral("PaymentType"), QStringLiteral("Typ płatności"),
              {QStringLiteral("Gotówka"), QStringLiteral("Karta"), QStringLiteral("Czek"),
               QStringLiteral("Bon"), QStringLiteral("Inna"), QStringLiteral("Kredyt"),
               QStringLiteral("Konto klienta"),
               QStringLiteral("Waluta (protokół QUELMAR), Voucher (protokół \"Quelmar zgodny\")"),
               QStringLiteral("Przelew"), QStringLiteral("Mobilna"), QStringLiteral("Voucher")},
              0),
        Edit(QStringLiteral("Name"), QStringLiteral("Nazwa"), QStringLiteral("Szynka surowa")),
        Edit(QStringLiteral("PTU"), QStringLiteral("PTU"), QStringLiteral("A")),
        Edit(QStringLiteral("Quantity"), QStringLiteral("Ilość"), QStringLiteral("2.73 kg")),
        Edit(QStringLiteral("Price"), QStringLiteral("Cena"), QStringLiteral("17.99")),
        Edit(QStringLiteral("Amount"), QStringLiteral("Wartość"), QStringLiteral("49.11")),
        Edit(QStringLiteral("PaymentAmount"), QStringLiteral("Kwota płatności"), QStringLiteral("50.00")),
        Edit(QStringLiteral("PaymentDescription"), QStringLiteral("Opis płatności")),
        ReadOnlyEdit(QStringLiteral("ReceiptNumber"), QStringLiteral("Numer paragonu")),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        S[QStringLiteral("ReceiptNumber")].Text.clear();
        TPacketWriter w(C);
        // The position in the drop-down is the payment code sent, "Gotówka" as 0 and "Karta" as 1,
        // so the items must keep their order.
        w.Param(S.Index(QStringLiteral("PaymentType")))
            .Command(">f")
            .Text(S.Text(QStringLiteral("Name")))
            .Text(TBuildContext::D(S.Text(QStringLiteral("Quantity"))))
            .RawNum(S.Text(QStringLiteral("PTU")))
            .Num(S.Text(QStringLiteral("Price")))
            .Num(S.Text(QStringLiteral("Amount")))
            .Num(S.Text(QStringLiteral("PaymentAmount")))
            .Text(S.Text(QStringLiteral("PaymentDescription")));
        return TPackets{w.Packet()};
    };
    // The text after the first ">F" up to the next "/"; without ">F", up to the first "/".
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // ">F123/" leaves "123". An answer with neither ">F" nor "/" is shown whole, which lets
        // the user see an unexpected reply.
        const qsizetype at = Answer.indexOf(">F");
        QByteArray rest = at >= 0 ? Answer.mid(at + 2) : Answer;
        const qsizetype slash = rest.indexOf('/');
        if (slash >= 0)
            rest.truncate(slash);
        S[QStringLiteral("ReceiptNumber")].Text = rest;
    };
    return s;
}();

} // namespace console
