// The operations window saves its frames' settings when it closes: a settings file that cannot be written is
// reported once and the program goes on; a writable one receives the settings without a message.
#include "ConsoleFolders.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TOwsDocuments {
    TOwsDocuments()
    {
        SetCommonDocumentsFolderSource([path = Dir.path()] { return path; });
    }
    ~TOwsDocuments() { SetCommonDocumentsFolderSource(nullptr); }
    QString SettingsFile() const { return Dir.path() + QStringLiteral("/Quelmar/Halvor/QX210Dg.Ini"); }
    QTemporaryDir Dir;
};

TEST(OperationsWindowSettings, AFileThatCannotBeWrittenIsReportedOnceOnClose)
{
    TOwsDocuments documents;
    // The settings file's name is taken by a folder: no save can put a file there.
    ASSERT_TRUE(QDir().mkpath(documents.SettingsFile()));
    console::TScriptedMessageBoxes boxes;
    auto dlg = std::make_unique<console::TOperationsDlg>(OperationsCatalogue(), nullptr);
    const qsizetype before = boxes.Requests().size();
    dlg.reset();
    ASSERT_EQ(boxes.Requests().size(), before + 1) << "one message for all the frames that save";
    EXPECT_EQ(boxes.Requests().back().Kind, console::TMessageKind::Error);
    EXPECT_TRUE(boxes.Requests().back().Text.contains(documents.SettingsFile()))
        << boxes.Requests().back().Text.toStdString();
    EXPECT_TRUE(QFileInfo(documents.SettingsFile()).isDir());

    // The program goes on: another window opens and closes.
    auto again = std::make_unique<console::TOperationsDlg>(OperationsCatalogue(), nullptr);
    again.reset();
    EXPECT_EQ(boxes.Requests().size(), before + 2);
}

TEST(OperationsWindowSettings, AWritableFileGetsTheSettingsSilently)
{
    TOwsDocuments documents;
    console::TScriptedMessageBoxes boxes;
    auto dlg = std::make_unique<console::TOperationsDlg>(OperationsCatalogue(), nullptr);
    const qsizetype before = boxes.Requests().size();
    dlg.reset();
    EXPECT_EQ(boxes.Requests().size(), before);
    EXPECT_TRUE(QFileInfo(documents.SettingsFile()).isFile());
    EXPECT_GT(QFileInfo(documents.SettingsFile()).size(), 0);
}

} // namespace
