/*
 * Replaces the visible texts of a tree of Qt objects by their translations. TranslateControls
 * walks the tree from the root, parents before children, and for each object a class-specific
 * branch picks the texts to handle. Each text is read from the object, looked up through the one
 * shared translator and written back when it differs. The lookup key is therefore the text shown
 * at that moment, so a second pass looks up texts that are already translated.
 */
#include "Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTreeView>

namespace console {

TTranslator &TTranslator::Instance()
{
    // Created on the first call and shared by all later ones.
    static TTranslator translator;
    return translator;
}

QString TranslateText(const QString &Text)
{
    return TTranslator::Instance().Translate(Text);
}

namespace {

template <typename Get, typename Set> void TranslateOne(Get get, Set set)
{
    const QString text = get();
    if (text.isEmpty())
        return;
    const QString translated = TranslateText(text);
    // Writing only real changes spares the object needless updates and change signals.
    if (translated != text)
        set(translated);
}

void TranslateToolTip(QWidget *w)
{
    TranslateOne([w] { return w->toolTip(); }, [w](const QString &t) { w->setToolTip(t); });
}

void TranslateObject(QObject *o)
{
    if (auto *combo = qobject_cast<QComboBox *>(o)) {
        TranslateToolTip(combo);
        for (int i = 0; i < combo->count(); ++i)
            TranslateOne([combo, i] { return combo->itemText(i); },
                         [combo, i](const QString &t) { combo->setItemText(i, t); });
        // The edit line of an editable box can hold a text that is none of its items, so it is
        // looked up separately.
        if (combo->isEditable())
            TranslateOne([combo] { return combo->currentText(); },
                         [combo](const QString &t) { combo->setEditText(t); });
        return;
    }
    if (auto *list = qobject_cast<QListWidget *>(o)) {
        TranslateToolTip(list);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            TranslateOne([item] { return item->text(); }, [item](const QString &t) { item->setText(t); });
        }
        return;
    }
    // Only the tool tip is handled; headers and rows stay as they are.
    if (auto *tree = qobject_cast<QTreeView *>(o)) {
        TranslateToolTip(tree);
        return;
    }
    if (auto *action = qobject_cast<QAction *>(o)) {
        TranslateOne([action] { return action->text(); }, [action](const QString &t) { action->setText(t); });
        // Without a tool tip of its own, an action derives one from its text, which has already
        // been translated above.
        TranslateOne([action] { return action->toolTip(); },
                     [action](const QString &t) { action->setToolTip(t); });
        return;
    }
    // Actions are not widgets and were handled above; layouts, timers and the like stop here,
    // though Walk still visits their children.
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return;
    TranslateToolTip(w);
    TranslateOne([w] { return w->windowTitle(); }, [w](const QString &t) { w->setWindowTitle(t); });
    if (auto *label = qobject_cast<QLabel *>(w))
        TranslateOne([label] { return label->text(); }, [label](const QString &t) { label->setText(t); });
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        TranslateOne([button] { return button->text(); }, [button](const QString &t) { button->setText(t); });
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        TranslateOne([group] { return group->title(); }, [group](const QString &t) { group->setTitle(t); });
    else if (auto *menu = qobject_cast<QMenu *>(w))
        TranslateOne([menu] { return menu->title(); }, [menu](const QString &t) { menu->setTitle(t); });
    if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
        const QStringList filters = dialog->nameFilters();
        QStringList translated;
        for (const QString &f : filters)
            translated << TranslateText(f);
        // The filters are replaced as one list, so a single changed entry sets them all again.
        if (translated != filters)
            dialog->setNameFilters(translated);
    }
}

void Walk(QObject *o)
{
    TranslateObject(o);
    // Children of combo boxes, list and tree views are their own popups and viewports, not the form's.
    if (qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractItemView *>(o))
        return;
    for (QObject *child : o->children())
        Walk(child);
}

} // namespace

void TranslateControls(QObject *Root)
{
    // A null root does nothing.
    if (Root)
        Walk(Root);
}

} // namespace console
