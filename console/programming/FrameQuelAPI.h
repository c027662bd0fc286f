#pragma once

// The device's own API service: its general settings and those of one of its ten servers ("0@NA", "1@NA",
// "0?NA", "1?NA"), and the HTTPS certificate of the service: a PFX file with its password, the password
// encrypted under the AES-256 key the device hands out first ("?NAAK", then "@NASCP").

#include "Common.Exception.h"
#include "FrameDescription.h"

HALVOR_DECLARE_EXCEPTION(EAES256KeyIsEmpty, Exception);

// A PFX file that is not there stops the send at the file's edit.
class EPFXFileNotFound : public console::EFrameInputError {
public:
    explicit EPFXFileNotFound(const QString &Message)
        : EFrameInputError(Message, QStringLiteral("PFXFileName"))
    {
    }
};

extern QString rstrPFXFileNotFound;
extern QString rstrAES256KeyIsEmpty;

extern const console::FrameSpec TQuelAPISettingsFrameSpec;
extern const console::FrameSpec TQuelAPICertificateFrameSpec;

namespace console {

// The initialization vector: the text's bytes, NUL-padded or cut to 16.
QByteArray QuelAPIInitVector(const QByteArray &Text);
// The password's bytes with 1 to 16 NULs up to a whole number of 16-byte blocks, encrypted with AES-256 in
// CBC mode (PKCS#7 padding) under the first 32 bytes of Key; a key shorter than 32 bytes raises
// EAES256KeyIsEmpty.
QByteArray EncryptQuelAPIPassword(const QByteArray &Password, const QByteArray &Key, const QByteArray &IV);
// The "@NASCP" packet's PFX and password fields (framed or not).
QList<TSecretField> QuelAPICertificateFields(const QByteArray &Packet);

} // namespace console

// "Wyślij" reads the device's key first; without a key nothing is sent.
class TQuelAPICertificateFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TQuelAPICertificateFrame(QWidget *Parent = nullptr);
    void ExecuteSend() override;

protected:
    void ButtonClicked(const QString &Name) override;
};
