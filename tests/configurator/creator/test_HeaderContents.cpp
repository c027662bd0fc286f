// The header contents step: the header request and its command file, the required kinds, the placement of
// the word boxes and the tiles that type the words. The fixture is named apart from the step's own
// namespace HeaderContents.

#include "test_HeaderSteps.h"

#include "FiscalPrinter.TextHeader.Writer.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using T = TInformationType;

class HeaderContentsStep : public HeaderSteps {
protected:
    void Orba()
    {
        SetLines({{{"ORBA S.A.", T::Name}}, {{"00-001", T::PostalCode}, {"Warszawa", T::City}}});
        Line(0).SetBold(true);
        Lines().Update();
    }
    QByteArray Request()
    {
        TFiscalPrinterHeaderWriter writer(nullptr, &Lines());
        return writer.GetRequest();
    }
    static QByteArray ReadFile(const QString &Name)
    {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

} // namespace

TEST_F(HeaderContentsStep, ExportsTheHeaderRequestAsOnePrintableLine)
{
    Orba();
    EXPECT_EQ(Request(), QByteArray("\x1bP2;1;2#a1/1/1/ORBA S.A.\r1/0/2/3/00-001\rWarszawa\r95\x1b\\"));
    QTemporaryDir dir;
    Contents->ExportToFile(dir.filePath(QStringLiteral("naglowek")));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("naglowek.txt"))),
              QByteArray("<ESC>P2;1;2#a1/1/1/ORBA S.A.<CR>1/0/2/3/00-001<CR>Warszawa<CR>95<ESC>\\\r\n"));
    // A name with its own extension keeps it.
    Contents->ExportToFile(dir.filePath(QStringLiteral("naglowek.hdr")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("naglowek.hdr"))));
    EXPECT_TRUE(THeaderLines::IsSequenceFile(dir.filePath(QStringLiteral("naglowek.txt"))));
}

TEST_F(HeaderContentsStep, CountsTheLinesUpToTheLastWithText)
{
    // Lines after the last one with text (two of them with eight lines) are not counted.
    struct Case {
        int lines;
        const char *counts;
    };
    for (const Case &c : {Case{8, "8;1;2;1;1;1;1;1;1#a"}, Case{9, "9;1;2;1;1;1;1;1;1;1!a"},
                          Case{10, "10;1;2;1;1;1;1;1;1;1;1!a"}}) {
        SCOPED_TRACE(c.lines);
        Orba();
        for (int i = 2; i < c.lines; ++i)
            Line(i).AddField(QStringLiteral("linia %1").arg(i + 1), T::Other);
        EXPECT_TRUE(Request().startsWith(QByteArray("\x1bP") + c.counts)) << Request().constData();
    }
}

TEST_F(HeaderContentsStep, WithoutAPostalCodeTheHeaderIsNeitherProgrammedNorExported)
{
    Creator->SetStepIndex(TCreatorFrame::HeaderDataStepIndex + 2);
    SetLines({{{"ORBA S.A.", T::Name}}, {{"00-001", T::Unknown}, {"Warszawa", T::City}}});
    Contents->CheckData();
    EXPECT_FALSE(Contents->GetIsPrepared());
    EXPECT_FALSE(Contents->QLMButtonSend->isEnabled());
    EXPECT_FALSE(Contents->QLMButtonNext->isEnabled());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("naglowek.txt"));
    for (const std::function<void()> &refused : std::initializer_list<std::function<void()>>{
             [&] { Contents->ExportToFile(file); }, [&] { Contents->QLMButtonNextClick(); }}) {
        try {
            refused();
            ADD_FAILURE() << "no error without a postal code";
        } catch (const EPostalCodeNotPresent &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Brak kodu pocztowego"));
        }
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::HeaderDataStepIndex + 2);
    // Typed, the header is prepared; it is completed only once sent, except while editing or offline.
    Line(1).Words()[0]->SetInformationType(T::PostalCode);
    Contents->CheckData();
    EXPECT_TRUE(Contents->GetIsPrepared());
    EXPECT_FALSE(Contents->GetIsCompleted());
    Contents->SetCreatorMode(TCreatorMode::Offline);
    Contents->CheckData();
    EXPECT_TRUE(Contents->GetIsCompleted());
}

TEST_F(HeaderContentsStep, LinesOfOneAlignmentShareTheWidestLinesEdges)
{
    SetLines({{{"ORBA", T::Name}},
              {{"ul. Długa", T::Street}, {"123", T::Building}},
              {{"00-001", T::PostalCode}},
              {{"Warszawa", T::City}}});
    Line(0).SetAlignment(TTextAlign::Leading);
    Line(1).SetAlignment(TTextAlign::Leading);
    Line(2).SetAlignment(TTextAlign::Trailing);
    Lines().Update();
    auto left = [this](int line) { return Contents->WordBoxes(line).first()->x(); };
    auto right = [this](int line) { return Contents->WordBoxes(line).last()->geometry().right(); };
    ASSERT_EQ(Contents->WordBoxes(1).size(), 3);
    EXPECT_EQ(left(0), left(1));
    EXPECT_EQ(right(2), right(1));
    // The centred line is centred on its own.
    const int width = Contents->Rectangle1->width();
    EXPECT_NEAR(left(3) + (right(3) - left(3)) / 2.0, width / 2.0, 3);
    EXPECT_GT(left(3), left(1));
    // Words of one field join into one band; words of different fields keep their gap.
    const QList<QWidget *> street = Contents->WordBoxes(1);
    EXPECT_GE(street[0]->geometry().right() + 1, street[1]->x());
    EXPECT_LT(street[1]->geometry().right() + 1, street[2]->x());
    // Lines stand one under the other in their order.
    EXPECT_LT(Contents->WordBoxes(0).first()->y(), Contents->WordBoxes(1).first()->y());
}

TEST_F(HeaderContentsStep, TilesChooseTheKindAWordClickGivesOrTakes)
{
    SetLines({{{"ORBA", T::Name}, {"Polska", T::Unknown}}});
    auto word = [this](int i) { return Line(0).Words()[i]; };
    auto click = [this](int i) { Contents->WordClick(Contents->WordBoxes(0).value(i)); };
    Contents->RectangleInformationTypeClick(Contents->RectangleName);
    EXPECT_EQ(Contents->InformationType(), T::Name);
    click(0);
    EXPECT_EQ(word(0)->InformationType(), T::Unknown);
    click(1);
    EXPECT_EQ(word(1)->InformationType(), T::Name);
    // The box shows the word's new kind.
    EXPECT_EQ(Contents->WordBoxes(0).value(1)->accessibleDescription(), QStringLiteral("1"));
    // Another tile replaces the choice; the chosen tile clicked again leaves none.
    Contents->RectangleInformationTypeClick(Contents->RectangleCity);
    EXPECT_EQ(Contents->InformationType(), T::City);
    EXPECT_EQ(Contents->RectangleName->accessibleDescription(), QStringLiteral("0"));
    Contents->RectangleInformationTypeClick(Contents->RectangleCity);
    EXPECT_EQ(Contents->InformationType(), T::Unknown);
    click(1);
    EXPECT_EQ(word(1)->InformationType(), T::Unknown);
    EXPECT_TRUE(Contents->IsModified());
}
