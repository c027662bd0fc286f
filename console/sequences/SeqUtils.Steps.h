#pragma once

// The sequence list of the console: steps that show a message to the technician, play an operations file
// or run a random-receipt generator file, kept in an XML file (".lpr").

#include "Common.Exception.h"

#include <QString>
#include <vector>

class TStringGrid;

// A sequence list file that is no well-formed XML document.
HALVOR_DECLARE_EXCEPTION(EXmlError, Exception);

struct TStrObject {
    enum : int { Message = 1, OperationsFile = 2, GeneratorFile = 3 };
    // The message for kind 1, else a file name relative to the folder of the list file.
    QString Data;
    int Kind = 0;
    // Operations files only: ask after playing whether to play the file again.
    bool Repeat = false;
};
using TSeq = std::vector<TStrObject>;

// A negative index appends, any other inserts before that position (an index past the end appends too).
void AddMessage(TSeq &List, const QString &Text, int Index);
void AddOperationsFile(TSeq &List, const QString &FileName, int Index, bool Repeat);
void AddGeneratorFile(TSeq &List, const QString &FileName, int Index);
// Both do nothing for an index out of range.
void DeleteStep(TSeq &List, int Index);
void SetStepData(TSeq &List, int Index, const QString &Text);
// "Wiadomość", "Operacje", "Generator" or empty for another kind.
QString StepKindName(int Kind);
// Header "Operacja", "Dane"; per step the kind name, the data and "Tak"/"Nie" for Repeat; at least one row
// below the header.
void FillStepGrid(const TSeq &List, TStringGrid *Grid);

// "Items" with one "Item" (children "id", "data", "repeat") per step, UTF-8; "repeat" is written "true" or
// "false" and read also as "1" or "0", in any case. A file that cannot be written raises EFCreateError.
void SaveToFile(const TSeq &List, const QString &FileName);
// Replaces the list by the file's steps; steps whose kind is not above 0 are skipped. A file that cannot be
// opened raises EFOpenError, a malformed document EXmlError; the list is unchanged then.
void LoadFromFile(TSeq &List, const QString &FileName);
// As LoadFromFile, keeping the present steps before the file's.
void AppendFromFile(TSeq &List, const QString &FileName);

extern QString rstrStepKindMessage;
extern QString rstrStepKindOperations;
extern QString rstrStepKindGenerator;
extern QString rstrStepGridData;
extern QString rstrStepRepeatYes;
extern QString rstrStepRepeatNo;
