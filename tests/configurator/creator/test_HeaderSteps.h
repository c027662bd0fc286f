#pragma once

// The online creator with its three header steps on their shared header model, and short descriptions of
// what the lines hold.

#include "Frame.Creator.HeaderContentsFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// "text|kinds of the words" (kinds by ordinal: 1 Name, 2 PostalCode, 3 City, 4 Building, 5 Flat, 7 Street,
// 8 Other).
inline QString DescribeLine(const THeaderLine &Line)
{
    QString kinds;
    for (int i = 0; i < Line.Words().Count(); ++i)
        kinds += QString::number(static_cast<int>(Line.Words()[i]->InformationType()));
    return Line.GetText() + QLatin1Char('|') + kinds;
}

class HeaderSteps : public ::testing::Test {
protected:
    HeaderSteps()
    {
        Creator->SetCreatorMode(TCreatorMode::Fiscalization);
        Creator->resize(800, 480);
    }

    THeaderLines &Lines() { return *Creator->HeaderLines(); }
    THeaderLine &Line(int Index) { return *Lines()[Index]; }
    // The descriptions of all lines up to the last one with text.
    QStringList Described()
    {
        QStringList out;
        for (int i = 0; i < Lines().Count(); ++i)
            out << DescribeLine(Line(i));
        while (!out.isEmpty() && out.last() == QStringLiteral("|"))
            out.removeLast();
        return out;
    }
    // Lines typed as words of one kind each, the line centred.
    void SetLines(const QList<QList<std::pair<QString, TInformationType>>> &Fields)
    {
        Lines().Reset();
        for (int i = 0; i < Fields.size(); ++i)
            for (const auto &[text, type] : Fields[i])
                Line(i).AddField(text, type);
        Lines().Update();
    }

    std::unique_ptr<TCreatorFrame> Creator = std::make_unique<TCreatorFrame>();
    TFiscalizationHeaderDataFrame *Data =
        HeaderDataFrame(Creator->FindFrame(TCreatorFrame::HeaderDataStepIndex));
    TFiscalizationHeaderTextFrame *Text =
        HeaderTextFrame(Creator->FindFrame(TCreatorFrame::HeaderDataStepIndex + 1));
    TFiscalizationHeaderContentsFrame *Contents =
        HeaderContentsFrame(Creator->FindFrame(TCreatorFrame::HeaderDataStepIndex + 2));
};
