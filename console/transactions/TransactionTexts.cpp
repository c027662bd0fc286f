#include "TransactionTexts.h"

#include "DateTimeSelector.h"

#include <QDateTime>

QByteArray DateText(double Value, const QString &Format)
{
    QDate date;
    QTime time;
    DecodeDateTime(Value, date, time);
    return QDateTime(date, time).toString(Format).toLatin1();
}
