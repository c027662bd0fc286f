/*
 * Stores or deletes the device's graphic header. The spec turns a form state into packets, and the
 * frame's BuildPackets supplies what the form lacks, the bytes of the chosen file, under the state
 * key "FileBytes" before calling the spec's Build. Deleting takes no file, so that path skips all
 * file handling.
 */
#include "FrameGraphicHeader.h"

#include "GraphicText.h"
#include "MessageBoxes.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using namespace console;

const FrameSpec TGraphicHeaderFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TGraphicHeaderFrame";
    s.Title = u"Obsługa nagłówka graficznego"_s;
    s.Flags = 1;
    s.Form = {
        Combo(u"Operation"_s, u"Operacja"_s, {u"Zapisz"_s, u"Usuń"_s}),
        FileNameEdit(u"BitmapFile"_s, u"Plik graficzny"_s, u"Wybierz plik graficzny"_s, u"Bmp (*.BMP)"_s,
                     u"bmp"_s),
        Combo(u"Alignment"_s, u"Wyrównanie"_s, {u"Do środka"_s, u"Do lewej"_s, u"Do prawej"_s}),
    };
    s.React = [](TFrameState &S, const QString &) {
        S.Enable({u"BitmapFile"_s, u"Alignment"_s}, S.Index(u"Operation"_s) == 0);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) -> TPackets {
        if (S.Index(u"Operation"_s) != 0)
            return {GraphicHeaderDeletePacket};
        // An alignment box with no selection gives a negative index, which counts as the first
        // choice.
        return GraphicHeaderPackets(S.Texts.value(u"FileBytes"_s), std::max(0, S.Index(u"Alignment"_s)));
    };
    return s;
}();

TGraphicHeaderFrame::TGraphicHeaderFrame(QWidget *Parent) : TSpecSendFrame(TGraphicHeaderFrameSpec, Parent) {}

// A missing file ends the run with a message before the spec's Build is called, while a file that
// exists but cannot be opened raises an exception.
void TGraphicHeaderFrame::BuildPackets(TPackets &Packets)
{
    TSendFrame::BuildPackets(Packets);
    TFrameState s = State();
    if (s.Index(u"Operation"_s) != 0) {
        CheckAfterEachPacket = false;
        Packets = TGraphicHeaderFrameSpec.Build(s, Context());
        return;
    }
    const QString name = FromBytes(s.Text(u"BitmapFile"_s));
    if (!QFileInfo(name).isFile()) {
        ShowPlainMessage(u"Nie odnaleziono pliku %1"_s.arg(name));
        return;
    }
    CheckAfterEachPacket = true;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(file.errorString());
    // The bytes go into this local copy of the state only.
    s.Texts[u"FileBytes"_s] = file.readAll();
    Packets = TGraphicHeaderFrameSpec.Build(s, Context());
}
