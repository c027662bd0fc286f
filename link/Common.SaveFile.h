#pragma once

// Every file either program writes goes through here: the bytes go to a temporary file beside the target,
// and that file replaces the target only when every write and the final flush reached the disk. A failed save
// leaves the old file byte for byte and reports the failure to its caller.
//
// QSaveFile alone is not enough with Qt 6.4: a write smaller than its buffer only fills the buffer, and
// commit() flushes that buffer, ignores the flush's error and renames the cut temporary file over the old one
// with a success result (seen with a full disk and with a file-size limit). So the flush is made and checked
// here first, and any failure cancels the temporary file instead of committing it.
//
// A writer that streams into the file (an image encoder, the PDF writer) may ignore what a write returns, and
// a write larger than the buffer goes to the disk at once, where it can end early without an error: so such
// writers get a device that counts every byte and marks the save failed at the first short write.
//
// Header only: the updater program, which links no library of the programs, writes its files through it too.

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <optional>

class TSafeFile {
    // Passes every write to the file and keeps any shortfall as a failure of the save.
    class TCheckedDevice : public QIODevice {
    public:
        TCheckedDevice(QSaveFile &File, bool &Failed) : FFile(File), FFailed(Failed) {}
        bool seek(qint64 Position) override { return QIODevice::seek(Position) && FFile.seek(Position); }
        qint64 size() const override { return FFile.size(); }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *Data, qint64 Size) override
        {
            if (FFailed || FFile.write(Data, Size) != Size) {
                FFailed = true;
                return -1;
            }
            return Size;
        }

    private:
        QSaveFile &FFile;
        bool &FFailed;
    };

public:
    explicit TSafeFile(const QString &FileName) : FFile(FileName), FDevice(FFile, FFailed) {}
    // A file never committed is cancelled: the target stays as it was.
    ~TSafeFile()
    {
        if (FFile.isOpen())
            Cancel();
    }
    TSafeFile(const TSafeFile &) = delete;
    TSafeFile &operator=(const TSafeFile &) = delete;

    // Creates the temporary file; false when it cannot be created (no folder, no permission).
    bool Open()
    {
        FFailed = !FFile.open(QIODevice::WriteOnly) || !FDevice.open(QIODevice::WriteOnly);
        return !FFailed;
    }
    // The file as a device, for writers that stream into one (images, PDF, XML, GIF); what they fail to
    // write shows in Commit.
    QIODevice &Device() { return FDevice; }
    // Any failure is kept: a later write cannot make the file whole again.
    bool Write(const char *Data, qint64 Size)
    {
        if (!FFailed && FFile.write(Data, Size) != Size)
            FFailed = true;
        return !FFailed;
    }
    bool Write(const QByteArray &Data) { return Write(Data.constData(), Data.size()); }
    // The writer reported a failure of its own (an encoder, a checksum): the save must not commit.
    void Fail() { FFailed = true; }
    bool Failed() const { return FFailed; }
    // The mode the new file gets (the old file's mode is kept otherwise).
    void SetPermissions(QFileDevice::Permissions Permissions) { FPermissions = Permissions; }

    // Flushes and checks every byte, then puts the new file in place of the old one. On any failure the
    // temporary file goes, the target is untouched and the result is false.
    bool Commit()
    {
        if (!FFile.isOpen())
            return false;
        if (FFailed || FFile.error() != QFileDevice::NoError || !FFile.flush() ||
            FFile.error() != QFileDevice::NoError) {
            Cancel();
            return false;
        }
        FDevice.close();
        if (FPermissions)
            FFile.setPermissions(*FPermissions);
        if (!FFile.commit())
            return false;
        if (FPermissions)
            QFile::setPermissions(FFile.fileName(), *FPermissions);
        return true;
    }

private:
    void Cancel()
    {
        FFailed = true;
        FDevice.close();
        FFile.cancelWriting();
        // A cancelled commit removes the temporary file at once.
        FFile.commit();
    }

    QSaveFile FFile;
    bool FFailed = false;
    TCheckedDevice FDevice;
    std::optional<QFileDevice::Permissions> FPermissions;
};

// The whole of Data as the file FileName, or nothing: false, and the old file as it was, on any failure.
inline bool SaveWholeFile(const QString &FileName, const QByteArray &Data,
                          std::optional<QFileDevice::Permissions> Permissions = std::nullopt)
{
    TSafeFile file(FileName);
    if (Permissions)
        file.SetPermissions(*Permissions);
    return file.Open() && file.Write(Data) && file.Commit();
}
