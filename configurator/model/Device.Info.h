/*
 * Keeps what a fiscal device has reported about itself and turns it into display text, an INI
 * section or a binary stream. The scoped enumerations and a one-byte set type the coded answers,
 * and one TDeviceInfo object gathers them next to plain strings, numbers and dates. Callers fill
 * the object through its setters or a load, then read it, dump it or save it; the dump and both
 * saved forms walk the fields through the same ForEachField. The configuration string stands
 * apart: it selects the storage folder and survives Reset and Assign. Set it and the unique number
 * before asking for a storage path, because both go into it.
 */
#pragma once

#include "Common.Exception.h"
#include "FiscalMemory.Info.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>

// A forward declaration is enough because this header only passes QIODevice by reference. Code
// that calls the stream overloads with a concrete device has to include that device's own header.
class QIODevice;

// Text of every field the device has not reported: three NO-BREAK SPACEs, neither blanks nor empty.
inline const QString DEVICE_INFO_DEFAULT_STRING = QString(3, QChar(0x00A0));

// Name of the device-information file inside a folder.
inline const QString DEVICE_INFO_FILE = QStringLiteral("Device.Info");

// Words in a device name that mark a fiscal printer.
inline const QStringList FiscalPrinterNames = {QStringLiteral("EIDER"), QStringLiteral("DUNLIN"),
                                               QStringLiteral("CURLEW"), QStringLiteral("VIREO"),
                                               QStringLiteral("SKUA")};

// The unknown member has ordinal 0, so a value-initialised variable of this type reads as unknown.
// That does not hold for every enumeration below: some put their unknown member last.
enum class TRodzajProtokolu : quint8 {
    ProtokolNieznany,
    ProtokolQLM,
    ProtokolQLMZGODNY,
    ProtokolECR,
    ProtokolTAXI,
    ProtokolXML,
    ProtokolQUELAPI,
};

// TypNieznany is more than a placeholder: it is the state in which IsFiscalPrinter falls back on
// the device name.
enum class TTypUrzadzenia : quint8 {
    TypNieznany,
    TypDrukarka,
    TypKasaSprzetowa,
    TypKasaWirtualna,
    TypKasaZFakturami,
    TypKasaTaxi,
};

enum class TTrybDzialania : quint8 { TrybNieznany, TrybNiefiskalny, TrybFiskalny, TrybFiskalnyZamkniety };

// A single choice, unlike TFunkcjeUrzadzenia below, whose members are combined in a set. The two
// lists run in parallel, but as scoped enumerations they do not convert into each other.
enum class TOpcjeProducenta : quint8 { OpcjeNieznane, OpcjeStandard, OpcjeApteczne, OpcjeBiletowe };

// The ordinals double as bit positions in TDostepneFunkcjeUrzadzenia. Reordering members changes
// the meaning of any byte obtained from Bits(), and a member with ordinal 8 or higher would not
// fit into that byte.
enum class TFunkcjeUrzadzenia : quint8 { FunkcjeNieznane, FunkcjeStandard, FunkcjeApteczne, FunkcjeBiletowe };

enum class TRodzajCzcionki : quint8 { CzcionkaNieznana, CzcionkaNormalna, CzcionkaPowiekszona };

// BrakInformacji (0) and BrakObcinacza (3) are separate answers with separate display texts, so a
// test for one does not cover the other.
enum class TTrybPracyObcinacza : quint8 { BrakInformacji, Wylaczony, Wlaczony, BrakObcinacza };

enum class TIloscPapieru : quint8 {
    NieznanaIloscPapieru,
    PonizejPoziomuKrytycznego,
    PowyzejPoziomuKrytycznego,
    // This enumerator is spelled with the letter ł, so the source has to be read in an encoding
    // that preserves it. The matching text variable, rstrFunkcjonalnoscNieObslugiwana, uses a
    // plain l.
    FunkcjonalnoscNieObsługiwana,
};

enum class TMechanizmDrukujacy : quint8 { MechanizmNieznany, MechanizmDwucalowy, MechanizmTrzycalowy };

// The unknown member comes last here (ordinal 7) and Ogolne is 0. Zeroed storage therefore reads
// as a real answer, and the unknown state has to be assigned explicitly.
enum class TPrzeznaczenie : quint8 {
    Ogolne,
    Taksowkowe,
    Apteczne,
    Biletowe,
    Gastronomiczne,
    DoAutomatow,
    Wolnoclowe,
    Nieznane,
};

// Zero means Globalny, not unknown; NieznanyTypNumeracji is 2.
enum class TTypNumeracji : quint8 { Globalny, Dobowy, NieznanyTypNumeracji };

// Inny (4) is a known answer with its own display text, while NieznanyTypWlasnosci (5) stands for
// no answer. Zero is Wlasna.
enum class TTypWlasnosci : quint8 { Wlasna, Dzierzawiona, Leasing, Wynajem, Inny, NieznanyTypWlasnosci };

// Zero means PracaNaAkumulatorze, so an unreported supply mode must be stored as
// NieznanyTrybZasilania (2).
enum class TTrybZasilania : quint8 { PracaNaAkumulatorze, PracaNaZasilaczu, NieznanyTrybZasilania };

// Here too the unknown member is last (6), and a zeroed value would read as Rozladowany.
enum class TStanAkumulatora : quint8 {
    Rozladowany,
    NiskiPoziomNaladowania,
    Naladowany,
    Ladowanie,
    NapieciePozaZakresem,
    Uszkodzony,
    NieznanyStanAkumulatora,
};

// A separate type from TStanAkumulatora, with different ordinals: 2 is StanBateriiDobry here but
// Naladowany there. Do not carry raw numbers from one to the other. Unknown is 3.
enum class TStanBaterii : quint8 { Rozladowana, DoNaladowania, StanBateriiDobry, NieznanyStanBaterii };

// Unknown is back at ordinal 0. QuelApiNieobslugiwany and QuelApiNieaktywny are distinct, so "not
// QuelApiAktywny" covers three different states.
enum class TStanUslugiQuelApi : quint8 {
    NieznanyStanQuelApi,
    QuelApiNieobslugiwany,
    QuelApiNieaktywny,
    QuelApiAktywny,
};

enum class TProtokolQuelApi : quint8 { NieznanyProtokolQuelApi, ProtokolQuelApiHTTP, ProtokolQuelApiHTTPS };

enum class TMonitorQuelApi : quint8 {
    NieznanyStanMonitoraQuelApi,
    MonitorQuelApiWylaczony,
    MonitorQuelApiWlaczony,
};

// Set of device functions held in one byte, bit n for the member of ordinal n.
class TDostepneFunkcjeUrzadzenia {
public:
    // Starts as the empty set through the initialiser of FBits.
    constexpr TDostepneFunkcjeUrzadzenia() = default;
    // Lets a set be written as a braced list. Each member is OR-ed in, so order and duplicates do
    // not matter: {FunkcjeStandard, FunkcjeBiletowe} sets bits 1 and 3 and gives 0x02 | 0x08 =
    // 0x0A.
    constexpr TDostepneFunkcjeUrzadzenia(std::initializer_list<TFunkcjeUrzadzenia> Members)
    {
        for (TFunkcjeUrzadzenia m : Members)
            Include(m);
    }
    static constexpr TDostepneFunkcjeUrzadzenia FromBits(quint8 Bits)
    {
        // The byte is taken over unmasked. Bits 4 to 7, which match no member of
        // TFunkcjeUrzadzenia, are kept, returned by Bits() and counted by IsEmpty() and
        // operator==.
        TDostepneFunkcjeUrzadzenia s;
        s.FBits = Bits;
        return s;
    }

    constexpr quint8 Bits() const { return FBits; }
    // Empty means that no bit is set at all. A set holding just FunkcjeNieznane has the value 1
    // and is not empty.
    constexpr bool IsEmpty() const { return FBits == 0; }
    // Shifts the member's bit down to position 0 and masks off the rest: with 0x0A and
    // FunkcjeBiletowe (3), 0x0A >> 3 is 1, so the result is true.
    constexpr bool Contains(TFunkcjeUrzadzenia m) const { return (FBits >> quint8(m)) & 1u; }
    // The shift is done in unsigned int and the result narrowed back to a byte, which loses
    // nothing while ordinals stay below 8. Including a member twice changes nothing.
    constexpr void Include(TFunkcjeUrzadzenia m) { FBits = quint8(FBits | (1u << quint8(m))); }
    // Clears one bit and leaves the others: removing FunkcjeStandard (bit 1) from 0x0A gives 0x08.
    // Excluding an absent member has no effect.
    constexpr void Exclude(TFunkcjeUrzadzenia m) { FBits = quint8(FBits & ~(1u << quint8(m))); }
    constexpr bool operator==(const TDostepneFunkcjeUrzadzenia &) const = default;

private:
    quint8 FBits = 0;
};

// Display texts of the enumerations (the translator rewrites them).
extern QString rstrProtokolNieznany, rstrProtokolQLM, rstrProtokolQLMZGODNY, rstrProtokolECR,
    rstrProtokolTAXI, rstrProtokolXML, rstrProtokolQUELAPI;
// TypNieznany has no text in this list, so code that displays a device kind has to treat the
// unknown case separately. The same goes for several lists below.
extern QString rstrTypDrukarka, rstrTypKasaSprzetowa, rstrTypKasaWirtualna, rstrTypKasaZFakturami,
    rstrTypKasaTaxi;
extern QString rstrTrybNiefiskalny, rstrTrybFiskalny, rstrTrybFiskalnyZamkniety;
extern QString rstrOpcjeNieznane, rstrOpcjeStandard, rstrOpcjeApteczne, rstrOpcjeBiletowe;
extern QString rstrFunkcjeStandard, rstrFunkcjeApteczne, rstrFunkcjeBiletowe;
extern QString rstrCzcionkaNieznana, rstrCzcionkaNormalna, rstrCzcionkaPowiekszona;
extern QString rstrBrakInformacji, rstrWylaczony, rstrWlaczony, rstrBrakObcinacza;
extern QString rstrNieznanaIloscPapieru, rstrPonizejPoziomuKrytycznego, rstrPowyzejPoziomuKrytycznego,
    rstrFunkcjonalnoscNieObslugiwana;
extern QString rstrMechanizmDwucalowy, rstrMechanizmTrzycalowy;
extern QString rstrOgolne, rstrTaksowkowe, rstrApteczne, rstrBiletowe, rstrGastronomiczne, rstrDoAutomatow,
    rstrWolnoclowe, rstrNieznane;
extern QString rstrGlobalny, rstrDobowy;
extern QString rstrWlasna, rstrDzierzawiona, rstrLeasing, rstrWynajem, rstrInny;
extern QString rstrPracaNaAkumulatorze, rstrPracaNaZasilaczu;
extern QString rstrRozladowany, rstrNiskiPoziomNaladowania, rstrNaladowany, rstrLadowanie,
    rstrNapieciePozaZakresem, rstrUszkodzony;
extern QString rstrRozladowana, rstrDoNaladowania, rstrStanBateriiDobry;
// Three texts for four states: QuelApiNieobslugiwany has no variable of its own in this list.
extern QString rstrNieznanyStanQuelApi, rstrQuelApiNieaktywny, rstrQuelApiAktywny;
extern QString rstrNieznanyProtokolQuelApi, rstrProtokolQuelApiHTTP, rstrProtokolQuelApiHTTPS;
extern QString rstrNieznanyStanMonitoraQuelApi, rstrMonitorQuelApiWylaczony, rstrMonitorQuelApiWlaczony;
// Tax-rate texts.
extern QString rstrStawkaBrak, rstrStawkaZw, rstrStawkaNiezdefiniowana, rstrStawkaNieuzywana,
    rstrStawkaZwolniona;
// Failure texts.
extern QString rstrStawkaOutOfRange, rstrDeviceInfoObjectNotAssigned, rstrDeviceInfoStreamWriteError,
    rstrDeviceInfoStreamReadError;

// Raised by the accessors that take a tax-rate letter when the letter is outside "A" to "G".
HALVOR_DECLARE_EXCEPTION(EStawkaOutOfRange, Exception);
HALVOR_DECLARE_EXCEPTION(EDeviceInfoObjectNotAssigned, Exception);
// Write and read failures have separate types, so a caller can tell a stream that refused data
// from one that ended too early.
HALVOR_DECLARE_EXCEPTION(EDeviceInfoStreamWriteError, Exception);
HALVOR_DECLARE_EXCEPTION(EDeviceInfoStreamReadError, Exception);

QString TypUrzadzeniaToStr(TTypUrzadzenia Value);
QString TrybDzialaniaToStr(TTrybDzialania Value);
QString OpcjeProducentaToStr(TOpcjeProducenta Value);
// Takes the whole set, not one member. A single function has to be passed in braces, as in
// {TFunkcjeUrzadzenia::FunkcjeStandard}, because a bare enumerator does not convert to the set.
QString FunkcjeUrzadzeniaToStr(TDostepneFunkcjeUrzadzenia Value);
QString RodzajCzcionkiToStr(TRodzajCzcionki Value);
QString TrybPracyObcinaczaToStr(TTrybPracyObcinacza Value);
QString IloscPapieruToStr(TIloscPapieru Value);
QString MechanizmDrukujacyToStr(TMechanizmDrukujacy Value);
QString PrzeznaczenieToStr(TPrzeznaczenie Value);
QString TypWlasnosciToStr(TTypWlasnosci Value);
// A tax rate in hundredths of a percent as the text dump shows it ("23,00%", "Zwolniona", ...).
QString StawkaToStr(qint32 Value);

// A plain public property: getter of the property's name, setter Set + name, backed by field F + name.
#define HALVOR_DEVICE_INFO_PROPERTY(Type, Name)                                                              \
public:                                                                                                      \
    Type Name() const                                                                                        \
    {                                                                                                        \
        return F##Name;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type Value)                                                                               \
    {                                                                                                        \
        F##Name = Value;                                                                                     \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type F##Name

// Everything the configurator learns about the connected device. A date-time the device has not reported is
// null; integers are -1 when unknown.
class TDeviceInfo {
public:
    // ConfigString is the link configuration string of the program's link; it names the storage folder.
    explicit TDeviceInfo(const QString &ConfigString = QString());

    // Returns a reference into this object, unlike the macro-made getters, which return by value.
    // Copy the string if it must outlive the object or a later SetConfigString.
    const QString &ConfigString() const { return FConfigString; }
    // Only stores the string. Folders already on disk are left alone, while paths requested
    // afterwards follow the new value.
    void SetConfigString(const QString &Value) { FConfigString = Value; }

    // Gives every field but the configuration string its unknown value.
    void Reset();
    // Copies every field but the configuration string.
    void Assign(const TDeviceInfo &Source);

    // This property and TrybDzialania are written by hand: their getters are inline like the
    // macro's, but their setters are defined out of line.
    TRodzajProtokolu RodzajProtokolu() const { return FRodzajProtokolu; }
    void SetRodzajProtokolu(TRodzajProtokolu Value);
    QString GetRodzajProtokoluToString() const;
    // A short name for the Get form with the same result, matching the style of the macro-made
    // getters. Change the behaviour in the Get method and both follow.
    QString RodzajProtokoluToString() const { return GetRodzajProtokoluToString(); }

    TTrybDzialania TrybDzialania() const { return FTrybDzialania; }
    void SetTrybDzialania(TTrybDzialania Value);

    // Per-letter values, Stawka "A" to "G"; any other letter raises EStawkaOutOfRange.
    qint32 GetStawkaPTU(QChar Stawka) const;
    // Rates are in hundredths of a percent, so 23% is passed as 2300. Zero is a genuine rate and
    // must not be used for "not reported", which is -1.
    void SetStawkaPTU(QChar Stawka, qint32 Value);
    qint32 StawkaPTU(QChar Stawka) const { return GetStawkaPTU(Stawka); }
    QString GetStawkaPTUToString(QChar Stawka) const;
    QString StawkaPTUToString(QChar Stawka) const { return GetStawkaPTUToString(Stawka); }
    qint64 GetTotalizer(QChar Stawka) const;
    // Uses the same letters as the rates but 64-bit values, so do not pass totals through a qint32
    // on the way.
    void SetTotalizer(QChar Stawka, qint64 Value);
    qint64 Totalizer(QChar Stawka) const { return GetTotalizer(Stawka); }

    QString GetTypNumeracjiToString() const;
    QString TypNumeracjiToString() const { return GetTypNumeracjiToString(); }
    QString GetTrybZasilaniaToString() const;
    QString TrybZasilaniaToString() const { return GetTrybZasilaniaToString(); }
    // This method and the next four have no short alias without Get, unlike the two pairs above.
    QString GetStanAkumulatoraToString() const;
    QString GetStanBateriiToString() const;
    QString GetStanUslugiQuelApiToString() const;
    QString GetProtokolQuelApiToString() const;
    QString GetMonitorQuelApiToString() const;

    // Whether the device is a fiscal printer; settles an unknown device kind from its name.
    bool IsFiscalPrinter();
    // Looks only at the stored kind and changes nothing. While the kind is TypNieznany the answer
    // is false, whereas IsFiscalPrinter may first settle the kind and is therefore not const.
    bool IsVirtualECR() const { return FTypUrzadzenia == TTypUrzadzenia::TypKasaWirtualna; }
    TFiscalMemoryType GetFiscalMemoryType();

    // Per-device storage folders, each ending in a separator: the link's storage folder, then the device's
    // unique number made into a harmless folder name. With CreateIt the folder and its missing parents are
    // created.
    QString GetDeviceStorageFolder(bool CreateIt) const;
    // The const on these folder methods covers the object, not the disk: with CreateIt true they
    // create directories. Pass false when only the path is wanted.
    QString GetFiscalMemoryStorageFolder(bool CreateIt) const;
    QString GetFiscalMemoryBinaryDumpFolder(bool CreateIt) const;
    QString GetDeviceCertificatesFolder(bool CreateIt) const;
    QString GetDeviceCertificatesSubFolder(bool CreateIt) const;
    QString GetProtectedMemoryStorageFolder(bool CreateIt) const;
    QString GetProtectedMemoryCertificatesFolder(bool CreateIt) const;
    QString GetPrintoutGraphicsFolder(bool CreateIt) const;
    // The device folder (created), the unique number and ".FM" or ".PM".
    QString GetFMStorageFileName() const;
    // There is no CreateIt choice here: asking for the name already creates the device folder,
    // even if no file is written afterwards.
    QString GetPMStorageFileName() const;
    static QString GetFiscalMemoryStorageName() { return QStringLiteral("FMData"); }
    static QString GetFiscalMemoryBinaryDumpStorageName() { return QStringLiteral("Bin"); }
    static QString GetDeviceCertificatesStorageName() { return QStringLiteral("Certificates"); }
    static QString GetDeviceCertificatesSubStorageName() { return QStringLiteral("OtherCertificates"); }
    static QString GetProtectedMemoryStorageName() { return QStringLiteral("PMData"); }
    // The same text as GetDeviceCertificatesStorageName, so the two certificate folders stay
    // distinct only as long as they lie under different parents.
    static QString GetProtectedMemoryCertificatesStorageName() { return QStringLiteral("Certificates"); }
    static QString GetPrintoutGraphicsStorageName() { return QStringLiteral("PGData"); }

    // One line "Label: value" per field, joined by CR LF (no line end after the last).
    QString GetAsString() const;
    QString AsString() const { return GetAsString(); }

    // The INI form: section "DeviceInfo" of the file DEVICE_INFO_FILE in Directory. Reading keeps the fields
    // whose keys are missing.
    void SaveTo(const QString &Directory) const;
    // Because missing keys leave fields untouched, loading into a used object mixes old and new
    // values. Call Reset first if the result should reflect the file alone.
    void LoadFrom(const QString &Directory);

    // The binary form, written at and read from the stream's current position. A failed write raises
    // EDeviceInfoStreamWriteError, a short read EDeviceInfoStreamReadError (the fields read so far stay).
    void SaveTo(QIODevice &Stream) const { SaveToStream(Stream); }
    // A short read leaves the object partly updated. To keep the old values on failure, load into
    // a second TDeviceInfo and Assign it once the load has succeeded; Assign leaves the target's
    // configuration string in place.
    void LoadFrom(QIODevice &Stream) { LoadFromStream(Stream); }

private:
    // The unique number as one path component: no separators, no control characters, never "." or "..".
    QString SafeUniqueNumber() const;

    // Takes a full file name, while the public SaveTo takes a directory. Both are QString, so the
    // compiler will not catch a mix-up.
    void SaveToFile(const QString &FileName) const;
    void LoadFromFile(const QString &FileName);
    void SaveToStream(QIODevice &Stream) const;
    // Has to consume fields in exactly the order SaveToStream wrote them. Both rely on
    // ForEachField for that, so a change to its order also changes the binary form.
    void LoadFromStream(QIODevice &Stream);
    // Hands every stored field but the configuration string to Visit, in the one order the text dump, the
    // INI section and the binary form share. Self is TDeviceInfo or const TDeviceInfo.
    template <typename Self, typename Visitor> static void ForEachField(Self &Info, Visitor &&Visit);

    // Kept out of ForEachField, Reset and Assign, so it does not travel with the device data.
    QString FConfigString;
    // The enumeration and integer fields have no initialiser in the class and would be
    // indeterminate until assigned. A new field therefore needs its unknown value in Reset, as
    // well as a place in Assign and ForEachField.
    TRodzajProtokolu FRodzajProtokolu;

    // Each use of the macro produces a public getter and setter and a private field, here
    // TypUrzadzenia(), SetTypUrzadzenia() and FTypUrzadzenia. It opens with "public:" and ends
    // after "private:", so whatever follows a use is private unless it says otherwise. The setter
    // stores the value without checking it.
    HALVOR_DEVICE_INFO_PROPERTY(TTypUrzadzenia, TypUrzadzenia);
    HALVOR_DEVICE_INFO_PROPERTY(QString, NazwaUrzadzenia);
    HALVOR_DEVICE_INFO_PROPERTY(QString, WersjaProgramu);
    HALVOR_DEVICE_INFO_PROPERTY(QString, WersjaModuluDrukujacego);
    // Counts and sizes use -1 for unknown, so test for a negative value before calculating with
    // them; 0 is an ordinary value.
    HALVOR_DEVICE_INFO_PROPERTY(qint32, IloscZnakowWLiniiMax);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, IloscZnakowWLinii);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, SzerokoscPapieru);
    HALVOR_DEVICE_INFO_PROPERTY(TRodzajCzcionki, RodzajCzcionki);
    HALVOR_DEVICE_INFO_PROPERTY(TTrybPracyObcinacza, Obcinacz);
    HALVOR_DEVICE_INFO_PROPERTY(TIloscPapieru, IloscPapieru);
    HALVOR_DEVICE_INFO_PROPERTY(QString, NazwaSystemu);
    HALVOR_DEVICE_INFO_PROPERTY(QString, WersjaSystemu);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, RozmiarPamieciFiskalnej);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, RozmiarRekordu);

private:
    // Declared directly because its accessors are written by hand above; the macro would define
    // them a second time.
    TTrybDzialania FTrybDzialania;

    // The storage methods build the device folder from this value through SafeUniqueNumber, so
    // changing it also changes the paths they return.
    HALVOR_DEVICE_INFO_PROPERTY(QString, NumerUnikatowy);
    HALVOR_DEVICE_INFO_PROPERTY(QString, NumerNIP);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaRekordow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaRekordow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaRaportowDobowych);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaRaportowDobowych);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaZerowanRAM);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaZerowanRAM);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaZmianStawekPTU);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaZmianStawekPTU);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaZmianWaluty);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaZmianWaluty);
    // Test dates with isNull() before formatting or comparing them: a null QDateTime means the
    // device has not reported one.
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataFiskalizacji);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataZamknieciaTrybuFiskalnego);
    HALVOR_DEVICE_INFO_PROPERTY(QString, NazwaBiezacejWaluty);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataOstatniegoRaportuDobowego);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataOstatniegoZapisuDoPamieciFiskalnej);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaZapisow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaZapisow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaZmianStawekUlg);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaZmianGrupUlg);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LiczbaPrzegladowSerwisowych);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnaLiczbaPrzegladowSerwisowych);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, RozmiarZapisanychDanych);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, MaksymalnyRozmiarDoZapisu);
    HALVOR_DEVICE_INFO_PROPERTY(TOpcjeProducenta, OpcjeProducenta);
    // A one-byte set, not a single enumerator. The getter returns a copy, so calling Include on
    // its result does not alter the device information; change the copy and pass it to the setter.
    HALVOR_DEVICE_INFO_PROPERTY(TDostepneFunkcjeUrzadzenia, FunkcjeUrzadzenia);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, IloscTowarowWBazie);
    HALVOR_DEVICE_INFO_PROPERTY(QString, PortKomunikacyjny);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, NumerPamieciChronionej);
    HALVOR_DEVICE_INFO_PROPERTY(QString, EtykietaPamieciChronionej);
    // 64-bit, like OstatniWyslanyJPKID further down, so compare the two without narrowing either.
    // Both are -1 when unknown, and equal values alone do not prove that anything was reported.
    HALVOR_DEVICE_INFO_PROPERTY(qint64, OstatniJPKID);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, PierwszyRaportDobowyWPamieciChronionej);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, WolneMiejsceWPamieciChronionej);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, PojemnoscPamieciChronionej);
    HALVOR_DEVICE_INFO_PROPERTY(QString, NumerSeryjny);
    HALVOR_DEVICE_INFO_PROPERTY(TMechanizmDrukujacy, MechanizmDrukujacy);
    HALVOR_DEVICE_INFO_PROPERTY(QString, AdresMAC);
    HALVOR_DEVICE_INFO_PROPERTY(QString, AdresSerweraCPD);
    HALVOR_DEVICE_INFO_PROPERTY(QString, NumerEwidencyjny);
    HALVOR_DEVICE_INFO_PROPERTY(QString, IdentyfikatorPamieciChronionej);
    HALVOR_DEVICE_INFO_PROPERTY(TPrzeznaczenie, Przeznaczenie);
    HALVOR_DEVICE_INFO_PROPERTY(TTypNumeracji, TypNumeracji);
    HALVOR_DEVICE_INFO_PROPERTY(TTypWlasnosci, TypWlasnosci);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataOstatniejWysylkiDoCRK);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataPoprawnejWysylkiDoCRK);
    HALVOR_DEVICE_INFO_PROPERTY(qint64, OstatniWyslanyJPKID);

private:
    // One slot per letter, "A" at 0 to "G" at 6, so "D" is element 3. StawkaIndex turns the letter
    // into the position and rejects others, which keeps the subscript within the seven elements.
    // The comma in the array type would also split it into two arguments of the property macro.
    std::array<qint32, 7> FStawkaPTU;

    HALVOR_DEVICE_INFO_PROPERTY(qint32, OstatniBlad);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, TransakcjaOtwarta);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, OstatniaTransakcjaOK);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, IloscZerowan);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataOstatniegoZapisuDoPF);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, IloscParagonow);

private:
    // Indexed by the same StawkaIndex as FStawkaPTU, so element n of both arrays belongs to the
    // same letter. Change the two sizes and the accepted letter range together.
    std::array<qint64, 7> FTotalizer;

    HALVOR_DEVICE_INFO_PROPERTY(qint64, GotowkaWKasie);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataICzas);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataPrzegladu);
    HALVOR_DEVICE_INFO_PROPERTY(QDateTime, DataBlokady);
    HALVOR_DEVICE_INFO_PROPERTY(QString, AdresSerweraEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, SzyfrowanieEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, FormatEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, ProtokolEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(QString, KluczEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, TrybDzialaniaEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, TimeoutEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, TimeoutKomunikatuEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, SprawdzaniePolaczeniaZSerweremEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, ZmianaAdresuSerweraEDokumentowZMenu);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, ZmianaAdresuSerweraEDokumentowPoProtokole);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, AutomatyczneNadawanieIdTransakcji);
    // An integer rather than a bool, which leaves room for -1 as unknown. In a plain condition -1
    // counts as true, so compare with an explicit value.
    HALVOR_DEVICE_INFO_PROPERTY(qint32, ZezwalajNaTworzenieEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, ZezwalajNaWysylanieEDokumentow);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, WysylaneTypyEDokumentow);
    // The unknown value of this field, and of StanAkumulatora and StanBaterii below, is not zero.
    // Clearing them to 0 would claim a specific state.
    HALVOR_DEVICE_INFO_PROPERTY(TTrybZasilania, TrybZasilania);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, NapiecieZasilacza);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, NapiecieAkumulatora);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, NapiecieBaterii);
    HALVOR_DEVICE_INFO_PROPERTY(TStanAkumulatora, StanAkumulatora);
    HALVOR_DEVICE_INFO_PROPERTY(TStanBaterii, StanBaterii);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, PoziomNaladowaniaAkumulatora);
    // For this field and the next two, ordinal 0 is the unknown value, in contrast to the power
    // fields above.
    HALVOR_DEVICE_INFO_PROPERTY(TStanUslugiQuelApi, StanUslugiQuelApi);
    HALVOR_DEVICE_INFO_PROPERTY(TProtokolQuelApi, ProtokolQuelApi);
    HALVOR_DEVICE_INFO_PROPERTY(TMonitorQuelApi, MonitorQuelApi);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, IloscSerwerowQuelApi);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, CzasWaznosciTokenaQuelApi);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, LimitPobranTokenaQuelApi);
    HALVOR_DEVICE_INFO_PROPERTY(qint32, CzasDlaLimituPobranTokenaQuelApi);

private:
    // Position of a tax-rate letter in the per-letter arrays; raises EStawkaOutOfRange.
    static int StawkaIndex(QChar Stawka);
};

#undef HALVOR_DEVICE_INFO_PROPERTY
