/*
 * Builds the packet that opens a receipt, in one of six protocol variants. React derives the list
 * of receipt types and the enabled fields from the protocol, receipt type and identifier type.
 * Build reads the same choices and writes parameters, command and texts in the order the variant
 * needs. The frame class also holds two line frames and sets their numbering back to 1 after each
 * build.
 */
#include "FrameReceiptOpen.h"

using namespace console;

namespace {

// The values are the item indexes of the "Protocol" combo, so they must follow the order of its
// list in the frame spec.
enum TVariant { V123 = 0, V4 = 1, VPharmacy = 2, VMacedonian = 3, V5 = 4, VKenyan = 5 };

const QString Protocol = QStringLiteral("Protocol");
const QString ReceiptType = QStringLiteral("ReceiptType");
const QString CustomerIdType = QStringLiteral("CustomerIdType");

// Types are only added at the end, so 0 and 1 mean the same in every variant. Indexes from 2 on
// depend on the variant: 2 is a return in VMacedonian but a credit note in VKenyan.
QStringList ReceiptTypes(int Variant)
{
    QStringList types{QStringLiteral("Paragon ON-LINE"), QStringLiteral("Paragon OFF-LINE")};
    if (Variant == VMacedonian)
        types << QStringLiteral("Paragon ON-LINE - zwrot") << QStringLiteral("Paragon OFF-LINE - zwrot");
    if (Variant == VKenyan)
        types << QStringLiteral("Credit Note ON-LINE - pozycja")
              << QStringLiteral("Credit Note OFF-LINE - pozycja")
              << QStringLiteral("Credit Note ON-LINE - całość")
              << QStringLiteral("Credit Note OFF-LINE - całość") << QStringLiteral("Debit Note ON-LINE")
              << QStringLiteral("Debit Note OFF-LINE");
    return types;
}

bool TakesCustomerId(int Variant)
{
    return Variant == VPharmacy || Variant == V5 || Variant == VKenyan;
}

// ProtocolChange with its cascade to ReceiptTypeChange and CustomerIdTypeChange; each step depends only on
// the three choices, so every change runs all of it.
void React(TFrameState &S, const QString &)
{
    const int variant = S.Index(Protocol);
    S.Enable(QStringLiteral("AdditionalLines"), variant != V4);
    // The list is refilled before the type is read, because the number of types changes with the
    // variant and the fields below depend on the resulting index.
    S.Refill(ReceiptType, ReceiptTypes(variant));
    const int type = S.Index(ReceiptType);
    S.Enable(QStringLiteral("LinesCount"), type == 1 || type == 3 || type == 5);
    S.Enable(QStringLiteral("ReferenceNumber"), variant == VKenyan && type > 1);
    S.Enable(CustomerIdType, TakesCustomerId(variant));
    S.Enable(QStringLiteral("CustomerId"), TakesCustomerId(variant) && S.Index(CustomerIdType) > 0);
}

TPackets Build(TFrameState &S, const TBuildContext &C)
{
    const int variant = S.Index(Protocol);
    const int type = S.Index(ReceiptType);
    // An ON-LINE receipt (types 0 and 2) declares no line count; every other type sends the edit's text.
    const QByteArray count = type == 0 || type == 2 ? QByteArray("0") : S.Text(QStringLiteral("LinesCount"));
    const QList<QByteArray> memo = S[QStringLiteral("AdditionalLines")].Lines;
    // The cut list serves both for the declared count and for the texts, so the two agree: 12 memo
    // lines are sent as 10 with count 10, or as 3 with count 3 for VPharmacy.
    const QList<QByteArray> lines = memo.mid(0, variant == VPharmacy ? 3 : 10);
    const int t = S.Index(CustomerIdType);
    const bool pl = S.Checked(QStringLiteral("PLInNIP"));
    // The identifier parameters are also needed when only the PL box is set. The type is then 0
    // and no identifier text follows, since the text depends on t > 0.
    const bool id = t > 0 || pl;
    const QByteArray f = pl ? "1" : "0";
    const QByteArray identifier = S.Text(QStringLiteral("CustomerId"));

    TPacketWriter w(C);
    w.Param(count);
    auto addLines = [&] {
        for (const QByteArray &line : lines)
            w.Text(line);
    };
    switch (variant) {
    case V123:
        w.Param(static_cast<int>(lines.size())).Command("$h");
        addLines();
        break;
    case V4:
        w.Command("$h");
        break;
    case VPharmacy:
        w.Param(static_cast<int>(lines.size()));
        if (id)
            w.Param(t).Param(f);
        w.Command("$s");
        addLines();
        if (t > 0)
            w.RawText(identifier);
        break;
    case VMacedonian:
        // The last parameter is 1 for the two return types, 2 and 3.
        w.Param("0").Param(type == 2 || type == 3 ? "1" : "0").Command("$h");
        break;
    case V5:
        w.Param(static_cast<int>(lines.size()));
        // V5 has a "0" before the identifier type that VPharmacy lacks. With type 1 and the PL box
        // set, V5 adds 0, 1, 1 and VPharmacy 1, 1.
        if (id)
            w.Param("0").Param(t).Param(f);
        w.Command("$h");
        addLines();
        if (t > 0)
            w.RawText(identifier);
        break;
    case VKenyan: {
        const QByteArray reference = S.Enabled(QStringLiteral("ReferenceNumber"))
                                         ? S.Text(QStringLiteral("ReferenceNumber"))
                                         : QByteArray();
        w.Param(static_cast<int>(lines.size()));
        if (id)
            w.Param("0").Param(t).Param(f);
        else
            w.Param("0").Param("0").Param("0");
        // The three places before this one are filled even without an identifier, so the document
        // kind keeps its position. Halving joins each ON-LINE and OFF-LINE pair: types 0 and 1
        // give 0, 2 and 3 give 1, 4 and 5 give 2, 6 and 7 give 3.
        w.Param(type / 2).Command("$hk");
        addLines();
        // The reference number comes after the identifier. Without an identifier a lone '\r'
        // stands in as an empty field, so that the reference is not read as one.
        if (t > 0)
            w.RawText(identifier);
        else if (!reference.isEmpty())
            w.Raw("\r");
        if (!reference.isEmpty())
            w.RawText(reference);
        break;
    }
    // An index outside the known variants yields no packet.
    default:
        return {};
    }
    return {w.Packet()};
}

} // namespace

namespace console {

const FrameSpec TReceiptOpenFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReceiptOpenFrame";
    s.Title = QStringLiteral("Początek paragonu");
    s.Form = {
        Combo(Protocol, QStringLiteral("Wersja protokołu"),
              {QStringLiteral("1, 2, 3"), QStringLiteral("4"), QStringLiteral("Apteczna"),
               QStringLiteral("Macedońska"), QStringLiteral("5"), QStringLiteral("Kenijska")},
              V5),
        Combo(ReceiptType, QStringLiteral("Rodzaj paragonu"), ReceiptTypes(V123), 0),
        Edit(QStringLiteral("LinesCount"), QStringLiteral("Ilość linii"), QStringLiteral("1")),
        Memo(QStringLiteral("AdditionalLines"), QStringLiteral("Linie dodatkowe")),
        Combo(CustomerIdType, QStringLiteral("Identyfikator klienta"),
              {QStringLiteral("Brak"), QStringLiteral("1 - NIP"), QStringLiteral("2 - REGON"),
               QStringLiteral("3 - PESEL")},
              0),
        Edit(QStringLiteral("CustomerId"), QString(), QString(), 13),
        CheckBox(QStringLiteral("PLInNIP"), QStringLiteral("NIP sprzedawcy ma być poprzedzony literami PL")),
        Edit(QStringLiteral("ReferenceNumber"), QStringLiteral("Numer referencyjny"), QString(), 13),
    };
    s.React = React;
    s.Build = Build;
    return s;
}();

} // namespace console

TReceiptOpenFrame::TReceiptOpenFrame(QWidget *Parent) : TSpecSendFrame(TReceiptOpenFrameSpec, Parent) {}

void TReceiptOpenFrame::SetLineFrames(TBasicFrame *ReceiptLines, TBasicFrame *PharmacyLines)
{
    FReceiptLines = ReceiptLines;
    FPharmacyLines = PharmacyLines;
}

void TReceiptOpenFrame::BuildPackets(TPackets &Packets)
{
    // The packets are built first, so an exception there leaves the line numbers as they were. A
    // frame that is null or does not implement ILineNumbered is skipped, because the cast then
    // gives null.
    TSpecSendFrame::BuildPackets(Packets);
    // The next receipt's lines start at 1.
    for (TBasicFrame *frame : {FReceiptLines.data(), FPharmacyLines.data()})
        if (auto *numbered = dynamic_cast<ILineNumbered *>(frame))
            numbered->SetLineNumber(1);
}
