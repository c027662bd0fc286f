/*
 * Sets up the frames for device behaviour and single actions as constant specs, filled at
 * start-up; a spec's Build turns the form's state into packets. The error-handling frame alone has
 * a class here, since it must change the link as well: its BuildPackets lets the base class fill
 * the packets, then copies the chosen row into CommunicationObject. ErrorHandlingRows supplies the
 * list texts, the packets and the link settings, so the list index is the key that holds the three
 * together.
 */
#include "FrameDeviceBehaviour.h"

#include "DQX210.h"

using namespace console;
using namespace Qt::StringLiterals;

namespace console {

// A row's position is its index in the list, not the digit in its packet: item 5 sends "4#e".
// Items 1 and 2 both send "1#e" outside protocol version 3 and differ in FullStatusCheck, 1
// against 0. The table has to stand above TErrorHandlingFrameSpec, whose initializer loops over
// it: such objects are initialized in order of definition within a source file.
const std::vector<TErrorHandlingRow> ErrorHandlingRows = {
    {u"Wyświetlanie komunikatów na wyświetlaczu"_s, "0#e", "0#e", false, -1, false, false},
    {u"Odczytywanie pełnych informacji"_s, "1#e", "1#e", true, 1, false, false},
    {u"Odczytywanie statusu"_s, "1#e", "0#e", true, 0, false, false},
    {u"Wyświetlanie komunikatów i odsyłanie kodu błędu"_s, "2#e", "2#e", false, -1, true, false},
    {u"Odsyłanie kodu błędu"_s, "3#e", "3#e", false, -1, true, false},
    {u"Odsyłanie kodu błędu o ile nie jest odsyłana odpowiedź"_s, "4#e", "4#e", false, -1, true, false},
};

} // namespace console

namespace {

// A send frame of one fixed packet.
FrameSpec FixedPacketFrame(const char *Class, const QString &Title, const QByteArray &Packet)
{
    FrameSpec s;
    s.FrameClass = Class;
    s.Title = Title;
    // Packet is captured by value, because the lambda lives on in the spec after this call has
    // returned.
    s.Build = [Packet](TFrameState &, const TBuildContext &) { return TPackets{Packet}; };
    return s;
}

// A negative index becomes 0 before the cast, since size_t(-1) is the largest value and would
// clamp to the last row. So -1 gives row 0 and 9 gives row 5. The table must not be empty, or
// size() - 1 wraps.
const TErrorHandlingRow &ErrorHandlingRowAt(int Index)
{
    return ErrorHandlingRows[std::clamp<size_t>(Index < 0 ? 0 : size_t(Index), 0,
                                                ErrorHandlingRows.size() - 1)];
}

} // namespace

const FrameSpec TErrorHandlingFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TErrorHandlingFrame";
    s.Title = u"Obsługa błędów"_s;
    QStringList items;
    for (const TErrorHandlingRow &row : ErrorHandlingRows)
        items << row.Text;
    s.Form = {Combo(u"ErrorHandlingType"_s, {}, items, 0)};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const TErrorHandlingRow &row = ErrorHandlingRowAt(S.Index("ErrorHandlingType"));
        return TPackets{C.ProtocolVersion == 3 ? row.PacketInVersion3 : row.Packet};
    };
    return s;
}();

const FrameSpec TSetLanguageFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSetLanguageFrame";
    s.Title = u"Ustawienie aktualnego języka"_s;
    s.Flags = 1;
    s.SendCaption = u"Ustaw"_s;
    // The list order is the numbering sent: Build puts out the index itself, so "Serbski" goes out
    // as 2.
    s.Form = {Combo(u"Language"_s, {}, {u"Angielski"_s, u"Albanski"_s, u"Serbski"_s}, 0)};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command("$kL").RawNum(QByteArray::number(S.Index("Language"))).Packet()};
    };
    return s;
}();

const FrameSpec TSoundFrameSpec = [] {
    // The single BEL byte goes out without check digits and frame.
    FrameSpec s = FixedPacketFrame("TSoundFrame", u"Dźwięk"_s, QByteArray(1, '\x07'));
    s.ProtocolFlags = 0;
    return s;
}();

const FrameSpec TAdditionalSerialPortFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TAdditionalSerialPortFrame";
    s.Title = u"Obsługa dodatkowego portu szeregowego"_s;
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {Combo(u"NonFiscalPrinterType"_s, u"Wydruki niefiskalne"_s,
                    {u"Na drukarce paragonowej"_s, u"Na drukarce zewnętrznej"_s}, 0),
              InColumn(Combo(u"PrintoutDensity"_s, u"Gęstość druku"_s,
                             {u"Aktualnie wybrana gęstość"_s, u"10 CPI"_s, u"12 CPI"_s, u"17 CPI"_s,
                              u"20 CPI"_s, u"20 CPI, 42 kolumny"_s},
                             0),
                       1)};
    // Build sends the density whichever printer is chosen, so leaving the external printer resets
    // it to item 0 as well as disabling the combo. Otherwise a 12 CPI chosen earlier (2) would
    // still go out beside printer 0.
    s.React = [](TFrameState &S, const QString &) {
        const bool external = S.Index("NonFiscalPrinterType") == 1;
        S.Enable(u"PrintoutDensity"_s, external);
        if (!external) {
            TControlState &density = S["PrintoutDensity"];
            density.Index = 0;
            density.Text = ToBytes(density.Items.value(0));
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C)
                            .Param(S.Index("NonFiscalPrinterType"))
                            .Param(S.Index("PrintoutDensity"))
                            .Command("#y")
                            .Packet()};
    };
    return s;
}();

const FrameSpec TPaperFeedFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPaperFeedFrame";
    s.Title = u"Wysuw papieru"_s;
    s.Columns = 2;
    s.Form = {Edit(u"LinesCount"_s, u"Ilość linii papieru do wysunięcia"_s, u"7"_s),
              InColumn(CheckBox(u"CutAfterFeed"_s, u"Obetnij po wysunięciu"_s), 1)};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The count goes out as typed.
        TPacketWriter w(C);
        w.Param(S.Text("LinesCount"));
        // Unchecked, the second parameter is left out, not sent as 0.
        if (S.Checked("CutAfterFeed"))
            w.Param("1");
        return TPackets{w.Command("#l").Packet()};
    };
    return s;
}();

const FrameSpec TMenuFrameSpec = FixedPacketFrame("TMenuFrame", u"Wejście do menu"_s, "$m");
const FrameSpec TRestartFrameSpec = FixedPacketFrame("TRestartFrame", u"Restart drukarki"_s, "@SRP");

const FrameSpec TCutterModeAndPaperFeedModeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCutterModeAndPaperFeedModeFrame";
    s.Title = u"Sterowanie obcinaczem i wysuwem papieru"_s;
    s.Form = {
        Combo(u"CutterMode"_s, u"Tryb pracy obcinacza"_s,
              {u"Tak jak dotychczas"_s, u"Brak obcięcia"_s, u"Obcięcie całkowite"_s, u"Obcięcie częściowe"_s},
              0),
        Combo(u"PaperFeedMode"_s, u"Wysuw papieru po zakończeniu wydruku"_s,
              {u"Tak jak dotychczas"_s, u"Brak wysuwu"_s, u"Wysuw papieru po zakończeniu wydruku"_s}, 0)};
    // A list index goes out less one: full cut (item 2) with no feed (item 1) gives 1 and 0. A new
    // item in the middle of a list would shift the codes after it.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // Item 0 keeps the device's setting (-1).
        return TPackets{TPacketWriter(C)
                            .Command("!p")
                            .RawNum(QByteArray::number(S.Index("CutterMode") - 1))
                            .RawNum(QByteArray::number(S.Index("PaperFeedMode") - 1))
                            .Packet()};
    };
    return s;
}();

const FrameSpec TLockModeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TLockModeFrame";
    s.Title = u"Tryb blokady drukarki"_s;
    s.Flags = 1;
    s.Stretch = u"MainText"_s;
    s.Form = {Combo(u"Action"_s, {}, {u"Wyłączenie trybu blokady"_s, u"Włączenie trybu blokady"_s}, 1),
              Memo(u"MainText"_s, u"Tekst główny"_s), Memo(u"InfoText"_s, u"Tekst informacyjny"_s)};
    // Item 0 switches the lock off and any other index switches it on; both texts go out in either
    // case.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C)
                            .Command(S.Index("Action") == 0 ? "0!l" : "1!l")
                            // Each memo's lines joined by LF.
                            .Text(S["MainText"].Lines.join('\n'))
                            .Text(S["InfoText"].Lines.join('\n'))
                            .Packet()};
    };
    return s;
}();

TErrorHandlingFrame::TErrorHandlingFrame(QWidget *Parent) : TSpecSendFrame(TErrorHandlingFrameSpec, Parent) {}

void TErrorHandlingFrame::BuildPackets(TPackets &Packets)
{
    TSpecSendFrame::BuildPackets(Packets);
    // Found by the same index and clamp as in the spec's Build, so the link settings belong to the
    // row the packet came from.
    const TErrorHandlingRow &row = ErrorHandlingRowAt(State().Index("ErrorHandlingType"));
    TQX210 &link = *CommunicationObject;
    link.StatusCheck = row.StatusCheck;
    // -1 leaves the link's value alone: after item 1 has made it true, item 0 keeps it true.
    if (row.FullStatusCheck >= 0)
        link.FullStatusCheck = row.FullStatusCheck == 1;
    link.ReadReplies = row.ReadReplies;
    link.DLEBeforeENQ = row.DLEBeforeENQ;
}

void TErrorHandlingFrame::ShowOptionsMode(int Mode)
{
    if (Mode < 0 || Mode > 4)
        return;
    // The change is made on a copy and put back with SetState. No link field is set here; that
    // waits for BuildPackets.
    TFrameState s = State();
    TControlState &list = s["ErrorHandlingType"];
    list.Index = Mode;
    list.Text = ToBytes(list.Items.value(Mode));
    SetState(s);
}
