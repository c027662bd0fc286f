#pragma once

// A minimal XML document: one root element whose attributes carry the values, read and written as UTF-8.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TXML {
public:
    explicit TXML(const QString &RootName);

    // Sets an attribute of the root (a new one goes last, an existing one keeps its place).
    void SetAttribute(const QString &Name, const QVariant &Value);
    // The attribute's text, or Default when the root does not carry it.
    QVariant GetAttribute(const QString &Name, const QVariant &Default) const;
    // False, with no message, when the file does not exist or does not parse (the values stay as they were).
    bool LoadFromFile(const QString &FileName);
    // Creates the file's folder first; false, with no message, on any error.
    bool SaveToFile(const QString &FileName) const;

    const QString &RootName() const { return FRoot; }
    const QList<QPair<QString, QString>> &Attributes() const { return FAttributes; }

private:
    QString FRoot;
    QList<QPair<QString, QString>> FAttributes;
};
