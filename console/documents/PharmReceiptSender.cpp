/*
 * Sends a pharmacy receipt, or the check of its drugs, as one batch on the link. Each copy runs
 * through SendCopy, whose false result makes SendPharmReceipt leave before EndBatch, so the batch
 * scope discards what was collected. Both entry points take the busy guard first and return
 * silently when it is refused.
 */
#include "PharmReceiptSender.h"

#include "Common.Conversions.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "MessageBoxes.h"
#include "ReceiptSender.h"
#include "SeqUtils.h"
#include "StdUtils.h"

#include <QElapsedTimer>

QString rstrPharmPrinterReportedError = QStringLiteral("Drukarka zgłosiła błąd! Czy zakończyć generację?");

namespace {

// One copy: false when a line ended the whole send.
bool SendCopy(TQX210 &Link, const TPharmReceiptDocument &Doc, char Separator)
{
    Link.SendPharmacyReceiptBegin(AnnouncedPharmLineCount(Doc), nullptr);
    Link.CheckPrinterStatus();
    const int lines = PharmLineCount(Doc);
    for (int row = 1; row <= lines; ++row) {
        try {
            Link.SendPharmacyReceiptLine(PharmLineFields(Doc, Separator, row));
            Link.CheckPrinterStatus();
        } catch (const EQX210CommError &e) {
            ShowSendFailure(e);
            return false;
        } catch (const EQX210Error &) {
            // Answering no goes on with the next row; the refused line is not sent again.
            if (AskToStopSending(rstrPharmPrinterReportedError))
                return false;
        }
    }
    // An empty list is still a list: the end command then announces 0 footer lines.
    QStringList footer;
    for (const QByteArray &line : Doc.FooterLines)
        footer << TConverter::AnsiToStr(line);
    Link.SendPharmacyTransactionEnd(Doc.Cashier, FormatMoney(GroupTotal(Doc, Separator), 2, Separator),
                                    FormatMoney(PaidAmount(Doc, Separator), 2, Separator),
                                    FormatMoney(FeesTotal(Doc, Separator), 2, Separator), &footer);
    Link.CheckPrinterStatus();
    return true;
}

} // namespace

TPharmBatchScope::TPharmBatchScope(TQX210 &Link) : FLink(Link)
{
    FLink.BeginSequenceLog();
    FLink.BeginBatch();
}

// Undoes the constructor in reverse order, also when an exception leaves the scope.
TPharmBatchScope::~TPharmBatchScope()
{
    FLink.CancelBatch();
    FLink.EndSequenceLog();
}

void SendPharmReceipt(TQX210 &Link, const TPharmReceiptDocument &Doc)
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    const char separator = LocalDecimalSeparator().toLatin1();
    QElapsedTimer clock;
    clock.start();
    {
        const TPacketDecimalScope packetDecimal;
        const TPharmBatchScope batch(Link);
        // Read before the first command, so a bad copy count raises while the batch is still
        // empty.
        const int copies = DocumentCopyCount(Doc.Copies);
        for (int copy = 0; copy < copies; ++copy)
            if (!SendCopy(Link, Doc, separator))
                return;
        // Must run inside the block: at the closing brace the scope cancels the batch and the
        // packet decimal separator is released.
        Link.EndBatch();
    }
    // The clock covers all copies and the writing of the batch; 2500 ms shows as 2.50 with the
    // locale's separator.
    if (Link.MeasureReceiptTime)
        console::ShowPlainMessage(rstrReceiptPrintTime.arg(QString::fromLatin1(
            FormatMoney(TDecimal::FromInt(clock.elapsed()) / TDecimal::FromInt(1000), 2, separator))));
}

void CheckPharmReceiptDatabase(TQX210 &Link, const TPharmReceiptDocument &Doc)
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    Link.BeginBatch();
    try {
        Link.SendDatabaseCheck(0, {}, {});
        for (int row = 1; row < TPharmReceiptDocument::RowCount; ++row) {
            const QByteArray &name = Doc.Cell(TPharmReceiptDocument::ColName, row);
            const QByteArray &rate = Doc.Cell(TPharmReceiptDocument::ColRate, row);
            // The cells are tested untrimmed, and rows below the first gap are not checked.
            if (name.isEmpty() || rate.isEmpty())
                break;
            Link.SendDatabaseCheck(1, name, rate);
        }
        Link.SendDatabaseCheck(2, {}, {});
    } catch (...) {
        // What was collected still goes out, as after the last operation.
        Link.EndBatch();
        throw;
    }
    Link.EndBatch();
}
