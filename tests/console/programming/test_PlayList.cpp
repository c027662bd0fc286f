// The play list: the day mask, the entry dialog's values, rows added and deleted, and on the device emulator
// (TCP and pty) the entries sent before the header with their numbers, an empty list sending the header only,
// a bad waiting time sending nothing and the list deleted in the device.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "MessageBoxes.h"
#include "PlayListForm.h"
#include "ProgrammingTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Checks the play list form first on its own and then against a device emulator. Rows reach the
// form either through the entry dialog, whose texts are converted to numbers on the way, or as
// ready entries, and a send turns the rows and the form's own fields into one stored header and a
// list of items. The emulator tests give the form its link before the first send and let the
// emulator fall idle before they look at what it kept.
TEST(PlayListValues, DayMaskAndEntryDialog)
{
    struct Case {
        QList<bool> Days;
        int Mask;
    };
    // Day i adds 2 to the power i: days 0, 2 and 6 give 1 + 4 + 64 = 69, the last day alone gives
    // 64 and all seven give 127.
    const Case cases[] = {
        {QList<bool>(7, false), 0},
        {{true, false, true, false, false, false, true}, 69},
        {QList<bool>(7, true), 127},
        {{false, false, false, false, false, false, true}, 64},
    };
    for (const Case &k : cases)
        EXPECT_EQ(PlayListDayMask(k.Days), k.Mask);

    TPlayListItemForm dialog;
    dialog.ClipNoEd->setText("3");
    dialog.DayChbs[0]->setChecked(true);
    dialog.DayChbs[6]->setChecked(true);
    TPlayListEntry e = dialog.Entry();
    EXPECT_EQ(e.ClipNo, 3);
    EXPECT_EQ(e.Repeats, 1) << "an empty repeat count is 1";
    EXPECT_EQ(PlayListDayMask(e.Days), 65);
    dialog.CountEd->setText("x");
    EXPECT_EQ(dialog.Entry().Repeats, 1);
    dialog.CountEd->setText("4");
    EXPECT_EQ(dialog.Entry().Repeats, 4);

    TPlayListForm form;
    // The clip number has no fallback, unlike the repeat count above: a text that is no number
    // throws, and the throw must leave no row behind.
    dialog.ClipNoEd->setText("x");
    try {
        form.AddEntryFrom(dialog);
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "\"x\" nie jest prawidłową liczbą całkowitą.");
    }
    EXPECT_EQ(form.RowCount(), 0) << "no half-filled row";
    dialog.ClipNoEd->setText("2");
    form.AddEntryFrom(dialog);
    // The same dialog added twice gives two rows, so equal entries are not merged. The repeat
    // count 4 is still the one typed earlier.
    form.AddEntryFrom(dialog);
    ASSERT_EQ(form.RowCount(), 2);
    EXPECT_EQ(form.EntryAt(1).ClipNo, 2);
    EXPECT_EQ(form.EntryAt(1).Repeats, 4);
    EXPECT_EQ(form.EntryAt(1).StartDate, QDate(2000, 1, 1));
    form.DelButtonClick();
    EXPECT_EQ(form.RowCount(), 1);
    form.NewButtonClick();
    EXPECT_EQ(form.RowCount(), 0);
    form.DelButtonClick();
    EXPECT_EQ(form.RowCount(), 0) << "deleting from an empty list does nothing";
}

// The parameter picks the channel: true is TCP, false the pseudo-terminal. Emu stands before On
// because On is built from it and must be destroyed first.
class PlayListOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(PlayListOnEmulator, EntriesBeforeTheHeaderAndTheDelete)
{
    TPlayListForm form;
    form.SetLink(On.Link.get());
    form.SendButtonClick();
    EXPECT_EQ(progtest::KeptValue(Emu, "playlist", "@AL"), "0@AL0/0/1/1/0/0/0/99/12/31/23/59/59/1/50/0/")
        << "an empty list sends the header only";
    EXPECT_FALSE(Emu.state().values.contains("playlist.items"));

    for (int clip = 1; clip <= 3; ++clip) {
        TPlayListEntry e;
        // Entry 2 is inactive so that the digit in front of "@ALI" is seen to follow the row and
        // not the list.
        e.Active = clip != 2;
        e.ClipNo = clip;
        e.StartDate = QDate(2025, 5, clip);
        e.EndDate = QDate(2025, 6, 30);
        e.StartTime = QTime(8, 0, 0);
        e.EndTime = QTime(20, 30, 15);
        e.Days = {true, false, true, false, false, false, true};
        e.Repeats = clip * 10;
        form.AddEntry(e);
    }
    form.ActiveChb->setChecked(true);
    form.DisplayEfterTimeEd->setText("5");
    form.PlayCountEd->setText("x");
    try {
        form.SendButtonClick();
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError &) {
    }
    form.PlayCountEd->setText("2");
    // An empty display time is an error too; only the dialog's repeat count reads empty as a
    // default.
    form.DisplayEfterTimeEd->setText("");
    EXPECT_THROW(form.SendButtonClick(), EConvertError);
    // Waiting first makes the check below mean something: an item still on its way would otherwise
    // arrive after it.
    Emu.waitForIdle();
    EXPECT_FALSE(Emu.state().values.contains("playlist.items")) << "a bad number sends nothing";

    form.DisplayEfterTimeEd->setText("5");
    form.DisplayRefreshEd->setValue(200);
    form.SendButtonClick();
    const QByteArray header = progtest::KeptValue(Emu, "playlist", "1@AL");
    // Against the header of the empty list, the leading 1 comes from the active box, 5 is the
    // display time, and 2 and 200 near the end are the play count and the refresh value.
    EXPECT_EQ(header, "1@AL5/0/1/1/0/0/0/99/12/31/23/59/59/2/200/0/");
    const QList<QByteArray> items = Emu.state().values.value("playlist.items").split('\n');
    ASSERT_EQ(items.size(), 4);
    // Active, entry number 0, clip 1, start 25/5/1 at 8:00:00, end 25/6/30 at 20:30:15, day mask
    // 69, 10 repeats. Entry numbers count from 0 and years have two digits.
    EXPECT_TRUE(items[0].startsWith("1@ALI0/1/25/5/1/8/0/0/25/6/30/20/30/15/69/10/"))
        << items[0].toStdString();
    EXPECT_TRUE(items[1].startsWith("0@ALI1/2/")) << items[1].toStdString();
    EXPECT_TRUE(items[2].startsWith("1@ALI2/3/")) << "the third row is entry 2";
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    form.EditButtonClick();
    Emu.waitForIdle();
    QElapsedTimer waited;
    waited.start();
    // The delete is awaited for at most 10 seconds, with Qt events processed in each round so that
    // work queued on this thread can go on.
    while (Emu.state().values.contains("playlist") && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
        Emu.waitForIdle();
    }
    EXPECT_FALSE(Emu.state().values.contains("playlist")) << "\"2@AC\" deletes the list in the device";
}

INSTANTIATE_TEST_SUITE_P(Channels, PlayListOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
