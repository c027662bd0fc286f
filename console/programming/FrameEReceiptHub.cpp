/*
 * Describes three forms as FrameSpec data: the ministry hub's settings, the PNG parameters of the
 * visualization, and the transaction identifier of a receipt. The first two can be written and
 * read back, so the field order in their Build and Parse has to agree; the third only builds
 * packets. In the hub and transaction packets, flags ahead of the command say which optional
 * fields follow, and a field that is not flagged is left out altogether. The hub form shares its
 * document types and their mask with the general e-receipt settings.
 */
#include "FrameEReceiptHub.h"

#include "Common.Conversions.h"
#include "FrameAnswer.h"
#include "FrameEReceipt.h"
#include "StdUtils.h"
#include "Translation.h"

using namespace console;

QString rstrEnterHubAddress = QStringLiteral("Podaj adres serwera.");

namespace {

// In this list and the two below, the text before " - " is the value sent to the device and
// compared with its answer; only the text after it is free to change.
const QStringList Strategies = {QStringLiteral("0 - Z_DEFAULT_STRATEGY"), QStringLiteral("1 - Z_FILTERED"),
                                QStringLiteral("2 - Z_HUFFMAN_ONLY"), QStringLiteral("3 - Z_RLE"),
                                QStringLiteral("4 - Z_FIXED")};
// The index is not the level here: index 0 stands for "-1" and index 3 for "9".
const QStringList CompressionLevels = {
    QStringLiteral("-1 - Z_DEFAULT_COMPRESSION,"), QStringLiteral("0 - Z_NO_COMPRESSION,"),
    QStringLiteral("1 - Z_BEST_SPEED,"), QStringLiteral("9 - Z_BEST_COMPRESSION")};
const QStringList Filters = {
    QStringLiteral("0 - PNG_NO_FILTERS,"),  QStringLiteral("8 - PNG_FILTER_NONE,"),
    QStringLiteral("16 - PNG_FILTER_SUB,"), QStringLiteral("32 - PNG_FILTER_UP,"),
    QStringLiteral("64 - PNG_FILTER_AVG,"), QStringLiteral("128 - PNG_FILTER_PAETH")};
// The order of the fields in both the packet and the answer; the names have to match the form of
// the visualization frame.
const char *const VisualizationCombos[] = {"Strategy", "CompressionLevel", "Filtering"};

// The value of a visualization item: the trimmed text before " - ".
QByteArray ItemValue(const QString &Item)
{
    // The separator includes its spaces, so the minus sign of "-1 - Z_DEFAULT_COMPRESSION," is not
    // taken for it and the value is "-1". An item without the separator would be its own value.
    return ToBytes(Item.left(Item.indexOf(QLatin1String(" - "))).trimmed());
}

} // namespace

const FrameSpec TEReceiptMFHUBFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEReceiptMFHUBFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Ustawienia dla HUB'a e-paragonowego MF");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Edit("ServerAddress", QStringLiteral("Adres serwera"), kMinistryHubAddress),
        CheckBox("SendEReceiptMaxSize", QStringLiteral("Maksymalny rozmiar danych e-paragonu (w bajtach)")),
        Edit("EReceiptMaxSize", {}),
        CheckBox("SendDocumentTypes", QStringLiteral("Wysyłane typy dokumentów")),
        CheckList("DocumentTypes", {}, EReceiptDocumentTypes())};
    // The optional fields can be edited while their flags send them.
    s.React = [](TFrameState &S, const QString &) {
        S.Enable("EReceiptMaxSize", S.Checked("SendEReceiptMaxSize"));
        S.Enable("DocumentTypes", S.Checked("SendDocumentTypes"));
    };
    // Throws before any packet exists, so nothing is sent for an address that is empty or only
    // spaces; the exception also names the control at fault.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // An empty address would unprogram the device's hub.
        if (S.Text("ServerAddress").trimmed().isEmpty())
            throw EFrameInputError(TranslateText(rstrEnterHubAddress), QStringLiteral("ServerAddress"));
        const bool size = S.Checked("SendEReceiptMaxSize"), types = S.Checked("SendDocumentTypes");
        // With the size flag set to 5000 and the types flag clear, the packet is "1;0@EMF", the
        // address, a carriage return and "5000/".
        QByteArray packet = QByteArray(size ? "1" : "0") + ';' + (types ? "1" : "0") + "@EMF" +
                            C.E(S.Text("ServerAddress")) + '\r';
        if (size)
            packet += S.Text("EReceiptMaxSize") + '/';
        if (types)
            packet += DocumentTypesMask(S["DocumentTypes"]) + '/';
        return TPackets{packet};
    };
    // The two flags keep their state, since they say what a write sends and are no settings of the
    // device.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["ServerAddress"].Text.clear();
        S["EReceiptMaxSize"].Text.clear();
        S["DocumentTypes"].Checks.fill(false, EReceiptDocumentTypes().size());
        return TPackets{"?EMF"};
    };
    // Size and mask are both taken from the answer whatever the flags say, so even a disabled
    // field shows what the device holds. A mask that is no number raises EConvertError.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        NextToken(UnframedAnswer(Answer), "?EMF");
        S["ServerAddress"].Text = NextToken("\r");
        S["EReceiptMaxSize"].Text = NextToken("/");
        CheckDocumentTypes(S["DocumentTypes"], EReceiptInteger(NextToken("/")));
    };
    return s;
}();

const FrameSpec TVisualizationParametersFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TVisualizationParametersFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Parametry generowania wizualizacji e-dokumentu");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {Combo("Strategy", QStringLiteral("Strategia"), Strategies, 0),
              Combo("CompressionLevel", QStringLiteral("Poziom kompresji"), CompressionLevels, 0),
              Combo("Filtering", QStringLiteral("Filtrowanie"), Filters, 0)};
    // Sends the values of the items, not their indexes. The starting selection, index 0 in all
    // three combos, gives "@EPNG0/-1/0/".
    s.Build = [](TFrameState &S, const TBuildContext &) {
        QByteArray packet = "@EPNG";
        for (const char *combo : VisualizationCombos) {
            const TControlState &c = S[combo];
            // A combo without a selection gives an empty field, but its slash is still sent so
            // that the following fields keep their places.
            packet +=
                (c.Index >= 0 && c.Index < c.Items.size() ? ItemValue(c.Items[c.Index]) : QByteArray()) + '/';
        }
        return TPackets{packet};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"?EPNG"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        NextToken(UnframedAnswer(Answer), "?EPNG");
        for (const char *combo : VisualizationCombos) {
            TControlState &c = S[combo];
            const QByteArray value = NextToken("/").trimmed();
            // Reset first, because the loop below runs only while nothing is selected: it stops at
            // the first match, and a value that is not in the list leaves the combo without a
            // selection.
            c.Index = -1;
            for (int i = 0; i < c.Items.size() && c.Index < 0; ++i)
                if (ItemValue(c.Items[i]) == value)
                    c.Index = i;
        }
    };
    return s;
}();

// The index of "Task" decides the command in Build, so the items must keep their order: 0 adds by
// the short command, 1 by the extended one, 2 removes.
const FrameSpec TTransactionIdFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTransactionIdFrame";
    s.Title = QStringLiteral("Dodanie identyfikatora transakcji do paragonu");
    s.Form = {
        Combo("Task", {},
              {QStringLiteral("Dodaj identyfikator transakcji do paragonu"),
               QStringLiteral("Dodaj identyfikator transakcji do paragonu - rozkaz rozszerzony"),
               QStringLiteral("Usuń identyfikator transakcji z paragonu")},
              1),
        Edit("TransactionId", QStringLiteral("Identyfikator transakcji")),
        CheckBox("ProtocolCheckBox", QStringLiteral("Protokół wysyłania e-paragonu na serwer")),
        Combo("Protocol", {},
              {QStringLiteral("QUELMAR"), QStringLiteral("HUB e-paragonowy Ministerstwa Finansów")}, 0),
        CheckBox("ModeCheckBox", QStringLiteral("Tryb działania w przypadku braku potwierdzenia z serwera")),
        Combo("Mode", {},
              {QStringLiteral("Drukuj paragon i nie ponawiaj prób wysłania e-paragonu"),
               QStringLiteral("Ponawiaj próby wysłania e-paragonu do skutku"),
               QStringLiteral("Drukuj paragon i ponawiaj próby wysłania e-paragonu do skutku"),
               QStringLiteral("Przed wysyłką drukuj paragon a potem wysyłaj e-paragon do skutku")},
              0)};
    s.React = [](TFrameState &S, const QString &Changed) {
        // Only the extended command has room for a protocol and a mode, so the other tasks do not
        // offer their flags.
        S.Enable({"ProtocolCheckBox", "ModeCheckBox"}, S.Index("Task") == 1);
        S.Enable("Protocol", S.Checked("ProtocolCheckBox"));
        S.Enable("Mode", S.Checked("ModeCheckBox"));
        // The click handlers, also run after a change of the task: the list a handler enables takes the
        // focus; after a change of the task the mode list goes last, so it has it when enabled.
        const bool task = Changed == QLatin1String("Task");
        // A call with an empty Changed meets neither condition, so it leaves the focus alone.
        if ((task || Changed == QLatin1String("ProtocolCheckBox")) && S.Enabled("Protocol"))
            S.FocusTo = QStringLiteral("Protocol");
        if ((task || Changed == QLatin1String("ModeCheckBox")) && S.Enabled("Mode"))
            S.FocusTo = QStringLiteral("Mode");
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int task = S.Index("Task");
        if (task == 0)
            return TPackets{"@e" + C.E(S.Text("TransactionId")) + '\r'};
        // Removing takes no identifier; whatever the edit holds is ignored.
        if (task == 2)
            return TPackets{"2@e\r"};
        if (task != 1)
            return TPackets{};
        const bool protocol = S.Checked("ProtocolCheckBox"), mode = S.Checked("ModeCheckBox");
        // The digits after "3;" flag the protocol and the mode. With protocol 1 flagged and no
        // mode, the packet is "3;1;0@e", the identifier, a carriage return and "1/".
        QByteArray packet = QByteArray("3;") + (protocol ? "1" : "0") + ';' + (mode ? "1" : "0") + "@e" +
                            C.E(S.Text("TransactionId")) + '\r';
        if (protocol)
            packet += QByteArray::number(S.Index("Protocol")) + '/';
        // With only the mode flagged, its index comes straight after the carriage return; the
        // flags are what tells it from a protocol.
        if (mode)
            packet += QByteArray::number(S.Index("Mode")) + '/';
        return TPackets{packet};
    };
    return s;
}();
