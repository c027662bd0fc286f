#include "FiscalPrinter.Parameters.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"

#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>

// The message variables of the table, initialised with their Polish texts.
#define PARAMETER_ROW(number, kind, label, info, defaultValue)                                               \
    QString rstrParameterName##number = QStringLiteral(label);                                               \
    QString rstrParameterInfo##number = QStringLiteral(info);
#include "FiscalPrinter.Parameters.Options.inc"

namespace {

// The row number is written with four digits, which C++ would read as an octal literal; pasting a 1 in
// front gives the decimal literal 1NNNN instead.
#define PARAMETER_NUMBER(number) (1##number - 10000)

std::vector<TOption> BuildOptions()
{
    std::vector<TOption> rows;
#define PARAMETER_ROW(number, kind, label, info, defaultValue)                                               \
    rows.push_back(TOption{PARAMETER_NUMBER(number), TEditorClass::kind, &rstrParameterName##number,         \
                           &rstrParameterInfo##number, QStringLiteral(defaultValue)});
#include "FiscalPrinter.Parameters.Options.inc"
    return rows;
}

std::vector<TParameterMessage> BuildMessages()
{
    std::vector<TParameterMessage> messages;
#define PARAMETER_ROW(number, kind, label, info, defaultValue)                                               \
    messages.push_back(TParameterMessage{QStringLiteral("rstrParameterName" #number),                        \
                                         &rstrParameterName##number, QStringLiteral(label),                  \
                                         PARAMETER_NUMBER(number) < 360});                                   \
    messages.push_back(TParameterMessage{QStringLiteral("rstrParameterInfo" #number),                        \
                                         &rstrParameterInfo##number, QStringLiteral(info),                   \
                                         PARAMETER_NUMBER(number) < 360});
#include "FiscalPrinter.Parameters.Options.inc"
    return messages;
}

TParameterTextTranslation &TextTranslation()
{
    static TParameterTextTranslation translation;
    return translation;
}

// A decimal integer and nothing else (an optional sign, then digits, within 32 bits).
bool StrictToInt(const QString &text, int &value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9')
            return false;
    bool ok = false;
    const int result = text.toInt(&ok, 10);
    if (ok)
        value = result;
    return ok;
}

// Lines of a multi-line text as a string list sees them: CR LF, CR or LF end a line, and a line break at
// the very end starts no further line.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QString UpperCased(const QString &text)
{
    return QLocale().toUpper(text);
}

const QString CheckedSeparator = QStringLiteral(", ");

} // namespace

const std::vector<TOption> &Options()
{
    static const std::vector<TOption> rows = BuildOptions();
    return rows;
}

const std::vector<TParameterMessage> &ParameterMessages()
{
    static const std::vector<TParameterMessage> messages = BuildMessages();
    return messages;
}

QString PolishOriginalOf(const QString *variable)
{
    static const QHash<const QString *, QString> originals = [] {
        QHash<const QString *, QString> map;
        for (const TParameterMessage &m : ParameterMessages())
            map.insert(m.Variable, m.Polish);
        return map;
    }();
    return originals.value(variable);
}

void SetParameterTextTranslation(TParameterTextTranslation translation)
{
    TextTranslation() = std::move(translation);
}

// ---- TFiscalPrinterParam ----

TFiscalPrinterParam::TFiscalPrinterParam(int AIndex, const QString &AValue, bool AExists, bool AVisible)
    : FValue(AValue), FVisible(AVisible), FExists(AExists)
{
    const std::vector<TOption> &rows = Options();
    const auto it = std::lower_bound(rows.begin(), rows.end(), AIndex,
                                     [](const TOption &row, int index) { return row.OptionIndex < index; });
    if (it != rows.end() && it->OptionIndex == AIndex)
        FOption = *it;
}

void TFiscalPrinterParam::Reset()
{
    FValue.clear();
    FVisible = true;
    FExists = true;
}

bool TFiscalPrinterParam::IndexMatches(const QString &Index) const
{
    if (Index.isEmpty())
        return FExists;
    return FExists && QString::number(FOption.OptionIndex).contains(Index);
}

bool TFiscalPrinterParam::NameMatches(const QString &Name) const
{
    if (Name.isEmpty())
        return FExists;
    return FExists && UpperCased(FOption.Label()).contains(Name);
}

QString TFiscalPrinterParam::ItemIndexTextOnly(const QString &ItemIndexText)
{
    QString text = UpperCased(ItemIndexText);
    const qsizetype dash = text.indexOf(u'\u2013');
    if (dash >= 0)
        text[dash] = u'-';
    const QString cut = QStringLiteral(" - ");
    const qsizetype at = text.indexOf(cut);
    if (at >= 0)
        text.remove(0, at + cut.size());
    const qsizetype mm = text.indexOf(QStringLiteral(" MM"));
    if (mm >= 0)
        text.replace(mm, 3, QStringLiteral(" mm"));
    return text;
}

QStringList TFiscalPrinterParam::Lines() const
{
    return SplitLines(FOption.Info());
}

QStringList TFiscalPrinterParam::OtherLanguageLines() const
{
    if (!FOption.OptionInfo)
        return {};
    const QString current = *FOption.OptionInfo;
    const QString polish = PolishOriginalOf(FOption.OptionInfo);
    if (current != polish)
        return SplitLines(polish);
    const TParameterTextTranslation &translation = TextTranslation();
    return translation ? SplitLines(translation(polish)) : QStringList();
}

QString TFiscalPrinterParam::GetSelectedText() const
{
    const QStringList lines = Lines();
    int line = 0;
    if (!StrictToInt(FValue, line) || line < 0 || line >= lines.size())
        return QString();
    return ItemIndexTextOnly(lines.at(line));
}

void TFiscalPrinterParam::SetSelectedText(const QString &Value)
{
    const QStringList lines = Lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (ItemIndexTextOnly(lines.at(i)) == Value) {
            FValue = QString::number(i);
            return;
        }
    }
}

void TFiscalPrinterParam::SetSelectedTextAnyLanguage(const QString &Value)
{
    const QStringList current = Lines();
    const QStringList other = OtherLanguageLines();
    // Exact forms first; then forms compared without blanks at their ends, since a value read from a file
    // written without quotes has lost them (a few display forms begin or end with a blank).
    for (bool trimmed : {false, true}) {
        const QString wanted = trimmed ? Value.trimmed() : Value;
        for (const QStringList *lines : {&current, &other}) {
            for (qsizetype i = 0; i < lines->size(); ++i) {
                const QString shown = ItemIndexTextOnly(lines->at(i));
                if ((trimmed ? shown.trimmed() : shown) == wanted) {
                    FValue = QString::number(i);
                    return;
                }
            }
        }
    }
}

QString TFiscalPrinterParam::GetCheckedTexts() const
{
    int mask = 0;
    if (!StrictToInt(FValue, mask) || mask <= 0)
        return QString();
    const QStringList lines = Lines();
    QStringList checked;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(static_cast<quint32>(mask) & (1u << bit)))
            continue;
        if (bit >= lines.size())
            return QString();
        checked.append(lines.at(bit));
    }
    return checked.join(CheckedSeparator);
}

void TFiscalPrinterParam::SetCheckedTexts(const QString &Value)
{
    const QStringList items = Value.split(CheckedSeparator);
    const QStringList lines = Lines();
    quint32 mask = 0;
    for (qsizetype i = 0; i < lines.size() && i < 32; ++i)
        if (items.contains(lines.at(i)))
            mask |= 1u << i;
    FValue = QString::number(mask);
}

void TFiscalPrinterParam::SetCheckedTextsAnyLanguage(const QString &Value)
{
    const QStringList items = Value.split(CheckedSeparator);
    const QStringList current = Lines();
    const QStringList other = OtherLanguageLines();
    quint32 mask = 0;
    for (const QString &item : items) {
        // Each item is looked up as a choice text on load is: exact lines of the current language, then of
        // the other one, then the same without blanks at the ends; the first list that has it wins.
        quint32 found = 0;
        for (bool trimmed : {false, true}) {
            const QString wanted = trimmed ? item.trimmed() : item;
            for (const QStringList *lines : {&current, &other}) {
                for (qsizetype i = 0; i < lines->size() && i < 32; ++i)
                    if ((trimmed ? lines->at(i).trimmed() : lines->at(i)) == wanted)
                        found |= 1u << i;
                if (found)
                    break;
            }
            if (found)
                break;
        }
        mask |= found;
    }
    FValue = QString::number(mask);
}

QStringList TFiscalPrinterParam::GetItems() const
{
    QStringList items;
    for (const QString &line : Lines())
        items.append(ItemIndexTextOnly(line));
    return items;
}

QList<int> TFiscalPrinterParam::GetCheckedIndexes() const
{
    int mask = 0;
    if (!StrictToInt(FValue, mask) || mask <= 0)
        return {};
    QList<int> indexes;
    for (int bit = 0; bit < 32; ++bit)
        if (static_cast<quint32>(mask) & (1u << bit))
            indexes.append(bit);
    return indexes;
}

void TFiscalPrinterParam::SetCheckedIndexes(const QList<int> &Value)
{
    const qsizetype count = Lines().size();
    quint32 mask = 0;
    for (qsizetype i = 0; i < count && i < 32; ++i)
        if (Value.contains(static_cast<int>(i)))
            mask |= 1u << i;
    FValue = QString::number(mask);
}

QString TFiscalPrinterParam::ToString() const
{
    if (FOption.OptionIndex < 0 || FValue.isEmpty())
        return QString();
    return FileText();
}

// ---- TFiscalPrinterParams ----

TFiscalPrinterParams TFiscalPrinterParams::CreateAll()
{
    TFiscalPrinterParams params;
    params.FItems.reserve(Options().size());
    for (const TOption &row : Options())
        params.Add(std::make_unique<TFiscalPrinterParam>(row.OptionIndex, QString(), true, true));
    return params;
}

TFiscalPrinterParams TFiscalPrinterParams::CreateSelected(const QList<int> &Indexes)
{
    TFiscalPrinterParams params;
    params.FItems.reserve(Indexes.size());
    for (int index : Indexes)
        params.Add(std::make_unique<TFiscalPrinterParam>(index, QString(), true, true));
    return params;
}

TFiscalPrinterParam *TFiscalPrinterParams::GetByIndex(int Index) const
{
    for (const auto &param : FItems)
        if (param->Index() == Index)
            return param.get();
    return nullptr;
}

int TFiscalPrinterParams::GetVisibleCount() const
{
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const auto &param) { return param->Visible(); }));
}

int TFiscalPrinterParams::GetExistingCount() const
{
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const auto &param) { return param->Exists(); }));
}

void TFiscalPrinterParams::Reset()
{
    FDeviceName.clear();
    FDeviceVersion.clear();
    for (const auto &param : FItems)
        param->Reset();
}

void TFiscalPrinterParams::FilterAll()
{
    for (const auto &param : FItems)
        param->SetVisible(param->Exists());
}

void TFiscalPrinterParams::FilterIndexes(const QList<int> &Indexes)
{
    for (const auto &param : FItems)
        param->SetVisible(Indexes.contains(param->Index()) && param->Exists());
}

void TFiscalPrinterParams::FilterByIndex(const QString &AIndexStr)
{
    for (const auto &param : FItems)
        param->SetVisible(param->IndexMatches(AIndexStr));
}

void TFiscalPrinterParams::FilterByName(const QString &ANameStr)
{
    const QString name = UpperCased(ANameStr);
    for (const auto &param : FItems)
        param->SetVisible(param->NameMatches(name));
}

// ---- Parameter file ----

namespace {
const QString DeviceSection = QStringLiteral("Device");
const QString ParametersSection = QStringLiteral("Parameters");
const QString NameKey = QStringLiteral("Name");
const QString VersionKey = QStringLiteral("Version");

QString ExistsKey(int index)
{
    return QStringLiteral("Exists_") + QString::number(index);
}

// A file read trims blanks at both ends of a value and strips one pair of surrounding quotes. A value that
// would lose something that way is written inside double quotes, which every reader of such files strips
// again; all other values are written as they stand.
QString Protected(const QString &value)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const bool edgeBlank = !value.isEmpty() && (blank(value.front()) || blank(value.back()));
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return edgeBlank || quoted ? u'"' + value + u'"' : value;
}

// Parameter files are Windows-1250 without a byte-order mark, as the Windows programs write and read them;
// the values hold device bytes as their Windows-1250 characters, so they are written as the same bytes. A
// file an earlier version turned into UTF-8 with a byte-order mark, which those programs cannot read, is
// turned back with the save that writes it (its lines keep their text; a character Windows-1250 lacks
// becomes "?"), so a failed save leaves it as it was.
void KeepWindows1250(TIniFile &IniFile)
{
    if (IniFile.Encoding() == TIniFile::TEncoding::Utf8Bom)
        IniFile.SetEncoding(TIniFile::TEncoding::Windows1250);
}

// The writes of Body saved together: a failure of any of them leaves the file as it was.
template <class TBody> void InOneSave(TIniFile &IniFile, TBody Body)
{
    IniFile.BeginUpdate();
    try {
        Body();
    } catch (...) {
        IniFile.CancelUpdate();
        throw;
    }
    IniFile.EndUpdate();
}

} // namespace

QString TFiscalPrinterParam::FileText() const
{
    switch (FOption.EditorClass) {
    case TEditorClass::ComboBox:
        return GetSelectedText();
    case TEditorClass::CheckedComboBox:
        return GetCheckedTexts();
    case TEditorClass::Edit:
    case TEditorClass::WLANSSIDComboBox:
        break;
    }
    return FValue;
}

void TFiscalPrinterParam::SaveToIniFile(TIniFile &IniFile) const
{
    const QString text = FileText();
    const int index = FOption.OptionIndex;
    InOneSave(IniFile, [&] {
        KeepWindows1250(IniFile);
        IniFile.WriteBool(ParametersSection, ExistsKey(index), FExists);
        IniFile.WriteString(ParametersSection, QString::number(index), Protected(text));
    });
}

void TFiscalPrinterParam::LoadFromIniFile(const TIniFile &IniFile)
{
    const int index = FOption.OptionIndex;
    FExists = IniFile.ReadBool(ParametersSection, ExistsKey(index), false);
    FVisible = FExists;
    if (!FExists)
        return;
    const QString key = QString::number(index);
    // Choice texts are stored in the language the file was saved under; they are matched against the
    // current language's lines first, then against the other language's.
    switch (FOption.EditorClass) {
    case TEditorClass::ComboBox:
        SetSelectedTextAnyLanguage(IniFile.ReadString(ParametersSection, key, GetSelectedText()));
        break;
    case TEditorClass::CheckedComboBox:
        SetCheckedTextsAnyLanguage(IniFile.ReadString(ParametersSection, key, GetCheckedTexts()));
        break;
    case TEditorClass::Edit:
    case TEditorClass::WLANSSIDComboBox:
        FValue = IniFile.ReadString(ParametersSection, key, FValue);
        break;
    }
}

void TFiscalPrinterParams::SaveToIniFile(TIniFile &IniFile) const
{
    // All keys go to disk in one save.
    InOneSave(IniFile, [&] {
        KeepWindows1250(IniFile);
        IniFile.WriteString(DeviceSection, NameKey, FDeviceName);
        IniFile.WriteString(DeviceSection, VersionKey, FDeviceVersion);
        for (const auto &param : FItems)
            param->SaveToIniFile(IniFile);
    });
}

void TFiscalPrinterParams::LoadFromIniFile(const TIniFile &IniFile)
{
    FDeviceName = IniFile.ReadString(DeviceSection, NameKey, FDeviceName);
    FDeviceVersion = IniFile.ReadString(DeviceSection, VersionKey, FDeviceVersion);
    for (const auto &param : FItems)
        param->LoadFromIniFile(IniFile);
}

bool TFiscalPrinterParams::DeviceAndVersionOK(const TIniFile &IniFile, QString &DeviceName,
                                              QString &DeviceVersion) const
{
    DeviceName = IniFile.ReadString(DeviceSection, NameKey, QString());
    DeviceVersion = IniFile.ReadString(DeviceSection, VersionKey, QString());
    const auto same = [](const QString &a, const QString &b) {
        return UpperCased(a.trimmed()) == UpperCased(b.trimmed());
    };
    return same(DeviceName, FDeviceName) && same(DeviceVersion, FDeviceVersion);
}
