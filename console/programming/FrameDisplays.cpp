/*
 * Describes five frames for the device's displays as data: each spec holds a form, reactions to
 * changed controls and functions that turn the form's state into packets. Values read from the
 * lists are positions in their items, which makes the order of the items part of the protocol. A
 * picture is converted by DisplayPicture when its file is chosen and by DisplayBytes when the
 * packet is built, then goes out as hex or Base64. The connected displays are the one case with an
 * answer: the request empties the result controls and Parse fills them.
 */
#include "FrameDisplays.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "FiscalPrinter.ErrorList.h"
#include "ImageProcessing.h"
#include "SeqUtils.h"

#include <QFileInfo>

using namespace console;

namespace console {

int DisplayProtocolFlags(int Item)
{
    // Anything outside 0 to 14 gets 3, also -1 for no selection, but for -1 the spec builds no
    // packet.
    return Item >= 0 && Item <= 14 ? 2 : 3;
}

QImage DisplayPicture(const QImage &Loaded)
{
    QImage out(DisplayPictureWidth, DisplayPictureHeight, QImage::Format_RGB32);
    // White first, so the part that a smaller picture does not cover needs no pass of its own. A
    // 200 x 20 picture loses columns 126 to 199 and leaves rows 20 to 31 white.
    out.fill(Qt::white);
    // Nothing is scaled, only the common area is copied. A grey of 127 becomes black, 128 becomes
    // white.
    for (int y = 0; y < std::min(Loaded.height(), DisplayPictureHeight); ++y)
        for (int x = 0; x < std::min(Loaded.width(), DisplayPictureWidth); ++x)
            out.setPixel(x, y, qGray(Loaded.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return out;
}

// A full 126 x 32 picture gives 126 columns of 32 / 8 = 4 bytes, 504 in all. Rows after the last
// whole group of eight are left out, and a null picture gives no bytes.
QByteArray DisplayBytes(const QImage &Picture)
{
    QByteArray bytes;
    for (int x = 0; x < Picture.width(); ++x)
        for (int j = 0; j < Picture.height() / 8; ++j) {
            unsigned char byte = 0;
            // The mask drops the alpha byte, which is 255 in an RGB32 picture: without it black
            // would read as 0xFF000000 and count as set. With only rows 0 and 3 of the group
            // white, the byte is 1 + 8 = 9.
            for (int b = 0; b < 8; ++b)
                if ((Picture.pixel(x, 8 * j + b) & 0xFFFFFF) != 0)
                    byte |= 1 << b;
            bytes += char(byte);
        }
    return bytes;
}

QByteArray DisplayBase64(const QByteArray &Bytes)
{
    const QByteArray plain = Bytes.toBase64();
    QByteArray out;
    // The 504 bytes of a full picture make 672 characters: eight lines of 76 and a ninth of 64.
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        out += plain.mid(i, 76);
        // A full line gets the break even when it is the last one; a shorter rest gets none.
        if (i + 76 <= plain.size())
            out += "\r\n";
    }
    return out;
}

} // namespace console

namespace {

// Begins the contents of the "2$d" and "5$d" packets; the commands for a single customer line go
// without it.
const QByteArray FormFeed(1, '\x0c');

QStringList DisplayCommands()
{
    // The position in this list is the number that the Build switch and DisplayProtocolFlags test:
    // 0 to 6 here, 7 to 14 from the loop, then 15 and 16. Adding or moving an entry means changing
    // both, and the form's default of 15 as well.
    QStringList items{QStringLiteral("Wyczyszczenie"),
                      QStringLiteral("Tryb zegara i daty"),
                      QStringLiteral("Tryb kasowy"),
                      QStringLiteral("Tryb ceny, nazwy i podsumy"),
                      QStringLiteral("Tryb nazwy i podsumy"),
                      QStringLiteral("Tekst na obu wyświetlaczach"),
                      QStringLiteral("Tekst na wyświetlaczu operatora")};
    for (int line = 1; line <= 8; ++line)
        items << QStringLiteral("Tekst w %1 linii wyświetlacza klienta").arg(line);
    items << QStringLiteral("Tekst na wyświetlaczu klienta")
          << QStringLiteral("Wyłączenie wyświetlacza klienta");
    return items;
}

// The memo's whole text, its lines joined by CR LF.
QByteArray MemoText(const TFrameState &S, const QString &Name)
{
    return S[Name].Lines.join("\r\n");
}

// StrToIntDef(field, -1).
int DisplayField(const QByteArray &Field)
{
    // A field that is not a number gives -1, which Parse stores as no selection.
    bool ok = false;
    const int n = Field.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// In the order of the answer's fields, which is not that of the form: Parse pairs field i with
// name i.
const QStringList ConnectedDisplays{"InternalDisplay", "ExternalDisplay", "EthernetDisplay",
                                    "AdditionalUSBDisplay"};

} // namespace

// The spec sets no flags, since they depend on the chosen item; TDisplayFrame sets them.
const FrameSpec TDisplayFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDisplayFrame";
    s.Title = QStringLiteral("Wyświetlacz");
    s.Form = {Combo("Command", "Opcje", DisplayCommands(), 15), Memo("Contents", "Tekst")};
    s.Stretch = "Contents";
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int item = S.Index("Command");
        const QByteArray text = MemoText(S, "Contents");
        switch (item) {
        case 0:
            // Clearing is the "2$d" text command with a form feed and no text.
            return TPackets{"2$d" + FormFeed};
        case 1:
            return TPackets{"3$d"};
        case 2:
            return TPackets{"4$d"};
        case 3:
            return TPackets{"8$d"};
        case 4:
            return TPackets{"9$d"};
        case 5:
            return TPackets{"2$d" + C.E(FormFeed + text)};
        case 6:
            return TPackets{"5$d" + C.E(FormFeed + text)};
        case 15: {
            QByteArray packet = "0!d";
            // Each line goes through C.E by itself and is closed by a CR added afterwards, the
            // last line too. With no lines the packet is "0!d" alone.
            for (const QByteArray &line : S["Contents"].Lines)
                packet += C.E(line) + '\r';
            return TPackets{packet};
        }
        case 16:
            return TPackets{"1!d"};
        default:
            if (item >= 7 && item <= 14)
                return TPackets{QByteArray::number(100 + item - 6) + "$d" + C.E(text)};
            // With nothing selected the item is -1 and no packet is made.
            return TPackets{};
        }
    };
    return s;
}();

TDisplayFrame::TDisplayFrame(QWidget *Parent) : TSpecSendFrame(TDisplayFrameSpec, Parent) {}

void TDisplayFrame::BuildPackets(TPackets &Packets)
{
    // Must precede the inherited build and be repeated each time: the field keeps its last value,
    // so a "$d" item would otherwise leave 2 behind for a following "!d" item.
    ProtocolFlags = DisplayProtocolFlags(State().Index("Command"));
    TSpecSendFrame::BuildPackets(Packets);
}

const FrameSpec TGraphicDisplayFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TGraphicDisplayFrame";
    s.Title = QStringLiteral("Wyświetlacz graficzny");
    s.Form = {
        Combo("ActionType", "Akcja",
              {QStringLiteral("Wyświetlenie tekstu"),
               QStringLiteral("Przełączenie wyświetlacza w tryb kasowy"),
               QStringLiteral("Wyświetlenie grafiki wysyłanej heksadecymalnie"),
               QStringLiteral("Wyświetlenie grafiki wysyłanej jako base64")}),
        Memo("Texts", "Tekst",
             {QStringLiteral("Pierwsza linia"), QStringLiteral("Druga linia"),
              QStringLiteral("Trzecia linia"), QStringLiteral("Czwarta linia")}),
        CheckList("Inverses", "Opcje",
                  {QStringLiteral("Pierwsza linia w negatywie"), QStringLiteral("Druga linia w negatywie"),
                   QStringLiteral("Trzecia linia w negatywie"), QStringLiteral("Czwarta linia w negatywie")}),
        FileNameEdit("ImageFile", "Plik grafiki", QStringLiteral("Grafika czarno-biała"),
                     QStringLiteral("Bitmapy czarno-białe (*.bmp)"), QStringLiteral("bmp")),
        Picture("Image", "Grafika", DisplayPictureWidth, DisplayPictureHeight),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The enabled states are worked out on every call, whichever control changed; the picture
        // is touched only for ImageFile.
        const int action = S.Index("ActionType");
        S.Enable({"Texts", "Inverses"}, action == 0);
        S.Enable({"ImageFile", "Image"}, action == 2 || action == 3);
        if (Changed == QLatin1String("ImageFile")) {
            const QString file = FromBytes(S.Text("ImageFile"));
            QImage loaded;
            // The converted picture is kept in the state, so Build needs no file. If the file is
            // missing or does not load, the former picture stays and is what Build sends.
            if (QFileInfo(file).isFile() && LoadBitmapFromFile(loaded, file))
                S["Image"].Picture = DisplayPicture(loaded);
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QImage &picture = S["Image"].Picture;
        switch (S.Index("ActionType")) {
        case 0: {
            int mask = 0;
            const QList<bool> &checks = S["Inverses"].Checks;
            // Bit i stands for line i + 1: with the first and third ticked the mask is 1 + 4 = 5
            // and the packet starts with "200;5$d".
            for (int i = 0; i < checks.size() && i < 4; ++i)
                if (checks[i])
                    mask |= 1 << i;
            QByteArray packet = "200;" + QByteArray::number(mask) + "$d";
            const QList<QByteArray> &lines = S["Texts"].Lines;
            // Exactly four fields, each closed by CR, so every text keeps its place: missing lines
            // become empty fields, and lines after the fourth are not sent.
            for (int i = 0; i < 4; ++i)
                packet += (i < lines.size() ? C.E(lines[i]) : QByteArray()) + '\r';
            return TPackets{packet};
        }
        case 1:
            // The same packet as the cash mode command of the text display frame.
            return TPackets{"4$d"};
        case 2:
            // Without a picture nothing is sent.
            if (picture.isNull())
                return TPackets{};
            // The 504 bytes become 1008 hex digits.
            return TPackets{"99$d" + DisplayBytes(picture).toHex().toUpper() + '\r'};
        case 3:
            if (picture.isNull())
                return TPackets{};
            // The same bytes as in the hex form, here 672 characters with eight line breaks; the
            // closing CR follows the short ninth line.
            return TPackets{"98$d" + DisplayBase64(DisplayBytes(picture)) + '\r'};
        default:
            return TPackets{};
        }
    };
    return s;
}();

const FrameSpec TConnectedDisplaysFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConnectedDisplaysFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Podłączone wyświetlacze");
    s.Columns = 2;
    const QStringList states{QStringLiteral("Brak"), QStringLiteral("Podłączony")};
    // The result lists start at -1, so nothing looks selected before an answer came. Capturing by
    // reference works because the helper is called only while the form is being built.
    auto list = [&](const char *Name, const QString &Caption, int Column) {
        return InColumn(Combo(Name, Caption, states, -1), Column);
    };
    s.Form = {
        Combo("DisplayType", "Rodzaj wyświetlaczy, których dotyczą odczytywane informacje",
              {QStringLiteral("Wyświetlacze USB"), QStringLiteral("Wyświetlacze USB i Ethernet")}),
        list("InternalDisplay", QStringLiteral("Wyświetlacz wbudowany"), 0),
        list("EthernetDisplay", QStringLiteral("Główny wyświetlacz Ethernet"), 0),
        list("ExternalDisplay", QStringLiteral("Wyświetlacz zewnętrzny"), 1),
        list("AdditionalUSBDisplay", QStringLiteral("Dodatkowy wyświetlacz Ethernet"), 1),
    };
    s.React = [](TFrameState &S, const QString &) {
        // The two lists captioned as Ethernet displays are enabled only for the choice that covers
        // USB and Ethernet.
        S.Enable({"EthernetDisplay", "AdditionalUSBDisplay"}, S.Index("DisplayType") == 1);
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // All four results are emptied before asking, so values of an earlier read cannot pass for
        // the new ones.
        for (const QString &name : ConnectedDisplays) {
            S[name].Index = -1;
            S[name].Text.clear();
        }
        // Any position other than 1, no selection included, asks with "0?D".
        return TPackets{S.Index("DisplayType") == 1 ? QByteArray("1?D") : QByteArray("0?D")};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // Without "?D" the fields are empty; splitting that gives one empty part, so the count
        // below is 0 and all four lists end up unselected.
        const qsizetype at = Answer.indexOf("?D");
        const QByteArray fields = at < 0 ? QByteArray() : Answer.mid(at + 2);
        // For "?D1/0/" the parts are "1", "0" and an empty rest, so the count is 2:
        // InternalDisplay gets 1, ExternalDisplay 0, the other two -1. What follows the last "/"
        // is never taken for a field.
        const QList<QByteArray> parts = fields.split('/');
        // Only the fields ended by "/" count; fewer leave the lists after them empty.
        const qsizetype count = parts.size() - 1;
        for (int i = 0; i < ConnectedDisplays.size(); ++i) {
            TControlState &c = S[ConnectedDisplays[i]];
            const int index = i < count ? DisplayField(parts[i]) : -1;
            // A number without a matching item becomes no selection, so Items is not read outside
            // its range.
            c.Index = index >= 0 && index < c.Items.size() ? index : -1;
            c.Text = c.Index >= 0 ? ToBytes(c.Items[c.Index]) : QByteArray();
        }
    };
    return s;
}();

const FrameSpec TQRCodeTextFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TQRCodeTextFrame";
    s.Title = QStringLiteral("Ustawienie danych do wyświetlenia kodu QR");
    s.Flags = 1;
    s.Form = {
        Combo("CodeType", "Rodzaj kodu",
              {QStringLiteral("Mały kod QR (111x111), maksymalnie 106 znaków,"),
               QStringLiteral("Duży kod QR (171x171), maksymalnie 271 znaków")}),
        Edit("CodeText", "Tekst do zakodowania w kodzie QR"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // The first field is the code size, 0 for small and 1 for large. The text is added without
        // C.E, and CR ends it.
        return TPackets{QByteArray::number(S.Index("CodeType")) + "!qr" + S.Text("CodeText") + '\r'};
    };
    return s;
}();

const FrameSpec TDisplayQRCodeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDisplayQRCodeFrame";
    s.Title = QStringLiteral("Wyświetlenie zegara, trzech linii tekstu i kodu QR");
    s.Flags = 1;
    s.Form = {
        Combo("ClockMode", "Zegar",
              {QStringLiteral("Wyświetlaj zegar"), QStringLiteral("Nie wyświetlaj zegara")}),
        Edit("Line1Text", "Tekst do wyświetlenia w linii 1"),
        Edit("Line2Text", "Tekst do wyświetlenia w linii 2"),
        Edit("Line3Text", "Tekst do wyświetlenia w linii 3"),
        Edit("CodeText", "Dane kodu QR"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // The fields are told apart by position, so the order of these calls is the packet's
        // layout. The clock field is 0 to show the clock and 1 to leave it out.
        w.Param("2").Param(S.Index("ClockMode")).Command("!d");
        for (const char *line : {"Line1Text", "Line2Text", "Line3Text"})
            w.Text(S.Text(line));
        // The code data goes through RawText, the three lines above through Text.
        w.RawText(S.Text("CodeText"));
        return TPackets{w.Packet()};
    };
    return s;
}();
