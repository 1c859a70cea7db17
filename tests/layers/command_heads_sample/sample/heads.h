// What the command_literals scan finds: the lines marked "flagged", no others.
// A whole-line comment may name ":GLS#".
#pragma once

namespace sample {

constexpr const char* Status = ":GLS#";  // flagged
constexpr const char* StatusHead = ":GLS";  // flagged
constexpr const char* Model = ":MountInfo#";  // flagged
constexpr const char* Slew = ":MS1#";  // flagged
constexpr const char* Park = ":MP1";  // flagged
constexpr const char* Longitude = ":SLO%+09d#";  // flagged
constexpr const char* Jog = ":mn#";  // flagged
constexpr const char* JogEnd = ":qR";  // flagged
constexpr const char* Stop = ":Q#";  // flagged
struct Step { const char* head; const char* name; bool parkRefuses; };
constexpr Step Steps[] = {
    {":SRA", "the target's right ascension", false},  // flagged
    {":m", "the jog", true},  // flagged
};
bool isQuery(const char* command) { return command[1] == 'G' || command == ":G"; }  // flagged

constexpr const char* Time = "12:30";
constexpr const char* Url = "http://localhost:11111/api/v1/telescope/0/";
constexpr const char* Memory = ":memory:";
constexpr const char* Selector = ":hover";
constexpr const char* Label = "Status: GLS";
constexpr const char* Word = ":Quit";
constexpr const char* Month = ":Mon";
constexpr const char* Colon = ":";

}  // namespace sample
