#pragma once

// The 8-bit text of the document editors. An editor laid out for the Macedonian device version keeps its
// texts in Windows-1251 (the Cyrillic code page the device's Macedonian firmware reads), one laid out for the
// Polish version in Windows-1250, so the document's bytes, its files and the packets are the same whichever
// code page the desktop uses.

#include <QByteArray>
#include <QString>

// The code page of an editor laid out for the device version (1 Macedonian: Windows-1251, else Windows-1250).
enum class TDocumentCodePage { Windows1250, Windows1251 };
TDocumentCodePage CodePageOfLayout(int PrinterVersion);

// A character the code page lacks becomes "?".
QByteArray EditorTextToBytes(const QString &Text, TDocumentCodePage CodePage);
QString BytesToEditorText(const QByteArray &Bytes, TDocumentCodePage CodePage);
