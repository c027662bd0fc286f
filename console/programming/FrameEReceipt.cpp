/*
 * Describes the e-receipt settings form as data: one FrameSpec, filled once by a lambda during
 * static initialization, holds the controls and the callbacks that enable them, build the packets
 * and take an answer apart. The combo "SettingsType" picks variant 0 to 3, and React, Build,
 * BuildRequest and Parse all branch on its index, so a change to one variant has to be followed
 * through these four. They find the controls by their form names in the TFrameState they are
 * given. The document type list, its mask conversions and the strict integer conversion stand
 * outside the anonymous namespace because other e-receipt frames use them.
 */
#include "FrameEReceipt.h"

#include "Common.Conversions.h"
#include "DQX210.h"
#include "FrameAnswer.h"
#include "StdUtils.h"

using namespace console;

namespace {

const QStringList SettingsTypes = {QStringLiteral("Podstawowe ustawienia e-paragonu"),
                                   QStringLiteral("Adres serwera e-paragonów"),
                                   QStringLiteral("Rozszerzone ustawienia e-paragonu"),
                                   QStringLiteral("Ustawienia e-paragonu z wyborem wysyłanych e-dokumentów")};
// Indexed by the SettingsType index, so the order has to match SettingsTypes: index 0 gives the
// command without a number, index 3 gives "3@EPAR".
const QByteArray WriteCommands[] = {"@EPAR", "1@EPAR", "2@EPAR", "3@EPAR"};

// The item's index is sent as the mode and read back as such, so reordering the list would change
// what the device is told.
const QStringList Modes = {
    QStringLiteral("Drukuj paragon i nie ponawiaj prób wysłania e-paragonu"),
    QStringLiteral("Ponawiaj próby wysłania e-paragonu do skutku"),
    QStringLiteral("Drukuj paragon i ponawiaj próby wysłania e-paragonu do skutku"),
    QStringLiteral("Drukuj paragon i wysyłaj e-paragon bez względu na odpowiedź serwera")};

// Item i shows flag i of those that stand before the document mask in a variant 3 answer.
const QStringList RemoteSettingItems = {QStringLiteral("Zmiana adresu serwera z menu urządzenia"),
                                        QStringLiteral("Zmiana adresu serwera za pomocą protokołu"),
                                        QStringLiteral("Automatycznie nadawany identyfikator transakcji"),
                                        QStringLiteral("Tworzenie e-dokumentów przez urządzenie"),
                                        QStringLiteral("Wysyłanie e-dokumentów na serwer")};

// A number field into a combo index: -1 (no selection) when it is no number.
int IndexOf(const QByteArray &Field, int Less = 0)
{
    bool ok = false;
    const int value = Field.toInt(&ok);
    // Less is for fields that count from 1: "2" with Less 1 gives index 1.
    return ok ? value - Less : -1;
}

QByteArray Num(int Value)
{
    return QByteArray::number(Value);
}

} // namespace

namespace console {

const QStringList &EReceiptDocumentTypes()
{
    // A static inside the function is made at the first call, so a FrameSpec in another source
    // file can use the list during static initialization, whatever order the files are initialized
    // in.
    static const QStringList types = {QStringLiteral("Paragon"),
                                      QStringLiteral("Paragon anulowany"),
                                      QStringLiteral("Faktura"),
                                      QStringLiteral("Faktura anulowana"),
                                      QStringLiteral("Wydruk niefisklalny"),
                                      QStringLiteral("Rozliczenie opakowań")};
    return types;
}

int EReceiptInteger(const QByteArray &Field)
{
    // An empty field fails in toInt as well, so it raises instead of passing as 0.
    bool ok = false;
    const int value = Field.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FromBytes(Field)));
    return value;
}

// Sizes the list to one entry per document type before copying the bits. Mask 5 (binary 101)
// checks items 0 and 2; bits above the last item are dropped.
void CheckDocumentTypes(TControlState &List, int Mask)
{
    List.Checks.fill(false, EReceiptDocumentTypes().size());
    for (int i = 0; i < List.Checks.size(); ++i)
        List.Checks[i] = (Mask >> i) & 1;
}

QByteArray DocumentTypesMask(const TControlState &List)
{
    // The inverse of CheckDocumentTypes: items 1 and 3 checked give 2 + 8, returned as "10"; an
    // empty list gives "0".
    int mask = 0;
    for (int i = 0; i < List.Checks.size(); ++i)
        if (List.Checks[i])
            mask |= 1 << i;
    return QByteArray::number(mask);
}

} // namespace console

// The lambda copies the lists above, which are constructed first because they stand earlier in the
// same file; they have to stay above it.
const FrameSpec TEReceiptFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEReceiptFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Ustawienia e-paragonu");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Combo("SettingsType", {}, SettingsTypes, 0),
        Edit("ServerAddress", QStringLiteral("Adres serwera")),
        Combo("Encryption", QStringLiteral("Szyfrowanie"), {QStringLiteral("Nie"), QStringLiteral("Tak")}, 0),
        Combo("DataFormat", QStringLiteral("Format"),
              {QStringLiteral("Dane"), QStringLiteral("Obraz i dane")}, 1),
        Combo("Protocol", QStringLiteral("Protokół"),
              {QStringLiteral("Quelmar"), QStringLiteral("HUB paragonowy MF")}, 1),
        Masked(Edit("Key", QStringLiteral("Klucz"))),
        Combo("Mode", QStringLiteral("Gdy serwer nie potwierdził otrzymania e-paragonu"), Modes, -1),
        Edit("ConfirmationTimeout",
             QStringLiteral("Czas [ms] oczekiwania na otrzymanie potwierdzenia z serwera")),
        Edit("TimeOfDisplayingMessage",
             QStringLiteral("Czas [ms] wyświetlania komunikatu dotyczącego e-paragonu")),
        CheckBox("InternetChecking",
                 QStringLiteral("Przed wysyłką e-paragonu sprawdzaj połączenie z Internetem")),
        CheckList("DocumentTypes", QStringLiteral("Wysyłane typy dokumentów"), EReceiptDocumentTypes()),
        // The list is never enabled, but its caption follows variant 3 as the document types do, so the
        // caption is a label line of its own.
        Label("RemoteSettingsCaption", QStringLiteral("Ustawienia pobrane z serwera")),
        CheckList("RemoteSettings", {}, RemoteSettingItems),
    };
    // An empty Changed passes like a change of the combo, so the enabling can also be worked out
    // when no single control changed.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (!Changed.isEmpty() && Changed != QLatin1String("SettingsType"))
            return;
        const int v = S.Index("SettingsType");
        S.Enable("ServerAddress", v == 1 || v == 3);
        S.Enable({"Encryption", "DataFormat", "Protocol", "Key"}, v == 0 || v == 2 || v == 3);
        S.Enable({"Mode", "ConfirmationTimeout", "TimeOfDisplayingMessage", "InternetChecking"},
                 v == 2 || v == 3);
        S.Enable({"DocumentTypes", "RemoteSettingsCaption"}, v == 3);
        S.Enable("RemoteSettings", false);
        // Variant 1 has no read command, so there is nothing for the button to send.
        S.Enable("ButtonRead", v == 0 || v == 2 || v == 3);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        const int v = S.Index("SettingsType");
        // No selection is index -1; it must not reach WriteCommands, so no packet is built.
        if (v < 0 || v > 3)
            return TPackets{};
        QByteArray packet = WriteCommands[v];
        // Variant 2 sends the address empty; variant 0 sends what the (disabled) edit holds.
        packet += (v == 2 ? QByteArray() : S.Text("ServerAddress")) + '\r';
        if (v == 1)
            return TPackets{packet};
        // DataFormat counts from 1 on the wire, the combo from 0. Encryption 1, DataFormat 1,
        // Protocol 0 and key K give "1/2/0/K" and a carriage return.
        packet += Num(S.Index("Encryption")) + '/' + Num(S.Index("DataFormat") + 1) + '/' +
                  Num(S.Index("Protocol")) + '/' + S.Text("Key") + '\r';
        if (v >= 2)
            packet += Num(S.Index("Mode")) + '/' + S.Text("ConfirmationTimeout") + '/' +
                      S.Text("TimeOfDisplayingMessage") + '/' + (S.Checked("InternetChecking") ? "1" : "0") +
                      '/';
        // The mask is the last field and belongs to variant 3 alone; variant 2 ends with the
        // Internet flag.
        if (v == 3)
            packet += DocumentTypesMask(S["DocumentTypes"]) + '/';
        return TPackets{packet};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        const int v = S.Index("SettingsType");
        if (v == 1)
            return TPackets{};
        // The old values go before the request is sent, so they cannot be mistaken for the
        // device's settings if no answer is parsed.
        for (const char *edit : {"ServerAddress", "Key", "ConfirmationTimeout", "TimeOfDisplayingMessage"})
            S[edit].Text.clear();
        for (const char *combo : {"Encryption", "DataFormat", "Protocol", "Mode"})
            S[combo].Index = -1;
        S["InternetChecking"].Checked = false;
        QList<bool> &docs = S["DocumentTypes"].Checks;
        docs.fill(false, EReceiptDocumentTypes().size());
        return TPackets{v == 2 ? QByteArray("1?EPAR") : v == 3 ? QByteArray("3?EPAR") : QByteArray("?EPAR")};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const int v = S.Index("SettingsType");
        // This call starts on the answer and drops everything up to the command, including a
        // variant number before it; the calls without a text carry on from there. The reads below
        // must therefore keep the order of the fields.
        NextToken(UnframedAnswer(Answer), "?EPAR");
        S["ServerAddress"].Text = NextToken("\r");
        S["Encryption"].Index = IndexOf(NextToken("/"));
        S["DataFormat"].Index = IndexOf(NextToken("/"), 1);
        S["Protocol"].Index = IndexOf(NextToken("/"));
        S["Key"].Text = NextToken("\r");
        // The answer of variant 0 is used up with the key.
        if (v != 2 && v != 3)
            return;
        S["Mode"].Index = IndexOf(NextToken("/"));
        S["ConfirmationTimeout"].Text = NextToken("/");
        S["TimeOfDisplayingMessage"].Text = NextToken("/");
        S["InternetChecking"].Checked = NextToken("/") == "1";
        if (v != 3)
            return;
        QList<bool> &remote = S["RemoteSettings"].Checks;
        remote.fill(false, RemoteSettingItems.size());
        for (int i = 0; i < RemoteSettingItems.size(); ++i)
            remote[i] = NextToken("/") == "1";
        // Unlike the combo fields, which fall back to no selection, a mask that is no number
        // raises EConvertError; the fields before it are already in S by then.
        CheckDocumentTypes(S["DocumentTypes"], EReceiptInteger(NextToken("/")));
    };
    s.Secrets = [](const QByteArray &Packet) { return EReceiptKeyRule(Packet); };
    return s;
}();
