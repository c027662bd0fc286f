#pragma once

// The "O programie" window: the program's name, version and the CRC-32 of its own file, and the licence note.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace console {

// The version text of FileName: for the program file the program's version, "X" and its word size in
// brackets ("2.0.0.0X (64bit)", or "(32bit)" in a 32-bit build). Our executables carry no version block, so
// any other file (and an empty name) gives an empty text.
QString GetFileVersionText(const QString &FileName);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *Parent = nullptr);

    // Fills the version and checksum labels by formatting their captions for FileName.
    void ShowFileData(const QString &FileName);

    QLabel *Logo;
    QLabel *NameLbl;
    QLabel *CopyrightLbl;
    QLabel *VersionLabel;
    QLabel *CRC32Label;
    QPushButton *OK;
    QPlainTextEdit *License;
};

// Creates the about window for the program file, shows it modally and frees it.
void ShowAbout();

} // namespace console
