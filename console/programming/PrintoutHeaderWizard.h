#pragma once

// The header wizard: a dialog for the taxpayer's name and address, remembered in the program's INI file, and
// the layout of its values as centred fields over the header's lines, wrapped word by word at the line
// width.

#include "PrintoutHeader.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;

namespace console {

// The next words that fit Width (blank-separated); a first word longer than Width gives its first Width
// characters and keeps the rest as the first word.
QByteArray TakeWords(QList<QByteArray> &Words, int Width);

// Places the values as fields of the given kinds from line Index on; each value's words wrap at the line's
// width, and the next value goes on where this one ended. Words beyond the tenth line are dropped. Index is
// left at the line after the last one used.
void PlaceWizardValues(TPrintoutHeader &Header, int &Index, const QList<QByteArray> &Values,
                       const QList<int> &Kinds);

struct TWizardValues {
    QByteArray TaxPayerName, Street, Building, Flat, PostalCode, City, Additional;
};
// Resets the header and lays the values out as the wizard's OK does.
void PlaceWizardHeader(TPrintoutHeader &Header, const TWizardValues &Values);

// The INI file the wizard remembers its values in: "HalvorPL.ini" in the program's folder when that folder
// is writable, else in the per-user data folder.
QString PrintoutHeaderWizardIniFile(const QString &ProgramFolder);

inline constexpr const char *PrintoutHeaderWizardSection = "PrintoutHeaderWizard";

} // namespace console

class TPrintoutHeaderWizardForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintoutHeaderWizardForm(QWidget *Parent = nullptr);

    QLineEdit *TaxPayerName, *Street, *Building, *Flat, *PostalCode, *City, *Additional;
    QPushButton *OK, *Cancel, *Clear;

    console::TWizardValues Values() const;
    void LoadValues(const QString &IniFile);
    void SaveValues(const QString &IniFile) const;
    void ClearClick();
};

// Shows the wizard; true with the values on OK, which are remembered in IniFile (by default the one of
// PrintoutHeaderWizardIniFile beside the program). A file that cannot be written leaves the values handed
// back and NotRemembered holding the message to show once the header is placed; it is empty otherwise.
bool RunPrintoutHeaderWizard(console::TWizardValues &Values, QWidget *Parent, const QString &IniFile,
                             QString &NotRemembered);
bool RunPrintoutHeaderWizard(console::TWizardValues &Values, QWidget *Parent, QString &NotRemembered);
