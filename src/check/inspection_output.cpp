/*
 * Turns a plan action into its fixed lower-case word; a value outside the enumeration reads as
 * "run".
 */
#include "check/inspection_output.h"

const char* PlanActionWord(PlanAction action) {
    switch (action) {
    case PlanAction::Run: return "run";
    case PlanAction::SkipByMode: return "skip-mode";
    case PlanAction::SkipPreinstall: return "skip-preinstall";
    case PlanAction::Started: return "started";
    case PlanAction::Flag: return "flag";
    }
    return "run";
}
