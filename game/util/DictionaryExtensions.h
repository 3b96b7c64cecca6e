#pragma once
// Small operations on maps, for any map type with find() (std::map, std::unordered_map).

namespace DictionaryExtensions {

// True when `map` holds `key` and the stored value equals `value`. The given
// value's own equality is asked (value == stored), which matters for types
// whose equality is not symmetric.
template <class Map, class Key, class Value>
bool ContainsKeyValuePair(const Map& map, const Key& key, const Value& value) {
    auto it = map.find(key);
    return it != map.end() && value == it->second;
}

}  // namespace DictionaryExtensions
