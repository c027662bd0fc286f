#pragma once

// A stream that cannot seek and hands out at most Chunk bytes per read, as a pipe or a socket does.

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

class TChunkedStream : public QIODevice {
public:
    TChunkedStream(const QByteArray &Data, qint64 Chunk) : FData(Data), FChunk(std::max<qint64>(Chunk, 1))
    {
        open(ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *Data, qint64 MaxSize) override
    {
        const qint64 n = std::min({MaxSize, FChunk, qint64(FData.size()) - FPos});
        if (n <= 0)
            return -1;
        std::memcpy(Data, FData.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FData;
    qint64 FChunk;
    qint64 FPos = 0;
};
