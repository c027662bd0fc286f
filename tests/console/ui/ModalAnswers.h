#pragma once

// Answers the modal dialogs a test opens: the dialog's exec runs its own event loop, so a timer looks for
// it and acts on it.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Runs each action on the next modal window with the given object name, one per opening.
inline void OnModal(const QString &Name, QList<std::function<void(QWidget *)>> Actions)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto pending = std::make_shared<QList<std::function<void(QWidget *)>>>(std::move(Actions));
    QObject::connect(timer, &QTimer::timeout, [timer, pending, Name] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != Name || w->property("handled").toBool())
            return;
        // Handled until this opening ends: a dialog that opens again is answered again.
        w->setProperty("handled", true);
        if (auto *dialog = qobject_cast<QDialog *>(w))
            QObject::connect(
                dialog, &QDialog::finished, dialog, [dialog] { dialog->setProperty("handled", false); },
                Qt::SingleShotConnection);
        const auto action = pending->takeFirst();
        if (pending->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
        action(w);
    });
    timer->start();
}

inline void Click(QWidget *Dialog, const char *Button)
{
    QPushButton *b = Dialog->findChild<QPushButton *>(QLatin1String(Button));
    ASSERT_NE(b, nullptr) << Button;
    b->click();
}
