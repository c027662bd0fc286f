#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// Kinds of the records a fiscal device keeps in its fiscal memory, one member per known kind, in table order.
enum class TFMRecordType : quint8 {
    Unknown,
    DailyReport01,
    RAMReset,
    PLUDBReset,
    TaxRatesChange,
    Reset,
    DailyReport08,
    DailyReport09,
    DailyReport10,
    PrepareCurrencyChange,
    CurrencyChange,
    ProducerData,
    FiscalModeBeg,
    FiscalModeEnd,
    ApplicationData19,
    Receipt,
    CancelledReceipt,
    Invoice,
    CancelledInvoice,
    ReductionRateItems24,
    ReductionGroupItems,
    ReductionItems,
    DateTimeChange,
    RepositoryServerConfig,
    ServiceAction,
    ProtectedMemoryChange,
    UpdateServerConfig,
    KeyChange32,
    ProtectedMemoryError,
    PowerFail,
    SaleLock,
    ApplicationUpdateError,
    CountersError,
    FMApplicationData,
    ApplicationChange39,
    ServiceInspection,
    OnlineModeActivation,
    OnlineModeDeactivation,
    DeviceCertificates43,
    RepositoryCertificates44,
    SaleUnlock,
    PointOfSaleAddress,
    GeneralParameter,
    PrintoutHeader48,
    SSLCertificate49,
    PrintoutHeader50,
    SSLCertificate51,
    RepositoryCertificates52,
    DeviceCertificates53,
    KeyChange54,
    PrintoutHeader55,
    TaximeterData,
    ApplicationData57,
    ApplicationChange58,
    ReductionRateItems59,
};

// Kind of fiscal memory a device has.
enum class TFiscalMemoryType : quint8 { FiscalMemoryECR64, FiscalMemoryFP64, FiscalMemoryFP128 };

// Display names of the record kinds, one per record number the device uses.
extern QString rstrRecordType_0, rstrRecordType_1, rstrRecordType_2, rstrRecordType_3, rstrRecordType_4,
    rstrRecordType_7, rstrRecordType_8, rstrRecordType_9, rstrRecordType_10, rstrRecordType_11,
    rstrRecordType_12, rstrRecordType_16, rstrRecordType_17, rstrRecordType_18, rstrRecordType_19,
    rstrRecordType_20, rstrRecordType_21, rstrRecordType_22, rstrRecordType_23, rstrRecordType_24,
    rstrRecordType_25, rstrRecordType_26, rstrRecordType_27, rstrRecordType_28, rstrRecordType_29,
    rstrRecordType_30, rstrRecordType_31, rstrRecordType_32, rstrRecordType_33, rstrRecordType_34,
    rstrRecordType_35, rstrRecordType_36, rstrRecordType_37, rstrRecordType_38, rstrRecordType_39,
    rstrRecordType_40, rstrRecordType_41, rstrRecordType_42, rstrRecordType_43, rstrRecordType_44,
    rstrRecordType_45, rstrRecordType_46, rstrRecordType_47, rstrRecordType_48, rstrRecordType_49,
    rstrRecordType_50, rstrRecordType_51, rstrRecordType_52, rstrRecordType_53, rstrRecordType_54,
    rstrRecordType_55, rstrRecordType_56, rstrRecordType_57, rstrRecordType_58, rstrRecordType_59;

// The names kinds 3 and 17 take once the connected device is known.
extern QString rstrRecordType_3_PLUDBReset;
extern QString rstrRecordType_3_VerificationDBReset;
extern QString rstrRecordType_17_FiscalModeBeg;
extern QString rstrRecordType_17_TrainingFiscalModeBeg;

// One record kind: its place in the table, the record number the device uses, its name and type.
class TFMRecordInfo {
public:
    TFMRecordInfo(int AIndex, int AID, const QString &AName, TFMRecordType AType);

    int Index() const { return FIndex; }
    int ID() const { return FID; }
    TFMRecordType RecordType() const { return FType; }
    const QString &Name() const { return FName; }
    void SetName(const QString &Value) { FName = Value; }

    // The kind's bit in a 64-bit set of kinds; 0 for the kind at position 0.
    qint64 GetInt64Type() const;
    qint64 Int64Type() const { return GetInt64Type(); }
    // "." and the record number as three digits (".000" to ".059").
    QString GetFileExt() const;
    QString FileExt() const { return GetFileExt(); }

private:
    int FIndex;
    int FID;
    QString FName;
    TFMRecordType FType;
};

// The table of every record kind the program knows.
class TFMInfo {
public:
    TFMInfo();
    TFMInfo(const TFMInfo &) = delete;
    TFMInfo &operator=(const TFMInfo &) = delete;

    int Count() const { return int(FItems.size()); }
    TFMRecordInfo *Items(int Index) const { return FItems.at(std::size_t(Index)).get(); }

    // Takes every name again from its message text (after a change of language).
    void UpdateNames();

    // The first kind that matches, or nullptr.
    TFMRecordInfo *GetByID(qint32 AID) const;
    TFMRecordInfo *GetByType(TFMRecordType AType) const;
    TFMRecordInfo *GetByInt64Type(qint64 AType) const;
    TFMRecordInfo *GetByFileExt(const QString &AFileExt) const;

    // Conversions; Unknown or 0 when nothing matches.
    TFMRecordType GetTypeByID(qint32 AID) const;
    TFMRecordType Int64TypeToType(qint64 AType) const;
    qint64 TypeToInt64Type(TFMRecordType AType) const;
    qint64 GetInt64TypeByFileExt(const QString &AFileExt) const;
    TFMRecordType GetTypeByFileName(const QString &FileName) const;

    // Record numbers of the kinds (from position 1 on) whose bit is in RecordTypes, in table order.
    std::vector<qint32> GetIdentifiers(qint64 RecordTypes) const;

    qint64 GetInt64MaskForAll() const;
    qint64 GetInt64MaskForAllExceptDailyReports() const;
    qint64 GetInt64MaskForDailyReports() const;
    qint64 GetInt64MaskForSaleRecords() const;

    bool HasFMRecordFileExtension(const QString &FileName) const;
    // True when the folder holds at least one ordinary file and every one is named as a record file.
    bool IsFiscalMemoryDirectory(const QString &Directory) const;

private:
    std::vector<std::unique_ptr<TFMRecordInfo>> FItems;
};

// The one table of the program, alive for the whole run.
extern TFMInfo *FMInfo;
