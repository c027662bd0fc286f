#pragma once

// The port hub's properties: the channel (for display) and the two time-outs the link reads back.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace console {

class TKAVRCommHubPropForm : public QDialog {
    Q_OBJECT
public:
    explicit TKAVRCommHubPropForm(QWidget *Parent = nullptr);

    // Channel "3" / "KRT-KRP" in protocol variant 2, else "1" / "Channel 1"; the client "Halvor Pl".
    void ShowFor(int ProtocolVersion);

    QLineEdit *ChannelNumber;
    QLineEdit *ChannelName;
    QLineEdit *ClientName;
    QGroupBox *TimeoutGroup;
    QLineEdit *StandardTimeoutED;
    QLineEdit *TestTimeoutED;
    QPushButton *Button1;
    QPushButton *Button2;
};

// The dialog as the link's hub-properties callback: shows Standard and Test, and on OK gives back what the
// two edits hold (the link reads a blank as its default). False when cancelled.
bool ShowHubPropertiesDialog(QString &Standard, QString &Test, int ProtocolVersion,
                             QWidget *Parent = nullptr);

} // namespace console
