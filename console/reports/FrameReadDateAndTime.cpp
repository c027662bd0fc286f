/*
 * Asks the device for its clock and shows the answer in a date and time selector.
 * BuildRequestPackets empties the selector and adds the request; ProcessAnswer later fills it with
 * the moment ClockAnswerMoment decodes, or with the empty moment if the answer cannot be read.
 */
#include "FrameReadDateAndTime.h"

#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"

#include <QBoxLayout>
#include <QLabel>

double ClockAnswerMoment(const QByteArray &Answer)
{
    const qsizetype at = Answer.indexOf("#C");
    if (at < 0)
        return EmptyDateTime;
    QByteArray rest = Answer.mid(at + 2);
    const qsizetype esc = rest.indexOf('\x1b');
    // Without an ESC the whole rest is parsed. Fields after the sixth are ignored.
    if (esc >= 0)
        rest.truncate(esc);
    const QList<QByteArray> fields = rest.split(';');
    if (fields.size() < 6)
        return EmptyDateTime;
    int v[6] = {};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = fields[i].trimmed().toInt(&ok);
        if (!ok)
            return EmptyDateTime;
    }
    // The ranges are left to Qt's validity tests: "24;2;30" becomes 30 February 2024 and yields
    // EmptyDateTime.
    const QDate date(v[0] + 2000, v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    return date.isValid() && time.isValid() ? EncodeDateTime(date, time) : EmptyDateTime;
}

TReadDateAndTimeFrame::TReadDateAndTimeFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    setObjectName(QStringLiteral("ReadDateAndTimeFrame"));
    Title->setText(QStringLiteral("Zegar drukarki"));
    TFormBuilder form(this, Content);
    DateAndTime = form.DateSelector(QStringLiteral("DateAndTime"), QString(), dtDateTime);
    DateAndTime->CanBeEmpty = true;
    DateAndTime->Clear();
    Content->addStretch(1);
    Translate();
}

void TReadDateAndTimeFrame::BuildRequestPackets(TPackets &Packets)
{
    TSendAndReadFrame::BuildRequestPackets(Packets);
    // Keeps an earlier reading from staying on show when no answer comes.
    DateAndTime->Clear();
    AddPacket(Packets, CommunicationObject->IgnoredParameter + "#c");
}

void TReadDateAndTimeFrame::ProcessAnswer(const QByteArray &Answer)
{
    DateAndTime->SetDateTime(ClockAnswerMoment(Answer));
}
