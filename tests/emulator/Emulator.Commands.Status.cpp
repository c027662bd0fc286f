// Single-byte status queries: ENQ, DLE and SUB.
#include "Emulator.Commands.h"

// Answers the one-byte status queries. ENQ and DLE share one order of precedence: the front of a
// queue, used up by the reply, then a fixed answer that stays, then the byte taken from the state.
// SUB consults neither and frames its fields from the state.
static QByteArray takeStatusAnswer(std::deque<QByteArray> &queue, const std::optional<QByteArray> &fixed,
                                   uint8_t real)
{
    if (!queue.empty()) {
        QByteArray answer = queue.front();
        queue.pop_front();
        return answer;
    }
    if (fixed)
        return *fixed;
    return QByteArray(1, static_cast<char>(real));
}

EMULATOR_COMMANDS(Status)
{
    table.add(EmulatorCommand::onByte(emulator::ENQ, "ENQ", [](EmulatorExchange &x) {
                  // A count of 2 leaves two ENQs unanswered and the third gets a reply; a negative
                  // count is not lowered here, so ENQ stays silent.
                  if (x.state.busyEnqLeft != 0) {
                      if (x.state.busyEnqLeft > 0)
                          --x.state.busyEnqLeft;
                      return;
                  }
                  // Swallowed ENQs do not reach this round, while queued and fixed answers still
                  // do.
                  x.state.statusRound();
                  x.send(takeStatusAnswer(x.state.enqQueue, x.state.enqFixed, x.state.enqByte()));
              }).asStatusQuery());

    table.add(EmulatorCommand::onByte(emulator::DLE, "DLE", [](EmulatorExchange &x) {
                  x.send(takeStatusAnswer(x.state.dleQueue, x.state.dleFixed, x.state.dleByte()));
              }).asStatusQuery());

    // "1@s" last error ";" last printout ";" last receipt ";" status word in hex ";" and check characters.
    table.add(EmulatorCommand::onByte(emulator::SUB, "SUB", [](EmulatorExchange &x) {
                  x.state.subRound();
                  const EmulatorState &s = x.state;
                  // The status word has no zero padding: 31 goes out as "1F".
                  x.sendFrame("1@s" + QByteArray::number(s.lastError) + ';' +
                              QByteArray::number(s.lastPrintoutNumber) + ';' +
                              QByteArray::number(s.lastReceiptNumber) + ';' +
                              QByteArray::number(s.subStatusWord, 16).toUpper() + ';');
              }).asStatusQuery());
}
