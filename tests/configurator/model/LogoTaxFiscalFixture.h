/*
 * Gives each test an emulated device and a TCP link to it, opened before the test body and closed
 * after it. The code page is part of the link's configuration, so a test that needs another one
 * calls open again, which drops the current link first. What the device received is then judged
 * from the emulator's transcript, read once the emulator is idle.
 */
#pragma once

// A link to the device emulator over 127.0.0.1 for the logo, tax-rate and fiscalization tests.
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "DeviceEmulator.h"

#include <gtest/gtest.h>

#include <algorithm>

class EmulatorLinkTest : public ::testing::Test {
protected:
    // Static, because the initializer of emu calls it while the fixture is still being built.
    static DeviceEmulator::Options tcpOnly()
    {
        DeviceEmulator::Options o;
        o.pty = false;
        return o;
    }

    void SetUp() override { open(QStringLiteral("Mazovia")); }
    void TearDown() override { link.Close(); }

    void open(const QString &codePage)
    {
        link.Close();
        link.SetConfigString(BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"),
                                                    emu.tcpPort(), 5000, 5000, 5000, 0, QString(), 0, 0,
                                                    QString(), 0, codePage, codePage));
        // A failed assertion leaves only this function; in SetUp it also keeps the test body from
        // running.
        ASSERT_TRUE(link.Open());
    }

    // The frames the device received, as parameters and command ("0;0;0^f"), in order.
    QList<QByteArray> frameKeys() const
    {
        emu.waitForIdle();
        QList<QByteArray> keys;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame)
                keys.append(e.request.key());
        return keys;
    }
    QList<QByteArray> frameData() const
    {
        emu.waitForIdle();
        QList<QByteArray> data;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame)
                data.append(e.request.data);
        return data;
    }
    static int countOf(const QList<QByteArray> &keys, const QByteArray &key)
    {
        return int(std::count(keys.begin(), keys.end(), key));
    }

    // Declared before link, so the link is destroyed first, while the emulator still exists.
    DeviceEmulator emu{tcpOnly()};
    TCommunication link;
};
