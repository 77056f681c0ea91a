// ostmerrow-scramble: scrambles, unscrambles and inspects the marked files of an update.
#include "scramble/scramble_tool.h"
#include "tools/front_door.h"

int main(int argc, char** argv) {
    ScrambleRequest request;
    // The front door lets a write past the file-size limit fail as a write,
    // so that the temporary is removed and OUT stays as it was.
    return RunToolProcess(
        ScrambleTool(), argc, argv,
        [&request](const ToolCommandLine& line) { return TakeScrambleRequest(line, &request); },
        [&request](std::FILE* out, std::FILE* err) { return DoScrambleRequest(request, out, err); });
}
