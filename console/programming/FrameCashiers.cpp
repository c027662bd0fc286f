/*
 * Builds the packets that log a cashier in or out, change a password and edit or clear the
 * device's cashier list, and reads that list back as text lines. The sending forms come from
 * CashierSend, which gives them a common base and the function that locates passwords in a packet.
 * Reading works as a loop: BuildRequest asks for the first or a further record, and Parse adds a
 * line and sets the read state that tells whether to go on. Password fields are filled from the
 * settings file, with built-in defaults.
 */
#include "FrameCashiers.h"

#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"
#include "Translation.h"

using namespace console;
using namespace Qt::StringLiterals;

// The places are filled by position with number, name and status, so a translation has to keep
// that order.
QString rstrCashierLine = u"Numer: %s, Nazwa: \"%s\", Status: %s"_s;
QString rstrCashierAvailable = u"Dostępny"_s;
QString rstrCashierUnavailable = u"Niedostępny"_s;

namespace console {

// Both the initial text of the password fields and the value LoadSettings falls back to when the
// settings have no entry.
const QString DefaultCashierPassword = u"MójZamek"_s;
const QString DefaultNewCashierPassword = u"TenInny"_s;

// Finds where the passwords lie in a packet, as offset and length, by its command prefix and the
// position of CR-ended fields. For "2#pAB", CR, "xyz", CR the secret is field 1: field 0 ends at
// 5, so the result is offset 6, length 3. Packets with other prefixes give an empty list.
QList<TSecretField> CashierPasswordFields(const QByteArray &Packet)
{
    QList<int> secret;
    if (Packet.startsWith("6#p"))
        secret = {2};
    else if (Packet.startsWith("5#p"))
        secret = {0, 1};
    else if (Packet.startsWith("2#p"))
        secret = {1};
    else
        return {};
    QList<TSecretField> fields;
    qsizetype at = 3;
    // The indexes above are in ascending order, so the last one tells where the walk can stop.
    for (int field = 0; field <= secret.back(); ++field) {
        qsizetype end = Packet.indexOf('\r', at);
        // A last field without a closing CR reaches to the end of the packet.
        if (end < 0)
            end = Packet.size();
        if (secret.contains(field))
            fields.append(TSecretField{at, end - at});
        at = end + 1;
    }
    return fields;
}

} // namespace console

namespace {

const QString SampleCashier = u"Anna Nowak"_s;
const QString SampleCashDesk = u"Kasa nr 2"_s;

// Secrets is set for every form made here, including those without a password, so a new sending
// form gets it without further steps.
FrameSpec CashierSend(const char *Class, const QString &Title, std::vector<TFormLine> Form, TBuild Build)
{
    FrameSpec s;
    s.FrameClass = Class;
    s.Base = TFrameBase::Send;
    s.Title = Title;
    s.Form = std::move(Form);
    s.Build = std::move(Build);
    s.Secrets = &CashierPasswordFields;
    return s;
}

TFormLine CashierEdit()
{
    return Edit(u"Cashier"_s, u"Kasjer"_s, SampleCashier);
}

TFormLine CashDeskEdit()
{
    return Edit(u"CashDesk"_s, u"Kasa"_s, SampleCashDesk);
}

} // namespace

const FrameSpec TCashierLoginFrameSpec = CashierSend(
    "TCashierLoginFrame", u"Zalogowanie kasjera"_s,
    {CashierEdit(), CashDeskEdit(), CheckBox(u"LogWithPassword"_s, u"Zaloguj z hasłem"_s),
     Masked(Edit(u"Password"_s, u"Hasło"_s, DefaultCashierPassword))},
    [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        if (S.Checked("LogWithPassword"))
            // The login password goes out exactly as typed.
            w.Command("6#p").Text(S.Text("Cashier")).Text(S.Text("CashDesk")).RawText(S.Text("Password"));
        else
            w.Command(C.IgnoredParameter + "#p").Text(S.Text("Cashier")).Text(S.Text("CashDesk"));
        return TPackets{w.Packet()};
    });

const FrameSpec TCashierLogoutFrameSpec =
    CashierSend("TCashierLogoutFrame", u"Wylogowanie kasjera"_s, {CashierEdit(), CashDeskEdit()},
                [](TFrameState &S, const TBuildContext &C) {
                    return TPackets{TPacketWriter(C)
                                        .Command(C.IgnoredParameter + "#q")
                                        .Text(S.Text("Cashier"))
                                        .Text(S.Text("CashDesk"))
                                        .Packet()};
                });

// Old password first, then new: CashierPasswordFields marks fields 0 and 1 of "5#p" and has to
// follow any change of this order.
const FrameSpec TCashierPasswordChangeFrameSpec = CashierSend(
    "TCashierPasswordChangeFrame", u"Zmiana hasła aktualnie zalogowanego kasjera"_s,
    {Masked(Edit(u"OldPassword"_s, u"Stare hasło"_s, DefaultCashierPassword)),
     Masked(Edit(u"NewPassword"_s, u"Nowe hasło"_s, DefaultNewCashierPassword))},
    [](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command("5#p").Text(S.Text("OldPassword")).Text(S.Text("NewPassword")).Packet()};
    });

// The password is the second field here but the third in the login packet, which is why
// CashierPasswordFields treats the two prefixes differently.
const FrameSpec TCashierAddToListFrameSpec = CashierSend(
    "TCashierAddToListFrame", u"Dodanie kasjera do listy"_s,
    {CashierEdit(), Masked(Edit(u"Password"_s, u"Hasło"_s, DefaultCashierPassword))},
    [](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command("2#p").Text(S.Text("Cashier")).Text(S.Text("Password")).Packet()};
    });

const FrameSpec TCashierRemoveFromListFrameSpec =
    CashierSend("TCashierRemoveFromListFrame", u"Usunięcie kasjera z listy"_s, {CashierEdit()},
                [](TFrameState &S, const TBuildContext &C) {
                    return TPackets{TPacketWriter(C).Command("3#p").Text(S.Text("Cashier")).Packet()};
                });

const FrameSpec TCashiersListRemoveFrameSpec =
    CashierSend("TCashiersListRemoveFrame", u"Wyzerowanie listy kasjerów"_s, {},
                [](TFrameState &, const TBuildContext &) { return TPackets{"4#p"}; });

const FrameSpec TCashiersReadFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCashiersReadFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Odczyt kasjerów"_s;
    s.Form = {Memo(u"Data"_s, {})};
    s.Stretch = u"Data"_s;
    s.Ints = {{RequestPhaseField, 1}, {ReadStateField, rsContinue}};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Phase 1 starts a new reading, so the lines of the previous one are cleared here; later
        // phases ask for further records and keep what was gathered.
        if (S.Ints.value(RequestPhaseField) == 1) {
            S["Data"].Lines.clear();
            return TPackets{"7;0#p"};
        }
        return TPackets{"7;1#p"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // This call takes the answer and skips past "#P"; the calls below go on from where the
        // last one stopped, so their order has to follow the answer: name, number, status.
        ExtractToken(Answer, "#P");
        const QByteArray name = ExtractToken("\r");
        const QByteArray number = ExtractToken("/");
        const QByteArray status = ExtractToken("/");
        // A record without a name marks the end of the list and adds no line.
        if (name.isEmpty()) {
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        S.Ints[ReadStateField] = rsContinue;
        const QString statusText =
            TranslateText(status == "1" ? rstrCashierAvailable : rstrCashierUnavailable);
        // The line's order differs from the answer's: name "AB", number 5 and status 1 give:
        // Numer: 5, Nazwa: "AB", Status: Dostępny.
        S["Data"].Lines.append(ToBytes(
            FormatMessage(TranslateText(rstrCashierLine), {FromBytes(number), FromBytes(name), statusText})));
    };
    return s;
}();

TCashierPasswordFrame::TCashierPasswordFrame(const FrameSpec &Spec, QWidget *Parent)
    : TSpecSendFrame(Spec, Parent)
{
}

// One class serves several forms, so the fields a form lacks are skipped. The control's name is
// also the key in the settings section, and renaming one would lose the stored value.
void TCashierPasswordFrame::LoadSettings()
{
    const TIniFile ini(GetSettingsFileName());
    TFrameState s = State();
    const QString section = QLatin1String(CashierFramesSection);
    for (const auto &[name, fallback] : {std::pair{u"Password"_s, DefaultCashierPassword},
                                         std::pair{u"OldPassword"_s, DefaultCashierPassword},
                                         std::pair{u"NewPassword"_s, DefaultNewCashierPassword}})
        if (s.Has(name))
            s[name].Text = ToBytes(ini.ReadString(section, name, fallback));
    SetState(s);
}

TCashiersReadFrame::TCashiersReadFrame(QWidget *Parent)
    : TRecordLoopFrame(TCashiersReadFrameSpec, kMaxDeviceRecords, Parent)
{
}
