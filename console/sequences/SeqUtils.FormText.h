#pragma once

// The form-description text of a command frame's control: how the recorded operations keep a control's
// state and put it back.

#include "Common.Conversions.h"

#include <QByteArray>

class QWidget;

// The control's state in the form-description text ("object Name: TEdit" ... "end").
QByteArray ComponentToText(const QWidget *Control);
// Reads such a text into the existing control: its properties take the stored values. Grids and an absent
// control are left as they are. Raises EConvertError for a malformed text.
QWidget *TextToComponent(const QByteArray &Text, QWidget *Control);
