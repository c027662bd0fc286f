#pragma once

// Acceptance of a transaction with lists of payment forms, deposits and footer lines ("$y").

#include "FrameDescription.h"

#include <QStringList>

namespace console {

class TPaymentGridDelegate;

extern const FrameSpec TTransactionEnd3FrameSpec;

namespace transactionend3 {

inline constexpr int PaymentRows = 32;
// The drop-down's kinds of the protocol: an empty first item, then the payment forms.
QStringList Kinds(int Protocol);
// A kind chosen for a payment row: stored, and its text written into column 0.
void ChooseKind(TFrameState &State, int Row, int Kind);

} // namespace transactionend3

class TTransactionEnd3Frame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TTransactionEnd3Frame(QWidget *Parent = nullptr);
    TPaymentGridDelegate *Delegate() const { return FDelegate; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    TPaymentGridDelegate *FDelegate;
    bool FResized = false;
};

} // namespace console
