#pragma once

// One placed item of the advertisement clip editor: its four timed movements and the two controls that show
// it (the item at its start position and its end-position marker).

#include <QString>
#include <array>
#include <cstdint>

class QWidget;

struct TClipProcess {
    int32_t ShowTime = 0, HideTime = 0, Repeats = 0, PauseTime = 0, ZOrder = 0;
    // Screen coordinates of the item and of its marker on the enlarged display, 4 per display pixel.
    int32_t StartPosX = 0, StartPosY = 0, EndPosX = 0, EndPosY = 0;
    int32_t StepCount = 0, Attrib = 0;
};

class TSpriteObjectProcess {
public:
    TSpriteObjectProcess() = default;

    int32_t ProcessCount = 1;
    std::array<TClipProcess, 4> Processes{};
    QWidget *Item = nullptr;
    QWidget *Marker = nullptr;

    // The process file: root "Data" with ProcessCount, then ShowTime1 ... Attrib4 (45 attributes). A failed
    // save is silent; a missing or broken file leaves every value 0.
    // False when the file could not be written whole (the old file is kept).
    bool SaveToFile(const QString &FileName) const;
    void LoadFromFile(const QString &FileName);
};
