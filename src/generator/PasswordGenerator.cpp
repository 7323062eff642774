#include "generator/PasswordGenerator.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "core/Sodium.h"

namespace {

using PasswordGenerator::MaxLength;
using PasswordGenerator::MinLength;

constexpr std::string_view Digits = "0123456789";
constexpr std::string_view Uppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view Lowercase = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view Symbols = "#!@^$%<>?[~";
constexpr std::size_t WidestAlphabet =
    Digits.size() + Uppercase.size() + Lowercase.size() + Symbols.size();

// A uniform draw from 0 to bound - 1; libsodium rejects the values that would bias it.
std::size_t draw(std::size_t bound)
{
    return randombytes_uniform(static_cast<std::uint32_t>(bound));
}

char drawFrom(std::string_view alphabet) { return alphabet[draw(alphabet.size())]; }

// A fixed buffer that is wiped when it goes, so no password is left behind in freed memory.
template <class T, std::size_t N>
struct WipedArray : std::array<T, N> {
    WipedArray() : std::array<T, N>{} {}
    ~WipedArray() { sodium_memzero(this->data(), sizeof(T) * N); }
    WipedArray(const WipedArray&) = delete;
    WipedArray& operator=(const WipedArray&) = delete;
};

bool lengthAllowed(int n) { return n >= MinLength && n <= MaxLength; }

}  // namespace

QString GeneratePassword(int n, bool number, bool uppercase, bool lowercase, bool symbols)
{
    std::array<std::string_view, 4> classes;
    std::size_t chosen = 0;
    const std::pair<bool, std::string_view> flags[] = {
        {number, Digits}, {uppercase, Uppercase}, {lowercase, Lowercase}, {symbols, Symbols}};
    WipedArray<char, WidestAlphabet> alphabet;
    std::size_t alphabetSize = 0;
    for (const auto& [on, characters] : flags) {
        if (!on) continue;
        classes[chosen++] = characters;
        for (char c : characters) alphabet[alphabetSize++] = c;
    }
    if (chosen == 0 || !lengthAllowed(n) || !SodiumReady()) return {};

    const auto length = static_cast<std::size_t>(n);
    const std::string_view all(alphabet.data(), alphabetSize);
    WipedArray<char, MaxLength> password;
    for (std::size_t i = 0; i < length; ++i) password[i] = drawFrom(all);

    // One character of each chosen class goes to a place of its own, the places chosen
    // uniformly by the first steps of a Fisher-Yates shuffle. Each such character is uniform
    // within its class and every place is equally likely, so the guarantee gives away nothing
    // about where the classes stand.
    if (length >= chosen) {
        WipedArray<std::size_t, MaxLength> places;
        std::iota(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(length), 0);
        for (std::size_t c = 0; c < chosen; ++c) {
            std::swap(places[c], places[c + draw(length - c)]);
            password[places[c]] = drawFrom(classes[c]);
        }
    }
    return QString::fromLatin1(password.data(), n);
}

QString RandomDigitString(int n)
{
    if (!lengthAllowed(n) || !SodiumReady()) return {};
    WipedArray<char, MaxLength> digits;
    for (int i = 0; i < n; ++i) digits[static_cast<std::size_t>(i)] = drawFrom(Digits);
    return QString::fromLatin1(digits.data(), n);
}
