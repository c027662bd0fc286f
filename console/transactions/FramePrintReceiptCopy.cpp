/*
 * Sends the fixed command "$kC" with no fields, so Build needs neither the state nor the context.
 */
#include "FramePrintReceiptCopy.h"

using namespace console;

const FrameSpec TPrintReceiptCopyFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintReceiptCopyFrame";
    s.Base = TFrameBase::Send;
    s.Title = QStringLiteral("Wydruk kopii paragonu");
    s.Flags = 1;
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"$kC"}; };
    return s;
}();
