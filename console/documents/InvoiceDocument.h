#pragma once

// The pure parts of the invoice editor: its totalling, its item lines and end command on the receipt
// editor's document value, and its start and options packets from the states of its two invoice pages.
// The packets come from the invoice frames' own builders, so the editor and the frames send the same bytes.

#include "FrameDescription.h"
#include "ReceiptDocument.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TIniFile;
class TQX210;

// The form lines of the invoice-start frame with its file buttons left out, the payment date starting on
// 1 January 2016: the editor's "Dane faktury" page.
const console::FrameSpec &InvoiceDataSpec();

// What the packet builders need of the link (its character set and optional names); without a link the
// texts go as typed.
console::TBuildContext InvoiceBuildContext(const TQX210 *Link);

// "Podlicz": the total with the total discount (deposit lines add nothing) goes into the cash row, every
// other amount and name is cleared. Returns the text shown beside " zł" ("0" below zero).
QByteArray CalculateInvoice(TReceiptDocument &Doc, const TReceiptContext &Ctx);

// The end command: the receipt editor's choice in the Polish forms, with the total and the change of the
// link's device version, and the deposits of the end command zero and their lists empty (an invoice sends no
// deposit; the change still counts them).
std::unique_ptr<TEndChoice> ChooseInvoiceEnd(const TReceiptDocument &Doc, const TReceiptContext &Ctx);

// The invoice file in one save: Write puts every section into the file as it is held in memory, and the
// disk gets the whole new file at once. A failure anywhere (which propagates) leaves the file on disk as it
// was, so an invoice never stays there without its lines.
void SaveInvoiceDocument(const QString &FileName, const std::function<void(TIniFile &)> &Write);

// The start packet of the "Dane faktury" state; an empty address memo gets its three empty lines there.
QByteArray InvoiceStartPacket(console::TFrameState &Data, const console::TBuildContext &Ctx);
// The options packet of the options frame's state with the copy count of "Dane faktury".
QByteArray InvoiceOptionsPacketOf(const console::TFrameState &Data, console::TFrameState Options,
                                  const QByteArray &AdditionalInfo, const console::TBuildContext &Ctx);
