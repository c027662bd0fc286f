#pragma once

// Sending a receipt document to the device through the link's command helpers, and the goods-database check
// of its items.

#include "ReceiptDocument.h"

#include <QString>
#include <functional>

class Exception;
class TQX210;

extern QString rstrPrinterReportedError;
extern QString rstrReceiptPrintTime;
extern QString rstrInvalidCopyCount;

// What every document send shows: a failure of the link in the error box, and a device error as Question
// with OK and No (true: OK, stop the send).
void ShowSendFailure(const Exception &E);
bool AskToStopSending(const QString &Question);
// A document's copy count; EConvertError when it is no number.
int DocumentCopyCount(const QByteArray &Text);

// The link's settings the receipt's totals depend on, with the locale's separator.
TReceiptContext ReceiptContextOf(const TQX210 &Link);

// The shared steps of sending a document: one item line's arguments and the end command through its helper.
qx210cmd::TReceiptLine ReceiptLineOf(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
void SendEndChoice(TQX210 &Link, const TEndChoice &End);
// Each line up to the first empty name through SendOne: a lost link is shown and ends the send, a device
// error asks whether to stop. False when the send ended.
bool SendDocumentLines(const TReceiptDocument &Doc, const std::function<void(int Row)> &SendOne);

// Cancels what is open, then sends the receipt as often as its copy count says: begin, metadata, lines
// (each followed by the status check), the end command. A line whose link fails ends the send with the
// error shown; a line the device refuses asks whether to stop. Holds the busy guard and the packet decimal
// separator for the whole send; does nothing while another device operation runs. A copy count that is
// no number raises EConvertError after the cancel.
void SendReceipt(TQX210 &Link, const TReceiptDocument &Doc);
// Operation 0, then 1 with the name and PTU of each line up to the first row missing either, then 2.
void CheckReceiptDatabase(TQX210 &Link, const TReceiptDocument &Doc);
// Cancels the transaction open on the device.
void CancelReceipt(TQX210 &Link);
