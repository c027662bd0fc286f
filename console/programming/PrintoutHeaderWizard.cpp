/*
 * Asks for a taxpayer's name and address in a dialog, remembers the entries in an ini file and
 * lays them out as header lines. RunPrintoutHeaderWizard loads the file into the form, shows it
 * and, on OK, hands out the values before it tries to save them. Placing them is a separate step:
 * PlaceWizardHeader clears a header and passes groups of values to PlaceWizardValues, which wraps
 * them by words. A running line index links these groups. Loading, saving and clearing share one
 * table of keys and edits.
 */
#include "PrintoutHeaderWizard.h"

#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "FrameDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace console;
using namespace Qt::StringLiterals;

namespace console {

// Takes words from the front of the list for one line of at most Width bytes and leaves the rest
// for the next call. With width 10 and words of 3, 7 and 2 bytes, the first call gives the 3-byte
// word alone, as 3 + 1 + 7 = 11; the second gives 7 + 1 + 2 = 10. Width has to be positive, or a
// non-empty word is not used up.
QByteArray TakeWords(QList<QByteArray> &Words, int Width)
{
    QByteArray result;
    while (!Words.isEmpty()) {
        // An empty word comes from a doubled blank. At the start of a line it leaves the result
        // empty and so vanishes; further on it adds its blank, and the doubled blank is kept.
        if (!result.isEmpty()) {
            if (result.size() + 1 + Words.first().size() > Width)
                break;
            result += ' ' + Words.takeFirst();
            continue;
        }
        // A word is broken only when it starts a line and is too long for a whole one. Its rest
        // stays first in the list: 25 bytes at width 10 give 10, 10 and 5, and the last 5 can
        // share their line with following words.
        if (Words.first().size() > Width) {
            result = Words.first().left(Width);
            Words.first().remove(0, Width);
            break;
        }
        result = Words.takeFirst();
    }
    return result;
}

namespace {

QList<QByteArray> SplitWords(const QByteArray &Value)
{
    QList<QByteArray> words = Value.split(' ');
    // A blank at the very end gives no word (nor does an empty value).
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

} // namespace

// Places a group of values from line Index on, each value starting on the line where the one
// before it ended. A short street and building number thus become two fields of one line, with
// kinds taken by position. Index belongs to the caller and carries on into the next group.
void PlaceWizardValues(TPrintoutHeader &Header, int &Index, const QList<QByteArray> &Values,
                       const QList<int> &Kinds)
{
    for (qsizetype i = 0; i < Values.size(); ++i) {
        QList<QByteArray> words = SplitWords(Values[i]);
        bool placed = false;
        while (!words.isEmpty()) {
            // When the ten lines are used up, the remaining words are dropped without an error.
            if (Index >= HeaderLineCount) {
                words.clear();
                break;
            }
            TPrintoutHeaderLine &line = Header.Lines(Index);
            line.SetAlignment(1);
            line.SetAttributes(0);
            TPrintoutHeaderLineField *field = line.AddField(8, {});
            // The kind is set before the text, because SetText cuts to the limit of the current
            // kind. The words have already left the list by then, so what is cut does not move to
            // the next line. A value without a kind of its own gets 8.
            field->SetKind(Kinds.value(i, 8));
            field->SetText(TakeWords(words, line.CharsPerLine()));
            placed = true;
            ++Index;
        }
        // Stepping back lets the next value join the last line of this one. An empty value has
        // placed nothing, so there is no step to undo.
        if (placed && i + 1 < Values.size())
            --Index;
    }
}

void PlaceWizardHeader(TPrintoutHeader &Header, const TWizardValues &V)
{
    Header.Reset();
    int index = 0;
    // The name is a group of its own: it may wrap over several lines, and the street then starts
    // below it.
    PlaceWizardValues(Header, index, {V.TaxPayerName}, {1});
    // The slash is a separate field of kind 8, so the building and flat fields hold nothing but
    // their numbers. Without a flat it is left out too.
    if (!V.Flat.isEmpty())
        PlaceWizardValues(Header, index, {V.Street, V.Building, "/", V.Flat}, {7, 4, 8, 5});
    else
        PlaceWizardValues(Header, index, {V.Street, V.Building}, {7, 4});
    PlaceWizardValues(Header, index, {V.PostalCode, V.City}, {2, 3});
    if (!V.Additional.isEmpty())
        PlaceWizardValues(Header, index, {V.Additional}, {8});
}

QString PrintoutHeaderWizardIniFile(const QString &ProgramFolder)
{
    // The values are kept beside the program, as on the system this console comes from, where the program
    // folder may be written; an installed program's folder usually is not, and then the user's own folder
    // takes the file.
    const QFileInfo folder(ProgramFolder);
    if (!ProgramFolder.isEmpty() && folder.isDir() && folder.isWritable())
        return QDir(ProgramFolder).filePath(u"HalvorPL.ini"_s);
    return QDir(GetAppDataFolder(true)).filePath(u"HalvorPL.ini"_s);
}

} // namespace console

namespace {

// A typed '"' is kept as the closing typographic quotation mark, byte 0x94 of Windows-1250 (the file's code
// page), and read back as '"'.
const QChar WizardQuote(0x201D);

} // namespace

// Builds the dialog in code. The edits and buttons are children of the form, which frees them. The
// texts given to the edits also serve as defaults when LoadValues finds no stored entry.
TPrintoutHeaderWizardForm::TPrintoutHeaderWizardForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"PrintoutHeaderWizardForm"_s);
    setWindowTitle(u"Kreator nagłówka dla urządzeń online"_s);
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    auto edit = [this](const QString &Name, const QString &Text) {
        auto *e = new QLineEdit(Text, this);
        e->setObjectName(Name);
        return e;
    };
    TaxPayerName = edit(u"TaxPayerName"_s, u"Przedsiębiorstwo Handlowe \"Jarzębina\" Sp. z o.o."_s);
    Street = edit(u"Street"_s, u"ul. Klonowa"_s);
    Building = edit(u"Building"_s, u"12"_s);
    Flat = edit(u"Flat"_s, {});
    PostalCode = edit(u"PostalCode"_s, u"00-950"_s);
    City = edit(u"City"_s, u"Warszawa"_s);
    Additional = edit(u"Additional"_s, {});
    auto label = [this](const QString &Text, QWidget *Buddy) {
        auto *l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        return l;
    };
    grid->addWidget(label(u"Nazwa podatnika"_s, TaxPayerName), 0, 0);
    grid->addWidget(TaxPayerName, 0, 1, 1, 4);
    grid->addWidget(label(u"Ulica"_s, Street), 1, 0);
    grid->addWidget(Street, 1, 1, 1, 4);
    grid->addWidget(label(u"Numer"_s, Building), 2, 0);
    grid->addWidget(Building, 2, 1);
    grid->addWidget(label(u" / "_s, Flat), 2, 2);
    grid->addWidget(Flat, 2, 3);
    grid->addWidget(label(u"Kod pocztowy"_s, PostalCode), 3, 0);
    grid->addWidget(PostalCode, 3, 1);
    grid->addWidget(label(u"Miejscowość"_s, City), 4, 0);
    grid->addWidget(City, 4, 1, 1, 4);
    grid->addWidget(label(u"Dodatkowe informacje"_s, Additional), 5, 0);
    grid->addWidget(Additional, 5, 1, 1, 4);
    TaxPayerName->setMinimumWidth(360);
    auto *buttons = new QHBoxLayout;
    column->addLayout(buttons);
    auto button = [this, buttons](const QString &Name, const QString &Text) {
        auto *b = new QPushButton(Text, this);
        b->setObjectName(Name);
        buttons->addWidget(b);
        return b;
    };
    Clear = button(u"Clear"_s, u"Wyczyść"_s);
    buttons->addStretch();
    OK = button(u"OK"_s, u"OK"_s);
    Cancel = button(u"Cancel"_s, u"Anuluj"_s);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Clear, &QPushButton::clicked, this, [this] { ClearClick(); });
    // The window keeps to the size its layout asks for and cannot be resized by hand; the minimum
    // width of the name edit therefore sets how wide it gets.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TWizardValues TPrintoutHeaderWizardForm::Values() const
{
    // The texts go into the result by position, so their order has to follow the members of
    // TWizardValues. They are handed over as bytes because header lengths count bytes.
    return {ToBytes(TaxPayerName->text()), ToBytes(Street->text()),     ToBytes(Building->text()),
            ToBytes(Flat->text()),         ToBytes(PostalCode->text()), ToBytes(City->text()),
            ToBytes(Additional->text())};
}

namespace {

// Pairs each ini key with the edit it belongs to, through pointers to members. A new edit needs a
// row here to be loaded, saved and cleared, and a changed key no longer finds the value stored
// under the old one.
const QList<QPair<const char *, QLineEdit * TPrintoutHeaderWizardForm::*>> WizardKeys{
    {"TaxPayerName", &TPrintoutHeaderWizardForm::TaxPayerName},
    {"Street", &TPrintoutHeaderWizardForm::Street},
    {"Building", &TPrintoutHeaderWizardForm::Building},
    {"Flat", &TPrintoutHeaderWizardForm::Flat},
    {"PostalCode", &TPrintoutHeaderWizardForm::PostalCode},
    {"City", &TPrintoutHeaderWizardForm::City},
    {"Additional", &TPrintoutHeaderWizardForm::Additional},
};

} // namespace

void TPrintoutHeaderWizardForm::LoadValues(const QString &IniFile)
{
    const TIniFile ini(IniFile);
    const QString section = QLatin1String(PrintoutHeaderWizardSection);
    for (const auto &[key, edit] : WizardKeys) {
        QLineEdit *e = this->*edit;
        // The text now in the edit is the default for a missing key. It is put into the stored
        // form first, because the result is converted back whichever of the two it is. A closing
        // typographic mark typed by the user therefore returns as a plain '"'.
        QString value =
            ini.ReadString(section, QLatin1String(key), QString(e->text()).replace('"', WizardQuote));
        e->setText(value.replace(WizardQuote, '"'));
    }
}

void TPrintoutHeaderWizardForm::SaveValues(const QString &IniFile) const
{
    TIniFile ini(IniFile);
    const QString section = QLatin1String(PrintoutHeaderWizardSection);
    ini.BeginUpdate();
    // Empty edits are written as well, so a cleared entry replaces the one stored before.
    for (const auto &[key, edit] : WizardKeys)
        ini.WriteString(section, QLatin1String(key),
                        QString((this->*edit)->text()).replace('"', WizardQuote));
    ini.EndUpdate();
}

void TPrintoutHeaderWizardForm::ClearClick()
{
    // Only the edits change here; the file keeps its values until the dialog is accepted.
    for (const auto &[key, edit] : WizardKeys)
        (this->*edit)->clear();
}

// True means OK was chosen, even if saving failed; NotRemembered then holds the message to show.
// On cancel, Values and the file stay as they were and NotRemembered is empty.
bool RunPrintoutHeaderWizard(TWizardValues &Values, QWidget *Parent, const QString &IniFile,
                             QString &NotRemembered)
{
    NotRemembered.clear();
    TPrintoutHeaderWizardForm form(Parent);
    form.LoadValues(IniFile);
    if (form.exec() != QDialog::Accepted)
        return false;
    Values = form.Values();
    // The values are the technician's whatever the file does: a file that cannot be written only means
    // they are not offered next time.
    try {
        form.SaveValues(IniFile);
    } catch (const std::exception &e) {
        NotRemembered =
            QStringLiteral("Wartości kreatora nie zostały zapamiętane. %1").arg(QString::fromUtf8(e.what()));
    }
    return true;
}

bool RunPrintoutHeaderWizard(TWizardValues &Values, QWidget *Parent, QString &NotRemembered)
{
    // The path is worked out once and serves both loading and saving, so a folder whose write
    // permission changes while the dialog is open cannot split the two.
    return RunPrintoutHeaderWizard(
        Values, Parent, PrintoutHeaderWizardIniFile(QCoreApplication::applicationDirPath()), NotRemembered);
}
