/*
 * Asks the device about one article and shows its reply as a sentence. BuildRequest sends the name
 * and tax rate with "$g"; Parse then looks for "$G" in the raw bytes and picks a text by the
 * status after it. Both share the CheckingResult field, which one empties and the other fills.
 */
#include "FrameSalePossibility.h"

#include "FiscalPrinter.ErrorList.h"
#include "StdUtils.h"
#include "Translation.h"

using namespace console;

QString rstrGoodsNotBlocked = QStringLiteral("Towar nie jest zablokowany. Stawka PTU = %s");
QString rstrGoodsBlocked = QStringLiteral("Towar jest zablokowany. Stawka PTU = %s");
QString rstrNoAnswer = QStringLiteral("Brak odpowiedzi");

const FrameSpec TSalePossibilityFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSalePossibilityFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Zapytanie o możliwość sprzedaży towaru");
    // The answer is read as it comes: neither its frame nor its check digits are checked.
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {Edit("Name", "Nazwa"), Edit("PTU", "PTU"), ReadOnlyEdit("CheckingResult", "Rezultat")};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        // The previous verdict goes first, so it cannot be taken for the answer to the new
        // question.
        S["CheckingResult"].Text.clear();
        return TPackets{TPacketWriter(C).Command("$g").Text(S.Text("Name")).RawNum(S.Text("PTU"))};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const qsizetype at = Answer.indexOf("$G");
        const QByteArray status = at < 0 ? QByteArray() : NextToken(Answer.mid(at + 2), "/");
        // Carries on in the text given to the NextToken call above, so the two calls must keep
        // this order. "$G1/A/" gives status "1" and rate "A"; any other status, or no "$G", leaves
        // "Brak odpowiedzi".
        const QByteArray rate = at < 0 ? QByteArray() : NextToken("/");
        QString result = TranslateText(rstrNoAnswer);
        if (status == "0")
            result = FormatMessage(TranslateText(rstrGoodsNotBlocked), {FromBytes(rate)});
        else if (status == "1")
            result = FormatMessage(TranslateText(rstrGoodsBlocked), {FromBytes(rate)});
        S["CheckingResult"].Text = ToBytes(result);
    };
    return s;
}();
