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
/// Runs the runner at `program` with its `words` and waits for it: its exit
/// code as JobFixture::RunProgram gives it, what it prints let through. On
/// Windows without cmd.exe, whose start costs under Wine about as much as a
/// short job's run.
std::uint32_t RunRunnerAlone(const std::string& program, const std::string& words);
/// True where starting a process costs so much (under Wine about a fifth of
/// a second) that a test starting thousands must start fewer.
bool ProcessStartsAreDear();
/// True when a command of this build gives `code` back as it is (the host
/// build carries a low byte: its codes 0 to 255).
bool GivenBackWhole(std::uint32_t code);
/// What the build's interpreter answers for a command it cannot find.
std::int32_t NotFoundAnswer();
/// A command line that the system does not start, for it is longer than the
/// system hands to a program; empty where the interpreter starts and answers
/// such a line itself (cmd.exe).
std::string CommandPastTheLineLimit();
