#pragma once

// Additional lines on an open receipt ("$z"): deposits taken and returned, the payment settlement, a footer
// line with its keyword, defined information lines, a payment in euro and the end of the printout.

#include "FrameDescription.h"

#include <vector>

namespace console {

extern const FrameSpec TReceiptAdditionalLinesFrameSpec;

// One footer keyword: the code the device takes and its name in the list.
struct TFooter {
    int Code;
    const char *Name;
};
// The footer keywords in list order (the list index is the "FooterType" item index).
const std::vector<TFooter> &Footers();

} // namespace console
