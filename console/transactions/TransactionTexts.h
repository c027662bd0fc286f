#pragma once

// Texts the transaction frames put into packets from their controls.

#include <QByteArray>
#include <QString>

// A selector's moment (day number) in a QDateTime format ("dd.MM.yyyy", "yy;MM;dd;HH;mm", ...).
QByteArray DateText(double Value, const QString &Format);
