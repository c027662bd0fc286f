#pragma once

// The names of the wireless networks in reach, for the editor of the device's network-name parameter.

#include <QStringList>

// Clears Strings and fills it with the SSIDs of the networks that NetworkManager lists now (its cached scan
// result: no new scan is started), in its order: a network seen more than once is added as often as it is
// listed, a hidden network as an empty text. A missing nmcli, a failure or no answer within TimeoutMs leave
// the list empty; nothing is raised.
void GetAvailableWiFiList(QStringList &Strings, int TimeoutMs = 5000);

// The SSIDs in nmcli's terse output of the single field SSID, escapes ("\:" and "\\") undone.
QStringList ParseTerseSSIDList(const QByteArray &Output);
