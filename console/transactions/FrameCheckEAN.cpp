/*
 * Asks the device about one article code with "?a" and shows the answer in two read-only fields.
 * The request goes out as typed, and Parse fills the status text and the price from the fields
 * behind the command.
 */
#include "FrameCheckEAN.h"

#include "FrameDiscountRule.h"

using namespace console;

QString rstrNoGoodsInBase = QStringLiteral("Brak towaru w bazie");
QString rstrGoodsFound = QStringLiteral("Towar znaleziony");

const FrameSpec TCheckEANFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCheckEANFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Sprawdzenie, czy towar istnieje w bazie danych");
    s.Flags = 1;
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Form = {
        Edit("EAN", "EAN towaru"),
        ReadOnlyEdit("State", "Odebrany status"),
        ReadOnlyEdit("Price", "Cena brutto w groszach"),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("?a").RawText(S.Text("EAN")).Packet()};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const QByteArrayList f = AnswerFieldsAfter(Answer, "?a");
        const QByteArray status = f.value(0);
        S["State"].Text = ToBytes(status == "1" ? rstrNoGoodsInBase : rstrGoodsFound);
        // value() gives an empty array when the list is too short, so an answer without a second
        // field leaves the price empty.
        S["Price"].Text = f.value(1);
    };
    return s;
}();
