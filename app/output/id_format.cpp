#include "app/output/id_format.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lk {

namespace {

bool IsHexDigit(char ch) {
    return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    return std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
}

// The stored pairs in reverse order: for the module, the order it sent them. The reader layer
// reverses pairs counted from the front of what was sent, so an odd last character stood alone
// there and now leads the stored ID.
std::string Reversed(const std::string& stored) {
    std::vector<std::string> pairs;
    std::size_t at = stored.size() % 2;
    if (at == 1) {
        pairs.push_back(stored.substr(0, 1));
    }
    for (; at < stored.size(); at += 2) {
        pairs.push_back(stored.substr(at, 2));
    }
    std::string sent;
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        sent += *pair;
    }
    return sent;
}

}  // namespace

std::string HexToDecimal(const std::string& hex) {
    // Little-endian decimal digits; a pass-2 ID has 20 hexadecimal digits, 80 bits, more than
    // any built-in integer holds.
    std::vector<int> digits{0};
    for (const char ch : hex) {
        int carry = HexValue(ch);
        for (int& digit : digits) {
            const int value = digit * 16 + carry;
            digit = value % 10;
            carry = value / 10;
        }
        while (carry > 0) {
            digits.push_back(carry % 10);
            carry /= 10;
        }
    }
    std::string decimal;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        decimal.push_back(static_cast<char>('0' + *digit));
    }
    return decimal;
}

std::string FormatId(const std::string& storedId, IdFormat format, HexCase hexCase,
                     IdSource source) {
    if (storedId.empty() || !std::all_of(storedId.begin(), storedId.end(), IsHexDigit)) {
        return storedId;
    }
    const bool reversed = format == IdFormat::kReversed || format == IdFormat::kDecimalReversed ||
                          (format == IdFormat::kAsRead && source == IdSource::kModule);
    std::string id = reversed ? Reversed(storedId) : storedId;
    if (format == IdFormat::kDecimal || format == IdFormat::kDecimalReversed) {
        return HexToDecimal(id);
    }
    for (char& ch : id) {
        ch = static_cast<char>(hexCase == HexCase::kUpper
                                   ? std::toupper(static_cast<unsigned char>(ch))
                                   : std::tolower(static_cast<unsigned char>(ch)));
    }
    return id;
}

}  // namespace lk
