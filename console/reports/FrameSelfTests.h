#pragma once

// The device's built-in hardware tests: one "$t" command per ticked test, in list order, and one result
// line per test.

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TTestsFrameSpec;

namespace selftests {

// One test: its caption in the list, the test number sent and the label of its result line.
struct TSelfTest {
    const char *Caption;
    int Number;
    const char *ResultLabel;
};
const std::vector<TSelfTest> &SelfTests();

// The result of a "#T" answer (frame removed, valid check digits before the frame's end dropped) as its
// verdict: nothing "Test nie został wykonany", a first character "0" "Błąd", anything else "OK".
QString SelfTestVerdict(const QByteArray &Answer);

} // namespace selftests

// "Testuj": every ticked test under a read time-out of 60 s; the time-out before the run is back after it,
// whatever happened.
class TTestsFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TTestsFrame(QWidget *Parent = nullptr);
    void Execute() override;
    void SelectAllClick() { TickAll(true); }
    void DeselectAllClick() { TickAll(false); }

private:
    void TickAll(bool On);
};

} // namespace console
