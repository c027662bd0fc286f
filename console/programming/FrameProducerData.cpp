/*
 * Describes the form for the producer data and turns it into one "1$$" packet. React fills the
 * repository address from the console's settings when it runs with no changed control, and keeps
 * the data controls disabled. Build then picks the packet layout from the selected protocol
 * version, reading texts and checks from the same frame state. The option checks reach the packet
 * as one decimal number made by ProducerOptionsValue.
 */
#include "FrameProducerData.h"

#include "Common.IniFile.h"
#include "ConsoleFolders.h"

#include <QFile>

using namespace console;

namespace {

// Indexed by the position of the option in the ProducerOptions check list, so both must keep the
// same order. The value 4 is not used.
const int OptionBits[] = {1, 2, 8, 16};

// Names each form control except ProtocolVersion. A control added to the form stays enabled unless
// its name is added here too.
const QStringList DataControls{"UniqueNumber",
                               "SetUniqueNumber",
                               "FactoryNumber",
                               "DeviceNumber",
                               "MACAddress",
                               "PharmacyVersion",
                               "ProducerOptions",
                               "SetCommunicationProtocol",
                               "CommunicationProtocol",
                               "SetDeviceType",
                               "DeviceType",
                               "SetRepositoryServerAddress",
                               "RepositoryServerAddress"};

// The repository server's address from the console's settings; empty when none is kept.
QByteArray StoredRepositoryAddress()
{
    // The file name is appended without a separator, so the folder must already end in one.
    const QString file = GetSettingsFolder(false) + QStringLiteral("QX210Dg.Ini");
    if (!QFile::exists(file))
        return {};
    const TIniFile ini(file);
    return ToBytes(
        ini.ReadString(QStringLiteral("ProducerDataFrame"), QStringLiteral("RepositoryServerAddress"), {}));
}

} // namespace

int ProducerOptionsValue(const QList<bool> &Checks)
{
    int value = 0;
    // The limit of 4 keeps the index inside OptionBits when the list is longer; a shorter list
    // counts the missing options as unchecked. With the first and third options checked the sum is
    // 1 + 8 = 9.
    for (qsizetype i = 0; i < Checks.size() && i < 4; ++i)
        if (Checks[i])
            value += OptionBits[i];
    return value;
}

const FrameSpec TProducerDataFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TProducerDataFrame";
    s.Title = QStringLiteral("Numer unikatowy i protokół komunikacyjny");
    s.Flags = 1;
    s.Form = {
        Combo("ProtocolVersion", "Wersja protokołu",
              {"Polski", "Polski z opcjami producenta", "Polski - online", "Macedonski"}, 1),
        Edit("UniqueNumber", "Numer unikatowy", "ABC1234567890"),
        CheckBox("SetUniqueNumber", "Programowanie numeru unikatowego"),
        Edit("FactoryNumber", "Numer fabryczny", "ABC12345678"),
        Edit("DeviceNumber", "Numer urządzenia", "0"),
        Edit("MACAddress", "Adres MAC", "0"),
        CheckBox("PharmacyVersion", "Wersja apteczna"),
        CheckList("ProducerOptions", "Opcje producenta",
                  {"Obsługa funkcji aptecznych", "Obsługa funkcji biletowych", "1830 raportów dobowych",
                   "Mechanizm drukujący 80mm"}),
        CheckBox("SetCommunicationProtocol", "Programowanie wersji protokolu komunikacyjnego"),
        Combo("CommunicationProtocol", "", {"QUELMAR", "HUGIN SVEDA"}),
        CheckBox("SetDeviceType", "Programowanie typu urządzenia"),
        Combo("DeviceType", "", {"Drukarka fiskalna QUELMAR", "Kasa fiskalna QUELMAR"}),
        CheckBox("SetRepositoryServerAddress", "Programowanie adresu serwera repozytorium (CPD API)"),
        Edit("RepositoryServerAddress", ""),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty Changed means that no particular control triggered the call, so the stored
        // address does not overwrite the field on later changes.
        if (Changed.isEmpty())
            S["RepositoryServerAddress"].Text = StoredRepositoryAddress();
        if (Changed.isEmpty() || Changed == QLatin1String("ProtocolVersion")) {
            for (const char *box : {"SetUniqueNumber", "SetCommunicationProtocol", "SetDeviceType"})
                S[QLatin1String(box)].Checked = false;
            S.Enable(DataControls, false);
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QByteArray options = QByteArray::number(ProducerOptionsValue(S["ProducerOptions"].Checks));
        // The cases are item positions in the ProtocolVersion combo, so reordering its items
        // changes which layout is sent. Position 0 and a missing selection reach the default and
        // give no packet.
        switch (S.Index("ProtocolVersion")) {
        case 1:
            return TPackets{"1$$" + C.E(S.Text("UniqueNumber")) + '/' + options + '/'};
        case 2:
            return TPackets{"1$$" + C.E(S.Text("UniqueNumber")) + '/' + C.E(S.Text("FactoryNumber")) + '/' +
                            options + '/' + C.E(S.Text("MACAddress")) + '/'};
        case 3:
            return TPackets{"1$$" + C.E(S.Text("UniqueNumber")) + '/' + C.E(S.Text("DeviceNumber")) + '/'};
        default:
            return TPackets{};
        }
    };
    return s;
}();
