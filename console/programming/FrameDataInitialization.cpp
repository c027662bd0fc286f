/*
 * Builds one packet from three edits, with CR after the first two texts and "/" after the last;
 * the order in the packet is set by Build, not by the form.
 */
#include "FrameDataInitialization.h"

using namespace console;

const FrameSpec TDataInitializationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDataInitializationFrame";
    s.Title = QStringLiteral("Inicjalizacja danych początkowych");
    s.Flags = 1;
    s.Form = {
        Edit("UniqueNumber", "Numer unikatowy"),
        Edit("SerialNumber", "Numer seryjny"),
        Edit("MACNumber", "Numer MAC"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TPackets{"#XD" + S.Text("UniqueNumber") + '\r' + S.Text("SerialNumber") + '\r' +
                        S.Text("MACNumber") + '/'};
    };
    return s;
}();
