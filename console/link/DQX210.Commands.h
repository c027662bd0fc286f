#pragma once

// The ready-made device commands of the link: each builds one packet text from plain values, so the layouts
// are checked without a port; TQX210 sends them (DQX210.h).

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QStringList>
#include <QTime>

namespace qx210cmd {

// What every packet builder needs of the link's settings.
struct TPacketContext {
    int CharacterSet = 0;
    QByteArray IgnoredParameter, CashDeskName, CashierName;

    QByteArray E(const QByteArray &Text) const;
    // The cash-desk and cashier lines when either name is set.
    QByteArray OptionalLines() const;
    bool HasOptionalNames() const { return !CashDeskName.isEmpty() || !CashierName.isEmpty(); }
    // The first K lines of the list, each encoded and followed by CR.
    QByteArray Lines(const QStringList *List, int Limit) const;
};

// Decimal number text for a packet.
QByteArray D(const QByteArray &Text);
int DiscountKind(const QByteArray &Text);
QByteArray DiscountValue(const QByteArray &Text);
QByteArray BoolDigit(bool Flag);
QByteArray TextToHex(const QByteArray &Text);

QByteArray DrawerCommand(const TPacketContext &C, int Number, const QByteArray &Text);
// Kind 6, 7, 10 or 11 of the deposit packets.
QByteArray DepositPacket(const TPacketContext &C, int Kind, const QByteArray &Amount,
                         const QByteArray &Number, const QByteArray &Quantity);
QByteArray TransactionCancel(const TPacketContext &C, int Number, const QByteArray &Text);
QByteArray CashOut(const TPacketContext &C, const QByteArray &Amount, const QByteArray &Amount2,
                   const QByteArray &Text);
QByteArray DailyReport(const TPacketContext &C, const QByteArray &P1, const QByteArray &P2,
                       const QByteArray &P3);
QByteArray DatabaseCheck(const TPacketContext &C, int Kind, const QByteArray &Name, const QByteArray &Rate);
QByteArray TunnelData(int Channel, const QByteArray &HexData);
QByteArray TunnelClose(int Channel, int Link);
QByteArray TunnelOpen(int Channel, int Link);
QByteArray TunnelQuery(int Channel, int Handle);

QByteArray ReceiptBegin(const TPacketContext &C, int LineCount, const QStringList *HeaderLines, bool Flag,
                        bool Macedonian, int ExtraNumber, const QByteArray &ExtraLine);
QByteArray PharmacyReceiptBegin(const TPacketContext &C, int LineCount, const QStringList *Lines);

struct TReceiptLine {
    QByteArray LineNumber, Name, Quantity, Rate, Price, Gross, Discount, DiscountNumber, DiscountText, Code,
        ItemDescription, Flag5;
};
QByteArray ReceiptLine(const TPacketContext &C, const TReceiptLine &L);

struct TPharmacyLine {
    QByteArray LineNumber, Name, Quantity, Rate, Price, Gross, Prescription, Payment, Description, Extra;
};
QByteArray PharmacyReceiptLine(const TPacketContext &C, const TPharmacyLine &L);

struct TTransactionEnd {
    QByteArray Code, Discount, Amount2, Amount1;
    const QStringList *Lines = nullptr;
    int N4 = 0, N5 = 0;
    unsigned char N6 = 0;
    bool Long = false;
    QByteArray Amount4;
};
QByteArray TransactionEnd(const TPacketContext &C, const TTransactionEnd &T);
// "$x": the fields by their place in the packet (N1 is LineLimit, or the line count for -1).
struct TTransactionEnd2 {
    QByteArray T1, T2, T3, T4;
    QByteArray A1, A2, A3, A4, A5, A6, A7, A8, A9, A10;
    int N2 = 0, N4 = 0;
    unsigned char N3 = 0, N5 = 0, N6 = 0, N7 = 0, N8 = 0, N9 = 0, N10 = 0, N11 = 0;
    const QStringList *Lines = nullptr;
    int LineLimit = -1;
    bool OptionsOn = false;
    QByteArray X1, X2, X3;
};
QByteArray TransactionEnd2(const TPacketContext &C, const TTransactionEnd2 &T);

// "$y": payments, two amount lists with two name lists each, the optional text.
struct TTransactionEnd3 {
    QByteArray T1, T2, T3, A1, A2, A3, A4, A5;
    unsigned char N3 = 0, N10 = 0, N11 = 0, OptFlag = 0;
    int N2 = 0, N5 = 0;
    const QStringList *PayAmounts = nullptr, *PayIds = nullptr, *PayNames = nullptr;
    const QStringList *ListAAmounts = nullptr, *ListANames1 = nullptr, *ListANames2 = nullptr;
    const QStringList *ListBAmounts = nullptr, *ListBNames1 = nullptr, *ListBNames2 = nullptr;
    QByteArray OptText;
    const QStringList *Lines = nullptr;
};
QByteArray TransactionEnd3(const TPacketContext &C, const TTransactionEnd3 &T);

QByteArray PharmacyTransactionEnd(const TPacketContext &C, const QByteArray &Code, const QByteArray &Amount2,
                                  const QByteArray &Amount1, const QByteArray &Amount3,
                                  const QStringList *Lines);

QByteArray ClipProcess(int P2, bool Flag, int P1, int P3, int P4, int P5, int P6, double P7, double P8,
                       double P9, double P10, int P11, int P13, int P12);
// Width, height and the columns of the picture as hexadecimal digits.
QByteArray ClipPictureData(const QImage &Bitmap);
// The pieces of at most 256 characters, each a whole packet.
QByteArrayList ClipPicturePieces(int Process, const QByteArray &Data);
QByteArray PlayListItem(bool Flag, int Index, int P2, const QDate &Date1, const QTime &Time1,
                        const QDate &Date2, const QTime &Time2, int P3, int P4);
QByteArray PlayList(bool Flag, int P1, const QDate &Date1, const QTime &Time1, const QDate &Date2,
                    const QTime &Time2, int P2, int P3, int P4);

// "#C" answer to "yyyy-MM-dd hh:mm"; raises EConvertError for a field that is no integer.
QString DateTimeAnswerText(const QByteArray &Answer);
// The delimited-text rule of a list: CR, and blanks and control bytes outside double quotes, end an item.
QStringList DelimitedItems(const QByteArray &Text);

} // namespace qx210cmd
