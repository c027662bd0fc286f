#pragma once

// A link to the device emulator over 127.0.0.1, opened before each test and closed after it, and the views of
// what the device received that the tests on a device share.
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "DeviceEmulator.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

class EmulatorLinkTest : public ::testing::Test {
protected:
    // The link translates with the input code page (device to computer) and the output one (the input one
    // when not given).
    EmulatorLinkTest() : EmulatorLinkTest(QStringLiteral("Mazovia")) {}
    explicit EmulatorLinkTest(const QString &inputCodePage, const QString &outputCodePage = QString())
        : inputPage(inputCodePage), outputPage(outputCodePage)
    {
    }

    void SetUp() override { open(inputPage, outputPage); }
    void TearDown() override { link.Close(); }

    // Opens the link anew with the code pages given.
    void open(const QString &inputCodePage, const QString &outputCodePage = QString())
    {
        link.Close();
        link.SetConfigString(
            BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), emu.tcpPort(), 5000,
                                   5000, 5000, 0, QString(), 0, 0, QString(), 0, inputCodePage,
                                   outputCodePage.isEmpty() ? inputCodePage : outputCodePage));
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
    // The data of the frames the device received so far (without check characters), leaving out the
    // last-error reads.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command != "#n")
                out.append(e.request.data);
        return out;
    }
    static int countOf(const QList<QByteArray> &keys, const QByteArray &key)
    {
        return int(std::count(keys.begin(), keys.end(), key));
    }

    DeviceEmulator emu{linktest::tcpOnly()};
    TCommunication link;

private:
    QString inputPage;
    QString outputPage;
};
