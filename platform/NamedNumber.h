#pragma once
#include <cstdint>
#include <type_traits>

// The game's numbers (event types, spell kinds, player actions ...) are enum classes, each
// defined once; records and wire messages carry them as plain int32. A name opts in with
// IsNamedNumber, and can then be compared with a carried number directly.
template <typename Name>
struct IsNamedNumber : std::false_type {};

// The number carried for a name.
template <typename Name, typename = std::enable_if_t<IsNamedNumber<Name>::value>>
constexpr int32_t Code(Name name) {
    return static_cast<int32_t>(name);
}

template <typename Name, typename = std::enable_if_t<IsNamedNumber<Name>::value>>
constexpr bool operator==(int32_t number, Name name) {
    return number == Code(name);
}
template <typename Name, typename = std::enable_if_t<IsNamedNumber<Name>::value>>
constexpr bool operator==(Name name, int32_t number) {
    return number == Code(name);
}
template <typename Name, typename = std::enable_if_t<IsNamedNumber<Name>::value>>
constexpr bool operator!=(int32_t number, Name name) {
    return number != Code(name);
}
template <typename Name, typename = std::enable_if_t<IsNamedNumber<Name>::value>>
constexpr bool operator!=(Name name, int32_t number) {
    return number != Code(name);
}
