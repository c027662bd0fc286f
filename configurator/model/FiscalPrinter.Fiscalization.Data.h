#pragma once

#include <QString>

// The creator's mode and the device category, in the creator's order.
enum class TCreatorMode { UnknownMode, Edit, Training, Offline, Fiscalization };
enum class TDeviceCategory {
    UnknownCategory,
    General,
    Vending,
    Taxi,
    Pharmacy,
    Ticket,
    TaxFree,
    Other,
    Gastro
};

// The choices of the summary step; NoChoice when none of its radio buttons is checked.
enum class TFiscalizationUseType { NoChoice, InstalledDevice, ReservedDevice, MobileDevice, OtherDevice };
enum class TFiscalizationOwnershipType { NoChoice, Own, Leaseholded, Leased, Rented, Other };
enum class TFiscalizationNumberingType { NoChoice, ContinuousNumbering, DailyNumbering };

// Everything the fiscalization command carries, as the creator's steps and the main page hold it when the
// creator's final step runs. The creator fills it; the fiscalization writer only reads it.
struct TFiscalizationData {
    TCreatorMode CreatorMode = TCreatorMode::UnknownMode;
    TDeviceCategory DeviceCategory = TDeviceCategory::UnknownCategory;
    // "Fiskalizacja"; false for "Fiskalizacja ponowna" (after an exchange of the fiscal memory).
    bool FirstFiscalization = true;
    TFiscalizationUseType UseType = TFiscalizationUseType::NoChoice;
    TFiscalizationOwnershipType OwnershipType = TFiscalizationOwnershipType::NoChoice;
    TFiscalizationNumberingType NumberingType = TFiscalizationNumberingType::NoChoice;
    // "Numer ewidencyjny" (digits and "/"), sent only for a repeated fiscalization.
    QString FileNumber;
    // The taxpayer's NIP and the selected tax office: "[" code "] " name.
    QString NIP;
    QString SelectedTaxOffice;
    // The service step's data (stored or typed, as the step shows them).
    QString ServiceName;
    QString ServiceNIP;
    QString ServicemanForename;
    QString ServicemanSurname;
    QString ServicemanIdentifier;
    // The device model chosen on the main page.
    QString DeviceName;
};
