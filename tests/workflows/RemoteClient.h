#pragma once
// A program beside the real one that drives it through the client library.
#include <functional>
#include <string>
#include <vector>

namespace qx::client {
class CQuorvantix;
}

namespace qx::workflow {

class Rig;

// Connects a client of the library to the program's remote port and runs part with it on a
// thread of its own (the library's object belongs to the thread that made it), while the
// program serves it on its user-interface thread; then lets the events run and grabs the
// windows under the step's name. A client that cannot connect fails the test.
void AsRemoteClient(Rig& rig, const std::string& step, const std::function<void(qx::client::CQuorvantix&)>& part);

// A program that writes the protocol itself, byte for byte (the library makes every text
// well-formed UTF-8 first): the handshake, then each request body with its nine-digit
// length; the reply bodies in order ("" for one that did not come within 20 s). Grabs after.
std::vector<std::string> AsRawClient(Rig& rig, const std::string& step, const std::vector<std::string>& requests);

}  // namespace qx::workflow
