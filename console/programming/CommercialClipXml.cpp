/*
 * Keeps a list of name and text pairs and moves it to and from the attributes of one XML root
 * element. Values are stored as text, and GetAttribute hands back that text or the caller's
 * default. Loading takes the root's own attributes and passes over child elements; saving builds
 * the document in memory before the file is written.
 */
#include "CommercialClipXml.h"

#include "Common.SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

TXML::TXML(const QString &RootName) : FRoot(RootName) {}

void TXML::SetAttribute(const QString &Name, const QVariant &Value)
{
    const QString text = Value.toString();
    for (auto &attribute : FAttributes)
        if (attribute.first == Name) {
            attribute.second = text;
            return;
        }
    FAttributes.append({Name, text});
}

QVariant TXML::GetAttribute(const QString &Name, const QVariant &Default) const
{
    for (const auto &attribute : FAttributes)
        if (attribute.first == Name)
            return attribute.second;
    return Default;
}

bool TXML::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    // Collected aside, so an error met after the start tag leaves FAttributes untouched.
    QList<QPair<QString, QString>> attributes;
    bool root = false;
    // Reading goes on to the end after the root is found, so damage further down, such as a
    // missing end tag, still fails the load.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && !root) {
            root = true;
            FRoot = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                attributes.append({a.name().toString(), a.value().toString()});
        }
    }
    if (reader.hasError() || !root)
        return false;
    FAttributes = attributes;
    return true;
}

bool TXML::SaveToFile(const QString &FileName) const
{
    if (!QDir().mkpath(QFileInfo(FileName).absolutePath()))
        return false;
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(FRoot);
    for (const auto &attribute : FAttributes)
        writer.writeAttribute(attribute.first, attribute.second);
    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError() && SaveWholeFile(FileName, text);
}
