#pragma once

// Small receipt documents for the tests: lines as (name, quantity, PTU, price, discount) rows from grid
// row 1.

#include "ReceiptDocument.h"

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
