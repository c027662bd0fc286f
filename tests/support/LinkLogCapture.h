#pragma once

// The link log written to a temporary folder for the lifetime of the object, read back as text.
#include "Communication.Logger.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TLinkLogCapture {
public:
    TLinkLogCapture() : FLogger(FDir.filePath("link.log")) { Logger = &FLogger; }
    ~TLinkLogCapture() { Logger = nullptr; }
    TLinkLogCapture(const TLinkLogCapture &) = delete;
    TLinkLogCapture &operator=(const TLinkLogCapture &) = delete;

    QString Text() const
    {
        QFile file(FLogger.GetFileName());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray raw = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    }
    // Lines written so far (CR LF ended).
    int LineCount() const { return static_cast<int>(Text().count(QStringLiteral("\r\n"))); }

private:
    QTemporaryDir FDir;
    TLogger FLogger;
};
