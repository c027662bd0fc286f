/*
 * Builds the "$e" packet that cancels a transaction. React enables an optional field only while
 * its check box is set, and Build reads the same two boxes to decide which parameters and texts go
 * in.
 */
#include "FrameReceiptCancel.h"

namespace console {

const FrameSpec TReceiptCancelFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReceiptCancelFrame";
    s.Title = QStringLiteral("Anulowanie transakcji");
    s.Form = {
        CheckBox(QStringLiteral("UseEndType"), QStringLiteral("Sposób zakończenia")),
        Combo(QStringLiteral("EndType"), QString(),
              {QStringLiteral("Zakończenie drukowania i wysunięcie papieru"),
               QStringLiteral("Zakończenie drukowania i wysunięcie papieru"),
               QStringLiteral("Wydrukowanie naglówka nowego paragonu")},
              0),
        CheckBox(QStringLiteral("UseSystemNumber"), QStringLiteral("Numer systemowy")),
        Edit(QStringLiteral("SystemNumber"), QString()),
    };
    s.React = [](TFrameState &S, const QString &) {
        S.Enable(QStringLiteral("EndType"), S.Checked(QStringLiteral("UseEndType")));
        S.Enable(QStringLiteral("SystemNumber"), S.Checked(QStringLiteral("UseSystemNumber")));
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const bool endType = S.Checked(QStringLiteral("UseEndType"));
        const bool systemNumber = S.Checked(QStringLiteral("UseSystemNumber"));
        TPacketWriter w(C);
        w.Param("0");
        // Parameters are positional, so a system number without an end type still needs a 0 in the
        // end type's place. No box set gives 0; end type item 2 alone gives 0, 2; the number alone
        // gives 0, 0, 1.
        if (endType || systemNumber)
            w.Param(endType ? S.Index(QStringLiteral("EndType")) : 0);
        if (systemNumber)
            w.Param("1");
        w.Command("$e");
        // The names come before the system number, the last text.
        if (C.HasOptionalNames())
            w.Text(C.CashDeskName).Text(C.CashierName);
        if (systemNumber)
            w.Text(S.Text(QStringLiteral("SystemNumber")));
        return TPackets{w.Packet()};
    };
    return s;
}();

} // namespace console
