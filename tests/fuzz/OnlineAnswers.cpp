// Invariant: any server answer is taken (exactly when it is a JSON object) or refused with the record left as
// it was, and no exception leaves the readers; an answer built from the input's members fills the record with
// their texts and integers, and an integer member that does not fit the field is not taken.
#include "Data.Utils.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using halvor::fuzz::TInput;
using TJson = nlohmann::ordered_json;

// ---- Records with every field set, so that a change shows ----

TUpdateInfo FilledUpdateInfo()
{
    TUpdateInfo Info;
    Info.FUID = QStringLiteral("old uid");
    Info.FUpdateStatus = 77;
    Info.FNIP = QStringLiteral("old nip");
    Info.FFiscalisationDate = QStringLiteral("old date");
    Info.FSerialNumber = QStringLiteral("old serial");
    Info.FSoftwareVersion = 777;
    Info.FRegistrationNumber = QStringLiteral("old ewi");
    Info.FReportCount = 7777;
    Info.FEReceiptStatus = QStringLiteral("old status");
    return Info;
}

bool Same(const TUpdateInfo &A, const TUpdateInfo &B)
{
    return A.FUID == B.FUID && A.FUpdateStatus == B.FUpdateStatus && A.FNIP == B.FNIP &&
           A.FFiscalisationDate == B.FFiscalisationDate && A.FSerialNumber == B.FSerialNumber &&
           A.FSoftwareVersion == B.FSoftwareVersion && A.FRegistrationNumber == B.FRegistrationNumber &&
           A.FReportCount == B.FReportCount && A.FEReceiptStatus == B.FEReceiptStatus;
}

TCompany FilledCompany()
{
    TCompany Company;
    for (QString *Text : {&Company.FNIP, &Company.FName, &Company.FStreet, &Company.FBuilding, &Company.FFlat,
                          &Company.FPostalCode, &Company.FCity, &Company.FPostOffice, &Company.FPhoneNumber})
        *Text = QStringLiteral("old");
    Company.FActive = true;
    TCompanyServiceman Serviceman;
    Serviceman.Surname = QStringLiteral("old serviceman");
    Company.FServicemen.append(Serviceman);
    return Company;
}

bool Same(const TCompany &A, const TCompany &B)
{
    if (A.FServicemen.size() != B.FServicemen.size())
        return false;
    for (qsizetype i = 0; i < A.FServicemen.size(); ++i)
        if (A.FServicemen[i].Surname != B.FServicemen[i].Surname)
            return false;
    return A.FNIP == B.FNIP && A.FName == B.FName && A.FStreet == B.FStreet && A.FBuilding == B.FBuilding &&
           A.FFlat == B.FFlat && A.FPostalCode == B.FPostalCode && A.FCity == B.FCity &&
           A.FPostOffice == B.FPostOffice && A.FPhoneNumber == B.FPhoneNumber && A.FActive == B.FActive;
}

// ---- Arbitrary answers ----

void ArbitraryAnswer(const QByteArray &Body)
{
    // Whether the body is a JSON object, and how deep it nests.
    bool IsObject = false;
    int Depth = 0;
    try {
        const TJson::parser_callback_t Deepest = [&Depth](int Level, TJson::parse_event_t, TJson &) {
            Depth = std::max(Depth, Level);
            return true;
        };
        IsObject = TJson::parse(Body.constData(), Body.constData() + Body.size(), Deepest).is_object();
    } catch (const TJson::exception &) {
    }
    // Taken only when an object; an object of a sane depth always taken.
    const auto Agrees = [IsObject, Depth](bool Taken) {
        return Taken ? IsObject : !(IsObject && Depth <= 64);
    };

    TUpdateInfo Info = FilledUpdateInfo();
    const bool InfoTaken = Info.ReadAnswer(Body);
    FUZZ_CHECK(Agrees(InfoTaken));
    FUZZ_CHECK(InfoTaken || Same(Info, FilledUpdateInfo()));

    TCompany Register = FilledCompany();
    const bool RegisterTaken = Register.ReadRegisterAnswer(Body);
    FUZZ_CHECK(Agrees(RegisterTaken));
    FUZZ_CHECK(RegisterTaken || Same(Register, FilledCompany()));
    FUZZ_CHECK(Register.FServicemen.size() == 1);

    TCompany Extranet = FilledCompany();
    const bool ExtranetTaken = Extranet.ReadExtranetAnswer(Body);
    FUZZ_CHECK(Agrees(ExtranetTaken));
    FUZZ_CHECK(ExtranetTaken || Same(Extranet, FilledCompany()));
    // Servicemen are only ever appended.
    FUZZ_CHECK(Extranet.FServicemen.size() >= 1 &&
               Extranet.FServicemen.first().Surname == QStringLiteral("old serviceman"));
}

// ---- Built answers ----

// A member value; Integer is what an integer field must take from it (none for a value that is no
// integer of the field's range), Text what a text field must show (none where the JSON form is shown).
struct TValue {
    TJson Json;
    std::optional<int> Integer;
    std::optional<QString> Text;
    bool IntegerKnown = true;
};

std::string Utf8(TInput &In, unsigned MaxLength = 16)
{
    return QString::fromUtf8(In.Chunk(MaxLength)).toStdString();
}

qint64 Signed(TInput &In, int Bytes)
{
    quint64 Value = 0;
    for (int i = 0; i < Bytes; ++i)
        Value = Value << 8 | In.Byte();
    if (Bytes < 8 && (Value >> (8 * Bytes - 1)) & 1)
        Value |= ~quint64(0) << (8 * Bytes);
    return qint64(Value);
}

TValue Value(TInput &In, int Depth = 0)
{
    TValue V;
    switch (In.Below(Depth < 2 ? 10 : 8)) {
    case 0: {
        const std::string Text = Utf8(In);
        V.Json = Text;
        V.Text = QString::fromStdString(Text);
        V.IntegerKnown = false; // the reader's decimal-text rule, not checked here
        break;
    }
    case 1: {
        const int Number = int(Signed(In, 4));
        V.Json = Number;
        V.Integer = Number;
        break;
    }
    case 2: {
        const qint64 Number = Signed(In, 8);
        V.Json = Number;
        if (Number >= std::numeric_limits<int>::min() && Number <= std::numeric_limits<int>::max())
            V.Integer = int(Number);
        break;
    }
    case 3: {
        const quint64 Number = quint64(Signed(In, 8));
        V.Json = Number;
        if (Number <= quint64(std::numeric_limits<int>::max()))
            V.Integer = int(Number);
        break;
    }
    case 4: {
        // A decimal text with blanks around it counts as its integer.
        const int Number = int(Signed(In, 4));
        V.Json = QStringLiteral(" %1 ").arg(Number).toStdString();
        V.Integer = Number;
        V.Text = QStringLiteral(" %1 ").arg(Number);
        break;
    }
    case 5:
        V.Json = double(Signed(In, 4)) / 8.0;
        break;
    case 6:
        V.Json = In.Bool();
        break;
    case 7:
        V.Json = nullptr;
        V.Text = QString();
        break;
    case 8: {
        V.Json = TJson::array();
        for (unsigned n = In.Below(3); n > 0; --n)
            V.Json.push_back(Value(In, Depth + 1).Json);
        break;
    }
    default: {
        V.Json = TJson::object();
        for (unsigned n = In.Below(3); n > 0; --n)
            V.Json[Utf8(In, 4)] = Value(In, Depth + 1).Json;
        break;
    }
    }
    return V;
}

// An object whose members are the given names, each present or not as the input says.
TJson Members(TInput &In, std::initializer_list<const char *> Names, std::map<std::string, TValue> &Chosen)
{
    TJson Object = TJson::object();
    for (const char *Name : Names) {
        if (!In.Bool())
            continue;
        TValue V = Value(In);
        Object[Name] = V.Json;
        Chosen[Name] = V;
    }
    return Object;
}

std::map<std::string, TValue>::const_iterator Find(const std::map<std::string, TValue> &Chosen,
                                                   const char *Name)
{
    return Chosen.find(Name);
}

// What a text field must show: empty without the member, its text where the rule is a plain one, none
// where the JSON form is shown.
std::optional<QString> KnownText(const std::map<std::string, TValue> &Chosen, const char *Name)
{
    const auto It = Find(Chosen, Name);
    return It == Chosen.end() ? std::optional<QString>(QString()) : It->second.Text;
}

// A text field: empty without the member, else the member's text where the rule is a plain one.
void CheckText(const std::map<std::string, TValue> &Chosen, const char *Name, const QString &Field)
{
    const auto It = Find(Chosen, Name);
    if (It == Chosen.end())
        FUZZ_CHECK(Field.isEmpty());
    else if (It->second.Text)
        FUZZ_CHECK(Field == *It->second.Text);
}

// An integer field: the member's integer when it is one of the field's range, else the old value.
void CheckInteger(const std::map<std::string, TValue> &Chosen, const char *Name, int Field, int Old)
{
    const auto It = Find(Chosen, Name);
    if (It == Chosen.end())
        FUZZ_CHECK(Field == Old);
    else if (It->second.IntegerKnown)
        FUZZ_CHECK(Field == It->second.Integer.value_or(Old));
}

void DeviceAnswer(TInput &In)
{
    std::map<std::string, TValue> Chosen;
    const TJson Answer = Members(In,
                                 {"uid", "statusType3", "statusType", "nip", "fiscalisationDate", "serial",
                                  "soft", "ewi", "reportCount", "eReceiptStatus"},
                                 Chosen);
    TUpdateInfo Info = FilledUpdateInfo();
    const std::string Body = Answer.dump();
    FUZZ_CHECK(Info.ReadAnswer(QByteArray::fromStdString(Body)));
    for (auto [Name, Field] :
         {std::pair{"uid", &Info.FUID}, std::pair{"nip", &Info.FNIP},
          std::pair{"fiscalisationDate", &Info.FFiscalisationDate}, std::pair{"serial", &Info.FSerialNumber},
          std::pair{"ewi", &Info.FRegistrationNumber}, std::pair{"eReceiptStatus", &Info.FEReceiptStatus}})
        CheckText(Chosen, Name, *Field);
    CheckInteger(Chosen, "soft", Info.FSoftwareVersion, 777);
    CheckInteger(Chosen, "reportCount", Info.FReportCount, 7777);

    // The status: statusType3, or statusType where statusType3 is 1; -1 without an integer statusType3.
    const auto Status3 = Find(Chosen, "statusType3");
    const auto Status = Find(Chosen, "statusType");
    if (Status3 == Chosen.end() || (Status3->second.IntegerKnown && !Status3->second.Integer)) {
        FUZZ_CHECK(Info.FUpdateStatus == -1);
    } else if (Status3->second.IntegerKnown) {
        const int Value3 = *Status3->second.Integer;
        if (Value3 != 1)
            FUZZ_CHECK(Info.FUpdateStatus == Value3);
        else if (Status == Chosen.end())
            FUZZ_CHECK(Info.FUpdateStatus == 1);
        else if (Status->second.IntegerKnown)
            FUZZ_CHECK(Info.FUpdateStatus == Status->second.Integer.value_or(1));
    }
}

void RegisterAnswer(TInput &In)
{
    std::map<std::string, TValue> Chosen;
    TJson Answer = TJson::object();
    // A member before the data that the search for "data" passes by.
    if (In.Bool())
        Answer["error"] = Utf8(In);
    Answer["data"] = Members(In,
                             {"name", "street", "buildingNumber", "premisesNumber", "postalCode", "city",
                              "postOfficeLocationName", "phoneNumber"},
                             Chosen);
    TCompany Company = FilledCompany();
    FUZZ_CHECK(Company.ReadRegisterAnswer(QByteArray::fromStdString(Answer.dump())));
    for (auto [Name, Field] :
         {std::pair{"name", &Company.FName}, std::pair{"buildingNumber", &Company.FBuilding},
          std::pair{"premisesNumber", &Company.FFlat}, std::pair{"city", &Company.FCity},
          std::pair{"postOfficeLocationName", &Company.FPostOffice},
          std::pair{"phoneNumber", &Company.FPhoneNumber}})
        CheckText(Chosen, Name, *Field);
    // Five characters of a postal code get their dash; a blank street is the city.
    if (const std::optional<QString> Code = KnownText(Chosen, "postalCode"))
        FUZZ_CHECK(Company.FPostalCode == (Code->size() == 5 ? QString(*Code).insert(2, u'-') : *Code));
    if (const std::optional<QString> Street = KnownText(Chosen, "street"))
        FUZZ_CHECK(Company.FStreet == (Street->trimmed().isEmpty() ? Company.FCity : *Street));
}

void ExtranetAnswer(TInput &In)
{
    std::map<std::string, TValue> Chosen;
    TJson Answer = Members(In,
                           {"NazwaDealera", "DomDealera", "MieszkanieDealera", "MiastoDealera", "NIPDealera",
                            "PocztaDealera", "TelefonDealera"},
                           Chosen);
    QStringList Active;
    TJson List = TJson::array();
    for (unsigned n = In.Below(5); n > 0; --n) {
        if (In.Below(4) == 0) {
            List.push_back(Value(In).Json);
            continue;
        }
        const bool IsActive = In.Bool();
        const std::string Surname = Utf8(In);
        List.push_back({{"Aktywny", IsActive ? "T" : "N"}, {"NazwiskoSerwisanta", Surname}});
        if (IsActive)
            Active << QString::fromStdString(Surname);
    }
    Answer["listaSerwisantow"] = List;
    TCompany Company = FilledCompany();
    FUZZ_CHECK(Company.ReadExtranetAnswer(QByteArray::fromStdString(Answer.dump())));
    for (auto [Name, Field] :
         {std::pair{"NazwaDealera", &Company.FName}, std::pair{"DomDealera", &Company.FBuilding},
          std::pair{"MieszkanieDealera", &Company.FFlat}, std::pair{"MiastoDealera", &Company.FCity},
          std::pair{"NIPDealera", &Company.FNIP}, std::pair{"PocztaDealera", &Company.FPostOffice},
          std::pair{"TelefonDealera", &Company.FPhoneNumber}})
        CheckText(Chosen, Name, *Field);
    FUZZ_CHECK(Company.FActive);
    // The active servicemen of the list, in its order, after the one already there.
    FUZZ_CHECK(Company.FServicemen.size() == Active.size() + 1);
    for (qsizetype i = 0; i < Active.size(); ++i)
        FUZZ_CHECK(Company.FServicemen[i + 1].Surname == Active[i] && Company.FServicemen[i + 1].Active);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static void (*const Modes[])(TInput &) = {DeviceAnswer, RegisterAnswer, ExtranetAnswer,
                                              [](TInput &In) { ArbitraryAnswer(In.Rest()); }};
    TInput In(Data, Size);
    Modes[In.Below(std::size(Modes))](In);
    return 0;
}
