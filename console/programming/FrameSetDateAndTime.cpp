/*
 * Builds the packet that sets the device clock from the moment shown in a date and time selector.
 * The selector starts at the computer's time, and the button loads that time again; the packet is
 * made from whatever the selector shows when BuildPackets runs.
 */
#include "FrameSetDateAndTime.h"

#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FrameDescription.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

QByteArray SetDateAndTimePacket(const QDateTime &Moment, const qx210cmd::TPacketContext &Context)
{
    const QDate date = Moment.date();
    const QTime time = Moment.time();
    // Each field has two digits and the year loses its century: 7 March 2025, 09:05:00 becomes
    // "25;03;07;09;05;00$c".
    auto two = [](int V) { return QByteArray::number(V).rightJustified(2, '0'); };
    return two(date.year() % 100) + ';' + two(date.month()) + ';' + two(date.day()) + ';' + two(time.hour()) +
           ';' + two(time.minute()) + ';' + two(time.second()) + "$c" + Context.OptionalLines();
}

namespace {

double Now()
{
    // One reading supplies both parts. Two readings around midnight could pair the old date with
    // the new time.
    const QDateTime now = QDateTime::currentDateTime();
    return EncodeDateTime(now.date(), now.time());
}

} // namespace

TSetDateAndTimeFrame::TSetDateAndTimeFrame(QWidget *Parent) : TSendFrame(Parent)
{
    setObjectName(QStringLiteral("SetDateAndTimeFrame"));
    Title->setText(QStringLiteral("Ustawienie daty i czasu"));
    TFormBuilder form(this, Content);
    DateAndTime = form.DateSelector(QStringLiteral("DateAndTime"), QStringLiteral("Data i czas"), dtDateTime);
    DateAndTime->SetDateTime(Now());
    SynchronizeDateAndTime = new QPushButton(QStringLiteral("Pobierz z komputera"), this);
    SynchronizeDateAndTime->setObjectName(QStringLiteral("SynchronizeDateAndTime"));
    form.Layout()->addRow(SynchronizeDateAndTime);
    connect(SynchronizeDateAndTime, &QPushButton::clicked, this, [this] { DateAndTime->SetDateTime(Now()); });
    Content->addStretch(1);
    Translate();
}

void TSetDateAndTimeFrame::BuildPackets(TPackets &Packets)
{
    TSendFrame::BuildPackets(Packets);
    // The link must be set by now, since its packet context supplies the optional lines.
    AddPacket(Packets, SetDateAndTimePacket(console::SelectedMoment(DateAndTime),
                                            CommunicationObject->PacketContext()));
}
