#pragma once

// Small receipt documents for the tests: lines as (name, quantity, PTU, price, discount) rows from grid
// row 1.

#include "DQX210.h"
#include "ReceiptDocument.h"

#include <QPushButton>
#include <QTimer>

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
