/*
 * Translates between the forms a fiscal memory record kind takes: record number, enum type, bit in
 * a 64-bit set and file extension. RecordKinds is the source; the TFMInfo constructor turns its
 * rows into TFMRecordInfo objects, and the lookups scan those from the front. Bit and extension
 * are not stored but computed from position and number, so the row order decides the bits. The
 * mask methods join bits into sets, which GetIdentifiers turns back into record numbers, and the
 * file name tests go through the extension lookup.
 */
#include "FiscalMemory.Info.h"

#include <QDir>
#include <QFileInfo>

// Numbers 5, 6 and 13 to 15 have no text and no row below. Some kinds share a text (1, 8, 9 and 10
// all read the same), so a name cannot serve as a key.
QString rstrRecordType_0 = QStringLiteral("Nieznany typ rekordu");
QString rstrRecordType_1 = QStringLiteral("Raport dobowy");
QString rstrRecordType_2 = QStringLiteral("Zerowanie RAM (bez bazy PLU)");
QString rstrRecordType_3 = QStringLiteral("Zerowanie bazy PLU / Zerowanie bazy algorytmu weryfikującego");
QString rstrRecordType_4 = QStringLiteral("Zmiana stawek VAT");
QString rstrRecordType_7 = QStringLiteral("Zerowanie RAM");
QString rstrRecordType_8 = QStringLiteral("Raport dobowy");
QString rstrRecordType_9 = QStringLiteral("Raport dobowy");
QString rstrRecordType_10 = QStringLiteral("Raport dobowy");
QString rstrRecordType_11 = QStringLiteral("Ustawienie zmiany waluty");
QString rstrRecordType_12 = QStringLiteral("Zmiana waluty");
QString rstrRecordType_16 = QStringLiteral("Dane producenta");
QString rstrRecordType_17 =
    QStringLiteral("Rozpoczęcie trybu fiskalnego / Szkoleniowe rozpoczęcie trybu fiskalnego");
QString rstrRecordType_18 = QStringLiteral("Zakończenie trybu fiskalnego");
QString rstrRecordType_19 = QStringLiteral("Dane aplikacji");
QString rstrRecordType_20 = QStringLiteral("Paragon");
QString rstrRecordType_21 = QStringLiteral("Paragon anulowany");
QString rstrRecordType_22 = QStringLiteral("Faktura");
QString rstrRecordType_23 = QStringLiteral("Faktura anulowana");
QString rstrRecordType_24 = QStringLiteral("Tablica stawek ulg");
QString rstrRecordType_25 = QStringLiteral("Tablica grup ulg");
QString rstrRecordType_26 = QStringLiteral("Rozliczenie ulg");
QString rstrRecordType_27 = QStringLiteral("Zmiana daty i czasu");
QString rstrRecordType_28 = QStringLiteral("Konfiguracja połączenia z repozytorium");
QString rstrRecordType_29 = QStringLiteral("Interwencja serwisowa");
QString rstrRecordType_30 = QStringLiteral("Zmiana pamięci chronionej");
QString rstrRecordType_31 = QStringLiteral("Konfiguracja źródła aktualizacji programu");
QString rstrRecordType_32 = QStringLiteral("Certyfikat kasy");
QString rstrRecordType_33 = QStringLiteral("Błąd pamięci chronionej");
QString rstrRecordType_34 = QStringLiteral("Zanik zasilania");
QString rstrRecordType_35 = QStringLiteral("Blokada sprzedaży");
QString rstrRecordType_36 = QStringLiteral("Błąd aktualizacji programu");
QString rstrRecordType_37 = QStringLiteral("Uszkodzenie liczników wydruków");
QString rstrRecordType_38 = QStringLiteral("Dane programu pamięci fiskalnej");
QString rstrRecordType_39 = QStringLiteral("Zmiana aplikacji");
QString rstrRecordType_40 = QStringLiteral("Przegląd techniczny");
QString rstrRecordType_41 = QStringLiteral("Tryb online aktywny");
QString rstrRecordType_42 = QStringLiteral("Tryb online nieaktywny");
QString rstrRecordType_43 = QStringLiteral("Klucz publiczny kasy");
QString rstrRecordType_44 = QStringLiteral("Certyfikaty repozytorium");
QString rstrRecordType_45 = QStringLiteral("Odblokowanie sprzedaży");
QString rstrRecordType_46 = QStringLiteral("Adres punktu sprzedaży");
QString rstrRecordType_47 = QStringLiteral("Parametr ogólny");
QString rstrRecordType_48 = QStringLiteral("Nagłówek wydruków");
QString rstrRecordType_49 = QStringLiteral("Certyfikat SSL");
QString rstrRecordType_50 = QStringLiteral("Nagłówek wydruków");
QString rstrRecordType_51 = QStringLiteral("Certyfikat SSL");
QString rstrRecordType_52 = QStringLiteral("Certyfikaty repozytorium");
QString rstrRecordType_53 = QStringLiteral("Klucz publiczny kasy");
QString rstrRecordType_54 = QStringLiteral("Certyfikat kasy");
QString rstrRecordType_55 = QStringLiteral("Nagłówek wydruków");
QString rstrRecordType_56 = QStringLiteral("Dane taksometru");
QString rstrRecordType_57 = QStringLiteral("Dane aplikacji");
QString rstrRecordType_58 = QStringLiteral("Zmiana aplikacji");
QString rstrRecordType_59 = QStringLiteral("Tablica stawek ulg");

// RecordKinds does not point to these narrower names, so UpdateNames puts the combined text of
// kinds 3 and 17 back, and a narrower name must then be set again.
QString rstrRecordType_3_PLUDBReset = QStringLiteral("Zerowanie bazy PLU");
QString rstrRecordType_3_VerificationDBReset = QStringLiteral("Zerowanie bazy algorytmu weryfikującego");
QString rstrRecordType_17_FiscalModeBeg = QStringLiteral("Rozpoczęcie trybu fiskalnego");
QString rstrRecordType_17_TrainingFiscalModeBeg = QStringLiteral("Szkoleniowe rozpoczęcie trybu fiskalnego");

namespace {

// Name points to the global text instead of copying it, so UpdateNames reads whatever the text
// holds at that moment.
struct TRecordKindRow {
    int ID;
    QString *Name;
};

// Record number and name text of each kind; the position is both the index and the type's ordinal.
const TRecordKindRow RecordKinds[] = {
    {0, &rstrRecordType_0},   {1, &rstrRecordType_1},   {2, &rstrRecordType_2},   {3, &rstrRecordType_3},
    {4, &rstrRecordType_4},   {7, &rstrRecordType_7},   {8, &rstrRecordType_8},   {9, &rstrRecordType_9},
    {10, &rstrRecordType_10}, {11, &rstrRecordType_11}, {12, &rstrRecordType_12}, {16, &rstrRecordType_16},
    {17, &rstrRecordType_17}, {18, &rstrRecordType_18}, {19, &rstrRecordType_19}, {20, &rstrRecordType_20},
    {21, &rstrRecordType_21}, {22, &rstrRecordType_22}, {23, &rstrRecordType_23}, {24, &rstrRecordType_24},
    {25, &rstrRecordType_25}, {26, &rstrRecordType_26}, {27, &rstrRecordType_27}, {28, &rstrRecordType_28},
    {29, &rstrRecordType_29}, {30, &rstrRecordType_30}, {31, &rstrRecordType_31}, {32, &rstrRecordType_32},
    {33, &rstrRecordType_33}, {34, &rstrRecordType_34}, {35, &rstrRecordType_35}, {36, &rstrRecordType_36},
    {37, &rstrRecordType_37}, {38, &rstrRecordType_38}, {39, &rstrRecordType_39}, {40, &rstrRecordType_40},
    {41, &rstrRecordType_41}, {42, &rstrRecordType_42}, {43, &rstrRecordType_43}, {44, &rstrRecordType_44},
    {45, &rstrRecordType_45}, {46, &rstrRecordType_46}, {47, &rstrRecordType_47}, {48, &rstrRecordType_48},
    {49, &rstrRecordType_49}, {50, &rstrRecordType_50}, {51, &rstrRecordType_51}, {52, &rstrRecordType_52},
    {53, &rstrRecordType_53}, {54, &rstrRecordType_54}, {55, &rstrRecordType_55}, {56, &rstrRecordType_56},
    {57, &rstrRecordType_57}, {58, &rstrRecordType_58}, {59, &rstrRecordType_59},
};

// The last type has ordinal 54, so 55 rows are required. Only the count is checked: two swapped
// rows would still compile and give both kinds the wrong type.
static_assert(std::size(RecordKinds) == std::size_t(TFMRecordType::ReductionRateItems59) + 1);

// Extension of a file name from its last "." on, dot included; empty when the name has none.
QString FileExtOf(const QString &FileName)
{
    // The folder part goes first, so a dot in a folder name is not taken for an extension:
    // "a.b/readme" gives an empty result, "x.tar.020" gives ".020".
    const QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

TFMRecordInfo::TFMRecordInfo(int AIndex, int AID, const QString &AName, TFMRecordType AType)
    : FIndex(AIndex), FID(AID), FName(AName), FType(AType)
{
    // The index becomes a shift count in GetInt64Type, where 64 or more would be undefined. The
    // check disappears in builds without assertions.
    Q_ASSERT_X(AIndex >= 0 && AIndex < 64, "TFMRecordInfo", "a record kind's index must fit in 64 bits");
}

qint64 TFMRecordInfo::GetInt64Type() const
{
    // Position 0 gets no bit, so the unknown kind can never be part of a set. The shift is done
    // unsigned because bit 63 would not fit a signed value. Record number 20 stands at position 15
    // and gives 32768.
    return FIndex == 0 ? 0 : qint64(quint64(1) << FIndex);
}

QString TFMRecordInfo::GetFileExt() const
{
    return QStringLiteral(".%1").arg(FID, 3, 10, QLatin1Char('0'));
}

TFMInfo::TFMInfo()
{
    FItems.reserve(std::size(RecordKinds));
    // The type is cast from the position, not from the record number: row 5 holds number 7 and
    // becomes Reset. Rows and enum members must therefore stay in the same order.
    for (std::size_t i = 0; i < std::size(RecordKinds); ++i)
        FItems.push_back(std::make_unique<TFMRecordInfo>(int(i), RecordKinds[i].ID, *RecordKinds[i].Name,
                                                         TFMRecordType(i)));
}

// Overwrites any name given through SetName since the last call. The objects stay the same, so
// pointers handed out earlier remain valid.
void TFMInfo::UpdateNames()
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->SetName(*RecordKinds[i].Name);
}

// Searches by record number, which differs from the position after the first gap: 7 is found at
// position 5, while 5 gives nullptr. The table keeps ownership of the result.
TFMRecordInfo *TFMInfo::GetByID(qint32 AID) const
{
    for (const auto &item : FItems)
        if (item->ID() == AID)
            return item.get();
    return nullptr;
}

TFMRecordInfo *TFMInfo::GetByType(TFMRecordType AType) const
{
    for (const auto &item : FItems)
        if (item->RecordType() == AType)
            return item.get();
    return nullptr;
}

// Compares for equality, so only a single kind's bit matches; a set of two kinds gives nullptr.
// Zero finds the entry at position 0, and 1 finds nothing.
TFMRecordInfo *TFMInfo::GetByInt64Type(qint64 AType) const
{
    for (const auto &item : FItems)
        if (item->Int64Type() == AType)
            return item.get();
    return nullptr;
}

// The text must match in full, with dot and leading zeros: ".020" is found, "020" and ".20" are
// not.
TFMRecordInfo *TFMInfo::GetByFileExt(const QString &AFileExt) const
{
    for (const auto &item : FItems)
        if (item->FileExt() == AFileExt)
            return item.get();
    return nullptr;
}

// Unknown is the answer both for number 0 and for a number without a row; GetByID tells the two
// apart.
TFMRecordType TFMInfo::GetTypeByID(qint32 AID) const
{
    const TFMRecordInfo *item = GetByID(AID);
    return item ? item->RecordType() : TFMRecordType::Unknown;
}

TFMRecordType TFMInfo::Int64TypeToType(qint64 AType) const
{
    const TFMRecordInfo *item = GetByInt64Type(AType);
    return item ? item->RecordType() : TFMRecordType::Unknown;
}

qint64 TFMInfo::TypeToInt64Type(TFMRecordType AType) const
{
    const TFMRecordInfo *item = GetByType(AType);
    return item ? item->Int64Type() : 0;
}

// The result 0 can mean ".000" as well as an extension that matches nothing.
qint64 TFMInfo::GetInt64TypeByFileExt(const QString &AFileExt) const
{
    const TFMRecordInfo *item = GetByFileExt(AFileExt);
    return item ? item->Int64Type() : 0;
}

TFMRecordType TFMInfo::GetTypeByFileName(const QString &FileName) const
{
    const TFMRecordInfo *item = GetByFileExt(FileExtOf(FileName));
    return item ? item->RecordType() : TFMRecordType::Unknown;
}

// Bits that belong to no kind are ignored. The set 0x78000 has bits 15 to 18 and gives 20, 21, 22,
// 23; an empty set gives an empty list.
std::vector<qint32> TFMInfo::GetIdentifiers(qint64 RecordTypes) const
{
    std::vector<qint32> result;
    for (std::size_t i = 1; i < FItems.size(); ++i)
        if ((FItems[i]->Int64Type() & RecordTypes) != 0)
            result.push_back(FItems[i]->ID());
    return result;
}

qint64 TFMInfo::GetInt64MaskForAll() const
{
    qint64 mask = 0;
    // Sets bits 1 to 54 with the present table; a new row joins without a change here.
    for (std::size_t i = 1; i < FItems.size(); ++i)
        mask |= FItems[i]->Int64Type();
    return mask;
}

qint64 TFMInfo::GetInt64MaskForAllExceptDailyReports() const
{
    qint64 mask = 0;
    for (std::size_t i = 1; i < FItems.size(); ++i) {
        switch (FItems[i]->RecordType()) {
        case TFMRecordType::DailyReport01:
        case TFMRecordType::DailyReport08:
        case TFMRecordType::DailyReport09:
        case TFMRecordType::DailyReport10:
            break;
        // A new kind lands here unless it gets a case above, and so also stays out of
        // GetInt64MaskForDailyReports.
        default:
            mask |= FItems[i]->Int64Type();
        }
    }
    return mask;
}

qint64 TFMInfo::GetInt64MaskForDailyReports() const
{
    // Being a complement, the value is negative and also has bit 0 and bits 55 to 63 set, which no
    // kind uses. GetIdentifiers passes over those and returns 1, 8, 9 and 10.
    return ~GetInt64MaskForAllExceptDailyReports();
}

qint64 TFMInfo::GetInt64MaskForSaleRecords() const
{
    qint64 mask = 0;
    for (std::size_t i = 1; i < FItems.size(); ++i) {
        switch (FItems[i]->RecordType()) {
        case TFMRecordType::Receipt:
        case TFMRecordType::CancelledReceipt:
        case TFMRecordType::Invoice:
        case TFMRecordType::CancelledInvoice:
            mask |= FItems[i]->Int64Type();
            break;
        default:
            break;
        }
    }
    return mask;
}

// Number 0 counts as a record file too, so "x.000" passes, while "x.005" fails because the table
// has no number 5.
bool TFMInfo::HasFMRecordFileExtension(const QString &FileName) const
{
    return GetByFileExt(FileExtOf(FileName).toUpper()) != nullptr;
}

bool TFMInfo::IsFiscalMemoryDirectory(const QString &Directory) const
{
    // Ordinary files only: no folders, no hidden or system entries.
    const QStringList files = QDir(Directory).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // A missing folder also yields an empty list. Without this test the loop below would have
    // nothing to reject and the result would be true.
    if (files.isEmpty())
        return false;
    for (const QString &file : files)
        if (!HasFMRecordFileExtension(file))
            return false;
    return true;
}

namespace {
// Must stay below the name texts: globals in one source file are initialised from top to bottom,
// and the constructor copies those texts.
std::unique_ptr<TFMInfo> FMInfoInstance = std::make_unique<TFMInfo>();
}

// Does not own the table. Another source file's global initialiser may run before this one and
// would then still find a null pointer.
TFMInfo *FMInfo = FMInfoInstance.get();
