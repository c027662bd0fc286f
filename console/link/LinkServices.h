#pragma once

// What the console takes of the configurator's link library beyond its classes.

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

// The Wi-Fi networks in reach, their names as Windows-1250 bytes. The list comes from the provider, by
// default the link library's GetAvailableWiFiList; tests set their own, and with none the list is empty.
QByteArrayList GetWiFiNetworks();
using TWiFiListProvider = std::function<void(QStringList &)>;
void SetWiFiListProvider(TWiFiListProvider Provider);

// The console keeps no link log: every log line is dropped. A line given as the function that makes it
// (the masked, printable form of a packet or an answer) is not even made: per answer that would cost as
// much as handling the answer.
inline void Log(const QByteArray &) {}
template <class TMakeLine>
requires std::is_invocable_r_v<QByteArray, TMakeLine>
inline void Log(TMakeLine &&) {}
