#pragma once

// Sending a pharmacy receipt to the device as one batch of pharmacy commands, and the goods-database check
// of its drugs.

#include "PharmReceiptDocument.h"

#include <QString>

class TQX210;

extern QString rstrPharmPrinterReportedError;

// The link's batch and sequence log for one send: both begin with the scope; its end, however reached,
// cancels the batch (nothing collected is written unless EndBatch ran first) and ends the sequence log.
class TPharmBatchScope {
public:
    explicit TPharmBatchScope(TQX210 &Link);
    ~TPharmBatchScope();
    TPharmBatchScope(const TPharmBatchScope &) = delete;
    TPharmBatchScope &operator=(const TPharmBatchScope &) = delete;

private:
    TQX210 &FLink;
};

// Sends the receipt as often as its copy count says: begin, the lines, the end, each followed by the status
// check, all collected in one batch that is written after the last copy (the link batches only while no
// status check runs, so no check ever waits on an unsent batch). A line whose link fails ends the send with
// the error shown and nothing of the batch written; a line the device refuses asks whether to stop. Holds
// the busy guard and the packet decimal separator; does nothing while another device operation runs. A copy
// count that is no number raises EConvertError with nothing written.
void SendPharmReceipt(TQX210 &Link, const TPharmReceiptDocument &Doc);
// In one batch: operation 0, then 1 with the name and PTU of each line up to the first row missing either,
// then 2.
void CheckPharmReceiptDatabase(TQX210 &Link, const TPharmReceiptDocument &Doc);
