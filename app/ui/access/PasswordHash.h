#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Passwords and access codes as salted Argon2id hashes (libsodium's crypto_pwhash_str):
// the encoded string keeps the salt and the cost it was made with, so a hash made at any
// cost verifies. An empty password is kept as "no password", an empty text, not hashed.

namespace qx::appui {

struct PasswordHashCost {
    unsigned long long operations = 0;
    std::size_t memoryBytes = 0;
};

// libsodium's interactive limits: the program's cost.
PasswordHashCost InteractiveHashCost();
// libsodium's least cost, for tests that make many hashes.
PasswordHashCost LeastHashCost();

// The hash of a password with a fresh salt; the empty text for the empty password; none
// when the library cannot make one (no memory).
std::optional<std::string> HashPassword(std::string_view password, PasswordHashCost cost);
// Whether the text is the password kept as `stored` (a hash, or the empty text for none).
bool VerifyPassword(std::string_view text, std::string_view stored);
// Whether the text has the form of an encoded Argon2id hash.
bool IsPasswordHash(std::string_view text);
// Overwrites the text's bytes with zeros (in a way the compiler keeps) and empties it.
void WipeText(std::string& text);

}  // namespace qx::appui
