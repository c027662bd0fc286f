// The recorded-operations editor: inserting, deleting, intervals, the masked sequence cells and the test
// script export.
#include "../ui/ModalAnswers.h"
#include "ConsoleControls.h"
#include "SequencesForm.h"

#include "Common.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using console::TSequencesForm;

namespace {

// The operations window as the editor sees it: one command sheet (or none), and an edit that stores what
// the test gives it.
struct TFakeHost : console::ISequenceEditHost {
    // 33 is the page number that inserted steps take over and that SecretRangesOf answers for.
    TFakeHost() { Sheet.setProperty("Tag", 33); }
    QWidget *CurrentCommandSheet() const override
    {
        // The interface method is const but hands out a modifiable widget, hence the cast.
        return HasSheet ? const_cast<QWidget *>(&Sheet) : nullptr;
    }
    QString SelectedCaption() const override { return "Zalogowanie"; }
    // Stands in for the user's edit. While Captured is empty the step comes back without a packet,
    // as if nothing had been sent.
    void EditRecordedOperation(TSequence &Item) override
    {
        ++Edits;
        Item.Sequence = Captured;
    }
    // The packet "A" followed by a four-byte password.
    QList<TSecretField> SecretRangesOf(int PageNumber, const QByteArray &Packet) const override
    {
        // The packet arrives without its ESC P, so offsets count from the "1": in "1#pA1234XX" the
        // password starts at 4 and the XX stays visible.
        if (PageNumber == 33 && Packet.startsWith("1#pA"))
            return {TSecretField{4, 4}};
        return {};
    }
    QWidget Sheet;
    bool HasSheet = true;
    QByteArray Captured;
    int Edits = 0;
};

TSequences ThreeSteps()
{
    TSequences list{TSequence("a", 10, "\x1bP1#pA1234XX\x1b\\"), TSequence("b", 20, "\x1bP#s\x1b\\"),
                    TSequence("c", 30, "z")};
    // Only the first step gets the page with secrets; the others keep their own page number and
    // the host knows no ranges for them.
    list[0].PageNumber = 33;
    return list;
}

QStringList Column(const TStringGrid *Grid, int Col)
{
    QStringList cells;
    // Row 0 is the heading, so grid row r shows step r - 1.
    for (int r = 1; r < Grid->RowCount(); ++r)
        cells << Grid->Cell(Col, r);
    return cells;
}

} // namespace

TEST(SequencesForm, InsertingNeedsACommandSheetAndASentPacket)
{
    // The form gets a pointer to the host, so the host is declared first and destroyed last.
    TFakeHost host;
    TSequencesForm form(&host);
    form.SetSequences(ThreeSteps());

    host.HasSheet = false;
    form.InsertLineAfterBT->click();
    EXPECT_EQ(form.Sequences.size(), 3u);
    EXPECT_EQ(host.Edits, 0);

    host.HasSheet = true;
    // setCurrentCell takes row then column, while Cell and SetCell take column then row.
    form.SequencesSG->setCurrentCell(1, 0);
    form.InsertLineAfterBT->click();
    EXPECT_EQ(host.Edits, 1);
    EXPECT_EQ(form.Sequences.size(), 3u) << "a step left without a packet goes again";

    host.Captured = "\x1bPnew\x1b\\";
    // The row is chosen again before each click, since an insertion may move the current cell.
    // Inserting after "a" and then before it gives the new step, "a", the new step, "b", "c".
    form.SequencesSG->setCurrentCell(1, 0);
    form.InsertLineAfterBT->click();
    form.SequencesSG->setCurrentCell(1, 0);
    form.InsertLineBeforeBT->click();
    EXPECT_EQ(Column(form.SequencesSG, 0), QStringList({"Zalogowanie", "a", "Zalogowanie", "b", "c"}));
    // Index 2 is the step inserted first. It has the default interval of 1000 and the sheet's page
    // number, and its name came from the host's caption.
    EXPECT_EQ(form.Sequences[2].Interval, 1000);
    EXPECT_EQ(form.Sequences[2].PageNumber, 33);

    form.SequencesSG->setCurrentCell(1, 0);
    form.DeleteLineBT->click();
    EXPECT_EQ(Column(form.SequencesSG, 0), QStringList({"a", "Zalogowanie", "b", "c"}));
}

TEST(SequencesForm, IntervalsAndCellEdits)
{
    TSequencesForm form(nullptr);
    form.SetSequences(ThreeSteps());
    // The answer is set up before the click, because the click opens a modal dialog and does not
    // return until that closes. Text that is no number leaves the intervals as they were.
    OnModal("InputValue", {[](QWidget *d) {
                d->findChild<QLineEdit *>("Value")->setText("abc");
                Click(d, "OKBT");
            }});
    form.IntervalsBT->click();
    EXPECT_EQ(Column(form.SequencesSG, 1), QStringList({"10", "20", "30"}));
    OnModal("InputValue", {[](QWidget *d) {
                d->findChild<QLineEdit *>("Value")->setText("250");
                Click(d, "OKBT");
            }});
    form.IntervalsBT->click();
    EXPECT_EQ(Column(form.SequencesSG, 1), QStringList({"250", "250", "250"}));

    // Column 1, row 2 is the interval of step 1, because row 0 is the heading.
    form.SequencesSG->SetCell(1, 2, "x");
    form.SequencesSG->SetCell(0, 2, "renamed");
    EXPECT_EQ(form.Sequences[1].Interval, 250) << "a bad number keeps the interval";
    EXPECT_EQ(form.Sequences[1].SequenceName, "renamed");

    form.SetButtons(4);
    EXPECT_FALSE(form.CancelBT->isVisibleTo(&form));
    EXPECT_TRUE(form.OKBT->isVisibleTo(&form));
}

TEST(SequencesForm, SecretsStayMaskedUntilRevealed)
{
    TFakeHost host;
    TSequencesForm form(&host);
    form.SetSequences(ThreeSteps());
    const QString masked = form.SequencesSG->Cell(2, 1);
    EXPECT_FALSE(masked.contains("1234")) << masked.toStdString();
    EXPECT_TRUE(masked.startsWith("<ESC>P1#pA")) << masked.toStdString();
    // Edited text is turned back into the step's bytes, so editing a masked cell would store the
    // stars. item() takes row then column, so this is the cell read above.
    EXPECT_FALSE(form.SequencesSG->item(1, 2)->flags() & Qt::ItemIsEditable) << "no editing of a masked text";

    form.RevealBT->setChecked(true);
    EXPECT_EQ(form.SequencesSG->Cell(2, 1), "<ESC>P1#pA1234XX<ESC>\\");
    ASSERT_TRUE(form.SequencesSG->item(1, 2)->flags() & Qt::ItemIsEditable);
    form.SequencesSG->SetCell(2, 1, "<ESC>P1#pA9999XX<ESC>\\");
    EXPECT_EQ(form.Sequences[0].Sequence, "\x1bP1#pA9999XX\x1b\\") << "edits apply to the real bytes";
    form.RevealBT->setChecked(false);
    // The changed password is masked as well: the ranges fit the new bytes and the old text is not
    // reused.
    EXPECT_FALSE(form.SequencesSG->Cell(2, 1).contains("9999"));
}

TEST(SequencesForm, TestScriptLines)
{
    QTemporaryDir dir;
    TSequencesForm form(nullptr);
    TSequences list{TSequence(QString::fromUtf8("Zegar ż"), 0, "\x1bP#c\r\x1b\\")};
    form.SetSequences(list);
    const QString name = dir.filePath("Skrypt.tdf");
    form.ExportScript(name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The ż is the single byte BF, not UTF-8. The CR inside the sequence is written as a tag, so
    // each step stays on one script line, and a check of the printer follows it.
    EXPECT_EQ(
        f.readAll(),
        QByteArray("// Zegar \xbf\r\nPC -> <ESC>P#c<CR><ESC>\\\r\n// Kontrola\r\nPC <- CheckPrinter\r\n"));
    // The script contains real sequences, secrets included, so group and others may not read it.
    EXPECT_EQ(QFile::permissions(name) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // A masked cell still exports the real bytes.
    TFakeHost host;
    TSequencesForm masked(&host);
    masked.SetSequences(ThreeSteps());
    // The export takes the bytes of the steps, not the grid's text, or the script would send
    // stars.
    masked.ExportScript(name);
    QFile g(name);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readAll().contains("PC -> <ESC>P1#pA1234XX<ESC>\\\r\n"));
    EXPECT_THROW(form.ExportScript(dir.filePath("no/dir.tdf")), EFCreateError);
}
