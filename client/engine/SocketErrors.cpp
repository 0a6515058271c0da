/*
 * Translates errno values and getaddrinfo results into the protocol's error numbers, and those
 * numbers into text. Both tables are scanned linearly and each translation has a fallback, so an
 * unlisted value still gives a usable answer. The word helpers at the end carry unsigned 16-bit
 * values through signed types and back.
 */
#include <netdb.h>

#include <cerrno>

#include "client/engine/AutomationError.h"
#include "client/engine/MSocketSupport.h"

namespace qx::client::MSocketSupport {

namespace {

struct ErrorText {
    int32_t code;
    const char* text;
};

// This table lists more codes than the errno table below produces, so a number from elsewhere,
// such as 10093, can be described too.
constexpr ErrorText kErrorTexts[] = {
    {10004, "Interrupted function call."},
    {10013, "Permission denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Resource temporarily unavailable."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on nonsocket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Network dropped connection on reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send after socket shutdown."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10067, "Too many processes."},
    {10091, "Network subsystem is unavailable."},
    {10092, "Winsock.dll version out of range."},
    {10093, "Successful WSAStartup not yet performed."},
    {10101, "Graceful shutdown in progress."},
    {10107, "System call failure."},
    {10109, "Class type not found."},
    {11001, "Host not found."},
    {11002, "Nonauthoritative host not found."},
    {11003, "This is a nonrecoverable error."},
    {11004, "Valid name, no data record of requested type."},
};

struct ErrnoCode {
    int error;
    int32_t code;
};

// Several errno values may share one number: EPIPE and ECONNRESET both give 10054, EMFILE and
// ENFILE both 10024. The mapping therefore cannot be reversed to a unique errno.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},           {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},          {EMFILE, 10024},          {EAGAIN, 10035},
    {EINPROGRESS, 10036},     {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},     {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},      {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},      {EPIPE, 10054},           {ENOBUFS, 10055},
    {EISCONN, 10056},         {ENOTCONN, 10057},        {ESHUTDOWN, 10058},
    {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENFILE, 10024},
};

}  // namespace

std::string GetErrorDescription(int32_t code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return "Unknown error.";
}

int32_t ErrorFromErrno(int error) {
    // Success needs its own exit, since 0 is not in the table and would otherwise end as the
    // general failure below.
    if (error == 0) return 0;
    for (const ErrnoCode& e : kErrnoCodes)
        if (e.error == error) return e.code;
    return 10107;  // a failure the protocol has no number for
}

int32_t ErrorFromLookup(int eaiError) {
    switch (eaiError) {
    case 0: return 0;
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_NODATA: return 11004;
    // The real cause is in errno here, so the caller must convert the result on the same thread
    // before another call overwrites it.
    case EAI_SYSTEM: return ErrorFromErrno(errno);
    // Results without a case of their own count as nonrecoverable.
    default: return 11003;
    }
}

int16_t UnsignedToInteger(int32_t value) {
    // The range is checked before narrowing, so a value that does not fit raises an error instead
    // of silently wrapping.
    if (value > 65535 || value < 0) throw AutomationError(kErrOverflow, "MSocketSupport.UnsignedToInteger", "Overflow");
    // The upper half moves down by 65536: 32767 stays, 32768 becomes -32768 and 40000 becomes
    // -25536.
    return static_cast<int16_t>(value < 32768 ? value : value - 65536);
}

// Undoes UnsignedToInteger: -25536 + 65536 is 40000 again. The sum is computed as int, so it
// cannot overflow 16 bits.
int32_t IntegerToUnsigned(int16_t value) { return value < 0 ? value + 65536 : value; }

int32_t LoWord(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFFu); }
// Shifting the unsigned form fills with zeros, so a negative value gives no negative word: -1
// yields 65535.
int32_t HiWord(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) >> 16); }

}  // namespace qx::client::MSocketSupport
