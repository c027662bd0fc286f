/*
 * Replaces the detector's dialogs with a recorder: the overrides store their arguments in public
 * fields for a test to inspect. The user's close button is played in two steps, a flag returned
 * from UpdateProgressInfo and an exception thrown by InterruptProgress.
 */
#pragma once

#include "FiscalPrinter.Detector.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records what the detector shows and plays a user who presses the close button at a chosen candidate.
class RecordingDetectorDialogs : public TDetectorDialogs {
public:
    struct Update {
        QString Info;
        int Min, Max, Pos;
    };

    void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos) override
    {
        ++Shown;
        ShownCaption = Caption;
        ShownInfo = Info;
        ShownRange = {Min, Max, Pos};
        Open = true;
    }
    void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted) override
    {
        Updates.append({Info, Min, Max, Pos});
        // Compares for equality: with InterruptAt at 3 the flag is set at Pos 3 and cleared at 4.
        // The default of -1 matches no position from zero up.
        Interrupted = Pos == InterruptAt;
    }
    void HideProgressInfo() override { Open = false; }
    void InterruptProgress() override
    {
        // Cleared before the throw, as nothing after it runs.
        Open = false;
        throw EInterruptedByUser(QStringLiteral("Operacja została przerwana przez użytkownika."));
    }
    void ShowError(const QString &Error, const QString &Details, bool HideButtons) override
    {
        Errors.append(Error);
        ErrorDetails.append(Details);
        ErrorButtonsHidden = HideButtons;
    }

    QStringList Infos() const
    {
        QStringList r;
        for (const Update &u : Updates)
            r.append(u.Info);
        return r;
    }

    int InterruptAt = -1;
    int Shown = 0;
    bool Open = false;
    QString ShownCaption, ShownInfo;
    QList<int> ShownRange;
    QList<Update> Updates;
    QStringList Errors, ErrorDetails;
    // Starts true, so false proves a ShowError call with HideButtons false.
    bool ErrorButtonsHidden = true;
};
