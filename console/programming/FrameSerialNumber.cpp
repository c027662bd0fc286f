/*
 * Builds one packet from the serial number, which goes out as typed between the "^p" prefix and
 * the closing CR.
 */
#include "FrameSerialNumber.h"

using namespace console;

const FrameSpec TSerialNumberFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSerialNumberFrame";
    s.Title = QStringLiteral("Programowanie numeru seryjnego");
    s.Flags = 1;
    s.Form = {
        Edit("SerialNumber", "Numer seryjny", "ABCD12345678"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TPackets{"^p" + S.Text("SerialNumber") + '\r'};
    };
    return s;
}();
