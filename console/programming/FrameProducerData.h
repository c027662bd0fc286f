#pragma once

// The identity data a device receives once, at production: the producer data ("1$$" in the form of the
// chosen protocol version). A hidden command. Every data control stays disabled, so a send carries the
// fields' defaults.

#include "FrameDescription.h"

extern const console::FrameSpec TProducerDataFrameSpec;
// The sum of the checked producer options' bits (1, 2, 8, 16).
int ProducerOptionsValue(const QList<bool> &Checks);
