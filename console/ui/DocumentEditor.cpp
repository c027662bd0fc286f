/*
 * Keeps one creation function per document type, makes editors through them and finds the editor
 * behind a sub-window.
 */
#include "DocumentEditor.h"

#include <QMdiSubWindow>
#include <array>

namespace console {

namespace {

std::array<TDocumentEditorFactory, 5> &Factories()
{
    // Slot 0 stays unused, so a type from 1 to 4 indexes the table directly. A local static is
    // ready even for a registration made during static initialisation.
    static std::array<TDocumentEditorFactory, 5> factories{};
    return factories;
}

} // namespace

bool RegisterDocumentEditor(int Type, TDocumentEditorFactory Factory)
{
    if (Type < 1 || Type > 4)
        return false;
    Factories()[Type] = Factory;
    return true;
}

TDocumentEditor *CreateDocumentEditor(int Type, QWidget *Parent, TQX210 *Link)
{
    if (Type < 1 || Type > 4 || !Factories()[Type])
        return nullptr;
    return Factories()[Type](Parent, Link);
}

TDocumentEditor *EditorOf(QMdiSubWindow *Window)
{
    if (!Window)
        return nullptr;
    if (auto *editor = dynamic_cast<TDocumentEditor *>(Window))
        return editor;
    return dynamic_cast<TDocumentEditor *>(Window->widget());
}

} // namespace console
