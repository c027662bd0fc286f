/*
 * Moves the clip item's process count and its four movements between memory and the attributes of
 * one XML root. Saving and loading walk the same field table, so a field added there is both
 * written and read back.
 */
#include "SpriteObjectProcess.h"

#include "CommercialClipXml.h"

namespace {

// The eleven fields of a process, by the attribute names of the process file.
struct TClipProcessField {
    const char *Name;
    int32_t TClipProcess::*Member;
};

// Each member pointer ties an attribute name to its field; a changed name would no longer match
// files already saved.
constexpr TClipProcessField ClipProcessFields[] = {
    {"ShowTime", &TClipProcess::ShowTime},   {"HideTime", &TClipProcess::HideTime},
    {"Repeats", &TClipProcess::Repeats},     {"PauseTime", &TClipProcess::PauseTime},
    {"ZOrder", &TClipProcess::ZOrder},       {"StartPosX", &TClipProcess::StartPosX},
    {"StartPosY", &TClipProcess::StartPosY}, {"EndPosX", &TClipProcess::EndPosX},
    {"EndPosY", &TClipProcess::EndPosY},     {"StepCount", &TClipProcess::StepCount},
    {"Attrib", &TClipProcess::Attrib},
};

// Process counts from 0 but the file from 1: "ShowTime" of process 0 becomes "ShowTime1".
QString ClipProcessAttribute(const char *Name, int Process)
{
    return QString::fromLatin1(Name) + QString::number(Process + 1);
}

} // namespace

bool TSpriteObjectProcess::SaveToFile(const QString &FileName) const
{
    TXML xml(QStringLiteral("Data"));
    xml.SetAttribute(QStringLiteral("ProcessCount"), ProcessCount);
    // All four movements are written, whatever ProcessCount says.
    for (int n = 0; n < 4; ++n)
        for (const TClipProcessField &f : ClipProcessFields)
            xml.SetAttribute(ClipProcessAttribute(f.Name, n), Processes[n].*f.Member);
    return xml.SaveToFile(FileName);
}

void TSpriteObjectProcess::LoadFromFile(const QString &FileName)
{
    TXML xml(QStringLiteral("Data"));
    xml.LoadFromFile(FileName);
    // An absent attribute reads as 0 and overwrites the value held before.
    auto read = [&xml](const QString &Name) { return xml.GetAttribute(Name, 0).toInt(); };
    ProcessCount = read(QStringLiteral("ProcessCount"));
    for (int n = 0; n < 4; ++n)
        for (const TClipProcessField &f : ClipProcessFields)
            Processes[n].*f.Member = read(ClipProcessAttribute(f.Name, n));
}
