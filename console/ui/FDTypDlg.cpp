/*
 * Lets the user pick one of three document kinds from a list and returns the choice as a number.
 * Execute runs the dialog modally, and showEvent clears the result first, so a close by Escape,
 * which passes neither click handler, still returns 0. The OK button and a double click share one
 * handler that sets the result before closing.
 */
#include "FDTypDlg.h"

#include "Translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

TDocTypesDlg::TDocTypesDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("DocTypesDlg"));
    setWindowTitle(QStringLiteral("Typy dokumentów"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Otwórz jako :"), this));
    TypesLB = new QListWidget(this);
    TypesLB->setObjectName(QStringLiteral("TypesLB"));
    QFont bold = TypesLB->font();
    bold.setBold(true);
    TypesLB->setFont(bold);
    // The rows follow the order of TDocType, since OKClick derives the type from the row: row 0
    // gives 1, row 2 gives 3. A new kind must keep both in step.
    TypesLB->addItems(
        {QStringLiteral("Paragon"), QStringLiteral("Paragon apteczny"), QStringLiteral("Faktura")});
    layout->addWidget(TypesLB);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    buttons->addWidget(Cancel);
    buttons->addWidget(OK);
    layout->addLayout(buttons);
    // Enter takes Cancel: a stray Return opens nothing.
    OK->setAutoDefault(false);
    Cancel->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &TDocTypesDlg::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &TDocTypesDlg::CancelClick);
    // Return on the list emits itemActivated; only a real double click chooses the item.
    connect(TypesLB, &QListWidget::itemDoubleClicked, this, [this] { OKClick(); });
    resize(259, 143);
    TranslateControls(this);
}

int TDocTypesDlg::Execute()
{
    exec();
    return FResult;
}

void TDocTypesDlg::showEvent(QShowEvent *Event)
{
    FResult = 0;
    Cancel->setDefault(true);
    QDialog::showEvent(Event);
}

void TDocTypesDlg::OKClick()
{
    // A list can have a current item that is not selected, so both are checked. Without a
    // selection the row is -1 and the result 0, even though the dialog is accepted.
    const int row =
        TypesLB->currentItem() && TypesLB->currentItem()->isSelected() ? TypesLB->currentRow() : -1;
    FResult = row + 1;
    accept();
}

void TDocTypesDlg::CancelClick()
{
    FResult = 0;
    reject();
}

} // namespace console
