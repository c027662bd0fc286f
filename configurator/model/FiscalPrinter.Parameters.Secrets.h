#pragma once

// Where the parameter answer carries the values of password and PIN parameters: the byte ranges
// MaskSecretParameterValues masks, for links that mask the views themselves.

#include "Communication.Logger.h"

#include <QByteArray>
#include <QList>

QList<TSecretField> SecretParameterValueFields(const QByteArray &Answer);
