#pragma once

// One line of the structured printout header drawn as the device prints it (glyph sheets of 9, 13, 18 and 26
// by 28 pixels, one cell per Windows-1250 code, scaled by the line's size attributes, inverted for inverse
// lines) and, while the line is in edit mode, one field editor per field below the drawing.

#include "PrintoutHeader.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace console {

// The glyph sheet named "09x28", "13x28", "18x28" or "26x28": 16 by 16 cells with a one-pixel grid, the
// glyph of code c in column c mod 16, row c div 16. Painted once, on first use.
const QImage &HeaderGlyphSheet(const QString &Name);
// The top-left pixel of a code's cell in a sheet of that cell width.
QPoint HeaderGlyphCell(int CellWidth, unsigned char Code);

// How a line is drawn.
struct THeaderLineGeometry {
    int ImageWidth = 0;
    int ImageHeight = 0;
    int GlyphWidth = 0;
    int GlyphHeight = 0;
    int Positions = 0;
    QString Sheet;
    int CellWidth = 0;
    // GetText fitted to the positions.
    QByteArray Text;
};
THeaderLineGeometry LineGeometry(const TPrintoutHeaderLine &Line);
// The drawing of a line of that geometry.
QImage DrawHeaderLine(const THeaderLineGeometry &Geometry, bool Inverse);

} // namespace console

class TPrintoutHeaderLineFieldEditorFrame : public QWidget {
    Q_OBJECT
public:
    explicit TPrintoutHeaderLineFieldEditorFrame(QWidget *Parent = nullptr);

    QWidget *LinePanel;
    QToolButton *RemoveField;
    QComboBox *FieldKind;
    QLineEdit *FieldText;
    QLabel *FieldLabel, *FieldIndexLabel, *LineLabel, *LineIndexLabel;

    std::function<void(QObject *Sender)> OnRemove, OnKindChange, OnTextChange;

    int GetKind() const;
    void SetOnKindChange(std::function<void(QObject *)> Handler) { OnKindChange = std::move(Handler); }
    void SetOnTextChange(std::function<void(QObject *)> Handler) { OnTextChange = std::move(Handler); }
    void SetOnRemove(std::function<void(QObject *)> Handler) { OnRemove = std::move(Handler); }

    void FieldKindChange();
    void FieldTextChange();
    void RemoveFieldClick();

protected:
    void resizeEvent(QResizeEvent *Event) override;
};

class TPrintoutHeaderLineViewerFrame : public QWidget, public console::IPrintoutHeaderLineViewer {
    Q_OBJECT
public:
    explicit TPrintoutHeaderLineViewerFrame(QWidget *Parent = nullptr);
    ~TPrintoutHeaderLineViewerFrame() override;

    QWidget *LinePanel;
    QLabel *LineImage;
    QToolButton *EditLine, *InsertField;
    QLabel *LineLabel, *LineIndexLabel;
    QTimer *StartUpdateTimer;

    console::TPrintoutHeaderLine *Line = nullptr;
    std::vector<TPrintoutHeaderLineFieldEditorFrame *> FieldEditors;
    std::function<void(TPrintoutHeaderLineViewerFrame *Sender)> OnEditLine;

    // The drawing as last painted.
    const QImage &Picture() const { return FPicture; }

    void BindLine(console::TPrintoutHeaderLine *Value) override { Line = Value; }
    void Redraw() override;
    void RebuildEditors() override;
    void ClearEditors() override;

    void FieldTextChanged(QObject *Control);
    void FieldKindChanged(QObject *Sender);
    void RemoveField(QObject *Sender);

    void EditLineClick();
    void LineImageClick();
    void InsertFieldClick();
    void StartUpdateTimerTimer();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateButtons();
    TPrintoutHeaderLineFieldEditorFrame *EditorOf(QObject *Control, bool Kind) const;
    QImage FPicture;
};
