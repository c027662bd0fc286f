#pragma once

// What the transaction-end frames share: the discount label of a discount type, and the hand-over of
// texts to the link's packet builders.

#include "DQX210.Commands.h"
#include "FrameDescription.h"

#include <QStringList>

namespace console::transactionend {

// The label of the discount amount for the types 1 to 4 ("" for 0).
QString DiscountLabel(int Type);
// DiscountTypeChange: the label by the type; the amount is enabled for types above 0 while Enabled.
void DiscountTypeChange(TFrameState &State, bool Enabled = true);
// Sets a list's item index and its text.
void Select(TControlState &Combo, int Index);

// The link's packet builders get the frame's texts already encoded with the link's character set (the
// frame's context encodes), so their own context encodes nothing.
qx210cmd::TPacketContext PreEncoded(const TBuildContext &Context);
QByteArray Encoded(const TBuildContext &Context, const QByteArray &Text);
// The first Limit lines (all when Limit is -1), each encoded.
QStringList EncodedLines(const TBuildContext &Context, const QList<QByteArray> &Lines, int Limit = -1);
// Column Col of the data rows of a grid whose column Key is filled (trimmed), at most Limit rows.
QList<QByteArray> FilledRows(const TControlState &Grid, int Key, int Col, int Limit);

} // namespace console::transactionend
