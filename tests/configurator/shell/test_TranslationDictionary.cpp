// The shipped dictionary against the program: its format, the rules that keep the first-hit lookup
// reversible, a pair for every registered message and every text of the main window, and the registry
// against the message variables defined in the sources.

#include "Common.Conversions.h"
#include "Creator.Messages.h"
#include "FiscalPrinter.Parameters.h"
#include "Frame.Parameters.h"
#include "Translation.h"
#include "test_MainFormFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The program adds the creator library's messages at start; so does this test, before anything runs.
const bool CreatorMessagesAdded = (AddMessageRegistration(RegisterCreatorMessages), true);

// Texts that stand on more than one side on purpose. Each entry: the text and why.
struct TAcceptedDuplicate {
    const char16_t *Text;
    const char *Reason;
};
const TAcceptedDuplicate AcceptedDuplicates[] = {
    {u"", "the empty text"},
};

bool Accepted(const QString &text)
{
    for (const TAcceptedDuplicate &d : AcceptedDuplicates)
        if (QString::fromUtf16(d.Text) == text)
            return true;
    return false;
}

QByteArray ShippedBytes()
{
    QFile file(QStringLiteral(":/DICT_TXT"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The dictionary line form of a text (the two escapes put back).
QString Escaped(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    text.replace(QStringLiteral("\n"), QStringLiteral("<CRLF>"));
    text.replace(QChar(0x00A0), QStringLiteral("<NBSP>"));
    return text;
}

// The Polish text of a registered variable: parameter texts from their table, others as they stand now
// (the test runs in Polish).
QString PolishOf(const TMessageVariable &message)
{
    const QString original = PolishOriginalOf(message.Variable);
    return original.isEmpty() ? *message.Variable : original;
}

// The pages that other libraries build into the window, as far as the shell has them: the parameters page
// in the advanced-options tab. Installed for the scope.
struct TShellPagesInWindow {
    TShellPagesInWindow()
    {
        TMainForm::SetAdvancedSettingsPageBuilder(
            [](TMainForm &, QWidget *Page) { new TParametersFrame(Page); });
    }
    ~TShellPagesInWindow() { TMainForm::SetAdvancedSettingsPageBuilder(nullptr); }
};

class ShippedDictionary : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        FileName = Dir.filePath(QStringLiteral("DICT.TXT"));
        // A translator of its own writes the resource out and loads it.
        ASSERT_NO_THROW(T.SetDictionary(FileName));
    }

    QString FileName;
    TTranslator T;
};

TEST_F(ShippedDictionary, IsWindows1250WithCrLfAndEndsWithTheEmptyThirdLine)
{
    const QByteArray bytes = ShippedBytes();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.endsWith("\"\r\n\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a bare CR at byte " << i;
        }
    }
    // Every character is one of Windows-1250's.
    EXPECT_EQ(TConverter::StrToAnsi(TConverter::AnsiToStr(bytes)), bytes);
    EXPECT_EQ(T.PLK().size(), T.ENU().size());
    EXPECT_EQ(bytes.count("\r\n\r\n"), T.PLK().size());
}

TEST_F(ShippedDictionary, KeepsTheFirstHitLookupReversible)
{
    QHash<QString, qsizetype> polish;
    QHash<QString, qsizetype> english;
    QStringList faults;
    for (qsizetype i = 0; i < T.PLK().size(); ++i) {
        const QString &p = T.PLK().at(i);
        const QString &e = T.ENU().at(i);
        if (polish.contains(p) && !Accepted(p))
            faults << QStringLiteral("Polish text of pairs %1 and %2: \"%3\"")
                          .arg(polish.value(p))
                          .arg(i)
                          .arg(p);
        if (english.contains(e) && !Accepted(e))
            faults << QStringLiteral("English text of pairs %1 and %2: \"%3\"")
                          .arg(english.value(e))
                          .arg(i)
                          .arg(e);
        polish.insert(p, i);
        english.insert(e, i);
    }
    for (qsizetype i = 0; i < T.PLK().size(); ++i) {
        const QString &p = T.PLK().at(i);
        const qsizetype other = T.ENU().indexOf(p);
        if (other >= 0 && other != i && !Accepted(p))
            faults << QStringLiteral("\"%1\" is Polish in pair %2 and English in pair %3")
                          .arg(p)
                          .arg(i)
                          .arg(other);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShippedDictionary, HasAPairForEveryRegisteredMessage)
{
    const QSet<QString> polish(T.PLK().begin(), T.PLK().end());
    QStringList missing;
    for (const TMessageVariable &message : RegisteredMessages()) {
        const QString text = PolishOf(message);
        if (!polish.contains(text))
            missing << message.Name + QStringLiteral(" has no pair; add:\nPLK: \"") + Escaped(text) +
                           QStringLiteral("\"\nENU: \"...\"\n");
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShippedDictionary, HasAPairForEveryTextOfTheMainWindow)
{
    TShellPagesInWindow pages;
    MakeForm();
    // The about box's value lines are rebuilt from message variables after every switch.
    QSet<QString> values;
    for (const char *name : {"VersionLabel", "ReleaseDateLabel", "CRC32Label", "OS"})
        if (auto *label = Form->findChild<QLabel *>(QLatin1String(name)))
            values.insert(label->text());
    // So is the parameters list's caption, from rstrParametersList.
    if (auto *group = Form->findChild<TQLMGroup *>(QStringLiteral("QLMPanelParameters")))
        values.insert(group->CaptionText());
    const QSet<QString> polish(T.PLK().begin(), T.PLK().end());
    QStringList missing;
    for (QString text : ControlTexts(Form.get())) {
        if (values.contains(text))
            continue;
        if (!text.contains(u'\r'))
            text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        if (!polish.contains(text) && !missing.contains(text))
            missing << text;
    }
    EXPECT_TRUE(missing.isEmpty()) << "main window texts without a pair:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

// The registry holds every message variable the sources define, but the eight names and help texts of
// parameters 360 to 363, and each one once.
TEST(MessageRegistry, LacksExactlyTheEightUntranslatedParameterTexts)
{
    QSet<QString> defined;
    const QRegularExpression definition(QStringLiteral(R"(^QString ((?:\w+::)?rstr\w+) =)"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpression parameterRow(QStringLiteral(R"(^PARAMETER_ROW\((\d{4}),)"),
                                          QRegularExpression::MultilineOption);
    // Halvor2's own folders and the shared link library, whose messages Halvor2 translates too.
    for (const char *folder : {"configurator", "link"}) {
        QDirIterator it(QStringLiteral(HALVOR_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.inc")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            for (auto m = definition.globalMatch(source); m.hasNext();)
                defined.insert(m.next().captured(1));
            if (it.fileName() == QStringLiteral("FiscalPrinter.Parameters.Options.inc"))
                for (auto m = parameterRow.globalMatch(source); m.hasNext();) {
                    const QString number = m.next().captured(1);
                    defined.insert(QStringLiteral("rstrParameterName") + number);
                    defined.insert(QStringLiteral("rstrParameterInfo") + number);
                }
        }
    }
    ASSERT_GT(defined.size(), 1000);

    QSet<QString> registered;
    QStringList twice;
    for (const TMessageVariable &message : RegisteredMessages()) {
        if (registered.contains(message.Name))
            twice << message.Name;
        registered.insert(message.Name);
    }
    EXPECT_TRUE(twice.isEmpty()) << "registered twice: " << twice.join(QStringLiteral(", ")).toStdString();
    const QSet<QString> unknown = registered - defined;
    EXPECT_TRUE(unknown.isEmpty()) << "registered, not defined: "
                                   << QStringList(unknown.begin(), unknown.end()).join(u' ').toStdString();

    QStringList lacking(QStringList((defined - registered).begin(), (defined - registered).end()));
    lacking.sort();
    const QStringList expected = {
        QStringLiteral("rstrParameterInfo0360"), QStringLiteral("rstrParameterInfo0361"),
        QStringLiteral("rstrParameterInfo0362"), QStringLiteral("rstrParameterInfo0363"),
        QStringLiteral("rstrParameterName0360"), QStringLiteral("rstrParameterName0361"),
        QStringLiteral("rstrParameterName0362"), QStringLiteral("rstrParameterName0363"),
    };
    EXPECT_EQ(lacking, expected) << "not registered: " << lacking.join(u' ').toStdString();
}

// With HALVOR_DUMP_TEXTS set, writes every registered Polish text and every main window text, one a line in
// the dictionary's escaped form, to that file (for whoever adds the pairs).
TEST_F(MainFormTest, DumpsTheTextsToTranslateWhenAsked)
{
    const QString target = qEnvironmentVariable("HALVOR_DUMP_TEXTS");
    if (target.isEmpty())
        GTEST_SKIP() << "HALVOR_DUMP_TEXTS not set";
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const TMessageVariable &message : RegisteredMessages())
        out << message.Name << '\t' << Escaped(PolishOf(message)) << '\n';
    TShellPagesInWindow pages;
    MakeForm();
    for (const QString &text : ControlTexts(Form.get()))
        out << "form" << '\t' << Escaped(text) << '\n';
}

} // namespace
