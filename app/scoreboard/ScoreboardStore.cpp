/*
 * Holds what the kinds of store have in common: making a board's two codes, recognising their
 * form, hashing the write code, and choosing the SQLite or PostgreSQL store from a database name.
 * The generator and the form checks share the same lengths and alphabet; changing one of these
 * would make the server turn away codes already handed out.
 */
#include "app/scoreboard/ScoreboardStore.h"

#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "app/scoreboard/DatabaseAddress.h"
#include "app/scoreboard/PostgresStore.h"
#include "app/scoreboard/SqliteStore.h"

namespace app::scoreboard {
namespace {

constexpr std::size_t kWriteCodeLength = 44;
// Each byte becomes two hexadecimal digits, so a read code has 24 characters.
constexpr std::size_t kReadCodeBytes = 12;
constexpr char kWriteAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

// getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from what it has until all n are filled.
engine::Status RandomBytes(unsigned char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return engine::Error{std::string("no secure random source: ") + std::strerror(errno)};
        }
        got += static_cast<std::size_t>(r);
    }
    return engine::Ok{};
}

}  // namespace

engine::Result<BoardCodes> NewBoardCodes() {
    BoardCodes codes;
    const std::size_t alphabet = sizeof kWriteAlphabet - 1;  // 63
    // Rejection sampling: bytes of 252 and above would favour the first letters.
    const unsigned limit = 256 - 256 % alphabet;
    // 256 % 63 is 4, so the limit is 252, four full rounds of the alphabet. Byte 130 gives 130 %
    // 63 = 4, the letter E; bytes 252 to 255 are dropped. One buffer of 64 is usually enough for
    // 44 letters, and the loop draws another when it is not.
    while (codes.writeCode.size() < kWriteCodeLength) {
        unsigned char buffer[64];
        if (auto ok = RandomBytes(buffer, sizeof buffer); !ok) return engine::Error{ok.error()};
        for (unsigned char b : buffer)
            if (b < limit && codes.writeCode.size() < kWriteCodeLength) codes.writeCode += kWriteAlphabet[b % alphabet];
    }
    unsigned char read[kReadCodeBytes];
    if (auto ok = RandomBytes(read, sizeof read); !ok) return engine::Error{ok.error()};
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char b : read) {
        // The high half comes first: byte 0xA7 becomes "a7".
        codes.readCode += kHex[b >> 4];
        codes.readCode += kHex[b & 15];
    }
    return codes;
}

std::string WriteCodeHash(const std::string& writeCode) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(writeCode.data()), writeCode.size(), digest);
    // The digest is raw bytes and may contain zeros, so its length is given and users must not
    // treat it as a C string.
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool IsWriteCodeForm(const std::string& text) {
    if (text.size() != kWriteCodeLength) return false;
    // strchr also finds the alphabet's closing zero, so a zero byte in the text needs the separate
    // test.
    for (char c : text)
        if (!std::strchr(kWriteAlphabet, c) || c == 0) return false;
    return true;
}

bool IsReadCodeForm(const std::string& text) {
    if (text.size() != kReadCodeBytes * 2) return false;
    // Capital A to F are refused, in keeping with the lowercase digits that NewBoardCodes writes.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

engine::Result<std::unique_ptr<ScoreboardStore>> ScoreboardStore::Open(const std::filesystem::path& file) {
    auto store = SqliteStore::Open(file);
    if (!store) return engine::Error{store.error()};
    return std::unique_ptr<ScoreboardStore>(std::move(store).value());
}

engine::Result<std::unique_ptr<ScoreboardStore>> ScoreboardStore::OpenNamed(const std::string& db, int connections) {
    const auto kind = KindOf(db);
    // Only the part up to "://" is quoted, which keeps a user name or password in the address out
    // of the message.
    if (!kind) return engine::Error{"no store here speaks \"" + db.substr(0, db.find("://") + 3) + "\""};
    // `connections` has no effect on a file.
    if (*kind == DatabaseKind::SqliteFile) return Open(std::filesystem::absolute(db));
    auto store = PostgresStore::Open(db, connections);
    if (!store) return engine::Error{store.error()};
    return std::unique_ptr<ScoreboardStore>(std::move(store).value());
}

}  // namespace app::scoreboard
