// Omit list items, read alone in any base and as a whole list during rule
// evaluation. Input: one byte choosing the base, four bytes of return code
// (little-endian), then the list text. Items out of range end the process,
// a defined end that the unit tests cover; the target reads them only
// through the reference and hands the core none of them.
#include <cstdint>
#include <optional>
#include <string>

#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "rules/evaluate.h"
#include "rules/rule_slots.h"
#include "run/codes.h"
#include "run/run_state.h"

namespace {

const char kOmitKeyword[] = "omit_ret_codes ";
constexpr int kAbortNeSlot = SlotOf("abort_ne ");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fake().Reset();
    FuzzInput input(data, size);
    const std::uint8_t baseByte = input.Byte();
    const int base = baseByte < 128 ? 10 : 2 + baseByte % 35;
    std::uint32_t code = 0;
    for (int shift = 0; shift < 32; shift += 8) code |= static_cast<std::uint32_t>(input.Byte()) << shift;
    const auto returnCode = static_cast<std::int32_t>(code);
    const std::string list = input.Rest();
    RunState run;

    // Every comma-separated piece as one item, untrimmed.
    for (const std::string& item : SplitAt(list, ',')) {
        const std::optional<std::int32_t> expected = ReferenceListNumber(item, base);
        if (expected) FUZZ_CHECK(ParseListNumber(run, item, base) == *expected);
    }

    // The list as evaluation reads it, behind an abort_ne 0 rule: a non-zero
    // code aborts unless the list holds it.
    const OmitOutcome outcome = ReferenceOmitList(list, returnCode);
    if (outcome == OmitOutcome::RangeError) return -1;
    run.omitCodesText = kOmitKeyword + list;
    run.rules.slots[kOmitListSlot] = static_cast<std::int32_t>(sizeof kOmitKeyword - 1);
    run.rules.slots[kAbortNeSlot] = 0;
    const bool continues = returnCode == 0 || outcome == OmitOutcome::Listed;
    FUZZ_CHECK(EvaluateRules(run, returnCode) == (continues ? VerdictContinue : VerdictAbort));
    FUZZ_CHECK(*run.omitCodesText == kOmitKeyword + list);
    return 0;
}
