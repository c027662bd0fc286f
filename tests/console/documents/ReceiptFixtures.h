#pragma once

// Small receipt documents for the tests: lines as (name, quantity, PTU, price, discount) rows from grid
// row 1.

#include "DQX210.h"
#include "DeviceEmulator.h"
#include "ReceiptDocument.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <initializer_list>

inline TReceiptDocument ReceiptOf(std::initializer_list<TReceiptDocument::TRow> Lines)
{
    TReceiptDocument doc;
    int row = 1;
    for (const TReceiptDocument::TRow &line : Lines)
        doc.Cells[row++] = line;
    return doc;
}

// The one line of the golden receipt: Chleb, 2 at 1.50 under A.
inline TReceiptDocument BreadReceipt()
{
    return ReceiptOf({{"Chleb", "2", "A", "1.50", ""}});
}

// Closes the link's printer error dialog each time a status check opens it, counting into Count.
inline void CloseErrorDialogs(TQX210 *Link, int *Count = nullptr)
{
    auto *timer = new QTimer(Link);
    QObject::connect(timer, &QTimer::timeout, Link, [Link, Count] {
        if (Link->ErrorDialog()->isVisible()) {
            if (Count)
                ++*Count;
            Link->ErrorDialog()->AbortBt->click();
        }
    });
    timer->start(10);
}

// The frames the emulator received (their text without frame and check) once it holds Count requests, with
// "ENQ" for each status query when WithQueries; a request the emulator had a note on fails the test.
inline QByteArrayList EmulatorFrames(DeviceEmulator &Emu, int Count, bool WithQueries = false)
{
    Emu.waitForRequests(Count, 5000);
    Emu.waitForIdle();
    QByteArrayList frames;
    for (const auto &r : Emu.transcript()) {
        EXPECT_TRUE(r.note.isEmpty()) << r.note.toStdString() << " " << r.request.data.toStdString();
        if (r.request.kind == EmulatorRequestKind::Frame)
            frames << r.request.data;
        else if (WithQueries)
            frames << "ENQ";
    }
    return frames;
}

// The emulator's request keys once it holds Count requests.
inline QByteArrayList EmulatorKeys(DeviceEmulator &Emu, int Count)
{
    Emu.waitForRequests(Count, 5000);
    Emu.waitForIdle();
    return Emu.requestKeys();
}
