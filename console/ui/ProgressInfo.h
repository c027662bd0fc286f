#pragma once

// The progress window of long link work (the device search): a picture, a main and a sub text and a bar.
// At most one exists; it is made by ShowProgressInfo and freed by HideProgressInfo, and the wait cursor is
// set while it exists. Esc pressed while it shows is taken as a wish to cancel, asked about at the next
// position.

#include "Common.Exception.h"

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

namespace console {

extern QString rstrCancelOperationQuestion;
extern QString rstrOperationCancelledByUser;

HALVOR_DECLARE_EXCEPTION(EOperationCancelledByUser, Exception);

class TProgressInfoForm : public QWidget {
public:
    TProgressInfoForm();
    ~TProgressInfoForm() override;

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    int CancelShortCut() const { return FCancelShortCut; }
    bool CancelRequested() const { return FCancelRequested; }

    void SetTexts(const QString &MainText, const QString &SubText);
    void SetImage(int Index);
    void SetMax(int Value);
    // Raises EOperationCancelledByUser when Esc was pressed and the technician confirms.
    void SetPosition(int Value);

    QLabel *MainTextLabel() const { return FMainTextLabel; }
    QLabel *SubTextLabel() const { return FSubTextLabel; }
    QFrame *ProgressBar() const { return FProgressBar; }
    QFrame *Panel() const { return FPanel; }

    static TProgressInfoForm *Instance();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Layout();
    void PaintBar();
    void WidenFor(const QString &Text);

    int FMin = 0;
    int FMax = 100;
    int FPosition = -1;
    int FCancelShortCut;
    bool FCancelRequested = false;
    bool FAsking = false;
    QLabel *FImage;
    QLabel *FMainTextLabel;
    QLabel *FSubTextLabel;
    QFrame *FPanel;
    QFrame *FProgressBar;
};

void ShowProgressInfo(int ImageIndex, const QString &MainText, const QString &SubText);
void HideProgressInfo();
void SetProgressMax(int Value);
void SetProgressPosition(int Value);
void SetProgressMainText(const QString &Text);
void SetProgressSubText(const QString &Text);

} // namespace console
