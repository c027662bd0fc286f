#pragma once

// Deposits collected or paid back ("6$d", "10$d") and their cancellations ("7$d", "11$d"), one packet per
// grid row. The frame's own class only hands the grid's current row to the insert and delete buttons.

#include "FrameDescription.h"

extern const console::FrameSpec TDepositsFrameSpec;

class TDepositsFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TDepositsFrame(QWidget *Parent = nullptr);

protected:
    void ButtonClicked(const QString &Name) override;
};
