/*
 * Renders a day number as Latin-1 bytes for transaction packets.
 */
#include "TransactionTexts.h"

#include "DateTimeSelector.h"

#include <QDateTime>

QByteArray DateText(double Value, const QString &Format)
{
    return FormatDateTime(Value, Format).toLatin1();
}
