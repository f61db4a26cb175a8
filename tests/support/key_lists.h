// Key scripts built from parts: a text typed key by key, a key repeated,
// two scripts one after the other.
#pragma once
#include <string>
#include <vector>

using KeyList = std::vector<std::string>;

inline KeyList typed(const std::string& text) {
    KeyList keys;
    for (char c : text) keys.push_back(std::string(1, c));
    return keys;
}
inline KeyList repeated(const std::string& key, int times) { return KeyList(size_t(times), key); }
inline KeyList operator+(KeyList a, const KeyList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
