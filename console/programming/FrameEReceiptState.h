#pragma once

// What an online device knows of its e-receipts and its reports to the repository: the state of the last
// e-receipt ("?e"), the sending status with its two forcing commands ("1?EPa", "2?EPa", "3?EPa"), the count
// or list of the e-document database ("?EDB"), the removal of a rejected e-document ("!EDB"), the repository
// sending information ("?PROC") and the repository communication status ("?Cpdc").

#include "Common.h"
#include "FrameDescription.h"

// A code outside a list's items: "List index out of bounds (%d)".
HALVOR_DECLARE_EXCEPTION(EListError, Exception);

extern const console::FrameSpec TEReceiptStateFrameSpec;
extern const console::FrameSpec TEReceiptStatusFrameSpec;
extern const console::FrameSpec TEReceiptDatabaseFrameSpec;
extern const console::FrameSpec TRemoveRejectedEReceiptsFrameSpec;
extern const console::FrameSpec TRepositoryInformationsFrameSpec;
extern const console::FrameSpec TRepositoryCommunicationStatusFrameSpec;

// The database read: the first request, then "2?EDB" while the device says another entry follows, at most
// kMaxDeviceRecords answers (a device that never ends its list stops with rstrReadLimitReached).
class TEReceiptDatabaseFrame : public console::TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TEReceiptDatabaseFrame(QWidget *Parent = nullptr);
    void Execute() override;
};
