/*
 * Plays the mount's side of an exchange from constant strings: write selects the reply, read hands
 * it out, and preWrite drops one not yet read. The pending reply is a pointer to a static string,
 * so no exchange needs the heap.
 */
#include "bench/quiet_mount_port.h"

#include <cstring>

namespace tolvane::bench {
namespace {

struct CannedReply {
    const char* command;
    const char* reply;
};

// A CEM120 tracking at the sidereal rate with a valid site; every other command is accepted.
constexpr CannedReply CannedReplies[] = {
    {":GLS#", "+0720000012960000210511#"},
    {":GEP#", "+3240000006480000010#"},
    {":MountInfo#", "0120"},
    {":GMT#", "114#"},
    {":GAL#", "+30#"},
};
constexpr char Accepted[] = "1";

const char* replyTo(const char* command, int length) {
    for (const CannedReply& canned : CannedReplies) {
        // Comparing lengths first keeps memcmp within both strings and stops the prefix ":GE" from
        // matching ":GEP#".
        if (static_cast<int>(std::strlen(canned.command)) == length &&
            std::memcmp(canned.command, command, static_cast<std::size_t>(length)) == 0)
            return canned.reply;
    }
    return Accepted;
}

}  // namespace

int QuietMountPort::open(const char*, int&, int&, const char*) { return 0; }
int QuietMountPort::close() { return 0; }
int QuietMountPort::postWrite() { return 0; }

int QuietMountPort::preWrite() {
    pendingLength_ = 0;
    return 0;
}

int QuietMountPort::write(const char* buffer, int& count, int& countWritten) {
    ++exchanges_;
    pendingReply_ = replyTo(buffer, count);
    pendingLength_ = static_cast<int>(std::strlen(pendingReply_));
    countWritten = count;
    return 0;
}

int QuietMountPort::read(char* buffer, int countWanted, int& countReceived, int&) {
    // One read uses up the reply: with 21 bytes pending and 10 wanted, 10 are copied, and the next
    // read receives 0.
    countReceived = pendingLength_ < countWanted ? pendingLength_ : countWanted;
    std::memcpy(buffer, pendingReply_, static_cast<std::size_t>(countReceived));
    pendingLength_ = 0;
    return 0;
}

}  // namespace tolvane::bench
