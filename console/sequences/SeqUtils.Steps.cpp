/*
 * Edits a list of steps, shows it in a grid and stores it as an XML document. The add functions
 * share one insertion rule, and the functions that change a step ignore an index outside the list.
 * Both loading functions parse the whole document into a list of their own and touch the caller's
 * list only after that succeeded. Saving writes through a TSafeFile, and the new content counts
 * only once it is committed.
 */
#include "SeqUtils.Steps.h"

#include "Common.SaveFile.h"
#include "Common.h"
#include "ConsoleControls.h"
#include "FiscalPrinter.ErrorList.h"
#include "Translation.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QString rstrStepKindMessage = QStringLiteral("Wiadomość");
QString rstrStepKindOperations = QStringLiteral("Operacje");
QString rstrStepKindGenerator = QStringLiteral("Generator");
QString rstrStepGridData = QStringLiteral("Dane");
QString rstrStepRepeatYes = QStringLiteral("Tak");
QString rstrStepRepeatNo = QStringLiteral("Nie");
extern QString rstrSequenceGridOperation;

namespace {

// With 3 steps, index 1 puts the new step before the second one, while -1, 3 and 10 all append it.
void Insert(TSeq &List, TStrObject Step, int Index)
{
    if (Index < 0 || static_cast<size_t>(Index) >= List.size())
        List.push_back(std::move(Step));
    else
        List.insert(List.begin() + Index, std::move(Step));
}

bool InRange(const TSeq &List, int Index)
{
    return Index >= 0 && static_cast<size_t>(Index) < List.size();
}

// Any text other than these two counts as false; it is not an error.
bool ReadBoolean(const QString &Text)
{
    const QString t = Text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

// The steps of the document; raises EXmlError for a malformed one.
TSeq ReadSteps(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FormatMessage(rstrFileOpenError, {FileName}));
    QXmlStreamReader xml(&file);
    TSeq steps;
    // Depth 1 is the document element, 2 a step, 3 a step's field.
    int depth = 0;
    // Step, field and value carry over from one token to the next: a start tag prepares them, text
    // fills the value, and the end tag stores it.
    TStrObject step;
    QString field;
    QString value;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Starting from a new step gives a missing field its default instead of the value of
            // the step before.
            if (depth == 2)
                step = TStrObject();
            else if (depth == 3) {
                field = xml.name().toString();
                value.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so they are joined. Text of
            // elements nested inside a field is added to that field's value.
            if (depth >= 3)
                value += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3) {
                // An id that is no number becomes 0, and the step is then left out at its end tag.
                if (field == QLatin1String("id"))
                    step.Kind = value.trimmed().toInt();
                else if (field == QLatin1String("data"))
                    step.Data = value;
                else if (field == QLatin1String("repeat") && !value.trimmed().isEmpty())
                    step.Repeat = ReadBoolean(value);
            } else if (depth == 2 && step.Kind > 0) {
                // Reached at the end tag of the step, when its fields have been read in whatever
                // order they stood. Steps of an unknown kind above 0 are kept.
                steps.push_back(step);
            }
            // Lowered only after the tests above, which need the depth of the element being
            // closed: 3 for a field, 2 for a step.
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends at the first error, so this test tells a complete document from a broken
    // one. The steps read up to then are discarded with the exception.
    if (xml.hasError())
        throw EXmlError(QStringLiteral("%1 (%2:%3)")
                            .arg(xml.errorString())
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber()));
    return steps;
}

} // namespace

void AddMessage(TSeq &List, const QString &Text, int Index)
{
    Insert(List, {Text, TStrObject::Message, false}, Index);
}

void AddOperationsFile(TSeq &List, const QString &FileName, int Index, bool Repeat)
{
    Insert(List, {FileName, TStrObject::OperationsFile, Repeat}, Index);
}

void AddGeneratorFile(TSeq &List, const QString &FileName, int Index)
{
    Insert(List, {FileName, TStrObject::GeneratorFile, false}, Index);
}

void DeleteStep(TSeq &List, int Index)
{
    if (InRange(List, Index))
        List.erase(List.begin() + Index);
}

void SetStepData(TSeq &List, int Index, const QString &Text)
{
    if (InRange(List, Index))
        List[static_cast<size_t>(Index)].Data = Text;
}

// A loaded file can bring in any kind above 0, which is why a kind without a name gives an empty
// text and not an error.
QString StepKindName(int Kind)
{
    switch (Kind) {
    case TStrObject::Message:
        return console::TranslateText(rstrStepKindMessage);
    case TStrObject::OperationsFile:
        return console::TranslateText(rstrStepKindOperations);
    case TStrObject::GeneratorFile:
        return console::TranslateText(rstrStepKindGenerator);
    default:
        return {};
    }
}

void FillStepGrid(const TSeq &List, TStringGrid *Grid)
{
    // A grid with more columns keeps them; a narrower one is widened to the three filled here.
    Grid->setColumnCount(std::max(Grid->ColCount(), 3));
    Grid->SetRowCount(std::max(static_cast<int>(List.size()) + 1, 2));
    Grid->SetCell(0, 0, console::TranslateText(rstrSequenceGridOperation));
    Grid->SetCell(1, 0, console::TranslateText(rstrStepGridData));
    for (int r = 1; r < Grid->RowCount(); ++r) {
        // Row r belongs to step r - 1; the blank row of an empty list has none and gets empty
        // cells.
        const TStrObject *s =
            static_cast<size_t>(r) <= List.size() ? &List[static_cast<size_t>(r - 1)] : nullptr;
        Grid->SetCell(0, r, s ? StepKindName(s->Kind) : QString());
        Grid->SetCell(1, r, s ? s->Data : QString());
        Grid->SetCell(
            2, r, s ? console::TranslateText(s->Repeat ? rstrStepRepeatYes : rstrStepRepeatNo) : QString());
    }
}

void SaveToFile(const TSeq &List, const QString &FileName)
{
    TSafeFile file(FileName);
    if (!file.Open())
        throw EFCreateError(FormatMessage(rstrFileCreateError, {FileName}));
    QXmlStreamWriter xml(&file.Device());
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Items"));
    for (const TStrObject &s : List) {
        xml.writeStartElement(QStringLiteral("Item"));
        xml.writeTextElement(QStringLiteral("id"), QString::number(s.Kind));
        xml.writeTextElement(QStringLiteral("data"), s.Data);
        xml.writeTextElement(QStringLiteral("repeat"),
                             s.Repeat ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The XML writer raises nothing while writing, so its error state is passed on to the file
    // before the commit is tried.
    if (xml.hasError())
        file.Fail();
    if (!file.Commit())
        throw EFCreateError(FormatMessage(rstrFileCreateError, {FileName}));
}

void LoadFromFile(TSeq &List, const QString &FileName)
{
    // The assignment happens only after ReadSteps has returned, so an exception from it leaves the
    // old steps in place.
    List = ReadSteps(FileName);
}

void AppendFromFile(TSeq &List, const QString &FileName)
{
    // Read completely before the insertion: a malformed file adds none of its steps, not even the
    // good ones at its start.
    TSeq steps = ReadSteps(FileName);
    List.insert(List.end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
}
