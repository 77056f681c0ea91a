// ostmerrow-scramble: scrambles, unscrambles and inspects the marked files of an update.
#include <cstdio>

#include "scramble/scramble_tool.h"

int main(int argc, char** argv) { return RunScrambleTool(argc, argv, stdout, stderr); }
