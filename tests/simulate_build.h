// What the simulator's black-box tests need to know about the build: how a
// command ends with a code, and which codes a command can give back whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A command line of the build's interpreter that ends with `code`.
std::string CommandEndingWith(std::int32_t code);
/// Codes a command gives back as they are on this build (the host build
/// carries a low byte, and its shell's 127 reads as "not found"). Never -1,
/// which the runner takes for an interpreter that could not start and logs
/// with whatever the C runtime left in errno.
std::vector<std::int32_t> CodesCarriedWhole();
/// What the build's interpreter answers for a command it cannot find.
std::int32_t NotFoundAnswer();
/// A command line that the system does not start, for it is longer than the
/// system hands to a program; empty where the interpreter starts and answers
/// such a line itself (cmd.exe).
std::string CommandPastTheLineLimit();
