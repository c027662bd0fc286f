/*
 * Helpers the transaction-end forms share: they keep the discount edit in step with its type, set
 * a combo's index together with its text, pick filled grid rows, and encode texts ahead of the
 * link's packet builders.
 */
#include "FrameTransactionEndShared.h"

namespace console::transactionend {

QString DiscountLabel(int Type)
{
    static const QStringList labels{{}, "Rabat %", "Dopłata %", "Rabat zł", "Dopłata zł"};
    // An index outside the list gives an empty caption.
    return labels.value(Type);
}

void DiscountTypeChange(TFrameState &State, bool Enabled)
{
    const int type = State.Index("DiscountType");
    State["Discount"].Caption = DiscountLabel(type);
    State.Enable("Discount", Enabled && type > 0);
}

void Select(TControlState &Combo, int Index)
{
    Combo.Index = Index;
    // An index of -1 or past the end clears the text, so no earlier item's text remains.
    Combo.Text = Index >= 0 && Index < Combo.Items.size() ? ToBytes(Combo.Items[Index]) : QByteArray();
}

qx210cmd::TPacketContext PreEncoded(const TBuildContext &Context)
{
    qx210cmd::TPacketContext c;
    c.CharacterSet = 0;
    c.IgnoredParameter = Context.IgnoredParameter;
    return c;
}

QByteArray Encoded(const TBuildContext &Context, const QByteArray &Text)
{
    return Context.E(Text);
}

QStringList EncodedLines(const TBuildContext &Context, const QList<QByteArray> &Lines, int Limit)
{
    QStringList out;
    for (const QByteArray &line : Lines) {
        // A negative limit means no limit, while 0 gives an empty list.
        if (Limit >= 0 && out.size() >= Limit)
            break;
        // The builders take lines as Windows-1250 text and turn them back into the same bytes.
        out.append(FromBytes(Context.E(line)));
    }
    return out;
}

QList<QByteArray> FilledRows(const TControlState &Grid, int Key, int Col, int Limit)
{
    QList<QByteArray> out;
    // Limit counts the rows kept, not those looked at; row 0 is the header.
    for (int row = 1; row < Grid.RowCount() && out.size() < Limit; ++row)
        if (!Grid.Cell(Key, row).trimmed().isEmpty())
            out.append(Grid.Cell(Col, row));
    return out;
}

} // namespace console::transactionend
