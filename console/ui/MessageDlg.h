#pragma once

// The message dialog: a message in large letters that closes only after the technician has ticked the
// confirmation box and pressed "Ok". Neither Esc nor the window's close request ends it.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace console {

class TMsgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMsgDlg(QWidget *Parent = nullptr);

    // Sets the text, shows the dialog without modality and waits in a local event loop until it is hidden.
    void ShowAndWait(const QString &Text);

    QLabel *Label1;
    QCheckBox *ConfirmChb;
    QPushButton *OKBT;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

signals:
    void Hidden();
};

} // namespace console
