/*
 * Builds one filled-in record in which only the creator mode comes from the caller, so tests of
 * different modes send otherwise equal data.
 */
#pragma once

// The fiscalization data the writer tests send: every choice made, Polish letters in the texts.
#include "FiscalPrinter.Fiscalization.Data.h"

inline TFiscalizationData SampleFiscalization(TCreatorMode mode)
{
    TFiscalizationData d;
    d.CreatorMode = mode;
    d.DeviceCategory = TDeviceCategory::General;
    d.UseType = TFiscalizationUseType::MobileDevice;
    d.OwnershipType = TFiscalizationOwnershipType::Leased;
    d.NumberingType = TFiscalizationNumberingType::ContinuousNumbering;
    // The check digit holds: weights 6, 5, 7, 2, 3, 4, 5, 6, 7 give 118, and 118 mod 11 is 8.
    d.NIP = QStringLiteral("1234563218");
    d.SelectedTaxOffice = QStringLiteral("[1435] Urząd Skarbowy Łódź-Bałuty");
    d.ServiceName = QStringLiteral("Serwis Kasy");
    d.ServiceNIP = QStringLiteral("5252248481");
    d.ServicemanForename = QStringLiteral("Łukasz");
    d.ServicemanSurname = QStringLiteral("Nowak");
    d.ServicemanIdentifier = QStringLiteral("Ł-01");
    d.DeviceName = QStringLiteral("EIDER II Online");
    return d;
}
