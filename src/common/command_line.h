#pragma once
// Command lines made from arguments.
#include "common/text.h"

namespace pd {

// One argument quoted so that the platform's command-line parsing gives it back exactly:
// quotes around it when it holds a blank, a tab or a quote (or is empty), inner quotes
// escaped, backslashes doubled where they precede a quote or the closing quote.
Text QuoteArgument(TextView arg);

}  // namespace pd
