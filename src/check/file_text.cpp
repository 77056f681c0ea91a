#include "check/file_text.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "check/utf8_sequence.h"
#include "platform/platform.h"
#include "run/run_log.h"
#include "run/text.h"
#include "staging/staging_set.h"

namespace {

// What an editor saving "UTF-8 with BOM" puts before the text.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool HasUtf8ByteOrderMark(const std::string& bytes) {
    return bytes.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0;
}

// Carriage returns end the lines, and no line feed stands in the text the
// runner reads.
bool HasOnlyBareCarriageReturns(const TextView& text) {
    return FindInText(text, 0, "\r") != kNotFound && FindLineFeed(text, 0) == kNotFound;
}

// A UTF-16 byte-order mark, or two characters of ASCII each with its zero byte.
bool LooksLikeUtf16(const std::string& bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return true;
    if (bytes.size() < 4) return false;
    const auto zeroAt = [&bytes](std::size_t at) { return bytes[at] == '\0'; };
    return (zeroAt(1) && zeroAt(3) && !zeroAt(0) && !zeroAt(2)) || (zeroAt(0) && zeroAt(2) && !zeroAt(1) && !zeroAt(3));
}

// Only blanks before it on its line; what follows a header on its line is
// ignored by the runner.
bool StartsItsLine(const Inspection& inspection, std::size_t at) {
    const char* text = inspection.text.data;
    while (at > 0 && IsBlank(text[at - 1])) --at;
    if (at == kUtf8ByteOrderMark.size() && HasUtf8ByteOrderMark(inspection.bytes)) return true;  // reported on its own
    return at == 0 || text[at - 1] == '\n';
}

// The runner takes a header's first occurrence anywhere in the text.
void CheckHeaderPlace(Inspection& inspection, const char* header, std::size_t first) {
    if (first == kNotFound || StartsItsLine(inspection, first)) return;
    std::string message = Quoted(header) + " first stands here, inside a line: the runner takes this occurrence";
    for (std::size_t later = FindInText(inspection.text, first + 1, header); later != kNotFound;
         later = FindInText(inspection.text, later + 1, header)) {
        if (StartsItsLine(inspection, later)) {
            message += ", not the header on line " + std::to_string(inspection.lines.LineOf(later));
            break;
        }
    }
    AddFinding(inspection, "header-in-text", Severity::Warning, first, message);
}

// True when the usual run ("DIR DIR\gf.arg") would create its log in
// `directory`, the FWPATH directory, before it lists it: it is the argument
// file's own directory, and no log stands there yet.
bool RunLogWouldBeListed(const Inspection& inspection, const std::string& directory) {
    const std::optional<std::string> fileDirectory = DirectoryPart(inspection.file.c_str());
    const std::string own = fileDirectory ? *fileDirectory : platform::CurrentDirectory();
    return platform::IsSameFile(own.c_str(), directory.c_str()) &&
           !platform::PathExists(JoinPath(directory, kLogFileName).c_str());
}

// The files of the FWPATH directory `value`, which stands at `at`, as the
// runner lists them to stage them.
void CheckStagingDirectory(Inspection& inspection, const std::string& value, std::size_t at) {
    std::vector<std::string> names;
    int listError = 0;
    const auto passOver = [](const char*, PassedOver) {};  // the runner's log line is no finding
    switch (ListStagingDirectory(value, false, &names, passOver, &listError)) {
    case StagingListing::TooMany:
        AddFinding(inspection, "fwpath-too-many-files", Severity::Error, at,
                   "the directory " + Quoted(value) + " holds more than " + std::to_string(kMaxStagedFiles) +
                       " files: the run ends with " + ErrArgFileText());
        break;
    case StagingListing::CannotList:
        AddFinding(inspection, "fwpath-not-here", Severity::Note, at,
                   "the directory " + Quoted(value) +
                       " cannot be listed here; the run fails unless it exists where the job runs");
        break;
    case StagingListing::Listed:
        if (names.size() == kMaxStagedFiles && RunLogWouldBeListed(inspection, value)) {
            AddFinding(inspection, "fwpath-too-many-files", Severity::Error, at,
                       "the directory " + Quoted(value) + " holds " + std::to_string(kMaxStagedFiles) +
                           " files, and the run's own log " + Quoted(kLogFileName) +
                           ", which a run started with the argument file's directory as its directory word creates "
                           "there before it lists, is one more: the run ends with " +
                           ErrArgFileText());
        }
        break;
    case StagingListing::OutOfMemory: break;
    }
}

}  // namespace

bool CheckFileEncoding(Inspection& inspection) {
    const std::string& bytes = inspection.bytes;
    if (LooksLikeUtf16(bytes)) {
        // The runner's text ends at the first zero byte, within the first
        // characters.
        AddFinding(inspection, "utf16", Severity::Error, 0,
                   "the file is UTF-16 text (Notepad: 'Unicode'): the runner reads 8-bit text, which ends at the first "
                   "zero byte, and finds no header; the run ends with " +
                       ErrArgFileText() + ". Save it as ANSI");
        return false;
    }
    // An empty file cannot be mapped: the runner fails before it reads a line.
    if (bytes.empty()) {
        AddFinding(inspection, "file-empty", Severity::Error, 0,
                   "the file is empty (0 bytes): the runner cannot map it ('creating file map' fails) and the run ends "
                   "with " +
                       ErrArgFileText());
        return false;
    }
    if (HasUtf8ByteOrderMark(bytes)) {
        AddFinding(inspection, "byte-order-mark", Severity::Warning, 0,
                   "the file begins with a UTF-8 byte-order mark (EF BB BF): the runner reads these three bytes as "
                   "text of the first line, and every other character beyond ASCII as two or three ANSI characters. "
                   "Save it as ANSI, or as UTF-8 without byte-order mark");
    }
    if (inspection.text.size < bytes.size()) {
        AddFinding(inspection, "nul-byte", Severity::Warning, inspection.text.size,
                   "a zero byte ends the text here: the runner reads nothing behind it");
    }
    if (HasOnlyBareCarriageReturns(inspection.text)) {
        // No line ends before the text's end: the FWPATH line cannot be
        // reached, and what the other findings would say of "lines" is moot.
        AddFinding(inspection, "line-ends-cr", Severity::Error, FindInText(inspection.text, 0, "\r"),
                   "the lines end in a carriage return alone (no line feed): the runner ends a line only at a line "
                   "feed and reads the whole file as one line; reading the basic parameters fails and the run ends "
                   "with " +
                       ErrArgFileText() + ". Save it with Windows line ends (CR LF)");
        return false;
    }
    return true;
}

void CheckFwPath(Inspection& inspection) {
    const FwPathReading reading = ReadFwPathLine(inspection.text);
    switch (reading.outcome) {
    case FwPathLine::NoRuntimeSection:
        AddFinding(inspection, "runtime-missing", Severity::Error, 0,
                   "no " + Quoted(kRuntimeHeader) + " header: reading the basic parameters fails, the run ends with " +
                       ErrArgFileText());
        return;
    case FwPathLine::NoLineWithoutComment:
        AddFinding(inspection, "runtime-missing", Severity::Error, reading.runtimeAt,
                   "only comment lines follow " + Quoted(kRuntimeHeader) +
                       " up to the text's end: reading the basic parameters fails, the run ends with " +
                       ErrArgFileText());
        return;
    case FwPathLine::NoKey:
        AddFinding(inspection, "fwpath-missing", Severity::Error, reading.runtimeAt,
                   "no 'FWPATH=' from the first line without comment behind " + Quoted(kRuntimeHeader) +
                       " on: the run ends with " + ErrArgFileText());
        return;
    case FwPathLine::Found: break;
    }
    CheckHeaderPlace(inspection, kRuntimeHeader, reading.runtimeAt);
    // The autonomic style stages nothing: its value is the working directory.
    if (inspection.run.autonomic) return;
    const std::string value(inspection.text.data + reading.valueAt, reading.valueLength);
    if (value.empty()) {
        AddFinding(inspection, "fwpath-empty", Severity::Error, reading.keyAt,
                   "the FWPATH value is empty: the run ends with " + ErrArgFileText() + " (plain style)");
        return;
    }
    CheckUtf8Text(inspection, value, reading.valueAt, "the FWPATH value");
    const bool blankEnds = IsBlank(value.front()) || IsBlank(value.back());
    const std::size_t quote = value.find('"');
    if (blankEnds || quote != std::string::npos) {
        AddFinding(inspection, "fwpath-blanks-quotes", Severity::Warning, reading.valueAt,
                   "the FWPATH value " + Quoted(value) +
                       " has blanks at an end or quotes: they stay part of the directory name");
    }
    CheckStagingDirectory(inspection, value, reading.valueAt);
}

void CheckHeaders(Inspection& inspection, const CommandSection& section) {
    const SectionMarkers markers = MarkersOfMode(inspection.run.updateMode);
    const std::string mode = inspection.run.updateMode ? " (update mode)" : " (force mode)";
    if (section.start == kNotFound) {
        AddFinding(inspection, "section-missing", Severity::Error, 0,
                   "no " + Quoted(markers.start) + " header" + mode + ": the run ends with " + ErrArgFileText());
        return;
    }
    CheckHeaderPlace(inspection, markers.start, section.start);
    if (section.end == kNotFound) {
        AddFinding(inspection, "section-end-missing", Severity::Error, 0,
                   "no " + Quoted(markers.end) + " behind the command section" + mode + ": the run ends with " +
                       ErrArgFileText());
        return;
    }
    CheckHeaderPlace(inspection, markers.end, section.end);
    if (section.end < section.start) {
        AddFinding(inspection, "section-end-first", Severity::Error, section.end,
                   Quoted(markers.end) + " stands before " + Quoted(markers.start) + mode +
                       ": no record of the section runs, and the run ends with 0");
    }
}

// A name holding such bytes names another file: the runner reads each byte
// as one character.
void CheckUtf8Text(Inspection& inspection, const std::string& text, std::size_t at, const std::string& what) {
    if (inspection.system.textIsUtf8) return;
    const Utf8Sequence sequence = FirstUtf8Sequence(text);
    if (sequence.length == 0) return;
    std::string bytes;
    char hex[8];
    for (std::size_t i = 0; i < sequence.length; ++i) {
        std::snprintf(hex, sizeof hex, "%s%02X", i > 0 ? " " : "",
                      static_cast<unsigned>(static_cast<unsigned char>(text[sequence.at + i])));
        bytes += hex;
    }
    char character[16];
    std::snprintf(character, sizeof character, "U+%04X", static_cast<unsigned>(sequence.character));
    AddFinding(inspection, "utf8-text", Severity::Warning, at + sequence.at,
               what + " holds the bytes " + bytes + ", the UTF-8 form of " + character +
                   ": the runner reads text in the ANSI code page, one character per byte, so a name with them is not "
                   "found. Save the file as ANSI");
}
