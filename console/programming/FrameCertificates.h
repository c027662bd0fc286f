#pragma once

// The cryptographic material of an online device: a certificate read from a file and sent in hexadecimal
// chunks ("@CERT", its digest read with "?CERT"), certificates pasted as text ("@SCER", "@SCERX"), the
// generation and read-out of the device's TPM public keys ("@GKEY") and the dates of its shared keys
// ("0?gsKey"). A private key never shows: the chunks of type 3 ("client3_key.pem") and of any file that holds
// a PEM private-key block are masked in the link's views and in the frame's data view (a reveal button shows
// them), and so are the private-key blocks of pasted text.

#include "FrameDescription.h"

extern const console::FrameSpec TCertificatesFrameSpec;
extern const console::FrameSpec TSetCertificatesFrameSpec;
extern const console::FrameSpec TReadPublicKeysFrameSpec;
extern const console::FrameSpec TKeyDatesFrameSpec;

extern QString rstrGenerateKeysQuestion;

namespace console {

// The read time-out of the key generation.
inline constexpr int GenerateKeysTimeoutMs = 120000;

// A file's bytes as the certificate buffer: upper-case hexadecimal, read in 512-byte pieces; a piece that
// comes short empties the buffer (the certificate would not go whole). False when the file cannot be opened.
bool ReadCertificateFile(const QString &FileName, QByteArray &Buffer);
// Whether the text holds a PEM private-key block ("-----BEGIN ... PRIVATE KEY-----").
bool HoldsPrivateKey(const QByteArray &Text);
// The PEM private-key blocks of a text, each from its BEGIN line to the end of its END line (to the end of
// the text when the END line is missing).
QList<TSecretField> PrivateKeyBlocks(const QByteArray &Text);
// The hexadecimal chunk of an "@CERT" packet (framed or not); with AnyType false only for type 3.
QList<TSecretField> CertificateChunk(const QByteArray &Packet, bool AnyType);

} // namespace console

// The certificate from a file: the file button loads it, the data view masks a private key.
class TCertificatesFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TCertificatesFrame(QWidget *Parent = nullptr);
    // Loads the file as the file button does after its dialog.
    void LoadCertificateFile(const QString &FileName);
    QList<TSecretField> SecretRanges(const QByteArray &Packet) const override;

protected:
    void ButtonClicked(const QString &Name) override;
};

// The key generation: asks first, waits up to two minutes for the device, and removes NUL and CAN from the
// answer.
class TReadPublicKeysFrame : public console::TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TReadPublicKeysFrame(QWidget *Parent = nullptr);
    void Execute() override;

protected:
    void ButtonClicked(const QString &Name) override;
};
