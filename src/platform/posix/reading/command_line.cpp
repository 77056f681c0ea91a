// The program's own command line.
#include "platform/platform.h"
#include "platform/words_as_given.h"

namespace platform {

// The system hands the words over as they were given: nothing to convert.
int ReadOwnCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }

}  // namespace platform
