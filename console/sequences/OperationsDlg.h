#pragma once

// The operations window of the console: the tree of device commands, one page per command holding its
// frame, the recording of the packets the technician sends, their playback with the recorded pauses, and
// the editing of single recorded steps through the command's own frame.

#include "ConsoleBusy.h"
#include "FrameBasic.h"
#include "SeqUtils.Sequences.h"
#include "SequencesForm.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQX210;

namespace console {

// One node of the stored command tree: "[" tag "]" caption; a positive tag names a page, a negative one a
// folder. Depth 0 is a top folder.
struct TCatalogueNode {
    int Depth = 0;
    QString Text;
};

// One command page: its tag, its page name (after "TS" and the three-digit tag) and the frame it holds
// (none for a page without a frame).
struct TCataloguePage {
    int Tag = 0;
    QString Name;
    std::function<TBasicFrame *(QWidget *Parent)> Factory;
};

struct TOperationsCatalogue {
    std::vector<TCatalogueNode> Tree;
    std::vector<TCataloguePage> Pages;
};

// What the window asks of some frames beyond the command frame's own interface.
class IPrinterSettingsPage {
public:
    virtual ~IPrinterSettingsPage() = default;
    virtual bool SettingsRead() const = 0;
    virtual void ReadSettings() = 0;
};
class IPrintingDeviceDetection {
public:
    virtual ~IPrintingDeviceDetection() = default;
    virtual void DetectPrintingDevice() = 0;
};
// The fiscalization frame: the window hands it the printout header frame, whose header it checks before an
// online fiscalization.
class IHeaderFrameUser {
public:
    virtual ~IHeaderFrameUser() = default;
    virtual void SetHeaderFrame(TBasicFrame *Header) = 0;
};
// The receipt-start and invoice-start frames: the window hands them the receipt-lines and the pharmacy
// receipt-lines frames, whose line numbers a start packet resets.
class ILineFramesUser {
public:
    virtual ~ILineFramesUser() = default;
    virtual void SetLineFrames(TBasicFrame *ReceiptLines, TBasicFrame *PharmacyLines) = 0;
};
class ITimeMeasurementPage {
public:
    virtual ~ITimeMeasurementPage() = default;
    // Sets the link's execution-time measurement mode from the frame's choice.
    virtual void MesurementTypeClick() = 0;
};

// The pages of the sent and the received sequence: a memo the link shows its traffic in, and a change
// event.
class TSequenceViewFrame : public TBasicFrame {
    Q_OBJECT
public:
    explicit TSequenceViewFrame(const QString &Caption, QWidget *Parent = nullptr);
    QPlainTextEdit *Sequence;
    std::function<void(QObject *Sender)> OnChange;
};

// "Opcje programu...": shows the options dialog on its "Komunikacja" page. Set by the program.
extern std::function<void()> OptionsHook;

class TOperationsDlg : public QDialog, public ISequenceEditHost {
    Q_OBJECT
public:
    TOperationsDlg(const TOperationsCatalogue &Catalogue, TQX210 *Link, QWidget *Parent = nullptr);
    ~TOperationsDlg() override;

    QToolButton *ConfigureCOMSbt, *RecordBT, *PlayBT, *RepeatBT, *StopBT, *ShowOperationsBT,
        *LoadOperationsBT, *SaveOperationsBT, *SearchButton;
    QLineEdit *Search;
    // Says that the last search found nothing; hidden otherwise.
    QLabel *SearchMissLabel;
    QTreeWidget *Tree;
    QStackedWidget *PageControl;
    QLabel *TimePanel;
    TSequencesForm *SequencesForm;

    TSequences Sequences;
    bool Recording = false;
    bool Playing = false;

    QWidget *FindPageByTag(int Tag) const;
    // The command frame of a page (its first child that is one).
    static TBasicFrame *FrameOf(const QWidget *Page);
    // The tag of a node: the integer between the first "[" and "]", -1 when there is none.
    static int NodeTag(const QTreeWidgetItem *Item);
    QWidget *ActivePage() const;

    void TreeChange();
    void SearchButtonClick();
    void ConfigureCOMSbtClick();
    void RecordBTClick();
    // Repeat: asks for the count first.
    void PlayBTClick(bool Repeat);
    void StopBTClick();
    void ShowOperationsBTClick();
    void LoadOperationsBTClick();
    void SaveOperationsBTClick();

    // Esc during a run ends the run (the link's abort), not the window.
    void reject() override;

    // ISequenceEditHost
    QWidget *CurrentCommandSheet() const override;
    QString SelectedCaption() const override;
    void EditRecordedOperation(TSequence &Item) override;
    QList<TSecretField> SecretRangesOf(int PageNumber, const QByteArray &Packet) const override;
    // The page of the chosen command, or nullptr when cancelled.
    QWidget *ChooseOperationPage();

    // The rule of a page's frame over one packet's text: what a step recorded without its secret ranges
    // (an older operations file) is masked by.
    qx210::TPacketSecretRule PageSecretRule(int PageNumber) const;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void BuildTree(const TOperationsCatalogue &Catalogue);
    void RewriteOperationsTree();
    void SetupFrames();
    void SetIdleButtons();
    void SetBusyButtons();
    void Written(const QByteArray &Bytes, int PortIndex);
    void Play(int Count);
    QList<QTreeWidgetItem *> NodesInOrder() const;

    TQX210 *FLink;
    TRunWindow FRunWindow;
    QWidget *FBlankPage;
    QWidget *FTreeSheet;
    QElapsedTimer FLastStep;
    std::function<void(const QByteArray &, int)> FPreviousWritten;
};

} // namespace console

extern QString rstrOperationsCaption;
extern QString rstrSearchNotFound;
extern QString rstrReadSettingsFirst;
extern QString rstrReadSettingsCaption;
extern QString rstrReadSettingsFailed;
extern QString rstrReadSettingsFailedCaption;
extern QString rstrExecutionTimeCaption;
extern QString rstrRepeatCountCaption;
extern QString rstrRepeatCountPrompt;
extern QString rstrOperationsSaveFailed;
extern QString rstrOperationsLoadFailed;
extern QString rstrOperationsFilter;
extern QString rstrOperationsSaveTitle;
extern QString rstrOperationsLoadTitle;
extern QString rstrEditSequenceCaption;
extern QString rstrChooseOperationCaption;
extern QString rstrNotAnOperation;
