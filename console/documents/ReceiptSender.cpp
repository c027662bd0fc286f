/*
 * Turns a receipt document into the commands the device receives, and separately passes its items
 * through the goods-database check. SendReceipt takes the busy guard, fixes the link's settings in
 * one context, cancels what is open and sends the copies one after another. For a copy, SendCopy
 * opens the receipt, lets SendDocumentLines walk the rows and closes with the end command that
 * ChooseEnd picked. Link exceptions raised while a row is sent are handled in SendDocumentLines;
 * those raised by the cancel, the begin or the end command pass on to the caller.
 */
#include "ReceiptSender.h"

#include "Common.Conversions.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "StdUtils.h"

#include <QElapsedTimer>

QString rstrPrinterReportedError = QStringLiteral("Drukarka zgłosiła błąd! Czy przerwać transmisję?");
QString rstrReceiptPrintTime = QStringLiteral("Czas: %1 s");
QString rstrInvalidCopyCount = QStringLiteral("'%1' nie jest poprawną liczbą całkowitą");

using console::TMessageButton;

namespace {

// One line of the receipt with its status check; false when nothing was sent for it.
bool SendLine(TQX210 &Link, const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    // Used by the deposit branches; an item line's sums are worked out and formatted in
    // ReceiptLineOf.
    const QByteArray amountText = FormatMoney(LineAmount(Doc, Ctx, Row), 2, Ctx.DecimalSeparator);
    if (IsDepositLine(Doc, Row)) {
        if (Doc.CloseKind == 2)
            return false; // that end command carries the deposits
        const QByteArray number = DepositNumber(Doc, Row), quantity = DepositQuantity(Doc, Ctx, Row);
        switch (DepositKind(Doc, Ctx, Row)) {
        case 1:
            Link.SendDepositCollected(amountText, number, quantity);
            break;
        case 2:
            Link.SendDepositCollectedCancel(amountText, number, quantity);
            break;
        case 3:
            Link.SendDepositReturned(amountText, number, quantity);
            break;
        case 4:
            Link.SendDepositReturnedCancel(amountText, number, quantity);
            break;
        default:
            break;
        }
    } else {
        Link.SendReceiptLine(ReceiptLineOf(Doc, Ctx, Row));
    }
    // Checked before the next row goes out, so an error is raised inside the try block of
    // SendDocumentLines while this row is current.
    Link.CheckPrinterStatus();
    return true;
}

// One copy: false when a line ended the whole send.
bool SendCopy(TQX210 &Link, const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    // The line count goes out ahead of the lines, so it is worked out from the document and not
    // counted while sending.
    Link.SendReceiptBegin(AnnouncedLineCount(Doc), nullptr, Doc.ReceiptType == 2 || Doc.ReceiptType == 3,
                          Ctx.PrinterVersion == 1, 0, {});
    Link.CheckPrinterStatus();
    if (Doc.SendTransactionID)
        Link.Send("@e" + Doc.TransactionID + '\r', 3, 0);
    if (Doc.PrintCustomerIdentifier)
        Link.Send("100;1$z" + Doc.CustomerIdentifier + '\r', 3, 0);
    // SendLine's result is dropped on purpose: a deposit left to the end command must not stop the
    // loop. A stopped copy returns here and gets no end command.
    if (!SendDocumentLines(Doc, [&](int Row) { SendLine(Link, Doc, Ctx, Row); }))
        return false;
    SendEndChoice(Link, *ChooseEnd(Doc, Ctx));
    Link.CheckPrinterStatus();
    return true;
}

} // namespace

// Name, quantity, rate and discount go out as the document holds them, while price and gross are
// calculated and written with two decimals and the context's separator. The grid row doubles as
// the line number.
qx210cmd::TReceiptLine ReceiptLineOf(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    qx210cmd::TReceiptLine line;
    line.LineNumber = QByteArray::number(Row);
    line.Name = Doc.Cell(TReceiptDocument::ColName, Row);
    line.Quantity = Doc.Cell(TReceiptDocument::ColQuantity, Row);
    line.Rate = Doc.Cell(TReceiptDocument::ColRate, Row);
    line.Price = FormatMoney(LinePrice(Doc, Ctx, Row), 2, Ctx.DecimalSeparator);
    line.Gross = FormatMoney(LineAmount(Doc, Ctx, Row), 2, Ctx.DecimalSeparator);
    line.Discount = Doc.Cell(TReceiptDocument::ColDiscount, Row);
    return line;
}

// Each helper has its own argument set in TEndChoice, and the one that belongs to the chosen
// helper is read.
void SendEndChoice(TQX210 &Link, const TEndChoice &End)
{
    switch (End.Helper) {
    case TEndChoice::End:
        Link.SendTransactionEnd(End.EndArgs);
        break;
    case TEndChoice::End2:
        Link.SendTransactionEnd2(End.End2Args);
        break;
    case TEndChoice::End3:
        Link.SendTransactionEnd3(End.End3Args);
        break;
    }
}

// Rows count from 1. After a device error, the answer No goes on with the next row; the refused
// row is not sent again.
bool SendDocumentLines(const TReceiptDocument &Doc, const std::function<void(int Row)> &SendOne)
{
    const int lines = LineCount(Doc);
    for (int row = 1; row <= lines; ++row) {
        try {
            SendOne(row);
        } catch (const EQX210CommError &e) {
            ShowSendFailure(e);
            return false;
        } catch (const EQX210Error &) {
            if (AskToStopSending(rstrPrinterReportedError))
                return false;
        }
    }
    return true;
}

void ShowSendFailure(const Exception &E)
{
    console::TMessageRequest request;
    request.Kind = console::TMessageKind::Error;
    request.Text = E.Message();
    console::MessageBoxes().Show(request);
}

// Any result other than No counts as a wish to stop.
bool AskToStopSending(const QString &Question)
{
    console::TMessageRequest request;
    request.Kind = console::TMessageKind::Error;
    request.Text = Question;
    request.Buttons = {TMessageButton::OK, TMessageButton::No};
    return console::MessageBoxes().Show(request) != TMessageButton::No;
}

// Spaces around the number are accepted, so " 3 " gives 3; empty text or a number too large for an
// int raises the error. Zero and negative counts pass, and the copy loop in SendReceipt then runs
// no times.
int DocumentCopyCount(const QByteArray &Text)
{
    bool ok = false;
    const int count = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(rstrInvalidCopyCount.arg(TConverter::AnsiToStr(Text)));
    return count;
}

TReceiptContext ReceiptContextOf(const TQX210 &Link)
{
    TReceiptContext ctx;
    ctx.DiscountMethod = Link.DiscountMethod;
    ctx.DepositMethod = Link.DepositMethod;
    ctx.PrinterVersion = Link.PrinterVersion;
    ctx.DecimalSeparator = LocalDecimalSeparator().toLatin1();
    return ctx;
}

void SendReceipt(TQX210 &Link, const TReceiptDocument &Doc)
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    // Read once before the first command, so the copies are all calculated with the same settings.
    const TReceiptContext ctx = ReceiptContextOf(Link);
    QElapsedTimer clock;
    clock.start();
    const TPacketDecimalScope packetDecimal;
    Link.ClearInput();
    Link.SendTransactionCancel(-1, {});
    const int copies = DocumentCopyCount(Doc.Copies);
    for (int copy = 0; copy < copies; ++copy)
        if (!SendCopy(Link, Doc, ctx))
            return;
    // Reached when all copies went through. The time includes the cancel and any wait at a
    // question: 12500 ms is divided by 1000 and shown as 12.5 with two decimals.
    if (Link.MeasureReceiptTime)
        console::ShowPlainMessage(rstrReceiptPrintTime.arg(QString::fromLatin1(FormatMoney(
            TDecimal::FromInt(clock.elapsed()) / TDecimal::FromInt(1000), 2, ctx.DecimalSeparator))));
}

void CheckReceiptDatabase(TQX210 &Link, const TReceiptDocument &Doc)
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    Link.SendDatabaseCheck(0, {}, {});
    // With rows 1 and 2 complete, row 3 lacking its rate and row 4 complete, the device gets
    // operations 0, 1, 1, 2 and row 4 is not looked at.
    for (int row = 1; row < TReceiptDocument::RowCount; ++row) {
        const QByteArray &name = Doc.Cell(TReceiptDocument::ColName, row);
        const QByteArray &rate = Doc.Cell(TReceiptDocument::ColRate, row);
        if (name.isEmpty() || rate.isEmpty())
            break;
        Link.SendDatabaseCheck(1, name, rate);
    }
    Link.SendDatabaseCheck(2, {}, {});
}

void CancelReceipt(TQX210 &Link)
{
    console::TBusyGuard guard;
    if (guard)
        Link.SendTransactionCancel(-1, {});
}
