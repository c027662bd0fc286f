#pragma once

// The sequence list window: a child window of the main window that builds, stores and plays a list of steps
// (messages to the technician, operations files ".opr" and receipt-generator files ".pgr") kept in a ".lpr"
// file.

#include "MessageDlg.h"
#include "SeqUtils.Sequences.h"
#include "SeqUtils.Steps.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TQX210;
class TStringGrid;

extern QString rstrSequenceListCaption;
extern QString rstrSequenceListNoFile;
extern QString rstrSequenceListSaveQuestion;
extern QString rstrSequenceListRepeatQuestion;
extern QString rstrSequenceListNoGenerator;

class TSequetionForm : public QMdiSubWindow {
    Q_OBJECT
public:
    TSequetionForm(QWidget *Parent, TQX210 *Link);
    ~TSequetionForm() override;

    // The message dialog the message steps show (the program's shared one); without one the window makes
    // its own.
    void SetMessageDialog(console::TMsgDlg *Dialog) { FMsgDlg = Dialog; }
    console::TMsgDlg *MessageDialog();

    QString FileName; // the list file; empty until one is chosen
    bool Saved = true;
    bool StopFlag = false;
    TSeq Seq;
    TSequences Details; // the operations file a step plays or edits

    QToolButton *NewBT, *LoadOperationsBT, *SaveOperationsBT, *AddLprBt, *SeqDetailsBt, *PlayBT, *StopBT;
    QComboBox *TypeCB;
    QPlainTextEdit *MsgMM;
    QPushButton *AddBT, *InsertBT, *ChangeBT;
    QCheckBox *AllowEditChb, *RepeatChb;
    TStringGrid *SequencesSG;

    bool Playing() const { return FPlaying; }
    // The step of the grid's current row (-1 above the first step).
    int CurrentStep() const;
    // A step's file name against the list file's folder (the current directory while no list file is set).
    QString StepPath(const QString &Relative) const;

    // The handlers; failures come out as exceptions (the buttons show them in a box).
    void AddStep(bool Insert);
    void ChangeStep();
    void DeleteStep();
    void AllowEditChanged();
    void GridClicked();
    void DetailsClick();
    void NewList();
    void LoadList();
    void AppendList();
    void SaveList();
    void PlayClick();
    void StopClick();
    void RefreshGrid();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QDir ListFolder() const;
    bool IsStep(int Index) const;
    void ReadList(bool Append);
    QString ChooseStepFile(int Kind);
    QString ChooseListFile(bool Save);
    void AskToSave();
    void PlayMessage(const TStrObject &Step);
    // False when the technician cancelled the whole playback.
    bool PlayOperations(const TStrObject &Step);
    void PlayGenerator(const TStrObject &Step);
    void SetEditButtons();

    TQX210 *FLink;
    QPointer<console::TMsgDlg> FMsgDlg;
    console::TMsgDlg *FOwnMsgDlg = nullptr;
    bool FPlaying = false;
    bool FCloseAfterPlayback = false;
};

// The window the main window's "Sekwencje" action opens, a child of Parent (the main window's area).
TSequetionForm *CreateSequenceListForm(QWidget *Parent, TQX210 *Link);
