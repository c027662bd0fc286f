/*
 * Reads one answer from the link on a button press and tests its framing and check digits. The
 * click handler passes a single buffer from ReadAnswer to ProcessAnswer; both are virtual, so a
 * derived frame can replace either step. A failed test leaves as an exception whose text goes
 * through ShownAnswer.
 */
#include "FrameRead.h"

#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QPushButton>

TReadFrame::TReadFrame(QWidget *Parent) : TBasicFrame(Parent)
{
    ButtonRead = AddRunButton(QStringLiteral("Odbierz"), false, [this] { ButtonReadClick(); });
    ButtonRead->setObjectName(QStringLiteral("ButtonRead"));
}

void TReadFrame::ReadAnswer(QByteArray &Answer)
{
    RequireLinkAndPort();
    TQX210 &link = *CommunicationObject;
    const int protocol = link.GetProtocolVersion();
    if (protocol == 1 || protocol == 2) {
        // Answer carries the terminator into Read and is then used as the received bytes.
        Answer = QByteArray(1, protocol == 1 ? '\x04' : '\x03');
        link.Read(Answer, 1024, 0, true);
    } else {
        Answer = AnswerTerminator;
        link.Read(Answer, MaxAnswerLength, 0, true);
        if (protocol == 3 && AnswerTerminator == "\x1b\\") {
            const qsizetype start = Answer.indexOf("\x1bP");
            // Drops bytes ahead of the first ESC P; with none found (-1) the answer stays whole.
            if (start > 0)
                Answer.remove(0, start);
        }
    }
    CallLinkAfterExchange();
}

void TReadFrame::ProcessAnswer(const QByteArray &Answer)
{
    // RemoveFrame works in place, so the copy keeps Answer framed for the check below.
    QByteArray copy = Answer;
    if (!IsFramed(copy))
        throw EInvalidPacketFrame(
            FormatMessage(console::TranslateText(rstrInvalidPacketFrame), {ShownAnswer(copy)}));
    RemoveFrame(copy);
    // The digits are checked on the framed answer: protocol 2's cover the frame's start too.
    if (!ChecksumIsValid(Answer))
        throw EInvalidPacketCRC(
            FormatMessage(console::TranslateText(rstrInvalidPacketCRC), {ShownAnswer(copy)}));
}

QString TReadFrame::ShownAnswer(const QByteArray &Answer) const
{
    // Without a link there are no rules, so nothing is masked.
    const QList<TSecretField> secrets =
        CommunicationObject ? CommunicationObject->AnswerSecrets(Answer) : QList<TSecretField>();
    return QString::fromLatin1(StrToPrintable(MaskSecretFields(Answer, secrets)));
}

void TReadFrame::ButtonReadClick()
{
    Run([this] {
        QByteArray answer;
        ReadAnswer(answer);
        ProcessAnswer(answer);
    });
}
