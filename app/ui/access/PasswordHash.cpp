/*
 * Makes and checks password hashes with libsodium and wipes texts that held a password.
 * HashPassword and VerifyPassword share the rule that an empty password is an empty stored text,
 * and settle that case before they need the library. For the rest both first ask LibraryReady,
 * which starts libsodium once and remembers the outcome.
 */
#include "app/ui/access/PasswordHash.h"

#include <sodium.h>

#include <iostream>

namespace qx::appui {
namespace {

bool LibraryReady()
{
    // sodium_init may be called more than once; it answers 1 when it ran before.
    static const bool ready = [] {
        if (sodium_init() < 0) {
            std::cerr << "*** <Error> libsodium cannot be started; passwords cannot be checked\n";
            return false;
        }
        return true;
    }();
    return ready;
}

}  // namespace

PasswordHashCost InteractiveHashCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost LeastHashCost()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::optional<std::string> HashPassword(std::string_view password, PasswordHashCost cost)
{
    if (password.empty())
        return std::string();
    if (!LibraryReady())
        return std::nullopt;
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    // Built up to the terminating zero, so the unused end of the buffer is not stored.
    return std::string(out);
}

bool VerifyPassword(std::string_view text, std::string_view stored)
{
    if (stored.empty())
        return text.empty();
    // A stored text that fills the whole buffer is refused too, as one byte must remain for the
    // terminator.
    if (text.empty() || !IsPasswordHash(stored) || stored.size() >= crypto_pwhash_STRBYTES || !LibraryReady())
        return false;
    // The library reads a terminated string of at most crypto_pwhash_STRBYTES.
    char hash[crypto_pwhash_STRBYTES] = {};
    // copy writes no terminator; the zeros the array starts with provide it.
    stored.copy(hash, stored.size());
    return crypto_pwhash_str_verify(hash, text.data(), text.size()) == 0;
}

bool IsPasswordHash(std::string_view text)
{
    return text.starts_with(crypto_pwhash_argon2id_STRPREFIX) && text.find_first_of(" \t\r\n") == text.npos;
}

void WipeText(std::string& text)
{
    // Must come before clear, which drops the length that says how many bytes to overwrite.
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

}  // namespace qx::appui
