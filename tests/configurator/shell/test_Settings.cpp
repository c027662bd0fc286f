// The application settings and the service data in the application INI file.

#include "Common.IniFile.h"
#include "Frame.Settings.h"
#include "QLM.Controls.Frames.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets an empty directory of its own, removed when the fixture goes. A test therefore
// starts without an INI file until it writes one, and nothing carries over to the next.
class SettingsFile : public ::testing::Test {
protected:
    QString Ini() const { return Dir.filePath(QStringLiteral("Halvor2.ini")); }

    // Replaces the whole file, so a loop starts every pass from its own text alone. The file is
    // closed on return, before the code under test opens it. A failed ASSERT leaves only this
    // helper: the test is marked as failed but runs on.
    void Write(const QByteArray &text)
    {
        QFile file(Ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QByteArray Read() const
    {
        QFile file(Ini());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // As a fixture member it outlives the locals of a test, so settings that save when destroyed
    // still find their directory.
    QTemporaryDir Dir;
};

TEST_F(SettingsFile, NoFileGivesTheDefaults)
{
    TApplicationSettings settings(Ini());
    EXPECT_EQ(settings.Theme(), QLMBright);
    EXPECT_EQ(settings.Language(), Polish);
    EXPECT_EQ(settings.WindowState(), wsNormal);
    EXPECT_TRUE(settings.CheckUpdates());

    TService service;
    service.LoadFromFile(Ini());
    EXPECT_EQ(service.Servicemen().Count(), 0);
    EXPECT_TRUE(service.GetTaxPayerId().isEmpty());
}

TEST_F(SettingsFile, ReadsValuesAsTheProfileRoutinesDoAndOutOfRangeAsDefault)
{
    // Keys left out of a row must give their defaults: bright, Polish, normal and true. Only the
    // first row departs from them, in all four values; the others hold text that is not a number
    // or a number out of range.
    const struct {
        const char *Text;
        TQLMColorTheme Theme;
        TLanguage Language;
        TWindowState State;
        bool CheckUpdates;
    } cases[] = {
        {"Theme=0\r\nLanguage=1\r\nWindowState=2\r\nCheckUpdates=0\r\n", QLMDark, English, wsMaximized,
         false},
        {"CheckUpdates=7\r\n", QLMBright, Polish, wsNormal, true},
        {"CheckUpdates=no\r\n", QLMBright, Polish, wsNormal, true},
        {"Theme=x\r\n", QLMBright, Polish, wsNormal, true},
        {"Theme=5\r\nLanguage=2\r\nWindowState=9\r\n", QLMBright, Polish, wsNormal, true},
        {"Theme=-1\r\nLanguage=-1\r\nWindowState=-1\r\n", QLMBright, Polish, wsNormal, true},
    };
    for (const auto &c : cases) {
        Write(QByteArray("[Settings]\r\n") + c.Text);
        TApplicationSettings settings(Ini());
        EXPECT_EQ(settings.Theme(), c.Theme) << c.Text;
        EXPECT_EQ(settings.Language(), c.Language) << c.Text;
        EXPECT_EQ(settings.WindowState(), c.State) << c.Text;
        EXPECT_EQ(settings.CheckUpdates(), c.CheckUpdates) << c.Text;
    }
}

TEST_F(SettingsFile, SavesTheFourKeysInOrderAndAtDestruction)
{
    {
        // The inner block ends the object's life before the file is read, and no save is called in
        // it.
        TApplicationSettings settings(Ini());
        settings.SetWindowState(wsMaximized);
    }
    // The comparison covers the whole file: keys nobody set are written with their defaults, so
    // only WindowState differs from them.
    EXPECT_EQ(Read(),
              QByteArray("[Settings]\r\nTheme=1\r\nLanguage=0\r\nWindowState=2\r\nCheckUpdates=1\r\n"));
}

TEST_F(SettingsFile, ChoosingTheLanguageInEffectWritesNothing)
{
    // The language belongs to the process. Were another one in effect, the call below would be a
    // real change and could write the file.
    ASSERT_EQ(GetLanguage(), Polish);
    // Destruction writes the file, as the test above shows, so the object must still be alive when
    // the file's absence is checked.
    auto settings = std::make_unique<TApplicationSettings>(Ini());
    ApplicationSettings = settings.get();
    SetApplicationLanguage(Polish);
    EXPECT_FALSE(QFileInfo::exists(Ini()));
    // Cleared before settings is destroyed at the end of the test, which keeps the global pointer
    // from referring to a dead object.
    ApplicationSettings = nullptr;
}

// ---- Servicemen ----

TEST(Serviceman, HasIsExactAndAsStringNamesTheThreeTexts)
{
    const TServiceman s(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("K-7"));
    EXPECT_TRUE(s.Has(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("K-7")));
    EXPECT_FALSE(s.Has(QStringLiteral("jan"), QStringLiteral("Kowalski"), QStringLiteral("K-7")));
    EXPECT_FALSE(s.Has(QStringLiteral("Jan"), QStringLiteral("Kowalski "), QStringLiteral("K-7")));
    EXPECT_EQ(s.AsString(), QStringLiteral("Imię: Jan\r\nNazwisko: Kowalski\r\nIdentyfikator: K-7"));

    TServicemen list;
    list.Add(QStringLiteral("Anna"), QStringLiteral("Nowak"), QStringLiteral("N-1"));
    list.Add(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("K-7"));
    EXPECT_TRUE(list.Exists(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("K-7")));
    // All three texts occur in the list but not in one entry, so a match has to be found within a
    // single serviceman.
    EXPECT_FALSE(list.Exists(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("K-7")));
}

TEST_F(SettingsFile, DeletingTheLastServicemanKeepsItsOldSection)
{
    {
        TService service;
        service.LoadFromFile(Ini());
        for (int i = 1; i <= 3; ++i)
            service.Servicemen().Add(QStringLiteral("Imię%1").arg(i), QStringLiteral("Nazwisko%1").arg(i),
                                     QStringLiteral("ID%1").arg(i));
        service.Save();
        service.Servicemen().Delete(2);
        service.Save();
    }
    const TIniFile file(Ini());
    // The fallback of -1 tells a missing key from a real count.
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Servicemen"), QStringLiteral("Count"), -1), 2);
    // Save lowers Count but leaves the section of the deleted entry. Loading is bounded by Count,
    // so ID3 does not come back and ID2 is the last.
    EXPECT_TRUE(file.SectionExists(QStringLiteral("Serviceman_2")));

    TService next;
    next.LoadFromFile(Ini());
    ASSERT_EQ(next.Servicemen().Count(), 2);
    EXPECT_EQ(next.Servicemen()[1].Identifier(), QStringLiteral("ID2"));
}

TEST_F(SettingsFile, ACountOfZeroOrBelowGivesAnEmptyList)
{
    for (const char *count : {"0", "-1"}) {
        Write(QByteArray("[Servicemen]\r\nCount=") + count +
              "\r\n[Serviceman_0]\r\nForename=A\r\nSurname=B\r\nIdentifier=C\r\n");
        TService service;
        // The entry added first shows that loading replaces the list, and the filled Serviceman_0
        // in the file shows that Count alone decides here.
        service.Servicemen().Add(QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"));
        service.LoadFromFile(Ini());
        EXPECT_EQ(service.Servicemen().Count(), 0) << count;
    }
    // A missing section below Count gives a serviceman with empty texts.
    Write("[Servicemen]\r\nCount=2\r\n[Serviceman_1]\r\nForename=A\r\n");
    TService service;
    service.LoadFromFile(Ini());
    ASSERT_EQ(service.Servicemen().Count(), 2);
    // The empty entry holds its place; skipping it would move A from index 1 to index 0.
    EXPECT_TRUE(service.Servicemen()[0].Has(QString(), QString(), QString()));
    EXPECT_TRUE(service.Servicemen()[1].Has(QStringLiteral("A"), QString(), QString()));
}

TEST_F(SettingsFile, AFalseCountEndsAtTheLastServicemanSection)
{
    // A section at or beyond Count is not read; the one below it still keeps the gap before it.
    Write(
        "[Servicemen]\r\nCount=2000000000\r\n[Serviceman_0]\r\nForename=A\r\n[Serviceman_2]\r\nForename=C\r\n"
        "[Serviceman_x]\r\nForename=X\r\n");
    TService service;
    service.LoadFromFile(Ini());
    // The highest numbered section is 2, so the list ends at three entries instead of two thousand
    // million. Serviceman_x has no number and adds nothing.
    ASSERT_EQ(service.Servicemen().Count(), 3);
    EXPECT_TRUE(service.Servicemen()[1].Has(QString(), QString(), QString()));
    EXPECT_TRUE(service.Servicemen()[2].Has(QStringLiteral("C"), QString(), QString()));

    Write("[Servicemen]\r\nCount=2\r\n[Serviceman_0]\r\nForename=A\r\n[Serviceman_2]\r\nForename=C\r\n");
    TService bounded;
    bounded.LoadFromFile(Ini());
    // Count=2 admits sections 0 and 1. Section 2 is out of bounds and 1 does not exist, so the
    // last one found is 0 and the list has one entry, not two.
    EXPECT_EQ(bounded.Servicemen().Count(), 1);
}

TEST_F(SettingsFile, TheGridShowsTheListFitsItsLastColumnAndFollowsTheSelection)
{
    QTableWidget grid(0, 5);
    grid.resize(600, 300);
    grid.verticalScrollBar()->hide();
    for (int c = 0; c < 4; ++c)
        grid.setColumnWidth(c, 100);
    grid.setColumnWidth(4, 10);

    TService service;
    // The grid and the callback are set before loading, because it is the load that fills the rows
    // and reports the selection.
    service.Servicemen().SetGrid(&grid);
    QList<QPair<int, int>> selections;
    service.Servicemen().SetOnSelectCell([&](int column, int row) { selections.append({column, row}); });
    Write("[Servicemen]\r\nCount=2\r\n[Serviceman_0]\r\nForename=Anna\r\nSurname=Nowak\r\nIdentifier=N-1\r\n"
          "[Serviceman_1]\r\nForename=Jan\r\nSurname=Kowalski\r\nIdentifier=K-7\r\n");
    service.LoadFromFile(Ini());

    ASSERT_EQ(grid.rowCount(), 2);
    // The first column numbers the rows from 1, so the row at index 1 reads "2.".
    const QStringList row1 = {grid.item(1, 0)->text(), grid.item(1, 1)->text(), grid.item(1, 2)->text(),
                              grid.item(1, 3)->text(), grid.item(1, 4)->text()};
    EXPECT_EQ(row1, (QStringList{QStringLiteral("2."), QStringLiteral("Jan"), QStringLiteral("Kowalski"),
                                 QStringLiteral("K-7"), QStringLiteral("0")}));
    // 600 + 10 - (5 columns + 4 x 100 + 10)
    EXPECT_EQ(grid.columnWidth(4), 195);
    EXPECT_EQ(selections.size(), 1);
}

// ---- Service data bound to controls ----

TEST_F(SettingsFile, UnboundControlsReadEmptyAndIgnoreWrites)
{
    TService service;
    // The texts live in the bound controls, not in the service, so a write without a control is
    // lost.
    service.SetName(QStringLiteral("Serwis"));
    service.SetTaxPayerId(QStringLiteral("1234563218"));
    EXPECT_TRUE(service.GetName().isEmpty());
    EXPECT_TRUE(service.GetTaxPayerId().isEmpty());

    // The controls are held by pointer so that they can be destroyed while the service still
    // refers to them; nothing tells it to unbind.
    auto row = std::make_unique<TQLMParameter>();
    auto edit = std::make_unique<QLineEdit>();
    service.SetNameParameter(row.get());
    service.SetTaxPayerIdEdit(edit.get());
    service.SetName(QStringLiteral("Serwis"));
    EXPECT_EQ(row->GetValueText(), QStringLiteral("Serwis"));
    EXPECT_TRUE(HoldsUserData(row.get())) << "the row is marked as user data for the translator";
    row.reset();
    edit.reset();
    EXPECT_TRUE(service.GetName().isEmpty()) << "a destroyed control reads as unbound";
    service.SetName(QStringLiteral("Inny"));
    service.Save();
}

TEST_F(SettingsFile, TheTaxIdSetterValidatesItsFrame)
{
    QWidget page;
    auto *frame = new TQLMEditBackground(&page);
    auto *edit = new QLineEdit(frame);
    frame->SetEdit(edit);
    frame->SetMarkIfEditIsNotValid(true);
    // Ten characters are the minimum: the nine digits below mark the frame and the ten digits
    // clear the mark.
    frame->SetEditTextMinLength(10);
    TService service;
    service.SetTaxPayerIdEdit(edit);
    service.SetTaxPayerId(QStringLiteral("123456321"));
    EXPECT_TRUE(frame->IsMarked());
    service.SetTaxPayerId(QStringLiteral("1234563218"));
    EXPECT_FALSE(frame->IsMarked());
}

TEST_F(SettingsFile, AChangeSavedOnChangeIsInTheFileAtOnce)
{
    QWidget page;
    auto *edit = new QLineEdit(&page);
    TQLMParameter *rows[8];
    for (TQLMParameter *&row : rows)
        row = new TQLMParameter(&page);
    TService service;
    // Binding comes before LoadFromFile, since values read without a control would be dropped and
    // Name=Stary would not reach its row.
    service.SetTaxPayerIdEdit(edit);
    service.SetNameParameter(rows[0]);
    service.SetPostOfficeParameter(rows[1]);
    service.SetPostalCodeParameter(rows[2]);
    service.SetStreetParameter(rows[3]);
    service.SetCityParameter(rows[4]);
    service.SetBuildingParameter(rows[5]);
    service.SetFlatParameter(rows[6]);
    service.SetPhoneNumberParameter(rows[7]);
    Write("[Other]\r\nKey=1\r\n[Service]\r\nName=Stary\r\n");
    service.LoadFromFile(Ini());
    EXPECT_EQ(rows[0]->GetValueText(), QStringLiteral("Stary"));

    service.SetName(QStringLiteral("Serwis \"Kasa\""));
    service.SetCity(QStringLiteral("Łódź"));
    service.SetTaxPayerId(QStringLiteral("1234563218"));
    service.Servicemen().Add(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("K-7"));
    service.Save();

    // The file is read while the service is alive, so what it holds comes from Save and not from a
    // destructor.
    const TIniFile file(Ini());
    EXPECT_EQ(file.ReadString(QStringLiteral("Service"), QStringLiteral("Name"), QString()),
              QStringLiteral("Serwis \"Kasa\""));
    EXPECT_EQ(file.ReadString(QStringLiteral("Service"), QStringLiteral("City"), QString()),
              QStringLiteral("Łódź"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Service"), QStringLiteral("TaxPayerId"), QString()),
              QStringLiteral("1234563218"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Serviceman_0"), QStringLiteral("Surname"), QString()),
              QStringLiteral("Kowalski"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Other"), QStringLiteral("Key"), QString()), QStringLiteral("1"))
        << "other writers' keys stay";
    // All nine keys are there, though the test set only three of them.
    EXPECT_EQ(
        file.ReadSection(QStringLiteral("Service")),
        (QStringList{QStringLiteral("Name"), QStringLiteral("TaxPayerId"), QStringLiteral("PostOffice"),
                     QStringLiteral("PostalCode"), QStringLiteral("Street"), QStringLiteral("City"),
                     QStringLiteral("Building"), QStringLiteral("Flat"), QStringLiteral("PhoneNumber")}));

    service.Reset();
    EXPECT_TRUE(rows[0]->GetValueText().isEmpty());
    EXPECT_EQ(service.Servicemen().Count(), 0);
}

} // namespace
