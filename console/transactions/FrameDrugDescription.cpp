#include "FrameDrugDescription.h"

using namespace console;

const FrameSpec TDrugDescriptionFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDrugDescriptionFrame";
    s.Title = QStringLiteral("Opis działania leku");
    s.Flags = 1;
    s.Form = {Edit("Name", "Nazwa", "Paracetamol"), Memo("Description", "Opis")};
    // The lines joined by LF alone, encoded; the end byte FF after the encoding, so no code page changes it.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        QByteArray text = S["Description"].Lines.join('\n');
        text.replace('\r', QByteArray());
        return TPackets{TPacketWriter(C).Command("*t").Text(S.Text("Name")).Raw(C.E(text) + '\xff').Packet()};
    };
    return s;
}();
