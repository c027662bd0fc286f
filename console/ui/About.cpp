/*
 * Builds the about dialog and fills in two values that depend on a file. The constructor lays out
 * fixed captions, two of which keep a "%s" placeholder, and then translates them; ShowFileData
 * afterwards puts the version and the checksum in place of those markers. ShowAbout runs that
 * sequence for the program's own file and blocks until the dialog closes.
 */
#include "About.h"

#include "Common.h"
#include "Translation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

namespace {

const char *const LicenceNote =
    "Program serwisowy HalvorPL jest przeznaczony wyłącznie dla serwisantów autoryzowanych przez firmę "
    "Quelmar do obsługi drukarek fiskalnych tej firmy.\n\n"
    "Program udostępnia się w postaci, w jakiej jest, bez jakiejkolwiek gwarancji. Producent nie odpowiada "
    "za szkody wynikłe z użycia programu, w tym za utratę danych zapisanych w urządzeniu.\n\n"
    "Kopiowanie programu i przekazywanie go osobom trzecim bez zgody producenta jest zabronione.";

} // namespace

QString GetFileVersionText(const QString &FileName)
{
    // GetAppVersion serves only as a test here: an empty answer gives an empty text. What is shown
    // comes from the build's HALVOR_VERSION, so it is not read from FileName.
    if (FileName.isEmpty() || GetAppVersion(FileName).isEmpty())
        return QString();
    return QStringLiteral(HALVOR_VERSION "X") +
           (sizeof(void *) == 8 ? QStringLiteral(" (64bit)") : QStringLiteral(" (32bit)"));
}

TAboutForm::TAboutForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("O programie"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Logo = new QLabel(this);
    Logo->setObjectName(QStringLiteral("Logo"));
    const QIcon icon = QApplication::windowIcon();
    // Without a window icon the label is hidden, so the layout keeps no gap for it.
    if (!icon.isNull())
        Logo->setPixmap(icon.pixmap(64, 64));
    else
        Logo->hide();
    top->addWidget(Logo, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    const auto label = [this, texts](const char *Name, const QString &Text) {
        auto *l = new QLabel(Text, this);
        l->setObjectName(QLatin1String(Name));
        texts->addWidget(l);
        return l;
    };
    NameLbl = label("NameLbl", QStringLiteral("Program serwisowy do drukarek fiskalnych"));
    QFont bold = NameLbl->font();
    bold.setBold(true);
    NameLbl->setFont(bold);
    CopyrightLbl = label("CopyrightLbl", QStringLiteral("Copyright © Quelmar sp. z o.o."));
    VersionLabel = label("VersionLabel", QStringLiteral("Wersja %s"));
    CRC32Label = label("CRC32Label", QStringLiteral("Suma kontrolna %s"));
    top->addLayout(texts, 1);
    layout->addLayout(top);
    License = new QPlainTextEdit(QString::fromUtf8(LicenceNote), this);
    License->setObjectName(QStringLiteral("License"));
    License->setReadOnly(true);
    License->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(License, 1);
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    layout->addWidget(OK, 0, Qt::AlignRight);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 320);
    // Translation comes after the controls exist and before any value is filled in, so the
    // captions are looked up with their "%s" still inside.
    TranslateControls(this);
}

void TAboutForm::ShowFileData(const QString &FileName)
{
    // The captions (translated or not) hold the "%s" the values go into.
    VersionLabel->setText(VersionLabel->text().replace(QStringLiteral("%s"), GetFileVersionText(FileName)));
    // The CRC is padded to eight hex digits and then upper-cased: 0x1a2b shows as 00001A2B. A
    // second call would find no "%s" left and change nothing.
    CRC32Label->setText(CRC32Label->text().replace(
        QStringLiteral("%s"),
        QStringLiteral("%1").arg(FileCRC32(FileName), 8, 16, QLatin1Char('0')).toUpper()));
}

void ShowAbout()
{
    TAboutForm form(QApplication::activeWindow());
    form.ShowFileData(GetProgramFileName());
    form.exec();
}

} // namespace console
