/*
 * Turns a finished exploration into a report, either text for a reader or one JSON document. The
 * text writer merges nodes of the same command whose class tables read alike, then prints the
 * ends, the exit codes and the totals; the JSON writer merges nothing and prints the graph node by
 * node. Both take their exit code rows from ExitCodesOf, and both get example paths from
 * ExampleCodesNotZero. Nothing here changes the exploration or keeps state between calls. Nodes
 * and ends refer to one another by index, so the Exploration must be complete before a writer gets
 * it.
 */
#include "simulate/explore_report.h"

#include <map>
#include <set>

#include "run/json_text.h"
#include "run/text.h"
#include "simulate/named_codes.h"
#include "simulate/simulate_report.h"

namespace {

// Writes by length and not as a format, so a percent sign or a zero byte in a command comes out as
// it stands.
void Put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

// The longest result, 0xFFFFFFFF, takes 11 bytes with its terminator, so the buffer has room to
// spare. The cast makes the argument fit %lX whatever type std::uint32_t is. 3010 gives 0xBC2.
std::string Hex(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(code));
    return text;
}

// Both bounds belong to the range, and a range of one code shows as that code: {0,0} and {2,9}
// give "0, 2..9".
std::string RangesText(const std::vector<CodeRange>& ranges) {
    std::string text;
    for (const CodeRange& range : ranges) {
        if (!text.empty()) text += ", ";
        text += std::to_string(range.low);
        if (range.high != range.low) text += ".." + std::to_string(range.high);
    }
    return text;
}

// What the step does with the class's code: what the rules do, or, where
// the path retry runs the command again, that (the rerun's code decides).
std::string StepAction(const ExploredClass& tried) {
    return tried.lookup == Lookup::PathRetry ? "the path retry runs it again" : ClassAction(tried.outcome);
}

// Looks at the whole node, because one class that goes to the path retry changes how ActionText
// words the other classes of that node.
bool LeadsToARerun(const ExploredNode& node) {
    for (const ExploredClass& tried : node.classes) {
        if (tried.lookup == Lookup::PathRetry) return true;
    }
    return false;
}

// The step's action with what the lookup made of the code, as the decision
// table shows it. A node of the suite's path retry tells its three outcomes
// apart: found at once, found by the path retry, not found.
std::string ActionText(const ExploredNode& node, const ExploredClass& tried) {
    switch (tried.lookup) {
    // The prefix is there for contrast with "not found" in the same table. A node without a path
    // retry shows the bare action, such as "go on".
    case Lookup::FoundAtOnce: return (LeadsToARerun(node) ? "found at once: " : "") + StepAction(tried);
    case Lookup::PathRetry: return "not found: " + StepAction(tried);
    case Lookup::FoundByPathRetry: return "found by the path retry: " + StepAction(tried);
    case Lookup::NotFound:
        // On a rerun the first lookup has already failed, so the wording tells a failed path retry
        // from a command that had none.
        return (node.rerun > 0 ? "the path retry finds no program either (666): "
                               : "the lookup finds no program (666): ") +
               StepAction(tried);
    }
    // Reached just for a value outside the enumeration; the cases above all return.
    return StepAction(tried);
}

// Records started in file order: the ones that ran are the first of the
// job's records, the pending ones the rest. "the records of lines 5 to 9
// (3)", with the first and the last line.
std::string RecordsText(const std::vector<std::size_t>& lines, std::size_t first, std::size_t last) {
    // The range is half-open, from first up to but not including last. Testing for an empty one
    // first keeps lines[first] and lines[last - 1] within bounds.
    if (first == last) return "none";
    const std::size_t count = last - first;
    if (count == 1) return "the record of line " + std::to_string(lines[first]);
    return "the records of lines " + std::to_string(lines[first]) + " to " + std::to_string(lines[last - 1]) + " (" +
           std::to_string(count) + ")";
}

// "line 6=1, line 9=9009 then 3, every other command 0": a rerun's code
// behind the code of the time before.
std::string PathText(const Exploration& exploration, const ExploreTarget& target) {
    std::string text;
    for (const PathStep& step : ExampleCodesNotZero(exploration, target)) {
        // Relies on the order of the steps: a rerun's code comes right behind the code of the time
        // before. That earlier code is in the list because a code of 0 is not looked up and so
        // leads to no rerun.
        if (step.rerun > 0) {
            text += " then " + std::to_string(step.code);
            continue;
        }
        if (!text.empty()) text += ", ";
        text += "line " + std::to_string(step.line) + "=" + std::to_string(step.code);
    }
    return text.empty() ? "every command 0" : text + ", every other command 0";
}

// The classes of a node as the decision table shows them.
std::string ClassTable(const ExploredNode& node, const char* indent) {
    std::string table;
    for (const ExploredClass& tried : node.classes) {
        const NamedCode* named = FindNamedCode(tried.codes.representative);
        // WriteDecisionTable compares this text to decide which nodes belong together, so a detail
        // added here can split variants. The class's next target is left out: nodes that act alike
        // but lead to different places still merge.
        table += indent + RangesText(tried.codes.ranges) + ": " + ActionText(node, tried) + "  [tried " +
                 std::to_string(tried.codes.representative) +
                 (named != nullptr ? std::string(" ") + named->meaning : "") + "]\n";
    }
    return table;
}

// The nodes of one line whose classes do the same.
struct Variant {
    // Serves both as the key that nodes are compared by and as the text printed, indent included.
    std::string table;
    std::set<int> runs;
    std::size_t nodes = 0;
    std::size_t firstNode = 0;
};

// The set has dropped duplicates and sorted the runs, so nodes of runs 2, 1 and 2 give "runs 1,
// 2".
std::string RunsText(const std::set<int>& runs) {
    std::string text = runs.size() == 1 ? "run " : "runs ";
    const char* separator = "";
    for (const int run : runs) {
        text += separator + std::to_string(run);
        separator = ", ";
    }
    return text;
}

// "-- line 9: " for a command; "-- line 9, the path retry's rerun: " for
// its step's first rerun, "rerun 2" for the next.
std::string CommandHeading(std::size_t line, int rerun) {
    std::string heading = "-- line " + std::to_string(line);
    if (rerun == 1) heading += ", the path retry's rerun";
    if (rerun > 1) heading += ", the path retry's rerun " + std::to_string(rerun);
    return heading + ": ";
}

// Works in two passes: the first sorts the nodes into variants by command, the second prints them.
// Printing has to wait, since whether a command needs the "in runs ..." lines depends on how many
// variants it has in the end.
void WriteDecisionTable(std::FILE* out, const Exploration& exploration) {
    // By line, each command's reruns behind it.
    std::map<std::pair<std::size_t, int>, std::vector<Variant>> lines;
    for (std::size_t i = 0; i < exploration.nodes.size(); ++i) {
        const ExploredNode& node = exploration.nodes[i];
        std::vector<Variant>& variants = lines[{node.line, node.rerun}];
        const std::string table = ClassTable(node, "     ");
        auto variant = variants.begin();
        while (variant != variants.end() && variant->table != table) ++variant;
        if (variant == variants.end()) {
            // Starts with no runs and a count of 0, because the lines below add this node just as
            // they add a later match. Nodes are scanned in order, so i is the variant's lowest
            // index.
            variants.push_back({table, {}, 0, i});
            // push_back may move the elements and so invalidate the iterator; it is taken anew.
            variant = variants.end() - 1;
        }
        variant->runs.insert(node.run);
        ++variant->nodes;
    }
    for (const auto& [command, variants] : lines) {
        // front() has an element: a list enters the map together with its first variant.
        const ExploredNode& first = exploration.nodes[variants.front().firstNode];
        Put(out, CommandHeading(command.first, command.second));
        Put(out, ShownOnOneLine(first.command));
        std::fputc('\n', out);
        if (variants.size() == 1) {
            // Built again for the narrower indent, since the stored table has five spaces. Without
            // variants there is no line naming runs and states above it.
            Put(out, ClassTable(first, "   "));
            continue;
        }
        for (const Variant& variant : variants) {
            // The example path leads to the variant's first node; its other states may be reached
            // in other ways. The temporary strings live until the call returns, so their c_str()
            // pointers hold.
            std::fprintf(out, "   in %s (%zu state%s), e.g. after %s:\n", RunsText(variant.runs).c_str(), variant.nodes,
                         variant.nodes == 1 ? "" : "s", PathText(exploration, {false, variant.firstNode}).c_str());
            Put(out, variant.table);
        }
    }
}

void WriteEnds(std::FILE* out, const Exploration& exploration) {
    for (std::size_t i = 0; i < exploration.ends.size(); ++i) {
        const ExploredEnd& end = exploration.ends[i];
        std::string exits;
        for (const std::uint32_t exit : end.exits) exits += (exits.empty() ? "" : ", ") + Hex(exit);
        const std::vector<std::size_t>& lines = exploration.recordLines;
        // started splits the job's records in two: with 5 records and started 3, positions 0 to 2
        // ran and 3 to 4 are pending. Ends count from 1 here, whereas their JSON ids go on after
        // the nodes.
        std::fprintf(out, "== end %zu: exit code%s %s\n   ran: %s; pending: %s\n", i + 1,
                     end.exits.size() == 1 ? "" : "s", exits.c_str(), RecordsText(lines, 0, end.started).c_str(),
                     RecordsText(lines, end.started, lines.size()).c_str());
        std::fprintf(out, "   e.g. %s\n", PathText(exploration, {true, i}).c_str());
        if (end.endedAtOnce) std::fputs("   the runner ended at once: an omit item out of range\n", out);
        if (end.cut) {
            std::fputs("   cut by --runs: the machine restarts and the job goes on\n", out);
        }
        // Tests whether there is a value, not whether it is nonzero: a retry that ends with 0 must
        // be shown too.
        if (end.retryExit) {
            std::fprintf(out, "   a retry with the same file runs nothing and ends with %s\n",
                         Hex(*end.retryExit).c_str());
        }
    }
}

void WriteExitCodes(std::FILE* out, const Exploration& exploration) {
    std::fputs("== exit codes of the job's runs, for a management system's table\n", out);
    for (const ExitCodeRow& row : ExitCodesOf(exploration)) {
        std::fprintf(out, "   %s (%lu): %s; %s", Hex(row.code).c_str(), static_cast<unsigned long>(row.code),
                     ExitCodeKindName(row.kind), row.meaning.c_str());
        // Must come first: a row without ends has retryGivesZero 0 as well, so the next test would
        // hold for it and promise a retry that gives 0.
        if (row.ends == 0) {
            std::fputs("; the job goes on after the restart\n", out);
        } else if (row.retryGivesZero == row.ends) {
            std::fputs("; a retry with the same file gives 0: nothing is left to run\n", out);
        } else if (row.retryGivesZero == 0) {
            std::fputs("; a retry with the same file runs the lines left pending\n", out);
        } else {
            // Mixed case: some of the ends with this code left lines pending, so the code alone
            // doesn't tell what a retry does.
            std::fprintf(out, "; a retry with the same file gives 0 where nothing is left to run (%zu of %zu ends)\n",
                         row.retryGivesZero, row.ends);
        }
    }
}

void WriteJsonTarget(std::FILE* out, const Exploration& exploration, const ExploreTarget& target) {
    // Nodes and ends share one id space that starts at 1. With 4 nodes, node index 0 is id 1 and
    // end index 0 is id 5. WriteJsonNode and WriteJsonEnd must number the same way, or the links
    // break.
    std::fprintf(out, "%zu", target.end ? exploration.nodes.size() + target.index + 1 : target.index + 1);
}

void WriteJsonNode(std::FILE* out, const Exploration& exploration, std::size_t index) {
    const ExploredNode& node = exploration.nodes[index];
    std::fprintf(out, "{\"id\":%zu,\"run\":%d,\"line\":%zu,\"rerun\":%d,\"command\":", index + 1, node.run, node.line,
                 node.rerun);
    Put(out, JsonString(node.command));
    std::fputs(",\"classes\":[", out);
    for (std::size_t c = 0; c < node.classes.size(); ++c) {
        const ExploredClass& tried = node.classes[c];
        std::fputs(c == 0 ? "{\"ranges\":[" : ",{\"ranges\":[", out);
        for (std::size_t r = 0; r < tried.codes.ranges.size(); ++r) {
            std::fprintf(out, "%s[%lu,%lu]", r == 0 ? "" : ",", static_cast<unsigned long>(tried.codes.ranges[r].low),
                         static_cast<unsigned long>(tried.codes.ranges[r].high));
        }
        std::fprintf(out, "],\"code\":%lu,\"name\":", static_cast<unsigned long>(tried.codes.representative));
        const NamedCode* named = FindNamedCode(tried.codes.representative);
        // A code without a name gives the JSON null, unquoted, which a reader can tell from an
        // empty name.
        Put(out, named != nullptr ? JsonString(named->meaning) : "null");
        std::fputs(",\"action\":", out);
        // Takes StepAction and not ActionText, because the lookup has a field of its own below.
        Put(out, JsonString(StepAction(tried)));
        std::fprintf(out, ",\"lookup\":\"%s\",\"notFound\":%s,\"next\":", LookupName(tried.lookup),
                     tried.lookup == Lookup::NotFound ? "true" : "false");
        WriteJsonTarget(out, exploration, tried.next);
        std::fputc('}', out);
    }
    std::fputs("]}", out);
}

void WriteJsonEnd(std::FILE* out, const Exploration& exploration, std::size_t index) {
    const ExploredEnd& end = exploration.ends[index];
    std::fprintf(out, "{\"id\":%zu,\"exits\":[", exploration.nodes.size() + index + 1);
    for (std::size_t i = 0; i < end.exits.size(); ++i) {
        std::fprintf(out, "%s%lu", i == 0 ? "" : ",", static_cast<unsigned long>(end.exits[i]));
    }
    std::fputs("],\"pending\":[", out);
    for (std::size_t i = end.started; i < exploration.recordLines.size(); ++i) {
        // The first item is at end.started and not at 0, so the comma test compares with that.
        // When all records have started, the array stays empty.
        std::fprintf(out, "%s%zu", i == end.started ? "" : ",", exploration.recordLines[i]);
    }
    std::fprintf(out, "],\"cut\":%s,\"endedAtOnce\":%s,\"example\":[", end.cut ? "true" : "false",
                 end.endedAtOnce ? "true" : "false");
    const char* separator = "";
    for (const PathStep& step : ExampleCodesNotZero(exploration, {true, index})) {
        std::fprintf(out, "%s{\"line\":%zu,\"rerun\":%d,\"code\":%lu}", separator, step.line, step.rerun,
                     static_cast<unsigned long>(step.code));
        separator = ",";
    }
    std::fputs("],\"retryExit\":", out);
    // Either branch also writes the brace that closes the end's object.
    if (end.retryExit) std::fprintf(out, "%lu}", static_cast<unsigned long>(*end.retryExit));
    else std::fputs("null}", out);
}

}  // namespace

// WriteJsonNode puts these names between quotes without escaping, so they must hold no quote or
// backslash.
const char* LookupName(Lookup lookup) {
    switch (lookup) {
    case Lookup::FoundAtOnce: return "found at once";
    case Lookup::PathRetry: return "path retry";
    case Lookup::FoundByPathRetry: return "found by the path retry";
    case Lookup::NotFound: return "not found";
    }
    return "";
}

// Gathers the codes of all runs, not just the last ones, since a management system sees each run
// end. For exits 5 then 0, the row of 5 gets no end and the row of 0 gets one.
std::vector<ExitCodeRow> ExitCodesOf(const Exploration& exploration) {
    // Keyed by the end at once too: an autonomic 1 is a pending restart otherwise.
    std::map<std::pair<std::uint32_t, bool>, ExitCodeRow> rows;
    for (const ExploredEnd& end : exploration.ends) {
        for (std::size_t run = 0; run < end.exits.size(); ++run) {
            const bool last = run + 1 == end.exits.size();
            // The flag describes the path's last run; an earlier run with the same code must go to
            // the ordinary row.
            const bool endedAtOnce = last && end.endedAtOnce;
            // Creates the row with zero counts at the first visit. Later visits write the same
            // code, kind and meaning again, as these follow from the key and the job's style.
            ExitCodeRow& row = rows[{end.exits[run], endedAtOnce}];
            row.code = end.exits[run];
            row.kind = endedAtOnce ? ExitCodeKind::Failure : KindOfExitCode(row.code, exploration.autonomic);
            row.meaning = ExitCodeMeaning(row.code, exploration.autonomic, endedAtOnce);
            // A restart in mid-path or a path cut by the limit still needs its row, but isn't
            // counted as an end of the job.
            if (!last || end.cut) continue;
            ++row.ends;
            if (end.retryExit && *end.retryExit == 0) ++row.retryGivesZero;
        }
    }
    std::vector<ExitCodeRow> list;
    // The map's order makes the list ascend by code; where a code has two rows, the one for ending
    // at once comes second.
    for (auto& [key, row] : rows) list.push_back(std::move(row));
    return list;
}

void WriteExplorationText(std::FILE* out, const Exploration& exploration) {
    std::fputs("== explore:", out);
    for (const std::string& word : exploration.words) {
        std::fputc(' ', out);
        Put(out, ShownOnOneLine(word));
    }
    std::fprintf(out, " (at most %d run%s a path)\n", exploration.runs, exploration.runs == 1 ? "" : "s");
    WriteDecisionTable(out, exploration);
    WriteEnds(out, exploration);
    WriteExitCodes(out, exploration);
    // The path count is a long double, hence %.0Lf, which prints it without decimals or exponent.
    std::fprintf(out, "== %zu state%s, %zu end%s, %.0Lf path%s\n", exploration.nodes.size(),
                 exploration.nodes.size() == 1 ? "" : "s", exploration.ends.size(),
                 exploration.ends.size() == 1 ? "" : "s", PathCount(exploration),
                 PathCount(exploration) == 1 ? "" : "s");
}

// Words, commands, names, actions and meanings go through JsonString, as they may hold quotes or
// backslashes; numbers and fixed names are printed directly.
void WriteExplorationJson(std::FILE* out, const Exploration& exploration) {
    std::fputs("{\"words\":[", out);
    for (std::size_t i = 0; i < exploration.words.size(); ++i) {
        if (i != 0) std::fputc(',', out);
        Put(out, JsonString(exploration.words[i]));
    }
    std::fprintf(out, "],\"runs\":%d,\"start\":", exploration.runs);
    WriteJsonTarget(out, exploration, exploration.start);
    std::fputs(",\"nodes\":[", out);
    for (std::size_t i = 0; i < exploration.nodes.size(); ++i) {
        if (i != 0) std::fputc(',', out);
        WriteJsonNode(out, exploration, i);
    }
    std::fputs("],\"ends\":[", out);
    for (std::size_t i = 0; i < exploration.ends.size(); ++i) {
        if (i != 0) std::fputc(',', out);
        WriteJsonEnd(out, exploration, i);
    }
    std::fputs("],\"exitCodes\":[", out);
    const char* separator = "";
    for (const ExitCodeRow& row : ExitCodesOf(exploration)) {
        // The hex text and the kind's name go between quotes unescaped, so ExitCodeKindName must
        // return plain words.
        std::fprintf(out, "%s{\"code\":%lu,\"hex\":\"%s\",\"kind\":\"%s\",\"meaning\":", separator,
                     static_cast<unsigned long>(row.code), Hex(row.code).c_str(), ExitCodeKindName(row.kind));
        Put(out, JsonString(row.meaning));
        std::fprintf(out, ",\"ends\":%zu,\"retryGivesZero\":%zu}", row.ends, row.retryGivesZero);
        separator = ",";
    }
    std::fprintf(out, "],\"states\":%zu,\"paths\":%.0Lf}\n", exploration.nodes.size(), PathCount(exploration));
}
