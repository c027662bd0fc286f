#pragma once

// "Definiowanie wydruku drukowanego po paragonie": the non-fiscal text the device prints after each receipt,
// edited in a grid of attributes and texts, kept in grid files, defined or deleted on the device.

#include "FrameDescription.h"

#include <QByteArray>

extern const console::FrameSpec TPrintouAfterReceiptFrameSpec;

extern QString rstrPrintoutDefinitionFilter;
extern QString rstrLoadPrintoutDefinitionTitle;
extern QString rstrLoadPrintoutDefinitionFailed;
extern QString rstrSavePrintoutDefinitionTitle;
extern QString rstrSavePrintoutDefinitionFailed;

namespace console {

// Every quotation mark preceded by one backslash; marks already escaped are not escaped again.
QByteArray EscapeQuotes(const QByteArray &Text);

} // namespace console

class TPrintouAfterReceiptFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TPrintouAfterReceiptFrame(QWidget *Parent = nullptr);

protected:
    // "Load" and "Save" go through the file dialogs; other buttons to React.
    void ButtonClicked(const QString &Name) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
