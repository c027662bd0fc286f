#pragma once

// "Dane ostatniego paragonu": the last receipt read from the device record by record (summary, item lines,
// deposits, payment forms, card-payment data), each kind shown on its own page as labelled lines.

#include "FrameDescription.h"

#include <QByteArray>
#include <QList>

extern const console::FrameSpec TLastReceiptFrameSpec;

extern QString rstrEFTTransactionReadError;
extern QString rstrCashbackReadError;

namespace console {

// The pages of "Receipt" in their order.
enum TLastReceiptPage { lrpSummary, lrpLines, lrpDeposits, lrpPaymentForms, lrpEFTTransaction };

// The memo lines of one record of a kind ("1" item line, "2" deposit, ...) in the version given: each field
// taken up to its separator and shown with its label, codes with their texts, hidden fields passed over.
// A kind without a layout gives no line.
QList<QByteArray> LastReceiptRecordLines(int Kind, int Version, const QByteArray &Fields);

// What the read of the last receipt needs of the link.
class ILastReceiptLink {
public:
    virtual ~ILastReceiptLink() = default;
    // Sends one request packet and reads its answer; failures raise.
    virtual QByteArray Exchange(const QByteArray &Request) = 0;
    virtual int ReadTimeout() const = 0;
    virtual void SetReadTimeout(int Milliseconds) = 0;
    // The page the read goes on with, and what was read so far.
    virtual void Show(const TFrameState &) {}
};

// Sets the link's read time-out for its lifetime and puts the old one back at its end, also on failure.
class TReadTimeoutGuard {
public:
    TReadTimeoutGuard(ILastReceiptLink &Link, int Milliseconds);
    ~TReadTimeoutGuard();
    TReadTimeoutGuard(const TReadTimeoutGuard &) = delete;
    TReadTimeoutGuard &operator=(const TReadTimeoutGuard &) = delete;

private:
    ILastReceiptLink &FLink;
    int FOld;
};

// The whole read over State (the frame's controls): the summary, then the item lines, deposits and payment
// forms up to the end marker of each (more than kMaxDeviceRecords records raise rstrReadLimitReached, what
// was read stays in State), then the card-payment records with a read time-out of 1000 ms, whose failures
// become memo lines; the summary page is shown at the end.
void ReadLastReceipt(TFrameState &State, const TBuildContext &Context, ILastReceiptLink &Link);

} // namespace console

class TLastReceiptFrame : public console::TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TLastReceiptFrame(QWidget *Parent = nullptr);
    void Execute() override;
};
