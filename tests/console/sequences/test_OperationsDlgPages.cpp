// The operations window over a small command table: the pages that ask for a read before they are used,
// and frames hidden by their Flags.
#include "../ui/ModalAnswers.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

// The printer-settings page: its read fails until Works is set.
class TSettingsFrame : public TBasicFrame, public console::IPrinterSettingsPage {
public:
    explicit TSettingsFrame(QWidget *Parent) : TBasicFrame(Parent) {}
    bool SettingsRead() const override { return Read; }
    // Reads counts attempts, failed ones included, and Read turns true only after a success. A
    // failed read therefore leaves the page still asking to be read.
    void ReadSettings() override
    {
        ++Reads;
        if (!Works)
            throw Exception(QStringLiteral("no device"));
        Read = true;
    }
    bool Read = false, Works = false;
    int Reads = 0;
};

// Settings is an out parameter: the factory writes the new frame through it when the page is
// built. The lambda keeps the pointer itself, so the caller's variable must still exist at that
// time.
console::TOperationsCatalogue SmallCatalogue(TSettingsFrame **Settings)
{
    console::TOperationsCatalogue c;
    // Each entry is a depth and a caption with its tag in brackets. Tag 74 leads to the page with
    // that number below, and the folders here carry negative tags that match no page.
    c.Tree = {{0, "[-1]Programowanie"}, {1, "[74]Parametry pracy drukarki"},
              {1, "[5]Ukryta"},         {0, "[-2]Pusty"},
              {1, "[6]Ukryta 2"},       {0, ""}};
    c.Pages = {{74, "PrinterSettings",
                [Settings](QWidget *Parent) { return *Settings = new TSettingsFrame(Parent); }},
               {5, "Hidden",
                [](QWidget *Parent) {
                    auto *f = new TBasicFrame(Parent);
                    // This page and the next set different bits, 1 and 8, and either one is enough
                    // to hide the frame.
                    f->Flags = 1;
                    return f;
                }},
               {6, "Hidden2", [](QWidget *Parent) {
                    auto *f = new TBasicFrame(Parent);
                    f->Flags = 8;
                    return f;
                }}};
    return c;
}

} // namespace

TEST(OperationsDlgPages, SettingsPageReadsFirstAndHiddenFramesGo)
{
    console::TScriptedMessageBoxes boxes;
    TSettingsFrame *settings = nullptr;
    console::TOperationsDlg dlg(SmallCatalogue(&settings), nullptr);
    QStringList nodes;
    for (QTreeWidgetItemIterator it(dlg.Tree); *it; ++it)
        nodes << (*it)->text(0);
    EXPECT_EQ(nodes, QStringList({"Programowanie", "Parametry pracy drukarki"}))
        << "hidden commands, the folder left empty and the closing empty node go";

    // Selecting the node brings up the first box, then ReadSettings throws and the second box
    // reports the failure. The page still becomes the active one.
    dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(0)->child(0));
    EXPECT_EQ(dlg.ActivePage(), dlg.FindPageByTag(74));
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Odczyt parametrów");
    EXPECT_EQ(boxes.Requests()[1].Caption, "Nie można odczytac parametrów");
    EXPECT_EQ(settings->Reads, 1);

    settings->Works = true;
    // The selection goes to the folder and back because choosing the item that is already current
    // would signal no change. Two earlier boxes plus one for this visit make three.
    dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(0));
    dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(0)->child(0));
    EXPECT_EQ(settings->Reads, 2);
    EXPECT_EQ(boxes.Requests().size(), 3) << "a read that works shows no warning";
    dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(0));
    dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(0)->child(0));
    EXPECT_EQ(settings->Reads, 2) << "read once";
}

TEST(OperationsDlgPages, SaveAndLoadThroughTheEditor)
{
    QTemporaryDir dir;
    console::TScriptedMessageBoxes boxes;
    console::TScriptedFileChooser files;
    TSettingsFrame *settings = nullptr;
    console::TOperationsDlg dlg(SmallCatalogue(&settings), nullptr);
    // The sequence holds escape bytes, so the comparison after loading also covers control
    // characters.
    dlg.Sequences = {TSequence("a", 5, "\x1bP#s\x1b\\")};
    const QString name = dir.filePath("r.opr");
    files.Answer(name);
    // The answer to the editor window is set up before the call, since the click handler runs that
    // window modally and would otherwise wait for a user.
    OnModal("SequencesForm", {[](QWidget *d) { Click(d, "OKBT"); }});
    dlg.SaveOperationsBTClick();
    ASSERT_TRUE(QFile::exists(name));
    EXPECT_EQ(files.Requests().front().DefaultExt, "opr");

    // The list is emptied so that the entry found afterwards can only come from the file.
    dlg.Sequences.clear();
    files.Answer(name);
    OnModal("SequencesForm", {[](QWidget *d) { Click(d, "OKBT"); }});
    dlg.LoadOperationsBTClick();
    ASSERT_EQ(dlg.Sequences.size(), 1u);
    EXPECT_EQ(dlg.Sequences[0].Sequence, "\x1bP#s\x1b\\");
    EXPECT_TRUE(dlg.PlayBT->isEnabled());

    QFile damaged(name);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The explicit length of 7 keeps the zero bytes; without it the array would end at the first
    // one.
    damaged.write(QByteArray("\x05\0\0\0Seq", 7));
    damaged.close();
    files.Answer(name);
    dlg.LoadOperationsBTClick();
    ASSERT_FALSE(boxes.Requests().isEmpty());
    EXPECT_EQ(boxes.Requests().back().Text, "Odczyt listy operacji nie powiódł się...");
    // A failed load does not keep the previous list: the entry loaded above is gone, and Play is
    // disabled with it.
    EXPECT_TRUE(dlg.Sequences.empty());
    EXPECT_FALSE(dlg.PlayBT->isEnabled());
}
