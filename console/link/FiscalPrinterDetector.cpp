/*
 * Finds a device by trying ports and speeds in up to three passes, one for each protocol. Execute
 * repeats Search until it ends in found or not found; Search starts the passes, and RunPass opens
 * the borrowed link for each port and speed and lets the pass's probe talk over it. A hit leaves
 * its port and speed in FDetectedPortName and FDetectedSpeed, which the messages and the two
 * switch methods then use. ProbeDravel also hands back the record it read, and SwitchDravel edits
 * that record and writes it back, so the switch depends on the probe just before it.
 */
#include "FiscalPrinterDetector.h"

#include "CommonDialogs.h"
#include "Communication.h"
#include "ConsoleBusy.h"
#include "FiscalPrinter.ErrorList.h"
#include "ProgressInfo.h"

#include <chrono>
#include <thread>

namespace console {

QString rstrSearchingNative = QStringLiteral("Poszukiwanie urządzenia - protokół QUELMAR...");
QString rstrSearchingNativeAt = QStringLiteral("Poszukiwanie urządzenia - protokół QUELMAR (%s, %s)...");
QString rstrSearchingDravelAt = QStringLiteral("Poszukiwanie urządzenia - protokół kasowy (%s, %s)...");
QString rstrSearchingXMLAt = QStringLiteral("Poszukiwanie urządzenia - protokół XML (%s, %s)...");
QString rstrDetectedNative = QStringLiteral(
    "Wykryto urządzenie podłączone do portu szeregowego %s.\r\nWykryta prędkość komunikacji wynosi %s b/s.");
QString rstrDetectedDravel = QStringLiteral(
    "Wykryto kasę fiskalną podłączoną do portu szeregowego %s.\r\nW kasie podłączonej do tego portu "
    "ustawiony "
    "jest protokół DRAVEL.\r\nKonieczne jest przestawienie tego protokołu na PC2 a następnie\r\npowtórzenie "
    "wyszukiwania.\r\n\r\nCzy zrobić to automatycznie?");
QString rstrDetectedXML = QStringLiteral(
    "Wykryto drukarkę fiskalną podłączoną do portu szeregowego %s.\r\nW drukarce podłączonej do tego portu "
    "ustawiony jest protokół XML.\r\nKonieczne jest przestawienie tego protokołu na QUELMAR a "
    "następnie\r\npowtórzenie wyszukiwania.\r\n\r\nCzy zrobić to automatycznie?");
QString rstrNotDetected1 = QStringLiteral("Nie wykryto urządzenia podłączonego do portu szeregowego.");
QString rstrNotDetected2 = QStringLiteral("Sprawdź kabelki oraz ustawienia komunikacyjne w urządzeniu.");
QString rstrNotDetected3 = QStringLiteral("• Połącz komputer z portem COM lub USB urządzenia.");
QString rstrNotDetected4 =
    QStringLiteral("• W opcji » \"Komunikacja\" » \"Połączenia\" ustaw na tym porcie:");
QString rstrNotDetected5 = QStringLiteral("   • PC albo PC2 gdy urządzenie jest drukarką fiskalną.");
QString rstrNotDetected6 = QStringLiteral("   • PC2 gdy urządzenie jest kasą fiskalną.");
QString rstrNotDetected7 = QStringLiteral("• Sprawdź, czy jakiś inny program nie używa już tego portu.");

namespace {

// The native probe sends DLE; the others frame and steer the DRAVEL dialogue.
constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, DLE = 0x10, ETB = 0x17;

const QByteArray XMLStatusQuery("<pakiet><dle_pl/></pakiet>");
const QByteArray XMLEnd("</pakiet>");
const QByteArray XMLSwitchPacket(
    "<pakiet><konfiguracja akcja=\"ustaw\"><ustaw identyfikator=\"5\">1</ustaw></konfiguracja></pakiet>");

// Hides the progress window however the search ends.
struct TProgressScope {
    TProgressScope() { ShowProgressInfo(5, QString(), QString()); }
    ~TProgressScope() { HideProgressInfo(); }
};

// Closes the link however the probe ends.
struct TOpenLink {
    explicit TOpenLink(TCommunication *Link) : FLink(Link) {}
    ~TOpenLink() { FLink->Close(); }
    TCommunication *FLink;
};

} // namespace

// For example 0x75 passes, while 0xF5 fails on bit 7 and an ACK (0x06) fails on the missing upper
// bits.
bool IsStatusAnswer(quint8 Byte)
{
    return (Byte & 0x70) == 0x70 && (Byte & 0x80) == 0;
}

QByteArray DravelCheckValue(const QByteArray &Text)
{
    quint16 check = 0;
    // Each byte is shifted left by its index modulo 9 and XORed in. For "A" and ETX that is 0x41 ^
    // (0x03 << 1) = 0x47, written "0047". The largest shift, 8, still fits 16 bits, and the quint8
    // cast keeps bytes above 0x7F from being sign-extended.
    for (qsizetype i = 0; i < Text.size(); ++i)
        check ^= quint16(quint32(quint8(Text[i])) << (i % 9));
    return QByteArray::number(check, 16).toUpper().rightJustified(4, '0');
}

QByteArray DravelFrame(const QByteArray &Text)
{
    // The check covers the ETX but not the STX.
    const QByteArray body = Text + ETX;
    return STX + body + DravelCheckValue(body);
}

QByteArray DravelRequestText(char Direction)
{
    // The text has a fixed length of 42 characters: 5 + 1 + 36.
    return QByteArray("SA#00") + Direction + QByteArray(36, ' ');
}

QByteArray DravelSwitchedToNative(const QByteArray &Frame)
{
    QByteArray frame = Frame;
    bool changed = false;
    for (int position = 11; position <= 19 && !changed; position += 2) {
        // Positions count from 1 at the STX.
        if (frame.size() >= position + 1 && frame.mid(position - 1, 2) == "01") {
            // Position counts from 1 but the index from 0, so this is the pair's second character:
            // for position 11 the pair is at indexes 10 and 11, and "01" becomes "0A". The size
            // test above guarantees that this index exists.
            frame[position] = 'A';
            changed = true;
        }
    }
    if (!changed)
        return {};
    // Just the text between STX and ETX is kept; the old check no longer fits the changed text, so
    // DravelFrame computes a new one. A frame without an ETX gives an empty result.
    const qsizetype start = frame.indexOf(STX);
    const qsizetype end = frame.indexOf(ETX, start + 1);
    if (start < 0 || end < 0)
        return {};
    return DravelFrame(frame.mid(start + 1, end - start - 1));
}

int ProbePosition(int PortIndex, int SpeedIndex, int SpeedCount)
{
    // With 5 speeds, port index 2 and speed index 1 give 1 + 10 + 1 = 12. The values run from 1 to
    // ports times speeds, the maximum that Search sets.
    return SpeedIndex + PortIndex * SpeedCount + 1;
}

QString ProbeConfigString(const QString &PortName, const QString &Speed)
{
    return FormatMessage(QStringLiteral("PortName=%s;DataBits=8;Speed=%s;Parity=N;StopBits=1;FlowControl=N;"
                                        "ReadTimeout=200;WriteTimeout=200;"),
                         {PortName, Speed});
}

QString NotDetectedMessage()
{
    return QStringList{rstrNotDetected1, rstrNotDetected2, QString(),        rstrNotDetected3,
                       rstrNotDetected4, rstrNotDetected5, rstrNotDetected6, rstrNotDetected7}
        .join(QStringLiteral("\r\n"));
}

TFiscalPrinterDetector::TFiscalPrinterDetector(TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

bool TFiscalPrinterDetector::Execute(const TOnDataTransferProgress &)
{
    // When the guard does not take, nothing is searched, so false can also mean that the console
    // was busy.
    TBusyGuard busy;
    if (!busy)
        return false;
    TProgressScope progress;
    for (;;) {
        switch (Search()) {
        case oFound:
            return true;
        case oNotFound:
            return false;
        // The break leaves just the switch, so the loop starts a whole new search with the native
        // pass. If the device did not change its protocol, the same question comes up again, and
        // declining it ends the loop.
        case oRestart:
            break;
        }
    }
}

TFiscalPrinterDetector::TOutcome TFiscalPrinterDetector::Search()
{
    SetProgressMainText(rstrSearchingNative);
    // The maximum is that of one pass; each further pass runs the bar from 1 again.
    SetProgressMax(int(FPortNames.size() * FSpeeds.size()));
    QByteArray answer;
    if (RunPass(pNative, answer)) {
        TDialog::ShowInfo(FormatMessage(rstrDetectedNative, {FDetectedPortName, FDetectedSpeed}));
        return oFound;
    }
    if (RunPass(pDravel, answer)) {
        // Declining the switch still counts as found, and the port and speed stay available.
        if (!TDialog::Confirm(FormatMessage(rstrDetectedDravel, {FDetectedPortName}), true))
            return oFound;
        SwitchDravel(answer);
        return oRestart;
    }
    if (RunPass(pXML, answer)) {
        if (!TDialog::Confirm(FormatMessage(rstrDetectedXML, {FDetectedPortName}), true))
            return oFound;
        SwitchXML();
        return oRestart;
    }
    TDialog::ShowError(NotDetectedMessage());
    return oNotFound;
}

bool TFiscalPrinterDetector::RunPass(TPass Pass, QByteArray &Answer)
{
    // Indexed by TPass, so the order must follow that enum.
    static const QString *const Texts[] = {&rstrSearchingNativeAt, &rstrSearchingDravelAt,
                                           &rstrSearchingXMLAt};
    TCommunication *link = Communication();
    const int speedCount = int(FSpeeds.size());
    for (int p = 0; p < FPortNames.size(); ++p) {
        for (int s = 0; s < speedCount; ++s) {
            SetProgressMainText(FormatMessage(*Texts[Pass], {FPortNames[p], FSpeeds[s]}));
            SetProgressPosition(ProbePosition(p, s, speedCount));
            link->SetConfigString(ProbeConfigString(FPortNames[p], FSpeeds[s]));
            bool opened = false;
            try {
                opened = link->Open();
            } catch (const ECanNotOpenCOMPort &e) {
                Log(e.Message());
                // A port that cannot be opened is given up for the remaining speeds too, and the
                // bar jumps to the port's last position: with 5 speeds the first port ends at 5.
                // Other exceptions leave the search.
                SetProgressPosition(ProbePosition(p, speedCount - 1, speedCount));
                break;
            }
            // A plain false, unlike the exception, skips just this speed.
            if (!opened)
                continue;
            bool found = false;
            {
                // The inner scope closes the link before the next probe sets another
                // configuration, and also when a probe throws.
                TOpenLink open(link);
                link->Clear();
                switch (Pass) {
                case pNative:
                    found = ProbeNative();
                    break;
                case pDravel:
                    found = ProbeDravel(Answer);
                    break;
                case pXML:
                    found = ProbeXML();
                    break;
                }
            }
            if (found) {
                // Written on a hit alone, so a search that finds nothing leaves the earlier values
                // in place.
                FDetectedPortName = FPortNames[p];
                FDetectedSpeed = FSpeeds[s];
                return true;
            }
        }
    }
    return false;
}

bool TFiscalPrinterDetector::ReadByte(quint8 &Byte)
{
    QByteArray answer;
    if (!Communication()->Read(answer, 1))
        return false;
    Byte = quint8(answer[0]);
    return true;
}

bool TFiscalPrinterDetector::Expect(quint8 Wanted)
{
    quint8 byte = 0;
    return ReadByte(byte) && byte == Wanted;
}

bool TFiscalPrinterDetector::ProbeNative()
{
    Communication()->Write(QByteArray(1, DLE));
    quint8 byte = 0;
    return ReadByte(byte) && IsStatusAnswer(byte);
}

// The dialogue is ENQ/ACK, request/ACK, then EOT hands the line over: the device bids with ENQ,
// sends its record after our ACK, and both sides close with EOT. A wrong or absent byte at any
// step ends the probe with false.
bool TFiscalPrinterDetector::ProbeDravel(QByteArray &Answer)
{
    TCommunication *link = Communication();
    link->Write(QByteArray(1, ENQ));
    if (!Expect(ACK))
        return false;
    link->Write(DravelFrame(DravelRequestText('0')));
    if (!Expect(ACK))
        return false;
    link->Write(QByteArray(1, EOT));
    if (!Expect(ENQ))
        return false;
    link->Write(QByteArray(1, ACK));
    QByteArray frame, check;
    // The record ends at ETX or ETB, and the four check characters follow that terminator, hence
    // the second read.
    if (!link->Read(frame, QList<QByteArray>{QByteArray(1, ETX), QByteArray(1, ETB)}) ||
        !link->Read(check, 4))
        return false;
    link->Write(QByteArray(1, ACK));
    // Filled before the last step, so Answer is meaningful to the caller just when the probe
    // returns true.
    Answer = frame + check;
    if (!Expect(EOT))
        return false;
    link->Write(QByteArray(1, EOT));
    return true;
}

bool TFiscalPrinterDetector::ProbeXML()
{
    Communication()->Write(XMLStatusQuery);
    QByteArray answer;
    // Any answer counts; its online, paper and error attributes are not needed for the search.
    return Communication()->Read(answer, QList<QByteArray>{XMLEnd});
}

void TFiscalPrinterDetector::Settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(SwitchSettleTime));
}

void TFiscalPrinterDetector::SwitchDravel(const QByteArray &Answer)
{
    // Uses the record from the probe; without a pair to change, nothing is sent, and Search
    // restarts all the same.
    const QByteArray changed = DravelSwitchedToNative(Answer);
    if (changed.isEmpty())
        return;
    TCommunication *link = Communication();
    // RunPass has closed the link, so it is configured and opened again for the detected port and
    // speed.
    link->SetConfigString(ProbeConfigString(FDetectedPortName, FDetectedSpeed));
    if (!link->Open())
        return;
    TOpenLink open(link);
    link->Write(QByteArray(1, ENQ));
    if (!Expect(ACK))
        return;
    link->Write(DravelFrame(DravelRequestText('1')));
    if (!Expect(ACK))
        return;
    link->Write(changed);
    // Waits while the link is still open; TOpenLink closes it afterwards.
    Settle();
}

void TFiscalPrinterDetector::SwitchXML()
{
    TCommunication *link = Communication();
    link->SetConfigString(ProbeConfigString(FDetectedPortName, FDetectedSpeed));
    if (!link->Open())
        return;
    TOpenLink open(link);
    link->Clear();
    link->Write(XMLSwitchPacket);
    // No answer is read here; the restarted search shows whether the switch took effect.
    Settle();
}

} // namespace console
