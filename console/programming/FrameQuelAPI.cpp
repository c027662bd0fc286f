/*
 * Describes two forms for the QuelAPI service, one for its settings and one for its certificate.
 * In the settings form the chosen action decides which controls are enabled, which packet or
 * request is built and how the answer is parsed. The certificate form first reads the AES key into
 * the frame's Texts, then builds one packet from the PFX file, the encrypted password and the
 * initialization vector. Parsing relies on NextToken: one call hands over the answer and the
 * following calls take its fields in order, so these calls cannot be reordered.
 */
#include "FrameQuelAPI.h"

#include "AESEncDec.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QFile>
#include <QFormLayout>

using namespace console;

// Both messages are kept untranslated here and pass through TranslateText when they are raised;
// the "%s" is filled with the file name at that point.
QString rstrPFXFileNotFound = QStringLiteral("Nie znaleziono pliku \"%s\".");
QString rstrAES256KeyIsEmpty = QStringLiteral("Nie powiódł się odczyt klucza AES z urządzenia.");

namespace {

// The position in this list is the action number tested in React, Build, BuildRequest and Parse: 0
// and 1 program, 2 and 3 read. The lists here must stay above the specs in this file, because the
// spec initializers use them at program start.
const QStringList QuelAPIActions = {QStringLiteral("Zaprogramuj ustawienia ogólne"),
                                    QStringLiteral("Zaprogramuj ustawienia wybranego serwera"),
                                    QStringLiteral("Odczytaj ustawienia ogólne"),
                                    QStringLiteral("Odczytaj ustawienia wybranego serwera")};
// For this list and the two below, the item's position is the value exchanged with the device, so
// the order is part of the protocol.
const QStringList QuelAPIServiceStates = {QStringLiteral("Wyłączona"), QStringLiteral("Włączona")};
const QStringList QuelAPIProtocols = {QStringLiteral("HTTP"), QStringLiteral("HTTPS")};
const QStringList QuelAPILoggerStates = {QStringLiteral("Wyłączony"), QStringLiteral("Włączony")};
const QStringList QuelAPIServerIDs = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The key lives in the state's Texts under this name and has no control in the form.
const QString DeviceKeyField = QStringLiteral("DeviceKey");
constexpr int QuelAPIKeyBytes = 32;
// The PFX is read in blocks of a multiple of 3 bytes, so only the end of the file is padded in base64.
constexpr qint64 PFXBlockSize = 5700;

QByteArray QuelAPINum(int Value)
{
    return QByteArray::number(Value);
}

TFormLine QuelAPIHinted(TFormLine Line, const QString &Hint)
{
    Line.Hint = Hint;
    return Line;
}

// An index field into its combo and a line with the item's text, or Unknown for anything but an item.
void QuelAPIIndexLine(TFrameState &S, const QString &Name, const QStringList &Items, const QString &Line,
                      const QString &Unknown)
{
    // Takes the next field of the answer already handed to NextToken, so callers must follow the
    // field order. For ServiceState, "1" selects item 1 and shows "Włączona", while "7" or a text
    // that is no number selects nothing and shows Unknown.
    bool ok = false;
    const int index = NextToken("/").toInt(&ok);
    // The range test also guards Items[index] below.
    const bool known = ok && index >= 0 && index < Items.size();
    S[Name].Index = ok ? (known ? index : -1) : -1;
    S["DataRead"].Lines.append(ToBytes(Line.arg(known ? Items[index] : Unknown)));
}

QByteArray ReadPFXBase64(const QString &FileName)
{
    QFile file(FileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        throw EPFXFileNotFound(FormatMessage(TranslateText(rstrPFXFileNotFound), {FileName}));
    QByteArray encoded;
    // Each full block of 5700 bytes becomes 7600 characters without padding, so the pieces join
    // into one valid base64 text. A 10000-byte file gives 7600 + 5736 = 13336 characters, the same
    // as encoding it in one go.
    while (!file.atEnd()) {
        const QByteArray block = file.read(PFXBlockSize);
        // A failed read returns an empty block and need not bring the file to its end, so without
        // this exit the loop might not finish.
        if (block.isEmpty())
            break;
        encoded += block.toBase64();
    }
    return encoded;
}

} // namespace

namespace console {

QByteArray QuelAPIInitVector(const QByteArray &Text)
{
    // Cutting first keeps the count of appended NULs between 0 and 16. A text of 3 bytes gets 13
    // NULs, one of 20 bytes loses its last 4.
    QByteArray iv = Text.left(16);
    iv.append(QByteArray(16 - iv.size(), '\0'));
    return iv;
}

QByteArray EncryptQuelAPIPassword(const QByteArray &Password, const QByteArray &Key, const QByteArray &IV)
{
    if (Key.size() < QuelAPIKeyBytes)
        throw EAES256KeyIsEmpty(TranslateText(rstrAES256KeyIsEmpty));
    QByteArray data = Password;
    // One NUL is appended unconditionally, so a password of 16 bytes grows to 32, while one of 6
    // bytes gets 10 NULs and fills 16. PKCS#7 then adds a whole block of its own, since the data
    // is already a multiple of 16.
    data.append('\0');
    while (data.size() % 16 != 0)
        data.append('\0');
    return TAESEncDec().Encrypt(data, Key.left(QuelAPIKeyBytes), 256, IV, TAESEncDec::ModeCBC,
                                TAESEncDec::PaddingPKCS7);
}

QList<TSecretField> QuelAPICertificateFields(const QByteArray &Packet)
{
    const qsizetype id = Packet.indexOf("@NASCP");
    // The command must open the packet or follow exactly the two bytes ESC P; found elsewhere, the
    // packet is not taken for a certificate and no fields are reported.
    if (id < 0 || (id > 0 && Packet.left(id) != "\x1bP"))
        return {};
    // 6 is the length of "@NASCP". The PFX field thus starts at 6 in a bare packet and at 8 in a
    // framed one.
    const qsizetype pfx = id + 6;
    const qsizetype pfxEnd = Packet.indexOf('\r', pfx);
    // Without a closing CR everything after the command counts as the PFX field, so a cut packet
    // is still covered to its end.
    if (pfxEnd < 0)
        return {TSecretField{pfx, Packet.size() - pfx}};
    const qsizetype password = pfxEnd + 1;
    const qsizetype passwordEnd = Packet.indexOf('\r', password);
    // Each field is a start and a length, without the CR. In a bare packet with a PFX text of 4
    // characters the CR is at 10, so the fields start at 6 and 11. A password without a CR runs to
    // the end of the packet.
    return {TSecretField{pfx, pfxEnd - pfx},
            TSecretField{password, (passwordEnd < 0 ? Packet.size() : passwordEnd) - password}};
}

} // namespace console

const FrameSpec TQuelAPISettingsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TQuelAPISettingsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie i odczyt ustawień QuelAPI");
    s.Stretch = QStringLiteral("DataRead");
    s.Form = {
        Combo("ActionType", QStringLiteral("Akcja"), QuelAPIActions, 0),
        Combo("ServiceState", QStringLiteral("Usługa QuelAPI"), QuelAPIServiceStates, 1),
        Combo("Protocol", QStringLiteral("Protokół"), QuelAPIProtocols, 0),
        Combo("LoggerState", QStringLiteral("Monitor transmisji"), QuelAPILoggerStates, 0),
        Combo("ServerID", QStringLiteral("Identyfikator serwera"), QuelAPIServerIDs, 0),
        QuelAPIHinted(Edit("ServerPort", QStringLiteral("Port serwera")), QStringLiteral("Od 1 do 65535")),
        QuelAPIHinted(Edit("MACFilter", QStringLiteral("Filtr MAC"), QStringLiteral("00:00:00:00:00:00")),
                      QStringLiteral("Format: XX-XX-XX-XX-XX-XX lub XX:XX:XX:XX:XX:XX")),
        Memo("DataRead", QStringLiteral("Odczytane informacje")),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The enabled controls depend on the action alone, so changes elsewhere need no work. An
        // empty Changed runs the full setup.
        if (!Changed.isEmpty() && Changed != QLatin1String("ActionType"))
            return;
        const int a = S.Index("ActionType");
        S.Enable({"ServiceState", "Protocol", "LoggerState"}, a == 0);
        // Programming and reading one server both need its number, so this combo is enabled for
        // actions 1 and 3.
        S.Enable("ServerID", a == 1 || a == 3);
        S.Enable({"ServerPort", "MACFilter"}, a == 1);
        S.Enable("DataRead", a == 2 || a == 3);
        S["DataRead"].Visible = a == 2 || a == 3;
        // The two buttons exclude each other, which matches Build and BuildRequest: each returns
        // no packet for the other's actions.
        S.Enable("ButtonSend", a == 0 || a == 1);
        S.Enable("ButtonRead", a == 2 || a == 3);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        switch (S.Index("ActionType")) {
        case 0:
            // With the form's defaults this gives "0@NA1/0/0/".
            return TPackets{"0@NA" + QuelAPINum(S.Index("ServiceState")) + '/' +
                            QuelAPINum(S.Index("Protocol")) + '/' + QuelAPINum(S.Index("LoggerState")) + '/'};
        case 1:
            // The port and the filter go as typed, and the filter ends in CR instead of a slash.
            // Server 2 with port 443 gives "1@NA2/443/", then the filter and CR.
            return TPackets{"1@NA" + QuelAPINum(S.Index("ServerID")) + '/' + S.Text("ServerPort") + '/' +
                            S.Text("MACFilter") + '\r'};
        default:
            return TPackets{};
        }
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["DataRead"].Lines.clear();
        switch (S.Index("ActionType")) {
        case 2:
            return TPackets{"0?NA"};
        case 3:
            return TPackets{"1?NA" + QuelAPINum(S.Index("ServerID")) + '/'};
        default:
            return TPackets{};
        }
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // A reference into the state: QuelAPIIndexLine appends to the same list, so its lines and
        // those added here appear in call order.
        QList<QByteArray> &lines = S["DataRead"].Lines;
        lines.clear();
        if (S.Index("ActionType") == 2) {
            NextToken(UnframedAnswer(Answer), "0?NA");
            QuelAPIIndexLine(S, "ServiceState", QuelAPIServiceStates, QStringLiteral("Usługa QuelAPI: %1"),
                             QStringLiteral("Stan nieokreślony"));
            QuelAPIIndexLine(S, "Protocol", QuelAPIProtocols, QStringLiteral("Protokół: %1"),
                             QStringLiteral("Nieokreślony"));
            QuelAPIIndexLine(S, "LoggerState", QuelAPILoggerStates, QStringLiteral("Monitor transmisji: %1"),
                             QStringLiteral("Stan nieokreślony"));
            // The remaining four fields have no control in the form and are shown only as text.
            lines.append(ToBytes(QStringLiteral("Ilość aktywnych serwerów QuelApi: ")) + NextToken("/"));
            lines.append(ToBytes(QStringLiteral("Czas ważności tokena autoryzacyjnego: ")) + NextToken("/") +
                         " min");
            lines.append(ToBytes(QStringLiteral("Maksymalna ilość pobrań tokena w określonym czasie: ")) +
                         NextToken("/"));
            lines.append(ToBytes(QStringLiteral("Czas służący do sprawdzania liczby pobrań tokena: ")) +
                         NextToken("/") + " s");
            return;
        }
        NextToken(UnframedAnswer(Answer), "1?NA");
        const QByteArray id = NextToken("/");
        // The number is matched as text against the list, so "3" selects item 3, while "03"
        // matches nothing, clears the selection and leaves the shown number blank.
        const int index = QuelAPIServerIDs.indexOf(FromBytes(id));
        S["ServerID"].Index = index;
        // The values also go into the edits, where React leaves them when the action changes to
        // programming.
        S["ServerPort"].Text = NextToken("/");
        S["MACFilter"].Text = NextToken("\r");
        lines.append(ToBytes(QStringLiteral("Identyfikator serwera: ")) +
                     (index >= 0 ? ToBytes(QuelAPIServerIDs[index]) : QByteArray()));
        lines.append("Port serwera: " + S.Text("ServerPort"));
        lines.append("Filtr MAC: " + S.Text("MACFilter"));
    };
    return s;
}();

const FrameSpec TQuelAPICertificateFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TQuelAPICertificateFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie certyfikatu serwera QuelAPI");
    s.CheckAfterPackets = true;
    s.ShowProgrammedMessage = true;
    s.Form = {
        Edit("PFXFileName", QStringLiteral("Plik certyfikatu PFX")),
        Beside(Button("SelectPFXFile", QStringLiteral("..."))),
        Masked(Edit("Password", QStringLiteral("Hasło certyfikatu PFX"))),
        Edit("IVVector", QStringLiteral("Wektor IV uzywany podczas szyfrowania hasła certyfikatu PFX")),
    };
    s.Texts = {{DeviceKeyField, {}}};
    // The key is read as part of ExecuteSend, so the form needs no read button of its own.
    s.React = [](TFrameState &S, const QString &) { S["ButtonRead"].Visible = false; };
    // The key exchange.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Dropping the old key first means that Build cannot encrypt under a key from an earlier
        // exchange when this one brings none.
        S.Texts[DeviceKeyField].clear();
        return TPackets{"?NAAK"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const QByteArray text = UnframedAnswer(Answer);
        S.Texts[DeviceKeyField].clear();
        // An answer without the marker leaves the key empty, and Build then raises
        // EAES256KeyIsEmpty.
        if (!text.contains("@NAAK"))
            return;
        NextToken(text, "@NAAK");
        // A key of 32 bytes arrives as 44 base64 characters, closed by CR.
        S.Texts[DeviceKeyField] = QByteArray::fromBase64(NextToken("\r"));
    };
    // The frame's own key check comes before the cipher's own checks of the key.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // Read before the key is tested, so within Build a missing file is reported ahead of a
        // missing key.
        const QByteArray pfx = ReadPFXBase64(FromBytes(S.Text("PFXFileName")));
        const QByteArray key = S.Texts.value(DeviceKeyField);
        if (key.size() < QuelAPIKeyBytes)
            throw EAES256KeyIsEmpty(TranslateText(rstrAES256KeyIsEmpty));
        // The same 16 bytes go into the cipher and into the packet; the password can be decrypted
        // only with the vector that encrypted it.
        const QByteArray iv = QuelAPIInitVector(S.Text("IVVector"));
        const QByteArray password = EncryptQuelAPIPassword(S.Text("Password"), key, iv);
        // Base64 text contains no CR, so CR can separate the three fields.
        // QuelAPICertificateFields relies on this order and on the CRs.
        return TPackets{"@NASCP" + pfx + '\r' + password.toBase64() + '\r' + iv.toBase64() + '\r'};
    };
    s.Secrets = [](const QByteArray &Packet) { return QuelAPICertificateFields(Packet); };
    return s;
}();

TQuelAPICertificateFrame::TQuelAPICertificateFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TQuelAPICertificateFrameSpec, Parent)
{
    // The captions are long (the IV's most of all): each stands above its control, so that beside it the
    // file name and the password keep the page's width on a small screen instead of a few characters.
    for (auto *form : findChildren<QFormLayout *>())
        form->setRowWrapPolicy(QFormLayout::WrapAllRows);
}

void TQuelAPICertificateFrame::ExecuteSend()
{
    // A failed key read raises: nothing is sent then.
    ExecuteRead();
    // Must come after the read, because Build takes the key that Parse stored in the state.
    TSpecSendOrReadFrame::ExecuteSend();
}

void TQuelAPICertificateFrame::ButtonClicked(const QString &Name)
{
    if (Name != QLatin1String("SelectPFXFile")) {
        TSpecSendOrReadFrame::ButtonClicked(Name);
        return;
    }
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    // The dialog is given the file name already in the edit.
    request.FileName = FromBytes(State().Text("PFXFileName"));
    const QString file = ChooseFile(request);
    // No file chosen leaves the edit as it was.
    if (file.isEmpty())
        return;
    TFrameState s = State();
    s["PFXFileName"].Text = ToBytes(file);
    SetState(s);
}
