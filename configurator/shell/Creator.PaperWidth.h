#pragma once

// The paper width that the main page reads from the device (its parameter 64) reaches the creators through
// this small interface: the creators register themselves, the main page calls SetCreatorsPaperWidth after
// every read of the parameters. The shell knows nothing else of the creators.

#include <QList>
#include <algorithm>

class TCreatorPaperWidth {
public:
    virtual ~TCreatorPaperWidth() = default;
    // 57 or 80 (millimetres): the width the creator's logo step and its header lines follow.
    virtual void SetPaperWidth(int PaperWidth) = 0;
    virtual int GetPaperWidth() const = 0;
};

inline QList<TCreatorPaperWidth *> &CreatorPaperWidthTargets()
{
    static QList<TCreatorPaperWidth *> targets;
    return targets;
}

inline void RegisterCreatorPaperWidth(TCreatorPaperWidth *Target)
{
    if (!CreatorPaperWidthTargets().contains(Target))
        CreatorPaperWidthTargets().append(Target);
}

inline void UnregisterCreatorPaperWidth(TCreatorPaperWidth *Target)
{
    CreatorPaperWidthTargets().removeAll(Target);
}

// 80 when the device's parameter 64 has the value "1", else 57.
inline int PaperWidthFromParameter(const QString &Parameter64Value)
{
    return Parameter64Value == QLatin1String("1") ? 80 : 57;
}

inline void SetCreatorsPaperWidth(int PaperWidth)
{
    const QList<TCreatorPaperWidth *> targets = CreatorPaperWidthTargets();
    for (TCreatorPaperWidth *target : targets)
        target->SetPaperWidth(PaperWidth);
}
