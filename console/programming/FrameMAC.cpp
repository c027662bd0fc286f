#include "FrameMAC.h"

using namespace console;

const FrameSpec TMACFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TMACFrame";
    s.Title = QStringLiteral("Programowanie numeru MAC");
    s.Flags = 1;
    s.Form = {
        Edit("MAC", "MAC"),
        CheckBox("Increment", "Zwiększ po zaprogramowaniu"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const QByteArray mac = S.Text("MAC");
        if (S.Checked("Increment")) {
            // A text that is a signed 64-bit decimal number steps on; any other text stays.
            bool ok = false;
            const qlonglong value = mac.toLongLong(&ok);
            if (ok && value < std::numeric_limits<qlonglong>::max())
                S["MAC"].Text = QByteArray::number(value + 1);
        }
        return TPackets{"$u" + mac + '/'};
    };
    return s;
}();
