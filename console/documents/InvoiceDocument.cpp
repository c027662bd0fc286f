/*
 * Holds the rules by which an invoice departs from a receipt: its start data, total, end and
 * packets. Totals and ends start from the receipt functions and are then adjusted, while the start
 * and options packets come from the builders of the invoice frames. Apart from the start data's
 * description, made once, nothing is kept between calls.
 */
#include "InvoiceDocument.h"

#include "Common.IniFile.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FrameInvoiceOpen.h"
#include "FrameInvoiceOptions.h"

#include <QDate>
#include <algorithm>

using namespace console;

const FrameSpec &InvoiceDataSpec()
{
    // Made at first use: the start frame's description is a constant of another unit, ready only once
    // the program runs.
    static const FrameSpec spec = [] {
        // A copy, so dropping the buttons and replacing React and Build leaves the start frame
        // itself unchanged.
        FrameSpec s = TInvoiceOpenFrameSpec;
        s.FrameClass = "TInvoiceDataFrame";
        s.Form.erase(std::remove_if(s.Form.begin(), s.Form.end(),
                                    [](const TFormLine &Line) { return Line.Kind == TLineKind::Button; }),
                     s.Form.end());
        s.React = [](TFrameState &S, const QString &Changed) {
            // The date is set only when no control is named as changed, so later edits do not
            // overwrite a date the technician picked.
            if (Changed.isEmpty())
                S["PaymentDate"].Date = EncodeDateTime(QDate(2016, 1, 1), QTime());
        };
        s.Build = [](TFrameState &S, const TBuildContext &C) { return TPackets{InvoiceStartPacket(S, C)}; };
        return s;
    }();
    return spec;
}

TBuildContext InvoiceBuildContext(const TQX210 *Link)
{
    TBuildContext c;
    c.Today = QDate::currentDate();
    if (Link) {
        // Captures the bare pointer, so the context must not be used after the link is gone.
        c.EncodeText = [Link](const QByteArray &Text) { return Link->EncodeText(Text); };
        c.CashDeskName = Link->CashDeskName;
        c.CashierName = Link->CashierName;
        c.IgnoredParameter = Link->IgnoredParameter;
        c.PrinterVersion = Link->PrinterVersion;
    }
    return c;
}

QByteArray CalculateInvoice(TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    const Money total = ComputeTotal(Doc, Ctx, true);
    // A negative total is given as plain 0. The text both fills the first payment and is returned,
    // after all other payments were cleared: a total of 12.50 leaves 12.50 in row 1 and nothing
    // below.
    const QByteArray text = total >= Money() ? FormatMoney(total, 2, Ctx.DecimalSeparator) : QByteArray("0");
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        Doc.Payments[row] = {};
    Doc.Payments[1].Amount = text;
    return text;
}

std::unique_ptr<TEndChoice> ChooseInvoiceEnd(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    // The Polish end forms on the Polish layout, with the total and the change of the device's own version
    // (a Macedonian total is rounded to halves), as "Podlicz" shows them.
    TReceiptDocument polish = Doc;
    polish.Layout = 0;
    std::unique_ptr<TEndChoice> end = ChooseEndInForms(polish, Ctx, 0);
    const QByteArray zero = FormatMoney(Money(), 2, Ctx.DecimalSeparator);
    end->End2Args.A7 = end->End2Args.A8 = zero;
    end->End2Args.N9 = end->End2Args.N10 = 0;
    // Drops what the receipt rules collected, so the invoice's end lists no collected or returned
    // items.
    for (QStringList *list : {&end->CollectedAmounts, &end->CollectedNumbers, &end->CollectedQuantities,
                              &end->ReturnedAmounts, &end->ReturnedNumbers, &end->ReturnedQuantities})
        list->clear();
    return end;
}

void SaveInvoiceDocument(const QString &FileName, const std::function<void(TIniFile &)> &Write)
{
    TIniFile ini(FileName);
    ini.BeginUpdate();
    try {
        Write(ini);
    } catch (...) {
        // When Write throws, EndUpdate() is skipped and the exception goes on, so the caller
        // learns that the save failed.
        ini.CancelUpdate();
        throw;
    }
    ini.EndUpdate();
}

QByteArray InvoiceStartPacket(TFrameState &Data, const TBuildContext &Ctx)
{
    return InvoiceOpenPacket(Data, Ctx);
}

QByteArray InvoiceOptionsPacketOf(const TFrameState &Data, TFrameState Options,
                                  const QByteArray &AdditionalInfo, const TBuildContext &Ctx)
{
    // The copy count comes from the start data, replacing the one in the options. Options is
    // passed by value, so the caller's state keeps its own.
    Options["AdditionalCopyCount"].Text = Data.Text("AdditionalCopyCount");
    return InvoiceOptionsPacket(Options, AdditionalInfo, Ctx);
}
